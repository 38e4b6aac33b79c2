// The terminal backend in a terminal of the test's own (a pseudo-terminal):
// the start-up queries and their answers, typed lines and the terminal's mode
// for them, redraws after a resize and a suspension, the message box, and
// what is left of the terminal when the game ends.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/posix/message_box_posix.h"
#include "pty_terminal.h"
#include "vt_screen.h"

namespace vqz {
namespace {

constexpr const char* kAnswer = kVt220Answer;  // a terminal that says no more of itself
constexpr char kCursorShown[] = "\x1b[?25h";
constexpr char kCursorHidden[] = "\x1b[?25l";
constexpr char kMainScreen[] = "\x1b[?1049l";

// Ends a backend that has the kitty flags pushed: the terminal answers the
// query sent after the pop.
void end_with_kitty_keys(PtyTerminal& term, std::unique_ptr<Console>& con) {
  auto ended = beside(term, [&] { con.reset(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type(kAnswer);
  EXPECT_TRUE(ended.ends());
}

// --- start-up ------------------------------------------------------------------

// The answers come in two parts, the device attributes late: the backend
// waits for them, takes the kitty protocol that was answered before them,
// and none of the answer becomes part of the first typed line.
TEST(TerminalPty, ALateDeviceAttributesAnswerIsWaitedForAndNeverTyped) {
  PtyTerminal term;
  auto made =
      beside(term, [&] { return make_terminal_console(term.setup(TerminalSetup::Keys::kAuto)); });
  ASSERT_TRUE(term.shows("\x1b[?u"));
  ASSERT_TRUE(term.shows("\x1b[c"));
  term.type("\x1b[?0u");
  // Not done yet: the device attributes have not come.
  EXPECT_FALSE(term.shows("\x1b[>", 100));
  term.type(kAnswer);
  EXPECT_TRUE(made.ends());
  std::unique_ptr<Console> con = made.get();
  EXPECT_TRUE(term.shows("\x1b[>11u"));  // the kitty flags pushed

  // The line read pops them and asks again; the answer is waited for.
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type(kAnswer);
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  end_with_kitty_keys(term, con);
}

// A terminal that answers only after the backend gave up waiting: the answer
// arrives at the first line read, and is no part of the line.
TEST(TerminalPty, AnAnswerAfterTheWaitIsNoPartOfATypedLine) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.reply_timeout_ms = 20;
  std::unique_ptr<Console> con = make_terminal_console(setup);
  term.type(kAnswer);
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
}

// The player presses a key as the game starts (over ssh the key and the
// terminal's answers arrive together, or the answers come in pieces among
// the keys): the answers are told apart wherever they come, the key plays
// no part in the code, and the code typed next logs in.
TEST(TerminalPty, KeysAmongTheStartUpAnswersNeverReachTheCode) {
  struct Case {
    const char* name;
    TerminalSetup::Keys keys;
    // What the terminal sends once it has read the queries, one read each
    // (the backend has read one before the next is sent); with `late`, after
    // the backend gave up waiting, while the code is read.
    std::vector<std::string> sent;
    bool late;
    std::string typed;  // then, and Enter
    std::string line;
  };
  const std::vector<Case> cases = {
      {"Esc, then the answers",
       TerminalSetup::Keys::kLegacy,
       {"\x1b", "\x1b[?2026;2$y\x1b[?62;c"},
       false,
       "Q000",
       "Q000"},
      {"Esc and the answers together",
       TerminalSetup::Keys::kLegacy,
       {"\x1b\x1b[?2026;2$y\x1b[?62;c"},
       false,
       "Q000",
       "Q000"},
      {"Esc and the kitty answer",
       TerminalSetup::Keys::kAuto,
       {"\x1b\x1b[?0u\x1b[?2026;2$y\x1b[?62;c"},
       false,
       "Q000",
       "Q000"},
      {"Esc with a letter",
       TerminalSetup::Keys::kLegacy,
       {"\x1bq\x1b[?2026;2$y\x1b[?62;c"},
       false,
       "Q000",
       "Q000"},
      {"Esc with an arrow",
       TerminalSetup::Keys::kLegacy,
       {"\x1b\x1b[A\x1b[?2026;2$y", "\x1b[?62;c"},
       false,
       "Q000",
       "Q000"},
      {"the answers in pieces",
       TerminalSetup::Keys::kAuto,
       {"\x1b", "\x1b[?", "0u\x1b[?20", "26;2", "$y\x1b", "[?62", ";c"},
       false,
       "Q000",
       "Q000"},
      {"a c typed before the answers",
       TerminalSetup::Keys::kAuto,
       {"c", "\x1b[?0u\x1b[?62;c"},
       false,
       "",
       "c"},
      {"the answers among typed keys",
       TerminalSetup::Keys::kLegacy,
       {"Q", "\x1b[?2026;2$y0", "0\x1b[?6", "2;c0"},
       false,
       "",
       "Q000"},
      {"Esc and the answers after the wait",
       TerminalSetup::Keys::kLegacy,
       {"\x1b\x1b[?2026;2$y\x1b[?62;c"},
       true,
       "Q000",
       "Q000"},
      {"the answers in pieces after the wait, among typed keys",
       TerminalSetup::Keys::kLegacy,
       {"Q0\x1b[?2026", ";2$y", "0\x1b[?62;c"},
       true,
       "0",
       "Q000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    TerminalSetup setup = term.setup(c.keys);
    if (c.late) setup.reply_timeout_ms = 20;
    auto send = [&] {
      for (const std::string& bytes : c.sent) {
        term.type(bytes);
        for (int ms = 0; term.unread_input() > 0 && ms < kPatienceMs; ++ms)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    auto made = beside(term, [&] { return make_terminal_console(setup); });
    ASSERT_TRUE(term.shows("\x1b[c"));
    if (!c.late) send();
    ASSERT_TRUE(made.ends());
    std::unique_ptr<Console> con = made.get();
    const bool kitty = !c.late && c.keys == TerminalSetup::Keys::kAuto;
    auto line = beside(term, [&] { return con->read_line(); });
    if (kitty) {
      ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
      term.type(kAnswer);
    }
    ASSERT_TRUE(term.shows(kCursorShown));
    if (c.late) send();
    term.type(c.typed + "\r");
    ASSERT_TRUE(line.ends());
    EXPECT_EQ(line.get(), c.line);
    if (kitty) {
      end_with_kitty_keys(term, con);
    }
  }
}

TEST(TerminalPty, CtrlCDuringTheStartUpQueriesEndsTheGameWithTheTerminalRestored) {
  PtyTerminal term;
  auto made =
      beside(term, [&] { return make_terminal_console(term.setup(TerminalSetup::Keys::kAuto)); });
  ASSERT_TRUE(term.shows("\x1b[c"));
  term.type("\x03");
  EXPECT_TRUE(made.ends());
  try {
    made.get();
    ADD_FAILURE() << "the game went on after Ctrl+C";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 130);
  }
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_TRUE(term.has_player_settings());
}

// What the terminal answers decides what the game uses: the kitty protocol
// where it answered the keyboard query before the device attributes, and
// synchronized output (a redraw shown at once) where it reports the mode as
// one it knows and can set. A terminal that answers nothing is waited for
// only as long as the backend's patience, and gets neither.
TEST(TerminalPty, TheStartUpAnswersDecideTheKeysAndTheSynchronizedOutput) {
  struct Case {
    const char* name;
    const char* answer;  // nullptr: none at all
    bool kitty, sync;
  };
  const Case cases[] = {
      {"device attributes only", "\x1b[?62;c", false, false},
      {"the kitty keyboard", "\x1b[?0u\x1b[?62;c", true, false},
      {"synchronized output set", "\x1b[?2026;1$y\x1b[?62;c", false, true},
      {"synchronized output reset", "\x1b[?2026;2$y\x1b[?62;c", false, true},
      {"synchronized output not known", "\x1b[?2026;0$y\x1b[?62;c", false, false},
      {"synchronized output permanently reset", "\x1b[?2026;4$y\x1b[?62;c", false, false},
      {"another mode set", "\x1b[?2027;1$y\x1b[?62;c", false, false},
      {"both", "\x1b[?1u\x1b[?2026;2$y\x1b[?62;c", true, true},
      // Each digit is part of the answer (VTE's is ESC [ ? 65;1;9 c): once it
      // has ended, the end of the game waits for the key events still on
      // their way behind an answer of the same kind.
      {"a long answer", "\x1b[?1u\x1b[?65;1;9;22;0;345678c", true, false},
      {"nothing", nullptr, false, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    PtyTerminal term;
    TerminalSetup setup = term.setup(TerminalSetup::Keys::kAuto);
    if (!tc.answer) setup.reply_timeout_ms = 50;
    std::unique_ptr<Console> con =
        tc.answer ? term.start(setup, tc.answer) : make_terminal_console(setup);
    con->clear(Layout::kText);
    con->write("第一章节");
    con->end_line();
    con->flush();
    ASSERT_TRUE(term.shows("第一章节"));
    EXPECT_EQ(term.passed().find("\x1b[>11u") != std::string::npos, tc.kitty);
    EXPECT_EQ(term.passed().find("\x1b[?2026h") != std::string::npos, tc.sync);
    if (tc.kitty) end_with_kitty_keys(term, con);
  }
}

// The colours as the terminal can show them: the environment the game starts
// in (COLORTERM, TERM, VQZ_COLORS, taken as the game takes them) and what
// the terminal answers at start-up decide the codes of bright green.
TEST(TerminalPty, TheEnvironmentAndTheStartUpAnswerDecideTheColourCodes) {
  struct Case {
    const char* name;
    const char* colorterm;
    const char* term;
    const char* colors;
    const char* answer;
    bool asked;        // whether the terminal is asked for its 24-bit colour
    const char* want;  // bright green, after the plain colours
  };
  const char* kDeep = "\x1b[38;2;0;255;0m墙";
  const char* k256 = "\x1b[38;5;46m墙";
  const char* kSixteen = "\x1b[92m墙";
  const Case cases[] = {
      {"kitty, which says so", "truecolor", "xterm-kitty", nullptr, "\x1b[?62;c", false, kDeep},
      {"xterm, which answers", nullptr, "xterm", nullptr,
       "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", true, kDeep},
      {"xterm without 24-bit colour", nullptr, "xterm-256color", nullptr,
       "\x1bP1$r0;48:5:16m\x1b\\\x1b[?64;1;2c", true, k256},
      {"urxvt, which answers nothing", "rxvt-xpm", "rxvt-unicode-256color", nullptr, "\x1b[?1;2c",
       true, k256},
      {"st, which answers nothing", nullptr, "st-256color", nullptr, "\x1b[?6c", true, k256},
      {"another fill reported", nullptr, "xterm", nullptr, "\x1bP1$r0;48:2::1:2:4m\x1b\\\x1b[?62;c",
       true, k256},
      {"the Linux console", nullptr, "linux", nullptr, "\x1b[?6c", true, kSixteen},
      {"a terminal of sixteen colours that answers", nullptr, "screen", nullptr,
       "\x1bP1$r48:2:1:2:3m\x1b\\\x1b[?62;c", true, kDeep},
      {"VQZ_COLORS=terminal", "truecolor", "xterm", "terminal", "\x1b[?62;c", false, kSixteen},
      {"VQZ_COLORS=256", "truecolor", "xterm", "256", "\x1b[?62;c", false, k256},
      {"VQZ_COLORS=classic", nullptr, "linux", "classic", "\x1b[?6c", false, kDeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    TerminalSetup setup = term.setup();
    PaletteChoice colours = palette_from_env(c.colorterm, c.term, c.colors);
    setup.palette = colours.palette;
    setup.ask_colours = colours.ask;
    // A terminal that does not answer the colour query adds no wait: the
    // device attributes end the start-up as they always did.
    std::unique_ptr<Console> con = term.start(setup, c.answer);
    EXPECT_EQ(term.passed().find("\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m") != std::string::npos,
              c.asked);
    con->set_color(kBrightGreen);
    con->write("墙");
    con->flush();
    EXPECT_TRUE(term.shows(c.want)) << term.rest();
  }
}

// The colours reported at start-up are no text: the login's first line is
// what the player types.
TEST(TerminalPty, TheColourAnswerIsNoPartOfTheFirstLine) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.ask_colours = true;
  std::unique_ptr<Console> con =
      term.start(setup, std::string("\x1bP1$r0;48:2::1:2:3m\x1b\\") + kAnswer);
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
}

// The kitty keys asked for where the terminal said nothing: the flags are
// popped at the end without asking for an answer that will not come. So
// too where the player typed all through the wait for it.
TEST(TerminalPty, KittyKeysInATerminalThatAnswersNothingEndWithoutWaiting) {
  for (bool typing : {false, true}) {
    SCOPED_TRACE(typing ? "keys typed during the wait" : "nothing typed");
    PtyTerminal term;
    TerminalSetup setup = term.setup(TerminalSetup::Keys::kKitty);
    setup.reply_timeout_ms = 50;
    std::atomic<bool> made{false};
    std::thread player([&] {
      while (typing && !made) {
        term.type("d");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    std::unique_ptr<Console> con = make_terminal_console(setup);
    made = true;
    player.join();
    ASSERT_TRUE(term.shows("\x1b[>11u"));
    auto start = std::chrono::steady_clock::now();
    con.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kReplyTimeoutMs));
    ASSERT_TRUE(term.shows(kMainScreen));
    EXPECT_NE(term.passed().find("\x1b[<u"), std::string::npos);
    EXPECT_EQ(term.passed().find("\x1b[c"), std::string::npos);
  }
}

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// A handler of the program's own, which the backend's must give way to.
void players_handler(int) {}

// However the backend goes, at its end or by Ctrl+C half-way through its
// set-up (during the start-up queries), every step is undone: the kitty flags
// popped before the player's screen comes back, the player's settings, the
// signal handlers as they were, and the terminal it was handed to own, and
// its own wake-up pipe, closed.
TEST(TerminalPty, EveryWayOutUndoesTheWholeSetUp) {
  for (bool ctrl_c : {false, true}) {
    SCOPED_TRACE(ctrl_c ? "Ctrl+C during the start-up queries" : "the game's end");
    PtyTerminal term;
    struct sigaction own {
    }, old[3]{};
    own.sa_handler = players_handler;
    const int handled[] = {SIGTSTP, SIGINT, SIGTERM};
    for (int i = 0; i < 3; ++i) sigaction(handled[i], &own, &old[i]);
    const int descriptors = open_descriptors();
    TerminalSetup setup = term.setup(TerminalSetup::Keys::kKitty);
    setup.tty = ::dup(term.slave());
    setup.owns_tty = true;
    auto made = beside(term, [&] { return make_terminal_console(setup); });
    ASSERT_TRUE(term.shows("\x1b[c"));
    if (ctrl_c) {
      term.type("\x03");
      EXPECT_THROW(made.get(), ProgramExit);
      ASSERT_TRUE(term.shows(kMainScreen));
      EXPECT_EQ(term.passed().find("\x1b[>11u"), std::string::npos);
    } else {
      term.type(kAnswer);
      std::unique_ptr<Console> con = made.get();
      end_with_kitty_keys(term, con);
      ASSERT_TRUE(term.shows(kMainScreen));
    }
    EXPECT_TRUE(term.has_player_settings());
    for (int i = 0; i < 3; ++i) {
      struct sigaction now {};
      sigaction(handled[i], &old[i], &now);
      EXPECT_EQ(now.sa_handler, players_handler) << strsignal(handled[i]);
    }
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

// A program the game starts (the browser it opens a page in) gets no
// descriptor of the backend's own: its wake-up pipe stays the game's.
TEST(TerminalPty, AProgramTheGameStartsGetsNoneOfTheBackendsDescriptors) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  struct stat wake {};
  ASSERT_EQ(fstat(terminal_restore::wake_fd(), &wake), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    execl("/bin/ls", "ls", "-l", "/proc/self/fd", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  std::string listing;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    listing.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  EXPECT_EQ(exit_status(child), 0);
  ASSERT_NE(listing.find("pipe:["), std::string::npos) << listing;  // its own output
  EXPECT_EQ(listing.find("pipe:[" + std::to_string(wake.st_ino) + "]"), std::string::npos)
      << listing;
}

// With no terminal to read keys from (none at all, or a descriptor that is
// no terminal, which the backend then closes where it was handed to own):
// nothing is asked or waited for, no screen of the game's own entered or
// left, and the first key wait ends the game with status 1, what was written
// before it sent.
TEST(TerminalPty, WithoutATerminalNothingIsAskedAndTheFirstKeyWaitEnds) {
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "a pipe for a terminal" : "no terminal");
    int screen[2], keys[2];
    ASSERT_EQ(pipe(screen), 0);
    ASSERT_EQ(pipe(keys), 0);
    TerminalSetup setup;
    setup.out = screen[1];
    setup.in = keys[0];
    if (handed) {
      setup.tty = keys[0];
      setup.owns_tty = true;
    }
    setup.reply_timeout_ms = 60'000;
    auto made = std::async(std::launch::async, [&] { return make_terminal_console(setup); });
    ASSERT_EQ(made.wait_for(std::chrono::milliseconds(kPatienceMs)), std::future_status::ready);
    std::unique_ptr<Console> con = made.get();
    if (handed) {
      EXPECT_EQ(fcntl(keys[0], F_GETFD), -1);
    }
    con->clear(Layout::kText);
    con->write("第一章节");
    try {
      con->wait_key();
      ADD_FAILURE() << "a key wait without a terminal went on";
    } catch (const ProgramExit& end) {
      EXPECT_EQ(end.status, 1);
    }
    con.reset();
    ::close(screen[1]);
    std::string drawn;
    char buf[4096];
    for (ssize_t n; (n = ::read(screen[0], buf, sizeof buf)) > 0;)
      drawn.append(buf, static_cast<std::size_t>(n));
    EXPECT_TRUE(drawn.ends_with("第一章节")) << testing::PrintToString(drawn);
    for (const char* sequence : {"\x1b[c", "\x1b[?1049h", "\x1b[?1049l"})
      EXPECT_EQ(drawn.find(sequence), std::string::npos) << testing::PrintToString(drawn);
    ::close(screen[0]);
    ::close(keys[1]);
    if (!handed) ::close(keys[0]);
  }
}

// --- typed lines ---------------------------------------------------------------

// The terminal is raw for keys; for a line it hands the game the bytes as
// typed (the game echoes and edits the line) with Ctrl+C and Ctrl+Z as
// signals; raw again after it, and as the player had it once the game has
// ended. The cursor shows only for the line.
TEST(TerminalPty, LineModeForALineRawModeForKeysThePlayersSettingsAfter) {
  PtyTerminal term;
  {
    std::unique_ptr<Console> con = term.start(term.setup());
    termios raw = term.settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);

    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    termios cooked = term.settings();
    EXPECT_EQ(cooked.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ISIG});
    EXPECT_EQ(cooked.c_cc[VSUSP], term.player_settings().c_cc[VSUSP]);  // Ctrl+Z suspends
    EXPECT_EQ(cooked.c_cc[VINTR], term.player_settings().c_cc[VINTR]);
    term.type(
        "Q0\x7f"
        "000\r");  // with the game's editing
    EXPECT_TRUE(line.ends());
    EXPECT_EQ(line.get(), "Q000");
    EXPECT_TRUE(term.shows(kCursorHidden));
    EXPECT_EQ(term.settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
  }
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_TRUE(term.has_player_settings());
}

// The player's own editing keys (stty erase '#', kill '@', ...) edit a line;
// a key the player switched off keeps the usual one.
TEST(TerminalPty, ThePlayersEditingKeysEditALine) {
  struct Case {
    const char* name;
    int which;  // the terminal's setting
    cc_t key;
    const char* typed;
    const char* line;
  };
  const Case cases[] = {
      {"erase", VERASE, '#', "Q0#000\r", "Q000"},
      {"kill", VKILL, '@', "xy@Q000\r", "Q000"},
      {"word erase", VWERASE, '\x02', "ab cd\x02Q\r", "ab Q"},
      {"end of input", VEOF, '\x01', "Q000\x01\x01", "Q000"},
      {"erase switched off", VERASE, _POSIX_VDISABLE,
       "Q0\x7f"
       "000\r",
       "Q000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    termios players = term.settings();
    players.c_cc[c.which] = c.key;
    ASSERT_EQ(tcsetattr(term.slave(), TCSANOW, &players), 0);
    std::unique_ptr<Console> con = term.start(term.setup());
    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    term.type(c.typed);
    EXPECT_TRUE(line.ends());
    EXPECT_EQ(line.get(), c.line);
  }
}

// Whatever the player's terminal does to typed bytes (strips their eighth
// bit, drops CR, turns it into a line feed), the game's keys and lines come
// as typed: Enter is Enter at a key wait, and Chinese typed ahead of a line
// and in it is the line.
TEST(TerminalPty, ThePlayersInputSettingsChangeNoKeyAndNoLine) {
  struct Case {
    const char* name;
    tcflag_t flag;
  };
  const Case cases[] = {{"ISTRIP", ISTRIP}, {"IGNCR", IGNCR}, {"ICRNL", ICRNL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    termios players = term.settings();
    players.c_iflag |= c.flag;
    ASSERT_EQ(tcsetattr(term.slave(), TCSANOW, &players), 0);
    std::unique_ptr<Console> con = term.start(term.setup());
    auto wait = beside(term, [&] {
      con->wait_key();
      return con->key_down(vk::kReturn);
    });
    term.type("\r");
    EXPECT_TRUE(wait.get());
    term.type("Q中");
    ASSERT_TRUE(term.unread_input_becomes(4));
    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    term.type("文\r");
    EXPECT_TRUE(line.ends());
    EXPECT_EQ(line.get(), "Q中文");
  }
}

// Whatever the player's terminal does to output (no processing at all, no
// CR before a line feed, CR sent as a line feed), the screen arrives as the
// game draws it, at a key wait and at a line read: a line end goes back to
// the row's start, and so does a move back to it.
TEST(TerminalPty, ThePlayersOutputSettingsLeaveTheScreenAsDrawn) {
  struct Case {
    const char* name;
    tcflag_t off, on;
  };
  const Case cases[] = {{"-opost", OPOST, 0}, {"-onlcr", ONLCR, 0}, {"ocrnl", 0, OCRNL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    termios players = term.settings();
    players.c_oflag = (players.c_oflag & ~c.off) | c.on;
    ASSERT_EQ(tcsetattr(term.slave(), TCSANOW, &players), 0);
    std::unique_ptr<Console> con = term.start(term.setup());
    con->clear(Layout::kText);
    con->write("第一章节");
    con->end_line();
    con->write("二二");
    con->flush();
    EXPECT_TRUE(term.shows("第一章节\r\n二二"));
    con->clear(Layout::kText);
    con->write("第一章节");
    con->end_line();
    con->write("三二");
    con->flush();
    EXPECT_TRUE(term.shows("\r三"));
    // So too at a line read, drawn again after a resize.
    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    term.resize(30, 100);
    EXPECT_TRUE(term.shows("第一章节\r\n三二"));
    term.type("\r");
    EXPECT_TRUE(line.ends());
  }
}

// A paste of two lines at the login: the save code and the answer to the
// next question. The second line stays a line for the next read.
TEST(TerminalPty, ALineTypedAheadStaysALine) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  auto first = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r0\r");
  EXPECT_TRUE(first.ends());
  EXPECT_EQ(first.get(), "Q000");
  auto second = beside(term, [&] { return con->read_line(); });
  EXPECT_TRUE(second.ends());
  EXPECT_EQ(second.get(), "0");
}

// Text typed while no line was being read yet (between two reads) is the
// start of the next line, shown as it is typed on, never key presses.
TEST(TerminalPty, TextTypedBeforeALineReadIsTheStartOfTheLine) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  term.type("Q0");
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  EXPECT_TRUE(term.shows("Q0"));
  term.type("00\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  // No key press was seen.
  EXPECT_FALSE(con->key_down('Q'));
  EXPECT_FALSE(con->key_down('0'));
}

// Keys typed while the game polled without a key wait (a story playing out
// before the password's read) are the start of the line, not presses that
// end the key wait after it.
TEST(TerminalPty, KeysTypedDuringAStoryStartTheNextLine) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  term.type("73");
  // The keys have reached the terminal's input; the story's Ctrl+Z poll then
  // reads them as keys (a poll reads the terminal once a millisecond at most).
  ASSERT_TRUE(term.unread_input_becomes(2));
  ASSERT_TRUE(term.unread_input_becomes(0, [&] { con->key_down(vk::kCtrl); }));
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  EXPECT_TRUE(term.shows("73"));  // shown as the line's start
  term.type("1\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "731");
  auto wait = beside(term, [&] {
    con->wait_key();
    return true;
  });
  EXPECT_TRUE(wait.still_going_after(100));
  term.type("x");
  EXPECT_TRUE(wait.ends());
}

// A whole line typed before the read (Enter comes as CR in raw mode) is the
// line, and what follows it the start of the next.
TEST(TerminalPty, AWholeLineTypedBeforeTheReadIsALine) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  term.type("Q000\r1");
  auto line = beside(term, [&] { return con->read_line(); });
  EXPECT_EQ(line.get(), "Q000");
  auto next = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("\r");
  EXPECT_EQ(next.get(), "1");
}

// Control keys and pasted terminal commands are no part of a line, and the
// screen drawn again after a resize does not replay them.
TEST(TerminalPty, ControlKeysAndTerminalCommandsNeverReachALineOrTheScreen) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->write("请输入读档码");
  con->end_line();
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  ASSERT_TRUE(term.shows("请输入读档码"));
  // Ctrl+Z is the terminal's (it suspends the game), not a character of the
  // line.
  term.type(
      "\x1a"
      "Q000\x1b]2;PWNED\a\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");

  term.resize(30, 100);
  con->sleep_until(con->now_ms());
  ASSERT_TRUE(term.shows("\x1b[2J"));
  ASSERT_TRUE(term.shows("请输入读档码\r\nQ000"));
  std::string redrawn = term.passed() + term.rest();
  EXPECT_EQ(redrawn.find("PWNED"), std::string::npos);
  EXPECT_EQ(redrawn.find("\x1b]"), std::string::npos);
}

// What the player sees from here on: all the backend writes, through a
// terminal of the test's own.
class Seen {
 public:
  Seen(PtyTerminal& term, int rows, int cols) : term_(term), vt_(rows, cols) {}

  // The window changes size, and the terminal with it; true once the
  // backend has begun to draw the screen again.
  bool resize(int rows, int cols) {
    take();
    vt_.resize(rows, cols);
    term_.resize(rows, cols);
    for (int i = 0; i < kPatienceMs; ++i) {
      if (term_.rest().find("\x1b[2J", fed_) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Waits until the window shows `rows` from its top (the rest blank) and
  // the cursor at (`row`, `col`).
  bool shows(const std::vector<std::string>& rows, int row, int col) {
    for (int i = 0; i < kPatienceMs; ++i) {
      take();
      if (vt_.cursor_row() == row && vt_.cursor_col() == col && rows_are(rows)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::string picture() const {
    std::string text;
    for (int r = 0; r < 24 && r < static_cast<int>(shown_rows_); ++r) text += vt_.row(r) + "|\n";
    return text + "cursor " + std::to_string(vt_.cursor_row()) + "," +
           std::to_string(vt_.cursor_col());
  }

 private:
  void take() {
    std::string all = term_.rest();
    vt_.feed(std::string_view(all).substr(fed_));
    fed_ = all.size();
  }
  bool rows_are(const std::vector<std::string>& rows) {
    shown_rows_ = rows.size() + 2;
    for (std::size_t r = 0; r < rows.size() + 2; ++r) {
      std::string want = r < rows.size() ? rows[r] : "";
      if (vt_.row(static_cast<int>(r)) != want) return false;
    }
    return true;
  }

  PtyTerminal& term_;
  VtScreen vt_;
  std::size_t fed_ = 0;
  std::size_t shown_rows_ = 0;
};

// A resize while a line is typed (the login's code, which the settings' T
// asks for again; level 3's password): the screen drawn again shows the
// prompt as it was and the line typed so far on its own row, wrapped where
// the window is narrow as the console wraps it, with the cursor after it.
// Backspace then erases typed text only, and the line is what was typed.
TEST(TerminalPty, AResizeDuringALineReadKeepsThePromptTheLineAndTheCursor) {
  struct Size {
    int rows, cols;
  };
  struct Case {
    const char* what;
    std::vector<std::string> screen;  // the lines written before the read
    std::string typed;
    std::vector<Size> resizes;
    std::vector<std::string> resized;  // the window after them
    int row, col;                      // the cursor then
    std::string edit;
    std::vector<std::string> edited;
    int edited_row, edited_col;
    std::string line;
  };
  const Case cases[] = {
      {"the login, smaller and back",
       {"请输入读档码(./file/userdata.txt)", "初始存档码:Q000"},
       "Q0",
       {{10, 40}, {24, 80}},
       {"请输入读档码(./file/userdata.txt)", "初始存档码:Q000", "Q0"},
       2,
       2,
       "\x7f"
       "000",
       {"请输入读档码(./file/userdata.txt)", "初始存档码:Q000", "Q000"},
       2,
       4,
       "Q000"},
      {"the login, larger and back",
       {"初始存档码:Q000"},
       "Q0",
       {{40, 120}, {24, 80}},
       {"初始存档码:Q000", "Q0"},
       1,
       2,
       "\x7f\x7f\x7f\x7f"
       "Q000",
       {"初始存档码:Q000", "Q000"},
       1,
       4,
       "Q000"},
      {"nothing typed yet",
       {"初始存档码:Q000"},
       "",
       {{10, 40}, {24, 80}},
       {"初始存档码:Q000"},
       1,
       0,
       "Q000",
       {"初始存档码:Q000", "Q000"},
       1,
       4,
       "Q000"},
      {"level 3's password, in a narrower window",
       {"你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里!",
        "密室里有一块石头,你用手触碰上面的符文,", "一个显示屏凭空出现:请输入密码!"},
       "3",
       {{24, 30}},
       {"你来到突然出现的怪物前,怪物一", "口把你吞了,你来到了一个密室里!",
        "密室里有一块石头,你用手触碰上", "面的符文,", "一个显示屏凭空出现:请输入密码!", "3"},
       5,
       1,
       "\x7f"
       "37",
       {"你来到突然出现的怪物前,怪物一", "口把你吞了,你来到了一个密室里!",
        "密室里有一块石头,你用手触碰上", "面的符文,", "一个显示屏凭空出现:请输入密码!", "37"},
       5,
       2,
       "37"},
      {"a line wider than the window",
       {"初始存档码:Q000"},
       "Q000Q000Q0",
       {{24, 8}},
       {"初始存档", "码:Q000", "Q000Q000", "Q0"},
       3,
       2,
       "\x7f\x7f\x7f",
       {"初始存档", "码:Q000", "Q000Q00"},
       2,
       7,
       "Q000Q00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal term;
    std::unique_ptr<Console> con = term.start(term.setup());
    Seen seen(term, 24, 80);
    con->clear(Layout::kText);
    for (const std::string& text : c.screen) {
      con->write(text);
      con->end_line();
    }
    auto line = beside(term, [&] { return con->read_line(); });
    term.type(c.typed);
    std::vector<std::string> before = c.screen;
    before.push_back(c.typed);
    ASSERT_TRUE(
        seen.shows(before, static_cast<int>(c.screen.size()), static_cast<int>(c.typed.size())))
        << seen.picture();
    for (Size size : c.resizes) ASSERT_TRUE(seen.resize(size.rows, size.cols));
    EXPECT_TRUE(seen.shows(c.resized, c.row, c.col)) << seen.picture();
    term.type(c.edit);
    EXPECT_TRUE(seen.shows(c.edited, c.edited_row, c.edited_col)) << seen.picture();
    term.type("\r");
    EXPECT_TRUE(line.ends());
    EXPECT_EQ(line.get(), c.line);
  }
}

// In a GBK terminal the player types GBK: the game gets the line as its own
// text, shows it as typed (a glyph whose two bytes came apart once both have
// come), Backspace erases a glyph whole, and the screen drawn again after a
// resize shows the line in GBK.
TEST(TerminalPty, ALineTypedInAGbkTerminalIsTheGamesText) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.gbk = true;
  std::unique_ptr<Console> con = term.start(setup);
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q\xc4");  // Q and the first byte of 你, read as Q shows
  ASSERT_TRUE(term.shows("Q"));
  term.type("\xe3");
  ASSERT_TRUE(term.shows("\xc4\xe3"));
  term.type(
      "\xba\xc3\xd6\xd0\x7f"
      "000\r");  // 好, 中 erased, 000
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q你好000");

  term.resize(30, 100);
  con->sleep_until(con->now_ms());
  ASSERT_TRUE(term.shows("\x1b[2J"));
  EXPECT_TRUE(
      term.shows("Q\xc4\xe3\xba\xc3"
                 "000"));
}

// The colour set before the read reaches the terminal before the text the
// terminal echoes, which shows in it, not in the colour of the line above.
TEST(TerminalPty, TypedTextShowsInTheColourSetBeforeTheRead) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->set_color(kBrightGreen);
  con->write("是否允许游戏访问您的网络?(0否/1是)");
  con->end_line();
  con->set_color(kPlain);
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows("\x1b[92m是否允许游戏访问您的网络?(0否/1是)\r\n\x1b[m"));
  term.type("1\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "1");
}

TEST(TerminalPty, TheLastLineCountsWithoutALineEnd) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  // Ctrl+D hands out what was typed without a line end; the line goes on.
  term.type("Q000\x04");
  EXPECT_TRUE(line.still_going_after(100));
  term.type("\x04");  // Ctrl+D on its own: the end of input
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  auto ended = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("\x04");
  EXPECT_TRUE(ended.ends());
  EXPECT_EQ(ended.get(), std::nullopt);
  // The player is still at the terminal: the next read takes a new line
  // (a save code typed again in the settings after a level's Ctrl+D).
  auto again = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q7a0\r");
  EXPECT_TRUE(again.ends());
  EXPECT_EQ(again.get(), "Q7a0");
}

TEST(TerminalPty, LinesFromAPipeWithTheLastOneUnended) {
  PtyTerminal term;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const char kInput[] = "Q000\n0";
  ASSERT_EQ(::write(pipe_fds[1], kInput, sizeof kInput - 1),
            static_cast<ssize_t>(sizeof kInput - 1));
  ::close(pipe_fds[1]);
  TerminalSetup setup = term.setup();
  setup.in = pipe_fds[0];
  {
    std::unique_ptr<Console> con = term.start(setup);
    EXPECT_EQ(con->read_line(), "Q000");
    EXPECT_EQ(con->read_line(), "0");
    EXPECT_EQ(con->read_line(), std::nullopt);
    EXPECT_EQ(con->read_line(), std::nullopt);
  }
  ::close(pipe_fds[0]);
}

// --- interrupted system calls ----------------------------------------------------

// A signal of the program's own, handled without SA_RESTART: a read or a write
// it interrupts returns EINTR.
void on_interrupting_signal(int) {}

class Interrupter {
 public:
  Interrupter() {
    struct sigaction sa {};
    sa.sa_handler = on_interrupting_signal;
    sigaction(SIGUSR1, &sa, &old_);
  }
  ~Interrupter() { sigaction(SIGUSR1, &old_, nullptr); }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  // Called by the thread that is to be interrupted.
  void here() {
    thread_ = pthread_self();
    known_ = true;
  }
  // Signals that thread again and again for `ms` milliseconds.
  void interrupt_for(int ms) {
    for (int i = 0; i < kPatienceMs && !known_; ++i) usleep(1000);
    for (int i = 0; i < ms; ++i) {
      pthread_kill(thread_, SIGUSR1);
      usleep(1000);
    }
  }

 private:
  struct sigaction old_ {};
  std::atomic<bool> known_{false};
  pthread_t thread_{};
};

// Lines read from a pipe: a read interrupted while it waits goes on.
TEST(TerminalPty, AnInterruptedLineReadGoesOn) {
  PtyTerminal term;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  TerminalSetup setup = term.setup();
  setup.in = pipe_fds[0];
  std::unique_ptr<Console> con = term.start(setup);
  Interrupter signals;
  auto line = beside(term, [&] {
    signals.here();
    return con->read_line();
  });
  signals.interrupt_for(20);
  ASSERT_EQ(::write(pipe_fds[1], "Q000\n", 5), 5);
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
  ::close(pipe_fds[1]);
  ::close(pipe_fds[0]);
}

// A terminal that takes the screen slowly: the write that waits for it goes
// on, interrupted by signals or with the output left non-blocking by some
// other program, and the whole screen arrives.
TEST(TerminalPty, AWriteThatMustWaitGoesOn) {
  for (bool non_blocking : {false, true}) {
    SCOPED_TRACE(non_blocking ? "output left non-blocking" : "interrupted by signals");
    PtyTerminal term(200, 300);
    std::unique_ptr<Console> con = term.start(term.setup());
    if (non_blocking) fcntl(term.slave(), F_SETFL, fcntl(term.slave(), F_GETFL) | O_NONBLOCK);
    // More than the terminal holds unread: 200 rows of 150 glyphs, 3 bytes each.
    const std::string row = [] {
      std::string r;
      for (int i = 0; i < 150; ++i) r += "中";
      return r;
    }();
    con->clear(Layout::kText);
    for (int i = 0; i < 199; ++i) {
      con->write(row);
      con->end_line();
    }
    con->write("第一章节");
    Interrupter signals;
    term.hold_output(true);
    auto drawn = beside(term, [&] {
      signals.here();
      con->flush();
      return true;
    });
    if (non_blocking) {
      usleep(20'000);
    } else {
      signals.interrupt_for(20);
    }
    term.hold_output(false);
    EXPECT_TRUE(drawn.ends());
    ASSERT_TRUE(term.shows("第一章节"));
    std::string screen = term.passed();
    std::size_t glyphs = 0;
    for (std::size_t at = screen.find("中"); at != std::string::npos;
         at = screen.find("中", at + 3))
      ++glyphs;
    EXPECT_EQ(glyphs, 199u * 150u);
  }
}

// --- keys ----------------------------------------------------------------------

TEST(TerminalPty, ALoneEscapeIsTheEscapeKey) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  auto waited = beside(term, [&] { con->wait_key(); });
  term.type("\x1b");
  EXPECT_TRUE(waited.ends());
  EXPECT_TRUE(con->key_down(vk::kEscape));
}

// Without releases a burst is all there is to go on: a key typed within the
// settle window, after the game has read the first, acts together with it.
TEST(TerminalPty, WithoutReleasesAKeyWithinTheSettleWindowJoinsTheFirst) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.settle_ms = 1500;  // far longer than the steps below take, well within the patience
  std::unique_ptr<Console> con = term.start(setup);
  auto waited = beside(term, [&] { con->wait_key(); });
  term.type("d");
  ASSERT_TRUE(term.unread_input_becomes(0));  // the game has the D
  EXPECT_TRUE(waited.still_going_after(50));  // the turn waits for the rest of a burst
  term.type("s");
  ASSERT_TRUE(waited.ends());
  EXPECT_TRUE(con->key_down('D'));
  EXPECT_TRUE(con->key_down('S'));
}

// With key releases reported the wait ends with the press, and the polls see
// what is held then: a modifier alone ends no wait, and a key pressed later,
// the first still held, acts in the next turn together with it.
TEST(TerminalPty, WithReleasesAWaitEndsWithThePressAndTheNextKeyActsNextTurn) {
  PtyTerminal term;
  TerminalSetup setup = term.setup(TerminalSetup::Keys::kKitty);
  setup.settle_ms = 60'000;  // were it waited out, no wait would end in time
  std::unique_ptr<Console> con = term.start(setup);
  ASSERT_TRUE(term.shows("\x1b[>11u"));
  auto first = beside(term, [&] { con->wait_key(); });
  term.type("\x1b[57442u\x1b[57442;5:3u");  // Ctrl tapped alone
  EXPECT_TRUE(first.still_going_after(100));
  term.type("\x1b[115u");  // S goes down, and stays down
  ASSERT_TRUE(first.ends());
  EXPECT_TRUE(con->key_down('S'));
  EXPECT_FALSE(con->key_down(vk::kCtrl));
  EXPECT_FALSE(con->key_down('D'));
  auto second = beside(term, [&] { con->wait_key(); });
  EXPECT_TRUE(second.still_going_after(50));  // S, held, ends no second wait
  term.type("\x1b[100u");                     // then D
  ASSERT_TRUE(second.ends());
  EXPECT_TRUE(con->key_down('D'));
  EXPECT_TRUE(con->key_down('S'));
  term.type("\x1b[100;1:3u\x1b[115;1:3u");
  auto ended = beside(term, [&] { con.reset(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type(kAnswer);
  EXPECT_TRUE(ended.ends());
}

// With key releases reported, a key held as the window loses the focus
// gets no release (the player let it go in another window): it counts as
// let go, and the next key acts alone.
TEST(TerminalPty, AKeyHeldAsTheWindowLosesTheFocusCountsAsLetGo) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup(TerminalSetup::Keys::kKitty));
  ASSERT_TRUE(term.shows("\x1b[>11u"));
  auto first = beside(term, [&] {
    con->wait_key();
    return con->key_down('D');
  });
  term.type("\x1b[100u");  // D goes down
  EXPECT_TRUE(first.get());
  auto second = beside(term, [&] {
    con->wait_key();
    return std::pair(con->key_down('D'), con->key_down('S'));
  });
  term.type("\x1b[O\x1b[I\x1b[115u");  // the focus goes and comes back; S
  EXPECT_EQ(second.get(), std::pair(false, true));
  term.type("\x1b[115;1:3u");
  end_with_kitty_keys(term, con);
}

// Level 7's two seconds after a catch, cut short: the player taps a fire
// chord and a storm of moves meanwhile. The chord poll after the sleep sees
// none of it, the keys end the next wait once, all together, and none of
// them is down at its polls; the wait after that is the player's own.
TEST(TerminalPty, KeysTappedDuringASleepEndOneWaitAndAreUpAtItsPolls) {
  struct Case {
    const char* name;
    TerminalSetup::Keys keys;
    std::string storm, x;
  };
  std::string kitty_storm = "\x1b[57442u\x1b[100;5u\x1b[100;5:3u\x1b[57442;5:3u";
  for (int i = 0; i < 20; ++i)
    kitty_storm += i % 2 ? "\x1b[97u\x1b[97;1:3u" : "\x1b[100u\x1b[100;1:3u";
  const Case cases[] = {
      {"legacy bytes", TerminalSetup::Keys::kLegacy,
       "\x04"
       "dadadadadadadadadada",
       "x"},
      {"kitty events", TerminalSetup::Keys::kKitty, kitty_storm, "\x1b[120u\x1b[120;1:3u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    std::unique_ptr<Console> con = term.start(term.setup(c.keys));
    auto slept = beside(term, [&] { con->sleep_ms(500); });
    term.type(c.storm);
    term.unread_input_becomes(0);
    ASSERT_TRUE(slept.still_going_after(0)) << "the storm was not read during the sleep";
    ASSERT_TRUE(slept.ends());
    EXPECT_FALSE(con->key_down(vk::kCtrl) && con->key_down('D'));
    auto once = beside(term, [&] { con->wait_key(); });
    ASSERT_TRUE(once.ends());
    for (int key : {int{'D'}, int{'A'}, vk::kCtrl}) EXPECT_FALSE(con->key_down(key)) << key;
    auto own = beside(term, [&] { con->wait_key(); });
    EXPECT_TRUE(own.still_going_after(100));
    term.type(c.x);
    ASSERT_TRUE(own.ends());
    EXPECT_TRUE(con->key_down('X'));
    EXPECT_FALSE(con->key_down('D'));
    if (c.keys == TerminalSetup::Keys::kKitty) {
      auto ended = beside(term, [&] { con.reset(); });
      ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
      term.type(kAnswer);
      EXPECT_TRUE(ended.ends());
    }
  }
}

// The game's pauses (a story's lines, a countdown) last until their time.
TEST(TerminalPty, ASleepLastsUntilItsTime) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  const std::int64_t until = con->now_ms() + 10;
  con->sleep_until(until);
  EXPECT_GE(con->now_ms(), until);
}

// Keys typed during a countdown, read or not yet read from the terminal, are
// forgotten: they end no wait after it, and no poll sees them.
TEST(TerminalPty, DroppedKeysEndNoLaterWait) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  term.type("d");
  ASSERT_TRUE(term.unread_input_becomes(1));
  con->drop_pending_keys();
  auto wait = beside(term, [&] {
    con->wait_key();
    return std::pair(con->key_down('S'), con->key_down('D'));
  });
  EXPECT_TRUE(wait.still_going_after(100));
  term.type("s");
  EXPECT_EQ(wait.get(), std::pair(true, false));
}

// A key the player pressed as the game started, in the same read as the
// terminal's answer, is a key of the first wait.
TEST(TerminalPty, AKeyTypedWithTheStartUpAnswerEndsTheFirstWait) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup(), std::string(kAnswer) + "d");
  auto wait = beside(term, [&] {
    con->wait_key();
    return con->key_down('D');
  });
  EXPECT_TRUE(wait.ends());
  EXPECT_TRUE(wait.get());
}

// Text typed in the same read as the terminal's answer, the login's code
// begun at once, starts the first line, and is no key press after it.
TEST(TerminalPty, TextTypedWithTheStartUpAnswerStartsTheFirstLineOnly) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup(), std::string(kAnswer) + "Q0");
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  ASSERT_TRUE(term.shows("Q0"));
  term.type("00\r");
  EXPECT_EQ(line.get(), "Q000");
  EXPECT_FALSE(con->key_down('Q'));
  EXPECT_FALSE(con->key_down('0'));
}

// The window closes: the game ends with a failure status, and has nothing of
// its own to say after it. The kernel tells it with SIGHUP, which ends it as
// that signal; started with SIGHUP ignored (nohup), it finds the terminal
// gone at its next read and ends with status 1.
TEST(TerminalPty, AHangUpEndsTheGame) {
  struct Row {
    const char* name;
    bool hangup_ignored;
    int status;
  } rows[] = {
      {"SIGHUP as the shell leaves it", false, 128 + SIGHUP},
      {"SIGHUP ignored", true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyTerminal term;
    pid_t game = run_game_process(term, [&] {
      signal(SIGHUP, row.hangup_ignored ? SIG_IGN : SIG_DFL);
      std::unique_ptr<Console> con = make_terminal_console(term.setup());
      con->write("第一章节");
      con->end_line();
      try {
        con->wait_key();
      } catch (const ProgramExit& end) {
        return end.status == 1 && con->parting_line().empty() ? 0 : 2;
      }
      return 3;
    });
    ASSERT_TRUE(term.answer_start_up());
    ASSERT_TRUE(term.shows("第一章节"));
    term.hang_up();
    EXPECT_EQ(exit_status(game), row.status);
  }
}

// The window closes while a line is typed, with SIGHUP not ending the game
// (nohup): what was typed is the last line, the terminal gives no more (no
// read spins on it), and the next key wait ends the game with status 1.
TEST(TerminalPty, AHangUpDuringALineReadEndsItWithWhatWasTyped) {
  struct Row {
    const char* typed;
    std::optional<std::string> line;
  } rows[] = {
      {"Q00", "Q00"},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    PtyTerminal term;
    std::unique_ptr<Console> con = term.start(term.setup());
    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    term.type(row.typed);
    ASSERT_TRUE(term.shows(row.typed));
    term.hang_up();
    EXPECT_EQ(line.get(), row.line);
    EXPECT_EQ(con->read_line(), std::nullopt);
    int status = -1;
    try {
      con->wait_key();
    } catch (const ProgramExit& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 1);
  }
}

// The game's last word, written once its screen has gone, stays the last
// thing on the terminal: nothing of the game's own follows it as the process
// ends (a second return to the main screen would put the cursor back where
// the game started, and the shell's prompt over that line).
TEST(TerminalPty, NothingFollowsThePartingLine) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    make_terminal_console(term.setup()).reset();
    constexpr char kParting[] = "读入存档码错误,代码:0x01\n";
    if (::write(term.slave(), kParting, sizeof kParting - 1) < 0) return 2;
    std::exit(1);  // as the game's main returns, with what is registered to run at exit
  });
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows(kMainScreen));
  ASSERT_TRUE(term.shows("代码:0x01\r\n"));
  EXPECT_EQ(exit_status(game), 1);
  EXPECT_FALSE(term.shows("\x1b", 300)) << term.passed();
}

// Ctrl+C during a line read, where the terminal turns it into SIGINT for
// the game in its foreground: the game ends with the status of an
// interrupt, the terminal as the player had it.
TEST(TerminalPty, CtrlCDuringALineReadEndsTheGameWithTheTerminalRestored) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    std::unique_ptr<Console> con = make_terminal_console(term.setup());
    con->write("请输入读档码");
    con->end_line();
    con->read_line();
    return 0;
  });
  ASSERT_TRUE(term.shows("\x1b[c"));
  term.type(kAnswer);
  ASSERT_TRUE(term.shows(kCursorShown));
  // The line read lets the terminal raise the signals.
  for (int i = 0; i < kPatienceMs && !(term.settings().c_lflag & ISIG); ++i) usleep(1000);
  ASSERT_TRUE(term.settings().c_lflag & ISIG);
  term.type("Q0\x03");
  EXPECT_EQ(exit_status(game), 130);
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_TRUE(term.has_player_settings());
}

// With no descriptor left for the game's own wake-up pipe (the player's
// limit on open files reached), the game goes on without it: each key
// typed is a key, none taken away, and a resize draws the screen again
// with nothing else on it.
TEST(TerminalPty, WithNoDescriptorLeftEveryKeyStillCounts) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    // Standard input, output and error are the terminal, as for a game
    // started from a shell.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(term.slave(), fd);
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &files);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    std::unique_ptr<Console> con = make_terminal_console(term.setup());
    int keys = 0;
    for (char key : std::string("WASD")) {
      con->write(std::string(1, key));
      con->flush();
      con->wait_key();
      keys += con->key_down(key) ? 1 : 0;
    }
    con->write("第一章节");
    con->flush();
    con->wait_key();
    return keys;
  });
  ASSERT_TRUE(term.shows("\x1b[c"));
  term.type(kAnswer);
  for (const char* key : {"w", "a", "s", "d"}) {
    ASSERT_TRUE(term.shows(std::string(1, static_cast<char>(std::toupper(*key)))));
    term.type(key);
  }
  ASSERT_TRUE(term.shows("第一章节"));
  term.resize(30, 100);
  ASSERT_TRUE(term.shows("\x1b[2J"));
  std::string redrawn = term.passed();
  EXPECT_TRUE(term.shows("WASD第一章节"));
  term.type("q");
  EXPECT_EQ(exit_status(game), 4);
  redrawn += term.passed() + term.rest();
  EXPECT_EQ(redrawn.find('\x01'), std::string::npos) << redrawn;
}

// Keys typed while the game ends go with it: the player's shell does not
// run them.
TEST(TerminalPty, KeysTypedJustBeforeTheEndDoNotReachTheShell) {
  PtyTerminal term;
  {
    std::unique_ptr<Console> con = term.start(term.setup());
    term.type("rm x\r");
    // The keys have reached the terminal's input, unread.
    ASSERT_TRUE(term.unread_input_becomes(5));
  }
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_EQ(term.shell_would_read(), "");
}

// With the kitty protocol, the key events still on their way when the flags
// are popped are waited out too.
TEST(TerminalPty, KittyKeyEventsOnTheirWayAtTheEndDoNotReachTheShell) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup(TerminalSetup::Keys::kKitty));
  ASSERT_TRUE(term.shows("\x1b[>11u"));
  auto ended = beside(term, [&] { con.reset(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type("\x1b[108;1:3u\x1b[115;1:3u");  // keys let go, sent before the pop took hold
  term.type(kAnswer);
  EXPECT_TRUE(ended.ends());
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_EQ(term.shell_would_read(), "");
}

// Ended by a signal from outside, with the kitty flags pushed: the handler
// pops them, waits out the key events still on their way, and puts the
// player's settings and screen back before the signal ends the game.
TEST(TerminalPty, ATerminationSignalLeavesTheTerminalAsItWas) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    std::unique_ptr<Console> con = make_terminal_console(term.setup(TerminalSetup::Keys::kKitty));
    con->write("第一章节");
    con->end_line();
    con->wait_key();
    return 0;
  });
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows("第一章节"));
  kill(game, SIGTERM);
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type("\x1b[100;1:3u");  // a key let go, sent before the pop took hold
  term.type(kAnswer);
  EXPECT_EQ(exit_status(game), 128 + SIGTERM);
  EXPECT_TRUE(term.shows(kMainScreen));
  EXPECT_TRUE(term.has_player_settings());
  EXPECT_EQ(term.shell_would_read(), "");
}

// --- redraws ---------------------------------------------------------------------

// A game just started has not come back from a suspension: its first key
// waits draw nothing again.
TEST(TerminalPty, TheFirstKeyWaitsDrawNothingAgain) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->clear(Layout::kText);
  con->write("第一章节");
  con->end_line();
  con->flush();
  ASSERT_TRUE(term.shows("第一章节"));
  for (const char* key : {"d", "s"}) {
    auto wait = beside(term, [&] { con->wait_key(); });
    term.type(key);
    EXPECT_TRUE(wait.ends());
  }
  con->write("第二");
  con->flush();
  ASSERT_TRUE(term.shows("第二"));
  EXPECT_EQ(term.passed().find("\x1b[2J"), std::string::npos) << term.passed();
}

TEST(TerminalPty, AResizeDrawsTheScreenAgain) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->clear(Layout::kText);
  con->set_color(kBrightRed);
  con->write("第一章节");
  con->end_line();
  con->flush();
  ASSERT_TRUE(term.shows("第一章节"));
  term.resize(40, 120);
  con->sleep_until(con->now_ms());
  EXPECT_TRUE(term.shows("\x1b[H\x1b[m\x1b[2J\x1b[91m第一章节"));
  // Once: the turns after it send only what they change.
  for (const char* text : {"第二", "第三"}) {
    con->write(text);
    con->sleep_until(con->now_ms());
    ASSERT_TRUE(term.shows(text));
    EXPECT_EQ(term.passed().find("\x1b[2J"), std::string::npos) << term.passed();
  }
}

// A resize during a line read draws the screen at once, not when the line
// has ended.
TEST(TerminalPty, AResizeDuringALineReadDrawsTheScreenAtOnce) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->write("请输入读档码");
  con->end_line();
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  ASSERT_TRUE(term.shows("请输入读档码"));
  term.resize(40, 120);
  EXPECT_TRUE(term.shows("\x1b[2J"));
  EXPECT_TRUE(term.shows("请输入读档码"));
  term.type("Q000\r");
  EXPECT_TRUE(line.ends());
  EXPECT_EQ(line.get(), "Q000");
}

// The message box, in a window of 24 by 80 and of 10 by 30: a title "提示"
// (4 columns), the text "ab" after the error mark, and the OK button, 12
// columns inside the frame, in the middle of the window.
TEST(MessageBoxFrame, CentredInTheWindowAtEachSize) {
  const std::string frame = "\x1b[0;97;44m", title = "\x1b[0;97;41m";
  auto box = [&](int top, int left) {
    auto at = [&](int row) {
      return "\x1b[" + std::to_string(top + row) + ";" + std::to_string(left) + "H";
    };
    return at(0) + frame + "+------------+" +                    //
           at(1) + "|" + title + " 提示       " + frame + "|" +  //
           at(2) + "+------------+" +                            //
           at(3) + "|            |" +                            //
           at(4) + "|  (X) ab    |" +                            //
           at(5) + "|  [ 确定 ]  |" +                            //
           at(6) + "+------------+" + "\x1b[0;92m";
  };
  EXPECT_EQ(message_box_frame(24, 80, "提示", "ab", kBrightGreen), box(9, 34));
  EXPECT_EQ(message_box_frame(10, 30, "提示", "ab", kBrightGreen), box(2, 9));
  // A window too small for it: the box starts at the top-left corner.
  EXPECT_EQ(message_box_frame(4, 10, "提示", "ab", kBrightGreen), box(1, 1));
  // A text wider than the button widens the box (18 columns inside), the
  // button in its middle.
  auto at = [](int row) { return "\x1b[" + std::to_string(9 + row) + ";31H"; };
  EXPECT_EQ(message_box_frame(24, 80, "提示", "存档已损坏", kBrightGreen),
            at(0) + frame + "+------------------+" +                        //
                at(1) + "|" + title + " 提示             " + frame + "|" +  //
                at(2) + "+------------------+" +                            //
                at(3) + "|                  |" +                            //
                at(4) + "|  (X) 存档已损坏  |" +                            //
                at(5) + "|     [ 确定 ]     |" +                            //
                at(6) + "+------------------+" + "\x1b[0;92m");
}

// The box shows over the screen, follows a resize to the window's new
// middle, and once dismissed the screen under it shows again.
TEST(TerminalPty, TheMessageBoxFollowsAResizeAndLeavesTheScreenAsItWas) {
  PtyTerminal term(24, 80);
  std::unique_ptr<Console> con = term.start(term.setup());
  con->clear(Layout::kText);
  con->write("设置控制台");
  con->end_line();
  auto boxed = beside(term, [&] { con->window().message_box("提示", "ab"); });
  ASSERT_TRUE(term.shows("\x1b[9;34H"));
  term.resize(10, 30);
  ASSERT_TRUE(term.shows("\x1b[2J"));
  ASSERT_TRUE(term.shows("设置控制台"));
  EXPECT_TRUE(term.shows("\x1b[2;9H"));
  term.type("q");
  EXPECT_TRUE(boxed.ends());
  ASSERT_TRUE(term.shows("\x1b[2J"));
  ASSERT_TRUE(term.shows("设置控制台"));
  EXPECT_EQ((term.passed() + term.rest()).find("确定"), std::string::npos);
}

// In a terminal with synchronized output the box comes in one frame of its
// own, and so does the screen drawn again under it after a resize, the box
// over it: neither shows half drawn.
TEST(TerminalPty, WithSynchronizedOutputTheMessageBoxComesInOneFrame) {
  PtyTerminal term(24, 80);
  std::unique_ptr<Console> con = term.start(term.setup(), "\x1b[?2026;2$y\x1b[?62;c");
  con->clear(Layout::kText);
  con->write("设置控制台");
  con->end_line();
  auto boxed = beside(term, [&] { con->window().message_box("提示", "ab"); });
  ASSERT_TRUE(term.shows("\x1b[9;34H"));
  EXPECT_TRUE(term.passed().ends_with("\x1b[?2026h\x1b[9;34H")) << term.passed();
  ASSERT_TRUE(term.shows("\x1b[?2026l"));
  EXPECT_NE(term.passed().find("[ 确定 ]"), std::string::npos) << term.passed();
  term.resize(10, 30);
  ASSERT_TRUE(term.shows("\x1b[?2026h"));
  ASSERT_TRUE(term.shows("\x1b[?2026l"));
  EXPECT_NE(term.passed().find("设置控制台"), std::string::npos) << term.passed();
  EXPECT_NE(term.passed().find("\x1b[2;9H"), std::string::npos) << term.passed();
  term.type("q");
  EXPECT_TRUE(boxed.ends());
}

// Suspended from outside, the game gives the terminal back as the player had
// it; resumed, it sets it up again and draws its screen at once. With the
// kitty keys, the flags are popped first (and the key events still on their
// way waited out) and pushed again after the game's screen is back; a key
// held when the game stopped may have gone up since, and counts as let go.
// The game runs in a process of its own here, which the test stops and
// continues.
TEST(TerminalPty, SuspendAndResume) {
  constexpr char kPop[] = "\x1b[?1004l\x1b[<u";
  constexpr char kPush[] = "\x1b[>11u\x1b[?1004h";
  for (bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty keys" : "legacy keys");
    PtyTerminal term;
    TerminalSetup setup =
        term.setup(kitty ? TerminalSetup::Keys::kKitty : TerminalSetup::Keys::kLegacy);
    pid_t game = run_game_process(term, [&] {
      std::unique_ptr<Console> con = make_terminal_console(setup);
      con->clear(Layout::kText);
      con->write("第一章节");
      con->end_line();
      con->wait_key();
      con->write("第二");
      con->end_line();
      con->wait_key();
      // Where releases are reported, D is still held at the next wait.
      bool held = con->key_down('D');
      con->write("第三");
      con->end_line();
      con->wait_key();
      return (held != kitty ? 1 : 0) | (con->key_down('D') ? 2 : 0) | (con->key_down('W') ? 0 : 4);
    });
    ASSERT_TRUE(term.answer_start_up());
    ASSERT_TRUE(term.shows("第一章节"));
    term.type(kitty ? "\x1b[100u" : "d");
    ASSERT_TRUE(term.shows("第二"));
    term.type(kitty ? "\x1b[115u\x1b[115;1:3u" : "s");
    ASSERT_TRUE(term.shows("第三"));

    kill(game, SIGTSTP);
    if (kitty) {
      ASSERT_TRUE(term.shows(std::string(kPop) + "\x1b[c"));
      term.type("\x1b[100;1:3u");  // let go while the pop was on its way
      term.type(kAnswer);
    }
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WUNTRACED), game);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(term.shows("\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l"));
    if (!kitty) {
      EXPECT_EQ(term.passed().find(kPop), std::string::npos);
    }
    EXPECT_TRUE(term.has_player_settings());
    EXPECT_EQ(term.shell_would_read(), "");

    kill(game, SIGCONT);
    EXPECT_TRUE(term.shows("\x1b[?1049h\x1b[?25l"));
    if (kitty) {
      EXPECT_TRUE(term.shows(kPush));
    }
    EXPECT_TRUE(term.shows("\x1b[2J"));
    if (!kitty) {
      EXPECT_EQ(term.passed().find(kPush), std::string::npos);
    }
    EXPECT_TRUE(term.shows("第一章节\r\n第二\r\n第三"));
    EXPECT_TRUE(term.line_mode_is(false));
    term.type(kitty ? "\x1b[119u" : "w");
    if (kitty && term.shows(std::string(kPop) + "\x1b[c")) term.type(kAnswer);
    EXPECT_EQ(exit_status(game), 0);
  }
}

// Ctrl+Z at a line read (the one place it suspends the game, as the terminal
// raises the signal): the terminal is the player's while the game is
// stopped; back in the foreground, the line read goes on where it was, the
// prompt and what was typed drawn again, the cursor shown, Ctrl+C and Ctrl+Z
// signals still. The key wait after the line is raw again, its cursor hidden,
// across another suspension too.
TEST(TerminalPty, CtrlZAtALineReadSuspendsAndTheLineGoesOnAfter) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    std::unique_ptr<Console> con = make_terminal_console(term.setup());
    con->clear(Layout::kText);
    con->write("请输入读档码");
    con->end_line();
    std::optional<std::string> line = con->read_line();
    con->write("第二");
    con->end_line();
    con->wait_key();
    return (line == "Q000" ? 0 : 1) | (con->key_down('W') ? 0 : 2);
  });
  auto stopped = [&] {
    int status = 0;
    return waitpid(game, &status, WUNTRACED) == game && WIFSTOPPED(status);
  };
  auto isig = [&] { return (term.settings().c_lflag & ISIG) != 0; };
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows(kCursorShown));
  ASSERT_TRUE(term.line_mode_is(false));
  for (int i = 0; i < kPatienceMs && !isig(); ++i) usleep(1000);
  term.type("Q0");
  ASSERT_TRUE(term.shows("Q0"));
  term.type("\x1a");
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(term.shows("\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l"));
  EXPECT_TRUE(term.has_player_settings());

  kill(-game, SIGCONT);  // as the shell's fg does, to the game's whole group
  EXPECT_TRUE(term.shows("\x1b[?1049h\x1b[?25h"));
  EXPECT_TRUE(term.line_mode_is(false));
  EXPECT_TRUE(isig());
  EXPECT_EQ(term.settings().c_lflag & ECHO, 0u);
  EXPECT_TRUE(term.shows("\x1b[2J"));
  EXPECT_TRUE(term.shows("请输入读档码\r\nQ0"));
  term.type("00\r");
  ASSERT_TRUE(term.shows(kCursorHidden));
  ASSERT_TRUE(term.shows("第二"));
  EXPECT_EQ(term.passed().find("\x1b[2J"), std::string::npos) << "drawn again: " << term.passed();

  kill(game, SIGTSTP);
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(term.shows(kMainScreen));
  kill(-game, SIGCONT);
  EXPECT_TRUE(term.shows("\x1b[?1049h\x1b[?25l"));
  EXPECT_FALSE(isig());
  EXPECT_TRUE(term.shows("第二"));
  term.type("w");
  EXPECT_EQ(exit_status(game), 0);
}

// Stopped by a signal the game cannot handle (kill -STOP), it cannot give the
// terminal back; the player's shell then puts its own settings in place. Let
// go on, the game sets its own up again and draws its screen.
TEST(TerminalPty, ContinuedAfterAStopItCouldNotHandleTheGameSetsItsTerminalUpAgain) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    std::unique_ptr<Console> con = make_terminal_console(term.setup());
    con->clear(Layout::kText);
    con->write("第一章节");
    con->end_line();
    con->wait_key();
    return con->key_down('Q') ? 0 : 2;
  });
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows("第一章节"));
  kill(game, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, WUNTRACED), game);
  ASSERT_TRUE(WIFSTOPPED(status));
  termios shell = term.player_settings();
  tcsetattr(term.slave(), TCSANOW, &shell);

  kill(game, SIGCONT);
  EXPECT_TRUE(term.shows("\x1b[2J"));
  EXPECT_TRUE(term.shows("第一章节"));
  EXPECT_TRUE(term.line_mode_is(false));
  term.type("q");
  EXPECT_EQ(exit_status(game), 0);
}

// The player's locale decides the terminal's encoding, as the game starts
// from the player's shell: one that writes Chinese as GBK gets the text in
// GBK. The GBK locale is made for the test alone, where the system can.
TEST(TerminalPty, AGbkLocaleGetsTheTextInGbk) {
  const std::string locales =
      std::filesystem::temp_directory_path() / ("vqz-locales-" + std::to_string(getpid()));
  std::filesystem::create_directories(locales);
  for (const char* codeset : {"GBK", "GB2312"}) {
    std::string made = "localedef -i zh_CN -f " + std::string(codeset) + " " + locales + "/zh_CN." +
                       codeset + " >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) {
      std::filesystem::remove_all(locales);
      GTEST_SKIP() << "no " << codeset << " locale can be made here";
    }
  }
  struct Case {
    const char* locale;
    const char* text;  // 第一章节 as the terminal receives it
  } cases[] = {
      {"zh_CN.GBK", "\xb5\xda\xd2\xbb\xd5\xc2\xbd\xda"},
      {"zh_CN.GB2312", "\xb5\xda\xd2\xbb\xd5\xc2\xbd\xda"},  // GBK's older part
      {"C.UTF-8", "第一章节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    PtyTerminal term;
    pid_t game = run_game_process(term, [&] {
      ::dup2(term.slave(), STDOUT_FILENO);
      setenv("LOCPATH", locales.c_str(), 1);
      setenv("LC_ALL", c.locale, 1);
      setenv("TERM", "xterm-256color", 1);
      std::unique_ptr<Console> con = make_terminal_console();
      con->write("第一章节");
      con->flush();
      return 0;
    });
    // The game asks the terminal it runs in, which is this one, not the
    // terminal the tests were started from.
    ASSERT_TRUE(term.shows("\x1b[c"));
    term.type(kAnswer);
    EXPECT_TRUE(term.shows(c.text));
    EXPECT_EQ(exit_status(game), 0);
  }
  std::filesystem::remove_all(locales);
}

// The keys the player asks for with VQZ_KEYS: the kitty protocol without
// asking the terminal, the legacy keys whatever it answers, and where unset
// (or set to anything else) what the terminal answers decides. Here it
// answers that it speaks the kitty protocol.
TEST(TerminalPty, VqzKeysChoosesTheKeys) {
  struct Row {
    const char* keys;  // VQZ_KEYS; nullptr: unset
    bool asked;        // the terminal is asked for its keyboard flags
    bool pushed;       // the kitty flags are pushed
  } rows[] = {
      {"kitty", false, true},
      {"legacy", false, false},
      {nullptr, true, true},
      {"Legacy", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys ? row.keys : "unset");
    PtyTerminal term;
    pid_t game = run_game_process(term, [&] {
      ::dup2(term.slave(), STDOUT_FILENO);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (row.keys) {
        setenv("VQZ_KEYS", row.keys, 1);
      } else {
        unsetenv("VQZ_KEYS");
      }
      std::unique_ptr<Console> con = make_terminal_console();
      con->write("第一章节");
      con->flush();
      return 0;
    });
    ASSERT_TRUE(term.shows("\x1b[c"));
    EXPECT_EQ(term.passed().find("\x1b[?u") != std::string::npos, row.asked) << term.passed();
    term.type(std::string("\x1b[?0u") + kAnswer);
    ASSERT_TRUE(term.shows("第一章节"));
    EXPECT_EQ(term.passed().find("\x1b[>11u") != std::string::npos, row.pushed) << term.passed();
    if (row.pushed && term.shows("\x1b[<u\x1b[c")) term.type(kAnswer);
    EXPECT_EQ(exit_status(game), 0);
  }
}

// Where the game cannot be played it says why, in one line on standard
// error, and ends with status 1: its output is not a terminal (a file), the
// terminal cannot show its screen (TERM=dumb), or there is no terminal to
// read keys from (standard input a file, no controlling terminal) when the
// first key is waited for; the screen of that wait shows, in the size of
// the window it is drawn in.
TEST(TerminalPty, WhereTheGameCannotBePlayedItSaysWhyAndEnds) {
  struct Row {
    const char* name;
    bool output_to_file;
    const char* term;
    const char* said;
    bool draws;
  } rows[] = {
      {"output to a file", true, "xterm-256color",
       "vqz: standard output is not a terminal; start the game in a terminal\n", false},
      {"TERM=dumb", false, "dumb",
       "vqz: this terminal (TERM=dumb) cannot show the game's screen; start the game in a "
       "terminal that can\n",
       false},
      {"no terminal for keys", false, "xterm-256color",
       "vqz: no terminal to read keys from (standard input is not a terminal and /dev/tty "
       "cannot be opened); start the game in a terminal\n",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyTerminal term(30, 100);
    int err[2], file[2];
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(pipe(file), 0);
    pid_t game = fork();
    if (game == 0) {
      // A session of its own without a controlling terminal: /dev/tty is
      // none.
      setsid();
      int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, STDIN_FILENO);
      ::dup2(row.output_to_file ? file[1] : term.slave(), STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      setenv("TERM", row.term, 1);
      int status = 0;
      try {
        std::unique_ptr<Console> con = make_terminal_console();
        con->clear(Layout::kFixed);
        for (int i = 1; i <= 25; ++i) {
          con->write("第" + std::to_string(i) + "行");
          con->end_line();
        }
        con->wait_key();
      } catch (const ProgramExit& end) {
        status = end.status;
      }
      _exit(status);
    }
    ::close(err[1]);
    ::close(file[1]);
    EXPECT_EQ(exit_status(game), 1);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;)
      said.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(said, row.said);
    if (row.draws) {
      EXPECT_TRUE(term.shows("第25行"));
      EXPECT_EQ(term.passed().find("窗口太小"), std::string::npos);
    }
    ::close(err[0]);
    ::close(file[0]);
  }
}

// Started with standard input closed, the game's terminal (/dev/tty) opens
// as descriptor 0: the game plays on it, keys, dropped keys and lines alike.
TEST(TerminalPty, WithStandardInputClosedTheTerminalStillPlays) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    ::close(STDIN_FILENO);
    ::dup2(term.slave(), STDOUT_FILENO);
    setenv("TERM", "xterm-256color", 1);
    std::unique_ptr<Console> con = make_terminal_console();
    con->write("第一章节");
    con->flush();
    con->wait_key();
    if (!con->key_down('Q')) return 2;
    // A countdown: the key typed meanwhile (once it has reached the
    // terminal) is dropped.
    con->write("倒计时");
    con->flush();
    int unread = 0;
    for (int i = 0; i < kPatienceMs && unread == 0; ++i) {
      usleep(1000);
      ioctl(STDIN_FILENO, FIONREAD, &unread);
    }
    con->drop_pending_keys();
    con->write("第二");
    con->flush();
    con->wait_key();
    if (con->key_down('D') || !con->key_down('S')) return 3;
    return con->read_line() == "Q000" ? 0 : 4;
  });
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows("第一章节"));
  term.type("q");
  ASSERT_TRUE(term.shows("倒计时"));
  term.type("d");
  ASSERT_TRUE(term.shows("第二"));
  term.type("s");
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_EQ(exit_status(game), 0);
}

// Standard input a terminal the game cannot take as its own (not its
// controlling terminal: /dev/tty opens none): a line is read in the
// terminal's own line mode, echoed by the terminal alone, and Ctrl+D there
// ends that read only: the player is still at the terminal.
TEST(TerminalPty, LinesFromATerminalWithoutASession) {
  PtyTerminal term;
  pid_t game = fork();
  if (game == 0) {
    setsid();
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) ::dup2(term.slave(), fd);
    setenv("TERM", "xterm-256color", 1);
    int status = 0;
    try {
      std::unique_ptr<Console> con = make_terminal_console();
      con->write("请输入读档码");
      con->end_line();
      if (con->read_line() != "Q000") status = 2;
      if (con->read_line() != std::nullopt) status = 3;
      if (con->read_line() != "Q7a0") status = 4;
      con->write("完");
      con->flush();
    } catch (const ProgramExit& end) {
      status = 10 + end.status;
    }
    _exit(status);
  }
  // The prompt shows before the line is typed.
  ASSERT_TRUE(term.shows("请输入读档码"));
  term.type("Q000\r\x04Q7a0\r");
  EXPECT_EQ(exit_status(game), 0);
  ASSERT_TRUE(term.shows("完"));
  const std::string seen = term.passed();
  EXPECT_EQ(seen.find("Q000"), seen.rfind("Q000")) << seen;
}

// A terminal that gives no size (a serial line, an emulator that never set
// it) is taken as 80 columns by 24 rows: a screen of that size shows whole,
// not the notice that the window is too small, and the message box stands
// in its middle; a line one column wider gets the notice.
TEST(TerminalPty, AWindowOfNoSizeIsTakenAs80By24) {
  struct Row {
    int rows, cols;
  } rows[] = {{0, 0}, {0, 80}, {24, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rows) + "x" + std::to_string(row.cols));
    PtyTerminal term(row.rows, row.cols);
    std::unique_ptr<Console> con = term.start(term.setup());
    con->clear(Layout::kFixed);
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += "中";
    con->write(wide);
    con->end_line();
    for (int i = 2; i <= 24; ++i) {
      con->write("第" + std::to_string(i) + "行");
      con->end_line();
    }
    con->flush();
    ASSERT_TRUE(term.shows("第24行"));
    EXPECT_EQ(term.passed().find("窗口太小"), std::string::npos);
    auto boxed = beside(term, [&] { con->window().message_box("提示", "ab"); });
    EXPECT_TRUE(term.shows("\x1b[9;34H"));
    term.type("q");
    EXPECT_TRUE(boxed.ends());
    // One column more than 80 does not fit.
    con->clear(Layout::kFixed);
    con->write(wide + "a");
    con->end_line();
    con->flush();
    EXPECT_TRUE(term.shows("窗口太小"));
  }
}

// With the kitty keys a line is typed as plain text: the flags are popped
// for the line read (what the terminal sent before it took the pop in
// waited out) and pushed again once the line has been read.
TEST(TerminalPty, ALineReadTakesTheKittyKeysOffAndBack) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup(TerminalSetup::Keys::kKitty));
  ASSERT_TRUE(term.shows("\x1b[>11u"));
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows("\x1b[<u\x1b[c"));
  term.type(kAnswer);
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_EQ(line.get(), "Q000");
  EXPECT_TRUE(term.shows("\x1b[>11u"));
  end_with_kitty_keys(term, con);
}

// Ctrl+C typed before a line read, not yet read as a key (a story's last
// line): the game ends as it does at Ctrl+C anywhere, before the read.
TEST(TerminalPty, CtrlCTypedBeforeALineReadEndsTheGame) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  term.type("Q\x03");
  ASSERT_TRUE(term.unread_input_becomes(2));
  auto line = beside(term, [&] {
    try {
      con->read_line();
    } catch (const ProgramExit& end) {
      return end.status;
    }
    return 0;
  });
  EXPECT_EQ(line.get(), 130);
}

// Once a line has been read, the game is back at its keys: a resize during
// the next key wait draws the screen again, the key ends the wait, and keys
// typed while a story plays out start the next line.
TEST(TerminalPty, AfterALineReadTheGameIsBackAtItsKeys) {
  PtyTerminal term;
  std::unique_ptr<Console> con = term.start(term.setup());
  con->clear(Layout::kText);
  con->write("请输入读档码");
  con->end_line();
  auto line = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("Q000\r");
  EXPECT_EQ(line.get(), "Q000");
  con->write("第一章节");
  con->end_line();
  auto wait = beside(term, [&] {
    con->wait_key();
    return con->key_down('D');
  });
  ASSERT_TRUE(term.shows("第一章节"));
  term.resize(30, 100);
  EXPECT_TRUE(term.shows("\x1b[2J"));
  EXPECT_TRUE(term.shows("请输入读档码\r\nQ000\r\n第一章节"));
  term.type("d");
  EXPECT_TRUE(wait.get());
  term.type("73");
  ASSERT_TRUE(term.unread_input_becomes(2));
  ASSERT_TRUE(term.unread_input_becomes(0, [&] { con->key_down(vk::kCtrl); }));
  auto next = beside(term, [&] { return con->read_line(); });
  ASSERT_TRUE(term.shows(kCursorShown));
  term.type("1\r");
  EXPECT_EQ(next.get(), "731");
}

// A key wait and the keys dropped at a countdown take what was typed: none
// of it starts the next line.
TEST(TerminalPty, KeysOfAWaitOrDroppedStartNoLine) {
  struct Row {
    const char* name;
    void (*take)(Console&);
  } rows[] = {
      {"a key wait", [](Console& con) { con.wait_key(); }},
      {"dropped keys", [](Console& con) { con.drop_pending_keys(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyTerminal term;
    std::unique_ptr<Console> con = term.start(term.setup());
    term.type("d");
    ASSERT_TRUE(term.unread_input_becomes(1));
    row.take(*con);
    auto line = beside(term, [&] { return con->read_line(); });
    ASSERT_TRUE(term.shows(kCursorShown));
    term.type("Q000\r");
    EXPECT_EQ(line.get(), "Q000");
  }
}

// --- the last word -----------------------------------------------------------------

TEST(TerminalPty, TheLastLineWrittenIsThePartingLineInThePlayersEncoding) {
  PtyTerminal term;
  TerminalSetup setup = term.setup();
  setup.gbk = true;
  std::unique_ptr<Console> con = term.start(setup);
  con->write("请输入读档码");
  con->end_line();
  con->set_color(kBrightRed);
  con->write("读入存档码错误,代码:0x01");
  con->end_line();
  con->set_color(kPlain);
  EXPECT_EQ(con->parting_line(),
            "\xb6\xc1\xc8\xeb\xb4\xe6\xb5\xb5\xc2\xeb\xb4\xed\xce\xf3,\xb4\xfa\xc2\xeb:0x01");
}

}  // namespace
}  // namespace vqz
