// A stand-in for the Windows services the console backend calls: it records
// every call and answers from what the test set up, so the backend is tested
// without a real console (under wine there is none, and GetAsyncKeyState
// always answers 0).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "console/win32/console_win32.h"

namespace vqz::testing {

class FakeWin32 : public Win32Calls {
 public:
  static inline const HANDLE kOut = reinterpret_cast<HANDLE>(0x10);
  static inline const HANDLE kIn = reinterpret_cast<HANDLE>(0x20);
  static inline const HWND kWindow = reinterpret_cast<HWND>(0x30);

  // Set up by the test.
  bool out_is_console = true;
  bool in_is_console = true;
  COORD buffer_size = {120, 300};
  WORD initial_attr = 0x1F;
  std::map<int, SHORT> key_state;       // GetAsyncKeyState answers; 0 if absent
  std::deque<INPUT_RECORD> events;      // the console's input buffer
  std::deque<std::wstring> typed;       // one ReadConsoleW answer each
  std::string piped;                    // what ReadFile hands out
  std::int64_t frequency = 10'000'000;  // performance counter ticks a second
  std::int64_t ticks = 0;
  std::int64_t sleep_short_by_ms = 0;  // the next Sleep ends this much early

  // Recorded.
  std::vector<std::string> calls;  // the name of every call, in order
  std::vector<WORD> attrs;         // SetConsoleTextAttribute values
  std::vector<int> polls;          // GetAsyncKeyState key codes
  std::vector<DWORD> sleeps;
  std::vector<std::wstring> console_writes;
  std::string file_bytes;
  struct Fill {
    std::string what;
    DWORD value, count;
    COORD at;
  };
  std::vector<Fill> fills;
  std::vector<COORD> cursor;
  struct Box {
    HWND owner;
    std::wstring text, title;
    UINT type;
  };
  std::vector<Box> boxes;
  std::vector<PHANDLER_ROUTINE> handlers;
  int std_handle_calls = 0;
  int window_calls = 0;

  std::int64_t ms() const { return ticks * 1000 / frequency; }

  static INPUT_RECORD key_event(WORD vk, bool down) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    return r;
  }
  static INPUT_RECORD mouse_event() {
    INPUT_RECORD r = {};
    r.EventType = MOUSE_EVENT;
    return r;
  }

  HANDLE GetStdHandle(DWORD which) override {
    calls.push_back("GetStdHandle");
    ++std_handle_calls;
    return which == STD_OUTPUT_HANDLE ? kOut : which == STD_INPUT_HANDLE ? kIn : nullptr;
  }
  HWND GetConsoleWindow() override {
    calls.push_back("GetConsoleWindow");
    ++window_calls;
    return kWindow;
  }
  BOOL GetConsoleMode(HANDLE handle, DWORD* mode) override {
    calls.push_back("GetConsoleMode");
    *mode = 0;
    return handle == kOut ? out_is_console : handle == kIn ? in_is_console : FALSE;
  }
  BOOL SetConsoleTextAttribute(HANDLE out, WORD attr) override {
    calls.push_back("SetConsoleTextAttribute");
    if (out != kOut) return FALSE;
    attrs.push_back(attr);
    return out_is_console;
  }
  BOOL WriteConsoleW(HANDLE out, const wchar_t* text, DWORD count, DWORD* written) override {
    calls.push_back("WriteConsoleW");
    if (out != kOut || !out_is_console) return FALSE;
    console_writes.emplace_back(text, count);
    *written = count;
    return TRUE;
  }
  BOOL WriteFile(HANDLE out, const void* bytes, DWORD count, DWORD* written) override {
    calls.push_back("WriteFile");
    if (out != kOut) return FALSE;
    file_bytes.append(static_cast<const char*>(bytes), count);
    *written = count;
    return TRUE;
  }
  BOOL GetConsoleScreenBufferInfo(HANDLE out, CONSOLE_SCREEN_BUFFER_INFO* info) override {
    calls.push_back("GetConsoleScreenBufferInfo");
    if (out != kOut || !out_is_console) return FALSE;
    *info = {};
    info->dwSize = buffer_size;
    info->wAttributes = attrs.empty() ? initial_attr : attrs.back();
    return TRUE;
  }
  BOOL FillConsoleOutputCharacterW(HANDLE, wchar_t ch, DWORD count, COORD at,
                                   DWORD* done) override {
    calls.push_back("FillConsoleOutputCharacterW");
    fills.push_back({"char", static_cast<DWORD>(ch), count, at});
    *done = count;
    return TRUE;
  }
  BOOL FillConsoleOutputAttribute(HANDLE, WORD attr, DWORD count, COORD at, DWORD* done) override {
    calls.push_back("FillConsoleOutputAttribute");
    fills.push_back({"attr", attr, count, at});
    *done = count;
    return TRUE;
  }
  BOOL SetConsoleCursorPosition(HANDLE, COORD at) override {
    calls.push_back("SetConsoleCursorPosition");
    cursor.push_back(at);
    return TRUE;
  }
  SHORT GetAsyncKeyState(int vk) override {
    calls.push_back("GetAsyncKeyState");
    polls.push_back(vk);
    auto it = key_state.find(vk);
    return it == key_state.end() ? 0 : it->second;
  }
  BOOL FlushConsoleInputBuffer(HANDLE in) override {
    calls.push_back("FlushConsoleInputBuffer");
    return in == kIn && in_is_console;
  }
  BOOL ReadConsoleInputW(HANDLE in, INPUT_RECORD* records, DWORD count, DWORD* read) override {
    calls.push_back("ReadConsoleInputW");
    // A real console would block; an empty script has nothing more to give.
    if (in != kIn || !in_is_console || events.empty() || count == 0) return FALSE;
    records[0] = events.front();
    events.pop_front();
    *read = 1;
    return TRUE;
  }
  BOOL ReadConsoleW(HANDLE in, wchar_t* buffer, DWORD count, DWORD* read) override {
    calls.push_back("ReadConsoleW");
    if (in != kIn || !in_is_console || typed.empty()) return FALSE;
    std::wstring& next = typed.front();
    DWORD n = next.size() < count ? static_cast<DWORD>(next.size()) : count;
    next.copy(buffer, n);
    next.erase(0, n);
    if (next.empty()) typed.pop_front();
    *read = n;
    return TRUE;
  }
  BOOL ReadFile(HANDLE in, void* buffer, DWORD count, DWORD* read) override {
    calls.push_back("ReadFile");
    if (in != kIn) return FALSE;
    // A few bytes at a time, as a pipe may deliver them.
    DWORD n = piped.size() < 3 ? static_cast<DWORD>(piped.size()) : 3;
    if (n > count) n = count;
    piped.copy(static_cast<char*>(buffer), n);
    piped.erase(0, n);
    *read = n;
    return TRUE;
  }
  BOOL QueryPerformanceFrequency(LARGE_INTEGER* f) override {
    calls.push_back("QueryPerformanceFrequency");
    f->QuadPart = frequency;
    return TRUE;
  }
  BOOL QueryPerformanceCounter(LARGE_INTEGER* count) override {
    calls.push_back("QueryPerformanceCounter");
    count->QuadPart = ticks;
    return TRUE;
  }
  void Sleep(DWORD ms) override {
    calls.push_back("Sleep");
    sleeps.push_back(ms);
    std::int64_t slept = static_cast<std::int64_t>(ms) - sleep_short_by_ms;
    sleep_short_by_ms = 0;
    ticks += slept * frequency / 1000;
  }
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override {
    calls.push_back("SetConsoleCtrlHandler");
    if (add) {
      handlers.push_back(handler);
    } else {
      std::erase(handlers, handler);
    }
    return TRUE;
  }
  int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* title, UINT type) override {
    calls.push_back("MessageBoxW");
    boxes.push_back({owner, text, title, type});
    return IDOK;
  }

  // The calls named `name` in order, each with its position in `calls`.
  std::vector<std::size_t> positions(const std::string& name) const {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == name) at.push_back(i);
    }
    return at;
  }
};

}  // namespace vqz::testing
