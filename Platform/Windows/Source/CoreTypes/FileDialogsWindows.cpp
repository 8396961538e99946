// The system's common open and save dialogs, used while the toolkit's
// chooser is not installed.

#include "Framework/CoreTypes/Source/FileDialogs.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/CoreTypes/FileDialogsWindows.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <cstring>
#include <vector>

#include <windows.h>
#include <commdlg.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  // Counted in wide characters with the closing zero, so the dialog can answer with at most 1023
  // characters.
  const int kFileNameBufferSize = 1024;
  const int kPumpAfterDialogMs = 250;

  // Windows reads the filter list in pairs, a shown text and a pattern. The same text serves as
  // both: "*.wav" is stored as "*.wav\0*.wav\0". Appending Chars() stops at its zero, so each zero
  // has to be pushed separately.
  void SAppendEntry(std::u16string& Filter, const TString& Text)
  {
    for (int Copy = 0; Copy < 2; ++Copy)
    {
      Filter += Text.Chars();
      Filter.push_back(u'\0');
    }
  }

  // The extension of a "*.ext" pattern: ".ext".
  TString SExtensionOf(const TString& Pattern)
  {
    // Only the first star goes, so "*.wav" gives ".wav".
    TString Extension(Pattern);
    Extension.RemoveFirst("*");
    return Extension;
  }

  // The record holds bare pointers into the other members. They must stay alive and unchanged
  // until the dialog has returned, and a copied TDialogRecord would still point into its source.
  struct TDialogRecord
  {
    OPENFILENAMEW mRecord;
    std::vector<wchar_t> mFileName;
    std::u16string mFilter;
    std::wstring mTitle;
    std::wstring mInitialDir;
  };

  // Texts are stored in Dialog first and their pointers taken afterwards; assigning a text later
  // could move its buffer away from the record.
  void SFillRecord(TDialogRecord& Dialog, const std::u16string& Filter,
    const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title,
    DWORD Flags)
  {
    Dialog.mFilter = Filter;
    Dialog.mFileName.assign(kFileNameBufferSize, 0);
    // A longer name is cut to 1023 characters, which leaves the last zero of the buffer as the end
    // mark.
    const int Length = InitialFileName.Size() < kFileNameBufferSize - 1 ?
      InitialFileName.Size() : kFileNameBufferSize - 1;
    std::memcpy(Dialog.mFileName.data(), InitialFileName.Chars(), Length * sizeof(wchar_t));
    Dialog.mTitle = (const wchar_t*)Title.Chars();
    Dialog.mInitialDir = (const wchar_t*)gWin32PathName(InitialDirectory.Path()).Chars();

    OPENFILENAMEW& rRecord = Dialog.mRecord;
    // Fields not set below must be zero, which tells the system that there is no hook, template or
    // custom filter.
    std::memset(&rRecord, 0, sizeof(rRecord));
    rRecord.lStructSize = sizeof(rRecord);
    rRecord.hwndOwner = gDialogOwnerWindow();
    rRecord.lpstrFilter = (const wchar_t*)Dialog.mFilter.c_str();
    // Counts from 1, so the first entry is preselected: in the open dialog with several patterns,
    // the joined one.
    rRecord.nFilterIndex = 1;
    rRecord.lpstrFile = Dialog.mFileName.data();
    rRecord.nMaxFile = kFileNameBufferSize;
    // A null title makes the system show its own default caption.
    rRecord.lpstrTitle = Title.IsEmpty() ? nullptr : Dialog.mTitle.c_str();
    rRecord.lpstrInitialDir = InitialDirectory.IsEmpty() ? nullptr : Dialog.mInitialDir.c_str();
    rRecord.Flags = Flags;
  }
}

// -------------------------------------------------------------------------------------------------

std::u16string gFileDialogFilter(const TList<TString>& Patterns)
{
  std::u16string Filter;
  // A single pattern needs no joined entry, as it would only appear twice. "*.wav" and "*.aif" are
  // joined as "*.wav; *.aif".
  if (Patterns.Size() > 1)
  {
    TString Joined;
    for (int i = 0; i < Patterns.Size(); ++i)
    {
      Joined += (i > 0) ? TString("; ") + Patterns[i] : Patterns[i];
    }
    SAppendEntry(Filter, Joined);
  }
  for (int i = 0; i < Patterns.Size(); ++i)
  {
    SAppendEntry(Filter, Patterns[i]);
  }
  SAppendEntry(Filter, "*.*");
  // Together with the zero that closes the last entry this makes the double zero that ends the
  // list.
  Filter.push_back(u'\0');
  return Filter;
}

// No joined entry here, so filter index i + 1 belongs to Patterns[i] and the index after the last
// pattern to "*.*". gSaveDialogPathWithExtension counts on this order.
std::u16string gFileDialogAllFilesFilter(const TList<TString>& Patterns)
{
  std::u16string Filter;
  for (int i = 0; i < Patterns.Size(); ++i)
  {
    SAppendEntry(Filter, Patterns[i]);
  }
  SAppendEntry(Filter, "*.*");
  Filter.push_back(u'\0');
  return Filter;
}

TString gSaveDialogPathWithExtension(const TString& Path, const TList<TString>& Patterns,
  int FilterIndex)
{
  // "*.*" is chosen, for example index 3 with two patterns. Any known extension is then accepted,
  // and a name without one gets the first pattern's.
  if (FilterIndex == Patterns.Size() + 1)
  {
    for (int i = 0; i < Patterns.Size(); ++i)
    {
      if (Path.EndsWithIgnoreCase(SExtensionOf(Patterns[i])))
      {
        return Path;
      }
    }
    return Patterns.IsEmpty() ? Path : Path + SExtensionOf(Patterns[0]);
  }

  if (FilterIndex >= 1 && FilterIndex <= Patterns.Size())
  {
    const TString Extension = SExtensionOf(Patterns[FilterIndex - 1]);
    // The extension is added, not exchanged: "Song.txt" under "*.wav" becomes "Song.txt.wav",
    // while "Song.WAV" stays.
    return Path.EndsWithIgnoreCase(Extension) ? Path : Path + Extension;
  }
  return Path;
}

// -------------------------------------------------------------------------------------------------

TString gPlatformBrowseForFilenameToReadDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title)
{
  TDialogRecord Dialog;
  SFillRecord(Dialog, gFileDialogFilter(FileExtensions), InitialDirectory, InitialFileName,
    Title, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);

  // Zero means cancelled as well as failed; the caller gets an empty text for both.
  if (!::GetOpenFileNameW(&Dialog.mRecord))
  {
    return TString();
  }
  gProcessPendingMessages(kPumpAfterDialogMs);
  return gStringFromWide(Dialog.mFileName.data());
}

TString gPlatformBrowseForFilenameToWriteDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title)
{
  TDialogRecord Dialog;
  // OFN_OVERWRITEPROMPT is not among the flags: the dialog would ask about the name as typed,
  // before the extension is added.
  SFillRecord(Dialog, gFileDialogAllFilesFilter(FileExtensions), InitialDirectory,
    gCreateValidFileName(InitialFileName, false), Title, OFN_PATHMUSTEXIST);

  if (!::GetSaveFileNameW(&Dialog.mRecord))
  {
    return TString();
  }

  const TString Path = gSaveDialogPathWithExtension(gStringFromWide(Dialog.mFileName.data()),
    FileExtensions, (int)Dialog.mRecord.nFilterIndex);

  // Tests the final name: for a typed "Song" it is "Song.wav" that may be overwritten.
  if (ufexists(Path))
  {
    const TString Caption = TStringTranslation::Translate("Overwrite Existing File?");
    const TString Text = TStringTranslation::Translate(
      "The file already exists.\nWould you like to overwrite it?");
    const int Answer = ::MessageBoxW((HWND)TSystem::ApplicationHandle(),
      (const wchar_t*)Text.Chars(), (const wchar_t*)Caption.Chars(),
      MB_ICONQUESTION | MB_YESNOCANCEL);
    gProcessPendingMessages(kPumpAfterDialogMs);
    // No and Cancel both give an empty text, the same answer as a cancelled dialog.
    return (Answer == IDYES) ? Path : TString();
  }

  gProcessPendingMessages(kPumpAfterDialogMs);
  return Path;
}
