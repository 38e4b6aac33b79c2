// What the level tests share: a fresh game in a temporary working directory
// (the save file is written relative to it), one syntax for key scripts, and
// one reader for the map drawn in the window's cells.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted/console_scripted.h"
#include "game/savecode.h"
#include "game/state.h"
#include "support.h"

namespace vqz::level_test {

// The key waits of a game, one a turn, from the key scripts `parts` read one
// after the other (console_scripted.h: "SSD" is S, then S, then D; "[DS]"
// D and S held together; "^Z" Ctrl+Z; "." a key nothing polls).
inline std::vector<std::string> turns(std::initializer_list<std::string_view> parts) {
  std::vector<std::string> waits;
  for (std::string_view part : parts) {
    for (std::string& wait : script_waits(part)) waits.push_back(std::move(wait));
  }
  return waits;
}
inline std::vector<std::string> turns(std::string_view keys) { return turns({keys}); }

// Runs a screen on the script, in `world`; true when the screen returned by
// itself, false when it was still waiting for a key when the script ran out.
inline bool run(void (*screen)(Console&, World&), ScriptedConsole& con, World& world) {
  try {
    screen(con, world);
    return true;
  } catch (const ScriptEnd&) {
    return false;
  }
}

// A fresh game in a working directory of its own (see support.h).
class LevelTest : public testing::GameTest {
 protected:
  // The code the game saved last; empty when it saved none.
  std::string saved() const { return world.last_save(); }

  // Plays `screen` on `difficulty` with a fresh console: one key set per key
  // wait, and `typed` on standard input. True when the level returned by
  // itself, false when it still waited for a key at the script's end.
  bool play_level(void (*screen)(Console&, World&), int difficulty,
                  const std::vector<std::string>& waits, std::string_view typed = "") {
    c[1] = difficulty;
    con = ScriptedConsole();
    con.press(waits).type(typed);
    return run(screen, con, world);
  }
};

// A story text as the story player puts it on screen: each blank a line end,
// and a line end after the text.
inline std::string played(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) {
    if (ch == ' ') ch = '\n';
  }
  return shown + "\n";
}

struct Pos {
  int row, col;
  bool operator==(const Pos&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Pos& p) {
  return os << "(" << p.row << ", " << p.col << ")";
}

// The size of a level's map, in cells of two console columns.
struct MapSize {
  int rows, cols;
};

// A level's map as the window shows it, read from its cells. The frame
// draws the map's rows last on a turn's screen, one row a line, so the map
// is the `size.rows` rows right above the cursor; a level that writes lines
// below its map (a message) names how many (`below`).
class Grid {
 public:
  Grid(const ScriptedConsole::Picture& shown, MapSize size, int below = 0) : size_(size) {
    int top = shown.cursor_row - below - size.rows;
    if (top < 0 || top + size.rows > static_cast<int>(shown.rows.size())) return;  // no map
    for (int y = 0; y < size.rows; ++y)
      cells_.push_back(shown.rows[static_cast<std::size_t>(top + y)]);
  }
  Grid(const ScriptedConsole& con, MapSize size, int below = 0)
      : Grid(con.picture(), size, below) {}

  // Whether the screen showed a map of that size.
  bool shown() const { return !cells_.empty(); }

  // The cell at (row, col): "  " for floor, "??" for fog, else its glyph;
  // "" off the map (or with no map shown).
  std::string at(int row, int col) const {
    if (!on_map(row, col)) return "";
    const Cell& left = column(row, 2 * col);
    std::string text;
    append_utf8(text, left.glyph);
    if (left.width != 2) append_utf8(text, column(row, 2 * col + 1).glyph);
    return text;
  }
  // The colour the cell is drawn in (a floor's blanks: plain); -1 off the map.
  int color(int row, int col) const { return on_map(row, col) ? column(row, 2 * col).attr : -1; }

  // The console columns drawn in a row, its trailing blanks left out.
  int columns(int row) const {
    return on_map(row, 0) ? static_cast<int>(cells_[static_cast<std::size_t>(row)].size()) : 0;
  }
  // The cells of a row, left to right.
  std::vector<std::string> row(int r) const {
    std::vector<std::string> cells;
    for (int col = 0; col < size_.cols; ++col) cells.push_back(at(r, col));
    return cells;
  }
  // Every cell showing `glyph`, row by row.
  std::vector<Pos> all(std::string_view glyph) const {
    std::vector<Pos> found;
    for (int r = 0; r < static_cast<int>(cells_.size()); ++r) {
      for (int col = 0; col < size_.cols; ++col) {
        if (at(r, col) == glyph) found.push_back({r, col});
      }
    }
    return found;
  }
  int count(std::string_view glyph) const { return static_cast<int>(all(glyph).size()); }
  // The first cell showing `glyph`, row by row; (-1, -1) when none does.
  Pos find(std::string_view glyph) const {
    std::vector<Pos> found = all(glyph);
    return found.empty() ? Pos{-1, -1} : found.front();
  }
  Pos player() const { return find("我"); }

 private:
  bool on_map(int row, int col) const {
    return row >= 0 && row < static_cast<int>(cells_.size()) && col >= 0 && col < size_.cols;
  }
  // A console column of a map row; past the row's end, a blank.
  Cell column(int row, int col) const {
    const std::vector<Cell>& cells = cells_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < cells.size() ? cells[static_cast<std::size_t>(col)]
                                                        : Cell{};
  }

  MapSize size_;
  std::vector<std::vector<Cell>> cells_;
};

inline bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace vqz::level_test
