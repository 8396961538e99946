#pragma once

#include "Framework/CoreTypes/Source/String.h"

// The one text form of every stored number, boolean and string. These texts
// end up in document and preference files, so their exact spelling ("true",
// "0.0", "NaN", "INF", ...) is part of the file format.
//
// Numbers are printed and scanned with C printf/scanf formats held as
// TString. Formats must hold exactly one conversion that fits the value's
// type; any other format makes the conversion fail (empty text, false).

// -------------------------------------------------------------------------------------------------

// Default formats per type: SToString writes, SFromString reads,
// SToStringDisplay is the short form for labels.
template <typename T> class TDefaultStringFormats;

template <>
class TDefaultStringFormats<int>
{
public:
  static TString SToString();
  static TString SFromString();
  static TString SToStringDisplay();
};

template <>
class TDefaultStringFormats<float>
{
public:
  static TString SToString();
  static TString SFromString();
  static TString SToStringDisplay();
};

template <>
class TDefaultStringFormats<double>
{
public:
  static TString SToString();
  static TString SFromString();
  static TString SToStringDisplay();
};

// -------------------------------------------------------------------------------------------------

// "true" or "false"; the format is ignored.
TString ToString(bool Value, const TString& Format = TString());
TString ToString(int Value, const TString& Format = TDefaultStringFormats<int>::SToString());
// "NaN", "INF" and "-INF" for the special values; 0, 0.5 and 1 in the
// default format are "0.0", "0.5" and "1.0".
TString ToString(float Value, const TString& Format = TDefaultStringFormats<float>::SToString());
TString ToString(double Value, const TString& Format = TDefaultStringFormats<double>::SToString());
// The text itself; the format is ignored.
TString ToString(const TString& Value, const TString& Format = TString());
// Text pointers would silently pick the bool overload; pass a TString.
TString ToString(const char* pValue, const TString& Format = TString()) = delete;
TString ToString(const char16_t* pValue, const TString& Format = TString()) = delete;

// On failure the value keeps its previous content.
//
// Booleans: "true"/"yes"/"1" and "false"/"no"/"0", ignoring case.
bool StringToValue(bool& Value, const TString& String, const TString& Format = TString());
// scanf rules: leading white space is skipped and trailing text is ignored
// ("12abc" reads as 12).
bool StringToValue(int& Value, const TString& String,
  const TString& Format = TDefaultStringFormats<int>::SFromString());
// Accepts a comma or a point as decimal mark, whichever the locale uses.
bool StringToValue(float& Value, const TString& String,
  const TString& Format = TDefaultStringFormats<float>::SFromString());
bool StringToValue(double& Value, const TString& String,
  const TString& Format = TDefaultStringFormats<double>::SFromString());
// Assigns the text; always true.
bool StringToValue(TString& Value, const TString& String, const TString& Format = TString());

// The parsed value, or 0 when parsing fails.
int StringToInt(const TString& String,
  const TString& Format = TDefaultStringFormats<int>::SFromString());
double StringToDouble(const TString& String,
  const TString& Format = TDefaultStringFormats<double>::SFromString());

// -------------------------------------------------------------------------------------------------

// The text ToString(float) writes in the default format, without parsing a
// format or allocating: written into pBuffer (kFloatCharsSize bytes, not
// terminated), returning its length. The decimal mark is always a point,
// whatever the locale, so that saved files never depend on it.
enum { kFloatCharsSize = 32 };
int gFloatToChars(float Value, char* pBuffer);

// Reads a plain decimal number that fills [pBegin, pEnd) ("0.125", "-3e-05")
// to exactly the value StringToValue(float) reads from it. False for
// anything else (white space, a sign '+', hex, "INF", a comma, a value out
// of range): such texts are read the general way.
bool gCharsToFloat(const char* pBegin, const char* pEnd, float& Value);

// -------------------------------------------------------------------------------------------------

// The raw printf step (instances for int, float and double). Output beyond
// 255 (int, float) or 511 (double) characters is cut.
template <typename T>
TString SToStringFormat(const TString& Format, T Value);

// The raw scanf step (instances for int, float and double): the number of
// values assigned, -1 for an empty input, 0 for a format that does not fit T.
template <typename T>
int SFromStringFormat(const TString& String, const TString& Format, T* pValue);

extern template TString SToStringFormat<int>(const TString&, int);
extern template TString SToStringFormat<float>(const TString&, float);
extern template TString SToStringFormat<double>(const TString&, double);

extern template int SFromStringFormat<int>(const TString&, const TString&, int*);
extern template int SFromStringFormat<float>(const TString&, const TString&, float*);
extern template int SFromStringFormat<double>(const TString&, const TString&, double*);
