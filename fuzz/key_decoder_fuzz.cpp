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
  // it holds back again waits from then on.
  std::int64_t now = 0;
  for (std::size_t round = 0; decoder.deadline(); ++round) {
    FUZZ_CHECK(round <= bytes.size());
    FUZZ_CHECK(*decoder.deadline() == now + KeyDecoder::kEscapeMs);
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
    decoder.expire(KeyDecoder::kEscapeMs, events);
    const std::size_t expired = events.size();
    decoder.expire(KeyDecoder::kEscapeMs, events);
    FUZZ_CHECK(events.size() == expired);
  }

  // A typed line keeps its other bytes in order and loses every ESC.
  const std::string kept = vqz::strip_escape_sequences(bytes);
  FUZZ_CHECK(kept.find('\x1b') == std::string::npos);
  std::size_t at = 0;
  for (char ch : kept) {
    at = bytes.find(ch, at);
    FUZZ_CHECK(at != std::string_view::npos);
    ++at;
  }
  if (bytes.find('\x1b') == std::string_view::npos) FUZZ_CHECK(kept == bytes);
  // Alt with a key (ESC and one more character) goes whole.
  if (bytes.size() >= 2 && bytes[0] != '[' && bytes[0] != 'O') {
    FUZZ_CHECK(vqz::strip_escape_sequences("\x1b" + std::string(bytes)) ==
               vqz::strip_escape_sequences(bytes.substr(1)));
  }
  return 0;
}
