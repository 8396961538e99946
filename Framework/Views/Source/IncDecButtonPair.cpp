/*
 * Builds a control of two arrows in which the left one decrements and the right one increments.
 * The first live pair loads the arrow pictures into shared slots and the last one to be destroyed
 * empties them. A change of the enabled state swaps the pictures in OnEnabledChanged and then has
 * UpdateAppearance recolour both arrows from the skin. Click functions are handed straight to the
 * arrow views.
 */
#include "Framework/Views/Source/IncDecButtonPair.h"

#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Views/Source/BackgroundView.h"

#include <algorithm>

int TIncDecButtonPair::sInstanceCount = 0;
TPtr<TRecolorableBitmap> TIncDecButtonPair::sArrowBitmaps[kNumberOfArrowBitmaps];

namespace
{
  const int kValueBoxBackColorIndex = 20;
  const int kValueBoxFontIconsColorIndex = 22;

  // A missing arrow leaves an empty view.
  TPtr<TRecolorableBitmap> gLoadArrow(const char* pPath)
  {
    return gLoadOptionalBitmap<TRecolorableBitmap>(pPath);
  }
}

TIncDecButtonPair::TIncDecButtonPair()
{
  // The post-increment lets only the step from 0 to 1 load the pictures; later pairs reuse them
  // until the destructor counts back to 0. The three slots of a side get the same picture.
  if (sInstanceCount++ == 0)
  {
    for (int i = kLeftNormal; i <= kLeftHighlight; ++i)
    {
      sArrowBitmaps[i] = gLoadArrow("Icons/ArrowLeft.bmp");
    }
    for (int i = kRightNormal; i <= kRightHighlight; ++i)
    {
      sArrowBitmaps[i] = gLoadArrow("Icons/ArrowRight.bmp");
    }
  }
  // The row has to exist before CreateArrowView, which adds each arrow to it. Creating the
  // decrement arrow first puts it first in the row.
  mpRowView = TPtr<TDynamicRowLayoutView>(new TDynamicRowLayoutView());
  mpRowView->SetMargins(3, 3, 0, 0);
  mpRowView->SetBackgroundType(TBackgroundView::kValueBoxFace);
  mpDecrementView = TPtr<TRecolorableBitmapView>(CreateArrowView(kLeftNormal));
  mpIncrementView = TPtr<TRecolorableBitmapView>(CreateArrowView(kRightNormal));
  AddSubview(mpRowView.Object());
  SetSize(27, 18);
  UpdateAppearance();
}

TIncDecButtonPair::~TIncDecButtonPair()
{
  if (--sInstanceCount == 0)
  {
    for (TPtr<TRecolorableBitmap>& pBitmap : sArrowBitmaps)
    {
      pBitmap = TPtr<TRecolorableBitmap>();
    }
  }
}

TRecolorableBitmapView* TIncDecButtonPair::CreateArrowView(int NormalIndex)
{
  // NormalIndex has to be kLeftNormal or kRightNormal, since the highlight sits two slots further:
  // 0 gives 2, and 3 gives 5, the last slot.
  TRecolorableBitmapView* pView = new TRecolorableBitmapView(sArrowBitmaps[NormalIndex].Object());
  pView->SetAlignment(2);
  pView->SetTriggerOnFlaggedRelease(true);
  pView->SetColorKey(true, TColor(0, 0, 0));
  pView->SetHighlightBitmap(sArrowBitmaps[NormalIndex + 2].Object(), 1.25f);
  pView->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(pView->Width(), -1)),
    TPtr<TLengthPolicy>(new TFixedLength(18)));
  mpRowView->AddSubview(pView);
  return pView;
}

void TIncDecButtonPair::Resized()
{
  TControl::Resized();
  mpRowView->SetPosition(0, 0);
  mpRowView->SetSize(Width(), Height());
}

void TIncDecButtonPair::UpdateAppearance()
{
  const TColor Back = gSkinColor(kValueBoxBackColorIndex);
  TColor Icon = gSkinColor(kValueBoxFontIconsColorIndex);
  if (!IsEnabled())
  {
    auto Mix = [](int IconChannel, int BackChannel) {
      // The weights 89 and 167 add up to 256, so the shift by 8 brings the sum back to channel
      // range: icon 200 on back 40 gives 24480 >> 8 = 95.
      return std::min(255, std::max(0, (IconChannel * 89 + BackChannel * 167) >> 8));
    };
    Icon = TColor(Mix(Icon.Red(), Back.Red()), Mix(Icon.Green(), Back.Green()),
      Mix(Icon.Blue(), Back.Blue()));
  }
  mpIncrementView->SetColors(Icon, Back);
  mpDecrementView->SetColors(Icon, Back);
}

void TIncDecButtonPair::OnEnabledChanged()
{
  const bool Enabled = IsEnabled();
  struct TArrow
  {
    TRecolorableBitmapView* mpView;
    int mNormal;
  };
  const TArrow Arrows[] = { { mpDecrementView.Object(), kLeftNormal },
    { mpIncrementView.Object(), kRightNormal } };
  for (const TArrow& Arrow : Arrows)
  {
    if (Enabled)
    {
      Arrow.mpView->SetBitmap(sArrowBitmaps[Arrow.mNormal].Object());
      Arrow.mpView->SetHighlightBitmap(sArrowBitmaps[Arrow.mNormal + 2].Object(), 1.25f);
    }
    else
    {
      Arrow.mpView->SetBitmap(sArrowBitmaps[Arrow.mNormal + 1].Object());
      Arrow.mpView->ClearHighlightBitmap();
    }
    Arrow.mpView->SetEnabled(Enabled);
  }
  // The slots of a side hold the same picture, so the dimmed look of a disabled arrow comes from
  // the colours set here.
  UpdateAppearance();
}

void TIncDecButtonPair::SetClickedFunctions(const TFunctionPtr<void>& Increment,
  const TFunctionPtr<void>& Decrement)
{
  mpIncrementView->SetClickedFunction(Increment);
  mpDecrementView->SetClickedFunction(Decrement);
}

void TIncDecButtonPair::SetRightClickedFunctions(const TFunctionPtr<void>& Increment,
  const TFunctionPtr<void>& Decrement)
{
  mpIncrementView->SetRightClickedFunction(Increment);
  mpDecrementView->SetRightClickedFunction(Decrement);
}

void TIncDecButtonPair::SetShowBackground(bool Show)
{
  mpRowView->SetBackgroundType(Show ? TBackgroundView::kValueBoxFace :
    TBackgroundView::kNoBackground);
}
