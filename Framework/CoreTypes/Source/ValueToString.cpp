/*
 * Converts numbers, booleans and strings to text and back. Numbers try shortcuts first: shared
 * constants for common values, and integer arithmetic, to_chars or from_chars for floats in the
 * default formats. Other numbers go through SToStringFormat or SFromStringFormat, which narrow the
 * format to 8 bits, let SFormatFits check it and then call snprintf or sscanf. Shared string
 * constants are used only once their initialised flags are set; until then literals or the general
 * path serve. The printf and scanf path follows the locale's decimal mark, gFloatToChars and
 * gCharsToFloat do not.
 */
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/CoreTypes/Source/AllocaArray.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// -------------------------------------------------------------------------------------------------

// Texts and formats longer than this are narrowed on the heap, so that a
// pathological text cannot exhaust the stack.
const size_t kMaxStackBytes = 4096;

// Heap block for the rare narrowed copy that is too long for the stack.
class TNarrowHeapBlock
{
public:
  // A null block tells M_NARROWED_COPY to use its stack buffer, so this limit and that buffer's
  // size must stay the same constant. Exactly 4096 bytes still go on the stack.
  explicit TNarrowHeapBlock(size_t Bytes)
    : mpMemory((Bytes > kMaxStackBytes) ? TMemory::Alloc("TAllocaArray", Bytes) : nullptr) { }
  ~TNarrowHeapBlock() { TMemory::Free(mpMemory); }

  // The block is freed in the destructor, so a copy would free it twice.
  TNarrowHeapBlock(const TNarrowHeapBlock&) = delete;
  TNarrowHeapBlock& operator=(const TNarrowHeapBlock&) = delete;

  void* Memory() const { return mpMemory; }

private:
  void* mpMemory;
};

int SSizeWithTerminator(const TString& String)
{
  const int Size = String.Size();
  // INT_MAX + 1 would overflow, so that length is diverted before the addition.
  if (Size == INT_MAX)
  {
    gThrowOutOfStackMemory();
  }
  return Size + 1;
}

// Every code unit above 126 becomes '~'; the terminating 0 is kept.
void SNarrow(const TString& String, char* pDest, int SizeWithTerminator)
{
  const char16_t* pChars = String.Chars();
  // One code unit gives one char, so both sizes agree. U+00E9 (233) becomes 126, which no numeric
  // conversion accepts, so scanning a number stops there.
  for (int i = 0; i < SizeWithTerminator; ++i)
  {
    pDest[i] = (char)((pChars[i] > 126) ? 126 : pChars[i]);
  }
}

// An unsigned 128-bit integer with what the digit loop below needs: 32-bit
// targets have no unsigned __int128. Shifts are below 128.
struct TWide
{
  uint64_t mHigh;
  uint64_t mLow;

  TWide(uint64_t Value = 0) : mHigh(0), mLow(Value) { }
  TWide(uint64_t High, uint64_t Low) : mHigh(High), mLow(Low) { }

  explicit operator uint64_t() const { return mLow; }

  friend TWide operator<<(const TWide& Value, int Shift)
  {
    // Without this case the last line would shift a 64-bit word by 64, which is undefined in C++.
    if (Shift == 0)
    {
      return Value;
    }
    if (Shift >= 64)
    {
      // The low word moves entirely into the high one: a shift by 70 leaves mLow << 6 on top and 0
      // below.
      return TWide(Value.mLow << (Shift - 64), 0);
    }
    return TWide((Value.mHigh << Shift) | (Value.mLow >> (64 - Shift)), Value.mLow << Shift);
  }
  friend TWide operator>>(const TWide& Value, int Shift)
  {
    // Zero is kept apart for the same reason as in the left shift.
    if (Shift == 0)
    {
      return Value;
    }
    if (Shift >= 64)
    {
      return TWide(0, Value.mHigh >> (Shift - 64));
    }
    return TWide(Value.mHigh >> Shift, (Value.mLow >> Shift) | (Value.mHigh << (64 - Shift)));
  }
  friend TWide operator+(const TWide& A, const TWide& B)
  {
    const uint64_t Low = A.mLow + B.mLow;
    // Unsigned addition wraps, so a sum below A.mLow means a carry: 2^64 - 1 plus 1 gives Low 0
    // and adds 1 to the high word.
    return TWide(A.mHigh + B.mHigh + (Low < A.mLow ? 1 : 0), Low);
  }
  friend TWide operator-(const TWide& A, const TWide& B)
  {
    // A smaller low word in A borrows 1 from the high word; the low subtraction wraps to the right
    // result by itself.
    return TWide(A.mHigh - B.mHigh - (A.mLow < B.mLow ? 1 : 0), A.mLow - B.mLow);
  }
  TWide& operator<<=(int Shift) { return *this = *this << Shift; }

  friend bool operator==(const TWide& A, const TWide& B)
  {
    return A.mHigh == B.mHigh && A.mLow == B.mLow;
  }
  friend bool operator<(const TWide& A, const TWide& B)
  {
    return A.mHigh < B.mHigh || (A.mHigh == B.mHigh && A.mLow < B.mLow);
  }
  friend bool operator>(const TWide& A, const TWide& B) { return B < A; }
  friend bool operator>=(const TWide& A, const TWide& B) { return !(A < B); }
};

// "%.9g" of a normal float from 0.0001 up to 10^9, from integers alone: the
// float is M * 2^E, so its nine digits are M * 10^K / 2^-E with the dropped
// bits rounded half to even, as printf rounds. 0 when the value lies outside
// (the caller takes the general way then).
int SNineDigitsToChars(float Value, char* pBuffer)
{
  uint32_t Bits = 0;
  // Copying the bytes reads the float's bit pattern without breaking the aliasing rules.
  std::memcpy(&Bits, &Value, sizeof(Bits));
  const int BiasedExponent = (int)((Bits >> 23) & 0xFF);
  // Exponent field 0 means zero or subnormal, 255 means infinity or NaN. Neither has the implicit
  // leading one that is added to the mantissa below.
  if (BiasedExponent == 0 || BiasedExponent == 0xFF)
  {
    return 0;
  }
  const double Magnitude = std::fabs((double)Value);
  if (!(Magnitude >= 1e-4 && Magnitude < 1e9))
  {
    return 0;
  }

  const uint64_t Mantissa = (Bits & 0x7FFFFF) | 0x800000;
  // 150 is the bias 127 plus the 23 fraction bits, so the magnitude is Mantissa * 2^Exponent. For
  // 1.5 the field is 127 and the mantissa 12582912, and 12582912 / 2^23 is 1.5.
  const int Exponent = BiasedExponent - 150;
  const uint64_t kLow = 100000000;
  const uint64_t kHigh = 1000000000;

  // Decimal exponent X (10^X <= value < 10^(X + 1)), first guessed, then
  // corrected by the digits it gives.
  int X = (int)std::floor(std::log10(Magnitude));
  uint64_t Digits = 0;
  // log10 may round across a power of ten, so the guess can be off by one. Each retry moves X by
  // one step, and after three tries the caller's general way takes over. For 0.1f, X is -1 and K
  // is 9: 13421773 * 10^9 / 2^27 has the whole part 100000001, which ends up as "0.100000001".
  for (int Attempt = 0; ; ++Attempt)
  {
    const int K = 8 - X;
    // With K at most 14 the product stays below 2^24 * 10^14, about 2^71, and so fits into TWide.
    if (K < 0 || K > 14 || Attempt > 2)
    {
      return 0;
    }
    TWide Numerator = Mantissa;
    for (int i = 0; i < K; ++i)
    {
      // Times ten, as eight times plus two times.
      Numerator = (Numerator << 3) + (Numerator << 1);
    }
    int Shift = 0;
    if (Exponent >= 0)
    {
      Numerator <<= Exponent;
    }
    else
    {
      Shift = -Exponent;
    }
    const TWide Quotient = Numerator >> Shift;
    // Fewer than nine digits: X was too high, and lowering it scales by one more factor of ten.
    if (Quotient < kLow)
    {
      --X;
      continue;
    }
    // Ten digits or more: X was too low.
    if (Quotient >= kHigh)
    {
      ++X;
      continue;
    }
    Digits = (uint64_t)Quotient;
    // Without a shift nothing was dropped and the quotient is exact; Shift - 1 would also be
    // negative.
    if (Shift > 0)
    {
      const TWide Rest = Numerator - (Quotient << Shift);
      const TWide Half = (TWide)1 << (Shift - 1);
      // Rest is the dropped fraction scaled by 2^Shift, compared with one half on the same scale.
      // A tie rounds up only if the last digit is odd, so it always ends even.
      if (Rest > Half || (Rest == Half && (Digits & 1) != 0))
      {
        ++Digits;
      }
    }
    // Rounding up 999999999 gives a tenth digit; the same value is then written as 100000000 with
    // X one higher.
    if (Digits == kHigh)
    {
      Digits = kLow;
      ++X;
    }
    break;
  }
  // At nine digits "%g" uses plain notation only for X from -4 to 8. The rounding step can have
  // raised X to 9, which needs an exponent.
  if (X < -4 || X > 8)
  {
    return 0;
  }

  char Decimal[9];
  // Digits lies between 10^8 and 10^9 - 1 here, so this fills exactly nine places and the first is
  // not zero.
  for (int i = 8; i >= 0; --i)
  {
    Decimal[i] = (char)('0' + Digits % 10);
    Digits /= 10;
  }
  int Last = 8;
  // "%g" drops trailing zeros after the point, but those before it carry value. For 1500, X is 3
  // and the digits are 150000000, so Last stops at 3 and "1500" keeps both zeros.
  while (Last > 0 && Decimal[Last] == '0' && Last > X)
  {
    --Last;
  }

  int Length = 0;
  if (Bits >> 31)
  {
    pBuffer[Length++] = '-';
  }
  if (X >= 0)
  {
    for (int i = 0; i <= X; ++i)
    {
      pBuffer[Length++] = Decimal[i];
    }
    if (Last > X)
    {
      pBuffer[Length++] = '.';
      for (int i = X + 1; i <= Last; ++i)
      {
        pBuffer[Length++] = Decimal[i];
      }
    }
  }
  else
  {
    // Below one, -X - 1 zeros follow the point. For 2^-10 (0.0009765625) X is -4, so three zeros
    // precede 9765625. The longest result, a negative number with X = -4 and nine digits, takes 15
    // characters.
    pBuffer[Length++] = '0';
    pBuffer[Length++] = '.';
    for (int i = 0; i < -X - 1; ++i)
    {
      pBuffer[Length++] = '0';
    }
    for (int i = 0; i <= Last; ++i)
    {
      pBuffer[Length++] = Decimal[i];
    }
  }
  return Length;
}

} // namespace

// An 8-bit copy of a TString in the calling function's stack frame (on the
// heap only for very long texts). A macro: the stack buffer has to live in
// the frame that uses the copy.
#define M_NARROWED_COPY(Name, String) \
  const int Name##Size = SSizeWithTerminator(String); \
  TAllocaArray<char> Name(Name##Size, 1); \
  TNarrowHeapBlock Name##HeapBlock(Name.RequiredMemorySize()); \
  char Name##StackMemory[kMaxStackBytes]; \
  void* p##Name##Memory = Name##HeapBlock.Memory(); \
  if (p##Name##Memory == nullptr) \
  { \
    p##Name##Memory = Name##StackMemory; \
  } \
  Name.SetMemory(p##Name##Memory); \
  SNarrow(String, Name.Memory(), Name##Size)

namespace {

// -------------------------------------------------------------------------------------------------

enum TValueKind
{
  kIntValue,
  kFloatValue,
  kDoubleValue
};

// True when the format holds exactly one conversion (besides "%%") that
// fits the value: printf and scanf formats are program constants, but one
// that does not fit would read or write past the value.
bool SFormatFits(const char* pFormat, TValueKind Kind, bool Scanning)
{
  // Text around the conversion is allowed and skipped; only conversions are counted and checked.
  int Conversions = 0;

  for (const char* p = pFormat; *p; ++p)
  {
    if (*p != '%')
    {
      continue;
    }

    ++p;
    if (*p == '%')
    {
      continue;
    }

    // strchr also finds the terminating 0, hence the test of *p first. scanf has no such flags, so
    // a reading format with one is refused.
    while (*p && std::strchr("-+ #0'", *p))
    {
      if (Scanning)
      {
        return false;
      }
      ++p;
    }

    while (*p >= '0' && *p <= '9')
    {
      ++p;
    }

    if (*p == '.')
    {
      if (Scanning)
      {
        return false;
      }
      ++p;
      while (*p >= '0' && *p <= '9')
      {
        ++p;
      }
    }

    // '*' takes another argument (printf) or assigns nothing (scanf)
    if (*p == '*')
    {
      return false;
    }

    // Counted, not just noted, because "%lg" and "%llg" have to be told apart.
    int LongModifiers = 0;
    bool OtherModifier = false;
    while (*p && std::strchr("hlLqjzt", *p))
    {
      if (*p == 'l')
      {
        ++LongModifiers;
      }
      else
      {
        OtherModifier = true;
      }
      ++p;
    }

    // The format ended inside a conversion, as in "%.3". Going on would let the loop's ++p step
    // past the terminator.
    if (*p == 0)
    {
      return false;
    }

    const char Conversion = *p;
    bool Fits = false;

    switch (Kind)
    {
      case kIntValue:
        // printf's "%c" takes an int; scanf's would write a single char
        Fits = std::strchr(Scanning ? "diouxX" : "diouxXc", Conversion) != nullptr &&
          LongModifiers == 0 && !OtherModifier;
        break;

      case kFloatValue:
        // printf takes a float as a double, so "%lg" prints it too
        Fits = std::strchr("eEfFgGaA", Conversion) != nullptr && !OtherModifier &&
          (Scanning ? LongModifiers == 0 : LongModifiers <= 1);
        break;

      case kDoubleValue:
        Fits = std::strchr("eEfFgGaA", Conversion) != nullptr && !OtherModifier &&
          (Scanning ? LongModifiers == 1 : LongModifiers <= 1);
        break;
    }

    if (!Fits)
    {
      return false;
    }

    ++Conversions;
  }

  // With none the value would be ignored; with two, printf or scanf would fetch an argument that
  // was never passed.
  return Conversions == 1;
}

// scanf knows no precision, and glibc rejects a conversion that has one
// ("%.9g", "%.17lg"), so writing formats are read with it stripped.
void SStripPrecision(char* pFormat)
{
  // Works in place: each step writes at most as much as it reads, so pDest never overtakes p.
  // "%.17lg" becomes "%lg", while a point in the text outside a conversion stays.
  char* pDest = pFormat;
  bool InConversion = false;

  for (const char* p = pFormat; *p; )
  {
    if (!InConversion)
    {
      if (*p == '%')
      {
        // The pair is copied together; otherwise the second '%' would seem to open a conversion.
        if (p[1] == '%')
        {
          *pDest++ = *p++;
          *pDest++ = *p++;
          continue;
        }
        InConversion = true;
      }
      *pDest++ = *p++;
      continue;
    }

    if (*p == '.')
    {
      ++p;
      while (*p >= '0' && *p <= '9')
      {
        ++p;
      }
      continue;
    }

    // Only a conversion letter ends the conversion; widths and length modifiers such as 'l' are
    // copied and the search for a precision goes on.
    if (std::strchr("diouxXeEfFgGaAcspn[", *p))
    {
      InConversion = false;
    }
    *pDest++ = *p++;
  }

  *pDest = 0;
}

// Only declared, so that a type without a specialization fails to compile.
template <typename T> struct TValueKindOf;
template <> struct TValueKindOf<int> { static const TValueKind kKind = kIntValue; };
template <> struct TValueKindOf<float> { static const TValueKind kKind = kFloatValue; };
template <> struct TValueKindOf<double> { static const TValueKind kKind = kDoubleValue; };

template <typename T> struct TPrintBufferSize { enum { kSize = 256 }; };
// DBL_MAX has 309 digits before the point, so "%.3lf" can need 314 characters with the sign, more
// than the 256 used for other types.
template <> struct TPrintBufferSize<double> { enum { kSize = 512 }; };

template <typename T> struct TPrintArgument { typedef T TType; };
// printf takes floats as doubles
template <> struct TPrintArgument<float> { typedef double TType; };

char SDecimalMark()
{
  // Asked anew on each call, so a later setlocale takes effect.
  const lconv* pLocale = std::localeconv();
  if (pLocale && pLocale->decimal_point && pLocale->decimal_point[0])
  {
    return pLocale->decimal_point[0];
  }
  return '.';
}

bool SConstantsReady()
{
  // The shortcuts compare a format from one group of constants and use texts from the other, so
  // both must be ready.
  return TString::sInitialized && TDefaultStringFormatConsts::sInitialized;
}

TString SConstantOr(const TString& Constant, const char* pLiteral)
{
  // The reference is merely passed along until the flag is set; the constant itself is not read
  // before then.
  return TString::sInitialized ? Constant : TString(pLiteral);
}

// Shared by the float and the double reader.
template <typename T>
bool SStringToFloatingValue(T& Value, const TString& String, const TString& Format,
  const TString& FastPathFormat)
{
  const char DecimalMark = SDecimalMark();

  if (SConstantsReady() && DecimalMark == '.' && Format == FastPathFormat)
  {
    if (String == TString::s0Float)
    {
      Value = (T)0.0;
      return true;
    }
    else if (String == TString::s1Float)
    {
      Value = (T)1.0;
      return true;
    }
    else if (String == TString::s0Point5Float)
    {
      Value = (T)0.5;
      return true;
    }
  }

  TString Text(String);
  // sscanf knows only the locale's mark. With a comma locale "1.5" would stop at the point and
  // read as 1, so the copy gets the mark that sscanf expects.
  if (DecimalMark == ',' && Text.Find((char16_t)'.') >= 0)
  {
    Text.ReplaceChar((char16_t)'.', (char16_t)',');
  }
  else if (DecimalMark == '.' && Text.Find((char16_t)',') >= 0)
  {
    Text.ReplaceChar((char16_t)',', (char16_t)'.');
  }

  // Parsing goes into a local, so Value changes only on success. The test is > 0 because sscanf
  // returns -1 for empty input.
  T Parsed = Value;
  if (SFromStringFormat<T>(Text, Format, &Parsed) > 0)
  {
    Value = Parsed;
    return true;
  }

  return false;
}

template <typename T>
TString SFloatingToString(T Value, const TString& Format, T LargestFinite,
  const TString& FastPathFormat)
{
  // NaN and infinities are settled before the format is looked at, so their spelling is the same
  // in every format.
  if (std::isnan(Value))
  {
    return SConstantOr(TString::sNaN, "NaN");
  }
  else if (Value > LargestFinite)
  {
    return SConstantOr(TString::sInf, "INF");
  }
  else if (Value < -LargestFinite)
  {
    return SConstantOr(TString::sMinusInf, "-INF");
  }

  // "%.9g" would print 0 and 1 without a decimal part; the constants give "0.0" and "1.0". Under
  // another decimal mark, all finite values go through printf.
  if (SConstantsReady() && Format == FastPathFormat && SDecimalMark() == '.')
  {
    if (Value == (T)0.0) // also negative zero
    {
      return TString::s0Float;
    }
    else if (Value == (T)1.0)
    {
      return TString::s1Float;
    }
    else if (Value == (T)0.5)
    {
      return TString::s0Point5Float;
    }
  }

  return SToStringFormat<T>(Format, Value);
}

} // namespace

// -------------------------------------------------------------------------------------------------

TString TDefaultStringFormats<int>::SToString()
{
  // The literal serves calls made before the shared formats exist; the same holds for the other
  // defaults below.
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::sd : TString("%d");
}

TString TDefaultStringFormats<int>::SFromString()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::sd : TString("%d");
}

TString TDefaultStringFormats<int>::SToStringDisplay()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::sd : TString("%d");
}

TString TDefaultStringFormats<float>::SToString()
{
  // Nine significant digits are enough to read back the same float; a double needs 17.
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::s9g : TString("%.9g");
}

TString TDefaultStringFormats<float>::SFromString()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::sg : TString("%g");
}

TString TDefaultStringFormats<float>::SToStringDisplay()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::s3f : TString("%.3f");
}

TString TDefaultStringFormats<double>::SToString()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::s17lg : TString("%.17lg");
}

TString TDefaultStringFormats<double>::SFromString()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::slg : TString("%lg");
}

TString TDefaultStringFormats<double>::SToStringDisplay()
{
  return TDefaultStringFormatConsts::sInitialized ? TDefaultStringFormatConsts::s3lf : TString("%.3lf");
}

// -------------------------------------------------------------------------------------------------

template <typename T>
TString SToStringFormat(const TString& Format, T Value)
{
  M_NARROWED_COPY(NarrowedFormat, Format);

  // The check must come before snprintf, which trusts the format to match the argument.
  if (!SFormatFits(NarrowedFormat.Memory(), TValueKindOf<T>::kKind, false))
  {
    return TString();
  }

  char Buffer[TPrintBufferSize<T>::kSize];
  std::memset(Buffer, 0, sizeof(Buffer));

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(Buffer, sizeof(Buffer), NarrowedFormat.Memory(),
    (typename TPrintArgument<T>::TType)Value);
#pragma GCC diagnostic pop

  return TString(Buffer, TString::kAscii);
}

template <typename T>
int SFromStringFormat(const TString& String, const TString& Format, T* pValue)
{
  M_NARROWED_COPY(NarrowedText, String);
  M_NARROWED_COPY(NarrowedFormat, Format);

  // Must run before the check, which refuses any precision when scanning. This lets "%.9g" serve
  // for reading too.
  SStripPrecision(NarrowedFormat.Memory());

  if (!SFormatFits(NarrowedFormat.Memory(), TValueKindOf<T>::kKind, true))
  {
    return 0;
  }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return std::sscanf(NarrowedText.Memory(), NarrowedFormat.Memory(), pValue);
#pragma GCC diagnostic pop
}

// The template bodies live here, so another type needs its own instance as well as a TValueKindOf
// entry.
template TString SToStringFormat<int>(const TString&, int);
template TString SToStringFormat<float>(const TString&, float);
template TString SToStringFormat<double>(const TString&, double);

template int SFromStringFormat<int>(const TString&, const TString&, int*);
template int SFromStringFormat<float>(const TString&, const TString&, float*);
template int SFromStringFormat<double>(const TString&, const TString&, double*);

// -------------------------------------------------------------------------------------------------

TString ToString(bool Value, const TString& Format)
{
  if (TString::sInitialized)
  {
    return Value ? TString::sTrue : TString::sFalse;
  }
  return TString(Value ? "true" : "false");
}

TString ToString(int Value, const TString& Format)
{
  // Only "%d" may use the constants: "%03d" has to print 0 as "000".
  if (SConstantsReady() && Format == TDefaultStringFormatConsts::sd)
  {
    switch (Value)
    {
      case -1: return TString::sMinus1;
      case 0: return TString::s0;
      case 1: return TString::s1;
      default: break;
    }
  }

  return SToStringFormat<int>(Format, Value);
}

TString ToString(float Value, const TString& Format)
{
  if (SConstantsReady() && Format == TDefaultStringFormatConsts::s9g)
  {
    char Buffer[kFloatCharsSize + 1];
    // The characters come back without a terminator, so the buffer has one extra byte for it. A
    // length of 0 gives an empty text.
    Buffer[gFloatToChars(Value, Buffer)] = 0;
    return TString(Buffer, TString::kAscii);
  }
  return SFloatingToString<float>(Value, Format, FLT_MAX,
    SConstantsReady() ? TDefaultStringFormatConsts::s9g : TString());
}

TString ToString(double Value, const TString& Format)
{
  // While the constants are not ready an empty format is passed; it is never compared, because
  // SConstantsReady is tested first.
  return SFloatingToString<double>(Value, Format, DBL_MAX,
    SConstantsReady() ? TDefaultStringFormatConsts::s17lg : TString());
}

TString ToString(const TString& Value, const TString& Format)
{
  return Value;
}

// -------------------------------------------------------------------------------------------------

bool StringToValue(bool& Value, const TString& String, const TString& Format)
{
  if (TString::sInitialized)
  {
    if (String == TString::sTrue || String == TString::sYes)
    {
      Value = true;
      return true;
    }
    else if (String == TString::sFalse || String == TString::sNo)
    {
      Value = false;
      return true;
    }
  }

  // Other spellings, such as "TRUE" or "1", are matched on a lower-case copy.
  TString Lower(String);
  Lower.ToLower();

  if (Lower == TString("yes") || Lower == TString("true") || Lower == TString("1"))
  {
    Value = true;
    return true;
  }
  else if (Lower == TString("no") || Lower == TString("false") || Lower == TString("0"))
  {
    Value = false;
    return true;
  }

  return false;
}

bool StringToValue(int& Value, const TString& String, const TString& Format)
{
  if (SConstantsReady() && Format == TDefaultStringFormatConsts::sd)
  {
    if (String == TString::sMinus1)
    {
      Value = -1;
      return true;
    }
    else if (String == TString::s0)
    {
      Value = 0;
      return true;
    }
    else if (String == TString::s1)
    {
      Value = 1;
      return true;
    }
  }

  int Parsed = Value;
  if (SFromStringFormat<int>(String, Format, &Parsed) > 0)
  {
    Value = Parsed;
    return true;
  }

  return false;
}

bool StringToValue(float& Value, const TString& String, const TString& Format)
{
  // The default formats read plain decimal numbers the fast way; both are
  // "%g" to scanf.
  if (SConstantsReady() && (Format == TDefaultStringFormatConsts::sg ||
    Format == TDefaultStringFormatConsts::s9g))
  {
    const char16_t* pChars = String.Chars();
    char Narrowed[kFloatCharsSize];
    int Length = 0;
    // Stops at the end of the text, at a non-ASCII character or after 32 characters. Narrowed gets
    // no terminator; gCharsToFloat works with the end pointer instead.
    while (pChars[Length] && pChars[Length] < 128 && Length < (int)sizeof(Narrowed))
    {
      Narrowed[Length] = (char)pChars[Length];
      ++Length;
    }
    // A 0 here proves that the whole text was copied. Longer texts, and those gCharsToFloat
    // refuses, such as " 1" or "+1", go on to scanf.
    if (pChars[Length] == 0 && gCharsToFloat(Narrowed, Narrowed + Length, Value))
    {
      return true;
    }
  }
  return SStringToFloatingValue<float>(Value, String, Format,
    SConstantsReady() ? TDefaultStringFormatConsts::s9g : TString());
}

bool StringToValue(double& Value, const TString& String, const TString& Format)
{
  return SStringToFloatingValue<double>(Value, String, Format,
    SConstantsReady() ? TDefaultStringFormatConsts::s17lg : TString());
}

bool StringToValue(TString& Value, const TString& String, const TString& Format)
{
  Value = String;
  return true;
}

int StringToInt(const TString& String, const TString& Format)
{
  int Value = 0;
  // A result of 0 can mean a parsed zero or a failure; StringToValue tells them apart.
  return StringToValue(Value, String, Format) ? Value : 0;
}

double StringToDouble(const TString& String, const TString& Format)
{
  double Value = 0.0;
  return StringToValue(Value, String, Format) ? Value : 0.0;
}

// -------------------------------------------------------------------------------------------------

int gFloatToChars(float Value, char* pBuffer)
{
  const char* pConstant = nullptr;
  if (std::isnan(Value))
  {
    pConstant = "NaN";
  }
  else if (Value > FLT_MAX)
  {
    pConstant = "INF";
  }
  else if (Value < -FLT_MAX)
  {
    pConstant = "-INF";
  }
  else if (SConstantsReady())
  {
    if (Value == 0.0f) // also negative zero
    {
      pConstant = "0.0";
    }
    else if (Value == 1.0f)
    {
      pConstant = "1.0";
    }
    else if (Value == 0.5f)
    {
      pConstant = "0.5";
    }
  }
  if (pConstant)
  {
    const int Length = (int)std::strlen(pConstant);
    std::memcpy(pBuffer, pConstant, (size_t)Length);
    return Length;
  }

  // A length of 0 means nothing was written, so the buffer is still free for to_chars, which
  // handles values such as 1e-05 or 1e+09.
  if (const int Length = SNineDigitsToChars(Value, pBuffer))
  {
    return Length;
  }

  // "%.9g" of the value as printf gets it (a double): to_chars with a
  // precision writes what printf writes in the C locale.
  const std::to_chars_result Result = std::to_chars(pBuffer, pBuffer + kFloatCharsSize,
    (double)Value, std::chars_format::general, 9);
  return (Result.ec == std::errc()) ? (int)(Result.ptr - pBuffer) : 0;
}

bool gCharsToFloat(const char* pBegin, const char* pEnd, float& Value)
{
  if (pBegin == pEnd)
  {
    return false;
  }
  // Digits, points, exponents and minus signs only; from_chars takes no
  // '+' in front, and what it does take then reads as strtof reads it.
  for (const char* p = pBegin; p != pEnd; ++p)
  {
    const char c = *p;
    // '+' is let through for exponents such as "1e+09"; letters other than e and E are refused,
    // which keeps out "inf" and "nan".
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
    {
      return false;
    }
  }
  float Parsed = 0.0f;
  const std::from_chars_result Result = std::from_chars(pBegin, pEnd, Parsed,
    std::chars_format::general);
  // A stop before pEnd means trailing text: "12-3" would read as 12 and is refused. "1e99" fails
  // as out of range. Value stays untouched in both cases.
  if (Result.ec != std::errc() || Result.ptr != pEnd)
  {
    return false;
  }
  Value = Parsed;
  return true;
}
