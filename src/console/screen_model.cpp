#include "console/screen_model.h"

#include <algorithm>
#include <iterator>

#include "console/key_decoder.h"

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
  // A Chinese glyph, most of what the game writes, is three bytes.
  if ((lead & 0xF0) == 0xE0 && i + 2 < text.size()) {
    auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
      len = 3;
      return static_cast<char32_t>(((lead & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
    }
  }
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
  // `begin` must be the first cell of a glyph: the loop steps by width and would not move from a
  // filler cell of width 0. With 5 columns and three wide glyphs (6 cells), `end` goes 2, 4 and
  // stops there, as 4 + 2 is more than 5.
  if (cells.size() - begin <= static_cast<std::size_t>(cols)) return cells.size();
  std::size_t end = begin;
  while (end < cells.size() && end - begin + cells[end].width <= static_cast<std::size_t>(cols))
    end += cells[end].width;
  // A window narrower than one glyph still shows it, cut by the edge.
  if (end == begin && end < cells.size()) end += std::max<std::size_t>(cells[end].width, 1);
  // Greater than `begin` whenever cells are left; the loops in layout() and cursor() need that to
  // end.
  return end;
}

// The characters of East Asian Ambiguous width (Unicode 14), less the
// combining marks and the private use areas: one column in most terminals,
// two in a Chinese console.
constexpr char32_t kAmbiguous[][2] = {
    {0xA1, 0xA1},       {0xA4, 0xA4},       {0xA7, 0xA8},       {0xAA, 0xAA},
    {0xAD, 0xAE},       {0xB0, 0xB4},       {0xB6, 0xBA},       {0xBC, 0xBF},
    {0xC6, 0xC6},       {0xD0, 0xD0},       {0xD7, 0xD8},       {0xDE, 0xE1},
    {0xE6, 0xE6},       {0xE8, 0xEA},       {0xEC, 0xED},       {0xF0, 0xF0},
    {0xF2, 0xF3},       {0xF7, 0xFA},       {0xFC, 0xFC},       {0xFE, 0xFE},
    {0x101, 0x101},     {0x111, 0x111},     {0x113, 0x113},     {0x11B, 0x11B},
    {0x126, 0x127},     {0x12B, 0x12B},     {0x131, 0x133},     {0x138, 0x138},
    {0x13F, 0x142},     {0x144, 0x144},     {0x148, 0x14B},     {0x14D, 0x14D},
    {0x152, 0x153},     {0x166, 0x167},     {0x16B, 0x16B},     {0x1CE, 0x1CE},
    {0x1D0, 0x1D0},     {0x1D2, 0x1D2},     {0x1D4, 0x1D4},     {0x1D6, 0x1D6},
    {0x1D8, 0x1D8},     {0x1DA, 0x1DA},     {0x1DC, 0x1DC},     {0x251, 0x251},
    {0x261, 0x261},     {0x2C4, 0x2C4},     {0x2C7, 0x2C7},     {0x2C9, 0x2CB},
    {0x2CD, 0x2CD},     {0x2D0, 0x2D0},     {0x2D8, 0x2DB},     {0x2DD, 0x2DD},
    {0x2DF, 0x2DF},     {0x391, 0x3A1},     {0x3A3, 0x3A9},     {0x3B1, 0x3C1},
    {0x3C3, 0x3C9},     {0x401, 0x401},     {0x410, 0x44F},     {0x451, 0x451},
    {0x2010, 0x2010},   {0x2013, 0x2016},   {0x2018, 0x2019},   {0x201C, 0x201D},
    {0x2020, 0x2022},   {0x2024, 0x2027},   {0x2030, 0x2030},   {0x2032, 0x2033},
    {0x2035, 0x2035},   {0x203B, 0x203B},   {0x203E, 0x203E},   {0x2074, 0x2074},
    {0x207F, 0x207F},   {0x2081, 0x2084},   {0x20AC, 0x20AC},   {0x2103, 0x2103},
    {0x2105, 0x2105},   {0x2109, 0x2109},   {0x2113, 0x2113},   {0x2116, 0x2116},
    {0x2121, 0x2122},   {0x2126, 0x2126},   {0x212B, 0x212B},   {0x2153, 0x2154},
    {0x215B, 0x215E},   {0x2160, 0x216B},   {0x2170, 0x2179},   {0x2189, 0x2189},
    {0x2190, 0x2199},   {0x21B8, 0x21B9},   {0x21D2, 0x21D2},   {0x21D4, 0x21D4},
    {0x21E7, 0x21E7},   {0x2200, 0x2200},   {0x2202, 0x2203},   {0x2207, 0x2208},
    {0x220B, 0x220B},   {0x220F, 0x220F},   {0x2211, 0x2211},   {0x2215, 0x2215},
    {0x221A, 0x221A},   {0x221D, 0x2220},   {0x2223, 0x2223},   {0x2225, 0x2225},
    {0x2227, 0x222C},   {0x222E, 0x222E},   {0x2234, 0x2237},   {0x223C, 0x223D},
    {0x2248, 0x2248},   {0x224C, 0x224C},   {0x2252, 0x2252},   {0x2260, 0x2261},
    {0x2264, 0x2267},   {0x226A, 0x226B},   {0x226E, 0x226F},   {0x2282, 0x2283},
    {0x2286, 0x2287},   {0x2295, 0x2295},   {0x2299, 0x2299},   {0x22A5, 0x22A5},
    {0x22BF, 0x22BF},   {0x2312, 0x2312},   {0x2460, 0x24E9},   {0x24EB, 0x254B},
    {0x2550, 0x2573},   {0x2580, 0x258F},   {0x2592, 0x2595},   {0x25A0, 0x25A1},
    {0x25A3, 0x25A9},   {0x25B2, 0x25B3},   {0x25B6, 0x25B7},   {0x25BC, 0x25BD},
    {0x25C0, 0x25C1},   {0x25C6, 0x25C8},   {0x25CB, 0x25CB},   {0x25CE, 0x25D1},
    {0x25E2, 0x25E5},   {0x25EF, 0x25EF},   {0x2605, 0x2606},   {0x2609, 0x2609},
    {0x260E, 0x260F},   {0x261C, 0x261C},   {0x261E, 0x261E},   {0x2640, 0x2640},
    {0x2642, 0x2642},   {0x2660, 0x2661},   {0x2663, 0x2665},   {0x2667, 0x266A},
    {0x266C, 0x266D},   {0x266F, 0x266F},   {0x269E, 0x269F},   {0x26BF, 0x26BF},
    {0x26C6, 0x26CD},   {0x26CF, 0x26D3},   {0x26D5, 0x26E1},   {0x26E3, 0x26E3},
    {0x26E8, 0x26E9},   {0x26EB, 0x26F1},   {0x26F4, 0x26F4},   {0x26F6, 0x26F9},
    {0x26FB, 0x26FC},   {0x26FE, 0x26FF},   {0x273D, 0x273D},   {0x2776, 0x277F},
    {0x2B56, 0x2B59},   {0x3248, 0x324F},   {0xFFFD, 0xFFFD},   {0x1F100, 0x1F10A},
    {0x1F110, 0x1F12D}, {0x1F130, 0x1F169}, {0x1F170, 0x1F18D}, {0x1F18F, 0x1F190},
    {0x1F19B, 0x1F1AC},
};

// U+3250 to U+FFFC, where the ideographs, Hangul and full-width letters of
// the game's text are: none of ambiguous width.
constexpr char32_t kWideFrom = 0x3250, kWideTo = 0xFFFC;
static_assert(std::none_of(std::begin(kAmbiguous), std::end(kAmbiguous),
                           [](const char32_t (&r)[2]) {
                             return r[1] >= kWideFrom && r[0] <= kWideTo;
                           }));

// Whether `glyph` is in those ranges: of no ambiguous width, no search.
constexpr bool in_wide_ranges(char32_t glyph) { return glyph >= kWideFrom && glyph <= kWideTo; }

// A view into the caller's cells, good for as long as their storage stays put.
std::span<const Cell> trimmed(const Cell* cells, std::size_t size) {
  while (size > 0 && cells[size - 1].blank()) --size;
  return {cells, size};
}

// The glyphs of `cells` as UTF-8.
std::string utf8_of(std::span<const Cell> cells) {
  std::string utf8;
  for (const Cell& cell : cells) {
    if (cell.width != 0) append_utf8(utf8, cell.glyph);
  }
  return utf8;
}

}  // namespace

// There is one line from the start, so the first write has somewhere to go.
ScreenModel::ScreenModel(WindowSize window) : lines_(1) { resize(window); }

void ScreenModel::clear() {
  for (int i = used_ - 1; i >= 0; --i) {
    const std::vector<Cell>& text = cells(i);
    if (trimmed(text.data(), text.size()).empty()) continue;
    cleared_ = text;
    break;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(used_); ++i) {
    Line& line = lines_[i];
    line.kept = !line.fresh && line.made == line.text.size();
    std::swap(line.text, line.kept_text);
    std::swap(line.runs, line.kept_runs);
    line.text.clear();
    line.runs.clear();
    line.made = 0;
    line.fresh = true;
  }
  used_ = 1;
  layout_ = Layout::kText;
  footer_line_ = -1;
  scrolled_ = 0;
  laid_out_ = false;
}

void ScreenModel::begin_footer() {
  // From the next line on where this one has text already.
  footer_line_ = current().empty() ? used_ - 1 : used_;
  laid_out_ = false;
}

bool ScreenModel::scrollable() const {
  layout();
  return layout_ == Layout::kText && !fits_;
}

int ScreenModel::page_rows() const {
  layout();
  const int footer_rows = content_rows_ - footer_row_;
  // A footer that leaves no row for the text scrolls with it.
  return footer_rows < window_.rows ? window_.rows - footer_rows : window_.rows;
}

bool ScreenModel::scroll_back(int rows) {
  if (!scrollable()) return false;
  // The window's first row goes as far back as the text's first.
  const int before = scrolled_;
  scrolled_ = std::clamp(std::min(scrolled_, top_) + rows, 0, top_);
  return scrolled_ != before;
}

void ScreenModel::set_layout(Layout layout) {
  layout_ = layout;
  laid_out_ = false;
}

void ScreenModel::write(std::string_view utf8) {
  scrolled_ = 0;
  laid_out_ = false;
  for (;;) {
    const std::size_t end = std::min(utf8.find('\n'), utf8.size());
    if (end > 0) {
      Line& line = lines_[static_cast<std::size_t>(used_ - 1)];
      const Run run{static_cast<std::uint32_t>(line.text.size()), attr_, narrow_ambiguous_};
      if (line.runs.empty() || line.runs.back().attr != run.attr ||
          line.runs.back().narrow_ambiguous != run.narrow_ambiguous)
        line.runs.push_back(run);
      line.text.append(utf8.data(), end);
    }
    if (end == utf8.size()) return;
    end_line();
    utf8.remove_prefix(end + 1);
  }
}

const std::vector<Cell>& ScreenModel::cells(int i) const {
  Line& line = lines_[static_cast<std::size_t>(i)];
  if (line.fresh) {
    line.fresh = false;
    if (line.kept && line.text == line.kept_text && line.runs == line.kept_runs) {
      line.made = line.text.size();
      return line.cells;
    }
    line.cells.clear();
    line.made = 0;
  }
  if (line.made < line.text.size()) make_cells(line);
  return line.cells;
}

void ScreenModel::make_cells(Line& line) const {
  std::string_view text = line.text;
  std::vector<Cell>& cells = line.cells;
  // The run the first byte still to make falls in.
  auto run = std::upper_bound(line.runs.begin(), line.runs.end(), line.made,
                              [](std::size_t at, const Run& r) { return at < r.from; }) -
             1;
  for (std::size_t i = line.made; i < text.size(); ++run) {
    const std::size_t run_end = run + 1 == line.runs.end() ? text.size() : (run + 1)->from;
    const std::uint8_t attr = run->attr;
    const std::uint8_t blank_attr = (attr & 0xf0) == 0 ? kPlainAttr : attr;
    const bool narrow = run->narrow_ambiguous;
    while (i < run_end) {
      auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x80) {
        ++i;
        // Other control bytes show nothing.
        if (b >= 0x20 && b != 0x7F) cells.push_back(Cell{b, 1, b == ' ' ? blank_attr : attr});
        continue;
      }
      std::size_t len;
      char32_t glyph = decode(text.substr(0, run_end), i, len);
      i += len;
      // Every glyph past ASCII takes two columns, as in the game's console,
      // but those of ambiguous width as the terminal draws them.
      if (narrow && !in_wide_ranges(glyph) && of_ambiguous_width(glyph)) {
        cells.push_back(Cell{glyph, 1, attr});
        continue;
      }
      cells.push_back(Cell{glyph, 2, attr});
      cells.push_back(Cell{0, 0, attr});
    }
  }
  line.made = text.size();
}

void ScreenModel::end_line() {
  if (static_cast<std::size_t>(used_) == lines_.size()) lines_.emplace_back();
  ++used_;
  scrolled_ = 0;
  laid_out_ = false;
}

void ScreenModel::resize(WindowSize window) {
  // At least 1 by 1, so that wrapping has a column to work with.
  window_ = {std::max(window.cols, 1), std::max(window.rows, 1)};
  laid_out_ = false;
}

// After "a\n" used_ is 2 and the result 1; a cleared screen gives 0.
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

  footer_row_ = -1;
  for (int i = 0; i < used_; ++i) {
    const std::vector<Cell>& cells = this->cells(i);
    if (i == used_ - 1) cursor_row_ = static_cast<int>(rows_.size());
    if (i == footer_line_) footer_row_ = static_cast<int>(rows_.size());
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
  if (footer_row_ < 0 || footer_row_ > content_rows) footer_row_ = content_rows;
  content_rows_ = content_rows;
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
  words.narrow_ambiguous_ = narrow_ambiguous_;
  words.set_color(kNoticeAttr);
  words.write(text);
  words.end_line();
  words.write(size);
  const std::vector<Cell>& prose = words.cells(0);
  const std::vector<Cell>& digits = words.cells(1);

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
  if (r < 0 || r >= window_.rows) return {};
  int at = top_ + r;
  // The text from the row scrolled to (as far back as the first, where a
  // larger window has brought it nearer), the footer below it.
  if (scrolled_ > 0 && !covered_ && r < page_rows()) at -= std::min(scrolled_, top_);
  if (static_cast<std::size_t>(at) >= rows_.size()) return {};
  return rows_[static_cast<std::size_t>(at)];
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
  for (int i = 0; i < used_; ++i) widest = std::max(widest, cells(i).size());
  return {static_cast<int>(widest), content_lines()};
}

ScreenModel::Position ScreenModel::cursor() const {
  layout();
  if (covered_) return {cursor_row_, 0};
  const std::vector<Cell>& cells = current();
  // Follows the wraps of the last line to the start of its final row. For 25 one-column cells in
  // 10 columns `begin` goes 0, 10, 20 and the column is 5.
  std::size_t begin = 0;
  for (std::size_t end; (end = row_end(cells, begin, window_.cols)) < cells.size(); begin = end) {
  }
  return {cursor_row_ - top_, static_cast<int>(cells.size() - begin)};
}

std::string ScreenModel::last_text() const {
  for (int i = used_ - 1; i >= 0; --i) {
    const std::vector<Cell>& line = cells(i);
    if (std::span<const Cell> text = trimmed(line.data(), line.size()); !text.empty())
      return utf8_of(text);
  }
  return {};
}

std::string ScreenModel::cleared_text() const {
  return utf8_of(trimmed(cleared_.data(), cleared_.size()));
}

bool scroll_by_key(ScreenModel& model, int vk) {
  if (!model.scrollable()) return false;
  switch (vk) {
    case vk::kPageUp:
      model.scroll_back(model.page_rows());
      return true;
    case vk::kPageDown:
      model.scroll_back(-model.page_rows());
      return true;
    case vk::kUp:
      model.scroll_back(1);
      return true;
    case vk::kDown:
      model.scroll_back(-1);
      return true;
    default:
      return false;
  }
}

bool of_ambiguous_width(char32_t glyph) {
  // Most glyphs a frame holds are Chinese: they need no search.
  if (in_wide_ranges(glyph)) return false;
  const auto* end = std::end(kAmbiguous);
  const auto* range = std::lower_bound(std::begin(kAmbiguous), end, glyph,
                                       [](const char32_t(&r)[2], char32_t g) { return r[1] < g; });
  return range != end && (*range)[0] <= glyph;
}

// The reverse of decode(): 0x4E2D takes the three-byte branch and gives E4 B8 AD.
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
