#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// How the settings console enters a save code again (key T): the login,
// handed down by the main menu, as screens sit below the shell; it asks the
// version question of `world`.
using Relogin = void (*)(Console& con, World& world);

// The settings console, two pages. Called by the main menu (Ctrl+E).
void ctrl(Console& con, ConsoleWindow& window, World& world, Relogin relogin);

}  // namespace vqz
