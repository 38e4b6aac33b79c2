// What the console window shows, as a grid of cells.
//
// The game draws by clearing the window and writing every line again; the
// model takes those calls (clear, set_color, write, end_line) and keeps the
// text the way a terminal lays it out: a Chinese glyph takes two columns, a
// line wider than the window goes on in the next row, and the cursor is
// where the next glyph lands. A terminal backend then compares the model's
// picture with what the terminal shows and sends only the difference.
//
// Text the window cannot hold is not scrolled away: the top-left part that
// fits is shown, and the window's last row tells the player how large the
// window must be, until it is large enough.
//
// Pure: no input, no output, no clock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
  void set_color(int attr) { attr_ = static_cast<std::uint8_t>(attr & 0xff); }
  // UTF-8 text; '\n' ends the line. Other control bytes show nothing.
  void write(std::string_view utf8);
  void end_line();

  // The colour text written now shows in.
  int color() const { return attr_; }

  // The window has a new size: the text is laid out again.
  void resize(WindowSize window);
  WindowSize window() const { return window_; }

  // The picture: one span of cells a row of the window, trailing blanks left
  // out (a row shorter than the window is blank to its end).
  std::span<const Cell> row(int r) const;

  // Whether all the text fits in the window (rows counted as laid out in
  // its width); when not, the last row is the notice.
  bool fits() const;
  // The window size at which the text fits with no line going on in the
  // next row: the widest line and the number of lines.
  WindowSize needed() const;

  // Where the next glyph lands, in the window (row, column); a column of
  // `window().cols` means the row is full and the glyph goes to the next,
  // and a row of `window().rows` that a terminal would have scrolled.
  struct Position {
    int row;
    int col;
  };
  Position cursor() const;

  // The text of the last line that has any (the one being written, else the
  // last one ended), as UTF-8 without its trailing blanks; empty when no
  // line has text.
  std::string last_text() const;

 private:
  std::vector<Cell>& current() { return lines_[static_cast<std::size_t>(used_ - 1)]; }
  const std::vector<Cell>& current() const { return lines_[static_cast<std::size_t>(used_ - 1)]; }
  // How many rows of the window `line` takes in its width.
  int rows_of(const std::vector<Cell>& line) const;
  // The lines that hold text: all but an empty last one, where the cursor
  // only waits.
  int content_lines() const;
  // The rows of the window, from the lines.
  void layout() const;

  WindowSize window_;
  std::uint8_t attr_ = 7;
  // The lines written since the last clear, one cell a column. Lines past
  // `used_` are kept for their storage: drawing the same screen again
  // allocates nothing.
  std::vector<std::vector<Cell>> lines_;
  int used_ = 1;

  mutable bool laid_out_ = false;
  mutable bool fits_ = true;
  mutable std::vector<std::span<const Cell>> rows_;
  mutable std::vector<Cell> notice_;
};

// Appends the UTF-8 bytes of `glyph` to `out`.
void append_utf8(std::string& out, char32_t glyph);

// The text on the window's last row while the text does not fit.
std::string too_small_notice(WindowSize needed);

}  // namespace vqz
