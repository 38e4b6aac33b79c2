// Signals from outside while the game holds the terminal: each one whose
// default ends the process ends it with the signal's own status, the
// terminal put back as the player had it (settings, main screen, cursor);
// one the game was started with ignored, and the file-size signal, which
// the game ignores itself, end nothing.
#include <sys/resource.h>

#include "console/console.h"
#include "console/posix/terminal_restore_posix.h"
#include "pty_terminal.h"

namespace vqz {
namespace {

struct Row {
  const char* name;
  int sig;
  bool started_ignored;  // as nohup starts a program
  int status;            // the game's exit status, as a shell gives it
};

TEST(SignalPty, AFatalSignalLeavesTheTerminalAsItWasAnIgnoredOneEndsNothing) {
  const Row rows[] = {
      {"SIGTERM", SIGTERM, false, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, false, 128 + SIGHUP},
      {"SIGQUIT", SIGQUIT, false, 128 + SIGQUIT},
      {"SIGABRT", SIGABRT, false, 128 + SIGABRT},
      {"SIGPIPE", SIGPIPE, false, 128 + SIGPIPE},
      {"SIGBUS", SIGBUS, false, 128 + SIGBUS},
      {"SIGFPE", SIGFPE, false, 128 + SIGFPE},
      {"SIGILL", SIGILL, false, 128 + SIGILL},
      {"SIGSEGV", SIGSEGV, false, 128 + SIGSEGV},
      {"SIGSYS", SIGSYS, false, 128 + SIGSYS},
      {"SIGTRAP", SIGTRAP, false, 128 + SIGTRAP},
      {"SIGXCPU", SIGXCPU, false, 128 + SIGXCPU},
      {"SIGXFSZ", SIGXFSZ, false, 128 + SIGXFSZ},
      {"SIGALRM", SIGALRM, false, 128 + SIGALRM},
      {"SIGUSR1", SIGUSR1, false, 128 + SIGUSR1},
      {"SIGPROF", SIGPROF, false, 128 + SIGPROF},
#ifdef SIGRTMIN
      {"SIGRTMIN", SIGRTMIN, false, 128 + SIGRTMIN},
#endif
      // Ended by the key typed after the signal.
      {"SIGHUP ignored", SIGHUP, true, 0},
      {"SIGPIPE ignored", SIGPIPE, true, 0},
      {"SIGXFSZ ignored", SIGXFSZ, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PtyTerminal term;
    pid_t game = run_game_process(term, [&] {
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(row.sig, row.started_ignored ? SIG_IGN : SIG_DFL);
      std::unique_ptr<Console> con = make_terminal_console(term.setup());
      con->write("第一章节");
      con->end_line();
      con->wait_key();
      return 0;
    });
    ASSERT_TRUE(term.answer_start_up());
    ASSERT_TRUE(term.shows("第一章节"));
    ASSERT_TRUE(term.line_mode_is(false));
    kill(game, row.sig);
    term.type("x");
    EXPECT_EQ(exit_status(game), row.status);
    EXPECT_TRUE(term.shows("\x1b[?1049l"));  // the main screen
    EXPECT_TRUE(term.has_player_settings());
    EXPECT_NE((term.passed() + term.rest()).find("\x1b[?25h"), std::string::npos);  // cursor
  }
}

// However the game goes while it is busy elsewhere (the keys the player
// typed meanwhile not read yet): killed, interrupted, or by a call to exit()
// that no destructor saw. The terminal is as the player had it, the keys
// typed do not reach the player's shell, and a terminal that answered
// nothing at start-up is asked nothing on the way out (its kitty flags
// popped all the same).
TEST(SignalPty, TheWayOutOfABusyGameLeavesNoTypedKeysForTheShell) {
  struct Way {
    const char* name;
    TerminalSetup::Keys keys;
    bool answers;  // the terminal answers the start-up queries
    int sig;       // 0: the game calls exit()
    int status;
  };
  const Way ways[] = {
      {"SIGTERM", TerminalSetup::Keys::kLegacy, true, SIGTERM, 128 + SIGTERM},
      {"SIGINT from outside", TerminalSetup::Keys::kLegacy, true, SIGINT, 130},
      {"exit()", TerminalSetup::Keys::kLegacy, true, 0, 3},
      {"SIGTERM, kitty keys, a terminal that answers nothing", TerminalSetup::Keys::kKitty, false,
       SIGTERM, 128 + SIGTERM},
      {"exit(), kitty keys, a terminal that answers nothing", TerminalSetup::Keys::kKitty, false, 0,
       3},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PtyTerminal term;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t game = run_game_process(term, [&] {
      TerminalSetup setup = term.setup(way.keys);
      if (!way.answers) setup.reply_timeout_ms = 50;
      std::unique_ptr<Console> con = make_terminal_console(setup);
      con->write("第一章节");
      con->end_line();
      con->flush();
      // Busy with something other than keys until told.
      char byte;
      if (::read(go[0], &byte, 1) != 1) return 2;
      std::exit(3);
    });
    ::close(go[0]);
    if (way.answers) {
      ASSERT_TRUE(term.answer_start_up());
    } else {
      ASSERT_TRUE(term.shows("\x1b[c"));
    }
    ASSERT_TRUE(term.shows("第一章节"));
    term.type("rm x\r");
    ASSERT_TRUE(term.unread_input_becomes(5));
    if (way.sig != 0) {
      kill(game, way.sig);
    } else {
      ASSERT_EQ(::write(go[1], "x", 1), 1);
    }
    EXPECT_EQ(exit_status(game), way.status);
    ::close(go[1]);
    ASSERT_TRUE(term.shows("\x1b[?1049l"));
    EXPECT_EQ(term.passed().find("\x1b[c"), std::string::npos) << term.passed();
    EXPECT_EQ(term.passed().find("\x1b[<u") != std::string::npos,
              way.keys == TerminalSetup::Keys::kKitty);
    EXPECT_TRUE(term.has_player_settings());
    EXPECT_EQ(term.shell_would_read(), "");
  }
}

// The window closes while the game waits for the terminal's answer at
// start-up (started with SIGHUP ignored, it finds out by reading): the wait
// ends then, not when the patience for a slow terminal runs out.
TEST(SignalPty, AWindowClosedDuringTheWaitForTheTerminalsAnswerEndsTheWait) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    signal(SIGHUP, SIG_IGN);
    TerminalSetup setup = term.setup();
    setup.reply_timeout_ms = 60'000;
    try {
      std::unique_ptr<Console> con = make_terminal_console(setup);
      con->wait_key();
    } catch (const ProgramExit& end) {
      return end.status;
    }
    return 0;
  });
  ASSERT_TRUE(term.shows("\x1b[c"));
  term.hang_up();
  EXPECT_EQ(exit_status(game), 1);
}

// A storm of resizes while the game is busy (more than the backend's wake-up
// pipe holds before anyone reads it) never stalls the game.
TEST(SignalPty, AStormOfResizesWhileTheGameIsBusyNeverStallsIt) {
  PtyTerminal term;
  pid_t game = run_game_process(term, [&] {
    std::unique_ptr<Console> con = make_terminal_console(term.setup());
    for (int i = 0; i < 100'000; ++i) raise(SIGWINCH);
    con->clear(Layout::kText);
    con->write("第一章节");
    con->end_line();
    con->wait_key();
    return con->key_down('Q') ? 0 : 2;
  });
  ASSERT_TRUE(term.answer_start_up());
  ASSERT_TRUE(term.shows("第一章节"));
  term.type("q");
  EXPECT_EQ(exit_status(game), 0);
}

// While the game changes what the handlers put back (the settings, the
// screen's sequences), every signal it handles waits: a handler never finds
// that record half written. Afterwards the signals the program had blocked
// before, and only those, are blocked again.
TEST(SignalPty, WhileTheRecordChangesTheHandledSignalsWait) {
  const int handled[] = {
      SIGINT,   SIGTSTP,  SIGCONT, SIGWINCH, SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
      SIGSEGV,  SIGBUS,   SIGFPE,  SIGILL,   SIGABRT, SIGALRM, SIGUSR1, SIGUSR2,
#ifdef SIGRTMIN
      SIGRTMIN, SIGRTMAX,
#endif
  };
  sigset_t before, during, after, own;
  sigemptyset(&own);
  sigaddset(&own, SIGCHLD);  // one the program blocks itself
  sigprocmask(SIG_BLOCK, &own, nullptr);
  sigprocmask(SIG_SETMASK, nullptr, &before);
  {
    SignalBlock block;
    sigprocmask(SIG_SETMASK, nullptr, &during);
  }
  sigprocmask(SIG_SETMASK, nullptr, &after);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  for (int sig : handled) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_TRUE(sigismember(&during, sig));
  }
  EXPECT_TRUE(sigismember(&during, SIGCHLD));
  for (int sig = 1; sig < NSIG; ++sig) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig));
  }
}

}  // namespace
}  // namespace vqz
