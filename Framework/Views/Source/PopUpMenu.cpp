#include "Framework/Views/Source/PopUpMenu.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <algorithm>

namespace
{
  // A missing icon leaves the arrow button without a picture.
  TPtr<TRecolorableBitmap> gLoadArrowIcon()
  {
    return gLoadOptionalBitmap<TRecolorableBitmap>("Icons/ArrowDown.bmp");
  }

  int gToPixels(int Units, const TFraction& Scale)
  {
    return Units * Scale.Numerator() / Scale.Denominator();
  }

  int gToUnits(int Pixels, const TFraction& Scale)
  {
    return Pixels * Scale.Denominator() / Scale.Numerator();
  }
}

// -- TPopUpMenu ---------------------------------------------------------------

TPopUpMenu::TPopUpMenu(TValue<int>* pValue)
  : mpValue(pValue),
    mIncDecButtonsVisible(false),
    mHasEntries(false)
{
  mpValueObserver = TPtr<TForwardingObserver<TPopUpMenu> >(
    new TForwardingObserver<TPopUpMenu>(this, &TPopUpMenu::OnValueChanged));
  if (pValue)
  {
    pValue->AddObserver(TObservable::TObserverCallback(mpValueObserver.Object(),
      &TForwardingObserver<TPopUpMenu>::OnNotification), TObservable::kDeliverDirect);
  }
  mPlaceholderText = TStringTranslation::Translate(TString("None"));
  mEntries.Append(mPlaceholderText);
  mDisplayTexts.Append(mPlaceholderText);

  mpIncDecButtons = TPtr<TIncDecButtonPair>(new TIncDecButtonPair());
  mpIncDecButtons->SetShowBackground(false);
  mpIncDecButtons->SetClickedFunctions(TFunctionPtr<void>(this, &TPopUpMenu::SelectNextEntry),
    TFunctionPtr<void>(this, &TPopUpMenu::SelectPreviousEntry));
  mpIncDecButtons->SetRightClickedFunctions(
    TFunctionPtr<void>(this, &TPopUpMenu::SelectNextEntry),
    TFunctionPtr<void>(this, &TPopUpMenu::SelectPreviousEntry));
  mpIncDecButtons->SetVisible(mIncDecButtonsVisible);
  AddSubview(mpIncDecButtons.Object());

  mpArrowButton = TPtr<TButton>(new TButton());
  TPtr<TRecolorableBitmap> pNormal = gLoadArrowIcon();
  TPtr<TRecolorableBitmap> pPressed = gLoadArrowIcon();
  mpArrowButton->SetBitmaps(pPressed.Object(), pNormal.Object(), true);
  mpArrowButton->SetVisible(false);
  mpArrowButton->SetSize(18, 18);
  mpArrowButton->SetClickedFunction(TFunctionPtr<void>(this, &TPopUpMenu::Open));
  mpArrowButton->SetTriggerOnFlaggedRelease(true);
  AddSubview(mpArrowButton.Object());

  UpdateAppearance();
  SetSize(60, 18);
}

TPopUpMenu::~TPopUpMenu()
{
  if (TValue<int>* pValue = mpValue.Object())
  {
    pValue->RemoveObserver(mpValueObserver.Object());
  }
}

void TPopUpMenu::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    Invalidate();
  }
}

void TPopUpMenu::SetEntries(const TList<TString>& Entries, const TList<TString>& DisplayTexts)
{
  // A display list of another length would be read past its end.
  const TList<TString> Texts =
    DisplayTexts.IsEmpty() || DisplayTexts.Size() != Entries.Size() ? Entries : DisplayTexts;
  if (Entries == mEntries && Texts == mDisplayTexts)
  {
    return;
  }
  mEntries = Entries;
  mDisplayTexts = Texts;
  mpArrowButton->SetVisible(mEntries.Size() > 1);
  if (!mEntries.IsEmpty())
  {
    mHasEntries = true;
  }
  else
  {
    mHasEntries = false;
    mEntries.Append(mPlaceholderText);
    mDisplayTexts.Append(mPlaceholderText);
  }
  UpdateOpenPopup();
  Invalidate();
}

void TPopUpMenu::UpdateOpenPopup()
{
  if (!IsPopupOpen())
  {
    return;
  }
  if (TPopupMainFrameView* pRoot =
      dynamic_cast<TPopupMainFrameView*>(mpPopupWindow->MainFrameView()))
  {
    pRoot->ListView()->SetItems(mEntries);
    pRoot->SetHasEntries(mHasEntries);
    pRoot->Invalidate();
  }
}

void TPopUpMenu::SetIncDecButtonsVisible(bool Visible)
{
  if (Visible == mIncDecButtonsVisible)
  {
    return;
  }
  mIncDecButtonsVisible = Visible;
  mpIncDecButtons->SetVisible(Visible);
  Invalidate();
}

bool TPopUpMenu::IsPopupOpen() const
{
  return mpPopupWindow && mpPopupWindow->IsOpen();
}

int TPopUpMenu::Value() const
{
  return mpValue ? mpValue->Value() : -1;
}

void TPopUpMenu::SetValue(int Index)
{
  if (mHasEntries && mpValue)
  {
    mpValue->SetValue(Index);
  }
}

void TPopUpMenu::SelectNextEntry()
{
  const int N = mEntries.Size();
  const int Current = Value();
  SetValue(Current == -1 ? 0 : (Current + 1) % N);
}

void TPopUpMenu::SelectPreviousEntry()
{
  const int N = mEntries.Size();
  const int Current = Value();
  SetValue(Current == -1 ? N - 1 : (N + Current - 1) % N);
}

bool TPopUpMenu::OnMouseWheelUp(int X, int Y, int Flags)
{
  if (!IsEnabled() || IsPopupOpen() || mEntries.Size() < 2)
  {
    return false;
  }
  SetValue(std::max(Value() - 1, 0));
  return true;
}

bool TPopUpMenu::OnMouseWheelDown(int X, int Y, int Flags)
{
  if (!IsEnabled() || IsPopupOpen() || mEntries.Size() < 2)
  {
    return false;
  }
  SetValue(std::min(Value() + 1, mEntries.Size() - 1));
  return true;
}

bool TPopUpMenu::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (!HasMouseCapture())
  {
    return false;
  }
  if ((Flags & kMouseFlagAutoRepeat) && IsPopupOpen())
  {
    return true;
  }
  Open();
  if (HasMouseCapture())
  {
    EndMouseCapture(X, Y, Flags);
  }
  return true;
}

void TPopUpMenu::Open()
{
  if (!IsEnabled() || IsPopupOpen())
  {
    return;
  }
  const TList<TString> Items = mEntries;
  TMainFrameView* pRoot = dynamic_cast<TMainFrameView*>(RootView());
  TWindow* pOwner = pRoot && pRoot->Window() ? pRoot->Window()->LinkedWindow() : nullptr;
  const TPopupPlacement Place = Placement();
  TViewWindow* pWindow = new TViewWindow(pOwner, TWindow::kPopup);
  mpPopupWindow = pWindow;
  pWindow->SetMainFrameView(new TPopupMainFrameView(this, mpValue.Object(), Items,
    mHasEntries));
  pWindow->SetClientPositionAndSize(Place.mPosition,
    TPointT<int>(Place.mWidth - 2, Place.mHeight));
  pWindow->Show(false, true);
}

// -- geometry -----------------------------------------------------------------

int TPopUpMenu::TextAreaInset() const
{
  return mpIncDecButtons->IsVisible() ? mpIncDecButtons->Width() : 0;
}

int TPopUpMenu::TextAreaWidth() const
{
  return Width() - TextAreaInset() - (mpArrowButton->IsVisible() ? mpArrowButton->Width() : 0)
    - 4;
}

TPopupPlacement TPopUpMenu::SPlace(int NumberOfEntries, int WidestEntry, int ControlWidth,
  int ControlHeight, const TPointT<int>& Corner, const TRectT<int>& WorkArea,
  const TFraction& Scale, const TFraction& UIScale)
{
  TPopupPlacement Place;
  const int T = Corner.Y();
  const int B = T + gToPixels(ControlHeight, Scale);
  const int Middle = WorkArea.Top() + WorkArea.Height() / 2;
  const bool Upward = T > Middle;
  const int Space = Upward ? T - WorkArea.Top() : WorkArea.Top() + WorkArea.Height() - B;
  const int Full = NumberOfEntries * kPopupRowHeight;
  if (gToPixels(Full, Scale) <= Space)
  {
    Place.mHeight = Full;
  }
  else
  {
    const int Rows = gToUnits(Space, Scale) / kPopupRowHeight - 1;
    Place.mHeight = kPopupRowHeight * std::max(1, std::min(Rows, NumberOfEntries));
  }

  int Width = NumberOfEntries > 0 ? WidestEntry + 6 : 0;
  if (Place.mHeight / kPopupRowHeight < NumberOfEntries)
  {
    Width += 16;
  }
  Width = std::max(ControlWidth, Width);
  const int Cap = gToUnits(WorkArea.Width(), UIScale) * 3 / 4;
  Place.mWidth = std::min(Width, Cap);

  const int Y = Upward ? T - gToPixels(Place.mHeight, Scale) : B;
  const int X = Corner.X();
  const int WidthPx = gToPixels(Place.mWidth, Scale);
  const int Right = WorkArea.Left() + WorkArea.Width();
  int PopupX = X;
  if (X < WorkArea.Left())
  {
    PopupX = WorkArea.Left();
  }
  else if (X + WidthPx > Right)
  {
    PopupX = WorkArea.Left() + std::max(0, WorkArea.Width() - WidthPx);
  }
  Place.mPosition = TPointT<int>(PopupX, Y);
  return Place;
}

TPopupPlacement TPopUpMenu::Placement() const
{
  TFraction Scale;
  TPointT<int> Corner = AbsolutePosition();
  TMainFrameView* pRoot = dynamic_cast<TMainFrameView*>(const_cast<TPopUpMenu*>(this)->RootView());
  if (pRoot && pRoot->Window())
  {
    if (TWindow* pWindow = pRoot->Window()->LinkedWindow())
    {
      Scale = pWindow->ScaleFactor();
    }
    Corner = pRoot->Window()->ClientToScreen(AbsolutePosition());
  }
  const TPointT<int> Probe(Corner.X() + gToPixels(8, Scale), Corner.Y() + gToPixels(8, Scale));
  const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(Probe);
  int Widest = 0;
  for (int i = 0; i < mEntries.Size(); ++i)
  {
    Widest = std::max(Widest, gTextWidth(mEntries[i], 0));
  }
  return SPlace(mEntries.Size(), Widest, Width(), Height(), Corner, WorkArea, Scale,
    TGraphPort::SUIScaleFactor());
}

int TPopUpMenu::PopupHeight() const
{
  return Placement().mHeight;
}

int TPopUpMenu::PopupVisibleRows() const
{
  return PopupHeight() / kPopupRowHeight;
}

int TPopUpMenu::PopupWidth() const
{
  return Placement().mWidth;
}

TPointT<int> TPopUpMenu::PopupPosition() const
{
  return Placement().mPosition;
}

// -- drawing ------------------------------------------------------------------

TString TPopUpMenu::ShownText() const
{
  const int Current = Value();
  return Current >= 0 && Current < mDisplayTexts.Size() ? mDisplayTexts[Current]
    : mPlaceholderText;
}

void TPopUpMenu::Draw(TSurface* pSurface)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  if (!pSkin)
  {
    return;
  }
  const TRectT<int> Rect = AbsoluteRect();
  pSkin->DrawValueField(pSurface, Rect, Rect, TString(), 0, true);
  int AreaX = Rect.Left();
  int AreaWidth = Rect.Width();
  if (mpIncDecButtons->IsVisible())
  {
    AreaX += mpIncDecButtons->Width();
    AreaWidth -= mpIncDecButtons->Width();
  }
  if (mpArrowButton->IsVisible())
  {
    AreaWidth -= mpArrowButton->Width();
  }
  if (AreaWidth <= 4)
  {
    return;
  }
  TColor TextColor = gSkinColor(kValueBoxFontColor);
  if (!IsEnabled())
  {
    const TColor Back = gSkinColor(kValueBoxBackColor);
    auto Dim = [](int Font, int Back) { return std::clamp((Font * 89 + Back * 167) >> 8, 0, 255); };
    TextColor = TColor(Dim(TextColor.Red(), Back.Red()), Dim(TextColor.Green(), Back.Green()),
      Dim(TextColor.Blue(), Back.Blue()));
  }
  const TString Text = gShortenTextAtEnd(ShownText(), std::max(0, AreaWidth - 6), 0, -1);
  pSkin->DrawText(pSurface, TRectT<int>(AreaX + 2, Rect.Top() + 2, AreaWidth - 4,
    Rect.Height() - 4), Text, 0, TextColor, 0);
}

void TPopUpMenu::DrawEntry(TSurface* pSurface, const TRectT<int>& Rect, int Index,
  bool IsCurrent, bool IsSelected, bool ListHasFocus)
{
  if (Index < 0 || Index >= mEntries.Size())
  {
    return;
  }
  const TColor Font = gSkinColor(kValueBoxFontColor);
  TColor Color = IsCurrent ? Font * 1.2f : Font / 1.2f;
  if (IsSelected)
  {
    Color = gSkinColor(ListHasFocus ? kSelectionFontColor : kStandBySelectionFontColor);
  }
  pSurface->DrawText(TPointT<int>(Rect.Left() + 2, Rect.Top() + 2),
    gShortenTextAtEnd(mEntries[Index], Rect.Width() - 2, 0, -1), Color, 0);
}

TString TPopUpMenu::ToolTipText() const
{
  if (!mHasEntries)
  {
    return TString();
  }
  const int Current = Value();
  const TString Full = Current >= 0 && Current < mEntries.Size() ? mEntries[Current]
    : mPlaceholderText;
  const TString Shortened = gShortenTextAtEnd(Full, TextAreaWidth(), 0, -1);
  return Shortened != Full ? Full : TString();
}

void TPopUpMenu::Resized()
{
  TControl::Resized();
  mpIncDecButtons->SetPosition(0, (Height() - mpIncDecButtons->Height()) / 2);
  mpArrowButton->SetPosition(Width() - Height(), 0);
  mpArrowButton->SetSize(Height(), Height());
}

void TPopUpMenu::OnEnabledChanged()
{
  mpIncDecButtons->SetEnabled(IsEnabled());
  mpArrowButton->SetEnabled(IsEnabled());
}

// -- TPopupMainFrameView ------------------------------------------------------

TPopupMainFrameView::TPopupMainFrameView(TPopUpMenu* pMenu, TValue<int>* pValue,
  const TList<TString>& Items, bool HasEntries)
  : mpValue(pValue),
    mpMenu(pMenu),
    mHasEntries(HasEntries)
{
  mpListView = TPtr<TPopupListView>(new TPopupListView(pMenu, this));
  mpListView->SetItems(Items);
  mpListView->SetRowHeight(TPopUpMenu::kPopupRowHeight);
  mpListView->SetColorIndices(kValueBoxBackColor, kValueBoxFontColor);
  mpListView->SelectItem(Value());
  mpListView->ScrollSelectionIntoView();
  AddSubview(mpListView.Object());
  mpListView->TakeFocus();
}

TPopupMainFrameView::~TPopupMainFrameView() = default;

int TPopupMainFrameView::Value() const
{
  return mpValue ? mpValue->Value() : -1;
}

void TPopupMainFrameView::SetValue(int Index)
{
  if (mHasEntries && mpValue && mpMenu)
  {
    mpValue->SetValue(Index);
  }
}

void TPopupMainFrameView::Draw(TSurface* pSurface)
{
  TMainFrameView::Draw(pSurface);
  pSurface->FillRect(AbsoluteRect(), gSkinColor(kMainBackColor), 1.0f);
}

void TPopupMainFrameView::Resized()
{
  mpListView->SetPosition(0, 0);
  mpListView->SetSize(Width(), Height());
  mpListView->ScrollSelectionIntoView();
}

// -- TPopupListView -----------------------------------------------------------

TPopupListView::TPopupListView(TPopUpMenu* pMenu, TPopupMainFrameView* pRootView)
  : TListView(TList<TString>(), true),
    mpMenu(pMenu),
    mpPopupMainFrameView(pRootView)
{
}

bool TPopupListView::FollowPointer(int X, int Y)
{
  const int Row = std::max(0, std::min((Y - ItemAreaTop()) / RowHeight(),
    NumberOfVisibleRows() - 1));
  const int Index = FirstVisibleRow() + Row;
  if (Index >= 0 && Index < NumberOfItems())
  {
    SelectItem(Index);
  }
  else
  {
    DeselectAll();
  }
  return true;
}

bool TPopupListView::OnMouseMove(int X, int Y, int Flags)
{
  return FollowPointer(X, Y);
}

bool TPopupListView::OnMouseDrag(int X, int Y, int Flags)
{
  return FollowPointer(X, Y);
}

void TPopupListView::ChooseSelected()
{
  if (HasSelection() && mpPopupMainFrameView)
  {
    mpPopupMainFrameView->SetValue(UnfilteredIndex(SelectedItem()));
  }
}

void TPopupListView::ClosePopup()
{
  TPopupMainFrameView* pRoot = mpPopupMainFrameView.Object();
  TMainFrameWindowLink* pLink = pRoot ? pRoot->Window() : nullptr;
  TWindow* pWindow = pLink ? pLink->LinkedWindow() : nullptr;
  if (pWindow && pWindow->IsOpen())
  {
    pWindow->Close();
  }
}

bool TPopupListView::Release(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  // Closing the window may release the list and its root view; both stay
  // alive until the handler returns.
  TPtr<TPopupListView> pSelf(this);
  TPtr<TPopupMainFrameView> pRoot(mpPopupMainFrameView.Object());
  TListView::OnLeftMouseUp(X, Y, Flags);
  if (IsInside(X, Y) && HasSelection())
  {
    ChooseSelected();
  }
  ClosePopup();
  return true;
}

bool TPopupListView::OnLeftMouseUp(int X, int Y, int Flags)
{
  return Release(X, Y, Flags);
}

bool TPopupListView::OnRightMouseUp(int X, int Y, int Flags)
{
  return Release(X, Y, Flags);
}

bool TPopupListView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (Type == TKeyboardEvent::kKeyDown)
  {
    if (Key == TKeyboardKey(TKeyboardKey::kKeyEscape, 0))
    {
      TPtr<TPopupListView> pSelf(this);
      TPtr<TPopupMainFrameView> pRoot(mpPopupMainFrameView.Object());
      ClosePopup();
      return true;
    }
    if (Key == TKeyboardKey(TKeyboardKey::kKeyReturn, 0) ||
      Key == TKeyboardKey(TKeyboardKey::kKeyNumpadEnter, 0))
    {
      TPtr<TPopupListView> pSelf(this);
      TPtr<TPopupMainFrameView> pRoot(mpPopupMainFrameView.Object());
      ChooseSelected();
      ClosePopup();
      return true;
    }
  }
  return TListView::OnKey(Key, Type, IsAutoRepeat);
}

void TPopupListView::DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
  int BackgroundColorIndex)
{
  TPopUpMenu* pMenu = mpMenu.Object();
  TPopupMainFrameView* pRoot = mpPopupMainFrameView.Object();
  if (!pMenu || !pRoot || !pRoot->HasValue())
  {
    // Without its menu or value the list shows its own texts.
    TListView::DrawItem(pSurface, Y, Index, TextColorIndex, BackgroundColorIndex);
    return;
  }
  const int Item = UnfilteredIndex(Index);
  pMenu->DrawEntry(pSurface, ItemRect(Index), Item, Item == pRoot->Value(), IsSelected(Index),
    HasKeyboardFocus());
}
