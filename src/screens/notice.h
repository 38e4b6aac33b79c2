#pragma once

#include <string>

#include "console/console.h"

namespace vqz {

// The announcements viewer, paged with A and D. Called by the main menu (Ctrl+Z).
// Reads both announcement files once per opening.
void notice(Console& con);

// The GBK text of announcement page `page`: ./strings/notice1.vqz for page 1,
// ./strings/notice2.vqz for any other number, relative to the working
// directory. Every line of the file ends in "\n" (a CR before it is dropped,
// a last line without a line end gets one); a missing or unreadable file
// gives "".
std::string notice_in(int page);

}  // namespace vqz
