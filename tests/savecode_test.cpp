#include "game/savecode.h"

#include <array>
#include <memory>

#include "game/world.h"
#include "shell/login.h"
#include "support.h"

namespace vqz {
namespace {

using testing::GameTest;

// The coin characters in their order, the one at index i standing for 10 × i
// coins: written out here, so that a change to the game's table shows.
constexpr std::string_view kCoinAlphabet = "Q7x#K2m@R9p!T4w$V1z%Y6n&H3";

struct EncodeCase {
  int coins, progress;
  std::array<int, 3> ac;
  std::array<int, 2> shop;
  std::string code;
};

TEST(SaveCode, Encodes) {
  const EncodeCase cases[] = {
      {0, 0, {0, 0, 0}, {0, 0}, "Q000"},
      {9, 0, {0, 0, 0}, {0, 0}, "Q000"},
      {60, 3, {1, 0, 0}, {1, 0}, "mc11"},
      {240, 2, {0, 0, 0}, {0, 0}, "Hb00"},
      {250, 7, {1, 1, 1}, {1, 1}, "3g73"},
      {255, 7, {0, 1, 0}, {0, 1}, "3g22"},
      // More than the coin character can carry still saves as four characters.
      {260, 1, {0, 0, 1}, {0, 0}, "3a40"},
      {9990, 1, {0, 0, 0}, {0, 0}, "3a00"},
      // Only a flag of exactly 1 counts.
      {0, 0, {2, -1, 1}, {5, 1}, "Q042"},
      // Progress outside the chapter saves as its nearest end.
      {0, 8, {0, 0, 0}, {0, 0}, "Qg00"},
      {0, -1, {0, 0, 0}, {0, 0}, "Q000"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(out(c.coins, c.progress, c.ac, c.shop), c.code) << c.coins << " coins";
  }
}

TEST(SaveCode, ProgressCharacters) {
  const std::pair<char, int> cases[] = {{'0', 0},  {'a', 1},  {'b', 2},  {'f', 6},  {'g', 7},
                                        {'h', -1}, {'`', -1}, {'A', -1}, {'1', -1}, {'\0', -1}};
  for (auto [ch, progress] : cases) EXPECT_EQ(in_progress_char(ch), progress) << ch;
}

// Each character of the alphabet saves and reads back its own balance.
TEST(SaveCode, CoinCharacters) {
  const int no_achievements[3] = {}, no_items[2] = {};
  for (std::size_t i = 0; i < kCoinAlphabet.size(); ++i) {
    const std::string code = std::string(1, kCoinAlphabet[i]) + "000";
    const int coins = static_cast<int>(i) * 10;
    EXPECT_EQ(out(coins, 0, no_achievements, no_items), code);
    EXPECT_EQ(in_coin(code), coins) << code;
  }
  EXPECT_EQ(in_coin("~000"), 0);
  EXPECT_EQ(in_coin("q000"), 0);  // no case folding
  EXPECT_EQ(in_coin(""), 0);
}

class FlagDecoding : public GameTest {};

TEST_F(FlagDecoding, BitsOfTheCharacter) {
  struct Case {
    char ch;
    std::array<int, 3> ac;
    std::array<int, 2> shop;
  };
  const Case cases[] = {
      {'0', {0, 0, 0}, {0, 0}}, {'8', {0, 0, 0}, {0, 0}}, {'f', {1, 1, 1}, {1, 1}},
      {'F', {1, 1, 1}, {1, 1}}, {'A', {0, 1, 0}, {0, 1}}, {'2', {0, 1, 0}, {0, 1}},
      {'7', {1, 1, 1}, {1, 1}}, {'B', {1, 1, 0}, {1, 1}}, {'4', {0, 0, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    int achievements[3] = {9, 9, 9}, shop_flags[2] = {9, 9};
    char_change(c.ch, achievements, con);
    char_change(c.ch, shop_flags, con);
    EXPECT_EQ(std::to_array(achievements), c.ac) << c.ch;
    EXPECT_EQ(std::to_array(shop_flags), c.shop) << c.ch;
  }
  EXPECT_TRUE(con.sleeps().empty());
  EXPECT_EQ(con.transcript(), "");
}

TEST_F(FlagDecoding, InvalidCharacterClearsTheFlagsWithARedLine) {
  int achievements[3] = {1, 1, 1};
  char_change('g', achievements, con);
  EXPECT_EQ(std::to_array(achievements), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(con.transcript(), "读入数据错误,请检查你的输入\n");
  EXPECT_EQ(con.color_of("读入数据错误"), kBrightRed);
  EXPECT_EQ(con.sleeps(), std::vector<std::int64_t>{1000});
  EXPECT_EQ(con.color(), kPlain);
}

// The real world's save, in the test's own working folder.
class SaveFile : public GameTest {
 protected:
  std::unique_ptr<World> real_world_ = make_world();
};

TEST_F(SaveFile, HoldsExactlyTheLastCode) {
  // ./file does not exist yet: the first save must not be lost.
  EXPECT_TRUE(real_world_->save("Q000"));
  EXPECT_EQ(file_bytes(kSavePath), "Q000");
  EXPECT_TRUE(real_world_->save(out(60, 2, ac, shop)));
  EXPECT_EQ(file_bytes(kSavePath), "mb00");
  // No temporary file is left beside it.
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(kSaveDir))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SaveFile, AFileWhereTheDirectoryShouldBeIsNoCrash) {
  write_file("file", "not a directory");
  EXPECT_FALSE(real_world_->save("Q000"));
  EXPECT_EQ(file_bytes("file"), "not a directory");
}

TEST_F(SaveFile, CoinAwardIsAnnouncedInYellow) {
  coin = 20;
  get_coin(con, 10);
  EXPECT_EQ(coin, 30);
  EXPECT_EQ(con.transcript(), "\n恭喜获得:[金币]x10\n");
  EXPECT_EQ(con.color_of("恭喜获得"), kYellow);
  EXPECT_EQ(con.color(), kYellow);
}

}  // namespace
}  // namespace vqz
