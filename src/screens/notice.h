#pragma once

#include "console/console.h"

namespace vqz {

// The announcements viewer, paged with A and D. Called by the main menu (Ctrl+Z).
void notice(Console& con);

}  // namespace vqz
