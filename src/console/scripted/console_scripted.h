// The scripted console: the headless backend the tests play the game with.
//
// A test says which keys are down at each key wait, what the player types on
// standard input, and which keys are held at which moments of a virtual
// clock; the game then runs in milliseconds, and the test reads back what the
// player would have seen: the screens with their colours, the waits, the
// notices.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_model.h"
#include "console/screen_model.h"

namespace vqz {

using KeySet = std::set<int>;

// A key script, the one way the tests write keys: the key sets of key
// waits, one after the other. A key alone is a wait's set ("SSD" is S, then
// S, then D); "^Z" is Ctrl and Z together; "[DS]" the keys inside pressed
// together at one wait ("[^ZD]" Ctrl, Z and D; "[]" a wait that ends with no
// key down); "^" before the end or a "]" is Ctrl alone (which ends no key
// wait: in a key set of press it is held while a key that no screen polls
// ends the wait); "." and " " the space bar, a key no screen polls; "\r"
// Enter. Letters count in either case. A "[" without its "]" is a fault of
// the test (std::invalid_argument).
//
// The waits of a script, each as the script writes it ("S[DS]^Z": "S",
// "[DS]", "^Z").
std::vector<std::string> script_waits(std::string_view script);
// The key set of one wait as the script writes it ("D", "^Z", "[DS]").
KeySet keys_of(std::string_view wait);

// Thrown by wait_key when the script has no key set left: the way a test
// ends a game that would otherwise run forever.
struct ScriptEnd {};

class ScriptedConsole : public Console, public ConsoleWindow {
 public:
  // A stretch of text written in one colour; "\n" marks line ends.
  struct Span {
    int color;
    std::string text;
    bool operator==(const Span&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Span& span) {
      return os << "{" << span.color << ", \"" << span.text << "\"}";
    }
  };

  // Large enough for every screen of the game, so a test that sets no size
  // sees each screen whole.
  static constexpr WindowSize kDefaultWindow{120, 50};

  ScriptedConsole() : ScriptedConsole(kDefaultWindow) {}
  explicit ScriptedConsole(WindowSize window) : model_(window) { keys_.track_held(true); }

  // The keys go through the key model every backend counts keys with
  // (key_model.h), as presses and releases: each key set of press is pressed
  // together at its wait and let go at once, as a tap; a tap is pressed and
  // let go at its moment; held keys are down for the polls alone.
  //
  // The key sets of the coming key waits, in order: the key scripts
  // one after the other. An empty script is a fault of the test: a wait
  // with no key is "[]".
  ScriptedConsole& press(std::initializer_list<std::string_view> scripts);
  ScriptedConsole& press(const std::vector<std::string>& scripts);
  // Lines the player types, in order; a "\n" inside `text` separates lines.
  ScriptedConsole& type(std::string_view text);
  // Keys held between two moments of the virtual clock (from <= now < to),
  // seen by polls whatever the last wait was: one key set, as a key script
  // writes it ("^Z", "[DS]").
  ScriptedConsole& hold(std::string_view keys, std::int64_t from_ms, std::int64_t to_ms);
  // Keys pressed together at a moment of the virtual clock outside the key
  // waits (during a sleep, a story, a countdown) and let go at once: as the
  // console's input buffer holds them, the taps made before a wait end it,
  // however many they are, before the key sets of press; as the keyboard
  // has them, no poll sees them down (a key the game should see during a
  // sleep or a story is held: hold). drop_pending_keys forgets them. One
  // key set, as for hold.
  ScriptedConsole& tap(std::string_view keys, std::int64_t at_ms);
  // The player resizes the window once the key sets pressed so far are used
  // up: at the start of the next key wait the script reaches, before its
  // key. A resize queued before any key set takes effect at the first wait.
  ScriptedConsole& resize(WindowSize window);

  // The window as the player sees it now: its size, its cells (glyph and
  // colour; a blank past a row's end or outside the window), the text of a
  // row (UTF-8, trailing blanks left out; a two-column glyph once), and
  // whether the too-small notice covers it.
  WindowSize window_size() const { return model_.window(); }
  Cell cell(int row, int col) const;
  std::string row_text(int row) const;
  bool covered() const { return model_.covered(); }
  // The window's cells as they stand now, kept for later: one row a window
  // row (trailing blanks left out), and the row where the next glyph lands.
  struct Picture {
    std::vector<std::vector<Cell>> rows;
    int cursor_row;
  };
  Picture picture() const;
  // The picture of every screen as it stood before the clear that ended it,
  // oldest first; the last is the current one (as screens() gives the texts).
  std::vector<Picture> pictures() const;
  // Key sets that were pressed under the too-small notice and dropped, as
  // the player saw nothing act on them.
  int dropped() const { return dropped_; }

  // What was written since the last clear, as plain text.
  std::string screen() const;
  // Every screen shown, oldest first; the last is the current one.
  std::vector<std::string> screens() const;
  // Everything written, as plain text, with clears left out.
  std::string transcript() const;
  // The colour of the first stretch of one colour that contains `text`
  // (searching from the start of everything written), or -1.
  int color_of(std::string_view text) const;
  // Everything written since the last clear, one span per colour change.
  std::vector<Span> screen_spans() const;
  // Text and title of every message box, in order.
  const std::vector<std::string>& notices() const { return notices_; }
  // Virtual milliseconds slept, one entry a sleep_until that slept.
  const std::vector<std::int64_t>& sleeps() const { return sleeps_; }
  // Virtual clock at each key wait, one entry a wait.
  const std::vector<std::int64_t>& wait_times() const { return wait_times_; }
  // Key sets of the script not used yet (resizes not counted).
  int waits_left() const;
  int color() const { return color_; }

  // Console.
  void clear(Layout layout) override;
  void begin_footer() override { model_.begin_footer(); }
  void set_color(int attr) override;
  void write(std::string_view text) override;
  void end_line() override;
  void flush() override {}
  void wait_key() override;
  bool key_down(int vk) override;
  void drop_pending_keys() override;
  std::int64_t now_ms() override { return now_; }
  void sleep_until(std::int64_t deadline_ms) override;
  std::optional<std::string> read_line() override;
  ConsoleWindow& window() override { return *this; }

  // ConsoleWindow.
  void message_box(std::string_view title, std::string_view text) override;

 private:
  struct Hold {
    KeySet keys;
    std::int64_t from, to;
  };
  struct Tap {
    int vk;
    std::int64_t at;
  };
  // A step of the script: a key wait's key set, or a resize.
  struct Step {
    KeySet keys;
    std::optional<WindowSize> window;
  };
  void append(std::string_view text);
  // The taps whose moment has come go to the key model.
  void take_taps();
  // Keys pressed together, and let go.
  void press_together(const KeySet& keys);
  void let_go(const KeySet& keys);
  // One key wait, ended by the taps since the last or by the script's next
  // key set; applies the resizes it meets on the way. Throws ScriptEnd when
  // the script is over.
  void wait_once();

  std::deque<Step> waits_;
  KeyModel keys_;
  std::int64_t tick_ = 0;  // the key clock: one tick a key event or wait edge
  std::deque<std::string> lines_;
  std::vector<Hold> holds_;
  std::vector<Tap> taps_;  // in the order of their moments
  std::int64_t now_ = 0;
  int color_ = kPlain;
  // Everything written; a new screen starts at each clear.
  std::vector<std::vector<Span>> screens_{1};
  std::vector<std::string> notices_;
  std::vector<std::int64_t> sleeps_;
  std::vector<std::int64_t> wait_times_;
  ScreenModel model_;
  std::vector<Picture> cleared_;  // the pictures of the screens before the current one
  int dropped_ = 0;
};

}  // namespace vqz
