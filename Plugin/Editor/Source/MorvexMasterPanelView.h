#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TDynamicRowLayoutView;
class TMorvexDeviceParameterViewCompactRotary;
class TMorvexDocument;

// The master stage's dry/wet mix, panning and volume as three compact
// knobs at the right end of the editor's top row. They follow the active
// program.
class TMorvexMasterPanelView : public TView
{
public:
  explicit TMorvexMasterPanelView(TMorvexDocument* pDocument);
  ~TMorvexMasterPanelView() override;

  void Resized() override;

  // 0 mix, 1 panning, 2 volume.
  TMorvexDeviceParameterViewCompactRotary* Knob(int Index) const;
  TDynamicRowLayoutView* RowLayout() const { return mpRowLayout.Object(); }

private:
  TPtr<TDynamicRowLayoutView> mpRowLayout;
};
