// TMorvexAudioEngine: following the host's transport.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

// =================================================================================================
// Transport

void TMorvexAudioEngine::UpdateTransport(const TTransportInfo& Transport)
{
  const float Tempo = Transport.IsValid(TTransportInfo::kTempoValid) ?
    SValidTempo(Transport.mTempo) : kDefaultTempo;
  double Position = Transport.IsValid(TTransportInfo::kMusicalPositionValid) ?
    Transport.mMusicalPosition : 0.0;
  if (!std::isfinite(Position))
  {
    Position = 0.0;
  }
  const bool Playing = Transport.IsValid(TTransportInfo::kPlayingValid) ?
    Transport.mPlaying : false;

  const bool TempoChanged = (Tempo != this->Tempo());
  if (TempoChanged)
  {
    SetTempo(Tempo);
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
