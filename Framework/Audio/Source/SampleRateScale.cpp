/*
 * Holds the process-wide ramp scale, starting neutral for 44100 Hz.
 */
#include "Framework/Audio/Source/SampleRateScale.h"

float gSampleRateScale = 1.0f;
