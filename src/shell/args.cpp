#include "shell/args.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "console/encoding.h"

namespace vqz {

namespace {

// One option of the command line: how it is written, where its value goes
// and what it must be, and what --help says of it.
struct Option {
  std::string_view name;
  // Its value's name in the help ("FILE"); "" for an option that takes none.
  std::string_view value;
  // Where its value is kept; nullptr for one that takes none, which asks
  // for `asks` instead.
  std::optional<std::string> Args::*kept;
  Args::Run asks;
  // What is wrong with its value, or with the options it goes with; nothing
  // when all is well (or it was not given). nullptr: nothing can be.
  std::optional<std::string> (*check)(const Args& args);
  // Its line in --help, after the name and the value's name; a "\n" goes on
  // on the next line, under the first one's text.
  std::string_view help;
};

constexpr Option kOptions[] = {
    {"--help", "", nullptr, Args::Run::kHelp, nullptr, "this text"},
    {"--version", "", nullptr, Args::Run::kVersion, nullptr, "the game's version"},
    {"--record", "FILE", &Args::record, Args::Run::kGame,
     [](const Args& args) -> std::optional<std::string> {
       if (args.record && args.replay) return "vqz: one --record or --replay at a time";
       return std::nullopt;
     },
     "play as usual and write the game to FILE as it goes, a\n"
     "new file of yours alone (it holds the save code typed at\n"
     "the login)"},
    {"--replay", "FILE", &Args::replay, Args::Run::kGame, nullptr,
     "show a recorded game again; Space pauses, Ctrl+C stops"},
    {"--speed", "N", &Args::speed, Args::Run::kGame,
     [](const Args& args) -> std::optional<std::string> {
       if (!args.speed) return std::nullopt;
       if (!args.replay) return "vqz: --speed goes with --replay";
       if (!speed_value(*args.speed))
         return "vqz: --speed wants a whole number from 0 to 1000, not '" +
                shown_text(*args.speed) + "'";
       return std::nullopt;
     },
     "with --replay: N times as fast (0: as fast as it goes)"},
};

Args bad(std::string_view what, std::string_view arg) {
  Args args;
  args.run = Args::Run::kBadArgument;
  args.error =
      "vqz: " + std::string(what) + " '" + shown_text(arg) + "' (vqz --help lists the options)";
  return args;
}

}  // namespace

Args parse_args(std::span<const char* const> argv) {
  Args args;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg.substr(0, arg.find('='));
    const Option* option = nullptr;
    for (const Option& o : kOptions) {
      if (o.name == name) option = &o;
    }
    if (!option) return bad("unknown argument", arg);
    std::string_view value;
    if (name.size() < arg.size()) {
      if (!option->kept) return bad("no value is taken by", arg);
      value = arg.substr(name.size() + 1);
    } else if (option->kept) {
      // The next argument, unless it is an option itself (`--record --speed
      // 2` has forgotten the file's name; `--record=--speed` names it).
      if (i + 1 == argv.size() || std::string_view(argv[i + 1]).starts_with("--"))
        return bad("a value is needed after", arg);
      value = argv[++i];
    }
    if (option->kept) {
      // No file is named "", and no speed either.
      if (value.empty()) return bad("a value is needed after", arg);
      args.*option->kept = std::string(value);
    } else {
      args.run = option->asks;
    }
  }
  return args;
}

std::optional<std::string> check_values(const Args& args) {
  for (const Option& option : kOptions) {
    if (!option.check) continue;
    if (std::optional<std::string> wrong = option.check(args)) return wrong;
  }
  return std::nullopt;
}

std::optional<int> speed_value(std::string_view text) {
  int speed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || speed < 0 ||
      speed > 1000)
    return std::nullopt;
  return speed;
}

namespace {

// The usage text: what every build shares, and what differs where the game
// runs in a Windows console rather than a terminal (how it starts, where it
// finds its files, which environment variables it reads).
constexpr std::string_view kUsage =
    R"(Usage: vqz [--help | --version | --record FILE | --replay FILE [--speed N]]

Xin Jiujiu Mizhen Ji (vqz): a console adventure of seven trap-puzzle mazes.
)";

#ifdef _WIN32
constexpr std::string_view kStart =
    R"(Start it without arguments in a console window (cmd, PowerShell or Windows
Terminal, any code page) of at least 71 columns and 29 rows, in the folder
where the save should go; a double click on vqz.exe starts it in its own
folder.
)";
#else
constexpr std::string_view kStart =
    R"(Start it without arguments in a terminal (UTF-8 or GBK locale) of at least
71 columns and 29 rows, in the folder where the save should go.
)";
#endif

constexpr std::string_view kKeys = R"(
Keys
  Login         type the save code, Enter (the first time: the code shown as
                the initial save code, Q000); then 0 (offline) or 1 (allow
                the version check), Enter
  Main menu     1 chapter 1, 9 achievements, S shop, 0 save, G web page,
                Ctrl+Z announcements, Ctrl+E console (settings)
  Level select  the level's number + 3 (4 level 1 ... 9 level 6, 0 level 7),
                B back
  In a level    W A S D move, Ctrl+W/A/S/D fire the energy gun (once bought),
                Ctrl+Z leave the level or skip a story; level 3 asks for a
                password: type it, Enter
  Shop          1 / 2 buy, any other key back
  Console       page 1: 1 2 3 difficulty, T new save code, D next page;
                page 2: 0 / 1 stories on / off, Y / N all level names;
                A previous page, B back
  Announcements A / D turn the page, any other key back
  Stories, messages: any key goes on
  Ctrl+C quits at any time.
)";

#ifdef _WIN32
constexpr std::string_view kFiles = R"(
Files
  .\file\userdata.txt  the save code, written by key 0 and by a level's first
                       win; the game never reads it: type it at the next start
  .\data.txt           the version check's answer, when the network is allowed
  The announcement pages come from .\strings\ of the working folder, else from
  the strings\ folder beside vqz.exe, else from the strings\ folder of the
  source tree the game was built from.

Environment
  VQZ_SEED=N                   fixes the random numbers of level 3
  VQZ_ENDPOINT=https://...     the game's web site (version check, key G)
)";
#else
constexpr std::string_view kFiles = R"(
Files
  ./file/userdata.txt  the save code, written by key 0 and by a level's first
                       win; the game never reads it: type it at the next start
  ./data.txt           the version check's answer, when the network is allowed
  The announcement pages come from ./strings/ of the working folder, else from
  share/vqz/strings/ of the installation (cmake --install), else from the
  strings/ folder of the source tree the game was built from.

Environment
  VQZ_KEYS=legacy|kitty|auto   how keys are read (auto: the kitty keyboard
                               protocol where the terminal speaks it)
  VQZ_SETTLE_MS=0..1000        how long after a key others count as pressed
                               with it, where the terminal reports no
                               releases (default 30)
  VQZ_SEED=N                   fixes the random numbers of level 3
  VQZ_ENDPOINT=https://...     the game's web site (version check, key G)
  VQZ_COLORS=terminal|256|classic
                               the terminal's own sixteen colours, or the
                               classic console's in 256 colours or in 24
                               bits (the default: the most the terminal has)
)";
#endif

// The options' part of the help, each option's lines from its row: the
// name and the value's name, then the text in a column of its own.
std::string options_text() {
  constexpr std::size_t kTextColumn = 19;
  std::string text = "\nOptions\n";
  for (const Option& option : kOptions) {
    std::string line = "  " + std::string(option.name);
    if (!option.value.empty()) line += " " + std::string(option.value);
    line.resize(std::max(line.size() + 1, kTextColumn), ' ');
    for (char ch : option.help) {
      if (ch == '\n') {
        text += line + "\n";
        line.assign(kTextColumn, ' ');
      } else {
        line += ch;
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace

std::string_view usage_text() {
  static const std::string text = std::string(kUsage) + std::string(kStart) + std::string(kKeys) +
                                  std::string(kFiles) + options_text();
  return text;
}

}  // namespace vqz
