// The full screen's list of taglines to choose from: a highlight moved through them, Enter
// takes it, R one at random, / a word to find, a number typed and Enter that one, ESC or Q
// none. The keys and the screen, without I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TaglinePicker {
 public:
  enum Outcome { STAY, TAKE, NONE, FIND };
  TaglinePicker(std::size_t count, std::size_t rows) : count_(count), rows_(rows ? rows : 1) {}
  // A key (the full screen's key codes): what it does; at() is the one TAKE takes.
  Outcome key(uint32_t key, uint64_t random_seed);
  // The highlight on the next tagline (after the one it is on, round to the first) among found.
  void find_next(const std::vector<std::size_t>& found);
  std::size_t at() const { return at_; }
  std::size_t top() const { return top_; }
  const std::string& typed() const { return typed_; }

 private:
  void go(std::size_t to);
  std::size_t count_, rows_;
  std::size_t at_ = 0, top_ = 0;
  std::string typed_;  // a number being typed
};

// The list's screen for a window of cols by rows: a bar with the keys, the taglines in view
// (each behind its number, the highlighted one in reverse), and what is being typed.
std::string tagline_screen(const std::vector<std::string>& lines, const TaglinePicker& picker, int cols, int rows);
// The rows the list has in a window of rows.
inline std::size_t tagline_rows(int rows) { return rows > 3 ? static_cast<std::size_t>(rows - 2) : 1; }
