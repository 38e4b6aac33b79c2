// What the console window shows, as a grid of cells.
//
// The game draws by clearing the window and writing every line again; the
// model takes those calls (clear, set_color, write, end_line) and keeps the
// text the way a terminal lays it out: a Chinese glyph takes two columns (one
// of ambiguous width, such as "·", as many as the terminal gives it), a
// line wider than the window goes on in the next row, and the cursor is
// where the next glyph lands. A terminal backend then compares the model's
// picture with what the terminal shows and sends only the difference.
//
// Text the window cannot hold is shown as the console's Layout asks: running
// text scrolls (the window shows its last rows, and the player may scroll it
// back, its footer staying in sight), and a fixed layout gives way to a
// notice of the size it needs, until the window is large enough.
//
// Pure: no input, no output, no clock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/console.h"

namespace vqz {

// One column of the window.
struct Cell {
  char32_t glyph = U' ';   // 0 in the right half of a two-column glyph
  std::uint8_t width = 1;  // 1 or 2; 0 in the right half of a two-column glyph
  std::uint8_t attr = 7;   // colour attribute (see Color)
  std::uint16_t unused = 0;
  bool operator==(const Cell&) const = default;

  // An empty column: a blank without fill. Blanks without fill look the same
  // in any letter colour, so the model keeps them all in the plain one.
  bool blank() const { return glyph == U' ' && (attr & 0xf0) == 0; }
};
// Rows are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

struct WindowSize {
  int cols;
  int rows;
  bool operator==(const WindowSize&) const = default;
};

class ScreenModel {
 public:
  explicit ScreenModel(WindowSize window = {80, 24});

  // The console operations, as the window shows them.
  void clear();
  void set_layout(Layout layout);
  void set_color(int attr) { attr_ = static_cast<std::uint8_t>(attr & 0xff); }
  // UTF-8 text; '\n' ends the line. Other control bytes show nothing.
  void write(std::string_view utf8);
  void end_line();

  // How many columns the terminal gives a character of ambiguous width
  // ("·", "×", "“", "—"): 1 or 2 (the default, as in the game's console),
  // for the text written from now on.
  void set_ambiguous_width(int cols) { narrow_ambiguous_ = cols == 1; }

  // The lines written from now on, up to the next clear, are the screen's
  // footer (the keys it takes): running text scrolled back keeps them in the
  // window's last rows.
  void begin_footer();

  // Running text taller than the window, moved back by `rows` rows towards
  // its start (forward towards its end with a negative number), as far as
  // it goes: the footer stays in the window's last rows, the rest of the
  // window shows the text above it from the row scrolled to. Writing or
  // clearing brings the window back to the end. False where nothing moved.
  bool scroll_back(int rows);
  // Whether the text can be scrolled: running text that does not fit.
  bool scrollable() const;
  // The rows a window's worth of scrolling moves: the window's less the
  // footer's, at least one.
  int page_rows() const;

  // The colour text written now shows in.
  int color() const { return attr_; }

  // The window has a new size: the text is laid out again.
  void resize(WindowSize window);
  WindowSize window() const { return window_; }

  // The picture: one span of cells a row of the window, trailing blanks left
  // out (a row shorter than the window is blank to its end).
  std::span<const Cell> row(int r) const;

  // Whether all the text fits in the window: running text in the rows it
  // takes in the window's width, a fixed layout with no line going on in the
  // next row.
  bool fits() const;
  // Whether the too-small notice covers the window: a fixed layout that does
  // not fit. No key may act while it does.
  bool covered() const;
  // The window size at which the text fits with no line going on in the
  // next row: the widest line and the number of lines.
  WindowSize needed() const;

  // Where the next glyph lands, in the window (row, column); a column of
  // `window().cols` means the row is full and the glyph goes to the next,
  // and a row of `window().rows` that a terminal would have scrolled. Under
  // the notice: the start of the row below it.
  struct Position {
    int row;
    int col;
  };
  Position cursor() const;

  // The text of the last line that has any (the one being written, else the
  // last one ended), as UTF-8 without its trailing blanks; empty when no
  // line has text.
  std::string last_text() const;
  // The same of the screen before the last clear that wiped a line of text:
  // the last words of a game that ended on a cleared screen.
  std::string cleared_text() const;

 private:
  // Where a colour (and a width of ambiguous glyphs) starts in a line's text.
  struct Run {
    std::uint32_t from;
    std::uint8_t attr;
    bool narrow_ambiguous;
    bool operator==(const Run&) const = default;
  };
  // A line as written, and its cells. The game writes every line again each
  // frame, and most come out as they were: a line's cells are made when they
  // are first asked for, and a line written as it was before the clear
  // keeps the cells it had.
  struct Line {
    std::string text;       // what was written since the clear, '\n' aside
    std::vector<Run> runs;  // in the order of `text`; the first at 0
    std::vector<Cell> cells;
    std::size_t made = 0;  // the bytes of `text` the cells are made of
    bool fresh = true;     // no cell made since the clear
    // The text and runs before the clear, where `cells` were made of all
    // of it.
    bool kept = false;
    std::string kept_text;
    std::vector<Run> kept_runs;
  };
  // The cells of line `i`, made as far as its text goes.
  const std::vector<Cell>& cells(int i) const;
  const std::vector<Cell>& current() const { return cells(used_ - 1); }
  void make_cells(Line& line) const;
  // The lines that hold text: all but an empty last one, where the cursor
  // only waits.
  int content_lines() const;
  // The rows of the window, from the lines.
  void layout() const;
  // The notice over the whole window, wrapped.
  void lay_out_notice() const;

  WindowSize window_;
  Layout layout_ = Layout::kText;
  std::uint8_t attr_ = 7;
  bool narrow_ambiguous_ = false;
  // The lines written since the last clear. Lines past `used_` are kept for
  // their storage: drawing the same screen again allocates nothing.
  mutable std::vector<Line> lines_;
  int used_ = 1;
  int footer_line_ = -1;  // the footer's first line; -1: none
  int scrolled_ = 0;      // rows scrolled back from the end
  // The last line with text before the last clear that wiped one; a clear
  // swaps it in, so that keeping it copies nothing.
  std::vector<Cell> cleared_;

  mutable bool laid_out_ = false;
  mutable bool fits_ = true;
  mutable bool covered_ = false;
  // Every row the lines take in the window's width; the window shows those
  // from `top_` on (more than zero where running text has scrolled).
  mutable std::vector<std::span<const Cell>> rows_;
  mutable int top_ = 0;
  mutable int cursor_row_ = 0;  // in rows_
  mutable int footer_row_ = 0;  // in rows_: the footer's first, or the end
  mutable int content_rows_ = 0;
  mutable std::vector<std::vector<Cell>> notice_;
};

// Whether key `vk` (a virtual-key code) scrolls `model`'s text, and if so
// scrolls it: where the text can be scrolled, Page Up and Page Down move it
// back and forth by a window and the arrows up and down by a row, and such a
// key is the scrolling's alone (the mouse wheel sends the arrows in most
// terminals). Where the text fits no key is taken: every key is the game's.
bool scroll_by_key(ScreenModel& model, int vk);

// Whether `glyph` is of East Asian Ambiguous width: one column or two,
// depending on the terminal.
bool of_ambiguous_width(char32_t glyph);

// Appends the UTF-8 bytes of `glyph` to `out`.
void append_utf8(std::string& out, char32_t glyph);

// The text of the notice that stands in for a fixed layout too large for
// the window.
std::string too_small_notice(WindowSize needed);

}  // namespace vqz
