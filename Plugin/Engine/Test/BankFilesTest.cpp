/*
 * Exercises saving and loading of banks and programs, both as in-memory chunks and as files, on a
 * document that is created anew for every test. The usual path is to fill programs, take the bank
 * chunk as text, load that text or a damaged or older variant of it, and compare chunks again, so
 * equal text stands for equal contents. The helpers share the test folder, the list of reported
 * messages and the log file. A test that reads the log must note its size before the load, and one
 * that checks messages needs the list cleared first. One test adds a second thread in the role of
 * the engine to pin down the order of loading flag and mutex.
 */
#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexDocumentTranslators.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Document/Source/Observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // What the log file holds from byte Offset on.
  std::string SLogFrom(std::streamoff Offset)
  {
    // Without a log the result is an empty string, so a caller that searches it for a message
    // fails its expectation instead of crashing.
    TLog* pLog = TLog::SLog();
    if (!pLog)
    {
      return std::string();
    }
    // Binary mode keeps offsets and sizes in stored bytes; with translated line ends the size
    // taken earlier and the seek position could disagree.
    std::ifstream File(gUtf8(pLog->FileName()), std::ios::binary);
    File.seekg(0, std::ios::end);
    // Covers a file that failed to open as well as a log shorter than Offset. An Offset equal to
    // the size passes and yields an empty string, which means nothing was logged since.
    if (!File || File.tellg() < Offset)
    {
      return std::string();
    }
    File.seekg(Offset);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
  }

  // Reads the whole log just to count its bytes. Taken before an operation and handed to SLogFrom
  // after it, the number cuts off everything that earlier tests wrote.
  std::streamoff SLogSize()
  {
    return (std::streamoff)SLogFrom(0).size();
  }

  // Creates the folder on every call, which does nothing when it exists already, so no test
  // depends on another one having run first.
  std::string SFolder()
  {
    const std::string Folder = TEngineTestEnvironment::sRoot + "/banks";
    fs::create_directories(Folder);
    return Folder;
  }

  // Creates the folder as a side effect through SFolder, so the returned path can be written to at
  // once. The file itself need not exist; the tests for missing files rely on that.
  TString SPath(const std::string& Name)
  {
    return TString((SFolder() + "/" + Name).c_str(), TString::kUtf8);
  }

  // A file that cannot be opened reads as an empty string. A check that some text is absent would
  // then pass, so callers also look for text that must be present.
  std::string SReadFile(const TString& Path)
  {
    std::ifstream File(gUtf8(Path), std::ios::binary);
    std::stringstream Stream;
    Stream << File.rdbuf();
    return Stream.str();
  }

  // Truncates, so a shorter text written under a name used before leaves no tail of the old one.
  // The stream closes on return, which flushes the contents before the caller loads the file.
  void SWriteFile(const TString& Path, const std::string& Contents)
  {
    std::ofstream File(gUtf8(Path), std::ios::binary | std::ios::trunc);
    File << Contents;
  }

  // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
  // function that returns a string. After a failure the caller goes on with whatever the chunk
  // holds.
  std::string SBankChunk(TMorvexDocument* pDocument)
  {
    TArray<char> Chunk;
    EXPECT_TRUE(TMorvexBankFiles::SGetBankChunk(pDocument, Chunk));
    return gText(Chunk);
  }

  // Value only picks one of two fixed texts: 0.5 gives "0.5" and everything else gives "0.25".
  // SValues(0.5f, 3) returns "0.5 0.5 0.5", without a blank at either end.
  std::string SValues(float Value, int Count)
  {
    std::string Text;
    for (int i = 0; i < Count; ++i)
    {
      Text += (i ? " " : "") + std::string(Value == 0.5f ? "0.5" : "0.25");
    }
    return Text;
  }

  // Matches are plain text and may overlap, as the search resumes one character after each hit.
  // "<Scene" therefore counts the opening tag <Scene5> but not the closing </Scene5>.
  int SCount(const std::string& Text, const std::string& What)
  {
    int Count = 0;
    for (size_t Pos = Text.find(What); Pos != std::string::npos; Pos = Text.find(What, Pos + 1))
    {
      ++Count;
    }
    return Count;
  }

  // Gives a program something of every kind the files carry.
  void SFillProgram(TMorvexProgram* pProgram, int Variant)
  {
    pProgram->Name().SetValue(TString("Filled"));
    pProgram->QuantizeFactor().SetValue(2);
    pProgram->TriggerMode().SetValue(1);
    // Variant makes filled programs tell apart: 0 gives a mix of 0.125 and a seed of 4242, 2 gives
    // 0.145 and 4244. Programs swapped by a load would thus change the chunk.
    pProgram->MasterMix().SetValue(0.125f + 0.01f * (float)Variant);
    pProgram->SoftClip().SetValue(false);
    // Leaves device 10 at position 1, which the round trip test reads back.
    pProgram->SwapDevices(1, 10);
    pProgram->ActiveSceneIndex().SetValue(5);

    // Scene 5 is the one scene that gets content, and it is also the active one. Other tests rely
    // on the rest, such as scene 9, staying at their defaults.
    TMorvexScene* pScene = pProgram->Scene(5);
    pScene->SetParameterValue(17, 0.75f);
    pScene->SetGaterVolumeStep(3, 0.3f);
    pScene->Seed().SetValue(4242 + Variant);
    pScene->Sequencer()->NumBeats().SetValue(3);
    // Two different step kinds in a row, so that the text has to carry more than on and off.
    pScene->Sequencer()->Sequence(2).SetStep(0, TMorvexSequence::kTrigger);
    pScene->Sequencer()->Sequence(2).SetStep(1, TMorvexSequence::kHold);
  }

  // Records whether the loading flag was up whenever the bang went out.
  class TLoadingFlagProbe : public TObserver
  {
  public:
    // Direct delivery runs OnBang inside the notification itself. The flag is thus sampled at the
    // moment of the announcement; a delayed call would see it after the load had lowered it.
    explicit TLoadingFlagProbe(TMorvexDocument* pDocument)
      : TObserver(TThreadManager::kGui), mpDocument(pDocument)
    {
      pDocument->ProgramChangedBang().AddObserver(
        TObservable::TObserverCallback(this, &TLoadingFlagProbe::OnBang),
        TObservable::kDeliverDirect);
    }
    // Must remove the same callback that the constructor added, or the document would go on
    // calling a destroyed object.
    ~TLoadingFlagProbe() override
    {
      mpDocument->ProgramChangedBang().RemoveObserver(
        TObservable::TObserverCallback(this, &TLoadingFlagProbe::OnBang));
    }

    // One entry per announced change, in order of arrival. An empty list means that no change was
    // announced at all.
    std::vector<bool> mFlags;

  private:
    void OnBang(TObservable*, int Message)
    {
      // Other messages of the bang come through the same callback; skipping them leaves one entry
      // per change.
      if (Message == TObservable::kChanged)
      {
        mFlags.push_back(mpDocument->LoadingFlag());
      }
    }

    // A plain pointer that the destructor still uses, so the probe has to go before the document.
    // The tests get this by declaring the probe after it.
    TMorvexDocument* mpDocument;
  };
}

class TMorvexBankFilesTest : public ::testing::Test
{
protected:
  // The message list is static and outlives each test; without clearing it, a message from an
  // earlier test would fail the checks for an empty list.
  void SetUp() override
  {
    TMorvexDocument::RegisterTranslators();
    TEngineTestEnvironment::sMessages.clear();
    mpDocument = new TMorvexDocument();
  }

  void TearDown() override
  {
    mpDocument = nullptr;
  }

  TPtr<TMorvexDocument> mpDocument;
};

TEST_F(TMorvexBankFilesTest, FreshBankIsVersion3AndSavesStably)
{
  const std::string Chunk = SBankChunk(mpDocument);
  EXPECT_NE(Chunk.find("<MorvexDocument"), std::string::npos) << Chunk;
  EXPECT_NE(Chunk.find("doc_version=\"3\""), std::string::npos) << Chunk;
  EXPECT_NE(Chunk.find("<ActiveProgramIndex>0</ActiveProgramIndex>"), std::string::npos);
  // Initial programs have no content and are left out.
  EXPECT_EQ(Chunk.find("<Program"), std::string::npos) << Chunk;

  // Loads the chunk into the document it came from. Saving again must give the same text, so
  // repeated saving and loading cannot drift.
  ASSERT_TRUE(TMorvexBankFiles::SSetBankChunk(mpDocument, gBytes(Chunk)));
  EXPECT_EQ(SBankChunk(mpDocument), Chunk);

  const TString Path = SPath("Fresh.qvbnk");
  ASSERT_TRUE(mpDocument->SaveBank(Path));
  const std::string File = SReadFile(Path);
  EXPECT_NE(File.find("doc_version=\"3\""), std::string::npos);
  EXPECT_EQ(File.find("<Program"), std::string::npos);

  TPtr<TMorvexDocument> pOther = new TMorvexDocument();
  ASSERT_TRUE(pOther->LoadBank(Path));
  // The file names no program at all, so each one has to read as its default state rather than as
  // something empty or unset.
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    EXPECT_FALSE(pOther->Program(i)->HasContent()) << i;
    EXPECT_EQ(gUtf8(pOther->Program(i)->Name().Value()), "Init");
    EXPECT_EQ(pOther->Program(i)->Scene(0)->ParameterValue(17), pOther->DefaultParameterValue(17));
  }
}

TEST_F(TMorvexBankFilesTest, BankRoundTripsThroughFilesAndChunks)
{
  // One program from the middle and the last one, 15, so a loop that stopped early would lose
  // content.
  SFillProgram(mpDocument->Program(3), 0);
  SFillProgram(mpDocument->Program(15), 1);
  mpDocument->ActiveProgramIndex().SetValue(3);
  const std::string Original = SBankChunk(mpDocument);

  // Chunk: byte for byte.
  TPtr<TMorvexDocument> pChunkCopy = new TMorvexDocument();
  ASSERT_TRUE(TMorvexBankFiles::SSetBankChunk(pChunkCopy, gBytes(Original)));
  EXPECT_EQ(SBankChunk(pChunkCopy), Original);
  EXPECT_EQ(pChunkCopy->ActiveProgramIndex().Value(), 3);
  // Checks that the pointer to the active program moved along with the index, which the index
  // value alone does not show.
  EXPECT_EQ(pChunkCopy->ActiveProgram(), pChunkCopy->Program(3));

  // File: loads back to the same model, so its chunk is the same.
  const TString Path = SPath("Filled.qvbnk");
  ASSERT_TRUE(mpDocument->SaveBank(Path));
  TPtr<TMorvexDocument> pFileCopy = new TMorvexDocument();
  // Taken before the load and compared after it. Holders of program and scene pointers depend on a
  // load refilling these objects instead of replacing them.
  TMorvexProgram* pProgramObject = pFileCopy->Program(3);
  TMorvexScene* pSceneObject = pProgramObject->Scene(5);
  ASSERT_TRUE(pFileCopy->LoadBank(Path));
  EXPECT_EQ(SBankChunk(pFileCopy), Original);

  // Contents replaced in place.
  EXPECT_EQ(pFileCopy->Program(3), pProgramObject);
  EXPECT_EQ(pProgramObject->Scene(5), pSceneObject);
  // SFillProgram put the hold into step 1 of sequence 2. Reading it through the old scene pointer
  // shows that the new contents arrived in the old object.
  EXPECT_EQ(pSceneObject->Sequencer()->Sequence(2).Step(1), (int)TMorvexSequence::kHold);
  EXPECT_EQ(pProgramObject->DeviceAtPosition(1), 10);
}

TEST_F(TMorvexBankFilesTest, ProgramFileCarriesOnlyScenesWithContent)
{
  TMorvexProgram* pSource = mpDocument->ActiveProgram();
  pSource->Name().SetValue(TString("Five"));
  // A single sequencer step is all that gives this scene content, and it has to be enough for the
  // scene to be saved.
  pSource->Scene(5)->Sequencer()->Sequence(4).SetStep(7, TMorvexSequence::kTrigger);

  const TString Path = SPath("Five.qvprg");
  ASSERT_TRUE(mpDocument->SaveProgram(Path));
  const std::string File = SReadFile(Path);
  EXPECT_NE(File.find("<MorvexProgram"), std::string::npos) << File;
  EXPECT_NE(File.find("doc_version=\"3\""), std::string::npos);
  // Each scene element starts with this text followed by its number, so a count of one rules out
  // every other scene.
  EXPECT_EQ(SCount(File, "<Scene"), 1) << File;
  EXPECT_NE(File.find("<Scene5>"), std::string::npos);

  TPtr<TMorvexDocument> pOther = new TMorvexDocument();
  pOther->ActiveProgramIndex().SetValue(2);
  // Gives the target a scene that the file does not mention. Loading has to clear it; merging the
  // file into the program would leave it behind.
  pOther->Program(2)->Scene(9)->Sequencer()->Sequence(0).SetStep(0, TMorvexSequence::kTrigger);
  pOther->Program(4)->Name().SetValue(TString("Untouched"));
  ASSERT_TRUE(pOther->LoadProgram(Path));

  TMorvexProgram* pTarget = pOther->Program(2);
  EXPECT_EQ(gUtf8(pTarget->Name().Value()), "Five");
  EXPECT_EQ(pTarget->Scene(5)->Sequencer()->Sequence(4).Step(7), (int)TMorvexSequence::kTrigger);
  EXPECT_FALSE(pTarget->Scene(9)->HasContent());
  // Without an entry in the file the scene also returns to its initial seed, for scene 9 the
  // product 31337 * 10 = 313370.
  EXPECT_EQ(pTarget->Scene(9)->Seed().Value(), 31337 * 10);
  EXPECT_EQ(gUtf8(pOther->Program(4)->Name().Value()), "Untouched");
  // The file goes into whichever program is active and must not change the selection.
  EXPECT_EQ(pOther->ActiveProgramIndex().Value(), 2);

  // Program chunks round-trip byte for byte too.
  TArray<char> Chunk;
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(pOther, Chunk));
  // The new document has program 0 active, while the chunk came from program 2. Equal text
  // afterwards shows that the chunk does not depend on the slot.
  TPtr<TMorvexDocument> pThird = new TMorvexDocument();
  ASSERT_TRUE(TMorvexBankFiles::SSetProgramChunk(pThird, Chunk));
  TArray<char> Again;
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(pThird, Again));
  EXPECT_EQ(gText(Again), gText(Chunk));
}

TEST_F(TMorvexBankFilesTest, LastUsedPathFollowsSuccessfulFileOperationsOnly)
{
  TTestEngineSettings Settings;
  // A marker that none of the file operations here would produce. Finding it unchanged later shows
  // that no path was stored.
  Settings.mLastUsedPath = TString("/before/");

  const TString Path = SPath("Path.qvbnk");
  // The folder as the system writes it (with its own separators).
  const std::string Folder = gUtf8(TDirectory(TString(SFolder().c_str(), TString::kUtf8)).Path());
  ASSERT_TRUE(mpDocument->SaveBank(Path));
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), Folder);

  // The successful save replaced the marker, so it has to be set again before the failing loads.
  Settings.mLastUsedPath = TString("/before/");
  // The text stops in the middle of a tag. The file exists and can be opened, so the failure comes
  // from parsing.
  SWriteFile(SPath("Broken.qvbnk"), "<MorvexDocument doc_version=\"3\"><Active");
  EXPECT_FALSE(mpDocument->LoadBank(SPath("Broken.qvbnk")));
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), "/before/");

  // A missing file is no error.
  TEngineTestEnvironment::sMessages.clear();
  // The load still returns false, but in contrast to a damaged file it reports no message to the
  // user.
  EXPECT_FALSE(mpDocument->LoadBank(SPath("Missing.qvbnk")));
  EXPECT_TRUE(TEngineTestEnvironment::sMessages.empty());
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), "/before/");

  ASSERT_TRUE(mpDocument->LoadBank(Path));
  EXPECT_EQ(gUtf8(TMorvexDocument::SLastUsedPath()), Folder);
}

// Version 0: no doc_version, ten devices, parameters of the old layout.
TEST_F(TMorvexBankFilesTest, OlderBanksAreUpgradedStepByStep)
{
  struct TCase
  {
    // Attribute text including its leading blank. An empty string stands for version 0, which the
    // checks below recognise by its first character.
    const char* mpVersionAttribute;
    // Ten devices for versions 0 and 1, eleven for version 2.
    const char* mpDeviceOrder;
    // Whether the parameters 190 to 203 go back to their defaults or keep what the file says.
    bool mResetsShuffler;
    // Whether device 10 is missing in the file and has to be added at the last position.
    bool mAppendsShuffler;
  };
  const TCase Cases[] =
  {
    { "", "0 9 8 7 6 5 4 3 2 1", true, true },
    { " doc_version=\"1\"", "0 9 8 7 6 5 4 3 2 1", true, true },
    { " doc_version=\"2\"", "0 10 9 8 7 6 5 4 3 2 1", false, false },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpVersionAttribute);
    // All 210 parameters are written as 0.5, so whatever differs from 0.5 after loading was
    // changed by an upgrade step.
    const std::string Text = std::string("<?xml version=\"1.0\"?>\n<MorvexDocument") +
      Case.mpVersionAttribute + "><ActiveProgramIndex>1</ActiveProgramIndex>"
      "<Program1><Name>Old</Name><DeviceOrder>" + Case.mpDeviceOrder + "</DeviceOrder>"
      "<Scene0><ParameterValues>" + SValues(0.5f, 210) + "</ParameterValues>"
      "<Sequencer><NumBeats>2</NumBeats><NumStepsPerBeat>4</NumStepsPerBeat>"
      "<LoopEnabled>true</LoopEnabled><Sequence3>*+--</Sequence3></Sequencer>"
      "<Seed>77</Seed></Scene0></Program1></MorvexDocument>\n";

    const TString Path = SPath("Old.qvbnk");
    SWriteFile(Path, Text);
    TPtr<TMorvexDocument> pDocument = new TMorvexDocument();
    ASSERT_TRUE(pDocument->LoadBank(Path));

    TMorvexProgram* pProgram = pDocument->Program(1);
    EXPECT_EQ(gUtf8(pProgram->Name().Value()), "Old");
    EXPECT_EQ(pDocument->ActiveProgramIndex().Value(), 1);
    // The order 0 9 8 7 6 5 4 3 2 1 puts device 9 at position 1 and device 1 at position 9. Both
    // must stay there while the added device 10 takes position 10.
    if (Case.mAppendsShuffler)
    {
      EXPECT_EQ(pProgram->DeviceAtPosition(1), 9);
      EXPECT_EQ(pProgram->DeviceAtPosition(9), 1);
      EXPECT_EQ(pProgram->DeviceAtPosition(10), 10);
    }
    else
    {
      EXPECT_EQ(pProgram->DeviceAtPosition(1), 10);
    }

    TMorvexScene* pScene = pProgram->Scene(0);
    EXPECT_EQ(pScene->Seed().Value(), 77);
    // The second character of "*+--" is step 1, a hold.
    EXPECT_EQ(pScene->Sequencer()->Sequence(3).Step(1), (int)TMorvexSequence::kHold);
    // Step 3 always: the Stretcher's jitter back to its default, the
    // Modulator's frequency and the three times re-expressed.
    EXPECT_EQ(pScene->ParameterValue(103), pDocument->DefaultParameterValue(103));
    // These four only have to differ from the written 0.5; the exact converted values are not
    // checked here.
    EXPECT_NE(pScene->ParameterValue(17), 0.5f);
    EXPECT_NE(pScene->ParameterValue(37), 0.5f);
    EXPECT_NE(pScene->ParameterValue(38), 0.5f);
    EXPECT_NE(pScene->ParameterValue(77), 0.5f);
    // The control value: no step from any of the three versions may touch parameter 20.
    EXPECT_EQ(pScene->ParameterValue(20), 0.5f);

    // The 14 slots in use by device 10, seven common ones from 190 and seven of its own from 197.
    // Version 2 files already have the device, so their values have to survive.
    for (int i = 190; i <= 203; ++i)
    {
      if (Case.mResetsShuffler)
      {
        EXPECT_EQ(pScene->ParameterValue(i), pDocument->DefaultParameterValue(i)) << i;
      }
      else
      {
        EXPECT_EQ(pScene->ParameterValue(i), 0.5f) << i;
      }
    }
    // Only files without a version also lose the parameters 23 and 160 to the defaults.
    if (Case.mpVersionAttribute[0] == 0)
    {
      EXPECT_EQ(pScene->ParameterValue(23), pDocument->DefaultParameterValue(23));
      EXPECT_EQ(pScene->ParameterValue(160), pDocument->DefaultParameterValue(160));
    }
    else
    {
      EXPECT_EQ(pScene->ParameterValue(23), 0.5f);
      EXPECT_EQ(pScene->ParameterValue(160), 0.5f);
    }

    // Programs the file left out come back whole.
    EXPECT_EQ(pDocument->Program(0)->DeviceAtPosition(10), 10);
    EXPECT_FALSE(pDocument->Program(0)->HasContent());

    // Saved again it is a version 3 bank.
    EXPECT_NE(SBankChunk(pDocument).find("doc_version=\"3\""), std::string::npos);
  }
}

TEST_F(TMorvexBankFilesTest, OlderProgramChunkIsUpgraded)
{
  // No version attribute and ten devices in order. The chunk counts as an old one, and device 10
  // has to end up behind the others.
  const std::string Text = "<MorvexProgram><Name>Old</Name>"
    "<DeviceOrder>0 1 2 3 4 5 6 7 8 9</DeviceOrder></MorvexProgram>";
  ASSERT_TRUE(TMorvexBankFiles::SSetProgramChunk(mpDocument, gBytes(Text)));
  EXPECT_EQ(gUtf8(mpDocument->ActiveProgram()->Name().Value()), "Old");
  EXPECT_EQ(mpDocument->ActiveProgram()->DeviceAtPosition(10), 10);
}

// Every damaged chunk leaves the bank as it was and reports the failure.
TEST_F(TMorvexBankFilesTest, DamagedBankChunksLeaveTheBankIntact)
{
  SFillProgram(mpDocument->Program(0), 0);
  SFillProgram(mpDocument->Program(6), 2);
  const std::string Before = SBankChunk(mpDocument);

  // A well-formed chunk of the wrong kind, used below to reach the check of the root node.
  TArray<char> ProgramChunk;
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(mpDocument, ProgramChunk));

  std::string Huge = Before;
  // The text in front is the loadable bank itself, filled up with blanks to 50 * 1024 * 1024 =
  // 52428800 bytes, so size is what sets this case apart.
  Huge.resize(50 * 1024 * 1024, ' ');

  struct TCase
  {
    const char* mpName;
    // A std::string made with an explicit length can hold the zero byte of the garbage case; a
    // plain C string would end there.
    std::string mBytes;
  };
  const TCase Cases[] =
  {
    { "empty", std::string() },
    { "garbage", std::string("\x01\xff garbage \x00 more", 18) },
    { "truncated", Before.substr(0, Before.size() / 2) },
    { "wrong root", gText(ProgramChunk) },
    { "newer version", "<MorvexDocument doc_version=\"4\"><ActiveProgramIndex>2"
      "</ActiveProgramIndex></MorvexDocument>" },
    { "50 MB", Huge },
    { "unclosed program", "<MorvexDocument doc_version=\"3\"><Program0><Name>X</Name>"
      "</MorvexDocument>" },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    // A new probe for every case, so its list starts empty and shows announcements of this load
    // alone.
    TLoadingFlagProbe Probe(mpDocument);
    // Has to come before the load. Otherwise the message of an earlier case would satisfy the
    // search below.
    const std::streamoff LogSize = SLogSize();
    EXPECT_FALSE(TMorvexBankFiles::SSetBankChunk(mpDocument, gBytes(Case.mBytes)));
    EXPECT_FALSE(mpDocument->LoadingFlag());
    // A load that fails may not announce a program change, since nothing has changed.
    EXPECT_TRUE(Probe.mFlags.empty());
    EXPECT_EQ(SBankChunk(mpDocument), Before);
    const std::string Logged = SLogFrom(LogSize);
    EXPECT_NE(Logged.find("Failed to load a bank chunk: "), std::string::npos) << Logged;
  }

  // The same through a file: the message names the root problem.
  const TString Path = SPath("Program.qvprg");
  ASSERT_TRUE(mpDocument->SaveProgram(Path));
  TEngineTestEnvironment::sMessages.clear();
  EXPECT_FALSE(mpDocument->LoadBank(Path));
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(TEngineTestEnvironment::sMessages.size(), 1u);
  const std::string& Message = TEngineTestEnvironment::sMessages[0];
  // Searching backwards from position 0 can only match at the very start, so the result 0 means
  // that the message begins with this text.
  EXPECT_EQ(Message.rfind("Loading failed with the error:\n'", 0), 0u) << Message;
  EXPECT_NE(Message.find("Expected a 'MorvexDocument' root node, but found a 'MorvexProgram'"),
    std::string::npos) << Message;
  EXPECT_EQ(SBankChunk(mpDocument), Before);
}

TEST_F(TMorvexBankFilesTest, DamagedProgramChunkLeavesTheActiveProgram)
{
  SFillProgram(mpDocument->ActiveProgram(), 0);
  TArray<char> Before;
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(mpDocument, Before));

  // First a program cut off within a tag, then a complete bank, which parses well but has the
  // wrong root for a program.
  for (const std::string& Bytes : { std::string("<MorvexProgram><Na"), SBankChunk(mpDocument) })
  {
    const std::streamoff LogSize = SLogSize();
    EXPECT_FALSE(TMorvexBankFiles::SSetProgramChunk(mpDocument, gBytes(Bytes)));
    const std::string Logged = SLogFrom(LogSize);
    EXPECT_NE(Logged.find("Failed to load a program chunk: "), std::string::npos) << Logged;
  }
  EXPECT_FALSE(mpDocument->LoadingFlag());

  TArray<char> After;
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(mpDocument, After));
  EXPECT_EQ(gText(After), gText(Before));
}

// Values out of their ranges are limited on reading, never used as they are.
TEST_F(TMorvexBankFilesTest, OutOfRangeValuesAreClamped)
{
  // Each value breaks its limit in one way: too large, negative, not a number, repeated or
  // unknown. The chunk as a whole stays well-formed, so the load has to succeed.
  const std::string Text = "<MorvexDocument doc_version=\"3\">"
    "<ActiveProgramIndex>99</ActiveProgramIndex>"
    "<Program0><QuantizeFactor>-7</QuantizeFactor><TriggerMode>9</TriggerMode>"
    "<MasterMix>5</MasterMix><MasterPanning>-2</MasterPanning><MasterVolume>nan</MasterVolume>"
    "<DeviceOrder>0 1 1 40 -3</DeviceOrder><ActiveSceneIndex>500</ActiveSceneIndex>"
    "<Scene127><ParameterValues>7 -1 0.5</ParameterValues>"
    "<Sequencer><NumBeats>100</NumBeats><NumStepsPerBeat>0</NumStepsPerBeat>"
    "<Sequence0>*+x-</Sequence0></Sequencer>"
    "<GaterVolumeSteps>3 -3</GaterVolumeSteps></Scene127></Program0></MorvexDocument>";
  ASSERT_TRUE(TMorvexBankFiles::SSetBankChunk(mpDocument, gBytes(Text)));

  // 99 is limited to the last program, 15, just as the scene index 500 below becomes 127.
  EXPECT_EQ(mpDocument->ActiveProgramIndex().Value(), 15);
  TMorvexProgram* pProgram = mpDocument->Program(0);
  EXPECT_EQ(pProgram->QuantizeFactor().Value(), 0);
  EXPECT_EQ(pProgram->TriggerMode().Value(), 2);
  EXPECT_EQ(pProgram->MasterMix().Value(), 1.0f);
  EXPECT_EQ(pProgram->MasterPanning().Value(), 0.0f);
  // Every comparison with a NaN is false, so this one check rules out both a negative volume and a
  // NaN.
  EXPECT_GE(pProgram->MasterVolume().Value(), 0.0f);
  EXPECT_EQ(pProgram->ActiveSceneIndex().Value(), 127);
  // The order "0 1 1 40 -3" is short, has a repeat and names two devices that do not exist. The
  // result must still hold each device once, here in plain order.
  for (int i = 0; i < TMorvexProgram::kNumberOfDevices; ++i)
  {
    EXPECT_EQ(pProgram->DeviceAtPosition(i), i);
  }

  TMorvexScene* pScene = pProgram->Scene(127);
  // 7 is limited to 1 and -1 to 0, while 0.5 passes unchanged.
  EXPECT_EQ(pScene->ParameterValue(0), 1.0f);
  EXPECT_EQ(pScene->ParameterValue(1), 0.0f);
  EXPECT_EQ(pScene->ParameterValue(2), 0.5f);
  EXPECT_EQ(pScene->GaterVolumeStep(0), 1.0f);
  EXPECT_EQ(pScene->GaterVolumeStep(1), 0.0f);
  const TMorvexSequencer* pSequencer = pScene->Sequencer();
  // Only bounds are checked: 0 steps per beat must rise to at least 1, and beats times steps may
  // not exceed 64, whatever the 100 beats become.
  EXPECT_GE(pSequencer->NumStepsPerBeat().Value(), 1);
  EXPECT_LE(pSequencer->NumBeats().Value() * pSequencer->NumStepsPerBeat().Value(), 64);
  // The x in "*+x-" is no known step character and is read as off.
  EXPECT_EQ(pSequencer->Sequence(0).Step(2), (int)TMorvexSequence::kOff);
}

// Loads skip rewriting the scenes that hold the defaults already: every
// write into a scene must make the next load rewrite it.
TEST_F(TMorvexBankFilesTest, EditedScenesGetTheirDefaultsBackFromTheNextLoad)
{
  SFillProgram(mpDocument->Program(0), 0);
  const std::string Chunk = SBankChunk(mpDocument);
  // This first load brings the scenes without content into the state in which later loads may skip
  // them.
  ASSERT_TRUE(TMorvexBankFiles::SSetBankChunk(mpDocument, gBytes(Chunk)));

  // Scene 9 has no content and so is absent from the chunk. Its values can only come back if the
  // load resets it.
  TMorvexScene* pScene = mpDocument->Program(0)->Scene(9);
  const float Default17 = pScene->ParameterValue(17);
  const float Default4 = pScene->ParameterValue(4);
  // If a test value equalled its default, the edit would leave no trace and the loop below would
  // prove nothing.
  ASSERT_NE(Default17, 0.75f);
  ASSERT_NE(Default4, 0.625f);

  struct TCase
  {
    const char* mpName;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*mpEdit)(TMorvexScene* pScene);
  };
  const TCase Cases[] =
  {
    { "value", [](TMorvexScene* pScene) { pScene->SetParameterValue(17, 0.75f); } },
    { "value array", [](TMorvexScene* pScene) { pScene->ParameterValueArray()[4] = 0.625f; } },
    { "volume step", [](TMorvexScene* pScene) { pScene->SetGaterVolumeStep(3, 0.25f); } },
    { "copy", [](TMorvexScene* pScene) {
      // The edits are made on another scene and arrive here through CopyFrom alone, so the copy
      // itself has to count as a write.
      TPtr<TMorvexScene> pEdited(new TMorvexScene());
      pEdited->SetParameterValue(17, 0.75f);
      pEdited->SetGaterVolumeStep(3, 0.25f);
      pScene->CopyFrom(*pEdited); } },
    { "upgrade", [](TMorvexScene* pScene) { pScene->UpgradeToVersion(3); } },
    { "init without defaults", [](TMorvexScene* pScene) { pScene->Init(false); } },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    Case.mpEdit(pScene);
    // Besides checking the edit, this puts the scene back to its defaults, so every case starts
    // from the same state.
    ASSERT_TRUE(TMorvexBankFiles::SSetBankChunk(mpDocument, gBytes(Chunk)));
    EXPECT_EQ(pScene->ParameterValue(17), Default17);
    EXPECT_EQ(pScene->ParameterValue(4), Default4);
    EXPECT_EQ(pScene->GaterVolumeStep(3), 0.0f);
    EXPECT_EQ(SBankChunk(mpDocument), Chunk);
  }

  // The same for the program chunk, which loads into the active program.
  mpDocument->ActiveProgramIndex().SetValue(0);
  TArray<char> ProgramChunk;
  // Taken while scene 9 is at its defaults, so the program chunk leaves that scene out as well.
  ASSERT_TRUE(TMorvexBankFiles::SGetProgramChunk(mpDocument, ProgramChunk));
  pScene->SetParameterValue(17, 0.75f);
  pScene->SetGaterVolumeStep(3, 0.25f);
  ASSERT_TRUE(TMorvexBankFiles::SSetProgramChunk(mpDocument, ProgramChunk));
  EXPECT_EQ(pScene->ParameterValue(17), Default17);
  EXPECT_EQ(pScene->GaterVolumeStep(3), 0.0f);
}

TEST_F(TMorvexBankFilesTest, LoadRaisesTheFlagAndWaitsForTheEngineBlock)
{
  SFillProgram(mpDocument->Program(1), 0);
  const std::string Chunk = SBankChunk(mpDocument);
  TPtr<TMorvexDocument> pTarget = new TMorvexDocument();

  // Stands in for the engine: holds the mutex for a block and checks that
  // the loader raised the flag before it waited for the block to end.
  std::atomic<bool> Holding(false);
  std::atomic<bool> SawFlag(false);
  // The locals are captured by reference, so they have to stay alive until the join below.
  std::thread Engine([&]()
  {
    pTarget->Mutex().Acquire();
    // Set only once the mutex is held. The main thread waits for it, so the load cannot start
    // before the block does.
    Holding = true;
    // The limit prevents a deadlock. A loader that waited for the mutex before raising the flag
    // would leave both threads waiting for each other; here the engine gives up, records false and
    // releases the mutex.
    for (int i = 0; i < 100000 && !pTarget->LoadingFlag(); ++i)
    {
      std::this_thread::yield();
    }
    // Read before the mutex is released, while the loader still has to wait for it.
    SawFlag = pTarget->LoadingFlag();
    pTarget->Mutex().Release();
  });
  while (!Holding)
  {
    std::this_thread::yield();
  }

  // Observer and load both run on this thread and delivery is direct, so the list of flags needs
  // no lock.
  TLoadingFlagProbe Probe(pTarget);
  // An ASSERT would return before the join on failure, and destroying a thread that is still
  // joinable ends the whole process.
  EXPECT_TRUE(TMorvexBankFiles::SSetBankChunk(pTarget, gBytes(Chunk)));
  Engine.join();

  EXPECT_TRUE(SawFlag);
  EXPECT_FALSE(pTarget->LoadingFlag());
  // Without any announcement the loop below would pass without checking anything.
  ASSERT_FALSE(Probe.mFlags.empty());
  // Each change has to go out while the flag is still up; the check above shows that it is down
  // once the load returns.
  for (bool Flag : Probe.mFlags)
  {
    EXPECT_TRUE(Flag);
  }
  EXPECT_EQ(SBankChunk(pTarget), Chunk);
}

TEST_F(TMorvexBankFilesTest, DefaultBankAtStartUp)
{
  TTestEngineSettings Settings;

  // A default bank that exists is loaded.
  SFillProgram(mpDocument->Program(2), 0);
  const TString Path = SPath("Default.qvbnk");
  ASSERT_TRUE(mpDocument->SaveBank(Path));
  Settings.mDefaultBankFilename = Path;
  TPtr<TMorvexDocument> pLoaded = new TMorvexDocument();
  TMorvexBankFiles::SLoadDefaultBank(pLoaded);
  EXPECT_EQ(SBankChunk(pLoaded), SBankChunk(mpDocument));

  // A missing one: randomised, or left alone.
  Settings.mDefaultBankFilename = SPath("NoSuchBank.qvbnk");
  Settings.mRandomizeOnLoad = false;
  TPtr<TMorvexDocument> pPlain = new TMorvexDocument();
  // Taken before the call, as the reference for a bank that must stay as it is.
  const std::string PlainChunk = SBankChunk(pPlain);
  TMorvexBankFiles::SLoadDefaultBank(pPlain);
  EXPECT_EQ(SBankChunk(pPlain), PlainChunk);

  Settings.mRandomizeOnLoad = true;
  TPtr<TMorvexDocument> pRandom = new TMorvexDocument();
  TMorvexBankFiles::SLoadDefaultBank(pRandom);
  EXPECT_EQ(pRandom->ActiveProgramIndex().Value(), 0);
  // Every program gets a new name and content in scene 0, while scene 1 stays empty, so
  // randomising fills only the start of each program.
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    EXPECT_NE(gUtf8(pRandom->Program(i)->Name().Value()), "Init") << i;
    EXPECT_TRUE(pRandom->Program(i)->Scene(0)->HasContent()) << i;
    EXPECT_FALSE(pRandom->Program(i)->Scene(1)->HasContent()) << i;
  }
  // Also covers the two missing banks above: at start-up a default bank that cannot be found is
  // passed over without a message.
  EXPECT_TRUE(TEngineTestEnvironment::sMessages.empty());
}
