#pragma once

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TDynamicColumnLayoutView;
class TMorvexAudioEngine;
class TMorvexDocument;
class TMorvexScene;
class TMorvexSceneMenu;
class TMorvexSequencer;
class TMorvexSequencerEffectListView;
class TMorvexSequencerMatrixView;
class TMorvexSequencerPlayerPositionView;
template <class T> class TValueBox;

// The sequencer panel: a header with the SCENE, SEQUENCE and EFFECTS
// groups, the effect list beside the step matrix, and the play position
// under the matrix. Every control reaches the active scene of the active
// program through the document each time, so program and scene switches
// need no rebuild.
class TMorvexSequencerView : public TView
{
public:
  // Both are required: the effect list and the position strip poll the
  // engine.
  TMorvexSequencerView(TMorvexDocument* pDocument, TMorvexAudioEngine* pEngine);
  ~TMorvexSequencerView() override;

  TButton* SceneEditButton() const { return mpSceneEditButton.Object(); }
  TButton* SequencerEditButton() const { return mpSequencerEditButton.Object(); }
  TButton* EffectsEditButton() const { return mpEffectsEditButton.Object(); }
  TMorvexSceneMenu* SceneMenu() const { return mpSceneMenu.Object(); }
  TMorvexSequencerEffectListView* EffectList() const { return mpEffectList.Object(); }
  TMorvexSequencerMatrixView* Matrix() const { return mpMatrix.Object(); }
  TMorvexSequencerPlayerPositionView* PositionStrip() const { return mpPositionStrip.Object(); }
  TValueBox<int>* SeedBox() const { return mpSeedBox.Object(); }
  TValueBox<int>* BeatsBox() const { return mpBeatsBox.Object(); }
  TValueBox<int>* DivisionsBox() const { return mpDivisionsBox.Object(); }

  // The entries of the three edit menus, as their buttons open them.
  TList<TPtr<TMenuEntry> > SceneMenuEntries();
  TList<TPtr<TMenuEntry> > SequencerMenuEntries();
  TList<TPtr<TMenuEntry> > EffectsMenuEntries();

  // Seed := 1 + round(u x 99999998) with the next u of the shared random
  // state: 1 to 99999999.
  void RandomizeSeed();

  void Resized() override;

private:
  TMorvexScene* ActiveScene() const;
  TMorvexSequencer* ActiveSequencer() const;

  int Seed() const;
  void SetSeed(int Seed);
  int NumBeats() const;
  void SetNumBeats(int Beats);
  int NumStepsPerBeat() const;
  void SetNumStepsPerBeat(int Steps);
  bool LoopEnabled() const;
  void SetLoopEnabled(bool Enabled);

  void ShowSceneMenu();
  void ShowSequencerMenu();
  void ShowEffectsMenu();

  void RandomizeScene();
  void PasteSequencer();
  void MixPasteSequencer();
  void RandomizeSequences();
  void MixRandomizeSequences();

  TView* NewSceneGroup();
  TView* NewSequenceGroup();
  TView* NewEffectsGroup();

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TDynamicColumnLayoutView> mpColumnLayout;
  TPtr<TButton> mpSceneEditButton;
  TPtr<TButton> mpSequencerEditButton;
  TPtr<TButton> mpEffectsEditButton;
  TPtr<TMorvexSceneMenu> mpSceneMenu;
  TPtr<TMorvexSequencerEffectListView> mpEffectList;
  TPtr<TMorvexSequencerMatrixView> mpMatrix;
  TPtr<TMorvexSequencerPlayerPositionView> mpPositionStrip;
  TPtr<TValueBox<int> > mpSeedBox;
  TPtr<TValueBox<int> > mpBeatsBox;
  TPtr<TValueBox<int> > mpDivisionsBox;
};
