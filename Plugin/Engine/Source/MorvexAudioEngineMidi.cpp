// TMorvexAudioEngine: MIDI events and the scene switches they ask for.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

// =================================================================================================
// MIDI and scene switching

void TMorvexAudioEngine::ScheduleMidiEvents(const TMidiEventList& Events)
{
  const TDocumentTryLock Lock(mpDocument);

  // Dropped, not deferred, while a load replaces the bank or another
  // thread holds the mutex.
  if (!Lock.Locked() || (mpDocument && mpDocument->LoadingFlag()))
  {
    return;
  }

  const TLockedSection Section(this);

  // Queued also at offset 0: run at once they would overtake a step due at
  // the same sample, and the order would depend on where the block starts.
  for (int i = 0; i < Events.Size(); ++i)
  {
    mpScheduler->QueueCommand(new TMorvexMidiEventCommand(this, Events[i]),
      Events[i].mSampleOffset);
  }
}

void TMorvexAudioEngine::HandleMidiMessage(int Status, int Data1, int Data2)
{
  switch (Status & 0xF0)
  {
    case 0x90:
      RequestSceneChange(Data1, Data2);
      break;

    case 0x80:
      OnNoteOff(Data1);
      break;

    case 0xB0:
      if (Data1 == kAllSoundOffController)
      {
        Stop();
      }
      break;

    case 0xC0:
      if (mpDocument)
      {
        // Our own observer runs at once and switches at this sample. When
        // another thread was notifying the value just then, the notification
        // went its way later: we follow here ourselves (a no-op otherwise).
        mpDocument->ActiveProgramIndex().SetValue(Data1 & 0x0F);
        FollowActiveProgram();
      }
      break;

    default:
      break;
  }
}

void TMorvexAudioEngine::RequestSceneChange(int Note, int Velocity)
{
  if (mSceneLock && mpPlayingProgram)
  {
    Note = mpPlayingProgram->ActiveSceneIndex().Value();
  }

  if (Velocity == 0)
  {
    OnNoteOff(Note);
    return;
  }

  if (Note < 0 || Note >= kNumberOfScenes)
  {
    return;
  }

  const int Quantize = mpPlayingProgram ? mpPlayingProgram->QuantizeFactor().Value() : 0;
  if (Quantize == 0 || !mHostPlaying)
  {
    ApplySceneChange(Note);
    return;
  }

  const double Units = (double)Quantize * mHostPosition;
  const double Fraction = std::isfinite(Units) ? Units - std::floor(Units) : 0.0;
  const double UnitLength = (Quantize >= 1) ? mSamplesPerBeat / (double)Quantize : 1.0;

  // Samples since the last unit boundary; a note a hair before a boundary
  // is on it.
  double SinceBoundary = std::trunc(Fraction * UnitLength);
  if ((1.0 - Fraction) * UnitLength < kBoundaryTolerance)
  {
    SinceBoundary = 0.0;
  }

  // Within 1 ms after a boundary the note counts as on it.
  if (SinceBoundary < (double)(mSampleRate / 1000))
  {
    ApplySceneChange(Note);
    return;
  }

  // At the first sample at or after the next unit boundary.
  mpScheduler->AddCommand(new TMorvexApplyMIDISceneChangeCommand(this, Note),
    SDelayInSamples((1.0 - Fraction) * UnitLength));
}

void TMorvexAudioEngine::ApplySceneChange(int Note)
{
  if (mHeldNotes < INT_MAX)
  {
    ++mHeldNotes;
  }

  const int SceneIndex = std::clamp(Note, 0, (int)kNumberOfScenes - 1);
  if (mpPlayingProgram)
  {
    SwitchScene(SSceneOf(mpPlayingProgram, SceneIndex));
  }

  StartSequencer();

  // Sent from the audio thread: our own observer only records the observed
  // scene, the editor follows on its thread.
  if (mpObservedProgram)
  {
    mpObservedProgram->ActiveSceneIndex().SetValue(SceneIndex);
    // As with program changes: the observed scene also follows when our
    // own notification had to go its way later.
    FollowActiveScene(false);
  }
}

void TMorvexAudioEngine::OnNoteOff(int Note)
{
  const bool Gate = (TriggerMode() == TMorvexProgram::kTriggerModeGate);

  if (!mpScheduler->IsEmpty() && Gate)
  {
    mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(Note));
  }

  if (mHeldNotes > 0)
  {
    --mHeldNotes;
  }

  if (mHeldNotes == 0 && mSequencerRunning && Gate)
  {
    Stop();
  }
}
