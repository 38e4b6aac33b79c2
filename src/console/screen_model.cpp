#include "console/screen_model.h"

#include <algorithm>

namespace vqz {

namespace {

// The notice stands out from the game's own text: bright white on red.
constexpr std::uint8_t kNoticeAttr = 0x4f;
constexpr std::uint8_t kPlainAttr = 7;

// The code point of the UTF-8 sequence at `text[i]`; `len` is its length.
// A byte that starts no valid sequence is one replacement glyph.
char32_t decode(std::string_view text, std::size_t i, std::size_t& len) {
  len = 1;
  auto lead = static_cast<unsigned char>(text[i]);
  std::size_t extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
  if (extra == 0 || i + extra >= text.size()) return U'\uFFFD';
  char32_t cp = lead & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return U'\uFFFD';
    cp = (cp << 6) | (b & 0x3Fu);
  }
  len = extra + 1;
  return cp;
}

// Where the window row that starts at cell `begin` of `cells` ends, in a
// window `cols` wide: a two-column glyph that would stand in the last
// column alone goes to the next row, and the last column stays blank.
std::size_t row_end(const std::vector<Cell>& cells, std::size_t begin, int cols) {
  if (cells.size() - begin <= static_cast<std::size_t>(cols)) return cells.size();
  std::size_t end = begin;
  while (end < cells.size() && end - begin + cells[end].width <= static_cast<std::size_t>(cols))
    end += cells[end].width;
  // A window narrower than one glyph still shows it, cut by the edge.
  if (end == begin && end < cells.size()) end += std::max<std::size_t>(cells[end].width, 1);
  return end;
}

std::span<const Cell> trimmed(const Cell* cells, std::size_t size) {
  while (size > 0 && cells[size - 1].blank()) --size;
  return {cells, size};
}

}  // namespace

ScreenModel::ScreenModel(WindowSize window) : lines_(1) { resize(window); }

void ScreenModel::clear() {
  for (int i = 0; i < used_; ++i) lines_[static_cast<std::size_t>(i)].clear();
  used_ = 1;
  layout_ = Layout::kText;
  laid_out_ = false;
}

void ScreenModel::set_layout(Layout layout) {
  layout_ = layout;
  laid_out_ = false;
}

void ScreenModel::write(std::string_view utf8) {
  // Called for every cell of every frame: the cells go straight in.
  std::vector<Cell>* cells = &current();
  const std::uint8_t attr = attr_;
  const std::uint8_t blank_attr = (attr & 0xf0) == 0 ? kPlainAttr : attr;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      ++i;
      if (b >= 0x20 && b != 0x7F) {
        cells->push_back(Cell{b, 1, b == ' ' ? blank_attr : attr});
      } else if (b == '\n') {
        end_line();
        cells = &current();
      }
      continue;
    }
    std::size_t len;
    char32_t glyph = decode(utf8, i, len);
    i += len;
    // Every glyph past ASCII takes two columns, as in the game's console.
    cells->push_back(Cell{glyph, 2, attr});
    cells->push_back(Cell{0, 0, attr});
  }
  laid_out_ = false;
}

void ScreenModel::end_line() {
  if (static_cast<std::size_t>(used_) == lines_.size()) lines_.emplace_back();
  ++used_;
  laid_out_ = false;
}

void ScreenModel::resize(WindowSize window) {
  window_ = {std::max(window.cols, 1), std::max(window.rows, 1)};
  laid_out_ = false;
}

int ScreenModel::content_lines() const {
  // A last line with nothing on it is only where the cursor waits.
  return current().empty() ? used_ - 1 : used_;
}

void ScreenModel::layout() const {
  if (laid_out_) return;
  laid_out_ = true;
  rows_.clear();
  top_ = 0;
  if (layout_ == Layout::kFixed) {
    WindowSize need = needed();
    covered_ = need.cols > window_.cols || need.rows > window_.rows;
    fits_ = !covered_;
    if (covered_) {
      lay_out_notice();
      return;
    }
  } else {
    covered_ = false;
  }

  for (int i = 0; i < used_; ++i) {
    const std::vector<Cell>& cells = lines_[static_cast<std::size_t>(i)];
    if (i == used_ - 1) cursor_row_ = static_cast<int>(rows_.size());
    std::size_t begin = 0;
    do {
      std::size_t end = row_end(cells, begin, window_.cols);
      rows_.push_back(trimmed(cells.data() + begin, end - begin));
      if (end < cells.size()) ++cursor_row_;
      begin = end;
    } while (begin < cells.size());
  }
  const int content_rows = static_cast<int>(rows_.size()) - (current().empty() ? 1 : 0);
  fits_ = content_rows <= window_.rows;
  // Running text too long for the window: its last rows, as a console
  // scrolls.
  if (!fits_) top_ = content_rows - window_.rows;
}

void ScreenModel::lay_out_notice() const {
  // Wrapped glyph by glyph, but the size in one piece on a row of its own
  // where it would be cut: the player must be able to read it whole.
  const WindowSize need = needed();
  const std::string size = std::to_string(need.cols) + "×" + std::to_string(need.rows);
  std::string text = too_small_notice(need);
  text.resize(text.size() - size.size());
  while (!text.empty() && text.back() == ' ') text.pop_back();

  ScreenModel words({1 << 16, 1});
  words.set_color(kNoticeAttr);
  words.write(text);
  words.end_line();
  words.write(size);
  const std::vector<Cell>& prose = words.lines_[0];
  const std::vector<Cell>& digits = words.lines_[1];

  std::size_t cols = static_cast<std::size_t>(window_.cols);
  notice_.assign(1, {});
  for (std::size_t i = 0; i < prose.size(); i += std::max<std::size_t>(prose[i].width, 1)) {
    if (notice_.back().size() + prose[i].width > cols && !notice_.back().empty())
      notice_.emplace_back();
    notice_.back().insert(
        notice_.back().end(), prose.begin() + static_cast<std::ptrdiff_t>(i),
        prose.begin() + static_cast<std::ptrdiff_t>(i + std::max<std::size_t>(prose[i].width, 1)));
  }
  if (notice_.back().size() + 1 + digits.size() <= cols) {
    notice_.back().push_back(Cell{U' ', 1, kNoticeAttr});
  } else {
    notice_.emplace_back();
  }
  notice_.back().insert(notice_.back().end(), digits.begin(), digits.end());

  for (const std::vector<Cell>& row : notice_) {
    if (static_cast<int>(rows_.size()) == window_.rows) break;
    rows_.push_back(std::span<const Cell>(row.data(), std::min(row.size(), cols)));
  }
  cursor_row_ = std::min(static_cast<int>(rows_.size()), window_.rows - 1);
}

std::span<const Cell> ScreenModel::row(int r) const {
  layout();
  if (r < 0 || r >= window_.rows || static_cast<std::size_t>(top_ + r) >= rows_.size()) return {};
  return rows_[static_cast<std::size_t>(top_ + r)];
}

bool ScreenModel::fits() const {
  layout();
  return fits_;
}

bool ScreenModel::covered() const {
  layout();
  return covered_;
}

WindowSize ScreenModel::needed() const {
  std::size_t widest = 0;
  for (int i = 0; i < used_; ++i)
    widest = std::max(widest, lines_[static_cast<std::size_t>(i)].size());
  return {static_cast<int>(widest), content_lines()};
}

ScreenModel::Position ScreenModel::cursor() const {
  layout();
  if (covered_) return {cursor_row_, 0};
  const std::vector<Cell>& cells = current();
  std::size_t begin = 0;
  for (std::size_t end; (end = row_end(cells, begin, window_.cols)) < cells.size(); begin = end) {
  }
  return {cursor_row_ - top_, static_cast<int>(cells.size() - begin)};
}

std::string ScreenModel::last_text() const {
  for (int i = used_ - 1; i >= 0; --i) {
    const std::vector<Cell>& cells = lines_[static_cast<std::size_t>(i)];
    std::span<const Cell> text = trimmed(cells.data(), cells.size());
    if (text.empty()) continue;
    std::string utf8;
    for (const Cell& cell : text) {
      if (cell.width != 0) append_utf8(utf8, cell.glyph);
    }
    return utf8;
  }
  return {};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string too_small_notice(WindowSize needed) {
  return "窗口太小,请调整到至少 " + std::to_string(needed.cols) + "×" + std::to_string(needed.rows);
}

}  // namespace vqz
