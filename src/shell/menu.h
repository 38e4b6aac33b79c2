// The main menu, the hub every screen returns to.
#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// One pass of the main menu: draw it, wait for a key, then poll its keys in
// order, each opening its screen if down when polled. Saves (key 0) and the
// download page (key G) go to `world`.
void menu_pass(Console& con, World& world);

// The whole game on `con`, reaching the outside only through `world`, its
// random numbers drawn from the world's seed: the login once, then the main
// menu forever. Returns only by ProgramExit (a rejected code, the end of
// input, the player quitting).
[[noreturn]] void run_game(Console& con, World& world);

}  // namespace vqz
