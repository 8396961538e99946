// The Windows font lookup against the test prefix's fonts folder and
// registry, and image and font files in a folder whose name needs Unicode.
// Every file and registry value made here is removed again.

#include "Platform/Windows/Test/Graphics/GraphicsWindowsTestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/SystemFonts.h"
#include "Platform/Windows/Source/Graphics/SystemFontsWindows.h"

#include <gtest/gtest.h>

#include <string>

using namespace WindowsGraphicsTest;

namespace
{
  // A font of the build machine, reached through Wine's drive Z:.
  const wchar_t* const kDejaVuSans = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

  // Relative to HKEY_LOCAL_MACHINE, under which TFontRegistryValue both writes and deletes.
  const wchar_t* const kFontsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

  // The cast holds because wchar_t has 16 bits on Windows. The copy stops at the first null
  // character.
  std::wstring SWide(const TString& String)
  {
    return std::wstring(reinterpret_cast<const wchar_t*>(String.Chars()));
  }

  // Callers append a file name directly, so the folder's path has to end with a separator.
  std::wstring SFontsFolderPath()
  {
    return SWide(SFontsFolder().Path());
  }

  // A copy of a file that goes with the object.
  class TFileCopy
  {
  public:
    // TRUE makes CopyFileW fail when the target exists. A file that was there before is then
    // neither overwritten nor, as mCopied stays false, deleted by the destructor.
    TFileCopy(const wchar_t* pFrom, const std::wstring& To)
      : mPath(To), mCopied(::CopyFileW(pFrom, To.c_str(), TRUE) != FALSE) { }
    ~TFileCopy()
    {
      if (mCopied)
      {
        ::DeleteFileW(mPath.c_str());
      }
    }
    // Tests assert this first; otherwise a failed copy would look like a failed font lookup.
    bool IsCopied() const { return mCopied; }

  private:
    std::wstring mPath;
    bool mCopied;
  };

  // A value in the installed fonts' key that goes with the object.
  class TFontRegistryValue
  {
  public:
    // The constructor reports no error itself. If the key cannot be opened or the value not
    // written, mSet stays false and the test finds out through IsSet.
    TFontRegistryValue(const wchar_t* pName, const wchar_t* pData)
      : mName(pName), mSet(false)
    {
      HKEY Key = nullptr;
      if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
            &Key, nullptr) == ERROR_SUCCESS)
      {
        // The size is in bytes and includes the terminating null: "morvexcollection.ttc" has 20
        // characters, so 21 x 2 = 42 bytes.
        mSet = ::RegSetValueExW(Key, pName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pData),
          (DWORD)((std::wcslen(pData) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        ::RegCloseKey(Key);
      }
    }
    // The value is deleted, not set back to earlier data, so pName must be a name that no
    // installed font uses.
    ~TFontRegistryValue()
    {
      HKEY Key = nullptr;
      if (mSet && ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_SET_VALUE, &Key) ==
          ERROR_SUCCESS)
      {
        ::RegDeleteValueW(Key, mName.c_str());
        ::RegCloseKey(Key);
      }
    }
    bool IsSet() const { return mSet; }

  private:
    std::wstring mName;
    bool mSet;
  };

  // The one family name fills both name fields of TFontInfo. In the result mFirst is the font
  // file's path, and it is empty when no font was found.
  TFontFile SResolve(const char* pFamily, bool Bold = false, bool Italic = false,
    const char* pPostScript = "")
  {
    return gResolveFontFile(TFontInfo(TString(pFamily), TString(pFamily), TString(pPostScript),
      Bold, Italic));
  }

  // White text on black; the share of lit pixels.
  int SLitPixels(TFont& Font, const TString& Text, int* pTotal)
  {
    TPtr<TSurfaceImpl> pSurface = SCreateSurface(kRgb32, 120, 40);
    if (!pSurface)
    {
      // -1 lies below every lower bound the tests use, so a missing surface fails the check.
      // *pTotal is left untouched in that case.
      return -1;
    }
    pSurface->Fill(TColor(0, 0, 0));
    Font.DrawText(*pSurface, TPointT<int>(4, 8), Text, TColor(255, 255, 255), 0, 1.0f, 1.0f);
    int Lit = 0;
    for (int y = 0; y < 40; ++y)
    {
      for (int x = 0; x < 120; ++x)
      {
        // Every pixel that is not pure black counts, including the grey edges of anti-aliased
        // glyphs.
        if (pSurface->ColorAt(TPointT<int>(x, y)) != TColor(0, 0, 0))
        {
          ++Lit;
        }
      }
    }
    *pTotal = 120 * 40;
    return Lit;
  }
}

TEST(TSystemFontsWindowsTest, FallbackFacesAndTheStandardFamily)
{
  const TList<TFontInfo> Faces = gFallbackFontFaces();
  ASSERT_EQ(3, Faces.Size());
  // The order is part of the check, since the faces are compared by index.
  EXPECT_EQ(TFontInfo("Arial Unicode", "Arial Unicode MS", "", false, false), Faces[0]);
  EXPECT_EQ(TFontInfo("MS PGothic", "MS PGothic", "", false, false), Faces[1]);
  EXPECT_EQ(TFontInfo("MS Gothic", "MS Gothic", "", false, false), Faces[2]);
  EXPECT_STREQ("Arial", gDefaultFontFamilyName());

  // On Windows the enumeration leaves the shared list empty; fonts are looked up by name through
  // gResolveFontFile instead.
  gEnumerateSystemFonts();
  EXPECT_TRUE(gSystemFonts.IsEmpty());
}

TEST(TSystemFontsWindowsTest, UsableFacesAndStyleNames)
{
  LOGFONTW Font;
  // Starts from a zeroed structure and a face that is accepted. Each check below then spoils one
  // property, so a refusal can have only one cause.
  std::memset(&Font, 0, sizeof(Font));
  std::wcscpy(Font.lfFaceName, L"Face");
  Font.lfCharSet = ANSI_CHARSET;
  EXPECT_TRUE(SIsUsableFontFace(Font, TRUETYPE_FONTTYPE));
  EXPECT_FALSE(SIsUsableFontFace(Font, RASTER_FONTTYPE));
  Font.lfCharSet = SYMBOL_CHARSET;
  EXPECT_FALSE(SIsUsableFontFace(Font, TRUETYPE_FONTTYPE));
  // The character set goes back to the accepted one, so that the leading @ alone must cause the
  // refusal. Windows marks faces for vertical text that way.
  Font.lfCharSet = ANSI_CHARSET;
  std::wcscpy(Font.lfFaceName, L"@Face");
  EXPECT_FALSE(SIsUsableFontFace(Font, TRUETYPE_FONTTYPE));

  struct TCase
  {
    LONG mWeight;
    BYTE mItalic;
    const char* mpStyle;
  };
  // The last case shows that weight 600 is not yet called bold. A regular face has an empty style
  // name, not "Regular".
  const TCase Cases[] = { { 400, 0, "" }, { 700, 0, "Bold" }, { 400, 1, "Italic" },
    { 700, 1, "Bold Italic" }, { 600, 0, "" } };
  for (const TCase& rCase : Cases)
  {
    Font.lfWeight = rCase.mWeight;
    Font.lfItalic = rCase.mItalic;
    EXPECT_EQ(TString(rCase.mpStyle), SStyleNameFromLogFont(Font)) << rCase.mWeight;
  }
}

TEST(TSystemFontsWindowsTest, ARegularFamilyNamingAFileResolvesToIt)
{
  const std::wstring Copy = SFontsFolderPath() + L"morvextestface.ttf";
  // The copy has to outlive all lookups below; it is deleted at the end of the test.
  const TFileCopy File(kDejaVuSans, Copy);
  ASSERT_TRUE(File.IsCopied());
  const TString Expected = SFontsFolder().Path() + TString("morvextestface.ttf");

  // With or without the extension, in any case.
  EXPECT_EQ(Expected, SResolve("MorvexTestFace").mFirst);
  // An extension in the family name must not be added a second time.
  EXPECT_EQ(Expected, SResolve("MorvexTestFace.TTF").mFirst);

  // Bold or italic requests never take the file.
  const int Failures = SLogCount("EnumFontFamilies for font family 'MorvexTestFace' failed");
  EXPECT_TRUE(SResolve("MorvexTestFace", true).mFirst.IsEmpty());
  EXPECT_TRUE(SResolve("MorvexTestFace", false, true).mFirst.IsEmpty());
  EXPECT_EQ(Failures + 2,
    SLogCount("EnumFontFamilies for font family 'MorvexTestFace' failed"));
}

TEST(TSystemFontsWindowsTest, AFamilyWithAFolderIsNeverTriedAsAFile)
{
  const std::wstring Copy = SFontsFolderPath() + L"morvextestface.ttf";
  const TFileCopy File(kDejaVuSans, Copy);
  // The file does exist, so an empty result below comes from the form of the name and not from a
  // missing file.
  ASSERT_TRUE(File.IsCopied());

  // Covers a backslash, a forward slash and a drive prefix without any slash, with and without the
  // extension.
  for (const char* pFamily : { "..\\Fonts\\morvextestface.ttf", "sub/../morvextestface",
         "C:morvextestface", "..\\fonts\\morvextestface" })
  {
    SCOPED_TRACE(pFamily);
    EXPECT_TRUE(SResolve(pFamily).mFirst.IsEmpty());
  }

  // 32 characters do not fit LOGFONTW: refused, not cut to another family.
  const int Failures = SLogCount("Failed to resolve a font: Family name 'DejaVu Sans");
  // lfFaceName has room for 32 characters with the terminating null, so 31 is the longest name.
  // Cut to that length, this one would be "DejaVu Sans" with trailing blanks.
  EXPECT_TRUE(SResolve("DejaVu Sans                     x").mFirst.IsEmpty());
  // The text ends before the closing quote of the name, so it matches the padded name as well.
  EXPECT_EQ(Failures + 1, SLogCount("Failed to resolve a font: Family name 'DejaVu Sans"));
}

TEST(TSystemFontsWindowsTest, ABoldRequestMatchesTheRegistrysBoldFace)
{
  // Wine registers the build machine's fonts with their full paths.
  const TFontFile Bold = SResolve("DejaVu Sans", true);
  EXPECT_EQ(TString(L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans-Bold.ttf"), Bold.mFirst);
  EXPECT_EQ(0, Bold.mSecond);
  // The regular request shows that the bold file above was chosen for its style and not just as
  // the first entry of that family.
  const TFontFile Regular = SResolve("DejaVu Sans");
  EXPECT_EQ(TString(kDejaVuSans), Regular.mFirst);
}

// Wine keeps a key's values sorted by name: these come before the build
// machine's "DejaVu Sans" entries.
TEST(TSystemFontsWindowsTest, AFamilyInACollectionResolvesToTheCollection)
{
  // The wanted family stands in the middle of the list, so neither a comparison with the whole
  // name nor one with its beginning would find it.
  const TFontRegistryValue Value(L"A Morvex Gothic & DejaVu Sans & Morvex UI Gothic (TrueType)",
    L"morvexcollection.ttc");
  ASSERT_TRUE(Value.IsSet());
  const TFontFile File = SResolve("DejaVu Sans");
  // The value holds a bare file name, which is completed with the fonts folder. No such file is
  // created here, so the answer rests on the registry entry alone.
  EXPECT_EQ(SFontsFolder().Path() + TString("morvexcollection.ttc"), File.mFirst);
  EXPECT_EQ(0, File.mSecond);
}

TEST(TSystemFontsWindowsTest, ThePostScriptNameMatchesAndAFullPathIsKept)
{
  // The data is a full path outside the fonts folder and must come back unchanged, without that
  // folder in front.
  const TFontRegistryValue Value(L"A MorvexScript-Regular (TrueType)",
    L"C:\\Morvex\\MorvexScript.otf");
  ASSERT_TRUE(Value.IsSet());
  // The request spells the name with a blank that the registry entry lacks, so blanks must not
  // count in the comparison. The bold DejaVu Sans entry would match the family, but this one sorts
  // first.
  EXPECT_EQ(TString("C:\\Morvex\\MorvexScript.otf"),
    SResolve("DejaVu Sans", true, false, "A Morvex Script-Regular").mFirst);
}

TEST(TSystemFontsWindowsTest, AnEmptyFamilyResolvesToNoFont)
{
  // Both names appear empty in the message, so this line is logged only when a request has neither
  // to search for.
  const std::string Line = "Failed to resolve a font: Family name '' PostScript name: ''";
  const int Before = SLogCount(Line);
  EXPECT_TRUE(SResolve("").mFirst.IsEmpty());
  EXPECT_TRUE(SResolve("", true).mFirst.IsEmpty());
  EXPECT_EQ(Before + 2, SLogCount(Line));

  // a PostScript name alone still finds its face
  const TFontRegistryValue Value(L"A MorvexScript-Regular (TrueType)",
    L"C:\\Morvex\\MorvexScript.otf");
  // Set only after the two failing lookups, so that they run without this entry in the registry.
  ASSERT_TRUE(Value.IsSet());
  EXPECT_EQ(TString("C:\\Morvex\\MorvexScript.otf"),
    SResolve("", false, false, "A Morvex Script-Regular").mFirst);
}

TEST(TSystemFontsWindowsTest, FamiliesWithOnlyUnusableFacesFail)
{
  // Symbol and raster faces of Wine.
  for (const char* pFamily : { "Marlett", "Small Fonts" })
  {
    SCOPED_TRACE(pFamily);
    const std::string Line = std::string("EnumFontFamilies for font family '") + pFamily +
      "' failed";
    const int Before = SLogCount(Line);
    EXPECT_TRUE(SResolve(pFamily).mFirst.IsEmpty());
    // Exactly one line per lookup: the failure is reported, and reported once.
    EXPECT_EQ(Before + 1, SLogCount(Line));
  }
}

TEST(TSystemFontsWindowsTest, TextDrawnWithAResolvedFaceShows)
{
  // Runs the whole path from family name to pixels: the settings name a family, the font object is
  // built from them, and SLitPixels draws with it.
  TPtr<TFontSettings> pSettings(new TFontSettings());
  pSettings->mFamilyName.SetValue(TString("DejaVu Sans"));
  pSettings->mWidth.SetValue(14.0f);
  pSettings->mHeight.SetValue(14.0f);
  pSettings->mAntiAlias.SetValue(true);
  TPtr<TFont> pFont(new TFreetypeFont(*pSettings, false));
  int Total = 0;
  const int Lit = SLitPixels(*pFont, TString("Morvex"), &Total);
  // More than 60 lit pixels means glyphs appeared. Fewer than a quarter of the 4800, so 1200,
  // rules out a surface that was simply filled.
  EXPECT_GT(Lit, 60);
  EXPECT_LT(Lit, Total / 4);
}

TEST(TSystemFontsWindowsTest, AnImageAndAFontLoadFromAUnicodeFolder)
{
  // The name mixes an accented Latin letter with a Japanese character. Western 8-bit code pages
  // have no place for the second, so a path narrowed to one of them would no longer find the
  // folder.
  const std::wstring Folder = SWide(gTempDir().Path()) + L"\u00E9\u65E5";
  ::CreateDirectoryW(Folder.c_str(), nullptr);
  const std::wstring FontPath = Folder + L"\\DejaVuSans.ttf";
  const std::wstring ImagePath = Folder + L"\\Image.bmp";
  {
    // The inner block ends before the folder is removed, so this copy is deleted first.
    // RemoveDirectoryW takes only empty folders.
    const TFileCopy Font(kDejaVuSans, FontPath);
    ASSERT_TRUE(Font.IsCopied());

    // A 3 x 2 BMP of 24 bits: the bottom row first, rows padded to 4 bytes.
    const unsigned char Pixels[2][12] = {
      { 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0 },
      { 255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0 } };
    BITMAPFILEHEADER Header;
    BITMAPINFOHEADER Info;
    std::memset(&Header, 0, sizeof(Header));
    std::memset(&Info, 0, sizeof(Info));
    Header.bfType = 0x4D42;
    // The pixels follow both headers directly: 14 + 40 = 54 bytes, and with 2 rows of 12 bytes the
    // file has 78.
    Header.bfOffBits = sizeof(Header) + sizeof(Info);
    Header.bfSize = Header.bfOffBits + sizeof(Pixels);
    Info.biSize = sizeof(Info);
    Info.biWidth = 3;
    // A positive height means the bottom row comes first, so Pixels[0] is the row y = 1.
    Info.biHeight = 2;
    Info.biPlanes = 1;
    Info.biBitCount = 24;
    Info.biCompression = BI_RGB;
    HANDLE File = ::CreateFileW(ImagePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, File);
    DWORD Written = 0;
    ::WriteFile(File, &Header, sizeof(Header), &Written, nullptr);
    ::WriteFile(File, &Info, sizeof(Info), &Written, nullptr);
    ::WriteFile(File, Pixels, sizeof(Pixels), &Written, nullptr);
    ::CloseHandle(File);

    const TString ImageName(ImagePath.c_str());
    TPtr<TSurface> pImage(SGraphPort()->CreateSurfaceFromFile(ImageName, 0,
      TSurface::TPresentCallback(), true));
    ASSERT_TRUE(pImage);
    EXPECT_EQ(TPointT<int>(3, 2), pImage->Size());
    // ColorAt below reads the pixels, so they must be locked; the surface may already come back
    // that way.
    if (!pImage->ArePixelsLocked())
    {
      pImage->LockPixels();
    }
    // In the screen's format: RGB565 keeps the top 5, 6 and 5 bits.
    const bool Is565 = pImage->PixelFormatInfo() == 16;
    const int Red = Is565 ? 248 : 255;
    const int Green = Is565 ? 252 : 255;
    const int Blue = Is565 ? 248 : 255;
    // White is the first pixel of Pixels[1], the file's second row. A loader that did not flip the
    // rows would give red here.
    EXPECT_EQ(TColor(Red, Green, Blue), pImage->ColorAt(TPointT<int>(0, 0)));
    // The file stores blue, green, red: the bytes 0, 0, 255 are red. Swapped channels would show
    // as blue.
    EXPECT_EQ(TColor(Red, 0, 0), pImage->ColorAt(TPointT<int>(0, 1)));
    EXPECT_EQ(TColor(0, Green, 0), pImage->ColorAt(TPointT<int>(1, 1)));
    EXPECT_EQ(TColor(0, 0, Blue), pImage->ColorAt(TPointT<int>(2, 1)));
    // The image is let go before its file is deleted, and pFont likewise further down, so neither
    // can keep a file in use and the folder from being emptied.
    pImage = nullptr;

    // These settings name the font by its file, so the registry lookup plays no part and only the
    // Unicode path is tested.
    TPtr<TFontFileSettings> pSettings(new TFontFileSettings());
    pSettings->mFileName.SetValue(TString(FontPath.c_str()));
    pSettings->mSize.SetValue(TPointT<int>(14, 14));
    pSettings->mAntiAlias.SetValue(true);
    TPtr<TFont> pFont(new TFreetypeFont(*pSettings, false));
    int Total = 0;
    EXPECT_GT(SLitPixels(*pFont, TString("Morvex"), &Total), 60);
    pFont = nullptr;
    ::DeleteFileW(ImagePath.c_str());
  }
  // Succeeds only if both files are gone, so it also checks that the test cleaned up.
  EXPECT_TRUE(::RemoveDirectoryW(Folder.c_str()));
}
