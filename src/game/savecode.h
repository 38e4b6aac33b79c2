// The save code: four characters that carry a game from one run to the next.
//
//   1  coins in tens       C_O_I_N[coin / 10]
//   2  levels cleared      CN1[cs[1]]: "0", "a".."g"
//   3  achievement flags   ac_SET[bit 0 ac[0], bit 1 ac[1], bit 2 ac[2]]
//   4  shop flags          shop_SET[bit 0 shop[0], bit 1 shop[1]]
//
// The game saves the code of the current state (World::save puts it in
// ./file/userdata.txt); the player types it in at the next login.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_buffer.h"

namespace vqz {

// Index i stands for 10 × i coins; the first one is the fresh game's.
inline constexpr std::string_view C_O_I_N = "Q7x#K2m@R9p!T4w$V1z%Y6n&H3";
inline constexpr std::string_view CN1 = "0abcdefg";
inline constexpr std::string_view ac_SET = "0123456789ABCDEF";
inline constexpr std::string_view shop_SET = "0123456789";

// A control character typed inside a code reads as one character that no
// alphabet holds, so that those after it keep their places.
static_assert(C_O_I_N.find(kControlStandIn) == std::string_view::npos &&
              CN1.find(kControlStandIn) == std::string_view::npos &&
              ac_SET.find(kControlStandIn) == std::string_view::npos);

// The save file, relative to the working directory.
inline constexpr const char* kSaveDir = "./file";
inline constexpr const char* kSavePath = "./file/userdata.txt";

// The code of a fresh game: no coins, no level cleared, nothing unlocked.
std::string fresh_code();

// The save code of a state. A balance past what the coin character can
// carry (260 and more) saves as its last character, 250 coins; progress
// outside 0..7 saves as the nearest of them.
std::string out(int coins, int progress, std::span<const int, 3> achievements,
                std::span<const int, 2> shop_flags);

// The achievement and shop characters; a flag counts only when it is 1.
char ac_change(std::span<const int, 3> flags);
char shop_change(std::span<const int, 2> flags);

// Coins that the code's first character stands for; 0 for a character
// outside the alphabet (or an empty code).
int in_coin(std::string_view code);

// Levels cleared that a progress character (position 2) stands for; -1 for
// a character outside CN1.
int in_progress_char(char ch);

// Decodes a flag character (positions 3 and 4) into `target`, bit i into
// flag i. A character outside ac_SET shows the red error line, waits a
// second and clears every flag of the target.
void char_change(char ch, std::span<int> target, Console& con);

// Announces and adds a coin award: a blank line, then "恭喜获得:[金币]x"
// and the amount in yellow. Leaves the colour at yellow.
void get_coin(Console& con, int amount);

}  // namespace vqz
