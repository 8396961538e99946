#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexDocument;
class TPopUpMenu;

// The scene chooser of the sequencer panel: 128 entries, one per scene,
// each named after the MIDI note that selects it ("061: C-5"), bound to the
// active program's active scene index.
class TMorvexSceneMenu : public TView
{
public:
  enum { kNumberOfScenes = 128 };

  explicit TMorvexSceneMenu(TMorvexDocument* pDocument);
  ~TMorvexSceneMenu() override;

  TPopUpMenu* PopUpMenu() const { return mpPopUpMenu.Object(); }

  // "001: C-0" for index 0 up to "128: G-10".
  static TString SEntryName(int SceneIndex);

  void Resized() override;

private:
  int ActiveSceneIndex() const;
  void SetActiveSceneIndex(int Index);

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TPopUpMenu> mpPopUpMenu;
};
