/*
 * Draws come from a queue of preset values while it lasts, then from one Mersenne Twister; seeding
 * restarts the twister and empties the queue.
 */
#include "game/random.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <random>
#include <string_view>

namespace vqz {

namespace {

std::mt19937 generator;
std::deque<int> queued;

}  // namespace

std::uint32_t start_seed() {
  if (const char* text = std::getenv("VQZ_SEED")) {
    std::string_view digits(text);
    std::uint32_t seed = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    // The whole text must parse: "12x", "-1" and "4294967296" all fall through to the clock.
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty())
      return seed;
  }
  return static_cast<std::uint32_t>(std::time(nullptr));
}

void seed_random(std::uint32_t seed) {
  generator.seed(seed);
  queued.clear();
}

int draw_random() {
  if (!queued.empty()) {
    int draw = queued.front();
    queued.pop_front();
    return draw;
  }
  // 32768 divides 2^32, so the remainder favours no value.
  return static_cast<int>(generator() % 32768);
}

void queue_draws(std::initializer_list<int> draws) { queued.insert(queued.end(), draws); }

}  // namespace vqz
