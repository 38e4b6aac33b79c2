#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"

namespace vqz {

// The announcements viewer, paged with A and D. Called by the main menu (Ctrl+Z).
// Reads both announcement files once per opening.
void notice(Console& con);

// The longest page read: a longer one shows its first MiB.
inline constexpr std::size_t kMaxPageBytes = std::size_t{1} << 20;

// The folder of the announcement pages: ./strings of the working directory;
// where there is none, the strings folder of the source tree the game was
// built from, else the one installed with it (share/vqz/strings under the
// install prefix).
std::string pages_folder();

// The GBK text of announcement page `page`: notice1.vqz for page 1,
// notice2.vqz for any other number, in pages_folder(). Every line of the file
// ends in "\n" (a CR before it is dropped, a last line without a line end
// gets one); a missing or unreadable file, or one that is no regular file (a
// FIFO, a device), gives "".
std::string notice_in(int page);

}  // namespace vqz
