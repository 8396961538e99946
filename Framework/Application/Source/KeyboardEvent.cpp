/*
 * Fills the keyboard event's fields and marks its base class as kKeyboardEvent.
 */
#include "Framework/Application/Source/KeyboardEvent.h"

TKeyboardEvent::TKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat,
  const TWeakPtr<TWindow>& pWindow)
  : TApplicationEvent(kKeyboardEvent),
    mKey(Key),
    mType(Type),
    mIsAutoRepeat(IsAutoRepeat),
    mpWindow(pWindow)
{
}
