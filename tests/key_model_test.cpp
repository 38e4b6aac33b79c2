// Which keys the polls see, from the key events of a console: bursts, the
// queue of presses between waits, and (where releases are reported: kitty's
// protocol, the Windows console) keys held down. Every build runs these.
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
  void press(int vk, std::int64_t at, bool ctrl = false) {
    now = at;
    take(ev(Type::kPress, vk, ctrl), at);
  }
  void release(int vk, std::int64_t at, bool ctrl = false) {
    now = at;
    take(ev(Type::kRelease, vk, ctrl), at);
  }
  // A poll right after the latest event.
  using KeyModel::down;
  bool down(int vk) { return KeyModel::down(vk, now); }
  // A whole key wait over what is queued, begun at `began` (by default
  // before every press of the test), as the terminal backend runs it; false
  // when no press ends it.
  bool wait(std::int64_t began = 0) {
    std::optional<std::int64_t> first = begin_wait(began);
    if (!first) return false;
    end_wait(*first + (tracks_held ? 1 : kSettleMs));
    return true;
  }
  void track_held(bool on) {
    tracks_held = on;
    KeyModel::track_held(on);
  }

  std::int64_t now = 0;
  bool tracks_held = false;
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
  EXPECT_FALSE(m.begin_wait(0).has_value());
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
  // The menu: 0 ends the wait, and 9 is pressed during the save line's
  // second. Held still when the polls after it run, 9 opens the achievements
  // list, which waits for a key of the player's own; let go, it opens
  // nothing, and ends the menu's next wait with nothing down.
  struct Case {
    const char* name;
    bool held_tracked;
    bool release_9;
    bool seen_after_the_second;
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
    EXPECT_TRUE(m.down('0', 1000));
    EXPECT_EQ(m.down('9', 1000), c.seen_after_the_second);
    EXPECT_EQ(m.wait(1010), !c.seen_after_the_second);
    if (!c.seen_after_the_second) {
      EXPECT_FALSE(m.down('9', 1010));
    }
    EXPECT_FALSE(m.wait(1020));
    m.press('X', 3000);
    ASSERT_TRUE(m.wait(1020));
    EXPECT_TRUE(m.down('X'));
    EXPECT_EQ(m.down('9'), c.seen_after_the_second);  // held all the while
  }
}

TEST(KeyModel, PressesBetweenWaitsSeenByAPollAreSpentAndTheOthersEndOneWait) {
  Model m;
  m.press('D', 0);
  ASSERT_TRUE(m.wait());
  m.press('S', 200);
  EXPECT_TRUE(m.down('D', 210));  // the wait's own key: not used up by polls
  EXPECT_TRUE(m.down('S', 210));
  m.press('W', 300);         // which no poll asks for
  ASSERT_TRUE(m.wait(400));  // ended by W, which is up by now
  EXPECT_FALSE(m.down('W'));
  EXPECT_FALSE(m.down('S'));
  EXPECT_FALSE(m.wait(410));
}

// Level 7 catches the player and sleeps two seconds; keys tapped meanwhile,
// a fire chord among them, then a storm of moves. The next turn's chord
// poll sees none of them, they end its wait together, and no move is down.
TEST(KeyModel, KeysTappedDuringASleepEndOneWaitAndAreUpAtItsPolls) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "releases reported" : "legacy bytes");
    Model m;
    m.track_held(held);
    m.press('5', 0);
    ASSERT_TRUE(m.wait());
    auto tap = [&](int vk, std::int64_t at, bool ctrl = false) {
      if (ctrl && held) m.press(vk::kCtrl, at - 10);
      m.press(vk, at, ctrl);
      if (held) m.release(vk, at + 10, ctrl);
      if (ctrl && held) m.release(vk::kCtrl, at + 20, true);
    };
    tap('D', 400, true);
    for (std::int64_t at = 600; at < 2000; at += 40) tap(at % 80 ? 'A' : 'D', at);
    EXPECT_FALSE(m.down(vk::kCtrl, 2110));
    EXPECT_FALSE(m.down('D', 2110));
    ASSERT_TRUE(m.wait(2120));
    for (int key : {int{'D'}, int{'A'}, vk::kCtrl}) EXPECT_FALSE(m.down(key, 2120)) << key;
    EXPECT_FALSE(m.wait(2130));
  }
}

// The same sleep with D held through it: a console with releases says it is
// held, and a legacy terminal sends repeats; a poll before the wait sees it,
// and so do the polls after the wait. Where releases tell a repeat from a
// press, that poll has acted on D: its auto-repeat ends no wait, as the next
// key of the player's own does.
TEST(KeyModel, AKeyHeldThroughASleepIsDownAfterIt) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "releases reported" : "legacy bytes");
    Model m;
    m.track_held(held);
    m.press('5', 0);
    ASSERT_TRUE(m.wait());
    m.press('D', 200);
    auto repeat = [&](std::int64_t at) {
      if (held) {
        m.take(ev(Type::kRepeat, 'D'), at);
      } else {
        m.press('D', at);
      }
    };
    std::int64_t at = 240;
    for (; at < 2110; at += 40) repeat(at);
    EXPECT_TRUE(m.down('D', 2110));
    repeat(at);  // 2120, while the next wait has begun
    if (held) {
      EXPECT_FALSE(m.wait(2115));
      m.press('W', 2200);
    }
    ASSERT_TRUE(m.wait(2115));
    EXPECT_TRUE(m.down('D', 2225));
  }
}

// Without releases a press since the last wait counts for a poll while it
// is fresh: the story's Ctrl+Z poll, 30 ms after the last, sees a Ctrl+Z
// typed in between.
TEST(KeyModel, WithoutReleasesAPressCountsForPollsForAMoment) {
  struct Case {
    std::int64_t poll_after;
    bool down;
  } cases[] = {{0, true}, {30, true}, {99, true}, {100, false}, {2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.poll_after);
    Model m;
    m.press('Z', 1000, true);
    EXPECT_EQ(m.down(vk::kCtrl, 1000 + c.poll_after) && m.down('Z', 1000 + c.poll_after), c.down);
  }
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

TEST(KeyModel, APressOfAKeyHeldAlreadyIsItsAutoRepeat) {
  // The Windows console reports a held key's repeats as presses.
  Model m;
  m.track_held(true);
  m.press('S', 0);
  ASSERT_TRUE(m.wait());
  for (int t = 500; t < 2500; t += 33) m.press('S', t);
  m.press('D', 2500);
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('S'));
  ASSERT_TRUE(m.wait());
  EXPECT_TRUE(m.down('D'));
  EXPECT_FALSE(m.wait());
}

// Under the too-small notice: keys pressed one after the other, some let
// go, some held; the window grows, the held keys repeat; then X. Nothing
// but X acts, however many keys came under the notice.
TEST(KeyModel, EveryKeyUnderTheNoticeIsDroppedAndAHeldOneStaysSoUntilLetGo) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "releases reported" : "legacy bytes");
    Model m;
    m.track_held(held);
    auto covered = [&] { return m.now < 1000; };  // the window grows at 1000
    m.press('A', 100);
    m.press('S', 200);
    if (held) m.release('S', 250);
    m.press('D', 300, true);
    int waits = 0;
    int dropped = wait_past_notice(m, covered, [&] {
      if (++waits == 2) {  // the third key comes while the second wait runs
        m.press('W', 400);
      }
      if (waits == 3) {
        m.now = 1000;
        if (held) {
          m.take(ev(Type::kRepeat, 'A'), 1100);
          m.press('D', 1150, true);  // a press of a held key: its repeat
        }
        m.press('X', 1200);
      }
      ASSERT_TRUE(m.wait());
    });
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(m.down('X'));
    for (int key : {int{'A'}, int{'S'}, int{'D'}, int{'W'}, vk::kCtrl})
      EXPECT_FALSE(m.down(key)) << key;
    EXPECT_FALSE(m.wait());
    if (!held) continue;
    // Let go and pressed again over the screen: it acts.
    m.release('A', 1300);
    m.press('A', 1400);
    ASSERT_TRUE(m.wait());
    EXPECT_TRUE(m.down('A'));
  }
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
