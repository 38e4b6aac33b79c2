// The frame every maze level of chapter 1 is built on: the working copy of
// the map, the player, the turn, the move rule, and the stories that
// interrupt or end a level, with the bookkeeping of a first win.
//
// A level gives its data in a MazeData (map, legend, band, start, poll
// order, options) and its rules by overriding the hooks of MazeLevel; the
// turn itself, the drawing pass, the stories and the award live here once.
//
// One visit of a level screen:
//   clear; enter(); intro story (level in progress, stories on);
//   copy the map, place the player, start(); drop the keys typed ahead;
//   then turns until one ends it.
// One turn:
//   clear; header(); drawing pass (draw_over(), the player, draw_own(), the
//   legend); colour reset (unless the level keeps its colour);
//   before_wait(); key wait; [Ctrl+Z]; moves(); [Ctrl+Z]; rules().
// The hooks of a turn run at most once in it (the drawing hooks at most
// once a cell, row by row), so any of them may change the level's state:
// a rule may act as the turn is drawn, and then shows in that very drawing.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// The glyph of a cell code: two console columns in a colour.
struct Glyph {
  int code;
  std::string_view text;
  int color;  // kKeepColor: no colour is set, the one in force stays
};
inline constexpr int kKeepColor = -1;

// The codes most levels share.
inline constexpr Glyph kFloorGlyph{0, "  ", kKeepColor};
inline constexpr Glyph kWallGlyph{1, "墙", kBrightGreen};
inline constexpr Glyph kDoorGlyph{2, "门", kBrightBlue};

// The code of a glyph that stands for no cell code (fog, a monster, the
// player): no legend holds it.
inline constexpr int kNoCode = std::numeric_limits<int>::min();

// The player, drawn in plain colour over whatever the cell holds.
inline constexpr Glyph kPlayerGlyph{kNoCode, "我", kPlain};

// Writes glyphs row by row, one write a run of cells in one colour: a map
// is drawn every turn, and a write a cell was near half of what a turn
// cost. A glyph that keeps the colour joins the run it falls in, as it
// would take the colour in force.
class GlyphRows {
 public:
  explicit GlyphRows(Console& con) : con_(con) {}
  ~GlyphRows() { flush(); }
  GlyphRows(const GlyphRows&) = delete;
  GlyphRows& operator=(const GlyphRows&) = delete;

  void put(const Glyph& glyph) {
    if ((glyph.color == kKeepColor || glyph.color == color_) &&
        glyph.text.size() <= run_.size() - size_) {
      append(glyph.text);
    } else {
      start_run(glyph);
    }
  }
  // The row is written out and the line ended.
  void end_line();

 private:
  // The glyph in a colour of its own, or where the run is full.
  void start_run(const Glyph& glyph);
  // A glyph's text is a few bytes, most often a Chinese glyph's three or a
  // floor's two: copied as such, without a loop or a call.
  void append(std::string_view text) {
    const char* from = text.data();
    const std::size_t n = text.size();
    char* out = run_.data() + size_;
    size_ += n;
    if (n == 3) {
      out[0] = from[0], out[1] = from[1], out[2] = from[2];
    } else if (n == 2) {
      out[0] = from[0], out[1] = from[1];
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
    }
  }
  void flush();

  Console& con_;
  int color_ = kKeepColor;  // the colour in force, as far as it is known
  std::array<char, 240> run_;
  std::size_t size_ = 0;
};

// The intro story of a level and what follows it before the key wait.
struct Intro {
  std::string_view text;    // empty: no intro
  bool empty_line = false;  // an empty line between the story and the prompt
  std::string_view prompt;  // empty: the key wait alone
};

// The prompt most intros and every event story end with.
inline constexpr std::string_view kGoOnPrompt = "按任意键继续游戏";

// What a level is made of, apart from its rules.
struct MazeData {
  int number;                     // N: in progress while cs[1] == N - 1
  int rows, cols;                 // size of the map
  const int* map;                 // rows × cols codes, row by row
  std::span<const Glyph> legend;  // codes not listed are drawn as floor
  int last_row, last_col;         // movable band: rows and columns from 1 to these
  std::span<const int> blocking;  // codes a move may not enter
  int start_row = 1, start_col = 1;
  std::array<int, 4> polls{'D', 'A', 'S', 'W'};  // movement keys, in poll order
  bool exit_before_moves = false;                // Ctrl+Z right after the key wait
  bool reset_before_wait = true;                 // plain colour before the key wait
  int award = 10;                                // coins of the first win
  Intro intro;
};

// How a step of the turn ends it.
enum class Turn {
  kGoOn,  // the turn goes on with its next step
  kNext,  // the rest of this turn is skipped; the next turn begins
  kOver,  // the level is over (its ending has been shown) or was left
};

class MazeLevel {
 public:
  explicit MazeLevel(const MazeData& data);
  virtual ~MazeLevel() = default;
  MazeLevel(const MazeLevel&) = delete;
  MazeLevel& operator=(const MazeLevel&) = delete;

  // The level screen, from the level select's call to its return; a first
  // win is saved to `world`.
  void play(Console& con, World& world);

 protected:
  // Hooks, in the order a visit calls them. The defaults are what most
  // levels do.

  // Before the intro; false leaves the level at once.
  virtual bool enter(Console&) { return true; }
  // The intro story of this visit (a level whose text depends on the
  // difficulty overrides this).
  virtual Intro intro() const { return data_.intro; }
  // After the map has been copied and the player placed: the level's
  // difficulty changes to the grid and its state.
  virtual void start() {}
  // Everything a turn writes above the grid (hint lines), and what the turn
  // changes before the grid is drawn, so the drawing shows it: the level-4
  // achievement granted as its statement shows, level 5's view radius and
  // blast cells, level 7's gun emptied by the yellow bullet.
  virtual void header(Console&) {}
  // Drawing rules that come before the player's glyph (hazards drawn over
  // the player): the glyph of the cell, or null where the rule leaves it.
  virtual const Glyph* draw_over(int /*y*/, int /*x*/) { return nullptr; }
  // Drawing rules between the player and the legend (fog, monsters); it may
  // change the cell it draws (level 7's spike front turns each cell it has
  // swept into a spike as it draws it).
  virtual const Glyph* draw_own(int /*y*/, int /*x*/) { return nullptr; }
  // Between the drawing pass and the key wait.
  virtual Turn before_wait(Console&) { return Turn::kGoOn; }
  // The movement polls: each key of the poll order that is down is handed
  // to key_pressed, in order.
  virtual Turn moves(Console& con);
  // A movement key found down: by default one step.
  virtual Turn key_pressed(Console&, int key);
  // The move rule: may the player step onto (y, x) with `key`? By default
  // inside the band and not onto a blocking code.
  virtual bool allowed(int key, int y, int x);
  // The level's other polls and its events, after the moves and Ctrl+Z.
  virtual Turn rules(Console&) { return Turn::kGoOn; }

  // Services for the rules.

  // Cells are named (y, x): row y from the top, column x from the left.
  // (Not (r, c): c is the settings array.) Both must lie on the grid.
  int& cell(int y, int x);
  // The cell `index` places from (0, 0), row by row, for a level that reads
  // its grid as one run of cells (past a row's end lies the next row).
  int& cell_at(int index);
  bool on_grid(int y, int x) const { return y >= 0 && y < data_.rows && x >= 0 && x < data_.cols; }
  bool at(int y, int x) const { return row_ == y && col_ == x; }
  // Moves the player one cell the way of `key` (D, A, S, W) when the move
  // rule allows it; true when the player moved.
  bool step(int key);
  // Whether this is the level in progress (not one already passed).
  bool in_progress() const;
  const Glyph& glyph_of(int code) const;

  // A story in the middle of the level; the level goes on afterwards.
  static void event_story(Console& con, std::string_view text);
  // A clear screen and the story: how every ending and event story starts.
  static void story_screen(Console& con, std::string_view text);
  // An end-of-line, the closing text, an end-of-line.
  static void closing_line(Console& con, std::string_view text);
  // A failure: the story, the closing line, a key wait.
  static Turn lose(Console& con, std::string_view text, std::string_view closing);
  // Where a win's closing line stands.
  enum class Closing {
    kAfterAward,   // the story, the award, the closing line, a key wait
    kBeforeAward,  // the story, the closing line, a key wait, the award, a key wait
  };
  // A win: the story, the first-win bookkeeping and the closing line (none
  // when empty) in the order `order` gives, a key wait.
  Turn win(Console& con, std::string_view text, std::string_view closing = {},
           Closing order = Closing::kAfterAward);
  // On the first win only: progress to N, the coin award, the silent save.
  void first_win(Console& con);

  const MazeData& data_;
  std::vector<int> grid_;  // the working copy of the map, row by row
  int row_ = 0, col_ = 0;  // the player

 private:
  World* world_ = nullptr;  // the play's, for the first win's save
  // The legend's glyph of each code from kFirstCode on, asked for every
  // cell of every turn: no search.
  static constexpr int kFirstCode = -1;
  std::array<const Glyph*, 32> glyphs_;
  Turn turn(Console& con);
  void draw(Console& con);
};

}  // namespace vqz
