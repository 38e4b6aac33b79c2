// The game's one pseudo-random generator. Seeded once when the game starts;
// level 3 draws from it. One generator on every platform, so a seed gives the
// same game on Linux, macOS and Windows.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace vqz {

// The seed of this run: VQZ_SEED from the environment when it is a decimal
// number (for a game that can be replayed), else the time in seconds.
std::uint32_t start_seed();

// Starts the generator afresh from `seed`. Called by run_game.
void seed_random(std::uint32_t seed);

// The next draw: 0 to 32767, as rand() gives on every platform.
int draw_random();

// Tests: the coming draws are `draws`, in order; the generator follows them.
// reset_state forgets them.
void queue_draws(std::initializer_list<int> draws);

}  // namespace vqz
