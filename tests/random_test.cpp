// The game's random generator: a fixed seed replays a game, tests queue the
// draws they need.
#include "game/random.h"

#include <gtest/gtest.h>

#include <ctime>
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

// A decimal number that fits is the seed; anything else is refused, and the
// seed is the time in seconds, as without the variable.
TEST(Random, SeedFromTheEnvironmentWhenItIsANumber) {
  struct Case {
    const char* value;
    bool used;
    std::uint32_t seed;
  };
  for (Case row : {Case{"12345", true, 12345}, Case{"0", true, 0},
                   Case{"4294967295", true, 4294967295u}, Case{"12x", false, 0}, Case{"", false, 0},
                   Case{"-1", false, 0}, Case{"4294967296", false, 0}}) {
    testing::set_env("VQZ_SEED", row.value);
    auto before = static_cast<std::uint32_t>(std::time(nullptr));
    std::uint32_t seed = start_seed();
    auto after = static_cast<std::uint32_t>(std::time(nullptr));
    if (row.used) {
      EXPECT_EQ(seed, row.seed) << row.value;
    } else {
      EXPECT_GE(seed, before) << row.value;
      EXPECT_LE(seed, after) << row.value;
    }
  }
  testing::set_env("VQZ_SEED", nullptr);
}

}  // namespace
}  // namespace vqz
