/*
 * Shows the Gater's volume steps as bars and lets the mouse paint them. The device holds the
 * values; mStepValues is a copy that ReadSteps refreshes on each draw, on a scene change and on
 * the device's step notifications. A left press sets mPainting, and while it is set, drags and
 * moves send points to PaintPoint, which turns a position into a step and a level and writes them
 * to both the copy and the device.
 */
#include "Plugin/Editor/Source/MorvexGaterSequencerView.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

#include <algorithm>

TMorvexGaterSequencerView::TMorvexGaterSequencerView(TMorvexDocument* pDocument,
  TMorvexGaterDevice* pGater)
  : mNumberOfSteps(8),
    mPainting(false),
    mpDocument(pDocument),
    mpGaterDevice(pGater)
{
  std::fill(mStepValues, mStepValues + kMaximumNumberOfSteps, 0.0f);
  mpDocument->ActiveProgramIndex().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexGaterSequencerView::OnActiveProgramChanged), TObservable::kDeliverInObserverThread);
  mpGaterDevice->NumVolumeStepsParameter()->ValueChangedBang().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexGaterSequencerView::OnStepsChanged),
    TObservable::kDeliverInObserverThread);
  mpGaterDevice->VolumeStepsBang().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexGaterSequencerView::OnStepsChanged),
    TObservable::kDeliverInObserverThread);
  ReadSteps();
}

TMorvexGaterSequencerView::~TMorvexGaterSequencerView()
{
  mpGaterDevice = nullptr;
  mpScene = nullptr;
  mpProgram = nullptr;
  mpDocument = nullptr;
}

void TMorvexGaterSequencerView::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  gBindActiveProgram(mpDocument, mpProgram, TObservable::TObserverCallback(this,
    &TMorvexGaterSequencerView::OnActiveSceneChanged));
}

void TMorvexGaterSequencerView::OnActiveSceneChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  TMorvexScene* pScene = mpProgram->Scene(mpProgram->ActiveSceneIndex().Value());
  if (pScene != mpScene)
  {
    mpScene = pScene;
    ReadSteps();
    Invalidate();
  }
}

void TMorvexGaterSequencerView::OnStepsChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    ReadSteps();
    Invalidate();
  }
}

void TMorvexGaterSequencerView::ReadSteps()
{
  // At least 1, because PaintPoint and Draw divide by this count and PaintPoint clamps columns to
  // the count minus 1; at most 16, the length of mStepValues.
  mNumberOfSteps = std::clamp(
    (int)mpGaterDevice->NumVolumeStepsParameter()->DisplayValue(), 1,
    (int)kMaximumNumberOfSteps);
  for (int i = 0; i < kMaximumNumberOfSteps; ++i)
  {
    mStepValues[i] = mpGaterDevice->VolumeStep(i);
  }
}

void TMorvexGaterSequencerView::PaintPoint(int X, int Y)
{
  // For a rectangle 180 by 75 with 8 steps, a cell is (180 - 4) / 8 = 22 wide. A point 50 from the
  // left and 20 from the top gives column (50 - 2) / 22 = 2 and V = 17 / 69 = 0.246, so the value
  // is 0.754 * 16 cut to 12, times 0.0625 = 0.75. Points outside are clamped to the nearest step
  // and level, so a drag may leave the view.
  const TRectT<int> Rect = AbsoluteRect();
  const double CellWidth = (double)(Rect.Width() - 4) / (double)mNumberOfSteps;
  const int Column = std::clamp((int)((double)(X - Rect.Left() - 2) / CellWidth), 0,
    mNumberOfSteps - 1);
  const float V = std::clamp((float)(Y - Rect.Top() - 3) / (float)(Rect.Height() - 6),
    0.0f, 1.0f);
  // V grows downwards, so it is turned round here. The cut to whole sixteenths means that 1.0 is
  // reached only where V is 0, at the top inner edge or above it.
  const float Value = (float)(int)((1.0f - V) * 16.0f) * 0.0625f;
  mStepValues[Column] = Value;
  mpGaterDevice->SetVolumeStep(Column, Value);
  Invalidate();
}

bool TMorvexGaterSequencerView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  mPainting = true;
  PaintPoint(X, Y);
  return true;
}

bool TMorvexGaterSequencerView::OnMouseDrag(int X, int Y, int Flags)
{
  if (mPainting && !(Flags & kMouseFlagAutoRepeat))
  {
    PaintPoint(X, Y);
  }
  return mPainting;
}

bool TMorvexGaterSequencerView::OnMouseMove(int X, int Y, int Flags)
{
  // The left button held, no repeated release.
  if ((Flags & (kMouseFlagLeftButton | kMouseFlagAutoRepeat)) == kMouseFlagLeftButton &&
    mPainting)
  {
    PaintPoint(X, Y);
  }
  return mPainting;
}

bool TMorvexGaterSequencerView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  mPainting = false;
  return true;
}

void TMorvexGaterSequencerView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pSkin || !pColors)
  {
    return;
  }
  ReadSteps();

  const TRectT<int> Rect = AbsoluteRect();
  const TColor Back = pColors->PaletteColor(TMorvexSkinColors::kGridBack);
  const TColor Text = pColors->PaletteColor(TMorvexSkinColors::kGridText);
  const TColor Line = pColors->PaletteColor(TMorvexSkinColors::kGridLine);
  pSkin->FillRoundedRect(pSurface, Rect, Back, 1.0f);

  // A weighted average for one colour channel. With text 200 and back 40, Light gets (204 * 200 +
  // 52 * 40) / 256 = 167 and Frame gets (200 + 3 * 40) / 4 = 80.
  const auto Mix = [](int A, int WeightA, int B, int WeightB, int Divisor)
  {
    return std::clamp((WeightA * A + WeightB * B) / Divisor, 0, 255);
  };
  const TColor Light(Mix(Text.Red(), 204, Back.Red(), 52, 256),
    Mix(Text.Green(), 204, Back.Green(), 52, 256), Mix(Text.Blue(), 204, Back.Blue(), 52, 256));
  const TColor Frame(Mix(Text.Red(), 1, Back.Red(), 3, 4), Mix(Text.Green(), 1, Back.Green(), 3, 4),
    Mix(Text.Blue(), 1, Back.Blue(), 3, 4));

  const int H = Rect.Height() - 6;
  const double W = (double)(Rect.Width() - 4) / (double)mNumberOfSteps;
  for (int i = 0; i < mNumberOfSteps; ++i)
  {
    // Both edges are cut from exact products, so rounding does not add up from bar to bar. With
    // 176 to share among 3 steps, the first bar is 58 - 0 - 2 = 56 wide and the second 117 - 58 -
    // 2 = 57.
    const int X0 = (int)((double)i * W);
    const int A = (int)((double)(i + 1) * W) - X0 - 2;
    for (int k = 1; k <= 3; ++k)
    {
      pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left() + X0 + 4,
        Rect.Top() + (int)((double)(k * H) * 0.25) + 3), A - 2, Line, 1.0f);
    }
    pSurface->FrameRect(TRectT<int>(Rect.Left() + X0 + 3, Rect.Top() + 3, A, H), Frame, 1.0f);
    // An H of 69 and a value of 0.75 give 51, drawn upwards from 3 above the bottom edge. A step
    // at zero shows its frame and lines without a bar.
    const int Bar = (int)((float)H * mStepValues[i]);
    if (Bar > 0)
    {
      pSurface->FillRect(TRectT<int>(Rect.Left() + X0 + 3, Rect.Top() + Rect.Height() - 3 - Bar,
        A, Bar), (i % 2 == 0) ? Text : Light, 1.0f);
    }
  }
}
