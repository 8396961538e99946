/*
 * Runs the font engine from start-up to exit and checks which fonts it ends up with: those of the
 * skin's Config.xml, the system's when that file is absent or broken, or none. A test passes
 * through its body twice over two processes: the parent stops at MORVEX_ENGINE_CASE, which starts
 * the program again for that one test, and the child runs the rest. SInit creates the single
 * engine that SInstance returns, and SExit ends it, so a case that needs a second start calls
 * SExit first. Failures are observed through the log, the captured user messages or the exception
 * text.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"
#include "Framework/Graphics/Test/GraphicsTestSupportLinux.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/SystemFonts.h"
#include "Framework/Graphics/Source/SystemFontsLinux.h"

#include <filesystem>
#include <vector>

#include <unistd.h>

using namespace GraphicsTest;
namespace fs = std::filesystem;

namespace
{
  // The engine reads "Skin/Fonts/Config.xml" of the resource folder, which
  // is found beside the program once per process. So each case runs again
  // in a program of its own: a link to this program in a fresh folder, with
  // "GraphicsTest.res/Skin/Fonts/Vera.ttf" beside it.
  int SRunEngineCase(const std::string& TestName)
  {
    const std::string Folder = SNewFolder("engine");
    fs::create_directories(Folder + "/GraphicsTest.res/Skin/Fonts");
    fs::copy_file(kVeraPath, Folder + "/GraphicsTest.res/Skin/Fonts/Vera.ttf");
    const std::string Program = Folder + "/GraphicsTest";
    // "/proc/self/exe" is itself a link, so it is resolved first. A link to that path as it stands
    // would mean whichever process opens it, not this test program.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), Program);

    return SRunInChild([&]()
    {
      ::setenv("MORVEX_FONT_ENGINE_CHILD", "1", 1);
      const std::string Filter = "--gtest_filter=TFontEngineTest." + TestName;
      const char* const Arguments[] = { Program.c_str(), Filter.c_str(), nullptr };
      ::execv(Program.c_str(), const_cast<char* const*>(Arguments));
      // execv returns only when it fails. The non-zero value then fails the parent's comparison
      // with 0.
      return 97;
    });
  }

  std::string SFontsFolder()
  {
    return SUtf8(gApplicationResourceDir().Path()) + "Skin/Fonts/";
  }

  // Keeps the messages shown to the user instead of opening dialogs.
  class TShownMessages
  {
  public:
    // Function and context are saved and replaced as a pair, because SCapture casts the context
    // back to this class. Nested objects must end in reverse order, or an outdated pair is put
    // back.
    TShownMessages()
    {
      TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
      mpPrevious = pGlobals->mShowMessageFunc;
      mpPreviousContext = pGlobals->mShowMessageFuncContext;
      pGlobals->mShowMessageFunc = SCapture;
      pGlobals->mShowMessageFuncContext = this;
    }

    ~TShownMessages()
    {
      TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
      pGlobals->mShowMessageFunc = mpPrevious;
      pGlobals->mShowMessageFuncContext = mpPreviousContext;
    }

    std::vector<std::string> mMessages;

  private:
    // Static, so that it fits a plain function pointer; the object arrives through the context.
    // The type goes in front as a number, giving "2:Failed to load..." for type 2.
    static void SCapture(void* pContext, const TString& Message, TSystem::TMessageType Type)
    {
      static_cast<TShownMessages*>(pContext)->mMessages.push_back(
        std::to_string((int)Type) + ":" + SUtf8(Message));
    }

    TSystem::TPShowMessageFunc mpPrevious = nullptr;
    void* mpPreviousContext = nullptr;
  };

  TFraction STwoHundredPercent()
  {
    return TFraction(8, 4);
  }

  // Returns the text of a readable exception, or an empty string when the start succeeded. Other
  // exception types pass through and fail the test.
  std::string SEngineInitError()
  {
    try
    {
      TFontEngine::SInit();
    }
    catch (const TReadableException& Exception)
    {
      return SUtf8(Exception.Message());
    }
    return "";
  }

  // The cast is unchecked and relies on the engine's standard fonts being TFreetypeFont objects.
  // An empty slot stays null, so callers that may meet one test for it first.
  TFreetypeFont* SStandardFont(int Index)
  {
    return static_cast<TFreetypeFont*>(TFontEngine::SInstance()->Font(Index));
  }

  void* SOpenNothing()
  {
    return nullptr;
  }
}

// Has to be the first statement of a test, since its return leaves the test body in the parent.
// Name must match the test's own name exactly: by default gtest exits with 0 when a filter selects
// nothing, so a mismatch would look like a pass.
#define MORVEX_ENGINE_CASE(Name)                                            \
  if (!TGraphicsTestEnvironment::SFontEngineChild())                        \
  {                                                                         \
    EXPECT_EQ(SRunEngineCase(Name), 0);                                     \
    return;                                                                 \
  }

TEST(TFontEngineTest, WithoutConfigurationUsesDejaVuSansAndFollowsTheScale)
{
  MORVEX_ENGINE_CASE("WithoutConfigurationUsesDejaVuSansAndFollowsTheScale");

  TFontEngine::SInit();
  TFontEngine* pEngine = TFontEngine::SInstance();
  ASSERT_NE(pEngine, nullptr);
  EXPECT_FALSE(pEngine->ConfigLoaded());
  EXPECT_EQ(SLogCount("The font config file '" + SFontsFolder() +
    "Config.xml' does not exist. Using system default fonts..."), 1);

  for (int i = 0; i < TFontEngine::kNumberOfFonts; ++i)
  {
    TFreetypeFont* pFont = SStandardFont(i);
    ASSERT_NE(pFont, nullptr) << i;
    EXPECT_EQ(pFont->Height(), i == TFontEngine::kStandardBig ? 12.0f : 11.0f) << i;
    EXPECT_EQ(pFont->Width(), pFont->Height()) << i;
    EXPECT_FALSE(pFont->IsBold()) << i;
    EXPECT_TRUE(pFont->UsesUiScaleFactor()) << i;
    EXPECT_EQ(pFont->GetGlyph(u'a', 0)->mPixelMode, 1) << "no anti-aliasing";

    // Before any file is read every configured font is the default.
    const TFontFileSettings* pSettings = pEngine->FileSettings(i);
    EXPECT_EQ(SUtf8(pSettings->mFileName.Value()), "Fonts/Vera.ttf");
    EXPECT_EQ(pSettings->mSize.Value(), TPointT<int>(10, 10));
    EXPECT_FALSE(pSettings->mAntiAlias.Value());
  }
  // Valid indices run from 0 to 4; the first index beyond either end gives null.
  EXPECT_EQ(pEngine->Font(-1), nullptr);
  EXPECT_EQ(pEngine->Font(5), nullptr);

  // A change of a scale preference rebuilds all five at the new size;
  // other messages do not.
  TObservableBaseType<int> ScaleFactor(1);
  TObservableBang AutoScaleChanged;
  // Both observables are locals that live until the test returns, so they outlast the engine,
  // which SExit ends before that.
  pEngine->ObserveScalePreference(&ScaleFactor);
  pEngine->ObserveScalePreference(&AutoScaleChanged);

  // These pointers hold no reference. After the rebuild they serve for comparison only; font 0
  // alone is still read, through pKept.
  TFont* pBefore[TFontEngine::kNumberOfFonts];
  float PixelsBefore[TFontEngine::kNumberOfFonts];
  for (int i = 0; i < TFontEngine::kNumberOfFonts; ++i)
  {
    pBefore[i] = pEngine->Font(i);
    PixelsBefore[i] = pEngine->Font(i)->PixelLineHeight();
  }
  const TPtr<TFont> pKept(pBefore[0]);

  const TFontScaleFactorFunc pPrevious = gSetFontScaleFactorFunc(STwoHundredPercent);
  // The scale function already answers 2 here, so a rebuild on this early message would show up as
  // a different font 0.
  ScaleFactor.NotifyWillChange();
  EXPECT_EQ(pEngine->Font(0), pBefore[0]);
  ScaleFactor.SetValue(2);
  for (int i = 0; i < TFontEngine::kNumberOfFonts; ++i)
  {
    EXPECT_NE(pEngine->Font(i), pBefore[i]) << i;
    EXPECT_NEAR(pEngine->Font(i)->PixelLineHeight(), 2 * PixelsBefore[i], 1.0f) << i;
  }
  // A holder keeps the replaced font alive.
  EXPECT_EQ(pKept->PixelLineHeight(), PixelsBefore[0]);

  // The old function goes back before the notification because the rebuild asks for the scale at
  // that moment. In the opposite order the fonts would stay at 200 %.
  gSetFontScaleFactorFunc(pPrevious);
  AutoScaleChanged.NotifyChanged();
  EXPECT_NEAR(pEngine->Font(0)->PixelLineHeight(), PixelsBefore[0], 0.01f);

  TFontEngine::SExit();
  EXPECT_EQ(TFontEngine::SInstance(), nullptr);
  EXPECT_EQ(gFreeTypeLibrary, nullptr);
}

TEST(TFontEngineTest, CreatesNamedAndFileFonts)
{
  MORVEX_ENGINE_CASE("CreatesNamedAndFileFonts");

  TFontEngine::SInit();
  TFontEngine* pEngine = TFontEngine::SInstance();

  TFontDescription Description;
  Description.mFamilyName = TString("DejaVu Sans");
  // Width and height differ, so mixing them up would be noticed.
  Description.mWidth = 15.0f;
  Description.mHeight = 16.0f;
  Description.mExtraVerticalSpacing = 3.0f;
  Description.mAntiAlias = true;
  Description.mBold = true;
  const TPtr<TFreetypeFont> pNamed(pEngine->CreateNamedFont(Description, false));
  EXPECT_TRUE(pNamed->IsBold());
  EXPECT_FALSE(pNamed->UsesUiScaleFactor());
  EXPECT_EQ(pNamed->Width(), 15.0f);
  EXPECT_EQ(pNamed->Height(), 16.0f);
  EXPECT_EQ(pNamed->ExtraVerticalSpacing(), 3.0f);
  EXPECT_EQ(pNamed->GetGlyph(u'a', 0)->mPixelMode, 2);

  // Relative files are found under the skin folder, with either separator.
  const TPtr<TFreetypeFont> pFile(pEngine->CreateFileFont(TString("Fonts\\Vera.ttf"),
    TPointT<int>(-1, 14), false, true));
  // A width of -1 takes over the height: (-1, 14) gives 14 by 14.
  EXPECT_EQ(pFile->Width(), 14.0f);
  EXPECT_TRUE(pFile->UsesUiScaleFactor());

  std::string Message;
  try
  {
    TPtr<TFreetypeFont> pMissing(pEngine->CreateFileFont(TString("Fonts/Missing.ttf"),
      TPointT<int>(10, 10), false, true));
  }
  catch (const TReadableException& Exception)
  {
    Message = SUtf8(Exception.Message());
  }
  EXPECT_EQ(Message, "The font file '" + SFontsFolder() + "Missing.ttf' does not exist.");

  TFontEngine::SExit();
}

TEST(TFontEngineTest, ReadsAndWritesTheSkinsFontConfiguration)
{
  MORVEX_ENGINE_CASE("ReadsAndWritesTheSkinsFontConfiguration");

  // Saved from the defaults, with the big font changed.
  TFontEngine::SInit();
  TFontEngine* pEngine = TFontEngine::SInstance();
  pEngine->FileSettings(TFontEngine::kStandardBig)->mSize.SetValue(TPointT<int>(13, 14));
  pEngine->FileSettings(TFontEngine::kBold)->mBaselineOffset.SetValue(2);
  pEngine->SaveToFile(TFontEngine::SConfigFilePath(), false);
  // Ending the engine here makes the next SInit take the changed sizes from the file instead of
  // from memory.
  TFontEngine::SExit();

  const std::string Xml = SReadFile(SFontsFolder() + "Config.xml");
  EXPECT_NE(Xml.find("<FontEngine doc_version="), std::string::npos) << Xml;
  // Each search starts where the previous key was found, which checks the order as well as the
  // presence. The closing bracket keeps "<Standard>" from matching "<StandardBig>". A missing key
  // leaves Position alone, so the remaining keys are still checked.
  size_t Position = 0;
  for (const char* pKey : { "<Standard>", "<StandardBig>", "<Bold>", "<Italic>",
         "<Monospaced>" })
  {
    const size_t Found = Xml.find(pKey, Position);
    EXPECT_NE(Found, std::string::npos) << pKey;
    Position = Found == std::string::npos ? Position : Found;
  }
  for (const char* pMember : { "<FileName>Fonts/Vera.ttf</FileName>", "<Size>", "<AntiAlias>",
         "<AutoHint>", "<BaselineOffset>" })
  {
    EXPECT_NE(Xml.find(pMember), std::string::npos) << pMember;
  }

  // Read back, the fonts come from the files.
  TFontEngine::SInit();
  pEngine = TFontEngine::SInstance();
  EXPECT_TRUE(pEngine->ConfigLoaded());
  EXPECT_EQ(pEngine->FileSettings(TFontEngine::kStandardBig)->mSize.Value(),
    TPointT<int>(13, 14));
  EXPECT_EQ(pEngine->FileSettings(TFontEngine::kBold)->mBaselineOffset.Value(), 2);
  // 10 is the size saved in the configuration; the system fonts would give 11.
  EXPECT_EQ(SStandardFont(TFontEngine::kStandard)->Height(), 10.0f);
  EXPECT_EQ(SStandardFont(TFontEngine::kStandardBig)->Width(), 13.0f);
  EXPECT_EQ(SStandardFont(TFontEngine::kStandardBig)->Height(), 14.0f);
  // Both fonts use the same file and the same size, so the baseline offset of 2 is the only
  // difference between the two glyphs.
  const TFreetypeFont::TCachedGlyph* pPlain = SStandardFont(TFontEngine::kStandard)->GetGlyph(u'x', 0);
  const TFreetypeFont::TCachedGlyph* pRaised = SStandardFont(TFontEngine::kBold)->GetGlyph(u'x', 0);
  EXPECT_EQ(pRaised->mBaseline, pPlain->mBaseline + 2);

  // A rebuild whose font fails keeps every previous font.
  TObservableBaseType<bool> HiDpi(false);
  pEngine->ObserveScalePreference(&HiDpi);
  TFont* pBefore = pEngine->Font(TFontEngine::kMonospaced);
  pEngine->FileSettings(TFontEngine::kItalic)->mFileName.SetValue(TString("Fonts/Gone.ttf"));
  HiDpi.SetValue(true);
  EXPECT_EQ(pEngine->Font(TFontEngine::kMonospaced), pBefore);
  EXPECT_EQ(SLogCount("Failed to rebuild the fonts: 'The font file '" + SFontsFolder() +
    "Gone.ttf' does not exist.'"), 1);
  TFontEngine::SExit();

  // A configured font that cannot be loaded ends the start-up.
  std::string Changed = Xml;
  // Only the first occurrence is replaced, which belongs to the standard font; 14 is the length of
  // "Fonts/Vera.ttf". One bad entry is enough to make SInit throw, while an absent or unreadable
  // configuration falls back to the system fonts.
  const size_t FileName = Changed.find("Fonts/Vera.ttf");
  Changed.replace(FileName, 14, "Fonts/Nope.ttf");
  SWriteFile(SFontsFolder() + "Config.xml", Changed);
  EXPECT_EQ(SEngineInitError(), "The font file '" + SFontsFolder() + "Nope.ttf' does not exist.");
  EXPECT_EQ(TFontEngine::SInstance(), nullptr);
  // The failed start left no instance, so the font library is shut down directly rather than
  // through SExit.
  gExitFontLibrary();
}

TEST(TFontEngineTest, ABrokenConfigurationIsShownAndTheSystemFontsUsed)
{
  MORVEX_ENGINE_CASE("ABrokenConfigurationIsShownAndTheSystemFontsUsed");

  SWriteFile(SFontsFolder() + "Config.xml", "<FontEngine doc_version=\"1\"><Standard>");
  // Must exist before SInit, which shows the message while it runs.
  TShownMessages Shown;
  TFontEngine::SInit();
  ASSERT_EQ(Shown.mMessages.size(), 1u);
  EXPECT_EQ(Shown.mMessages[0], "2:Failed to load the font preferences file. Maybe the config "
    "file '" + SFontsFolder() + "Config.xml' is broken.\n\nPlease reinstall the application...");
  EXPECT_FALSE(TFontEngine::SInstance()->ConfigLoaded());
  ASSERT_NE(SStandardFont(0), nullptr);
  EXPECT_EQ(SStandardFont(0)->Height(), 11.0f);
  TFontEngine::SExit();
}

TEST(TFontEngineTest, WithoutSystemFontsTheStandardFontsStayEmpty)
{
  MORVEX_ENGINE_CASE("WithoutSystemFontsTheStandardFontsStayEmpty");

  // Set before SInit, since the system fonts are looked up during the start.
  gSetFontconfigOpenFunc(SOpenNothing);
  TFontEngine::SInit();
  TFontEngine* pEngine = TFontEngine::SInstance();
  ASSERT_NE(pEngine, nullptr);
  // The failure is logged once, not once per font, and the engine itself still starts.
  EXPECT_EQ(SLogCount("Failed to resolve system default fonts: 'Failed to resolve the font "
    "file for font 'DejaVu Sans'.'"), 1);
  for (int i = 0; i < TFontEngine::kNumberOfFonts; ++i)
  {
    EXPECT_EQ(pEngine->Font(i), nullptr) << i;
  }
  // Fonts given by file still work.
  const TPtr<TFreetypeFont> pFile(pEngine->CreateFileFont(TString("Fonts/Vera.ttf"),
    TPointT<int>(10, 10), false, false));
  EXPECT_GT(pFile->TextWidth(TString("x")), 0);
  TFontEngine::SExit();
  gSetFontconfigOpenFunc(nullptr);
}
