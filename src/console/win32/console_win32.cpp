// The Windows console backend: the game's home platform.
//
// Colours are console text attributes, key polls ask GetAsyncKeyState, timed
// waits Sleep, and the notice is a MessageBoxW owned by the console window.
// Text goes to a console as UTF-16 (WriteConsoleW), so it shows right whatever
// the console's code page; to a file or a pipe it goes as GBK bytes. The game
// selects no code page and changes no console mode.
#include "console/win32/console_win32.h"

#include <atomic>
#include <set>
#include <string>
#include <string_view>

#include "console/encoding.h"
#include "console/line_buffer.h"
#include "console/win32/encoding_win32.h"

namespace vqz {

namespace {

constexpr DWORD kChunk = 4096;
// A key a poll finds down this long after the key wait ended was pressed
// after the wait, not with the key that ended it.
constexpr std::int64_t kSettleMs = 30;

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

// What Ctrl+C and Ctrl+Break need to put the console's colours back: they end
// the process from a thread of their own, past every destructor.
struct ColourRestore {
  Win32Calls* sys;
  HANDLE out;
  WORD attr;
};
std::atomic<const ColourRestore*> restore_on_break{nullptr};

BOOL WINAPI on_break(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (const ColourRestore* r = restore_on_break.load())
      r->sys->SetConsoleTextAttribute(r->out, r->attr);
  }
  return FALSE;  // then the default: the process ends, as it always has
}

class Win32Console final : public Console, public ConsoleWindow {
 public:
  explicit Win32Console(Win32Calls& sys) : sys_(sys) {
    out_ = sys_.GetStdHandle(STD_OUTPUT_HANDLE);
    in_ = sys_.GetStdHandle(STD_INPUT_HANDLE);
    window_ = sys_.GetConsoleWindow();
    DWORD mode = 0;
    out_is_console_ = usable(out_) && sys_.GetConsoleMode(out_, &mode);
    in_is_console_ = usable(in_) && sys_.GetConsoleMode(in_, &mode);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out_is_console_ && sys_.GetConsoleScreenBufferInfo(out_, &info)) {
      initial_attr_ = info.wAttributes;
      restore_ = {&sys_, out_, info.wAttributes};
      restore_on_break.store(&restore_);
      sys_.SetConsoleCtrlHandler(on_break, TRUE);
    }
    LARGE_INTEGER frequency;
    if (sys_.QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
      ticks_per_second_ = frequency.QuadPart;
    }
  }

  ~Win32Console() override {
    flush();
    // The console is left in the colours it had before the game.
    if (initial_attr_) {
      sys_.SetConsoleCtrlHandler(on_break, FALSE);
      restore_on_break.store(nullptr);
      sys_.SetConsoleTextAttribute(out_, *initial_attr_);
    }
  }

  void set_layout(Layout) override {}

  void clear() override {
    flush();
    if (!out_is_console_) {
      // What "cls" writes when its output is not a console.
      send("\f");
      return;
    }
    // What "cls" does: every cell blank in the current colours, the cursor
    // (and with it the window) at the top-left corner. Done here directly,
    // which spares a command shell for every screen and its flicker.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!sys_.GetConsoleScreenBufferInfo(out_, &info)) return;
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD home = {0, 0};
    DWORD done = 0;
    sys_.FillConsoleOutputCharacterW(out_, L' ', cells, home, &done);
    sys_.FillConsoleOutputAttribute(out_, info.wAttributes, cells, home, &done);
    sys_.SetConsoleCursorPosition(out_, home);
  }

  void set_color(int attr) override {
    // Text already written must show in the colour it was written in.
    flush();
    sys_.SetConsoleTextAttribute(out_, static_cast<WORD>(attr));
  }

  void write(std::string_view text) override { pending_ += text; }

  void end_line() override {
    pending_ += '\n';
    flush();
  }

  void flush() override {
    if (pending_.empty()) return;
    std::string text;
    text.swap(pending_);
    send(text);
  }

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
    // A spent key let go since its poll may be pressed anew.
    std::erase_if(spent_, [this](int vk) { return !held(vk); });
    // As "pause" does: keys pressed before the wait do not end it, so the key
    // that does is still down for the polls that follow.
    sys_.FlushConsoleInputBuffer(in_);
    for (;;) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!sys_.ReadConsoleInputW(in_, &record, 1, &count)) throw ProgramExit{1};
      if (count != 1 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      int vk = key.wVirtualKeyCode;
      if (!key.bKeyDown) {
        spent_.erase(vk);
      } else if (!modifier_only(key.wVirtualKeyCode) && !spent_.count(vk)) {
        wait_vk_ = vk;
        wait_end_ms_ = now_ms();
        return;
      }
    }
  }

  bool key_down(int vk) override {
    bool down = held(vk);
    // A key pressed after the wait (during a sleep) that a poll reports has
    // had its effect: its auto-repeat, still coming while it is held, must
    // not end the next wait too.
    if (down && vk != wait_vk_ && !modifier_only(static_cast<WORD>(vk)) &&
        now_ms() - wait_end_ms_ >= kSettleMs)
      spent_.insert(vk);
    return down;
  }

  // Every key wait empties the console's input first, and polls see only
  // the keys down now: nothing typed ahead is left to forget.
  void drop_pending_keys() override {}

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
    flush();
    if (!usable(in_)) return std::nullopt;
    std::optional<std::string> line = in_is_console_ ? read_console_line() : read_file_line();
    if (line) line = plain_line(*line);
    return line;
  }

  ConsoleWindow& window() override { return *this; }

  void message_box(std::string_view title, std::string_view text) override {
    flush();
    // UTF-16 shows right whatever the system's ANSI code page is.
    std::wstring wide_text = utf8_to_utf16(text);
    std::wstring wide_title = utf8_to_utf16(title);
    sys_.MessageBoxW(window_, wide_text.c_str(), wide_title.c_str(), MB_ICONERROR | MB_OK);
  }

 private:
  static bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

  // Only the most significant bit: down at this moment. The low bit
  // ("pressed since the last call") is shared with every other program.
  bool held(int vk) {
    return (static_cast<unsigned short>(sys_.GetAsyncKeyState(vk)) & 0x8000u) != 0;
  }

  // Writes UTF-8 text out now: UTF-16 to a console, GBK bytes with the
  // line ends of a Windows text file to anything else.
  void send(std::string_view text) {
    if (!usable(out_)) return;
    if (out_is_console_) {
      std::wstring wide = utf8_to_utf16(text);
      const wchar_t* at = wide.data();
      std::size_t left = wide.size();
      while (left > 0) {
        DWORD written = 0;
        DWORD count = left > kChunk ? kChunk : static_cast<DWORD>(left);
        if (!sys_.WriteConsoleW(out_, at, count, &written) || written == 0) return;
        at += written;
        left -= written;
      }
      return;
    }
    std::string bytes;
    for (char ch : utf8_to_gbk(text)) {
      if (ch == '\n') bytes += '\r';
      bytes += ch;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DWORD written = 0;
      DWORD count = rest.size() > kChunk ? kChunk : static_cast<DWORD>(rest.size());
      if (!sys_.WriteFile(out_, rest.data(), count, &written) || written == 0) return;
      rest.remove_prefix(written);
    }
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
  bool out_is_console_ = false;
  bool in_is_console_ = false;
  std::optional<WORD> initial_attr_;
  ColourRestore restore_ = {};
  std::int64_t ticks_per_second_ = 1000;
  std::string pending_;           // written, not yet sent
  LineBuffer input_;              // read from a file or pipe, not yet returned
  int wait_vk_ = 0;               // the key that ended the last wait
  std::int64_t wait_end_ms_ = 0;  // when it did
  std::set<int> spent_;           // held keys whose press a poll reported
};

class RealWin32Calls final : public Win32Calls {
 public:
  HANDLE GetStdHandle(DWORD which) override { return ::GetStdHandle(which); }
  HWND GetConsoleWindow() override { return ::GetConsoleWindow(); }
  BOOL GetConsoleMode(HANDLE handle, DWORD* mode) override {
    return ::GetConsoleMode(handle, mode);
  }
  BOOL SetConsoleTextAttribute(HANDLE out, WORD attr) override {
    return ::SetConsoleTextAttribute(out, attr);
  }
  BOOL WriteConsoleW(HANDLE out, const wchar_t* text, DWORD count, DWORD* written) override {
    return ::WriteConsoleW(out, text, count, written, nullptr);
  }
  BOOL WriteFile(HANDLE out, const void* bytes, DWORD count, DWORD* written) override {
    return ::WriteFile(out, bytes, count, written, nullptr);
  }
  BOOL GetConsoleScreenBufferInfo(HANDLE out, CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return ::GetConsoleScreenBufferInfo(out, info);
  }
  BOOL FillConsoleOutputCharacterW(HANDLE out, wchar_t ch, DWORD count, COORD at,
                                   DWORD* done) override {
    return ::FillConsoleOutputCharacterW(out, ch, count, at, done);
  }
  BOOL FillConsoleOutputAttribute(HANDLE out, WORD attr, DWORD count, COORD at,
                                  DWORD* done) override {
    return ::FillConsoleOutputAttribute(out, attr, count, at, done);
  }
  BOOL SetConsoleCursorPosition(HANDLE out, COORD at) override {
    return ::SetConsoleCursorPosition(out, at);
  }
  SHORT GetAsyncKeyState(int vk) override { return ::GetAsyncKeyState(vk); }
  BOOL FlushConsoleInputBuffer(HANDLE in) override { return ::FlushConsoleInputBuffer(in); }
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
