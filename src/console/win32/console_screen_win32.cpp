/*
 * Works out which part of a console window must be written again. Each update builds the wanted
 * cells from the model, compares them with those of the previous update, and returns one rectangle
 * around all differences, or nothing when the pictures match.
 */
#include "console/win32/console_screen_win32.h"

#include <algorithm>

namespace vqz {

namespace {

constexpr CHAR_INFO kBlank = {{L' '}, 7};

bool same(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// One UTF-16 unit a cell: a glyph beyond it shows as the replacement mark.
wchar_t unit(char32_t glyph) { return glyph > 0xFFFF ? L'\xFFFD' : static_cast<wchar_t>(glyph); }

}  // namespace

std::optional<SMALL_RECT> ConsoleScreen::update(const ScreenModel& model) {
  const WindowSize window = model.window();
  const std::size_t count =
      static_cast<std::size_t>(window.cols) * static_cast<std::size_t>(window.rows);
  if (window != window_) {
    window_ = window;
    // The cell count alone would miss some resizes: 80 by 30 and 60 by 40 both hold 2400 cells.
    known_ = false;
  }
  // Filling with blanks first covers what the model leaves out at the end of a short row, so old
  // text there gets erased.
  want_.assign(count, kBlank);
  for (int r = 0; r < window.rows; ++r) {
    std::span<const Cell> row = model.row(r);
    CHAR_INFO* out =
        want_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(window.cols);
    const int cols = std::min(static_cast<int>(row.size()), window.cols);
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = row[static_cast<std::size_t>(c)];
      if (cell.width == 0) continue;  // written with its left half
      out[c].Char.UnicodeChar = unit(cell.glyph);
      out[c].Attributes = cell.attr;
      // In the last column, the next cell would belong to the row below, so the glyph gets no
      // second half there.
      if (cell.width == 2 && c + 1 < window.cols) {
        out[c].Attributes |= COMMON_LVB_LEADING_BYTE;
        out[c + 1].Char.UnicodeChar = out[c].Char.UnicodeChar;
        out[c + 1].Attributes = static_cast<WORD>(cell.attr | COMMON_LVB_TRAILING_BYTE);
      }
    }
  }

  // The bounds start inside out, so the first difference sets all four, and a bottom still at -1
  // means none was found.
  int top = window.rows, bottom = -1, left = window.cols, right = -1;
  if (!known_ || cells_.size() != count) {
    top = 0, bottom = window.rows - 1, left = 0, right = window.cols - 1;
  } else {
    for (int r = 0; r < window.rows; ++r) {
      for (int c = 0; c < window.cols; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(window.cols) +
                              static_cast<std::size_t>(c);
        if (same(want_[i], cells_[i])) continue;
        top = std::min(top, r);
        bottom = r;
        left = std::min(left, c);
        right = std::max(right, c);
      }
    }
    if (bottom < 0) return std::nullopt;
  }
  // From here on the new picture counts as shown. A caller that doesn't write the returned
  // rectangle would leave old cells that later updates take for current.
  cells_.swap(want_);
  known_ = true;
  // Both halves of a glyph on the rectangle's edge go with it.
  auto half_at = [&](int col, WORD half) {
    for (int r = top; r <= bottom; ++r) {
      if (at(r, col).Attributes & half) return true;
    }
    return false;
  };
  while (left > 0 && half_at(left, COMMON_LVB_TRAILING_BYTE)) --left;
  while (right + 1 < window.cols && half_at(right, COMMON_LVB_LEADING_BYTE)) ++right;
  // All four edges are inclusive. A lone change at row 3, column 5 gives 5, 3, 5, 3, or 4, 3, 5, 3
  // if that cell is a glyph's right half.
  return SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                    static_cast<SHORT>(bottom)};
}

}  // namespace vqz
