#pragma once

// 44100 / the current sample rate. Every ramp coefficient is defined for
// 44100 Hz and multiplied by this per step, so ramp times hold at any rate.
// Written by TAudioPlayer::SetSampleRate (1.0 until then), read by the ramps
// on the audio thread. One value for the process: instances share the
// host's rate.
extern float gSampleRateScale;
