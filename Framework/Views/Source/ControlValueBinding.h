#pragma once

#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"

// The value that a control shows, held weakly: the control observes it,
// directly in the notifying thread, from the binding's construction to its
// destruction. A value that dies first is simply gone.
template <class T>
class TControlValueBinding
{
public:
  // The control's function receives the value's messages. No value binds
  // nothing.
  template <class TControlType>
  TControlValueBinding(TValue<T>* pValue, TControlType* pControl,
    void (TControlType::*pFunction)(TObservable* pSender, int Message))
    : mpValue(pValue), mpControl(pControl)
  {
    if (pValue)
    {
      pValue->AddObserver(TObservable::TObserverCallback(pControl, pFunction),
        TObservable::kDeliverDirect);
    }
  }

  ~TControlValueBinding()
  {
    if (TValue<T>* pValue = mpValue.Object())
    {
      pValue->RemoveObserver(mpControl);
    }
  }

  TControlValueBinding(const TControlValueBinding&) = delete;
  TControlValueBinding& operator=(const TControlValueBinding&) = delete;

  // Null without a value or after it died.
  TValue<T>* Object() const { return mpValue.Object(); }

private:
  TWeakPtr<TValue<T> > mpValue;
  const TObserver* mpControl;
};
