/*
 * Makes the small parts the editor panels share: buttons, captions, labels, translated menu
 * entries and a menu that opens under a button. The gNew functions return configured objects for
 * the caller to place or adjust. TMorvexDisplayValueLink stands between an integer control and a
 * parameter, optionally through a list that maps control positions to display values.
 */
#include "Plugin/Editor/Source/MorvexEditorControls.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"

TList<TString> gEditorTexts(std::initializer_list<const char*> Texts)
{
  TList<TString> List;
  for (const char* pText : Texts)
  {
    List.Append(TString(pText));
  }
  return List;
}

TPtr<TBitmap> gLoadEditorIcon(const char* pPath)
{
  return TPtr<TBitmap>(gLoadOptionalBitmap<TRecolorableBitmap>(pPath).Object());
}

TButton* gNewEditorButton(const TString& Text, int Extra, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked)
{
  TButton* pButton = new TButton();
  pButton->SetShape(TButton::kRounded);
  pButton->SetText(Text);
  // With an Extra of 0 the button is exactly as wide as its text; callers that want padding or
  // room for a picture pass it in Extra.
  pButton->SetSize(gTextWidth(Text, 0) + Extra, 20);
  pButton->SetToolTipText(ToolTip);
  pButton->SetClickedFunction(Clicked);
  return pButton;
}

TButton* gNewEditorMenuButton(const TString& Text, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked)
{
  TButton* pButton = gNewEditorButton(Text, 25, ToolTip, Clicked);
  const TPtr<TBitmap> pArrow = gLoadEditorIcon("Icons/ArrowDown.bmp");
  // Without the picture the button keeps its text and the extra 25 of width.
  if (pArrow)
  {
    pButton->SetBitmaps(pArrow.Object(), pArrow.Object(), false);
  }
  return pButton;
}

TButton* gNewEditorIconButton(const char* pIconPath, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked)
{
  TButton* pButton = new TButton();
  pButton->SetShape(TButton::kRounded);
  const TPtr<TBitmap> pIcon = gLoadEditorIcon(pIconPath);
  if (pIcon)
  {
    pButton->SetBitmaps(pIcon.Object(), pIcon.Object(), true);
  }
  pButton->SetSize(20, 20);
  pButton->SetToolTipText(ToolTip);
  pButton->SetClickedFunction(Clicked);
  return pButton;
}

TTextView* gNewEditorCaption(const TString& Text)
{
  TTextView* pCaption = new TTextView(Text, TTextView::kBodyFontStyle, 0, 0);
  pCaption->SetColorStyle(TTextView::kStrongBodyFontStyle);
  pCaption->SetFont(2);
  // Fitted again in the caption's own font.
  pCaption->SizeToText();
  return pCaption;
}

TTextView* gNewEditorLabel(const TString& Text)
{
  return new TTextView(Text, TTextView::kBodyFontStyle, 0, 0);
}

TPtr<TMenuEntry> gNewEditorMenuEntry(const char* pName, const TFunctionPtr<void>& Action,
  bool SeparatorAbove)
{
  TPtr<TMenuEntry> pEntry(new TMenuEntry(Action));
  // The name is looked up here, so callers pass the untranslated text.
  pEntry->SetName(TStringTranslation::Translate(TString(pName)));
  if (SeparatorAbove)
  {
    pEntry->SetSeparator(true, TString());
  }
  return pEntry;
}

void gOpenEditorMenuBelow(TView* pOwner, TButton* pButton,
  const TList<TPtr<TMenuEntry> >& Entries)
{
  // A button at the absolute position (100, 40) that is 20 high opens its menu at (100, 60), flush
  // with its left and lower edges.
  const TPointT<int> Corner(pButton->AbsolutePosition().X(),
    pButton->AbsolutePosition().Y() + pButton->Height());
  // The menu's window owns it from here on.
  new TContextMenu(pOwner, TString(), Entries, Corner, false, false);
}

// -------------------------------------------------------------------------------------------------

TMorvexDisplayValueLink::TMorvexDisplayValueLink(TMorvexDeviceParameter* pParameter)
  : mpParameter(pParameter)
{
}

TMorvexDisplayValueLink::TMorvexDisplayValueLink(TMorvexDeviceParameter* pParameter,
    std::initializer_list<int> DisplayValues)
  : mpParameter(pParameter),
    mDisplayValues(DisplayValues)
{
}

TMorvexDisplayValueLink::~TMorvexDisplayValueLink()
{
  mpParameter = nullptr;
}

// With the list { 0, 1, 4, 2, 3 } a display value of 4 gives position 2. A value that is not
// listed gives -1, which names no position; without a list the display value itself is returned as
// an integer.
int TMorvexDisplayValueLink::Value() const
{
  const int DisplayValue = (int)mpParameter->DisplayValue();
  if (mDisplayValues.empty())
  {
    return DisplayValue;
  }
  for (size_t i = 0; i < mDisplayValues.size(); ++i)
  {
    if (mDisplayValues[i] == DisplayValue)
    {
      return (int)i;
    }
  }
  return -1;
}

void TMorvexDisplayValueLink::SetValue(int Value)
{
  if (!mDisplayValues.empty())
  {
    // Tested before the list is indexed; it also means that the -1 Value may return changes
    // nothing if a control writes it back. Without a list this class hands the number to the
    // parameter unchecked.
    if (Value < 0 || Value >= (int)mDisplayValues.size())
    {
      return;
    }
    Value = mDisplayValues[(size_t)Value];
  }
  mpParameter->SetDisplayValueByUser((float)Value);
}

TLinkedViewValue<int>* TMorvexDisplayValueLink::NewLinkedValue(TView* pOwner)
{
  return new TLinkedViewValue<int>(pOwner,
    TFunctionPtr<int>(this, &TMorvexDisplayValueLink::Value),
    TFunctionPtr<void, int>(this, &TMorvexDisplayValueLink::SetValue));
}
