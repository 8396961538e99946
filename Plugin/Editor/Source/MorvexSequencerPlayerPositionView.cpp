/*
 * Draws a strip of step cells from two cached numbers, the step count and the playing step. The
 * count comes down a chain of observer callbacks: a program change binds the program, a scene
 * change binds the scene, and OnLengthChanged then recomputes the count. The playing step is
 * polled from the audio engine in OnFrameUpdate. Both paths invalidate the view only when their
 * number has changed.
 */
#include "Plugin/Editor/Source/MorvexSequencerPlayerPositionView.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <algorithm>

TMorvexSequencerPlayerPositionView::TMorvexSequencerPlayerPositionView(
  TMorvexDocument* pDocument, TMorvexAudioEngine* pEngine)
  : mpDocument(pDocument),
    mpAudioEngine(pEngine),
    mNumberOfSteps(16),
    mCurrentStep(-1)
{
  // Follows the audio thread's step in every frame.
  SetWantsFrameUpdates(true);
  mpDocument->ActiveProgramIndex().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerPlayerPositionView::OnActiveProgramChanged),
    TObservable::kDeliverInObserverThread);
}

TMorvexSequencerPlayerPositionView::~TMorvexSequencerPlayerPositionView()
{
  mpAudioEngine = nullptr;
  mpScene = nullptr;
  mpProgram = nullptr;
  mpDocument = nullptr;
}

void TMorvexSequencerPlayerPositionView::OnActiveProgramChanged(TObservable* pSender,
  int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  gBindActiveProgram(mpDocument, mpProgram, TObservable::TObserverCallback(this,
    &TMorvexSequencerPlayerPositionView::OnActiveSceneChanged));
}

void TMorvexSequencerPlayerPositionView::OnActiveSceneChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  gBindActiveScene(mpProgram, mpScene, TObservable::TObserverCallback(this,
    &TMorvexSequencerPlayerPositionView::OnLengthChanged));
}

void TMorvexSequencerPlayerPositionView::OnLengthChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message) || !mpScene)
  {
    return;
  }
  TMorvexSequencer* pSequencer = mpScene->Sequencer();
  // 4 beats of 4 steps give 16 cells. The lower bound of 1 matters to Draw, which divides by this
  // count.
  const int Steps = std::clamp(pSequencer->NumBeats().Value() *
    pSequencer->NumStepsPerBeat().Value(), 1, (int)TMorvexSequence::kNumberOfSteps);
  if (Steps != mNumberOfSteps)
  {
    mNumberOfSteps = Steps;
    Invalidate();
  }
}

void TMorvexSequencerPlayerPositionView::OnFrameUpdate()
{
  const int Step = mpAudioEngine->CurrentStep();
  if (Step != mCurrentStep)
  {
    mCurrentStep = Step;
    Invalidate();
  }
}

void TMorvexSequencerPlayerPositionView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pSkin || !pColors)
  {
    return;
  }
  const TRectT<int> Rect = AbsoluteRect();
  pSkin->FillRoundedRect(pSurface, Rect,
    pColors->PaletteColor(TMorvexSkinColors::kGridBack), 1.0f);

  // Neighbouring cells share an edge computed from the fractional width, so rounding does not add
  // up along the strip. At a W of 6.25, cell 0 spans 0 to 6 and cell 3 spans 18 to 25.
  const double W = (double)(Rect.Width() - 1) / (double)mNumberOfSteps;
  for (int i = 0; i < mNumberOfSteps; ++i)
  {
    const int Left = (int)((double)i * W);
    const int Right = (int)((double)(i + 1) * W);
    // Starting 2 pixels in and filling 3 less than the cell's width leaves a 3 pixel gap between
    // cells. A step of -1 matches no index, so all cells stay dark.
    pSurface->FillRect(TRectT<int>(Rect.Left() + Left + 2, Rect.Top() + 2, Right - Left - 3,
      Rect.Height() - 4), (i == mCurrentStep) ? TColor(255, 255, 255) : TColor(32, 32, 32),
      1.0f);
  }
}
