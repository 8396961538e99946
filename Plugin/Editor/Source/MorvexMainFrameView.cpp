/*
 * Builds the editor's view tree: one column with a row of logo, program and master panels, then
 * the sequencer, then the effect pages. The column fills the frame at every resize. The frame also
 * takes the window's scale factor when it is attached, and asks for a new window size when the
 * factor changes. On detaching it closes an open about box.
 */
#include "Plugin/Editor/Source/MorvexMainFrameView.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Plugin/Editor/Source/MorvexAboutBox.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"

namespace
{
  // Wraps both policies in owning pointers, so pass new objects that nothing else deletes.
  void SSetPolicy(TView* pView, TLengthPolicy* pHorizontal, TLengthPolicy* pVertical)
  {
    pView->SetSizePolicy(TPtr<TLengthPolicy>(pHorizontal), TPtr<TLengthPolicy>(pVertical));
  }

  // Width x numerator / denominator, truncated, on both axes.
  TPointT<int> SScaled(const TPointT<int>& Size, const TFraction& Factor)
  {
    // Multiplying first keeps the fraction: 101 at 3/2 is 303 / 2 = 151, while 3 / 2 worked out
    // first would be 1 and leave 101.
    return TPointT<int>(Size.X() * Factor.Numerator() / Factor.Denominator(),
      Size.Y() * Factor.Numerator() / Factor.Denominator());
  }
}

TMorvexMainFrameView::TMorvexMainFrameView(TMorvexDocument* pDocument,
  TMorvexAudioEngine* pEngine)
  : TAudioPluginShell::TGui(pDocument),
    mScaleFactor(1, 1),
    mpDocument(pDocument),
    mpAudioEngine(pEngine)
{
  // Nothing is invalidated until the tree is complete.
  TViewUpdateLock Lock(this);

  mpColumnLayout = new TDynamicColumnLayoutView();
  mpColumnLayout->SetSpacing(3);
  mpColumnLayout->SetMargins(3);
  mpColumnLayout->SetBackgroundType(TBackgroundView::kMainPanel);
  mpColumnLayout->SetHorizontalAlignment(4);
  mpColumnLayout->SetVerticalAlignment(5);

  // Held until their parents own them: a throwing panel releases them.
  const TPtr<TDynamicRowLayoutView> pTopRow(new TDynamicRowLayoutView());
  pTopRow->SetMargins(0);
  pTopRow->SetSpacing(3);

  const TPtr<TView> pLogo(new TMorvexLogoPanelView(mpDocument));
  SSetPolicy(pLogo, new TFixedLength(170), new TFixedLength(80));
  pTopRow->AddSubview(pLogo);

  const TPtr<TDynamicColumnLayoutView> pProgramArea(new TDynamicColumnLayoutView());
  pProgramArea->SetBackgroundType(TBackgroundView::kBodyPanel);
  pProgramArea->SetMargins(0);
  const TPtr<TView> pProgram(new TMorvexProgramPanelView(mpDocument));
  // The base widths of the three rows agree at 956: here 170 + 3 + 610 + 3 + 170, for the
  // sequencer 936 plus a margin of 10 on both sides, and 956 for the effects. A change to one of
  // them puts the rows out of step.
  SSetPolicy(pProgram, new TDynamicLength(610, -1), new TFixedLength(80));
  pProgramArea->AddSubview(pProgram);
  pTopRow->AddSubview(pProgramArea);

  const TPtr<TView> pMaster(new TMorvexMasterPanelView(mpDocument));
  SSetPolicy(pMaster, new TFixedLength(170), new TFixedLength(80));
  pTopRow->AddSubview(pMaster);
  mpColumnLayout->AddSubview(pTopRow);

  const TPtr<TDynamicColumnLayoutView> pSequencerArea(new TDynamicColumnLayoutView());
  pSequencerArea->SetBackgroundType(TBackgroundView::kBodyPanel);
  pSequencerArea->SetMargins(10);
  const TPtr<TView> pSequencer(new TMorvexSequencerView(mpDocument, mpAudioEngine));
  SSetPolicy(pSequencer, new TDynamicLength(936, -1), new TDynamicLength(330, -1));
  pSequencerArea->AddSubview(pSequencer);
  mpColumnLayout->AddSubview(pSequencerArea);

  const TPtr<TView> pEffects(new TMorvexEffectControlsView(mpDocument));
  SSetPolicy(pEffects, new TDynamicLength(956, -1), new TFixedLength(150));
  mpColumnLayout->AddSubview(pEffects);

  AddSubview(mpColumnLayout);
  SetSize(kWidth, kHeight);
}

TMorvexMainFrameView::~TMorvexMainFrameView()
{
  mpColumnLayout = nullptr;
  mpAudioEngine = nullptr;
  mpDocument = nullptr;
}

void TMorvexMainFrameView::Resized()
{
  mpColumnLayout->SetPosition(0, 0);
  mpColumnLayout->SetSize(Size());
}

void TMorvexMainFrameView::OnVisibilityChanged()
{
}

// Leaves rFactor untouched when the frame has no window; OnAttachedToWindow ignores the result and
// then keeps the factor it had.
bool TMorvexMainFrameView::WindowScaleFactor(TFraction& rFactor) const
{
  TWindow* pWindow = Window() ? Window()->LinkedWindow() : nullptr;
  if (!pWindow)
  {
    return false;
  }
  rFactor = pWindow->ScaleFactor();
  return true;
}

void TMorvexMainFrameView::OnScaleFactorChanged()
{
  TFraction NewFactor;
  if (!WindowScaleFactor(NewFactor))
  {
    return;
  }
  // The old size has to be worked out before mScaleFactor changes. Size() itself is unscaled: 960
  // by 600 going from 1/1 to 3/2 requests a change from 960 by 600 to 1440 by 900.
  const TPointT<int> OldSize = SScaled(Size(), mScaleFactor);
  mScaleFactor = NewFactor;
  const TPointT<int> NewSize = SScaled(Size(), mScaleFactor);
  RequestWindowResize(OldSize, NewSize);
}

void TMorvexMainFrameView::OnAttachedToWindow()
{
  WindowScaleFactor(mScaleFactor);
}

void TMorvexMainFrameView::OnDetachingFromWindow(TMainFrameView* pReplacement)
{
  // The logo panel opens the box with the frame's window as its owner, so the box is closed before
  // the frame leaves that window, whatever pReplacement is.
  TMorvexAboutBox* pAboutBox = TMorvexAboutBox::SInstance();
  if (pAboutBox && pAboutBox->IsOpen())
  {
    pAboutBox->Close();
  }
}
