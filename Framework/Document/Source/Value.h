#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Serializable.h"

// Read access to a value.
template <class T>
class TConstValue : public TSerializable
{
public:
  TConstValue() = default;
  TConstValue(const TConstValue& other) : TSerializable(other) { }

  virtual const T& Value() const = 0;
};

// Read and write access to a value.
template <class T>
class TValue : public TConstValue<T>
{
public:
  TValue() = default;
  TValue(const TValue& other) : TConstValue<T>(other) { }

  // Sets and notifies, but only when the value really changes.
  virtual void SetValue(const T& value) = 0;
  // Sets and notifies, also when the value is unchanged.
  virtual void SetValueAndNotify(const T& value) = 0;

  TValue& operator=(const T& value)
  {
    SetValue(value);
    return *this;
  }
};

// Text form and equality of the stored value types. The texts are part of
// the file format; equality decides whether a set is a change.
template <class T>
class TObservableValueTraits;

template <>
class TObservableValueTraits<int>
{
public:
  static bool STextIsXmlSafe() { return true; }
  static TString SToString(int value);
  static bool SFromString(int& value, const TString& string);
  static bool SEqual(int first, int second) { return first == second; }
};

template <>
class TObservableValueTraits<bool>
{
public:
  static bool STextIsXmlSafe() { return true; }
  static TString SToString(bool value);
  static bool SFromString(bool& value, const TString& string);
  static bool SEqual(bool first, bool second) { return first == second; }
};

// Floats compare by bit pattern: 0.0 and -0.0 differ, a NaN equals itself.
template <>
class TObservableValueTraits<float>
{
public:
  static bool STextIsXmlSafe() { return true; }
  static TString SToString(float value);
  static bool SFromString(float& value, const TString& string);
  static bool SEqual(float first, float second);
};

template <>
class TObservableValueTraits<TString>
{
public:
  static bool STextIsXmlSafe() { return false; }
  static TString SToString(const TString& value);
  static bool SFromString(TString& value, const TString& string);
  static bool SEqual(const TString& first, const TString& second);
};

template <>
class TObservableValueTraits<TColor>
{
public:
  static bool STextIsXmlSafe() { return true; }
  static TString SToString(const TColor& value);
  static bool SFromString(TColor& value, const TString& string);
  static bool SEqual(const TColor& first, const TColor& second);
};

// "x,y"; reading needs exactly two parts that both read as "%d".
template <>
class TObservableValueTraits<TPointT<int> >
{
public:
  static bool STextIsXmlSafe() { return true; }
  static TString SToString(const TPointT<int>& value);
  static bool SFromString(TPointT<int>& value, const TString& string);
  static bool SEqual(const TPointT<int>& first, const TPointT<int>& second);
};

template <>
class TObservableValueTraits<TDirectory>
{
public:
  static bool STextIsXmlSafe() { return false; }
  static TString SToString(const TDirectory& value);
  static bool SFromString(TDirectory& value, const TString& string);
  static bool SEqual(const TDirectory& first, const TDirectory& second);
};

// A stored value that can only be read.
template <class T>
class TObservableConstBaseType : public TValue<T>
{
public:
  typedef TObservableValueTraits<T> TTraits;

  TObservableConstBaseType() : mValue() { }
  TObservableConstBaseType(const T& value) : mValue(value) { }
  TObservableConstBaseType(const TObservableConstBaseType& other)
    : TValue<T>(other), mValue(other.mValue) { }

  const T& Value() const override { return mValue; }

  bool TextIsXmlSafe() const override { return TTraits::STextIsXmlSafe(); }
  TString ToString() const override { return TTraits::SToString(mValue); }
  void FromString(const TString& string) override { }

  void SetValue(const T& value) override { }
  void SetValueAndNotify(const T& value) override { }

protected:
  T mValue;
};

// A stored value that announces every change with kWillChange before and
// kChanged after, in the thread that changes it.
template <class T>
class TObservableBaseType : public TObservableConstBaseType<T>
{
public:
  typedef TObservableValueTraits<T> TTraits;

  TObservableBaseType() { }
  // The initial value is stored without a notification.
  TObservableBaseType(const T& value) : TObservableConstBaseType<T>(value) { }
  TObservableBaseType(const TObservableBaseType& other)
    : TObservableConstBaseType<T>(other) { }

  // Assigning sets the value (notifying when it changes); observers stay.
  TObservableBaseType& operator=(const TObservableBaseType& other)
  {
    SetValue(other.Value());
    return *this;
  }
  TObservableBaseType& operator=(const T& value)
  {
    SetValue(value);
    return *this;
  }

  // Text that does not parse changes nothing.
  void FromString(const TString& string) override
  {
    T value = this->mValue;
    if (TTraits::SFromString(value, string))
    {
      SetValue(value);
    }
  }

  void SetValue(const T& value) override
  {
    if (!TTraits::SEqual(value, this->mValue))
    {
      SetValueAndNotify(value);
    }
  }

  void SetValueAndNotify(const T& value) override
  {
    this->NotifyWillChange();
    this->mValue = value;
    this->NotifyChanged();
  }
};

extern template class TObservableConstBaseType<int>;
extern template class TObservableConstBaseType<bool>;
extern template class TObservableConstBaseType<float>;
extern template class TObservableConstBaseType<TString>;
extern template class TObservableConstBaseType<TColor>;
extern template class TObservableConstBaseType<TPointT<int> >;
extern template class TObservableConstBaseType<TDirectory>;

extern template class TObservableBaseType<int>;
extern template class TObservableBaseType<bool>;
extern template class TObservableBaseType<float>;
extern template class TObservableBaseType<TString>;
extern template class TObservableBaseType<TColor>;
extern template class TObservableBaseType<TPointT<int> >;
extern template class TObservableBaseType<TDirectory>;
