/*
 * Builds a row of three compact rotary knobs on the mixer parameters of the document's device 0.
 * The constructor makes the row and its knobs once; Resized stretches the row over the whole
 * panel, and Knob finds a control again by its position in the row.
 */
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"

#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDocument.h"

TMorvexMasterPanelView::TMorvexMasterPanelView(TMorvexDocument* pDocument)
{
  mpRowLayout = new TDynamicRowLayoutView();
  mpRowLayout->SetSpacing(0);
  mpRowLayout->SetMargins(10);
  // Alignment mode 4 centres.
  mpRowLayout->SetHorizontalAlignment(4);
  mpRowLayout->SetVerticalAlignment(4);
  mpRowLayout->SetBackgroundType(TBackgroundView::kBodyPanel);

  TMorvexDevice* pMaster = pDocument->Device(0);
  struct TKnob
  {
    TMorvexDeviceParameter* mpParameter;
    const char* mpToolTip;
  };
  const TKnob kKnobs[] = {
    { pMaster->MixerMixParameter(), "Master dry/wet mix." },
    { pMaster->MixerPanningParameter(), "Master panning." },
    { pMaster->MixerVolumeParameter(), "Master volume level." } };
  for (const TKnob& Knob : kKnobs)
  {
    mpRowLayout->AddSubview(new TMorvexDeviceParameterViewCompactRotary(Knob.mpParameter,
      TString(Knob.mpToolTip), 50, 60));
  }
  AddSubview(mpRowLayout.Object());
}

TMorvexMasterPanelView::~TMorvexMasterPanelView() = default;

TMorvexDeviceParameterViewCompactRotary* TMorvexMasterPanelView::Knob(int Index) const
{
  // The unchecked cast holds because the constructor adds nothing but compact rotaries, in the
  // order of kKnobs: Index 2 gives the volume knob. A view inserted between them would shift the
  // positions.
  return static_cast<TMorvexDeviceParameterViewCompactRotary*>(
    mpRowLayout->Subviews()[Index].Object());
}

void TMorvexMasterPanelView::Resized()
{
  mpRowLayout->SetPosition(0, 0);
  mpRowLayout->SetSize(Width(), Height());
}
