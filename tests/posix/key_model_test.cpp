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
  ASSERT_TRUE(m.wait());  // ended by A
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

TEST(KeyModel, PollsWithoutWaitSeePressesSinceTheWaitAndConsumeDropsThem) {
  Model m;
  m.press('D', 0);
  m.press('S', 500);  // still queued after the first wait
  ASSERT_TRUE(m.wait());
  EXPECT_FALSE(m.down('S'));  // came before the wait ended: it is the next wait's
  // During a story: Ctrl+Z typed, seen by the poll, and acted on.
  m.press('Z', 1000, true);
  EXPECT_TRUE(m.down(vk::kCtrl) && m.down('Z'));
  m.consume(vk::kCtrl);
  m.consume('Z');
  EXPECT_FALSE(m.down('Z'));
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

}  // namespace
}  // namespace vqz
