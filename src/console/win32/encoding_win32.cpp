#include "console/win32/encoding_win32.h"

#include <windows.h>

#include <climits>

#include "console/encoding.h"

namespace vqz {

namespace {

constexpr UINT kGbk = 936;
constexpr wchar_t kReplacement = 0xFFFD;

// Appends the UTF-16 of `bytes` in `code_page`; false (and nothing appended)
// when any of it is not valid there.
bool append_wide(UINT code_page, std::string_view bytes, std::wstring& out) {
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  int in_size = static_cast<int>(bytes.size());
  int size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in_size, nullptr, 0);
  if (size <= 0) return false;
  std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(size));
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in_size, out.data() + at,
                      size);
  return true;
}

// One character of GBK bytes at the start of `bytes`: a lead byte with its
// trail byte, or a single byte.
std::size_t unit_size(std::string_view bytes) {
  unsigned char b = static_cast<unsigned char>(bytes[0]);
  return gbk_lead(b) && bytes.size() > 1 && gbk_trail(static_cast<unsigned char>(bytes[1])) ? 2 : 1;
}

// A run of well-formed GBK characters; the rare pair the code page does not
// assign is replaced on its own, so the rest of the run still shows.
void append_run(std::string_view run, std::wstring& out) {
  std::size_t start = out.size();
  if (!append_wide(kGbk, run, out)) {
    while (!run.empty()) {
      std::size_t n = unit_size(run);
      if (!append_wide(kGbk, run.substr(0, n), out)) out += kReplacement;
      run.remove_prefix(n);
    }
  }
  // The code page hands out its user-defined pairs as private-use glyphs,
  // which no font shows: they are no characters of GBK.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] >= 0xE000 && out[i] <= 0xF8FF) out[i] = kReplacement;
  }
}

std::string narrow(UINT code_page, std::wstring_view wide, const char* default_char, DWORD flags) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  int in_size = static_cast<int>(wide.size());
  int size = WideCharToMultiByte(code_page, flags, wide.data(), in_size, nullptr, 0, default_char,
                                 nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), in_size, out.data(), size, default_char,
                      nullptr);
  return out;
}

}  // namespace

std::wstring utf8_to_utf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  // Without MB_ERR_INVALID_CHARS a malformed sequence becomes U+FFFD.
  int in_size = static_cast<int>(utf8.size());
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_size, nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in_size, out.data(), size);
  return out;
}

std::string utf16_to_utf8(std::wstring_view utf16) { return narrow(CP_UTF8, utf16, nullptr, 0); }

std::string utf8_to_gbk(std::string_view utf8) {
  std::wstring wide;
  if (!append_wide(CP_UTF8, utf8, wide)) {
    // Malformed UTF-8: one "?" for each character's worth of bytes, as its
    // lead byte tells, so the count agrees with the game's other builds.
    wide.clear();
    while (!utf8.empty()) {
      std::size_t n = static_cast<std::size_t>(char_size(utf8).utf8);
      if (!append_wide(CP_UTF8, utf8.substr(0, n), wide)) wide += kReplacement;
      utf8.remove_prefix(n);
    }
  }
  // What GBK lacks is one "?" a character: a character beyond the BMP is two
  // UTF-16 units, and private-use glyphs would come out as the code page's
  // user-defined pairs, which no other GBK reader knows.
  std::wstring chars;
  chars.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wchar_t ch = wide[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      ++i;
      ch = kReplacement;
    } else if ((ch >= 0xD800 && ch <= 0xDFFF) || (ch >= 0xE000 && ch <= 0xF8FF)) {
      ch = kReplacement;
    }
    chars += ch;
  }
  // No best-fit guesses either: "?", not a look-alike.
  return narrow(kGbk, chars, "?", WC_NO_BEST_FIT_CHARS);
}

std::string gbk_to_utf8(std::string_view gbk) {
  // The code page's own converter would turn a bad sequence into whatever
  // its default glyph is, or refuse the whole text; so the bytes are split
  // here, and only well-formed runs are handed to it.
  std::wstring wide;
  wide.reserve(gbk.size());
  std::size_t run_start = 0;
  std::size_t i = 0;
  while (i < gbk.size()) {
    if (gbk_lead(static_cast<unsigned char>(gbk[i])) && unit_size(gbk.substr(i)) == 1) {
      // A lead byte without its trail: one bad sequence, and the byte after
      // it starts afresh.
      append_run(gbk.substr(run_start, i - run_start), wide);
      wide += kReplacement;
      run_start = ++i;
      continue;
    }
    i += unit_size(gbk.substr(i));
  }
  append_run(gbk.substr(run_start), wide);
  return utf16_to_utf8(wide);
}

}  // namespace vqz
