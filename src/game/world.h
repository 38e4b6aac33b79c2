// The world outside the console: what the game asks of the computer it runs
// on besides drawing and reading keys. The game never reaches the save file,
// the network, the browser or the seed's clock itself; it asks the World it
// is handed, as it asks its Console for keys. One real world (make_world,
// over this platform's files.h), the scripted one of the tests
// (game/scripted/world_scripted.h), and the recording and replaying worlds
// wrapped round them (shell/replay.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vqz {

// Called again and again while the world is busy (a download, a browser
// starting): each call a short wait of the console, which sees Ctrl+C. When
// it throws, the world stops what it was doing at once and lets the
// exception go on.
using BusyWait = std::function<void()>;

class World {
 public:
  virtual ~World() = default;

  // Writes `code` as the save (./file/userdata.txt, four bytes, no line
  // end), creating ./file when missing; the old save is replaced in one
  // step, so it is never left empty or half written. False when it could
  // not be written: the old save is then untouched.
  virtual bool save(std::string_view code) = 0;

  // The answer of the version file at `url`: its first line, up to and
  // without its "\n" (a "\r" before it stays the answer's); "" when there
  // is no file or no answer (no network, a server that does not answer in
  // time). `wait` is called while the answer is awaited.
  virtual std::string version_answer(const std::string& url, const BusyWait& wait) = 0;

  // Opens the web page `url` in the player's browser without waiting for
  // it; false when it could not (no browser, no display). `wait` is called
  // while the browser starts.
  virtual bool open_page(const std::string& url, const BusyWait& wait) = 0;

  // The seed of this game's random numbers, asked once as the game starts:
  // VQZ_SEED from the environment when it is a decimal number, else the
  // clock's time in seconds.
  virtual std::uint32_t seed() = 0;
};

// The real world of this platform: the save in ./file/userdata.txt, the
// version file downloaded into ./data.txt (curl) and read back, the
// system's browser, the system clock.
std::unique_ptr<World> make_world();

}  // namespace vqz
