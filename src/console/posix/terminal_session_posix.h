// The game's session on the terminal: raw mode for keys and a mode for typed
// lines (the game echoes and edits them), the game's screen (the alternate
// screen, the cursor hidden or shown), the start-up queries and what their
// answers set, and the kitty keyboard protocol where the terminal speaks it.
// Everything it changes is undone on every way out, in the reverse order
// (terminal_restore's handlers cover the signals).
#pragma once

#include <termios.h>

#include "console/key_model.h"
#include "console/line_buffer.h"
#include "console/posix/console_posix.h"
#include "console/posix/screen_output_posix.h"
#include "console/posix/terminal_input_posix.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

class TerminalSession {
 public:
  // Takes the terminal of `setup` (closed at the end when it owns it) and
  // its settings; a descriptor that is no terminal leaves the session
  // without one (tty() is -1). Changes nothing on the terminal yet.
  explicit TerminalSession(const TerminalSetup& setup);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The terminal keys come from; -1: none.
  int tty() const { return tty_; }

  // Raw mode, the game's screen, the start-up queries (read through `input`,
  // their answers set on `output`) and the kitty flags where the terminal
  // has them or the setup forces them. The three must outlive the session's
  // end. Ctrl+C during the queries ends the game: the caller then ends the
  // session.
  void start(TerminalInput& input, ScreenOutput& output, KeyModel& keys);
  // Undoes all the session has done, the latest first; once only.
  void end() noexcept { undo_.run(); }
  // Started: the game's screen is showing.
  bool ready() const { return ready_; }

  // The terminal reports releases now (the kitty flags are pushed): the key
  // model sees which keys are held.
  bool releases_reported() const { return pushed_; }

  // Around a line read. keys_off: plain key bytes again, and whatever the
  // terminal sent before it took that in decoded. line_mode: bytes as they
  // are typed for the game to edit and echo, with the player's settings for
  // the rest (Ctrl+C and Ctrl+Z as signals), the cursor shown. raw_input: keys
  // one by one again. raw_screen: the cursor hidden again, and the signal
  // handlers told. keys_on: the kitty flags pushed again where they are in
  // use.
  void keys_off();
  void line_mode();
  void raw_input();
  void raw_screen();
  void keys_on();
  // The player's keys for editing a line.
  const LineKeys& line_keys() const { return line_keys_; }

 private:
  void query_terminal();
  void push_keys();

  UndoStack undo_;
  int tty_;
  int out_;
  bool gbk_;
  bool ask_colours_;  // a terminal that shows 24-bit colour gets them
  TerminalSetup::Keys key_mode_;
  bool has_termios_ = false;  // tty_'s settings were read
  termios saved_{};
  termios raw_{};
  termios line_{};
  LineKeys line_keys_;
  TerminalInput* input_ = nullptr;
  ScreenOutput* output_ = nullptr;
  KeyModel* keys_ = nullptr;
  bool kitty_ = false;   // the kitty keyboard protocol is in use
  bool pushed_ = false;  // its flags are pushed now
  bool da1_ = false;     // the terminal answered the device attributes
  bool ready_ = false;   // set up: the game's screen is showing
};

}  // namespace vqz
