#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TWindow;

// One key going down or up, with the modifiers in force at the time.
class TKeyboardEvent : public TApplicationEvent
{
public:
  enum TType
  {
    kKeyDown = 0,
    kKeyUp = 1
  };

  // The window is held weakly: null once it died.
  TKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat,
    const TWeakPtr<TWindow>& pWindow);

  TKeyboardKey Key() const { return mKey; }
  int Type() const { return mType; }
  // Both events of a down/up pair made by the key's auto-repeat.
  bool IsAutoRepeat() const { return mIsAutoRepeat; }
  TWindow* Window() const { return mpWindow.Object(); }

private:
  TKeyboardKey mKey;
  int mType;
  bool mIsAutoRepeat;
  TWeakPtr<TWindow> mpWindow;
};
