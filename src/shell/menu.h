// The main menu, the hub every screen returns to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "game/random.h"

namespace vqz {

// Opens the download page (key G), false when it could not; replaceable by
// tests.
using PageOpener = bool (*)(const std::string& url, const std::function<void()>& wait);
extern PageOpener page_opener;

// One pass of the main menu: draw it, wait for a key, then poll its keys in
// order, each opening its screen if down when polled.
void menu_pass(Console& con);

// The whole game, its random numbers drawn from `seed`: the login once, then
// the main menu forever. Returns only by ProgramExit (a rejected code, the
// end of input, the player quitting).
[[noreturn]] void run_game(Console& con, std::uint32_t seed = start_seed());

}  // namespace vqz
