/*
 * Turns coins, progress and flags into a four-character code and back, each character being an
 * index into a fixed alphabet. The encoders work only on their arguments, while get_coin changes
 * the shared balance.
 */
#include "game/savecode.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "game/state.h"
#include "ui/ops.h"

namespace vqz {

std::string fresh_code() { return std::string(1, C_O_I_N[0]) + "000"; }

char ac_change(std::span<const int, 3> flags) {
  int v = 0;
  // Flags 1, 0, 1 give 1 | 4 = 5, so '5'.
  for (int i = 0; i < 3; ++i) v |= (flags[i] == 1) << i;
  return ac_SET[v];
}

char shop_change(std::span<const int, 2> flags) {
  int v = 0;
  for (int i = 0; i < 2; ++i) v |= (flags[i] == 1) << i;
  return shop_SET[v];
}

std::string out(int coins, int progress, std::span<const int, 3> achievements,
                std::span<const int, 2> shop_flags) {
  // Negatives are caught before the cast: -10 would wrap to a huge index and save as the top
  // balance.
  std::size_t tens = coins < 0 ? 0 : static_cast<std::size_t>(coins / 10);
  if (tens >= C_O_I_N.size()) tens = C_O_I_N.size() - 1;
  std::string code;
  code += C_O_I_N[tens];
  code += CN1[static_cast<std::size_t>(std::clamp(progress, 0, static_cast<int>(CN1.size()) - 1))];
  code += ac_change(achievements);
  code += shop_change(shop_flags);
  return code;
}

// Units are lost: 65 coins save as 'm', index 6, and read back as 60.
int in_coin(std::string_view code) {
  if (code.empty()) return 0;
  std::size_t i = C_O_I_N.find(code[0]);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) * 10;
}

int in_progress_char(char ch) {
  std::size_t i = ch == '\0' ? std::string_view::npos : CN1.find(ch);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

void char_change(char ch, std::span<int> target, Console& con) {
  std::size_t v = ac_SET.find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  if (v == std::string_view::npos || ch == '\0') {
    line(con, kBrightRed, "读入数据错误,请检查你的输入");
    wait(con, 1);
    // Without this, npos has all bits set and would turn on every flag.
    v = 0;
    colorclear(con);
  }
  // Bits beyond the target are dropped: '9' sets only the first of three flags.
  for (std::size_t i = 0; i < target.size(); ++i) target[i] = static_cast<int>((v >> i) & 1);
}

void get_coin(Console& con, int amount) {
  con.end_line();
  line(con, kYellow, "恭喜获得:[金币]x" + std::to_string(amount));
  coin += amount;
}

}  // namespace vqz
