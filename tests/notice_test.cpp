#include "screens/notice.h"

#include <filesystem>

#include "console/encoding.h"
#include "support.h"
#include "ui/ops.h"

namespace vqz {
namespace {

using namespace std::string_literals;

constexpr const char* kFooter = "<- A 上一页 | 下一页 D ->\n按任意键返回首页\n";
constexpr const char* kLogo = "新·啾啾迷阵记\n";
constexpr const char* kReplacement = "\xEF\xBF\xBD";

class Notice : public testing::GameTest {
 protected:
  // Writes announcement page `page` (1 or 2) as GBK.
  void page(int page, std::string_view utf8) { raw_page(page, utf8_to_gbk(utf8)); }
  void raw_page(int page, const std::string& bytes) {
    write_file("strings/notice" + std::to_string(page) + ".vqz", bytes);
  }
  // Opens the viewer with one key set per page shown.
  void view(std::initializer_list<std::string_view> keys) {
    con.press(keys);
    notice(con);
  }
  int color_on_screen(std::string_view text) const { return testing::color_on_screen(con, text); }
};

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

TEST_F(Notice, HeadingInBlueUnscannedThenBodyWithMarkup) {
  // 17 bytes of heading, with every markup byte among them.
  page(1, "L D E 公告栏WXYZL第一行 第二行L继续DxEy\n末行");
  view({"X"});

  EXPECT_EQ(con.screen(), "L D E 公告栏WXYZL\n第一行\n第二行" + std::string(kLogo) + "继续" +
                              std::string(54, ' ') + "x" + std::string(49, ' ') + "y\n末行\n\n" +
                              kFooter);
  std::vector<ScriptedConsole::Span> spans = con.screen_spans();
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans[0].color, kBrightBlue);
  EXPECT_EQ(spans[0].text, "L D E 公告栏WXYZL\n");
  EXPECT_EQ(color_on_screen("第一行"), kPlain);
  // The logo in its own colours, then the body goes on in plain colour.
  EXPECT_EQ(color_on_screen("新"), kBrightYellow);
  EXPECT_EQ(color_on_screen("记"), kMagenta);
  EXPECT_EQ(color_on_screen("继续"), kPlain);
  EXPECT_EQ(color_on_screen("按任意键返回首页"), kPlain);
  EXPECT_EQ(con.screens().size(), 2u);
}

TEST_F(Notice, FileLinesEndScreenLinesWhateverTheirLineEnds) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"a\r\nb", "a\nb\n"}, {"a\nb\n", "a\nb\n"}, {"\n\n", "\n\n"}, {"", ""}, {"x\r", "x\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    raw_page(1, k.file);
    raw_page(2, std::string("z\n") + k.file);
    EXPECT_EQ(notice_in(1), k.text);
    EXPECT_EQ(notice_in(2), std::string("z\n") + k.text);
    EXPECT_EQ(notice_in(7), std::string("z\n") + k.text);  // any other page is page 2
  }
  // A folder without the pages.
  std::filesystem::remove_all("strings");
  std::filesystem::create_directory("strings");
  EXPECT_EQ(notice_in(1), "");
  EXPECT_EQ(notice_in(2), "");
}

TEST_F(Notice, AAndDPageBothWaysAnyOtherKeyLeaves) {
  page(1, "第一页公告1234567\n甲");
  page(2, "第二页公告7654321\n乙");
  view({"A", "A", "D", "D", "[AD]", "X"});
  std::vector<std::string> shown = con.screens();
  ASSERT_EQ(shown.size(), 7u);
  const char* expected[] = {"第一页公告1234567\n", "第二页公告7654321\n", "第一页公告1234567\n",
                            "第二页公告7654321\n", "第一页公告1234567\n", "第二页公告7654321\n"};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(shown[i + 1].starts_with(expected[i])) << i;
  EXPECT_EQ(shown[2], "第二页公告7654321\n\n乙\n\n" + std::string(kFooter));

  for (const char* leave : {"^Z", "B", "\r", "S", "W"}) {
    SCOPED_TRACE(leave);
    ScriptedConsole con;
    con.press({"D", leave});
    notice(con);  // returns instead of waiting again
    EXPECT_EQ(con.screens().size(), 3u);
  }
}

TEST_F(Notice, BothFilesAreReadAfreshAtEachOpening) {
  page(1, "旧的第一页公告01");
  view({"X"});
  page(1, "新的第一页公告01");
  page(2, "新的第二页公告02");
  ScriptedConsole again;
  again.press({"D", "X"});
  notice(again);
  EXPECT_TRUE(again.screens()[1].starts_with("新的第一页公告01"));
  EXPECT_TRUE(again.screens()[2].starts_with("新的第二页公告02"));
}

TEST_F(Notice, ShortOrMissingTextIsAllHeading) {
  struct Case {
    const char* name;
    std::string file;  // GBK; nullptr-like "missing" when name says so
    bool missing;
    std::string heading;  // what is shown in blue
  } cases[] = {
      {"missing", "", true, ""},
      {"empty", "", false, ""},
      {"short", utf8_to_gbk("短标题"), false, "短标题\n"},
      // 16 bytes and the line end: the line end is the heading's 17th byte.
      {"seventeen", utf8_to_gbk("十六字节的标题啊"), false, "十六字节的标题啊\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove_all("strings");
    std::filesystem::create_directory("strings");
    if (!k.missing) raw_page(1, k.file);
    ScriptedConsole con;
    con.press({"X"});
    notice(con);
    EXPECT_EQ(con.screen(), k.heading + "\n\n" + kFooter);
    if (!k.heading.empty()) {
      ASSERT_FALSE(con.screen_spans().empty());
      EXPECT_EQ(con.screen_spans()[0].color, kBrightBlue);
      EXPECT_EQ(con.screen_spans()[0].text, k.heading + "\n");
    }
  }
}

TEST_F(Notice, CharacterAcrossTheEndOfTheHeadingStaysWhole) {
  // 16 bytes, then 啾 in bytes 17 and 18.
  page(1, "十六字节的标题啊啾正文L");
  view({"X"});
  EXPECT_EQ(con.screen(), "十六字节的标题啊啾\n正文" + std::string(kLogo) + "\n\n" + kFooter);
  EXPECT_EQ(con.color_of("十六字节的标题啊啾\n"), kBrightBlue);
}

TEST_F(Notice, DamagedFileNeverDrivesTheTerminalAndStillShows) {
  std::string heading = utf8_to_gbk("损坏的公告\x1b[2J123");  // 10 + 4 + 3 bytes: ESC in it
  std::string body = "\x1b]0;x\x07"s + utf8_to_gbk("开头") + "\x1b[31m\x08\x7f\x00\r\t"s + "\xff" +
                     utf8_to_gbk("甲") + "\x81 " + utf8_to_gbk("乙") + "\xaa\xa1" +
                     utf8_to_gbk("丙") + "\x80" + utf8_to_gbk("丁") + "\xb0";
  raw_page(1, heading + body);
  view({"X"});

  std::string shown = con.screen();
  for (unsigned char ch : shown) {
    EXPECT_TRUE(ch >= 0x20 || ch == '\n' || ch == '\t') << int(ch);
    EXPECT_NE(ch, 0x7f);
  }
  // 0xFF, the lead byte cut off by a blank, the unassigned pair and the lead
  // byte cut off by the line end: one replacement glyph each. 0x80 is the
  // euro sign of the code page.
  EXPECT_EQ(count(shown, kReplacement), 4u);
  EXPECT_TRUE(shown.starts_with("损坏的公告[2J123\n")) << shown;
  EXPECT_NE(shown.find("开头"), std::string::npos);
  EXPECT_NE(shown.find("]0;x"), std::string::npos);  // ESC gone, the rest shown
  EXPECT_NE(shown.find("\t" + std::string(kReplacement) + "甲" + kReplacement + "\n乙" +
                       kReplacement + "丙€丁" + kReplacement + "\n"),
            std::string::npos)
      << shown;
  EXPECT_TRUE(shown.ends_with(kFooter));
}

TEST_F(Notice, MarkupLettersInsideChineseCharactersAreNoMarkup) {
  // 丏, 丒 and 丩 end in the bytes of "D", "E" and "L".
  page(1, "第一页公告1234567丏丒丩 D");
  view({"X"});
  EXPECT_EQ(con.screen(), "第一页公告1234567\n丏丒丩\n" + std::string(54, ' ') + "\n\n" + kFooter);
}

TEST_F(Notice, PageOfSeveralMegabytesShowsItsFirstMebibyte) {
  std::string row = utf8_to_gbk("矩阵探秘 第一章节\n");  // 18 bytes
  std::string text = utf8_to_gbk("很长的公告12345678");  // 18 bytes
  text.reserve(text.size() + row.size() * 120000);
  for (int i = 0; i < 120000; ++i) text += row;  // about 2 MB
  raw_page(1, text);
  view({"X"});
  std::string shown = con.screen();
  // 1 MiB is the heading, 58253 rows, and 4 bytes of the next: "矩阵".
  EXPECT_EQ(count(shown, "矩阵探秘\n第一章节\n"), 58253u);
  EXPECT_TRUE(shown.ends_with("第一章节\n矩阵\n\n" + std::string(kFooter)))
      << shown.substr(shown.size() - 80);
}

// From a folder without strings/, the pages of the source tree the game was
// built from.
TEST_F(Notice, WithoutAStringsFolderTheBuildsOwnPagesShow) {
  EXPECT_FALSE(std::filesystem::exists("strings"));
  view({"X"});
  EXPECT_TRUE(con.screen().starts_with("公告：v1.0.0-pre2\n" + std::string(kLogo))) << con.screen();
  EXPECT_FALSE(std::filesystem::exists("strings"));
}

// The pages the game ships with decode cleanly and use their markup.
TEST_F(Notice, ShippedPagesAreCleanGbk) {
  std::filesystem::path shipped =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "strings";
  ASSERT_TRUE(std::filesystem::exists(shipped / "notice1.vqz")) << shipped;
  std::filesystem::copy(shipped, "strings", std::filesystem::copy_options::recursive);
  view({"D", "X"});
  std::vector<std::string> shown = con.screens();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[1].starts_with("公告：v1.0.0-pre2\n" + std::string(kLogo))) << shown[1];
  EXPECT_NE(shown[1].find("矩阵探秘"), std::string::npos);
  EXPECT_NE(shown[1].find("第七关:千万别手欠2(boss!)"), std::string::npos);
  EXPECT_TRUE(shown[2].starts_with("小贴士与已知问题:\n")) << shown[2];
  for (const std::string& screen : shown) EXPECT_EQ(screen.find(kReplacement), std::string::npos);
  EXPECT_EQ(con.color_of("公告：v1.0.0-pre2"), kBrightBlue);
}

}  // namespace
}  // namespace vqz
