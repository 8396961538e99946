/*
 * Builds the sequencer panel as a column of three rows: a header with the scene, sequence and
 * effects controls, a body with the effect list beside the step matrix, and a footer with the
 * position strip. Buttons and menu entries call the document directly, or go through small
 * wrappers here where the document's method needs an argument. The value boxes and the loop switch
 * are linked to getter and setter pairs that look up the active scene on every call. The group
 * builders run in the constructor and store the edit buttons below which the menus open later.
 */
#include "Plugin/Editor/Source/MorvexSequencerView.h"

#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexEditorControls.h"
#include "Plugin/Editor/Source/MorvexSceneMenu.h"
#include "Plugin/Editor/Source/MorvexSeparatorView.h"
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Source/MorvexSequencerPlayerPositionView.h"
#include "Plugin/Editor/Source/SwitchButton.h"
#include "Plugin/Editor/Source/ValueBox.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/RandomState.h"

namespace
{
  // Shared by the seed box and RandomizeSeed, so that a random seed is one the user could also
  // type. The maximum is the largest number of eight digits.
  enum
  {
    kSeedMinimum = 1,
    kSeedMaximum = 99999999
  };

  // The margins are zero because these racks are nested: a row of buttons sits in a column, which
  // sits in the row of its group. Margins would add up at each level and push the controls out of
  // line with each other.
  TRowRack* SNewRow(int HorizontalSpacing, int VerticalSpacing)
  {
    TRowRack* pRow = new TRowRack(0, 0);
    pRow->SetSpacing(HorizontalSpacing, VerticalSpacing);
    pRow->SetMargins(0);
    return pRow;
  }

  // Stacks a caption or label above its control, so the title must be added first. Callers that
  // want one tooltip for the title and the control together set it on the returned column.
  TColumnRack* SNewColumn(TView* pTitle, TView* pContent)
  {
    TColumnRack* pColumn = new TColumnRack(0, 0);
    pColumn->SetSpacing(0, 0);
    pColumn->SetMargins(0);
    pColumn->AddSubview(pTitle);
    pColumn->AddSubview(pContent);
    return pColumn;
  }

  // Appends a group's "Edit", "Init", "Rand" and "Mutate" buttons.
  TRowRack* SAddEditButtons(TRowRack* pRow, TButton* pEdit, const char* pInitToolTip,
    const TFunctionPtr<void>& Init, const char* pRandToolTip, const TFunctionPtr<void>& Rand,
    const char* pMutateToolTip, const TFunctionPtr<void>& Mutate, TButton** ppRandButton = nullptr)
  {
    pRow->AddSubview(pEdit);
    pRow->AddSubview(gNewEditorButton(TString("Init"), 10, TString(pInitToolTip), Init));
    TButton* pRand = gNewEditorButton(TString("Rand"), 10, TString(pRandToolTip), Rand);
    pRow->AddSubview(pRand);
    pRow->AddSubview(gNewEditorButton(TString("Mutate"), 10, TString(pMutateToolTip), Mutate));
    // Hands the Rand button back to a caller that has more to set on it. The sequence group uses
    // this to add a right click action; the other groups leave the argument null.
    if (ppRandButton)
    {
      *ppRandButton = pRand;
    }
    return pRow;
  }

  // An image switch whose two buttons show the same pair of pictures.
  TSwitchButton<bool>* SNewImageSwitch(TValue<bool>* pValue, const char* pSelected,
    const char* pNormal, int Width)
  {
    TSwitchButton<bool>* pSwitch = new TSwitchButton<bool>(pValue, 5);
    const TPtr<TBitmap> pSelectedImage = gLoadEditorIcon(pSelected);
    const TPtr<TBitmap> pNormalImage = gLoadEditorIcon(pNormal);
    // The pictures are set only when both have loaded. If either is missing, the switch is still
    // returned and usable as a control, but without these bitmaps.
    if (pSelectedImage && pNormalImage)
    {
      // On and off button get the same pair in the same order, so the picture depends on whether a
      // button is selected and not on which of the two it is.
      pSwitch->OnButton()->SetBitmaps(pSelectedImage, pNormalImage, true);
      pSwitch->OffButton()->SetBitmaps(pSelectedImage, pNormalImage, true);
    }
    pSwitch->SetSize(Width, 20);
    return pSwitch;
  }

}

// =================================================================================================

TMorvexSequencerView::TMorvexSequencerView(TMorvexDocument* pDocument,
  TMorvexAudioEngine* pEngine)
  : mpDocument(pDocument)
{
  // Kept as a member because it is the view's single direct child, and Resized has to pass the
  // panel's size on to it.
  mpColumnLayout = new TDynamicColumnLayoutView();
  mpColumnLayout->SetSpacing(3);
  mpColumnLayout->SetMargins(0);
  mpColumnLayout->SetVerticalAlignment(5);

  // Header.
  TDynamicRowLayoutView* pHeader = new TDynamicRowLayoutView();
  pHeader->SetSpacing(0);
  pHeader->SetMargins(0);
  pHeader->SetHorizontalAlignment(3);
  // The height is fixed at 43, which leaves room for the separators of height 40, while the width
  // follows the panel. Extra height therefore goes to the body, whose views have dynamic heights.
  pHeader->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(0, -1)),
    TPtr<TLengthPolicy>(new TFixedLength(43)));
  pHeader->AddSubview(NewSceneGroup());
  TView* pSeparator = new TMorvexSeparatorView();
  pSeparator->SetSize(20, 40);
  pHeader->AddSubview(pSeparator);
  pHeader->AddSubview(NewSequenceGroup());
  // The variable can be reused, as the first separator has already been added to the header.
  pSeparator = new TMorvexSeparatorView();
  pSeparator->SetSize(20, 40);
  pHeader->AddSubview(pSeparator);
  pHeader->AddSubview(NewEffectsGroup());
  mpColumnLayout->AddSubview(pHeader);

  // Body.
  TDynamicRowLayoutView* pBody = new TDynamicRowLayoutView();
  pBody->SetSpacing(3);
  pBody->SetMargins(0);
  mpEffectList = new TMorvexSequencerEffectListView(mpDocument, pEngine);
  // This width of 150 is repeated by the spacer in the footer. Change both together, or the
  // position strip no longer lines up with the matrix.
  mpEffectList->SetSizePolicy(TPtr<TLengthPolicy>(new TFixedLength(150)),
    TPtr<TLengthPolicy>(new TDynamicLength(100, -1)));
  pBody->AddSubview(mpEffectList);
  mpMatrix = new TMorvexSequencerMatrixView(mpDocument);
  mpMatrix->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(100, -1)),
    TPtr<TLengthPolicy>(new TDynamicLength(100, -1)));
  mpMatrix->SetToolTipText(TString("Left click (and drag) to draw blocks.\n"
    "Middle click to split or join blocks.\nRight click (and drag) to erase blocks."));
  pBody->AddSubview(mpMatrix);
  mpColumnLayout->AddSubview(pBody);

  // Footer: the strip lies exactly under the matrix.
  TDynamicRowLayoutView* pFooter = new TDynamicRowLayoutView();
  pFooter->SetSpacing(3);
  pFooter->SetMargins(0);
  // Stands in for the effect list. With the body's spacing of 3 and no margins in either row, the
  // strip begins at 150 + 3 = 153, the same x position as the matrix.
  pFooter->AddSpacer(TPointT<int>(150, 1));
  mpPositionStrip = new TMorvexSequencerPlayerPositionView(mpDocument, pEngine);
  mpPositionStrip->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(0, -1)),
    TPtr<TLengthPolicy>(new TFixedLength(6)));
  pFooter->AddSubview(mpPositionStrip);
  mpColumnLayout->AddSubview(pFooter);

  AddSubview(mpColumnLayout);
}

TMorvexSequencerView::~TMorvexSequencerView()
{
  // The references to the single controls are dropped first, then the layout that holds them, and
  // last the document, on whose values and methods the controls were built.
  mpSceneEditButton = nullptr;
  mpSequencerEditButton = nullptr;
  mpEffectsEditButton = nullptr;
  mpSceneMenu = nullptr;
  mpEffectList = nullptr;
  mpMatrix = nullptr;
  mpPositionStrip = nullptr;
  mpSeedBox = nullptr;
  mpBeatsBox = nullptr;
  mpDivisionsBox = nullptr;
  mpColumnLayout = nullptr;
  mpDocument = nullptr;
}

void TMorvexSequencerView::Resized()
{
  // The layout fills the whole panel, and the size policies given in the constructor then share
  // out the space among the three rows.
  mpColumnLayout->SetSize(Size());
}

// -------------------------------------------------------------------------------------------------

TView* TMorvexSequencerView::NewSceneGroup()
{
  TMorvexDocument* pDocument = mpDocument.Object();
  TRowRack* pGroup = SNewRow(3, 0);

  TRowRack* pControls = SNewRow(3, 0);
  // Bound directly to the document's own value, since the lock does not belong to a scene. The
  // loop switch needs a linked value instead, because its flag changes with the active scene.
  TSwitchButton<bool>* pLock = SNewImageSwitch(&pDocument->SceneLock(), "Icons/Locked.png",
    "Icons/Unlocked.png", 19);
  pLock->SetToolTipText(TString(
    "Lock the editor to the current scene and ignore incoming MIDI notes from the host."));
  pControls->AddSubview(pLock);

  mpSceneMenu = new TMorvexSceneMenu(pDocument);
  mpSceneMenu->SetSize(100, 20);
  mpSceneMenu->SetToolTipText(TString(
    "Set the current scene. Tip: You can also change scene via MIDI notes."));
  pControls->AddSubview(mpSceneMenu);

  // Stored because ShowSceneMenu uses the button as the anchor of the menu.
  mpSceneEditButton = gNewEditorMenuButton(TString("Edit"), TString("Open the Scene edit menu..."),
    TFunctionPtr<void>(this, &TMorvexSequencerView::ShowSceneMenu));
  // Init and Mutate take no argument and go straight to the document. Randomize goes through the
  // wrapper of this class, which fixes the argument.
  SAddEditButtons(pControls, mpSceneEditButton,
    "Initialize the current scene.", TFunctionPtr<void>(pDocument, &TMorvexDocument::InitScene),
    "Randomize the current scene.", TFunctionPtr<void>(this, &TMorvexSequencerView::RandomizeScene),
    "Mutate the current scene.", TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateScene));
  pGroup->AddSubview(SNewColumn(gNewEditorCaption(TString("SCENE")), pControls));

  TRowRack* pSeedRow = SNewRow(3, 3);
  // The box reads through Seed and writes through SetSeed, so after a scene change it works on the
  // new scene's seed without being rebuilt.
  mpSeedBox = new TValueBox<int>(new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMorvexSequencerView::Seed),
    TFunctionPtr<void, int>(this, &TMorvexSequencerView::SetSeed)),
    kSeedMinimum, kSeedMaximum, true);
  mpSeedBox->SetSize(56, 20);
  mpSeedBox->IncDecButtons()->SetVisible(false);
  // The box was given its size while the buttons were still visible. Hiding them does not change
  // that size, so the layout is run once more by hand.
  mpSeedBox->Resized();
  mpSeedBox->SetTextAlignment(2);
  mpSeedBox->SetToolTipText(TString("Set the random seed."));
  pSeedRow->AddSubview(mpSeedBox);
  pSeedRow->AddSubview(gNewEditorIconButton("Icons/Randomise.bmp", TString("Randomize the seed."),
    TFunctionPtr<void>(this, &TMorvexSequencerView::RandomizeSeed)));
  pGroup->AddSubview(SNewColumn(gNewEditorLabel(TString("Seed")), pSeedRow));
  return pGroup;
}

TView* TMorvexSequencerView::NewSequenceGroup()
{
  TMorvexDocument* pDocument = mpDocument.Object();
  TRowRack* pGroup = SNewRow(3, 0);

  mpSequencerEditButton = gNewEditorMenuButton(TString("Edit"),
    TString("Open the Sequencer edit menu..."),
    TFunctionPtr<void>(this, &TMorvexSequencerView::ShowSequencerMenu));
  // Filled in by SAddEditButtons through its last argument, and needed below for the right click.
  TButton* pRand = nullptr;
  TRowRack* pButtons = SAddEditButtons(SNewRow(3, 0), mpSequencerEditButton,
    "Initialize the current sequence.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitSequencer),
    "Randomize the current sequence.\nLeft click to randomize.\nRight click to mix-randomize.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::RandomizeSequences),
    "Mutate the current sequence.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateSequences), &pRand);
  // Left and right click end in the same document method and differ only in its flag: false for
  // the plain randomize, true for the mixing one.
  pRand->SetRightClickedFunction(TFunctionPtr<void>(this,
    &TMorvexSequencerView::MixRandomizeSequences));
  pGroup->AddSubview(SNewColumn(gNewEditorCaption(TString("SEQUENCE")), pButtons));

  // The limits of 1 to 8 beats and, below, 2 to 8 divisions allow from 1 * 2 = 2 up to 8 * 8 = 64
  // steps. The setters add no check of their own, so the boxes' limits are what bounds the input
  // here.
  mpBeatsBox = new TValueBox<int>(new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMorvexSequencerView::NumBeats),
    TFunctionPtr<void, int>(this, &TMorvexSequencerView::SetNumBeats)), 1, 8, true);
  mpBeatsBox->SetSize(50, 20);
  TView* pBeatsColumn = SNewColumn(gNewEditorLabel(TString("Beats")), mpBeatsBox);
  pBeatsColumn->SetToolTipText(TString("Set the number of beats."));
  pGroup->AddSubview(pBeatsColumn);

  mpDivisionsBox = new TValueBox<int>(new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMorvexSequencerView::NumStepsPerBeat),
    TFunctionPtr<void, int>(this, &TMorvexSequencerView::SetNumStepsPerBeat)), 2, 8, true);
  mpDivisionsBox->SetSize(50, 20);
  TView* pDivisionsColumn = SNewColumn(gNewEditorLabel(TString("Divisions")),
    mpDivisionsBox);
  pDivisionsColumn->SetToolTipText(TString("Set the number of divisions per beat."));
  pGroup->AddSubview(pDivisionsColumn);

  // Goes through LoopEnabled and SetLoopEnabled because the flag lives in the active scene's
  // sequencer. Binding to that value directly would tie the switch to the scene that was active
  // when the panel was built.
  TSwitchButton<bool>* pLoop = SNewImageSwitch(new TLinkedViewValue<bool>(this,
    TFunctionPtr<bool>(this, &TMorvexSequencerView::LoopEnabled),
    TFunctionPtr<void, bool>(this, &TMorvexSequencerView::SetLoopEnabled)),
    "Icons/Loop.png", "Icons/Loop.png", 30);
  TView* pLoopColumn = SNewColumn(gNewEditorLabel(TString("Loop")), pLoop);
  pLoopColumn->SetToolTipText(TString("Toggle sequencer looping."));
  pGroup->AddSubview(pLoopColumn);
  return pGroup;
}

TView* TMorvexSequencerView::NewEffectsGroup()
{
  TMorvexDocument* pDocument = mpDocument.Object();
  TRowRack* pGroup = SNewRow(3, 0);
  mpEffectsEditButton = gNewEditorMenuButton(TString("Edit"),
    TString("Open the Effects edit menu..."),
    TFunctionPtr<void>(this, &TMorvexSequencerView::ShowEffectsMenu));
  // These actions work on all devices at once and need no argument, so none of them has a wrapper
  // in this class.
  pGroup->AddSubview(SNewColumn(gNewEditorCaption(TString("EFFECTS")),
    SAddEditButtons(SNewRow(3, 0), mpEffectsEditButton,
      "Initialize all effect parameters.",
      TFunctionPtr<void>(pDocument, &TMorvexDocument::InitAllDevices),
      "Randomize all effect parameters.",
      TFunctionPtr<void>(pDocument, &TMorvexDocument::RandomizeAllDevices),
      "Mutate all effect parameters.",
      TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateAllDevices))));
  return pGroup;
}

// -------------------------------------------------------------------------------------------------

TList<TPtr<TMenuEntry> > TMorvexSequencerView::SceneMenuEntries()
{
  // The list is built anew each time the menu opens. Init, Randomize and Mutate have the same
  // targets as the buttons beside the menu; when one is redirected, the other has to follow.
  TMorvexDocument* pDocument = mpDocument.Object();
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(gNewEditorMenuEntry("Init scene.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitScene), false));
  Entries.Append(gNewEditorMenuEntry("Copy scene.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::CopyScene), true));
  Entries.Append(gNewEditorMenuEntry("Paste scene.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::PasteScene), false));
  Entries.Append(gNewEditorMenuEntry("Randomize scene.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::RandomizeScene), true));
  Entries.Append(gNewEditorMenuEntry("Mutate scene.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateScene), false));
  return Entries;
}

TList<TPtr<TMenuEntry> > TMorvexSequencerView::SequencerMenuEntries()
{
  // Besides the button actions, this menu has an entry for the mixing randomize, which the header
  // offers only as a right click, and the copy, paste, mirror and flip commands.
  TMorvexDocument* pDocument = mpDocument.Object();
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(gNewEditorMenuEntry("Init sequence.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitSequencer), false));
  Entries.Append(gNewEditorMenuEntry("Copy sequence.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::CopySequencer), true));
  // Paste and mix-paste need wrappers because they share one document method, and an entry's
  // callback cannot carry the flag that tells them apart.
  Entries.Append(gNewEditorMenuEntry("Paste sequence.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::PasteSequencer), false));
  Entries.Append(gNewEditorMenuEntry("Mix-paste sequence.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::MixPasteSequencer), false));
  Entries.Append(gNewEditorMenuEntry("Randomize sequence.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::RandomizeSequences), true));
  Entries.Append(gNewEditorMenuEntry("Mix-randomize sequence.",
    TFunctionPtr<void>(this, &TMorvexSequencerView::MixRandomizeSequences), false));
  Entries.Append(gNewEditorMenuEntry("Mutate sequence.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateSequences), false));
  Entries.Append(gNewEditorMenuEntry("Mirror sequence horizontally.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::MirrorSequencesHorizontally), true));
  Entries.Append(gNewEditorMenuEntry("Flip sequence vertically.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::FlipSequencesVertically), false));
  return Entries;
}

TList<TPtr<TMenuEntry> > TMorvexSequencerView::EffectsMenuEntries()
{
  TMorvexDocument* pDocument = mpDocument.Object();
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(gNewEditorMenuEntry("Init all effect parameters.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitAllDevices), false));
  Entries.Append(gNewEditorMenuEntry("Copy all effect parameters.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::CopyAllDevices), true));
  Entries.Append(gNewEditorMenuEntry("Paste all effect parameters.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::PasteAllDevices), false));
  Entries.Append(gNewEditorMenuEntry("Randomize all effect parameters.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::RandomizeAllDevices), true));
  Entries.Append(gNewEditorMenuEntry("Mutate all effect parameters.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::MutateAllDevices), false));
  return Entries;
}

void TMorvexSequencerView::ShowSceneMenu()
{
  // Relies on the button stored by NewSceneGroup, which the constructor has run long before a
  // click can arrive.
  gOpenEditorMenuBelow(this, mpSceneEditButton, SceneMenuEntries());
}

void TMorvexSequencerView::ShowSequencerMenu()
{
  gOpenEditorMenuBelow(this, mpSequencerEditButton, SequencerMenuEntries());
}

void TMorvexSequencerView::ShowEffectsMenu()
{
  gOpenEditorMenuBelow(this, mpEffectsEditButton, EffectsMenuEntries());
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerView::RandomizeScene()
{
  // The header button and the menu entry both come through here, so the flag is chosen in one
  // place for the two.
  mpDocument->RandomizeScene(true);
}

void TMorvexSequencerView::PasteSequencer()
{
  // False replaces by a plain paste; MixPasteSequencer passes true to the same method.
  mpDocument->PasteSequencer(false);
}

void TMorvexSequencerView::MixPasteSequencer()
{
  mpDocument->PasteSequencer(true);
}

void TMorvexSequencerView::RandomizeSequences()
{
  mpDocument->RandomizeSequences(false);
}

void TMorvexSequencerView::MixRandomizeSequences()
{
  mpDocument->RandomizeSequences(true);
}

void TMorvexSequencerView::RandomizeSeed()
{
  const double u = gNextRandomValue();
  // Maps a random u between 0 and 1 onto the seed range: 0 gives 1, 0.5 gives 1 + 49999999 =
  // 50000000, and 1 gives 99999999. The span is maximum minus minimum, so adding the minimum
  // cannot exceed the maximum. The result takes the same way into the scene as a typed seed.
  SetSeed(kSeedMinimum + gRoundToInt(u * double(kSeedMaximum - kSeedMinimum)));
}

// -------------------------------------------------------------------------------------------------

TMorvexScene* TMorvexSequencerView::ActiveScene() const
{
  // Looked up on every call and not cached, which is what lets the linked controls follow a change
  // of program or scene. The document must have an active program with an active scene whenever a
  // getter or setter runs.
  return mpDocument->ActiveProgram()->ActiveScene();
}

TMorvexSequencer* TMorvexSequencerView::ActiveSequencer() const
{
  // Each scene has its own sequencer, so beats, divisions and the loop flag are settings of the
  // scene and switch with it.
  return ActiveScene()->Sequencer();
}

int TMorvexSequencerView::Seed() const
{
  return ActiveScene()->Seed().Value();
}

void TMorvexSequencerView::SetSeed(int Seed)
{
  // Stores the number as it comes. The range is kept by the callers: the seed box has the limits,
  // and RandomizeSeed computes within them.
  ActiveScene()->Seed().SetValue(Seed);
}

int TMorvexSequencerView::NumBeats() const
{
  return ActiveSequencer()->NumBeats().Value();
}

void TMorvexSequencerView::SetNumBeats(int Beats)
{
  // The position strip derives its number of cells from this value times the steps per beat. Going
  // from 4 to 3 beats at 4 divisions takes it from 16 cells to 12.
  ActiveSequencer()->NumBeats().SetValue(Beats);
}

int TMorvexSequencerView::NumStepsPerBeat() const
{
  return ActiveSequencer()->NumStepsPerBeat().Value();
}

void TMorvexSequencerView::SetNumStepsPerBeat(int Steps)
{
  // Changes the other factor of the sequence's length: at 4 beats, going from 4 to 3 divisions
  // also leaves 12 steps.
  ActiveSequencer()->NumStepsPerBeat().SetValue(Steps);
}

bool TMorvexSequencerView::LoopEnabled() const
{
  return ActiveSequencer()->LoopEnabled().Value();
}

void TMorvexSequencerView::SetLoopEnabled(bool Enabled)
{
  // Writes only to the sequencer of the scene that is active at the moment of the click.
  ActiveSequencer()->LoopEnabled().SetValue(Enabled);
}
