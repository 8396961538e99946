#pragma once

// What the graphics tests share: one folder for the test run (log,
// configuration, resources and temporary files go there), the core and document
// start-up with the font library for the whole program and the installed
// fonts the tests use. GraphicsTestSupportLinux.h runs a case in a child
// process.

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"
#include "Framework/CoreTypes/Test/PrivateTestHome.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Test/NoDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

class TGraphicsTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    // The preferences file and the log land in the run's own HOME and XDG tree.
    sRoot = TPrivateTestHome::SMake("MorvexGraphicsTest");
    ASSERT_FALSE(sRoot.empty());
    // These tests measure the default monitor, never a display.
    ::setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);

    TPrivateTestHome::SStartTypes();
    // The font engine's start-up brings the font library itself; its cases
    // find their resource folder beside the program they run in.
    if (!SFontEngineChild())
    {
      TPrivateTestHome::SMakeResources(sRoot);
      gInitFontLibrary();
    }
  }

  void TearDown() override
  {
    if (!SFontEngineChild())
    {
      gExitFontLibrary();
    }
    TPrivateTestHome::SStopTypes();
    TPrivateTestHome::SRemove(sRoot);
  }

  static const std::string& SRoot() { return sRoot; }

  // A font engine case runs in a program of its own (see FontEngineTest).
  static bool SFontEngineChild() { return std::getenv("MORVEX_FONT_ENGINE_CHILD") != nullptr; }

private:
  static inline std::string sRoot;
};

inline ::testing::Environment* const gpGraphicsTestEnvironment =
  ::testing::AddGlobalTestEnvironment(new TGraphicsTestEnvironment());

namespace GraphicsTest
{
  // Installed by the Debian font packages the tests need.
  inline const char* const kVeraPath = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
  inline const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  inline const char* const kVLGothicPath = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

  // The log so far.
  inline std::string SLogText()
  {
    return SReadFile(SUtf8(TLog::SLog()->FileName()));
  }

  // Counts how often a text was logged.
  inline int SLogCount(const std::string& Text)
  {
    const std::string Log = SLogText();
    int Count = 0;
    for (size_t Pos = Log.find(Text); Pos != std::string::npos; Pos = Log.find(Text, Pos + 1))
    {
      ++Count;
    }
    return Count;
  }

  // A fresh folder below the run's folder.
  inline std::string SNewFolder(const std::string& Name)
  {
    static int sCounter = 0;
    const std::string Path = TGraphicsTestEnvironment::SRoot() + "/" + Name + "-" +
      std::to_string(++sCounter);
    std::filesystem::create_directories(Path);
    return Path;
  }

}
