// Ways through the levels that more than one test walks: a level's own
// tests, the frame's, and the tests that play a whole game (a recording, a
// save that cannot be written). One key a turn, as turns() in
// level_fixture.h reads them; (row, col) are cells of the level's map.
#pragma once

#include <string_view>

namespace vqz::routes {

namespace level1 {
constexpr std::string_view kToDoor = "SSSDDDDDSDDSSAAASAAAA";        // start to (8, 1)
constexpr std::string_view kDoorToKey = "DDDDWDDDWWWWWW";            // (8, 1) to (1, 8)
constexpr std::string_view kKeyToSecond = "SSSSSSAAAWAAAA";          // (1, 8) to (6, 1)
constexpr std::string_view kSecondToDoor = "DDDDSSAAAA";             // (6, 1) to (8, 1)
constexpr std::string_view kSecondToThird = "DDDDSDDDWWWWWWAAAAAA";  // (6, 1) to (1, 2)
// Thrown back from the door without the key (normal and hard), straight
// back to it: the kick. (7, 5) to (8, 1).
constexpr std::string_view kKick = "SAAAA";
}  // namespace level1

namespace level3 {
// Easy: start to the candy, the candy to the stone around the poisoned one.
constexpr std::string_view kToCandy = "SS";
constexpr std::string_view kCandyToStone = "SDDSSDSDDSSAAAASA";
}  // namespace level3

namespace level5 {
constexpr std::string_view kToFlashlight = "SSSSSSS";  // down column 1, through the false wall
constexpr std::string_view kFlashlightToKey = "WWDDWWDWDDDWWDDD";  // (8, 1) to (1, 10)
constexpr std::string_view kKeyToDoor =  // (1, 10) round to (3, 28) and up
    "AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW";
}  // namespace level5

}  // namespace vqz::routes
