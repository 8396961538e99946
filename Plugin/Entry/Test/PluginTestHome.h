#pragma once

// A private home for everything the plug-in writes (preferences, log) and
// no X display, for the test programs that load the built plug-in.

#include "Framework/Graphics/Test/NoDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

// Makes a fresh folder whose name begins with the prefix, points HOME and
// the XDG folders into it and names a display without a server; empty when
// no folder could be made. HOME too: the plug-in moves old folders it finds
// there into the configuration and data folders.
inline std::string gMakePrivatePluginHome(const std::string& Prefix)
{
  // mkdtemp fills in the six trailing X's.
  std::string Path = Prefix + std::string(6, 'X');
  if (mkdtemp(Path.data()) == nullptr)
  {
    return std::string();
  }
  for (const char* pName : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
  {
    const std::string Folder = Path + "/" + pName;
    std::filesystem::create_directories(Folder);
    setenv(pName, Folder.c_str(), 1);
  }
  setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return Path;
}

// The plug-in's log below the home so far; empty before it wrote one.
inline std::string gReadPluginLog(const std::string& Root)
{
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
  {
    if (Entry.path().filename() == "Log.txt")
    {
      std::ifstream File(Entry.path(), std::ios::binary);
      std::stringstream Contents;
      Contents << File.rdbuf();
      return Contents.str();
    }
  }
  return std::string();
}
