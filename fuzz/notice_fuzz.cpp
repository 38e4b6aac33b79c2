// The announcement pages (screens/notice.h): a file's bytes made a page
// text, and the page drawn with its heading and markup.
//
// Input: the bytes of an announcement file, GBK as the game ships them or
// anything else a damaged or hostile file holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "console/encoding.h"
#include "console/scripted/console_scripted.h"
#include "screens/notice.h"

namespace {

constexpr std::string_view kFooter = "\n<- A 上一页 | 下一页 D ->\n按任意键返回首页\n";

std::string without_cr(std::string_view s) {
  std::string kept;
  for (char ch : s) {
    if (ch != '\r') kept += ch;
  }
  return kept;
}

bool markup_or_control(unsigned char b) {
  return b == ' ' || b == 'L' || b == 'D' || b == 'E' || b == 0x7F ||
         (b < 0x20 && b != '\n' && b != '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  // Every line ends in "\n"; a CR before it goes, and nothing else changes.
  const std::string page = vqz::notice_text(file);
  FUZZ_CHECK(page.empty() == file.empty());
  FUZZ_CHECK(page.empty() || page.back() == '\n');
  std::string expected = without_cr(file);
  if (!file.empty() && file.back() != '\n') expected += '\n';
  FUZZ_CHECK(without_cr(page) == expected);
  FUZZ_CHECK(page.find("\r\n") == std::string::npos ||
             file.find("\r\r\n") != std::string_view::npos || file.ends_with("\r\r"));

  // What reaches the terminal is UTF-8 text with no control byte but line
  // ends and tabs: the file cannot move the cursor or change the terminal.
  for (std::string_view text : {std::string_view(page), file}) {
    vqz::ScriptedConsole con;
    vqz::show_page(con, text);
    const std::string screen = con.screen();
    for (unsigned char b : screen) FUZZ_CHECK(b >= 0x20 ? b != 0x7F : b == '\n' || b == '\t');
    FUZZ_CHECK(screen.ends_with(kFooter));

    // A page without markup or control bytes shows its text whole: the
    // heading in blue on a line of its own, then the body; no Chinese
    // character is cut in two where the heading ends.
    bool plain = true;
    for (unsigned char b : text) plain = plain && !markup_or_control(b);
    if (plain) {
      const auto spans = con.screen_spans();
      FUZZ_CHECK(!spans.empty() && spans[0].color == vqz::kBrightBlue);
      const std::string& heading = spans[0].text;
      FUZZ_CHECK(heading.ends_with('\n'));
      const std::string body =
          screen.substr(heading.size(), screen.size() - heading.size() - kFooter.size());
      FUZZ_CHECK(heading.substr(0, heading.size() - 1) + body == vqz::gbk_to_utf8(text));
    }
  }
  return 0;
}
