/*
 * Checks two sets of X11 globals against a live server: the interned atoms and the window icon
 * data. The icon tests write PNG files into a skin folder, let Build() pack them and read the
 * result from gWindowIconData and gWindowIconDataSize. Both are process-wide, so TearDown()
 * releases them before the next test. The data is a run of blocks, each holding width, height and
 * then one ARGB pixel per 64-bit element, which makes (16 * 16 + 2) * 8 = 2064 bytes for a 16
 * pixel icon.
 */
#include "Framework/Application/Test/X11/ApplicationX11TestSupport.h"

#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/CoreTypes/Source/Exception.h"

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
  // A skin folder of the test's own, with the icons each test writes.
  class TWindowIconsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // A fatal failure here makes GoogleTest skip the test body, so no icon test goes on without
      // a display.
      ASSERT_NE(gXDisplay(), nullptr);
      // Naming the folder after the running test keeps one test's icons out of another's.
      mSkin = TApplicationTestEnvironment::sRoot + "/Skin-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
      fs::create_directories(mSkin + "/Icons");
    }

    void TearDown() override
    {
      gExitWindowIcons();
      // The error_code overload reports a file system error instead of throwing it, so a failed
      // cleanup does not fail the test.
      std::error_code Ignored;
      fs::remove_all(mSkin, Ignored);
    }

    // An icon whose pixel (x, y), counted from the top, is Color(x, y).
    template <typename TColorOf>
    void WriteIcon(const char* pName, int Size, int BitsPerPixel, TColorOf ColorOf)
    {
      FIBITMAP* pBitmap = ::FreeImage_Allocate(Size, Size, BitsPerPixel);
      ASSERT_NE(pBitmap, nullptr);
      for (int Y = 0; Y < Size; ++Y)
      {
        BYTE* pRow = ::FreeImage_GetScanLine(pBitmap, Size - 1 - Y);
        for (int X = 0; X < Size; ++X)
        {
          const uint32_t Argb = ColorOf(X, Y);
          BYTE* pPixel = pRow + X * (BitsPerPixel / 8);
          pPixel[FI_RGBA_BLUE] = (BYTE)Argb;
          pPixel[FI_RGBA_GREEN] = (BYTE)(Argb >> 8);
          pPixel[FI_RGBA_RED] = (BYTE)(Argb >> 16);
          // A 24-bit pixel has three bytes; a fourth write would land in the next pixel, or past
          // the last one of the row.
          if (BitsPerPixel == 32)
          {
            pPixel[FI_RGBA_ALPHA] = (BYTE)(Argb >> 24);
          }
        }
      }
      const std::string Path = mSkin + "/Icons/" + pName;
      ASSERT_TRUE(::FreeImage_Save(FIF_PNG, pBitmap, Path.c_str(), 0));
      ::FreeImage_Unload(pBitmap);
    }

    void WriteIcon(const char* pName, int Size)
    {
      WriteIcon(pName, Size, 32, [](int, int) { return 0x80FF0000u; });
    }

    void Build()
    {
      gInitWindowIcons(TDirectory(TString(mSkin.c_str(), TString::kUtf8)));
    }

    std::string mSkin;
  };
}

// -------------------------------------------------------------------------------------------------

TEST(TXAtomsTest, AtomsAreTheServersInTheirOrder)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  gInitXAtoms();

  // The set drops duplicates, so its final size matches kNumberOfXAtoms only if no name appears
  // twice.
  std::set<std::string> Names;
  for (const TXAtomEntry& Entry : gXAtomEntries)
  {
    SCOPED_TRACE(Entry.mpName);
    Names.insert(Entry.mpName);
    EXPECT_NE(*Entry.mpAtom, 0u);
    // Only-if-exists: the server knows the name because we interned it.
    EXPECT_EQ(*Entry.mpAtom, ::XInternAtom(pDisplay, Entry.mpName, True));
    char* pName = ::XGetAtomName(pDisplay, *Entry.mpAtom);
    ASSERT_NE(pName, nullptr);
    EXPECT_STREQ(pName, Entry.mpName);
    ::XFree(pName);
  }
  EXPECT_EQ(Names.size(), (size_t)kNumberOfXAtoms);
  EXPECT_STREQ(gXAtomEntries[0].mpName, "UTF8_STRING");
  EXPECT_EQ(gXAtom_NET_WM_ICON, ::XInternAtom(pDisplay, "_NET_WM_ICON", True));
  EXPECT_EQ(gXAtomXdndSelection, ::XInternAtom(pDisplay, "XdndSelection", True));
  EXPECT_STREQ(gXAtomEntries[kNumberOfXAtoms - 1].mpName, "_XEMBED_INFO");
  gExitWindowIcons();
}

TEST_F(TWindowIconsTest, SmallIconsMakeOneBlockTopRowFirst)
{
  // Top row red, every other row blue, half transparent.
  WriteIcon("WindowIcon16.png", 16, 32, [](int, int Y) {
    return Y == 0 ? 0x80FF0000u : 0x800000FFu; });
  WriteIcon("WindowIcon32.png", 32, 32, [](int X, int) {
    return 0xFF000000u | (uint32_t)X; });
  Build();

  ASSERT_NE(gWindowIconData, nullptr);
  EXPECT_EQ(gWindowIconDataSize, 2064u + 8208u);
  const uint64_t* pData = gWindowIconData;
  EXPECT_EQ(pData[0], 16u);
  EXPECT_EQ(pData[1], 16u);
  EXPECT_EQ(pData[2], 0x80FF0000u);
  EXPECT_EQ(pData[2 + 15], 0x80FF0000u);
  // Element 2 + 16 is the first pixel of the second row. Blue here, after sixteen red ones, proves
  // that rows are not stored bottom up.
  EXPECT_EQ(pData[2 + 16], 0x800000FFu);
  EXPECT_EQ(pData[2 + 16 * 16 - 1], 0x800000FFu);

  // 2064 / 8 = 258 elements, so the second block starts right behind the first, with no gap or
  // padding.
  const uint64_t* pSecond = pData + 2064 / 8;
  EXPECT_EQ(pSecond[0], 32u);
  EXPECT_EQ(pSecond[1], 32u);
  EXPECT_EQ(pSecond[2 + 5], 0xFF000005u);
  EXPECT_EQ(pSecond[2 + 31 * 32 + 31], 0xFF00001Fu);

  gExitWindowIcons();
  EXPECT_EQ(gWindowIconData, nullptr);
  EXPECT_EQ(gWindowIconDataSize, 0u);
}

TEST_F(TWindowIconsTest, SizesOfEachIconSet)
{
  struct TCase
  {
    const char* mName;
    bool m16, m32, m16x4, m32x4;
    size_t mBytes;
  };
  // The last case adds 32784 and 131088 bytes to the small icons, 174144 in all, which stays below
  // the 262144 of one request.
  const TCase kCases[] =
  {
    { "none", false, false, false, false, 0 },
    { "16 only", true, false, false, false, 2064 },
    { "32 only", false, true, false, false, 8208 },
    { "all four", true, true, true, true, 2064 + 8208 + (64 * 64 + 2) * 8 + (128 * 128 + 2) * 8 },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mName);
    // Icons of the case before must not be picked up again. Build() also runs with the old data
    // still in place, so 8208 for "32 only" shows that the earlier 2064 bytes are replaced, not
    // extended.
    fs::remove_all(mSkin + "/Icons");
    fs::create_directories(mSkin + "/Icons");
    if (Case.m16) WriteIcon("WindowIcon16.png", 16);
    if (Case.m32) WriteIcon("WindowIcon32.png", 32);
    if (Case.m16x4) WriteIcon("WindowIcon16@4x.png", 64);
    if (Case.m32x4) WriteIcon("WindowIcon32@4x.png", 128);
    Build();
    EXPECT_EQ(gWindowIconDataSize, Case.mBytes);
    EXPECT_EQ(gWindowIconData == nullptr, Case.mBytes == 0);
  }
}

TEST_F(TWindowIconsTest, TwentyFourBitIconIsConvertedOpaque)
{
  WriteIcon("WindowIcon16.png", 16, 24, [](int, int) { return 0x123456u; });
  Build();
  ASSERT_EQ(gWindowIconDataSize, 2064u);
  // The file has no alpha, so the conversion has to supply 0xFF: 0x123456 becomes 0xFF123456.
  EXPECT_EQ(gWindowIconData[2], 0xFF123456u);
  EXPECT_EQ(gWindowIconData[2 + 16 * 16 - 1], 0xFF123456u);
}

TEST_F(TWindowIconsTest, IconsBeyondOneRequestAreDroppedWithALogLine)
{
  WriteIcon("WindowIcon16.png", 16);
  WriteIcon("WindowIcon32.png", 32);
  // 256 x 256 needs 524304 bytes, more than one request's 262144: it goes,
  // and so does the small icon after it, which alone would fit.
  WriteIcon("WindowIcon16@4x.png", 256);
  WriteIcon("WindowIcon32@4x.png", 64);
  Build();

  const size_t Kept = 2064 + 8208;
  EXPECT_EQ(gWindowIconDataSize, Kept);
  // Element 258 is the width of the second block, so the 32 pixel icon was kept whole.
  EXPECT_EQ(gWindowIconData[2064 / 8], 32u);
  EXPECT_NE(SLogText().find("Application: Skipped high resolution icon image(s) (too less "
    "space for selection - cur: " + std::to_string(Kept) + ", new: 524304, max: 262144)"),
    std::string::npos);
}

TEST_F(TWindowIconsTest, AnIconThatIsNoPngThrowsWithItsPath)
{
  WriteIcon("WindowIcon16.png", 16);
  std::ofstream(mSkin + "/Icons/WindowIcon32.png") << "no image";
  try
  {
    Build();
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(gUtf8(Exception.Message()), "Failed to load icon bitmap '" + mSkin +
      "/Icons/WindowIcon32.png'.");
  }
  // The 16 pixel icon was valid, yet none of its data may remain once the build has thrown.
  EXPECT_EQ(gWindowIconData, nullptr);
}
