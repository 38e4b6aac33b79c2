// What the game writes, on its way to the terminal.
//
// Text is held in a buffer and goes out in one write a frame (a whole new
// screen inside synchronized output where the terminal has it), its colours
// as SGR sequences, in the player's encoding (GBK where the locale asks for
// it). A log of everything shown since the last clear lets a resize or a
// return from a suspension draw the screen again.
#pragma once

#include <string>
#include <string_view>

namespace vqz {

class ScreenOutput {
 public:
  ScreenOutput(int fd, bool gbk) : fd_(fd), gbk_(gbk) {}

  // The terminal shows synchronized output (mode 2026).
  void set_sync(bool on) { sync_ = on; }

  void clear();
  void set_color(int attr) { attr_ = attr & 0xff; }
  // The colour set last reaches the terminal with the next flush even when no
  // text follows: what the terminal itself echoes must show in it.
  void apply_color();
  void write(std::string_view utf8);
  void end_line();
  // A typed line's text (UTF-8, plain): part of the screen from now on. The
  // terminal has echoed it already, or (`echo`) it is written here.
  void typed(std::string_view utf8, bool echo);

  void flush();
  // What is pending, then `utf8` over the screen in a frame of its own; the
  // log keeps none of it.
  void overlay(std::string_view utf8);
  // The screen again from the log, with `overlay_utf8` over it.
  void redraw(std::string_view overlay_utf8);

  // The colour the terminal shows text in now.
  int shown_attr() const { return shown_attr_; }

  // The last line of text written (not a typed one), in the player's
  // encoding and without colours: the message a game that ends showed last.
  std::string last_line() const;
  void forget_last_line() {
    line_.clear();
    last_line_.clear();
  }

 private:
  std::string encode(std::string_view utf8) const;
  void emit(std::string_view bytes) {
    out_ += bytes;
    log_ += bytes;
  }
  void note_text(std::string_view utf8);
  std::string synchronized(std::string frame) const;

  int fd_;
  bool gbk_;
  bool sync_ = false;
  std::string out_;  // not yet written
  bool frame_has_clear_ = false;
  std::string log_;  // everything shown since the last clear, for redraws
  int attr_ = 7;
  int shown_attr_ = 7;
  std::string line_;       // the line being written
  std::string last_line_;  // the last one ended that had text
};

}  // namespace vqz
