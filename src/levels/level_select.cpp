#include "levels/level_select.h"

namespace vqz {

// Not built yet: the main menu simply draws itself again.
void ch_case1(Console&) {}

}  // namespace vqz
