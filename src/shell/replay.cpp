/*
 * Records or replays a game by wrapping its console and swapping three function pointers: the
 * version download, the save writer and the page opener. RecordedRun::start checks the arguments,
 * opens or parses the file and fixes the seed; wrap then builds the matching console. That
 * console's constructor keeps the old pointers in game and installs replacements, which reach it
 * through recorder or replayer; its destructor puts the old ones back. Call wrap only after start
 * has succeeded, and let the RecordedRun outlive a recording console, since it closes the file
 * that console was given.
 */
#include "shell/replay.h"

#include <charconv>
#include <fstream>

#include "console/record/record_console.h"
#include "game/files.h"
#include "game/random.h"
#include "game/savecode.h"
#include "shell/login.h"
#include "shell/menu.h"

namespace vqz {

namespace {

// The console of the run under way, for the game's own seams (plain
// function pointers) to reach; null when there is none.
RecordingConsole* recorder = nullptr;
ReplayConsole* replayer = nullptr;

// The game's own seams, taken aside while a recording console lives and
// given back when it goes; the recorder still goes through them.
struct GameSeams {
  // The initialisers read the globals, so constructing a GameSeams is what takes the snapshot; the
  // vqz:: prefix is needed because each member hides the global of the same name.
  Downloader downloader = vqz::downloader;
  SaveWriter save_writer = vqz::save_writer;
  PageOpener page_opener = vqz::page_opener;
  void give_back() const {
    vqz::downloader = downloader;
    vqz::save_writer = save_writer;
    vqz::page_opener = page_opener;
  }
};
GameSeams game;

// The version file is the download's; the game reads its first line only.
void recorded_download(const std::string& url, const std::string& file,
                       const std::function<void()>& wait) {
  game.downloader(url, file, wait);
  // A file that cannot be read is noted as an empty answer. Without a newline, find gives npos and
  // substr keeps the whole text; "v1\nmore" is noted as "v1".
  std::string text = read_regular_file(file, 4096).value_or("");
  recorder->note_answer(text.substr(0, text.find('\n')));
}

bool recorded_save(std::string_view code) {
  bool done = game.save_writer(code);
  recorder->note_save(done);
  return done;
}

bool recorded_page(const std::string& url, const std::function<void()>& wait) {
  bool done = game.page_opener(url, wait);
  recorder->note_page(done);
  return done;
}

void replayed_download(const std::string&, const std::string& file,
                       const std::function<void()>& wait) {
  std::string answer = replayer->take_answer(wait);
  // The stream is a temporary, closed at the end of this statement, so the answer is in the file
  // before the game goes on to read it.
  std::ofstream(file, std::ios::binary) << answer;
}

bool replayed_save(std::string_view) { return replayer->take_save(); }

bool replayed_page(const std::string&, const std::function<void()>& wait) {
  return replayer->take_page(wait);
}

// The wrapping console, owning the backend it wraps; while it lives, the
// game's seams lead to it.
class OwnedRecorder : public RecordingConsole {
 public:
  // The base takes its reference before real_ takes ownership. Moving the unique_ptr does not move
  // the console it points to, so the reference stays valid.
  OwnedRecorder(std::unique_ptr<Console> real, std::FILE* out, std::uint32_t seed)
      : RecordingConsole(*real, out, kGameVersion, seed), real_(std::move(real)) {
    // The snapshot must come before the three assignments: taken later, game would hold the
    // recorded_ functions and each would call itself without end.
    game = GameSeams();
    recorder = this;
    downloader = &recorded_download;
    save_writer = &recorded_save;
    page_opener = &recorded_page;
  }
  ~OwnedRecorder() override {
    // Given back before recorder is cleared, so no installed function is left to meet a null
    // pointer.
    game.give_back();
    recorder = nullptr;
  }

 private:
  std::unique_ptr<Console> real_;
};

class OwnedReplayer : public ReplayConsole {
 public:
  OwnedReplayer(std::unique_ptr<Console> real, Recording recording, Options options)
      : ReplayConsole(*real, std::move(recording), options), real_(std::move(real)) {
    game = GameSeams();
    replayer = this;
    downloader = &replayed_download;
    save_writer = &replayed_save;
    page_opener = &replayed_page;
  }
  ~OwnedReplayer() override {
    game.give_back();
    replayer = nullptr;
  }

 private:
  std::unique_ptr<Console> real_;
};

// Accepts only a complete number: "10x" stops from_chars before the end, "1001" and "-1" are out
// of range, and a value too big for int sets error. "0" passes.
std::optional<int> speed_of(std::string_view text) {
  int speed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || speed < 0 ||
      speed > 1000)
    return std::nullopt;
  return speed;
}

}  // namespace

RecordedRun::~RecordedRun() {
  if (out_) std::fclose(out_);
}

std::optional<std::string> RecordedRun::start(const Args& args) {
  if (args.record && args.replay) return "vqz: one --record or --replay at a time";
  if (args.speed) {
    if (!args.replay) return "vqz: --speed goes with --replay";
    std::optional<int> speed = speed_of(*args.speed);
    if (!speed)
      return "vqz: --speed wants a whole number from 0 to 1000, not '" + *args.speed + "'";
    speed_ = *speed;
  }
  if (args.record) {
    mode_ = Mode::kRecord;
    file_ = *args.record;
  } else if (args.replay) {
    mode_ = Mode::kReplay;
    file_ = *args.replay;
  }

  if (mode_ == Mode::kReplay) {
    // Asks for one byte more than the limit, so an oversized file can be told from one of exactly
    // the limit without reading all of it.
    std::optional<std::string> bytes = read_regular_file(file_, kRecordingLimit + 1);
    if (!bytes) return "vqz: " + file_ + ": no recording can be read there";
    if (bytes->size() > kRecordingLimit) return "vqz: " + file_ + ": too large for a recording";
    std::string error;
    recording_ = parse_recording(*bytes, error);
    if (!recording_) return "vqz: " + file_ + ": " + error;
    if (recording_->game_version != kGameVersion) {
      return "vqz: " + file_ + ": recorded by vqz " + recording_->game_version + ", this is vqz " +
             std::string(kGameVersion);
    }
    // Replaying with the recorded seed gives the game the same random numbers as before; otherwise
    // a new seed is drawn below.
    seed_ = recording_->seed;
    return std::nullopt;
  }
  seed_ = start_seed();
  if (mode_ == Mode::kRecord) {
    out_ = create_file(file_);
    if (!out_) return "vqz: " + file_ + ": cannot be written";
  }
  return std::nullopt;
}

std::unique_ptr<Console> RecordedRun::wrap(std::unique_ptr<Console> real) {
  switch (mode_) {
    case Mode::kRecord:
      return std::make_unique<OwnedRecorder>(std::move(real), out_, seed_);
    case Mode::kReplay:
      // Needs the recording that start parsed and moves it out, so one RecordedRun can wrap a
      // console for replay only once.
      return std::make_unique<OwnedReplayer>(std::move(real), std::move(*recording_),
                                             ReplayConsole::Options{.speed = speed_});
    default:
      return real;
  }
}

std::string RecordedRun::closing_line() const {
  if (out_ && std::ferror(out_))
    return "vqz: " + file_ + ": the recording stops short: it could not be written";
  return {};
}

}  // namespace vqz
