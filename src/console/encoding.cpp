#include "console/encoding.h"

#include <algorithm>
#include <cstdint>

namespace vqz {

CharSize char_size(std::string_view utf8) {
  if (utf8.empty()) return {0, 0};
  unsigned char lead = static_cast<unsigned char>(utf8[0]);
  int len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Cut-off "E4 B8" spans 2, not 3, staying inside the text.
  if (static_cast<std::size_t>(len) > utf8.size()) len = static_cast<int>(utf8.size());
  return {lead < 0x80 ? 1 : 2, len};
}

std::string shown_text(std::string_view text, std::size_t max_chars) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++chars) {
    if (chars == max_chars) return shown + "…";
    auto byte = static_cast<unsigned char>(text[i]);
    // The length of the UTF-8 character starting here; 0 when there is none.
    std::size_t len = 0;
    std::uint32_t code = 0;
    if (byte < 0x80) {
      len = 1;
      code = byte;
    } else if (byte >= 0xC2 && byte <= 0xF4) {
      len = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      code = byte & (0x3F >> (len - 1));
      for (std::size_t k = 1; k < len; ++k) {
        auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        if ((next & 0xC0) != 0x80) {
          len = 0;
          break;
        }
        code = code << 6 | (next & 0x3F);
      }
      // Over-long forms, surrogates and what lies past U+10FFFF are no
      // characters.
      static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
      if (len && (code < kLeast[len] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
        len = 0;
    }
    bool control = len == 0 || code < 0x20 || code == 0x7f || (code >= 0x80 && code <= 0x9f);
    if (!control) {
      shown.append(text.substr(i, len));
      i += len;
      continue;
    }
    for (std::size_t k = 0; k < std::max<std::size_t>(len, 1); ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    }
    i += std::max<std::size_t>(len, 1);
  }
  return shown;
}

}  // namespace vqz
