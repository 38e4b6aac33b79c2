#include "console/line_buffer.h"

namespace vqz {

std::optional<std::string> LineBuffer::take_line() {
  std::size_t end = bytes_.find('\n');
  if (end == std::string::npos) {
    if (!ended_ || bytes_.empty()) return std::nullopt;
    end = bytes_.size();
  }
  std::string line = bytes_.substr(0, end);
  bytes_.erase(0, end == bytes_.size() ? end : end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

namespace {

constexpr char kEsc = '\x1b';

bool is_c1(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xC2 &&
         static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9F;
}

// Skips a control string (OSC, DCS, ...) from `i`, just past its content:
// past BEL or ST (ESC \ or C1 0x9C), or to the end of the line.
std::size_t skip_string(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    if (s[i] == '\a') return i + 1;
    if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\') return i + 2;
    if (is_c1(s, i) && static_cast<unsigned char>(s[i + 1]) == 0x9C) return i + 2;
    ++i;
  }
  return i;
}

// Skips the parameters, intermediates and final byte of a CSI from `i`.
std::size_t skip_csi(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3f) ++i;
  if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7e) ++i;
  return i;
}

}  // namespace

std::string plain_line(std::string_view s) {
  std::string kept;
  kept.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto byte = static_cast<unsigned char>(s[i]);
    if (byte == static_cast<unsigned char>(kEsc) && i + 1 < s.size()) {
      char kind = s[i + 1];
      if (kind == '[') {
        i = skip_csi(s, i + 2);
        continue;
      }
      if (kind == 'O') {
        i += 2;
        if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7e) ++i;  // SS3 and its key
        continue;
      }
      if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        i = skip_string(s, i + 2);
        continue;
      }
    }
    if (is_c1(s, i)) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      i += 2;
      if (c1 == 0x9B) {
        i = skip_csi(s, i);
      } else if (c1 == 0x9D || c1 == 0x90 || c1 == 0x9F || c1 == 0x9E || c1 == 0x98) {
        i = skip_string(s, i);
      } else {
        kept += kControlStandIn;
      }
      continue;
    }
    if (byte < 0x20 || byte == 0x7f) {
      // Blanks to a formatted read: they still part two words.
      bool blank = byte == '\t' || byte == '\v' || byte == '\f' || byte == '\r';
      kept += blank ? ' ' : kControlStandIn;
      ++i;
      continue;
    }
    kept += s[i++];
  }
  return kept;
}

}  // namespace vqz
