#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Value.h"

#include <cstddef>

class TView;

// The link between a view and a value: it registers itself with the view,
// whose list of linked values owns it and deletes it with the view. The
// view calls UpdateFromModel on each of its linked values when it is shown
// and when its window refreshes.
class TLinkedViewValueBase
{
public:
  // Appends a linked value to the view's list of linked values, which
  // takes it over; installed by the views.
  typedef void (*TPAddToViewFunc)(TView* pView, TLinkedViewValueBase* pLinkedValue);

  explicit TLinkedViewValueBase(TView* pView);
  virtual ~TLinkedViewValueBase();

  TLinkedViewValueBase(const TLinkedViewValueBase&) = delete;
  TLinkedViewValueBase& operator=(const TLinkedViewValueBase&) = delete;

  virtual void UpdateFromModel() = 0;

  TView* View() const { return mpView; }

  static void SSetAddToViewFunc(TPAddToViewFunc pFunc);
  static TPAddToViewFunc SAddToViewFunc();

private:
  TView* mpView;

  static TPAddToViewFunc spAddToViewFunc;
};

// Shows a value that is owned elsewhere, read through a getter. The value
// is cached; UpdateFromModel reads the model again and notifies when it
// changed there.
template <class T>
class TConstLinkedViewValue : public TValue<T>, public TLinkedViewValueBase
{
public:
  typedef TFunctionPtr<T> TGetter;

  TConstLinkedViewValue(TView* pView, const TGetter& getter)
    : TValue<T>(), TLinkedViewValueBase(pView), mGetter(getter), mCachedValue(getter())
  {
  }

  static void* operator new(size_t size)
  {
    return TMemory::AllocSmallObject("TLinkedViewValue", size);
  }
  static void operator delete(void* pMemory) { TMemory::FreeSmallObject(pMemory); }
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  bool TextIsXmlSafe() const override { return true; }
  // Never stored.
  TString ToString() const override { return TString(); }
  void FromString(const TString& string) override { }

  const T& Value() const override { return mCachedValue; }
  void SetValue(const T& value) override { }
  void SetValueAndNotify(const T& value) override { }

  void UpdateFromModel() override
  {
    const T value = mGetter();
    if (!TObservableValueTraits<T>::SEqual(value, mCachedValue))
    {
      this->NotifyWillChange();
      mCachedValue = value;
      this->NotifyChanged();
    }
  }

protected:
  TGetter mGetter;
  T mCachedValue;
};

// A linked value that also writes through a setter. After a write the
// cache holds what the getter reads back, which may differ from what was
// written (a model that clamps).
template <class T>
class TLinkedViewValue : public TConstLinkedViewValue<T>
{
public:
  typedef typename TConstLinkedViewValue<T>::TGetter TGetter;
  typedef TFunctionPtr<void, T> TSetter;

  TLinkedViewValue(TView* pView, const TGetter& getter, const TSetter& setter)
    : TConstLinkedViewValue<T>(pView, getter), mSetter(setter)
  {
  }

  void SetValue(const T& value) override
  {
    if (!TObservableValueTraits<T>::SEqual(value, this->mCachedValue))
    {
      SetValueAndNotify(value);
    }
  }

  void SetValueAndNotify(const T& value) override
  {
    this->NotifyWillChange();
    mSetter(value);
    this->mCachedValue = this->mGetter();
    this->NotifyChanged();
  }

private:
  TSetter mSetter;
};

extern template class TConstLinkedViewValue<bool>;
extern template class TConstLinkedViewValue<int>;
extern template class TConstLinkedViewValue<float>;
extern template class TConstLinkedViewValue<TString>;

extern template class TLinkedViewValue<bool>;
extern template class TLinkedViewValue<int>;
extern template class TLinkedViewValue<float>;
extern template class TLinkedViewValue<TString>;
