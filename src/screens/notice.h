#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace vqz {

// The announcements viewer, paged with A and D. Called by the main menu (Ctrl+Z).
// Reads both announcement files once per opening.
void notice(Console& con);

// The GBK text of announcement page `page`: notice1.vqz for page 1,
// notice2.vqz for any other number, in ./strings of the working directory;
// where that folder is missing, in the one installed with the game
// (share/vqz/strings under the prefix its executable is in), else in the
// strings folder of the source tree it was built from. Every line of the
// file ends in "\n" (a CR before it is dropped, a last line without a line
// end gets one); a missing or unreadable file, or one that is no regular file
// (a FIFO, a device), gives "". A page longer than 1 MiB is cut there.
std::string notice_in(int page);

// The page text of an announcement file's bytes, with the line ends as
// notice_in gives them.
std::string notice_text(std::string_view bytes);

// Draws one page: the heading (the text's first 17 bytes, a Chinese
// character cut there kept whole) in blue, the body with its markup, and
// the line that says how to turn the page.
void show_page(Console& con, std::string_view page);

}  // namespace vqz
