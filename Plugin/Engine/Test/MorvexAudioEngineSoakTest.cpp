/*
 * Plays ten minutes of random material through the whole engine at a low and a high sample rate,
 * without the render harness. gRenderTenMinutes builds a document and an engine, then feeds it
 * tone plus noise in blocks of random length, while settings, tempo and transport change at fixed
 * block counts. The output of each block is checked for finite values, and running devices are
 * counted so that an effect which never played fails the test.
 */
#include "Framework/Audio/Source/SampleRateScale.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/PluginShell/Source/TransportInfo.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

// Ten minutes of audio through all ten effects, sequenced at random from a
// fixed seed: scenes, sequences, tempo and transport change every few
// seconds, host calls vary in length. Only finite output may come out, and
// every effect must have played.
void gRenderTenMinutes(int SampleRate)
{
  const int kMaxFrames = 512;
  const long long kTotalFrames = (long long)SampleRate * 600;

  gRandomState = 4242;
  TPtr<TMorvexDocument> pDocument = new TMorvexDocument();
  pDocument->RandomizeAllPrograms();
  pDocument->RandomizeAllDevices();
  pDocument->RandomizeSequences(false);

  TPtr<TMorvexAudioEngine> pEngine = new TMorvexAudioEngine(pDocument);
  // The scale is a global, so its old value is kept and put back at the end; at 192000 Hz it
  // becomes about 0.2297.
  const float OldScale = gSampleRateScale;
  gSampleRateScale = 44100.0f / (float)SampleRate;
  pEngine->SetNumberOfInputs(1);
  pEngine->SetNumberOfOutputs(1);
  pEngine->SetSampleRate(SampleRate);
  pEngine->SetBlockSize(kMaxFrames);
  pEngine->OnResume();

  std::mt19937 Random(77);
  std::uniform_real_distribution<float> Noise(-1.0f, 1.0f);
  std::vector<float> InL(kMaxFrames), InR(kMaxFrames), OutL(kMaxFrames), OutR(kMaxFrames);
  TList<float*> LeftIn, RightIn, LeftOut, RightOut;
  LeftIn.Append(InL.data());
  RightIn.Append(InR.data());
  LeftOut.Append(OutL.data());
  RightOut.Append(OutR.data());

  TTransportInfo Transport;
  Transport.mFlags = TTransportInfo::kTempoValid | TTransportInfo::kPlayingValid |
    TTransportInfo::kMusicalPositionValid | TTransportInfo::kSamplePositionValid;
  Transport.mTempo = 120.0f;
  Transport.mPlaying = true;
  Transport.mSampleRate = SampleRate;

  // 344 blocks at 44100 Hz. Blocks average 256.5 frames, so a change comes about every two
  // seconds.
  const long long kBlocksPerChange = (long long)SampleRate * 4 / kMaxFrames;
  int BlocksRunning[11] = { 0 };
  double Phase = 0.0;
  long long Frame = 0;
  long long Blocks = 0;
  bool AllFinite = true;
  while (Frame < kTotalFrames && AllFinite)
  {
    if (Blocks % kBlocksPerChange == 0)
    {
      pDocument->RandomizeAllDevices();
      pDocument->RandomizeSequences((Blocks / 100) % 2 == 0);
      // The tempo takes eleven values from 20 to 999. At block 344, 344 / 7 = 49 and 49 % 11 = 5
      // give 509.5. At block 0 the transport stands, since 0 % 9 is 0.
      Transport.mTempo = 20.0f + 979.0f * (float)((Blocks / 7) % 11) / 10.0f;
      Transport.mPlaying = (Blocks / 3) % 9 != 0;
    }

    const int Frames = 1 + (int)(Random() % kMaxFrames);
    for (int i = 0; i < Frames; ++i)
    {
      Phase += 2.0 * std::numbers::pi * 220.0 / SampleRate;
      InL[i] = 32768.0f * ((float)(0.7 * std::sin(Phase)) + 0.2f * Noise(Random));
      InR[i] = 32768.0f * ((float)(0.7 * std::cos(Phase * 1.01)) + 0.2f * Noise(Random));
    }
    Transport.mSamplePosition = (double)Frame;
    // The position is worked out from the current tempo, so a tempo change also makes the song
    // position jump.
    Transport.mMusicalPosition = (double)Frame / SampleRate * Transport.mTempo / 60.0;
    pEngine->Process(LeftIn, RightIn, LeftOut, RightOut, Frames, &Transport);

    for (int i = 0; i < Frames; ++i)
    {
      if (!std::isfinite(OutL[i]) || !std::isfinite(OutR[i]))
      {
        ADD_FAILURE() << "non-finite output at frame " << Frame + i;
        // Ends the outer loop too; the device counts and the restored scale below are still
        // reached.
        AllFinite = false;
        break;
      }
    }
    // Device 0 is the master stage, not an effect, so the count starts at 1.
    for (int Device = 1; Device < 11; ++Device)
    {
      TMorvexDspDevice* pDevice = pEngine->DspDevice(Device);
      BlocksRunning[Device] += (pDevice && pDevice->IsRunning()) ? 1 : 0;
    }
    Frame += Frames;
    ++Blocks;
  }

  for (int Device = 1; Device < 11; ++Device)
  {
    EXPECT_GT(BlocksRunning[Device], 0) << "device " << Device << " never played";
  }
  gSampleRateScale = OldScale;
}

} // namespace

TEST(TMorvexAudioEngineSoakTest, TenMinutesOfAllEffectsAt44100)
{
  gRenderTenMinutes(44100);
}

TEST(TMorvexAudioEngineSoakTest, TenMinutesOfAllEffectsAt192000)
{
  gRenderTenMinutes(192000);
}
