#include "screens/settings.h"

#include "game/savecode.h"
#include "shell/login.h"
#include "support.h"
#include "ui/ops.h"

namespace vqz {
namespace {

using Settings = testing::GameTest;

constexpr const char* kFirstHeading = "控制台(第1页)";
constexpr const char* kSecondHeading = "控制台(第2页)";
// Compared whole with an entry of notices(), so the bar between the two parts must match too.
constexpr const char* kComingSoon = "敬请期待|该功能暂未实现,敬请期待!";

// Runs the console with one key set per page drawing; true if it returned by
// itself, false if it was still waiting when the keys ran out.
bool run(ScriptedConsole& con, std::initializer_list<std::string_view> keys) {
  con.press(keys);
  ScriptedWorld world;
  try {
    ctrl(con, con.window(), world, read);
  } catch (const ScriptEnd&) {
    return false;
  }
  return true;
}

TEST_F(Settings, FirstPageMarksTheChosenDifficultyInItsColours) {
  ASSERT_FALSE(run(con, {}));
  EXPECT_EQ(con.screens().size(), 2u);  // the console clears the screen itself
  EXPECT_EQ(con.screen(),
            "控制台(第1页)\n"
            "1.简单模式\n"
            "2.普通模式(已选择)\n"
            "3.困难模式\n"
            "4.噩梦模式(未开发)\n"
            "按下对应数字调整难度\n\n"
            "温馨提示:如果想重新输入存档码,请按下字符T\n\n"
            "D->下一页\n单击B返回首页\n");
  std::vector<ScriptedConsole::Span> spans = con.screen_spans();
  // Spans break where the colour changes, so the newline before options 2 to 4 belongs to the
  // colour of the option after it. Moving a colour change across a newline fails this comparison
  // even though the text stays the same.
  std::vector<ScriptedConsole::Span> expected = {
      {kGrey, "控制台(第1页)\n"},
      {kBrightGreen, "1.简单模式"},
      {kBrightYellow, "\n2.普通模式(已选择)"},
      {kBrightRed, "\n3.困难模式"},
      {kMagenta, "\n4.噩梦模式(未开发)\n"},
      {kGrey, "按下对应数字调整难度\n\n"},
      {kBrightMagenta, "温馨提示:如果想重新输入存档码,请按下字符T\n\n"},
      {kBrightBlue, "D->下一页\n单击B返回首页\n"},
  };
  EXPECT_EQ(spans, expected);
  EXPECT_EQ(con.color(), kPlain);
}

TEST_F(Settings, FirstPageKeysActInPollOrder) {
  struct Case {
    const char* keys;
    int difficulty;    // c[1] afterwards
    bool second_page;  // the next drawing is page 2
    bool left;         // the console returned
    bool notice;       // the coming-soon box was shown
  };
  const Case cases[] = {
      {"1", kEasy, false, false, false},     {"2", kNormal, false, false, false},
      {"3", kHard, false, false, false},     {"[1D]", kEasy, false, false, false},
      {"[3B]", kHard, false, false, false},  {"[DB]", kNormal, true, false, false},
      {"D", kNormal, true, false, false},    {"B", kNormal, false, true, false},
      {"[BT]", kNormal, false, true, false}, {"A", kNormal, false, false, true},
      {"4", kNormal, false, false, true},    {"\r", kNormal, false, false, true},
      {"^Z", kNormal, false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    reset_state();
    c[1] = kNormal;
    ScriptedConsole con;
    bool left = run(con, {k.keys});
    EXPECT_EQ(left, k.left);
    EXPECT_EQ(c[1], k.difficulty);
    EXPECT_EQ(con.notices().size(), k.notice ? 1u : 0u);
    if (k.notice) {
      EXPECT_EQ(con.notices()[0], kComingSoon);
    }
    if (!k.left) {
      EXPECT_TRUE(con.screen().starts_with(k.second_page ? kSecondHeading : kFirstHeading));
      EXPECT_EQ(con.screens().size(), 3u);
    }
  }
}

TEST_F(Settings, ChosenDifficultyIsMarkedOnTheNextDrawing) {
  struct Case {
    int start;
    char key;
    int chosen;
    const char* marked;
  };
  // Each key starts from another difficulty, so the mark must move.
  for (Case row : {Case{kHard, '1', kEasy, "1.简单模式(已选择)"},
                   Case{kEasy, '2', kNormal, "2.普通模式(已选择)"},
                   Case{kNormal, '3', kHard, "3.困难模式(已选择)"}}) {
    SCOPED_TRACE(row.marked);
    reset_state();
    c[1] = row.start;
    ScriptedConsole con;
    run(con, {std::string(1, row.key)});
    EXPECT_EQ(c[1], row.chosen);
    std::string page = con.screen();
    EXPECT_TRUE(page.find(row.marked) != std::string::npos) << page;
    // The first and last place of the mark are the same only if it occurs once; the check above
    // rules out its being absent.
    EXPECT_EQ(page.find("(已选择)"), page.rfind("(已选择)")) << "one mark only";
  }
}

// The two switches read in opposite senses: 1 in c[2] hides the story, while 1 in c[3] shows all
// levels. The second half checks the wording for 0 in both.
TEST_F(Settings, SecondPageShowsTheStoryAndLevelNameSettings) {
  c[2] = 1;
  c[3] = 1;
  ASSERT_FALSE(run(con, {"D"}));
  EXPECT_EQ(con.screen(),
            "控制台(第2页)\n"
            "游戏剧情设置:剧情显示调节(0/1)\n"
            "目前状态:不显示剧情\n"
            "游戏设置:关卡名显示调节(y/n)\n"
            "目前状态:显示所有关卡\n\n"
            "A<-上一页\n单击B返回首页\n");
  EXPECT_EQ(con.color_of("控制台(第2页)"), kGrey);
  EXPECT_EQ(con.color_of("游戏剧情设置"), kBrightGreen);
  EXPECT_EQ(con.color_of("目前状态:不显示剧情"), kBrightRed);
  EXPECT_EQ(con.color_of("游戏设置"), kBrightGreen);
  EXPECT_EQ(con.color_of("目前状态:显示所有关卡"), kBrightRed);
  EXPECT_EQ(con.color_of("A<-上一页"), kBrightBlue);
  EXPECT_EQ(con.color(), kPlain);

  ScriptedConsole fresh;
  reset_state();
  run(fresh, {"D"});
  EXPECT_NE(fresh.screen().find("目前状态:显示剧情\n"), std::string::npos);
  EXPECT_NE(fresh.screen().find("目前状态:只显示已通过的关卡\n"), std::string::npos);
}

TEST_F(Settings, SecondPageKeysActInPollOrder) {
  struct Case {
    const char* keys;
    int start_story, start_names;  // c[2], c[3] before
    int story, names;              // c[2], c[3] after
    const char* next;              // heading drawn next, or nullptr if the console left
  };
  const Case cases[] = {
      {"0", 1, 0, 0, 0, kSecondHeading},    {"1", 0, 0, 1, 0, kSecondHeading},
      {"Y", 0, 0, 0, 1, kSecondHeading},    {"N", 0, 1, 0, 0, kSecondHeading},
      {"[01]", 1, 0, 0, 0, kSecondHeading}, {"[1Y]", 0, 0, 1, 0, kSecondHeading},
      {"[YN]", 0, 0, 0, 1, kSecondHeading}, {"[NA]", 0, 1, 0, 0, kSecondHeading},
      {"A", 0, 0, 0, 0, kFirstHeading},     {"[AB]", 0, 0, 0, 0, kFirstHeading},
      {"B", 1, 1, 1, 1, nullptr},           {"2", 0, 0, 0, 0, kSecondHeading},
      {"D", 0, 0, 0, 0, kSecondHeading},    {"T", 0, 0, 0, 0, kSecondHeading},
      {"\r", 0, 0, 0, 0, kSecondHeading},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    reset_state();
    c[2] = k.start_story;
    c[3] = k.start_names;
    ScriptedConsole con;
    bool left = run(con, {"D", k.keys});
    EXPECT_EQ(c[1], kNormal);  // key 1 here is the story switch, not the difficulty
    EXPECT_EQ(c[2], k.story);
    EXPECT_EQ(c[3], k.names);
    EXPECT_TRUE(con.notices().empty());  // page 2 has no coming-soon box
    if (k.next) {
      EXPECT_FALSE(left);
      EXPECT_TRUE(con.screen().starts_with(k.next)) << con.screen();
    } else {
      EXPECT_TRUE(left);
    }
  }
}

TEST_F(Settings, ComingSoonBoxThenPageOneAgain) {
  ASSERT_FALSE(run(con, {"A", "4"}));
  EXPECT_EQ(con.notices(), (std::vector<std::string>{kComingSoon, kComingSoon}));
  // Each box is followed by a new drawing: the starting screen plus three drawings of page one.
  EXPECT_EQ(con.screens().size(), 4u);
  EXPECT_TRUE(con.screen().starts_with(kFirstHeading));
}

// There is no reset between the two calls, so a page number kept from the first, which was left
// from page two, would show here.
TEST_F(Settings, EveryOpeningStartsOnPageOne) {
  ASSERT_TRUE(run(con, {"D", "B"}));
  ScriptedConsole again;
  ASSERT_FALSE(run(again, {}));
  EXPECT_TRUE(again.screen().starts_with(kFirstHeading));
}

// The same digits mean different things by page: 3 sets the difficulty on page one, then 1 on page
// two sets c[2] and must leave c[1] at kHard.
TEST_F(Settings, SettingsStayWhenTheConsoleIsLeft) {
  ASSERT_TRUE(run(con, {"3", "D", "1", "Y", "A", "B"}));
  EXPECT_EQ(c[1], kHard);
  EXPECT_EQ(c[2], 1);
  EXPECT_EQ(c[3], 1);
}

TEST_F(Settings, KeyTRunsTheLoginAndGoesBackToTheMenu) {
  // 60 coins, two levels cleared, achievements 1 and 3, the gun.
  std::string code = {C_O_I_N[6], CN1[2], ac_SET[5], shop_SET[1]};
  con.type(code + "\n0");
  ASSERT_TRUE(run(con, {"T", "X"}));
  // The X set is there to be left over: another drawing of the page would have used it up.
  EXPECT_EQ(con.waits_left(), 1);  // straight back, no further drawing
  EXPECT_EQ(coin, 60);
  EXPECT_EQ(cs[1], 2);
  // Each flag is 0 or 1, so a sum of 2 needs both.
  EXPECT_EQ(ac[0] + ac[2], 2);
  EXPECT_EQ(shop[0], 1);
  EXPECT_EQ(ly, 0);
  EXPECT_NE(con.transcript().find("请输入读档码"), std::string::npos);
}

TEST_F(Settings, KeyTWithARejectedCodeEndsTheProgram) {
  coin = 30;
  con.type("Qz00\n0");
  con.press({"T"});
  try {
    ctrl(con, con.window(), world, read);
    ADD_FAILURE() << "the console returned";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_NE(con.transcript().find("读入存档码错误,代码:0x01"), std::string::npos);
}

}  // namespace
}  // namespace vqz
