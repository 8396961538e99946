#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/ObservableState.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// ---------------------------------------------------------------------------
// States for the tests. Global classes: their class names go into the file.

// Restores by appending its tag to a journal, so tests see which states
// were restored, and in which order.
class TUndoChainTestState : public TRestorableState
{
public:
  TUndoChainTestState() : TUndoChainTestState(nullptr, "", 0) { }

  TUndoChainTestState(TUndoChain* pUndoChain, const char* pTag, int Number)
    : TRestorableState(pUndoChain)
  {
    PrepareMemberRegistration();
    AddMember(&mTag, SMemberNameToKey(TString("mTag")), kSave);
    AddMember(&mNumber, SMemberNameToKey(TString("mNumber")), kSave);
    UpdateXmlElementName();

    mTag.SetValue(TString(pTag));
    mNumber.SetValue(Number);
  }

  void Restore(TDocumentRoot* pRoot) override
  {
    sJournal.push_back(std::string(mTag.Value().CString(TString::kUtf8)));
  }

  static TRestorableState* SCreate() { return new TUndoChainTestState(); }

  static std::vector<std::string> sJournal;

  TObservableBaseType<TString> mTag;
  TObservableBaseType<int> mNumber;
};

std::vector<std::string> TUndoChainTestState::sJournal;

// Another create function for the same name: the registry keeps the first.
static TRestorableState* SCreateUndoChainTestStateToo()
{
  return new TVoidRestorableState();
}

// Never registered: what an undo file written by another build may hold.
class TUndoChainUnregisteredState : public TRestorableState
{
public:
  TUndoChainUnregisteredState() : TRestorableState(nullptr)
  {
    PrepareMemberRegistration();
    AddMember(&mPayload, SMemberNameToKey(TString("mPayload")), kSave);
    UpdateXmlElementName();
    mPayload.SetValue(TString("not for this build"));
  }

  void Restore(TDocumentRoot* pRoot) override
  {
    ADD_FAILURE() << "an unregistered state must not be restored";
  }

  TObservableBaseType<TString> mPayload;
};

// ---------------------------------------------------------------------------

namespace
{
  std::vector<unsigned char> SFileBytes(const std::string& Path)
  {
    std::ifstream Stream(Path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(Stream),
      std::istreambuf_iterator<char>());
  }

  // The undo chains make their folders in the per-process temporary folder,
  // which is the one of the test run (TDocumentTestFolders). The core types
  // the document library needs (the test thread is kGui), then the document
  // library itself; messages to the user are captured.
  class TUndoTestEnvironment : public TDocumentTestCore, public TDocumentTestMessages
  {
  public:
    TUndoTestEnvironment()
      : TDocumentTestCore(kAllCoreTypes)
    {
      DocumentTypesInit();
    }

    ~TUndoTestEnvironment()
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();
    }
  };

  const char* const kTestStateClassName = "TUndoChainTestState";

  // The bytes one state occupies in the file: name length, name, XML
  // length, XML.
  int64_t SStateLayoutSize(const char* pClassName, TRestorableState* pState)
  {
    TArray<char> Xml;
    pState->SaveToMemory(Xml, false);
    return 4 + (int64_t)std::strlen(pClassName) + 4 + Xml.Size();
  }

  class TUndoChainTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TUndoChainTestState::sJournal.clear();
      TRestorableState::SRegisterClass(TString(kTestStateClassName),
        &TUndoChainTestState::SCreate);
    }

    // A record of two test states.
    static TActionRecord* SNewRecord(const char* pBefore, const char* pAfter, int Number)
    {
      TActionRecord* pRecord = new TActionRecord();
      pRecord->SetStateBefore(new TUndoChainTestState(nullptr, pBefore, Number));
      pRecord->SetStateAfter(new TUndoChainTestState(nullptr, pAfter, Number + 1));
      return pRecord;
    }

    // A maneuver whose records are named "<Name>.<i>.before" / ".after".
    static TPtr<TManeuver> SNewManeuver(const std::string& Name, int Records)
    {
      TPtr<TManeuver> pManeuver(new TManeuver());
      pManeuver->SetName(TString(Name.c_str()));
      for (int i = 0; i < Records; ++i)
      {
        const std::string Prefix = Name + "." + std::to_string(i);
        pManeuver->AddActionRecord(SNewRecord((Prefix + ".before").c_str(),
          (Prefix + ".after").c_str(), 10 * i));
      }
      return pManeuver;
    }

    // What the layout says a maneuver of test states occupies.
    static int64_t SManeuverLayoutSize(TManeuver* pManeuver)
    {
      int64_t Size = 4;
      for (const TPtr<TActionRecord>& pRecord : pManeuver->ActionRecords())
      {
        Size += SStateLayoutSize(kTestStateClassName, pRecord->StateBefore());
        Size += SStateLayoutSize(kTestStateClassName, pRecord->StateAfter());
      }
      return Size;
    }

    static std::string STag(TRestorableState* pState)
    {
      return SUtf8(static_cast<TUndoChainTestState*>(pState)->mTag.Value());
    }

    TUndoTestEnvironment mEnvironment;
  };
}

// ---------------------------------------------------------------------------
// State registry

TEST_F(TUndoChainTest, RegistryKeepsTheFirstCreateFunctionAndRefusesUnknownNames)
{
  TRestorableState::SRegisterClass(TString(kTestStateClassName), &SCreateUndoChainTestStateToo);

  const TPtr<TRestorableState> pState(
    TRestorableState::SCreateInstance(TString(kTestStateClassName)));
  ASSERT_NE(pState.Object(), nullptr);
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pState)), kTestStateClassName);

  EXPECT_EQ(TRestorableState::SCreateInstance(TString("TNeverRegisteredState")), nullptr);
  EXPECT_EQ(TRestorableState::SCreateInstance(TString("TVoidRestorableState")), nullptr);
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(nullptr)), "TRestorableState");

  TRestorableState::SDestroyRegistry();
  EXPECT_EQ(TRestorableState::SCreateInstance(TString(kTestStateClassName)), nullptr);
  // Registering without a registry is ignored.
  TRestorableState::SRegisterClass(TString(kTestStateClassName), &TUndoChainTestState::SCreate);
  EXPECT_EQ(TRestorableState::SCreateInstance(TString(kTestStateClassName)), nullptr);
}

// ---------------------------------------------------------------------------
// The file

TEST_F(TUndoChainTest, FileHoldsManeuversInTheGivenByteLayout)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());

  const TPtr<TManeuver> pFirst = SNewManeuver("First", 1);
  const TPtr<TManeuver> pSecond = SNewManeuver("Second", 3);
  const int64_t FirstSize = SManeuverLayoutSize(pFirst);
  const int64_t SecondSize = SManeuverLayoutSize(pSecond);

  ASSERT_TRUE(pChain->AppendManeuver(pFirst));
  ASSERT_TRUE(pChain->AppendManeuver(pSecond));
  EXPECT_TRUE(mEnvironment.mMessages.empty());

  ASSERT_EQ(pChain->NumberOfManeuvers(), 2);
  EXPECT_EQ(pChain->ManeuverFileInfo(0).mFilePosition, 0u);
  EXPECT_EQ(pChain->ManeuverFileInfo(0).mSizeInBytes, FirstSize);
  EXPECT_EQ(pChain->ManeuverFileInfo(1).mFilePosition, (uint64_t)FirstSize);
  EXPECT_EQ(pChain->ManeuverFileInfo(1).mSizeInBytes, SecondSize);
  EXPECT_EQ(SUtf8(pChain->ManeuverFileInfo(0).mName), "First");
  EXPECT_EQ(SUtf8(pChain->ManeuverFileInfo(1).mName), "Second");

  // The file itself, parsed here independently: no header, little-endian
  // 32-bit counts, UTF-8 class names without terminator, then the XML.
  const std::vector<unsigned char> Bytes = SFileBytes(SUtf8(pChain->FileName()));
  ASSERT_EQ((int64_t)Bytes.size(), FirstSize + SecondSize);

  size_t Offset = 0;
  auto ReadInt = [&]() -> int32_t {
    EXPECT_LE(Offset + 4, Bytes.size());
    const uint32_t Value = (uint32_t)Bytes[Offset] | ((uint32_t)Bytes[Offset + 1] << 8) |
      ((uint32_t)Bytes[Offset + 2] << 16) | ((uint32_t)Bytes[Offset + 3] << 24);
    Offset += 4;
    return (int32_t)Value;
  };
  auto ReadText = [&](int32_t Length) -> std::string {
    EXPECT_LE(Offset + (size_t)Length, Bytes.size());
    const std::string Text((const char*)Bytes.data() + Offset, (size_t)Length);
    Offset += (size_t)Length;
    return Text;
  };

  for (TManeuver* pManeuver : { pFirst.Object(), pSecond.Object() })
  {
    ASSERT_EQ(ReadInt(), pManeuver->ActionRecords().Size());
    for (const TPtr<TActionRecord>& pRecord : pManeuver->ActionRecords())
    {
      for (TRestorableState* pState : { pRecord->StateBefore(), pRecord->StateAfter() })
      {
        const int32_t NameLength = ReadInt();
        ASSERT_EQ(NameLength, (int32_t)std::strlen(kTestStateClassName));
        EXPECT_EQ(ReadText(NameLength), kTestStateClassName);

        TArray<char> Xml;
        pState->SaveToMemory(Xml, false);
        const int32_t XmlLength = ReadInt();
        ASSERT_EQ(XmlLength, Xml.Size());
        EXPECT_EQ(ReadText(XmlLength), std::string(Xml.FirstRead(), (size_t)Xml.Size()));
      }
    }
  }
  EXPECT_EQ(Offset, Bytes.size());
}

TEST_F(TUndoChainTest, ManeuversReadBackEqualToWhatWasWritten)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());

  const TPtr<TManeuver> pWritten = SNewManeuver("Edit", 3);
  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("Before", 2)));
  ASSERT_TRUE(pChain->AppendManeuver(pWritten));

  const TPtr<TManeuver> pRead = pChain->ReadManeuver(1);
  ASSERT_NE(pRead.Object(), nullptr);

  // Names live in the entries only.
  EXPECT_FALSE(pRead->HasName());
  ASSERT_EQ(pRead->ActionRecords().Size(), 3);

  for (int i = 0; i < 3; ++i)
  {
    TActionRecord* pOriginal = pWritten->ActionRecords()[i];
    TActionRecord* pCopy = pRead->ActionRecords()[i];
    ASSERT_TRUE(pCopy->IsComplete());

    for (int Which = 0; Which < 2; ++Which)
    {
      TRestorableState* pOriginalState = Which ? pOriginal->StateAfter() : pOriginal->StateBefore();
      TRestorableState* pCopyState = Which ? pCopy->StateAfter() : pCopy->StateBefore();

      EXPECT_NE(pCopyState, pOriginalState);
      EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pCopyState)), kTestStateClassName);
      EXPECT_EQ(STag(pCopyState), STag(pOriginalState));
      EXPECT_EQ(static_cast<TUndoChainTestState*>(pCopyState)->mNumber.Value(),
        static_cast<TUndoChainTestState*>(pOriginalState)->mNumber.Value());
      // A read-back state belongs to no chain.
      EXPECT_EQ(pCopyState->UndoChain(), nullptr);
    }
  }

  // Every stored maneuver can be read again, in any order.
  const TPtr<TManeuver> pFirst = pChain->ReadManeuver(0);
  ASSERT_NE(pFirst.Object(), nullptr);
  ASSERT_EQ(pFirst->ActionRecords().Size(), 2);
  EXPECT_EQ(STag(pFirst->ActionRecords()[1]->StateAfter()), "Before.1.after");
  EXPECT_TRUE(mEnvironment.mMessages.empty());
}

TEST_F(TUndoChainTest, UnknownStateClassReadsBackAsVoidStateAndIsSkipped)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());

  // Unknown before state; a void state (the stand-in after an out-of-memory
  // failure) as after state of the second record.
  const TPtr<TManeuver> pManeuver(new TManeuver());
  {
    TActionRecord* pRecord = new TActionRecord();
    pRecord->SetStateBefore(new TUndoChainUnregisteredState());
    pRecord->SetStateAfter(new TUndoChainTestState(nullptr, "known.after", 1));
    pManeuver->AddActionRecord(pRecord);

    TActionRecord* pVoidRecord = new TActionRecord();
    pVoidRecord->SetStateBefore(new TUndoChainTestState(nullptr, "second.before", 2));
    pVoidRecord->SetStateAfter(new TVoidRestorableState());
    pManeuver->AddActionRecord(pVoidRecord);
  }
  ASSERT_TRUE(pChain->AppendManeuver(pManeuver));

  const TPtr<TManeuver> pRead = pChain->ReadManeuver(0);
  ASSERT_NE(pRead.Object(), nullptr);
  ASSERT_EQ(pRead->ActionRecords().Size(), 2);

  TActionRecord* pRecord = pRead->ActionRecords()[0];
  ASSERT_TRUE(pRecord->IsComplete());
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pRecord->StateBefore())), "TVoidRestorableState");
  EXPECT_EQ(STag(pRecord->StateAfter()), "known.after");
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pRead->ActionRecords()[1]->StateAfter())),
    "TVoidRestorableState");

  // Replaying skips the stand-ins and restores the rest.
  pRead->Undo(nullptr);
  pRead->Redo(nullptr);
  EXPECT_EQ(TUndoChainTestState::sJournal,
    (std::vector<std::string>{ "second.before", "known.after" }));
  EXPECT_TRUE(mEnvironment.mMessages.empty());

  // The unknown class was logged; the expected void state was not.
  const std::string Log = [] {
    const std::vector<unsigned char> Bytes = SFileBytes(SUtf8(TLog::SLog()->FileName()));
    return std::string(Bytes.begin(), Bytes.end());
  }();
  EXPECT_NE(Log.find("unknown type 'TUndoChainUnregisteredState'"), std::string::npos);
  EXPECT_EQ(Log.find("unknown type 'TVoidRestorableState'"), std::string::npos);
}

TEST_F(TUndoChainTest, DamagedFileAndBadIndexesReplayNothing)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("One", 2)));

  // Indexes outside the chain: nothing, no message.
  EXPECT_EQ(pChain->ReadManeuver(-1).Object(), nullptr);
  EXPECT_EQ(pChain->ReadManeuver(1).Object(), nullptr);
  EXPECT_TRUE(mEnvironment.mMessages.empty());

  // A file cut short behind the chain's back: a read error for the user.
  const std::string Path = SUtf8(pChain->FileName());
  const auto FullSize = std::filesystem::file_size(Path);
  std::filesystem::resize_file(Path, FullSize - 10);

  EXPECT_EQ(pChain->ReadManeuver(0).Object(), nullptr);
  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  EXPECT_EQ(mEnvironment.mMessages[0],
    "There was an error while reading an undo action from disk. Undo/redo failed! "
    "(Unexpected end of file!)");

  // A damaged length field must not make the reader allocate what the
  // file cannot hold.
  {
    std::fstream Stream(Path, std::ios::in | std::ios::out | std::ios::binary);
    Stream.seekp(4);
    const unsigned char Huge[4] = { 0xff, 0xff, 0xff, 0x7f };
    Stream.write((const char*)Huge, 4);
  }
  EXPECT_EQ(pChain->ReadManeuver(0).Object(), nullptr);
  EXPECT_EQ(mEnvironment.mMessages.size(), 2u);
}

TEST_F(TUndoChainTest, StateWithBrokenXmlFailsTheRead)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("One", 1)));

  // Spoil the XML of the first state (after its two length fields and the
  // class name) without changing any length.
  const std::string Path = SUtf8(pChain->FileName());
  {
    std::fstream Stream(Path, std::ios::in | std::ios::out | std::ios::binary);
    Stream.seekp(4 + 4 + (std::streamoff)std::strlen(kTestStateClassName) + 4);
    Stream.write("<<<<", 4);
  }

  EXPECT_EQ(pChain->ReadManeuver(0).Object(), nullptr);
  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  EXPECT_EQ(mEnvironment.mMessages[0].rfind(
    "There was an error while reading an undo action from disk. Undo/redo failed! (", 0), 0u);
}

TEST_F(TUndoChainTest, ReplaceLastManeuverRewritesInPlace)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());

  // Without entries nothing is stored (and nothing breaks).
  EXPECT_FALSE(pChain->ReplaceLastManeuver(SNewManeuver("Orphan", 1)));
  EXPECT_EQ(pChain->NumberOfManeuvers(), 0);

  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("A", 1)));
  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("B", 3)));
  const uint64_t Position = pChain->ManeuverFileInfo(1).mFilePosition;

  const TPtr<TManeuver> pMerged = SNewManeuver("B2", 1);
  ASSERT_TRUE(pChain->ReplaceLastManeuver(pMerged));
  ASSERT_EQ(pChain->NumberOfManeuvers(), 2);
  EXPECT_EQ(pChain->ManeuverFileInfo(1).mFilePosition, Position);
  EXPECT_EQ(pChain->ManeuverFileInfo(1).mSizeInBytes, SManeuverLayoutSize(pMerged));
  EXPECT_EQ(SUtf8(pChain->ManeuverFileInfo(1).mName), "B2");

  // The shorter version is what reads back; the old tail is ignored, and
  // the next maneuver goes where the new version ends.
  const TPtr<TManeuver> pRead = pChain->ReadManeuver(1);
  ASSERT_NE(pRead.Object(), nullptr);
  ASSERT_EQ(pRead->ActionRecords().Size(), 1);
  EXPECT_EQ(STag(pRead->ActionRecords()[0]->StateBefore()), "B2.0.before");

  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("C", 1)));
  EXPECT_EQ(pChain->ManeuverFileInfo(2).mFilePosition,
    Position + (uint64_t)SManeuverLayoutSize(pMerged));
  EXPECT_TRUE(mEnvironment.mMessages.empty());
}

#if !defined(_WIN32) // POSIX only: file modes, links, TMPDIR and file size limits
TEST_F(TUndoChainTest, FileLivesInAPrivateFolderOfItsOwn)
{
  const TDirectory TempDir = gTempDir();
  ASSERT_FALSE(TempDir.IsEmpty());

  std::string FirstFolder;
  {
    const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
    const TPtr<TFileBasedChain> pOther(new TFileBasedChain());

    // Nothing is made before the first maneuver is stored.
    EXPECT_TRUE(pChain->TempDirectory().IsEmpty());

    ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("A", 1)));
    ASSERT_TRUE(pOther->AppendManeuver(SNewManeuver("B", 1)));

    const TDirectory Folder = pChain->TempDirectory();
    FirstFolder = SUtf8(Folder.Path());
    EXPECT_TRUE(Folder.IsSubDirOf(TempDir));
    EXPECT_NE(pOther->TempDirectory(), Folder);
    EXPECT_NE(FirstFolder.find("Morvex2_TmpPath-"), std::string::npos);

    const std::string File = SUtf8(pChain->FileName());
    EXPECT_EQ(File.rfind(FirstFolder, 0), 0u);
    EXPECT_NE(File.find("Morvex2_TmpFile-"), std::string::npos);
    EXPECT_EQ(File.substr(File.size() - 4), ".tmp");

    struct stat FolderStatus;
    ASSERT_EQ(::lstat(FirstFolder.c_str(), &FolderStatus), 0);
    EXPECT_TRUE(S_ISDIR(FolderStatus.st_mode));
    EXPECT_EQ(FolderStatus.st_mode & 0777, 0700u);

    struct stat FileStatus;
    ASSERT_EQ(::lstat(File.c_str(), &FileStatus), 0);
    EXPECT_TRUE(S_ISREG(FileStatus.st_mode));
    EXPECT_EQ(FileStatus.st_mode & 077, 0u);

    // Cleared: the file goes, the folder stays, and the next maneuver
    // starts a new file at position 0 under the same name.
    pChain->Clear();
    EXPECT_EQ(pChain->NumberOfManeuvers(), 0);
    EXPECT_FALSE(std::filesystem::exists(File));
    EXPECT_TRUE(std::filesystem::is_directory(FirstFolder));

    const TPtr<TManeuver> pNext = SNewManeuver("Next", 1);
    ASSERT_TRUE(pChain->AppendManeuver(pNext));
    EXPECT_EQ(pChain->ManeuverFileInfo(0).mFilePosition, 0u);
    EXPECT_EQ(SUtf8(pChain->FileName()), File);
    EXPECT_EQ((int64_t)std::filesystem::file_size(File), SManeuverLayoutSize(pNext));
    ASSERT_EQ(::lstat(File.c_str(), &FileStatus), 0);
    EXPECT_EQ(FileStatus.st_mode & 077, 0u);
  }

  // The chain took its folder with it.
  EXPECT_FALSE(std::filesystem::exists(FirstFolder));
  EXPECT_TRUE(mEnvironment.mMessages.empty());
}
#endif

#if !defined(_WIN32) // POSIX only: file modes, links, TMPDIR and file size limits
TEST_F(TUndoChainTest, PlantedLinkIsNotFollowedAfterAClear)
{
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
  ASSERT_TRUE(pChain->AppendManeuver(SNewManeuver("A", 1)));

  const std::string File = SUtf8(pChain->FileName());
  const std::string Target = TDocumentTestFolders::SRoot() + "/planted-target";
  pChain->Clear();

  // Something puts a link where the file will be made again.
  ASSERT_EQ(::symlink(Target.c_str(), File.c_str()), 0);

  EXPECT_FALSE(pChain->AppendManeuver(SNewManeuver("B", 1)));
  EXPECT_FALSE(std::filesystem::exists(Target));
  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  EXPECT_EQ(mEnvironment.mMessages[0],
    "Failed to create or access the system's temporary directory! Undo/Redo is disabled.");
}
#endif

#if !defined(_WIN32) // POSIX only: file modes, links, TMPDIR and file size limits
TEST_F(TUndoChainTest, MissingTemporaryFolderDisablesUndoWithOneMessage)
{
  // No private temporary folder can be made: TMPDIR names a file, and the
  // folder made so far is moved away for the time of the test.
  const std::string Base = TDocumentTestFolders::SRoot();
  ASSERT_FALSE(Base.empty());
  const std::string TempDir = SUtf8(gTempDir().Path());
  const std::string Parked = Base + "/parked";
  std::filesystem::rename(TempDir, Parked);
  { std::ofstream(Base + "/not-a-folder") << "x"; }
  const std::string OldTmpDir = ::getenv("TMPDIR");
  ::setenv("TMPDIR", (Base + "/not-a-folder").c_str(), 1);

  {
    const TPtr<TDocumentRoot> pRoot(new TDocumentRoot());
    TUndoChain* pChain = pRoot->UndoChain();

    pChain->AddManeuver(SNewManeuver("A", 1));
    EXPECT_FALSE(pChain->CanUndo());
    pChain->AddManeuver(SNewManeuver("B", 1));
    EXPECT_FALSE(pChain->CanUndo());
    EXPECT_EQ(pChain->FileBasedChain()->NumberOfManeuvers(), 0);

    // Nothing to replay, and no second message.
    pChain->Undo();
    pChain->Redo();
    EXPECT_TRUE(TUndoChainTestState::sJournal.empty());
  }

  ::setenv("TMPDIR", OldTmpDir.c_str(), 1);
  std::filesystem::rename(Parked, TempDir);

  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  EXPECT_EQ(mEnvironment.mMessages[0],
    "Failed to create or access the system's temporary directory! Undo/Redo is disabled.");
}
#endif

// ---------------------------------------------------------------------------
// The chain's index

TEST_F(TUndoChainTest, UndoAndRedoReplayRecordsInOrder)
{
  const TPtr<TDocumentRoot> pRoot(new TDocumentRoot());
  TUndoChain* pChain = pRoot->UndoChain();

  EXPECT_FALSE(pChain->CanUndo());
  EXPECT_FALSE(pChain->CanRedo());

  pChain->AddManeuver(SNewManeuver("M", 3));
  EXPECT_TRUE(pChain->CanUndo());
  EXPECT_FALSE(pChain->CanRedo());
  EXPECT_EQ(SUtf8(pChain->UndoManeuverName()), "M");

  pChain->Undo();
  EXPECT_EQ(pChain->CurrentIndex(), -1);
  EXPECT_FALSE(pChain->CanUndo());
  EXPECT_TRUE(pChain->CanRedo());
  EXPECT_EQ(SUtf8(pChain->RedoManeuverName()), "M");

  pChain->Redo();
  EXPECT_EQ(pChain->CurrentIndex(), 0);

  EXPECT_EQ(TUndoChainTestState::sJournal, (std::vector<std::string>{
    "M.2.before", "M.1.before", "M.0.before", "M.0.after", "M.1.after", "M.2.after" }));
  EXPECT_TRUE(mEnvironment.mMessages.empty());
}

TEST_F(TUndoChainTest, NewManeuverAfterUndoDropsTheUndoneOnes)
{
  const TPtr<TDocumentRoot> pRoot(new TDocumentRoot());
  TUndoChain* pChain = pRoot->UndoChain();
  TFileBasedChain* pFileChain = pChain->FileBasedChain();

  pChain->AddManeuver(SNewManeuver("A", 1));
  pChain->AddManeuver(SNewManeuver("B", 2));
  pChain->AddManeuver(SNewManeuver("C", 1));
  const TFileBasedChain::TManeuverFileInfo First = pFileChain->ManeuverFileInfo(0);

  pChain->Undo();
  pChain->Undo();
  EXPECT_EQ(pChain->CurrentIndex(), 0);
  EXPECT_EQ(SUtf8(pChain->UndoManeuverName()), "A");
  EXPECT_EQ(SUtf8(pChain->RedoManeuverName()), "B");

  const TPtr<TManeuver> pNew = SNewManeuver("D", 1);
  pChain->AddManeuver(pNew);

  ASSERT_EQ(pFileChain->NumberOfManeuvers(), 2);
  EXPECT_EQ(pFileChain->ManeuverFileInfo(1).mFilePosition,
    First.mFilePosition + (uint64_t)First.mSizeInBytes);
  EXPECT_EQ(SUtf8(pFileChain->ManeuverFileInfo(1).mName), "D");
  EXPECT_EQ(pChain->CurrentIndex(), 1);
  EXPECT_TRUE(pChain->CanUndo());
  EXPECT_FALSE(pChain->CanRedo());

  // Undo reaches D, then A.
  TUndoChainTestState::sJournal.clear();
  pChain->Undo();
  pChain->Undo();
  EXPECT_EQ(TUndoChainTestState::sJournal,
    (std::vector<std::string>{ "D.0.before", "A.0.before" }));

  // The merge path: a continued maneuver is rewritten, the index stays.
  pChain->Redo();
  pChain->ReplaceLastManeuver(SNewManeuver("A2", 1));
  EXPECT_EQ(pFileChain->NumberOfManeuvers(), 1);
  EXPECT_EQ(pChain->CurrentIndex(), 0);
  EXPECT_EQ(SUtf8(pChain->UndoManeuverName()), "A2");
}

#if !defined(_WIN32) // POSIX only: file modes, links, TMPDIR and file size limits
TEST_F(TUndoChainTest, ShortWriteStoresNothing)
{
  const TPtr<TDocumentRoot> pRoot(new TDocumentRoot());
  TUndoChain* pChain = pRoot->UndoChain();
  TFileBasedChain* pFileChain = pChain->FileBasedChain();

  pChain->AddManeuver(SNewManeuver("A", 1));
  ASSERT_EQ(pChain->CurrentIndex(), 0);
  const uint64_t End = pFileChain->ManeuverFileInfo(0).mSizeInBytes;

  // A full device, as far as files of this process go: writes beyond a
  // few bytes after the first maneuver fail.
  rlimit OldLimit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &OldLimit), 0);
  void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Limit = OldLimit;
  Limit.rlim_cur = (rlim_t)End + 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Limit), 0);

  pChain->AddManeuver(SNewManeuver("TooBig", 4));

  ::setrlimit(RLIMIT_FSIZE, &OldLimit);
  std::signal(SIGXFSZ, pOldHandler);

  EXPECT_EQ(pChain->CurrentIndex(), 0);
  EXPECT_EQ(pFileChain->NumberOfManeuvers(), 1);
  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  EXPECT_EQ(mEnvironment.mMessages[0],
    "There was an error while writing an undo action to disk! (File I/O error: Please make "
    "sure that there is enough space available on the device!)");

  // What was written of the failed maneuver is overwritten by the next one.
  const TPtr<TManeuver> pNext = SNewManeuver("B", 2);
  pChain->AddManeuver(pNext);
  EXPECT_EQ(pChain->CurrentIndex(), 1);
  EXPECT_EQ(pFileChain->ManeuverFileInfo(1).mFilePosition, End);
  const TPtr<TManeuver> pRead = pFileChain->ReadManeuver(1);
  ASSERT_NE(pRead.Object(), nullptr);
  EXPECT_EQ(STag(pRead->ActionRecords()[1]->StateAfter()), "B.1.after");
}
#endif

TEST_F(TUndoChainTest, FailedReadLeavesTheIndexAlone)
{
  const TPtr<TDocumentRoot> pRoot(new TDocumentRoot());
  TUndoChain* pChain = pRoot->UndoChain();

  pChain->AddManeuver(SNewManeuver("A", 1));
  pChain->AddManeuver(SNewManeuver("B", 1));

  std::filesystem::resize_file(SUtf8(pChain->FileBasedChain()->FileName()), 6);

  pChain->Undo();
  EXPECT_EQ(pChain->CurrentIndex(), 1);
  EXPECT_TRUE(TUndoChainTestState::sJournal.empty());
  EXPECT_EQ(mEnvironment.mMessages.size(), 1u);

  pChain->Clear();
  EXPECT_EQ(pChain->CurrentIndex(), -1);
  EXPECT_FALSE(pChain->CanUndo());
  EXPECT_FALSE(pChain->CanRedo());

  // After a clear the chain works again from position 0.
  pChain->AddManeuver(SNewManeuver("C", 1));
  EXPECT_EQ(pChain->FileBasedChain()->ManeuverFileInfo(0).mFilePosition, 0u);
  pChain->Undo();
  EXPECT_EQ(TUndoChainTestState::sJournal, (std::vector<std::string>{ "C.0.before" }));
}
