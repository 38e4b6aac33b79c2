// Output to a file or a pipe: the text as GBK bytes with the line ends of a
// Windows text file, a clear as the form feed "cls" writes there.
#include "console/encoding.h"
#include "console/line_buffer.h"
#include "console/win32/encoding_win32.h"
#include "console/win32/output_win32.h"

namespace vqz {

namespace {

constexpr DWORD kChunk = 4096;

class RedirectedOutput final : public Win32Output {
 public:
  RedirectedOutput(Win32Calls& sys, HANDLE out) : sys_(sys), out_(out) {}

  void clear(Layout) override {
    // What "cls" writes when its output is not a console.
    flush();
    send("\f");
  }

  void set_color(int attr) override {
    // Text already written must show in the colour it was written in.
    flush();
    sys_.SetConsoleTextAttribute(out_, static_cast<WORD>(attr));
  }

  void write(std::string_view text) override { pending_ += text; }

  void end_line() override {
    pending_ += '\n';
    flush();
  }

  void flush() override {
    if (!pending_.empty()) {
      std::string text;
      text.swap(pending_);
      send(text);
    }
  }

  void begin_footer() override {}
  bool scroll_key(int) override { return false; }

  bool covered() const override { return false; }
  void resized() override {}

  std::optional<std::string> read_echoed(
      const std::function<std::optional<std::string>()>& read) override {
    flush();
    std::optional<std::string> line = read();
    if (line) line = plain_line(*line);
    return line;
  }

 private:
  // Writes UTF-8 text to a file or a pipe now: GBK bytes with the line ends
  // of a Windows text file.
  void send(std::string_view text) {
    if (!usable(out_)) return;
    std::string bytes;
    for (char ch : utf8_to_gbk(text)) {
      if (ch == '\n') bytes += '\r';
      bytes += ch;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DWORD written = 0;
      DWORD count = rest.size() > kChunk ? kChunk : static_cast<DWORD>(rest.size());
      if (!sys_.WriteFile(out_, rest.data(), count, &written) || written == 0) return;
      rest.remove_prefix(written);
    }
  }

  Win32Calls& sys_;
  HANDLE out_;
  std::string pending_;  // written, not yet sent
};

}  // namespace

std::unique_ptr<Win32Output> make_redirected_output(Win32Calls& sys, HANDLE out) {
  return std::make_unique<RedirectedOutput>(sys, out);
}

}  // namespace vqz
