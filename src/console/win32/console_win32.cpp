// The Windows console backend: the game's home platform.
//
// Colours are console text attributes, timed waits Sleep, and the notice is
// a MessageBoxW owned by the console window. Keys are the console's own key
// records, presses and releases, counted by KeyModel as every backend's
// are: a key typed into another program never reaches the game.
//
// Output goes to one of two parts (output_win32.h): to a console, drawn from
// a screen model a frame at a time (at a key wait, a sleep, a line read, a
// flush); to a file or a pipe, as GBK bytes, a clear as a form feed. The
// game selects no code page; of the console's modes it only asks for
// window events (a resize draws the screen anew) while it runs.
#include "console/win32/console_win32.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "console/encoding.h"
#include "console/key_model.h"
#include "console/line_buffer.h"
#include "console/win32/encoding_win32.h"
#include "console/win32/output_win32.h"

namespace vqz {

namespace {

constexpr DWORD kChunk = 4096;

// What the key wait ignores: a modifier or lock key alone ends no wait (as
// with "pause"), so that Ctrl+E is still one key press, not a Ctrl that ends
// the wait before E is down.
bool modifier_only(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The game's name for a key: one code for either Ctrl, Shift or Alt.
int game_vk(WORD vk) {
  switch (vk) {
    case VK_LCONTROL:
    case VK_RCONTROL:
      return vk::kCtrl;
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

class Win32Console final : public Console, public ConsoleWindow {
 public:
  explicit Win32Console(Win32Calls& sys) : sys_(sys) {
    out_ = sys_.GetStdHandle(STD_OUTPUT_HANDLE);
    in_ = sys_.GetStdHandle(STD_INPUT_HANDLE);
    window_ = sys_.GetConsoleWindow();
    DWORD mode = 0;
    bool out_is_console = usable(out_) && sys_.GetConsoleMode(out_, &mode);
    in_is_console_ = usable(in_) && sys_.GetConsoleMode(in_, &in_mode_);
    // A resize of the window comes among the keys, so that a key wait draws
    // the screen anew at once; the mode is put back at the end.
    if (in_is_console_) sys_.SetConsoleMode(in_, in_mode_ | ENABLE_WINDOW_INPUT);
    // The console reports every key's release, as kitty's protocol does.
    keys_.track_held(true);
    output_ = out_is_console ? make_console_output(sys_, out_) : make_redirected_output(sys_, out_);
    LARGE_INTEGER frequency;
    if (sys_.QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
      ticks_per_second_ = frequency.QuadPart;
    }
  }

  ~Win32Console() override {
    flush();
    if (in_is_console_) sys_.SetConsoleMode(in_, in_mode_);
    // Then the output puts the console's colours back.
  }

  void clear(Layout layout) override { output_->clear(layout); }
  void begin_footer() override { output_->begin_footer(); }
  void set_color(int attr) override { output_->set_color(attr); }
  void write(std::string_view text) override { output_->write(text); }
  void end_line() override { output_->end_line(); }
  void flush() override { output_->flush(); }

  bool reads_keys() const override { return in_is_console_; }

  void wait_key() override {
    flush();
    if (!in_is_console_) {
      // No keyboard to wait for: waiting would hang, and reading the input
      // as keys would spin.
      set_color(kBrightRed);
      write("标准输入不是控制台,无法读取按键,游戏退出");
      end_line();
      set_color(kPlain);
      throw ProgramExit{1};
    }
    // What came while the game was busy came before this wait.
    read_ready();
    wait_past_notice(
        keys_, [this] { return output_->covered(); }, [this] { wait_press(); });
  }

  bool key_down(int vk) override {
    // What the console has reported by now, the releases too.
    if (in_is_console_) read_ready();
    return keys_.down(vk, tick_);
  }

  void drop_pending_keys() override {
    if (in_is_console_) read_ready();
    keys_.drop_pending();
  }

  std::int64_t now_ms() override {
    LARGE_INTEGER count;
    if (!sys_.QueryPerformanceCounter(&count)) return 0;
    std::int64_t ticks = count.QuadPart;
    return ticks / ticks_per_second_ * 1000 + ticks % ticks_per_second_ * 1000 / ticks_per_second_;
  }

  void sleep_until(std::int64_t deadline_ms) override {
    flush();
    // Sleep may end a little early when it is shorter than the system tick,
    // so the remaining time is asked again until the deadline has passed.
    for (std::int64_t left = deadline_ms - now_ms(); left > 0; left = deadline_ms - now_ms()) {
      sys_.Sleep(left > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<DWORD>(left));
    }
  }

  std::optional<std::string> read_line() override {
    if (!in_is_console_) {
      flush();
      if (!usable(in_)) return std::nullopt;
      std::optional<std::string> line = read_file_line();
      if (line) line = plain_line(*line);
      return line;
    }
    std::optional<std::string> line = output_->read_echoed([this] { return read_console_line(); });
    // The console's line editing takes the key records it meets, releases
    // too: what was held before may have gone up unseen.
    keys_.focus_lost();
    return line;
  }

  ConsoleWindow& window() override { return *this; }

  void message_box(std::string_view title, std::string_view text) override {
    flush();
    // UTF-16 shows right whatever the system's ANSI code page is.
    std::wstring wide_text = utf8_to_utf16(text);
    std::wstring wide_title = utf8_to_utf16(title);
    sys_.MessageBoxW(window_, wide_text.c_str(), wide_title.c_str(), MB_ICONERROR | MB_OK);
    // The box had the keyboard: keys held before may have gone up in it.
    keys_.focus_lost();
  }

 private:
  // One key wait: until a press that is no modifier alone, and what the
  // console had reported along with it. The wait returns with the press: a
  // key pressed a moment later ends the next wait, with this one held.
  void wait_press() {
    keys_.begin_wait(++tick_);
    while (!keys_.first_press()) read_event();
    read_ready();
    keys_.end_wait(++tick_);
  }

  // Everything the console's input holds now, without waiting.
  void read_ready() {
    while (sys_.WaitForSingleObject(in_, 0) == WAIT_OBJECT_0) read_event();
  }

  // The next input event, as long as it takes: a key goes to the key model
  // (the key clock counts them, in the order the console reported them); a
  // resize draws the screen anew, whole; focus gone elsewhere lets go of
  // every key, whose releases the game will not see.
  void read_event() {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!sys_.ReadConsoleInputW(in_, &record, 1, &count)) throw ProgramExit{1};
    if (count != 1) return;
    switch (record.EventType) {
      case WINDOW_BUFFER_SIZE_EVENT:
        output_->resized();
        return;
      case FOCUS_EVENT:
        if (!record.Event.FocusEvent.bSetFocus) keys_.focus_lost();
        return;
      case KEY_EVENT:
        break;
      default:
        return;
    }
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    KeyEvent e;
    e.type = key.bKeyDown ? KeyEvent::Type::kPress : KeyEvent::Type::kRelease;
    e.vk = game_vk(key.wVirtualKeyCode);
    // A key the screen takes to scroll its text is no key of the game's:
    // the key model sees neither its press nor its release.
    if (key.bKeyDown && output_->scroll_key(e.vk)) {
      screen_held_.insert(e.vk);
      return;
    }
    if (!key.bKeyDown && screen_held_.erase(e.vk) > 0) return;
    e.modifier = modifier_only(key.wVirtualKeyCode);
    e.ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0 ||
             keys_.held(vk::kCtrl);
    keys_.take(e, ++tick_);
  }

  // The console's own line editing reads the line, echoing it as typed.
  std::optional<std::string> read_console_line() {
    std::wstring line;
    for (;;) {
      wchar_t buffer[256];
      DWORD count = 0;
      if (!sys_.ReadConsoleW(in_, buffer, 256, &count) || count == 0) {
        if (line.empty()) return std::nullopt;
        break;
      }
      line.append(buffer, count);
      if (line.find(L'\n') != std::wstring::npos) break;
    }
    line = line.substr(0, line.find(L'\n'));
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // Ctrl+Z then Enter is the console's end of input; text before a Ctrl+Z
    // in a line still counts.
    std::size_t eof = line.find(L'\x1a');
    if (eof == 0) return std::nullopt;
    if (eof != std::wstring::npos) line.resize(eof);
    return utf16_to_utf8(line);
  }

  // A file or a pipe: its bytes are taken as GBK, the code page of the
  // game's Windows.
  std::optional<std::string> read_file_line() {
    while (!input_.ready()) {
      char buffer[kChunk];
      DWORD count = 0;
      if (!sys_.ReadFile(in_, buffer, kChunk, &count) || count == 0) {
        input_.end();
      } else {
        input_.append(std::string_view(buffer, count));
      }
    }
    std::optional<std::string> line = input_.take_line();
    if (line) line = gbk_to_utf8(*line);
    return line;
  }

  Win32Calls& sys_;
  HANDLE out_ = nullptr;
  HANDLE in_ = nullptr;
  HWND window_ = nullptr;
  bool in_is_console_ = false;
  DWORD in_mode_ = 0;  // the input's mode before the game
  std::int64_t ticks_per_second_ = 1000;
  std::unique_ptr<Win32Output> output_;  // the console window, or a file or a pipe
  LineBuffer input_;                     // read from a file or pipe, not yet returned
  KeyModel keys_;                        // what the console's key records say is down
  std::set<int> screen_held_;            // keys the screen took to scroll, held down
  std::int64_t tick_ = 0;                // the key clock: one tick a key event or wait edge
};

class RealWin32Calls final : public Win32Calls {
 public:
  HANDLE GetStdHandle(DWORD which) override { return ::GetStdHandle(which); }
  HWND GetConsoleWindow() override { return ::GetConsoleWindow(); }
  BOOL GetConsoleMode(HANDLE handle, DWORD* mode) override {
    return ::GetConsoleMode(handle, mode);
  }
  BOOL SetConsoleMode(HANDLE handle, DWORD mode) override { return ::SetConsoleMode(handle, mode); }
  BOOL SetConsoleTextAttribute(HANDLE out, WORD attr) override {
    return ::SetConsoleTextAttribute(out, attr);
  }
  BOOL WriteConsoleOutputW(HANDLE out, const CHAR_INFO* cells, COORD size, COORD from,
                           SMALL_RECT* region) override {
    return ::WriteConsoleOutputW(out, cells, size, from, region);
  }
  BOOL WriteFile(HANDLE out, const void* bytes, DWORD count, DWORD* written) override {
    return ::WriteFile(out, bytes, count, written, nullptr);
  }
  BOOL GetConsoleScreenBufferInfo(HANDLE out, CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return ::GetConsoleScreenBufferInfo(out, info);
  }
  BOOL SetConsoleCursorPosition(HANDLE out, COORD at) override {
    return ::SetConsoleCursorPosition(out, at);
  }
  DWORD WaitForSingleObject(HANDLE in, DWORD ms) override { return ::WaitForSingleObject(in, ms); }
  BOOL ReadConsoleInputW(HANDLE in, INPUT_RECORD* records, DWORD count, DWORD* read) override {
    return ::ReadConsoleInputW(in, records, count, read);
  }
  BOOL ReadConsoleW(HANDLE in, wchar_t* buffer, DWORD count, DWORD* read) override {
    return ::ReadConsoleW(in, buffer, count, read, nullptr);
  }
  BOOL ReadFile(HANDLE in, void* buffer, DWORD count, DWORD* read) override {
    return ::ReadFile(in, buffer, count, read, nullptr);
  }
  BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) override {
    return ::QueryPerformanceFrequency(frequency);
  }
  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override {
    return ::QueryPerformanceCounter(count);
  }
  void Sleep(DWORD ms) override { ::Sleep(ms); }
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override {
    return ::SetConsoleCtrlHandler(handler, add);
  }
  int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* title, UINT type) override {
    return ::MessageBoxW(owner, text, title, type);
  }
};

}  // namespace

Win32Calls& real_win32_calls() {
  static RealWin32Calls calls;
  return calls;
}

std::unique_ptr<Console> make_win32_console(Win32Calls& calls) {
  return std::make_unique<Win32Console>(calls);
}

}  // namespace vqz
