// GBK and UTF-8 conversions (console/encoding.h): the announcement files and
// the console's GBK on one side, the game's UTF-8 texts on the other.
//
// Input: any bytes, read once as GBK and once as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "console/encoding.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Well-formed UTF-8 (shortest forms, no surrogates, nothing past U+10FFFF);
// the number of characters, or -1.
long utf8_chars(std::string_view s) {
  long chars = 0;
  for (std::size_t i = 0; i < s.size(); ++chars) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return -1;
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return -1;
      cp = cp << 6 | (c & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return -1;
    if (cp >= 0xD800 && cp <= 0xDFFF) return -1;
    i += n;
  }
  return chars;
}

// Valid GBK as the game writes it: single bytes below 0x80 (and 0x80, the
// euro sign of the Windows code page), pairs of a lead and a trail byte.
bool gbk_form(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b <= 0x80) continue;
    if (!lead(b) || i + 1 == s.size() || !trail(static_cast<unsigned char>(s[i + 1]))) return false;
    ++i;
  }
  return true;
}

// How many characters GBK bytes stand for: a lead byte with a trail byte is
// one (assigned or not), any other byte one on its own.
long gbk_chars(std::string_view s) {
  long chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i, ++chars) {
    if (lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
        trail(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
    }
  }
  return chars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // GBK in: always UTF-8 out, one character for each GBK character or bad
  // byte (the second byte of a pair is never read as a character of its
  // own), ASCII kept as it is.
  const std::string utf8 = vqz::gbk_to_utf8(bytes);
  FUZZ_CHECK(utf8_chars(utf8) == gbk_chars(bytes));
  bool ascii = true;
  for (unsigned char b : bytes) ascii = ascii && b < 0x80;
  if (ascii) FUZZ_CHECK(utf8 == bytes);

  // What came out of GBK goes back to GBK and returns unchanged; well-formed
  // GBK without unassigned pairs is itself again.
  if (utf8.find(kReplacement) == std::string::npos) {
    const std::string gbk = vqz::utf8_to_gbk(utf8);
    FUZZ_CHECK(gbk_form(gbk));
    FUZZ_CHECK(vqz::gbk_to_utf8(gbk) == utf8);
  }

  // UTF-8 in (well-formed or not): always well-formed GBK out, at most two
  // bytes for each character.
  const std::string gbk = vqz::utf8_to_gbk(bytes);
  FUZZ_CHECK(gbk_form(gbk));
  FUZZ_CHECK(gbk.size() <= 2 * size);
  const std::string back = vqz::gbk_to_utf8(gbk);
  FUZZ_CHECK(back.find(kReplacement) == std::string::npos);
  if (utf8_chars(bytes) >= 0 && bytes.find('?') == std::string_view::npos &&
      gbk.find('?') == std::string::npos) {
    FUZZ_CHECK(back == bytes);  // every character was GBK's: nothing lost
  }

  // The size of the first character, as the layout counts it.
  const vqz::CharSize first = vqz::char_size(bytes);
  if (size == 0) {
    FUZZ_CHECK(first.gbk == 0 && first.utf8 == 0);
  } else {
    FUZZ_CHECK(first.utf8 >= 1 && first.utf8 <= 4 && static_cast<std::size_t>(first.utf8) <= size);
    FUZZ_CHECK(first.gbk == (data[0] < 0x80 ? 1 : 2));
  }
  return 0;
}
