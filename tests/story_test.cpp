#include "ui/story.h"

#include "support.h"

namespace vqz {
namespace {

TEST(Story, TypesTheTextWithLineBreaksAndPauses) {
  ScriptedConsole con;
  print("ab  中*c", con);
  EXPECT_EQ(con.transcript(), "ab\n\n中c\n");
  ASSERT_EQ(con.screen_spans().size(), 2u);
  EXPECT_EQ(con.screen_spans()[0].color, kBrightMagenta);
  EXPECT_EQ(con.screen_spans()[0].text, "ab\n\n中c");
  EXPECT_EQ(con.screen_spans()[1].color, kPlain);
  EXPECT_EQ(con.screen_spans()[1].text, "\n");
  // 30 ms a GBK byte: a, b, two blanks, the two bytes of 中, the pause, c.
  EXPECT_EQ(con.now_ms(), 30 * 4 + 60 + 2030 + 30);
  EXPECT_EQ(con.color(), kPlain);
}

TEST(Story, EmptyTextIsOneLineEnd) {
  ScriptedConsole con;
  print("", con);
  EXPECT_EQ(con.transcript(), "\n");
  EXPECT_EQ(con.now_ms(), 0);
  EXPECT_EQ(con.color(), kPlain);
}

TEST(Story, LongTextKeepsItsPace) {
  ScriptedConsole con;
  std::string text;
  for (int i = 0; i < 500; ++i) text += "迷阵x";
  print(text, con);
  EXPECT_EQ(con.now_ms(), 500 * 5 * 30);
}

TEST(Story, CtrlZCutsItShort) {
  struct Case {
    std::int64_t from, to;  // Ctrl+Z held
    std::string shown;
  };
  const Case cases[] = {
      {0, 90, "a"},         // held while the first byte is written
      {31, 121, "a中"},     // seen between the two bytes of 中: it is already whole
      {61, 151, "a中"},     // after 中's second byte
      {1000, 2200, "a中"},  // held through the pause: seen at its end
      {2121, 2211, "a中b"},
      // Let go before the pause ends: no poll sees it, the story plays on.
      {1000, 1090, "a中b\nc\n"},
  };
  for (const Case& c : cases) {
    ScriptedConsole con;
    con.hold("^Z", c.from, c.to).press({"X"});
    print("a中*b c", con);
    EXPECT_EQ(con.transcript(), c.shown) << c.from;
    EXPECT_EQ(con.color(), kPlain);
    // The Ctrl+Z that cut the story short does not also end the next wait.
    con.wait_key();
    EXPECT_TRUE(con.key_down('X')) << c.from;
    EXPECT_EQ(con.waits_left(), 0) << c.from;
  }
}

TEST(Story, ZOrCtrlAloneDoNotStopIt) {
  ScriptedConsole con;
  con.hold("Z", 0, 50).hold("^", 50, 100);
  print("abc", con);
  EXPECT_EQ(con.transcript(), "abc\n");
}

}  // namespace
}  // namespace vqz
