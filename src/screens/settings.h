#pragma once

#include "console/console.h"

namespace vqz {

// How the settings console enters a save code again (key T): the login,
// handed down by the main menu, as screens sit below the shell.
using Relogin = void (*)(Console& con);

// The settings console, two pages. Called by the main menu (Ctrl+E).
void ctrl(Console& con, ConsoleWindow& window, Relogin relogin);

}  // namespace vqz
