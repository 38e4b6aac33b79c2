#include "console/key_model.h"

#include <algorithm>

#include "console/console.h"

namespace vqz {

std::int64_t KeyModel::settle_ms(const char* env) {
  if (!env || !*env) return kSettleMs;
  std::int64_t ms = 0;
  for (const char* p = env; *p; ++p) {
    if (*p < '0' || *p > '9') return kSettleMs;
    ms = ms * 10 + (*p - '0');
    if (ms > 1000) return kSettleMs;
  }
  return ms;
}

void KeyModel::track_held(bool on) {
  held_tracked_ = on;
  focus_lost();
}

void KeyModel::focus_lost() {
  held_.clear();
  spent_.clear();
  dropped_.clear();
}

void KeyModel::take(const KeyEvent& e, std::int64_t now_ms) {
  switch (e.type) {
    case KeyEvent::Type::kRelease:
      held_.erase(e.vk);
      spent_.erase(e.vk);
      dropped_.erase(e.vk);
      // Kept in order with the queued presses, so a wait can tell keys held
      // together from keys pressed one after the other.
      if (held_tracked_ && !queue_.empty() && queue_.size() < kQueueLimit)
        queue_.push_back({e.vk, e.ctrl, e.modifier, now_ms, true, true});
      return;
    case KeyEvent::Type::kPress:
    case KeyEvent::Type::kRepeat:
      break;
    default:
      return;
  }
  bool repeat = e.type == KeyEvent::Type::kRepeat;
  if (held_tracked_) {
    // The chord is decided now, while Ctrl is known to be down.
    auto [it, fresh] = held_.emplace(e.vk, e.ctrl);
    if (!fresh) it->second = it->second || e.ctrl;
    repeat = repeat || !fresh;
    // The press it repeats has had its effect, or was dropped.
    if (repeat && (spent_.count(e.vk) || dropped_.count(e.vk))) return;
  }
  Event p{e.vk, e.ctrl, e.modifier, now_ms, false, true};
  // A key held through a sleep ends one coming wait, not one per repeat.
  bool queued = repeat && std::any_of(queue_.begin(), queue_.end(),
                                      [&](const Event& q) { return q.vk == e.vk; });
  if (!queued && queue_.size() < kQueueLimit) queue_.push_back(p);
  if (held_tracked_) return;
  // The polls want the latest presses: the oldest make way.
  if (since_wait_.size() == kQueueLimit) since_wait_.erase(since_wait_.begin());
  since_wait_.push_back(p);
}

std::optional<std::int64_t> KeyModel::begin_wait(std::int64_t now_ms) {
  down_.clear();
  wait_began_ = now_ms;
  return first_press();
}

std::optional<std::int64_t> KeyModel::first_press() {
  // Modifier keys alone end no wait; while held they still count for polls.
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [](const Event& p) { return !p.modifier && !p.release; });
  queue_.erase(queue_.begin(), it);
  if (queue_.empty()) return std::nullopt;
  return std::max(queue_.front().at, wait_began_);
}

void KeyModel::end_wait(std::int64_t settle_end_ms) {
  down_.clear();
  // Pressed between the last wait and this one (during a sleep, a story):
  // they have ended this wait, all of them together, and a poll sees them
  // only if they are held still.
  auto meanwhile = [this](const Event& p) { return p.since_wait && p.at < wait_began_; };
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), meanwhile), queue_.end());
  bool let_go = false;  // a key of the burst was released: no later press joins it
  while (!queue_.empty() && queue_.front().at < settle_end_ms) {
    const Event& p = queue_.front();
    if (p.release) {
      let_go = let_go || down_.count(p.vk) > 0;
      queue_.pop_front();
      continue;
    }
    if (let_go && !p.modifier) break;
    if (!p.modifier) down_.insert(p.vk);
    if (p.ctrl || p.vk == vk::kCtrl) down_.insert(vk::kCtrl);
    queue_.pop_front();
  }
  for (Event& p : queue_) p.since_wait = false;
  since_wait_.clear();
}

bool KeyModel::down(int vk, std::int64_t now_ms, bool held_now) {
  if (down_.count(vk)) return true;
  if (dropped_.count(vk)) return false;
  bool ctrl = vk == vk::kCtrl;
  auto fresh = [&](const Event& p) {
    return (p.vk == vk || (ctrl && p.ctrl)) && now_ms - p.at < kHeldMs;
  };
  bool seen = held_now || std::any_of(since_wait_.begin(), since_wait_.end(), fresh) ||
              std::any_of(held_.begin(), held_.end(), [&](const auto& h) {
                return !dropped_.count(h.first) && (h.first == vk || (ctrl && h.second));
              });
  if (seen) {
    // The game acts on what its polls see; the press must not act again at
    // the next wait, nor its auto-repeat while the key is held. (Ctrl is
    // spent by itself only: a letter typed with it is spent when the letter
    // is polled.)
    auto spent = [vk](const Event& p) { return p.since_wait && !p.release && p.vk == vk; };
    auto from = std::remove_if(queue_.begin(), queue_.end(), spent);
    if (from != queue_.end() && held_.count(vk)) spent_.insert(vk);
    queue_.erase(from, queue_.end());
  }
  return seen;
}

void KeyModel::drop_pending() {
  auto gone = [this](const Event& p) { return !held_.count(p.vk); };
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), gone), queue_.end());
  since_wait_.erase(std::remove_if(since_wait_.begin(), since_wait_.end(), gone),
                    since_wait_.end());
  down_.clear();
}

void KeyModel::drop_under_notice() {
  queue_.clear();
  since_wait_.clear();
  down_.clear();
  for (const auto& [vk, with_ctrl] : held_) dropped_.insert(vk);
}

void KeyModel::restore(Saved saved) {
  down_ = std::move(saved.down);
  since_wait_ = std::move(saved.since_wait);
}

}  // namespace vqz
