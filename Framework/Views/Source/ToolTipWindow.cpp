/*
 * Opens, fills and places the tool-tip window. The window stores its owner view, then builds a
 * TToolTipMainFrameView that reads the owner's text and shortcut and sizes itself; Place takes
 * over that size and positions the window by the pointer. The owner must therefore be set before
 * the content is built, and the content before Place runs. ShowFor repeats the same path with
 * fresh content for a window that is already open. The constructor and Draw of the content view
 * share one layout for the key row, so their offsets have to change together.
 */
#include "Framework/Views/Source/ToolTipWindow.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/MultilineTextField.h"

#include <algorithm>
#include <cstring>

namespace
{
  enum { kMaxWrapWidth = 420 };

  const char* const kNoKeyText = "[noKey]";

  TColor gSkinColor(const char* pKey)
  {
    for (int i = 0; i < TSkinColors::kNumberOfGeneralColors; ++i)
    {
      if (std::strcmp(TSkinColors::SColorKey(i), pKey) == 0)
      {
        TSkinColors* pColors = TSkinColors::SInstance();
        // Without a skin the built-in default for the key is used; an unknown key falls through to
        // a default-constructed colour.
        return pColors ? pColors->Color(i).Value() : TSkinColors::SDefaultColor(i);
      }
    }
    return TColor();
  }

  int gTextWidth(const TString& Text)
  {
    TGraphPort* pGraphPort = TGraphPort::SInstance();
    TFont* pFont = pGraphPort ? pGraphPort->Font(0) : nullptr;
    return pFont ? pFont->TextWidth(Text) : 0;
  }

  int gLineHeight()
  {
    TGraphPort* pGraphPort = TGraphPort::SInstance();
    TFont* pFont = pGraphPort ? pGraphPort->Font(0) : nullptr;
    return pFont ? pFont->LineHeight() : 0;
  }

  TWindow* gWindowOfView(TView* pView)
  {
    // Each step of the chain from view to window may be missing, and the result is then null,
    // which gives the tool tip no parent window.
    TView* pRoot = pView ? pView->RootView() : nullptr;
    TMainFrameView* pMainFrame = pRoot ? pRoot->MainFrameView() : nullptr;
    TMainFrameWindowLink* pLink = pMainFrame ? pMainFrame->Window() : nullptr;
    return pLink ? pLink->LinkedWindow() : nullptr;
  }

  TPointT<int> gPointerPosition()
  {
    TCursor* pCursor = TCursor::SInstance();
    return pCursor ? pCursor->MousePosition() : TPointT<int>(0, 0);
  }

  // The view was built for the window and keeps the key row of controls
  // with a shortcut.
  TControl* gShortcutControl(TView* pView)
  {
    TControl* pControl = dynamic_cast<TControl*>(pView);
    return (pControl && pControl->HasShortcut()) ? pControl : nullptr;
  }
}

// -------------------------------------------------------------------------------------------------

TToolTipWindow::TToolTipWindow(TView* pView)
  : TViewWindow(gWindowOfView(pView), kToolTip),
    mpOwnerView(pView),
    mText(pView ? pView->CurrentToolTipText() : TString()),
    mIsOpening(false)
{
  // The earlier tip is closed before this one is shown, so two are not open together.
  TToolTipWindow* pPrevious = SPreviousInstance();
  if (pPrevious && pPrevious->IsOpen())
  {
    pPrevious->Close();
  }
  // CanBeClosed answers false until the window is shown, so nothing that happens during the set-up
  // can close it half built.
  mIsOpening = true;
  SetForwardsKeyboardToParent(true);
  SetMainFrameView(new TToolTipMainFrameView(this));
  // Runs before Show so that the window appears at its final size and place.
  Place();
  Show(false, false);
  mIsOpening = false;
}

TToolTipWindow::~TToolTipWindow() = default;

void TToolTipWindow::ShowFor(TView* pView)
{
  if (pView != mpOwnerView.Object())
  {
    mpOwnerView = pView;
  }
  mText = pView ? pView->CurrentToolTipText() : TString();
  SetMainFrameView(new TToolTipMainFrameView(this));
  // With an unchanged size the window stays where it is and just its content is replaced.
  if (MainFrameView()->Size() != ClientSize())
  {
    SetClientSize(MainFrameView()->Size());
    Place();
  }
}

TPointT<int> TToolTipWindow::SPlacement(const TPointT<int>& Pointer, const TPointT<int>& Size,
  const TRectT<int>& WorkArea)
{
  int X = Pointer.X() + 6;
  int Y = Pointer.Y() + 18;
  // For a pointer at (1900, 1000), a tip of 200 × 60 and a work area of 1920 × 1040 at the origin,
  // X goes from 1906 to 1720 and Y from 1018 to 940, above the pointer.
  if (X + Size.X() > WorkArea.Right())
  {
    X = WorkArea.Right() - Size.X();
  }
  if (Y + Size.Y() > WorkArea.Bottom())
  {
    // Above the pointer.
    Y = Pointer.Y() - Size.Y();
  }
  // Applied after the right edge, so a tip wider than the work area keeps its left end in view.
  X = std::max(X, WorkArea.Left());
  Y = std::max(Y, WorkArea.Top());
  // Needed when the pointer is itself below the work area: at Y 1060 with the bottom at 1040, a
  // tip 60 high would start at 1000 and is moved up to 980.
  if (Y + Size.Y() > WorkArea.Bottom())
  {
    Y = WorkArea.Bottom() - Size.Y();
  }
  return TPointT<int>(X, Y);
}

void TToolTipWindow::Place()
{
  TMainFrameView* pView = MainFrameView();
  if (pView && pView->Size() != ClientSize())
  {
    SetClientSize(pView->Size());
  }
  const TPointT<int> Pointer = gPointerPosition();
  // The work area is looked up at the tip's preferred corner rather than at the pointer. The
  // offsets must match those in SPlacement.
  const TPointT<int> Anchor(Pointer.X() + 6, Pointer.Y() + 18);
  const TRectT<int> Area = TGraphPort::SWorkAreaAt(Anchor);
  const TFraction Scale = ScaleFactor();
  const TPointT<int> Logical = Size();
  // Size is in logical units while the placement works in pixels. At a scale of 3/2, 200 × 40
  // becomes 300 × 60; multiplying first keeps the integer division from losing the fraction.
  const TPointT<int> Pixels(Logical.X() * Scale.Numerator() / Scale.Denominator(),
    Logical.Y() * Scale.Numerator() / Scale.Denominator());
  SetClientPosition(SPlacement(Pointer, Pixels, Area));
}

// -------------------------------------------------------------------------------------------------

int TToolTipMainFrameView::SWrapWidth()
{
  const TRectT<int> Area = TGraphPort::SWorkAreaAt(TPointT<int>(0, 0));
  const TFraction Scale = TGraphPort::SUIScaleFactor();
  // The width is converted to logical units before it is divided: 1920 pixels at scale 2/1 give
  // 960 and wrap at 320, while at 1/1 a third would be 640 and the limit of 420 applies.
  return std::min<int>(Area.Width() * Scale.Denominator() / Scale.Numerator() / 3,
    kMaxWrapWidth);
}

TToolTipMainFrameView::TToolTipMainFrameView(TToolTipWindow* pWindow)
  : mpToolTipWindow(pWindow)
{
  TView* pOwner = pWindow ? pWindow->OwnerView() : nullptr;
  mText = pOwner ? pOwner->CurrentToolTipText() : TString();

  mpTextView = new TMultilineTextView(TList<TString>());
  // Font 0 is also the font that gTextWidth and gLineHeight measure the key row with.
  mpTextView->SetFont(0);
  mpTextView->SetTextColor(gSkinColor("ToolTip_Font"));
  mpTextView->SetText(mText, SWrapWidth());
  mpTextView->SetPosition(0, 0);
  AddSubview(mpTextView);

  int Width = mpTextView->Width();
  int Height = mpTextView->Height();
  if (TControl* pControl = ShortcutControl())
  {
    Height += gLineHeight();
    if (pControl->ShortcutKey().ScanCode() == TKeyboardKey::kNoKey)
    {
      Width = std::max(Width, gTextWidth(kNoKeyText) + 8);
    }
    else
    {
      const int KeyWidth = pControl->ShortcutKeyNameWidth() + pControl->ShortcutIconsWidth() + 8;
      const TString Scope = pControl->ShortcutScopeText();
      // Key name 30 and icons 16 give 54; a scope text of 40 makes the row 40 + 54 + 12 = 106
      // wide.
      Width = std::max(Width, Scope.IsEmpty() ? KeyWidth : gTextWidth(Scope) + KeyWidth + 12);
    }
  }
  SetSize(Width, Height);
}

TToolTipMainFrameView::~TToolTipMainFrameView() = default;

TControl* TToolTipMainFrameView::ShortcutControl() const
{
  // The window is held weakly; once it is gone there is no control and no key row.
  TToolTipWindow* pWindow = mpToolTipWindow.Object();
  return gShortcutControl(pWindow ? pWindow->OwnerView() : nullptr);
}

void TToolTipMainFrameView::Draw(TSurface* pSurface)
{
  if (TSkin* pSkin = TSkin::SInstance())
  {
    // Passed without text because the subview draws it on top afterwards.
    pSkin->DrawToolTip(pSurface, AbsoluteRect(), TString(), 2);
  }
  TControl* pControl = ShortcutControl();
  if (!pControl)
  {
    return;
  }
  const TColor Font = gSkinColor("ToolTip_Font");
  const TColor Back = gSkinColor("ToolTip_Back");
  const TPointT<int> Origin = AbsolutePosition();
  // The key row is the line below the text.
  const int Y = Origin.Y() + mpTextView->Height();
  const TKeyboardKey Key = pControl->ShortcutKey();
  if (Key.ScanCode() == TKeyboardKey::kNoKey)
  {
    pSurface->DrawText(TPointT<int>(Origin.X() + 4, Y), kNoKeyText, Font, 0);
    return;
  }
  pSurface->DrawText(TPointT<int>(Origin.X() + 4, Y), "[", Font, 0);
  // With modifiers, icons 16 wide and a key name of 30, the icons start at 8, the name at 24, the
  // closing bracket at 52 and the scope text at 58, counted from the origin.
  const int IconsX = Origin.X() + (Key.Modifiers() != 0 ? 8 : 7);
  const int End = IconsX + pControl->ShortcutIconsWidth();
  pControl->DrawShortcut(pSurface, TPointT<int>(IconsX, Y), TPointT<int>(End, Y),
    gLineHeight(), Font, Back);
  pSurface->DrawText(TPointT<int>(End + pControl->ShortcutKeyNameWidth() - 2, Y), "]", Font, 0);
  const TString Scope = pControl->ShortcutScopeText();
  if (!Scope.IsEmpty())
  {
    pSurface->DrawText(TPointT<int>(End + pControl->ShortcutKeyNameWidth() + 4, Y), Scope,
      Font, 0);
  }
}
