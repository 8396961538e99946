#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexDocument;
class TMorvexGaterDevice;
class TMorvexProgram;
class TMorvexScene;

// The Gater's volume steps as level bars, painted with the left button in
// steps of 1/16; as many bars as its "Vol Steps" parameter says. Values go
// to the Gater with SetVolumeStep, without notification.
class TMorvexGaterSequencerView : public TView
{
public:
  enum { kMaximumNumberOfSteps = 16 };

  TMorvexGaterSequencerView(TMorvexDocument* pDocument, TMorvexGaterDevice* pGater);
  ~TMorvexGaterSequencerView() override;

  int NumberOfSteps() const { return mNumberOfSteps; }
  float StepValue(int Index) const { return mStepValues[Index]; }

  bool WantsMouseCapture(int X, int Y, int Flags) override { return true; }
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;

private:
  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnActiveSceneChanged(TObservable* pSender, int Message);
  void OnStepsChanged(TObservable* pSender, int Message);

  void ReadSteps();
  void PaintPoint(int X, int Y);

  int mNumberOfSteps;
  float mStepValues[kMaximumNumberOfSteps];
  bool mPainting;
  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexScene> mpScene;
  TPtr<TMorvexGaterDevice> mpGaterDevice;
};
