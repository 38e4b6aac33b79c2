// The Windows console backend and the seam it reaches Windows through.
//
// Every Windows service the backend uses is one operation of Win32Calls, named
// after the Win32 function it calls, so the backend can be driven without a
// real console: the tests put a recording fake in its place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "console/console.h"

namespace vqz {

// One operation per Win32 call; the arguments are the call's own, less the
// reserved and overlapped ones the backend always passes as null.
class Win32Calls {
 public:
  virtual ~Win32Calls() = default;

  // Start-up, once each.
  virtual HANDLE GetStdHandle(DWORD which) = 0;
  virtual HWND GetConsoleWindow() = 0;
  // Whether a handle is a console (it fails on files, pipes and NUL).
  virtual BOOL GetConsoleMode(HANDLE handle, DWORD* mode) = 0;
  virtual BOOL SetConsoleMode(HANDLE handle, DWORD mode) = 0;

  // Output.
  virtual BOOL SetConsoleTextAttribute(HANDLE out, WORD attr) = 0;
  virtual BOOL WriteConsoleOutputW(HANDLE out, const CHAR_INFO* cells, COORD size, COORD from,
                                   SMALL_RECT* region) = 0;
  virtual BOOL WriteFile(HANDLE out, const void* bytes, DWORD count, DWORD* written) = 0;
  virtual BOOL GetConsoleScreenBufferInfo(HANDLE out, CONSOLE_SCREEN_BUFFER_INFO* info) = 0;
  virtual BOOL SetConsoleCursorPosition(HANDLE out, COORD at) = 0;

  // Keyboard and standard input.
  // Until the console's input holds an event, at most `ms` milliseconds.
  virtual DWORD WaitForSingleObject(HANDLE in, DWORD ms) = 0;
  virtual BOOL ReadConsoleInputW(HANDLE in, INPUT_RECORD* records, DWORD count, DWORD* read) = 0;
  virtual BOOL ReadConsoleW(HANDLE in, wchar_t* buffer, DWORD count, DWORD* read) = 0;
  virtual BOOL ReadFile(HANDLE in, void* buffer, DWORD count, DWORD* read) = 0;

  // Time.
  virtual BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) = 0;
  virtual BOOL QueryPerformanceCounter(LARGE_INTEGER* count) = 0;
  virtual void Sleep(DWORD ms) = 0;

  // Ctrl+C and Ctrl+Break.
  virtual BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) = 0;

  // The notice box.
  virtual int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* title, UINT type) = 0;
};

// The real services of kernel32 and user32.
Win32Calls& real_win32_calls();

// The Windows console backend over `calls`, which must outlive it. It asks
// for the standard handles and the console window once, here.
std::unique_ptr<Console> make_win32_console(Win32Calls& calls);

}  // namespace vqz
