#pragma once

#include "console/console.h"

namespace vqz {

// The shop: the energy gun for 60 coins. Called by the main menu (key S).
void shop_list(Console& con);

}  // namespace vqz
