/*
 * Hands kMouseEvent to the base class as the event's kind and stores the arguments.
 */
#include "Framework/Application/Source/MouseEvent.h"

TMouseEvent::TMouseEvent(int Type, const TPointT<int>& Position, bool IsSynthesized,
  const TWeakPtr<TWindow>& pWindow)
  : TApplicationEvent(kMouseEvent),
    mType(Type),
    mPosition(Position),
    mIsSynthesized(IsSynthesized),
    mpWindow(pWindow)
{
}
