#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"

#include <cstdint>

class TDocumentRoot;
class TUndoChain;

// A snapshot of one value, list or byte bag of a document, taken before or
// after a change. States find their target again by paths from the document
// root, never by pointers, so a state that was written to the undo file and
// read back restores the same thing. Being document nodes, states are stored
// as XML.
class TRestorableState : public TDocumentNode
{
public:
  // Makes a new, default-constructed state that belongs to no chain.
  typedef TRestorableState* (*TCreateFunc)();

  // Chain may be null (states made by the registry).
  explicit TRestorableState(TUndoChain* pUndoChain);
  ~TRestorableState() override;

  // Puts the captured content back into the document below Root.
  virtual void Restore(TDocumentRoot* pRoot) = 0;

  // The chain the state was made for; null when none or when it died.
  TUndoChain* UndoChain() const;

  // The process-wide registry of state classes, keyed by class name.
  // Creating it replaces an old one.
  static void SCreateRegistry();
  static void SDestroyRegistry();

  // A name that is already registered keeps its first create function.
  static void SRegisterClass(const TString& ClassName, TCreateFunc pCreateFunc);
  // Null for a name that is not registered (or when there is no registry).
  static TRestorableState* SCreateInstance(const TString& ClassName);

private:
  TWeakPtr<TUndoChain> mpUndoChain;
};

// Stands in for a state that could not be built (out of memory) or whose
// class is unknown when read back; restoring it does nothing.
class TVoidRestorableState : public TRestorableState
{
public:
  explicit TVoidRestorableState(TUndoChain* pUndoChain = nullptr);

  void Restore(TDocumentRoot* pRoot) override;
};

// One change: the state before it and the state after it.
class TActionRecord : public TReferenceCountable
{
public:
  TActionRecord();
  ~TActionRecord() override;

  void SetStateBefore(TRestorableState* pState);
  void SetStateAfter(TRestorableState* pState);

  TRestorableState* StateBefore() const;
  TRestorableState* StateAfter() const;

  // Both states are set.
  bool IsComplete() const;

  // Restores the before (Undo) or the after (Redo) state.
  void Undo(TDocumentRoot* pRoot);
  void Redo(TDocumentRoot* pRoot);

  // For each state, before then after: the class name (length-prefixed
  // UTF-8), the byte count of its XML, the XML bytes. Short transfers throw
  // TReadableException. A state of a class that is not registered reads
  // back as a TVoidRestorableState.
  void Write(TFile& File);
  void Read(TFile& File);

private:
  static void SWriteState(TFile& File, TRestorableState* pState);
  static TPtr<TRestorableState> SReadState(TFile& File);

  TPtr<TRestorableState> mpStateBefore;
  TPtr<TRestorableState> mpStateAfter;
};

// One user action: the records of its changes, in the order in which they
// were committed, and the name shown for undo and redo.
class TManeuver : public TReferenceCountable
{
public:
  TManeuver();
  ~TManeuver() override;

  // Appends at the end.
  void AddActionRecord(TActionRecord* pRecord);
  const TList<TPtr<TActionRecord> >& ActionRecords() const { return mActionRecords; }

  bool IsEmpty() const;

  bool HasName() const;
  const TString& Name() const;
  void SetName(const TString& Name);

  // Undo goes from the last record to the first, Redo from the first to
  // the last.
  void Undo(TDocumentRoot* pRoot);
  void Redo(TDocumentRoot* pRoot);

  // The record count, then every record. The name is not written.
  void Write(TFile& File);
  void Read(TFile& File);

private:
  TList<TPtr<TActionRecord> > mActionRecords;
  TString mName;
};

// Stores maneuvers one after another in a temporary file of its own and
// keeps only their positions, sizes and names in memory.
class TFileBasedChain : public TReferenceCountable
{
public:
  class TManeuverFileInfo
  {
  public:
    TManeuverFileInfo() : mFilePosition(0), mSizeInBytes(0) { }
    TManeuverFileInfo(uint64_t FilePosition, int64_t SizeInBytes, const TString& Name)
      : mFilePosition(FilePosition), mSizeInBytes(SizeInBytes), mName(Name) { }

    uint64_t mFilePosition;
    int64_t mSizeInBytes;
    TString mName;
  };

  TFileBasedChain();
  // Closes the file and deletes the chain's folder with everything in it.
  ~TFileBasedChain() override;

  TFileBasedChain(const TFileBasedChain&) = delete;
  TFileBasedChain& operator=(const TFileBasedChain&) = delete;

  // Makes sure that the folder and the file exist and the file is open;
  // tells the user once per chain when that is impossible.
  void OpenFile();

  // False when nothing was stored (no file, a short write, nothing written).
  bool AppendManeuver(TManeuver* pManeuver);
  // Rewrites the last entry in place. Without entries (the chain was cleared
  // meanwhile) nothing is stored: the maneuver belongs to the old document.
  bool ReplaceLastManeuver(TManeuver* pManeuver);
  // Drops every entry after Index; the file is not shortened.
  void RemoveManeuversAfter(int Index);
  // Null when the maneuver cannot be read back.
  TPtr<TManeuver> ReadManeuver(int Index);

  // Drops all entries, closes and deletes the file; the folder stays.
  void Clear();

  int NumberOfManeuvers() const { return mManeuverFileInfos.Size(); }
  const TManeuverFileInfo& ManeuverFileInfo(int Index) const { return mManeuverFileInfos[Index]; }

  // Empty until the file was first needed.
  const TDirectory& TempDirectory() const { return mTempDirectory; }
  TString FileName() const { return mFile.FileName(); }

private:
  // Writes the maneuver at Position; 0 bytes when that failed (reported).
  int64_t WriteManeuverAt(TManeuver* pManeuver, uint64_t Position);
  void ShowFileError();
  // Creates the file exclusively, or accepts it when it is a plain file of
  // ours (as gGenerateTempFileName leaves it); never follows a link.
  static bool SClaimFile(const TString& FileName);

  TList<TManeuverFileInfo> mManeuverFileInfos;
  TFile mFile;
  bool mFileErrorShown;
  TDirectory mTempDirectory;
};

// The undo history of one document root. Entries 0 to the current index are
// done maneuvers, the entries after it were undone and can be redone.
class TUndoChain : public TReferenceCountable, public TWeakReferenceable
{
public:
  explicit TUndoChain(TDocumentRoot* pDocumentRoot);
  ~TUndoChain() override;

  TUndoChain(const TUndoChain&) = delete;
  TUndoChain& operator=(const TUndoChain&) = delete;

  bool CanUndo() const;
  bool CanRedo() const;

  // Callers test CanUndo / CanRedo first.
  TString UndoManeuverName() const;
  TString RedoManeuverName() const;

  // Drops the undone maneuvers, then stores the new one.
  void AddManeuver(TManeuver* pManeuver);
  // Drops the undone maneuvers, then rewrites the last stored one.
  void ReplaceLastManeuver(TManeuver* pManeuver);

  // Replay one maneuver; nothing is recorded meanwhile. An exception of a
  // state's Restore goes on to the caller.
  void Undo();
  void Redo();

  // Forgets everything (after a document was loaded).
  void Clear();

  int CurrentIndex() const { return mCurrentIndex; }
  TFileBasedChain* FileBasedChain() const { return mpFileBasedChain; }

private:
  TWeakPtr<TDocumentRoot> mpDocumentRoot;
  TPtr<TFileBasedChain> mpFileBasedChain;
  int mCurrentIndex;
};
