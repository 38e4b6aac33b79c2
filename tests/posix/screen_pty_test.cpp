// The terminal backend's screen in a terminal of the test's own: a turn sends
// only what changed and a still screen nothing, a window too small says how
// large it must be, a typed line stays where the terminal echoed it, and a
// key wait ends with the press where the terminal reports releases.
#include <gtest/gtest.h>

#include "console/console.h"
#include "pty_terminal.h"

namespace vqz {
namespace {

// A screen of the game's kind: a line of walls, the player, a hint.
void draw(Console& con, int player_col) {
  con.clear(Layout::kText);
  con.set_color(kBrightMagenta);
  con.write("任务1:不要向左走!");
  con.end_line();
  con.set_color(kBrightGreen);
  con.write("墙");
  for (int col = 1; col < 5; ++col) {
    if (col == player_col) {
      con.set_color(kPlain);
      con.write("我");
    } else {
      con.write("  ");
    }
  }
  con.set_color(kBrightGreen);
  con.write("墙");
  con.end_line();
  con.set_color(kPlain);
}

TEST(ScreenPty, ATurnSendsWhatChangedAndAStillScreenNothing) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  draw(*con, 1);
  con->flush();
  // Six blanks are moved over, not sent.
  ASSERT_TRUE(term.shows("我\x1b[6C\x1b[92m墙"));
  // The same screen again: nothing. Then the player steps right: the two
  // cells, in one stretch, reached by their column (shorter than a move
  // back from the end of the row).
  draw(*con, 1);
  con->flush();
  draw(*con, 2);
  con->flush();
  ASSERT_TRUE(term.shows("我"));
  EXPECT_EQ(term.passed(), "\x1b[3G  \x1b[m我");
}

// Several keys come under the notice, one after the other: pressed and let
// go, or (kitty protocol) held down and repeating once the window is large
// enough. None of them acts; the key pressed over the screen does.
TEST(ScreenPty, AFixedLayoutTooLargeShowsTheNoticeAndNoKeyActsUntilTheWindowIsLarger) {
  struct Case {
    const char* name;
    TerminalSetup::Keys keys;
    std::vector<std::string> under;  // typed one at a time under the notice
    std::string after;               // once the window is large enough, before S
    std::string s;
  };
  const Case cases[] = {
      {"legacy bytes", TerminalSetup::Keys::kLegacy, {"d", "w", "aa", "\x1a"}, "", "s"},
      // D and A held, W tapped, Ctrl+Z tapped; D and A repeat after the resize.
      {"kitty events",
       TerminalSetup::Keys::kKitty,
       {"\x1b[100u", "\x1b[119u\x1b[119;1:3u", "\x1b[97u",
        "\x1b[57442u\x1b[122;5u\x1b[122;5:3u\x1b[57442;5:3u"},
       "\x1b[100;1:2u\x1b[97;1:2u\x1b[100;1:2u",
       "\x1b[115u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(4, 40);
    std::unique_ptr<Console> con = term.start(term.setup(c.keys));
    con->clear(Layout::kFixed);
    for (const char* line : {"第一行", "第二行", "第三行", "第四行", "第五行"}) {
      con->write(line);
      con->end_line();
    }
    con->flush();
    // "×" is put in two columns of its own.
    ASSERT_TRUE(term.shows("窗口太小,请调整到至少 6\x1b[2X×\x1b[26G5"));
    EXPECT_EQ(term.passed().find("第一行"), std::string::npos);
    auto waited = beside(term, [&] { con->wait_key(); });
    for (const std::string& keys : c.under) {
      term.type(keys);
      EXPECT_TRUE(waited.still_going_after(60));  // pressed under the notice
    }
    term.resize(6, 40);
    ASSERT_TRUE(term.shows("\x1b[2J"));
    ASSERT_TRUE(term.shows("第五行"));
    if (!c.after.empty()) {
      term.type(c.after);
      EXPECT_TRUE(waited.still_going_after(100));
    }
    term.type(c.s);
    ASSERT_TRUE(waited.ends());
    EXPECT_TRUE(con->key_down('S'));
    for (int key : {int{'D'}, int{'W'}, int{'A'}, int{'Z'}, vk::kCtrl})
      EXPECT_FALSE(con->key_down(key)) << key;
    if (c.keys != TerminalSetup::Keys::kKitty) continue;
    term.type("\x1b[100;1:3u\x1b[97;1:3u\x1b[115;1:3u");
    auto ended = beside(term, [&] { con.reset(); });
    ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
    term.type("\x1b[?62;c");
    EXPECT_TRUE(ended.ends());
  }
}

// The terminal's answer to where the cursor stands after "·" decides the
// columns of every glyph of its kind: the title has no gap, and the notice's
// "×" and the size it asks for follow.
TEST(ScreenPty, GlyphsOfAmbiguousWidthTakeTheColumnsTheTerminalDrawsThemIn) {
  struct Case {
    const char* name;
    bool gbk;
    const char* answer;
    const char* probe;  // what the start-up queries ask before the last
    const char* title;
    const char* size;
  };
  const Case cases[] = {
      {"one column", false, "\x1b[2;2R\x1b[?62;c", "\x1b[2H·\x1b[6n\x1b[c", "新·啾啾迷阵记",
       "至少 13×5"},
      // Two columns: erased first, as some terminals leave old pixels in
      // the second.
      {"two columns", false, "\x1b[2;3R\x1b[?62;c", "\x1b[2H·\x1b[6n\x1b[c", "新\x1b[2X·啾啾迷阵记",
       "至少 14\x1b[2X×5"},
      // No report: two columns, each such glyph in two erased ones.
      {"no report", false, "\x1b[?62;c", "\x1b[2H·\x1b[6n\x1b[c", "新\x1b[2X·\x1b[5G啾啾迷阵记",
       "至少 14\x1b[2X×\x1b[27G5"},
      // In GBK the same question, in GBK: a terminal behind luit draws the
      // glyph in one column, a GBK console in two.
      {"GBK, one column", true, "\x1b[2;2R\x1b[?62;c", "\x1b[2H\xA1\xA4\x1b[6n\x1b[c",
       "\xD0\xC2\xA1\xA4\xE0\xB1\xE0\xB1\xC3\xD4\xD5\xF3\xBC\xC7",
       "\xD6\xC1\xC9\xD9 13\xA1\xC1"
       "5"},
      {"GBK, two columns", true, "\x1b[2;3R\x1b[?62;c", "\x1b[2H\xA1\xA4\x1b[6n\x1b[c",
       "\xD0\xC2\x1b[2X\xA1\xA4\xE0\xB1\xE0\xB1\xC3\xD4\xD5\xF3\xBC\xC7",
       "\xD6\xC1\xC9\xD9 14\x1b[2X\xA1\xC1"
       "5"},
      {"GBK, no report", true, "\x1b[?62;c", "\x1b[2H\xA1\xA4\x1b[6n\x1b[c",
       "\xD0\xC2\x1b[2X\xA1\xA4\x1b[5G\xE0\xB1\xE0\xB1\xC3\xD4\xD5\xF3\xBC\xC7",
       "\xD6\xC1\xC9\xD9 14\x1b[2X\xA1\xC1\x1b[27G5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term(4, 40);
    TerminalSetup setup = term.setup();
    setup.gbk = c.gbk;
    std::unique_ptr<Console> con = term.start(setup, c.answer);
    EXPECT_TRUE(term.passed().ends_with(c.probe));
    con->write("新·啾啾迷阵记");
    con->end_line();
    con->flush();
    ASSERT_TRUE(term.shows(c.title)) << term.rest();
    con->clear(Layout::kFixed);
    for (const char* line : {"新·啾啾迷阵记", "b", "c", "d", "e"}) {
      con->write(line);
      con->end_line();
    }
    con->flush();
    ASSERT_TRUE(term.shows(c.size));
  }
}

// The game echoes the line itself: once ended, it stays where it was typed,
// and the game's next text follows it on the next row, the line not sent
// again.
TEST(ScreenPty, ATypedLineStaysWhereItWasTypedAndTextFollowsIt) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->write("请输入读档码");
  con->end_line();
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows("\x1b[?25h"));
  ASSERT_TRUE(term.shows("请输入读档码"));
  term.type("Q000\r");
  ASSERT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  con->write("是否允许游戏访问您的网络?(0否/1是)");
  con->flush();
  ASSERT_TRUE(term.shows("(0否/1是)"));
  std::string after_line = term.passed().substr(term.passed().rfind("\x1b[?25l"));
  EXPECT_EQ(after_line, "\x1b[?25l是否允许游戏访问您的网络?(0否/1是)");
}

// A line typed on the last row of a full window: its line end scrolls the
// window as the console's would, and the game's next text shows under it.
TEST(ScreenPty, ALineTypedOnTheLastRowScrollsTheWindow) {
  PtyTerminal term(3, 40);
  std::unique_ptr<Console> con = term.start(term.setup());
  for (const char* line : {"第一行", "第二行", "请输入读档码"}) {
    con->write(line);
    con->end_line();
  }
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows("请输入读档码"));
  term.type("Q000\r");
  ASSERT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  con->write("是否");
  con->flush();
  // The text on the row the cursor stands on, then the window from its top:
  // the prompt and the line, each a row up.
  EXPECT_TRUE(term.shows("\r是否\x1b[H请输入读档码\r\nQ000\x1b[K")) << term.rest();
}

TEST(ScreenPty, WithReleasesReportedAWaitEndsWithThePress) {
  PtyTerminal term;
  TerminalSetup setup = term.setup(TerminalSetup::Keys::kKitty);
  setup.settle_ms = 60'000;  // were it waited out, the wait would not end in time
  std::unique_ptr<Console> con = term.start(setup);
  auto waited = beside(term, [&] { con->wait_key(); });
  term.type("\x1b[100u");  // D goes down, and stays down
  EXPECT_TRUE(waited.ends());
  EXPECT_TRUE(con->key_down('D'));
  term.type("\x1b[100;1:3u");
  // Leaving, the backend pops the kitty flags and asks for the answer that
  // follows whatever was on its way.
  auto ended = beside(term, [&] { con.reset(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type("\x1b[?62;c");
  EXPECT_TRUE(ended.ends());
}

TEST(ScreenPty, WithoutReleasesTheSettleWindowCanBeNone) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.settle_ms = 0;
  std::unique_ptr<Console> con = term.start(setup);
  auto first = beside(term, [&] { con->wait_key(); });
  term.type("d");
  EXPECT_TRUE(first.ends());
  EXPECT_TRUE(con->key_down('D'));
  // The press ended that wait only: the next one waits for a key of its own.
  auto second = beside(term, [&] { con->wait_key(); });
  EXPECT_TRUE(second.still_going_after(50));
  term.type("s");
  EXPECT_TRUE(second.ends());
  EXPECT_TRUE(con->key_down('S'));
  EXPECT_FALSE(con->key_down('D'));
}

}  // namespace
}  // namespace vqz
