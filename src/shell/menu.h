// The main menu, the hub every screen returns to.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"

namespace vqz {

// Opens the download page (key G), false when it could not; replaceable by
// tests.
using PageOpener = bool (*)(const std::string& url, const std::function<void()>& wait);
extern PageOpener page_opener;

// One pass of the main menu: draw it, wait for a key, then poll its keys in
// order, each opening its screen if down when polled.
void menu_pass(Console& con);

// The whole game: the login once, then the main menu forever. Returns only
// by ProgramExit (a rejected code, the end of input, the player quitting).
[[noreturn]] void run_game(Console& con);

}  // namespace vqz
