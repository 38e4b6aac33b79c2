#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 4, 两面夹击: two bands of spikes close in from the top and the bottom,
// and a television tells the way out. Called by the level select.
void case4(Console& con, World& world);

}  // namespace vqz
