#pragma once

// What the graph port, preferences and cursor tests share beside the
// program's start-up in GraphicsTestSupport.h: the test doubles of
// GraphPortTestDoubles.h and a reader for the log.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Test/GraphPortTestDoubles.h"
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

inline std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

// The log file's text so far.
inline std::string gLogText()
{
  std::ifstream File(gUtf8(TLog::SLog()->FileName()), std::ios::binary);
  std::stringstream Contents;
  Contents << File.rdbuf();
  return Contents.str();
}

inline int gCountOf(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  for (size_t Pos = Text.find(Part); Pos != std::string::npos; Pos = Text.find(Part, Pos + 1))
  {
    ++Count;
  }
  return Count;
}
