// The story player: a story text typed out like a typewriter.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vqz {

// Plays `text` in bright magenta, 30 ms a GBK byte (a Chinese character is
// two bytes, 60 ms), a blank as a line break and "*" as a 2-second pause.
// Ctrl+Z, polled after every byte, cuts it short without a final line end;
// otherwise a line end follows the text. Leaves colour 7. Does not look at
// the story-off setting: the callers decide whether a story is played.
void print(std::string_view text, Console& con);

}  // namespace vqz
