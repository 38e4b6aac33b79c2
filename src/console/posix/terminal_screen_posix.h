// What the terminal shows, and the bytes that make it show the screen model.
//
// An update compares the model's picture with the terminal's, row by row,
// and sends only the columns that differ: a cursor move to each stretch of
// them (the shortest that gets there), the glyphs, and a colour code only
// where the colour changes. A still screen sends nothing. A short stretch of
// equal columns between two changed ones is sent again when that is shorter
// than the move over it.
//
// The terminal need not agree with the game about the width of a glyph such
// as "·" or "—" (one column in most terminals, two in the game's console):
// such a glyph is written into two erased columns and the cursor is put
// after them, so the rest of the row stands where the model has it.
//
// Output is UTF-8, or GBK where the player's locale asks for it, converted
// once an update with a converter opened once. The terminal turns '\n' into
// a line end (ONLCR, as the backend keeps it).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace vqz {

class TerminalScreen {
 public:
  explicit TerminalScreen(bool gbk);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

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
  // With `sync` (the terminal has synchronized output), an update of more
  // than one stretch shows at once.
  void update(const ScreenModel& model, std::string& out, bool sync);

  // Appends to `out` what puts the cursor where the model's next glyph goes,
  // in the model's colour: where the terminal's own echo of a typed line
  // must appear.
  void place_cursor(const ScreenModel& model, std::string& out);

 private:
  void diff_row(int row, std::span<const Cell> want);
  void move_to(int row, int col);
  void put(const Cell& cell, int col);
  void color(int attr);
  // Bytes `cell` takes in the output encoding.
  int glyph_bytes(const Cell& cell) const;
  void encode_into(std::string& out);

  bool gbk_;
  void* converter_ = nullptr;  // iconv_t, opened once
  WindowSize window_{0, 0};
  std::vector<std::vector<Cell>> shown_;  // rows, trailing blanks left out
  int unknown_from_ = 0;                  // rows from here down are not known
  // The terminal's cursor and colour; -1: not known.
  int row_ = -1, col_ = -1, attr_ = -1;
  std::string frame_;  // the update being built, UTF-8
  int stretches_ = 0;  // cursor moves in it
};

}  // namespace vqz
