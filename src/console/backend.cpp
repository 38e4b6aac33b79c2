// The one place where the process's backend is chosen.
#include "console/console.h"

#ifdef _WIN32
#include "console/win32/console_win32.h"
#else
#include "console/posix/console_posix.h"
#endif

namespace vqz {

std::unique_ptr<Console> make_console() {
#ifdef _WIN32
  return make_win32_console(real_win32_calls());
#else
  return make_terminal_console();
#endif
}

}  // namespace vqz
