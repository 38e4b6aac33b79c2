// Typed lines out of the bytes that standard input delivers, for both
// backends: a read may bring part of a line or several lines at once (a paste,
// a file), so what follows a line end stays for the next line read, and the
// last line counts even without a line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vqz {

class LineBuffer {
 public:
  void append(std::string_view bytes) { bytes_.append(bytes); }
  // Input has ended: what is left is the last line.
  void end() { ended_ = true; }
  bool ended() const { return ended_; }
  // More input may come after all (a terminal after Ctrl+D).
  void reopen() { ended_ = false; }
  // Whether take_line has something to give without more input.
  bool ready() const { return ended_ || bytes_.find('\n') != std::string::npos; }
  // Bytes held that are no whole line yet.
  bool empty() const { return bytes_.empty(); }

  // The next line without its line end (LF or CR LF); once input has ended,
  // what is left of it. std::nullopt when no line is whole yet, or at the end
  // of input with nothing left.
  std::optional<std::string> take_line();

 private:
  std::string bytes_;
  bool ended_ = false;
};

// What a control character typed inside a line reads as: a character of its
// own, so that the characters after it keep their places (the fourth of a
// save code stays the fourth), which is in none of the save code's alphabets.
inline constexpr char kControlStandIn = '?';

// A typed line as the game may keep, store and show it (UTF-8 in, UTF-8 out):
// terminal sequences (CSI, SS3, and the strings of OSC, DCS, APC, PM and SOS
// up to their end: a cursor key, a terminal's answer, a pasted command) left
// out; a tab, vertical tab, form feed or CR a blank, as a formatted read
// takes them; every other control character (C0, DEL, C1, an ESC that
// starts no sequence) kControlStandIn. Echoed again on a redraw, a line must
// not drive the terminal.
std::string plain_line(std::string_view utf8);

}  // namespace vqz
