// What a terminal shows after the bytes the backend wrote: a small terminal
// of the test's own, which knows the sequences the backend sends (cursor
// moves, erasing, line ends, text with Chinese glyphs two columns wide) and
// ignores colours and modes. For tests of what the player sees: the rows'
// text and where the cursor stands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vqz {

class VtScreen {
 public:
  VtScreen(int rows, int cols) { resize(rows, cols); }

  // The window changes size: the text stays where it is, cut to the new
  // size (the backend draws the whole screen again after a resize).
  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    cells_.resize(static_cast<std::size_t>(rows));
    for (auto& row : cells_) row.resize(static_cast<std::size_t>(cols), " ");
    row_ = std::min(row_, rows - 1);
    col_ = std::min(col_, cols - 1);
    wrap_ = false;
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  // Row `r`'s text, its trailing blanks left out.
  std::string row(int r) const {
    std::string text;
    for (const std::string& cell : cells_[static_cast<std::size_t>(r)]) text += cell;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

 private:
  std::size_t step(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x1b) return escape(s, i + 1);
    if (b == '\r') {
      col_ = 0;
      wrap_ = false;
    } else if (b == '\n') {
      line_feed();
    } else if (b == '\b') {
      if (col_ > 0) --col_;
      wrap_ = false;
    } else if (b >= 0x20 && b != 0x7f) {
      std::size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
      put(std::string(s.substr(i, len)), b < 0x80 ? 1 : 2);
      return i + len;
    }
    return i + 1;
  }

  void put(const std::string& glyph, int width) {
    if (wrap_ || col_ + width > cols_) {
      col_ = 0;
      line_feed();
    }
    cell(row_, col_) = glyph;
    if (width == 2) cell(row_, col_ + 1) = "";
    col_ += width;
    wrap_ = col_ >= cols_;
    if (wrap_) col_ = cols_ - 1;
  }

  void line_feed() {
    wrap_ = false;
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(cols_), " ");
  }

  std::size_t escape(std::string_view s, std::size_t i) {
    if (i >= s.size()) return i;
    if (s[i] == ']') {  // a string up to BEL or ST
      while (i < s.size() && s[i] != '\a' && !(s[i] == '\\' && s[i - 1] == 0x1b)) ++i;
      return i + 1;
    }
    if (s[i] != '[') return i + 1;
    std::vector<int> args(1, 0);
    bool is_private = false;
    for (++i; i < s.size(); ++i) {
      char ch = s[i];
      if (ch >= '0' && ch <= '9') {
        args.back() = args.back() * 10 + (ch - '0');
      } else if (ch == ';') {
        args.push_back(0);
      } else if (ch == '?' || ch == '<' || ch == '>' || ch == '=' || ch == '$') {
        is_private = true;
      } else {
        if (!is_private) csi(ch, args);
        return i + 1;
      }
    }
    return i;
  }

  void csi(char final, const std::vector<int>& args) {
    int n = std::max(args[0], 1);
    wrap_ = false;
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::min(n, rows_) - 1;
        col_ = std::min(args.size() > 1 ? std::max(args[1], 1) : 1, cols_) - 1;
        break;
      case 'A':
        row_ = std::max(row_ - n, 0);
        break;
      case 'B':
        row_ = std::min(row_ + n, rows_ - 1);
        break;
      case 'C':
        col_ = std::min(col_ + n, cols_ - 1);
        break;
      case 'D':
        col_ = std::max(col_ - n, 0);
        break;
      case 'K':
        erase(row_, col_, cols_);
        break;
      case 'X':
        erase(row_, col_, std::min(col_ + n, cols_));
        break;
      case 'J':
        if (args[0] == 2) {
          for (int r = 0; r < rows_; ++r) erase(r, 0, cols_);
        } else {
          erase(row_, col_, cols_);
          for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, cols_);
        }
        break;
      default:
        break;  // colours and the like
    }
  }

  void erase(int r, int from, int to) {
    for (int c = from; c < to; ++c) cell(r, c) = " ";
  }

  std::string& cell(int r, int c) {
    return cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  }

  int rows_ = 0;
  int cols_ = 0;
  std::vector<std::vector<std::string>> cells_;
  int row_ = 0;
  int col_ = 0;
  bool wrap_ = false;  // the last column written: the next glyph goes to the next row
};

}  // namespace vqz
