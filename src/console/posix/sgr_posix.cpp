#include "console/posix/sgr_posix.h"

#include "console/console.h"

namespace vqz {

std::string sgr(int attr) {
  // ANSI numbers the colour bits the other way round: red 1, green 2, blue 4.
  auto ansi = [](int bits) { return ((bits & 4) >> 2) | (bits & 2) | ((bits & 1) << 2); };
  int fg = attr & 15;
  int bg = (attr >> 4) & 15;
  if (fg == kPlain && bg == 0) return "\x1b[0m";
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + ansi(fg));
  if (bg != 0) s += ";" + std::to_string((bg & 8 ? 100 : 40) + ansi(bg));
  return s + "m";
}

}  // namespace vqz
