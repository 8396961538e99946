/*
 * Holds the off, trigger and hold steps of a scene's eleven sequences, and copies, randomizes,
 * reshapes and converts them to and from text. The sequencer's constructor links each sequence to
 * one bit of a shared mask, which lets resets, copies and content tests pass over empty sequences
 * without reading their steps. Code that writes through StoreStep must therefore bring that bit up
 * to date before it returns. Mirror and Mutate turn the steps into a list of blocks, change the
 * list and write it back with Rebuild.
 */
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include "Plugin/Engine/Source/RandomState.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <algorithm>
#include <cstring>

namespace
{
  // Keys of the eleven sequence members; every sequencer registers under them.
  TList<TString> sSequenceKeys;
}

// -------------------------------------------------------------------------------------------------

TMorvexSequence::TMorvexSequence()
  : mpContentBits(nullptr),
    mContentBit(0)
{
  Clear();
}

// The new object has no link to a mask, so there is no bit to update here. A copy that is to count
// as content needs its own SetContentBit call.
TMorvexSequence::TMorvexSequence(const TMorvexSequence& Other)
  : TSerializable(Other),
    mpContentBits(nullptr),
    mContentBit(0)
{
  for (int i = 0; i < kNumberOfSteps; ++i)
  {
    StoreStep(i, Other.LoadStep(i));
  }
}

TMorvexSequence& TMorvexSequence::operator=(const TMorvexSequence& Other)
{
  for (int i = 0; i < kNumberOfSteps; ++i)
  {
    StoreStep(i, Other.LoadStep(i));
  }
  // The target keeps its own link, so its bit has to follow the steps it has just taken over.
  UpdateContentBit();
  return *this;
}

TMorvexSequence::~TMorvexSequence()
{
}

void TMorvexSequence::SetContentBit(uint16_t* pBits, uint16_t Bit)
{
  mpContentBits = pBits;
  mContentBit = Bit;
  UpdateContentBit();
}

void TMorvexSequence::Clear()
{
  for (int i = 0; i < kNumberOfSteps; ++i)
  {
    StoreStep(i, kOff);
  }
  // Null while the constructor runs and in sequences outside a sequencer. With every step off the
  // bit can be cleared without a scan.
  if (mpContentBits)
  {
    *mpContentBits = (uint16_t)(*mpContentBits & ~mContentBit);
  }
}

bool TMorvexSequence::HasContent() const
{
  static_assert(kOff == 0 && kNumberOfSteps % 8 == 0, "off steps are zero bytes");

  // Eight steps at a time: a bank save asks this of every scene's sequences.
  // Only the GUI thread writes steps, so its plain reads race with nothing.
  uint64_t Any = 0;
  for (int i = 0; i < kNumberOfSteps; i += 8)
  {
    // memcpy because mSteps is a byte array with no promised 8-byte alignment. The assertion above
    // keeps the last read inside the array.
    uint64_t Word;
    std::memcpy(&Word, mSteps + i, sizeof(Word));
    Any |= Word;
  }
  return Any != 0;
}

void TMorvexSequence::CopyFrom(const TMorvexSequence& Source, bool Merge)
{
  if (!Merge)
  {
    for (int i = 0; i < kNumberOfSteps; ++i)
    {
      StoreStep(i, Source.LoadStep(i));
    }
  }
  else
  {
    for (int i = 0; i < kNumberOfSteps; ++i)
    {
      // Merging "-*+" over "***" gives "**+": the source's off step leaves our first trigger
      // alone.
      if (Source.LoadStep(i) != kOff)
      {
        StoreStep(i, Source.LoadStep(i));
      }
    }
  }
  UpdateContentBit();
}

void TMorvexSequence::Randomize(int MinimumLength, int Range)
{
  int RemainingSteps = 0;
  int State = kOff;

  for (int i = 0; i < kNumberOfSteps; ++i)
  {
    if (RemainingSteps == 0)
    {
      // MinimumLength has to be at least 1: a drawn length of 0 would take the counter to -1, and
      // no further block would be drawn.
      RemainingSteps = MinimumLength + gNextRandomInteger(Range - 1);
      State = (gNextRandomValue() > 0.5) ? kTrigger : kOff;
    }

    StoreStep(i, (uint8_t)State);
    --RemainingSteps;

    // Only the first step of a block triggers. Two on blocks in a row stay separate because the
    // second starts with its own trigger.
    if (State == kTrigger)
    {
      State = kHold;
    }
  }
  UpdateContentBit();
}

// Holds with no trigger before them belong to no block, so Mirror and Mutate drop them. A block
// that runs past NumberOfSteps is cut there. NumberOfSteps must not exceed 64; both callers clamp
// it.
TList<TMorvexSequence::TBlock> TMorvexSequence::CollectBlocks(int NumberOfSteps) const
{
  TList<TBlock> Blocks;
  for (int p = 0; p < NumberOfSteps; ++p)
  {
    if (LoadStep(p) == kTrigger)
    {
      int Length = 1;
      while (p + Length < NumberOfSteps && LoadStep(p + Length) == kHold)
      {
        ++Length;
      }
      Blocks.Append(TBlock { p, Length });
    }
  }
  return Blocks;
}

// Steps at or beyond NumberOfSteps end up off, whatever they held before. Where blocks overlap,
// the later one in the list wins.
void TMorvexSequence::Rebuild(const TList<TBlock>& Blocks, int NumberOfSteps)
{
  Clear();

  for (int b = 0; b < Blocks.Size(); ++b)
  {
    const TBlock& Block = Blocks[b];
    for (int i = 0; i < Block.mLength; ++i)
    {
      const int Position = Block.mStart + i;
      if (Position < 0)
      {
        continue;
      }
      if (Position >= NumberOfSteps)
      {
        break;
      }
      StoreStep(Position, (uint8_t)((i == 0) ? kTrigger : kHold));
    }
  }
  UpdateContentBit();
}

void TMorvexSequence::Mirror(int NumberOfSteps)
{
  const int n = std::clamp(NumberOfSteps, 0, (int)kNumberOfSteps);

  TList<TBlock> Blocks = CollectBlocks(n);
  for (int b = 0; b < Blocks.Size(); ++b)
  {
    // The old end becomes the new start: with n = 16, a block on steps 2 to 4 moves to 16 - 2 - 3
    // = 11 and covers 11 to 13, its trigger still first.
    Blocks[b].mStart = n - Blocks[b].mStart - Blocks[b].mLength;
  }

  Rebuild(Blocks, n);
}

void TMorvexSequence::Mutate(int NumberOfSteps, int MaximumLength)
{
  const int n = std::clamp(NumberOfSteps, 0, (int)kNumberOfSteps);

  TList<TBlock> Blocks = CollectBlocks(n);

  // Looks at the list as it is being changed, so a block also sees where earlier blocks have moved
  // in this pass. No two blocks can then share a start, which would lose one of them in Rebuild.
  auto IsStartOfAnyBlock = [&Blocks](int Position)
  {
    for (int b = 0; b < Blocks.Size(); ++b)
    {
      if (Blocks[b].mStart == Position)
      {
        return true;
      }
    }
    return false;
  };

  for (int b = 0; b < Blocks.Size(); ++b)
  {
    // 1 moves the block, 3 changes its length, and other values leave it as it is.
    const int Kind = gNextRandomInteger(3);
    if (Kind != 1 && Kind != 3)
    {
      continue;
    }

    const bool Up = (gNextRandomValue() >= 0.5);
    TBlock& Block = Blocks[b];

    if (Kind == 1)
    {
      const int NewStart = Up ? Block.mStart + 1 : Block.mStart - 1;
      if (NewStart >= 0 && NewStart < n && !IsStartOfAnyBlock(NewStart))
      {
        Block.mStart = NewStart;
      }
    }
    else if (Up)
    {
      const int Next = Block.mStart + 1;
      if (Next >= 0 && Next < n && !IsStartOfAnyBlock(Next) &&
          Block.mLength + 1 <= MaximumLength)
      {
        ++Block.mLength;
      }
    }
    else
    {
      // A block never shrinks away: its trigger always remains.
      Block.mLength = std::max(1, Block.mLength - 1);
    }
  }

  Rebuild(Blocks, n);
}

TString TMorvexSequence::ToString() const
{
  if (!HasContent())
  {
    return TString();
  }

  char16_t Chars[kNumberOfSteps + 1];
  for (int i = 0; i < kNumberOfSteps; ++i)
  {
    switch (LoadStep(i))
    {
      case kTrigger: Chars[i] = u'*'; break;
      case kHold: Chars[i] = u'+'; break;
      default: Chars[i] = u'-'; break;
    }
  }
  Chars[kNumberOfSteps] = 0;
  return TString(Chars);
}

void TMorvexSequence::FromString(const TString& String)
{
  // Steps beyond a shorter text stay off, as do those with an unknown character; text past 64
  // characters is ignored.
  Clear();

  const int Length = std::min(String.Size(), (int)kNumberOfSteps);
  for (int i = 0; i < Length; ++i)
  {
    const char16_t Char = String[i];
    if (Char == u'*')
    {
      StoreStep(i, kTrigger);
    }
    else if (Char == u'+')
    {
      StoreStep(i, kHold);
    }
  }
  UpdateContentBit();
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencer::RegisterSequenceKeys()
{
  // Makes repeated calls cheap, as every sequencer's constructor comes through here.
  if (sSequenceKeys.Size() == kNumberOfSequences)
  {
    return;
  }

  sSequenceKeys.Empty();
  for (int i = 0; i < kNumberOfSequences; ++i)
  {
    sSequenceKeys.Append(TString("Sequence") + ::ToString(i));
  }
}

void TMorvexSequencer::UnregisterSequenceKeys()
{
  sSequenceKeys.Empty();
}

TMorvexSequencer::TMorvexSequencer()
  : mSequenceContent(0),
    mNumBeats(4),
    mNumStepsPerBeat(4),
    mLoopEnabled(true)
{
  // Sequencers made outside of the plug-in's start-up (clipboards of a
  // document made before it, tools) still need their keys.
  RegisterSequenceKeys();

  static_assert(kNumberOfSequences <= 16, "one content bit per sequence");
  for (int i = 0; i < kNumberOfSequences; ++i)
  {
    // The sequences point into this object, so the mask must stay at its address for as long as
    // they live.
    mSequences[i].SetContentBit(&mSequenceContent, (uint16_t)(1u << i));
  }

  PrepareMemberRegistration();
  AddMember(&mNumBeats, SMemberNameToKey("mNumBeats"), kSave);
  AddMember(&mNumStepsPerBeat, SMemberNameToKey("mNumStepsPerBeat"), kSave);
  AddMember(&mLoopEnabled, SMemberNameToKey("mLoopEnabled"), kSave);
  for (int i = 0; i < kNumberOfSequences; ++i)
  {
    AddMember(&mSequences[i], sSequenceKeys[i], kSave);
  }
  UpdateXmlElementName();
}

TMorvexSequencer::~TMorvexSequencer()
{
}

void TMorvexSequencer::Init()
{
  mNumBeats.SetValue(4);
  mNumStepsPerBeat.SetValue(4);
  mLoopEnabled.SetValue(true);

  // Sequences without a step set are clear already.
  for (int i = 0; i < kNumberOfSequences; ++i)
  {
    // Clear changes the mask during the loop, but only the bit of its own sequence, so the later
    // tests still hold.
    if (mSequenceContent & (1u << i))
    {
      mSequences[i].Clear();
    }
  }
}

void TMorvexSequencer::CopyFrom(const TMorvexSequencer& Other, bool Merge)
{
  if (!Merge)
  {
    mNumBeats.SetValue(Other.mNumBeats.Value());
    mNumStepsPerBeat.SetValue(Other.mNumStepsPerBeat.Value());
    mLoopEnabled.SetValue(Other.mLoopEnabled.Value());
  }

  // Copying a sequence without a step set over another one changes nothing:
  // a bank load copies every scene.
  for (int i = 0; i < kNumberOfSequences; ++i)
  {
    const unsigned Bit = 1u << i;
    // Without merge, an empty source must still be copied over a sequence that has steps, to
    // switch them off. With merge it has nothing to add.
    if ((Other.mSequenceContent & Bit) || (!Merge && (mSequenceContent & Bit)))
    {
      mSequences[i].CopyFrom(Other.mSequences[i], Merge);
    }
  }
}

// Scenes without content are left out when saving and come back with Init's values, so both 4s
// must match those in Init.
bool TMorvexSequencer::HasContent() const
{
  return mNumBeats.Value() != 4 || mNumStepsPerBeat.Value() != 4 || mSequenceContent != 0;
}

void TMorvexSequencer::OnEndLoad(bool Success)
{
  TDocumentNode::OnEndLoad(Success);

  // Clamped first because the limit for the beats divides by it. 16 steps per beat with 8 beats
  // becomes 64 / 16 = 4 beats; 3 steps per beat allow 21 beats, or 63 steps.
  const int StepsPerBeat = std::clamp(mNumStepsPerBeat.Value(), 1,
    (int)TMorvexSequence::kNumberOfSteps);
  const int Beats = std::clamp(mNumBeats.Value(), 1,
    (int)TMorvexSequence::kNumberOfSteps / StepsPerBeat);

  mNumStepsPerBeat.SetValue(StepsPerBeat);
  mNumBeats.SetValue(Beats);
}
