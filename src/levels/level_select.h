#pragma once

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// The levels of chapter 1. cs[1] counts those cleared: the chapter is passed
// at kChapterLevels.
inline constexpr int kChapterLevels = 7;

// The chapter-1 level select. Called by the main menu (key 1).
void ch_case1(Console& con, World& world);

}  // namespace vqz
