// Conversions between named encodings through iconv.

#include "Framework/CoreTypes/Source/StringEncoding.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <cerrno>

#include <iconv.h>

namespace
{
  // One iconv conversion handle; lives for one conversion only.
  class TIconv
  {
  public:
    TIconv(const char* pFromEncoding, const char* pToEncoding)
      : m_iconv(::iconv_open(pToEncoding, pFromEncoding))
    {
      if (m_iconv == reinterpret_cast<iconv_t>(-1))
      {
        throw TReadableException(gTranslateConversionError(pFromEncoding, pToEncoding));
      }
    }

    ~TIconv()
    {
      Close();
    }

    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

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

  if (OutputBufferSize < 16)
  {
    OutputBufferSize = 16;
  }
  TArray<char> Output(static_cast<int>(OutputBufferSize));

  char* pIn = const_cast<char*>(pInput);
  size_t InputLeft = Length;
  bool Stop = false;
  bool Flushed = false;

  while (!Stop && !Flushed)
  {
    char* pOutStart = Output.FirstWrite();
    char* pOut = pOutStart;
    size_t OutputLeft = OutputBufferSize;

    while (InputLeft > 0)
    {
      if (Iconv.Convert(&pIn, &InputLeft, &pOut, &OutputLeft) != static_cast<size_t>(-1))
      {
        continue;
      }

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
        ++pIn;
        --InputLeft;
      }
      else
      {
        Stop = true;
        break;
      }
    }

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
      pSink(pSinkContext, pOutStart, Produced);
    }
    else if (!Flushed)
    {
      // No progress at all: a character larger than the whole buffer.
      Stop = true;
    }
  }
}
