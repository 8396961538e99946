#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"

// Counts the clipboard content announcements of the context's queue.
class TClipboardContentListener : public TApplicationEventListener
{
public:
  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    if (dynamic_cast<TClipboardContentChangedEvent*>(pEvent))
    {
      ++mChanges;
    }
    return true;
  }

  int mChanges = 0;
};
