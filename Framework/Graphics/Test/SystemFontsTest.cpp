#include "Framework/Graphics/Test/GraphicsTestSupport.h"
#include "Framework/Graphics/Test/GraphicsTestSupportLinux.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/SystemFonts.h"
#include "Framework/Graphics/Source/SystemFontsLinux.h"

#include <dlfcn.h>
#include <unistd.h>
// Types only: the child asks the library itself for its order.
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace GraphicsTest;
namespace fs = std::filesystem;

namespace
{
  std::string SResolve(const char* pFamily, const char* pPostScriptName, bool Bold, bool Italic)
  {
    const TFontFile File = gResolveFontFile(
      TFontInfo(TString(pFamily), TString(pFamily), TString(pPostScriptName), Bold, Italic));
    return SUtf8(File.mFirst);
  }

  // Enumerates again with the given way of opening libfontconfig, and back.
  class TFontconfigOpener
  {
  public:
    explicit TFontconfigOpener(TFontconfigOpenFunc pOpen)
      : mpPrevious(gSetFontconfigOpenFunc(pOpen))
    {
      gClearSystemFonts();
      gEnumerateSystemFonts();
    }

    ~TFontconfigOpener()
    {
      gSetFontconfigOpenFunc(mpPrevious);
      gClearSystemFonts();
      gEnumerateSystemFonts();
    }

  private:
    TFontconfigOpenFunc mpPrevious;
  };

  void* SOpenNothing()
  {
    errno = ENOENT;
    return nullptr;
  }

  void* SOpenLibm()
  {
    return ::dlopen("libm.so.6", RTLD_LAZY);
  }

  // A one-glyph bitmap font in BDF, fontconfig's simplest non-scalable font.
  const char* const kBitmapFont =
    "STARTFONT 2.1\n"
    "FONT -misc-tinybitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\n"
    "STARTPROPERTIES 3\n"
    "FAMILY_NAME \"TinyBitmap\"\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 0\n"
    "ENDPROPERTIES\n"
    "CHARS 1\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 1000 0\n"
    "DWIDTH 8 0\n"
    "BBX 8 8 0 0\n"
    "BITMAP\n"
    "FF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\n"
    "ENDCHAR\n"
    "ENDFONT\n";
}

TEST(gSystemFontsTest, ResolvesFamiliesIgnoringCaseAndKeepsBoldApart)
{
  ASSERT_FALSE(gSystemFonts.IsEmpty());
  EXPECT_GT(SLogCount("Enumerating system fonts..."), 0);

  // Which regular face of the family comes first is fontconfig's order
  // (installed here: Book, ExtraLight and Condensed).
  const std::string Regular = SResolve("DejaVu Sans", "", false, false);
  const std::string RegularFile = fs::path(Regular).filename().string();
  EXPECT_TRUE(RegularFile == "DejaVuSans.ttf" || RegularFile == "DejaVuSans-ExtraLight.ttf" ||
    RegularFile == "DejaVuSansCondensed.ttf") << Regular;
  EXPECT_EQ(SResolve("dejavu sans", "", false, false), Regular);
  EXPECT_EQ(SResolve("DEJAVU SANS", "", false, false), Regular);

  // A bold query never lands on a regular face.
  const std::string Bold = SResolve("DejaVu Sans", "", true, false);
  EXPECT_NE(Bold, Regular);
  EXPECT_EQ(fs::path(Bold).filename(), "DejaVuSans-Bold.ttf");

  // The PostScript name is the file's base name, ignoring case; one that
  // matches no file falls back to family and style.
  EXPECT_EQ(fs::path(SResolve("Whatever", "dejavusans-bold", false, false)).filename(),
    "DejaVuSans-Bold.ttf");
  EXPECT_EQ(SResolve("DejaVu Sans", "NoSuchFontFile", false, false), Regular);
  EXPECT_EQ(SResolve("Whatever", "dejavusans", false, false), kDejaVuSansPath);
  EXPECT_EQ(SResolve("No Such Family", "NoSuchFontFile", false, false), "");

  for (const TSystemFont& Font : gSystemFonts)
  {
    EXPECT_FALSE(Font.mFirst.mName.IsEmpty());
    EXPECT_EQ(Font.mFirst.mPostScriptName, gCutExtension(gCutPath(Font.mSecond.mFirst)));
  }
}

TEST(gSystemFontsTest, ListsEachFontOnceAndNoBitmapFonts)
{
  // Run in a program of its own with a font configuration of its own:
  // fontconfig reads its configuration once per process.
  if (!std::getenv("MORVEX_FONT_LIST_CHILD"))
  {
    const std::string Folder = SNewFolder("fontconfig");
    fs::create_directories(Folder + "/fonts/a");
    fs::create_directories(Folder + "/fonts/b");
    fs::copy_file(kVeraPath, Folder + "/fonts/a/Vera.ttf");
    fs::copy_file(kVeraPath, Folder + "/fonts/b/Vera.ttf");
    fs::copy_file(kDejaVuSansPath, Folder + "/fonts/DejaVuSans.ttf");
    SWriteFile(Folder + "/fonts/tiny.bdf", kBitmapFont);
    SWriteFile(Folder + "/fonts.conf",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "  <dir>" + Folder + "/fonts</dir>\n  <cachedir>" + Folder + "/cache</cachedir>\n"
      "</fontconfig>\n");

    const int Code = SRunInChild([&]()
    {
      ::setenv("FONTCONFIG_FILE", (Folder + "/fonts.conf").c_str(), 1);
      ::setenv("MORVEX_FONT_LIST_CHILD", "1", 1);
      const std::string Filter = "--gtest_filter=gSystemFontsTest.ListsEachFontOnceAndNoBitmapFonts";
      const char* const Arguments[] = { "GraphicsTest", Filter.c_str(), nullptr };
      ::execv("/proc/self/exe", const_cast<char* const*>(Arguments));
      return 97;
    });
    EXPECT_EQ(Code, 0);
    return;
  }

  int Vera = 0;
  for (int i = 0; i < gSystemFonts.Size(); ++i)
  {
    const TSystemFont& Font = gSystemFonts[i];
    Vera += Font.mFirst.mPostScriptName == TString("Vera") ? 1 : 0;
    EXPECT_NE(Font.mFirst.mPostScriptName, TString("tiny")) << "a bitmap font was listed";
    for (int j = 0; j < i; ++j)
    {
      EXPECT_FALSE(gSystemFonts[j].mFirst == Font.mFirst) << SUtf8(Font.mFirst.mName);
    }
  }
  EXPECT_EQ(Vera, 1);
  ASSERT_EQ(gSystemFonts.Size(), 2);
  EXPECT_EQ(SUtf8(gSystemFonts[0].mFirst.mFamilyName) + "|" +
    SUtf8(gSystemFonts[1].mFirst.mFamilyName) == "Bitstream Vera Sans|DejaVu Sans" ||
    SUtf8(gSystemFonts[1].mFirst.mFamilyName) + "|" +
    SUtf8(gSystemFonts[0].mFirst.mFamilyName) == "Bitstream Vera Sans|DejaVu Sans", true);
  for (const TSystemFont& Font : gSystemFonts)
  {
    if (Font.mFirst.mPostScriptName == TString("Vera"))
    {
      EXPECT_EQ(SUtf8(Font.mFirst.mName), "Bitstream Vera Sans Roman");
      EXPECT_FALSE(Font.mFirst.mBold);
      EXPECT_FALSE(Font.mFirst.mItalic);
      EXPECT_EQ(Font.mSecond.mSecond, 0);
    }
  }
}

// fontconfig's function of that name from the library, typed as declared.
#define MORVEX_FC_SYMBOL(pLibrary, Function) \
  reinterpret_cast<decltype(&Function)>(::dlsym((pLibrary), #Function))

// The list keeps fontconfig's order, so a family resolves to the first of
// its faces with the asked style that fontconfig lists, whatever its weight.
TEST(gSystemFontsTest, AFamilyResolvesToItsFirstListedFace)
{
  if (std::getenv("MORVEX_FONT_ORDER_CHILD"))
  {
    // fontconfig's own order of the font files, asked directly.
    void* pLibrary = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NODELETE);
    ASSERT_NE(pLibrary, nullptr);
    const auto pPatternCreate = MORVEX_FC_SYMBOL(pLibrary, FcPatternCreate);
    const auto pPatternDestroy = MORVEX_FC_SYMBOL(pLibrary, FcPatternDestroy);
    const auto pObjectSetCreate = MORVEX_FC_SYMBOL(pLibrary, FcObjectSetCreate);
    const auto pObjectSetAdd = MORVEX_FC_SYMBOL(pLibrary, FcObjectSetAdd);
    const auto pObjectSetDestroy = MORVEX_FC_SYMBOL(pLibrary, FcObjectSetDestroy);
    const auto pFontList = MORVEX_FC_SYMBOL(pLibrary, FcFontList);
    const auto pFontSetDestroy = MORVEX_FC_SYMBOL(pLibrary, FcFontSetDestroy);
    const auto pPatternGetString = MORVEX_FC_SYMBOL(pLibrary, FcPatternGetString);
    FcPattern* pPattern = pPatternCreate();
    FcObjectSet* pObjects = pObjectSetCreate();
    for (const char* pObject : { FC_SCALABLE, FC_STYLE, FC_FAMILY, FC_FILE, FC_INDEX,
      FC_WEIGHT, FC_SLANT })
    {
      pObjectSetAdd(pObjects, pObject);
    }
    FcFontSet* pFonts = pFontList(nullptr, pPattern, pObjects);
    ASSERT_NE(pFonts, nullptr);
    std::vector<std::string> Files;
    for (int i = 0; i < pFonts->nfont; ++i)
    {
      FcChar8* pFile = nullptr;
      if (pPatternGetString(pFonts->fonts[i], FC_FILE, 0, &pFile) == FcResultMatch)
      {
        Files.push_back(reinterpret_cast<const char*>(pFile));
      }
    }
    pFontSetDestroy(pFonts);
    pObjectSetDestroy(pObjects);
    pPatternDestroy(pPattern);

    ASSERT_EQ(Files.size(), 8u);
    // A list that starts with the Book face cannot tell a weight order from
    // fontconfig's: the parent tries another folder.
    if (fs::path(Files[0]).filename() == std::getenv("MORVEX_FONT_ORDER_CHILD"))
    {
      ::_exit(3);
    }
    ASSERT_EQ(gSystemFonts.Size(), 8);
    for (int i = 0; i < 8; ++i)
    {
      EXPECT_EQ(SUtf8(gSystemFonts[i].mSecond.mFirst), Files[(size_t)i]) << i;
    }
    EXPECT_EQ(SResolve("DejaVu Sans", "", false, false), Files[0]);
    return;
  }

  // One regular family eight times, a Book face among ExtraLight copies, in a
  // folder of its own; fontconfig's order depends on the paths, so folders are
  // tried until one lists an ExtraLight copy first.
  const std::string kExtraLightPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
  ASSERT_TRUE(fs::exists(kExtraLightPath));
  bool Decided = false;
  for (int Attempt = 0; Attempt < 20 && !Decided; ++Attempt)
  {
    const int BookIndex = Attempt % 8;
    const std::string BookName = std::string(1, (char)('a' + BookIndex)) + ".ttf";
    const std::string Folder = SNewFolder("fontorder");
    fs::create_directories(Folder + "/fonts");
    for (int i = 0; i < 8; ++i)
    {
      fs::copy_file(i == BookIndex ? kDejaVuSansPath : kExtraLightPath,
        Folder + "/fonts/" + std::string(1, (char)('a' + i)) + ".ttf");
    }
    SWriteFile(Folder + "/fonts.conf",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "  <dir>" + Folder + "/fonts</dir>\n  <cachedir>" + Folder + "/cache</cachedir>\n"
      "</fontconfig>\n");

    const int Code = SRunInChild([&]()
    {
      ::setenv("FONTCONFIG_FILE", (Folder + "/fonts.conf").c_str(), 1);
      ::setenv("MORVEX_FONT_ORDER_CHILD", BookName.c_str(), 1);
      const char* const Arguments[] = { "GraphicsTest",
        "--gtest_filter=gSystemFontsTest.AFamilyResolvesToItsFirstListedFace", nullptr };
      ::execv("/proc/self/exe", const_cast<char* const*>(Arguments));
      return 97;
    });
    if (Code != 3)
    {
      EXPECT_EQ(Code, 0) << Folder;
      Decided = true;
    }
  }
  // On some machines fontconfig lists the Book face first whatever the
  // folder: there its order cannot be told from a weight order, and the
  // case says so instead of failing on what it cannot see.
  if (!Decided)
  {
    GTEST_SKIP() << "fontconfig listed the Book face first in every folder";
  }
}

TEST(gSystemFontsTest, WithoutLibfontconfigTheListIsEmptyAndNamedFontsFail)
{
  {
    const TFontconfigOpener Missing(SOpenNothing);
    EXPECT_TRUE(gSystemFonts.IsEmpty());
    EXPECT_GT(SLogCount("libfontconfig could not be found or failed to load: "
      "No such file or directory. Fallbackfonts are disabled..."), 0);
    EXPECT_EQ(SResolve("DejaVu Sans", "", false, false), "");

    TFontSettings Settings;
    Settings.mFamilyName.SetValue(TString("DejaVu Sans"));
    std::string Message;
    try
    {
      TPtr<TFont> pFont(new TFreetypeFont(Settings, false));
    }
    catch (const TReadableException& Exception)
    {
      Message = SUtf8(Exception.Message());
    }
    EXPECT_EQ(Message, "Failed to resolve the font file for font 'DejaVu Sans'.");

    Settings.mPostScriptName.SetValue(TString("DejaVuSans"));
    Message.clear();
    try
    {
      TPtr<TFont> pFont(new TFreetypeFont(Settings, false));
    }
    catch (const TReadableException& Exception)
    {
      Message = SUtf8(Exception.Message());
    }
    EXPECT_EQ(Message, "Failed to resolve the font file for font 'DejaVuSans'.");
  }
  {
    const TFontconfigOpener WrongLibrary(SOpenLibm);
    EXPECT_TRUE(gSystemFonts.IsEmpty());
    EXPECT_GT(SLogCount("Failed to load symbol 'FcPatternCreate' from libfontconfig. "
      "Fallbackfonts are disabled..."), 0);
  }
  EXPECT_FALSE(gSystemFonts.IsEmpty());
}

TEST(gFallbackFontFacesTest, ListsTheSixCandidatesInOrder)
{
  const TList<TFontInfo> Faces = gFallbackFontFaces();
  ASSERT_EQ(Faces.Size(), 6);
  const char* const kExpected[6][3] = {
    { "Default Gothic", "Default Gothic", "ttf-japanese-gothic" },
    { "Takao PGothic", "TakaoPGothic", "TakaoPGothic" },
    { "Kochi Gothic", "Kochi Gothic", "KochiGothic-Regular" },
    { "VL Gothic", "VL Gothic", "VL-Gothic-Regular" },
    { "Free Sans", "FreeSans", "FreeSans-Medium" },
    { "Free Serif", "FreeSerif", "FreeSerif-Medium" } };
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(Faces[i], TFontInfo(TString(kExpected[i][0]), TString(kExpected[i][1]),
      TString(kExpected[i][2]), false, false)) << i;
  }
  EXPECT_NE(Faces[0], Faces[1]);
  EXPECT_NE(TFontInfo(), TFontInfo(TString(), TString(), TString(), true, false));
}
