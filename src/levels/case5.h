#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 5, 天黑请闭眼: a maze in the dark, a flashlight, a key to the
// walled-in door, and a monster that wakes up and chases the player straight
// through walls; the energy gun of the shop blasts it. Called by the level
// select.
void case5(Console& con, World& world);

}  // namespace vqz
