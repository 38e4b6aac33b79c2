#pragma once

#include "console/console.h"

namespace vqz {

// The settings console, two pages. Called by the main menu (Ctrl+E).
void ctrl(Console& con, ConsoleWindow& window);

}  // namespace vqz
