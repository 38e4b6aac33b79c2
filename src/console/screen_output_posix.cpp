/*
 * Turns console calls into terminal bytes and gathers them until flush. Pending bytes and the
 * redraw log grow together through emit, but a clear restarts only the log, and text the terminal
 * has echoed itself goes to the log alone. A colour change is sent just before the next text,
 * unless apply_color is called earlier.
 */
#include "console/screen_output_posix.h"

#include "console/encoding.h"
#include "console/sgr_posix.h"
#include "console/terminal_restore_posix.h"

namespace vqz {

void ScreenOutput::clear() {
  out_ += "\x1b[H\x1b[2J";
  frame_has_clear_ = true;
  // The terminal keeps its colour across a clear, but redraw starts from a reset, so the log must
  // open with the colour in force.
  log_ = sgr(shown_attr_);
}

void ScreenOutput::apply_color() {
  if (attr_ == shown_attr_) return;
  shown_attr_ = attr_;
  emit(sgr(attr_));
}

void ScreenOutput::write(std::string_view utf8) {
  if (utf8.empty()) return;
  apply_color();
  note_text(utf8);
  // In raw mode the terminal still turns '\n' into a line end (OPOST stays on).
  emit(encode(utf8));
}

void ScreenOutput::end_line() {
  apply_color();
  note_text("\n");
  emit("\n");
}

void ScreenOutput::typed(std::string_view utf8, bool echo) {
  std::string bytes = encode(utf8);
  if (echo) {
    emit(bytes);
  } else {
    log_ += bytes;
  }
}

void ScreenOutput::flush() {
  if (out_.empty()) return;
  // A whole new screen shows at once; typewriter text is never held back.
  std::string frame = frame_has_clear_ ? synchronized(std::move(out_)) : std::move(out_);
  out_.clear();
  frame_has_clear_ = false;
  safe_write(fd_, frame);
}

void ScreenOutput::overlay(std::string_view utf8) {
  flush();
  safe_write(fd_, synchronized(encode(utf8)));
}

void ScreenOutput::redraw(std::string_view overlay_utf8) {
  flush();
  safe_write(fd_,
             synchronized("\x1b[0m\x1b[H\x1b[2J" + log_ + sgr(shown_attr_) + encode(overlay_utf8)));
}

std::string ScreenOutput::last_line() const { return encode(line_.empty() ? last_line_ : line_); }

std::string ScreenOutput::encode(std::string_view utf8) const {
  return gbk_ ? utf8_to_gbk(utf8) : std::string(utf8);
}

void ScreenOutput::note_text(std::string_view utf8) {
  for (char ch : utf8) {
    if (ch != '\n') {
      line_ += ch;
    } else if (!line_.empty()) {
      // An empty line leaves the earlier text in place: after "Bye\n\n", last_line still gives
      // "Bye".
      last_line_ = std::move(line_);
      line_.clear();
    }
  }
}

std::string ScreenOutput::synchronized(std::string frame) const {
  return sync_ ? "\x1b[?2026h" + frame + "\x1b[?2026l" : frame;
}

}  // namespace vqz
