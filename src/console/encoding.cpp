/*
 * Measures one UTF-8 character by its lead byte, without converting it.
 */
#include "console/encoding.h"

namespace vqz {

CharSize char_size(std::string_view utf8) {
  if (utf8.empty()) return {0, 0};
  unsigned char lead = static_cast<unsigned char>(utf8[0]);
  int len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Cut-off "E4 B8" spans 2, not 3, staying inside the text.
  if (static_cast<std::size_t>(len) > utf8.size()) len = static_cast<int>(utf8.size());
  return {lead < 0x80 ? 1 : 2, len};
}

}  // namespace vqz
