#pragma once

#include "Framework/Audio/Source/SampleRateScale.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/DspDeviceProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

// A test document, one device model of it and a DSP device running that
// model alone, with the effect's output collected frame by frame.
template <class TModel, class TDsp>
class TDspDeviceTestFixture : public ::testing::Test
{
protected:
  // Tests that change gSampleRateScale must not leak it into the next one.
  // No DSP device yet: fixtures make theirs when their settings are in place.
  TDspDeviceTestFixture()
    : mpDocument(new TDeviceTestDocument()),
      mpModel(mpDocument->DeviceOf<TModel>(TModel::kDeviceIndex))
  {
    gSampleRateScale = 1.0f;
  }

  ~TDspDeviceTestFixture() override { gSampleRateScale = 1.0f; }

  // A new device and an empty render.
  void Restart()
  {
    mpDevice = new TDsp(mpModel, nullptr);
    mLeft.clear();
    mRight.clear();
    mFrame = 0;
  }

  TMorvexScene* Scene() const { return mpDocument->ActiveScene(); }
  // The device's private state.
  TMorvexDspProbe<TDsp> Probe() const { return TMorvexDspProbe<TDsp>(mpDevice); }
  // Stores a value of the device's own parameter at Offset (the model's
  // offsets) in the active scene.
  void SetSceneValue(int Offset, float Value)
  {
    Scene()->SetParameterValue(TModel::kFirstHostIndex + Offset, Value);
  }

  // The effect alone on Frames more frames, in blocks of up to BlockFrames,
  // appended to mLeft and mRight. The inputs are functions of the frame;
  // without Right the right input is the negative of the left. OnBlock runs
  // after every block.
  void RenderEffect(int Frames, int BlockFrames, const std::function<float(int)>& Left,
    const std::function<float(int)>& Right = nullptr,
    const std::function<void()>& OnBlock = nullptr)
  {
    std::vector<float> L((size_t)Frames), R((size_t)Frames);
    for (int i = 0; i < Frames; ++i)
    {
      L[(size_t)i] = Left(mFrame + i);
      R[(size_t)i] = Right ? Right(mFrame + i) : -L[(size_t)i];
    }
    for (int Start = 0; Start < Frames; Start += BlockFrames)
    {
      const int Count = std::min(BlockFrames, Frames - Start);
      mpDevice->ProcessEffect(&L[(size_t)Start], &R[(size_t)Start], Count);
      if (OnBlock)
      {
        OnBlock();
      }
    }
    mLeft.insert(mLeft.end(), L.begin(), L.end());
    mRight.insert(mRight.end(), R.begin(), R.end());
    mFrame += Frames;
  }

  // The effect alone, in place, in blocks of up to BlockFrames.
  void ProcessInPlace(std::vector<float>& Left, std::vector<float>& Right, int BlockFrames)
  {
    const int Frames = (int)Left.size();
    for (int Start = 0; Start < Frames; Start += BlockFrames)
    {
      const int Count = std::min(BlockFrames, Frames - Start);
      mpDevice->ProcessEffect(Left.data() + Start, Right.data() + Start, Count);
    }
  }

  // What a random run changes: the scene parameters it randomises, how
  // often it starts and stops the device, and how long it runs at 22050 Hz
  // (three seconds at every other rate).
  struct TRandomRun
  {
    unsigned mSeed;
    int mFirstIndex;
    int mLastIndex;
    float mStartBelow;
    float mStopBelow;
    int mLowRateSeconds;
  };

  // Noise in blocks of random length through PreProcess and Process, at
  // every rate and tempo, with random settings and starts and stops between
  // the blocks: the output must stay finite.
  void RunWithRandomSettings(const TRandomRun& Run)
  {
    std::mt19937 Random(Run.mSeed);
    std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> Noise(-32768.0f, 32767.0f);

    const int Rates[] = { 22050, 44100, 44500, 48000, 88200, 96000, 176400, 192000 };
    const float Tempos[] = { 20.0f, 120.0f, 999.0f };
    std::vector<float> Left(4096), Right(4096);
    mpDevice->SetBlockSize(4096);
    for (int Rate : Rates)
    {
      for (float Tempo : Tempos)
      {
        SCOPED_TRACE(testing::Message() << Rate << " Hz " << Tempo << " bpm");
        gSampleRateScale = 44100.0f / (float)Rate;
        mpDevice->SetSampleRate(Rate);
        mpDevice->SetTempo(Tempo);
        int Remaining = (Rate == 22050) ? Rate * Run.mLowRateSeconds : Rate * 3;
        while (Remaining > 0)
        {
          for (int Index = Run.mFirstIndex; Index <= Run.mLastIndex; ++Index)
          {
            Scene()->SetParameterValue(Index, Unit(Random));
          }
          const float Action = Unit(Random);
          if (Action < Run.mStartBelow)
          {
            mpDevice->Start();
          }
          else if (Action < Run.mStopBelow)
          {
            mpDevice->Stop();
          }
          const int Frames = 1 + (int)(Unit(Random) * 4095.0f);
          for (int i = 0; i < Frames; ++i)
          {
            Left[(size_t)i] = Noise(Random);
            Right[(size_t)i] = Noise(Random);
          }
          mpDevice->PreProcess(Left.data(), Right.data(), Frames);
          mpDevice->Process(Left.data(), Right.data(), Frames);
          for (int i = 0; i < Frames; ++i)
          {
            ASSERT_TRUE(std::isfinite(Left[(size_t)i]) && std::isfinite(Right[(size_t)i]));
          }
          Remaining -= Frames;
        }
      }
    }
  }

  TPtr<TDeviceTestDocument> mpDocument;
  TModel* mpModel;
  TPtr<TDsp> mpDevice;
  std::vector<float> mLeft;
  std::vector<float> mRight;
  int mFrame = 0;
};
