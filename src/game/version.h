// The game's version: what the game shows, what --version prints and what
// its recordings name. Written here once; the build reads this line for the
// project's version and the packages' names (CMakeLists.txt).
#pragma once

#include <string_view>

namespace vqz {

inline constexpr std::string_view kGameVersion = "v1.0.0-pre2";

// The release the version is a step towards: "v1.0.0" of "v1.0.0-pre2".
inline constexpr std::string_view kGameRelease = kGameVersion.substr(0, kGameVersion.find('-'));

// Whether `text` names `version` whole: not as the start of a longer one
// ("v1.0.0-pre2" does not name "v1.0.0-pre"). The game's texts that name the
// version are written whole, as the player reads them; a static_assert
// beside each one holds it to kGameVersion, so that a new version cannot
// leave an old text behind.
constexpr bool names_version(std::string_view text, std::string_view version = kGameVersion) {
  constexpr std::string_view kVersionChars =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+-";
  for (std::size_t at = text.find(version); at != std::string_view::npos;
       at = text.find(version, at + 1)) {
    std::size_t end = at + version.size();
    if (end == text.size() || kVersionChars.find(text[end]) == std::string_view::npos) return true;
  }
  return false;
}
static_assert(names_version("当前版本:v1.0.0-pre2", "v1.0.0-pre2"));
static_assert(names_version("v1.0.0所有关卡", "v1.0.0"));
static_assert(!names_version("当前版本:v1.0.0-pre2", "v1.0.0-pre"));
static_assert(!names_version("当前版本:v1.0.0-pre2", "v1.0.1"));

}  // namespace vqz
