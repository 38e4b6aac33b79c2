#pragma once

#include "console/console.h"

namespace vqz {

// The chapter-1 level select. Called by the main menu (key 1).
void ch_case1(Console& con);

}  // namespace vqz
