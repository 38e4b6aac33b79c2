// A stand-in for the Windows services the console backend calls: it records
// every call and answers from what the test set up, so the backend is tested
// without a real console (under wine there is none).
#pragma once

#include <cstdint>
#include <deque>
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
  SMALL_RECT window = {0, 0, 79, 24};  // srWindow: 80 × 25 at the buffer's top
  WORD initial_attr = 0x1F;
  std::deque<INPUT_RECORD> events;  // the console's input buffer
  // Input to come: each event joins the buffer when the clock reaches its
  // time (a read or a wait that blocks moves the clock there); a resize
  // event brings the window its new size.
  struct Later {
    std::int64_t at_ms;
    INPUT_RECORD record;
    SMALL_RECT window = {};
  };
  std::deque<Later> later;
  std::deque<std::wstring> typed;       // one ReadConsoleW answer each
  std::string piped;                    // what ReadFile hands out
  std::int64_t frequency = 10'000'000;  // performance counter ticks a second
  std::int64_t ticks = 0;
  std::int64_t sleep_short_by_ms = 0;  // the next Sleep ends this much early

  // Recorded.
  std::vector<std::string> calls;  // the name of every call, in order
  std::vector<WORD> attrs;         // SetConsoleTextAttribute values
  std::vector<DWORD> sleeps;
  std::vector<SMALL_RECT> regions;  // WriteConsoleOutputW rectangles, in the buffer
  std::vector<DWORD> input_modes;   // SetConsoleMode values for the input
  std::string file_bytes;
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

  // What the buffer shows: a cell, and a row's text from column `from` with
  // the right halves of wide glyphs left out and no trailing blanks.
  const CHAR_INFO& cell(int x, int y) {
    grow();
    return shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer_size.X) +
                 static_cast<std::size_t>(x)];
  }
  std::wstring text(int y, int from = 0) {
    std::wstring row;
    for (int x = from; x < buffer_size.X; ++x) {
      if (!(cell(x, y).Attributes & COMMON_LVB_TRAILING_BYTE)) row += cell(x, y).Char.UnicodeChar;
    }
    return row.substr(0, row.find_last_not_of(L' ') + 1);
  }
  // The rows the window shows, as text.
  std::vector<std::wstring> screen() {
    std::vector<std::wstring> rows;
    for (int y = window.Top; y <= window.Bottom; ++y) rows.push_back(text(y, window.Left));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  static INPUT_RECORD key_event(WORD vk, bool down) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    return r;
  }
  static INPUT_RECORD focus_event(bool gained) {
    INPUT_RECORD r = {};
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = gained;
    return r;
  }
  static INPUT_RECORD resize_event() {
    INPUT_RECORD r = {};
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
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
  BOOL SetConsoleMode(HANDLE handle, DWORD mode) override {
    calls.push_back("SetConsoleMode");
    if (handle == kIn) input_modes.push_back(mode);
    return TRUE;
  }
  BOOL SetConsoleTextAttribute(HANDLE out, WORD attr) override {
    calls.push_back("SetConsoleTextAttribute");
    if (out != kOut) return FALSE;
    attrs.push_back(attr);
    return out_is_console;
  }
  BOOL WriteConsoleOutputW(HANDLE out, const CHAR_INFO* cells, COORD size, COORD from,
                           SMALL_RECT* region) override {
    calls.push_back("WriteConsoleOutputW");
    if (out != kOut || !out_is_console) return FALSE;
    regions.push_back(*region);
    grow();
    // What falls outside the buffer is clipped, as a console does.
    for (int y = region->Top; y <= region->Bottom && y < buffer_size.Y; ++y) {
      for (int x = region->Left; x <= region->Right && x < buffer_size.X; ++x) {
        const int sx = from.X + x - region->Left, sy = from.Y + y - region->Top;
        if (sx >= size.X || sy >= size.Y) return FALSE;
        shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer_size.X) +
              static_cast<std::size_t>(x)] =
            cells[static_cast<std::size_t>(sy) * static_cast<std::size_t>(size.X) +
                  static_cast<std::size_t>(sx)];
      }
    }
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
    info->srWindow = window;
    return TRUE;
  }
  BOOL SetConsoleCursorPosition(HANDLE, COORD at) override {
    calls.push_back("SetConsoleCursorPosition");
    cursor.push_back(at);
    return TRUE;
  }
  DWORD WaitForSingleObject(HANDLE in, DWORD ms) override {
    calls.push_back("WaitForSingleObject");
    if (in != kIn) return WAIT_FAILED;
    if (events.empty() && !later.empty() && later.front().at_ms <= this->ms() + ms) arrive();
    if (!events.empty()) return WAIT_OBJECT_0;
    ticks += static_cast<std::int64_t>(ms) * frequency / 1000;
    return WAIT_TIMEOUT;
  }
  BOOL ReadConsoleInputW(HANDLE in, INPUT_RECORD* records, DWORD count, DWORD* read) override {
    calls.push_back("ReadConsoleInputW");
    // A real console would block; an empty script has nothing more to give.
    if (events.empty() && !later.empty()) arrive();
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

  // The next input to come joins the buffer, the clock moved to its time.
  void arrive() {
    Later next = later.front();
    later.pop_front();
    if (next.at_ms > ms()) ticks = next.at_ms * frequency / 1000;
    if (next.record.EventType == WINDOW_BUFFER_SIZE_EVENT) window = next.window;
    events.push_back(next.record);
  }
  void grow() {
    shown.resize(static_cast<std::size_t>(buffer_size.X) * static_cast<std::size_t>(buffer_size.Y),
                 CHAR_INFO{{L' '}, 7});
  }
  std::vector<CHAR_INFO> shown;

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
