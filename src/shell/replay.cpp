#include "shell/replay.h"

#include <array>
#include <utility>

#include "console/encoding.h"
#include "game/files.h"

namespace vqz {

namespace {

constexpr std::array<OuterKind, 3> kWorldEvents = {{
    {"answer", "the version check", true},
    {"save", "a save", false},
    {"page", "the web page", false},
}};
const OuterKind& kAnswer = kWorldEvents[0];
const OuterKind& kSave = kWorldEvents[1];
const OuterKind& kPage = kWorldEvents[2];

// A wrapping console that owns the backend it wraps.
template <typename Wrapping>
class Owning final : public Wrapping {
 public:
  template <typename... Rest>
  explicit Owning(std::unique_ptr<Console> real, Rest&&... rest)
      : Wrapping(*real, std::forward<Rest>(rest)...), real_(std::move(real)) {}

 private:
  std::unique_ptr<Console> real_;
};

// The world of a recorded game: the real one, each answer noted in the
// recording as it is given.
class RecordingWorld final : public World {
 public:
  RecordingWorld(std::unique_ptr<World> real, RecordingConsole& con, std::uint32_t seed)
      : real_(std::move(real)), con_(con), seed_(seed) {}

  bool save(std::string_view code) override {
    bool done = real_->save(code);
    con_.note_outer(kSave, done);
    return done;
  }
  std::string version_answer(const std::string& url, const BusyWait& wait) override {
    std::string answer = real_->version_answer(url, wait);
    con_.note_outer(kAnswer, false, answer);
    return answer;
  }
  bool open_page(const std::string& url, const BusyWait& wait) override {
    bool done = real_->open_page(url, wait);
    con_.note_outer(kPage, done);
    return done;
  }
  // The one the recording's header holds, asked of the real world once.
  std::uint32_t seed() override { return seed_; }

 private:
  std::unique_ptr<World> real_;
  RecordingConsole& con_;
  std::uint32_t seed_;
};

// The world of a replay: every answer the recording's, and nothing done.
class ReplayWorld final : public World {
 public:
  ReplayWorld(ReplayConsole& con, std::uint32_t seed) : con_(con), seed_(seed) {}

  // Format 1 recorded neither saves nor pages: they are done, as that
  // replay had them.
  bool save(std::string_view) override {
    return con_.format() < 2 || con_.take_outer(kSave, {}).value != 0;
  }
  std::string version_answer(const std::string&, const BusyWait& wait) override {
    return con_.take_outer(kAnswer, wait).text;
  }
  bool open_page(const std::string&, const BusyWait& wait) override {
    return con_.format() < 2 || con_.take_outer(kPage, wait).value != 0;
  }
  std::uint32_t seed() override { return seed_; }

 private:
  ReplayConsole& con_;
  std::uint32_t seed_;
};

// The start of a message about `file`.
std::string named(const std::string& file) { return "vqz: " + shown_text(file) + ": "; }

}  // namespace

std::span<const OuterKind> world_events() { return kWorldEvents; }

Played replayed(std::unique_ptr<Console> real, Recording recording,
                ReplayConsole::Options options) {
  std::uint32_t seed = recording.seed;
  auto con = std::make_unique<Owning<ReplayConsole>>(std::move(real), std::move(recording),
                                                     std::move(options));
  auto world = std::make_unique<ReplayWorld>(*con, seed);
  return {std::move(con), std::move(world)};
}

RecordedRun::~RecordedRun() = default;

std::optional<std::string> RecordedRun::start(const Args& args) {
  if (std::optional<std::string> wrong = check_values(args)) return wrong;
  if (args.speed) speed_ = *speed_value(*args.speed);
  if (args.record) {
    mode_ = Mode::kRecord;
    file_ = *args.record;
  } else if (args.replay) {
    mode_ = Mode::kReplay;
    file_ = *args.replay;
  }

  if (mode_ == Mode::kReplay) {
    std::optional<std::string> bytes = read_regular_file(file_, kRecordingLimit + 1);
    if (!bytes) return named(file_) + "no recording can be read there";
    if (bytes->size() > kRecordingLimit) return named(file_) + "too large for a recording";
    std::string error;
    recording_ = parse_recording(*bytes, world_events(), error);
    if (!recording_) return named(file_) + error;
    if (recording_->game_version != kGameVersion) {
      return named(file_) + "recorded by vqz " + shown_text(recording_->game_version) +
             ", this is vqz " + std::string(kGameVersion);
    }
    return std::nullopt;
  }
  if (mode_ == Mode::kRecord) {
    std::string why;
    out_ = create_new_file(file_, recording_first_line(kGameVersion), why);
    if (!out_) return named(file_) + why;
  }
  return std::nullopt;
}

Played RecordedRun::wrap(std::unique_ptr<Console> console, std::unique_ptr<World> world) {
  switch (mode_) {
    case Mode::kRecord: {
      std::uint32_t seed = world->seed();
      auto con = std::make_unique<Owning<RecordingConsole>>(
          std::move(console), [this](std::string_view line) { return out_->write(line); }, seed);
      auto recording = std::make_unique<RecordingWorld>(std::move(world), *con, seed);
      return {std::move(con), std::move(recording)};
    }
    case Mode::kReplay:
      // The real world goes unused: nothing of a replay reaches it.
      return replayed(std::move(console), std::move(*recording_),
                      {.speed = speed_, .end_note = std::string(kReplayEndNote)});
    default:
      return {std::move(console), std::move(world)};
  }
}

std::string RecordedRun::closing_line() const {
  if (out_ && out_->failed())
    return named(file_) + "the recording stops short: it could not be written";
  return {};
}

}  // namespace vqz
