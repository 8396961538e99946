/*
 * Puts a background, the logo and the version text on one panel and turns a click into the about
 * box. The flag mPressed carries the click: a left press sets it, entering or leaving clears it,
 * and a release acts only while it is set.
 */
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"

#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexAboutBox.h"
#include "Plugin/Editor/Source/MorvexEditorTexts.h"
#include "Plugin/Engine/Source/MorvexDocument.h"

TMorvexLogoPanelView::TMorvexLogoPanelView(TMorvexDocument* pDocument)
  : mpDocument(pDocument),
    mPressed(false)
{
  mpBackground = new TBackgroundView(TBackgroundView::kBodyPanel);
  AddSubview(mpBackground.Object());
  TPtr<TBitmap> pLogo = gLoadOptionalBitmap<TBitmap>("Logos/Logo.png");
  mpLogoView = new TBitmapView(pLogo.Object());
  AddSubview(mpLogoView.Object());
  mpVersionLabel = new TTextView(SVersionText(), 1, 0, 0);
  AddSubview(mpVersionLabel.Object());
}

TMorvexLogoPanelView::~TMorvexLogoPanelView() = default;

TString TMorvexLogoPanelView::SVersionText()
{
  return SVersionText(TProductDescription::AlphaOrBetaVersionString());
}

TString TMorvexLogoPanelView::SVersionText(const TString& AlphaOrBeta)
{
  return gMorvexVersionText(TString("V"), AlphaOrBeta);
}

bool TMorvexLogoPanelView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  mPressed = true;
  return true;
}

bool TMorvexLogoPanelView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if ((Flags & kMouseFlagAutoRepeat) || !mPressed)
  {
    return false;
  }
  const TMorvexAboutBox* pOpenBox = TMorvexAboutBox::SInstance();
  if (pOpenBox && pOpenBox->IsOpen())
  {
    return false;
  }
  // Each link of this chain can be missing: no root, a root that is no main frame, or no window
  // link. In these cases pWindow is null, and the release ends without a box.
  TMainFrameView* pRoot = static_cast<TMainFrameView*>(RootView());
  TMainFrameWindowLink* pLink = pRoot && pRoot->IsMainFrameView() ? pRoot->Window() : nullptr;
  TWindow* pWindow = pLink ? pLink->LinkedWindow() : nullptr;
  // Cleared before the window test, so the press is used up whether or not a box can open.
  mPressed = false;
  if (!pWindow)
  {
    // Not shown in a window: there is nothing to open the box over.
    return false;
  }
  // The owner window holds the box while it is open.
  new TMorvexAboutBox(pWindow);
  return true;
}

void TMorvexLogoPanelView::OnMouseEnter(int X, int Y, int Flags)
{
  mPressed = false;
}

void TMorvexLogoPanelView::OnMouseLeave(int X, int Y, int Flags)
{
  mPressed = false;
}

void TMorvexLogoPanelView::Resized()
{
  const int W = Width();
  const int H = Height();
  mpBackground->SetPosition(0, 0);
  mpBackground->SetSize(W, H);
  // At 170 by 80, a logo of 100 by 40 goes to x = 35 and y = 20 - 5 = 15. The 5 lifts it above the
  // middle, away from the label, which ends 5 above the bottom edge.
  mpLogoView->SetPosition((W - mpLogoView->Width()) / 2, (H - mpLogoView->Height()) / 2 - 5);
  mpVersionLabel->SetPosition((W - mpVersionLabel->Width()) / 2,
    H - mpVersionLabel->Height() - 5);
}
