// Which keys the polls see, from the key events of the terminal: bursts, the
// queue of presses between waits, and (kitty protocol) keys held down.
#include "console/key_model.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace vqz {
namespace {

using Type = KeyEvent::Type;

KeyEvent ev(Type type, int vk, bool ctrl = false) {
  KeyEvent e;
  e.type = type;
  e.vk = vk;
  e.ctrl = ctrl;
  e.modifier = vk == vk::kCtrl;
  return e;
}

struct Model : KeyModel {
  void press(int vk, std::int64_t at, bool ctrl = false) { take(ev(Type::kPress, vk, ctrl), at); }
  void release(int vk, std::int64_t at, bool ctrl = false) {
    take(ev(Type::kRelease, vk, ctrl), at);
  }
  // A whole key wait over what is queued; false when no press ends it.
  bool wait() {
    std::optional<std::int64_t> first = begin_wait();
    if (!first) return false;
    end_wait(*first + kSettleMs);
    return true;
  }
};

TEST(KeyModel, BurstActsTogetherAndLaterPressesEndLaterWaits) {
  Model m;
  m.press('D', 100);
  m.press('S', 100 + KeyModel::kSettleMs - 1);
  m.press('W', 100 + KeyModel::kSettleMs);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('D'));
  EXPECT_TRUE(m.down('S'));
  EXPECT_FALSE(m.down('W'));  // pressed before this wait ended, but after its burst
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('W'));
  EXPECT_FALSE(m.down('D'));
  EXPECT_FALSE(m.wait());  // nothing left
}

TEST(KeyModel, WithReleasesOnlyKeysHeldTogetherShareAWait) {
  // Read all at once (the game was busy drawing): D went up before S went
  // down, so they are two turns; W and A overlapped, so they are one.
  Model m;
  m.track_held(true);
  m.press('D', 100);
  m.release('D', 100);
  m.press('S', 100);
  m.release('S', 100);
  m.press('W', 100);
  m.press('A', 100);
  m.release('W', 100);
  m.release('A', 100);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('D'));
  EXPECT_FALSE(m.down('S'));
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('S'));
  EXPECT_FALSE(m.down('W'));
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('W'));
  EXPECT_TRUE(m.down('A'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, ControlByteHoldsCtrlAndLetter) {
  Model m;
  m.press('Z', 0, true);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down(vk::kCtrl));
  EXPECT_TRUE(m.down('Z'));
  EXPECT_FALSE(m.down('E'));
}

TEST(KeyModel, ModifierAloneEndsNoWait) {
  Model m;
  m.track_held(true);
  m.press(vk::kCtrl, 0);
  EXPECT_FALSE(m.begin_wait().has_value());
  EXPECT_TRUE(m.down(vk::kCtrl));  // but it is held
  m.press('E', 200, true);
  ASSERT_EQ(m.first_press(), 200);
  m.end_wait(230);
  EXPECT_TRUE(m.down(vk::kCtrl) && m.down('E'));
}

TEST(KeyModel, SetStaysUntilNextWaitAndHeldKeysCount) {
  Model m;
  m.track_held(true);
  m.press('D', 0);
  ASSERT_TRUE(m.wait());
  m.release('D', 50);
  EXPECT_TRUE(m.down('D'));  // the set of the wait stays after the release
  m.press('A', 60);          // pressed after the wait and held: seen now
  EXPECT_TRUE(m.down('A'));
  EXPECT_FALSE(m.wait());  // the poll used it up: A ends no wait
  m.press('W', 100);
  ASSERT_TRUE(m.wait());  // ended by W
  EXPECT_TRUE(m.down('A'));
  EXPECT_FALSE(m.down('D'));  // released before this wait
  m.press('S', 200);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('A'));  // still physically held
  EXPECT_TRUE(m.down('S'));
}

TEST(KeyModel, ChordDecidedAtPress) {
  Model m;
  m.track_held(true);
  m.press(vk::kCtrl, 0);
  m.press('Z', 100, true);
  m.release(vk::kCtrl, 110, true);  // Ctrl goes up before Z
  ASSERT_TRUE(m.wait());
  m.press('W', 300);
  ASSERT_TRUE(m.wait());
  // Z is still held and was pressed with Ctrl: still Ctrl+Z.
  EXPECT_TRUE(m.down('Z'));
  EXPECT_TRUE(m.down(vk::kCtrl));
  m.release('Z', 400);
  m.press('W', 500);
  ASSERT_TRUE(m.wait());
  EXPECT_FALSE(m.down(vk::kCtrl));
  EXPECT_FALSE(m.down('Z'));
}

TEST(KeyModel, FocusLostForgetsHeldKeys) {
  Model m;
  m.track_held(true);
  m.press('D', 0);
  m.press(vk::kCtrl, 0);
  ASSERT_TRUE(m.wait());
  m.focus_lost();  // the releases will never come
  m.press('S', 100);
  ASSERT_TRUE(m.wait());
  EXPECT_FALSE(m.down('D'));
  EXPECT_FALSE(m.down(vk::kCtrl));
}

TEST(KeyModel, WithoutReleasesNothingStaysHeld) {
  Model m;  // legacy terminal: presses only
  m.press('D', 0);
  ASSERT_TRUE(m.wait());
  m.press('S', 100);
  ASSERT_TRUE(m.wait());
  EXPECT_FALSE(m.down('D'));
}

TEST(KeyModel, PollsWithoutWaitSeePressesSinceTheWaitAndSpendThem) {
  Model m;
  m.press('D', 0);
  m.press('S', 500);  // still queued after the first wait
  ASSERT_TRUE(m.wait());
  EXPECT_FALSE(m.down('S'));  // came before the wait ended: it is the next wait's
  // During a story: Ctrl+Z typed, seen by the poll, and acted on.
  m.press('Z', 1000, true);
  EXPECT_TRUE(m.down(vk::kCtrl) && m.down('Z'));
  EXPECT_TRUE(m.down('Z'));  // still down for the other polls before the wait
  // The next wait ends with the queued S, not with the Ctrl+Z.
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('S'));
  EXPECT_FALSE(m.down('Z'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, ALetterWithoutCtrlIsNoChord) {
  // A plain Z during a story must not cut it short: the Ctrl+Z poll asks
  // for Ctrl first, and a plain letter brings no Ctrl.
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "releases reported" : "legacy bytes");
    Model m;
    m.track_held(held);
    m.press('Z', 1000);
    EXPECT_TRUE(m.down('Z'));
    EXPECT_FALSE(m.down(vk::kCtrl));
  }
}

TEST(KeyModel, KeysWithoutACodeEndAWait) {
  Model m;
  m.press(vk::kOther, 0);
  EXPECT_TRUE(m.wait());
}

TEST(KeyModel, OnePressOneEffect) {
  // The menu: 0 ends the wait, and 9, pressed during the save line's second,
  // is seen by the poll after it: it opens the achievements list, and the
  // list waits for a key of the player's own.
  struct Case {
    const char* name;
    bool held_tracked;
    bool release_9;
    bool down_9_at_the_list;  // when the list's own key comes
  } cases[] = {{"plain terminal", false, false, false},
               {"kitty, 9 let go", true, true, false},
               {"kitty, 9 still held", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.track_held(c.held_tracked);
    m.press('0', 0);
    ASSERT_TRUE(m.wait());
    m.press('9', 400);
    if (c.release_9) m.release('9', 480);
    EXPECT_TRUE(m.down('0'));
    EXPECT_TRUE(m.down('9'));
    EXPECT_FALSE(m.wait());
    m.press('X', 3000);
    ASSERT_TRUE(m.wait());
    EXPECT_TRUE(m.down('X'));
    EXPECT_EQ(m.down('9'), c.down_9_at_the_list);
  }
}

TEST(KeyModel, PressesAfterTheBurstSeenByLaterPollsAreSpentAndTheOthersStay) {
  Model m;
  m.press('D', 0);
  ASSERT_TRUE(m.wait());
  m.press('S', 200);
  m.press('W', 300);
  EXPECT_TRUE(m.down('D'));  // the wait's own key: not used up by polls
  EXPECT_TRUE(m.down('S'));
  ASSERT_TRUE(m.wait());  // W, which no poll asked for
  EXPECT_TRUE(m.down('W'));
  EXPECT_FALSE(m.down('S'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, DroppedKeysEndNoWaitButHeldOnesStillCount) {
  // Pressed during a countdown; then the level draws its first map.
  Model m;
  m.track_held(true);
  m.press('5', 0);
  ASSERT_TRUE(m.wait());
  m.release('5', 50);
  m.press('A', 100);
  m.release('A', 150);
  m.press('S', 200);
  m.release('S', 250);
  m.press('D', 2900);  // still held when the map shows
  m.drop_pending();
  EXPECT_FALSE(m.down('5'));
  EXPECT_FALSE(m.down('A'));
  EXPECT_FALSE(m.down('S'));
  m.press('W', 3500);     // while the map shows
  ASSERT_TRUE(m.wait());  // D, held all the while, is still the first move
  EXPECT_TRUE(m.down('D'));
  EXPECT_FALSE(m.down('A'));
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('W'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, WithoutReleasesDroppedKeysAreAllGone) {
  Model m;
  m.press('1', 0);
  ASSERT_TRUE(m.wait());
  m.press('A', 100);
  m.press('D', 2900);
  m.drop_pending();
  EXPECT_FALSE(m.down('A'));
  EXPECT_FALSE(m.down('D'));
  EXPECT_FALSE(m.down('1'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, QueueIsBounded) {
  Model m;
  for (int i = 0; i < 1000; ++i) m.press('D', i * 100);
  int waits = 0;
  while (m.wait()) ++waits;
  EXPECT_EQ(waits, static_cast<int>(KeyModel::kQueueLimit));
}

TEST(KeyModel, HeldKeyRepeatsEndOneWaitNotOneEach) {
  Model m;
  m.track_held(true);
  m.press('S', 0);
  ASSERT_TRUE(m.wait());
  // Held through a two-second sleep: kitty sends repeats all the while.
  for (int t = 500; t < 2500; t += 33) m.take(ev(Type::kRepeat, 'S'), t);
  m.press('D', 2500);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('S'));
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('D'));
  EXPECT_FALSE(m.wait());
}

TEST(KeyModel, ModalNoticeKeepsWhatTheScreenPolls) {
  Model m;
  m.press('9', 0);
  ASSERT_TRUE(m.wait());
  KeyModel::Saved saved = m.save();
  m.press(vk::kReturn, 100);  // dismisses the notice
  ASSERT_TRUE(m.wait());
  m.restore(saved);
  EXPECT_TRUE(m.down('9'));
  EXPECT_FALSE(m.down(vk::kReturn));
}

TEST(KeyModel, SettleWindowFromTheEnvironment) {
  struct Case {
    const char* env;
    std::int64_t want;
  };
  const Case cases[] = {
      {nullptr, 30}, {"", 30},   {"0", 0},     {"12", 12},  {"1000", 1000},
      {"1001", 30},  {"-5", 30}, {"12ms", 30}, {" 12", 30}, {"99999999999999999999", 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyModel::settle_ms(c.env), c.want) << (c.env ? c.env : "(not set)");
}

}  // namespace
}  // namespace vqz
