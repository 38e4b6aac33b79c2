#include "ui/story.h"

#include "console/encoding.h"
#include "ui/ops.h"

namespace vqz {

namespace {
constexpr std::int64_t kByteMs = 30;
constexpr std::int64_t kPauseMs = 2000;
}  // namespace

void print(std::string_view text, Console& con) {
  con.set_color(kBrightMagenta);
  // Deadlines are absolute, so the time spent writing never adds up to drift.
  std::int64_t deadline = con.now_ms();
  while (!text.empty()) {
    CharSize size = char_size(text);
    if (text[0] == ' ') {
      con.end_line();
    } else if (text[0] == '*') {
      deadline = saturating_add(deadline, kPauseMs);
    } else {
      // A Chinese character shows whole at its first byte; its second byte
      // only takes its time (and a Ctrl+Z between them stops after it).
      con.write(text.substr(0, static_cast<std::size_t>(size.utf8)));
    }
    text.remove_prefix(static_cast<std::size_t>(size.utf8));
    for (int byte = 0; byte < size.gbk; ++byte) {
      deadline = saturating_add(deadline, kByteMs);
      con.sleep_until(deadline);
      // The poll spends the Ctrl+Z: it does not also end the next wait.
      if (exit(con)) {
        colorclear(con);
        return;
      }
    }
  }
  colorclear(con);
  con.end_line();
}

}  // namespace vqz
