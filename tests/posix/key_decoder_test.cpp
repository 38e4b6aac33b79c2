// The terminal's key bytes, decoded: plain bytes, ESC sequences, and the
// kitty keyboard protocol as a real kitty sends it.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"

namespace vqz {
namespace {

using Type = KeyEvent::Type;

// code and value keep KeyEvent's own defaults here, so an expected key also says that the decoder
// left both alone. ctrl and modifier are separate: ctrl means Ctrl counts for this event, modifier
// means the key is itself a modifier.
KeyEvent key(Type type, int vk, bool ctrl = false, bool modifier = false) {
  KeyEvent e;
  e.type = type;
  e.vk = vk;
  e.ctrl = ctrl;
  e.modifier = modifier;
  return e;
}
KeyEvent down(int vk, bool ctrl = false) { return key(Type::kPress, vk, ctrl); }
KeyEvent up(int vk, bool ctrl = false) { return key(Type::kRelease, vk, ctrl); }
// The two ctrl flags differ because they follow the modifier field of the sequence. Kitty's press
// of Ctrl arrives as 57442 with no modifiers, its release as 57442;5:3, where the 5 still counts
// Ctrl as down.
KeyEvent ctrl_down() { return key(Type::kPress, vk::kCtrl, false, true); }
KeyEvent ctrl_up() { return key(Type::kRelease, vk::kCtrl, true, true); }

// All bytes arrive in one read at time 0. The late expire() settles what is still pending: without
// it a lone ESC would stay undecided and give no event. Tests that depend on timing drive a
// KeyDecoder themselves.
std::vector<KeyEvent> decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> out;
  decoder.feed(bytes, 0, out);
  decoder.expire(1000, out);
  return out;
}

// Prints the fields a failed comparison needs, code and value included, since reports carry their
// content there. Each event ends in a space, which separates the list from the "want" that check()
// puts after it.
std::string describe(const std::vector<KeyEvent>& events) {
  std::string s;
  for (const KeyEvent& e : events) {
    s += "{type " + std::to_string(static_cast<int>(e.type)) + " vk " + std::to_string(e.vk) +
         (e.ctrl ? " ctrl" : "") + (e.modifier ? " mod" : "") + " code " + std::to_string(e.code) +
         " value " + std::to_string(e.value) + "} ";
  }
  return s;
}

// bytes is built from a C literal and so ends at the first zero byte; a case with NUL in it would
// need an explicit length. want is the whole list in order, so a surplus event fails the case too.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> want;
};

// Each case gets a new decoder through decode(), so a sequence left unfinished by one can't leak
// into the next. EXPECT lets the remaining cases run after a failure, and the name tells which row
// it was, as they all fail at the same line.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<KeyEvent> got = decode(c.bytes);
    EXPECT_EQ(got, c.want) << c.name << ": got " << describe(got) << "want " << describe(c.want);
  }
}

// A control byte is its letter less 0x40: 0x1a + 0x40 = 0x5a, 'Z'. CR would be Ctrl+M by that
// rule, but must come out as Enter. The Chinese character is several bytes of UTF-8 and must give
// one event, not one for each byte, with the 'd' after it still read.
TEST(KeyDecoder, PlainBytes) {
  check({
      {"letters either case", "dD", {down('D'), down('D')}},
      {"digits", "09", {down('0'), down('9')}},
      {"Enter is CR", "\r", {down(vk::kReturn)}},
      {"space", " ", {down(vk::kSpace)}},
      {"control byte is Ctrl and its letter",
       "\x1a\x05\x01\x17",
       {down('Z', true), down('E', true), down('A', true), down('W', true)}},
      {"Ctrl+C", "\x03", {down('C', true)}},
      {"Ctrl+S and Ctrl+D", "\x13\x04", {down('S', true), down('D', true)}},
      {"backspace", "\x7f", {down(vk::kBack)}},
      {"punctuation is some key", ",", {down(vk::kOther)}},
      {"a Chinese character is one key", "中d", {down(vk::kOther), down('D')}},
  });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So the 5 in 1;5C is Ctrl
// alone. The cursor report ends in R, as some terminals' F3 does; its two numbers go to code and
// value.
TEST(KeyDecoder, EscapeSequencesAreNotLetters) {
  // The Alt+D bytes are two adjacent literals because a hex escape takes every hex digit that
  // follows: written as one, the d would become part of the escape.
  check({
      {"cursor keys",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {down(vk::kUp), down(vk::kDown), down(vk::kRight), down(vk::kLeft)}},
      {"application cursor keys", "\x1bOA\x1bOD", {down(vk::kUp), down(vk::kLeft)}},
      {"Ctrl+Right", "\x1b[1;5C", {down(vk::kRight, true)}},
      {"Insert, Delete and F5",
       "\x1b[2~\x1b[3~\x1b[15~",
       {down(vk::kInsert), down(vk::kDelete), down(vk::kF1 + 4)}},
      {"F1 and keypad Enter of the VT100", "\x1bOP\x1bOM", {down(vk::kF1), down(vk::kReturn)}},
      {"keypad 5 is some key", "\x1b[E", {down(vk::kOther)}},
      {"Shift+Tab is Tab", "\x1b[Z", {down(vk::kTab)}},
      {"paste brackets are no keys", "\x1b[200~w\x1b[201~", {down('W')}},
      {"Alt+D is D",
       "\x1b"
       "d",
       {down('D')}},
      {"ESC alone is Escape", "\x1b", {down(vk::kEscape)}},
      {"two ESCs", "\x1b\x1b", {down(vk::kEscape), down(vk::kEscape)}},
      // A broken sequence must not swallow the Ctrl+C that follows it.
      {"broken sequence then Ctrl+C", "\x1b[12\x03", {down('C', true)}},
      {"cursor report is no F3",
       "\x1b[12;40R",
       {KeyEvent{.type = KeyEvent::Type::kCursorReport, .code = 12, .value = 40}}},
  });
}

// Kitty's form is key;modifiers:event u, where the event is 1 press, 2 repeat, 3 release, and
// left-out fields count as 1. The key is the unshifted code point, so 100 ('d') must be folded to
// 'D' to match what a plain byte gives.
TEST(KeyDecoder, WhatKittySends) {
  KeyEvent flags;
  flags.type = Type::kKittyFlags;
  flags.value = 0;
  // code and value stay at their defaults: the 62 in the answer isn't passed on, just the fact
  // that an answer came.
  KeyEvent attributes;
  attributes.type = Type::kDeviceAttributes;
  check({
      {"answer to the queries", "\x1b[?0u\x1b[?62;c", {flags, attributes}},
      {"D down, S down, D up, S up",
       "\x1b[100u\x1b[115u\x1b[100;1:3u\x1b[115;1:3u",
       {down('D'), down('S'), up('D'), up('S')}},
      {"Ctrl down, Z pressed and released, Ctrl up",
       "\x1b[57442u\x1b[122;5u\x1b[122;5:3u\x1b[57442;5:3u",
       {ctrl_down(), down('Z', true), up('Z', true), ctrl_up()}},
      // The chord is known at the letter's press; Ctrl's release may come first.
      {"Ctrl released before the letter",
       "\x1b[57442u\x1b[101;5u\x1b[57442;5:3u\x1b[101;1:3u",
       {ctrl_down(), down('E', true), ctrl_up(), up('E')}},
      {"right Ctrl", "\x1b[57448u", {ctrl_down()}},
      // The keys a player presses to switch windows end no key wait.
      {"Shift, Alt, Super, left and right",
       "\x1b[57441;2u\x1b[57449;3u\x1b[57444;9u\x1b[57450;9u",
       {key(Type::kPress, vk::kShift, false, true), key(Type::kPress, vk::kAlt, false, true),
        key(Type::kPress, vk::kSuper, false, true), key(Type::kPress, vk::kSuper, false, true)}},
      {"auto-repeat", "\x1b[119;1:2u", {key(Type::kRepeat, 'W')}},
      {"Enter, Escape, Tab, Backspace",
       "\x1b[13u\x1b[27u\x1b[9u\x1b[127u",
       {down(vk::kReturn), down(vk::kEscape), down(vk::kTab), down(vk::kBack)}},
      {"keypad digit and Enter", "\x1b[57399u\x1b[57414u", {down('0'), down(vk::kReturn)}},
      {"cursor key release", "\x1b[1;1:3A", {up(vk::kUp)}},
      {"Ctrl+C", "\x1b[99;5u", {down('C', true)}},
      // Keys the game has no code for still are keys: they end a key wait.
      {"punctuation and a Chinese character",
       "\x1b[44u\x1b[20013u",
       {down(vk::kOther), down(vk::kOther)}},
      {"their releases", "\x1b[44;1:3u", {up(vk::kOther)}},
  });
}

// The field has to be taken apart into bits after subtracting 1; comparing it with 5 would lose
// Ctrl whenever a lock is on. 133 - 1 = 128 + 4 is Num Lock and Ctrl, 197 - 1 = 128 + 64 + 4 adds
// Caps Lock, and 4 - 1 = 2 + 1 is Alt and Shift with no Ctrl.
TEST(KeyDecoder, LockModifiersAreIgnored) {
  check({
      // Caps Lock (64) and Num Lock (128) are bits of the modifier field.
      {"Caps Lock on: d is D without Ctrl", "\x1b[100;65u", {down('D')}},
      {"Num Lock on: Ctrl+Z is still a chord", "\x1b[122;133u", {down('Z', true)}},
      {"Caps Lock and Num Lock with Ctrl", "\x1b[122;197u", {down('Z', true)}},
      {"Shift+Alt without Ctrl", "\x1b[122;4u", {down('Z')}},
      {"the lock keys themselves are no keys", "\x1b[57358u\x1b[57358;65:3u\x1b[57360u", {}},
  });
}

TEST(KeyDecoder, FocusAndReplies) {
  KeyEvent mode;
  mode.type = Type::kModeReport;
  mode.code = 2026;
  mode.value = 2;
  // The fill is packed as red, green, blue: 1, 2, 3 give 0x010203. -1 stands for a reply without a
  // 24-bit fill, so a refused request still yields an event, whereas an unrelated string yields
  // none.
  auto sgr = [](int fill) { return KeyEvent{.type = Type::kSgrReport, .code = fill}; };
  check({
      {"focus", "\x1b[I\x1b[O", {key(Type::kFocusIn, 0), key(Type::kFocusOut, 0)}},
      {"synchronized output report", "\x1b[?2026;2$y", {mode}},
      // The colours set, as xterm, kitty and others report them.
      {"a 24-bit fill, xterm", "\x1bP1$r0;48:2::1:2:3m\x1b\\", {sgr(0x010203)}},
      {"a 24-bit fill, kitty", "\x1bP1$r48:2:1:2:3m\x1b\\", {sgr(0x010203)}},
      {"a 24-bit fill in fields of its own", "\x1bP1$r0;48;2;1;2;3m\x1b\\", {sgr(0x010203)}},
      {"letters in 24 bits are no fill", "\x1bP1$r38:2::1:2:3m\x1b\\", {sgr(-1)}},
      {"the fill of 256 colours", "\x1bP1$r0;48:5:16m\x1b\\", {sgr(-1)}},
      {"a request not understood", "\x1bP0$r\x1b\\", {sgr(-1)}},
      {"another string is no key", "\x1bP>|XTerm(379)\x1b\\", {}},
      {"a reply, then a key", "\x1bP1$r48:2:1:2:3m\x1b\\z", {sgr(0x010203), down('Z')}},
      {"Alt+Shift+P is P", "\x1bPz", {down('P'), down('Z')}},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  KeyDecoder decoder;
  std::vector<KeyEvent> out;
  // One ESC may be the Escape key or the start of a sequence, so nothing is reported yet and
  // deadline() tells the caller when to call expire().
  decoder.feed("\x1b", 100, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_EQ(*decoder.deadline(), 100 + KeyDecoder::kEscapeMs);
  decoder.expire(100 + KeyDecoder::kEscapeMs - 1, out);  // not yet
  EXPECT_TRUE(out.empty());
  // The pieces join to ESC [122;5u, so the decoder must keep its partial bytes from one feed() to
  // the next.
  decoder.feed("[1", 110, out);
  decoder.feed("22;5u", 120, out);
  EXPECT_EQ(out, std::vector<KeyEvent>{down('Z', true)});
  EXPECT_FALSE(decoder.deadline().has_value());

  // A lone ESC becomes Escape once its time is up, and what follows it is
  // read afresh.
  out.clear();
  decoder.feed("\x1b", 200, out);
  decoder.expire(200 + KeyDecoder::kEscapeMs, out);
  decoder.feed("s", 260, out);
  EXPECT_EQ(out, (std::vector<KeyEvent>{down(vk::kEscape), down('S')}));

  // Escape, then O typed at once: the start of a sequence, until its time is
  // up; then the keys in the order they were typed.
  out.clear();
  // ESC O also starts the application cursor keys, as in ESC O A. When no third byte comes it is
  // two keys, not Alt+O, which would give the O alone.
  decoder.feed("\x1bO", 250, out);
  EXPECT_TRUE(out.empty());
  decoder.expire(250 + KeyDecoder::kEscapeMs, out);
  EXPECT_EQ(out, (std::vector<KeyEvent>{down(vk::kEscape), down('O')}));

  // A reply split far apart, as over a slow connection, is still a reply
  // (no key sends its start); one that never ends is dropped.
  out.clear();
  // The second ESC settles the first as Escape at once, with no wait for the deadline. What is
  // left, ESC [?20, then outlives kEscapeMs.
  decoder.feed("\x1b\x1b[?20", 400, out);
  EXPECT_EQ(out, std::vector<KeyEvent>{down(vk::kEscape)});
  decoder.expire(400 + KeyDecoder::kEscapeMs, out);
  decoder.feed("26;", 400 + KeyDecoder::kReplyMs - 1, out);
  // kReplyMs runs from the latest bytes, not from the start of the reply: those fed one
  // millisecond earlier keep it alive here, and the next feed can complete mode 2026.
  decoder.expire(400 + KeyDecoder::kReplyMs, out);
  decoder.feed("2$yq\x1bP1$r", 400 + KeyDecoder::kReplyMs + 5, out);
  EXPECT_EQ(out, (std::vector<KeyEvent>{
                     down(vk::kEscape),
                     KeyEvent{.type = Type::kModeReport, .code = 2026, .value = 2}, down('Q')}));
  // Exactly kReplyMs after the last feed the unfinished ESC P string is given up without an event:
  // the count stays at three and no deadline is left.
  decoder.expire(400 + 2 * KeyDecoder::kReplyMs + 5, out);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_FALSE(decoder.deadline().has_value());
  // So is the cursor report, and a kitty key.
  out.clear();
  // Numbers after ESC [ are held beyond kEscapeMs as well. Otherwise the rest, ";3R" and later
  // "2;5u", would be read as typed characters.
  decoder.feed("\x1b[2", 9000, out);
  decoder.expire(9000 + KeyDecoder::kEscapeMs, out);
  decoder.feed(";3R\x1b[12", 9100, out);
  decoder.expire(9100 + KeyDecoder::kEscapeMs, out);
  decoder.feed("2;5u", 9200, out);
  EXPECT_EQ(out,
            (std::vector<KeyEvent>{KeyEvent{.type = Type::kCursorReport, .code = 2, .value = 3},
                                   down('Z', true)}));

  // An ESC is one press, however often its time is found to be up.
  out.clear();
  decoder.feed("\x1b", 300, out);
  decoder.expire(300 + KeyDecoder::kEscapeMs, out);
  decoder.expire(300 + 2 * KeyDecoder::kEscapeMs, out);
  decoder.expire(300 + 3 * KeyDecoder::kEscapeMs, out);
  EXPECT_EQ(out, std::vector<KeyEvent>{down(vk::kEscape)});
  EXPECT_FALSE(decoder.deadline().has_value());
}

// typed_text() gives characters rather than key events, so case matters here, unlike in the
// decoder's letters. Shift and Caps Lock cancel out: 99;66 carries 65 = 64 + 1, both of them, and
// types a small c.
TEST(TypedText, WhatTheKeysOfABurstType) {
  struct Case {
    const char* name;
    std::string bytes, text;
  };
  // The rows with answers after Escape guard against an ESC that takes the next sequence's ESC as
  // its own partner: the remaining "[?62;c" would then count as typed text.
  const Case cases[] = {
      {"plain bytes as they are", "731\r", "731\r"},
      {"kitty digit presses; releases type nothing", "\x1b[55u\x1b[55;1:3u\x1b[51u\x1b[49;1:1u",
       "731"},
      {"kitty letters, Shift and Caps Lock", "\x1b[113;2u\x1b[97u\x1b[98;65u\x1b[99;66u", "QaBc"},
      {"kitty Enter and keypad digits", "\x1b[57400u\x1b[13u", "1\r"},
      {"Ctrl, Alt, a shifted digit and repeats type nothing",
       "\x1b[55;5u\x1b[55;3u\x1b[51;2u\x1b[55;1:2u", ""},
      {"replies, cursor keys, Alt+key type nothing", "\x1b[?0u\x1b[?62;c\x1b[A\x1bOA\x1bx5", "5"},
      {"an unfinished sequence types nothing", "9\x1b[5", "9"},
      {"a reply string types nothing", "\x1bP1$r0;48:2::1:2:3m\x1b\\7", "7"},
      {"nor an unfinished one", "3\x1bP1$r0;48", "3"},
      // The start-up answers after a key that starts with ESC, as they
      // arrive together over a slow connection.
      {"answers after Escape", "\x1b\x1b[?2026;2$y\x1b[?62;cQ0", "Q0"},
      {"a kitty answer after Escape", "\x1b\x1b[?0u\x1b[?62;c", ""},
      {"answers after Escape with a letter", "\x1bq\x1b[?2026;2$y\x1b[?62;c0", "0"},
      {"answers after Escape and an arrow", "\x1b\x1b[A\x1b[?2026;2$y\x1b[?62;c", ""},
      {"answers after a broken sequence", "\x1b[1\x1b[?62;c7", "7"},
      {"answers among typed keys", "Q\x1b[?2026;2$y0\x1bP1$r0m\x1b\\0\x1b[?62;c0", "Q000"},
      {"a kitty key after Escape", "\x1b\x1b[113;2u", "Q"},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_text(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace vqz
