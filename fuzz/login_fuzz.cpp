// The login (shell/login.h): what the player types at the save code prompt
// and at the network question.
//
// Input: the typed lines, "\n" between them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "console/scripted/console_scripted.h"
#include "game/savecode.h"
#include "game/scripted/world_scripted.h"
#include "game/state.h"
#include "shell/login.h"

namespace {

// The login run over `typed`; false when it ended the program.
bool login(std::string_view typed, vqz::ScriptedConsole& con) {
  vqz::reset_state();
  con.type(typed);
  // The version probe never reaches the network here.
  vqz::ScriptedWorld world;
  try {
    vqz::read(con, world);
  } catch (const vqz::ProgramExit& end) {
    FUZZ_CHECK(end.status == 1);
    return false;
  }
  return true;
}

struct Saved {
  int coin, progress, ac[3], shop[2];
  bool operator==(const Saved&) const = default;
};

Saved saved() {
  return {
      vqz::coin, vqz::cs[1], {vqz::ac[0], vqz::ac[1], vqz::ac[2]}, {vqz::shop[0], vqz::shop[1]}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);

  vqz::ScriptedConsole con;
  if (!login(typed, con)) return 0;
  // A login that goes on leaves a state the game can play and save.
  const Saved state = saved();
  FUZZ_CHECK(state.coin >= 0 && state.coin <= 250 && state.coin % 10 == 0);
  FUZZ_CHECK(state.progress >= 0 && state.progress <= 7);
  for (int f : state.ac) FUZZ_CHECK(f == 0 || f == 1);
  for (int f : state.shop) FUZZ_CHECK(f == 0 || f == 1);

  // Its save code, typed at the next login, gives the same state back.
  const std::string code = vqz::out(state.coin, state.progress, state.ac, state.shop);
  vqz::ScriptedConsole next;
  FUZZ_CHECK(login(code + "\n0", next));
  FUZZ_CHECK(saved() == state);
  FUZZ_CHECK(next.transcript().find("错误") == std::string::npos);
  return 0;
}
