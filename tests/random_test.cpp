// The game's random generator: a fixed seed replays a game, tests queue the
// draws they need.
#include "game/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "support.h"

namespace vqz {
namespace {

std::vector<int> draws(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(draw_random());
  return out;
}

TEST(Random, SameSeedSameDrawsInRange) {
  seed_random(42);
  std::vector<int> first = draws(50);
  seed_random(42);
  EXPECT_EQ(draws(50), first);
  seed_random(43);
  EXPECT_NE(draws(50), first);
  for (int d : first) {
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 32767);
  }
}

TEST(Random, QueuedDrawsComeFirstThenTheGenerator) {
  seed_random(7);
  std::vector<int> plain = draws(2);
  seed_random(7);
  queue_draws({3, 5});
  EXPECT_EQ(draws(4), (std::vector<int>{3, 5, plain[0], plain[1]}));
}

TEST(Random, SeedFromTheEnvironmentWhenItIsANumber) {
  struct Case {
    const char* value;
    bool used;
  };
  for (Case row : {Case{"12345", true}, Case{"0", true}, Case{"12x", false}, Case{"", false},
                   Case{"-1", false}}) {
    testing::set_env("VQZ_SEED", row.value);
    if (row.used) {
      EXPECT_EQ(start_seed(), static_cast<std::uint32_t>(std::stoul(row.value))) << row.value;
    } else {
      EXPECT_NE(start_seed(), 12u) << row.value;  // the time, not a part of the text
    }
  }
  testing::set_env("VQZ_SEED", nullptr);
}

}  // namespace
}  // namespace vqz
