// Turns the bytes a terminal sends into key events.
//
// Pure: no I/O and no clock of its own. The terminal backend feeds it what it
// read from the terminal together with the time of reading, and asks it when
// a lone ESC has waited long enough to count as the Escape key. Understands
// plain bytes (letters, digits, control bytes), the usual ESC sequences of
// cursor and function keys, the kitty keyboard protocol (press, repeat and
// release of every key, modifier keys included), focus reports and the
// replies to the start-up queries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqz {

// Virtual-key codes of keys the game never polls by name; only what matters
// is that they are keys (a press ends a key wait).
namespace vk {
inline constexpr int kBack = 8;
inline constexpr int kTab = 9;
inline constexpr int kShift = 16;
inline constexpr int kAlt = 18;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kSuper = 91;
inline constexpr int kF1 = 112;  // F1 .. F24 follow on
// Any other key: punctuation, media keys, text typed through an input method.
inline constexpr int kOther = 255;
}  // namespace vk

struct KeyEvent {
  enum class Type {
    kPress,
    kRepeat,   // auto-repeat of a held key (kitty protocol)
    kRelease,  // kitty protocol only
    kFocusIn,
    kFocusOut,
    kKittyFlags,        // reply to CSI ? u: the terminal speaks the kitty protocol
    kDeviceAttributes,  // reply to CSI c (primary device attributes)
    kModeReport,        // reply to DECRQM: mode `code`, state `value`
    kCursorReport,      // reply to CSI 6n: row `code`, column `value` (not row 1)
    kSgrReport,         // reply to DECRQSS for SGR: the 24-bit fill in `code`, else -1
  };
  Type type = Type::kPress;
  int vk = 0;             // the key; letters upper-case, digits as digits
  bool ctrl = false;      // Ctrl was held when the key went down or up
  bool modifier = false;  // the key itself is Ctrl, Shift, Alt or Super
  int code = 0;           // kModeReport: the mode number; kCursorReport: the row
  int value = 0;          // kKittyFlags: the flags; kModeReport: the state; the column

  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  // How long an ESC may wait for the rest of its sequence before it counts as
  // the Escape key on its own.
  static constexpr std::int64_t kEscapeMs = 50;
  // How long a sequence under way (ESC [ and a parameter, as the terminal's
  // answers and the kitty keys start; a reply string's ESC P and digit),
  // which no key typed after Escape looks like, may wait for its rest: over
  // a slow connection it may come in pieces far apart.
  static constexpr std::int64_t kReplyMs = 2000;

  // Decodes `bytes`, read at `now_ms`; complete events are appended to `out`.
  // An unfinished sequence at the end waits for the next feed.
  void feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out);

  // When the unfinished sequence held back gives up waiting, if there is one.
  std::optional<std::int64_t> deadline() const;

  // Once the deadline has passed: a lone ESC becomes the Escape key, a
  // sequence under way (see kReplyMs) is dropped, and any other unfinished
  // sequence is read as the keys its bytes stand for.
  void expire(std::int64_t now_ms, std::vector<KeyEvent>& out);

 private:
  // Decodes one event from the front of `in`; returns how many bytes it used,
  // or 0 when `in` holds only the start of a sequence.
  std::size_t decode_one(std::string_view in, std::vector<KeyEvent>& out) const;

  std::string pending_;
  std::int64_t pending_since_ = 0;
};

// The text that the keys among `bytes` type, as a line read would have taken
// it had it begun before they came: plain bytes as they are (control bytes
// are a line's own business), and of the kitty protocol's events the presses
// of printable keys, Enter among them, without Ctrl or Alt (Shift makes a
// letter upper-case; a shifted digit or sign, whose character the event does
// not tell, types nothing). Every other sequence types nothing.
std::string typed_text(std::string_view bytes);

}  // namespace vqz
