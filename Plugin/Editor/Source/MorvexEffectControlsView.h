#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexDevice;
class TMorvexDeviceParameter;
class TMorvexDeviceParameterViewRotary;
class TMorvexDisplayValueLink;
class TMorvexDocument;
class TMorvexProgram;
class TMorvexTabbedView;

// The effect pages under the sequencer panel: one page per device (the
// Randomizer's weights and the ten effects), switched by a tab strip whose
// tabs follow the active program's processing order. The shown page and the
// document's selected processing position follow each other.
class TMorvexEffectControlsView : public TView
{
public:
  explicit TMorvexEffectControlsView(TMorvexDocument* pDocument);
  ~TMorvexEffectControlsView() override;

  TMorvexTabbedView* TabStrip() const { return mpTabStrip.Object(); }
  // By device index, 0 to 10.
  TView* Page(int DeviceIndex) const { return mPages[DeviceIndex]; }
  TView* GaterStepEditor() const { return mpGaterStepEditor.Object(); }

  void Resized() override;

private:
  struct TDependentKnob
  {
    TMorvexDeviceParameter* mpControllingParameter;
    TPtr<TMorvexDeviceParameterViewRotary> mpKnob;
  };

  TView* NewPage(TMorvexDevice* pDevice);
  TView* NewRack(TMorvexDevice* pDevice);
  TView* NewGaterColumn(TMorvexDevice* pGater);

  void OnSelectedPositionChanged(TObservable* pSender, int Message);
  void OnTabSelected();
  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnDeviceOrderChanged(TObservable* pSender, int Message);
  void OnControllingParameterChanged(TObservable* pSender, int Message);

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexTabbedView> mpTabStrip;
  TList<TPtr<TView> > mPages;
  int mSelectedPosition;
  TPtr<TView> mpGaterStepEditor;
  TList<TDependentKnob> mDependentKnobs;
  // The getters and setters of the switch fields and the value box.
  TList<TPtr<TMorvexDisplayValueLink> > mValueLinks;
};
