#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 3, 我的密码!: a trap door, candy, flowers and a hidden way out that
// asks for a three-digit password typed on standard input. Called by the
// level select.
void case3(Console& con, World& world);

}  // namespace vqz
