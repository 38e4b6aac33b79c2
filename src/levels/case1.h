#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 1, 初探矩阵: the door, the runaway key and the kick. Called by the
// level select.
void case1(Console& con, World& world);

}  // namespace vqz
