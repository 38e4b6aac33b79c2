#include "console/key_decoder.h"

#include "console/console.h"

namespace vqz {

namespace {

constexpr char kEsc = '\x1b';
// Longer than any sequence a terminal sends for a key; a run this long with
// no final byte is noise and is dropped.
constexpr std::size_t kMaxSequence = 64;

// The longest reply string (DCS) the terminal is asked for; a longer one is
// noise and is dropped.
constexpr std::size_t kMaxString = 256;

// Modifier bits of the kitty protocol (its modifier field is 1 + these).
constexpr int kModCtrl = 4;

KeyEvent press(int vk, bool ctrl = false) {
  KeyEvent e;
  e.vk = vk;
  e.ctrl = ctrl;
  return e;
}

// The key of one plain byte, as a terminal in raw mode sends it.
KeyEvent plain_key(unsigned char byte) {
  if (byte == '\r' || byte == '\n') {
    // Enter sends CR; LF only comes from Ctrl+J or a pasted line end.
    return byte == '\r' ? press(vk::kReturn) : press('J', true);
  }
  if (byte == '\t') return press(vk::kTab);
  if (byte == 0) return press(vk::kSpace, true);      // Ctrl+Space (Ctrl+@)
  if (byte < 27) return press('A' + byte - 1, true);  // Ctrl+A .. Ctrl+Z
  if (byte == kEsc) return press(vk::kEscape);
  if (byte < 32) return press(vk::kOther, true);  // Ctrl+\ Ctrl+] Ctrl+^ Ctrl+_
  if (byte == ' ') return press(vk::kSpace);
  if (byte >= 'a' && byte <= 'z') return press(byte - 'a' + 'A');
  if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return press(byte);
  if (byte == 0x7f) return press(vk::kBack);
  return press(vk::kOther);
}

// The virtual key of a kitty key code (a Unicode code point for text keys,
// the private-use codes 57344 and up for the others).
struct KittyKey {
  int vk;
  bool modifier;
  bool lock;  // Caps Lock, Num Lock, Scroll Lock: not keys the game knows
};

KittyKey kitty_key(int code) {
  if (code >= 'a' && code <= 'z') return {code - 'a' + 'A', false, false};
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return {code, false, false};
  switch (code) {
    case 13:
      return {vk::kReturn, false, false};
    case 9:
      return {vk::kTab, false, false};
    case 27:
      return {vk::kEscape, false, false};
    case 32:
      return {vk::kSpace, false, false};
    case 127:
      return {vk::kBack, false, false};
    case 57358:
    case 57359:
    case 57360:
      return {0, false, true};
    case 57414:
      return {vk::kReturn, false, false};  // keypad Enter
    case 57441:
    case 57447:
      return {vk::kShift, true, false};
    case 57442:
    case 57448:
      return {vk::kCtrl, true, false};
    case 57443:
    case 57449:
      return {vk::kAlt, true, false};
    case 57444:
    case 57445:
    case 57446:
    case 57450:
    case 57451:
    case 57452:
      return {vk::kSuper, true, false};
    case 57453:
    case 57454:
      return {vk::kAlt, true, false};  // ISO level 3 / 5 shift
    default:
      break;
  }
  // Keypad digits count as digits, as they do on a terminal without the protocol.
  if (code >= 57399 && code <= 57408) return {'0' + code - 57399, false, false};
  if (code >= 57376 && code <= 57398) return {vk::kF1 + 12 + code - 57376, false, false};
  return {vk::kOther, false, false};
}

// The key of a CSI sequence that ends in `final` with first number `first`
// (cursor keys, Home/End, F1-F4, and the "number ~" keys); 0 when none.
int csi_key(char final, int first) {
  switch (final) {
    case 'A':
      return vk::kUp;
    case 'B':
      return vk::kDown;
    case 'C':
      return vk::kRight;
    case 'D':
      return vk::kLeft;
    case 'H':
      return vk::kHome;
    case 'F':
      return vk::kEnd;
    case 'E':
      return vk::kOther;  // keypad 5
    case 'P':
      return vk::kF1;
    case 'Q':
      return vk::kF1 + 1;
    case 'R':
      return vk::kF1 + 2;
    case 'S':
      return vk::kF1 + 3;
    case 'Z':
      return vk::kTab;  // Shift+Tab
    case '~':
      switch (first) {
        case 1:
        case 7:
          return vk::kHome;
        case 2:
          return vk::kInsert;
        case 3:
          return vk::kDelete;
        case 4:
        case 8:
          return vk::kEnd;
        case 5:
          return vk::kPageUp;
        case 6:
          return vk::kPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
          return vk::kF1 + first - 11;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
          return vk::kF1 + 5 + first - 17;
        case 23:
        case 24:
          return vk::kF1 + 10 + first - 23;
        case 57427:
          return vk::kOther;  // keypad Begin
        default:
          return 0;  // 200/201 bracket a paste; others are no keys
      }
    default:
      return 0;
  }
}

// The numbers of a CSI parameter string, each given to `take(field, sub,
// value)`: fields split by ';', each field's sub-fields by ':'. An empty
// (sub-)field reads as -1.
template <typename Take>
void read_fields(std::string_view params, Take take) {
  std::size_t i = 0, sub = 0;
  int value = -1;
  for (char ch : params) {
    if (ch >= '0' && ch <= '9') {
      if (value < 0) value = 0;
      if (value < 10'000'000) value = value * 10 + (ch - '0');
    } else if (ch == ':' || ch == ';') {
      take(i, sub, value);
      value = -1;
      sub = ch == ':' ? sub + 1 : 0;
      if (ch == ';') ++i;
    }
  }
  take(i, sub, value);
}

std::vector<std::vector<int>> fields_of(std::string_view params) {
  std::vector<std::vector<int>> fields;
  read_fields(params, [&](std::size_t i, std::size_t, int value) {
    if (i == fields.size()) fields.emplace_back();
    fields.back().push_back(value);
  });
  return fields;
}

// The numbers as far as a key needs them: the first two sub-fields of the
// first two fields, -1 where empty or absent. Read for every key: nothing
// allocated.
struct KeyFields {
  int at[2][2] = {{-1, -1}, {-1, -1}};
};

KeyFields key_fields_of(std::string_view params) {
  KeyFields fields;
  read_fields(params, [&](std::size_t i, std::size_t sub, int value) {
    if (i < 2 && sub < 2) fields.at[i][sub] = value;
  });
  return fields;
}

// Field `i`, sub-field `sub` (each 0 or 1), or `fallback` where it is empty.
int field(const KeyFields& fields, std::size_t i, std::size_t sub, int fallback) {
  const int value = fields.at[i][sub];
  return value < 0 ? fallback : value;
}

// A key event of the kitty protocol (or a legacy cursor key with modifiers):
// `mods` is 1 + the modifier bits, `kind` 1 press, 2 repeat, 3 release.
void key_event(int vk, bool modifier, int mods, int kind, std::vector<KeyEvent>& out) {
  KeyEvent e;
  e.vk = vk;
  e.modifier = modifier;
  // Caps Lock and Num Lock have bits of their own here; only Ctrl matters.
  e.ctrl = ((mods - 1) & kModCtrl) != 0;
  e.type = kind == 3   ? KeyEvent::Type::kRelease
           : kind == 2 ? KeyEvent::Type::kRepeat
                       : KeyEvent::Type::kPress;
  out.push_back(e);
}

void csi_event(std::string_view body, std::vector<KeyEvent>& out) {
  char final = body.back();
  body.remove_suffix(1);
  char marker = 0;
  if (!body.empty() && (body[0] == '?' || body[0] == '<' || body[0] == '>' || body[0] == '=')) {
    marker = body[0];
    body.remove_prefix(1);
  }
  std::string_view intermediates;
  std::size_t split = body.find_first_of(" !\"#$%&'()*+,-./");
  if (split != std::string_view::npos) {
    intermediates = body.substr(split);
    body = body.substr(0, split);
  }
  const KeyFields fields = key_fields_of(body);

  if (marker == '?') {
    KeyEvent e;
    if (final == 'u') {
      e.type = KeyEvent::Type::kKittyFlags;
      e.value = field(fields, 0, 0, 0);
    } else if (final == 'c') {
      e.type = KeyEvent::Type::kDeviceAttributes;
    } else if (final == 'y' && intermediates == "$") {
      e.type = KeyEvent::Type::kModeReport;
      e.code = field(fields, 0, 0, 0);
      e.value = field(fields, 1, 0, 0);
    } else {
      return;
    }
    out.push_back(e);
    return;
  }
  if (marker != 0 || !intermediates.empty()) return;

  if (body.empty() && final == 'I') {
    out.push_back(KeyEvent{.type = KeyEvent::Type::kFocusIn});
    return;
  }
  if (body.empty() && final == 'O') {
    out.push_back(KeyEvent{.type = KeyEvent::Type::kFocusOut});
    return;
  }
  int mods = field(fields, 1, 0, 1);
  int kind = field(fields, 1, 1, 1);
  if (final == 'u') {
    KittyKey key = kitty_key(field(fields, 0, 0, 0));
    if (key.lock || key.vk == 0) return;
    key_event(key.vk, key.modifier, mods, kind, out);
    return;
  }
  int first = field(fields, 0, 0, 1);
  // "CSI row ; col R" is a cursor position report, not F3.
  if (final == 'R' && first != 1) {
    out.push_back(KeyEvent{
        .type = KeyEvent::Type::kCursorReport, .code = first, .value = field(fields, 1, 0, 1)});
    return;
  }
  int vk = csi_key(final, first);
  if (vk != 0) key_event(vk, false, mods, kind, out);
}

// Whether the byte after ESC P starts a reply string, as the terminals'
// replies do ("1$r", "0$r", ">|", "1+r"); anything else is Alt with P.
bool starts_reply(char ch) { return (ch >= '0' && ch <= '9') || ch == '>' || ch == '!'; }

// A reply string (between ESC P and ESC \): to DECRQSS for SGR, "1$r" and
// the SGR parameters, in which a 24-bit fill is 48;2;r;g;b, 48:2:r:g:b or
// 48:2::r:g:b (with the colour space left empty).
void string_event(std::string_view body, std::vector<KeyEvent>& out) {
  bool valid = body.starts_with("1$r") && body.ends_with('m');
  if (!valid && !body.starts_with("0$r")) return;
  KeyEvent e{.type = KeyEvent::Type::kSgrReport, .code = -1};
  if (valid) {
    auto fields = fields_of(body.substr(3, body.size() - 4));
    for (std::size_t i = 0; i < fields.size() && e.code < 0; ++i) {
      const std::vector<int>& f = fields[i];
      if (f[0] != 48) continue;
      std::vector<int> rgb;
      if (f.size() >= 5 && f[1] == 2) {
        rgb.assign(f.end() - 3, f.end());
      } else if (f.size() == 1 && i + 4 < fields.size() && fields[i + 1] == std::vector<int>{2}) {
        for (std::size_t k = i + 2; k <= i + 4; ++k)
          rgb.push_back(fields[k].size() == 1 ? fields[k][0] : -1);
      }
      if (rgb.size() == 3 && rgb[0] >= 0 && rgb[0] < 256 && rgb[1] >= 0 && rgb[1] < 256 &&
          rgb[2] >= 0 && rgb[2] < 256)
        e.code = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
  }
  out.push_back(e);
}

// How long the reply string at the front of `in` (ESC P ...) is, its
// terminator ESC \ included; 0 while it is unfinished. What is no string
// after all is dropped up to the ESC that broke it.
std::size_t string_length(std::string_view in, std::string_view& body) {
  for (std::size_t i = 2; i < in.size(); ++i) {
    if (in[i] == kEsc) {
      if (i + 1 >= in.size()) return 0;
      if (in[i + 1] != '\\') return i;
      body = in.substr(2, i - 2);
      return i + 2;
    }
    if (i >= kMaxString) return i;
  }
  return 0;
}

}  // namespace

namespace {

// KeyDecoder::decode_one, which typed_text cuts its bytes by too.
std::size_t decode_sequence(std::string_view in, std::vector<KeyEvent>& out) {
  auto byte = static_cast<unsigned char>(in[0]);
  if (byte >= 0x80) {
    // One UTF-8 character typed through an input method: one key.
    std::size_t n = 1;
    while (n < in.size() && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) ++n;
    if ((byte & 0xC0) != 0x80) out.push_back(press(vk::kOther));
    return n;
  }
  if (byte != kEsc) {
    out.push_back(plain_key(byte));
    return 1;
  }
  if (in.size() == 1) return 0;
  char second = in[1];
  if (second == '[') {
    for (std::size_t i = 2; i < in.size(); ++i) {
      auto ch = static_cast<unsigned char>(in[i]);
      if (ch >= 0x40 && ch <= 0x7e) {
        csi_event(in.substr(2, i - 1), out);
        return i + 1;
      }
      if (ch < 0x20 || ch > 0x3f) {
        // Not a sequence after all: drop what was read of it.
        return i;
      }
      if (i >= kMaxSequence) return i;
    }
    return 0;
  }
  if (second == 'O') {
    if (in.size() == 2) return 0;
    char final = in[2];
    if (final == 'M') {
      out.push_back(press(vk::kReturn));  // keypad Enter
    } else if (int vk = csi_key(final, 1); vk != 0) {
      out.push_back(press(vk));
    }
    return 3;
  }
  if (second == kEsc) {
    out.push_back(press(vk::kEscape));
    return 1;
  }
  if (second == 'P') {
    if (in.size() == 2) return 0;
    if (starts_reply(in[2])) {
      std::string_view body;
      std::size_t used = string_length(in, body);
      if (!body.empty()) string_event(body, out);
      return used;
    }
  }
  // Alt with a key: the key counts, Alt is ignored.
  std::size_t used = decode_sequence(in.substr(1), out);
  return used == 0 ? 0 : used + 1;
}

}  // namespace

std::size_t KeyDecoder::decode_one(std::string_view in, std::vector<KeyEvent>& out) const {
  return decode_sequence(in, out);
}

namespace {

// Whether `pending` is under way as a sequence of parameters (CSI and a
// parameter byte: the terminal's answers, the kitty protocol's keys, a key
// with modifiers) or a reply string, which no one types: not an Escape key
// with a key after it, so it may wait longer for its rest.
bool under_way(std::string_view pending) {
  if (pending.size() < 3 || pending[0] != kEsc) return false;
  if (pending[1] == '[') return pending[2] >= 0x30 && pending[2] <= 0x3f;
  return pending[1] == 'P' && starts_reply(pending[2]);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) {
  if (pending_.empty()) pending_since_ = now_ms;
  pending_.append(bytes);
  std::string_view in = pending_;
  while (!in.empty()) {
    std::size_t used = decode_one(in, out);
    if (used == 0) break;
    in.remove_prefix(used);
  }
  if (in.size() != pending_.size()) {
    // What is left is the start of a sequence that came in this feed.
    if (!in.empty()) pending_since_ = now_ms;
    pending_ = std::string(in);
  } else if (!bytes.empty() && under_way(pending_)) {
    // A sequence under way waits anew with each piece of it that comes.
    pending_since_ = now_ms;
  }
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pending_since_ + (under_way(pending_) ? kReplyMs : kEscapeMs);
}

void KeyDecoder::expire(std::int64_t now_ms, std::vector<KeyEvent>& out) {
  if (pending_.empty() || now_ms < *deadline()) return;
  if (under_way(pending_)) {
    // A sequence that never ended: none of it was typed.
    pending_.clear();
    return;
  }
  // The ESC was a key of its own; what followed it is read afresh.
  std::string rest = pending_.substr(1);
  pending_.clear();
  out.push_back(press(vk::kEscape));
  feed(rest, now_ms, out);
}

std::string typed_text(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] != kEsc) {
      text += bytes[i++];
      continue;
    }
    // A sequence is cut where the decoder cuts it, so what follows an
    // Escape key, a broken sequence or a reply (the terminal's start-up
    // answers, wherever they came) is read as the decoder reads it: only a
    // kitty key press types anything, and what is left unfinished nothing.
    std::vector<KeyEvent> ignored;
    const std::size_t used = decode_sequence(bytes.substr(i), ignored);
    if (used == 0) break;
    const std::size_t end = i + used - 1;
    if (used > 2 && bytes[i + 1] == '[' && bytes[end] == 'u') {
      // code[:alternates][;modifiers[:event]]
      std::string_view params = bytes.substr(i + 2, end - i - 2);
      int code = 0, mods = 1, event = 1;
      std::size_t at = 0;
      auto number = [&](int& into) {
        int n = 0;
        bool any = false;
        while (at < params.size() && params[at] >= '0' && params[at] <= '9' && n < 1000000) {
          n = n * 10 + (params[at++] - '0');
          any = true;
        }
        if (any) into = n;
      };
      number(code);
      while (at < params.size() && params[at] != ';') ++at;
      if (at < params.size()) {
        ++at;
        number(mods);
        if (at < params.size() && params[at] == ':') {
          ++at;
          number(event);
        }
      }
      int held = (mods - 1) & ~(64 | 128);  // Caps Lock and Num Lock are no modifiers
      bool shift = held & 1, plain = (held & ~1) == 0;
      bool caps = ((mods - 1) & 64) != 0;
      if (event == 1 && plain) {
        if (code >= 'a' && code <= 'z') {
          text += static_cast<char>(shift != caps ? code - 'a' + 'A' : code);
        } else if (code >= 57399 && code <= 57408) {
          text += static_cast<char>('0' + code - 57399);
        } else if (code == 13 || code == 57414) {
          text += '\r';
        } else if (!shift && code >= 32 && code < 127) {
          text += static_cast<char>(code);
        }
      }
    }
    i = end + 1;
  }
  return text;
}

}  // namespace vqz
