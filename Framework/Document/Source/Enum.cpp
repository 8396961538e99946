/*
 * Converts enumeration values to and from their display names, using the position in EnumNames()
 * as the value.
 */
#include "Framework/Document/Source/Enum.h"

TString TObservableEnumBase::ToString() const
{
  const int index = Value();
  if (index == -1)
  {
    return TString();
  }

  // Values past the end give an empty text, just as -1 does: with three names, 3 has none.
  const TList<TString> names = EnumNames();
  if (index < 0 || index >= names.Size())
  {
    return TString();
  }
  return names[index];
}

void TObservableEnumBase::FromString(const TString& string)
{
  if (string.IsEmpty())
  {
    return;
  }

  const TList<TString> names = EnumNames();
  for (int i = 0; i < names.Size(); ++i)
  {
    if (names[i] == string)
    {
      SetValue(i);
      return;
    }
  }
}

// -------------------------------------------------------------------------------------------------

template <>
TList<TString> TObservableEnum<TBaseViewsPrefsEnums::TMappingMode>::EnumNames() const
{
  // The order must match the enumerators: kMacroMapping is 2, so its name comes third.
  TList<TString> names;
  names.PreallocateSpace(3);
  names.Append(TString("None"));
  names.Append(TString("Midi Mapping"));
  names.Append(TString("Macro Mapping"));
  return names;
}

template <>
TList<TString> TObservableEnum<TGraphPortEnums::TScaleFactor>::EnumNames() const
{
  TList<TString> names;
  names.PreallocateSpace(3);
  names.Append(TString("Auto"));
  names.Append(TString("100%"));
  names.Append(TString("200%"));
  return names;
}

// The instantiations follow the EnumNames() specializations, which must be declared before the
// class is instantiated.
template class TObservableEnum<TBaseViewsPrefsEnums::TMappingMode>;
template class TObservableEnum<TGraphPortEnums::TScaleFactor>;
