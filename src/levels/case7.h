#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 7, 千万别手欠2: the boss in the dark maze, the rules that must be
// broken and the overflowing ammunition; the end of chapter 1. Called by the
// level select.
void case7(Console& con, World& world);

}  // namespace vqz
