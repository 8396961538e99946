// The exchange of the toolkit's clipboards with the Windows clipboard: text
// as Unicode text, the audio clipboard's wave file as CF_WAVE. Written when
// the instance is deactivated, read when it is activated again.

#include "Framework/Application/Source/Clipboard.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/Application/ClipboardWindows.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

// -------------------------------------------------------------------------------------------------

namespace
{
  const char* kLogCategory = "Clipboard";

  TClipboardGlobals* SGlobals()
  {
    return TSingleton<TClipboardGlobals>::SInstance();
  }

  // The clipboard's sequence number after our last exchange. The globals'
  // spare format field holds it (-1 before the first exchange).
  void SSetLastSequenceNumber(DWORD Number)
  {
    // Without the globals the number is dropped, and SIsLastSequenceNumber() then answers false,
    // so an import is not held back.
    if (TClipboardGlobals* pGlobals = SGlobals())
    {
      pGlobals->mUnusedFormatId = (int)Number;
    }
  }

  bool SIsLastSequenceNumber(DWORD Number)
  {
    TClipboardGlobals* pGlobals = SGlobals();
    // Both sides go through the same cast to int, so numbers above INT_MAX still compare correctly
    // although they are stored as negative values.
    return pGlobals != nullptr && pGlobals->mUnusedFormatId == (int)Number;
  }

  // The application's window, or the splash window while there is none yet. The result can be
  // null, which both exchange methods treat as a failure.
  HWND SOwnerWindow()
  {
    if (void* pHandle = TSystem::ApplicationHandle())
    {
      return (HWND)pHandle;
    }
    return (HWND)TSystem::StartupSplashHandle();
  }

  // Takes finished text such as an exception's message. It goes through the call without variable
  // arguments, so a percent sign in it is not read as a format.
  void SLog(const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(kLogCategory, pText);
    }
  }

  // pWhat is the format string and pFormat the clipboard format's name that fills its %s, so every
  // text passed here needs exactly one %s.
  void SLogFailure(const char* pWhat, const char* pFormat)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory, pWhat, pFormat);
    }
  }

  const char kAllocationFailed[] =
    "FAILED to allocate memory for the the system clipboard (Format: %s)!";
  const char kUpdateFailed[] = "FAILED to update the system clipboard (Format: %s)!";
  const char kCopyFailed[] = "FAILED to copy from the system clipboard (Format: %s)!";

  // Hands Bytes to the open clipboard; the block is the system's once set.
  void SSetClipboardBlock(UINT Format, const void* pBytes, size_t Size, const char* pFormatName)
  {
    // SetClipboardData() needs a movable block. Both callers pass a size above zero; an empty
    // movable block could not be locked and would be logged as a failed allocation.
    const HGLOBAL Block = ::GlobalAlloc(GMEM_MOVEABLE, Size);
    void* pTarget = Block ? ::GlobalLock(Block) : nullptr;
    if (pTarget == nullptr)
    {
      if (Block)
      {
        ::GlobalFree(Block);
      }
      SLogFailure(kAllocationFailed, pFormatName);
      return;
    }
    std::memcpy(pTarget, pBytes, Size);
    ::GlobalUnlock(Block);

    // The old content is emptied only now that the new block is filled, so a failed allocation
    // leaves it in place. Ownership passes to the system only when SetClipboardData() succeeds; on
    // failure the block must be freed here.
    if (!::EmptyClipboard() || ::SetClipboardData(Format, Block) == nullptr)
    {
      ::GlobalFree(Block);
      SLogFailure(kUpdateFailed, pFormatName);
    }
  }

  // A wave the toolkit's arrays and a 32-bit process can hold.
  const uint64_t kMaxWaveBytes = INT_MAX;

  uint64_t SFileSystemFileSize(const TString& Path)
  {
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!::GetFileAttributesExW(gWin32WidePath(Path).c_str(), GetFileExInfoStandard, &Data) ||
        (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
      return 0;
    }
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. A high part of 1
    // and a low part of 0 give 4294967296 bytes.
    return ((uint64_t)Data.nFileSizeHigh << 32) | Data.nFileSizeLow;
  }

  size_t SFileSystemWrite(TFile& File, const void* pBytes, size_t Size)
  {
    // WriteBytes() takes the wanted count through the pointer and leaves the written count there;
    // the importer compares that with the block's size to detect a cut file.
    size_t Written = Size;
    if (!File.WriteBytes(static_cast<const char*>(pBytes), &Written))
    {
      return 0;
    }
    return Written;
  }

  // Each member is checked on its own, so one call can be replaced while the other keeps using the
  // file system.
  TClipboardWaveFileCalls sWaveFileCalls = { nullptr, nullptr };

  uint64_t SWaveFileSize(const TString& Path)
  {
    return sWaveFileCalls.mpFileSize ? sWaveFileCalls.mpFileSize(Path) :
      SFileSystemFileSize(Path);
  }

  size_t SWriteWave(TFile& File, const void* pBytes, size_t Size)
  {
    return sWaveFileCalls.mpWrite ? sWaveFileCalls.mpWrite(File, pBytes, Size) :
      SFileSystemWrite(File, pBytes, Size);
  }

  // Closes the clipboard (and unlocks the block) however the import ends.
  class TOpenClipboard
  {
  public:
    // Does not open anything: create it only after OpenClipboard() has succeeded, or the
    // destructor closes a clipboard that was not opened here.
    TOpenClipboard() : mBlock(nullptr) { }
    ~TOpenClipboard()
    {
      if (mBlock)
      {
        ::GlobalUnlock(mBlock);
      }
      ::CloseClipboard();
    }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;

    // Set only after a successful GlobalLock(), because the destructor unlocks whatever is stored
    // here before it closes the clipboard.
    HGLOBAL mBlock;
  };
}

// -------------------------------------------------------------------------------------------------

void gSetClipboardWaveFileCalls(const TClipboardWaveFileCalls& Calls)
{
  sWaveFileCalls = Calls;
}

UINT gClipboardFormat(int Kind)
{
  return (Kind == TClipboard::kPrivateClipboard) ? CF_WAVE : CF_UNICODETEXT;
}

void TClipboard::CopyToPlatformClipboard(int Format)
{
  const HWND Owner = SOwnerWindow();
  if (Owner == nullptr || !::OpenClipboard(Owner))
  {
    SLog("FAILED to open the system clipboard (Unknown reason)!");
    return;
  }

  // Exceptions are caught between opening and closing, so a readable one still reaches
  // CloseClipboard() below.
  try
  {
    if (mKind == kPrivateClipboard)
    {
      TString Path;
      // The private clipboard's buffer holds the path of a wave file, not the audio itself, so the
      // file's content has to be read for the exchange.
      Path.SetFromCStringArray(mBuffers[Format], TString::kFileSystemEncoding);

      TFile File(Path, TByteOrder::kLittleEndian);
      if (Path.IsNotEmpty() && File.Open(TFile::kRead))
      {
        const uint64_t FileSize = SWaveFileSize(Path);
        if (FileSize > kMaxWaveBytes)
        {
          // Nothing of it is read: it could not be held.
          SLogFailure(kAllocationFailed, "Audio");
        }
        else if (FileSize > 0)
        {
          // Lossless, also in the int cast below, because the size was checked against INT_MAX.
          const size_t Size = (size_t)FileSize;
          TArray<char> Bytes((int)Size);
          size_t Read = Size;
          // A short read hands over nothing, and the system clipboard keeps what it had.
          if (File.ReadBytes(Bytes.FirstWrite(), &Read) && Read == Size)
          {
            SSetClipboardBlock(CF_WAVE, Bytes.FirstRead(), Size, "Audio");
          }
        }
        File.Close();
      }
    }
    else
    {
      TString Text;
      Text.SetFromCStringArray(mBuffers[Format], TString::kUtf8);
      // The terminating zero is part of the block: "ab" takes (2 + 1) * 2 = 6 bytes.
      SSetClipboardBlock(CF_UNICODETEXT, Text.Chars(),
        ((size_t)Text.Size() + 1) * sizeof(char16_t), "Text");
    }
  }
  catch (const TReadableException& Exception)
  {
    SLog(Exception.what());
  }

  ::CloseClipboard();
  // Taken after our own change, so that the next import sees the same number and does not read
  // back what was just exported.
  SSetLastSequenceNumber(::GetClipboardSequenceNumber());
}

bool TClipboard::CopyFromPlatformClipboard(int Format)
{
  const HWND Owner = SOwnerWindow();
  // Taken before the clipboard is opened. If another program changes the content in between, the
  // older number is stored and the next import reads again instead of missing the change.
  const DWORD SequenceNumber = ::GetClipboardSequenceNumber();
  if (Owner == nullptr || SIsLastSequenceNumber(SequenceNumber))
  {
    return false;
  }

  // No named XML clipboards are exchanged.
  if (mKind == kNamedClipboard)
  {
    return false;
  }

  const UINT ClipboardFormat = gClipboardFormat(mKind);
  if (!::IsClipboardFormatAvailable(ClipboardFormat))
  {
    return false;
  }

  if (!::OpenClipboard(Owner))
  {
    SLog("FAILED to open the system clipboard (Unknown reason)!");
    return false;
  }

  bool Stored = false;
  try
  {
    // From here on every return closes the clipboard, and on an exception the destructor has run
    // before the handler below logs it.
    TOpenClipboard Clipboard;

    const HANDLE Data = ::GetClipboardData(ClipboardFormat);
    const void* pData = Data ? ::GlobalLock(Data) : nullptr;
    if (pData == nullptr)
    {
      return false;
    }
    Clipboard.mBlock = Data;
    // The block can be larger than what was asked for when it was allocated, which is why the text
    // branch also looks for the terminating zero.
    const size_t Size = ::GlobalSize(Data);

    if (mKind == kPrivateClipboard)
    {
      const TString Path = gGenerateTempFileName(gTempDir(), ".wav");
      TFile File(Path, TByteOrder::kLittleEndian);
      if (Path.IsNotEmpty() && File.Open(TFile::kWrite))
      {
        const size_t Written = SWriteWave(File, pData, Size);
        // Closed before the size check, since Windows does not normally delete a file that is
        // still open.
        File.Close();
        if (Written != Size)
        {
          // A cut wave is no change of the clipboard.
          ufunlink(Path);
          SLogFailure(kCopyFailed, "Audio");
          // The sequence number is not stored on this path, so the next call tries the same
          // content again.
          return false;
        }

        // Only the file made here is ours to delete, whatever the buffer named.
        DeleteOwnTemporaryFile();
        // The previous temporary file is deleted only once the new one is complete, so a failed
        // import leaves the old audio usable.
        mOwnTemporaryFile = Path;
        Path.CreateCStringArray(mBuffers[Format], TString::kFileSystemEncoding);
        mTimeStamp.Start();
        SSetLastSequenceNumber(SequenceNumber);
        Stored = true;
      }
    }
    else
    {
      // The text up to its zero, never past the block.
      const char16_t* pChars = static_cast<const char16_t*>(pData);
      // Rounds down, so an odd trailing byte is ignored: 7 bytes hold 3 whole units.
      const size_t MaxUnits = Size / sizeof(char16_t);
      size_t Units = 0;
      while (Units < MaxUnits && pChars[Units] != 0)
      {
        ++Units;
      }
      const TString Text(pChars, pChars + Units);

      // XML text leaves the buffer and the time stamp alone and the method answers false.
      if (!SIsXmlText(Text))
      {
        Text.CreateCStringArray(mBuffers[Format], TString::kUtf8);
        mTimeStamp.Start();
        SSetLastSequenceNumber(SequenceNumber);
        Stored = true;
      }
    }
  }
  catch (const TReadableException& Exception)
  {
    SLog(Exception.what());
    return false;
  }
  return Stored;
}

// -------------------------------------------------------------------------------------------------

void gClipboardPlatformInit()
{
}

// Creates the file and replaces rPath with its full name. On failure rPath keeps the start it came
// with.
bool gClipboardCreateUniqueFile(std::string& rPath)
{
  // rPath holds the folder and the name's start in the file-system encoding.
  const TString Start(rPath.c_str(), TString::kFileSystemEncoding);
  // Kept across calls so that names already tried are not repeated. A start of "clip" in process
  // 1234 gives "clip1234-1", then "clip1234-2".
  static unsigned sCounter = 0;
  for (int Attempt = 0; Attempt < 1000; ++Attempt)
  {
    const TString Path = Start + TString(std::to_string(::GetCurrentProcessId()).c_str()) +
      "-" + TString(std::to_string(++sCounter).c_str());
    // Creating the file is itself the test for a free name, which leaves no gap between checking
    // and creating.
    if (gCreatePrivateFile(Path))
    {
      rPath = Path.StdCString(TString::kFileSystemEncoding);
      return true;
    }
    // Only a taken name is worth another number; other errors end the search at once.
    if (errno != EEXIST)
    {
      return false;
    }
  }
  return false;
}
