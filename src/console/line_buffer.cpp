#include "console/line_buffer.h"

#include <algorithm>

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
        // The Linux console's F1 to F5 are ESC [ [ and a letter.
        if (i + 2 < s.size() && s[i + 2] == '[') {
          // Only a letter goes with it: a character after it stays whole.
          i += 3;
          if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7e) ++i;
          continue;
        }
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
    if (byte == static_cast<unsigned char>(kEsc)) {
      // Esc on its own (or with a key after it, as Alt sends it): what was
      // typed so far is gone, as the game's console takes it.
      kept.clear();
      ++i;
      continue;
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

LineEditor::Fed LineEditor::feed(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    char ch = utf8[i];
    bool eof = ch == keys_.eof;
    bool was_armed = eof_armed_;
    eof_armed_ = eof;
    if (ch == '\n' || ch == '\r') return {i + 1, State::kLine};
    if (eof) {
      // Ctrl+D hands out what was typed; a second one, or one on an empty
      // line, ends the input.
      if (was_armed || text().empty()) return {i + 1, State::kEnd};
    } else if (ch == keys_.erase || ch == '\x7f' || ch == '\b') {
      erase_char();
    } else if (ch == keys_.kill) {
      typed_.clear();
    } else if (ch == keys_.word_erase) {
      erase_word();
    } else {
      typed_ += ch;
    }
  }
  return {utf8.size(), State::kTyping};
}

void LineEditor::erase_char() {
  typed_ = text();
  // The whole character, however many bytes it takes.
  while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80)
    typed_.pop_back();
  if (!typed_.empty()) typed_.pop_back();
}

void LineEditor::erase_word() {
  typed_ = text();
  while (!typed_.empty() && typed_.back() == ' ') typed_.pop_back();
  while (!typed_.empty() && typed_.back() != ' ') typed_.pop_back();
}

}  // namespace vqz
