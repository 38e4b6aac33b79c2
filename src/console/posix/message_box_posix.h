// The terminal backend's message box: a frame drawn over the screen, as the
// Windows notice shows over the console.
#pragma once

#include <string>
#include <string_view>

#include "console/posix/sgr_posix.h"

namespace vqz {

// The box over the middle of a window of `rows` by `cols` cells: a title bar,
// the error mark with `text`, one OK button, in bright white on blue. UTF-8,
// with the cursor moves and colours (in `palette`) in it; text after it
// shows in `after`.
std::string message_box_frame(int rows, int cols, std::string_view title, std::string_view text,
                              int after, Palette palette = Palette::kTerminal);

}  // namespace vqz
