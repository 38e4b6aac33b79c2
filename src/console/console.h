// The console interface: everything a screen may do to the player's console.
//
// Every screen takes a Console& (the "console output handle") and reaches the
// screen, the keyboard, the clock and standard input only through it, so the
// scripted backend can replay a whole game on a virtual clock. Backends live in
// folders of their own (posix/, win32/, scripted/) and know nothing of the
// game; the one in use is chosen at start-up, in one place (make_console).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vqz {

// Text attributes, Windows bit order: letters blue 1, green 2, red 4,
// intensity 8; the fill behind them is the same four bits times 16.
enum Color : int {
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kYellow = 6,
  kPlain = 7,
  kGrey = 8,
  kBrightBlue = 9,
  kBrightGreen = 10,
  kBrightCyan = 11,
  kBrightRed = 12,
  kBrightMagenta = 13,
  kBrightYellow = 14,
  kBrightWhite = 15,
};

// Keys are named by Windows virtual-key code: letters by their upper-case
// ASCII code ('A' = 65), digits by theirs ('0' = 48), and these.
namespace vk {
inline constexpr int kReturn = 13;
inline constexpr int kCtrl = 17;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
}  // namespace vk

// a + b, held at the ends of the range where it would pass them: for
// deadlines and times that may come from outside (a recording).
constexpr std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
  return a + b;
}

// Ends the program with `status` once the console has been restored. Thrown
// by the game (a rejected save code) and by backends (Ctrl+C, end of input);
// only main catches it.
struct ProgramExit {
  int status;
};

// Owner of modal notices: the console window (GetConsoleWindow) on Windows,
// the terminal itself elsewhere.
class ConsoleWindow {
 public:
  virtual ~ConsoleWindow() = default;
  // Shows a modal notice with a title, a text, the error icon and one OK
  // button; returns when the player has dismissed it. The screen under it is
  // as it was afterwards.
  virtual void message_box(std::string_view title, std::string_view text) = 0;
};

// How a screen meets a window too small for it. What each backend must do
// for the rule below to hold on every console alike: keep what the game
// writes as a ScreenModel (screen_model.h) of the window's real size (the
// terminal's TIOCGWINSZ, the console's srWindow, the size a test sets), lay
// it out again and draw it whole when the window changes size (SIGWINCH,
// WINDOW_BUFFER_SIZE_EVENT, a scripted resize), draw only from the model,
// and run its key wait through wait_past_notice (key_model.h), which drops
// every key while ScreenModel::covered() is true.
enum class Layout {
  // Running text (announcement pages, stories, messages): the window shows
  // its last rows, as a console scrolls, so the footer or the prompt stays
  // in sight. The console starts as this, before its first clear.
  kText,
  // A layout that must be seen whole (a level's hint lines and map, the
  // level select, the menus). In a window narrower than its widest line or
  // shorter than its lines the too-small notice stands in its place, asking
  // for exactly that size, until the window is large enough; then the screen
  // is drawn whole. Nothing acts unseen meanwhile: a key wait does not end
  // and the keys pressed under the notice are dropped (no poll sees them);
  // timed waits and stories go on; a line read keeps what is typed and shows
  // it once the window is large enough.
  kFixed,
};

class Console {
 public:
  virtual ~Console() = default;

  // Empties the window and starts a screen of kind `layout` (see Layout);
  // output continues at its top-left corner. The kind holds for everything
  // drawn until the next clear, so each screen says its own.
  virtual void clear(Layout layout) = 0;

  // The lines written from now on, up to the next clear, are the screen's
  // footer: the keys it takes, its prompt. Where running text is taller than
  // the window the player can scroll it back (Page Up, Page Down and the
  // arrows up and down, which then act on nothing else), and the footer
  // stays in the window's last rows meanwhile. Called at the start of a line.
  virtual void begin_footer() = 0;

  // Text written afterwards shows in `attr` (see Color; bits 4-7 are the
  // fill) until the next call. Text already on screen keeps its colour.
  virtual void set_color(int attr) = 0;

  // Writes UTF-8 text at the cursor. '\n' inside it starts a new line. The
  // backend shows it in the console's own encoding (GBK where asked for); a
  // Chinese glyph takes two columns. Output may be held back until the next
  // blocking call (key wait, sleep, line read, message box) or flush, and
  // then shows all at once: one write a frame.
  virtual void write(std::string_view text) = 0;

  // Ends the line.
  virtual void end_line() = 0;

  // Shows everything written so far. For work that blocks outside the
  // console (the version download); blocking calls flush by themselves.
  virtual void flush() = 0;

  // Blocks until the player presses a key; nothing is shown or echoed.
  // Under the too-small notice no key ends it (see Layout::kFixed). The keys
  // that count as down for the polls after it are the key that ended the
  // wait, every key that came with it in the same burst, and (where the
  // terminal can tell) every key still held. That set stays valid until the
  // next wait_key. Keys pressed before the wait began (during a sleep or a
  // story) end it at once, however many they are, and no later wait; they
  // count for its polls only while still held.
  virtual void wait_key() = 0;

  // Whether a key wait can wait for the player: false where no keyboard can
  // be read (the Windows console with standard input redirected), where
  // wait_key ends the game at once.
  virtual bool reads_keys() const { return true; }

  // Whether key `vk` counts as down now: the set of the last wait_key, and
  // also the keys pressed since it and held now (a story's Ctrl+Z poll, a
  // poll after a sleep); a key let go since is up, as the keyboard has
  // it. The game acts on what a poll reports, so one press has one effect: a
  // press since the last wait that a poll reports ends no coming wait. The
  // set of the wait itself is not used up by polls.
  virtual bool key_down(int vk) = 0;

  // Forgets the keys pressed so far: they end no coming wait and no poll
  // sees them (keys typed ahead during a countdown or a story must not play
  // the screen that follows). A key still held now, where the terminal can
  // tell, still counts.
  virtual void drop_pending_keys() = 0;

  // Milliseconds on a monotonic clock; the game's only source of time.
  virtual std::int64_t now_ms() = 0;

  // Blocks until now_ms() >= deadline_ms; returns at once if that has passed.
  // Output is flushed first. Keys pressed meanwhile end the next wait_key
  // (see there).
  virtual void sleep_until(std::int64_t deadline_ms) = 0;

  // Reads one line typed by the player on standard input, echoed as typed,
  // without its line end, as plain_line (line_buffer.h) keeps it: terminal
  // sequences (cursor and function keys among them) left out, Esc clearing
  // what came before it, each other control character one kControlStandIn.
  // std::nullopt at end of input.
  virtual std::optional<std::string> read_line() = 0;

  // The window that owns the message box.
  virtual ConsoleWindow& window() = 0;

  // The last line of text the game wrote, in the player's encoding: what main
  // writes to standard error when the game ends with a failure, once the
  // console is restored, so that the reason stays readable where the game's
  // screen goes away with it. Empty where the screen stays, or when the
  // backend itself ended the game (Ctrl+C, a lost terminal).
  virtual std::string parting_line() { return {}; }

  // Sleeps `ms` milliseconds (Sleep).
  void sleep_ms(std::int64_t ms) { sleep_until(saturating_add(now_ms(), ms)); }

  // Formatted input, as a C++ stream reads it: leading blanks and line ends
  // are skipped, and what follows the item on its line stays for the next
  // read. std::nullopt at end of input.
  //
  // One blank-delimited word.
  std::optional<std::string> read_word();
  // An optional sign and decimal digits. Text that is no number reads as 0,
  // and the offending word is dropped, so the next read starts afresh; a
  // number too large for an int reads as 0 too.
  std::optional<int> read_int();
  // Forgets what is left of the line the last read took its item from: the
  // next formatted read waits for a line typed after it. For a read that
  // asks for one item, so that the rest of its line does not answer a
  // later, unrelated question.
  void drop_line();

 private:
  // Skips blanks and line ends, reading lines as needed; false at end of input.
  bool fill_pending();

  std::string pending_;  // what is left of the last typed line
  std::size_t pending_pos_ = 0;
};

// The backend for this process: the Windows console on Windows, the terminal
// elsewhere. Sets the console up (and undoes that when destroyed or when the
// process is ended by a signal).
std::unique_ptr<Console> make_console();

}  // namespace vqz
