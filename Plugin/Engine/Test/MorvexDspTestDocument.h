/*
 * Holds two programs and flat tables of devices and host parameters in memory, so that device code
 * can run against a document without the whole plug-in. Lookups of the active program and scene
 * start from one observable index, so changing it redirects them all. The table accessors use
 * their index unchecked, so callers must stay within the array sizes. Two free functions make a
 * sine signal and measure the level of a buffer.
 */
#pragma once

#include "Framework/Audio/Source/SampleRateScale.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceDocument.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexParameterDefaults.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>
#include <vector>

// The little of the plug-in document that device models and DSP devices
// need: two programs, the active program index, the device and host tables
// and the scene bang.
class TDspTestDocument : public TDocumentRoot, public TMorvexDeviceDocument,
  public TMorvexParameterDefaults
{
public:
  TDspTestDocument() : mActiveProgramIndex(0)
  {
    PrepareMemberRegistration();
    for (int i = 0; i < 2; ++i)
    {
      mpPrograms[i] = new TMorvexProgram();
      AddChild(mpPrograms[i], TString(i == 0 ? "Program0" : "Program1"), kSave, -1);
    }
    UpdateXmlElementName();
  }

  ~TDspTestDocument() override
  {
    // The devices observe the document's values: they go first.
    for (TPtr<TMorvexDevice>& pDevice : mpDevices)
    {
      pDevice = nullptr;
    }
  }

  void SetDevice(int DeviceIndex, TMorvexDevice* pDevice) override
  {
    mpDevices[DeviceIndex] = pDevice;
  }
  TMorvexDevice* Device(int DeviceIndex) const override { return mpDevices[DeviceIndex]; }

  // Writes the table index into the parameter before storing it, so that both agree. The pointer
  // is dereferenced at once and must not be null.
  void SetHostParameter(int HostIndex, TMorvexDeviceParameter* pParameter) override
  {
    pParameter->SetHostIndex(HostIndex);
    mpHostParameters[HostIndex] = pParameter;
  }
  TMorvexDeviceParameter* HostParameter(int HostIndex) const override
  {
    return mpHostParameters[HostIndex];
  }

  TObservableBaseType<int>& ActiveProgramIndex() override { return mActiveProgramIndex; }
  TMorvexProgram* Program(int Index) const override { return mpPrograms[Index]; }
  // Reads the index on each call instead of caching a pointer. The index must be 0 or 1.
  TMorvexProgram* ActiveProgram() const override
  {
    return mpPrograms[mActiveProgramIndex.Value()];
  }

  TObservableBang& SceneChangedBang() override { return mSceneChangedBang; }

  // An empty slot yields 0, so defaults can be asked for before a parameter is registered.
  float DefaultParameterValue(int HostIndex) const override
  {
    const TMorvexDeviceParameter* pParameter = mpHostParameters[HostIndex];
    return pParameter ? pParameter->DefaultValue() : 0.0f;
  }

  TMorvexScene* ActiveScene() const { return ActiveProgram()->ActiveScene(); }

  TObservableBaseType<int> mActiveProgramIndex;
  TObservableBang mSceneChangedBang;
  TPtr<TMorvexProgram> mpPrograms[2];
  TPtr<TMorvexDeviceParameter> mpHostParameters[TMorvexScene::kNumberOfParameters];
  TPtr<TMorvexDevice> mpDevices[TMorvexDevice::kNumberOfDevices];
};

// Test signals on the engine's +-32768 scale.
inline std::vector<float> gDspSine(int Frames, double Frequency, double SampleRate,
  double Amplitude, int StartFrame = 0)
{
  const double kTwoPi = 6.283185307179586;
  std::vector<float> Samples((size_t)Frames);
  for (int i = 0; i < Frames; ++i)
  {
    // The phase comes from the absolute frame, so a block started at StartFrame 256 continues one
    // that covered frames 0 to 255 without a jump. At 1000 Hz and 48000 Hz a period is 48 frames,
    // with the positive peak at frame 12.
    Samples[(size_t)i] =
      (float)(Amplitude * std::sin(kTwoPi * Frequency * (double)(StartFrame + i) / SampleRate));
  }
  return Samples;
}

inline double gDspRms(const float* pSamples, int Frames)
{
  double Sum = 0.0;
  for (int i = 0; i < Frames; ++i)
  {
    Sum += (double)pSamples[i] * (double)pSamples[i];
  }
  // An empty buffer gives 0 instead of a division by zero. Samples 3 and 4 give sqrt(25 / 2),
  // about 3.54.
  return (Frames > 0) ? std::sqrt(Sum / (double)Frames) : 0.0;
}
