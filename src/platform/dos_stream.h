// A buffered file read the way the DOS C library reads one: in binary mode byte for byte, or
// in text mode with CR bytes dropped and a Ctrl-Z byte ending the file. Like a stdio stream,
// the end of the file counts as reached only once a read has met it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class DosStream {
 public:
  enum Mode { BINARY, TEXT };

  DosStream() = default;
  DosStream(const DosStream&) = delete;
  DosStream& operator=(const DosStream&) = delete;
  ~DosStream();

  // Opens an existing ordinary file (the name is matched as DOS matches names).
  bool open(std::string_view name, Mode mode);
  // Takes over an open descriptor (tests and fuzzers read from memory files this way).
  void attach(int fd, Mode mode);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next byte, or -1 at the end of the file or on a read error.
  int get_byte();
  // As fgets: up to size - 1 bytes, stopping after a line feed, NUL-terminated. Returns the
  // number of bytes read; 0 (and buf empty) when the end came before any byte.
  std::size_t get_line(char* buf, std::size_t size);

  bool eof() const { return eof_; }
  bool error() const { return error_; }
  // The offset in the file of the next byte to be read.
  int64_t tell() const { return file_pos_ - static_cast<int64_t>(end_ - pos_); }
  bool seek(int64_t offset);

 private:
  int raw_byte();

  int fd_ = -1;
  Mode mode_ = BINARY;
  bool eof_ = false;
  bool error_ = false;
  unsigned char buf_[8192];
  std::size_t pos_ = 0, end_ = 0;
  int64_t file_pos_ = 0;  // offset just past the buffered bytes
};
