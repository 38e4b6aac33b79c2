/*
 * Runs the small console helpers against a scripted console and checks what each leaves there:
 * coloured spans, sleep lengths, key polls and notices. Each case builds its own console, so no
 * keys or colour carry over.
 */
#include "ui/ops.h"

#include "support.h"

namespace vqz {
namespace {

TEST(Ops, LogoWritesEachGlyphInItsColourAndEndsPlain) {
  ScriptedConsole con;
  // Starts from a colour the logo never uses, so the plain colour at the end must have been set by
  // the logo itself.
  con.set_color(kBrightRed);
  logo(con);
  const std::vector<ScriptedConsole::Span> expected = {
      {kBrightYellow, "新"}, {kPlain, "·"}, {kRed, "啾"},       {kYellow, "啾"},
      {kGreen, "迷"},        {kBlue, "阵"}, {kMagenta, "记\n"},
  };
  EXPECT_EQ(con.screen_spans(), expected);
  EXPECT_EQ(con.color(), kPlain);
}

TEST(Ops, WaitTruncatesToWholeMilliseconds) {
  ScriptedConsole con;
  // 0.0305 s is 30.5 ms and must sleep 30, not 31.
  for (double seconds : {0.03, 1.0, 2.0, 0.0305}) wait(con, seconds);
  EXPECT_EQ(con.sleeps(), (std::vector<std::int64_t>{30, 1000, 2000, 30}));
}

TEST(Ops, ChordsNeedCtrlAndTheirLetter) {
  struct Case {
    const char* keys;
    bool e, z, w, a, s, d;
  };
  // The first two rows hold half a chord each, and neither half may count alone.
  const Case cases[] = {
      {"Z", false, false, false, false, false, false},
      {"^", false, false, false, false, false, false},
      {"^Z", false, true, false, false, false, false},
      {"^E", true, false, false, false, false, false},
      {"[^WASD]", false, false, true, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    ScriptedConsole con;
    con.press({k.keys});
    pause(con);
    EXPECT_EQ(Ctrl_E(con), k.e);
    EXPECT_EQ(exit(con), k.z);
    EXPECT_EQ(GUN_W(con), k.w);
    EXPECT_EQ(GUN_A(con), k.a);
    EXPECT_EQ(GUN_S(con), k.s);
    EXPECT_EQ(GUN_D(con), k.d);
  }
  // A chord does not hide its letter from a plain poll.
  ScriptedConsole con;
  con.press({"^Z"});
  pause(con);
  EXPECT_TRUE(exit(con));
  EXPECT_TRUE(con.key_down('Z'));
}

TEST(Ops, ComingSoonNotice) {
  ScriptedConsole con;
  qd(con.window());
  // Comparing the whole list also fails on a second notice.
  EXPECT_EQ(con.notices(), std::vector<std::string>{"敬请期待|该功能暂未实现,敬请期待!"});
}

}  // namespace
}  // namespace vqz
