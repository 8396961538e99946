#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Value.h"

// An int value that is shown and stored through a fixed list of names:
// the value is the index of its name, -1 stands for no value.
class TObservableEnumBase : public TObservableBaseType<int>
{
public:
  TObservableEnumBase() : TObservableBaseType<int>(0) { }
  TObservableEnumBase(int value) : TObservableBaseType<int>(value) { }
  TObservableEnumBase(const TObservableEnumBase& other) : TObservableBaseType<int>(other) { }

  TObservableEnumBase& operator=(int value)
  {
    SetValue(value);
    return *this;
  }

  virtual TList<TString> EnumNames() const = 0;

  // Names may hold any character.
  bool TextIsXmlSafe() const override { return false; }
  // The name of the value; empty for -1.
  TString ToString() const override;
  // Sets the value whose name equals the text; an empty or unknown text
  // changes nothing.
  void FromString(const TString& string) override;
};

// An enumeration value of type T; the names come from the enumeration.
template <class T>
class TObservableEnum : public TObservableEnumBase
{
public:
  TObservableEnum() { }
  TObservableEnum(int value) : TObservableEnumBase(value) { }
  TObservableEnum(const TObservableEnum& other) : TObservableEnumBase(other) { }

  TObservableEnum& operator=(const TObservableEnum& other)
  {
    SetValue(other.Value());
    return *this;
  }
  TObservableEnum& operator=(int value)
  {
    SetValue(value);
    return *this;
  }

  T EnumValue() const { return (T)Value(); }

  TList<TString> EnumNames() const override;
};

// The enumerations whose names documents store. They are declared here,
// below their owners, so that the document library can name them; the
// owners take them over as their own nested types by deriving from these
// holders (TBaseViewsPrefs::TMappingMode, TGraphPort::TScaleFactor).
class TBaseViewsPrefsEnums
{
public:
  enum TMappingMode
  {
    kMappingNone = 0,
    kMidiMapping = 1,
    kMacroMapping = 2
  };
};

class TGraphPortEnums
{
public:
  enum TScaleFactor
  {
    kScaleFactorAuto = 0,
    kScaleFactor100 = 1,
    kScaleFactor200 = 2
  };
};

// "None", "Midi Mapping", "Macro Mapping".
template <>
TList<TString> TObservableEnum<TBaseViewsPrefsEnums::TMappingMode>::EnumNames() const;
// "Auto", "100%", "200%".
template <>
TList<TString> TObservableEnum<TGraphPortEnums::TScaleFactor>::EnumNames() const;

extern template class TObservableEnum<TBaseViewsPrefsEnums::TMappingMode>;
extern template class TObservableEnum<TGraphPortEnums::TScaleFactor>;
