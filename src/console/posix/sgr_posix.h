// Text attributes as the terminal's colour codes (SGR sequences).
#pragma once

#include <string>

namespace vqz {

// The SGR sequence that shows text in attribute `attr`: letters in bits 0-3,
// fill in bits 4-7, each with the Windows bit order (blue 1, green 2, red 4,
// bright 8). Plain (7 on no fill) is the terminal's own default colours.
std::string sgr(int attr);

}  // namespace vqz
