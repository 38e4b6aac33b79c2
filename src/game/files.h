// The few services of the operating system the game shell needs besides the
// console: replacing the save file, the version download and the browser.
// One implementation a platform (files_posix.cpp, files_win32.cpp).
#pragma once

#include <string>
#include <string_view>

namespace vqz {

// Replaces the file at `path` with `bytes` in one step (a temporary file in
// `dir`, flushed to disk, then renamed over it), creating `dir` when missing.
// False when it could not; the old file is then untouched.
bool replace_file(const std::string& dir, const std::string& path, std::string_view bytes);

// Downloads `url` into `file` with curl, run without a shell and bounded in
// time (3 s to connect, 10 s in all). `file` is created or emptied first, so
// a failed download leaves it empty. Returns when curl has finished.
void download(const std::string& url, const std::string& file);

// Opens `url` in the player's web browser without waiting for it; does
// nothing when the system has no opener.
void open_in_browser(const std::string& url);

}  // namespace vqz
