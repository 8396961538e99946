// TMorvexAudioEngine: following the host's transport.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

// =================================================================================================
// Transport

void TMorvexAudioEngine::UpdateTransport(const TTransportInfo& Transport)
{
  const float Tempo = Transport.IsValid(TTransportInfo::kTempoValid) ?
    SValidTempo(Transport.mTempo) : kDefaultTempo;
  const bool Playing = Transport.IsValid(TTransportInfo::kPlayingValid) ?
    Transport.mPlaying : false;

  const bool TempoChanged = (Tempo != this->Tempo());
  if (TempoChanged)
  {
    SetTempo(Tempo);
  }

  const bool MusicalPosition = Transport.IsValid(TTransportInfo::kMusicalPositionValid);
  const bool SamplePosition = !MusicalPosition &&
    Transport.IsValid(TTransportInfo::kSamplePositionValid) &&
    std::isfinite(Transport.mSamplePosition);
  double Position = 0.0;
  if (MusicalPosition)
  {
    Position = Transport.mMusicalPosition;
  }
  else if (SamplePosition && mSamplesPerBeat > 0.0)
  {
    // Audio editors and offline renderers give no musical position, only
    // the sample position: in beats of the tempo just set, it places the
    // pattern as a musical position would.
    Position = Transport.mSamplePosition / mSamplesPerBeat;
  }
  if (!std::isfinite(Position))
  {
    Position = 0.0;
  }

  // While the transport runs on, the host's position only carries its
  // rounding noise against our own count: a boundary computed from it could
  // land a sample apart depending on where the host cut its blocks. It is
  // followed when it jumps (loop, locate) and while the transport stands;
  // a musical position also when the tempo changes. A sample position says
  // nothing of the beats before a tempo change: whether it runs on is told
  // in samples, and across a tempo change our own count goes on.
  bool RunsOn = false;
  if (Playing && mHostPlaying)
  {
    if (SamplePosition)
    {
      // Where the host's samples should be by our own count.
      const double Expected = mHostSamplePosition + (double)(mClock - mHostSamplePositionClock);
      RunsOn = mHostSamplePositionKnown &&
        std::fabs(Transport.mSamplePosition - Expected) <= kHostPositionTolerance * mSamplesPerBeat;
    }
    else
    {
      RunsOn = !TempoChanged && std::fabs(Position - mHostPosition) <= kHostPositionTolerance;
    }
  }
  if (!RunsOn)
  {
    SetHostPosition(Position);
  }
  // Counted from where the pattern was last placed, so that a host whose
  // positions drift is followed once the drift is past the tolerance.
  if (!SamplePosition)
  {
    mHostSamplePositionKnown = false;
  }
  else if (!RunsOn)
  {
    mHostSamplePositionKnown = true;
    mHostSamplePosition = Transport.mSamplePosition;
    mHostSamplePositionClock = mClock;
  }

  if (Playing != mHostPlaying)
  {
    if (Playing)
    {
      OnTransportStarted();
    }
    else
    {
      OnTransportStopped();
    }
  }
}

void TMorvexAudioEngine::OnTransportStarted()
{
  mHostPlaying = true;
  if (!mpPlayingProgram || TriggerMode() == TMorvexProgram::kTriggerModeHost)
  {
    StartSequencer();
  }
}

void TMorvexAudioEngine::OnTransportStopped()
{
  Stop();
  SetHostPosition(0.0);
  mHostPlaying = false;
}
