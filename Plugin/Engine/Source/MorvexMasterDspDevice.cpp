#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"

TMorvexMasterDspDevice::TMorvexMasterDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, TMorvexDevice::kMasterDeviceIndex)
{
}

void TMorvexMasterDspDevice::Process(float* pLeft, float* pRight, int Frames)
{
  // The master values are program settings, read afresh for every sub-block;
  // the ramps glide towards them.
  TMorvexProgram* pProgram = Program();
  if (pProgram)
  {
    SetMixerTargets(pProgram->MasterMix().Value(), pProgram->MasterPanning().Value(),
      pProgram->MasterVolume().Value());
  }

  ProcessMixer(pLeft, pRight, Frames);

  if (pProgram && pProgram->SoftClip().Value())
  {
    SSoftClip(pLeft, Frames);
    SSoftClip(pRight, Frames);
  }
}

void TMorvexMasterDspDevice::SSoftClip(float* pSamples, int Frames)
{
  if (!pSamples)
  {
    return;
  }

  // Samples within the threshold come back unchanged; only those beyond
  // it cost a division.
  for (int i = 0; i < Frames; ++i)
  {
    pSamples[i] = (float)SSoftClip((double)pSamples[i]);
  }
}
