/*
 * Checks the audio engine from outside, by rendering through TEngineRenderHarness and comparing
 * engine state or output samples with expected values. The fixture builds a new harness for each
 * test; its helpers edit the document, and edits made between renders take effect with the next
 * block. RenderUntil moves the harness to a chosen sample, so a state can be read just before and
 * just after an event. Free functions supply input signals and a busy scenario that several render
 * tests share. Most sample numbers rest on 44100 Hz, 120 beats per minute and four steps per beat.
 */
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Test/EngineRenderHarness.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"
#include "Plugin/Engine/Test/MorvexTestDocuments.h"

#include "Framework/Audio/Source/SampleBuffers.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/Random.h"

#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
  const int kOff = TMorvexSequence::kOff;
  const int kTrigger = TMorvexSequence::kTrigger;
  const int kHold = TMorvexSequence::kHold;

  // Offsets of the common parameters inside a device's host block.
  const int kWeight = 0;
  const int kVolume = 3;
  const int kFilterType = 4;
  const int kFilterQ = 6;

  // 120 beats per minute at 44100 Hz with 4 steps per beat.
  const int kSamplesPerBeat = 22050;
  const double kSamplesPerStep = 5512.5;

  // The first sample at or after the exact start of step k.
  int64_t SStepStart(int k)
  {
    // Step 1 begins at 5512.5, between two samples, so it lands on 5513; step 2 begins at exactly
    // 11025 and stays there.
    return (int64_t)std::ceil((double)k * kSamplesPerStep);
  }

  std::vector<float> SConstant(int Frames, float Value)
  {
    return std::vector<float>((size_t)Frames, Value);
  }

  // A tone with some noise, different on the two channels.
  std::vector<float> SSignal(int Frames, int Channel)
  {
    std::vector<float> Samples((size_t)Frames);
    uint32_t Noise = 12345u + (uint32_t)Channel * 777u;
    for (int i = 0; i < Frames; ++i)
    {
      // Unsigned arithmetic wraps by definition, so the noise is the same in each run.
      Noise = Noise * 1664525u + 1013904223u;
      // The upper 24 bits give a value from -0.5 up to just below 0.5. Tone and noise together
      // stay within 9500 in magnitude, far from full scale at 32768.
      const double Random = (double)(Noise >> 8) / (double)(1u << 24) - 0.5;
      Samples[(size_t)i] = (float)(8000.0 * std::sin(0.0627 * (double)i * (1.0 + Channel * 0.5)) +
        3000.0 * Random);
    }
    return Samples;
  }

  // Sets First to Last inclusive. With Last below First nothing is written, which
  // SBuildBusyScenario uses for a pattern without holds.
  void SSetSteps(TMorvexScene* pScene, int DeviceIndex, int First, int Last, int State)
  {
    for (int Step = First; Step <= Last; ++Step)
    {
      pScene->Sequencer()->Sequence(DeviceIndex).SetStep(Step, State);
    }
  }

  void SSetParameter(TMorvexScene* pScene, int DeviceIndex, int Offset, float Value)
  {
    pScene->SetParameterValue(TEngineRenderHarness::SCommonParameterIndex(DeviceIndex, Offset),
      Value);
  }

  float SFilterTypeValue(TMorvexDocument* pDocument, int FilterType)
  {
    // Device 1's converter serves for the other devices' filter types as well.
    return pDocument->Device(1)->FilterTypeParameter()->Converter()->DisplayToValue(
      (float)FilterType);
  }

  // Effects, the Randomizer, filters, the soft clip and quantised scene
  // changes by note. With Glides the master values glide to new settings
  // and the Distortion plays, whose own levels glide after every start.
  void SBuildBusyScenario(TEngineRenderHarness& Harness, bool Glides)
  {
    TMorvexProgram* pProgram = Harness.Program();
    pProgram->QuantizeFactor().SetValue(TMorvexProgram::kQuantizeBeat);
    pProgram->SoftClip().SetValue(true);
    if (Glides)
    {
      pProgram->MasterMix().SetValue(0.8f);
      pProgram->MasterPanning().SetValue(0.4f);
    }

    // One trigger step followed by mHolds hold steps: {8, 0, 7} triggers step 0 and holds 1 to 7,
    // and {6, 6, 0} is a lone trigger.
    struct TPattern { int mDevice, mTrigger, mHolds; };
    const int kDistortion = TMorvexAudioEngine::kDistortionDeviceIndex;
    const TPattern First[] = { {1, 0, 3}, {2, 4, 2}, {3, 8, 3}, {4, 12, 1}, {5, 2, 1},
      {6, 6, 0}, {Glides ? kDistortion : 6, 10, 1}, {8, 0, 7}, {9, 14, 1}, {10, 4, 5} };
    const TPattern Second[] = { {10, 0, 3}, {9, 2, 6}, {Glides ? kDistortion : 2, 5, 2},
      {3, 9, 4}, {6, 12, 3} };

    // The second scene is number 5 because the MIDI note 5 added at the end selects it; note 0
    // returns to the first.
    TMorvexScene* pFirst = pProgram->Scene(0);
    TMorvexScene* pSecond = pProgram->Scene(5);
    for (const TPattern& Pattern : First)
    {
      SSetSteps(pFirst, Pattern.mDevice, Pattern.mTrigger, Pattern.mTrigger, kTrigger);
      SSetSteps(pFirst, Pattern.mDevice, Pattern.mTrigger + 1, Pattern.mTrigger + Pattern.mHolds,
        kHold);
    }
    for (const TPattern& Pattern : Second)
    {
      SSetSteps(pSecond, Pattern.mDevice, Pattern.mTrigger, Pattern.mTrigger, kTrigger);
      SSetSteps(pSecond, Pattern.mDevice, Pattern.mTrigger + 1,
        Pattern.mTrigger + Pattern.mHolds, kHold);
    }
    for (TMorvexScene* pScene : { pFirst, pSecond })
    {
      TMorvexSequence& Randomizer = pScene->Sequencer()->Sequence(0);
      Randomizer.SetStep(1, kTrigger);
      Randomizer.SetStep(2, kHold);
      Randomizer.SetStep(7, kTrigger);
      Randomizer.SetStep(13, kTrigger);
      if (!Glides)
      {
        // A weight of 0 keeps the Randomizer from picking the Distortion, whose gliding levels
        // would otherwise enter the run without glides.
        SSetParameter(pScene, kDistortion, kWeight, 0.0f);
      }
    }

    TMorvexDocument* pDocument = Harness.Document();
    SSetParameter(pFirst, 3, kFilterType,
      SFilterTypeValue(pDocument, TMorvexDspDevice::kFilterLowpass));
    SSetParameter(pFirst, 8, kFilterType,
      SFilterTypeValue(pDocument, TMorvexDspDevice::kFilterHighpass));
    SSetParameter(pSecond, 9, kFilterType,
      SFilterTypeValue(pDocument, TMorvexDspDevice::kFilterBandpass));
    SSetParameter(pSecond, 9, kFilterQ, 0.8f);

    Harness.mTransport.mPlaying = true;
    Harness.mTransport.mStartPosition = 0.0;
    // Note 5 arrives at beat 2.27 and is quantised to beat 3, sample 66150. Note 0 arrives at beat
    // 4.58 and takes effect on beat 5, sample 110250, so a render has to be longer than that to
    // end on scene 0.
    Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{50011, 0x90, 5, 100});
    Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{101000, 0x90, 0, 90});
    Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{101500, 0x80, 5, 0});
  }

  // Index of the first sample that differs bitwise, -1 when none does.
  int SFirstDifference(const std::vector<float>& A, const std::vector<float>& B)
  {
    if (A.size() != B.size())
    {
      // Different lengths count as a difference at index 0, so a result of -1 also vouches for
      // equal sizes.
      return 0;
    }
    for (size_t i = 0; i < A.size(); ++i)
    {
      // Comparing bytes tells 0.0 from -0.0 and lets identical NaN patterns match, unlike the ==
      // operator.
      if (std::memcmp(&A[i], &B[i], sizeof(float)) != 0)
      {
        return (int)i;
      }
    }
    return -1;
  }
}

// =================================================================================================

class TMorvexAudioEngineTest : public ::testing::Test
{
protected:
  // Some tests call TearDown and SetUp themselves to start each case of a table on a new harness
  // at sample 0.
  void SetUp() override
  {
    mpHarness = std::make_unique<TEngineRenderHarness>();
  }

  void TearDown() override
  {
    mpHarness.reset();
  }

  TEngineRenderHarness& Harness() { return *mpHarness; }
  TMorvexAudioEngine* Engine() { return mpHarness->Engine(); }
  TMorvexDocument* Document() { return mpHarness->Document(); }

  // Without a scene it takes the one that is active in the document at the time of the call, which
  // may be ahead of the one the engine plays.
  TMorvexSequencer* Sequencer(TMorvexScene* pScene = nullptr)
  {
    return (pScene ? pScene : mpHarness->Scene())->Sequencer();
  }

  void SetSteps(int DeviceIndex, int First, int Last, int State, TMorvexScene* pScene = nullptr)
  {
    SSetSteps(pScene ? pScene : mpHarness->Scene(), DeviceIndex, First, Last, State);
  }

  void SetParameter(int DeviceIndex, int Offset, float Value, TMorvexScene* pScene = nullptr)
  {
    SSetParameter(pScene ? pScene : mpHarness->Scene(), DeviceIndex, Offset, Value);
  }

  // Only the listed effects take part in the Randomizer's draw.
  void SetWeights(std::initializer_list<std::pair<int, float> > Weights)
  {
    // Index 0 is left out: it is the Randomizer and master stage, not an effect to draw. An empty
    // list leaves the weights of all effects at 0, so no pick is possible.
    for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
    {
      SetParameter(i, kWeight, 0.0f);
    }
    for (const std::pair<int, float>& Weight : Weights)
    {
      SetParameter(Weight.first, kWeight, Weight.second);
    }
  }

  void StartHostTransport(double Position = 0.0)
  {
    // mStopSample keeps its value, so a test may set the stop before or after this call.
    mpHarness->mTransport.mGiven = true;
    mpHarness->mTransport.mPlaying = true;
    mpHarness->mTransport.mStartPosition = Position;
  }

  void AddMidi(int64_t Sample, int Status, int Data1, int Data2)
  {
    mpHarness->mMidi.push_back(
      TEngineRenderHarness::TMidiMessage{Sample, (uint8_t)Status, (uint8_t)Data1, (uint8_t)Data2});
  }

  // Renders up to (not including) Sample.
  void RenderUntil(int64_t Sample, int BlockSize = 256)
  {
    // Positions are absolute. A target that has already been reached renders nothing, so calls can
    // be chained without counting frames.
    const int64_t Frames = Sample - mpHarness->SamplePosition();
    if (Frames > 0)
    {
      mpHarness->RenderSilence((int)Frames, BlockSize);
    }
  }

  bool IsRunning(int DeviceIndex)
  {
    return Engine()->DspDevice(DeviceIndex)->IsRunning();
  }

  std::unique_ptr<TEngineRenderHarness> mpHarness;
};

// -------------------------------------------------------------------------------------------------
// Construction and following the document

TEST_F(TMorvexAudioEngineTest, StartsStoppedOnTheActiveProgramAndScene)
{
  TMorvexAudioEngine* pEngine = Engine();

  EXPECT_TRUE(pEngine->AcceptsMidiInput());
  EXPECT_EQ(pEngine->Tempo(), 120.0f);
  // 60 seconds times 44100 samples over 120 beats is 22050, and a quarter of that is the 5512.5
  // samples of a step.
  EXPECT_EQ(pEngine->SamplesPerBeat(), 22050.0);
  EXPECT_EQ(pEngine->SamplesPerStep(), kSamplesPerStep);
  EXPECT_FALSE(pEngine->SequencerRunning());
  EXPECT_EQ(pEngine->CurrentStep(), -1);
  EXPECT_EQ(pEngine->RandomlyChosenDevice(), -1);
  EXPECT_EQ(pEngine->SoloPosition(), -1);
  EXPECT_FALSE(pEngine->SceneLock());

  // The engine reports playing and observed objects separately; at the start they have to agree.
  EXPECT_EQ(pEngine->PlayingProgram(), Document()->Program(0));
  EXPECT_EQ(pEngine->ObservedProgram(), Document()->Program(0));
  EXPECT_EQ(pEngine->PlayingScene(), Document()->Program(0)->Scene(0));
  EXPECT_EQ(pEngine->ObservedScene(), pEngine->PlayingScene());

  for (int i = 0; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(pEngine->DspDevice(i), nullptr);
    EXPECT_EQ(pEngine->DspDevice(i)->DeviceModel(), Document()->Device(i));
    EXPECT_EQ(pEngine->DspDevice(i)->Engine(), pEngine);
    EXPECT_EQ(pEngine->DspDevice(i)->Scene(), pEngine->PlayingScene());
    EXPECT_EQ(pEngine->DeviceAtPosition(i), i);
    EXPECT_FALSE(pEngine->DspDevice(i)->IsRunning());
  }
  // Device 0 is the master stage and device 10 the shuffler, each reached by two accessors that
  // have to give the same object.
  EXPECT_EQ((TMorvexDspDevice*)pEngine->MasterDspDevice(), pEngine->DspDevice(0));
  EXPECT_EQ((TMorvexDspDevice*)pEngine->ShufflerDspDevice(), pEngine->DspDevice(10));

  // The random table comes from the playing scene's seed.
  TPtr<TParkMillerPRNG> pGenerator = new TParkMillerPRNG();
  // Table entry i is draw number i + 1 of a generator with that seed, so the comparison must run
  // in order from the first entry.
  pGenerator->SetSeed(pEngine->PlayingScene()->Seed().Value());
  for (int i = 0; i < TMorvexAudioEngine::kRandomTableSize; ++i)
  {
    ASSERT_EQ(pEngine->RandomTableValue(i), pGenerator->NextValue()) << i;
  }
}

TEST_F(TMorvexAudioEngineTest, FollowsEditorChangesBeforeTheNextBlock)
{
  TMorvexAudioEngine* pEngine = Engine();
  TMorvexProgram* pProgram = Document()->Program(0);

  // Made on the GUI thread: they reach the engine as posted notifications.
  pProgram->ActiveSceneIndex().SetValue(7);
  Document()->SoloDevice().SetValue(4);
  Document()->SceneLock().SetValue(true);
  pProgram->SwapDevices(2, 5);
  // No block has run since the edits, so the engine still plays the old scene.
  EXPECT_EQ(pEngine->PlayingScene(), pProgram->Scene(0));

  RenderUntil(64);
  EXPECT_EQ(pEngine->PlayingScene(), pProgram->Scene(7));
  EXPECT_EQ(pEngine->ObservedScene(), pProgram->Scene(7));
  EXPECT_EQ(pEngine->DspDevice(3)->Scene(), pProgram->Scene(7));
  EXPECT_EQ(pEngine->SoloPosition(), 4);
  EXPECT_TRUE(pEngine->SceneLock());
  // Swapping positions 2 and 5 of the default order leaves device 5 at 2 and device 2 at 5.
  EXPECT_EQ(pEngine->DeviceAtPosition(2), 5);
  EXPECT_EQ(pEngine->DeviceAtPosition(5), 2);

  // Another program; its own scene selection comes along.
  Document()->Program(3)->ActiveSceneIndex().SetValue(12);
  // The scene of program 3 was chosen while program 0 was still the observed one, so the engine
  // has to pick it up as part of the program switch.
  Document()->ActiveProgramIndex().SetValue(3);
  RenderUntil(128);
  EXPECT_EQ(pEngine->PlayingProgram(), Document()->Program(3));
  EXPECT_EQ(pEngine->ObservedProgram(), Document()->Program(3));
  EXPECT_EQ(pEngine->PlayingScene(), Document()->Program(3)->Scene(12));
  EXPECT_EQ(pEngine->DspDevice(6)->Program(), Document()->Program(3));
  EXPECT_EQ(pEngine->DeviceAtPosition(2), 2) << "program 3 keeps its own device order";

  // The old program's scene selection no longer moves the engine.
  pProgram->ActiveSceneIndex().SetValue(9);
  RenderUntil(192);
  EXPECT_EQ(pEngine->PlayingScene(), Document()->Program(3)->Scene(12));

  // A new seed of the playing scene refills the random table; steps per
  // beat change the step length.
  TMorvexScene* pScene = pEngine->PlayingScene();
  pScene->Seed().SetValue(4711);
  pScene->Sequencer()->NumStepsPerBeat().SetValue(8);
  RenderUntil(256);
  TPtr<TParkMillerPRNG> pGenerator = new TParkMillerPRNG();
  pGenerator->SetSeed(4711);
  EXPECT_EQ(pEngine->RandomTableValue(0), pGenerator->NextValue());
  // Eight steps per beat shorten a step from 5512.5 to 2756.25 samples.
  EXPECT_EQ(pEngine->SamplesPerStep(), 22050.0 / 8.0);
}

TEST_F(TMorvexAudioEngineTest, SampleRateChangeRecomputesTheClocksAtOnce)
{
  TMorvexAudioEngine* pEngine = Engine();
  pEngine->SetSampleRate(48000);

  // No block is rendered before these checks: the clocks must be right as soon as SetSampleRate
  // returns. 48000 * 60 / 120 is 24000, and a quarter of it 6000.
  EXPECT_EQ(pEngine->SamplesPerBeat(), 24000.0);
  EXPECT_EQ(pEngine->SamplesPerStep(), 6000.0);
  for (int i = 0; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    EXPECT_EQ(pEngine->DspDevice(i)->SampleRate(), 48000);
    // The fade lasts one millisecond, 48 samples at this rate and 44 at 44100 Hz.
    EXPECT_EQ(pEngine->DspDevice(i)->DeClickLength(), 48);
  }

  pEngine->SetBlockSize(512);
  EXPECT_EQ(pEngine->DspDevice(5)->BlockSize(), 512);
}

TEST_F(TMorvexAudioEngineTest, StandingTransportLeavesThePositionsAlone)
{
  TMorvexAudioEngine* pEngine = Engine();
  Harness().mTransport.mPlaying = false;
  Harness().mTransport.mStartPosition = 3.0;

  const int64_t Before = pEngine->Scheduler()->CurrentTime();
  // A single block of 1000 samples sends a single transport record, the one for sample 0, so the
  // host position is exactly 3.0. Smaller blocks would report later positions, since TransportAt
  // keeps counting when no stop sample is set.
  RenderUntil(1000, 1000);
  // The scheduler's clock runs on with the samples even though the transport stands.
  EXPECT_EQ(pEngine->Scheduler()->CurrentTime() - Before, 1000);
  EXPECT_EQ(pEngine->HostPosition(), 3.0);
  EXPECT_EQ(pEngine->SequencerPosition(), 0.0);
  EXPECT_FALSE(pEngine->SequencerRunning());
}

// -------------------------------------------------------------------------------------------------
// Step advance

TEST_F(TMorvexAudioEngineTest, StepBoundariesFallOnTheFirstSampleOfEachStep)
{
  StartHostTransport();

  std::vector<std::pair<int64_t, int> > Changes;
  int Last = -1;
  // Blocks of one sample make BlockStart the exact sample at which a step changed. The length
  // reaches just past the start of step 17, which covers one whole pattern and the wrap back to
  // steps 0 and 1.
  Harness().RenderSilence((int)SStepStart(17) + 10, 1, [&](int64_t BlockStart)
  {
    const int Step = Engine()->CurrentStepIndex();
    if (Step != Last)
    {
      Changes.push_back(std::make_pair(BlockStart, Step));
      Last = Step;
    }
    // The editor's view, in the middle of every step.
    if (Step >= 0 &&
        (BlockStart == SStepStart(Step) + 2000 || BlockStart == SStepStart(Step + 16) + 2000))
    {
      // A failed assertion here leaves only the lambda for this block, not the test; rendering
      // goes on.
      ASSERT_EQ(Engine()->CurrentStep(), Step);
    }
  });

  ASSERT_EQ(Changes.size(), 18u);
  for (int k = 0; k < 18; ++k)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(Changes[(size_t)k].first, SStepStart(k));
    EXPECT_EQ(Changes[(size_t)k].second, k % 16);
    if (k > 0)
    {
      const int64_t Length = Changes[(size_t)k].first - Changes[(size_t)k - 1].first;
      // Starts at 0, 5513, 11025 and 16538 give lengths of 5513, 5512 and 5513: the half sample
      // must not add up to a drift.
      EXPECT_EQ(Length, (k % 2 == 1) ? 5513 : 5512);
    }
  }
}

TEST_F(TMorvexAudioEngineTest, HostJumpIsTakenAtTheNextStepCommand)
{
  struct TCase
  {
    // How far the song position jumps back at sample 30000, in step 5.
    double mJumpBeats;
    // The next two changes of the step.
    int64_t mFirstChange;
    int mFirstStep;
    int64_t mSecondChange;
    int mSecondStep;
  };
  // After the first jump the position at sample 33075 is 1.5 - 1.2605 = 0.2395 beats, still step
  // 0, with 232.5 samples left, hence 33308. After the second it is 1.4 beats, step 5, with 0.1
  // beats or 2205 samples left, hence 35280.
  const TCase Cases[] = {
    // Back to beat 0.1: the pending command at 33075 finds step 0 there and
    // schedules step 1 for its exact start.
    { 30000.0 / kSamplesPerBeat - 0.1, 33075, 0, 33308, 1 },
    // Back by 0.1 beats: the command at 33075 finds step 5 again and only
    // reschedules, for 2205 samples later.
    { 0.1, 35280, 6, 35280 + 5513, 7 },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mJumpBeats);
    TearDown();
    SetUp();
    StartHostTransport();
    // 29952 is 117 blocks of 256 and lies in step 5, which runs from 27562.5 to 33075.
    RenderUntil(29952, 256);
    ASSERT_EQ(Engine()->CurrentStepIndex(), 5);

    // The harness reports the start position plus the elapsed beats, so a negative start moves the
    // song back from the next block on, while the sample count continues.
    Harness().mTransport.mStartPosition = -Case.mJumpBeats;
    std::vector<std::pair<int64_t, int> > Changes;
    int Last = 5;
    Harness().RenderSilence(12000, 1, [&](int64_t BlockStart)
    {
      if (Engine()->CurrentStepIndex() != Last)
      {
        Last = Engine()->CurrentStepIndex();
        Changes.push_back(std::make_pair(BlockStart, Last));
      }
    });
    ASSERT_GE(Changes.size(), 2u);
    EXPECT_EQ(Changes[0].first, Case.mFirstChange);
    EXPECT_EQ(Changes[0].second, Case.mFirstStep);
    EXPECT_EQ(Changes[1].first, Case.mSecondChange);
    EXPECT_EQ(Changes[1].second, Case.mSecondStep);
  }
}

TEST_F(TMorvexAudioEngineTest, TriggeredDeviceStartsAtTheBoundaryWithTheDeClickFade)
{
  // The Modulator at volume 0: its own output is silence, so what leaves
  // the engine is the dry input faded by the de-click envelope alone.
  const int kModulator = TMorvexAudioEngine::kModulatorDeviceIndex;
  SetParameter(kModulator, kVolume, 0.0f);
  // A single trigger with an off step behind it plays for one step, so both fades can be seen in
  // one render.
  SetSteps(kModulator, 1, 1, kTrigger);
  SetSteps(kModulator, 2, 2, kOff);
  StartHostTransport();

  const int Frames = 17000;
  const std::vector<float> Input = SConstant(Frames, 1000.0f);
  std::vector<float> Left, Right;
  Harness().Render(Input, Input, Left, Right, 256);

  // The expected samples are built from the device's own envelope, so the test checks where the
  // fades lie and how they are applied, not the shape of the curve.
  const TMorvexDeClickEnvelope* pEnvelope = Engine()->DspDevice(kModulator)->DeClickEnvelope();
  const int FadeLength = Engine()->DspDevice(kModulator)->DeClickLength();
  ASSERT_EQ(FadeLength, 44);

  const int Start = (int)SStepStart(1);
  const int End = (int)SStepStart(2);
  ASSERT_EQ(Start, 5513);
  for (int i = 0; i < Frames; ++i)
  {
    float Expected = 1000.0f;
    if (i >= Start && i < Start + FadeLength)
    {
      // While the effect fades in, the dry signal gets what the envelope leaves over: all of it at
      // the first sample, nothing once the 44 samples have passed.
      Expected = (float)(1000.0 * (1.0 - pEnvelope->Value(i - Start)));
    }
    else if (i >= Start + FadeLength && i < End)
    {
      Expected = 0.0f;
    }
    else if (i >= End && i < End + FadeLength)
    {
      // The same envelope runs forward again for the dry signal's return, over the 44 samples from
      // the start of step 2.
      Expected = (float)(1000.0 * pEnvelope->Value(i - End));
    }
    ASSERT_EQ(Left[(size_t)i], Expected) << "sample " << i;
    ASSERT_EQ(Right[(size_t)i], Expected) << "sample " << i;
  }
  EXPECT_EQ(Left[(size_t)Start], 1000.0f) << "the first faded sample is pure dry";
  // Once its fade-out is over the device has to report itself stopped, though the transport goes
  // on.
  EXPECT_FALSE(IsRunning(kModulator));
}

TEST_F(TMorvexAudioEngineTest, WithoutLoopAllDevicesFadeOutAfterTheLastStep)
{
  const int Devices[] = { TMorvexAudioEngine::kModulatorDeviceIndex,
    TMorvexAudioEngine::kLofiDeviceIndex, TMorvexAudioEngine::kGaterDeviceIndex };
  for (int Device : Devices)
  {
    // At volume 0 a playing device puts out silence, so the input can be heard again only when all
    // three have let go.
    SetParameter(Device, kVolume, 0.0f);
    SetSteps(Device, 0, 0, kTrigger);
    SetSteps(Device, 1, 15, kHold);
  }
  Sequencer()->LoopEnabled().SetValue(false);
  StartHostTransport();

  const int End = (int)SStepStart(16);
  ASSERT_EQ(End, 88200);
  // 3000 samples beyond the end leave room to see the input return and stay.
  const int Frames = End + 3000;
  const std::vector<float> Input = SConstant(Frames, 1000.0f);
  std::vector<float> Left, Right;
  Harness().Render(Input, Input, Left, Right, 512);

  const TMorvexDeClickEnvelope* pEnvelope = Engine()->DspDevice(1)->DeClickEnvelope();
  // The first 44 samples belong to the fade-in and are left out.
  for (int i = 44; i < End; ++i)
  {
    ASSERT_EQ(Left[(size_t)i], 0.0f) << "sample " << i;
  }
  for (int j = 0; j < 44; ++j)
  {
    // Three devices in a row, each fading its input back in.
    const double Point = pEnvelope->Value(j);
    // Each device multiplies what it receives: where the envelope is 0.5, three in a row leave 125
    // of 1000. The tolerance covers the rounding of the successive products.
    EXPECT_NEAR(Left[(size_t)(End + j)], 1000.0 * Point * Point * Point, 1e-3) << j;
  }
  for (int i = End + 44; i < Frames; ++i)
  {
    ASSERT_EQ(Left[(size_t)i], 1000.0f) << "sample " << i;
    ASSERT_EQ(Right[(size_t)i], 1000.0f) << "sample " << i;
  }

  EXPECT_FALSE(Engine()->SequencerRunning());
  EXPECT_EQ(Engine()->CurrentStep(), -1);
  EXPECT_TRUE(Engine()->Scheduler()->IsEmpty()) << "nothing more is scheduled";
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    EXPECT_FALSE(IsRunning(i)) << i;
  }
}

namespace
{
  // Renders the busy scenario with block sizes 4096, 1, 64 and 333 and
  // compares every output with the first, bit for bit.
  void SExpectSameOutputForEveryBlockSize(bool Glides)
  {
    // The scene returns to 0 at sample 110250, so 120000 frames contain both scene changes and end
    // on the first scene again.
    const int Frames = 120000;
    const std::vector<float> InLeft = SSignal(Frames, 0);
    const std::vector<float> InRight = SSignal(Frames, 1);

    std::vector<float> ReferenceLeft, ReferenceRight;
    for (int BlockSize : { 4096, 1, 64, 333 })
    {
      SCOPED_TRACE(BlockSize);
      // A new harness for each size: song position, glides and engine state must not carry over
      // from the run before.
      TEngineRenderHarness Harness;
      SBuildBusyScenario(Harness, Glides);

      std::vector<float> Left, Right;
      Harness.Render(InLeft, InRight, Left, Right, BlockSize);

      // Something really happened: both scenes played and effects ran.
      EXPECT_EQ(Harness.Engine()->PlayingScene(), Harness.Program()->Scene(0));
      // Untouched input would also be identical for each block size, so the output must differ
      // from it.
      EXPECT_NE(SFirstDifference(Left, InLeft), -1);

      // The run with 4096 becomes the reference. With blocks of 1 no event can fall inside a
      // block, so equal output shows that events inside larger blocks are placed to the sample.
      if (ReferenceLeft.empty())
      {
        ReferenceLeft = Left;
        ReferenceRight = Right;
        continue;
      }
      EXPECT_EQ(SFirstDifference(Left, ReferenceLeft), -1);
      EXPECT_EQ(SFirstDifference(Right, ReferenceRight), -1);
    }
  }
}

TEST(TMorvexAudioEngineRenderTest, SameOutputForEveryBlockSize)
{
  // With no gliding values in play, a failure here points to the placing of events or to an
  // effect, not to smoothing.
  SExpectSameOutputForEveryBlockSize(false);
}

TEST(TMorvexAudioEngineRenderTest, SameOutputForEveryBlockSizeWhileValuesGlide)
{
  // The Distortion and changed master mix and panning join in, so values that move from sample to
  // sample are cut at block borders too.
  SExpectSameOutputForEveryBlockSize(true);
}

TEST(TMorvexAudioEngineRenderTest, BlocksAllocateNothing)
{
  TEngineRenderHarness Harness;
  SBuildBusyScenario(Harness, true);
  // A program change by MIDI and back, on top of the scene changes.
  Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{70000, 0xC0, 1, 0});
  // Data byte 1 at sample 70000 selects program 1, and data byte 0 brings program 0 back, well
  // before the last scene change at 110250.
  Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{80000, 0xC0, 0, 0});
  // The first 4096 samples run before the heap is closed; the 110000 that follow end at 114096,
  // past both program changes and the return to scene 0.
  Harness.RenderSilence(4096, 512);

  const std::vector<float> Input = SSignal(110000, 0);
  std::vector<float> Left, Right;
  Left.reserve(Input.size());
  Right.reserve(Input.size());

  // Every allocation of the framework is refused now and served from the
  // emergency reserve, whose first use posts a warning.
  const size_t Messages = TEngineTestEnvironment::sMessages.size();
  // Forgets earlier use of the reserve, or its first-use warning might already have been spent
  // before this render.
  TMemory::ResetEmergencyReserveUseForTests();
  TMemory::SetHeapRefusesForTests(true);
  Harness.Render(Input, Input, Left, Right, 512);
  // Lifted before the commands and checks below, so that only the render runs under refusal.
  TMemory::SetHeapRefusesForTests(false);

  // A warning posted from the audio thread shows up only when the GUI commands are processed, so
  // counting earlier would miss it.
  Harness.ProcessGuiCommands();
  // The list is shared by the whole test run, so only its growth counts.
  EXPECT_EQ(TEngineTestEnvironment::sMessages.size(), Messages);
  EXPECT_EQ(Harness.Engine()->PlayingProgram(), Harness.Document()->Program(0));
  EXPECT_EQ(Harness.Engine()->PlayingScene(), Harness.Program()->Scene(0));
}

// Block sizes and rates a host announces are hints: the buffers stay within
// what the DSP supports.
TEST(TMorvexAudioEngineRenderTest, BlockSizeAndRateStayWithinTheSupportedRange)
{
  TEngineRenderHarness Harness(44100, 512);
  TMorvexAudioEngine* pEngine = Harness.Engine();

  struct TCase { int mBlockSize; int mExpected; };
  // Sizes of zero and below get the maximum, like those that are too large, and 333 passes
  // unchanged.
  const TCase kBlockCases[] = { { 1 << 30, TAudioPlayer::kMaximumBlockSize },
    { 0, TAudioPlayer::kMaximumBlockSize }, { -5, TAudioPlayer::kMaximumBlockSize },
    { 333, 333 }, { INT_MAX, TAudioPlayer::kMaximumBlockSize } };
  for (const TCase& Case : kBlockCases)
  {
    SCOPED_TRACE(Case.mBlockSize);
    pEngine->SetBlockSize(Case.mBlockSize);
    EXPECT_EQ(pEngine->BlockSize(), Case.mExpected);
    for (int i = 0; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
    {
      EXPECT_EQ(pEngine->DspDevice(i)->BlockSize(), Case.mExpected) << "device " << i;
    }
  }

  // The same struct serves for rates: mBlockSize holds the rate here. Too low a rate goes to the
  // minimum, unlike a block size.
  const TCase kRateCases[] = { { 1, TAudioPlayer::kMinimumSampleRate },
    { 2000000000, TAudioPlayer::kMaximumSampleRate }, { 96000, 96000 } };
  for (const TCase& Case : kRateCases)
  {
    SCOPED_TRACE(Case.mBlockSize);
    pEngine->SetSampleRate(Case.mBlockSize);
    EXPECT_EQ(pEngine->SampleRate(), Case.mExpected);
    EXPECT_EQ(pEngine->DspDevice(TMorvexAudioEngine::kTapeStopDeviceIndex)->SampleRate(),
      Case.mExpected);
  }
}

// A rate whose buffers can't be had leaves the engine at its previous rate,
// and it plays on.
TEST(TMorvexAudioEngineRenderTest, RateWhoseBuffersCannotBeHadKeepsThePreviousOne)
{
  TEngineRenderHarness Harness(44100, 512);
  SBuildBusyScenario(Harness, false);
  const std::vector<float> Input = SSignal(60000, 0);
  std::vector<float> Left, Right;
  // Plays 20000 samples first, so the refused change meets an engine that is in the middle of the
  // pattern.
  Harness.Render(std::vector<float>(Input.begin(), Input.begin() + 20000),
    std::vector<float>(Input.begin(), Input.begin() + 20000), Left, Right, 512);

  // The large recording buffers of the highest rate are refused; small
  // requests come from the emergency reserve.
  TMemory::ResetEmergencyReserveUseForTests();
  TMemory::SetHeapRefusesForTests(true);
  // The exception must reach the caller, and the rate set before the call must still hold
  // afterwards.
  EXPECT_THROW(Harness.Engine()->SetSampleRate(TAudioPlayer::kMaximumSampleRate),
    TOutOfMemoryException);
  TMemory::SetHeapRefusesForTests(false);
  Harness.ProcessGuiCommands();

  EXPECT_EQ(Harness.Engine()->SampleRate(), 44100);
  for (int i = 0; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    // Devices are checked one by one, since a change that stopped halfway would leave some at the
    // new rate.
    EXPECT_EQ(Harness.Engine()->DspDevice(i)->SampleRate(), 44100) << "device " << i;
  }

  // Playback goes on at sample 20000 with the rest of the same input, 40000 samples.
  const std::vector<float> Rest(Input.begin() + 20000, Input.end());
  Harness.Render(Rest, Rest, Left, Right, 512);
  int Changed = 0;
  for (size_t i = 0; i < Rest.size(); ++i)
  {
    ASSERT_TRUE(std::isfinite(Left[i]) && std::isfinite(Right[i])) << "sample " << i;
    // One unit is 1/32768 of full scale, so tiny rounding differences don't count as an effect.
    // More than a tenth of the samples have to change.
    Changed += (std::fabs(Left[i] - Rest[i]) > 1.0f) ? 1 : 0;
  }
  // The effects still play.
  EXPECT_GT(Changed, 4000);
}

TEST_F(TMorvexAudioEngineTest, ManyStepsAndFarSongPositionsStayInRange)
{
  // A pattern longer than the 64 stored steps plays as 64 steps.
  Sequencer()->NumBeats().SetValue(8);
  // 8 beats of 16 steps ask for 128 steps; the engine is expected to cut this to 4 beats, which
  // makes 64.
  Sequencer()->NumStepsPerBeat().SetValue(16);
  for (int Step = 0; Step < 64; Step += 3)
  {
    Sequencer()->Sequence(TMorvexAudioEngine::kGaterDeviceIndex).SetStep(Step, kTrigger);
    Sequencer()->Sequence(0).SetStep(Step, kTrigger);
  }

  // Days into the song.
  StartHostTransport(1.0e7);
  std::vector<int64_t> Boundaries;
  int Last = -1;
  // 3 beats cover 48 steps, so asking for 40 changes leaves some room. In blocks of 64 a boundary
  // is noticed only after the block that contains it.
  Harness().RenderSilence(3 * kSamplesPerBeat, 64, [&](int64_t BlockStart)
  {
    const int Step = Engine()->CurrentStepIndex();
    ASSERT_GE(Step, 0);
    ASSERT_LT(Step, 64);
    ASSERT_GE(Engine()->SequencerPosition(), 0.0);
    ASSERT_LT(Engine()->SequencerPosition(), 4.0);
    if (Step != Last)
    {
      Boundaries.push_back(BlockStart);
      Last = Step;
    }
  });
  EXPECT_EQ(Engine()->StepsPerBeat(), 16);
  EXPECT_EQ(Engine()->NumberOfBeats(), 4);
  // 1378.125 samples per step: the boundaries are found at block starts.
  EXPECT_GE(Boundaries.size(), 40u);

  // Song positions far beyond what an int can count in steps still pick
  // from the table by the step number modulo its size.
  TEngineRenderHarness Far;
  TMorvexScene* pScene = Far.Scene();
  pScene->Sequencer()->Sequence(0).SetStep(1, kTrigger);
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    pScene->SetParameterValue(TEngineRenderHarness::SCommonParameterIndex(i, kWeight),
      (i == 2 || i == 5) ? 0.5f : 0.0f);
  }
  int Index = 1;
  int Expected = -1;
  // OnAudioThread processes the posted weights first, so the picks see devices 2 and 5 at one half
  // and the rest at 0.
  Far.OnAudioThread([&]()
  {
    // A step whose pick differs from that of step 0.
    const int AtZero = Far.Engine()->PickRandomDevice(0);
    // Only sequence step 1 is triggered, so the index must leave remainder 1 when divided by 16. A
    // pick different from that of step 0 tells a correct table lookup from one that fell back to
    // the start.
    while (Index < 1000 && (Index % 16 != 1 || Far.Engine()->PickRandomDevice(Index) == AtZero))
    {
      ++Index;
    }
    Expected = Far.Engine()->PickRandomDevice(Index);
  });
  ASSERT_LT(Index, 1000);

  // 2^30 beats are 2^32 steps, a multiple of the table size.
  Far.mTransport.mPlaying = true;
  // 2^30 beats at 4 steps each are 2^32 steps, more than 32 bits hold. A double keeps this
  // position exactly, as the added part is a multiple of a quarter.
  Far.mTransport.mStartPosition = 1073741824.0 + (double)Index / 4.0;
  Far.RenderSilence(64, 64);
  EXPECT_EQ(Far.Engine()->CurrentStepIndex(), 1);
  EXPECT_EQ(Far.Engine()->RandomlyChosenDevice(), Expected);
}

// -------------------------------------------------------------------------------------------------
// Randomizer and solo

TEST_F(TMorvexAudioEngineTest, RandomizerPicksByWeight)
{
  TMorvexAudioEngine* pEngine = Engine();
  Harness().OnAudioThread([&]()
  {
    // The picks are made without rendering a block: a weight set here must count in the very next
    // pick.
    SetWeights({});
    EXPECT_EQ(pEngine->PickRandomDevice(0), -1) << "no weight, no pick";

    SetWeights({ {3, 0.2f} });
    // Whatever the table holds at these indices, the only weighted device must come out, even at a
    // weight of 20 percent, since weights count relative to their sum.
    for (int Index : { 0, 17, 4095, 4096, 100000 })
    {
      EXPECT_EQ(pEngine->PickRandomDevice(Index), 3);
    }
    EXPECT_EQ(pEngine->Weight(3), 20);
    EXPECT_EQ(pEngine->Weight(4), 0);

    // Equal halves: the table value decides.
    SetWeights({ {2, 0.5f}, {5, 0.5f} });
    int Twos = 0;
    for (int Index = 0; Index < TMorvexAudioEngine::kRandomTableSize; ++Index)
    {
      const int Pick = pEngine->PickRandomDevice(Index);
      // The devices share the range from 0 to 1 in index order: values below 0.5 fall to device 2,
      // the rest to device 5.
      ASSERT_EQ(Pick, pEngine->RandomTableValue(Index) < 0.5 ? 2 : 5) << Index;
      Twos += (Pick == 2);
      // The table repeats.
      ASSERT_EQ(pEngine->PickRandomDevice(Index + TMorvexAudioEngine::kRandomTableSize), Pick);
    }
    // About half of the table should fall to device 2; the bounds allow for chance.
    EXPECT_GT(Twos, 1800);
    EXPECT_LT(Twos, 2300);

    // Weights are rounded to whole percents.
    SetWeights({ {7, 0.125f}, {1, 0.004f} });
    pEngine->PickRandomDevice(0);
    // 12.5 percent rounds up to 13 and 0.4 percent down to 0, which takes device 1 out of the
    // draw.
    EXPECT_EQ(pEngine->Weight(7), 13);
    EXPECT_EQ(pEngine->Weight(1), 0);
  });
}

// A host whose position carries rounding noise starts a hair before or
// after a step: the Randomizer draws for the step it starts on either way,
// also at the song's start, where a hair before is a negative position.
TEST_F(TMorvexAudioEngineTest, RandomizerPickIgnoresTheNoiseOfTheStartPosition)
{
  struct TCase
  {
    double mPosition;
    int mIndex;
  };
  // Position 2.0 is step 8, and a hair less must not fall back to step 7. At -0.25 the song is one
  // step before its start, which is step 15 of the pattern, so table entry 15 is used.
  const TCase Cases[] = { { 0.0, 0 }, { 1.0e-9, 0 }, { -1.0e-9, 0 }, { 2.0 - 1.0e-9, 8 },
    { -0.25 - 1.0e-9, 15 }, { -0.25 + 1.0e-9, 15 } };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mPosition);
    TEngineRenderHarness Harness;
    TMorvexScene* pScene = Harness.Scene();
    for (int Step = 0; Step < 16; ++Step)
    {
      // Triggers in all sixteen steps mean a draw wherever the render starts.
      pScene->Sequencer()->Sequence(0).SetStep(Step, kTrigger);
    }
    // Weights that split the table between the step's value and that of the
    // step one pattern length (16 steps) on, so the two give other picks.
    double AtStep = 0.0;
    double PatternOn = 0.0;
    Harness.OnAudioThread([&]()
    {
      AtStep = Harness.Engine()->RandomTableValue(Case.mIndex);
      PatternOn = Harness.Engine()->RandomTableValue(Case.mIndex + 16);
    });
    // Rounding the weight to whole percents moves it by at most 0.005, so a gap above 0.02 keeps
    // it between the two values.
    ASSERT_GT(std::fabs(AtStep - PatternOn), 0.02);
    // The mean of both values: 0.30 and 0.70 give 50 percent. The value 0.30 then picks device 2,
    // and 0.70 device 5.
    const float Weight = (float)std::round(50.0 * (AtStep + PatternOn)) / 100.0f;
    for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
    {
      pScene->SetParameterValue(TEngineRenderHarness::SCommonParameterIndex(i, kWeight),
        (i == 2) ? Weight : (i == 5) ? 1.0f - Weight : 0.0f);
    }
    const int Expected = (AtStep < (double)Weight) ? 2 : 5;
    Harness.mTransport.mPlaying = true;
    Harness.mTransport.mStartPosition = Case.mPosition;
    Harness.RenderSilence(64, 64);
    EXPECT_EQ(Harness.Engine()->CurrentStepIndex(), Case.mIndex);
    EXPECT_EQ(Harness.Engine()->RandomlyChosenDevice(), Expected);
  }
}

TEST_F(TMorvexAudioEngineTest, RandomizerTriggersHoldsAndReleasesItsPick)
{
  const int kReverser = TMorvexAudioEngine::kReverserDeviceIndex;
  // The Reverser is the only candidate, so the test looks at when picks start and end, not at
  // which device is drawn.
  SetWeights({ {kReverser, 1.0f} });
  TMorvexSequence& Randomizer = Sequencer()->Sequence(0);
  Randomizer.SetStep(0, kTrigger);
  Randomizer.SetStep(1, kHold);
  Randomizer.SetStep(2, kOff);
  Randomizer.SetStep(3, kHold);
  StartHostTransport();

  RenderUntil(SStepStart(0) + 100);
  EXPECT_EQ(Engine()->RandomlyChosenDevice(), kReverser);
  EXPECT_TRUE(IsRunning(kReverser)) << "the pick plays although its own step is off";

  RenderUntil(SStepStart(1) + 100);
  EXPECT_EQ(Engine()->RandomlyChosenDevice(), kReverser);
  // At 100 samples into the step a fade of 44 samples would be over, so the state has to be plain
  // on.
  EXPECT_EQ(Engine()->DspDevice(kReverser)->DeClickState(), TMorvexDspDevice::kDeClickOn);

  RenderUntil(SStepStart(2) + 100);
  EXPECT_EQ(Engine()->RandomlyChosenDevice(), -1);
  // The 100 samples also cover the fade-out; right at the start of the step the device would still
  // be running.
  EXPECT_FALSE(IsRunning(kReverser));

  // Hold after an off step picks anew and starts the pick with a fade-in.
  RenderUntil(SStepStart(3) + 10);
  // 10 samples into the step the fade of 44 is still under way, which makes the new start visible.
  EXPECT_EQ(Engine()->RandomlyChosenDevice(), kReverser);
  EXPECT_EQ(Engine()->DspDevice(kReverser)->DeClickState(), TMorvexDspDevice::kDeClickFadingIn);
}

TEST_F(TMorvexAudioEngineTest, SoloRestrictsWhoPlays)
{
  const int kLofi = TMorvexAudioEngine::kLofiDeviceIndex;
  const int kModulator = TMorvexAudioEngine::kModulatorDeviceIndex;
  const int kRetrigger = TMorvexAudioEngine::kRetriggerDeviceIndex;
  SetWeights({ {kRetrigger, 1.0f} });
  // Modulator and Lofi are triggered in all steps; the Retrigger gets no steps of its own and can
  // play only as the Randomizer's pick in step 0.
  SetSteps(kModulator, 0, 15, kTrigger);
  SetSteps(kLofi, 0, 15, kTrigger);
  Sequencer()->Sequence(0).SetStep(0, kTrigger);
  StartHostTransport();

  struct TCase
  {
    int mSolo;
    bool mModulator, mLofi, mRetrigger;
  };
  const TCase Cases[] = {
    { -1, true, true, true },
    // Lofi's processing position (the default order is the index order).
    { kLofi, false, true, false },
    // The Randomizer: only its pick.
    { 0, false, false, true },
  };

  int64_t At = 0;
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mSolo);
    // From the second case on, the solo is set 100 samples into a pattern and judged at the start
    // of the next one, where the Randomizer draws again.
    Document()->SoloDevice().SetValue(Case.mSolo);
    // Step 0 again: the next pattern start, plus the fades.
    At += 4 * kSamplesPerBeat;
    RenderUntil(At + 100);
    EXPECT_EQ(IsRunning(kModulator), Case.mModulator);
    EXPECT_EQ(IsRunning(kLofi), Case.mLofi);
    EXPECT_EQ(IsRunning(kRetrigger), Case.mRetrigger);
  }

  // Soloed Randomizer without a pick: everything stops.
  Sequencer()->Sequence(0).SetStep(0, kOff);
  // The solo on the Randomizer is still set from the last case. With no step left that draws a
  // device, the two effects with triggers of their own have to stay silent too.
  At += 4 * kSamplesPerBeat;
  RenderUntil(At + 100);
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    EXPECT_FALSE(IsRunning(i)) << i;
  }
}

// -------------------------------------------------------------------------------------------------
// MIDI and transport

TEST_F(TMorvexAudioEngineTest, QuantisedSceneChangeLandsOnTheGrid)
{
  struct TCase
  {
    int mQuantize;
    int64_t mNoteSample;
    int64_t mSwitchSample;
  };
  // A beat is 22050 samples, so 33075 is beat 1.5, 28665 is 1.3 and 24255 is 1.1. With quantising
  // off the change comes on the note itself, in the middle of a beat.
  const TCase Cases[] = {
    // Beat: position 1.5 switches 11025 samples later, on beat 2.
    { TMorvexProgram::kQuantizeBeat, 33075, 44100 },
    // 11 samples after a beat: within 1 ms, at once.
    { TMorvexProgram::kQuantizeBeat, 44111, 44111 },
    // Eighths: position 1.3 waits for 1.5.
    { TMorvexProgram::kQuantizeEighth, 28665, 33075 },
    // The menu's "1/16th" divides the beat into thirds: 1.1 waits for 1.333.
    { TMorvexProgram::kQuantizeSixteenth, 24255, 29400 },
    { TMorvexProgram::kQuantizeOff, 33075, 33075 },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mNoteSample);
    TearDown();
    SetUp();

    Harness().Program()->QuantizeFactor().SetValue(Case.mQuantize);
    StartHostTransport();
    // 0x91 is a note-on on the second channel, and note 5 selects scene 5.
    AddMidi(Case.mNoteSample, 0x91, 5, 100);

    TMorvexScene* pTarget = Harness().Program()->Scene(5);
    // Stops just short of the switch, then renders the one sample on which it is due, so being
    // early or late by a sample fails.
    RenderUntil(Case.mSwitchSample, 256);
    EXPECT_NE(Engine()->PlayingScene(), pTarget);
    RenderUntil(Case.mSwitchSample + 1, 1);
    EXPECT_EQ(Engine()->PlayingScene(), pTarget);
    EXPECT_EQ(Engine()->ObservedScene(), pTarget);
    EXPECT_EQ(Harness().Program()->ActiveSceneIndex().Value(), 5) << "the editor follows";
    EXPECT_TRUE(Engine()->SequencerRunning());
    EXPECT_EQ(Engine()->HeldNotes(), 1);
  }
}

TEST_F(TMorvexAudioEngineTest, ProgramChangesSelectProgramsModulo16)
{
  // 18 modulo 16 is 2 and 35 modulo 16 is 3; the low digit of the status byte is the channel.
  AddMidi(1000, 0xC0, 18, 0);
  AddMidi(3000, 0xC7, 35, 0);

  // The editor's effect list follows the playing program's device order.
  Document()->Program(2)->SwapDevices(3, 7);
  TMessageRecorder DeviceOrder;
  DeviceOrder.Observe(&Document()->Program(2)->DeviceOrderChangedBang());

  RenderUntil(1000, 100);
  EXPECT_EQ(Engine()->PlayingProgram(), Document()->Program(0));
  RenderUntil(1001, 1);
  EXPECT_EQ(Document()->ActiveProgramIndex().Value(), 2);
  EXPECT_EQ(Engine()->PlayingProgram(), Document()->Program(2));
  EXPECT_EQ(Engine()->ObservedProgram(), Document()->Program(2));
  EXPECT_EQ(Engine()->PlayingScene(), Document()->Program(2)->ActiveScene());
  EXPECT_EQ(Engine()->DeviceAtPosition(3), 7);
  // The notification was posted by the audio thread and reaches the recorder only here; exactly
  // one message is expected.
  Harness().ProcessGuiCommands();
  EXPECT_EQ(DeviceOrder.mMessages, std::vector<int>{ TObservable::kChanged });
  DeviceOrder.Forget(&Document()->Program(2)->DeviceOrderChangedBang());

  // Any channel.
  RenderUntil(4000, 512);
  EXPECT_EQ(Document()->ActiveProgramIndex().Value(), 3);
  EXPECT_EQ(Engine()->PlayingProgram(), Document()->Program(3));

  // The document's own caches follow on the GUI thread.
  Harness().ProcessGuiCommands();
  // ActiveProgramIndex was right as soon as the block had ended, but ActiveProgram is read only
  // after the posted commands have run.
  EXPECT_EQ(Document()->ActiveProgram(), Document()->Program(3));
}

TEST_F(TMorvexAudioEngineTest, NotesInGateModeStartAndStopThePattern)
{
  Harness().Program()->TriggerMode().SetValue(TMorvexProgram::kTriggerModeGate);
  // No transport record is passed, so the pattern has to start and stop by the notes alone.
  Harness().mTransport.mGiven = false;
  SetSteps(TMorvexAudioEngine::kDistortionDeviceIndex, 0, 0, kTrigger,
    Harness().Program()->Scene(3));

  // The count of held notes goes 1, 2, 1, 0. Only reaching 0 stops the pattern, so releasing note
  // 3 while note 4 is down keeps it running in scene 4.
  AddMidi(1000, 0x90, 3, 100);
  AddMidi(3000, 0x90, 4, 100);
  AddMidi(5000, 0x80, 3, 0);
  AddMidi(7000, 0x90, 4, 0); // velocity 0: a note-off

  RenderUntil(1000);
  EXPECT_FALSE(Engine()->SequencerRunning());
  RenderUntil(1001, 1);
  EXPECT_TRUE(Engine()->SequencerRunning());
  EXPECT_EQ(Engine()->CurrentStepIndex(), 0) << "the pattern starts at its first step";
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(3));
  EXPECT_TRUE(IsRunning(TMorvexAudioEngine::kDistortionDeviceIndex));

  RenderUntil(6000);
  EXPECT_EQ(Engine()->HeldNotes(), 1);
  EXPECT_TRUE(Engine()->SequencerRunning());
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(4));

  RenderUntil(8000);
  EXPECT_EQ(Engine()->HeldNotes(), 0);
  EXPECT_FALSE(Engine()->SequencerRunning());
  EXPECT_FALSE(IsRunning(TMorvexAudioEngine::kDistortionDeviceIndex));
}

TEST_F(TMorvexAudioEngineTest, GateNoteOffCancelsItsPendingSceneChange)
{
  Harness().Program()->TriggerMode().SetValue(TMorvexProgram::kTriggerModeGate);
  Harness().Program()->QuantizeFactor().SetValue(TMorvexProgram::kQuantizeBeat);
  StartHostTransport();

  AddMidi(0, 0x90, 1, 100);       // on the beat: at once
  AddMidi(11025, 0x90, 2, 100);   // waits for beat 1
  AddMidi(15000, 0x80, 2, 0);     // released before it

  RenderUntil(100);
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(1));
  EXPECT_EQ(Engine()->HeldNotes(), 1);

  // Beat 1 is at sample 22050, so by 30000 the cancelled change would have happened.
  RenderUntil(30000);
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(1)) << "the change never happens";
  // The release counted down the earlier note: the pattern stopped.
  EXPECT_EQ(Engine()->HeldNotes(), 0);
  EXPECT_FALSE(Engine()->SequencerRunning());
}

TEST_F(TMorvexAudioEngineTest, LatchRunsUntilAllSoundOffOrTransportStop)
{
  Harness().Program()->TriggerMode().SetValue(TMorvexProgram::kTriggerModeLatch);
  StartHostTransport();

  AddMidi(1000, 0x90, 6, 100);
  AddMidi(2000, 0x80, 6, 0);
  // Controller 121 must leave the latched pattern running; controller 120 ends it.
  AddMidi(4000, 0xB3, 121, 0);    // another controller
  AddMidi(5000, 0xB0, 120, 0);    // all sound off

  RenderUntil(3000);
  EXPECT_TRUE(Engine()->SequencerRunning()) << "note-offs only count down";
  EXPECT_EQ(Engine()->HeldNotes(), 0);
  // The offset tells where in the song the pattern was started: 1000 / 22050 is about 0.045 beats.
  EXPECT_DOUBLE_EQ(Engine()->StartOffset(), 1000.0 / kSamplesPerBeat);
  RenderUntil(4500);
  EXPECT_TRUE(Engine()->SequencerRunning());
  RenderUntil(5500);
  EXPECT_FALSE(Engine()->SequencerRunning());

  // Latched again, then the host stops.
  AddMidi(6000, 0x90, 6, 100);
  // The stop takes effect at the first block that starts at or after it. Rendering resumes at 8000
  // in blocks of 256, so the block at 8256 is the first to report a standing transport.
  Harness().mTransport.mStopSample = 8192;
  RenderUntil(8000);
  EXPECT_TRUE(Engine()->SequencerRunning());
  RenderUntil(9000);
  EXPECT_FALSE(Engine()->SequencerRunning());
  EXPECT_FALSE(Engine()->HostPlaying());
}

TEST_F(TMorvexAudioEngineTest, HostTransportDrivesTheSequencerInHostMode)
{
  Harness().mTransport.mTempo = 90.0f;
  StartHostTransport(2.0);
  // 20480 is 20 blocks of 1024, so the block that starts there is the first with a stopped
  // transport.
  Harness().mTransport.mStopSample = 20480;

  RenderUntil(1024, 1024);
  EXPECT_EQ(Engine()->Tempo(), 90.0f);
  // At 90 beats per minute a beat has 29400 samples.
  EXPECT_DOUBLE_EQ(Engine()->SamplesPerBeat(), 44100.0 * 60.0 / 90.0);
  EXPECT_TRUE(Engine()->HostPlaying());
  EXPECT_TRUE(Engine()->SequencerRunning());
  // The pattern follows the song position: beat 2 is step 8.
  EXPECT_EQ(Engine()->CurrentStepIndex(), 8);

  // A block without a record keeps the transport state and moves on.
  Harness().mTransport.mGiven = false;
  const double Before = Engine()->HostPosition();
  RenderUntil(2048, 1024);
  EXPECT_TRUE(Engine()->HostPlaying());
  EXPECT_EQ(Engine()->Tempo(), 90.0f);
  // Left to itself the engine moves the position on by the length of the block, 1024 / 29400 or
  // about 0.035 beats.
  EXPECT_DOUBLE_EQ(Engine()->HostPosition(), Before + 1024.0 / Engine()->SamplesPerBeat());

  // A note-on in Host mode restarts at the song position.
  Harness().mTransport.mGiven = true;
  AddMidi(4096, 0x90, 9, 100);
  RenderUntil(5120, 1024);
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(9));
  EXPECT_TRUE(Engine()->SequencerRunning());
  // In Host mode the pattern stays tied to the song position, so the note leaves no offset, unlike
  // in latch mode.
  EXPECT_EQ(Engine()->StartOffset(), 0.0);

  // The host stops: so does the sequencer, and the position falls back.
  RenderUntil(21504, 1024);
  EXPECT_FALSE(Engine()->HostPlaying());
  EXPECT_FALSE(Engine()->SequencerRunning());
  // After the block that reports the stop the position is 0; only the next block brings the
  // standing position, 2.0 plus 20480 / 29400, about 2.697 beats.
  EXPECT_EQ(Engine()->HostPosition(), 0.0);
  RenderUntil(22528, 1024);
  EXPECT_EQ(Engine()->HostPosition(), 2.0 + 20480.0 / (44100.0 * 60.0 / 90.0));

  // No usable tempo from the host: 120.
  Harness().mTransport.mTempo = std::nanf("");
  // The harness passes the tempo on unchecked and computes the song position from it too, so both
  // arrive as NaN.
  RenderUntil(23552, 1024);
  EXPECT_EQ(Engine()->Tempo(), 120.0f);
}

TEST_F(TMorvexAudioEngineTest, SceneLockRetriggersTheCurrentScene)
{
  Harness().Program()->TriggerMode().SetValue(TMorvexProgram::kTriggerModeGate);
  Harness().Program()->ActiveSceneIndex().SetValue(4);
  Document()->SceneLock().SetValue(true);

  // With the lock on, note 60 doesn't select scene 60 but starts scene 4, and the release of a
  // different note, 61, ends it.
  AddMidi(1000, 0x90, 60, 100);
  AddMidi(3000, 0x90, 61, 0);   // velocity 0: the current scene's note is released

  RenderUntil(1001);
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(4));
  EXPECT_TRUE(Engine()->SequencerRunning());
  EXPECT_EQ(Engine()->HeldNotes(), 1);

  RenderUntil(3001);
  EXPECT_EQ(Engine()->HeldNotes(), 0);
  EXPECT_FALSE(Engine()->SequencerRunning());
  EXPECT_EQ(Harness().Program()->ActiveSceneIndex().Value(), 4);

  // Notes above 127 and stray data bytes change nothing.
  Harness().OnAudioThread([&]()
  {
    // The lock is lifted in a call of its own: OnAudioThread processes posted commands before its
    // function runs, so the second call meets the engine without the lock.
    Document()->SceneLock().SetValue(false);
  });
  Harness().OnAudioThread([&]()
  {
    // 128 is one more than the highest MIDI note. 0x45 lacks the high bit of a status byte, and
    // 0xE0 is pitch bend.
    Engine()->RequestSceneChange(128, 100);
    Engine()->HandleMidiMessage(0x45, 1, 1);
    Engine()->HandleMidiMessage(0xE0, 0, 64);
  });
  EXPECT_FALSE(Engine()->SequencerRunning());
  EXPECT_EQ(Engine()->PlayingScene(), Harness().Program()->Scene(4));
}

// -------------------------------------------------------------------------------------------------
// Master stage, loading and sample hygiene

TEST_F(TMorvexAudioEngineTest, DefaultMasterStageIsBitTransparent)
{
  std::vector<float> Input = SSignal(5000, 0);
  // This value and the next go beyond full scale and must still come out unchanged while the soft
  // clip is off.
  Input[10] = 40000.0f;
  Input[11] = -65536.0f;
  Input[12] = 1.0e-3f;
  const std::vector<float> InputRight = SSignal(5000, 1);

  std::vector<float> Left, Right;
  // The transport isn't playing, so no effect takes part and only the master stage is left to
  // alter a sample.
  Harness().Render(Input, InputRight, Left, Right, 333);
  EXPECT_EQ(SFirstDifference(Left, Input), -1);
  EXPECT_EQ(SFirstDifference(Right, InputRight), -1);

  // The soft clip bends only what lies beyond the threshold.
  Harness().Program()->SoftClip().SetValue(true);
  std::vector<float> Loud = { 27851.0f, 32768.0f, -32768.0f, 1000.0f };
  // The soft clip was switched on after the first render, and this block has to obey it from its
  // first sample. 27851 stays as it is; full scale, 32768, is bent down to about 30310, by the
  // same amount for both signs.
  Harness().Render(Loud, Loud, Left, Right, 4);
  EXPECT_EQ(Left[0], 27851.0f);
  EXPECT_NEAR(Left[1], 30309.7, 0.05);
  EXPECT_NEAR(Left[2], -30309.7, 0.05);
  EXPECT_EQ(Left[3], 1000.0f);
}

TEST_F(TMorvexAudioEngineTest, ImpulseDecaysWithoutSubnormalsOrNaN)
{
  // Every effect runs, with resonant filters.
  const float Lowpass = SFilterTypeValue(Document(), TMorvexDspDevice::kFilterLowpass);
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    SetSteps(i, 0, 0, kTrigger);
    SetSteps(i, 1, 15, kHold);
    SetParameter(i, kFilterType, Lowpass);
    // Resonance makes filters ring for longer, and a slowly decaying tail is what shrinks towards
    // the subnormal range.
    SetParameter(i, kFilterQ, 0.9f);
  }
  StartHostTransport();

  // The shell's scale: a 1e-6 impulse arrives as 1e-6 * 32768.
  const int Frames = 4 * 44100;
  // Exactly two patterns of 88200 samples, nearly all of it after the impulse at sample 100.
  std::vector<float> Input((size_t)Frames, 0.0f);
  Input[100] = 1.0e-6f;
  gScaleSamples(Input.data(), Frames, 32768.0f);

  std::vector<float> Left, Right;
  Harness().Render(Input, Input, Left, Right, 512);
  // The check is made at the host's scale: a sample that is still normal at the engine's scale can
  // become subnormal when divided by 32768.
  gScaleSamples(Left.data(), Frames, 1.0f / 32768.0f);
  gScaleSamples(Right.data(), Frames, 1.0f / 32768.0f);

  for (int i = 0; i < Frames; ++i)
  {
    for (float Sample : { Left[(size_t)i], Right[(size_t)i] })
    {
      ASSERT_TRUE(std::isfinite(Sample)) << "sample " << i;
      // Zero has a class of its own, so a tail that has fully died away passes.
      ASSERT_NE(std::fpclassify(Sample), FP_SUBNORMAL) << "sample " << i;
    }
  }
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    EXPECT_TRUE(IsRunning(i)) << i;
  }
}

TEST_F(TMorvexAudioEngineTest, LoadingPassesAudioThroughAndCatchesUpAfterwards)
{
  // A running effect that silences the block.
  SetParameter(TMorvexAudioEngine::kGaterDeviceIndex, kVolume, 0.0f);
  // Hold steps alone, without a trigger, are enough to start the effect, as the assertion below
  // requires.
  SetSteps(TMorvexAudioEngine::kGaterDeviceIndex, 0, 15, kHold);
  StartHostTransport();
  RenderUntil(1024);
  ASSERT_TRUE(IsRunning(TMorvexAudioEngine::kGaterDeviceIndex));

  const std::vector<float> Input = SSignal(1024, 0);
  std::vector<float> Left, Right;
  {
    TMorvexDocument::TLoadingScope Loading(Document());

    const int64_t Clock = Engine()->Scheduler()->CurrentTime();
    // The note falls into the first block rendered during the load, when the engine handles no
    // MIDI; scene 20 must not turn up later either.
    AddMidi(Harness().SamplePosition() + 10, 0x90, 20, 100);
    // Edits that a load makes reach the engine while the flag is raised.
    Document()->Program(6)->ActiveSceneIndex().SetValue(33);
    Document()->Program(6)->SwapDevices(1, 10);
    Document()->ActiveProgramIndex().SetValue(6);

    // The harness's sample position moves on by 1024 here while the engine's scheduler stands
    // still, so the two are no longer in step after the load.
    Harness().Render(Input, Input, Left, Right, 256);
    EXPECT_EQ(SFirstDifference(Left, Input), -1) << "passes through";
    EXPECT_EQ(Engine()->Scheduler()->CurrentTime(), Clock) << "no command moves";
    EXPECT_EQ(Engine()->PlayingProgram(), Document()->Program(0)) << "nothing is read";
  }

  // With the scope closed, the first blocks have to take over program, scene and device order as
  // the edits left them.
  Harness().Render(Input, Input, Left, Right, 256);
  EXPECT_EQ(Engine()->PlayingProgram(), Document()->Program(6));
  EXPECT_EQ(Engine()->PlayingScene(), Document()->Program(6)->Scene(33));
  EXPECT_EQ(Engine()->DeviceAtPosition(1), 10);
  EXPECT_EQ(Engine()->DeviceAtPosition(10), 1);
  EXPECT_NE(Engine()->PlayingScene(), Document()->Program(6)->Scene(20)) << "MIDI was dropped";
}

TEST(TMorvexAudioEngineRenderTest, BankLoadsWhileTheAudioThreadPlays)
{
  // Banks whose programs bring their own device orders, scenes and patterns.
  std::vector<TArray<char> > Chunks;
  for (int i = 0; i < 2; ++i)
  {
    TPtr<TMorvexDocument> pSource = new TMorvexDocument();
    // A different seed per bank makes the two loads bring different data.
    gRandomState = 100 + i;
    pSource->RandomizeAllPrograms();
    for (int p = 0; p < TMorvexDocument::kNumberOfPrograms; ++p)
    {
      pSource->Program(p)->ShuffleDeviceOrder();
      // Program 3 of the second bank gets scene 3 * 7 + 1 = 22, for example, so a program switch
      // comes with a scene switch.
      pSource->Program(p)->ActiveSceneIndex().SetValue((p * 7 + i) % 128);
    }
    pSource->ActiveProgramIndex().SetValue(i + 4);
    TArray<char> Chunk;
    pSource->GetBankChunk(Chunk);
    Chunks.push_back(Chunk);
  }

  TEngineRenderHarness Harness;
  Harness.mTransport.mPlaying = true;
  // The list is filled before the thread starts because RenderBlock walks through it without a
  // lock; it is cleared only after the join. A step of 3001 isn't divisible by 7, so one note in
  // seven is followed by a program change.
  for (int64_t Sample = 1000; Sample < 20000000; Sample += 3001)
  {
    const uint8_t Note = (uint8_t)(Sample % 128);
    Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{Sample, 0x90, Note, 100});
    if (Sample % 7 == 0)
    {
      Harness.mMidi.push_back(TEngineRenderHarness::TMidiMessage{Sample + 5, 0xC0, Note, 0});
    }
  }

  // The host's audio thread plays on, switching scenes and programs by
  // MIDI, while the GUI thread loads bank after bank.
  std::atomic<bool> Playing(true);
  std::atomic<int> Blocks(0);
  std::thread Audio([&]()
  {
    while (Playing.load())
    {
      Harness.RenderSilence(1024, 256);
      // 1024 samples in blocks of 256 make four blocks, counted once they are done.
      Blocks.fetch_add(4);
    }
  });

  for (size_t Round = 0; Round < Chunks.size(); ++Round)
  {
    Harness.Document()->SetBankChunk(Chunks[Round]);
    Harness.ProcessGuiCommands();
    // Eight more blocks are two calls of RenderSilence. The first may have begun before the load
    // ended, but the second began after it, so at least one whole call has run with the new bank
    // in place.
    const int Until = Blocks.load() + 8;
    while (Blocks.load() < Until)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  Playing = false;
  // From here on a single thread uses the harness again, which clearing the MIDI list and reading
  // the engine below rely on.
  Audio.join();

  // Everything posted either way arrives; the engine plays what the
  // document shows.
  Harness.ProcessGuiCommands();
  Harness.mMidi.clear();
  // With the notes gone, this block delivers what was still posted and adds no scene or program
  // change of its own.
  Harness.RenderSilence(256, 256);
  Harness.ProcessGuiCommands();

  TMorvexAudioEngine* pEngine = Harness.Engine();
  TMorvexProgram* pProgram = Harness.Program();
  EXPECT_EQ(pEngine->PlayingProgram(), pProgram);
  EXPECT_EQ(pEngine->PlayingScene(), pProgram->ActiveScene());
  for (int Position = 0; Position < TMorvexAudioEngine::kNumberOfDevices; ++Position)
  {
    EXPECT_EQ(pEngine->DeviceAtPosition(Position), pProgram->DeviceAtPosition(Position));
  }
  TPtr<TParkMillerPRNG> pGenerator = new TParkMillerPRNG();
  pGenerator->SetSeed(pProgram->ActiveScene()->Seed().Value());
  // The table must belong to the scene that ended up active, not to one that was passed on the
  // way.
  EXPECT_EQ(pEngine->RandomTableValue(0), pGenerator->NextValue());
}
