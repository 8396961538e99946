/*
 * Checks that ClearAudio puts a used DSP device back into the state of a newly built one. A table
 * pairs each device model with a factory, a function that returns the inner state as numbers, and
 * the parameter settings to apply. For each entry the test plays noise through a device, clears it
 * while the heap refuses requests, and compares its state with a new device's. It then starts both
 * kinds and compares their output bit by bit. Cleared and new devices share one model, so the
 * settings have to be the same again before the clear and the comparison.
 */
#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"
#include "Plugin/Engine/Source/MorvexDistortionDspDevice.h"
#include "Plugin/Engine/Source/MorvexGaterDspDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDspDevice.h"
#include "Plugin/Engine/Source/MorvexRetriggerDspDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDspDevice.h"
#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDspDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDspDevice.h"
#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/DspDeviceProbe.h"
#include "Plugin/Engine/Test/DspTestSignals.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/Audio/Source/SampleRateScale.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
  const int kBlock = 256;
  // Long enough to fill the Delay's echoes and the recordings with the old
  // signal, and for the ramps to settle.
  const int kLoudFrames = 44100;
  // One second at the 44100 Hz for which the sine inputs are made.
  const int kCompareFrames = 44100;

  // A value of one of the device's parameters, by its offset in the model:
  // normalised, or as the parameter displays it.
  struct TSetting
  {
    // Counted from the model's FirstHostIndex(), so a setting does not depend on where the device
    // sits in the host table.
    int mOffset;
    float mValue;
    bool mDisplay;
  };

  // What a device plays from besides its parameters: positions, counters,
  // levels, and for every buffer the sum of its magnitudes.
  using TAudioState = std::vector<double>;

  // One device under test. Factory and state function are plain function pointers because the DSP
  // classes differ in type and in the state they keep; both must name the same class.
  struct TClearCase
  {
    const char* mpName;
    int mDeviceIndex;
    TMorvexDspDevice* (*mpMake)(TMorvexDevice* pModel);
    // Has to return its entries in a fixed order and number, since the vectors of two devices are
    // compared element by element.
    TAudioState (*mpState)(const TMorvexDspDevice* pDevice);
    // Set before both devices are built.
    std::vector<TSetting> mSettings;
    // On top of mSettings for the run before the clear only. Ramps that a
    // start does not snap glide from the constructor's values in a new
    // device; the run before the clear keeps them there.
    std::vector<TSetting> mRunSettings;
  };

  // Turns the constructor of each class into a function of one common type, which the table can
  // store. The caller takes over the new object, here by putting it into a TPtr.
  template <class TDsp>
  TMorvexDspDevice* SMake(TMorvexDevice* pModel)
  {
    return new TDsp(pModel, nullptr);
  }

  // Magnitudes cannot cancel each other: 0.5 and -0.5 give 1.0, where a plain sum would give 0. A
  // result of 0 therefore means that every sample is zero or that there are none.
  double SMagnitude(const float* pSamples, int Size)
  {
    double Sum = 0.0;
    for (int i = 0; i < Size; ++i)
    {
      Sum += std::fabs((double)pSamples[i]);
    }
    return Sum;
  }

  double SMagnitude(const TDspProbeBuffer& Buffer)
  {
    // Relies on the buffer holding Size() samples in one run from FirstRead().
    return SMagnitude(Buffer.FirstRead(), Buffer.Size());
  }

  template <class TDsp>
  TMorvexDspProbe<TDsp> SProbe(const TMorvexDspDevice* pDevice)
  {
    // The cast is not checked at run time, so a state function must get a device made by the
    // factory of its own class.
    return TMorvexDspProbe<TDsp>(static_cast<const TDsp*>(pDevice));
  }

  // Gives an empty vector, for which the test leaves out the check that playing changed the state.
  TAudioState SNoState(const TMorvexDspDevice*)
  {
    return {};
  }

  // The follower counts here because its level bends the pitch: a remainder would be heard after
  // the next start.
  TAudioState SModulatorState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexModulatorDspDevice>(pDevice);
    return { Probe.Phase(), Probe.FollowerEnvelope(), Probe.FollowerSmoothedEnvelope() };
  }

  // Lists the current and the incoming set of buffers, positions and counters, so a remainder in
  // either shows up in the comparison.
  TAudioState STapeStopState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexTapeStopDspDevice>(pDevice);
    return { SMagnitude(Probe.RecordLeft()), SMagnitude(Probe.RecordRight()),
      SMagnitude(Probe.IncomingLeft()), SMagnitude(Probe.IncomingRight()),
      (double)Probe.WritePosition(), Probe.ReadPosition(), (double)Probe.Direction(),
      (double)Probe.Counter(), (double)Probe.IncomingWritePosition(),
      Probe.IncomingReadPosition(), (double)Probe.IncomingDirection(),
      (double)Probe.IncomingCounter() };
  }

  // Besides both pairs of buffers this takes the slice and transition values and the gains, which
  // a comparison of the buffers alone would miss.
  TAudioState SRetriggerState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexRetriggerDspDevice>(pDevice);
    return { SMagnitude(Probe.RecordLeft()), SMagnitude(Probe.RecordRight()),
      SMagnitude(Probe.IncomingLeft()), SMagnitude(Probe.IncomingRight()),
      (double)Probe.Position(), (double)Probe.PreviousPosition(),
      (double)Probe.WritePosition(), Probe.Gain(), (double)Probe.SliceCounter(),
      (double)Probe.SliceLength(), Probe.TransitionPosition(),
      (double)Probe.IncomingPosition(), (double)Probe.IncomingWritePosition(),
      Probe.IncomingGain() };
  }

  // Directions are part of the state: a device left running backwards would differ even with empty
  // buffers and equal positions.
  TAudioState SReverserState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexReverserDspDevice>(pDevice);
    return { SMagnitude(Probe.RecordLeft()), SMagnitude(Probe.RecordRight()),
      SMagnitude(Probe.IncomingLeft()), SMagnitude(Probe.IncomingRight()),
      (double)Probe.Position(), (double)Probe.WritePosition(), (double)Probe.Direction(),
      (double)Probe.IncomingPosition(), (double)Probe.IncomingWritePosition(),
      (double)Probe.IncomingDirection() };
  }

  TAudioState SStretcherState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexStretcherDspDevice>(pDevice);
    TAudioState State = { SMagnitude(Probe.RecordLeft()), SMagnitude(Probe.RecordRight()),
      SMagnitude(Probe.IncomingLeft()), SMagnitude(Probe.IncomingRight()),
      (double)Probe.WritePosition(), Probe.Playhead(), (double)Probe.IncomingWritePosition(),
      Probe.IncomingPlayhead(), Probe.Follower().Envelope(),
      Probe.Follower().SmoothedEnvelope() };
    // Adds seven grain values for each of the two channels to the ten common ones, 24 in all. The
    // channels keep separate grains, so checking one would not cover the other.
    for (int Channel = 0; Channel < 2; ++Channel)
    {
      State.insert(State.end(), { (double)Probe.GrainStart(Channel),
        (double)Probe.GrainCounter(Channel), (double)Probe.GrainLength(Channel),
        (double)Probe.GrainCrossfade(Channel), (double)Probe.PreviousEnd(Channel),
        (double)Probe.IncomingGrainCounter(Channel), (double)Probe.IncomingGrainLength(Channel) });
    }
    return State;
  }

  // The held samples matter as much as the phase, because a new device must not repeat a value
  // taken from the old signal.
  TAudioState SLofiState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexLofiDspDevice>(pDevice);
    return { Probe.Phase(), Probe.HeldLeft(), Probe.HeldRight(), Probe.Envelope(),
      Probe.FollowerLevel() };
  }

  TAudioState SDistortionState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexDistortionDspDevice>(pDevice);
    TAudioState State;
    // Each round adds one value of the shift stage and one from each of the tone filter's two
    // states, which makes 12 entries.
    for (int i = 0; i < 4; ++i)
    {
      State.push_back(Probe.ShiftState(i));
      State.push_back(Probe.ToneFilter().State(0)[i]);
      State.push_back(Probe.ToneFilter().State(1)[i]);
    }
    return State;
  }

  // Has no buffers to sum up; the step, the fade and the two volumes decide how the next samples
  // are scaled.
  TAudioState SGaterState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexGaterDspDevice>(pDevice);
    return { (double)Probe.CurrentStep(), (double)Probe.SampleCounter(),
      (double)Probe.FadeLength(), (double)Probe.FadePosition(), Probe.PreviousVolume(),
      Probe.CurrentVolume() };
  }

  TAudioState SDelayState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexDelayDspDevice>(pDevice);
    // The lines hand out a bare pointer and a size, so this uses the first form of SMagnitude. The
    // whole line is summed, including echoes that are not due yet.
    return { SMagnitude(Probe.LeftLine().Buffer(), Probe.LeftLine().Size()),
      SMagnitude(Probe.RightLine().Buffer(), Probe.RightLine().Size()),
      (double)Probe.LeftLine().WritePosition(), (double)Probe.RightLine().WritePosition(),
      Probe.LeftDelay(), Probe.RightDelay() };
  }

  TAudioState SShufflerState(const TMorvexDspDevice* pDevice)
  {
    const auto Probe = SProbe<TMorvexShufflerDspDevice>(pDevice);
    TAudioState State = { (double)Probe.SliceCounter(), (double)Probe.Target() };
    // Walks over pointers, so that the channels with their sample buffers are not copied. Nine
    // values for each channel follow the two common ones, 20 in all.
    for (const TMorvexShufflerDspDevice::TChannel* pChannel :
      { &Probe.LeftChannel(), &Probe.RightChannel() })
    {
      State.insert(State.end(), { SMagnitude(pChannel->Samples(), pChannel->TotalLength()),
        (double)pChannel->ReadPosition(), (double)pChannel->JumpPosition(),
        (double)pChannel->WritePosition(), (double)pChannel->OldWritePosition(),
        (double)pChannel->ReadDirection(), (double)pChannel->JumpDirection(),
        (double)pChannel->CrossfadeLength(), (double)pChannel->CrossfadeRemaining() });
    }
    return State;
  }

  // Fully wet, so that the effect's own state reaches the output.
  const std::vector<TSetting> kWet = { { TMorvexDevice::kMixerMixOffset, 1.0f, false } };

  std::vector<TSetting> SWetAnd(std::vector<TSetting> Settings)
  {
    // The wet setting goes in front and settings are applied in order, so an entry that sets the
    // same offset itself would win. Settings is a copy, and kWet stays as it is.
    Settings.insert(Settings.begin(), kWet.begin(), kWet.end());
    return Settings;
  }

  // Objects at namespace scope are initialised in the order in which a file defines them. The
  // table copies kWet and must stay below it, or it would read a vector that is not built yet.
  const TClearCase kClearCases[] = {
    { "Master", TMorvexDevice::kMasterDeviceIndex, &SMake<TMorvexMasterDspDevice>, &SNoState,
      {}, {} },
    // Oscillator and FM on: the follower's level moves the sine's pitch.
    { "Modulator", TMorvexModulatorDspDevice::kDeviceIndex, &SMake<TMorvexModulatorDspDevice>,
      &SModulatorState,
      SWetAnd({ { TMorvexModulatorDevice::kOscVolumeOffset, 0.5f, false },
        { TMorvexModulatorDevice::kFMDepthOffset, 1.0f, false } }), {} },
    { "TapeStop", TMorvexTapeStopDspDevice::kDeviceIndex, &SMake<TMorvexTapeStopDspDevice>,
      &STapeStopState, kWet, {} },
    { "Retrigger", TMorvexRetriggerDspDevice::kDeviceIndex, &SMake<TMorvexRetriggerDspDevice>,
      &SRetriggerState, kWet, {} },
    { "Reverser", TMorvexReverserDspDevice::kDeviceIndex, &SMake<TMorvexReverserDspDevice>,
      &SReverserState, kWet, {} },
    // No jitter: the grains would draw from the shared random state. Full
    // depth: the follower's level sets the grain lengths.
    { "Stretcher", TMorvexStretcherDspDevice::kDeviceIndex, &SMake<TMorvexStretcherDspDevice>,
      &SStretcherState,
      SWetAnd({ { TMorvexStretcherDevice::kJitterOffset, 0.0f, false },
        { TMorvexStretcherDevice::kDepthOffset, 1.0f, false } }), {} },
    { "Lofi", TMorvexLofiDspDevice::kDeviceIndex, &SMake<TMorvexLofiDspDevice>, &SLofiState,
      SWetAnd({ { TMorvexLofiDevice::kFMDepthOffset, 1.0f, false } }), {} },
    // Shift's DC blocker and the tone filter carry the old signal.
    { "Distortion", TMorvexDistortionDspDevice::kDeviceIndex,
      &SMake<TMorvexDistortionDspDevice>, &SDistortionState,
      SWetAnd({ { TMorvexDistortionDevice::kTypeOffset,
          (float)TMorvexDistortionDspDevice::kTypeShift, true },
        { TMorvexDistortionDevice::kDriveOffset, 0.6f, false },
        { TMorvexDistortionDevice::kToneOffset, 0.9f, false },
        { TMorvexDistortionDevice::kWetOffset, 1.0f, false },
        { TMorvexDistortionDevice::kDryOffset, 0.2f, false } }),
      { { TMorvexDistortionDevice::kDriveOffset, 0.0f, false },
        { TMorvexDistortionDevice::kWetOffset, 0.0f, false },
        { TMorvexDistortionDevice::kDryOffset, 0.0f, false } } },
    { "Gater", TMorvexGaterDspDevice::kDeviceIndex, &SMake<TMorvexGaterDspDevice>,
      &SGaterState, kWet, {} },
    // Long echoes, and the common filter on, whose state the base clears.
    { "Delay", TMorvexDelayDspDevice::kDeviceIndex, &SMake<TMorvexDelayDspDevice>,
      &SDelayState,
      SWetAnd({ { TMorvexDelayDevice::kFeedbackOffset, 0.95f, false },
        { TMorvexDevice::kFilterTypeOffset, (float)TMorvexDspDevice::kFilterLowpass, true },
        { TMorvexDevice::kFilterFrequencyOffset, 0.4f, false },
        { TMorvexDevice::kFilterQOffset, 0.7f, false } }), {} },
    // Not reseeded before the start: the generator must be a new device's.
    { "Shuffler", TMorvexShufflerDspDevice::kDeviceIndex, &SMake<TMorvexShufflerDspDevice>,
      &SShufflerState,
      SWetAnd({ { TMorvexShufflerDevice::kShuffleChanceOffset, 0.5f, false },
        { TMorvexShufflerDevice::kRepeatChanceOffset, 0.5f, false },
        { TMorvexShufflerDevice::kReverseChanceOffset, 0.5f, false } }), {} },
  };

  class TMorvexDspDeviceClearAudioTest : public ::testing::Test
  {
  protected:
    TMorvexDspDeviceClearAudioTest() : mpDocument(new TDeviceTestDocument())
    {
      // The scale is global, so a value set by another test would carry over; it has to be in
      // place before the first DSP device is built.
      gSampleRateScale = 1.0f;
    }

    ~TMorvexDspDeviceClearAudioTest() override
    {
      // The switch is global too. If ClearAudio throws, the line that turns the heap back on is
      // skipped, and this keeps the refusal from spreading to later tests.
      TMemory::SetHeapRefusesForTests(false);
    }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this function, and
    // the calling test goes on.
    static void SApply(TMorvexDevice* pModel, const std::vector<TSetting>& Settings)
    {
      for (const TSetting& Setting : Settings)
      {
        TMorvexDeviceParameter* pParameter = pModel->Parameter(Setting.mOffset);
        // Makes sure that the offset leads to the parameter of that host index before anything is
        // written.
        ASSERT_EQ(pParameter->HostIndex(), pModel->FirstHostIndex() + Setting.mOffset);
        // Types are entered as display values, so the table can name the enum constant instead of
        // working out its normalised position.
        if (Setting.mDisplay)
        {
          pParameter->SetDisplayValue(Setting.mValue);
        }
        else
        {
          pParameter->SetValue(Setting.mValue);
        }
      }
    }

    // The sequencer's start; the master runs without one.
    static void SStart(TMorvexDspDevice* pDevice)
    {
      if (pDevice->DeviceModel()->Index() != TMorvexDevice::kMasterDeviceIndex)
      {
        pDevice->Start();
      }
    }

    // The device on the signals in sub-blocks, as the engine runs it; left
    // then right.
    static std::vector<float> SRender(TMorvexDspDevice* pDevice, std::vector<float> Left,
      std::vector<float> Right)
    {
      // The vectors are copies because the device writes its output over its input; the caller's
      // signals stay fit for the next device. Right must be at least as long as Left, whose size
      // alone ends the loop.
      for (size_t First = 0; First < Left.size(); First += kBlock)
      {
        // 44100 frames make 172 full blocks of 256 and a last one of 68, so a short block is
        // covered as well.
        const int Count = (int)std::min((size_t)kBlock, Left.size() - First);
        pDevice->PreProcess(&Left[First], &Right[First], Count);
        pDevice->Process(&Left[First], &Right[First], Count);
      }
      // Puts the right channel behind the left, so that one comparison covers both.
      Left.insert(Left.end(), Right.begin(), Right.end());
      return Left;
    }

    // ClearAudio with every heap request refused: anything it asked for
    // would come from the emergency reserve, whose first use posts a
    // warning, or throw.
    static void SClearWithoutAllocating(TMorvexDspDevice* pDevice)
    {
      // Counted before the clear, as messages from earlier steps may already be in the list.
      const size_t Messages = TEngineTestEnvironment::sMessages.size();
      // Makes the next use of the reserve count as the first again; otherwise an earlier use would
      // keep a new one from being reported.
      TMemory::ResetEmergencyReserveUseForTests();
      TMemory::SetHeapRefusesForTests(true);
      pDevice->ClearAudio();
      // Has to come before the commands are processed and the result is checked, since both may
      // need the heap.
      TMemory::SetHeapRefusesForTests(false);
      // Delivers what was posted during the clear. Without it a warning could still be waiting
      // when the messages are counted.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
      EXPECT_EQ(TEngineTestEnvironment::sMessages.size(), Messages);
    }

    TPtr<TDeviceTestDocument> mpDocument;
  };

  // The first sample whose bits differ, or -1.
  int SFirstDifference(const std::vector<float>& A, const std::vector<float>& B)
  {
    for (size_t i = 0; i < A.size() && i < B.size(); ++i)
    {
      // Stricter than ==, which takes 0.0 and -0.0 for equal, and it accepts two NaNs with the
      // same bits.
      if (std::memcmp(&A[i], &B[i], sizeof(float)) != 0)
      {
        return (int)i;
      }
    }
    // If one vector only continues the other, the first extra index is the difference: sizes 3 and
    // 5 give 3.
    return (A.size() == B.size()) ? -1 : (int)std::min(A.size(), B.size());
  }
}

// -------------------------------------------------------------------------------------------------

// A device cleared after a loud run plays as a new one with the same
// parameters, bit for bit, on silence and on a new signal.
TEST_F(TMorvexDspDeviceClearAudioTest, EveryDevicePlaysAsANewOne)
{
  // The fixed seed gives each run of the test the same noise, so a difference can be reproduced.
  std::mt19937 Random(75);
  std::uniform_real_distribution<float> Noise(-30000.0f, 30000.0f);
  std::vector<float> LoudLeft(kLoudFrames), LoudRight(kLoudFrames);
  for (int i = 0; i < kLoudFrames; ++i)
  {
    LoudLeft[(size_t)i] = Noise(Random);
    LoudRight[(size_t)i] = Noise(Random);
  }

  const std::vector<float> Silence((size_t)kCompareFrames, 0.0f);
  const struct
  {
    const char* mpName;
    std::vector<float> mLeft;
    std::vector<float> mRight;
  } kInputs[] = {
    { "silence", Silence, Silence },
    { "new signal", gDspSine(kCompareFrames, 440.0, 44100.0, 12000.0),
      gDspSine(kCompareFrames, 659.0, 44100.0, 9000.0) },
  };

  for (const TClearCase& Case : kClearCases)
  {
    SCOPED_TRACE(Case.mpName);
    TMorvexDevice* pModel = mpDocument->Device(Case.mDeviceIndex);
    ASSERT_NE(pModel, nullptr);
    SApply(pModel, Case.mSettings);

    for (const auto& Input : kInputs)
    {
      SCOPED_TRACE(Input.mpName);

      // Applied over mSettings and before the device is built, so the constructor already sees
      // these values. For most entries the list is empty and nothing changes.
      SApply(pModel, Case.mRunSettings);
      TPtr<TMorvexDspDevice> pCleared = Case.mpMake(pModel);
      SStart(pCleared);
      SRender(pCleared, LoudLeft, LoudRight);
      // The host suspends while the device still runs.
      SApply(pModel, Case.mSettings);
      // Taken before the clear, to show further down that the loud run did move the state away
      // from a new device's.
      const TAudioState Played = Case.mpState(pCleared);
      SClearWithoutAllocating(pCleared);
      // The state itself: a start puts much of it back, so the output
      // alone would not show all of it.
      const TAudioState Built = Case.mpState(TPtr<TMorvexDspDevice>(Case.mpMake(pModel)));
      // Compared before the next start, which would hide values that the clear had left behind.
      EXPECT_EQ(Case.mpState(pCleared), Built);
      if (!Built.empty())
      {
        // Without this a state function that reads nothing the run changes would pass unnoticed.
        // An empty state is left out, because two empty vectors are always equal.
        EXPECT_NE(Played, Built);
      }
      // The device was never stopped, so the clear itself has to end the run, the link to the
      // scene and the declick.
      EXPECT_FALSE(pCleared->IsRunning());
      EXPECT_FALSE(pCleared->FollowsScene());
      EXPECT_EQ(pCleared->DeClickState(), TMorvexDspDevice::kDeClickOff);
      SStart(pCleared);
      const std::vector<float> Cleared = SRender(pCleared, Input.mLeft, Input.mRight);

      // Built from the same model, whose settings have not changed since the clear, so both
      // devices start with equal parameters.
      TPtr<TMorvexDspDevice> pNew = Case.mpMake(pModel);
      SStart(pNew);
      const std::vector<float> New = SRender(pNew, Input.mLeft, Input.mRight);

      // The index runs over both channels: 44110 would be frame 10 of the right one.
      const int Difference = SFirstDifference(Cleared, New);
      EXPECT_EQ(Difference, -1) << "cleared " << Cleared[(size_t)std::max(Difference, 0)] <<
        ", new " << New[(size_t)std::max(Difference, 0)];
    }

    // The comparison means something only when the device sounds.
    TPtr<TMorvexDspDevice> pDevice = Case.mpMake(pModel);
    SStart(pDevice);
    // Uses the sines, since a device may rightly give silence for silence.
    const std::vector<float> Output = SRender(pDevice, kInputs[1].mLeft, kInputs[1].mRight);
    // The two sines unprocessed have an RMS of about 7500 over both channels, so 100 rules out
    // near silence and does not judge the level.
    EXPECT_GT(gDspRms(Output.data(), (int)Output.size()), 100.0);
  }
}
