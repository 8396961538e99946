#pragma once

#include <filesystem>

#include "Framework/CoreTypes/Source/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace TByteOrder
{
  enum TByteOrder
  {
    kBigEndian = 0,
    kLittleEndian = 1,

    // x86-64 only
    kSystemByteOrder = kLittleEndian
  };
}

// The only places where a TString path becomes a native path for the C
// library's stream functions (file-system encoding).

// Refuses (null) to open folders; otherwise the C library's fopen.
FILE* ufopen(const TString& FileName, const char* pFlags);
FILE* ufreopen(const TString& FileName, const char* pFlags, FILE* FileHandle);
// 0 on success.
int ufunlink(const TString& FileName);
// A readable file that is not a folder.
bool ufexists(const TString& FileName);

// A path as the C++ library's file classes take it (streams, filesystem):
// UTF-8 on Linux, the wide text on Windows, where narrow names are read in
// the ANSI code page.
std::filesystem::path gFileSystemPath(const TString& FileName);

// A named file on disk. Its name is normalised when set ("/" separators, no
// empty, "." or resolvable ".." components). Closing a file that was written
// and deleting a file announce the change of its folder to the folder watchers.
class TFile
{
public:
  enum TAccessMode : int32_t
  {
    kInvalidAccessMode = -1,

    kRead = 0,            // "rb"
    kWrite,               // "wb": creates or empties the file
    kWriteAppend,         // "ab"
    kReadWrite,           // "wb+": creates or empties the file
    kReadWriteAppend,     // "ab+"

    kNumberOfAccessModes
  };

  TFile(const TString& FileName, TByteOrder::TByteOrder ByteOrder);
  ~TFile();

  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  TString FileName() const;
  // Does not touch an open stream.
  void SetFileName(const TString& FileName);

  bool Exists() const;
  bool ExistsIgnoreCase() const;

  bool IsOpen() const;
  bool IsOpenForWriting() const;

  // Open a closed file: an already open stream is not closed first.
  bool Open(TAccessMode Mode);
  void Close();
  // Throws TReadableException when the stream cannot be flushed.
  void Flush();
  // Does not close the stream.
  bool Unlink();

  // Works on closed files too (0 when the file cannot be opened).
  size_t SizeInBytes() const;
  size_t Position() const;
  bool SetPosition(size_t NewPos);

  // The counts are replaced by the number of bytes transferred; true when at
  // least one byte was. Never throw.
  bool ReadBytes(char* pBuffer, size_t* pBytesToRead);
  bool WriteBytes(const char* pBuffer, size_t* pBytesToWrite);

  // Typed values in the file's byte order. Short transfers throw
  // TReadableException; the value of a failed read stays unchanged.
  template <typename T> void Read(T& Value);
  template <typename T> void Write(const T& Value);

  // 4-byte signed length in the file's byte order, then the encoded bytes
  // without terminator.
  void Read(TString& String, TString::TCStringEncoding Encoding);
  void Write(const TString& String, TString::TCStringEncoding Encoding);

private:
  friend class TDirectory;

  // The shared normal form of file and folder names. A trailing separator is
  // not added here.
  static void SNormalize(TString& Name);

  FILE* mFileHandle;
  TString mFileName;
  TAccessMode mMode;
  TByteOrder::TByteOrder mByteOrder;
};

template <> void TFile::Read<int>(int& Value);
template <> void TFile::Write<int>(const int& Value);

// Measures how many bytes were read or written since the last Stamp.
class TFileStamp
{
public:
  explicit TFileStamp(TFile* pFile);

  void Stamp();
  size_t DiffInBytes() const;

private:
  uint64_t mPositionInBytes;
  TFile* mpFile;
};
