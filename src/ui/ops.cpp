#include "ui/ops.h"

namespace vqz {

void cls(Console& con, Layout layout) { con.clear(layout); }

void pause(Console& con) { con.wait_key(); }

void wait(Console& con, double seconds) {
  // The small bias keeps 0.03 s at 30 ms despite binary rounding.
  con.sleep_ms(static_cast<std::int64_t>(seconds * 1000 + 1e-6));
}

void colorclear(Console& con) { con.set_color(kPlain); }

void qd(ConsoleWindow& window) { window.message_box("敬请期待", "该功能暂未实现,敬请期待!"); }

bool chord(Console& con, int letter) { return con.key_down(vk::kCtrl) && con.key_down(letter); }

void logo(Console& con) {
  struct Glyph {
    const char* text;
    int color;
  };
  static constexpr Glyph kTitle[] = {
      {"新", kBrightYellow}, {"·", kPlain}, {"啾", kRed},     {"啾", kYellow},
      {"迷", kGreen},        {"阵", kBlue}, {"记", kMagenta},
  };
  for (const Glyph& glyph : kTitle) {
    con.set_color(glyph.color);
    con.write(glyph.text);
  }
  con.end_line();
  colorclear(con);
}

// The colour is not reset afterwards, so a caller that goes on to write plain text, or hands the
// console on, calls colorclear itself.
void line(Console& con, int color, std::string_view text) {
  con.set_color(color);
  con.write(text);
  con.end_line();
}

}  // namespace vqz
