/*
 * Attaches linked values to their view through an installed function, so this code needs no
 * definition of TView.
 */
#include "Framework/Document/Source/LinkedViewValue.h"

TLinkedViewValueBase::TPAddToViewFunc TLinkedViewValueBase::spAddToViewFunc = nullptr;

TLinkedViewValueBase::TLinkedViewValueBase(TView* pView)
  : mpView(pView)
{
  // This runs before the derived constructors, so the function may store the pointer but must not
  // call UpdateFromModel yet.
  if (mpView && spAddToViewFunc)
  {
    spAddToViewFunc(mpView, this);
  }
}

TLinkedViewValueBase::~TLinkedViewValueBase()
{
}

void TLinkedViewValueBase::SSetAddToViewFunc(TPAddToViewFunc pFunc)
{
  spAddToViewFunc = pFunc;
}

TLinkedViewValueBase::TPAddToViewFunc TLinkedViewValueBase::SAddToViewFunc()
{
  return spAddToViewFunc;
}

template class TConstLinkedViewValue<bool>;
template class TConstLinkedViewValue<int>;
template class TConstLinkedViewValue<float>;
template class TConstLinkedViewValue<TString>;

template class TLinkedViewValue<bool>;
template class TLinkedViewValue<int>;
template class TLinkedViewValue<float>;
template class TLinkedViewValue<TString>;
