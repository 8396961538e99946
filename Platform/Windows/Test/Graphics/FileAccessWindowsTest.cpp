// Bitmaps and fonts by paths the ANSI code page cannot spell. The program's
// main starts the core types and the image library.

// Before FreeImage.h, which otherwise makes its own Windows types.
#include <windows.h>

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/Graphics/Source/FileAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  class TFileAccessTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      wchar_t Base[MAX_PATH + 1] = {};
      ::GetTempPathW(MAX_PATH + 1, Base);
      mFolder = TDirectory(TString(reinterpret_cast<const char16_t*>(Base)));
      mFolder.Descend(TString("MorvexFileAccess-") +
        TString(std::to_string(::GetCurrentProcessId()).c_str()));
      mFolder.Descend(TString("\xC3\xA9\xE6\x97\xA5", TString::kUtf8));
      ASSERT_TRUE(mFolder.Create(true));
    }

    void TearDown() override
    {
      TDirectory Top(mFolder);
      Top.Ascend();
      Top.Unlink();
    }

    TDirectory mFolder;
  };

  // A TrueType file the system has: Wine's own fonts, or the Windows ones.
  TString SSomeTrueTypeFont()
  {
    const wchar_t* kFolders[] = { L"C:\\windows\\Fonts\\", L"Z:\\usr\\share\\wine\\fonts\\" };
    for (const wchar_t* pFolder : kFolders)
    {
      WIN32_FIND_DATAW Data;
      const HANDLE Find = ::FindFirstFileW((std::wstring(pFolder) + L"*.ttf").c_str(), &Data);
      if (Find != INVALID_HANDLE_VALUE)
      {
        ::FindClose(Find);
        return TString(reinterpret_cast<const char16_t*>((std::wstring(pFolder) +
          Data.cFileName).c_str()));
      }
    }
    return TString();
  }
}

TEST_F(TFileAccessTest, BitmapSavesAndLoadsThroughAWideName)
{
  FIBITMAP* pBitmap = FreeImage_Allocate(3, 2, 24);
  ASSERT_NE(pBitmap, nullptr);
  const TString Path = mFolder.Path() + "picture.png";
  EXPECT_TRUE(gFreeImageSave(FIF_PNG, pBitmap, Path, 0));
  FreeImage_Unload(pBitmap);

  EXPECT_TRUE(TFile(Path, TByteOrder::kLittleEndian).Exists());
  FIBITMAP* pLoaded = gFreeImageLoad(FIF_PNG, Path, 0);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(pLoaded), 3u);
  EXPECT_EQ(FreeImage_GetHeight(pLoaded), 2u);
  FreeImage_Unload(pLoaded);
}

TEST_F(TFileAccessTest, FontOpensThroughAWideName)
{
  const TString Font = SSomeTrueTypeFont();
  if (Font.IsEmpty())
  {
    GTEST_SKIP() << "no TrueType font in this prefix";
  }
  const TString Copy = mFolder.Path() + "font.ttf";
  ASSERT_TRUE(::CopyFileW(reinterpret_cast<const wchar_t*>(Font.Chars()),
    reinterpret_cast<const wchar_t*>(Copy.Chars()), FALSE));

  FT_Library Library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&Library), 0);
  FT_Face Face = nullptr;
  EXPECT_EQ(gFreeTypeNewFace(Library, Copy, 0, &Face), 0);
  if (Face)
  {
    EXPECT_GT(Face->num_glyphs, 0);
    // a glyph read through the stream
    EXPECT_EQ(FT_Load_Glyph(Face, Face->num_glyphs - 1, FT_LOAD_NO_SCALE), 0);
    FT_Done_Face(Face);
  }

  FT_Face Missing = nullptr;
  EXPECT_NE(gFreeTypeNewFace(Library, mFolder.Path() + "missing.ttf", 0, &Missing), 0);
  FT_Done_FreeType(Library);
}
