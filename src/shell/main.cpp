// 新·啾啾迷阵记: a console adventure of seven trap-puzzle mazes.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/console.h"
#include "shell/menu.h"
#include "shell/replay.h"

int main(int argc, char** argv) {
  vqz::RecordedRun recorded;
  if (std::optional<std::string> bad = recorded.start(argc, argv)) {
    std::fprintf(stderr, "%s\n", bad->c_str());
    return 2;
  }
  int status = 0;
  std::string parting;
  try {
    std::unique_ptr<vqz::Console> con = recorded.wrap(vqz::make_console());
    try {
      vqz::run_game(*con, recorded.seed());
    } catch (const vqz::ProgramExit& end) {
      if (end.status != 0) parting = con->parting_line();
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
