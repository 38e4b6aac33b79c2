#include "support.h"

namespace vqz {
namespace {

// Words and numbers are read off the typed lines the way a C++ stream reads
// them: what follows on the line stays for the next read.
TEST(ConsoleInput, WordsAndNumbers) {
  struct Step {
    char kind;  // 'w' word, 'i' int
    std::optional<std::string> word;
    std::optional<int> number;
  };
  struct Case {
    std::string typed;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Q000 1", {{'w', "Q000", {}}, {'i', {}, 1}}},
      {"\n  \n  Q000  \n\n 1  ", {{'w', "Q000", {}}, {'i', {}, 1}}},
      {"12ab cd", {{'i', {}, 12}, {'w', "ab", {}}, {'w', "cd", {}}}},
      {"-7 +8", {{'i', {}, -7}, {'i', {}, 8}}},
      // No number: reads as 0, and the word is gone, so the next read is not stuck.
      {"yes\nQ000", {{'i', {}, 0}, {'w', "Q000", {}}}},
      {"- 5", {{'i', {}, 0}, {'i', {}, 5}}},
      {"99999999999 3", {{'i', {}, 0}, {'i', {}, 3}}},
      {"-2147483648", {{'i', {}, -2147483648}}},
      {"Q000", {{'w', "Q000", {}}, {'i', {}, std::nullopt}, {'w', std::nullopt, {}}}},
      {"", {{'w', std::nullopt, {}}}},
  };
  for (const Case& c : cases) {
    ScriptedConsole con;
    con.type(c.typed);
    for (const Step& step : c.steps) {
      if (step.kind == 'w') {
        EXPECT_EQ(con.read_word(), step.word) << c.typed;
      } else {
        EXPECT_EQ(con.read_int(), step.number) << c.typed;
      }
    }
  }
}

// drop_line forgets only the rest of the line the last read took from; the
// lines typed after it stay.
TEST(ConsoleInput, DropLineForgetsTheRestOfItsLineOnly) {
  ScriptedConsole con;
  con.type("12 ab\ncd\n34\nef gh");
  EXPECT_EQ(con.read_int(), 12);
  con.drop_line();
  EXPECT_EQ(con.read_word(), "cd");  // the whole line was taken: the next one stays
  con.drop_line();
  EXPECT_EQ(con.read_int(), 34);
  con.drop_line();
  con.drop_line();  // nothing pending: no line is read or lost
  EXPECT_EQ(con.read_word(), "ef");
  EXPECT_EQ(con.read_word(), "gh");
}

}  // namespace
}  // namespace vqz
