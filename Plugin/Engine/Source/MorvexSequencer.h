#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"

#include <atomic>
#include <cstdint>

// The steps of one device: 64 steps, each off, trigger (start or restart
// the device) or hold (let it run on). A plain value: edits notify nobody,
// the editing code notifies the document's sequencer bang. The editor
// writes steps on the GUI thread while the audio thread reads them: every
// step is read and written as a relaxed atomic byte, without a lock.
//
// Text form: empty when no step is set, else 64 characters, "*" trigger,
// "+" hold, "-" off.
class TMorvexSequence : public TSerializable
{
public:
  enum TStepState
  {
    kOff = 0,
    kTrigger = 1,
    kHold = 2
  };

  enum { kNumberOfSteps = 64 };

  TMorvexSequence();
  TMorvexSequence(const TMorvexSequence& Other);
  // Copies the steps only; observers stay with their objects.
  TMorvexSequence& operator=(const TMorvexSequence& Other);
  ~TMorvexSequence() override;

  int Step(int Index) const { return LoadStep(Index); }
  void SetStep(int Index, int State)
  {
    StoreStep(Index, (uint8_t)State);
    UpdateContentBit();
  }

  void Clear();
  bool HasContent() const;

  // Without merge a plain copy; with merge only the source's steps that are
  // not off overwrite ours.
  void CopyFrom(const TMorvexSequence& Source, bool Merge);

  // Blocks of MinimumLength to MinimumLength + Range - 1 steps over all 64
  // steps, each on (trigger, then holds) or off with even chance.
  void Randomize(int MinimumLength, int Range);
  // Reverses the blocks of the first NumberOfSteps steps in time.
  void Mirror(int NumberOfSteps);
  // Moves, grows or shrinks some of the blocks of the first NumberOfSteps
  // steps by one step; grown blocks stay within MaximumLength.
  void Mutate(int NumberOfSteps, int MaximumLength);

  bool TextIsXmlSafe() const override { return true; }
  TString ToString() const override;
  void FromString(const TString& String) override;

  // The sequencer that holds the sequence keeps Bit of *pBits set while a
  // step is set, so that it can tell its content without reading the steps.
  // Copies do not take the link.
  void SetContentBit(uint16_t* pBits, uint16_t Bit);

private:
  uint8_t LoadStep(int Index) const
  {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(mSteps[Index])).load(
      std::memory_order_relaxed);
  }
  void StoreStep(int Index, uint8_t State)
  {
    std::atomic_ref<uint8_t>(mSteps[Index]).store(State, std::memory_order_relaxed);
  }

  struct TBlock
  {
    int mStart;
    int mLength;
  };

  // The blocks of the first NumberOfSteps steps: a trigger and the holds
  // that follow it directly.
  TList<TBlock> CollectBlocks(int NumberOfSteps) const;
  // Clears all steps and writes the blocks in order, nothing at or beyond
  // NumberOfSteps.
  void Rebuild(const TList<TBlock>& Blocks, int NumberOfSteps);
  // Every change of the steps ends here.
  void UpdateContentBit()
  {
    if (mpContentBits)
    {
      *mpContentBits = HasContent() ? (uint16_t)(*mpContentBits | mContentBit) :
        (uint16_t)(*mpContentBits & ~mContentBit);
    }
  }

  uint8_t mSteps[kNumberOfSteps];
  uint16_t* mpContentBits;
  uint16_t mContentBit;
};

// The pattern of one scene: length in beats and steps per beat, the loop
// switch and one sequence per device index (0 the Randomizer, 1 to 10 the
// effects).
class TMorvexSequencer : public TDocumentNode
{
public:
  enum { kNumberOfSequences = 11 };

  // The member keys "Sequence0" to "Sequence10", made at plug-in start-up.
  static void RegisterSequenceKeys();
  static void UnregisterSequenceKeys();

  TMorvexSequencer();
  ~TMorvexSequencer() override;

  TMorvexSequence& Sequence(int Index) { return mSequences[Index]; }
  const TMorvexSequence& Sequence(int Index) const { return mSequences[Index]; }

  TObservableBaseType<int>& NumBeats() { return mNumBeats; }
  const TObservableBaseType<int>& NumBeats() const { return mNumBeats; }
  TObservableBaseType<int>& NumStepsPerBeat() { return mNumStepsPerBeat; }
  const TObservableBaseType<int>& NumStepsPerBeat() const { return mNumStepsPerBeat; }
  TObservableBaseType<bool>& LoopEnabled() { return mLoopEnabled; }
  const TObservableBaseType<bool>& LoopEnabled() const { return mLoopEnabled; }

  // 4 beats, 4 steps per beat, loop on, every step off.
  void Init();
  // Without merge the length and loop switch are taken too; the sequences
  // are copied with the same merge flag.
  void CopyFrom(const TMorvexSequencer& Other, bool Merge);
  // The loop switch does not count.
  bool HasContent() const;

  // A file may hold any numbers: the playing length is kept within the 64
  // stored steps.
  void OnEndLoad(bool Success) override;

private:
  // What resets, copies and content tests of a bank's 2048 sequencers read
  // lies before the sequences, next to the node's own fields.
  // Bit i: sequence i has a step set. A bank save asks every scene.
  uint16_t mSequenceContent;
  TObservableBaseType<int> mNumBeats;
  TObservableBaseType<int> mNumStepsPerBeat;
  TObservableBaseType<bool> mLoopEnabled;
  TMorvexSequence mSequences[kNumberOfSequences];
};
