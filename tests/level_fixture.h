// What the level tests share: a fresh game in a temporary working directory
// (the save file is written relative to it), key scripts, and readers for
// the grid drawn on a screen.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted/console_scripted.h"
#include "game/savecode.h"
#include "game/state.h"
#include "support.h"

namespace vqz::level_test {

// One key set per key: "SSD" is S, then S, then D, at three key waits.
inline std::vector<std::string> one_by_one(std::string_view keys) {
  std::vector<std::string> waits;
  for (char key : keys) waits.emplace_back(1, key);
  return waits;
}

// Runs a screen on the script; true when the screen returned by itself,
// false when it was still waiting for a key when the script ran out.
inline bool run(void (*screen)(Console&), ScriptedConsole& con) {
  try {
    screen(con);
    return true;
  } catch (const ScriptEnd&) {
    return false;
  }
}

// A fresh game in a working directory of its own (see support.h).
class LevelTest : public testing::GameTest {
 protected:
  // The save file's bytes; empty when the game wrote none.
  static std::string saved() { return file_bytes(kSavePath); }

  // Plays `screen` on `difficulty` with a fresh console: one key set per key
  // wait, and `typed` on standard input. True when the level returned by
  // itself, false when it still waited for a key at the script's end.
  bool play_level(void (*screen)(Console&), int difficulty, const std::vector<std::string>& waits,
                  std::string_view typed = "") {
    c[1] = difficulty;
    con = ScriptedConsole();
    con.press(waits).type(typed);
    return run(screen, con);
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

// The cells of the grid drawn on `screen`, row by row: each cell two console
// columns, a blank pair or one glyph. Row 0 is the first line that begins
// with a wall glyph.
inline std::vector<std::vector<std::string>> grid_on(const std::string& screen) {
  std::vector<std::vector<std::string>> grid;
  std::istringstream lines(screen);
  std::string line;
  bool in_grid = false;
  while (std::getline(lines, line)) {
    if (!in_grid && line.rfind("墙", 0) != 0) continue;
    if (line.empty()) break;
    in_grid = true;
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t width = line[i] == ' ' || line[i] == '?' ? 2 : 3;  // "  " or one UTF-8 glyph
      cells.push_back(line.substr(i, width));
      i += width;
    }
    grid.push_back(cells);
  }
  return grid;
}

struct Pos {
  int row, col;
  bool operator==(const Pos&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Pos& p) {
  return os << "(" << p.row << ", " << p.col << ")";
}

// Where the player's glyph stands on `screen`; (-1, -1) when nowhere.
inline Pos player_on(const std::string& screen) {
  auto grid = grid_on(screen);
  for (std::size_t r = 0; r < grid.size(); ++r) {
    for (std::size_t c = 0; c < grid[r].size(); ++c) {
      if (grid[r][c] == "我") return {static_cast<int>(r), static_cast<int>(c)};
    }
  }
  return {-1, -1};
}

inline std::string cell_on(const std::string& screen, int row, int col) {
  auto grid = grid_on(screen);
  if (row >= static_cast<int>(grid.size()) || col >= static_cast<int>(grid[row].size())) return "";
  return grid[row][col];
}

// The colour a glyph of the grid is drawn in on the current screen: that of
// the first stretch of one colour that begins with it (a glyph sets its
// colour right before it), or -1.
inline int glyph_color(const ScriptedConsole& con, std::string_view glyph) {
  for (const auto& span : con.screen_spans()) {
    if (span.text.rfind(glyph, 0) == 0) return span.color;
  }
  return -1;
}

inline bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace vqz::level_test
