// The whole state of a running game: a handful of process-wide variables
// that every screen reads and writes directly. Only coin, cs[1], ac and shop
// outlive the process, through the save code (savecode.h); the settings, ly
// and news start from their initial values in every run.
#pragma once

namespace vqz {

// Coin balance; a multiple of 10 in play. Set by the login, raised by
// get_coin on level wins, lowered by 60 for the energy gun in the shop.
extern int coin;

// cs[1]: chapter-1 levels cleared, 0..7; level cs[1] + 1 is in progress.
// cs[0] and cs[2] are never read. Set by the login and by a level's first win.
extern int cs[3];

// Achievement flags, each 0 or 1: ac[0] achievement 1 (level 4), ac[1]
// achievement 2 (only ever from a save code), ac[2] achievement 3 (level 5).
extern int ac[3];

// Shop flags, each 0 or 1: shop[0] the energy gun bought, shop[1] the
// energy shield owned (the shop cannot sell it; only a save code sets it).
extern int shop[2];

// The answer to the login's network question: 1 allows the version probe.
extern int ly;

// 1 once a version probe has found a newer version; never lowered.
extern int news;

// Settings, elements 1..3: c[1] difficulty (1 easy, 2 normal, 3 hard),
// c[2] stories off (0 = shown), c[3] level select names all levels.
extern int c[4];

// Difficulty values of c[1].
inline constexpr int kEasy = 1;
inline constexpr int kNormal = 2;
inline constexpr int kHard = 3;

// Every variable back to its value at program start, and the random
// generator back to seed 0 with no queued draws. Used by tests.
void reset_state();

}  // namespace vqz
