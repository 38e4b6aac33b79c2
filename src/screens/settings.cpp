#include "screens/settings.h"

namespace vqz {

// Not built yet: the main menu simply draws itself again.
void ctrl(Console&, ConsoleWindow&) {}

}  // namespace vqz
