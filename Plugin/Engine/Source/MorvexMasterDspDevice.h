#pragma once

#include "Plugin/Engine/Source/MorvexDspDevice.h"

// The master stage (kMasterDeviceIndex). The engine hands it every
// sub-block twice: PreProcess before the effects keeps the dry copy,
// Process after them mixes the processed sub-block with it by the
// playing program's master mix, pans, scales and, when the program asks for
// it, soft-clips. No effect, filter, de-click or scene parameters run here.
class TMorvexMasterDspDevice : public TMorvexDspDevice
{
public:
  TMorvexMasterDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);

  void Process(float* pLeft, float* pRight, int Frames) override;

  // The soft clip's ceiling, just below full scale, and the threshold
  // where the curve leaves the straight line (32767 * 0.85f).
  static constexpr double kSoftClipCeiling = 32767.0;
  static constexpr double kSoftClipThreshold = 32767.0 * (double)0.85f;

  // Straight below the threshold, then bending with slope 1 towards the
  // ceiling.
  static double SSoftClip(double Sample)
  {
    const double C = kSoftClipCeiling;
    const double T = kSoftClipThreshold;
    if (Sample > T)
    {
      return C - (C - T) * (C - T) / (Sample + C - 2.0 * T);
    }
    if (Sample < -T)
    {
      return -(C - (C - T) * (C - T) / (C - 2.0 * T - Sample));
    }
    return Sample;
  }

  static void SSoftClip(float* pSamples, int Frames);
};
