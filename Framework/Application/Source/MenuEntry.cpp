/*
 * Answers a menu's questions about one entry and runs its command. A state function that is set
 * wins over the stored flag and is called afresh for each query, so the answer can change while
 * the entry lives.
 */
#include "Framework/Application/Source/MenuEntry.h"

#include "Framework/Application/Source/Bitmap.h"

// The public constructors delegate here, so an entry starts enabled, unchecked and without a
// separator.
TMenuEntry::TMenuEntry()
  : mEnabled(true),
    mChecked(false),
    mHasSeparator(false)
{
}

TMenuEntry::TMenuEntry(const TFunctionPtr<void>& Action)
  : TMenuEntry()
{
  mAction = Action;
}

TMenuEntry::TMenuEntry(TPKeyBindingFunction pKeyBindingFunction)
  : TMenuEntry()
{
  SetKeyBindingFunction(pKeyBindingFunction);
}

TMenuEntry::TMenuEntry(const TList<TPtr<TMenuEntry> >& SubEntries)
  : TMenuEntry()
{
  mSubEntries = SubEntries;
}

TMenuEntry::~TMenuEntry()
{
}

TString TMenuEntry::NameSuffix() const
{
  return mNameSuffixFunction.IsSet() ? mNameSuffixFunction() : TString();
}

bool TMenuEntry::IsEnabled() const
{
  return mEnabledFunction.IsSet() ? mEnabledFunction() : mEnabled;
}

bool TMenuEntry::IsChecked() const
{
  return mCheckedFunction.IsSet() ? mCheckedFunction() : mChecked;
}

void TMenuEntry::SetSeparator(bool HasSeparator, const TString& Caption)
{
  mHasSeparator = HasSeparator;
  // A call without a caption clears an earlier one.
  mSeparatorCaption = Caption;
}

void TMenuEntry::SetKeyBindingFunction(TPKeyBindingFunction pFunction)
{
  mKeyBindingFunction = TFunctionPtr<void, int, bool>(pFunction);
}

bool TMenuEntry::HasShortcutKey() const
{
  // True with a key-binding function even when no key is bound to it.
  return mKeyBindingFunction.IsSet() || mShortcutKey.ScanCode() != TKeyboardKey::kNoKey;
}

void TMenuEntry::Execute()
{
  // Runs whatever IsEnabled answers.
  if (mAction.IsSet())
  {
    mAction();
  }
  else if (mKeyBindingFunction.IsSet())
  {
    mKeyBindingFunction(0, false);
  }
}

void TMenuEntry::SetIcon(const TPtr<TRecolorableBitmap>& pIcon)
{
  mpIcon = pIcon;
}

void TMenuEntry::DrawIcon(TSurface* pSurface, const TPointT<int>& RowTopLeft, int RowHeight,
  const TColor& TextColor, const TColor& BackColor) const
{
  if (!mpIcon)
  {
    return;
  }
  mpIcon->SetColors(TextColor, BackColor);
  // A 16 high icon in a 20 high row starts (20 - 16) / 2 = 2 below its top.
  mpIcon->Draw(pSurface, TPointT<int>(RowTopLeft.X(),
    RowTopLeft.Y() + (RowHeight - mpIcon->Size().Y()) / 2), 1.0f);
}
