// The few services of the operating system the game shell needs besides the
// console: the command line, replacing the save file, the recording file,
// the version download and the browser.
// One implementation a platform (files_posix.cpp, files_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqz {

// The program's arguments after its name, in UTF-8. Windows hands main
// `argv` in the ANSI code page, where a file name it cannot spell arrives
// as question marks: there they are read again from the wide command line.
std::vector<std::string> command_line(int argc, char** argv);

// A file written from its start, as a recording is: each write goes out at
// once, whole.
class NewFile {
 public:
  virtual ~NewFile() = default;
  // Writes all of `bytes`; false when it could not (a full disk, a pipe
  // whose reader has gone), and from then on every write fails. A reader
  // gone ends nothing but the writing: no signal reaches the game.
  virtual bool write(std::string_view bytes) = 0;
  bool failed() const { return failed_; }

 protected:
  bool failed_ = false;
};

// Makes a new file at `path` (UTF-8) and writes `first` to it; null when it
// cannot, with `why` (the rest of a message that names the file) said.
// Never an existing file: a file that is there stays as it is. The new file
// is the owner's alone (0600; on Windows as the system makes files). A FIFO
// or a device that is there already is written to, a FIFO only when a
// program reads it now: the call never waits. A file it made whose first
// line cannot be written is removed again.
std::unique_ptr<NewFile> create_new_file(const std::string& path, std::string_view first,
                                         std::string& why);

// Replaces the file at `path` with `bytes` in one step (the temporary file
// `path` + ".tmp", flushed to disk, then renamed over it), creating `dir`
// when missing. A save interrupted before the rename leaves only that one
// temporary file, which the next save replaces. When `path` is a symbolic
// link, the file it points to is replaced and the link stays. On POSIX the
// file keeps the permissions of the one it replaces, and a first one gets
// those of any new file (0644 less the umask). False when it could not; the
// old file is then untouched.
bool replace_file(const std::string& dir, const std::string& path, std::string_view bytes);

// The first `limit` bytes of the regular file at `path` (a symbolic link to
// one counts); std::nullopt when there is none or it cannot be read. Anything
// else (a folder, a FIFO, a device) is not read: opening it never blocks.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit);

// The folder of the running program's executable, without a trailing
// separator; "" where the system cannot tell.
std::string executable_folder();

// Downloads `url` into `file` with curl, run without a shell and bounded in
// time (3 s to connect, 10 s in all). `file` is created or emptied first, so
// a failed download leaves it empty. While curl runs, `wait` is called again
// and again, each call a short wait (the console's sleep, which sees
// Ctrl+C); when it throws, curl is stopped at once and the exception goes
// on. Returns when curl has finished.
void download(const std::string& url, const std::string& file, const std::function<void()>& wait);

// Opens `url` in the player's web browser without waiting for the browser.
// False when it could not: no opener on the system, or one that failed
// (no display, no browser), as told within a second; an opener still
// running then is taking its time with a browser, which counts as opened.
// Meanwhile `wait` is called again and again, as for download.
bool open_in_browser(const std::string& url, const std::function<void()>& wait);

}  // namespace vqz
