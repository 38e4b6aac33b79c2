// What the console window shows, and the cells that make it show the screen
// model.
//
// An update compares the model's picture with the window's cell by cell and
// hands back the smallest rectangle holding every cell that differs: the
// backend writes it with one WriteConsoleOutputW, so a frame shows at once
// and a still screen writes nothing. Text is UTF-16 and colours are console
// attributes, whatever the console's code page.
//
// A Chinese glyph takes two cells, as the console keeps it: the glyph in
// both, the left one marked COMMON_LVB_LEADING_BYTE and the right one
// COMMON_LVB_TRAILING_BYTE. A rectangle never cuts such a pair in two.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "console/screen_model.h"

namespace vqz {

class ConsoleScreen {
 public:
  // Nothing is known of what the window shows (the first frame, a resize, a
  // line the console echoed): the next update covers the whole window.
  void forget() { known_ = false; }

  // Brings the picture to the model's and returns the rectangle of it that
  // differs from what the window showed, in window coordinates; nothing
  // when the two are the same. A model whose window differs from the last
  // one is covered whole.
  std::optional<SMALL_RECT> update(const ScreenModel& model);

  // The picture, one row of `size().X` cells after the other: the buffer
  // WriteConsoleOutputW takes.
  const CHAR_INFO* cells() const { return cells_.data(); }
  COORD size() const {
    return {static_cast<SHORT>(window_.cols), static_cast<SHORT>(window_.rows)};
  }

 private:
  CHAR_INFO& at(int row, int col) {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(window_.cols) +
                  static_cast<std::size_t>(col)];
  }

  WindowSize window_{0, 0};
  bool known_ = false;
  std::vector<CHAR_INFO> cells_;  // what the window shows after the update
  std::vector<CHAR_INFO> want_;   // the model's picture, reused
};

}  // namespace vqz
