#include "levels/frame.h"

#include <algorithm>
#include <stdexcept>

#include "game/savecode.h"
#include "game/state.h"
#include "ui/ops.h"
#include "ui/story.h"

namespace vqz {

MazeLevel::MazeLevel(const MazeData& data) : data_(data) {
  glyphs_.fill(&kFloorGlyph);
  // Where a code is listed twice, its first glyph is the one drawn.
  for (auto glyph = data_.legend.rbegin(); glyph != data_.legend.rend(); ++glyph) {
    const int at = glyph->code - kFirstCode;
    if (at >= 0 && at < static_cast<int>(glyphs_.size()))
      glyphs_[static_cast<std::size_t>(at)] = &*glyph;
  }
}

void MazeLevel::play(Console& con, World& world) {
  world_ = &world;
  cls(con, Layout::kText);
  if (!enter(con)) return;
  if (in_progress() && c[2] == 0) {
    Intro story = intro();
    if (!story.text.empty()) {
      print(story.text, con);
      if (story.empty_line) con.end_line();
      if (!story.prompt.empty()) {
        con.write(story.prompt);
        con.end_line();
      }
      pause(con);
      cls(con, Layout::kText);
    }
  }
  // Every visit starts from the level's own map: nothing of an earlier
  // visit survives.
  grid_.assign(data_.map, data_.map + data_.rows * data_.cols);
  row_ = data_.start_row;
  col_ = data_.start_col;
  start();
  // The first move is made by a key pressed while the player sees the map.
  con.drop_pending_keys();
  while (turn(con) != Turn::kOver) {
  }
}

Turn MazeLevel::turn(Console& con) {
  cls(con, Layout::kFixed);  // the hint lines and the map, seen whole
  header(con);
  draw(con);
  if (data_.reset_before_wait) colorclear(con);
  if (Turn t = before_wait(con); t != Turn::kGoOn) return t;
  pause(con);
  if (data_.exit_before_moves && exit(con)) return Turn::kOver;
  if (Turn t = moves(con); t != Turn::kGoOn) return t;
  if (!data_.exit_before_moves && exit(con)) return Turn::kOver;
  return rules(con);
}

void MazeLevel::draw(Console& con) {
  GlyphRows rows(con);
  for (int y = 0; y < data_.rows; ++y) {
    for (int x = 0; x < data_.cols; ++x) {
      const Glyph* glyph = draw_over(y, x);
      if (!glyph && at(y, x)) glyph = &kPlayerGlyph;
      if (!glyph) glyph = draw_own(y, x);
      rows.put(glyph ? *glyph : glyph_of(grid_[static_cast<std::size_t>(y * data_.cols + x)]));
    }
    rows.end_line();
  }
}

void GlyphRows::start_run(const Glyph& glyph) {
  flush();
  if (glyph.color != kKeepColor && glyph.color != color_) {
    con_.set_color(glyph.color);
    color_ = glyph.color;
  }
  if (glyph.text.size() > run_.size()) {
    con_.write(glyph.text);
    return;
  }
  append(glyph.text);
}

void GlyphRows::end_line() {
  flush();
  con_.end_line();
}

void GlyphRows::flush() {
  if (size_ == 0) return;
  con_.write(std::string_view(run_.data(), size_));
  size_ = 0;
}

Turn MazeLevel::moves(Console& con) {
  // Each key is asked once, in order, and a move changes the position at
  // once: D and S held together go right, then down.
  for (int key : data_.polls) {
    if (!con.key_down(key)) continue;
    if (Turn t = key_pressed(con, key); t != Turn::kGoOn) return t;
  }
  return Turn::kGoOn;
}

Turn MazeLevel::key_pressed(Console&, int key) {
  step(key);
  return Turn::kGoOn;
}

bool MazeLevel::allowed(int, int y, int x) {
  // The band is tested on the target's coordinates before the grid is read.
  if (y < 1 || y > data_.last_row || x < 1 || x > data_.last_col) return false;
  int code = cell(y, x);
  return std::find(data_.blocking.begin(), data_.blocking.end(), code) == data_.blocking.end();
}

bool MazeLevel::step(int key) {
  int y = row_, x = col_;
  switch (key) {
    case 'D':
      ++x;
      break;
    case 'A':
      --x;
      break;
    case 'S':
      ++y;
      break;
    case 'W':
      --y;
      break;
    default:
      return false;
  }
  if (!allowed(key, y, x)) return false;
  row_ = y;
  col_ = x;
  return true;
}

int& MazeLevel::cell(int y, int x) {
  // A cell off the grid is a fault of the level's rules: it throws rather
  // than read a neighbouring row or other memory.
  if (!on_grid(y, x)) throw std::out_of_range("cell off the grid");
  return grid_[static_cast<std::size_t>(y * data_.cols + x)];
}

int& MazeLevel::cell_at(int index) { return grid_.at(static_cast<std::size_t>(index)); }

bool MazeLevel::in_progress() const { return cs[1] == data_.number - 1; }

const Glyph& MazeLevel::glyph_of(int code) const {
  const int at = code - kFirstCode;
  if (at >= 0 && at < static_cast<int>(glyphs_.size()))
    return *glyphs_[static_cast<std::size_t>(at)];
  for (const Glyph& glyph : data_.legend) {
    if (glyph.code == code) return glyph;
  }
  return kFloorGlyph;
}

void MazeLevel::event_story(Console& con, std::string_view text) {
  story_screen(con, text);
  closing_line(con, kGoOnPrompt);
  pause(con);
}

void MazeLevel::story_screen(Console& con, std::string_view text) {
  cls(con, Layout::kText);
  print(text, con);
}

void MazeLevel::closing_line(Console& con, std::string_view text) {
  con.end_line();
  con.write(text);
  con.end_line();
}

Turn MazeLevel::lose(Console& con, std::string_view text, std::string_view closing) {
  story_screen(con, text);
  closing_line(con, closing);
  pause(con);
  return Turn::kOver;
}

Turn MazeLevel::win(Console& con, std::string_view text, std::string_view closing, Closing order) {
  story_screen(con, text);
  if (order == Closing::kBeforeAward) {
    closing_line(con, closing);
    pause(con);
    first_win(con);
  } else {
    first_win(con);
    if (!closing.empty()) closing_line(con, closing);
  }
  pause(con);
  return Turn::kOver;
}

void MazeLevel::first_win(Console& con) {
  if (!in_progress()) return;
  cs[1] = data_.number;
  get_coin(con, data_.award);
  world_->save(out(coin, cs[1], ac, shop));
}

}  // namespace vqz
