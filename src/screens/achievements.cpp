#include "screens/achievements.h"

namespace vqz {

// Not built yet: the main menu simply draws itself again.
void atimet(Console&) {}

}  // namespace vqz
