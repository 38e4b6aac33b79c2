#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/win32/encoding_win32.h"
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
  std::wstring target = utf8_to_utf16(path);
  if (!CreateDirectoryW(wide_dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  // A link is written through: the file it names is the one replaced.
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    HANDLE linked = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (linked == INVALID_HANDLE_VALUE) return false;
    wchar_t final_path[MAX_PATH * 4];
    DWORD size = GetFinalPathNameByHandleW(linked, final_path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    CloseHandle(linked);
    if (size == 0 || size >= MAX_PATH * 4) return false;
    target.assign(final_path, size);
  }
  // One fixed name: a save cut short leaves this one file, and the next save
  // takes it over.
  std::wstring tmp = target + L".tmp";
  HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    ok = write_all(file, bytes) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
  }
  if (ok) {
    ok = MoveFileExW(tmp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) DeleteFileW(tmp.c_str());
  return ok;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  std::wstring wide = utf8_to_utf16(path);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // Only a file on disk: not a pipe, not a device such as CON.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return std::nullopt;
  }
  std::string bytes;
  for (;;) {
    std::size_t got = bytes.size();
    if (got >= limit) break;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(limit - got, 1u << 16));
    bytes.resize(got + want);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data() + got, want, &read, nullptr)) {
      CloseHandle(file);
      return std::nullopt;
    }
    bytes.resize(got + read);
    if (read == 0) break;
  }
  CloseHandle(file);
  return bytes;
}

std::vector<std::string> command_line(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf16_to_utf8(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {

// A file of create_new_file.
class Win32NewFile final : public NewFile {
 public:
  explicit Win32NewFile(HANDLE file) : file_(file) {}
  ~Win32NewFile() override { CloseHandle(file_); }
  Win32NewFile(const Win32NewFile&) = delete;
  Win32NewFile& operator=(const Win32NewFile&) = delete;

  bool write(std::string_view bytes) override {
    if (!failed_) failed_ = !write_all(file_, bytes);
    return !failed_;
  }

 private:
  HANDLE file_;
};

}  // namespace

std::unique_ptr<NewFile> create_new_file(const std::string& path, std::string_view first,
                                         std::string& why) {
  const std::wstring wide = utf8_to_utf16(path);
  // CREATE_NEW: a file that is there already is never opened. Readers may
  // follow the recording as it grows.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      why = "is a folder; a recording goes into a new file";
    } else if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      why = "exists; a recording never replaces a file";
    } else {
      why = "cannot be made (error " + std::to_string(error) + ")";
    }
    return nullptr;
  }
  auto file = std::make_unique<Win32NewFile>(handle);
  if (!file->write(first)) {
    why = "cannot be written (error " + std::to_string(GetLastError()) + ")";
    file.reset();
    DeleteFileW(wide.c_str());
    return nullptr;
  }
  return file;
}

std::string executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? "" : utf16_to_utf8(path.substr(0, slash));
}

void download(const std::string& url, const std::string& file, const std::function<void()>& wait) {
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

  // curl runs in a job that ends with the game: Ctrl+C ends the game from a
  // thread of its own, and curl must not outlive it.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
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
                     TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                     &process)) {
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    ULONGLONG start = GetTickCount64();
    auto stop = [&] {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      if (job) CloseHandle(job);
      if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
      CloseHandle(out);
    };
    try {
      while (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        if (GetTickCount64() - start >= kDownloadLimitMs) break;
        wait();
      }
    } catch (...) {
      stop();
      throw;
    }
    stop();
    return;
  }
  if (job) CloseHandle(job);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  CloseHandle(out);
}

bool open_in_browser(const std::string& url, const std::function<void()>&) {
  // Some handlers of "open" are COM objects, which want the thread to have
  // joined an apartment first.
  static const HRESULT com =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)com;
  std::wstring wide_url = utf8_to_utf16(url);
  // The system's opener for the address: the default browser, not awaited.
  // It tells at once when there is none (above 32 is success).
  auto done = ShellExecuteW(nullptr, L"open", wide_url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(done) > 32;
}

}  // namespace vqz
