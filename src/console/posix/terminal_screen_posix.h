// What the terminal shows, and the bytes that make it show the screen model.
//
// An update compares the model's picture with the terminal's, row by row,
// and sends only the columns that differ: a cursor move to each stretch of
// them (the shortest that gets there: an escape sequence, back-spaces, line
// feeds), the glyphs, and a colour code only where the colour changes, for
// the part that changes (letters or fill). Rows gone blank go with one erase
// below. A still screen sends nothing. A short stretch of equal columns
// between two changed ones is sent again when that is shorter than the move
// over it. Colours are the terminal's own sixteen or the classic console's
// (Palette); an erase takes the plain colour's fill, the console's black.
//
// The terminal need not agree with the game about the width of a glyph such
// as "·" or "—" (one column in most terminals, two in the game's console).
// Where it is not known how the terminal draws such a glyph, and the model
// gives it two columns, it is written into two erased columns and the cursor
// is put after them, so the rest of the row stands where the model has it.
// Where the terminal draws it in two columns the two are erased all the same
// (some terminals leave old pixels in the second).
//
// Output is UTF-8, or GBK where the player's locale asks for it, converted
// once an update with a converter opened once. The terminal turns '\n' into
// a line end (ONLCR, as the backend keeps it).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/posix/sgr_posix.h"
#include "console/screen_model.h"

namespace vqz {

class TerminalScreen {
 public:
  explicit TerminalScreen(bool gbk);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // How the colour numbers are sent; from the next colour change on.
  void set_palette(Palette palette) { palette_ = palette; }
  Palette palette() const { return palette_; }
  // How many columns this terminal draws a glyph of ambiguous width in (see
  // of_ambiguous_width): 1, 2, or 0 where it is not known.
  void set_ambiguous_drawn(int cols) { ambiguous_drawn_ = cols; }

  // Nothing is known of what the terminal shows (a resize, a return from a
  // suspension): the next update clears it and draws the model whole.
  void forget() { forget_below(0); }
  // What the terminal shows from row `row` down is not known (it echoed a
  // typed line there, a notice covered it): the next update erases it and
  // draws those rows again.
  void forget_below(int row);

  // Appends to `out` what brings the terminal from its picture to the
  // model's; afterwards it shows the model. Nothing when it shows it
  // already. A model whose window differs from the last one is drawn whole.
  // With `sync` (the terminal has synchronized output), an update too large
  // to reach the terminal in one piece shows at once.
  void update(const ScreenModel& model, std::string& out, bool sync);

  // Appends to `out` what puts the cursor where the model's next glyph goes,
  // in the model's colour: where the terminal's own echo of a typed line
  // must appear.
  void place_cursor(const ScreenModel& model, std::string& out);

 private:
  // With `erase_below`, the rows below are erased with the row's tail.
  void diff_row(int row, std::span<const Cell> want, bool erase_below);
  void move_to(int row, int col);
  void put(const Cell& cell, int col);
  void color(int attr);
  // Whether the two columns `cell` takes are erased before it is written:
  // a glyph of two columns that some terminals draw in one.
  bool erased_first(const Cell& cell) const;
  // Whether `cell` is also followed by a move to the column after it (see
  // above): its width in this terminal is not known.
  bool needs_room(const Cell& cell) const;
  // Bytes `cell` takes in the output encoding.
  int glyph_bytes(const Cell& cell) const;
  void encode_into(std::string& out);

  bool gbk_;
  Palette palette_ = Palette::kTerminal;
  int ambiguous_drawn_ = 0;
  void* converter_ = nullptr;  // iconv_t, opened once
  WindowSize window_{0, 0};
  std::vector<std::vector<Cell>> shown_;  // rows, trailing blanks left out
  int unknown_from_ = 0;                  // rows from here down are not known
  // The terminal's cursor and colour; -1: not known.
  int row_ = -1, col_ = -1, attr_ = -1;
  std::string frame_;                        // the update being built, UTF-8
  std::vector<std::span<const Cell>> rows_;  // the model's, asked for once an update
};

}  // namespace vqz
