#include "Framework/Document/Source/Value.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <cstdint>
#include <cstring>

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<int>::SToString(int value)
{
  return ::ToString(value, TString("%d"));
}

bool TObservableValueTraits<int>::SFromString(int& value, const TString& string)
{
  return ::StringToValue(value, string, TString("%d"));
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<bool>::SToString(bool value)
{
  return ::ToString(value, TString());
}

bool TObservableValueTraits<bool>::SFromString(bool& value, const TString& string)
{
  return ::StringToValue(value, string, TString());
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<float>::SToString(float value)
{
  return ::ToString(value, TDefaultStringFormats<float>::SToString());
}

bool TObservableValueTraits<float>::SFromString(float& value, const TString& string)
{
  return ::StringToValue(value, string, TDefaultStringFormats<float>::SFromString());
}

bool TObservableValueTraits<float>::SEqual(float first, float second)
{
  uint32_t firstBits;
  uint32_t secondBits;
  std::memcpy(&firstBits, &first, sizeof(firstBits));
  std::memcpy(&secondBits, &second, sizeof(secondBits));
  return firstBits == secondBits;
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<TString>::SToString(const TString& value)
{
  return value;
}

bool TObservableValueTraits<TString>::SFromString(TString& value, const TString& string)
{
  value = string;
  return true;
}

bool TObservableValueTraits<TString>::SEqual(const TString& first, const TString& second)
{
  return first == second;
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<TColor>::SToString(const TColor& value)
{
  return ::ToString(value);
}

bool TObservableValueTraits<TColor>::SFromString(TColor& value, const TString& string)
{
  return ::StringToValue(value, string);
}

bool TObservableValueTraits<TColor>::SEqual(const TColor& first, const TColor& second)
{
  return first == second;
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<TPointT<int> >::SToString(const TPointT<int>& value)
{
  const TString format("%d");
  TString string = ::ToString(value.X(), format);
  string.AppendChar(',');
  string.Append(::ToString(value.Y(), format));
  return string;
}

bool TObservableValueTraits<TPointT<int> >::SFromString(TPointT<int>& value,
  const TString& string)
{
  const TList<TString> parts = string.SplitAt((char16_t)',');
  if (parts.Size() != 2)
  {
    return false;
  }

  const TString format("%d");
  int x = 0;
  int y = 0;
  if (!::StringToValue(x, parts[0], format) || !::StringToValue(y, parts[1], format))
  {
    return false;
  }

  value = TPointT<int>(x, y);
  return true;
}

bool TObservableValueTraits<TPointT<int> >::SEqual(const TPointT<int>& first,
  const TPointT<int>& second)
{
  return first.X() == second.X() && first.Y() == second.Y();
}

// -------------------------------------------------------------------------------------------------

TString TObservableValueTraits<TDirectory>::SToString(const TDirectory& value)
{
  return ::ToString(value);
}

bool TObservableValueTraits<TDirectory>::SFromString(TDirectory& value, const TString& string)
{
  return ::StringToValue(value, string);
}

bool TObservableValueTraits<TDirectory>::SEqual(const TDirectory& first,
  const TDirectory& second)
{
  return first == second;
}

// -------------------------------------------------------------------------------------------------

template class TObservableConstBaseType<int>;
template class TObservableConstBaseType<bool>;
template class TObservableConstBaseType<float>;
template class TObservableConstBaseType<TString>;
template class TObservableConstBaseType<TColor>;
template class TObservableConstBaseType<TPointT<int> >;
template class TObservableConstBaseType<TDirectory>;

template class TObservableBaseType<int>;
template class TObservableBaseType<bool>;
template class TObservableBaseType<float>;
template class TObservableBaseType<TString>;
template class TObservableBaseType<TColor>;
template class TObservableBaseType<TPointT<int> >;
template class TObservableBaseType<TDirectory>;
