/*
 * Takes the key events of one window, passes them to the main frame view, and checks at the start
 * of each frame whether a held key is due to repeat. The received key state changes before a
 * dispatch and the dispatched one after it, so the two differ while a key is being handled.
 * Repeats go out through the application event queue as up and down pairs. Held keys that the real
 * keyboard no longer shows are released after a run of mismatching frames. Activating the window
 * reloads both states and corrects the key still in progress.
 */
#include "Framework/Views/Source/KeyboardEventHandler.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/MouseEventHandler.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <memory>

namespace
{
  // A key held this long starts repeating.
  const float kKeyRepeatDelayMs = 250.0f;
  // Polled frames of disagreement before lost releases are sent.
  const int kMismatchFramesForRecovery = 60;

  int SKeyboardRepeatRate()
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    // The value serves as the pause in milliseconds between two repeats, because UpdateKeyRepeat
    // compares it with DiffInMs(); 40 allows at most about 25 repeats a second.
    return pPrefs ? pPrefs->mKeyboardRepeatRate.Value() : 40;
  }

  void SSendKey(const TKeyboardKey& Key, int Type, TWindow* pWindow)
  {
    if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
    {
      const TPtr<TApplicationEvent> pEvent(new TKeyboardEvent(Key, Type, true,
        TWeakPtr<TWindow>(pWindow)));
      pQueue->SendEvent(pEvent.Object());
    }
  }
}

TKeyboardEventHandler::TKeyboardEventHandler(TMainFrameView* pMainFrameView)
  : mIsRepeating(false),
    mKeyInProgressType(TKeyboardEvent::kKeyDown),
    mMismatchFrames(0),
    mpMainFrameView(pMainFrameView)
{
  // Both states start from the real keyboard, so keys already held at this moment count as
  // pressed.
  TApplication::KeyboardState(mReceivedKeys);
  TApplication::KeyboardState(mDispatchedKeys);
}

TKeyboardEventHandler::~TKeyboardEventHandler() = default;

TViewWindow* TKeyboardEventHandler::Window() const
{
  TMainFrameView* pView = mpMainFrameView.Object();
  TMainFrameWindowLink* pLink = pView ? pView->Window() : nullptr;
  return pLink ? dynamic_cast<TViewWindow*>(pLink->LinkedWindow()) : nullptr;
}

void TKeyboardEventHandler::HandleKeyboardEvent(TKeyboardEvent* pEvent)
{
  const TKeyboardKey Key = pEvent->Key();
  const int Type = pEvent->Type();
  const bool Up = (Type == TKeyboardEvent::kKeyUp);
  // The second argument of SetKeyState is true for a released key, hence Up.
  mReceivedKeys.SetKeyState(Key.ScanCode(), Up);
  // During a drag a plain Escape does not reach the views: its press is swallowed and its release
  // cancels the drag. With a modifier it is dispatched like other keys.
  if (TGuiEventTarget::SIsDragging() && Key.ScanCode() == TKeyboardKey::kKeyEscape &&
      Key.Modifiers() == 0)
  {
    if (Up)
    {
      TGuiEventTarget::SCancelDrag();
    }
  }
  else if (mpMainFrameView.Object())
  {
    DispatchKey(Key, Type, pEvent->IsAutoRepeat());
  }
  mDispatchedKeys.SetKeyState(Key.ScanCode(), Up);

  TViewWindow* pWindow = Window();
  if (pWindow && TGuiEventTarget::SIsDragging() && Key.IsModifierKey())
  {
    // The drag operation is asked for again when a modifier changes, so the cursor follows without
    // a mouse move.
    if (const TPtr<TMouseEventHandler> pMouse = pWindow->MouseEventHandler())
    {
      pMouse->UpdateDragCursor(pMouse->DragOperation());
    }
  }
}

void TKeyboardEventHandler::DispatchKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // The counted pointer keeps the view alive until the method ends, even if handling the key drops
  // other references to it.
  const TPtr<TMainFrameView> pView(mpMainFrameView.Object());
  if (!pView)
  {
    return;
  }
  std::unique_ptr<TDocumentRoot::TManeuverScope> pScope;
  if (TViewWindow* pWindow = Window())
  {
    if (TDocumentRoot* pDocument = pWindow->Document())
    {
      pScope.reset(new TDocumentRoot::TManeuverScope(pDocument));
    }
  }
  // A modal loop inside the dispatch leaves the outer key intact.
  const TKeyboardKey SavedKey(mKeyInProgress);
  const int SavedType = mKeyInProgressType;
  mKeyInProgress = Key;
  mKeyInProgressType = Type;
  // An exception must restore the outer key too, or OnWindowActivated would go on correcting a key
  // that is no longer in progress.
  try
  {
    if (!IsAutoRepeat)
    {
      // Only real events restart the hold timer. A repeat doing so would push the next one back by
      // the full initial delay.
      UpdateKeyRepeat(true);
    }
    if (Key.IsModifierKey() && !IsAutoRepeat)
    {
      pView->SetModifierKeys(Key.Modifiers());
    }
    if (!pView->IsInputBlocked())
    {
      pView->HandleKeyboardEvent(Key, Type, IsAutoRepeat);
    }
  }
  catch (...)
  {
    mKeyInProgress = SavedKey;
    mKeyInProgressType = SavedType;
    throw;
  }
  mKeyInProgress = SavedKey;
  mKeyInProgressType = SavedType;
}

// Called in two ways: DispatchKey passes true to restart the timing for a real event, and PollKeys
// passes false and gets true when a repeat is due. A key held from 0 ms starts repeating at the
// first poll past 250 ms, then again whenever the last repeat is older than SKeyboardRepeatRate().
bool TKeyboardEventHandler::UpdateKeyRepeat(bool IsNew)
{
  const bool Pressed = !mReceivedKeys.PressedKeys().IsEmpty();
  if (IsNew)
  {
    mKeyDownTime.Start();
    mIsRepeating = false;
    mMismatchFrames = 0;
  }
  else
  {
    mIsRepeating = Pressed && mKeyDownTime.DiffInMs() > kKeyRepeatDelayMs;
    // The full keyboard state is read only while a key repeats or the modifiers disagree; on other
    // frames the comparison ends here.
    if (!mIsRepeating && mReceivedKeys.ModifierFlags() == TApplication::PressedModifiers())
    {
      mMismatchFrames = 0;
    }
    else
    {
      TKeyboardState Real;
      TApplication::KeyboardState(Real);
      if (Real == mReceivedKeys)
      {
        mMismatchFrames = 0;
      }
      else if (++mMismatchFrames >= kMismatchFramesForRecovery)
      {
        mMismatchFrames = 0;
        // The modifiers and the key list are copied first, because each DispatchKey below can run
        // code that changes mReceivedKeys.
        const int Modifiers = mReceivedKeys.ModifierFlags();
        const TList<TKeyboardKey::TScanCode> Down = mReceivedKeys.PressedKeys();
        for (int i = 0; i < Down.Size(); ++i)
        {
          if (!Real.IsKeyDown(Down[i]))
          {
            DispatchKey(TKeyboardKey(Down[i], Modifiers), TKeyboardEvent::kKeyUp, false);
          }
        }
        TApplication::KeyboardState(mReceivedKeys);
        TApplication::KeyboardState(mDispatchedKeys);
      }
    }
  }

  if (!Pressed && !IsNew)
  {
    // With nothing pressed both timers are kept at the present, so idle time does not count as
    // holding a key.
    mKeyDownTime.Start();
    mLastRepeatTime.Start();
    return false;
  }
  if (!mIsRepeating)
  {
    return IsNew;
  }
  if (mLastRepeatTime.DiffInMs() > (float)SKeyboardRepeatRate())
  {
    mLastRepeatTime.Start();
    return true;
  }
  return false;
}

void TKeyboardEventHandler::PollKeys()
{
  TViewWindow* pWindow = Window();
  const TPtr<TMainFrameView> pView(mpMainFrameView.Object());
  if (!pWindow || !pView)
  {
    return;
  }
  if (!pWindow->IsActive() || !pWindow->ShouldOverrideSystemShortcuts() ||
      pView->IsInputBlocked())
  {
    mIsRepeating = false;
    return;
  }
  if (!UpdateKeyRepeat(false))
  {
    return;
  }
  if (TDocumentRoot* pDocument = pWindow->Document())
  {
    // A key and all its repeats are one step; the real release closes it.
    if (!pDocument->IsInManeuver())
    {
      pDocument->BeginManeuver();
    }
  }
  // Sending a key can run code that closes the window or changes the key states. The window is
  // therefore held, the list is a copy, and every key is checked again before it is sent.
  const TPtr<TWindow> pHoldWindow(pWindow);
  const int Modifiers = mReceivedKeys.ModifierFlags();
  const TList<TKeyboardKey::TScanCode> Pressed = mReceivedKeys.PressedKeys();
  for (int i = 0; i < Pressed.Size(); ++i)
  {
    const int ScanCode = Pressed[i];
    if (!TApplication::IsKeyPressed(ScanCode) || !mReceivedKeys.IsKeyDown(ScanCode))
    {
      continue;
    }
    const TKeyboardKey Key(ScanCode, Modifiers);
    if (mIsRepeating)
    {
      if (!Key.IsModifierKey())
      {
        // The pair ends with the down, so the key still counts as held afterwards.
        SSendKey(Key, TKeyboardEvent::kKeyUp, pWindow);
        SSendKey(Key, TKeyboardEvent::kKeyDown, pWindow);
      }
    }
    else if (!mDispatchedKeys.IsKeyDown(ScanCode))
    {
      SSendKey(Key, TKeyboardEvent::kKeyDown, pWindow);
    }
  }
}

bool TKeyboardEventHandler::HandleEvent(TApplicationEvent* pEvent)
{
  TMainFrameView* pView = mpMainFrameView.Object();
  if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
  {
    if (pView && pView->Window())
    {
      PollKeys();
    }
  }
  else if (dynamic_cast<TKeyboardLanguageChangedEvent*>(pEvent))
  {
    if (pView)
    {
      pView->Invalidate();
    }
  }
  return true;
}

void TKeyboardEventHandler::OnWindowActivated()
{
  TApplication::KeyboardState(mReceivedKeys);
  TApplication::KeyboardState(mDispatchedKeys);
  mIsRepeating = false;
  mKeyDownTime.Start();
  if (mKeyInProgress.ScanCode() >= 0)
  {
    // The dispatched state shows the key in progress as it was before its
    // event.
    const int ScanCode = mKeyInProgress.ScanCode();
    // The keyboard already shows this key as down although its event is not through yet, so it is
    // set back to released. HandleKeyboardEvent records the final state after the dispatch.
    if (mKeyInProgressType == TKeyboardEvent::kKeyDown && mDispatchedKeys.IsKeyDown(ScanCode))
    {
      mDispatchedKeys.SetKeyState(ScanCode, true);
    }
    else if (mKeyInProgressType == TKeyboardEvent::kKeyUp && !mDispatchedKeys.IsKeyDown(ScanCode))
    {
      mDispatchedKeys.SetKeyState(ScanCode, false);
    }
  }
}

void TKeyboardEventHandler::OnWindowDeactivated()
{
  const TList<TKeyboardKey::TScanCode> Down = mReceivedKeys.PressedKeys();
  for (int i = 0; i < Down.Size(); ++i)
  {
    if (TKeyboardKey(Down[i]).IsModifierKey())
    {
      if (const TPtr<TMainFrameView> pView = mpMainFrameView.Object())
      {
        pView->SetModifierKeys(mReceivedKeys.ModifierFlags());
      }
      return;
    }
  }
}
