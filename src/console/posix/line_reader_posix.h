// The typed lines: read from standard input; at a terminal echoed and edited
// by the game (LineEditor, with the player's editing keys), so that the line
// being typed is part of the screen, drawn again with it after a resize, and
// kept on it once typed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_buffer.h"
#include "console/posix/screen_output_posix.h"
#include "console/posix/terminal_input_posix.h"
#include "console/posix/terminal_session_posix.h"

namespace vqz {

class LineReader {
 public:
  // Lines come from `in`, in the player's encoding (GBK when `gbk`). When
  // `in` is the session's terminal a read switches it to line mode and back;
  // what was typed ahead in raw mode (through `input`) starts the line. The
  // line as it is typed shows on `output`. `handle_signals` is called whenever the
  // read wakes for a signal (a resize, a return from a suspension) and once
  // the line is read. All must outlive the reader.
  LineReader(int in, bool gbk, TerminalSession& session, TerminalInput& input, ScreenOutput& output,
             std::function<void()> handle_signals)
      : in_(in),
        gbk_(gbk),
        session_(session),
        input_(input),
        output_(output),
        handle_signals_(std::move(handle_signals)) {}

  // Console::read_line: one line without its line end, as plain_line keeps
  // it; std::nullopt at the end of input. Ctrl+D at a terminal ends this
  // read only; a pipe or a file that has ended stays ended.
  std::optional<std::string> read_line();

 private:
  void enter_line_mode();
  void leave_line_mode();
  std::optional<std::string> edit_line();
  std::optional<std::string> edit();
  void take_typed(std::string_view bytes);
  bool wait_for_input();
  bool read_typed();
  bool read_input();
  std::optional<std::string> read_input_line();

  int in_;
  bool gbk_;
  TerminalSession& session_;
  TerminalInput& input_;
  ScreenOutput& output_;
  std::function<void()> handle_signals_;
  LineBuffer lines_;       // from a pipe or a file
  std::string pending_;    // typed at the terminal, UTF-8, not part of a line yet
  std::string undecoded_;  // typed in GBK: a character's first byte alone
};

}  // namespace vqz
