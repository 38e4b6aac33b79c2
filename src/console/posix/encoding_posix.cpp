#include <iconv.h>

#include <cerrno>

#include "console/encoding.h"

namespace vqz {

namespace {

// Converts with iconv. A sequence that cannot be converted (or is cut off at
// the end) becomes `replacement`, and `skip` says how many input bytes it
// spans.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, Skip skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string result;
  result.reserve(in.size() * 2);
  char buffer[4096];
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    std::size_t rc = iconv(cd, &src, &left, &dst, &room);
    result.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      result += replacement;
      std::size_t n = skip(std::string_view(src, left));
      if (n == 0 || n > left) n = left;
      src += n;
      left -= n;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return result;
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) {
  return convert("GBK", "UTF-8", utf8, "?", [](std::string_view rest) {
    return static_cast<std::size_t>(char_size(rest).utf8);
  });
}

std::string gbk_to_utf8(std::string_view gbk) {
  // A lead byte with a byte of the trail range is one character, even one
  // the code page leaves unassigned: its second byte is not read on its own.
  return convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", [](std::string_view rest) {
    bool pair = rest.size() >= 2 && gbk_lead(static_cast<unsigned char>(rest[0])) &&
                gbk_trail(static_cast<unsigned char>(rest[1]));
    return std::size_t{pair ? 2u : 1u};
  });
}

}  // namespace vqz
