/*
 * Checks how the plug-in's preferences start, load, save and reach the documents. The tests share
 * one preferences file below the test root, the preference singletons and a static list of
 * messages, which the fixtures or the tests themselves reset. The toolkit's preferences are
 * created before TMorvexPrefs and destroyed after it, because the two switches for tooltips and
 * cursor warping live in the toolkit's object. SCreate() reads the file and SDestroy() writes it,
 * so a test prepares the file before the first and inspects it after the second. The second
 * fixture starts with the preferences already created and looks at them through TMorvexDocument.
 */
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexEngineSettings.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
  // The toolkit's preferences of the current context, as the toolkit's
  // start-up makes them (the plug-in's preferences take their switches from
  // there); does nothing when they exist.
  void gCreateToolkitPrefs()
  {
    if (TSingleton<TBaseViewsPrefs>::SInstance() == nullptr)
    {
      TSingleton<TBaseViewsPrefs>::SCreate(
        TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);
    }
  }

  class TMorvexPrefsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The rfind() call below, with position 0, can match at the very start only, so it's a
      // "starts with" test that gives 0 on success.
      mPath = gUtf8(TApplicationPreferences::SFilePath());
      // Never the real user's folder.
      ASSERT_EQ(mPath.rfind(TSkinTestEnvironment::sRoot + "/config/", 0), 0u) << mPath;
      // With an error code, remove() reports failures there instead of throwing; a file that
      // doesn't exist is no error at all.
      std::error_code Ignored;
      fs::remove(mPath, Ignored);
      // The list is static and would otherwise still hold the messages of earlier tests.
      TSkinTestEnvironment::sMessages.clear();
    }

    void TearDown() override
    {
      // Some tests have already destroyed the preferences by now, so SDestroy() has to accept that
      // there is no instance. The file is removed last, because destroying the preferences can
      // write it again.
      TMorvexPrefs::SDestroy();
      TSingleton<TBaseViewsPrefs>::SDestroy();
      std::error_code Ignored;
      fs::remove(mPath, Ignored);
    }

    void WriteFile(const std::string& Contents)
    {
      // Replaces the old contents. The stream closes on return, so the text is on disk before a
      // following SCreate() reads it; zero bytes in Contents are written too.
      std::ofstream File(mPath, std::ios::binary | std::ios::trunc);
      File << Contents;
    }

    std::string ReadFile() const
    {
      // A file that can't be opened gives an empty string.
      std::ifstream File(mPath, std::ios::binary);
      std::stringstream Contents;
      Contents << File.rdbuf();
      return Contents.str();
    }

    // The defaults of a first start.
    void ExpectDefaults(TMorvexPrefs* pPrefs)
    {
      // ASSERT macros return from the function they stand in, which is why this helper has to be
      // void.
      ASSERT_NE(pPrefs, nullptr);
      EXPECT_TRUE(pPrefs->RandomizeOnLoad().Value());
      EXPECT_TRUE(pPrefs->DefaultBankFilename().Value().IsEmpty());
      EXPECT_EQ(gUtf8(pPrefs->LastUsedPath().Value()), gUtf8(gUserDataDir().Path()));
      EXPECT_TRUE(pPrefs->ShowToolTips().Value());
      EXPECT_TRUE(pPrefs->WarpCursorOnDrag().Value());
    }

    std::string mPath;
  };
}

TEST_F(TMorvexPrefsTest, FirstStartUsesTheDefaultsAndWritesTheFileAtTheEnd)
{
  EXPECT_EQ(TMorvexPrefs::SMorvexPrefs(), nullptr);

  gCreateToolkitPrefs();

  TMorvexPrefs::SCreate();
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  ExpectDefaults(pPrefs);
  EXPECT_EQ(gUtf8(pPrefs->LastUsedPath().Value()).rfind(TSkinTestEnvironment::sRoot, 0), 0u);
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
  // Creating the preferences alone leaves no file behind; it first appears with SDestroy() below.
  EXPECT_FALSE(fs::exists(mPath));

  // The switches are the toolkit's own values.
  TBaseViewsPrefs* pBaseViewsPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  ASSERT_NE(pBaseViewsPrefs, nullptr);
  // Compares addresses, not values: both names must lead to the same object, so that a change
  // through one is seen through the other.
  EXPECT_EQ(&pPrefs->ShowToolTips(), &pBaseViewsPrefs->mShowTooltips);
  EXPECT_EQ(&pPrefs->WarpCursorOnDrag(), &pBaseViewsPrefs->mWarpCursorOnDrag);

  pPrefs->DefaultBankFilename().SetValue(TString("/banks/My Bank.qvbnk"));
  TMorvexPrefs::SDestroy();
  EXPECT_EQ(TMorvexPrefs::SMorvexPrefs(), nullptr);

  // Exactly the five keys, in their order, and no graphics preferences.
  const std::string Xml = ReadFile();
  // LastUsedPath is searched by its opening tag only, since its value depends on the machine's
  // folders.
  const char* const Keys[] =
  {
    "<DefaultBankFilename>/banks/My Bank.qvbnk</DefaultBankFilename>",
    "<LastUsedPath>", "<ShowToolTips>true</ShowToolTips>",
    "<WarpCursorOnDrag>true</WarpCursorOnDrag>", "<RandomizeOnLoad>true</RandomizeOnLoad>",
  };
  EXPECT_NE(Xml.find("<MorvexPrefs"), std::string::npos) << Xml;
  size_t Position = 0;
  for (const char* pKey : Keys)
  {
    const size_t Found = Xml.find(pKey);
    ASSERT_NE(Found, std::string::npos) << pKey << "\n" << Xml;
    // Strictly greater than the previous hit, so swapped keys fail. Starting from 0, the first key
    // can't open the file either, as the root tag has to come before it.
    EXPECT_GT(Found, Position) << pKey;
    Position = Found;
  }
  EXPECT_EQ(Xml.find("GraphPortPrefs"), std::string::npos) << Xml;

  size_t Elements = 0;
  // Counts closing tags, one for each element written with a separate end tag. A sixth key written
  // that way would raise the count to 7.
  for (size_t At = Xml.find("</"); At != std::string::npos; At = Xml.find("</", At + 1))
  {
    ++Elements;
  }
  EXPECT_EQ(Elements, 6u) << "five keys and the root\n" << Xml;
}

TEST_F(TMorvexPrefsTest, GraphicsPreferencesAreNeitherLoadedNorSaved)
{
  // The graphics preferences exist on purpose here: without an instance, neither loading nor
  // saving could have touched them and the test would prove nothing.
  TGraphPortPrefs* pGraphPortPrefs = TSingleton<TGraphPortPrefs>::SCreate(
    TGraphPortPrefs::SCreateCounted, TGraphPortPrefs::SReleaseCounted);
  WriteFile("<?xml version=\"1.0\"?>\n<MorvexPrefs><RandomizeOnLoad>false</RandomizeOnLoad>"
    "<GraphPortPrefs><MaxFrameRate>25</MaxFrameRate></GraphPortPrefs></MorvexPrefs>\n");

  gCreateToolkitPrefs();
  TMorvexPrefs::SCreate();
  EXPECT_FALSE(TMorvexPrefs::SMorvexPrefs()->RandomizeOnLoad().Value());
  // The file says 25, so a value still at 60 shows that its section was passed over.
  EXPECT_EQ(pGraphPortPrefs->mMaxFrameRate.Value(), 60);
  TMorvexPrefs::SDestroy();

  // SDestroy() has rewritten the file by now: the key it knows is still there, while the graphics
  // section from the input is gone.
  const std::string Xml = ReadFile();
  EXPECT_NE(Xml.find("<RandomizeOnLoad>false</RandomizeOnLoad>"), std::string::npos) << Xml;
  EXPECT_EQ(Xml.find("GraphPortPrefs"), std::string::npos) << Xml;
  EXPECT_EQ(Xml.find("MaxFrameRate"), std::string::npos) << Xml;
  // TearDown() doesn't release this singleton, so it would otherwise live on into later tests.
  TSingleton<TGraphPortPrefs>::SDestroy();
}

TEST_F(TMorvexPrefsTest, ValuesSurviveTheNextInstance)
{
  gCreateToolkitPrefs();
  TMorvexPrefs::SCreate();
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  pPrefs->RandomizeOnLoad().SetValue(false);
  pPrefs->DefaultBankFilename().SetValue(TString("/somewhere/Bank.qvbnk"));
  pPrefs->LastUsedPath().SetValue(TString("/somewhere/else/"));
  pPrefs->ShowToolTips().SetValue(false);
  pPrefs->WarpCursorOnDrag().SetValue(false);
  TMorvexPrefs::SDestroy();
  // The switches live in this object. Destroying it too means that the false values checked below
  // can come from the file only.
  TSingleton<TBaseViewsPrefs>::SDestroy();

  gCreateToolkitPrefs();

  TMorvexPrefs::SCreate();
  pPrefs = TMorvexPrefs::SMorvexPrefs();
  ASSERT_NE(pPrefs, nullptr);
  EXPECT_FALSE(pPrefs->RandomizeOnLoad().Value());
  EXPECT_EQ(gUtf8(pPrefs->DefaultBankFilename().Value()), "/somewhere/Bank.qvbnk");
  EXPECT_EQ(gUtf8(pPrefs->LastUsedPath().Value()), "/somewhere/else/");
  EXPECT_FALSE(pPrefs->ShowToolTips().Value());
  // Read through the toolkit's singleton, to show that loading reaches the shared value itself.
  EXPECT_FALSE(TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag.Value());
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}

TEST_F(TMorvexPrefsTest, DamagedOrUnreadableFileLeavesTheDefaultsAndStillStarts)
{
  // No XML, a root element that is never closed, a wrong root element, and raw bytes. The second
  // and third hold a readable RandomizeOnLoad of false, yet the default of true must win: a
  // damaged file is not applied in part. The last needs its explicit length, because a plain C
  // string would end at the leading zero byte.
  const std::string Damaged[] =
  {
    "this is no XML at all",
    "<?xml version=\"1.0\"?><MorvexPrefs><RandomizeOnLoad>false</RandomizeOnLoad>"
      "<DefaultBankFilename>x.qvbnk</DefaultBankFilename>",
    "<?xml version=\"1.0\"?><SomethingElse><RandomizeOnLoad>false</RandomizeOnLoad>"
      "</SomethingElse>",
    std::string("\0\1\2\3", 4),
  };

  for (const std::string& Contents : Damaged)
  {
    WriteFile(Contents);
    // Cleared in each round, so that the single message expected below belongs to this file.
    TSkinTestEnvironment::sMessages.clear();

    gCreateToolkitPrefs();

    ASSERT_NO_THROW(TMorvexPrefs::SCreate());
    ExpectDefaults(TMorvexPrefs::SMorvexPrefs());
    EXPECT_EQ(TSkinTestEnvironment::sMessages.size(), 1u) << Contents;

    TMorvexPrefs::SDestroy();
    // The toolkit's object goes as well, so the next round starts from fresh switches instead of
    // inheriting these.
    TSingleton<TBaseViewsPrefs>::SDestroy();
  }

  // A file that cannot be opened (root reads everything: nothing to show).
  if (::geteuid() != 0)
  {
    // Valid contents with a value other than the default: had the file been read after all,
    // ExpectDefaults() would notice the false.
    WriteFile("<?xml version=\"1.0\"?><MorvexPrefs><RandomizeOnLoad>false</RandomizeOnLoad>"
      "</MorvexPrefs>");
    fs::permissions(mPath, fs::perms::none);
    TSkinTestEnvironment::sMessages.clear();

    gCreateToolkitPrefs();

    ASSERT_NO_THROW(TMorvexPrefs::SCreate());
    ExpectDefaults(TMorvexPrefs::SMorvexPrefs());
    EXPECT_EQ(TSkinTestEnvironment::sMessages.size(), 1u);
    TMorvexPrefs::SDestroy();
    fs::permissions(mPath, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(TMorvexPrefsTest, GoodFileIsTakenAsStored)
{
  // Holds three of the five keys. RandomizeOnLoad is spelled "no", which has to be read as false
  // just like "false" itself.
  WriteFile("<?xml version=\"1.0\"?><MorvexPrefs>"
    "<DefaultBankFilename>/b/Bank.qvbnk</DefaultBankFilename>"
    "<ShowToolTips>false</ShowToolTips><RandomizeOnLoad>no</RandomizeOnLoad></MorvexPrefs>");

  gCreateToolkitPrefs();

  TMorvexPrefs::SCreate();
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  ASSERT_NE(pPrefs, nullptr);
  EXPECT_EQ(gUtf8(pPrefs->DefaultBankFilename().Value()), "/b/Bank.qvbnk");
  EXPECT_FALSE(pPrefs->ShowToolTips().Value());
  EXPECT_FALSE(pPrefs->RandomizeOnLoad().Value());
  // Keys the file lacks keep their start values.
  EXPECT_TRUE(pPrefs->WarpCursorOnDrag().Value());
  EXPECT_EQ(gUtf8(pPrefs->LastUsedPath().Value()), gUtf8(gUserDataDir().Path()));
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // With the instance's preferences in place.
  class TMorvexDocumentPrefsTest : public ::testing::Test
  {
  protected:
    // Removes the file before creating the preferences, so the tests of this fixture start from
    // the defaults.
    void SetUp() override
    {
      mPath = gUtf8(TApplicationPreferences::SFilePath());
      ASSERT_EQ(mPath.rfind(TSkinTestEnvironment::sRoot + "/config/", 0), 0u) << mPath;
      std::error_code Ignored;
      std::filesystem::remove(mPath, Ignored);
      gCreateToolkitPrefs();
      TMorvexPrefs::SCreate();
    }

    void TearDown() override
    {
      TMorvexPrefs::SDestroy();
      TSingleton<TBaseViewsPrefs>::SDestroy();
      std::error_code Ignored;
      std::filesystem::remove(mPath, Ignored);
    }

    std::string mPath;
  };
}

TEST_F(TMorvexDocumentPrefsTest, DefaultBankAndLastUsedFolderComeFromThePreferences)
{
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  ASSERT_NE(pPrefs, nullptr);

  // An empty DefaultBankFilename, as on a first start, selects the bank in the resource folder.
  // The name is appended directly, so Path() has to end with a separator.
  EXPECT_EQ(gUtf8(TMorvexDocument::SDefaultBankPath()),
    gUtf8(gApplicationResourceDir().Path()) + "DefaultBank.qvbnk");
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), gUtf8(pPrefs->LastUsedPath().Value()));

  pPrefs->DefaultBankFilename().SetValue(TString("/banks/Mine.qvbnk"));
  pPrefs->LastUsedPath().SetValue(TString("/banks/"));
  // Both paths are looked up again at each call, so a changed preference takes effect without
  // creating anything anew.
  EXPECT_EQ(gUtf8(TMorvexDocument::SDefaultBankPath()), "/banks/Mine.qvbnk");
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), "/banks/");
}

TEST_F(TMorvexDocumentPrefsTest, DocumentsReadAndWriteThemUntilTheyAreDestroyed)
{
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  ASSERT_NE(pPrefs, nullptr);
  // The engine knows the preferences by their base class TMorvexEngineSettings. The cast gives the
  // address of that base part, which is what SCurrent() returns.
  EXPECT_EQ(TMorvexEngineSettings::SCurrent(), static_cast<TMorvexEngineSettings*>(pPrefs));

  // Ties PluginInit() and PluginExit() to the scope, so the exit also runs when an ASSERT leaves
  // the test early. Declared before the documents, it is destroyed after them.
  struct TPluginTypes
  {
    TPluginTypes() { PluginInit(); }
    ~TPluginTypes() { PluginExit(); }
  } PluginTypes;

  const std::string Folder = TSkinTestEnvironment::sRoot + "/PrefsBanks";
  std::filesystem::create_directories(Folder);
  // Only the folder is created, never this file, so both documents below find no default bank.
  pPrefs->DefaultBankFilename().SetValue(
    TString((Folder + "/NoSuchBank.qvbnk").c_str(), TString::kUtf8));

  // A missing default bank: left alone, or randomised.
  pPrefs->RandomizeOnLoad().SetValue(false);
  // RandomizeOnLoad takes effect while a document is constructed, so it is set before each one.
  // Turning it on for the second leaves the first with its "Init" programs.
  TPtr<TMorvexDocument> pPlain = new TMorvexDocument();
  pPrefs->RandomizeOnLoad().SetValue(true);
  TPtr<TMorvexDocument> pRandom = new TMorvexDocument();
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    EXPECT_EQ(gUtf8(pPlain->Program(i)->Name().Value()), "Init") << i;
    EXPECT_NE(gUtf8(pRandom->Program(i)->Name().Value()), "Init") << i;
  }

  // A saved bank's folder becomes the last used one.
  ASSERT_TRUE(pPlain->SaveBank(TString((Folder + "/Saved.qvbnk").c_str(), TString::kUtf8)));
  // The folder is stored without the file name but with its trailing slash.
  EXPECT_EQ(gUtf8(pPrefs->LastUsedPath().Value()), Folder + "/");

  // Both documents go while the preferences still exist; what follows checks the state without
  // either.
  pPlain = nullptr;
  pRandom = nullptr;
  TMorvexPrefs::SDestroy();
  EXPECT_EQ(TMorvexEngineSettings::SCurrent(), nullptr);
  // Without preferences the static lookup gives an empty path instead of failing.
  EXPECT_TRUE(TMorvexDocument::SLastUsedPath().IsEmpty());
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}
