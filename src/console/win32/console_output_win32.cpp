// Output to a console window. What the game writes is kept as a ScreenModel
// of the window's size (srWindow); each frame the cells that changed go to
// the console in one WriteConsoleOutputW of the rectangle around them, and a
// still screen writes nothing. Nothing clears the console between screens,
// so nothing flickers. The cells are UTF-16 with console attributes, so they
// show right whatever the console's code page and on every console, with or
// without virtual-terminal sequences.
#include <algorithm>
#include <atomic>

#include "console/line_buffer.h"
#include "console/screen_model.h"
#include "console/win32/console_screen_win32.h"
#include "console/win32/output_win32.h"

namespace vqz {

namespace {

// What Ctrl+C and Ctrl+Break need to put the console's colours back: they end
// the process from a thread of their own, past every destructor.
struct ColourRestore {
  Win32Calls* sys;
  HANDLE out;
  WORD attr;
};
std::atomic<const ColourRestore*> restore_on_break{nullptr};

BOOL WINAPI on_break(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (const ColourRestore* r = restore_on_break.load())
      r->sys->SetConsoleTextAttribute(r->out, r->attr);
  }
  return FALSE;  // then the default: the process ends, as it always has
}

class ConsoleOutput final : public Win32Output {
 public:
  ConsoleOutput(Win32Calls& sys, HANDLE out) : sys_(sys), out_(out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (sys_.GetConsoleScreenBufferInfo(out_, &info)) {
      initial_attr_ = info.wAttributes;
      echo_attr_ = info.wAttributes;
      restore_ = {&sys_, out_, info.wAttributes};
      restore_on_break.store(&restore_);
      sys_.SetConsoleCtrlHandler(on_break, TRUE);
      take_window(info);
    }
  }

  ~ConsoleOutput() override {
    // The console is left in the colours it had before the game.
    if (initial_attr_) {
      sys_.SetConsoleCtrlHandler(on_break, FALSE);
      restore_on_break.store(nullptr);
      sys_.SetConsoleTextAttribute(out_, *initial_attr_);
    }
  }

  void clear(Layout layout) override {
    model_.clear();
    model_.set_layout(layout);
  }
  void set_color(int attr) override { model_.set_color(attr); }
  void write(std::string_view text) override { model_.write(text); }
  void end_line() override { model_.end_line(); }
  void flush() override { draw(false); }
  void begin_footer() override { model_.begin_footer(); }

  bool scroll_key(int vk) override {
    if (!scroll_by_key(model_, vk)) return false;
    draw(false);
    return true;
  }

  bool covered() const override { return model_.covered(); }

  void resized() override {
    screen_.forget();
    draw(false);
  }

  std::optional<std::string> read_echoed(
      const std::function<std::optional<std::string>()>& read) override {
    // The console echoes what is typed at its cursor, in its colour: where
    // the next glyph lands and in the colour set for the answer.
    draw(true);
    if (echo_attr_ != model_.color()) {
      echo_attr_ = static_cast<WORD>(model_.color());
      sys_.SetConsoleTextAttribute(out_, echo_attr_);
    }
    std::optional<std::string> line = read();
    // The echoed line is part of the screen now, and the window shows it
    // where the model had nothing: the next frame draws it whole.
    if (line) {
      line = plain_line(*line);
      model_.write(*line);
      model_.end_line();
    }
    screen_.forget();
    cursor_known_ = false;
    return line;
  }

 private:
  // The window's size and where it stands in the console's buffer, which
  // may be taller: the screen is drawn in the rows the window shows.
  void take_window(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const SMALL_RECT& w = info.srWindow;
    if (w.Left != origin_.X || w.Top != origin_.Y) {
      origin_ = {w.Left, w.Top};
      screen_.forget();
      cursor_known_ = false;
    }
    WindowSize size = {w.Right - w.Left + 1, w.Bottom - w.Top + 1};
    if (size.cols > 0 && size.rows > 0 && size != model_.window()) model_.resize(size);
    buffer_rows_ = info.dwSize.Y;
  }

  // One frame: the cells that differ from what the window shows, in one
  // write, and the cursor where the next glyph lands. Nothing when the
  // screen is still. For a line read (`for_read`) the cursor may stand in
  // the row below the window, which scrolls it as the console's own echo
  // would; otherwise it stays in the window's last row.
  void draw(bool for_read) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (sys_.GetConsoleScreenBufferInfo(out_, &info)) take_window(info);
    if (std::optional<SMALL_RECT> changed = screen_.update(model_)) {
      SMALL_RECT region = {static_cast<SHORT>(origin_.X + changed->Left),
                           static_cast<SHORT>(origin_.Y + changed->Top),
                           static_cast<SHORT>(origin_.X + changed->Right),
                           static_cast<SHORT>(origin_.Y + changed->Bottom)};
      sys_.WriteConsoleOutputW(out_, screen_.cells(), screen_.size(), {changed->Left, changed->Top},
                               &region);
    }
    const WindowSize window = model_.window();
    ScreenModel::Position at = model_.cursor();
    if (at.col >= window.cols) at = {at.row + 1, 0};
    if (!for_read) at.row = std::min(at.row, window.rows - 1);
    COORD cursor = {static_cast<SHORT>(origin_.X + at.col),
                    static_cast<SHORT>(std::min(origin_.Y + at.row, buffer_rows_ - 1))};
    if (cursor_known_ && cursor.X == cursor_.X && cursor.Y == cursor_.Y) return;
    sys_.SetConsoleCursorPosition(out_, cursor);
    cursor_ = cursor;
    cursor_known_ = true;
  }

  Win32Calls& sys_;
  HANDLE out_;
  std::optional<WORD> initial_attr_;
  ColourRestore restore_ = {};
  // The screen as the game wrote it, what its window shows, and where the
  // window stands in the buffer.
  ScreenModel model_;
  ConsoleScreen screen_;
  COORD origin_ = {0, 0};
  int buffer_rows_ = 0x7FFF;
  COORD cursor_ = {0, 0};
  bool cursor_known_ = false;
  WORD echo_attr_ = 7;  // the console's own colour, that of its echo
};

}  // namespace

std::unique_ptr<Win32Output> make_console_output(Win32Calls& sys, HANDLE out) {
  return std::make_unique<ConsoleOutput>(sys, out);
}

}  // namespace vqz
