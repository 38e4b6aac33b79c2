/*
 * Builds one string that draws a seven-row box: widths are measured in screen columns first, then
 * each row goes out behind its own cursor move, so no newline can scroll the window. Nothing is
 * sent here; the caller writes the result.
 */
#include "console/posix/message_box_posix.h"

#include <algorithm>

#include "console/encoding.h"
#include "console/posix/sgr_posix.h"

namespace vqz {

namespace {

// Columns a UTF-8 text takes: one for ASCII, two for anything else (the
// game's texts are Chinese).
int columns(std::string_view text) {
  int cols = 0;
  for (std::size_t i = 0; i < text.size();) {
    CharSize size = char_size(text.substr(i));
    // The GBK length doubles as the width; the byte step below is at least 1 so the loop ends.
    cols += size.gbk;
    i += static_cast<std::size_t>(std::max(size.utf8, 1));
  }
  return cols;
}

}  // namespace

std::string message_box_frame(int rows, int cols, std::string_view title, std::string_view text,
                              int after, Palette palette) {
  std::string body = "(X) " + std::string(text);
  std::string button = "[ 确定 ]";
  int inner = std::max({columns(title), columns(body), columns(button)}) + 4;
  // Cursor positions start at 1, hence the clamp: 24 rows give 17 / 2 + 1 = 9, so the box fills
  // rows 9 to 15.
  int top = std::max(1, (rows - 7) / 2 + 1);
  int left = std::max(1, (cols - inner - 2) / 2 + 1);
  auto at = [&](int row) {
    return "\x1b[" + std::to_string(top + row) + ";" + std::to_string(left) + "H";
  };
  auto padded = [&](std::string_view s, int col) {
    std::string line(static_cast<std::size_t>(col), ' ');
    line += s;
    line.append(static_cast<std::size_t>(std::max(0, inner - col - columns(s))), ' ');
    return line;
  };
  std::string edge = "+" + std::string(static_cast<std::size_t>(inner), '-') + "+";
  const std::string frame = sgr(0x1f, palette);  // bright white on blue
  std::string box;
  box += at(0) + frame + edge;
  // Colour outlasts cursor moves, so only the title bar switches it and must switch back before
  // the right edge.
  box += at(1) + "|" + sgr(0x4f, palette) + padded(title, 1) + frame + "|";
  box += at(2) + edge;
  box += at(3) + "|" + padded("", 0) + "|";
  box += at(4) + "|" + padded(body, 2) + "|";
  box += at(5) + "|" + padded(button, (inner - columns(button)) / 2) + "|";
  box += at(6) + edge + sgr(after, palette);
  return box;
}

}  // namespace vqz
