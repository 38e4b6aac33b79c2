// Terminal bytes into key events (console/key_decoder.h), and the escape
// sequences stripped from a typed line.
//
// Input: one byte that says where to cut the rest in two, then the bytes a
// terminal sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "console/key_decoder.h"
#include "console/line_buffer.h"

namespace {

using vqz::KeyDecoder;
using vqz::KeyEvent;

bool sound(const KeyEvent& e) {
  switch (e.type) {
    case KeyEvent::Type::kPress:
    case KeyEvent::Type::kRepeat:
    case KeyEvent::Type::kRelease:
      return e.vk > 0 && e.vk <= vqz::vk::kOther;
    default:
      return true;
  }
}

// Every event of `bytes` read in one feed, then the held-back rest expired.
std::vector<KeyEvent> decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed(bytes, 0, events);
  // Each expiry reads at least one byte of the held-back sequence, and what
  // it holds back again waits from then on: as long as an Escape key, or as
  // an answer of the terminal.
  std::int64_t now = 0;
  for (std::size_t round = 0; decoder.deadline(); ++round) {
    FUZZ_CHECK(round <= bytes.size());
    FUZZ_CHECK(*decoder.deadline() == now + KeyDecoder::kEscapeMs ||
               *decoder.deadline() == now + KeyDecoder::kReplyMs);
    now = *decoder.deadline();
    decoder.expire(now, events);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = data[0] % (bytes.size() + 1);

  const std::vector<KeyEvent> whole = decode(bytes);
  for (const KeyEvent& e : whole) FUZZ_CHECK(sound(e));

  // The same bytes in two reads of the same moment make the same events:
  // where the terminal's writes happen to split a sequence does not matter.
  {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    decoder.feed(bytes.substr(0, cut), 0, events);
    decoder.feed(bytes.substr(cut), 0, events);
    while (decoder.deadline()) decoder.expire(*decoder.deadline(), events);
    FUZZ_CHECK(events == whole);
  }

  // Nothing is held back before its time, and one expiry is all it takes:
  // a second one at the same moment adds no key.
  {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    decoder.feed(bytes, 0, events);
    const std::size_t fed = events.size();
    decoder.expire(KeyDecoder::kEscapeMs - 1, events);
    FUZZ_CHECK(events.size() == fed);
    const std::int64_t due = decoder.deadline().value_or(KeyDecoder::kEscapeMs);
    decoder.expire(due, events);
    const std::size_t expired = events.size();
    decoder.expire(due, events);
    FUZZ_CHECK(events.size() == expired);
  }

  // The text typed ahead holds no ESC: what starts a sequence types only
  // what a kitty key press types.
  FUZZ_CHECK(vqz::typed_text(bytes).find('\x1b') == std::string::npos);

  // A typed line keeps its other bytes in order, a tab, vertical tab, form
  // feed or CR as a blank and any other control character (C0, DEL, C1) as
  // the stand-in, and loses only terminal sequences, which start with ESC or
  // a C1 control: what it keeps is a subsequence of `shown`, and all of it
  // for plain ASCII without ESC.
  std::string shown;
  bool plain = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
      shown += vqz::kControlStandIn;
      plain = false;
      ++i;
    } else if (ch == '\t' || ch == '\v' || ch == '\f' || ch == '\r') {
      shown += ' ';
    } else if (ch < 0x20 || ch == 0x7f) {
      shown += vqz::kControlStandIn;
      plain = plain && ch != 0x1b;
    } else {
      shown += static_cast<char>(ch);
      plain = plain && ch < 0x80;
    }
  }
  const std::string kept = vqz::plain_line(bytes);
  for (unsigned char ch : kept) FUZZ_CHECK(ch >= 0x20 && ch != 0x7f);
  std::size_t at = 0;
  for (char ch : kept) {
    at = shown.find(ch, at);
    FUZZ_CHECK(at != std::string::npos);
    ++at;
  }
  if (plain) FUZZ_CHECK(kept == shown);
  return 0;
}
