// Which keys count as down, from the key events a console sent.
//
// Pure: every backend feeds it the key events it read (the terminal's
// decoded bytes, the Windows console's key records, a test's script) with
// the time they came, and asks it what a key wait returns and what a poll
// sees. Times only need to keep the order the keys came in, and, where
// releases are not reported, the milliseconds of the settle window and
// kHeldMs.
//
// A key wait ends at the first press of a key that is not a modifier (a
// modifier alone ends no wait). The keys down for the polls after it are that
// key and the presses that came with it (a control byte or a kitty chord
// brings Ctrl along): where releases are reported (the Windows console,
// kitty protocol), the presses read with it, up to one of them let go;
// elsewhere every press within the settle window after it. That set stays
// until the next wait.
// Presses after it stay queued and end the coming waits in turn (an
// auto-repeat of a key that is queued already adds nothing).
//
// Presses that came between the last wait and this one (during a sleep, a
// story, a timed wait) end this wait and no other, however many they are,
// and are not in its set: the player has let them go since, or is seen
// holding them still. A press counts as held for a poll while the console
// says so (until its release; a letter pressed with Ctrl keeps its Ctrl
// while it is held, even when Ctrl goes up first); elsewhere for kHeldMs
// after its byte. A press since the last wait that a poll reports is spent:
// the game acted on it, so it ends no coming wait, and nor does its
// auto-repeat while the key stays down.
//
// Under the too-small notice nothing acts unseen: what is pressed there is
// dropped, and a key held through it counts for no wait and no poll until
// it is let go (wait_past_notice, the one key wait of every backend).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console/key_decoder.h"

namespace vqz {

class KeyModel {
 public:
  // Where the terminal reports no releases, presses this close after the
  // one that ended a wait count as held with it: a burst is all there is to
  // go on. Two keys pressed together by a hand come some 10 to 30 ms apart;
  // a longer window would merge quick taps into one turn.
  static constexpr std::int64_t kSettleMs = 30;
  // The settle window VQZ_SETTLE_MS asks for (its text, or nullptr where it
  // is not set): whole milliseconds from 0 to 1000; anything else is
  // kSettleMs.
  static std::int64_t settle_ms(const char* env);
  // Where the terminal reports no releases, how long a press since the last
  // wait counts as held for a poll: about as long as a tap holds a key down,
  // and longer than the story's 30 ms between two Ctrl+Z polls. A key held
  // longer repeats; a key tapped early in a sleep is up when it ends.
  static constexpr std::int64_t kHeldMs = 100;
  // Presses kept for the coming waits; more are dropped.
  static constexpr std::size_t kQueueLimit = 64;

  // Whether key releases are reported (kitty protocol), so held keys count.
  // Switching it forgets the held keys.
  void track_held(bool on);

  // A press, repeat or release that came at `now_ms`. Other events are
  // ignored. Where releases are reported, a press of a key held already is
  // its auto-repeat.
  void take(const KeyEvent& e, std::int64_t now_ms);
  // Whether `vk` is held now, as the releases tell (false where they are not
  // reported).
  bool held(int vk) const { return held_.count(vk) > 0; }
  // The console lost focus: nothing is held any more.
  void focus_lost();

  // A wait starts at `now_ms`: the set of the last wait is gone. Returns
  // when the wait's burst begins, if a press is queued already.
  std::optional<std::int64_t> begin_wait(std::int64_t now_ms);
  // When the burst of the current wait begins, if a press has ended it: the
  // press's time, or the wait's start for a press that came before it.
  std::optional<std::int64_t> first_press();
  // The wait ends: the presses that came before it began are gone, and the
  // burst of those that came before `settle_end_ms` becomes the set of keys
  // down.
  void end_wait(std::int64_t settle_end_ms);

  // Whether `vk` counts as down for a poll at `now_ms`; `held_now` where the
  // backend knows by other means that the key is down (a test's held keys).
  // When a press since the last wait makes it so, that press is spent: it
  // ends no coming wait.
  bool down(int vk, std::int64_t now_ms, bool held_now = false);

  // The keys pressed so far are forgotten: they end no coming wait and no
  // poll sees them. Keys held now (where releases are reported) still count.
  void drop_pending();
  // The wait just ended under the too-small notice: everything pressed so far
  // is gone, and the keys held now count for no wait and no poll until they
  // are let go (their auto-repeat included).
  void drop_under_notice();

  // A key going down (a press or an auto-repeat) or, in the queue only, up.
  struct Event {
    int vk;
    bool ctrl;
    bool modifier;
    std::int64_t at;
    bool release = false;     // a key let go (kitty protocol)
    bool since_wait = false;  // came after the last wait ended: a poll may spend it
  };
  // What the polls of a screen see, kept across a modal notice: its own wait
  // must not change what the screen under it polls.
  struct Saved {
    std::set<int> down;
    std::vector<Event> since_wait;
  };
  Saved save() const { return {down_, since_wait_}; }
  void restore(Saved saved);

 private:
  bool held_tracked_ = false;
  std::deque<Event> queue_;        // presses (and releases) that end the coming waits
  std::vector<Event> since_wait_;  // presses since the last wait, for polls without releases
  std::set<int> down_;             // the keys of the last wait
  std::int64_t wait_began_ = 0;    // when the current (or last) wait began
  std::map<int, bool> held_;       // keys held now, and whether with Ctrl
  std::set<int> spent_;            // held keys whose repeats end no wait
  std::set<int> dropped_;          // held keys dropped under the notice
};

// The key wait of every backend: `wait_once` runs one wait (begin_wait until
// a press, then end_wait) and `covered` says whether the too-small notice
// stands over the screen. A wait that ends under the notice is dropped
// (drop_under_notice), however many keys it took, and the wait goes on until
// a key is pressed over the screen itself. Returns how many waits the notice
// swallowed.
template <class Covered, class WaitOnce>
int wait_past_notice(KeyModel& keys, Covered covered, WaitOnce wait_once) {
  int dropped = 0;
  for (wait_once(); covered(); wait_once()) {
    keys.drop_under_notice();
    ++dropped;
  }
  return dropped;
}

}  // namespace vqz
