#pragma once

#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

class TRecolorableBitmap;
class TSurface;
class TColor;

// The model of one entry of a context menu or sub menu: text, state,
// shortcut and action, independent of how a menu shows it.
class TMenuEntry : public TReferenceCountable
{
public:
  // A bindable command of the key bindings: key event type (0 down, 1 up)
  // and auto-repeat flag.
  typedef void (*TPKeyBindingFunction)(int EventType, bool IsAutoRepeat);

  explicit TMenuEntry(const TFunctionPtr<void>& Action);
  explicit TMenuEntry(TPKeyBindingFunction pKeyBindingFunction);
  explicit TMenuEntry(const TList<TPtr<TMenuEntry> >& SubEntries);
  ~TMenuEntry() override;

  TString Name() const { return mName; }
  void SetName(const TString& Name) { mName = Name; }

  // Shown after the name; empty without a suffix function.
  TString NameSuffix() const;
  void SetNameSuffixFunction(const TFunctionPtr<TString>& Function) { mNameSuffixFunction = Function; }

  // The function's answer when one is set, else the stored state.
  bool IsEnabled() const;
  void SetEnabled(bool Enabled) { mEnabled = Enabled; }
  void SetEnabledFunction(const TFunctionPtr<bool>& Function) { mEnabledFunction = Function; }

  bool IsChecked() const;
  void SetChecked(bool Checked) { mChecked = Checked; }
  void SetCheckedFunction(const TFunctionPtr<bool>& Function) { mCheckedFunction = Function; }

  // A separator goes above the entry, with an optional caption.
  bool HasSeparator() const { return mHasSeparator; }
  TString SeparatorCaption() const { return mSeparatorCaption; }
  void SetSeparator(bool HasSeparator, const TString& Caption = TString());

  // Shown in a menu's icon column; null without one.
  TPtr<TRecolorableBitmap> Icon() const { return mpIcon; }
  void SetIcon(const TPtr<TRecolorableBitmap>& pIcon);
  // The icon recoloured with the row's text and back colours, at the row's
  // left edge and centred in its height. Nothing without an icon.
  void DrawIcon(TSurface* pSurface, const TPointT<int>& RowTopLeft, int RowHeight,
    const TColor& TextColor, const TColor& BackColor) const;

  bool HasSubEntries() const { return !mSubEntries.IsEmpty(); }
  const TList<TPtr<TMenuEntry> >& SubEntries() const { return mSubEntries; }

  void SetKeyBindingFunction(TPKeyBindingFunction pFunction);
  TFunctionPtr<void, int, bool> KeyBindingFunction() const { return mKeyBindingFunction; }

  // The explicitly set shortcut; scan code -1 when there is none. The key
  // of an entry with a key-binding function comes from the window's key
  // bindings.
  void SetShortcutKey(const TKeyboardKey& Key) { mShortcutKey = Key; }
  TKeyboardKey ShortcutKey() const { return mShortcutKey; }
  bool HasShortcutKey() const;

  // The action when set, else the key-binding function as a key press.
  void Execute();

private:
  TMenuEntry();

  TString mName;
  TFunctionPtr<TString> mNameSuffixFunction;
  bool mEnabled;
  TFunctionPtr<bool> mEnabledFunction;
  bool mChecked;
  TFunctionPtr<bool> mCheckedFunction;
  bool mHasSeparator;
  TString mSeparatorCaption;
  TPtr<TRecolorableBitmap> mpIcon;
  TFunctionPtr<void> mAction;
  TFunctionPtr<void, int, bool> mKeyBindingFunction;
  TKeyboardKey mShortcutKey;
  TList<TPtr<TMenuEntry> > mSubEntries;
};
