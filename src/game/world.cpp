#include "game/world.h"

#include "game/files.h"
#include "game/random.h"
#include "game/savecode.h"

namespace vqz {

namespace {

// Where the download puts the version file, in the working folder.
constexpr const char* kVersionFile = "data.txt";
// More than any version file's first line: the rest is not read.
constexpr std::size_t kVersionLimit = 4096;

class RealWorld final : public World {
 public:
  bool save(std::string_view code) override { return replace_file(kSaveDir, kSavePath, code); }

  std::string version_answer(const std::string& url, const BusyWait& wait) override {
    download(url, kVersionFile, wait);
    std::string text = read_regular_file(kVersionFile, kVersionLimit).value_or("");
    return text.substr(0, text.find('\n'));
  }

  bool open_page(const std::string& url, const BusyWait& wait) override {
    return open_in_browser(url, wait);
  }

  std::uint32_t seed() override { return start_seed(); }
};

}  // namespace

std::unique_ptr<World> make_world() { return std::make_unique<RealWorld>(); }

}  // namespace vqz
