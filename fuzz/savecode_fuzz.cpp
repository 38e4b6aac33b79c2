// The save code (game/savecode.h): a state written as four characters and
// read back.
//
// Input: a state (the coins from the first four bytes, progress and flags
// from the fifth), then up to four characters typed as a code.
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.h"
#include "console/scripted/console_scripted.h"
#include "game/savecode.h"

namespace {

using vqz::ac_SET;
using vqz::C_O_I_N;
using vqz::CN1;
using vqz::shop_SET;

bool in(std::string_view alphabet, char ch) {
  return ch != '\0' && alphabet.find(ch) != std::string_view::npos;
}

struct Decoded {
  int coins;
  int progress;  // -1: not a progress character
  std::array<int, 3> ac;
  std::array<int, 2> shop;
  bool complained;  // the red error line was shown
};

Decoded decode(std::string_view code) {
  vqz::ScriptedConsole con;
  Decoded d{};
  d.coins = vqz::in_coin(code);
  auto at = [&](std::size_t i) { return i < code.size() ? code[i] : '\0'; };
  std::size_t p = CN1.find(at(1));
  d.progress = at(1) == '\0' || p == std::string_view::npos ? -1 : static_cast<int>(p);
  vqz::char_change(at(2), d.ac, con);
  vqz::char_change(at(3), d.shop, con);
  d.complained = con.transcript().find("读入数据错误") != std::string::npos;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  int coins;
  std::memcpy(&coins, data, sizeof coins);
  data += 4;
  size -= 4;
  const int progress = size > 0 ? data[0] % static_cast<int>(CN1.size()) : 0;
  const int flags = size > 0 ? data[0] >> 3 : 0;
  // Any int counts as a flag value; only 1 sets the flag.
  const std::array<int, 3> ac = {flags & 1, (flags & 2) ? 1 : -1, (flags & 4) ? 1 : 2};
  const std::array<int, 2> shop = {(flags & 8) ? 1 : 0, (flags & 16) ? 1 : 7};
  if (size > 0) {
    ++data;
    --size;
  }

  // A state saved and read back: the balance in tens (0 .. 250), everything
  // else as it was.
  const std::string code = vqz::out(coins, progress, ac, shop);
  FUZZ_CHECK(code.size() == 4);
  const Decoded d = decode(code);
  const int tens = coins < 0 ? 0 : coins / 10 > 25 ? 25 : coins / 10;
  FUZZ_CHECK(d.coins == 10 * tens);
  FUZZ_CHECK(d.progress == progress);
  for (int i = 0; i < 3; ++i) FUZZ_CHECK(d.ac[i] == (ac[i] == 1));
  for (int i = 0; i < 2; ++i) FUZZ_CHECK(d.shop[i] == (shop[i] == 1));
  FUZZ_CHECK(!d.complained);
  FUZZ_CHECK(vqz::out(d.coins, d.progress, d.ac, d.shop) == code);

  // Any code typed in: a sound state, saved again as the same state.
  const std::string_view typed(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
  const Decoded t = decode(typed);
  FUZZ_CHECK(t.coins >= 0 && t.coins <= 250 && t.coins % 10 == 0);
  FUZZ_CHECK(t.coins == 0 || (!typed.empty() && in(C_O_I_N, typed[0])));
  for (int f : t.ac) FUZZ_CHECK(f == 0 || f == 1);
  for (int f : t.shop) FUZZ_CHECK(f == 0 || f == 1);
  // The error line shows exactly when a flag character is not one.
  auto flag_char = [&](std::size_t i) {
    return i < typed.size() &&
           in(ac_SET, static_cast<char>(std::toupper(static_cast<unsigned char>(typed[i]))));
  };
  FUZZ_CHECK(t.complained == !(flag_char(2) && flag_char(3)));
  if (t.progress >= 0) {
    const std::string again = vqz::out(t.coins, t.progress, t.ac, t.shop);
    const Decoded u = decode(again);
    FUZZ_CHECK(u.coins == t.coins && u.progress == t.progress && u.ac == t.ac && u.shop == t.shop);
    // A code in the form the game writes is the code of the state it reads as.
    if (typed.size() == 4 && in(C_O_I_N, typed[0]) && in(ac_SET.substr(0, 8), typed[2]) &&
        in(shop_SET.substr(0, 4), typed[3])) {
      FUZZ_CHECK(again == typed);
    }
  }
  return 0;
}
