#include "Framework/CoreTypes/Source/File.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

#include <algorithm>

// -------------------------------------------------------------------------------------------------

namespace
{
  [[noreturn]] void SThrowUnexpectedEndOfFile()
  {
    throw TReadableException(TStringTranslation::Translate("Unexpected end of file!"));
  }

  [[noreturn]] void SThrowShortWrite()
  {
    throw TReadableException(TStringTranslation::Translate(
      "File I/O error: Please make sure that there is enough space available on the device!"));
  }

  const char* SStreamMode(TFile::TAccessMode Mode)
  {
    switch (Mode)
    {
    case TFile::kRead: return "rb";
    case TFile::kWrite: return "wb";
    case TFile::kWriteAppend: return "ab";
    case TFile::kReadWrite: return "wb+";
    case TFile::kReadWriteAppend: return "ab+";
    default: return nullptr;
    }
  }
}

// -------------------------------------------------------------------------------------------------

void TFile::SNormalize(TString& Name)
{
  Name.ReplaceChar(TDirectory::SWrongPathSeparatorChar(), TDirectory::SPathSeparatorChar());

  const TString Separator = TDirectory::SPathSeparator();
  const TString DoubleSeparator = Separator + Separator;
  const int Kept = TDirectory::SRootSeparatorCount(Name);
  for (int Pos = Name.Find(DoubleSeparator, Kept); Pos != -1;
       Pos = Name.Find(DoubleSeparator, Pos))
  {
    Name.DeleteChar(Pos);
  }

  // One pass of Replace leaves "a/./b" of "a/././b" behind: repeat until none
  // is left, so that no "." component survives.
  const TString DotComponent = Separator + u"." + Separator;
  while (Name.Find(DotComponent) != -1)
  {
    Name.Replace(DotComponent, Separator);
  }

  // Either every ".." resolves against the component before it, or none is
  // touched.
  const TString Unresolved(Name);
  const TString ParentComponent = Separator + u".." + Separator;

  for (;;)
  {
    const int ParentPos = Name.Find(ParentComponent);
    if (ParentPos == -1)
    {
      return;
    }

    int SeparatorPos = -1;
    for (int i = ParentPos - 1; i >= 0; --i)
    {
      if (Name[i] == TDirectory::SPathSeparatorChar())
      {
        SeparatorPos = i;
        break;
      }
    }

    if (SeparatorPos == -1)
    {
      Name = Unresolved;
      return;
    }

    Name = Name.SubString(0, SeparatorPos) + Name.SubString(ParentPos + 3);
  }
}

// -------------------------------------------------------------------------------------------------

TFile::TFile(const TString& FileName, TByteOrder::TByteOrder ByteOrder)
  : mFileHandle(nullptr),
    mMode(kReadWrite),
    mByteOrder(ByteOrder)
{
  SetFileName(FileName);
}

TFile::~TFile()
{
  if (IsOpen())
  {
    try
    {
      Close();
    }
    catch (...)
    {
      // a folder watcher that raised: the stream is closed already
    }
  }
}

TString TFile::FileName() const
{
  return mFileName;
}

void TFile::SetFileName(const TString& FileName)
{
  TString Name(FileName);
  SNormalize(Name);
  mFileName = Name;
}

bool TFile::Exists() const
{
  return ExistsIgnoreCase();
}

bool TFile::ExistsIgnoreCase() const
{
  if (mFileName.IsEmpty())
  {
    return false;
  }
  return ufexists(mFileName);
}

bool TFile::IsOpen() const
{
  return mFileHandle != nullptr;
}

bool TFile::IsOpenForWriting() const
{
  return IsOpen() && mMode >= kWrite && mMode <= kReadWriteAppend;
}

bool TFile::Open(TAccessMode Mode)
{
  if (mFileName.IsEmpty())
  {
    return false;
  }

  mMode = Mode;

  if (const char* pStreamMode = SStreamMode(Mode))
  {
    mFileHandle = ufopen(mFileName, pStreamMode);
    return mFileHandle != nullptr;
  }

  return IsOpen();
}

void TFile::Close()
{
  if (!IsOpen())
  {
    return;
  }

  const bool WasWriting = IsOpenForWriting();

  // Closed before the watchers hear of it, so that they see the complete
  // file, and so that a watcher that raises cannot leave the stream open.
  ::fclose(mFileHandle);
  mFileHandle = nullptr;

  if (WasWriting)
  {
    TSystem::TriggerDirectoryChangedNotifier(gExtractPath(mFileName));
  }
}

void TFile::Flush()
{
  if (!IsOpen())
  {
    return;
  }

  if (::fflush(mFileHandle) != 0)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to flush the file to disk. Probably the disk is full."));
  }
}

bool TFile::Unlink()
{
  if (ufunlink(mFileName) == 0)
  {
    TSystem::TriggerDirectoryChangedNotifier(gExtractPath(mFileName));
    return true;
  }
  return false;
}

bool TFile::ReadBytes(char* pBuffer, size_t* pBytesToRead)
{
  if (!IsOpen())
  {
    *pBytesToRead = 0;
    return false;
  }

  *pBytesToRead = ::fread(pBuffer, 1, *pBytesToRead, mFileHandle);
  return *pBytesToRead > 0;
}

bool TFile::WriteBytes(const char* pBuffer, size_t* pBytesToWrite)
{
  if (!IsOpen())
  {
    *pBytesToWrite = 0;
    return false;
  }

  *pBytesToWrite = ::fwrite(pBuffer, 1, *pBytesToWrite, mFileHandle);
  return *pBytesToWrite > 0;
}

// -------------------------------------------------------------------------------------------------

template <>
void TFile::Read<int>(int& Value)
{
  unsigned char Bytes[sizeof(int)];

  size_t BytesRead = sizeof(Bytes);
  ReadBytes((char*)Bytes, &BytesRead);
  if (BytesRead != sizeof(Bytes))
  {
    SThrowUnexpectedEndOfFile();
  }

  if (mByteOrder != TByteOrder::kSystemByteOrder)
  {
    std::reverse(Bytes, Bytes + sizeof(Bytes));
  }

  int Result;
  std::copy(Bytes, Bytes + sizeof(Bytes), (unsigned char*)&Result);
  Value = Result;
}

template <>
void TFile::Write<int>(const int& Value)
{
  unsigned char Bytes[sizeof(int)];
  std::copy((const unsigned char*)&Value, (const unsigned char*)&Value + sizeof(int), Bytes);

  if (mByteOrder != TByteOrder::kSystemByteOrder)
  {
    std::reverse(Bytes, Bytes + sizeof(Bytes));
  }

  size_t BytesWritten = sizeof(Bytes);
  WriteBytes((const char*)Bytes, &BytesWritten);
  if (BytesWritten != sizeof(Bytes))
  {
    SThrowShortWrite();
  }
}

void TFile::Read(TString& String, TString::TCStringEncoding Encoding)
{
  int Length = 0;
  Read<int>(Length);

  if (Length < 0)
  {
    SThrowUnexpectedEndOfFile();
  }

  if (Length == 0)
  {
    String.Empty();
    return;
  }

  // A damaged length must not make us allocate more than the file can hold.
  const size_t Size = SizeInBytes();
  const size_t Remaining = Size - std::min(Size, Position());
  if ((size_t)Length > Remaining)
  {
    SThrowUnexpectedEndOfFile();
  }

  TArray<char> Bytes(Length);

  size_t BytesRead = (size_t)Length;
  ReadBytes(Bytes.FirstWrite(), &BytesRead);
  if (BytesRead != (size_t)Length)
  {
    SThrowUnexpectedEndOfFile();
  }

  String.SetFromCStringArray(Bytes, Encoding);
}

void TFile::Write(const TString& String, TString::TCStringEncoding Encoding)
{
  TArray<char> Bytes;
  String.CreateCStringArray(Bytes, Encoding);

  const int Length = Bytes.Size();
  Write<int>(Length);

  if (Length > 0)
  {
    size_t BytesWritten = (size_t)Length;
    WriteBytes(Bytes.FirstRead(), &BytesWritten);
    if (BytesWritten != (size_t)Length)
    {
      SThrowShortWrite();
    }
  }
}

// -------------------------------------------------------------------------------------------------

TFileStamp::TFileStamp(TFile* pFile)
  : mPositionInBytes(0),
    mpFile(pFile)
{
  Stamp();
}

void TFileStamp::Stamp()
{
  mPositionInBytes = mpFile->Position();
}

size_t TFileStamp::DiffInBytes() const
{
  return mpFile->Position() - (size_t)mPositionInBytes;
}
