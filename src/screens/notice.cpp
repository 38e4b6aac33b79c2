#include "screens/notice.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "console/encoding.h"
#include "game/files.h"
#include "ui/ops.h"

// Set by the build: the source tree's pages, and where an install puts them
// relative to the executable's folder. Unset, the defaults of an install.
#ifndef VQZ_SOURCE_PAGES
#define VQZ_SOURCE_PAGES ""
#endif
#ifndef VQZ_INSTALLED_PAGES
#define VQZ_INSTALLED_PAGES "../share/vqz/strings"
#endif

namespace vqz {

namespace {

// The first 17 bytes of a page text are its heading.
constexpr std::size_t kHeadingBytes = 17;

// Writes GBK bytes of an announcement file to the console. With `markup` a
// blank ends the line, "L" draws the title logo, "D" and "E" stand for 54
// and 49 blanks. Markup is recognised only where the byte is a character of
// its own: the second byte of a Chinese character is part of that character,
// whatever its value. That holds for the UTF-8 text too, where every byte
// below 0x80 is a character of its own, so the page is converted once and
// read there.
//
// The file is not trusted: control bytes other than line feeds and tabs
// (ESC above all) would drive the terminal and are left out, and each byte
// sequence that is no GBK character has become one replacement glyph.
void show_gbk(Console& con, std::string_view gbk, bool markup) {
  const std::string utf8 = gbk_to_utf8(gbk);
  std::string text;
  text.reserve(utf8.size());
  auto flush = [&] {
    if (text.empty()) return;
    con.write(text);
    text.clear();
  };
  auto is_markup = [&](unsigned char b) {
    return markup && (b == ' ' || b == 'L' || b == 'D' || b == 'E');
  };
  auto is_shown = [](unsigned char b) { return b >= 0x20 ? b != 0x7F : b == '\n' || b == '\t'; };
  for (std::size_t i = 0; i < utf8.size();) {
    // A run of plain text in one go, then the byte that ended it.
    std::size_t end = i;
    while (end < utf8.size()) {
      unsigned char b = static_cast<unsigned char>(utf8[end]);
      if (is_markup(b) || !is_shown(b)) break;
      ++end;
    }
    text.append(utf8, i, end - i);
    if (end == utf8.size()) break;
    switch (is_markup(static_cast<unsigned char>(utf8[end])) ? utf8[end] : '\0') {
      case ' ':
        flush();
        con.end_line();
        break;
      case 'L':
        flush();
        logo(con);
        break;
      case 'D':
        text.append(54, ' ');
        break;
      case 'E':
        text.append(49, ' ');
        break;
      default:
        break;  // a control byte: left out
    }
    i = end + 1;
  }
  flush();
}

}  // namespace

void show_page(Console& con, std::string_view page) {
  cls(con, Layout::kText);
  con.set_color(kBrightBlue);
  // A text shorter than a heading (a missing file among them) is all heading
  // and has no body. A Chinese character that the heading's last byte starts
  // stays whole in the heading rather than being cut in two.
  std::size_t cut = std::min(kHeadingBytes, page.size());
  for (std::size_t i = 0; i < cut;) {
    bool pair = gbk_lead(static_cast<unsigned char>(page[i])) && i + 1 < page.size() &&
                gbk_trail(static_cast<unsigned char>(page[i + 1]));
    i += pair ? 2 : 1;
    if (i > cut) cut = i;
  }
  std::string_view heading = page.substr(0, cut);
  std::string_view body = page.substr(cut);
  show_gbk(con, heading, false);
  con.end_line();
  colorclear(con);
  show_gbk(con, body, true);
  con.end_line();
  con.begin_footer();
  con.write("<- A 上一页 | 下一页 D ->\n按任意键返回首页");
  con.end_line();
}

namespace {

// The longest page read: a longer one shows its first MiB.
constexpr std::size_t kMaxPageBytes = std::size_t{1} << 20;

std::string pages_folder() {
  // Where the game was unpacked first; then the pages installed with it
  // (found from the executable, so an install into any prefix finds them),
  // then those of the source tree it was built from: it runs from any folder.
  std::string exe = executable_folder();
  std::string installed = exe.empty() ? "" : exe + "/" + VQZ_INSTALLED_PAGES;
  for (const std::string& dir :
       {std::string("./strings"), installed, std::string(VQZ_SOURCE_PAGES)}) {
    // The folder's name is UTF-8 (the executable's may hold Chinese): as a
    // plain string, Windows would read it in its ANSI code page.
    std::error_code error;
    std::filesystem::path path(std::u8string(dir.begin(), dir.end()));
    if (!dir.empty() && std::filesystem::is_directory(path, error)) return dir;
  }
  return "./strings";
}

}  // namespace

std::string notice_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + 1);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    if (row.ends_with('\r')) row.remove_suffix(1);
    text += row;
    text += '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return text;
}

std::string notice_in(int page) {
  std::string path = pages_folder() + (page == 1 ? "/notice1.vqz" : "/notice2.vqz");
  std::optional<std::string> read = read_regular_file(path, kMaxPageBytes);
  return read ? notice_text(*read) : "";
}

void notice(Console& con) {
  // Both pages are read once an opening; edits to the files show next time.
  const std::string pages[2] = {notice_in(1), notice_in(2)};
  int page = 1;
  for (;;) {
    show_page(con, pages[page - 1]);
    pause(con);
    if (con.key_down('A')) {
      page = page == 1 ? 2 : 1;
    } else if (con.key_down('D')) {
      page = page == 2 ? 1 : 2;
    } else {
      return;
    }
  }
}

}  // namespace vqz
