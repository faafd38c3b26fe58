// Buffered binary and text-mode reading with fgets semantics.
#include "platform/dos_stream.h"

#include "base/text_ops.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_fs.h"

// raw_byte refills one fixed buffer, get_byte applies the text-mode rules to its bytes, and
// get_line copies ordinary runs straight from that buffer, leaving special bytes to get_byte. All
// three advance pos_ towards end_, and an empty buffer triggers the next read. The stream owns its
// descriptor: attaching another or destroying the stream closes it.
DosStream::~DosStream() { close(); }

bool DosStream::open(std::string_view name, Mode mode) {
  close();
  const int fd = dos_open_read(name);
  if (fd < 0) return false;
  attach(fd, mode);
  return true;
}

void DosStream::attach(int fd, Mode mode) {
  close();
  fd_ = fd;
  mode_ = mode;
  eof_ = error_ = false;
  pos_ = end_ = 0;
  // A descriptor may arrive already partly read; one that cannot seek, such as a pipe, counts from
  // 0.
  file_pos_ = lseek(fd, 0, SEEK_CUR);
  if (file_pos_ < 0) file_pos_ = 0;
}

void DosStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int DosStream::raw_byte() {
  if (pos_ == end_) {
    if (fd_ < 0 || eof_ || error_) return -1;
    ssize_t got;
    do got = read(fd_, buf_, sizeof buf_);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      (got == 0 ? eof_ : error_) = true;
      return -1;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    file_pos_ += got;
  }
  return buf_[pos_++];
}

int DosStream::get_byte() {
  for (;;) {
    const int c = raw_byte();
    if (mode_ == BINARY || c < 0) return c;
    if (c == '\r') continue;
    if (c == 0x1A) {  // Ctrl-Z: the end of a text file; the stream stays at the end
      eof_ = true;
      // Discarding the rest of the buffer makes raw_byte reach its eof_ check, so bytes after
      // Ctrl-Z stay unread until a seek.
      pos_ = end_;
      return -1;
    }
    return c;
  }
}

std::size_t DosStream::get_line(char* buf, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size) {
    if (pos_ < end_) {  // ordinary bytes straight from the buffer; the others one at a time below
      const unsigned char* p = buf_ + pos_;
      // With size 80 and n at 70, at most 9 bytes fit before the NUL.
      const std::size_t run = std::min(end_ - pos_, size - 1 - n);
      std::size_t k = 0;
      if (mode_ == BINARY) {
        const void* nl = std::memchr(p, '\n', run);
        k = nl ? static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - p) : run;
      } else {
        while (k < run) {  // printable ASCII at a stretch, any other byte looked at
          k += printable_ascii_run(std::string_view(reinterpret_cast<const char*>(p) + k, run - k));
          if (k == run || p[k] == '\n' || p[k] == '\r' || p[k] == 0x1A) break;
          ++k;
        }
      }
      std::memcpy(buf + n, p, k);
      n += k;
      pos_ += k;
      // No special byte was met: the loop goes on to refill the buffer, or ends when buf is full.
      if (k == run) continue;
    }
    const int c = get_byte();
    if (c < 0) break;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (size) buf[n] = '\0';
  return n;
}

bool DosStream::seek(int64_t offset) {
  if (fd_ < 0 || lseek(fd_, offset, SEEK_SET) < 0) return false;
  pos_ = end_ = 0;
  file_pos_ = offset;
  eof_ = error_ = false;
  return true;
}
