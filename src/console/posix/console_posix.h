// The terminal backend for Linux and macOS, over file descriptors its caller
// chooses: the game's own are the controlling terminal and standard input and
// output; a test hands it a pseudo-terminal.
#pragma once

#include <memory>

#include "console/console.h"
#include "console/key_model.h"
#include "console/posix/sgr_posix.h"
#include "console/posix/terminal_restore_posix.h"

namespace vqz {

struct TerminalSetup {
  // The terminal keys come from and whose settings the game sets; -1: none
  // (key waits then end the game). Closed by the backend when `owns_tty`.
  int tty = -1;
  bool owns_tty = false;
  int in = -1;       // typed lines; edited by the game when it is `tty`'s terminal
  int out = -1;      // the screen
  bool gbk = false;  // the player's encoding is GBK
  // The kitty keyboard protocol: asked for, or (VQZ_KEYS) forced off or on.
  enum class Keys { kAuto, kLegacy, kKitty } keys = Keys::kAuto;
  // How the sixteen colours are sent (COLORTERM, TERM and VQZ_COLORS for the
  // game's own), and whether a terminal that answers it shows 24-bit colour
  // gets them in 24 bits (palette_from_env).
  Palette palette = Palette::kTerminal;
  bool ask_colours = false;
  int reply_timeout_ms = kReplyTimeoutMs;
  // Where releases are not reported: how long after the press that ends a
  // key wait other presses still join it (VQZ_SETTLE_MS for the game's own).
  std::int64_t settle_ms = KeyModel::kSettleMs;
};

std::unique_ptr<Console> make_terminal_console(const TerminalSetup& setup);

// The game's own: the controlling terminal and standard input and output, set
// up as the environment asks (VQZ_KEYS, VQZ_SETTLE_MS, COLORTERM, TERM and
// VQZ_COLORS, the locale). Ends the
// program with a one-line reason when the output is no terminal that can show
// the game.
std::unique_ptr<Console> make_terminal_console();

}  // namespace vqz
