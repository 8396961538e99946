/*
 * Builds a window's caption from a background, a title, an icon, a drag bar and up to three
 * buttons, and drives the window from them. The constructor creates the subviews and registers
 * observers on the window's focus, title and file path; their notifications make the caption read
 * the window's state again. Resized does the whole layout, in one of two arrangements depending on
 * the side the platform puts its window controls. Button clicks and the icon's menu come back as
 * calls that test the window pointer first and do nothing without a window.
 */
#include "Framework/Views/Source/WindowCaption.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/WindowDragBar.h"

namespace
{
  enum
  {
    kActiveTitleStyle = 2,
    kInactiveTitleStyle = 3,
    kIconSize = 16
  };

  bool gSkinFileExists(const TString& RelativePath)
  {
    TDirectory Skin = gApplicationResourceDir();
    Skin.Descend("Skin");
    // The relative path is appended as it is, without adding a separator.
    return gFileExists(Skin.Path() + RelativePath);
  }

  TPtr<TBitmap> gLoadRecolorable(const char* pPath)
  {
    // Goes through the raw pointer to get from the recolorable type to its base. The loaded result
    // lives until the end of the statement, so the new pointer holds the bitmap before it is let
    // go.
    return TPtr<TBitmap>(gLoadOptionalBitmap<TRecolorableBitmap>(pPath).Object());
  }
}

TWindowCaption::TWindowCaption(TWindow* pWindow, int Buttons, bool ShowIcon)
  : mShowDragBar(true), mButtons(Buttons), mpWindow(pWindow)
{
  const bool Active = pWindow && pWindow->IsActive();

  mpBackground = new TBackgroundView(TBackgroundView::kBodyPanel);
  mpBackground->SetType(Active ? TBackgroundView::kControlBar :
    TBackgroundView::kBodyWithStrongCaption);
  AddSubview(mpBackground);

  mpTitle = new TTextView(TString(), 1, 0, 0);
  mpTitle->SetColorStyle(Active ? kActiveTitleStyle : kInactiveTitleStyle);
  mpTitle->SetAlignment(TSystem::WindowControlsAreLeft() ? 2 : 0);
  mpTitle->SetFont(2);
  AddSubview(mpTitle);

  const char* const kIconPath = "Icons/WindowIcon16.png";
  const bool HasIconFile = gSkinFileExists(kIconPath);
  TPtr<TBitmap> pIconBitmap;
  // Without the file the bitmap stays null. The icon view is still created, so the layout can use
  // mpIcon without a null test.
  if (HasIconFile)
  {
    pIconBitmap = gLoadOptionalBitmap<TBitmap>(kIconPath);
  }
  mpIcon = new TBitmapView(pIconBitmap);
  mpIcon->SetPosition(4, 2);
  mpIcon->SetSize(kIconSize, kIconSize);
  mpIcon->SetClickedFunction(TFunctionPtr<void>(this, &TWindowCaption::OpenWindowMenu));
  AddSubview(mpIcon);
  // Shown only if the caller asked for it and a bitmap was loaded. Resized hides it again where
  // the window controls are on the left.
  mpIcon->SetVisible(ShowIcon && pIconBitmap);

  mpDragBar = new TWindowDragBar(pWindow, TWindowDragBar::kDragAlways);
  AddSubview(mpDragBar);

  // Buttons is a bit mask. A button whose bit is not set stays null, which the layout has to allow
  // for.
  if (mButtons & kCaptionClose)
  {
    TPtr<TBitmap> pBitmap = gLoadRecolorable("Icons/Exit.bmp");
    // A close button on its own gets the small width; beside any other button it gets its own
    // width. Resized later moves the buttons from (0, 0) but keeps these widths.
    const int Width = (mButtons == kCaptionClose) ? kSmallButtonWidth : kCloseButtonWidth;
    mpCloseButton = AddBitmapButton(TPointT<int>(0, 0), TPointT<int>(Width, kButtonHeight),
      pBitmap, pBitmap, TFunctionPtr<void>(this, &TWindowCaption::OnClose), TFunctionPtr<void>(),
      false);
  }
  if (mButtons & kCaptionMaximize)
  {
    TPtr<TBitmap> pBitmap = gLoadRecolorable("Icons/Maximize.bmp");
    mpMaximizeButton = AddBitmapButton(TPointT<int>(0, 0),
      TPointT<int>(kSmallButtonWidth, kButtonHeight), pBitmap, pBitmap,
      TFunctionPtr<void>(this, &TWindowCaption::OnMaximize), TFunctionPtr<void>(), false);
  }
  if (mButtons & kCaptionMinimize)
  {
    TPtr<TBitmap> pBitmap = gLoadRecolorable("Icons/Minimize.bmp");
    mpMinimizeButton = AddBitmapButton(TPointT<int>(0, 0),
      TPointT<int>(kSmallButtonWidth, kButtonHeight), pBitmap, pBitmap,
      TFunctionPtr<void>(this, &TWindowCaption::OnMinimize), TFunctionPtr<void>(), false);
  }

  if (pWindow)
  {
    mpFocusObserver = new TForwardingObserver<TWindowCaption>(this,
      &TWindowCaption::OnFocusChanged);
    mpTitleObserver = new TForwardingObserver<TWindowCaption>(this,
      &TWindowCaption::OnTitleChanged);
    // The callback is given the observer's plain pointer, while the member holds the observer
    // itself.
    const TObservable::TObserverCallback FocusCallback(mpFocusObserver.Object(),
      &TForwardingObserver<TWindowCaption>::OnNotification);
    const TObservable::TObserverCallback TitleCallback(mpTitleObserver.Object(),
      &TForwardingObserver<TWindowCaption>::OnNotification);
    if (TObservableBang* pFocus = pWindow->KeyboardFocusChangedValue())
    {
      pFocus->AddObserver(FocusCallback);
    }
    if (TObservableBaseType<TString>* pTitle = pWindow->TitleValue())
    {
      pTitle->AddObserver(TitleCallback);
    }
    // The file path uses the title's callback, because both go into the same text.
    if (TObservableBaseType<TString>* pPath = pWindow->FilePathValue())
    {
      pPath->AddObserver(TitleCallback);
    }
  }

  // The button starts with the maximize picture; a window that is already maximized gets the
  // restore picture here.
  UpdateMaximizeButton();
  UpdateTitle();
}

TWindowCaption::~TWindowCaption() = default;

TView* TWindowCaption::Title() const
{
  return mpTitle.Object();
}

TView* TWindowCaption::Icon() const
{
  return mpIcon.Object();
}

TView* TWindowCaption::DragBar() const
{
  return mpDragBar.Object();
}

TString TWindowCaption::STitleText(const TString& FilePath, const TString& Title)
{
  // Searches backwards for the last slash. The path "Projects/Song.xyz" with the title "Mixer"
  // gives "Song.xyz - Mixer"; a path without a slash is used whole, and the dash appears only if
  // both parts have text.
  const int Separator = FilePath.Find(u'/', FilePath.Size() - 1, true);
  TString Text = Separator >= 0 ? FilePath.SubString(Separator + 1) : FilePath;
  if (FilePath.IsNotEmpty() && Title.IsNotEmpty())
  {
    Text += " - ";
  }
  return Text + Title;
}

void TWindowCaption::UpdateTitle()
{
  TWindow* pWindow = mpWindow;
  if (pWindow)
  {
    mpTitle->SetText(STitleText(pWindow->FilePath(), pWindow->Title()), false);
  }
}

void TWindowCaption::UpdateMaximizeButton()
{
  TWindow* pWindow = mpWindow;
  if (!mpMaximizeButton || !pWindow)
  {
    return;
  }
  // Both pictures show what a click will do, not the present state: a maximized window offers to
  // restore.
  TPtr<TBitmap> pBitmap = gLoadRecolorable(pWindow->IsMaximized() ? "Icons/Restore.bmp" :
    "Icons/Maximize.bmp");
  mpMaximizeButton->SetBitmaps(pBitmap, pBitmap);
}

void TWindowCaption::UpdateFocusLook()
{
  TWindow* pWindow = mpWindow;
  const bool Active = pWindow && pWindow->IsActive();
  // The same choice of background and title style is made in the constructor, so a change to one
  // must be made to the other.
  mpBackground->SetType(Active ? TBackgroundView::kControlBar :
    TBackgroundView::kBodyWithStrongCaption);
  mpTitle->SetColorStyle(Active ? kActiveTitleStyle : kInactiveTitleStyle);
}

void TWindowCaption::OnFocusChanged(TObservable* pSender, int Message)
{
  // The sender and message are not needed: the window is asked for its state again.
  UpdateFocusLook();
}

void TWindowCaption::OnTitleChanged(TObservable* pSender, int Message)
{
  UpdateTitle();
}

void TWindowCaption::Resized()
{
  const int W = Width();
  const int H = Height();
  const int ButtonY = (H - kButtonHeight) / 2;
  TButton* const Buttons[3] = { mpCloseButton.Object(), mpMaximizeButton.Object(),
    mpMinimizeButton.Object() };

  if (!TSystem::WindowControlsAreLeft())
  {
    // D is the left end of the space the buttons take up, starting 2 pixels inside the right edge.
    // With W = 400 and three buttons 30 wide, they land at 368, 340 and 312, and D ends at 314.
    int D = W - 2;
    for (TButton* pButton : Buttons)
    {
      if (pButton)
      {
        D -= pButton->Width();
        pButton->SetPosition(D, ButtonY);
        // Neighbouring buttons overlap by 2 pixels.
        D += 2;
      }
    }
    mpIcon->SetPosition(4, 2);
    // The icon's width plus a margin of 4 on each side, or just 4 without an icon. A 16 pixel icon
    // gives E = 24, and with D = 314 that leaves F = 286 for the title.
    const int E = mpIcon->IsVisible() ? mpIcon->Width() + 8 : 4;
    const int F = D - E - 4;
    // With no room between icon and buttons both views are hidden, so they are never given a zero
    // or negative width.
    if (F < 1)
    {
      mpDragBar->SetVisible(false);
      mpTitle->SetVisible(false);
    }
    else
    {
      mpDragBar->SetVisible(mShowDragBar);
      mpTitle->SetVisible(true);
      // The drag bar and the title share one rectangle, so the window can be dragged by its title
      // text.
      mpDragBar->SetPosition(E, 0);
      mpDragBar->SetSize(F, H);
      mpTitle->SetPosition(E, 0);
      mpTitle->SetSize(F, H);
    }
  }
  else
  {
    int C = 2;
    if (mpCloseButton)
    {
      mpCloseButton->SetPosition(2, ButtonY);
      // Taking the width without adding the offset of 2 makes the next button overlap by 2 pixels.
      // With 30 pixel buttons they stand at 2, 30 and 58, and C ends at 86.
      C = mpCloseButton->Width();
    }
    for (TButton* pButton : { mpMaximizeButton.Object(), mpMinimizeButton.Object() })
    {
      if (pButton)
      {
        pButton->SetPosition(C, ButtonY);
        C += pButton->Width() - 2;
      }
    }
    mpIcon->SetVisible(false);
    mpDragBar->SetPosition(C, 0);
    // Here the title spans the full width, the buttons' area included, while the drag bar begins
    // only after the buttons.
    mpTitle->SetPosition(0, 0);
    mpTitle->SetSize(W, H);
    if (C < W)
    {
      mpDragBar->SetVisible(mShowDragBar);
      mpDragBar->SetSize(W - C, H);
    }
    else
    {
      mpDragBar->SetVisible(false);
    }
  }
  mpBackground->SetPosition(0, 0);
  mpBackground->SetSize(W, H);
  // Maximizing or restoring the window usually resizes the caption, so the button's picture is
  // brought up to date here.
  UpdateMaximizeButton();
}

void TWindowCaption::OnClose()
{
  if (TWindow* pWindow = mpWindow)
  {
    pWindow->RequestClose();
  }
}

void TWindowCaption::OnMaximize()
{
  TWindow* pWindow = mpWindow;
  if (!pWindow)
  {
    return;
  }
  if (pWindow->IsMaximized())
  {
    pWindow->Restore();
  }
  else
  {
    pWindow->Maximize();
  }
}

void TWindowCaption::OnMinimize()
{
  TWindow* pWindow = mpWindow;
  if (!pWindow)
  {
    return;
  }
  // A modal dialog cannot be minimized alone: its top-level window goes.
  if (pWindow->Type() == TWindow::kModalDialog || pWindow->IsRunningModal())
  {
    if (TWindow* pRoot = pWindow->RootWindow())
    {
      pRoot->Minimize();
    }
    return;
  }
  pWindow->Minimize();
}

bool TWindowCaption::IsMaximized() const
{
  TWindow* pWindow = mpWindow;
  return pWindow && pWindow->IsMaximized();
}

bool TWindowCaption::IsNotMaximized() const
{
  // Also true without a window; the maximize entry is then enabled, but choosing it does nothing.
  return !IsMaximized();
}

void TWindowCaption::OnRestoreEntry()
{
  // OnMaximize switches between the two states. The entry is enabled only while the window is
  // maximized, so the call restores it.
  OnMaximize();
}

void TWindowCaption::OnMinimizeEntry()
{
  if (TWindow* pWindow = mpWindow)
  {
    pWindow->Minimize();
  }
}

void TWindowCaption::OnMaximizeEntry()
{
  if (TWindow* pWindow = mpWindow)
  {
    pWindow->Maximize();
  }
}

TList<TPtr<TMenuEntry> > TWindowCaption::WindowMenuEntries()
{
  TList<TPtr<TMenuEntry> > Entries;

  TPtr<TMenuEntry> pRestore(new TMenuEntry(TFunctionPtr<void>(this,
    &TWindowCaption::OnRestoreEntry)));
  pRestore->SetName(TStringTranslation::Translate("Restore"));
  // This and the opposite test on the maximize entry leave just one of the two enabled at a time.
  pRestore->SetEnabledFunction(TFunctionPtr<bool>(this, &TWindowCaption::IsMaximized));
  Entries.Append(pRestore);

  TPtr<TMenuEntry> pMinimize(new TMenuEntry(TFunctionPtr<void>(this,
    &TWindowCaption::OnMinimizeEntry)));
  pMinimize->SetName(TStringTranslation::Translate("Minimize"));
  Entries.Append(pMinimize);

  TPtr<TMenuEntry> pMaximize(new TMenuEntry(TFunctionPtr<void>(this,
    &TWindowCaption::OnMaximizeEntry)));
  pMaximize->SetName(TStringTranslation::Translate("Maximize"));
  pMaximize->SetEnabledFunction(TFunctionPtr<bool>(this, &TWindowCaption::IsNotMaximized));
  Entries.Append(pMaximize);

  TPtr<TMenuEntry> pClose(new TMenuEntry(TFunctionPtr<void>(this, &TWindowCaption::OnClose)));
  pClose->SetName(TStringTranslation::Translate("Close"));
  pClose->SetSeparator(true, TString());
  Entries.Append(pClose);
  return Entries;
}

// The menu opens at the caption's lower left corner: a caption at (10, 20) that is 24 high puts it
// at (10, 44).
void TWindowCaption::OpenWindowMenu()
{
  // The menu window owns itself for as long as it is open.
  new TContextMenu(this, TStringTranslation::Translate("Window Menu"), WindowMenuEntries(),
    TPointT<int>(AbsolutePosition().X(), AbsolutePosition().Y() + Height()), false, false);
}
