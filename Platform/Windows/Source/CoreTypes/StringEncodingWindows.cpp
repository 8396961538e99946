// The conversions of TString to and from 8-bit text through the system's
// code-page functions, and the per-thread rings of C strings behind CString.

#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringEncoding.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Platform/Windows/Source/CoreTypes/StringEncodingWindows.h"

#include <atomic>
#include <cstring>

#include <windows.h>

namespace
{
  const UINT kUtf8CodePage = 65001;
  const UINT kLatin1CodePage = 28591;

  // The system's current ANSI code page for the platform and file-system
  // encodings. ASCII never gets here.
  UINT SCodePage(TString::TCStringEncoding Encoding)
  {
    return (Encoding == TString::kUtf8) ? kUtf8CodePage : CP_ACP;
  }

  // The two encoding names the clipboard uses; anything else cannot be
  // converted.
  UINT SCodePageOfName(const char* pName, bool Decoding)
  {
    if (::_stricmp(pName, "UTF-8") == 0)
    {
      return kUtf8CodePage;
    }
    if (::_stricmp(pName, "iso8859-1") == 0)
    {
      return kLatin1CodePage;
    }
    throw TReadableException(TStringTranslation::Translate(
      TString("Unable to convert a string from encoding '%s' to '%s'"),
      TString(Decoding ? pName : "UTF-8"), TString(Decoding ? "UTF-8" : pName),
      TString(), TString(), TString()));
  }

  const wchar_t* SWide(const char16_t* pChars)
  {
    return reinterpret_cast<const wchar_t*>(pChars);
  }

  char16_t SAsciiChar(unsigned char Byte)
  {
    return (Byte < 0x7F) ? static_cast<char16_t>(Byte) : u'?';
  }

  // Every unit from 127 up, surrogate halves too, becomes '?'.
  char SAsciiByte(char16_t Unit)
  {
    return (Unit < 127) ? static_cast<char>(Unit) : '?';
  }

  // -- C-string rings -----------------------------------------------------------

  enum
  {
    kNumberOfSlots = 8,
    kNumberOfRingBuffers = 4,
    kUnknownThreadSlot = 7
  };

  typedef TStaticArray<TArray<char>, kNumberOfRingBuffers> TCCharArrayRing;

  // Slot n serves the thread with the thread manager's id n. Threads without
  // an id (slot 7) each get a ring of their own below, so that two of them
  // never overwrite or free each other's results nor race on an index.
  TStaticArray<TCCharArrayRing, kUnknownThreadSlot> sCCharArrays;
  TStaticArray<int, kUnknownThreadSlot> sLastCCharArray;

  // The ring of one thread without an id, on the heap and listed, so that
  // the thread's end and the library's unloading can free it. The thread
  // finds it through a Win32 thread-local slot, never through the
  // compiler's emulated thread-locals: those go through winpthreads, which
  // has let go of an ending thread before the DLL hears of its end, and
  // reading one there would make it a new thread record (a thread handle
  // and an event) that nothing frees.
  struct TThreadRing
  {
    TCCharArrayRing mArrays;
    int mLast = 0;
    TThreadRing* mpPrevious = nullptr;
    TThreadRing* mpNext = nullptr;
  };

  SRWLOCK sThreadRingsLock = SRWLOCK_INIT;
  TThreadRing* spThreadRings = nullptr;
  std::atomic<DWORD> sThreadRingSlot(TLS_OUT_OF_INDEXES);

  void SUnlinkThreadRing(TThreadRing* pRing)
  {
    if (pRing->mpPrevious != nullptr)
    {
      pRing->mpPrevious->mpNext = pRing->mpNext;
    }
    else
    {
      spThreadRings = pRing->mpNext;
    }
    if (pRing->mpNext != nullptr)
    {
      pRing->mpNext->mpPrevious = pRing->mpPrevious;
    }
  }

  DWORD SThreadRingSlot()
  {
    DWORD Slot = sThreadRingSlot.load(std::memory_order_acquire);
    if (Slot != TLS_OUT_OF_INDEXES)
    {
      return Slot;
    }
    ::AcquireSRWLockExclusive(&sThreadRingsLock);
    Slot = sThreadRingSlot.load(std::memory_order_relaxed);
    if (Slot == TLS_OUT_OF_INDEXES)
    {
      Slot = ::TlsAlloc();
      sThreadRingSlot.store(Slot, std::memory_order_release);
    }
    ::ReleaseSRWLockExclusive(&sThreadRingsLock);
    if (Slot == TLS_OUT_OF_INDEXES)
    {
      throw TOutOfMemoryException();
    }
    return Slot;
  }

  // A ring stays with its thread until the thread ends or the library is
  // unloaded; the string layer's shut-down only frees its buffers.
  TThreadRing& SCurrentThreadRing()
  {
    const DWORD Slot = SThreadRingSlot();
    // TlsGetValue clears the last error, which a caller may be about to
    // read after converting a text for its message.
    const DWORD LastError = ::GetLastError();
    TThreadRing* pCurrent = static_cast<TThreadRing*>(::TlsGetValue(Slot));
    ::SetLastError(LastError);
    if (pCurrent != nullptr)
    {
      return *pCurrent;
    }

    TThreadRing* pRing = new TThreadRing();
    ::AcquireSRWLockExclusive(&sThreadRingsLock);
    pRing->mpNext = spThreadRings;
    if (spThreadRings != nullptr)
    {
      spThreadRings->mpPrevious = pRing;
    }
    spThreadRings = pRing;
    ::ReleaseSRWLockExclusive(&sThreadRingsLock);
    ::TlsSetValue(Slot, pRing);
    ::SetLastError(LastError);
    return *pRing;
  }

  int SCurrentSlot()
  {
    if (TThreadManager* pThreadManager = TThreadManager::SThreadManager())
    {
      const int Id = pThreadManager->CurrentThreadId();
      if (Id >= 0 && Id < kUnknownThreadSlot)
      {
        return Id;
      }
    }
    return kUnknownThreadSlot;
  }

  TArray<char>& SNextCCharArray()
  {
    const int Slot = SCurrentSlot();
    if (Slot == kUnknownThreadSlot)
    {
      TThreadRing& rRing = SCurrentThreadRing();
      const int Index = rRing.mLast;
      rRing.mLast = (Index + 1) % kNumberOfRingBuffers;
      return rRing.mArrays[Index];
    }
    const int Index = sLastCCharArray[Slot];
    sLastCCharArray[Slot] = (Index + 1) % kNumberOfRingBuffers;
    return sCCharArrays[Slot][Index];
  }

  // A ring buffer only grows.
  void SEnsureSize(TArray<char>& rArray, int Size)
  {
    if (rArray.Size() < Size)
    {
      rArray.SetSize(Size);
    }
  }

  // The text's bytes in the code page, without a terminator.
  void SEncode(const TString& String, UINT CodePage, TArray<char>& rArray)
  {
    const int Length = String.Size();
    const int Bytes = ::WideCharToMultiByte(CodePage, 0, SWide(String.Chars()), Length,
      nullptr, 0, nullptr, nullptr);
    if (Bytes <= 0)
    {
      rArray.Empty();
      return;
    }
    rArray.SetSize(Bytes);
    ::WideCharToMultiByte(CodePage, 0, SWide(String.Chars()), Length, rArray.FirstWrite(),
      Bytes, nullptr, nullptr);
  }
}

void TString::SInitPlatformString()
{
  for (int i = 0; i < sLastCCharArray.Size(); ++i)
  {
    sLastCCharArray[i] = 0;
  }
}

void TString::SExitPlatformString()
{
  for (int Slot = 0; Slot < sCCharArrays.Size(); ++Slot)
  {
    for (int i = 0; i < kNumberOfRingBuffers; ++i)
    {
      sCCharArrays[Slot][i].Empty();
    }
  }

  // The rings of threads without an id, the living ones' too; the rings
  // themselves stay with their threads.
  ::AcquireSRWLockExclusive(&sThreadRingsLock);
  for (TThreadRing* pRing = spThreadRings; pRing != nullptr; pRing = pRing->mpNext)
  {
    for (int i = 0; i < kNumberOfRingBuffers; ++i)
    {
      pRing->mArrays[i].Empty();
    }
    pRing->mLast = 0;
  }
  ::ReleaseSRWLockExclusive(&sThreadRingsLock);
}

void gReleaseThreadCStringRing()
{
  const DWORD Slot = sThreadRingSlot.load(std::memory_order_acquire);
  if (Slot == TLS_OUT_OF_INDEXES)
  {
    return;
  }
  TThreadRing* pRing = static_cast<TThreadRing*>(::TlsGetValue(Slot));
  if (pRing == nullptr)
  {
    return;
  }
  ::TlsSetValue(Slot, nullptr);
  ::AcquireSRWLockExclusive(&sThreadRingsLock);
  SUnlinkThreadRing(pRing);
  ::ReleaseSRWLockExclusive(&sThreadRingsLock);
  delete pRing;
}

void gReleaseAllThreadCStringRings()
{
  ::AcquireSRWLockExclusive(&sThreadRingsLock);
  TThreadRing* pRings = spThreadRings;
  spThreadRings = nullptr;
  const DWORD Slot = sThreadRingSlot.exchange(TLS_OUT_OF_INDEXES);
  ::ReleaseSRWLockExclusive(&sThreadRingsLock);
  while (pRings != nullptr)
  {
    TThreadRing* pNext = pRings->mpNext;
    delete pRings;
    pRings = pNext;
  }
  if (Slot != TLS_OUT_OF_INDEXES)
  {
    ::TlsFree(Slot);
  }
}

TString::TString(const char* pString, TCStringEncoding Encoding)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  if (pString == nullptr || pString[0] == 0)
  {
    return;
  }

  if (Encoding == kAscii)
  {
    SetFromAscii(pString, ::strlen(pString), true);
    return;
  }

  const UINT CodePage = SCodePage(Encoding);
  const int Units = ::MultiByteToWideChar(CodePage, 0, pString, -1, nullptr, 0);
  if (Units < 1)
  {
    return;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, Units));
  if (pNewBuffer->mAllocatedSize < Units)
  {
    throw TOutOfMemoryException();
  }
  ::MultiByteToWideChar(CodePage, 0, pString, -1,
    reinterpret_cast<wchar_t*>(pNewBuffer->mpChars), Units);
  pNewBuffer->mpChars[Units - 1] = 0;

  mpStringBuffer = pNewBuffer;
}

TString& TString::SetFromCStringArray(const TArray<char>& Array, TCStringEncoding Encoding)
{
  if (Array.Size() == 0)
  {
    SetEmptyBuffer();
    return *this;
  }

  const int Length = Array.Size();
  const char* pBytes = Array.FirstRead();

  if (Encoding == kAscii)
  {
    TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, Length + 1));
    if (pNewBuffer->mAllocatedSize < Length + 1)
    {
      throw TOutOfMemoryException();
    }
    for (int i = 0; i < Length; ++i)
    {
      pNewBuffer->mpChars[i] = SAsciiChar(static_cast<unsigned char>(pBytes[i]));
    }
    pNewBuffer->mpChars[Length] = 0;
    mpStringBuffer = pNewBuffer;
    return *this;
  }

  const UINT CodePage = SCodePage(Encoding);
  const int Units = ::MultiByteToWideChar(CodePage, 0, pBytes, Length, nullptr, 0);
  if (Units < 1)
  {
    *this = TString("???");
    return *this;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, Units + 1));
  if (pNewBuffer->mAllocatedSize < Units + 1)
  {
    throw TOutOfMemoryException();
  }
  ::MultiByteToWideChar(CodePage, 0, pBytes, Length,
    reinterpret_cast<wchar_t*>(pNewBuffer->mpChars), Units);
  pNewBuffer->mpChars[Units] = 0;
  mpStringBuffer = pNewBuffer;
  return *this;
}

TString& TString::SetFromCStringArray(const TArray<char>& Array, const char* pIconvEncoding,
  bool AllowLossyConversion)
{
  const UINT CodePage = SCodePageOfName(pIconvEncoding, true);

  const size_t Length = gCStringArrayLength(Array);
  if (Length == 0)
  {
    SetEmptyBuffer();
    return *this;
  }

  const int Units = ::MultiByteToWideChar(CodePage, 0, Array.FirstRead(), (int)Length,
    nullptr, 0);
  if (Units < 1)
  {
    *this = TString("???");
    return *this;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, Units + 1));
  if (pNewBuffer->mAllocatedSize < Units + 1)
  {
    throw TOutOfMemoryException();
  }
  ::MultiByteToWideChar(CodePage, 0, Array.FirstRead(), (int)Length,
    reinterpret_cast<wchar_t*>(pNewBuffer->mpChars), Units);
  pNewBuffer->mpChars[Units] = 0;
  mpStringBuffer = pNewBuffer;
  return *this;
}

const char* TString::CString(TCStringEncoding Encoding) const
{
  if (IsEmpty())
  {
    return "";
  }

  TArray<char>& rArray = SNextCCharArray();

  if (Encoding == kAscii)
  {
    const int Length = Size();
    SEnsureSize(rArray, Length + 1);
    char* pWrite = rArray.FirstWrite();
    for (int i = 0; i < Length; ++i)
    {
      pWrite[i] = SAsciiByte(Chars()[i]);
    }
    pWrite[Length] = 0;
    return rArray.FirstRead();
  }

  const UINT CodePage = SCodePage(Encoding);
  const int Bytes = ::WideCharToMultiByte(CodePage, 0, SWide(Chars()), -1, nullptr, 0,
    nullptr, nullptr);
  if (Bytes <= 0)
  {
    return "";
  }

  SEnsureSize(rArray, Bytes);
  ::WideCharToMultiByte(CodePage, 0, SWide(Chars()), -1, rArray.FirstWrite(), Bytes,
    nullptr, nullptr);
  rArray[Bytes - 1] = 0;
  return rArray.FirstRead();
}

void TString::CreateCStringArray(TArray<char>& Array, TCStringEncoding Encoding) const
{
  if (IsEmpty())
  {
    Array.Empty();
    return;
  }

  if (Encoding == kAscii)
  {
    const int Length = Size();
    Array.SetSize(Length);
    char* pWrite = Array.FirstWrite();
    for (int i = 0; i < Length; ++i)
    {
      pWrite[i] = SAsciiByte(Chars()[i]);
    }
    return;
  }

  SEncode(*this, SCodePage(Encoding), Array);
}

void TString::CreateCStringArray(TArray<char>& Array, const char* pIconvEncoding,
  bool AllowLossyConversion) const
{
  const UINT CodePage = SCodePageOfName(pIconvEncoding, false);

  if (IsEmpty())
  {
    Array.Empty();
    return;
  }
  SEncode(*this, CodePage, Array);
}
