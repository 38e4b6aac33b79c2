// The key scripts the tests write keys in: which keys are down at which
// wait, for press, the level fixture's turns, hold and tap alike.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "console/scripted/console_scripted.h"

namespace vqz {
namespace {

TEST(KeyScript, EachWaitAndItsKeys) {
  struct Row {
    const char* script;
    std::vector<KeySet> waits;
  };
  const Row rows[] = {
      {"SSD", {{'S'}, {'S'}, {'D'}}},
      {"sd", {{'S'}, {'D'}}},
      {"[DS]", {{'D', 'S'}}},
      {"S[DS]A", {{'S'}, {'D', 'S'}, {'A'}}},
      {"^Z", {{vk::kCtrl, 'Z'}}},
      {"^ZD", {{vk::kCtrl, 'Z'}, {'D'}}},
      {"[^ZD]", {{vk::kCtrl, 'Z', 'D'}}},
      {"[09^EZ1S]", {{'0', '9', vk::kCtrl, 'E', 'Z', '1', 'S'}}},
      {"^", {{vk::kCtrl}}},
      {"[^]", {{vk::kCtrl}}},
      {"[]", {{}}},
      {"[]X", {{}, {'X'}}},
      {". ", {{' '}, {' '}}},
      {"\r", {{vk::kReturn}}},
      {"A1", {{'A'}, {'1'}}},
      {"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    std::vector<KeySet> waits;
    for (const std::string& wait : script_waits(row.script)) waits.push_back(keys_of(wait));
    EXPECT_EQ(waits, row.waits);
  }
}

TEST(KeyScript, WhatIsNoScriptIsTheTestsFault) {
  ScriptedConsole con;
  EXPECT_THROW(con.press({"S[DS"}), std::invalid_argument);
  EXPECT_THROW(con.press({""}), std::invalid_argument);        // a wait with no key is []
  EXPECT_THROW(con.hold("DS", 0, 10), std::invalid_argument);  // two sets: [DS] is one
  EXPECT_THROW(con.tap("XY", 0), std::invalid_argument);
  EXPECT_EQ(con.waits_left(), 0);
  con.press({"S[DS]", "[]"}).hold("[DS]", 0, 10).tap("^Z", 5);
  EXPECT_EQ(con.waits_left(), 3);
}

}  // namespace
}  // namespace vqz
