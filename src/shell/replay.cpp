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
Downloader recorded_downloader = nullptr;  // the one the recorder wraps

// The version file is the download's; the game reads its first line only.
void recorded_download(const std::string& url, const std::string& file,
                       const std::function<void()>& wait) {
  recorded_downloader(url, file, wait);
  std::string text = read_regular_file(file, 4096).value_or("");
  recorder->note_answer(text.substr(0, text.find('\n')));
}

void replayed_download(const std::string&, const std::string& file,
                       const std::function<void()>& wait) {
  std::string answer = replayer->take_answer(wait);
  std::ofstream(file, std::ios::binary) << answer;
}

bool no_save(std::string_view) { return true; }
bool no_page(const std::string&, const std::function<void()>&) { return true; }

// The wrapping console, owning the backend it wraps; while it lives, the
// game's seams lead to it.
class OwnedRecorder : public RecordingConsole {
 public:
  OwnedRecorder(std::unique_ptr<Console> real, std::FILE* out, std::uint32_t seed)
      : RecordingConsole(*real, out, kGameVersion, seed), real_(std::move(real)) {
    recorder = this;
    recorded_downloader = downloader;
    downloader = &recorded_download;
  }
  ~OwnedRecorder() override {
    downloader = recorded_downloader;
    recorder = nullptr;
  }

 private:
  std::unique_ptr<Console> real_;
};

class OwnedReplayer : public ReplayConsole {
 public:
  OwnedReplayer(std::unique_ptr<Console> real, Recording recording, Options options)
      : ReplayConsole(*real, std::move(recording), options), real_(std::move(real)) {
    replayer = this;
    downloader = &replayed_download;
    save_writer = &no_save;
    page_opener = &no_page;
  }
  ~OwnedReplayer() override {
    page_opener = page_opener_;
    save_writer = save_writer_;
    downloader = downloader_;
    replayer = nullptr;
  }

 private:
  // The game's own, given back when the replay ends.
  Downloader downloader_ = downloader;
  SaveWriter save_writer_ = save_writer;
  PageOpener page_opener_ = page_opener;
  std::unique_ptr<Console> real_;
};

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
    seed_ = recording_->seed;
    return std::nullopt;
  }
  seed_ = start_seed();
  if (mode_ == Mode::kRecord) {
    out_ = std::fopen(file_.c_str(), "wb");
    if (!out_) return "vqz: " + file_ + ": cannot be written";
  }
  return std::nullopt;
}

std::unique_ptr<Console> RecordedRun::wrap(std::unique_ptr<Console> real) {
  switch (mode_) {
    case Mode::kRecord:
      return std::make_unique<OwnedRecorder>(std::move(real), out_, seed_);
    case Mode::kReplay:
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
