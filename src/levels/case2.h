#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 2, 千万别手欠!: three tasks, each a rule that must not be obeyed the
// obvious way. Called by the level select.
void case2(Console& con, World& world);

}  // namespace vqz
