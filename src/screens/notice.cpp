#include "screens/notice.h"

namespace vqz {

// Not built yet: the main menu simply draws itself again.
void notice(Console&) {}

}  // namespace vqz
