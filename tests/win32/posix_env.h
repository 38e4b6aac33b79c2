// setenv and unsetenv, which the game's tests use to set VQZ_ENDPOINT, for
// the Windows C runtime, which has only _putenv_s. Included ahead of every
// test source of a Windows build.
#pragma once

#include <stdlib.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable.
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
