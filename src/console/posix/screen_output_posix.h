// What the game writes, on its way to the terminal.
//
// The game clears and writes every line again each turn; ScreenOutput keeps
// that as a model of the screen (ScreenModel) and, on flush, sends the
// terminal only what differs from what it shows (TerminalScreen): one write
// a frame, synchronized where the terminal has it, in the player's encoding
// (GBK where the locale asks for it). A still screen sends nothing. After a
// resize or a return from a suspension the model is drawn whole.
#pragma once

#include <string>
#include <string_view>

#include "console/posix/terminal_screen_posix.h"
#include "console/screen_model.h"

namespace vqz {

class ScreenOutput {
 public:
  ScreenOutput(int fd, bool gbk) : fd_(fd), gbk_(gbk), screen_(gbk) {}

  // The terminal shows synchronized output (mode 2026).
  void set_sync(bool on) { sync_ = on; }
  // How the colour numbers are sent.
  void set_palette(Palette palette) { screen_.set_palette(palette); }
  Palette palette() const { return screen_.palette(); }
  // How many columns the terminal draws a glyph of ambiguous width in: 1, 2,
  // or 0 where it is not known (then the game's console's two). Before
  // anything is written.
  void set_ambiguous_width(int cols) {
    model_.set_ambiguous_width(cols == 1 ? 1 : 2);
    screen_.set_ambiguous_drawn(cols);
  }
  // The window's size now; text is laid out in it from the next flush.
  void set_window(WindowSize window) { model_.resize(window); }

  // Empties the window and starts a screen of kind `layout`.
  void clear(Layout layout);
  void begin_footer() { model_.begin_footer(); }
  // Whether key `vk` scrolls the text (scroll_by_key); if so the window is
  // drawn again, whole: every row changes, and a terminal that draws a glyph
  // wider than its cells (xterm -cjk_width) leaves no pixels of it behind.
  // Never under an overlay.
  bool scroll_key(int vk) {
    if (overlaid_ || !scroll_by_key(model_, vk)) return false;
    redraw("");
    return true;
  }
  // The too-small notice stands in for the screen: no key may act.
  bool covered() const { return model_.covered(); }
  void set_color(int attr) { model_.set_color(attr); }
  // With the next flush the cursor goes where the next glyph lands, in the
  // colour set last, even when no text follows: what the terminal itself
  // echoes must show there and in it.
  void apply_color() { place_cursor_ = true; }
  // Called for every cell of every frame: straight on to the model.
  void write(std::string_view utf8) {
    forgotten_ = false;
    model_.write(utf8);
  }
  void end_line() {
    forgotten_ = false;
    model_.end_line();
  }
  // A typed line's text (UTF-8, plain): part of the screen from now on.
  void typed(std::string_view utf8);
  // The line being typed (UTF-8, plain): shown after all that was written,
  // with the cursor after it, until it changes; drawn again with the screen
  // after a resize. Empty: none.
  void show_typing(std::string_view utf8);

  void flush();
  // What is pending, then `utf8` over the screen in a frame of its own; the
  // model keeps none of it, and flushes send nothing until the next redraw.
  void overlay(std::string_view utf8);
  // The screen drawn whole, with `overlay_utf8` over it if not empty.
  void redraw(std::string_view overlay_utf8);

  // The colour text is written in now.
  int shown_attr() const { return model_.color(); }

  // The last line of text on the screen (or, on a cleared one, on the screen
  // before), in the player's encoding and without colours: the message a
  // game that ends showed last.
  std::string last_line() const;
  // Until the game writes again, there is no such line (the game ends for a
  // reason of its own, and repeats nothing).
  void forget_last_line() { forgotten_ = true; }

 private:
  std::string encode(std::string_view utf8) const;
  // Writes the frame in `out_`, if any, in one write.
  void send();
  // The same inside synchronized output where the terminal has it; the
  // picture is not the model's afterwards.
  void send_synchronized();
  // The model, with the line being typed after its text.
  const ScreenModel& shown();

  int fd_;
  bool gbk_;
  bool sync_ = false;
  bool place_cursor_ = false;
  // An overlay shows (a modal notice): nothing changes under it until the
  // screen is drawn again.
  bool overlaid_ = false;
  ScreenModel model_;
  std::string typing_;  // the line being typed
  ScreenModel shown_;   // model_ with typing_, where there is one
  TerminalScreen screen_;
  std::string out_;  // the frame being sent, reused
  bool forgotten_ = false;
};

}  // namespace vqz
