/*
 * Plays a console from a script on a simulated clock: queued key sets, timed taps, holds and typed
 * lines stand in for a player, and what is drawn is recorded for later inspection. Waits, taps and
 * resizes reach the program through `keys_` and `model_`, while holds are looked up when a key is
 * asked about. `now_` moves only in `sleep_until`, and `tick_` orders the key events apart from
 * it. Text goes both to coloured spans, one list a screen, and to the screen model, which gives
 * the cells and pictures.
 */
#include "console/scripted/console_scripted.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "console/line_buffer.h"

namespace vqz {

namespace {

[[noreturn]] void bad_script(std::string_view script, const char* why) {
  throw std::invalid_argument("key script '" + std::string(script) + "': " + why);
}

// The one key set of a script given to hold or tap.
KeySet one_set(std::string_view script) {
  // "[ab]" is one set and passes; "ab" is two waits and an empty script none, so both throw.
  std::vector<std::string> waits = script_waits(script);
  if (waits.size() != 1) bad_script(script, "not one key set (keys together are [..])");
  return keys_of(waits.front());
}

}  // namespace

// Cuts a script into the text of each wait: "a^c[xy]" gives "a", "^c" and "[xy]". A ^ takes
// whatever character follows it, even a bracket, so Ctrl with several keys is written inside the
// brackets, as in "[^xy]".
std::vector<std::string> script_waits(std::string_view script) {
  std::vector<std::string> waits;
  for (std::size_t i = 0; i < script.size();) {
    std::size_t end = i + 1;
    if (script[i] == '[') {
      end = script.find(']', i);
      if (end == std::string_view::npos) bad_script(script, "a [ without its ]");
      ++end;
    } else if (script[i] == '^' && end < script.size()) {
      ++end;  // Ctrl and the next key
    }
    waits.emplace_back(script.substr(i, end - i));
    i = end;
  }
  return waits;
}

// The keys of one wait, brackets optional: "[^ab]" gives Ctrl, 'A' and 'B', and "[]" an empty set.
// Letters are put in upper case because virtual-key codes use those values.
KeySet keys_of(std::string_view wait) {
  if (wait.size() >= 2 && wait.front() == '[' && wait.back() == ']')
    wait = wait.substr(1, wait.size() - 2);
  KeySet set;
  for (std::size_t i = 0; i < wait.size(); ++i) {
    char ch = wait[i];
    if (ch == '^') {  // Ctrl, with the next key or alone
      set.insert(vk::kCtrl);
      if (++i == wait.size()) break;
      ch = wait[i];
    }
    if (ch == '\r' || ch == '\n') {
      set.insert(vk::kReturn);
    } else if (ch == '.') {
      set.insert(' ');
    } else {
      set.insert(std::toupper(static_cast<unsigned char>(ch)));
    }
  }
  return set;
}

ScriptedConsole& ScriptedConsole::press(std::initializer_list<std::string_view> scripts) {
  for (std::string_view script : scripts) {
    if (script.empty()) bad_script(script, "empty (a wait with no key is [])");
    for (const std::string& wait : script_waits(script))
      waits_.push_back({keys_of(wait), std::nullopt});
  }
  return *this;
}

ScriptedConsole& ScriptedConsole::press(const std::vector<std::string>& scripts) {
  for (const std::string& script : scripts) press({std::string_view(script)});
  return *this;
}

// A last '\n' adds no empty line: "a\nb" and "a\nb\n" both queue two lines, while "\n" alone
// queues one empty line.
ScriptedConsole& ScriptedConsole::type(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) lines_.emplace_back(text.substr(start));
      return *this;
    }
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

ScriptedConsole& ScriptedConsole::hold(std::string_view keys, std::int64_t from_ms,
                                       std::int64_t to_ms) {
  holds_.push_back({one_set(keys), from_ms, to_ms});
  return *this;
}

void ScriptedConsole::append(std::string_view text) {
  std::vector<Span>& spans = screens_.back();
  if (spans.empty() || spans.back().color != color_) spans.push_back({color_, ""});
  spans.back().text += text;
  model_.write(text);
}

void ScriptedConsole::clear(Layout layout) {
  // The picture is taken before the model is wiped, and the layout set after, since the model's
  // clear puts it back to running text.
  cleared_.push_back(picture());
  screens_.emplace_back();
  model_.clear();
  model_.set_layout(layout);
}
void ScriptedConsole::set_color(int attr) {
  color_ = attr;
  model_.set_color(attr);
}
void ScriptedConsole::write(std::string_view text) { append(text); }
void ScriptedConsole::end_line() { append("\n"); }

ScriptedConsole& ScriptedConsole::tap(std::string_view keys, std::int64_t at_ms) {
  // Inserting after the taps of the same time keeps `taps_` sorted, which `take_taps` relies on to
  // stop at the first one not yet due.
  auto at = std::upper_bound(taps_.begin(), taps_.end(), at_ms,
                             [](std::int64_t t, const Tap& tap) { return t < tap.at; });
  std::vector<Tap> pressed;
  for (int vk : one_set(keys)) pressed.push_back({vk, at_ms});
  taps_.insert(at, pressed.begin(), pressed.end());
  return *this;
}

ScriptedConsole& ScriptedConsole::resize(WindowSize window) {
  // Queued among the key sets, so the size changes only when a wait reaches this step.
  waits_.push_back({{}, window});
  return *this;
}

int ScriptedConsole::waits_left() const {
  return static_cast<int>(
      std::count_if(waits_.begin(), waits_.end(), [](const Step& s) { return !s.window; }));
}

void ScriptedConsole::press_together(const KeySet& keys) {
  bool ctrl = keys.count(vk::kCtrl) > 0;
  auto press = [&](int vk) {
    KeyEvent e;
    e.vk = vk;
    e.ctrl = ctrl;
    e.modifier = vk == vk::kCtrl;
    keys_.take(e, ++tick_);
  };
  // Ctrl goes down before the others, wherever the set's order puts it.
  if (ctrl) press(vk::kCtrl);
  for (int vk : keys) {
    if (vk != vk::kCtrl) press(vk);
  }
}

void ScriptedConsole::let_go(const KeySet& keys) {
  for (int vk : keys) {
    KeyEvent e;
    e.type = KeyEvent::Type::kRelease;
    e.vk = vk;
    e.modifier = vk == vk::kCtrl;
    keys_.take(e, ++tick_);
  }
}

// Delivers the taps due by `now_`, each moment's keys released before the next moment's go down.
// With taps at 5, 5 and 9 and the clock at 7, the first two go together and the third stays.
void ScriptedConsole::take_taps() {
  auto due = taps_.begin();
  while (due != taps_.end() && due->at <= now_) {
    // The taps of one moment are pressed together.
    KeySet together;
    for (std::int64_t at = due->at; due != taps_.end() && due->at == at; ++due) {
      together.insert(due->vk);
    }
    press_together(together);
    let_go(together);
  }
  taps_.erase(taps_.begin(), due);
}

void ScriptedConsole::wait_once() {
  // Resizes at the front take effect first and use up no wait; after them the front, if any, is a
  // key set.
  while (!waits_.empty() && waits_.front().window) {
    model_.resize(*waits_.front().window);
    waits_.pop_front();
  }
  keys_.begin_wait(++tick_);
  // Taps since the last wait end this one, and their keys are up by now.
  KeySet pressed;
  // A tap already taken ends the wait without using up a scripted key set.
  if (!keys_.first_press()) {
    if (waits_.empty()) throw ScriptEnd{};
    pressed = std::move(waits_.front().keys);
    waits_.pop_front();
    // True of an empty set too: "[]" and a lone Ctrl get `kOther` added, so that the wait has a
    // key besides Ctrl.
    if (std::all_of(pressed.begin(), pressed.end(), [](int vk) { return vk == vk::kCtrl; })) {
      pressed.insert(vk::kOther);
    }
    press_together(pressed);
  }
  keys_.end_wait(++tick_);
  // Released only after the wait has ended; empty when a tap ended it.
  let_go(pressed);
}

void ScriptedConsole::wait_key() {
  // Noted once a call, however often `wait_once` runs under the notice.
  wait_times_.push_back(now_);
  take_taps();
  dropped_ += wait_past_notice(
      keys_, [this] { return model_.covered(); }, [this] { wait_once(); });
}

bool ScriptedConsole::key_down(int vk) {
  take_taps();
  bool held = std::any_of(holds_.begin(), holds_.end(), [&](const Hold& h) {
    // The end is exclusive: a hold from 100 to 200 is down at 100 and up at 200.
    return h.from <= now_ && now_ < h.to && h.keys.count(vk);
  });
  return keys_.down(vk, tick_, held);
}

void ScriptedConsole::drop_pending_keys() {
  // Taps already due are delivered first, so that they are dropped with the rest.
  take_taps();
  keys_.drop_pending();
}

void ScriptedConsole::sleep_until(std::int64_t deadline_ms) {
  // A deadline already reached records no sleep. Otherwise the clock jumps at once, and taps that
  // come due meanwhile wait for the next call that takes them.
  if (deadline_ms <= now_) return;
  sleeps_.push_back(deadline_ms - now_);
  now_ = deadline_ms;
}

std::optional<std::string> ScriptedConsole::read_line() {
  if (lines_.empty()) return std::nullopt;
  // As a backend gives it.
  std::string line = plain_line(lines_.front());
  lines_.pop_front();
  // The terminal echoes what the player typed.
  append(line);
  append("\n");
  return line;
}

void ScriptedConsole::message_box(std::string_view title, std::string_view text) {
  notices_.push_back(std::string(title) + "|" + std::string(text));
}

std::vector<ScriptedConsole::Span> ScriptedConsole::screen_spans() const { return screens_.back(); }

namespace {
std::string plain(const std::vector<ScriptedConsole::Span>& spans) {
  std::string text;
  for (const auto& span : spans) text += span.text;
  return text;
}
}  // namespace

std::string ScriptedConsole::screen() const { return plain(screens_.back()); }

std::vector<std::string> ScriptedConsole::screens() const {
  std::vector<std::string> all;
  for (const auto& spans : screens_) all.push_back(plain(spans));
  return all;
}

std::string ScriptedConsole::transcript() const {
  std::string text;
  for (const auto& spans : screens_) text += plain(spans);
  return text;
}

Cell ScriptedConsole::cell(int row, int col) const {
  std::span<const Cell> cells = model_.row(row);
  // The model leaves out a row's trailing blanks, so a column past the span is a plain blank cell.
  if (col < 0 || static_cast<std::size_t>(col) >= cells.size()) return Cell{};
  return cells[static_cast<std::size_t>(col)];
}

std::string ScriptedConsole::row_text(int row) const {
  std::string text;
  for (const Cell& cell : model_.row(row)) {
    if (cell.width != 0) append_utf8(text, cell.glyph);
  }
  return text;
}

// Copies the cells, because the model's spans point into storage that later writing or clearing
// changes.
ScriptedConsole::Picture ScriptedConsole::picture() const {
  Picture shown{{}, model_.cursor().row};
  for (int r = 0; r < model_.window().rows; ++r) {
    std::span<const Cell> cells = model_.row(r);
    shown.rows.emplace_back(cells.begin(), cells.end());
  }
  return shown;
}

std::vector<ScriptedConsole::Picture> ScriptedConsole::pictures() const {
  std::vector<Picture> all = cleared_;
  all.push_back(picture());
  return all;
}

// Searches from the oldest screen on and within one span at a time, so text written in two colours
// is not found as a whole.
int ScriptedConsole::color_of(std::string_view text) const {
  for (const auto& spans : screens_) {
    for (const auto& span : spans) {
      if (span.text.find(text) != std::string::npos) return span.color;
    }
  }
  return -1;
}

}  // namespace vqz
