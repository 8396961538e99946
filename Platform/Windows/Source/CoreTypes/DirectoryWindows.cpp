#include "Framework/CoreTypes/Source/Directory.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/CoreTypes/DirectoryWindows.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winioctl.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  const DWORD kSymbolicLinkTag = 0xA000000C;
  const DWORD kMountPointTag = 0xA0000003;
  const size_t kReparseBufferSize = 16 * 1024;
  // tag, data length, reserved
  const size_t kReparseHeaderSize = 8;

  bool SIsDotOrDotDot(const wchar_t* pName)
  {
    return std::wcscmp(pName, L".") == 0 || std::wcscmp(pName, L"..") == 0;
  }

  void SNotify(const TDirectory& Directory)
  {
    TSystem::TriggerDirectoryChangedNotifier(Directory);
  }

  std::wstring SWide(const TString& Path)
  {
    return gWin32WidePath(Path);
  }

  // The entry itself: no trailing backslash, except after a drive ("C:\").
  TString SEntryPath(const TString& Path)
  {
    TString Entry(Path);
    if (Entry.Size() > 3 && Entry.EndsWithChar(u'\\'))
    {
      Entry = Entry.SubString(0, Entry.Size() - 1);
    }
    return Entry;
  }

  // A junction or folder link, never its target. Some file systems keep
  // folder links as file links: those go as files.
  bool SRemoveFolderLink(const TString& Link)
  {
    return ::RemoveDirectoryW(SWide(Link).c_str()) || ::DeleteFileW(SWide(Link).c_str());
  }

  uint16_t SReadWord(const unsigned char* pBytes)
  {
    return (uint16_t)(pBytes[0] | (pBytes[1] << 8));
  }

  uint32_t SReadDword(const unsigned char* pBytes)
  {
    return (uint32_t)pBytes[0] | ((uint32_t)pBytes[1] << 8) | ((uint32_t)pBytes[2] << 16) |
      ((uint32_t)pBytes[3] << 24);
  }

  bool SIsDriveLetter(char16_t Char)
  {
    return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z');
  }

  // "\??\C:" or "\??\C:\..." -> "C:..."
  bool SDriveForm(const TString& Name, TString& Result)
  {
    if (Name.Size() >= 6 && Name.StartsWith(TString(u"\\??\\")) && SIsDriveLetter(Name[4]) &&
        Name[5] == u':' && (Name.Size() == 6 || Name[6] == u'\\'))
    {
      Result = Name.SubString(4);
      return true;
    }
    return false;
  }

  // A reparse point's target, read from the file system.
  TString SReparsePointTarget(const TString& Path)
  {
    const HANDLE Handle = ::CreateFileW(SWide(SEntryPath(Path)).c_str(), 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
    {
      return TString();
    }

    std::vector<unsigned char> Buffer(kReparseBufferSize);
    DWORD Returned = 0;
    const BOOL Read = ::DeviceIoControl(Handle, FSCTL_GET_REPARSE_POINT, nullptr, 0,
      Buffer.data(), (DWORD)Buffer.size(), &Returned, nullptr);
    ::CloseHandle(Handle);

    if (!Read)
    {
      return TString();
    }
    return gReparseTargetFromBuffer(Buffer.data(), Returned);
  }

  void SSetFileProperties(TFileProperties* pProperties, const WIN32_FIND_DATAW& Data)
  {
    SYSTEMTIME UtcTime;
    SYSTEMTIME Local;
    if (::FileTimeToSystemTime(&Data.ftLastWriteTime, &UtcTime) &&
        ::SystemTimeToTzSpecificLocalTime(nullptr, &UtcTime, &Local))
    {
      pProperties->mWriteDate = TDate(Local.wDay, Local.wMonth, Local.wYear);
      pProperties->mWriteTime = TDayTime(Local.wHour, Local.wMinute, Local.wSecond);
    }

    pProperties->mSizeInBytes =
      (int64_t)(((uint64_t)Data.nFileSizeHigh << 32) | Data.nFileSizeLow);

    pProperties->mAttributes = 0;
    if (Data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    {
      pProperties->mAttributes |= TFileProperties::kReadOnly;
    }
    if (Data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
    {
      pProperties->mAttributes |= TFileProperties::kHidden;
    }
    if (Data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM)
    {
      pProperties->mAttributes |= TFileProperties::kSystem;
    }
  }

  bool SPassesFilters(const WIN32_FIND_DATAW& Data, bool IncludeHidden, bool IncludeSystem)
  {
    if (!IncludeHidden && (Data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
    {
      return false;
    }
    if (!IncludeSystem && (Data.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM))
    {
      return false;
    }
    return true;
  }

  // Closes the find handle however the walk ends.
  class TFindHandle
  {
  public:
    explicit TFindHandle(HANDLE Handle) : mHandle(Handle) { }
    ~TFindHandle()
    {
      if (mHandle != INVALID_HANDLE_VALUE)
      {
        ::FindClose(mHandle);
      }
    }
    TFindHandle(const TFindHandle&) = delete;
    TFindHandle& operator=(const TFindHandle&) = delete;

    bool IsValid() const { return mHandle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return mHandle; }

  private:
    HANDLE mHandle;
  };

  HANDLE SFindFirst(const TString& Pattern, bool FoldersOnly, WIN32_FIND_DATAW& Data)
  {
    const TFailCriticalErrorsScope QuietDrives;
    return ::FindFirstFileExW(SWide(Pattern).c_str(), FindExInfoBasic, &Data,
      FoldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr,
      FIND_FIRST_EX_LARGE_FETCH);
  }

  template <class TVisit>
  void SListFiles(const TDirectory& Folder, const TList<TString>& Extensions,
    bool IncludeHidden, bool IncludeSystem, TVisit Visit)
  {
    TList<TString> Patterns;
    for (int i = 0; i < Extensions.Size(); ++i)
    {
      if (!Patterns.Contains(Extensions[i]))
      {
        Patterns.Append(Extensions[i]);
      }
    }

    WIN32_FIND_DATAW Data;
    const TFindHandle Find(SFindFirst(Folder.Path() + u"*", false, Data));
    if (!Find.IsValid())
    {
      return;
    }

    do
    {
      if (Data.cFileName[0] == 0 || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
          !SPassesFilters(Data, IncludeHidden, IncludeSystem))
      {
        continue;
      }
      const TString Name = gStringFromWide(Data.cFileName);
      if (gFileMatchesExtension(Name, Patterns))
      {
        Visit(Name, Data);
      }
    }
    while (::FindNextFileW(Find.Handle(), &Data));
  }

  template <class TVisit>
  void SListFolders(const TDirectory& Folder, const TString& Pattern,
    TDirectory::TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHidden,
    bool IncludeSystem, TVisit Visit)
  {
    WIN32_FIND_DATAW Data;
    const TFindHandle Find(SFindFirst(Folder.Path() + Pattern, true, Data));
    if (!Find.IsValid())
    {
      return;
    }

    do
    {
      if (Data.cFileName[0] == 0 || !(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
          SIsDotOrDotDot(Data.cFileName) || !SPassesFilters(Data, IncludeHidden, IncludeSystem))
      {
        continue;
      }

      const TString Name = gStringFromWide(Data.cFileName);

      if (pSymlinkChecker != nullptr && (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      {
        const TDirectory SubFolder(Folder.Path() + Name);
        const TString Target = SReparsePointTarget(SubFolder.Path());
        if (Target.IsNotEmpty() &&
            pSymlinkChecker->IsRecursedLink(SubFolder, TDirectory(Target)))
        {
          continue;
        }
      }

      Visit(Name, Data);
    }
    while (::FindNextFileW(Find.Handle(), &Data));
  }

  time_t SModificationTime(const TDirectory& Folder)
  {
    WIN32_FILE_ATTRIBUTE_DATA Data;
    const TFailCriticalErrorsScope QuietDrives;
    if (!::GetFileAttributesExW(SWide(Folder.Path()).c_str(), GetFileExInfoStandard, &Data))
    {
      return 0;
    }
    const uint64_t Ticks = ((uint64_t)Data.ftLastWriteTime.dwHighDateTime << 32) |
      Data.ftLastWriteTime.dwLowDateTime;
    const int64_t Seconds = ((int64_t)Ticks - 116444736000000000LL) / 10000000LL;
    return (time_t)(int64_t)(int32_t)Seconds;
  }

  // -- the shell's file operations ---------------------------------------------

  // PlainPaths: the paths without their extended-length form, which the
  // shell's delete to the bin does not take (under Wine it finds no file
  // by it); it takes long plain paths as they are.
  bool SShellOperation(UINT Function, const TString& From, const TString& To, FILEOP_FLAGS Flags,
    bool PlainPaths = false)
  {
    auto Form = [PlainPaths](const TString& Path) {
      if (!PlainPaths)
      {
        return gWin32PathName(Path);
      }
      TString Plain = SEntryPath(Path);
      Plain.ReplaceChar(u'/', u'\\');
      return Plain;
    };
    const std::u16string FromList = gDoubleNullTerminatedPath(Form(From));
    const std::u16string ToList = gDoubleNullTerminatedPath(Form(To));

    SHFILEOPSTRUCTW Operation;
    std::memset(&Operation, 0, sizeof(Operation));
    Operation.hwnd = (HWND)TSystem::ApplicationHandle();
    Operation.wFunc = Function;
    Operation.pFrom = (const wchar_t*)FromList.c_str();
    Operation.pTo = To.IsEmpty() ? nullptr : (const wchar_t*)ToList.c_str();
    // No error box either: nobody may have to answer one inside a host.
    Operation.fFlags = Flags | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;

    return ::SHFileOperationW(&Operation) == 0 && !Operation.fAnyOperationsAborted;
  }

  bool SMove(const TString& From, const TString& To)
  {
    return SShellOperation(FO_MOVE, From, To, 0);
  }

  // -- the recycle bin -----------------------------------------------------------

  // Watches a delete of the shell's file operation: an item the shell would
  // delete for good instead of recycling it (too large for the bin) is
  // refused, so that the whole operation stops without a question.
  class TRecycleOnlySink : public IFileOperationProgressSink
  {
  public:
    bool mRefused = false;

    IFACEMETHODIMP QueryInterface(REFIID Iid, void** ppObject) override
    {
      if (ppObject == nullptr)
      {
        return E_POINTER;
      }
      if (IsEqualIID(Iid, IID_IUnknown) || IsEqualIID(Iid, __uuidof(IFileOperationProgressSink)))
      {
        *ppObject = static_cast<IFileOperationProgressSink*>(this);
        return S_OK;
      }
      *ppObject = nullptr;
      return E_NOINTERFACE;
    }
    // Lives on the caller's stack for the operation.
    IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
    IFACEMETHODIMP_(ULONG) Release() override { return 1; }

    IFACEMETHODIMP PreDeleteItem(DWORD Flags, IShellItem*) override
    {
      if ((Flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) == 0)
      {
        mRefused = true;
        return E_ABORT;
      }
      return S_OK;
    }

    IFACEMETHODIMP StartOperations() override { return S_OK; }
    IFACEMETHODIMP FinishOperations(HRESULT) override { return S_OK; }
    IFACEMETHODIMP PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    IFACEMETHODIMP PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
      return S_OK;
    }
    IFACEMETHODIMP PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    IFACEMETHODIMP PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
      IShellItem*) override
    {
      return S_OK;
    }
    IFACEMETHODIMP PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    IFACEMETHODIMP PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT,
      IShellItem*) override
    {
      return S_OK;
    }
    IFACEMETHODIMP PostDeleteItem(DWORD, IShellItem*, HRESULT, IShellItem*) override
    {
      return S_OK;
    }
    IFACEMETHODIMP PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    IFACEMETHODIMP PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT,
      IShellItem*) override
    {
      return S_OK;
    }
    IFACEMETHODIMP UpdateProgress(UINT, UINT) override { return S_OK; }
    IFACEMETHODIMP ResetTimer() override { return S_OK; }
    IFACEMETHODIMP PauseTimer() override { return S_OK; }
    IFACEMETHODIMP ResumeTimer() override { return S_OK; }
  };

  enum class TTrashResult
  {
    kMoved,
    kNotMoved,
    kNoFileOperation
  };

  // The move to the bin through the shell's file operation object, without
  // any window of its own. kNoFileOperation where the system has none.
  TTrashResult STrashWithFileOperation(const TString& Path)
  {
    const HRESULT Initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Any step the system does not implement: there is no file operation
    // object to trust here.
    HRESULT Failed = S_OK;
    auto Step = [&Failed](HRESULT Result) {
      if (FAILED(Result) && SUCCEEDED(Failed))
      {
        Failed = Result;
      }
      return SUCCEEDED(Result);
    };

    bool Moved = false;
    IFileOperation* pOperation = nullptr;
    if (Step(::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL,
          IID_PPV_ARGS(&pOperation))))
    {
      const DWORD Flags = FOF_ALLOWUNDO | FOF_NO_UI;
      // The explicit recycle flag from Windows 8 on; older ones take the
      // undo flag alone.
      const bool FlagsSet = SUCCEEDED(pOperation->SetOperationFlags(Flags | FOFX_RECYCLEONDELETE)) ||
        Step(pOperation->SetOperationFlags(Flags));
      IShellItem* pItem = nullptr;
      const std::wstring WidePath((const wchar_t*)SEntryPath(Path).Chars());
      if (FlagsSet && Step(::SHCreateItemFromParsingName(WidePath.c_str(), nullptr,
            IID_PPV_ARGS(&pItem))))
      {
        TRecycleOnlySink Sink;
        DWORD Cookie = 0;
        if (Step(pOperation->Advise(&Sink, &Cookie)))
        {
          if (Step(pOperation->DeleteItem(pItem, nullptr)) && Step(pOperation->PerformOperations()))
          {
            BOOL Aborted = FALSE;
            Moved = SUCCEEDED(pOperation->GetAnyOperationsAborted(&Aborted)) && !Aborted &&
              !Sink.mRefused;
          }
          pOperation->Unadvise(Cookie);
        }
        pItem->Release();
      }
      pOperation->Release();
    }

    if (SUCCEEDED(Initialized))
    {
      ::CoUninitialize();
    }
    if (Moved)
    {
      return TTrashResult::kMoved;
    }
    return (Failed == E_NOTIMPL || Failed == REGDB_E_CLASSNOTREG) ?
      TTrashResult::kNoFileOperation : TTrashResult::kNotMoved;
  }

  // While it lives no dialog can open on this thread: a question the shell
  // would ask inside the host is answered "no" by never showing it.
  class TNoDialogsScope
  {
  public:
    TNoDialogsScope()
      : mHook(::SetWindowsHookExW(WH_CBT, &SRefuseDialogs, nullptr, ::GetCurrentThreadId()))
    {
    }
    ~TNoDialogsScope()
    {
      if (mHook != nullptr)
      {
        ::UnhookWindowsHookEx(mHook);
      }
    }
    TNoDialogsScope(const TNoDialogsScope&) = delete;
    TNoDialogsScope& operator=(const TNoDialogsScope&) = delete;

    bool IsActive() const { return mHook != nullptr; }

  private:
    static LRESULT CALLBACK SRefuseDialogs(int Code, WPARAM WParam, LPARAM LParam)
    {
      if (Code == HCBT_CREATEWND)
      {
        const CBT_CREATEWNDW* pCreate = reinterpret_cast<const CBT_CREATEWNDW*>(LParam);
        // The dialog class's atom (WC_DIALOG) or its name.
        const LPCWSTR pClass = pCreate->lpcs->lpszClass;
        if (pClass == reinterpret_cast<LPCWSTR>((ULONG_PTR)0x8002) ||
            (!IS_INTRESOURCE(pClass) && std::wcscmp(pClass, L"#32770") == 0))
        {
          return 1;
        }
      }
      return ::CallNextHookEx(nullptr, Code, WParam, LParam);
    }

    HHOOK mHook;
  };

  // The recycle bin of the drive that holds the path, if it has one.
  bool SHasRecycleBin(const TString& Path)
  {
    SHQUERYRBINFO Info;
    std::memset(&Info, 0, sizeof(Info));
    Info.cbSize = sizeof(Info);
    return ::SHQueryRecycleBinW((const wchar_t*)Path.Chars(), &Info) == S_OK;
  }
}

// -------------------------------------------------------------------------------------------------

TString gReparseTargetFromBuffer(const void* pBuffer, size_t Size)
{
  const unsigned char* pBytes = static_cast<const unsigned char*>(pBuffer);

  const DWORD Tag = (Size >= kReparseHeaderSize) ? SReadDword(pBytes) : 0;
  // name offsets and lengths, then (links only) the flags
  const size_t NamesStart =
    kReparseHeaderSize + 8 + (Tag == kSymbolicLinkTag ? 4 : 0);

  if ((Tag == kSymbolicLinkTag || Tag == kMountPointTag) && Size >= NamesStart)
  {
    const size_t Offset = SReadWord(pBytes + kReparseHeaderSize);
    const size_t Length = SReadWord(pBytes + kReparseHeaderSize + 2);

    if (Length % 2 == 0 && NamesStart + Offset + Length <= Size)
    {
      std::u16string Units(Length / 2, u'\0');
      std::memcpy(&Units[0], pBytes + NamesStart + Offset, Length);
      const TString Name(Units.c_str());

      TString Result;
      if (SDriveForm(Name, Result))
      {
        return Result;
      }
      if (Tag == kSymbolicLinkTag)
      {
        if (Name.Size() >= 8 && Name.StartsWith(TString(u"\\??\\")) &&
            Name.SubString(4, 7).ToLower() == TString("unc") && Name[7] == u'\\')
        {
          return TString(u"\\\\") + Name.SubString(8);
        }
        return Name;
      }
    }
  }

  ::SetLastError(ERROR_SYMLINK_NOT_SUPPORTED);
  return TString();
}

std::u16string gDoubleNullTerminatedPath(const TString& Path)
{
  std::u16string List(Path.Chars());
  if (!List.empty() && List.back() == u'\\')
  {
    List.pop_back();
  }
  List.push_back(u'\0');
  List.push_back(u'\0');
  return List;
}

// -------------------------------------------------------------------------------------------------

TFileProperties::TFileProperties()
  : mSizeInBytes(0),
    mAttributes(0)
{
}

TFileProperties::~TFileProperties()
{
}

// -------------------------------------------------------------------------------------------------

TUnicodeChar TDirectory::SPathSeparatorChar()
{
  return u'\\';
}

TString TDirectory::SPathSeparator()
{
  return TString(u"\\");
}

TUnicodeChar TDirectory::SWrongPathSeparatorChar()
{
  return u'/';
}

bool TDirectory::SPathsEqual(const TString& First, const TString& Second)
{
  return First.Size() == Second.Size() && First.StartsWithIgnoreCase(Second);
}

bool TDirectory::SPathStartsWith(const TString& Path, const TString& Start)
{
  return Path.StartsWithIgnoreCase(Start);
}

int TDirectory::SRootSeparatorCount(const TString& Path)
{
  const bool Doubled = Path.Size() >= 2 && gIsPathSeperatorChar(Path[0]) &&
    gIsPathSeperatorChar(Path[1]);
  return Doubled ? 2 : 0;
}

bool TDirectory::IsAbsolute() const
{
  if (mDir.StartsWithChar(SPathSeparatorChar()))
  {
    return true;
  }
  return mDir.Size() >= 3 && SIsDriveLetter(mDir[0]) && mDir[1] == u':' &&
    mDir[2] == SPathSeparatorChar();
}

// -------------------------------------------------------------------------------------------------

bool TDirectory::Exists() const
{
  return ExistsIgnoreCase();
}

bool TDirectory::ExistsIgnoreCase() const
{
  if (IsEmpty())
  {
    return false;
  }
  const TFailCriticalErrorsScope QuietDrives;
  const DWORD Attributes = ::GetFileAttributesW(SWide(mDir).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool TDirectory::Create(bool CreateParentDirs)
{
  if (Exists())
  {
    return true;
  }

  if (CreateParentDirs && ParentDirCount() > 1)
  {
    TDirectory Parent(*this);
    Parent.Ascend();
    if (!Parent.Exists() && !Parent.Create(true))
    {
      return false;
    }
  }

  const TFailCriticalErrorsScope QuietDrives;
  if (::_wmkdir(gWin32WidePath(mDir).c_str()) != 0)
  {
    return false;
  }
  SNotify(*this);
  return true;
}

bool TDirectory::Unlink()
{
  if (!Exists() || ParentDirCount() <= 0)
  {
    return false;
  }

  if (::RemoveDirectoryW(SWide(mDir).c_str()))
  {
    SNotify(*this);
    return true;
  }
  // A junction or folder link is never emptied, its files belong to its
  // target: only the link itself goes.
  const DWORD Attributes = ::GetFileAttributesW(SWide(SEntryPath(mDir)).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES)
  {
    return false;
  }
  if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
  {
    if (!SRemoveFolderLink(SEntryPath(mDir)))
    {
      return false;
    }
    SNotify(*this);
    return true;
  }

  WIN32_FIND_DATAW Data;
  {
    const TFindHandle Find(::FindFirstFileW(SWide(mDir + u"*.*").c_str(), &Data));
    if (!Find.IsValid())
    {
      return false;
    }

    do
    {
      if (SIsDotOrDotDot(Data.cFileName))
      {
        continue;
      }

      const TString Name = gStringFromWide(Data.cFileName);
      if ((Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      {
        // The link goes, never what it points to.
        if (!SRemoveFolderLink(mDir + Name))
        {
          return false;
        }
        SNotify(*this);
      }
      else if (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      {
        TDirectory SubFolder(*this);
        SubFolder.Descend(Name);
        if (!SubFolder.Unlink())
        {
          return false;
        }
      }
      else
      {
        const std::wstring FilePath = SWide(mDir + Name);
        if (Data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        {
          ::SetFileAttributesW(FilePath.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        if (!::DeleteFileW(FilePath.c_str()))
        {
          return false;
        }
        SNotify(*this);
      }
    }
    while (::FindNextFileW(Find.Handle(), &Data));

    if (::GetLastError() != ERROR_NO_MORE_FILES)
    {
      return false;
    }
  }

  if (!::RemoveDirectoryW(SWide(mDir).c_str()))
  {
    return false;
  }
  SNotify(*this);
  return true;
}

bool TDirectory::HasSubDirs() const
{
  WIN32_FIND_DATAW Data;
  const TFindHandle Find(SFindFirst(mDir + u"*", true, Data));
  if (!Find.IsValid())
  {
    return false;
  }

  do
  {
    if ((Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !SIsDotOrDotDot(Data.cFileName))
    {
      return true;
    }
  }
  while (::FindNextFileW(Find.Handle(), &Data));
  return false;
}

bool TDirectory::MayHaveSubDirs() const
{
  SHFILEINFOW Info;
  std::memset(&Info, 0, sizeof(Info));
  Info.dwAttributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
  if (!::SHGetFileInfoW(SWide(mDir).c_str(), 0, &Info, sizeof(Info), SHGFI_ATTRIBUTES |
        SHGFI_ATTR_SPECIFIED))
  {
    return false;
  }
  const DWORD Wanted = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
  return (Info.dwAttributes & Wanted) == Wanted;
}

namespace
{
  // A link back up the tree must not make the walk go round for ever.
  time_t SNewestModificationTime(const TDirectory& Folder,
    TDirectory::TSymLinkRecursionTest& RecursionTest)
  {
    time_t Newest = SModificationTime(Folder);
    const TList<TString> SubFolders = Folder.FindSubDirNames("*", &RecursionTest, true, true);
    for (int i = 0; i < SubFolders.Size(); ++i)
    {
      TDirectory SubFolder(Folder);
      SubFolder.Descend(SubFolders[i]);
      const time_t Time = SNewestModificationTime(SubFolder, RecursionTest);
      if (Time > Newest)
      {
        Newest = Time;
      }
    }
    return Newest;
  }
}

time_t TDirectory::ModificationStatTime(bool CheckMostRecentSubFolders) const
{
  if (CheckMostRecentSubFolders)
  {
    TSymLinkRecursionTest RecursionTest;
    return SNewestModificationTime(*this, RecursionTest);
  }
  return SModificationTime(*this);
}

int64_t TDirectory::ModificationStatTimeNs() const
{
  WIN32_FILE_ATTRIBUTE_DATA Data;
  const TFailCriticalErrorsScope QuietDrives;
  if (!::GetFileAttributesExW(SWide(mDir).c_str(), GetFileExInfoStandard, &Data))
  {
    return 0;
  }
  const uint64_t Ticks = ((uint64_t)Data.ftLastWriteTime.dwHighDateTime << 32) |
    Data.ftLastWriteTime.dwLowDateTime;
  return ((int64_t)Ticks - 116444736000000000LL) * 100;
}

TList<TString> TDirectory::FindFileNames(const TList<TString>& Extensions,
  bool IncludeHiddenFiles, bool IncludeSystemFiles) const
{
  TList<TString> Names;
  SListFiles(*this, Extensions, IncludeHiddenFiles, IncludeSystemFiles,
    [&](const TString& Name, const WIN32_FIND_DATAW&) { Names.Append(Name); });
  return Names;
}

TList<TPtr<TFileProperties>> TDirectory::FindFiles(const TList<TString>& Extensions,
  bool IncludeHiddenFiles, bool IncludeSystemFiles) const
{
  TList<TPtr<TFileProperties>> Records;
  SListFiles(*this, Extensions, IncludeHiddenFiles, IncludeSystemFiles,
    [&](const TString& Name, const WIN32_FIND_DATAW& Data)
    {
      TPtr<TFileProperties> pProperties(new TFileProperties());
      pProperties->mName = Name;
      SSetFileProperties(pProperties, Data);
      Records.Append(pProperties);
    });
  return Records;
}

TList<TString> TDirectory::FindSubDirNames(const TString& Searchmask,
  TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
  bool IncludeSystemDirs) const
{
  TList<TString> Names;
  SListFolders(*this, Searchmask, pSymlinkChecker, IncludeHiddenDirs, IncludeSystemDirs,
    [&](const TString& Name, const WIN32_FIND_DATAW&) { Names.Append(Name); });
  return Names;
}

TList<TPtr<TFileProperties>> TDirectory::FindSubDirs(const TString& Searchmask,
  TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
  bool IncludeSystemDirs) const
{
  TList<TPtr<TFileProperties>> Records;
  SListFolders(*this, Searchmask, pSymlinkChecker, IncludeHiddenDirs, IncludeSystemDirs,
    [&](const TString& Name, const WIN32_FIND_DATAW& Data)
    {
      TPtr<TFileProperties> pProperties(new TFileProperties());
      pProperties->mName = Name;
      SSetFileProperties(pProperties, Data);
      Records.Append(pProperties);
    });
  return Records;
}

// -------------------------------------------------------------------------------------------------

bool gCopyFile(const TString& From, const TString& To, bool /*PreserveSymlinks*/)
{
  if (gIsWindowsVistaOrLater() && (ufexists(To) || TDirectory(To).Exists()) &&
      !gMoveFileToTrash(To))
  {
    return false;
  }

  if (!SShellOperation(FO_COPY, From, To, 0))
  {
    return false;
  }
  SNotify(gExtractPath(To));
  return true;
}

bool gMoveFileToTrash(const TString& FileName)
{
  // Without a bin the shell would delete for good.
  if (!SHasRecycleBin(FileName))
  {
    return false;
  }

  // A file too large for the bin is never deleted for good: the file
  // operation refuses it; where there is none, the shell is asked to warn
  // before such a delete and its question is never shown (no answer: no).
  const TTrashResult Trashed = STrashWithFileOperation(FileName);
  if (Trashed == TTrashResult::kNotMoved)
  {
    return false;
  }
  if (Trashed == TTrashResult::kNoFileOperation)
  {
    const TNoDialogsScope NoQuestions;
    if (!NoQuestions.IsActive() ||
        !SShellOperation(FO_DELETE, FileName, TString(), FOF_ALLOWUNDO | FOF_WANTNUKEWARNING,
          true))
    {
      return false;
    }
  }
  SNotify(gExtractPath(FileName));
  return true;
}

bool gNoDialogCanOpenWhile(const std::function<void()>& Work)
{
  const TNoDialogsScope NoDialogs;
  Work();
  return NoDialogs.IsActive();
}

bool gRenameDirOrFile(const TString& OldName, const TString& NewName)
{
  if (OldName == NewName)
  {
    return true;
  }

  if (OldName.Size() == NewName.Size() && OldName.StartsWithIgnoreCase(NewName))
  {
    // The shell takes a rename to the same name in other case as nothing to
    // do: go through a free name beside it.
    const TDirectory OldFolder(OldName);
    if (OldFolder.Exists())
    {
      TDirectory Parent(OldFolder);
      Parent.Ascend();
      TDirectory Temp = gGenerateTempFilePath(Parent);
      if (Temp.Exists())
      {
        Temp.Unlink();
      }
      const TString TempName = SEntryPath(Temp.Path());
      return SMove(OldName, TempName) && SMove(TempName, NewName);
    }

    if (!ufexists(OldName))
    {
      return false;
    }
    const TString TempName = gGenerateTempFileName(gExtractPath(OldName), ".tmp");
    if (ufexists(TempName))
    {
      ufunlink(TempName);
    }
    return SMove(OldName, TempName) && SMove(TempName, NewName);
  }

  if (!SMove(OldName, NewName))
  {
    return false;
  }
  SNotify(gExtractPath(OldName));
  SNotify(gExtractPath(NewName));
  return true;
}

// -------------------------------------------------------------------------------------------------

TList<TDirectory> gPreferedRootDirs()
{
  TList<TDirectory> RootDirs;
  RootDirs.Append(gUserHomeDir());
  return RootDirs;
}

TList<TDirectory> gAvailableDrives()
{
  TList<TDirectory> Drives;
  const DWORD Mask = ::GetLogicalDrives();
  for (int Bit = 0; Bit < 26; ++Bit)
  {
    if (Mask & (1u << Bit))
    {
      TString Drive;
      Drive.AppendChar((char16_t)(u'A' + Bit));
      Drive.AppendChar(u':');
      Drives.Append(TDirectory(Drive));
    }
  }
  return Drives;
}

// -------------------------------------------------------------------------------------------------

bool gCreatePrivateFile(const TString& Path)
{
  const TFailCriticalErrorsScope QuietDrives;
  const HANDLE Handle = ::CreateFileW(SWide(Path).c_str(), GENERIC_WRITE, 0, nullptr,
    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE)
  {
    const DWORD Error = ::GetLastError();
    errno = (Error == ERROR_FILE_EXISTS || Error == ERROR_ALREADY_EXISTS) ? EEXIST :
      (Error == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES;
    return false;
  }
  ::CloseHandle(Handle);
  return true;
}

bool gCreatePrivateFolder(const TString& Path)
{
  const TFailCriticalErrorsScope QuietDrives;
  if (::CreateDirectoryW(SWide(SEntryPath(Path)).c_str(), nullptr))
  {
    return true;
  }
  const DWORD Error = ::GetLastError();
  errno = (Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS) ? EEXIST :
    (Error == ERROR_PATH_NOT_FOUND) ? ENOENT : EACCES;
  return false;
}
