// The start of WindowsGraphicsTest: the core types, the document classes,
// the graphics preferences, the image and font libraries and the graph port
// with its surface registry start once for the whole run, as for the
// plug-in's first instance.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphicsInit.h"

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
  try
  {
    // What DllMain does for the plug-in.
    gInit();

    ::testing::InitGoogleTest(&argc, argv);
    CoreTypesInit();
    DocumentTypesInit();
    FreeImage_Initialise(FALSE);
    gInitFontLibrary();
    TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
      TGraphPortPrefs::SReleaseCounted);
    gCreateGraphPort();

    const int Result = RUN_ALL_TESTS();

    gDestroyGraphPort();
    gPlatformGraphicsExit();
    TSingleton<TGraphPortPrefs>::SDestroy();
    gExitFontLibrary();
    FreeImage_DeInitialise();
    DocumentTypesExit();
    CoreTypesExit();
    return Result;
  }
  catch (const std::exception& rException)
  {
    std::fprintf(stderr, "WindowsGraphicsTest: %s\n", rException.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "WindowsGraphicsTest: unknown exception\n");
  }
  return 1;
}
