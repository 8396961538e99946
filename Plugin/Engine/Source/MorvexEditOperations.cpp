/*
 * Copies, resets, randomises and transforms whatever a document has active: its program, scene,
 * sequencer and devices. The target is looked up again through the active indices on each call, so
 * moving an index redirects the calls that follow. Larger operations are built from smaller ones
 * and partly rely on their notifications. Copying into a clipboard leaves the model alone and
 * notifies nobody.
 */
#include "Plugin/Engine/Source/MorvexEditOperations.h"

#include "Framework/CoreTypes/Source/Random.h"

#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/ProgramNameGenerator.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <algorithm>
#include <cstdint>

namespace
{
  const int kNumberOfDevices = TMorvexDocument::kNumberOfDevices;
  const int kMinimumSeed = 1;
  const int kMaximumSeed = 99999999;

  TMorvexProgram* SProgram(TMorvexDocument* pDocument)
  {
    return pDocument->ActiveProgram();
  }

  TMorvexScene* SScene(TMorvexDocument* pDocument)
  {
    return pDocument->ActiveProgram()->ActiveScene();
  }

  TMorvexSequencer* SSequencer(TMorvexDocument* pDocument)
  {
    return SScene(pDocument)->Sequencer();
  }

  // The host index of a device's weight: the Randomizer's own at 0, each
  // effect's at the start of its block.
  int SWeightHostIndex(int DeviceIndex)
  {
    // Device 1 starts at 10 and device 8 at 10 + 20 * 7 = 150, which has to agree with
    // TMorvexGaterDevice::kFirstHostIndex.
    return (DeviceIndex == 0) ? 0 : 10 + 20 * (DeviceIndex - 1);
  }

  // The number of steps that play: 3 beats of 4 steps give 12. The clamp keeps a large product
  // within the stored sequence, so callers can use the result as a loop bound.
  int SPlayingLength(const TMorvexSequencer* pSequencer)
  {
    return std::clamp(pSequencer->NumBeats().Value() * pSequencer->NumStepsPerBeat().Value(),
      0, (int)TMorvexSequence::kNumberOfSteps);
  }

  void SNotifyProgram(TMorvexDocument* pDocument)
  {
    pDocument->ProgramChangedBang().NotifyChanged();
  }

  void SNotifyScene(TMorvexDocument* pDocument)
  {
    pDocument->SceneChangedBang().NotifyChanged();
  }

  void SNotifySequencer(TMorvexDocument* pDocument)
  {
    pDocument->SequencerChangedBang().NotifyChanged();
  }
}

// -------------------------------------------------------------------------------------------------
// Clipboards

void TMorvexEditOperations::SCopyProgram(TMorvexDocument* pDocument)
{
  pDocument->ProgramClipboard()->CopyFrom(*SProgram(pDocument));
}

void TMorvexEditOperations::SPasteProgram(TMorvexDocument* pDocument)
{
  // The active scene and its sequencer belong to the program, so all three bangs fire after one
  // copy.
  SProgram(pDocument)->CopyFrom(*pDocument->ProgramClipboard());
  SNotifyProgram(pDocument);
  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SCopyScene(TMorvexDocument* pDocument)
{
  pDocument->SceneClipboard()->CopyFrom(*SScene(pDocument));
}

void TMorvexEditOperations::SPasteScene(TMorvexDocument* pDocument)
{
  SScene(pDocument)->CopyFrom(*pDocument->SceneClipboard());
  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SCopySequencer(TMorvexDocument* pDocument)
{
  pDocument->SequencerClipboard()->CopyFrom(*SSequencer(pDocument), false);
}

void TMorvexEditOperations::SPasteSequencer(TMorvexDocument* pDocument, bool Merge)
{
  SSequencer(pDocument)->CopyFrom(*pDocument->SequencerClipboard(), Merge);
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SCopyAllDevices(TMorvexDocument* pDocument)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    // The device clipboard is handed over as a scene, so devices fill it by the same route as any
    // other scene.
    pDocument->Device(i)->StoreToScene(pDocument->DeviceClipboard());
  }
}

void TMorvexEditOperations::SPasteAllDevices(TMorvexDocument* pDocument)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    pDocument->Device(i)->LoadFromScene(pDocument->DeviceClipboard());
  }
  SNotifyScene(pDocument);
}

// -------------------------------------------------------------------------------------------------
// Initialise

void TMorvexEditOperations::SInitSequencer(TMorvexDocument* pDocument)
{
  SSequencer(pDocument)->Init();
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SInitAllDevices(TMorvexDocument* pDocument)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    pDocument->Device(i)->Init();
  }
  SNotifyScene(pDocument);
}

void TMorvexEditOperations::SInitScene(TMorvexDocument* pDocument)
{
  TMorvexProgram* pProgram = SProgram(pDocument);
  TMorvexScene* pScene = pProgram->ActiveScene();

  pScene->Init(true);
  SInitAllDevices(pDocument);
  // Scene 0 gets the default seed, scene 1 twice and scene 2 three times that value.
  // SInitAllDevices has already notified by now, so the scene bang has to fire again below.
  pScene->Seed().SetValue(TMorvexScene::kDefaultSeed * (pProgram->ActiveSceneIndex().Value() + 1));

  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SInitProgram(TMorvexDocument* pDocument)
{
  SProgram(pDocument)->Init(true);
  SInitAllDevices(pDocument);

  SNotifyProgram(pDocument);
  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
  pDocument->SelectedDevice().SetValue(0);
}

void TMorvexEditOperations::SInitBank(TMorvexDocument* pDocument)
{
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    pDocument->Program(i)->Init(true);
  }
  // Program 0 becomes active before the devices are reset, so the scene notification inside
  // SInitAllDevices already finds program 0's scene.
  pDocument->ActiveProgramIndex().SetValue(0);
  SInitAllDevices(pDocument);

  SNotifyProgram(pDocument);
  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
  pDocument->SelectedDevice().SetValue(0);
}

// -------------------------------------------------------------------------------------------------
// Randomise and mutate

void TMorvexEditOperations::SRandomizeAllDevices(TMorvexDocument* pDocument)
{
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    pDocument->Device(i)->Randomize();
  }
  SNotifyScene(pDocument);
}

void TMorvexEditOperations::SMutateAllDevices(TMorvexDocument* pDocument)
{
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    pDocument->Device(i)->Mutate();
  }
  SNotifyScene(pDocument);
}

bool TMorvexEditOperations::SRandomizeSequences(TMorvexDocument* pDocument, bool Mix)
{
  int Weights[kNumberOfDevices];
  int TotalWeight = 0;
  int LastWeighted = -1;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    // Weights become whole percentages: a value of 0.004 rounds to 0 and takes its device out of
    // the draw.
    Weights[i] = gRoundToInt(100.0 * pDocument->HostParameter(SWeightHostIndex(i))->Value());
    TotalWeight += Weights[i];
    if (Weights[i] > 0)
    {
      LastWeighted = i;
    }
  }

  // Has to come before any Clear, because a false return promises an untouched pattern.
  if (TotalWeight <= 0 || LastWeighted < 0)
  {
    return false;
  }

  TMorvexSequencer* pSequencer = SSequencer(pDocument);
  // At least 1, because it is the divisor of t % StepsPerBeat below.
  const int StepsPerBeat = std::max(1, pSequencer->NumStepsPerBeat().Value());
  const int NumberOfSteps = SPlayingLength(pSequencer);

  // With Mix the old steps stay, and a new block overwrites only the picked device's steps, so
  // several devices may be active at the same step.
  if (!Mix)
  {
    for (int i = 0; i < kNumberOfDevices; ++i)
    {
      pSequencer->Sequence(i).Clear();
    }
  }

  // Remaining counts the hold steps still owed to the block on device Current; no device is drawn
  // until it is back at 0.
  int Remaining = 0;
  int Current = 0;
  for (int t = 0; t < NumberOfSteps; ++t)
  {
    if (Remaining > 0)
    {
      pSequencer->Sequence(Current).SetStep(t, TMorvexSequence::kHold);
      --Remaining;
      continue;
    }

    // Rounding may leave the value at or above the last share: the last
    // weighted device takes it then.
    double Value = pDocument->RandomGenerator()->NextValue();
    Current = LastWeighted;
    // Walks the shares until the value falls inside one. Weights of 50, 0 and 100 give shares of
    // 1/3, 0 and 2/3: a value of 0.4 passes the first, leaves about 0.067, passes the empty one
    // and lands on the third. A weight of 0 cannot win, since its share is not above the value.
    for (int i = 0; i < kNumberOfDevices; ++i)
    {
      const double Share = (double)Weights[i] / (double)TotalWeight;
      if (Share > Value)
      {
        Current = i;
        break;
      }
      Value -= Share;
    }

    // A block does not cross a beat. With 4 steps per beat, one starting at t = 6 has 4 - 2 = 2
    // steps left, so a drawn length of 3 becomes a trigger at 6 and a hold at 7. Each beat
    // therefore opens with a trigger.
    const int Length = std::min(gNextRandomInteger(StepsPerBeat - 1) + 1,
      StepsPerBeat - (t % StepsPerBeat));

    pSequencer->Sequence(Current).SetStep(t, TMorvexSequence::kTrigger);
    Remaining = Length - 1;
  }

  SNotifySequencer(pDocument);
  return true;
}

void TMorvexEditOperations::SMutateSequences(TMorvexDocument* pDocument)
{
  TMorvexSequencer* pSequencer = SSequencer(pDocument);
  const int NumberOfSteps = SPlayingLength(pSequencer);
  const int StepsPerBeat = pSequencer->NumStepsPerBeat().Value();
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    pSequencer->Sequence(i).Mutate(NumberOfSteps, StepsPerBeat);
  }
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SMirrorSequencesHorizontally(TMorvexDocument* pDocument)
{
  TMorvexSequencer* pSequencer = SSequencer(pDocument);
  const int NumberOfSteps = SPlayingLength(pSequencer);
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    pSequencer->Sequence(i).Mirror(NumberOfSteps);
  }
  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SFlipSequencesVertically(TMorvexDocument* pDocument)
{
  TMorvexProgram* pProgram = SProgram(pDocument);
  TMorvexSequencer* pSequencer = SSequencer(pDocument);

  // All sequences are copied out first, because swapping in place would overwrite some that are
  // still to be read. The first position's sequence then goes to the last, the second's to the
  // last but one; the device order itself stays.
  TMorvexSequence ByPosition[kNumberOfDevices];
  for (int k = 0; k < kNumberOfDevices; ++k)
  {
    ByPosition[k].CopyFrom(pSequencer->Sequence(pProgram->DeviceAtPosition(k)), false);
  }
  for (int k = 0; k < kNumberOfDevices; ++k)
  {
    pSequencer->Sequence(pProgram->DeviceAtPosition(kNumberOfDevices - 1 - k))
      .CopyFrom(ByPosition[k], false);
  }

  SNotifySequencer(pDocument);
}

void TMorvexEditOperations::SRandomizeScene(TMorvexDocument* pDocument, bool WithLength)
{
  TMorvexScene* pScene = SScene(pDocument);
  // Set before SRandomizeAllDevices, whose scene notification then covers the new seed too.
  pScene->Seed().SetValue(gNextRandomInteger(kMaximumSeed - 1) + 1);

  SRandomizeAllDevices(pDocument);

  if (WithLength)
  {
    TMorvexSequencer* pSequencer = pScene->Sequencer();
    // The length has to be settled before the sequences are filled, since SRandomizeSequences
    // reads both counts.
    pSequencer->NumBeats().SetValue(gNextRandomInteger(7) + 1);
    pSequencer->NumStepsPerBeat().SetValue(gNextRandomInteger(6) + 2);
  }

  const int MixCount = gNextRandomInteger(2);
  // This pass clears the pattern; the ones after it lay further blocks over the result.
  SRandomizeSequences(pDocument, false);
  for (int i = 0; i < MixCount; ++i)
  {
    SRandomizeSequences(pDocument, true);
  }
}

void TMorvexEditOperations::SMutateScene(TMorvexDocument* pDocument)
{
  TMorvexScene* pScene = SScene(pDocument);
  // Shifts the seed by up to about 15668 either way. The 64-bit sum cannot overflow before the
  // clamp: a seed of 100 with a draw of 0 gives -15568 and ends at 1.
  const int64_t Seed = (int64_t)pScene->Seed().Value() + gNextRandomInteger(31337) - 15668;
  pScene->Seed().SetValue((int)std::clamp(Seed, (int64_t)kMinimumSeed, (int64_t)kMaximumSeed));

  SMutateAllDevices(pDocument);
  SMutateSequences(pDocument);
}

void TMorvexEditOperations::SRandomizeProgramName(TMorvexDocument* pDocument)
{
  SProgram(pDocument)->Name().SetValue(pDocument->ProgramNameGenerator()->Generate());
  SNotifyProgram(pDocument);
}

void TMorvexEditOperations::SRandomizeAllPrograms(TMorvexDocument* pDocument)
{
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    // The helpers work on the active program and scene, so each program is made active in turn,
    // and its scene 0 is selected before SRandomizeScene fills it.
    pDocument->ActiveProgramIndex().SetValue(i);
    SRandomizeProgramName(pDocument);

    TMorvexProgram* pProgram = SProgram(pDocument);
    pProgram->ShuffleDeviceOrder();
    pProgram->ActiveSceneIndex().SetValue(0);
    SRandomizeScene(pDocument, true);
  }

  // The loop ends on the last program, so the bangs below fire once more for program 0.
  pDocument->ActiveProgramIndex().SetValue(0);
  SProgram(pDocument)->ActiveSceneIndex().SetValue(0);

  SNotifyProgram(pDocument);
  SNotifyScene(pDocument);
  SNotifySequencer(pDocument);
}
