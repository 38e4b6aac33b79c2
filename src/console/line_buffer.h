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

// A typed line as the game may keep, store and show it (UTF-8 in, UTF-8 out),
// read as the game's console reads a line typed on it: terminal sequences
// (CSI, SS3, and the strings of OSC, DCS, APC, PM and SOS up to their end: a
// cursor key, a function key, a terminal's answer, a pasted command) left
// out; an ESC that starts no sequence (the Esc key, alone or as Alt sends it
// with a key) clears what came before it; a tab, vertical tab, form feed or
// CR a blank, as a formatted read takes them; every other control character
// (C0, DEL, C1) kControlStandIn. Echoed again on a redraw, a line must not
// drive the terminal. Every typed line the game takes passes here, a
// replayed one too: a recording shows only what a keyboard could type.
std::string plain_line(std::string_view utf8);

// The keys that edit a line typed at a terminal, as the player's terminal
// settings name them (Backspace as DEL or as Ctrl+H erases in any case).
struct LineKeys {
  char erase = '\x7f';       // the last character goes
  char kill = '\x15';        // Ctrl+U: all that was typed goes
  char word_erase = '\x17';  // Ctrl+W: the last word goes
  char eof = '\x04';         // Ctrl+D
};

// A line as the player types it at a terminal that leaves the editing to the
// game (UTF-8 in): Backspace, Ctrl+U and Ctrl+W edit it; what it holds and
// shows is always plain_line of what was typed, so Esc clears it and cursor
// and function keys do nothing. Enter ends the line; Ctrl+D ends the input,
// on an empty line or right after another Ctrl+D (what was typed then is
// the last line).
class LineEditor {
 public:
  explicit LineEditor(LineKeys keys = {}) : keys_(keys) {}

  enum class State { kTyping, kLine, kEnd };
  struct Fed {
    std::size_t used;  // the bytes taken: those after a line end or an end are left
    State state;
  };
  Fed feed(std::string_view utf8);

  // The line as it shows now, and as it reads once ended.
  std::string text() const { return plain_line(typed_); }

 private:
  void erase_char();
  void erase_word();

  LineKeys keys_;
  std::string typed_;
  bool eof_armed_ = false;  // the last key was Ctrl+D
};

}  // namespace vqz
