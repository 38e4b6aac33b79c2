// 新·啾啾迷阵记: a console adventure of seven trap-puzzle mazes.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/files.h"
#include "game/world.h"
#include "shell/args.h"
#include "shell/menu.h"
#include "shell/replay.h"

int main(int argc, char** argv) {
  // Before the console: nothing drawn, the terminal untouched.
  const std::vector<std::string> words = vqz::command_line(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  vqz::Args args = vqz::parse_args(pointers);
  switch (args.run) {
    case vqz::Args::Run::kHelp:
      std::fwrite(vqz::usage_text().data(), 1, vqz::usage_text().size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case vqz::Args::Run::kVersion:
      std::printf("vqz %.*s\n", static_cast<int>(vqz::kGameVersion.size()),
                  vqz::kGameVersion.data());
      return std::fflush(stdout) == 0 ? 0 : 1;
    case vqz::Args::Run::kBadArgument:
      std::fprintf(stderr, "%s\n", args.error.c_str());
      return 2;
    case vqz::Args::Run::kGame:
      break;
  }
  vqz::RecordedRun recorded;
  if (std::optional<std::string> bad = recorded.start(args)) {
    std::fprintf(stderr, "%s\n", bad->c_str());
    return 2;
  }
  int status = 0;
  std::string parting;
  try {
    vqz::Played played = recorded.wrap(vqz::make_console(), vqz::make_world());
    try {
      vqz::run_game(*played.console, *played.world);
    } catch (const vqz::ProgramExit& end) {
      if (end.status != 0) parting = played.console->parting_line();
      throw;
    }
  } catch (const vqz::ProgramExit& end) {
    // The console has been restored by now: its destructor ran on the way out.
    status = end.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vqz: %s\n", error.what());
    status = 1;
  }
  // The game's screen has gone with the console; its last word stays.
  if (!parting.empty()) std::fprintf(stderr, "%s\n", parting.c_str());
  if (std::string note = recorded.closing_line(); !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  return status;
}
