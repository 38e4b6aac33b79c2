// UTF-8 <-> UTF-16, the form every wide ("W") Windows service takes.
#pragma once

#include <string>
#include <string_view>

namespace vqz {

// Invalid UTF-8 becomes U+FFFD.
std::wstring utf8_to_utf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::wstring_view utf16);

}  // namespace vqz
