#pragma once

// A display name that no X server answers to, for tests that must run
// without a display even where one is running: an unset DISPLAY means ":0",
// which a user's session or another test's Xvfb may hold.

#include <filesystem>
#include <string>

inline std::string gDisplayNamingNoServer()
{
  // Xvfb -displayfd picks the lowest free numbers; these are far above.
  int Number = 60000;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(Number)) ||
    std::filesystem::exists("/tmp/.X" + std::to_string(Number) + "-lock"))
  {
    ++Number;
  }
  return ":" + std::to_string(Number);
}

// Whether an unset DISPLAY reaches no server either.
inline bool gDefaultDisplayIsFree()
{
  return !std::filesystem::exists("/tmp/.X11-unix/X0") &&
    !std::filesystem::exists("/tmp/.X0-lock");
}
