// Which keys count as down, from the key events a terminal sent.
//
// Pure: the terminal backend feeds it the key events it decoded with the time
// they came, and asks it what a key wait returns and what a poll sees.
//
// A key wait ends at the first press of a key that is not a modifier (a
// modifier alone ends no wait). The keys down for the polls after it are that
// key and every press within the settle window after it (a control byte or a
// kitty chord brings Ctrl along); where releases are reported, a key let go
// before the next one went down was not held with it, so the burst ends
// there, however late the game read the events. The set stays until the
// next wait. Presses
// after the burst stay queued and end the coming waits in turn (an
// auto-repeat of a key that is queued already adds nothing). Polls also see
// the presses since the last wait, and, when the terminal reports releases
// (kitty protocol), the keys held now; a letter pressed with Ctrl keeps its
// Ctrl while it is held, even when Ctrl goes up first. A press since the last
// wait that a poll reports is spent: the game acted on it, so it ends no
// coming wait.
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
  static constexpr std::int64_t kSettleMs = 30;
  // Presses kept for the coming waits; more are dropped (a key held through
  // a long sleep must not replay for minutes).
  static constexpr std::size_t kQueueLimit = 64;

  // Whether key releases are reported (kitty protocol), so held keys count.
  // Switching it forgets the held keys.
  void track_held(bool on);

  // A press, repeat or release that came at `now_ms`. Other events are ignored.
  void take(const KeyEvent& e, std::int64_t now_ms);
  // The terminal lost focus: nothing is held any more.
  void focus_lost() { held_.clear(); }

  // A wait starts: the set of the last wait is gone. Returns when the press
  // that ends this wait came, if one is queued already.
  std::optional<std::int64_t> begin_wait();
  // When the press that ends the current wait came, if it has.
  std::optional<std::int64_t> first_press();
  // The wait ends: the burst of presses that came before `settle_end_ms`
  // becomes the set of keys down.
  void end_wait(std::int64_t settle_end_ms);

  // Whether `vk` counts as down for a poll now. When a press since the last
  // wait makes it so, that press is spent: it ends no coming wait.
  bool down(int vk);

  // The keys pressed so far are forgotten: they end no coming wait and no
  // poll sees them. Keys held now (where releases are reported) still count.
  void drop_pending();

  // A key going down (a press or an auto-repeat) or, in the queue only, up.
  struct Event {
    int vk;
    bool ctrl;
    bool modifier;
    std::int64_t at;
    bool release = false;     // a key let go (kitty protocol)
    bool since_wait = false;  // came after the last wait ended: polls see it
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
  std::vector<Event> since_wait_;  // presses since the last wait, for polls
  std::set<int> down_;             // the keys of the last wait
  std::map<int, bool> held_;       // keys held now, and whether with Ctrl
};

}  // namespace vqz
