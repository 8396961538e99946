/*
 * Answers whether a widget may be pressed, keeps its enabled state current, and measures and draws
 * its shortcut. A change of that state, whether from the stored flag, a replaced function or the
 * linked value that polls the function, ends in EnabledStateChanged(), which redraws and then
 * calls the subclass hook. Shortcut measuring and drawing both start from ShortcutKey(), so widths
 * and pixels agree on the key. The modifier icons are static and shared, and the constructor and
 * destructor count instances to decide when to load and release them.
 */
#include "Framework/Views/Source/Control.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/FocusRootView.h"

// Set while at least one control lives. An entry can still be null then, if its bitmap is missing.
TPtr<TRecolorableBitmap> TControl::sKeyCommandIcon;
TPtr<TRecolorableBitmap> TControl::sKeyAltIcon;
TPtr<TRecolorableBitmap> TControl::sKeyMetaIcon;
TPtr<TRecolorableBitmap> TControl::sKeyShiftIcon;
int TControl::sNumControls = 0;

namespace
{
  // A missing icon leaves its slot empty; the shortcut then draws without it.
  TPtr<TRecolorableBitmap> gLoadKeyIcon(const char* pPath)
  {
    return gLoadOptionalBitmap<TRecolorableBitmap>(TString(pPath), true);
  }

  // A missing icon measures 0, which matches the drawing code: it skips such an icon without
  // advancing.
  int gIconWidth(TRecolorableBitmap* pIcon)
  {
    return pIcon ? pIcon->Size().X() : 0;
  }

  // Null without an application or a main window, so callers need a fallback.
  TKeyboardBindings* gMainWindowKeyBindings()
  {
    TApplication* pApplication = TApplication::SInstance();
    TWindow* pMainWindow = pApplication ? pApplication->MainWindow() : nullptr;
    return pMainWindow ? pMainWindow->KeyBindings() : nullptr;
  }
}

TControl::TControl()
  : mpEnabledValue(nullptr), mEnabled(true)
{
  // The old count is tested, so just the first living control loads the icons. If all controls die
  // and a new one is made, they are loaded again.
  if (sNumControls++ == 0)
  {
#if defined(_WIN32)
    sKeyCommandIcon = gLoadKeyIcon("Icons/KeyCommand_Pc.bmp");
    sKeyAltIcon = gLoadKeyIcon("Icons/KeyAlt_Pc.bmp");
    sKeyMetaIcon = gLoadKeyIcon("Icons/KeyMeta_Pc.bmp");
    sKeyShiftIcon = gLoadKeyIcon("Icons/KeyShift_Pc.bmp");
#else
    sKeyCommandIcon = gLoadKeyIcon("Icons/KeyCommand_Linux.bmp");
    sKeyAltIcon = gLoadKeyIcon("Icons/KeyAlt_Linux.bmp");
    sKeyMetaIcon = gLoadKeyIcon("Icons/KeyMeta_Linux.bmp");
    sKeyShiftIcon = gLoadKeyIcon("Icons/KeyShift_Linux.bmp");
#endif
  }
}

TControl::~TControl()
{
  if (--sNumControls == 0)
  {
    sKeyCommandIcon = TPtr<TRecolorableBitmap>();
    sKeyAltIcon = TPtr<TRecolorableBitmap>();
    sKeyMetaIcon = TPtr<TRecolorableBitmap>();
    sKeyShiftIcon = TPtr<TRecolorableBitmap>();
  }
  // The observer forwards to this control, so it must be unregistered before the control's members
  // go away.
  if (mpEnabledValue && mpEnabledObserver)
  {
    mpEnabledValue->RemoveObserver(mpEnabledObserver.Object());
  }
}

bool TControl::IsHit(int X, int Y)
{
  // A visible overlay keeps even a disabled control hittable; otherwise the overlay could not be
  // reached by the mouse.
  if (mpOverlayView && mpOverlayView->IsVisibleInTree())
  {
    return TView::IsHit(X, Y);
  }
  return IsEnabled() && TView::IsHit(X, Y);
}

bool TControl::WantsMouseCapture(int X, int Y, int Flags)
{
  // Presses on the overlay are left to the overlay, whether or not the control is enabled.
  if (mpOverlayView && mpOverlayView->IsInside(X, Y))
  {
    return false;
  }
  if (!IsEnabled())
  {
    return false;
  }
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    TView* pSubview = mSubviews[i].Object();
    if (!pSubview->IsInside(X, Y))
    {
      continue;
    }
    // An inner control or focus root view wins by its type alone, even if it would refuse the
    // capture itself. A press on a disabled inner button therefore doesn't press the outer
    // control. Other subviews block the capture only if they ask for it.
    if (dynamic_cast<TControl*>(pSubview) || dynamic_cast<TFocusRootView*>(pSubview) ||
      pSubview->WantsMouseCapture(X, Y, Flags))
    {
      return false;
    }
  }
  return IsInside(X, Y);
}

void TControl::Resized()
{
  if (mpOverlayView)
  {
    mpOverlayView->SetPosition(0, 0);
    mpOverlayView->SetSize(Width(), Height());
  }
}

bool TControl::IsEnabled() const
{
  // While a function is set, the stored flag has no influence on the result.
  return mEnabledFunction.IsSet() ? mEnabledFunction() : mEnabled;
}

void TControl::SetEnabled(bool Enabled)
{
  if (Enabled != mEnabled)
  {
    mEnabled = Enabled;
    EnabledStateChanged();
  }
}

void TControl::SetEnabledFunction(const TFunctionPtr<bool>& Function)
{
  // Taken before the function is replaced, so that the end of the method can compare effective
  // states. With the flag true and a new function returning false, the state counts as changed.
  const bool WasEnabled = IsEnabled();
  mEnabledFunction = Function;
  if (mpEnabledValue)
  {
    // The member is cleared before the old value is detached, so nothing that runs during the
    // removal finds the old value through it.
    TConstLinkedViewValue<bool>* pOld = mpEnabledValue;
    mpEnabledValue = nullptr;
    if (mpEnabledObserver)
    {
      pOld->RemoveObserver(mpEnabledObserver.Object());
    }
    RemoveLinkedValue(pOld);
  }
  if (Function.IsSet())
  {
    // Created on first use and kept for later functions; a control that never gets a function has
    // no observer.
    if (!mpEnabledObserver)
    {
      mpEnabledObserver = TPtr<TForwardingObserver<TControl> >(
        new TForwardingObserver<TControl>(this, &TControl::OnEnabledValueChanged));
    }
    mpEnabledValue = new TConstLinkedViewValue<bool>(this, Function);
    mpEnabledValue->AddObserver(TObservable::TObserverCallback(mpEnabledObserver.Object(),
      &TForwardingObserver<TControl>::OnNotification), TObservable::kDeliverInObserverThread);
  }
  if (IsEnabled() != WasEnabled)
  {
    EnabledStateChanged();
  }
}

void TControl::OnEnabledValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    EnabledStateChanged();
  }
}

void TControl::EnabledStateChanged()
{
  Invalidate();
  OnEnabledChanged();
}

void TControl::SetOverlayView(TView* pView)
{
  // mpOverlayView still holds the old overlay while it leaves the tree. Passing null just removes
  // the overlay.
  if (mpOverlayView)
  {
    RemoveSubview(mpOverlayView.Object());
  }
  mpOverlayView = TPtr<TView>(pView);
  if (pView)
  {
    AddSubview(pView);
    // Fits the new overlay to the control at once, without waiting for the next change of size.
    Resized();
  }
}

bool TControl::HasShortcut() const
{
  return mShortcutCommand.IsSet() || mShortcutKey.ScanCode() != TKeyboardKey::kNoKey;
}

TKeyboardKey TControl::ShortcutKey() const
{
  TKeyboardBindings* pBindings = gMainWindowKeyBindings();
  // A command takes precedence over the control's own key. The own key is returned if there is no
  // command or no main window bindings, but not as a substitute for a command that has no key
  // bound.
  if (pBindings && mShortcutCommand.IsSet())
  {
    return pBindings->KeyForFunction(mShortcutCommand);
  }
  return mShortcutKey;
}

TString TControl::ShortcutScopeText() const
{
  TKeyboardBindings* pBindings = gMainWindowKeyBindings();
  if (!pBindings || !mShortcutCommand.IsSet())
  {
    return TString();
  }
  const TString Category = pBindings->CategoryIdentifierForFunction(mShortcutCommand);
  // Commands that work everywhere need no hint. A category "Editor" gives "- when 'Editor' is
  // focused".
  if (Category.IsEmpty() || Category == TString("Global"))
  {
    return TString();
  }
  return TString("- when '") + Category + TString("' is focused");
}

int TControl::ShortcutIconsWidth() const
{
  return SModifierIconsWidth(ShortcutKey().Modifiers());
}

int TControl::ShortcutKeyNameWidth() const
{
  // The key is rebuilt from its scan code alone, which drops the modifiers: they are shown as
  // icons and must not appear in the name too.
  return SLabelWidth(TKeyboardKey(ShortcutKey().ScanCode()).DisplayName(false));
}

int TControl::SModifierIconsWidth(int ModifierFlags)
{
  int Width = 0;
  if (ModifierFlags & TKeyboardKey::kControl)
  {
    Width += gIconWidth(sKeyCommandIcon.Object());
  }
  if (ModifierFlags & TKeyboardKey::kShift)
  {
    Width += gIconWidth(sKeyShiftIcon.Object());
  }
  if (ModifierFlags & TKeyboardKey::kAlt)
  {
    Width += gIconWidth(sKeyAltIcon.Object());
  }
  if (ModifierFlags & TKeyboardKey::kMeta)
  {
    Width += gIconWidth(sKeyMetaIcon.Object());
  }
  // The gap of 2 is added only if an icon takes room. Icons 10 and 12 wide give 24, while no
  // modifiers or only missing icons give 0.
  return Width != 0 ? Width + 2 : 0;
}

int TControl::SLabelWidth(const TString& Text)
{
  return gTextWidth(Text, 0) + 2;
}

void TControl::SDrawModifierIconsAndText(TSurface* pSurface, const TPointT<int>& IconOrigin,
  const TPointT<int>& TextOrigin, int LineHeight, const TColor& Color,
  const TColor& SecondColor, int ModifierFlags, const TString& Text)
{
  struct TIconBit
  {
    int mFlag;
    TRecolorableBitmap* mpIcon;
  };
  const TIconBit Icons[] = {
    { TKeyboardKey::kControl, sKeyCommandIcon.Object() },
    { TKeyboardKey::kShift, sKeyShiftIcon.Object() },
    { TKeyboardKey::kAlt, sKeyAltIcon.Object() },
    { TKeyboardKey::kMeta, sKeyMetaIcon.Object() }
  };
  int X = IconOrigin.X();
  for (const TIconBit& Icon : Icons)
  {
    if (!(ModifierFlags & Icon.mFlag) || !Icon.mpIcon)
    {
      continue;
    }
    const TPointT<int> Size = Icon.mpIcon->Size();
    // The bitmaps are shared by all controls, so the colours are set again before each drawing.
    Icon.mpIcon->SetColors(Color, SecondColor);
    // Centres by height: an icon 10 high in a line of 18 starts 4 below the origin.
    Icon.mpIcon->Draw(pSurface, TPointT<int>(X, IconOrigin.Y() + (LineHeight - Size.Y()) / 2),
      1.0f);
    X += Size.X();
  }
  pSurface->DrawText(TextOrigin, Text, Color, 0);
}

void TControl::DrawShortcut(TSurface* pSurface, const TPointT<int>& IconOrigin,
  const TPointT<int>& TextOrigin, int LineHeight, const TColor& Color,
  const TColor& SecondColor) const
{
  // Looked up once, so that icons and name come from the same key.
  const TKeyboardKey Key = ShortcutKey();
  SDrawModifierIconsAndText(pSurface, IconOrigin, TextOrigin, LineHeight, Color, SecondColor,
    Key.Modifiers(), TKeyboardKey(Key.ScanCode()).DisplayName(false));
}
