#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "console/encoding_win32.h"
#include "game/files.h"

namespace vqz {

namespace {

// The longest the version download may take before it is stopped, should
// curl not keep to its own --max-time.
constexpr DWORD kDownloadLimitMs = 15000;

// One argument quoted the way the C runtime of the started program splits
// its command line back into arguments.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote.
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    out += ch;
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

// curl.exe as Windows ships it; empty when it is not there, and the search
// of CreateProcess (the path) then finds whichever there is.
std::wstring system_curl() {
  wchar_t dir[MAX_PATH];
  UINT size = GetSystemDirectoryW(dir, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) return {};
  std::wstring path = std::wstring(dir, size) + L"\\curl.exe";
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return path;
}

HANDLE open_inheritable(const wchar_t* path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = bytes.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), count, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool replace_file(const std::string& dir, const std::string& path, std::string_view bytes) {
  std::wstring wide_dir = utf8_to_utf16(dir);
  std::wstring wide_path = utf8_to_utf16(path);
  if (!CreateDirectoryW(wide_dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  wchar_t tmp[MAX_PATH];
  if (GetTempFileNameW(wide_dir.c_str(), L"vqz", 0, tmp) == 0) return false;
  HANDLE file = CreateFileW(tmp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    ok = write_all(file, bytes) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
  }
  if (ok) {
    ok = MoveFileExW(tmp, wide_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(tmp);
  return ok;
}

void download(const std::string& url, const std::string& file) {
  // Emptied first, as the shell's redirection would, even if curl is missing.
  std::wstring wide_file = utf8_to_utf16(file);
  HANDLE out = open_inheritable(wide_file.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  if (out == INVALID_HANDLE_VALUE) return;
  HANDLE nul = open_inheritable(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);

  std::wstring curl = system_curl();
  std::vector<std::wstring> args = {L"curl.exe",   L"-s", L"--connect-timeout", L"3",
                                    L"--max-time", L"10", utf8_to_utf16(url)};
  std::wstring command_line;
  for (const std::wstring& arg : args) {
    if (!command_line.empty()) command_line += L' ';
    command_line += quoted(arg);
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = out;
  startup.hStdError = nul;
  PROCESS_INFORMATION process = {};
  // No shell: curl is started itself, with the address as one argument.
  if (CreateProcessW(curl.empty() ? nullptr : curl.c_str(), command_line.data(), nullptr, nullptr,
                     TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, kDownloadLimitMs) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  CloseHandle(out);
}

void open_in_browser(const std::string& url) {
  // Some handlers of "open" are COM objects, which want the thread to have
  // joined an apartment first.
  static const HRESULT com =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)com;
  std::wstring wide_url = utf8_to_utf16(url);
  // The system's opener for the address: the default browser, not awaited.
  ShellExecuteW(nullptr, L"open", wide_url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vqz
