#include "screens/notice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "console/encoding.h"
#include "console/ops.h"

namespace vqz {

namespace {

// The first 17 bytes of a page text are its heading.
constexpr std::size_t kHeadingBytes = 17;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A GBK character is one byte below 0x80, or a lead byte 0x81..0xFE followed
// by a trail byte 0x40..0xFE other than 0x7F.
bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The UTF-8 form of every GBK character of two bytes, and of the bytes
// 0x80..0xFF standing alone, worked out once with a single conversion so a
// page of any size costs one table look-up a character. `size` 0 marks a
// sequence that is no GBK character.
class GbkTable {
 public:
  struct Glyph {
    char bytes[3];
    unsigned char size;
  };

  static const GbkTable& get() {
    static const GbkTable table;
    return table;
  }

  const Glyph& pair(unsigned char lead, unsigned char trail) const {
    return pairs_[(lead - 0x81) * kTrails + (trail - 0x40)];
  }
  const Glyph& single(unsigned char b) const { return singles_[b - 0x80]; }

 private:
  static constexpr int kLeads = 0xFE - 0x81 + 1;
  static constexpr int kTrails = 0xFF - 0x40;  // 0x40..0xFE, 0x7F left unused

  GbkTable() {
    // Every candidate on a line of its own, converted in one go; a line that
    // is not exactly one glyph was no GBK character.
    std::string all;
    auto each = [](auto&& visit) {
      for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          if (trail != 0x7F) visit(std::string{char(lead), char(trail)}, lead, trail);
        }
      }
      for (int b = 0x80; b <= 0xFF; ++b) visit(std::string{char(b)}, b, -1);
    };
    int count = 0;
    each([&](const std::string& gbk, int, int) {
      all += gbk;
      all += '\n';
      ++count;
    });
    std::string utf8 = gbk_to_utf8(all);
    std::vector<std::string_view> lines;
    std::string_view rest = utf8;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      lines.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    // Should a converter ever swallow a separator, fall back to converting
    // each candidate on its own: slow, but right.
    bool lined_up = static_cast<int>(lines.size()) == count && rest.empty();
    int i = 0;
    each([&](const std::string& gbk, int lead, int trail) {
      std::string alone;
      std::string_view text = lined_up ? lines[i] : std::string_view(alone = gbk_to_utf8(gbk));
      ++i;
      Glyph& glyph =
          trail < 0 ? singles_[lead - 0x80] : pairs_[(lead - 0x81) * kTrails + (trail - 0x40)];
      glyph.size = 0;
      bool one_glyph = !text.empty() && text.size() <= 3 &&
                       static_cast<unsigned char>(text[0]) >= 0x80 &&
                       text.find(kReplacement) == std::string_view::npos;
      if (!one_glyph) return;
      for (std::size_t k = 0; k < text.size(); ++k) glyph.bytes[k] = text[k];
      glyph.size = static_cast<unsigned char>(text.size());
    });
  }

  std::array<Glyph, kLeads * kTrails> pairs_{};
  std::array<Glyph, 0x80> singles_{};
};

// Writes GBK bytes of an announcement file to the console, a character at a
// time. With `markup` a blank ends the line, "L" draws the title logo, "D"
// and "E" stand for 54 and 49 blanks. Markup is recognised only where the
// byte is a character of its own: the second byte of a Chinese character is
// part of that character, whatever its value.
//
// The file is not trusted: control bytes other than line feeds and tabs
// (ESC above all) would drive the terminal and are left out, and each byte
// sequence that is no GBK character shows as one replacement glyph.
void show_gbk(Console& con, std::string_view gbk, bool markup) {
  const GbkTable& table = GbkTable::get();
  std::string text;
  text.reserve(gbk.size() + gbk.size() / 2);
  auto flush = [&] {
    if (text.empty()) return;
    con.write(text);
    text.clear();
  };
  auto glyph = [&](const GbkTable::Glyph& g) {
    if (g.size == 0) {
      text += kReplacement;
    } else {
      text.append(g.bytes, g.size);
    }
  };
  for (std::size_t i = 0; i < gbk.size();) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      ++i;
      if (markup) {
        switch (b) {
          case ' ':
            flush();
            con.end_line();
            continue;
          case 'L':
            flush();
            logo(con);
            continue;
          case 'D':
            text.append(54, ' ');
            continue;
          case 'E':
            text.append(49, ' ');
            continue;
          default:
            break;
        }
      }
      if (b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F)) text += static_cast<char>(b);
      continue;
    }
    if (is_lead(b) && i + 1 < gbk.size() && is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      glyph(table.pair(b, static_cast<unsigned char>(gbk[i + 1])));
      i += 2;
    } else {
      // A lone byte: 0x80 is the euro sign, a lead byte without its trail
      // byte is damage.
      glyph(table.single(b));
      ++i;
    }
  }
  flush();
}

void show_page(Console& con, std::string_view page) {
  cls(con);
  con.set_color(kBrightBlue);
  // A text shorter than a heading (a missing file among them) is all heading
  // and has no body. A Chinese character that the heading's last byte starts
  // stays whole in the heading rather than being cut in two.
  std::size_t cut = std::min(kHeadingBytes, page.size());
  for (std::size_t i = 0; i < cut;) {
    bool pair = is_lead(static_cast<unsigned char>(page[i])) && i + 1 < page.size() &&
                is_trail(static_cast<unsigned char>(page[i + 1]));
    i += pair ? 2 : 1;
    if (i > cut) cut = i;
  }
  std::string_view heading = page.substr(0, cut);
  std::string_view body = page.substr(cut);
  show_gbk(con, heading, false);
  con.end_line();
  colorclear(con);
  show_gbk(con, body, true);
  con.end_line();
  con.write("<- A 上一页 | 下一页 D ->\n按任意键返回首页");
  con.end_line();
}

}  // namespace

std::string notice_in(int page) {
  const char* path = page == 1 ? "./strings/notice1.vqz" : "./strings/notice2.vqz";
  std::ifstream file(path, std::ios::binary);
  if (!file) return "";
  std::ostringstream raw;
  raw << file.rdbuf();
  std::string bytes = std::move(raw).str();

  std::string text;
  text.reserve(bytes.size() + 1);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    if (row.ends_with('\r')) row.remove_suffix(1);
    text += row;
    text += '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return text;
}

void notice(Console& con) {
  // Both pages are read once an opening; edits to the files show next time.
  const std::string pages[2] = {notice_in(1), notice_in(2)};
  int page = 1;
  for (;;) {
    show_page(con, pages[page - 1]);
    pause(con);
    if (con.key_down('A')) {
      page = page == 1 ? 2 : 1;
    } else if (con.key_down('D')) {
      page = page == 2 ? 1 : 2;
    } else {
      return;
    }
  }
}

}  // namespace vqz
