/*
 * Stores undo steps in a temporary file and replays them on the document. A maneuver is a list of
 * action records, each with a state from before and one from after a change; TUndoChain passes it
 * to TFileBasedChain, which appends its bytes and keeps position, size and name in memory. Undo
 * and Redo read the maneuver back, rebuild its states through the class registry and restore them.
 * mCurrentIndex marks the last maneuver in effect, -1 for none, and has to stay in step with the
 * list of stored maneuvers. State classes must be registered before their states can be read back.
 */
#include "Framework/Document/Source/UndoChain.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

#include "Framework/Document/Source/DocumentRoot.h"

#include <algorithm>
#include <map>
#include <new>

// ------------------------------------------------------------------------

namespace
{
  typedef std::map<TString, TRestorableState::TCreateFunc, std::less<TString>,
    TStlAllocator<std::pair<const TString, TRestorableState::TCreateFunc> > >
    TStateRegistry;

  TStateRegistry* spStateRegistry = nullptr;

  // Frees a registry that is still there when the process ends.
  class TStateRegistryExitGuard
  {
  public:
    ~TStateRegistryExitGuard()
    {
      TRestorableState::SDestroyRegistry();
    }
  };

  TStateRegistryExitGuard sStateRegistryExitGuard;

  const char* const kLogCategory = "Undo";

  const TString SVoidStateClassName()
  {
    return TString("TVoidRestorableState");
  }

  [[noreturn]] void SThrowUnexpectedEndOfFile()
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("Unexpected end of file!")));
  }

  [[noreturn]] void SThrowShortWrite()
  {
    throw TReadableException(TStringTranslation::Translate(TString(
      "File I/O error: Please make sure that there is enough space available on the device!")));
  }

  // A byte count read from the file; never more than the rest of the file,
  // so that a damaged count cannot make us allocate more than the file holds.
  int SReadByteCount(TFile& File)
  {
    int Count = 0;
    File.Read<int>(Count);

    if (Count < 0)
    {
      SThrowUnexpectedEndOfFile();
    }

    const size_t Size = File.SizeInBytes();
    // The minimum keeps the unsigned subtraction from wrapping when the position lies past the
    // end. In a file of 100 bytes, position 90 leaves 10, so a count of 12 is refused; position
    // 150 leaves 0.
    const size_t Remaining = Size - std::min(Size, File.Position());
    if ((size_t)Count > Remaining)
    {
      SThrowUnexpectedEndOfFile();
    }

    return Count;
  }
}

// ------------------------------------------------------------------------
// TRestorableState

TRestorableState::TRestorableState(TUndoChain* pUndoChain)
  : TDocumentNode(),
    mpUndoChain(pUndoChain)
{
}

TRestorableState::~TRestorableState()
{
}

TUndoChain* TRestorableState::UndoChain() const
{
  return mpUndoChain.Object();
}

// Starts from an empty registry: earlier registrations are dropped, so classes are registered
// after this call.
void TRestorableState::SCreateRegistry()
{
  SDestroyRegistry();

  void* pMemory = TMemory::Alloc(
    TStlAllocator<TStateRegistry::value_type>::SAllocatorName(), sizeof(TStateRegistry));
  spStateRegistry = new (pMemory) TStateRegistry();
}

void TRestorableState::SDestroyRegistry()
{
  if (spStateRegistry)
  {
    TStateRegistry* pRegistry = spStateRegistry;
    spStateRegistry = nullptr;

    pRegistry->~TStateRegistry();
    TMemory::Free(pRegistry);
  }
}

void TRestorableState::SRegisterClass(const TString& ClassName, TCreateFunc pCreateFunc)
{
  if (!spStateRegistry || !pCreateFunc)
  {
    return;
  }

  // An existing entry stays: the first registration wins.
  spStateRegistry->insert(std::make_pair(ClassName, pCreateFunc));
}

// Null for a name that is not registered or when there is no registry; SReadState then puts a void
// state in its place.
TRestorableState* TRestorableState::SCreateInstance(const TString& ClassName)
{
  if (!spStateRegistry)
  {
    return nullptr;
  }

  const TStateRegistry::const_iterator Iter = spStateRegistry->find(ClassName);
  if (Iter == spStateRegistry->end())
  {
    return nullptr;
  }

  return Iter->second();
}

// ------------------------------------------------------------------------
// TVoidRestorableState

TVoidRestorableState::TVoidRestorableState(TUndoChain* pUndoChain)
  : TRestorableState(pUndoChain)
{
  UpdateXmlElementName();
}

void TVoidRestorableState::Restore(TDocumentRoot* pRoot)
{
  // nothing was captured
}

// ------------------------------------------------------------------------
// TActionRecord

TActionRecord::TActionRecord()
{
}

TActionRecord::~TActionRecord()
{
}

void TActionRecord::SetStateBefore(TRestorableState* pState)
{
  mpStateBefore = pState;
}

void TActionRecord::SetStateAfter(TRestorableState* pState)
{
  mpStateAfter = pState;
}

TRestorableState* TActionRecord::StateBefore() const
{
  return mpStateBefore.Object();
}

TRestorableState* TActionRecord::StateAfter() const
{
  return mpStateAfter.Object();
}

bool TActionRecord::IsComplete() const
{
  return mpStateBefore.Object() != nullptr && mpStateAfter.Object() != nullptr;
}

void TActionRecord::Undo(TDocumentRoot* pRoot)
{
  if (mpStateBefore.Object())
  {
    mpStateBefore->Restore(pRoot);
  }
}

void TActionRecord::Redo(TDocumentRoot* pRoot)
{
  if (mpStateAfter.Object())
  {
    mpStateAfter->Restore(pRoot);
  }
}

// The state before goes first; Read relies on this order, since nothing in the file tells the two
// apart.
void TActionRecord::Write(TFile& File)
{
  SWriteState(File, mpStateBefore);
  SWriteState(File, mpStateAfter);
}

void TActionRecord::Read(TFile& File)
{
  mpStateBefore = SReadState(File);
  mpStateAfter = SReadState(File);
}

void TActionRecord::SWriteState(TFile& File, TRestorableState* pState)
{
  // Complete records only reach a maneuver; should a state be missing all
  // the same, a void one keeps the file readable.
  TPtr<TRestorableState> pWritten(pState);
  if (!pWritten.Object())
  {
    pWritten = new TVoidRestorableState();
  }

  // Each state is laid out as class name, byte count, bytes. The count lets a reader step over the
  // data of a class it cannot create.
  File.Write(gTypeName<TRestorableState>(pWritten.Object()), TString::kUtf8);

  TArray<char> Bytes;
  pWritten->SaveToMemory(Bytes, false);

  File.Write<int>(Bytes.Size());

  if (Bytes.Size() > 0)
  {
    size_t BytesWritten = (size_t)Bytes.Size();
    if (!File.WriteBytes(Bytes.FirstRead(), &BytesWritten) ||
        BytesWritten != (size_t)Bytes.Size())
    {
      SThrowShortWrite();
    }
  }
}

TPtr<TRestorableState> TActionRecord::SReadState(TFile& File)
{
  TString ClassName;
  File.Read(ClassName, TString::kUtf8);

  TPtr<TRestorableState> pState(TRestorableState::SCreateInstance(ClassName));

  // The bytes are read even when no state could be created: the next state starts right behind
  // them.
  const int Count = SReadByteCount(File);

  TArray<char> Bytes(Count);
  if (Count > 0)
  {
    size_t BytesRead = (size_t)Count;
    if (!File.ReadBytes(Bytes.FirstWrite(), &BytesRead) || BytesRead != (size_t)Count)
    {
      SThrowUnexpectedEndOfFile();
    }
  }

  if (!pState.Object())
  {
    // Void states stand in for states that could not be built and are not
    // registered; anything else is a class this build does not know. Either
    // way the record's other state can still be replayed.
    if (ClassName != SVoidStateClassName())
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine(kLogCategory,
          "Skipping an undo state of the unknown type '%s'.",
          ClassName.CString(TString::kUtf8));
      }
    }
    return TPtr<TRestorableState>(new TVoidRestorableState());
  }

  pState->LoadFromMemory(Bytes);
  return pState;
}

// ------------------------------------------------------------------------
// TManeuver

TManeuver::TManeuver()
{
}

TManeuver::~TManeuver()
{
}

void TManeuver::AddActionRecord(TActionRecord* pRecord)
{
  mActionRecords.Append(TPtr<TActionRecord>(pRecord));
}

bool TManeuver::IsEmpty() const
{
  return mActionRecords.IsEmpty();
}

bool TManeuver::HasName() const
{
  return mName.IsNotEmpty();
}

const TString& TManeuver::Name() const
{
  return mName;
}

void TManeuver::SetName(const TString& Name)
{
  mName = Name;
}

// Runs backwards because a later record may build on an earlier one. If record 0 inserted a list
// element and record 1 changed it, the change has to be taken back before the element is removed.
void TManeuver::Undo(TDocumentRoot* pRoot)
{
  for (int i = mActionRecords.Size() - 1; i >= 0; --i)
  {
    // Held: a restore may drop the last other reference to the record.
    const TPtr<TActionRecord> pRecord(mActionRecords[i]);
    pRecord->Undo(pRoot);
  }
}

void TManeuver::Redo(TDocumentRoot* pRoot)
{
  for (int i = 0; i < mActionRecords.Size(); ++i)
  {
    const TPtr<TActionRecord> pRecord(mActionRecords[i]);
    pRecord->Redo(pRoot);
  }
}

// The name is not written; the chain keeps it in TManeuverFileInfo, so a maneuver read back has an
// empty one.
void TManeuver::Write(TFile& File)
{
  File.Write<int>(mActionRecords.Size());

  for (int i = 0; i < mActionRecords.Size(); ++i)
  {
    mActionRecords[i]->Write(File);
  }
}

void TManeuver::Read(TFile& File)
{
  int Count = 0;
  File.Read<int>(Count);

  if (Count < 0)
  {
    SThrowUnexpectedEndOfFile();
  }

  mActionRecords.Empty();

  for (int i = 0; i < Count; ++i)
  {
    const TPtr<TActionRecord> pRecord(new TActionRecord());
    mActionRecords.Append(pRecord);
    pRecord->Read(File);
  }
}

// ------------------------------------------------------------------------
// TFileBasedChain

TFileBasedChain::TFileBasedChain()
  : mFile(TString(), TByteOrder::kLittleEndian),
    mFileErrorShown(false)
{
}

TFileBasedChain::~TFileBasedChain()
{
  mFile.Close();

  if (!mTempDirectory.IsEmpty())
  {
    mTempDirectory.Unlink();
  }
}

// Shows its message once per chain; later failures stay silent and callers notice them through
// mFile.IsOpen().
void TFileBasedChain::ShowFileError()
{
  if (!mFileErrorShown)
  {
    mFileErrorShown = true;
    TSystem::ShowMessage(TStringTranslation::Translate(TString(
      "Failed to create or access the system's temporary directory! Undo/Redo is disabled.")),
      TSystem::kError);
  }
}

// Failure is reported by message only, so callers test mFile.IsOpen() afterwards. The folder and
// file name, once chosen, are kept; after Clear the same name is opened again.
void TFileBasedChain::OpenFile()
{
  if (mTempDirectory.IsEmpty())
  {
    // A folder of our own inside the private per-process temporary folder;
    // never the shared system folder, and never a folder someone else made.
    const TDirectory TempDir = gTempDir();

    TDirectory Folder;
    if (TempDir.Exists())
    {
      Folder = gGenerateTempFilePath(TempDir);
    }

    if (Folder.IsEmpty() || !Folder.Exists())
    {
      ShowFileError();
      return;
    }

    mFile.SetFileName(gGenerateTempFileName(Folder, TString(".tmp")));
    mTempDirectory = Folder;

    if (!mTempDirectory.Create(true))
    {
      ShowFileError();
    }
  }

  if (mFile.IsOpen())
  {
    return;
  }

  if (!SClaimFile(mFile.FileName()) || !mFile.Open(TFile::kReadWrite))
  {
    ShowFileError();
  }
}

// Returns the number of bytes written, or 0 on failure, and overwrites whatever lies at Position.
// A TReadableException ends here as a message to the user, so callers need only look at the size.
int64_t TFileBasedChain::WriteManeuverAt(TManeuver* pManeuver, uint64_t Position)
{
  try
  {
    if (!mFile.SetPosition((size_t)Position))
    {
      return 0;
    }

    const TFileStamp Stamp(&mFile);
    pManeuver->Write(mFile);

    // A full device often shows only when the buffered bytes go out: a
    // maneuver that is not on disk must not count as stored.
    try
    {
      mFile.Flush();
    }
    catch (const TReadableException&)
    {
      // Thrown from the inner handler, this reaches the outer catch below, which shows the message
      // and returns 0.
      SThrowShortWrite();
    }

    return (int64_t)Stamp.DiffInBytes();
  }
  catch (const TReadableException& Exception)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("There was an error while writing an undo action to disk! (%s)"),
      Exception.Message()), TSystem::kError);
    return 0;
  }
}

bool TFileBasedChain::AppendManeuver(TManeuver* pManeuver)
{
  if (!pManeuver)
  {
    return false;
  }

  OpenFile();
  if (!mFile.IsOpen())
  {
    return false;
  }

  uint64_t Position = 0;
  if (mManeuverFileInfos.Size() > 0)
  {
    const TManeuverFileInfo& Last = mManeuverFileInfos.Last();
    // The new maneuver goes right behind the last listed one, not at the end of the file: after
    // position 300 with 120 bytes it starts at 420, over the bytes of any removed redo steps.
    Position = Last.mFilePosition + (uint64_t)Last.mSizeInBytes;
  }

  const int64_t Size = WriteManeuverAt(pManeuver, Position);
  if (Size <= 0)
  {
    return false;
  }

  mManeuverFileInfos.Append(TManeuverFileInfo(Position, Size, pManeuver->Name()));
  return true;
}

bool TFileBasedChain::ReplaceLastManeuver(TManeuver* pManeuver)
{
  if (!pManeuver)
  {
    return false;
  }

  if (mManeuverFileInfos.IsEmpty())
  {
    // The chain was cleared (a document was loaded) while the maneuver was
    // being continued: its records belong to the old document.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory,
        "No stored maneuver to continue: '%s' is not stored.",
        pManeuver->Name().CString(TString::kUtf8));
    }
    return false;
  }

  OpenFile();
  if (!mFile.IsOpen())
  {
    return false;
  }

  TManeuverFileInfo& Last = mManeuverFileInfos.Last();

  // Rewriting in place works because this is the last entry: a longer maneuver cannot run into a
  // following one.
  const int64_t Size = WriteManeuverAt(pManeuver, Last.mFilePosition);
  if (Size <= 0)
  {
    return false;
  }

  // ReadManeuver compares this size with what it reads and rejects a maneuver when they differ.
  Last.mSizeInBytes = Size;
  Last.mName = pManeuver->Name();
  return true;
}

// Only list entries go; their bytes stay in the file until later maneuvers overwrite them. With 5
// entries, index 2 leaves 0 to 2, and -1 empties the list.
void TFileBasedChain::RemoveManeuversAfter(int Index)
{
  while (Index < mManeuverFileInfos.Size() - 1)
  {
    mManeuverFileInfos.DeleteLast();
  }
}

TPtr<TManeuver> TFileBasedChain::ReadManeuver(int Index)
{
  if (Index < 0 || Index >= mManeuverFileInfos.Size())
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory,
        "Undo step %d does not exist (%d stored): nothing replayed.",
        Index, mManeuverFileInfos.Size());
    }
    return TPtr<TManeuver>();
  }

  try
  {
    OpenFile();
    if (!mFile.IsOpen())
    {
      return TPtr<TManeuver>();
    }

    const TManeuverFileInfo Info = mManeuverFileInfos[Index];

    if (!mFile.SetPosition((size_t)Info.mFilePosition))
    {
      return TPtr<TManeuver>();
    }

    const TFileStamp Stamp(&mFile);

    const TPtr<TManeuver> pManeuver(new TManeuver());
    pManeuver->Read(mFile);

    // Reading has to consume exactly the bytes that were written; otherwise the content does not
    // match the list and nothing is replayed.
    if ((int64_t)Stamp.DiffInBytes() != Info.mSizeInBytes)
    {
      return TPtr<TManeuver>();
    }

    return pManeuver;
  }
  catch (const TReadableException& Exception)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("There was an error while reading an undo action from disk. Undo/redo failed! (%s)"),
      Exception.Message()), TSystem::kError);
    return TPtr<TManeuver>();
  }
}

void TFileBasedChain::Clear()
{
  mManeuverFileInfos.Empty();

  if (mFile.IsOpen())
  {
    mFile.Close();
  }

  // The name is empty as long as OpenFile has not chosen one; it is kept here, so the next
  // OpenFile makes the file anew.
  if (mFile.FileName().IsNotEmpty() && mFile.Exists())
  {
    mFile.Unlink();
  }
}

// ------------------------------------------------------------------------
// TUndoChain

TUndoChain::TUndoChain(TDocumentRoot* pDocumentRoot)
  : mpDocumentRoot(pDocumentRoot),
    mpFileBasedChain(new TFileBasedChain()),
    mCurrentIndex(-1)
{
}

TUndoChain::~TUndoChain()
{
}

bool TUndoChain::CanUndo() const
{
  return mCurrentIndex >= 0;
}

// The next maneuver to redo is the one behind mCurrentIndex: with 3 stored and index 0, 1 is below
// 3 and redo is possible; at index 2 it is not.
bool TUndoChain::CanRedo() const
{
  return mCurrentIndex + 1 < mpFileBasedChain->NumberOfManeuvers();
}

TString TUndoChain::UndoManeuverName() const
{
  if (!CanUndo() || mCurrentIndex >= mpFileBasedChain->NumberOfManeuvers())
  {
    return TString();
  }
  return mpFileBasedChain->ManeuverFileInfo(mCurrentIndex).mName;
}

TString TUndoChain::RedoManeuverName() const
{
  if (!CanRedo() || mCurrentIndex + 1 < 0)
  {
    return TString();
  }
  return mpFileBasedChain->ManeuverFileInfo(mCurrentIndex + 1).mName;
}

// A new maneuver ends the redo branch. With 5 stored and index 2, entries 3 and 4 are dropped, the
// new one becomes entry 3 and the index follows to 3.
void TUndoChain::AddManeuver(TManeuver* pManeuver)
{
  if (mCurrentIndex < mpFileBasedChain->NumberOfManeuvers() - 1)
  {
    mpFileBasedChain->RemoveManeuversAfter(mCurrentIndex);
  }

  if (mpFileBasedChain->AppendManeuver(pManeuver))
  {
    ++mCurrentIndex;
  }
}

// mCurrentIndex stays, since the last entry is replaced and none is added. If everything was
// undone, index -1 empties the list here and the file-based chain stores nothing.
void TUndoChain::ReplaceLastManeuver(TManeuver* pManeuver)
{
  if (mCurrentIndex < mpFileBasedChain->NumberOfManeuvers() - 1)
  {
    mpFileBasedChain->RemoveManeuversAfter(mCurrentIndex);
  }

  mpFileBasedChain->ReplaceLastManeuver(pManeuver);
}

void TUndoChain::Undo()
{
  if (mCurrentIndex < 0)
  {
    return;
  }

  TDocumentRoot* pRoot = mpDocumentRoot.Object();

  const TDocumentRoot::TUndoRedoScope UndoRedoScope(pRoot);

  const int Index = mCurrentIndex;
  // Moved before the restore, so that code asking CanUndo or CanRedo while the document changes
  // gets the answer for the state being reached.
  mCurrentIndex = Index - 1;

  const TPtr<TManeuver> pManeuver = mpFileBasedChain->ReadManeuver(Index);
  if (!pManeuver.Object())
  {
    // Nothing was restored, so the step counts as not undone and can be tried again.
    mCurrentIndex = Index;
    return;
  }

  pManeuver->Undo(pRoot);
}

void TUndoChain::Redo()
{
  if (!CanRedo())
  {
    return;
  }

  TDocumentRoot* pRoot = mpDocumentRoot.Object();

  const TDocumentRoot::TUndoRedoScope UndoRedoScope(pRoot);

  const int Index = mCurrentIndex;
  // Mirrors Undo: the index takes in the step first, then the step's after states are restored in
  // order, and a failed read puts the index back.
  mCurrentIndex = Index + 1;

  const TPtr<TManeuver> pManeuver = mpFileBasedChain->ReadManeuver(Index + 1);
  if (!pManeuver.Object())
  {
    mCurrentIndex = Index;
    return;
  }

  pManeuver->Redo(pRoot);
}

void TUndoChain::Clear()
{
  // List and index are reset together; an old index over an empty list would let CanUndo report a
  // step that is gone.
  mpFileBasedChain->Clear();
  mCurrentIndex = -1;
}
