// Conversions between named encodings through iconv, and the conversions of
// TString that use them.

#include "Framework/CoreTypes/Source/StringEncoding.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <iconv.h>

namespace
{
  // One iconv conversion handle; lives for one conversion only.
  class TIconv
  {
  public:
    // iconv_open takes the target encoding first, so the two names swap places here.
    TIconv(const char* pFromEncoding, const char* pToEncoding)
      : m_iconv(::iconv_open(pToEncoding, pFromEncoding))
    {
      // (iconv_t)-1 is iconv's failure value. Since the constructor throws, the destructor does
      // not run, and there is no handle to close.
      if (m_iconv == reinterpret_cast<iconv_t>(-1))
      {
        throw TReadableException(gTranslateConversionError(pFromEncoding, pToEncoding));
      }
    }

    ~TIconv()
    {
      Close();
    }

    // Two copies would hold the same handle and close it twice.
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Advances the pointers and lowers the counts past whatever was converted, even on failure. It
    // then returns (size_t)-1 with the reason in errno, so a caller can resume from the same
    // variables.
    size_t Convert(char** ppInputString, size_t* pInputBytesLeft,
      char** ppOutputString, size_t* pOutputBytesLeft)
    {
      return ::iconv(m_iconv, ppInputString, pInputBytesLeft, ppOutputString, pOutputBytesLeft);
    }

    // Leaves errno as it was.
    void Close()
    {
      if (m_iconv != reinterpret_cast<iconv_t>(-1))
      {
        const int SavedErrno = errno;
        ::iconv_close(m_iconv);
        errno = SavedErrno;
        // Marks the handle as closed, so that a Close before the destructor does not release it
        // twice.
        m_iconv = reinterpret_cast<iconv_t>(-1);
      }
    }

  private:
    static TString gTranslateConversionError(const char* pFrom, const char* pTo)
    {
      return TStringTranslation::Translate(
        TString("Unable to convert a string from encoding '%s' to '%s'"),
        TString(pFrom), TString(pTo), TString(), TString(), TString());
    }

    iconv_t m_iconv;
  };
}

// -----------------------------------------------------------------------------

void gConvertBetweenEncodings(const char* pFromEncoding, const char* pToEncoding,
  const char* pInput, size_t Length, size_t OutputBufferSize, bool ReplacementIsUtf8,
  TEncodedChunkSink pSink, void* pSinkContext)
{
  TIconv Iconv(pFromEncoding, pToEncoding);

  // Callers pass the UTF-8 size of their text, which may be 1 or 0. The minimum leaves room for a
  // character that grows in the target encoding.
  if (OutputBufferSize < 16)
  {
    OutputBufferSize = 16;
  }
  TArray<char> Output(static_cast<int>(OutputBufferSize));

  // iconv wants a char** but only moves the pointer; the input bytes are not written to.
  char* pIn = const_cast<char*>(pInput);
  size_t InputLeft = Length;
  bool Stop = false;
  bool Flushed = false;

  // Each round fills the output buffer once and hands it to the sink. pIn, InputLeft and the shift
  // state inside Iconv carry over between rounds, so a full buffer only splits the output.
  while (!Stop && !Flushed)
  {
    char* pOutStart = Output.FirstWrite();
    char* pOut = pOutStart;
    size_t OutputLeft = OutputBufferSize;

    while (InputLeft > 0)
    {
      if (Iconv.Convert(&pIn, &InputLeft, &pOut, &OutputLeft) != static_cast<size_t>(-1))
      {
        // Success means that all input was consumed, so InputLeft is 0 and the inner loop ends.
        continue;
      }

      // The output buffer is full: deliver this chunk and go on from the same input position.
      if (errno == E2BIG)
      {
        break;
      }
      else if (errno == EILSEQ || errno == EINVAL)
      {
        if (ReplacementIsUtf8)
        {
          if (OutputLeft == 0)
          {
            break; // the '?' goes into the next chunk
          }
          *pOut++ = '?';
          --OutputLeft;
        }
        else
        {
          // The '?' must be written in the target encoding (a single byte
          // would be garbage in UTF-16 and the like); our source is UTF-8,
          // so "?" is valid input.
          char Replacement = '?';
          char* pReplacement = &Replacement;
          size_t ReplacementLeft = 1;
          if (Iconv.Convert(&pReplacement, &ReplacementLeft, &pOut, &OutputLeft) ==
                static_cast<size_t>(-1) && errno == E2BIG)
          {
            break; // the '?' goes into the next chunk
          }
        }
        // Reached only once the '?' has been dealt with. The breaks above leave pIn in place, so
        // the next round meets the same byte again and writes its '?' then.
        ++pIn;
        --InputLeft;
      }
      else
      {
        Stop = true;
        break;
      }
    }

    // The reset can itself produce bytes. If they do not fit, Flushed stays false and another
    // round starts with an empty buffer; with InputLeft at 0 it goes straight to the reset.
    if (InputLeft == 0 && !Stop)
    {
      // Back to the initial shift state (for stateful encodings).
      if (Iconv.Convert(nullptr, nullptr, &pOut, &OutputLeft) != static_cast<size_t>(-1) ||
          errno != E2BIG)
      {
        Flushed = true;
      }
    }

    const size_t Produced = static_cast<size_t>(pOut - pOutStart);
    if (Produced > 0)
    {
      // The chunk lies in the buffer that the next round overwrites, so the sink must copy what it
      // needs before it returns.
      pSink(pSinkContext, pOutStart, Produced);
    }
    else if (!Flushed)
    {
      // No progress at all: a character larger than the whole buffer.
      Stop = true;
    }
  }
}

// =============================================================================
// Named encodings
// =============================================================================

namespace
{
  // gConvertBetweenEncodings with any callable as the sink.
  template <typename TSink>
  void gIconvConvert(const char* pFromEncoding, const char* pToEncoding,
    const char* pInput, size_t Length, size_t OutputBufferSize, bool ReplacementIsUtf8,
    TSink Sink)
  {
    // A lambda without captures converts to the plain function pointer that is required; the real
    // callable travels as the context pointer. Sink is a parameter of this function and so
    // outlives the synchronous call.
    gConvertBetweenEncodings(pFromEncoding, pToEncoding, pInput, Length, OutputBufferSize,
      ReplacementIsUtf8,
      [](void* pContext, const char* pChunk, size_t ChunkSize)
      {
        (*static_cast<TSink*>(pContext))(pChunk, ChunkSize);
      },
      &Sink);
  }

  // 1 + 6 for each byte with the top bit set + 1 for every other byte.
  size_t gDecodedUtf8SizeEstimate(const char* pBytes, size_t Length)
  {
    // Only sets the chunk size, so a wrong estimate costs extra rounds, not text. The bytes 61 E9
    // give 1 + 1 + 6 = 8, which gConvertBetweenEncodings then raises to 16.
    size_t Estimate = 1;
    for (size_t i = 0; i < Length; ++i)
    {
      Estimate += (static_cast<unsigned char>(pBytes[i]) & 0x80) ? 6 : 1;
    }
    return Estimate;
  }
}

// =============================================================================
// Temporary C-string rings
// =============================================================================

namespace
{
  // kUnknownThreadSlot is both the marker for "no id" and the size of the shared arrays: ids 0 to
  // 6 index them, and 7 must never be used as an index.
  enum
  {
    kNumberOfRingBuffers = 4,
    kUnknownThreadSlot = 7
  };

  typedef TStaticArray<TArray<char>, kNumberOfRingBuffers> TCCharArrayRing;

  // One ring per thread id of the thread manager. Threads without an id
  // (slot 7) each get a ring of their own below, so that two of them can
  // never overwrite each other's results or race on the index.
  TStaticArray<TCCharArrayRing, kUnknownThreadSlot> sCCharArrays;
  // Index of the buffer to hand out next, not of the one handed out last.
  TStaticArray<int, kUnknownThreadSlot> sLastCCharArray;

  thread_local TCCharArrayRing tUnknownThreadCCharArrays;
  thread_local int tUnknownThreadLastCCharArray = 0;

  // Also falls back to the unknown slot while no thread manager exists, so CString works without
  // one.
  int gCurrentCStringSlot()
  {
    TThreadManager* pThreadManager = TThreadManager::SThreadManager();
    if (pThreadManager)
    {
      const int Id = pThreadManager->CurrentThreadId();
      if (Id >= 0 && Id < kUnknownThreadSlot)
      {
        return Id;
      }
    }
    return kUnknownThreadSlot;
  }

  // The calling thread's next ring buffer.
  TArray<char>& gNextCCharArray()
  {
    const int Slot = gCurrentCStringSlot();

    if (Slot == kUnknownThreadSlot)
    {
      // Buffers are handed out in the order 0, 1, 2, 3, 0, so the fifth request of a thread reuses
      // the first buffer and overwrites its text.
      TArray<char>& rArray = tUnknownThreadCCharArrays[tUnknownThreadLastCCharArray];
      tUnknownThreadLastCCharArray = (tUnknownThreadLastCCharArray + 1) % kNumberOfRingBuffers;
      return rArray;
    }

    TArray<char>& rArray = sCCharArrays[Slot][sLastCCharArray[Slot]];
    sLastCCharArray[Slot] = (sLastCCharArray[Slot] + 1) % kNumberOfRingBuffers;
    return rArray;
  }

  // Reallocates only when the buffer is too small for Size bytes.
  void gEnsureSize(TArray<char>& rArray, int Size)
  {
    // Buffers are not shrunk here, so Size() may exceed the current text; the 0 byte that CString
    // writes marks its end.
    if (rArray.Size() < Size)
    {
      rArray.SetSize(Size);
    }
  }
}

// Resets the shared indices, but of the thread-local ones only that of the calling thread.
void TString::SInitPlatformString()
{
  for (int i = 0; i < sLastCCharArray.Size(); ++i)
  {
    sLastCCharArray[i] = 0;
  }
  tUnknownThreadLastCCharArray = 0;
}

// Pointers obtained from CString out of these rings must not be used after this.
void TString::SExitPlatformString()
{
  for (int Slot = 0; Slot < sCCharArrays.Size(); ++Slot)
  {
    for (int i = 0; i < kNumberOfRingBuffers; ++i)
    {
      sCCharArrays[Slot][i].Empty();
    }
  }

  // Rings of other threads without an id go when those threads end.
  for (int i = 0; i < kNumberOfRingBuffers; ++i)
  {
    tUnknownThreadCCharArrays[i].Empty();
  }
}

// =============================================================================
// TString: conversions through the platform
// =============================================================================

void TString::SetFromIconv(const char* pBytes, size_t Length, const char* pFromEncoding)
{
  // Collected apart from this string, which therefore keeps its old text if the conversion throws.
  TString Result;

  gIconvConvert(pFromEncoding, "UTF-8", pBytes, Length,
    gDecodedUtf8SizeEstimate(pBytes, Length), true,
    [&Result](const char* pChunk, size_t ChunkSize)
    {
      // Chunks hold whole characters only, so every chunk decodes by itself.
      TString Chunk;
      Chunk.SetFromUtf8(pChunk, ChunkSize);
      Result.Append(Chunk);
    });

  *this = std::move(Result);
}

TString::TString(const char* pString, TCStringEncoding Encoding)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  // Null and "" both keep the shared empty buffer set in the initializer.
  if (pString == nullptr || pString[0] == 0)
  {
    return;
  }

  const size_t Length = ::strlen(pString);

  switch (Encoding)
  {
    case kUtf8:
    case kFileSystemEncoding:
      SetFromUtf8(pString, Length);
      break;

    case kAscii:
      // Here byte 127 becomes '?', while SetFromCStringArray passes false and keeps it.
      SetFromAscii(pString, Length, true);
      break;

    case kPlatformEncoding:
    default:
    {
      // Must be a named object: a temporary would be destroyed before the conversion starts.
      const TSystem::TSetAndRestoreLocale Locale(LC_CTYPE, "");
      SetFromIconv(pString, Length, SIconvEncoding(Encoding));
      break;
    }
  }
}

TString& TString::SetFromCStringArray(const TArray<char>& Array, TCStringEncoding Encoding)
{
  const size_t Length = gCStringArrayLength(Array);
  if (Length == 0)
  {
    SetEmptyBuffer();
    return *this;
  }

  if (Encoding == kAscii)
  {
    SetFromAscii(Array.FirstRead(), Length, false);
  }
  else
  {
    // UTF-8 takes this path too, unlike in the constructor. iconv checks the sequences, so each
    // malformed byte becomes a '?', whereas the built-in decoder does not check continuation
    // bytes.
    const TSystem::TSetAndRestoreLocale Locale(LC_CTYPE, "");
    SetFromIconv(Array.FirstRead(), Length, SIconvEncoding(Encoding));
  }

  return *this;
}

TString& TString::SetFromCStringArray(const TArray<char>& Array, const char* pIconvEncoding,
  bool AllowLossyConversion)
{
  const size_t Length = gCStringArrayLength(Array);

  // Only this exact spelling selects the built-in decoder; any other name goes to iconv. Length
  // may be 0 here, since SetFromUtf8 then sets the empty buffer without reading a byte.
  if (::strcmp(pIconvEncoding, "UTF-8") == 0)
  {
    SetFromUtf8(Array.FirstRead(), Length);
  }
  else if (Length == 0)
  {
    SetEmptyBuffer();
  }
  else
  {
    SetFromIconv(Array.FirstRead(), Length, pIconvEncoding);
  }

  return *this;
}

// The result belongs to the calling thread's ring: do not free it, and copy it if it must outlive
// the next few calls. An empty string takes no ring buffer.
const char* TString::CString(TCStringEncoding Encoding) const
{
  if (IsEmpty())
  {
    return "";
  }

  TArray<char>& rArray = gNextCCharArray();

  switch (Encoding)
  {
    case kUtf8:
    case kFileSystemEncoding:
    {
      const int Size = static_cast<int>(gUtf8EncodedSize(Chars()));
      // The encoder writes no terminator, hence the extra byte. A 2-byte and a 3-byte character
      // give Size 5, a buffer of at least 6 and the 0 at index 5.
      gEnsureSize(rArray, Size + 1);
      gEncodeUtf8(Chars(), rArray.FirstWrite());
      rArray[Size] = 0;
      break;
    }

    case kAscii:
    {
      const int Size = static_cast<int>(gAsciiEncodedSize(Chars()));
      gEnsureSize(rArray, Size + 1);
      gEncodeAscii(Chars(), rArray.FirstWrite());
      rArray[Size] = 0;
      break;
    }

    case kPlatformEncoding:
    default:
    {
      // Takes a second ring buffer, so the source text and rArray never overlap. Each call on this
      // path uses two of the four buffers, and the third such call overwrites the result of the
      // first.
      const char* pUtf8 = CString(kUtf8);
      const size_t Utf8Size = ::strlen(pUtf8);

      const TSystem::TSetAndRestoreLocale Locale(LC_CTYPE, "");

      // Fill the ring buffer chunk by chunk, keeping room for the 0.
      int Used = 0;
      gIconvConvert("UTF-8", SIconvEncoding(Encoding), pUtf8, Utf8Size, Utf8Size, false,
        [&rArray, &Used](const char* pChunk, size_t ChunkSize)
        {
          gEnsureSize(rArray, Used + static_cast<int>(ChunkSize) + 1);
          TMemory::Copy(rArray.FirstWrite() + Used, pChunk, ChunkSize);
          Used += static_cast<int>(ChunkSize);
        });

      // Needed when no chunk arrived at all: the terminator still requires one byte.
      gEnsureSize(rArray, Used + 1);
      rArray[Used] = 0;
      break;
    }
  }

  return rArray.FirstRead();
}

// The array gets no terminator; its Size() is the byte count, which StdCString relies on.
void TString::CreateCStringArray(TArray<char>& Array, TCStringEncoding Encoding) const
{
  if (IsEmpty())
  {
    Array.Empty();
    return;
  }

  switch (Encoding)
  {
    case kUtf8:
    case kFileSystemEncoding:
    {
      const int Size = static_cast<int>(gUtf8EncodedSize(Chars()));
      Array.SetSize(Size);
      gEncodeUtf8(Chars(), Array.FirstWrite());
      break;
    }

    case kAscii:
    {
      const int Size = static_cast<int>(gAsciiEncodedSize(Chars()));
      Array.SetSize(Size);
      gEncodeAscii(Chars(), Array.FirstWrite());
      break;
    }

    case kPlatformEncoding:
    default:
    {
      // The recursive call fills a local array through the UTF-8 case, so no ring buffer is used
      // here.
      TArray<char> Utf8;
      CreateCStringArray(Utf8, kUtf8);

      const TSystem::TSetAndRestoreLocale Locale(LC_CTYPE, "");

      TArray<char> Result;
      int Used = 0;
      gIconvConvert("UTF-8", SIconvEncoding(Encoding), Utf8.FirstRead(),
        static_cast<size_t>(Utf8.Size()), static_cast<size_t>(Utf8.Size()), false,
        [&Result, &Used](const char* pChunk, size_t ChunkSize)
        {
          gAppendBytes(Result, Used, pChunk, ChunkSize);
        });

      // Array is replaced only after the conversion has succeeded; an exception leaves it as it
      // was.
      Array = std::move(Result);
      break;
    }
  }
}

void TString::CreateCStringArray(TArray<char>& Array, const char* pIconvEncoding,
  bool AllowLossyConversion) const
{
  // Unlike the overload above, this one takes a ring buffer, which brings earlier CString results
  // of the thread one step closer to being overwritten. For an empty string it gets "" and a size
  // of 0.
  const char* pUtf8 = CString(kUtf8);
  const size_t Utf8Size = ::strlen(pUtf8);

  if (::strcmp(pIconvEncoding, "UTF-8") == 0)
  {
    Array.SetSize(static_cast<int>(Utf8Size));
    if (Utf8Size > 0)
    {
      TMemory::Copy(Array.FirstWrite(), pUtf8, Utf8Size);
    }
    return;
  }

  TArray<char> Result;
  int Used = 0;
  gIconvConvert("UTF-8", pIconvEncoding, pUtf8, Utf8Size, Utf8Size, false,
    [&Result, &Used](const char* pChunk, size_t ChunkSize)
    {
      gAppendBytes(Result, Used, pChunk, ChunkSize);
    });

  Array = std::move(Result);
}
