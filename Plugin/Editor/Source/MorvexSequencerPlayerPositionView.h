#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexAudioEngine;
class TMorvexDocument;
class TMorvexProgram;
class TMorvexScene;

// The strip under the step matrix: one cell per step of the active scene,
// the step the engine plays in white. The engine is polled once per repaint
// pass; dark everywhere while the sequencer stands.
class TMorvexSequencerPlayerPositionView : public TView
{
public:
  TMorvexSequencerPlayerPositionView(TMorvexDocument* pDocument, TMorvexAudioEngine* pEngine);
  ~TMorvexSequencerPlayerPositionView() override;

  int NumberOfSteps() const { return mNumberOfSteps; }
  int CurrentStep() const { return mCurrentStep; }

  void Draw(TSurface* pSurface) override;
  void OnFrameUpdate() override;

private:
  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnActiveSceneChanged(TObservable* pSender, int Message);
  void OnLengthChanged(TObservable* pSender, int Message);

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexScene> mpScene;
  TPtr<TMorvexAudioEngine> mpAudioEngine;
  int mNumberOfSteps;
  int mCurrentStep;
};
