#pragma once

#include "console/console.h"

namespace vqz {

// The list of the three achievements, on a screen of its own. Called by the
// main menu (key 9).
void atimet(Console& con);

}  // namespace vqz
