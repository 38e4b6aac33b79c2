#include "console/posix/terminal_screen_posix.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/encoding.h"
#include "console/posix/sgr_posix.h"

namespace vqz {

namespace {

constexpr Cell kBlank{};

// Whether every terminal shows `glyph` in two columns (East Asian wide and
// full-width letters). Others past ASCII take two columns in the game's
// console but often one in a terminal.
bool surely_wide(char32_t glyph) {
  return (glyph >= 0x1100 && glyph <= 0x115F) || (glyph >= 0x2E80 && glyph <= 0x303E) ||
         (glyph >= 0x3041 && glyph <= 0x33FF) || (glyph >= 0x3400 && glyph <= 0x4DBF) ||
         (glyph >= 0x4E00 && glyph <= 0x9FFF) || (glyph >= 0xA000 && glyph <= 0xA4CF) ||
         (glyph >= 0xAC00 && glyph <= 0xD7A3) || (glyph >= 0xF900 && glyph <= 0xFAFF) ||
         (glyph >= 0xFE30 && glyph <= 0xFE4F) || (glyph >= 0xFF00 && glyph <= 0xFF60) ||
         (glyph >= 0xFFE0 && glyph <= 0xFFE6) || (glyph >= 0x20000 && glyph <= 0x3FFFD);
}

int utf8_length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

int digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5; }

void append_number(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

// "ESC [ n X" with `n` left out where it is 1, the sequence's default.
void append_csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}

// The bytes of "ESC [ n X" with `n` left out where it is 1.
int csi_size(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

// A move from column `from` to column `to` of the same row, and its bytes.
struct Across {
  enum class How { kStay, kRelative, kBackspaces, kReturn, kColumn } how;
  int from, to, size;
};

// The shortest move from column `from` to column `to` of the same row.
Across across(int from, int to) {
  using How = Across::How;
  if (from == to) return {How::kStay, from, to, 0};
  Across best{How::kRelative, from, to, csi_size(std::abs(to - from))};
  auto consider = [&](How how, int size) {
    if (size < best.size) best = {how, from, to, size};
  };
  if (to < from) consider(How::kBackspaces, from - to);
  consider(How::kReturn, 1 + (to > 0 ? csi_size(to) : 0));
  consider(How::kColumn, csi_size(to + 1));
  return best;
}

void append_across(std::string& out, const Across& move) {
  switch (move.how) {
    case Across::How::kStay:
      break;
    case Across::How::kRelative:
      append_csi(out, std::abs(move.to - move.from), move.to > move.from ? 'C' : 'D');
      break;
    case Across::How::kBackspaces:
      out.append(static_cast<std::size_t>(move.from - move.to), '\b');
      break;
    case Across::How::kReturn:
      out += '\r';
      if (move.to > 0) append_csi(out, move.to, 'C');
      break;
    case Across::How::kColumn:
      append_csi(out, move.to + 1, 'G');
      break;
  }
}

// Whether a row shows `want` already. Cells have no padding: equal rows are
// equal bytes.
bool shows(const std::vector<Cell>& have, std::span<const Cell> want) {
  return want.size() == have.size() &&
         (want.empty() || std::memcmp(want.data(), have.data(), want.size() * sizeof(Cell)) == 0);
}

constexpr char kSyncOn[] = "\x1b[?2026h";
constexpr char kSyncOff[] = "\x1b[?2026l";
// An update this large may reach the terminal in more than one read, and
// show half drawn without synchronized output; a smaller one comes whole,
// and the brackets' 16 bytes would only weigh on it.
constexpr std::size_t kTearBytes = 1024;

}  // namespace

TerminalScreen::TerminalScreen(bool gbk) : gbk_(gbk) {
  if (gbk_) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) converter_ = cd;
  }
}

TerminalScreen::~TerminalScreen() {
  if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

void TerminalScreen::forget_below(int row) {
  unknown_from_ = std::clamp(std::min(row, unknown_from_), 0, std::max(window_.rows, 0));
  row_ = col_ = attr_ = -1;
}

void TerminalScreen::update(const ScreenModel& model, std::string& out, bool sync) {
  if (model.window() != window_) {
    window_ = model.window();
    shown_.assign(static_cast<std::size_t>(window_.rows), {});
    unknown_from_ = 0;
    row_ = col_ = attr_ = -1;
  }
  frame_.clear();
  bool erased = unknown_from_ < window_.rows;
  if (erased) {
    // Whatever is there goes; the rows are drawn again below.
    move_to(unknown_from_, 0);
    color(kPlain);
    frame_ += unknown_from_ == 0 ? "\x1b[2J" : "\x1b[J";
    for (std::size_t r = static_cast<std::size_t>(unknown_from_); r < shown_.size(); ++r)
      shown_[r].clear();
    unknown_from_ = window_.rows;
  }
  // The rows that are to be blank from `blank_from` down: where two or more
  // of them show text, or one does and the row above them has a tail to
  // erase, one erase below clears them all.
  rows_.clear();
  for (int r = 0; r < window_.rows; ++r) rows_.push_back(model.row(r));
  int blank_from = window_.rows;
  while (blank_from > 0 && rows_[static_cast<std::size_t>(blank_from - 1)].empty()) --blank_from;
  int first_shown = -1, showing = 0;
  for (int r = blank_from; r < window_.rows; ++r) {
    if (shown_[static_cast<std::size_t>(r)].empty()) continue;
    if (first_shown < 0) first_shown = r;
    ++showing;
  }
  const int above = blank_from - 1;
  const bool tail = above >= 0 && shown_[static_cast<std::size_t>(above)].size() >
                                      rows_[static_cast<std::size_t>(above)].size();
  const bool below = showing >= 2 || (showing == 1 && tail);
  const int diffed = !below ? window_.rows : tail ? above : first_shown;
  // The cursor's own row first, then the others from the top: a step up
  // blanks the old cell where the cursor stands and then draws the one
  // above, ending where the next step starts, with no move back down.
  const int first = row_ >= 0 && row_ < diffed ? row_ : -1;
  if (first >= 0) diff_row(first, rows_[static_cast<std::size_t>(first)], false);
  for (int r = 0; r < diffed; ++r) {
    // Most rows are as shown: they are passed over here.
    std::span<const Cell> want = rows_[static_cast<std::size_t>(r)];
    if (r != first && !shows(shown_[static_cast<std::size_t>(r)], want)) diff_row(r, want, false);
  }
  if (below && tail) {
    diff_row(above, rows_[static_cast<std::size_t>(above)], true);
  } else if (below) {
    move_to(first_shown, 0);
    if (attr_ < 0 || (attr_ & 0xf0) != 0) color(kPlain);
    frame_ += "\x1b[J";
  }
  if (below) {
    for (std::size_t r = static_cast<std::size_t>(blank_from); r < shown_.size(); ++r)
      shown_[r].clear();
  }
  if (frame_.empty()) return;
  bool bracket = sync && (erased || frame_.size() > kTearBytes);
  if (bracket) out += kSyncOn;
  encode_into(out);
  if (bracket) out += kSyncOff;
}

void TerminalScreen::place_cursor(const ScreenModel& model, std::string& out) {
  if (model.window() != window_) return;  // drawn whole with the next update anyway
  frame_.clear();
  ScreenModel::Position at = model.cursor();
  if (at.row >= window_.rows) at = {window_.rows - 1, window_.cols};
  if (at.col >= window_.cols) {
    // A full row: the glyph goes to the start of the next.
    if (at.row + 1 < window_.rows) {
      at = {at.row + 1, 0};
    } else {
      at.col = window_.cols - 1;
    }
  }
  move_to(at.row, at.col);
  color(model.color());
  out += frame_;
}

void TerminalScreen::diff_row(int row, std::span<const Cell> want, bool erase_below) {
  std::vector<Cell>& have = shown_[static_cast<std::size_t>(row)];
  if (shows(have, want)) return;
  const std::size_t wide = std::max(want.size(), have.size());
  auto wanted = [&](std::size_t c) { return c < want.size() ? want[c] : kBlank; };
  auto shown = [&](std::size_t c) { return c < have.size() ? have[c] : kBlank; };
  std::size_t c = 0;
  for (;;) {
    while (c < wide && wanted(c) == shown(c)) ++c;
    if (c >= wide) break;
    // The first changed column is never a right half: in the model's rows a
    // right half follows its glyph, in the glyph's colour, so it differs only
    // where the glyph does.
    move_to(row, static_cast<int>(c));
    if (c >= want.size()) {
      // Blank from here to the end of the row.
      std::size_t rest = have.size() - c;
      if (attr_ < 0 || (attr_ & 0xf0) != 0) color(kPlain);
      if (erase_below) {
        frame_ += "\x1b[J";
      } else if (rest <= 3) {
        frame_.append(rest, ' ');
        col_ += static_cast<int>(rest);
        if (col_ >= window_.cols) row_ = col_ = -1;
      } else {
        frame_ += "\x1b[K";
      }
      break;
    }
    while (c < want.size()) {
      if (want[c] != shown(c)) {
        put(want[c], static_cast<int>(c));
        c += std::max<std::size_t>(want[c].width, 1);
        continue;
      }
      std::size_t same = c;
      while (same < want.size() && want[same] == shown(same)) ++same;
      if (same >= want.size()) break;
      // Sending the equal columns again, or moving over them: the shorter.
      int again = 0;
      int attr = attr_;
      for (std::size_t k = c; k < same; k += std::max<std::size_t>(want[k].width, 1)) {
        if (want[k].attr != attr && !(want[k].blank() && attr >= 0 && (attr & 0xf0) == 0)) {
          again += static_cast<int>(sgr_change_size(attr, want[k].attr, palette_));
          attr = want[k].attr;
        }
        again += glyph_bytes(want[k]);
      }
      int n = static_cast<int>(same - c);
      if (again > 3 + (n == 1 ? 0 : digits(n)) || col_ < 0) break;
      for (std::size_t k = c; k < same; k += std::max<std::size_t>(want[k].width, 1))
        put(want[k], static_cast<int>(k));
      c = same;
    }
  }
  have.assign(want.begin(), want.end());
}

void TerminalScreen::move_to(int row, int col) {
  if (row == row_ && col == col_) return;
  // The absolute move, and the relative ones where the cursor is known, by
  // the bytes each sends; the shortest goes out.
  enum class Way { kAbsolute, kAcross, kLineFeeds, kDown, kUp } way = Way::kAbsolute;
  int best = 3 + (row > 0 || col > 0 ? digits(row + 1) : 0) + (col > 0 ? 1 + digits(col + 1) : 0);
  Across then{};
  if (row_ >= 0 && col_ >= 0) {
    auto consider = [&](Way candidate, int vertical, Across move) {
      if (vertical + move.size < best) {
        way = candidate;
        best = vertical + move.size;
        then = move;
      }
    };
    if (row == row_) {
      consider(Way::kAcross, 0, across(col_, col));
    } else if (row > row_) {
      // Line feeds cannot scroll: the row is in the window. The terminal
      // sends each as CR LF.
      consider(Way::kLineFeeds, 2 * (row - row_), across(0, col));
      consider(Way::kDown, csi_size(row - row_), across(col_, col));
    } else {
      consider(Way::kUp, csi_size(row_ - row), across(col_, col));
    }
  }
  switch (way) {
    case Way::kAbsolute:
      frame_ += "\x1b[";
      if (row > 0 || col > 0) append_number(frame_, row + 1);
      if (col > 0) {
        frame_ += ';';
        append_number(frame_, col + 1);
      }
      frame_ += 'H';
      break;
    case Way::kAcross:
      break;
    case Way::kLineFeeds:
      frame_.append(static_cast<std::size_t>(row - row_), '\n');
      break;
    case Way::kDown:
      append_csi(frame_, row - row_, 'B');
      break;
    case Way::kUp:
      append_csi(frame_, row_ - row, 'A');
      break;
  }
  if (way != Way::kAbsolute) append_across(frame_, then);
  row_ = row;
  col_ = col;
}

void TerminalScreen::color(int attr) {
  append_sgr_change(frame_, attr_, attr, palette_);
  attr_ = attr;
}

bool TerminalScreen::erased_first(const Cell& cell) const {
  return cell.width == 2 && !surely_wide(cell.glyph);
}

bool TerminalScreen::needs_room(const Cell& cell) const {
  return erased_first(cell) && !(ambiguous_drawn_ == 2 && of_ambiguous_width(cell.glyph));
}

void TerminalScreen::put(const Cell& cell, int col) {
  // A blank without fill looks the same in every letter colour.
  if (!(cell.blank() && attr_ >= 0 && (attr_ & 0xf0) == 0)) color(cell.attr);
  const int after = col + cell.width;
  if (needs_room(cell)) {
    frame_ += "\x1b[2X";
    append_utf8(frame_, cell.glyph);
    if (after < window_.cols) {
      frame_ += "\x1b[";
      append_number(frame_, after + 1);
      frame_ += 'G';
    }
  } else {
    // A terminal that draws such a glyph in two columns may leave the old
    // pixels of the second one showing: both go first.
    if (erased_first(cell)) frame_ += "\x1b[2X";
    append_utf8(frame_, cell.glyph);
  }
  // Past the last column the terminal's cursor waits to wrap; where it
  // stands then differs between terminals.
  if (after >= window_.cols) {
    row_ = col_ = -1;
  } else {
    col_ = after;
  }
}

int TerminalScreen::glyph_bytes(const Cell& cell) const {
  if (cell.glyph < 0x80) return 1;
  int bytes = gbk_ ? 2 : utf8_length(cell.glyph);
  return needs_room(cell) ? bytes + 8 : erased_first(cell) ? bytes + 4 : bytes;
}

void TerminalScreen::encode_into(std::string& out) {
  if (!gbk_) {
    out += frame_;
    return;
  }
  if (!converter_) {
    out += utf8_to_gbk(frame_);
    return;
  }
  // The escape sequences are ASCII and pass unchanged. A glyph GBK lacks
  // shows as "?" and a blank, so it keeps its two columns.
  iconv_t cd = static_cast<iconv_t>(converter_);
  std::size_t start = out.size();
  out.resize(start + frame_.size() + 16);
  char* src = frame_.data();
  std::size_t left = frame_.size();
  char* dst = out.data() + start;
  std::size_t room = out.size() - start;
  while (left > 0) {
    std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    if (rc != static_cast<std::size_t>(-1)) break;
    std::size_t used = static_cast<std::size_t>(dst - out.data());
    if (errno == E2BIG) {
      out.resize(out.size() + left + 16);
    } else {
      std::size_t skip = static_cast<std::size_t>(std::max(char_size({src, left}).utf8, 1));
      src += skip;
      left -= skip;
      out.resize(std::max(out.size(), used + 2 + left + 16));
      out[used] = '?';
      out[used + 1] = ' ';
      used += 2;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    dst = out.data() + used;
    room = out.size() - used;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

}  // namespace vqz
