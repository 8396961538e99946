// Before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "Framework/Graphics/Source/XLibrariesX11.h"

// The build machine installs all three libraries (tools/install-deps).
TEST(TXLibrariesTest, InstalledLibrariesAreBoundAtLoad)
{
  EXPECT_TRUE(gXLibraryIsAvailable(kXineramaLibrary));
  EXPECT_TRUE(gXLibraryIsAvailable(kXcursorLibrary));
  EXPECT_TRUE(gXLibraryIsAvailable(kXtstLibrary));

  // Entry points that need no display work at once.
  XcursorImage* pImage = gXcursorImageCreate(4, 3);
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(pImage->width, 4u);
  EXPECT_EQ(pImage->height, 3u);
  gXcursorImageDestroy(pImage);
}

TEST(TXLibrariesTest, DisabledLibrariesAnswerNothing)
{
  for (TOptionalXLibrary Library : { kXineramaLibrary, kXcursorLibrary, kXtstLibrary })
  {
    gDisableXLibrary(Library);
    EXPECT_FALSE(gXLibraryIsAvailable(Library)) << Library;
  }

  // Callers test the flag; one that does not gets nothing instead of a crash.
  int Screens = -1;
  EXPECT_EQ(gXineramaIsActive(nullptr), False);
  EXPECT_EQ(gXineramaQueryScreens(nullptr, &Screens), nullptr);
  EXPECT_EQ(Screens, 0);
  EXPECT_EQ(gXcursorImageCreate(4, 3), nullptr);
  gXcursorImageDestroy(nullptr);
  EXPECT_EQ(gXcursorImageLoadCursor(nullptr, nullptr), 0u);
  EXPECT_EQ(gXTestFakeKeyEvent(nullptr, 38, True, 0), 0);
}
