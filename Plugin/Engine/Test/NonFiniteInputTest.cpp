#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"
#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"
#include "Plugin/Engine/Test/EngineRenderHarness.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// A block holding NaN and infinities must not leave any state of the
// engine non-finite: effects with long feedback (delay, reverb-like combs,
// filters at full resonance) would otherwise repeat it for ever. It comes
// from the host, or from inside, where one device hands it to the next (an
// extreme setting, a division): there every device and the master stage get
// it as their input.

namespace
{
  const int kSampleRate = 44100;
  const int kBlockSize = 256;

  // Offsets inside a device's host block.
  const int kWeight = 0;
  const int kMix = 1;
  const int kFilterType = 4;
  const int kFilterQ = 6;
  const int kFirstOwnParameter = 7;
  const int kParametersPerEffect = 20;

  struct TNonFiniteCase
  {
    // 1 to 10 for one effect, 0 for all ten at once.
    int mDevice;
    // Every own parameter of the effect (feedback, lengths, times...) and
    // the filter's resonance take this value.
    float mEnd;
    // The block reaches the devices and the master stage directly instead
    // of coming through the host's buffers.
    bool mInside;
  };

  std::string SCaseName(const TNonFiniteCase& Case)
  {
    return (Case.mDevice == 0 ? std::string("AllTen") :
      "Device" + std::to_string(Case.mDevice)) + (Case.mEnd == 0.0f ? "AtZero" : "AtOne") +
      (Case.mInside ? "Inside" : "FromHost");
  }

  // A tone with some noise, different on the two channels.
  std::vector<float> SSignal(int Frames, int Channel, int Offset)
  {
    std::vector<float> Samples((size_t)Frames);
    uint32_t Noise = 4711u + (uint32_t)Channel * 313u + (uint32_t)Offset;
    for (int i = 0; i < Frames; ++i)
    {
      Noise = Noise * 1664525u + 1013904223u;
      const double Random = (double)(Noise >> 8) / (double)(1u << 24) - 0.5;
      const double Time = (double)(i + Offset);
      Samples[(size_t)i] = (float)(9000.0 * std::sin(0.031 * Time * (1.0 + Channel * 0.3)) +
        4000.0 * Random);
    }
    return Samples;
  }

  // One block of signal with NaN, +Inf and -Inf scattered over both
  // channels, some next to each other, some at the block's edges.
  void SPoison(std::vector<float>& Left, std::vector<float>& Right)
  {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const float Values[] = { kNan, kInf, -kInf };
    const int Positions[] = { 0, 1, 2, 17, 100, 101, 180, kBlockSize - 1 };
    int k = 0;
    for (int Position : Positions)
    {
      Left[(size_t)Position] = Values[k % 3];
      Right[(size_t)Position] = Values[(k + 1) % 3];
      ++k;
    }
  }

  class TNonFiniteInputTest : public ::testing::TestWithParam<TNonFiniteCase>
  {
  };
}

TEST_P(TNonFiniteInputTest, OutputIsFiniteWithinASecond)
{
  const TNonFiniteCase Case = GetParam();
  TEngineRenderHarness Harness(kSampleRate, 4096);
  TMorvexScene* pScene = Harness.Scene();
  TMorvexDocument* pDocument = Harness.Document();

  const TMorvexValueConverter* pTypes = pDocument->Device(1)->FilterTypeParameter()->Converter();
  for (int Device = 1; Device < TMorvexAudioEngine::kNumberOfDevices; ++Device)
  {
    const int First = TEngineRenderHarness::SCommonParameterIndex(Device, 0);
    pScene->SetParameterValue(First + kWeight, 0.0f);
    TMorvexSequence& Sequence = pScene->Sequencer()->Sequence(Device);
    const bool Plays = (Case.mDevice == 0 || Case.mDevice == Device);
    for (int Step = 0; Step < TMorvexAudioEngine::kMaximumNumberOfSteps; ++Step)
    {
      Sequence.SetStep(Step, !Plays ? TMorvexSequence::kOff :
        (Step == 0 ? TMorvexSequence::kTrigger : TMorvexSequence::kHold));
    }
    if (!Plays)
    {
      continue;
    }
    pScene->SetParameterValue(First + kMix, 1.0f);
    // Each effect with another of the four filter types (1 to 4).
    pScene->SetParameterValue(First + kFilterType,
      pTypes->DisplayToValue((float)(1 + Device % 4)));
    pScene->SetParameterValue(First + kFilterQ, Case.mEnd);
    for (int Offset = kFirstOwnParameter; Offset < kParametersPerEffect; ++Offset)
    {
      pScene->SetParameterValue(First + Offset, Case.mEnd);
    }
  }
  Harness.mTransport.mGiven = true;
  Harness.mTransport.mPlaying = true;

  // Half a second of signal fills the effects' buffers and feedback paths.
  const int kLeadIn = kSampleRate / 2;
  std::vector<float> OutLeft, OutRight;
  Harness.Render(SSignal(kLeadIn, 0, 0), SSignal(kLeadIn, 1, 0), OutLeft, OutRight, kBlockSize);

  std::vector<float> PoisonLeft = SSignal(kBlockSize, 0, kLeadIn);
  std::vector<float> PoisonRight = SSignal(kBlockSize, 1, kLeadIn);
  SPoison(PoisonLeft, PoisonRight);
  if (!Case.mInside)
  {
    Harness.Render(PoisonLeft, PoisonRight, OutLeft, OutRight, kBlockSize);
  }
  else
  {
    TMorvexAudioEngine* pEngine = Harness.Engine();
    Harness.OnAudioThread([&]
    {
      std::vector<float> Left, Right;
      for (int Position = 1; Position < TMorvexAudioEngine::kNumberOfDevices; ++Position)
      {
        TMorvexDspDevice* pDevice = pEngine->DspDevice(pEngine->DeviceAtPosition(Position));
        if (pDevice->IsRunning())
        {
          Left = PoisonLeft;
          Right = PoisonRight;
          pDevice->PreProcess(Left.data(), Right.data(), kBlockSize);
          pDevice->Process(Left.data(), Right.data(), kBlockSize);
        }
      }
      Left = PoisonLeft;
      Right = PoisonRight;
      pEngine->MasterDspDevice()->PreProcess(Left.data(), Right.data(), kBlockSize);
      pEngine->MasterDspDevice()->Process(Left.data(), Right.data(), kBlockSize);
    });
  }

  const int kClean = kSampleRate;
  Harness.Render(SSignal(kClean, 0, kLeadIn + kBlockSize),
    SSignal(kClean, 1, kLeadIn + kBlockSize), OutLeft, OutRight, kBlockSize);

  int NonFinite = 0;
  int First = -1;
  for (int i = kClean / 2; i < kClean; ++i)
  {
    if (!std::isfinite(OutLeft[(size_t)i]) || !std::isfinite(OutRight[(size_t)i]))
    {
      First = (First < 0) ? i : First;
      ++NonFinite;
    }
  }
  EXPECT_EQ(NonFinite, 0) << "first non-finite sample " << First << " after the poisoned block";

  // The case played what it names.
  for (int Device = 1; Device < TMorvexAudioEngine::kNumberOfDevices; ++Device)
  {
    EXPECT_TRUE(Harness.Engine()->DspDevice(Device)->IsRunning() ||
      Case.mDevice != Device) << "device " << Device << " did not play";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEffectAndAllTen, TNonFiniteInputTest,
  ::testing::ValuesIn([]
  {
    std::vector<TNonFiniteCase> Cases;
    for (int Device = 0; Device < TMorvexAudioEngine::kNumberOfDevices; ++Device)
    {
      for (bool Inside : { false, true })
      {
        Cases.push_back(TNonFiniteCase{Device, 0.0f, Inside});
        Cases.push_back(TNonFiniteCase{Device, 1.0f, Inside});
      }
    }
    return Cases;
  }()),
  [](const ::testing::TestParamInfo<TNonFiniteCase>& Info) { return SCaseName(Info.param); });
