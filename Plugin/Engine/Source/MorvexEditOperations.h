#pragma once

class TMorvexDocument;

// The edit operations of the editor's menus and buttons on a document's
// active program A and A's active scene S. Each changes the model directly
// and then notifies the document's program, scene and sequencer bangs as
// needed, so that devices, engine and views follow. GUI thread only; no
// lock is taken. Random draws come from gRandomState, except the device
// picks of SRandomizeSequences, which come from the document's Park-Miller
// generator.
class TMorvexEditOperations
{
public:
  // --- Clipboards

  static void SCopyProgram(TMorvexDocument* pDocument);
  static void SPasteProgram(TMorvexDocument* pDocument);
  static void SCopyScene(TMorvexDocument* pDocument);
  static void SPasteScene(TMorvexDocument* pDocument);
  static void SCopySequencer(TMorvexDocument* pDocument);
  // With Merge, S keeps its length and loop and only gains the clipboard's
  // steps.
  static void SPasteSequencer(TMorvexDocument* pDocument, bool Merge);
  static void SCopyAllDevices(TMorvexDocument* pDocument);
  static void SPasteAllDevices(TMorvexDocument* pDocument);

  // --- Initialise

  static void SInitSequencer(TMorvexDocument* pDocument);
  static void SInitAllDevices(TMorvexDocument* pDocument);
  static void SInitScene(TMorvexDocument* pDocument);
  static void SInitProgram(TMorvexDocument* pDocument);
  static void SInitBank(TMorvexDocument* pDocument);

  // --- Randomise and mutate

  // Devices 1 to 10; the master keeps its values.
  static void SRandomizeAllDevices(TMorvexDocument* pDocument);
  static void SMutateAllDevices(TMorvexDocument* pDocument);
  // Fills S's sequences beat by beat with blocks on devices picked by their
  // weights. False (and nothing changed or notified) when all weights are 0.
  static bool SRandomizeSequences(TMorvexDocument* pDocument, bool Mix);
  static void SMutateSequences(TMorvexDocument* pDocument);
  static void SMirrorSequencesHorizontally(TMorvexDocument* pDocument);
  // Reverses the sequences across the processing positions.
  static void SFlipSequencesVertically(TMorvexDocument* pDocument);
  static void SRandomizeScene(TMorvexDocument* pDocument, bool WithLength);
  static void SMutateScene(TMorvexDocument* pDocument);
  static void SRandomizeProgramName(TMorvexDocument* pDocument);
  // A new name, device order and scene 0 for every program.
  static void SRandomizeAllPrograms(TMorvexDocument* pDocument);
};
