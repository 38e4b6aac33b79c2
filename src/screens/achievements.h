#pragma once

#include "console/console.h"

namespace vqz {

// The list of the three achievements. Called by the main menu (key 9).
void atimet(Console& con);

}  // namespace vqz
