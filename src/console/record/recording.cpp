/*
 * Turns the events of a recorded game into lines of text and a whole file of such lines back into
 * events. Writing goes line by line: the first line, the seed's, then recording_line for each
 * event. Reading takes the file at once: parse_recording cuts it into lines, checks the first two
 * itself and gives each later one to event_of. The reader is strict, and its first fault ends the
 * parse with a message and no partial recording. Both directions share the kKinds table and the
 * escaping, so a change to either alters what older files mean.
 */
#include "console/record/recording.h"

#include <array>
#include <charconv>

#include "console/encoding.h"

namespace vqz {

namespace {

constexpr std::string_view kMagic = "vqz-recording";

// The console's own kinds only: kOuter has no row, as its word and name come from the caller's
// OuterKind.
struct KindName {
  RecordedEvent::Kind kind;
  std::string_view word;  // in the file
  std::string_view name;  // in messages
};
constexpr std::array<KindName, 7> kKinds = {{
    {RecordedEvent::Kind::kWait, "wait", "a key wait"},
    {RecordedEvent::Kind::kKey, "key", "a key poll"},
    {RecordedEvent::Kind::kNow, "now", "a clock reading"},
    {RecordedEvent::Kind::kSleep, "sleep", "a sleep"},
    {RecordedEvent::Kind::kLine, "line", "a typed line"},
    {RecordedEvent::Kind::kEof, "eof", "the end of input"},
    {RecordedEvent::Kind::kBox, "box", "a message box"},
}};

const KindName& kind_of(RecordedEvent::Kind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k;
  }
  // Reached only for kOuter, so a caller that has an outer kind at hand must use that kind's word
  // or name instead.
  return kKinds[0];
}

std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that bytes from 0x80 up (Chinese text) don't compare as below 0x20, and the shift
  // gives an index from 0 to 15. A line feed, 0x0a, becomes "\x0a", which keeps a text on its one
  // line.
  for (unsigned char ch : text) {
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch < 0x20 || ch == 0x7f) {
      out += "\\x";
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The inverse of escaped, a little wider: it takes capital hex digits and "\xHH" for any byte, so
// "\x41" reads as "A". A lone backslash or a cut-off "\x4" refuses the whole text.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x20 || ch == 0x7f) return std::nullopt;  // never written raw
    if (ch != '\\') {
      out += static_cast<char>(ch);
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
               hex_digit(text[i + 3]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A whole decimal number without sign, within [0, max].
template <typename Int>
std::optional<Int> number(std::string_view text, Int max) {
  Int value = 0;
  // from_chars would accept a minus for a signed Int. It also stops quietly at the first character
  // that is no digit, hence the check of `end` below: "12a" is refused, not read as 12. A value
  // too big for Int comes back as an error.
  if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

// A time of the recording's clock; std::nullopt when it is no number, and
// kOutOfRange when it is one outside [0, kLatestRecordedMs].
constexpr std::int64_t kOutOfRange = -1;
// Tells a bad time from a malformed one, for a clearer message: "-5" and a number too long for 64
// bits give kOutOfRange, "5x" and a lone "-" give std::nullopt. The marker -1 can't be mistaken
// for a time, as number never returns a negative.
std::optional<std::int64_t> time_of(std::string_view text) {
  if (std::optional<std::int64_t> ms = number<std::int64_t>(text, kLatestRecordedMs)) return ms;
  bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits || (text.size() > 1 && text[0] == '-' &&
                 text.find_first_not_of("0123456789", 1) == std::string_view::npos))
    return kOutOfRange;
  return std::nullopt;
}

// Splits off the first word of `rest` (up to one blank, which goes too).
std::string_view word(std::string_view& rest) {
  // "12 key 32 1" gives "12" and leaves "key 32 1". Just one blank goes, so a typed text that
  // starts with blanks keeps them.
  std::size_t blank = rest.find(' ');
  std::string_view first = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return first;
}

// One event line; its fault in `error` otherwise.
std::optional<RecordedEvent> event_of(std::string_view line, std::span<const OuterKind> outer,
                                      std::string& error) {
  RecordedEvent event;
  std::string_view rest = line;
  std::optional<std::int64_t> at = time_of(word(rest));
  if (!at) {
    error = "no time at the start of the line";
    return std::nullopt;
  }
  if (*at == kOutOfRange) {
    error = "time out of range";
    return std::nullopt;
  }
  event.at = *at;
  std::string_view kind = word(rest);
  const KindName* found = nullptr;
  for (const KindName& k : kKinds) {
    if (k.word == kind) found = &k;
  }
  // The console's own words win over an outer kind with the same word. The pointer goes into the
  // caller's table, and ReplayConsole::take compares it by address, so the replay must ask with
  // entries of that same table.
  for (const OuterKind& k : outer) {
    if (!found && k.word == kind) event.outer = &k;
  }
  if (!found && !event.outer) {
    error = "unknown event '" + shown_text(kind, 20) + "'";
    return std::nullopt;
  }
  event.kind = found ? found->kind : RecordedEvent::Kind::kOuter;
  std::string_view word_in_file = found ? found->word : event.outer->word;
  // Each case fills the event even from bad fields, with 0 or an empty text in their place; the
  // check after the switch then drops the event.
  bool sound = true;
  switch (event.kind) {
    case RecordedEvent::Kind::kKey: {
      std::optional<int> vk = number<int>(word(rest), 255);
      std::string_view down = word(rest);
      sound = vk && (down == "0" || down == "1") && rest.empty();
      event.value = vk.value_or(0);
      event.down = down == "1";
      break;
    }
    case RecordedEvent::Kind::kSleep: {
      std::optional<std::int64_t> deadline = time_of(word(rest));
      // An empty optional doesn't equal kOutOfRange, so a deadline that is no number goes on to
      // the "damaged" message.
      if (deadline == kOutOfRange) {
        error = "time out of range";
        return std::nullopt;
      }
      sound = deadline && rest.empty();
      event.value = deadline.value_or(0);
      break;
    }
    case RecordedEvent::Kind::kOuter:
      if (!event.outer->text) {
        std::optional<int> flag = number<int>(word(rest), 1);
        sound = flag && rest.empty();
        event.value = flag.value_or(0);
        break;
      }
      [[fallthrough]];
    case RecordedEvent::Kind::kLine: {
      // All that is left of the line is the text, blanks included; it may be empty.
      std::optional<std::string> text = unescaped(rest);
      sound = text.has_value();
      event.text = text.value_or("");
      break;
    }
    default:
      sound = rest.empty();
  }
  if (!sound) {
    error = "damaged '" + std::string(word_in_file) + "' event";
    return std::nullopt;
  }
  return event;
}

}  // namespace

std::string recording_first_line(std::string_view game_version) {
  return std::string(kMagic) + " " + std::to_string(kRecordingFormat) + " " +
         escaped(game_version) + "\n";
}

std::string recording_seed_line(std::uint32_t seed) {
  return "seed " + std::to_string(seed) + "\n";
}

// An event of kOuter must have `outer` set, as it is dereferenced here. Key 32 found down at 1500
// gives "1500 key 32 1".
std::string recording_line(const RecordedEvent& event) {
  const bool outer = event.kind == RecordedEvent::Kind::kOuter;
  std::string line = std::to_string(event.at) + " " +
                     std::string(outer ? event.outer->word : kind_of(event.kind).word);
  switch (event.kind) {
    case RecordedEvent::Kind::kKey:
      line += " " + std::to_string(event.value) + (event.down ? " 1" : " 0");
      break;
    case RecordedEvent::Kind::kSleep:
      line += " " + std::to_string(event.value);
      break;
    case RecordedEvent::Kind::kOuter:
      line += " " + (event.outer->text ? escaped(event.text) : std::to_string(event.value));
      break;
    case RecordedEvent::Kind::kLine:
      line += " " + escaped(event.text);
      break;
    default:
      break;
  }
  return line + "\n";
}

std::string_view event_name(RecordedEvent::Kind kind, const OuterKind* outer) {
  return kind == RecordedEvent::Kind::kOuter && outer ? outer->name : kind_of(kind).name;
}

std::optional<Recording> parse_recording(std::string_view bytes, std::span<const OuterKind> outer,
                                         std::string& error) {
  Recording recording;
  int number_of_line = 0;
  std::int64_t last_at = 0;
  while (!bytes.empty()) {
    ++number_of_line;
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      error = "truncated: line " + std::to_string(number_of_line) + " has no line end";
      return std::nullopt;
    }
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Returns std::nullopt, so that a caller can set the message and leave in one statement.
    auto fault = [&](const std::string& what) {
      error = "line " + std::to_string(number_of_line) + ": " + what;
      return std::nullopt;
    };

    if (number_of_line == 1) {
      std::string_view rest = line;
      if (word(rest) != kMagic) {
        error = "not a vqz recording";
        return std::nullopt;
      }
      // The wide limit lets a later format, say 3, reach the message that names it below, instead
      // of passing for a damaged header.
      std::optional<int> format = number<int>(word(rest), 1'000'000);
      std::optional<std::string> version = unescaped(rest);
      if (!format || !version || version->empty()) return fault("damaged header");
      if (*format < 1 || *format > kRecordingFormat) {
        error = "recording format " + std::to_string(*format) + ", this game reads formats 1 to " +
                std::to_string(kRecordingFormat);
        return std::nullopt;
      }
      recording.format = *format;
      recording.game_version = *version;
    } else if (number_of_line == 2) {
      std::string_view rest = line;
      std::optional<std::uint32_t> seed;
      // The whole rest must be the number: "seed 5 6" is refused, as is 4294967296, one past the
      // largest seed.
      if (word(rest) == "seed") seed = number<std::uint32_t>(rest, UINT32_MAX);
      if (!seed) return fault("damaged seed");
      recording.seed = *seed;
    } else {
      std::string what;
      std::optional<RecordedEvent> event = event_of(line, outer, what);
      if (!event) return fault(what);
      // Equal times pass, since several events can fall within one millisecond.
      if (event->at < last_at) return fault("time runs backwards");
      last_at = event->at;
      recording.events.push_back(std::move(*event));
      recording.line_numbers.push_back(number_of_line);
    }
  }
  // Two lines are enough: a recording without events is valid.
  if (number_of_line < 2) {
    error = number_of_line == 0 ? "empty file" : "truncated: no seed";
    return std::nullopt;
  }
  return recording;
}

}  // namespace vqz
