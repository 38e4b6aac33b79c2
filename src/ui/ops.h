// The game's own console operations, the thin layer every screen is built
// from: clear, wait for a key, timed waits, colour reset, the "coming soon"
// notice, the Ctrl chords and the title logo.
#pragma once

#include "console/console.h"

namespace vqz {

// Empties the window for a screen of kind `layout`: running text (kText) or
// one that must be seen whole (kFixed).
void cls(Console& con, Layout layout);

// Waits for any key; nothing is shown or echoed.
void pause(Console& con);

// Sleeps `seconds` × 1000 milliseconds, truncated: wait(con, 0.03) is 30 ms.
void wait(Console& con, double seconds);

// Back to colour 7, the plain colour.
void colorclear(Console& con);

// The "coming soon" notice for a feature that does not exist yet.
void qd(ConsoleWindow& window);

// Chord polls: Ctrl and the letter both down. Ctrl is read first and the
// letter only when Ctrl is down. A chord does not hide its letter from a
// plain poll of that letter.
bool chord(Console& con, int letter);
inline bool Ctrl_E(Console& con) { return chord(con, 'E'); }
// Ctrl+Z: opens the announcements, leaves a level, cuts a story short.
inline bool exit(Console& con) { return chord(con, 'Z'); }
// The energy gun's fire chords: up, left, down, right.
inline bool GUN_W(Console& con) { return chord(con, 'W'); }
inline bool GUN_A(Console& con) { return chord(con, 'A'); }
inline bool GUN_S(Console& con) { return chord(con, 'S'); }
inline bool GUN_D(Console& con) { return chord(con, 'D'); }

// The title line 新·啾啾迷阵记, one glyph per colour, then a line end;
// leaves colour 7.
void logo(Console& con);

// Writes `text` in `color` and ends the line: the shape of most screen lines.
void line(Console& con, int color, std::string_view text);

}  // namespace vqz
