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

  double Position = 0.0;
  if (Transport.IsValid(TTransportInfo::kMusicalPositionValid))
  {
    Position = Transport.mMusicalPosition;
  }
  else if (Transport.IsValid(TTransportInfo::kSamplePositionValid) && mSamplesPerBeat > 0.0)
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
  // followed when it jumps (loop, locate), when the tempo changes and while
  // the transport stands.
  const bool RunsOn = Playing && mHostPlaying && !TempoChanged &&
    std::fabs(Position - mHostPosition) <= kHostPositionTolerance;
  if (!RunsOn)
  {
    SetHostPosition(Position);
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
