/*
 * Takes words and integers out of typed lines, keeping the current line and a position in it
 * between calls. Both reads start with fill_pending, which leaves that position on a non-blank
 * character or reports end of input.
 */
#include "console/console.h"

#include <cctype>
#include <climits>

namespace vqz {

namespace {
// The cast matters for UTF-8 bytes: isspace is undefined for negative values other than EOF.
bool is_blank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }
}  // namespace

bool Console::fill_pending() {
  for (;;) {
    while (pending_pos_ < pending_.size() && is_blank(pending_[pending_pos_])) ++pending_pos_;
    if (pending_pos_ < pending_.size()) return true;
    std::optional<std::string> line = read_line();
    if (!line) return false;
    pending_ = std::move(*line);
    pending_pos_ = 0;
  }
}

std::optional<std::string> Console::read_word() {
  if (!fill_pending()) return std::nullopt;
  std::size_t end = pending_pos_;
  while (end < pending_.size() && !is_blank(pending_[end])) ++end;
  std::string word = pending_.substr(pending_pos_, end - pending_pos_);
  pending_pos_ = end;
  return word;
}

std::optional<int> Console::read_int() {
  if (!fill_pending()) return std::nullopt;
  std::size_t pos = pending_pos_;
  bool negative = false;
  if (pending_[pos] == '+' || pending_[pos] == '-') negative = pending_[pos++] == '-';
  long long value = 0;
  bool digits = false, overflow = false;
  while (pos < pending_.size() && std::isdigit(static_cast<unsigned char>(pending_[pos]))) {
    digits = true;
    // The bound is one past INT_MAX so that "-2147483648" still reads; beyond it further digits
    // are only skipped, so value itself cannot overflow.
    if (!overflow) {
      value = value * 10 + (pending_[pos] - '0');
      overflow = value > static_cast<long long>(INT_MAX) + 1;
    }
    ++pos;
  }
  if (!digits) {
    // No number here: drop the word so that the next read is not stuck on it.
    while (pos < pending_.size() && !is_blank(pending_[pos])) ++pos;
    pending_pos_ = pos;
    return 0;
  }
  // Stops right after the digits: "12ab" gives 12, and a following read_int finds "ab", drops it
  // and gives 0.
  pending_pos_ = pos;
  if (negative) value = -value;
  if (overflow || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

void Console::drop_line() {
  pending_.clear();
  pending_pos_ = 0;
}

}  // namespace vqz
