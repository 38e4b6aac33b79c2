#include "console/posix/screen_output_posix.h"

#include "console/encoding.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

void ScreenOutput::clear(Layout layout) {
  model_.clear();
  model_.set_layout(layout);
}

void ScreenOutput::typed(std::string_view utf8) { model_.write(utf8); }

void ScreenOutput::show_typing(std::string_view utf8) {
  typing_ = utf8;
  place_cursor_ = true;
}

const ScreenModel& ScreenOutput::shown() {
  if (typing_.empty()) return model_;
  // A copy of the screen, laid out anew with the line: editing it never
  // touches what the game wrote.
  shown_ = model_;
  shown_.write(typing_);
  return shown_;
}

void ScreenOutput::flush() {
  if (overlaid_) return;
  const ScreenModel& model = shown();
  screen_.update(model, out_, sync_);
  if (place_cursor_) {
    screen_.place_cursor(model, out_);
    place_cursor_ = false;
  }
  send();
}

void ScreenOutput::overlay(std::string_view utf8) {
  flush();
  out_ = encode(utf8);
  send_synchronized();
  overlaid_ = true;
}

void ScreenOutput::redraw(std::string_view overlay_utf8) {
  screen_.forget();
  overlaid_ = false;
  if (overlay_utf8.empty()) {
    flush();
    return;
  }
  // The screen and the overlay over it in one frame.
  screen_.update(shown(), out_, false);
  out_ += encode(overlay_utf8);
  send_synchronized();
  overlaid_ = true;
}

void ScreenOutput::send_synchronized() {
  if (sync_) out_ = "\x1b[?2026h" + out_ + "\x1b[?2026l";
  send();
  // What shows under the overlay is not the model's.
  screen_.forget();
}

void ScreenOutput::send() {
  if (out_.empty()) return;
  safe_write(fd_, out_);
  out_.clear();
}

std::string ScreenOutput::last_line() const {
  if (forgotten_) return {};
  std::string text = model_.last_text();
  return encode(text.empty() ? model_.cleared_text() : text);
}

std::string ScreenOutput::encode(std::string_view utf8) const {
  return gbk_ ? utf8_to_gbk(utf8) : std::string(utf8);
}

}  // namespace vqz
