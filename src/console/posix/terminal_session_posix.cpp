#include "console/posix/terminal_session_posix.h"

#include <unistd.h>

#include <string>

namespace vqz {

namespace {

constexpr int kKittyFlags = 1 | 2 | 8;  // disambiguate, report repeat/release, all keys
constexpr char kKeysOff[] = "\x1b[?1004l\x1b[<u";
constexpr char kAsk[] = "\x1b[c";  // the device attributes, which every terminal answers last
constexpr char kProbe[] = "\x1b[2H\xc2\xb7\x1b[6n";
constexpr char kProbeGbk[] = "\x1b[2H\xa1\xa4\x1b[6n";  // the same "·" in GBK
// The game's own screen, with the cursor hidden (keys) or shown (a line read),
// and the player's screen as it was: plain colours, the cursor shown.
constexpr char kScreenOn[] = "\x1b[?1049h\x1b[?25l";
constexpr char kScreenOnForLine[] = "\x1b[?1049h\x1b[?25h";
constexpr char kScreenOff[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalSession::TerminalSession(const TerminalSetup& setup)
    : tty_(setup.tty),
      out_(setup.out),
      gbk_(setup.gbk),
      ask_colours_(setup.ask_colours),
      key_mode_(setup.keys) {
  if (setup.owns_tty && tty_ >= 0) undo_.push([fd = tty_] { ::close(fd); });
  if (tty_ < 0) return;
  if (tcgetattr(tty_, &saved_) != 0) {
    undo_.run();
    tty_ = -1;
    return;
  }
  has_termios_ = true;
  raw_ = saved_;
  // Keys one by one as they are typed, nothing echoed, and the control
  // bytes as keys: Ctrl+C, Ctrl+Z, Ctrl+\ raise no signal (ISIG), Ctrl+S and
  // Ctrl+Q do not stop the output (IXON), Ctrl+V and Ctrl+O are not taken by
  // the line discipline (IEXTEN), and Enter stays CR (ICRNL, INLCR, IGNCR).
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  // Output keeps turning '\n' into a line end, and sends each CR the
  // screen's moves rely on as it is.
  raw_.c_oflag |= OPOST | ONLCR;
  raw_.c_oflag &= ~static_cast<tcflag_t>(OCRNL | ONOCR);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  // A line read: the game echoes and edits the line (it must draw it again
  // after a resize, which the terminal's own line mode cannot), with the
  // player's editing keys; Ctrl+C and Ctrl+Z are as in any program (end,
  // suspend), and Enter is a line end.
  line_ = saved_;
  line_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  line_.c_lflag |= ISIG;
  line_.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ISTRIP);
  line_.c_iflag |= ICRNL;
  line_.c_cc[VMIN] = 1;
  line_.c_cc[VTIME] = 0;
  // The game draws the line and the screen around it as in raw mode.
  line_.c_oflag = raw_.c_oflag;
  // The player's editing keys, where set (a disabled one keeps its default).
  auto key = [&](int which, char& to) {
    if (saved_.c_cc[which] != _POSIX_VDISABLE) to = static_cast<char>(saved_.c_cc[which]);
  };
  key(VERASE, line_keys_.erase);
  key(VKILL, line_keys_.kill);
  key(VWERASE, line_keys_.word_erase);
  key(VEOF, line_keys_.eof);
}

void TerminalSession::start(TerminalInput& input, ScreenOutput& output, KeyModel& keys) {
  input_ = &input;
  output_ = &output;
  keys_ = &keys;
  if (!has_termios_) return;
  terminal_restore::arm(tty_, out_, &saved_);
  terminal_restore::set_active(raw_);
  undo_.push([] { terminal_restore::disarm(); });
  terminal_restore::install_handlers(undo_);
  tcsetattr(tty_, TCSANOW, &raw_);
  undo_.push([] { terminal_restore::restore_termios(); });

  // The game's own screen, without a cursor. Entered before the queries:
  // a terminal that shows a query it does not know as text shows it there,
  // and the game's first clear wipes it.
  terminal_restore::set_screen(kScreenOn, kScreenOff);
  safe_write(out_, kScreenOn);
  undo_.push([] { terminal_restore::restore_screen(); });

  query_terminal();
  if (kitty_) {
    // The flags belong to the alternate screen: pushed after entering it,
    // popped before leaving it.
    push_keys();
    undo_.push([this] {
      try {
        keys_off();
      } catch (...) {
        // Leaving anyway (Ctrl+C among the leftovers): drop the rest.
      }
    });
  }
  ready_ = true;
}

// One round of queries: the kitty keyboard flags, synchronized output, how
// wide this terminal draws "·", whether it shows 24-bit colour, and the
// device attributes, which every terminal answers last: a terminal that knows
// none of the others adds no wait.
void TerminalSession::query_terminal() {
  std::string query = key_mode_ == TerminalSetup::Keys::kAuto ? "\x1b[?u" : "";
  query += "\x1b[?2026$p";
  // "·" at the start of row 2 (a report of row 1 reads like Shift+F3),
  // then where the cursor stands; the game's first clear wipes it. In GBK
  // too: a terminal behind a converter (luit) may draw it in one column, a
  // GBK console in two.
  query += gbk_ ? kProbeGbk : kProbe;
  if (ask_colours_) query += kDeepColourQuery;
  query += kAsk;
  safe_write(tty_, query);
  input_->forget_replies();
  da1_ = input_->await_reply();
  const TerminalReplies& replies = input_->replies();
  output_->set_sync(replies.sync_mode && isatty(out_));
  // A terminal that reports no position keeps the two columns, each such
  // glyph put into two erased ones.
  output_->set_ambiguous_width(replies.probe_cols);
  if (replies.deep_colour) output_->set_palette(Palette::kClassic);
  kitty_ = key_mode_ == TerminalSetup::Keys::kKitty ||
           (key_mode_ == TerminalSetup::Keys::kAuto && replies.kitty_flags);
}

void TerminalSession::push_keys() {
  std::string on = "\x1b[>" + std::to_string(kKittyFlags) + "u\x1b[?1004h";
  terminal_restore::set_keys(on, kKeysOff, da1_);
  safe_write(tty_, on);
  keys_->track_held(true);
  pushed_ = true;
}

// Whatever the terminal sent before it took the pop in is read here and
// decoded (into the queue), so none of it is left over for a line read or
// for the shell.
void TerminalSession::keys_off() {
  if (!pushed_) return;
  terminal_restore::set_keys("", "", da1_);
  safe_write(tty_, kKeysOff);
  pushed_ = false;
  keys_->track_held(false);
  if (da1_) {
    safe_write(tty_, kAsk);
    input_->await_reply();
  }
}

void TerminalSession::line_mode() {
  terminal_restore::set_active(line_);
  terminal_restore::set_screen(kScreenOnForLine, kScreenOff);
  tcsetattr(tty_, TCSANOW, &line_);
  safe_write(out_, "\x1b[?25h");
}

void TerminalSession::raw_input() { tcsetattr(tty_, TCSANOW, &raw_); }

void TerminalSession::raw_screen() {
  terminal_restore::set_active(raw_);
  terminal_restore::set_screen(kScreenOn, kScreenOff);
  safe_write(out_, "\x1b[?25l");
}

void TerminalSession::keys_on() {
  if (kitty_) push_keys();
}

}  // namespace vqz
