#include "screens/shop.h"

namespace vqz {

// Not built yet: the main menu simply draws itself again.
void shop_list(Console&) {}

}  // namespace vqz
