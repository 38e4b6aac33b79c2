// The scripted world: the tests' stand-in for the world outside the console.
// A test says what it answers (whether saves and pages work, the version
// answer, the seed) and reads back what the game asked of it. Nothing is
// written, downloaded or opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/world.h"

namespace vqz {

class ScriptedWorld : public World {
 public:
  // What it answers.
  bool save_works = true;
  bool page_opens = true;
  std::string answer;  // the version file's first line
  std::uint32_t seed_value = 1;
  int busy_waits = 0;  // how often the download and the opener call their wait

  // What the game asked: every code it saved (written or not), every
  // version file's address, every page; and how often it asked the seed.
  std::vector<std::string> saved;
  std::vector<std::string> asked;
  std::vector<std::string> opened;
  int seeds_asked = 0;

  // The last code saved; "" when the game saved none.
  std::string last_save() const { return saved.empty() ? std::string() : saved.back(); }

  bool save(std::string_view code) override {
    saved.emplace_back(code);
    return save_works;
  }
  std::string version_answer(const std::string& url, const BusyWait& wait) override {
    asked.push_back(url);
    for (int i = 0; i < busy_waits; ++i) wait();
    return answer;
  }
  bool open_page(const std::string& url, const BusyWait& wait) override {
    opened.push_back(url);
    for (int i = 0; i < busy_waits; ++i) wait();
    return page_opens;
  }
  std::uint32_t seed() override {
    ++seeds_asked;
    return seed_value;
  }
};

}  // namespace vqz
