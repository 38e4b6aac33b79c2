// Shared pieces of the game tests: a fresh game state in a working directory
// of its own, so the save file a test writes is its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "console/scripted/console_scripted.h"
#include "game/scripted/world_scripted.h"
#include "game/state.h"

namespace vqz::testing {

// Sets (or, with nullptr, removes) an environment variable of the process.
inline void set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

// The colour of the first stretch of one colour on the current screen that
// contains `text`; -1 when none does.
inline int color_on_screen(const ScriptedConsole& con, std::string_view text) {
  for (const auto& span : con.screen_spans()) {
    if (span.text.find(text) != std::string::npos) return span.color;
  }
  return -1;
}

// A file of the source tree (a test's fixture) by its path there, found
// wherever the tests are started from. A Windows build made on Linux runs
// under wine, where the Linux root is drive Z:.
inline std::filesystem::path source_file(const std::string& path) {
  std::string root = VQZ_SOURCE_DIR;
#ifdef _WIN32
  if (root.starts_with('/')) root = "Z:" + root;
#endif
  return std::filesystem::path(root) / path;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    home_ = std::filesystem::current_path();
    // ctest runs the tests in parallel processes: each needs a folder no
    // other one picks.
    std::random_device random;
    do {
      dir_ = std::filesystem::temp_directory_path() /
             ("vqz-test-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir_));
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // The bytes of a file under the test's working directory; "" if missing.
  static std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write_file(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  ScriptedConsole con;
  ScriptedWorld world;

 private:
  std::filesystem::path home_, dir_;
};

}  // namespace vqz::testing
