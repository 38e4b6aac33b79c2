// The login: the save code typed back in, the network question and the
// version probe.
#pragma once

#include <string>

#include "console/console.h"
#include "game/world.h"

namespace vqz {

// Reads and decodes a save code into coin, ac, shop and cs[1], asks whether
// the network may be used (ly) and, if so, raises news when the version
// answer `world` gives for the game's web endpoint announces a newer
// version. A code whose progress character is invalid, or the end of input,
// ends the program (ProgramExit).
// Called by main at start-up and by the settings console (key T).
void read(Console& con, World& world);

// The game's web endpoint: VQZ_ENDPOINT from the environment when it is a
// plain http or https address, else the one the game was built with.
std::string endpoint();

}  // namespace vqz
