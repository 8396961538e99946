// TMorvexAudioEngine: the step sequencer's playback, step advance, the
// Randomizer's picks, and the commands that drive them.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

// =================================================================================================
// Commands

void TMorvexNewStepCommand::OnProcess()
{
  mpEngine->OnNewStep();
}

// Matches by the command's dynamic type alone, so every pending step command is taken, whichever
// step it was queued for.
bool TMorvexNewStepCommandMatch::Matches(TCommand* pCommand) const
{
  return dynamic_cast<TMorvexNewStepCommand*>(pCommand) != nullptr;
}

void TMorvexMidiEventCommand::OnProcess()
{
  mpEngine->HandleMidiMessage(mEvent.mStatus, mEvent.mData1, mEvent.mData2);
}

// The note has already passed the lock, velocity and range tests in RequestSceneChange; here the
// quantised change takes effect at its unit boundary.
void TMorvexApplyMIDISceneChangeCommand::OnProcess()
{
  mpEngine->ApplySceneChange(mNote);
}

bool TMorvexNewSceneCommandMatch::Matches(TCommand* pCommand) const
{
  const TMorvexApplyMIDISceneChangeCommand* pSceneChange =
    dynamic_cast<TMorvexApplyMIDISceneChangeCommand*>(pCommand);
  // A note of -1 matches every pending scene change, which StartSequencer and Stop use; OnNoteOff
  // passes its own note and cancels only that one.
  return pSceneChange && (mNote == -1 || pSceneChange->Note() == mNote);
}

// =================================================================================================
// Step advance and the Randomizer

int TMorvexAudioEngine::SDelayInSamples(double Samples)
{
  // Rounds up to the first sample at or after the boundary, less the tolerance: 100.005 samples
  // gives 100, 100.3 gives 101.
  const double Delay = std::ceil(Samples - kBoundaryTolerance);
  // Written as a negation so that NaN also ends here. The minimum of 1 keeps OnNewStep from
  // queuing itself again at the same sample.
  if (!(Delay >= 1.0))
  {
    return 1;
  }
  return (int)std::min(Delay, kMaximumDelay);
}

// Works out the step from the sequencer position rather than by counting calls, then queues itself
// for the next boundary. Rounding in one delay therefore does not add up over later steps.
void TMorvexAudioEngine::OnNewStep()
{
  if (!mSequencerRunning)
  {
    return;
  }

  const int StepsPerBeat = this->StepsPerBeat();
  const double NumberOfSteps = (double)(StepsPerBeat * NumberOfBeats());

  const double Position = SWrap((double)StepsPerBeat * mSequencerPosition, NumberOfSteps);
  double Step = std::floor(Position);
  double SamplesIntoStep = (Position - Step) * mSamplesPerStep;
  // With 6000 samples per step, a position 5999.995 samples into step 3 counts as the start of
  // step 4, and the next command is due a whole step later.
  if (mSamplesPerStep - SamplesIntoStep < kBoundaryTolerance)
  {
    Step += 1.0;
    SamplesIntoStep = 0.0;
  }
  // The tolerance may have raised Step to the number of steps, which wraps to 0.
  const int NewStep = (int)SWrap(Step, NumberOfSteps);
  const int Delay = SDelayInSamples(mSamplesPerStep - SamplesIntoStep);

  // The same step again: the command came a little early, it only
  // reschedules.
  if (NewStep != mCurrentStep)
  {
    const TMorvexSequencer* pSequencer = mpPlayingScene ? mpPlayingScene->Sequencer() : nullptr;

    // Coming back to step 0 from a later step ends a pattern that does not loop. Returning here
    // leaves no further step command queued.
    if (NewStep == 0 && mCurrentStep > 0 && pSequencer && !pSequencer->LoopEnabled().Value())
    {
      Stop();
      return;
    }

    mCurrentStep = NewStep;

    // The master device's sequence holds the Randomizer's steps.
    const int RandomizerState = pSequencer ?
      pSequencer->Sequence(kMasterDeviceIndex).Step(NewStep) : (int)TMorvexSequence::kOff;
    switch (RandomizerState)
    {
      case TMorvexSequence::kTrigger:
        mRandomPick.store(PickRandomDevice(RandomIndexAtHostPosition()),
          std::memory_order_relaxed);
        break;

      case TMorvexSequence::kHold:
        // A hold keeps the earlier pick, but after a start or an off step there is none, so it
        // picks as a trigger would.
        if (mRandomPick.load(std::memory_order_relaxed) == kNone)
        {
          mRandomPick.store(PickRandomDevice(RandomIndexAtHostPosition()),
            std::memory_order_relaxed);
        }
        break;

      case TMorvexSequence::kOff:
        mRandomPick.store(kNone, std::memory_order_relaxed);
        break;

      default:
        break;
    }

    UpdateDevicesForStep(NewStep, RandomizerState);
  }

  mpScheduler->AddCommand(new TMorvexNewStepCommand(this), Delay);
}

// Counts from the host position, not the wrapped sequencer position, so a looping pattern reads
// other table entries on its next pass while the host moves on.
int TMorvexAudioEngine::RandomIndexAtHostPosition() const
{
  const int StepsPerBeat = this->StepsPerBeat();
  const double NumberOfSteps = (double)(StepsPerBeat * NumberOfBeats());

  const double Step = (double)StepsPerBeat * mHostPosition;
  if (!std::isfinite(Step))
  {
    return 0;
  }

  double Index = std::floor(Step);
  if ((1.0 - (Step - Index)) * mSamplesPerStep < kBoundaryTolerance)
  {
    Index += 1.0;
  }
  // Wrapped only after the tolerance: a start a hair before 0 is step 0, as
  // at 0 itself, not the pattern's last step plus one.
  if (Index < 0.0)
  {
    // In a pattern of 16 steps, step -3 becomes 13.
    Index = SWrap(Index, NumberOfSteps);
  }

  // The table repeats every 4096 steps: the index never leaves int.
  return (int)std::fmod(Index, (double)kRandomTableSize);
}

void TMorvexAudioEngine::UpdateDevicesForStep(int Step, int RandomizerState)
{
  const TMorvexSequencer* pSequencer = mpPlayingScene ? mpPlayingScene->Sequencer() : nullptr;
  const int Pick = mRandomPick.load(std::memory_order_relaxed);

  auto StateOf = [&](int DeviceIndex) -> int
  {
    return pSequencer ? pSequencer->Sequence(DeviceIndex).Step(Step) :
      (int)TMorvexSequence::kOff;
  };

  // The solo value is a position in the effect order, not a device index, hence the lookup in
  // mDeviceOrder below.
  const int Solo = mSoloPosition;

  if (Solo > kMasterDeviceIndex && Solo < kNumberOfDevices)
  {
    // An effect soloed: only it follows its own steps.
    const int Soloed = mDeviceOrder[Solo];
    const bool IsEffect = Soloed > kMasterDeviceIndex && Soloed < kNumberOfDevices;
    PlayOnly(IsEffect ? Soloed : kNone, IsEffect ? StateOf(Soloed) : (int)TMorvexSequence::kOff);
    return;
  }

  if (Solo == kMasterDeviceIndex)
  {
    // The Randomizer soloed: only its pick plays, by the Randomizer's steps.
    PlayOnly(Pick, RandomizerState);
    return;
  }

  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    const int State = StateOf(i);
    // The device's own step and the Randomizer's are merged, with trigger before hold before off:
    // a device whose own step is off still plays on while the Randomizer holds it as its pick.
    if (State == TMorvexSequence::kTrigger ||
        (RandomizerState == TMorvexSequence::kTrigger && i == Pick))
    {
      StartDevice(i);
    }
    else if (State == TMorvexSequence::kHold ||
             (RandomizerState == TMorvexSequence::kHold && i == Pick))
    {
      KeepDevice(i);
    }
    else if (State == TMorvexSequence::kOff)
    {
      StopDevice(i);
    }
  }
}

// With kNone as the device, every effect is stopped.
void TMorvexAudioEngine::PlayOnly(int DeviceIndex, int State)
{
  if (DeviceIndex != kNone)
  {
    switch (State)
    {
      case TMorvexSequence::kTrigger: StartDevice(DeviceIndex); break;
      case TMorvexSequence::kHold: KeepDevice(DeviceIndex); break;
      case TMorvexSequence::kOff: StopDevice(DeviceIndex); break;
      default: break;
    }
  }
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    if (i != DeviceIndex)
    {
      StopDevice(i);
    }
  }
}

void TMorvexAudioEngine::StartDevice(int DeviceIndex)
{
  if (TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex])
  {
    pDevice->Start();
  }
}

// A running device is left alone, so a hold does not retrigger it; one that is not running starts,
// as when playback begins on a held step.
void TMorvexAudioEngine::KeepDevice(int DeviceIndex)
{
  TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
  if (pDevice && !pDevice->IsRunning())
  {
    pDevice->Start();
  }
}

void TMorvexAudioEngine::StopDevice(int DeviceIndex)
{
  TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
  if (pDevice && pDevice->IsRunning())
  {
    pDevice->Stop();
  }
}

// Weighted choice from the prefilled table: the same index gives the same pick until the table or
// the weights change. With weights 50, 25 and 25 and a table value of 0.6, the first share leaves
// 0.1, which is below 0.25, so the second device is picked.
int TMorvexAudioEngine::PickRandomDevice(int Index)
{
  int Sum = 0;
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    int Weight = 0;
    const TMorvexDspDevice* pDevice = mDeviceTable[i];
    const TMorvexDevice* pModel = pDevice ? pDevice->DeviceModel() : nullptr;
    const TMorvexDeviceParameter* pParameter = pModel ? pModel->RandomWeightParameter() : nullptr;
    if (pParameter)
    {
      const double Percent = 100.0 * (double)pParameter->Value();
      // The cast truncates towards zero, so the half takes the sign of the value to round to the
      // nearest percent.
      Weight = (int)(Percent + ((Percent >= 0.0) ? 0.5 : -0.5));
    }
    mWeights[i] = Weight;
    Sum += Weight;
  }

  if (Sum <= 0)
  {
    return kNone;
  }

  int TableIndex = Index % kRandomTableSize;
  if (TableIndex < 0)
  {
    TableIndex += kRandomTableSize;
  }

  double Random = mRandomTable[TableIndex];
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    const double Share = (double)mWeights[i] / (double)Sum;
    if (Share > Random)
    {
      return i;
    }
    Random -= Share;
  }
  return kNone;
}

void TMorvexAudioEngine::RefillRandomTable(int Seed)
{
  mpRandomGenerator->SetSeed(Seed);
  for (int i = 0; i < kRandomTableSize; ++i)
  {
    mRandomTable[i] = mpRandomGenerator->NextValue();
  }
}

int TMorvexAudioEngine::WholeSequencerBeats() const
{
  // A start a hair before a beat (the host's rounding noise) is on it: the
  // Shuffler's pattern must not depend on that noise.
  const double Beats = (double)NumberOfBeats();
  double Whole = std::floor(mSequencerPosition);
  if (!std::isfinite(Whole))
  {
    return 0;
  }
  // In a pattern of 4 beats, a position just below 4 gives beat 0, not 3.
  if ((1.0 - (mSequencerPosition - Whole)) * mSamplesPerBeat < kBoundaryTolerance)
  {
    Whole = SWrap(Whole + 1.0, Beats);
  }
  return (int)Whole;
}

void TMorvexAudioEngine::StartSequencer()
{
  mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(-1));
  // A step command left over from the previous run would go on rescheduling itself beside the new
  // one.
  mpScheduler->RemoveCommands(TMorvexNewStepCommandMatch());

  mSequencerRunning = true;
  mRandomPick.store(kNone, std::memory_order_relaxed);
  // No current step, so OnNewStep below treats the first step as new and updates the devices.
  mCurrentStep = kNone;

  const int Mode = TriggerMode();
  if (mpPlayingProgram &&
      (Mode == TMorvexProgram::kTriggerModeGate || Mode == TMorvexProgram::kTriggerModeLatch))
  {
    // The pattern starts at its first step now.
    SetSequencerPosition(0.0);
    // AdvanceClocks subtracts this offset: started at host beat 10.5, the pattern is at 0.5 when
    // the host reaches 11.
    mStartOffset = mHostPosition;
  }
  else
  {
    // The pattern follows the song position.
    SetSequencerPosition(SWrap(mHostPosition, (double)NumberOfBeats()));
    mStartOffset = 0.0;
  }

  if (mpShufflerDspDevice)
  {
    const int Seed = mpPlayingScene ? mpPlayingScene->Seed().Value() : 0;
    // Needs the sequencer position set above, since the seed depends on the beat the pattern
    // starts on.
    mpShufflerDspDevice->SeedRandom(SAddWrapping(WholeSequencerBeats(), Seed));
  }

  // Called directly so that the first step sounds from this very sample; a queued step would come
  // at least one sample later.
  OnNewStep();
}

void TMorvexAudioEngine::Stop()
{
  mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(-1));
  mpScheduler->RemoveCommands(TMorvexNewStepCommandMatch());

  mSequencerRunning = false;
  mCurrentStep = kNone;
  SetSequencerPosition(0.0);
  mStartOffset = 0.0;
  // Note-offs still to come for these notes find the count at 0 and leave it there.
  mHeldNotes = 0;

  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->Stop();
    }
  }
}
