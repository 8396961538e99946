#pragma once

// 44100 / the current sample rate. Every ramp coefficient is defined for
// 44100 Hz and multiplied by this per step, so ramp times hold at any rate.
// Written by TAudioPlayer::SetSampleRate (1.0 until then) and, for the
// player about to run, by TAudioPlayer::SelectSampleRateScale; read by the
// ramps on the audio thread. One value for the process: instances that run
// at once share the host's rate.
extern float gSampleRateScale;
