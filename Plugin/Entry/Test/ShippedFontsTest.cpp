// The font engine over the built Morvex2.res: it reads the shipped
// "Skin/Fonts/Config.xml" and builds its five standard fonts from the bundled
// Vera files, as the plug-in does at start-up.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Runs the font engine against the shipped resource folder in a process of its own. The single
// test has two roles, chosen by an environment variable: without it, the test sets up a temporary
// folder, starts this program again from there and expects exit code 0; with it, the test
// initialises the libraries and does the real checks. The second run leaves its output in that
// folder, and the first removes the folder at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(MORVEX_PLUGIN_BUILD_DIR) / "Morvex2.res";
// Its presence marks the second run, and its value tells that run which folder it was started
// from.
const char* const kChildVariable = "MORVEX_SHIPPED_FONTS_CHILD";

// A missing file reads as empty text, not as an error.
std::string gReadText(const fs::path& Path)
{
  std::ifstream File(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

// The resource folder is found beside the program once per process: the
// case runs again in a program of its own, a link to this one in a fresh
// folder beside a link "EntryTest.res" to the built Morvex2.res.
int gRunInOwnProgram(const std::string& TestName, std::string& rFolder)
{
  char Template[] = "/tmp/morvex-shipped-fonts-XXXXXX";
  if (mkdtemp(Template) == nullptr)
  {
    return -1;
  }
  // Set only once the folder exists, so after a failed mkdtemp the caller's string is unchanged.
  rFolder = Template;
  std::string Program = rFolder + "/EntryTest";
  // The link is resolved first: a link to "/proc/self/exe" itself would mean whichever process
  // follows it.
  fs::create_symlink(fs::read_symlink("/proc/self/exe"), Program);
  // Made absolute because a relative target would be looked up from the new link's folder.
  fs::create_directory_symlink(fs::absolute(kResources), rFolder + "/EntryTest.res");

  // Limits the second run to the one case. The suite name is spelled out here and must match the
  // TEST below.
  std::string Filter = "--gtest_filter=ShippedFonts." + TestName;
  char* Arguments[] = { Program.data(), Filter.data(), nullptr };
  // Set just for the spawn, which passes the current environment on, and removed straight after so
  // that this process keeps its first role.
  setenv(kChildVariable, rFolder.c_str(), 1);
  pid_t Child = 0;
  const int Spawned = posix_spawn(&Child, Program.c_str(), nullptr, nullptr, Arguments, environ);
  unsetenv(kChildVariable);
  int Status = 0;
  // Waits only if the spawn succeeded, as Child holds no process id otherwise.
  if (Spawned != 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
  {
    return -1;
  }
  return WEXITSTATUS(Status);
}

}  // namespace

TEST(ShippedFonts, TheEngineBuildsItsFiveFontsFromTheBundledFiles)
{
  const char* pFolder = std::getenv(kChildVariable);
  if (pFolder == nullptr)
  {
    std::string Folder;
    // Not fatal, so the folder is removed after a failure too. GoogleTest's exit code is 0 only
    // when the second run passed.
    EXPECT_EQ(gRunInOwnProgram("TheEngineBuildsItsFiveFontsFromTheBundledFiles", Folder), 0);
    std::error_code Ignored;
    // Removes the links themselves and doesn't follow them, so the built resource folder stays
    // intact.
    fs::remove_all(Folder, Ignored);
    return;
  }

  // Core types come before document types, and both before the engine; the end of the test undoes
  // this in reverse.
  CoreTypesInit();
  DocumentTypesInit();
  EXPECT_EQ(gUtf8(gApplicationResourceDir().Path()), std::string(pFolder) + "/EntryTest.res/");

  TFontEngine::SInit();
  TFontEngine* pEngine = TFontEngine::SInstance();
  ASSERT_NE(pEngine, nullptr);
  EXPECT_TRUE(pEngine->ConfigLoaded());
  const std::string Log = gReadText(gUtf8(TLog::SLog()->FileName()));
  EXPECT_EQ(Log.find("does not exist"), std::string::npos) << Log;
  EXPECT_EQ(Log.find("Failed"), std::string::npos) << Log;

  struct TFontCase
  {
    const char* mFileName;
    int mSize;
    const char* mFamily;
    bool mBold, mItalic, mFixedWidth;
  };
  // Indexed by the engine's font number, so the order here must be the engine's. The single size
  // stands for width and height alike.
  const TFontCase kFonts[TFontEngine::kNumberOfFonts] = {
    { "Fonts/Vera.ttf", 11, "Bitstream Vera Sans", false, false, false },
    { "Fonts/Vera.ttf", 12, "Bitstream Vera Sans", false, false, false },
    { "Fonts/VeraBd.ttf", 11, "Bitstream Vera Sans", true, false, false },
    { "Fonts/VeraIt.ttf", 11, "Bitstream Vera Sans", false, true, false },
    { "Fonts/VeraMono.ttf", 11, "Bitstream Vera Sans Mono", false, false, true } };
  for (int Index = 0; Index < TFontEngine::kNumberOfFonts; ++Index)
  {
    const TFontCase& Case = kFonts[Index];
    SCOPED_TRACE(Case.mFileName);
    const TFontFileSettings* pSettings = pEngine->FileSettings(Index);
    EXPECT_EQ(gUtf8(pSettings->mFileName.Value()), Case.mFileName);
    EXPECT_EQ(pSettings->mSize.Value(), TPointT<int>(Case.mSize, Case.mSize));
    EXPECT_TRUE(pSettings->mAntiAlias.Value());

    // An unchecked cast: it relies on the engine's fonts being TFreetypeFont objects.
    TFreetypeFont* pFont = static_cast<TFreetypeFont*>(pEngine->Font(Index));
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->Width(), (float)Case.mSize);
    EXPECT_EQ(pFont->Height(), (float)Case.mSize);
    const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'a', 0);
    // 2 is FreeType's grey pixel mode, with several levels per pixel; 1 would be plain black and
    // white.
    EXPECT_EQ(pGlyph->mPixelMode, 2) << "anti-aliased";
    // The face of the bundled file itself, not a system font.
    FT_Face pFace = pGlyph->mpFace;
    ASSERT_NE(pFace, nullptr);
    EXPECT_STREQ(pFace->family_name, Case.mFamily);
    // The regular, bold and italic files share one family name, so the style bits are what tells
    // them apart.
    EXPECT_EQ((pFace->style_flags & FT_STYLE_FLAG_BOLD) != 0, Case.mBold);
    EXPECT_EQ((pFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0, Case.mItalic);
    EXPECT_EQ(FT_IS_FIXED_WIDTH(pFace) != 0, Case.mFixedWidth);
    EXPECT_TRUE(pFont->FallbackFonts().IsEmpty());
  }

  // The engine writes the shipped file back unchanged: it is in the
  // engine's own document format.
  const std::string Saved = std::string(pFolder) + "/Saved.xml";
  // Written into the temporary folder, so the first run's clean-up takes it away too.
  pEngine->SaveToFile(TString(Saved.c_str(), TString::kUtf8), false);
  EXPECT_EQ(gReadText(Saved), gReadText(kResources / "Skin" / "Fonts" / "Config.xml"));

  TFontEngine::SExit();
  // Comes after the engine's exit and before the types are shut down, so commands still waiting
  // are handled while the core types exist.
  TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
  DocumentTypesExit();
  CoreTypesExit();
}
