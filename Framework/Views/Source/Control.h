#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Views/Source/View.h"

// The base of every interactive widget: an enabled state (a flag or a
// polled function), hit and capture rules that make a disabled control
// inert and let presses on inner controls reach them, an optional overlay
// view, and a keyboard shortcut drawn as modifier icons and a key name.
class TControl : public TView
{
public:
  // The command of a key binding (key event type, auto-repeat).
  typedef TFunctionPtr<void, int, bool> TShortcutCommand;

  TControl();
  ~TControl() override;

  virtual void OnEnabledChanged() { }
  // Subclasses that lay themselves out refresh their layout here.
  virtual void UpdateLayout() { }

  bool IsHit(int X, int Y) override;
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void Resized() override;

  bool IsEnabled() const;
  void SetEnabled(bool Enabled);
  // A set function overrides the stored flag; it is polled whenever the
  // view's linked values are refreshed.
  void SetEnabledFunction(const TFunctionPtr<bool>& Function);

  TView* OverlayView() const { return mpOverlayView.Object(); }
  void SetOverlayView(TView* pView);

  void SetShortcutKey(const TKeyboardKey& Key) { mShortcutKey = Key; }
  void SetShortcutCommand(const TShortcutCommand& Command) { mShortcutCommand = Command; }
  bool HasShortcut() const;
  // The key bound to the command in the application's main window, else
  // the control's own key.
  TKeyboardKey ShortcutKey() const;
  TString ShortcutScopeText() const;
  int ShortcutIconsWidth() const;
  int ShortcutKeyNameWidth() const;

  static int SModifierIconsWidth(int ModifierFlags);
  int ModifierIconsWidth(int ModifierFlags) const { return SModifierIconsWidth(ModifierFlags); }
  // Text width in font 0 plus 2.
  static int SLabelWidth(const TString& Text);
  int LabelWidth(const TString& Text) const { return SLabelWidth(Text); }

  // Modifier icons in the order Control, Shift, Alt, Meta, centred in the
  // line, then the text at TextOrigin.
  static void SDrawModifierIconsAndText(TSurface* pSurface, const TPointT<int>& IconOrigin,
    const TPointT<int>& TextOrigin, int LineHeight, const TColor& Color,
    const TColor& SecondColor, int ModifierFlags, const TString& Text);
  void DrawModifierIconsAndText(TSurface* pSurface, const TPointT<int>& IconOrigin,
    const TPointT<int>& TextOrigin, int LineHeight, const TColor& Color,
    const TColor& SecondColor, int ModifierFlags, const TString& Text) const
  {
    SDrawModifierIconsAndText(pSurface, IconOrigin, TextOrigin, LineHeight, Color,
      SecondColor, ModifierFlags, Text);
  }
  void DrawShortcut(TSurface* pSurface, const TPointT<int>& IconOrigin,
    const TPointT<int>& TextOrigin, int LineHeight, const TColor& Color,
    const TColor& SecondColor) const;

  // The shared icons; null while no control lives.
  static TRecolorableBitmap* SKeyCommandIcon() { return sKeyCommandIcon.Object(); }
  static TRecolorableBitmap* SKeyAltIcon() { return sKeyAltIcon.Object(); }
  static TRecolorableBitmap* SKeyMetaIcon() { return sKeyMetaIcon.Object(); }
  static TRecolorableBitmap* SKeyShiftIcon() { return sKeyShiftIcon.Object(); }
  static int SNumControls() { return sNumControls; }

private:
  void OnEnabledValueChanged(TObservable* pSender, int Message);
  void EnabledStateChanged();

  TConstLinkedViewValue<bool>* mpEnabledValue;
  TFunctionPtr<bool> mEnabledFunction;
  bool mEnabled;
  TPtr<TView> mpOverlayView;
  TShortcutCommand mShortcutCommand;
  TKeyboardKey mShortcutKey;
  TPtr<TForwardingObserver<TControl> > mpEnabledObserver;

  static TPtr<TRecolorableBitmap> sKeyCommandIcon;
  static TPtr<TRecolorableBitmap> sKeyAltIcon;
  static TPtr<TRecolorableBitmap> sKeyMetaIcon;
  static TPtr<TRecolorableBitmap> sKeyShiftIcon;
  static int sNumControls;
};
