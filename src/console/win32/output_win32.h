// Where the Windows backend's output goes: a console window, drawn from a
// screen model (console_output), or a file or a pipe, written as GBK text
// (redirected_output). The backend picks one at start-up and asks it alone.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/win32/console_win32.h"

namespace vqz {

// A standard handle that stands for something (GetStdHandle gives null or
// INVALID_HANDLE_VALUE where there is none).
inline bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

class Win32Output {
 public:
  virtual ~Win32Output() = default;

  // Console's output operations, as the console window or the file has them.
  virtual void clear(Layout layout) = 0;
  virtual void set_color(int attr) = 0;
  virtual void write(std::string_view text) = 0;
  virtual void end_line() = 0;
  virtual void flush() = 0;
  virtual void begin_footer() = 0;

  // Whether key `vk` scrolls the text (scroll_by_key, screen_model.h); if so
  // the window shows it scrolled. A file has nothing to scroll.
  virtual bool scroll_key(int vk) = 0;

  // The too-small notice stands in for the screen: no key may act.
  virtual bool covered() const = 0;
  // The console's window has changed size (WINDOW_BUFFER_SIZE_EVENT): the
  // screen is drawn anew, whole.
  virtual void resized() = 0;
  // A line typed at the console, read by `read` (the console's own line
  // editing, which echoes it as typed), in plain_line's form; std::nullopt
  // at the end of input. What was written shows first, and where the echo
  // lands is where the next glyph would.
  virtual std::optional<std::string> read_echoed(
      const std::function<std::optional<std::string>()>& read) = 0;
};

// Output to the console `out`. Takes its window's size and colours now, and
// puts the colours back when destroyed, and also when Ctrl+C or Ctrl+Break
// ends the process.
std::unique_ptr<Win32Output> make_console_output(Win32Calls& sys, HANDLE out);
// Output to a file or a pipe `out` (or nowhere, where it is not usable).
std::unique_ptr<Win32Output> make_redirected_output(Win32Calls& sys, HANDLE out);

}  // namespace vqz
