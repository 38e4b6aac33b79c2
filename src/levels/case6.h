#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Level 6, 防不胜防!: spikes where the player does not expect them, a monster
// that lays more of them, and the lift down. Called by the level select.
void case6(Console& con, World& world);

}  // namespace vqz
