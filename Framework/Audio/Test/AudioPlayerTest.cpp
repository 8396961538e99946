/*
 * Checks the player's setters and hooks, the ramp scale they share, the denormal guard around a
 * block and the sample buffer helpers. A recording player notes each hook call and what its
 * Process sees, and the tests compare those notes with the state outside. The ramp scale belongs
 * to the process and the floating-point control register to the thread, so the tests take care to
 * read both before and after the calls. Comparisons are exact wherever the arithmetic is exact.
 */
#include "Framework/Audio/Source/AudioPlayer.h"
#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/Audio/Source/SampleBuffers.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <xmmintrin.h>

namespace
{
  // A denormal times 1: 0 under the guard, the denormal itself without.
  float SDenormalTimesOne()
  {
    // volatile makes the multiplication happen at run time under the thread's current control
    // register; a product folded at compile time would say nothing about the guard.
    volatile float Denormal = FLT_MIN / 8.0f;
    volatile float One = 1.0f;
    return Denormal * One;
  }

  // Records what reaches the hooks and what Process sees.
  class TTestPlayer : public TAudioPlayer
  {
  public:
    TTestPlayer() : TAudioPlayer(44100, 256) { }

    bool IsPluginEngine() const override { return false; }

    void OnNumberOfInputsChanged(int Pairs) override { mCalls.push_back("inputs " + std::to_string(Pairs)); }
    void OnNumberOfOutputsChanged(int Pairs) override { mCalls.push_back("outputs " + std::to_string(Pairs)); }
    void OnSampleRateChanged(int Rate) override
    {
      mCalls.push_back("rate " + std::to_string(Rate));
      // Keeps the scale as it is during the hook, which shows whether the setter wrote it before
      // or after calling.
      mScaleSeenInHook = gSampleRateScale;
    }
    void OnBlockSizeChanged(int Frames) override { mCalls.push_back("block " + std::to_string(Frames)); }
    void OnInitialized() override
    {
      // The text depends on the flag at the time of the call, so the order of flag and hook shows
      // up in mCalls.
      mCalls.push_back(IsInitialized() ? "initialized (flag set)" : "initialized (flag clear)");
    }

    void Process(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
      const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
      const TTransportInfo* pTransport) override
    {
      // Read before any arithmetic of this block, so it shows the modes the caller set up.
      mControlRegisterInProcess = _mm_getcsr();
      mDenormalInProcess = SDenormalTimesOne();
      mFramesSeen = Frames;
      for (int i = 0; i < Frames; ++i)
      {
        // Only the first channel pair is processed, so a caller must pass at least one entry in
        // each list.
        LeftOutputs[0][i] = LeftInputs[0][i] * 2.0f;
        RightOutputs[0][i] = RightInputs[0][i] * 2.0f;
      }
      // Throws after the notes and outputs are written, so a test can still see what happened in
      // the failing block.
      if (mThrowInProcess)
      {
        throw std::runtime_error("failing block");
      }
    }

    std::vector<std::string> mCalls;
    float mScaleSeenInHook = 0.0f;
    unsigned int mControlRegisterInProcess = 0;
    // Starts at -1, so a 0 found later proves that Process ran and flushed the product.
    float mDenormalInProcess = -1.0f;
    int mFramesSeen = 0;
    bool mThrowInProcess = false;
  };

  // Every test leaves the process-wide ramp scale as it found it.
  class TAudioPlayerTest : public ::testing::Test
  {
  protected:
    void SetUp() override { mSavedScale = gSampleRateScale; }
    // gtest calls this after a failed ASSERT as well, so a changed scale doesn't leak into the
    // next test.
    void TearDown() override { gSampleRateScale = mSavedScale; }

    float mSavedScale = 1.0f;
  };

  // One stereo pair of input and output. The vectors own the samples and the lists only point into
  // them, so the vectors must not be resized, and a copied object would still point at the buffers
  // of the first.
  struct TStereoBuffers
  {
    explicit TStereoBuffers(int Frames)
      : mInLeft((size_t)Frames, 1.0f), mInRight((size_t)Frames, -1.0f),
        mOutLeft((size_t)Frames, 0.0f), mOutRight((size_t)Frames, 0.0f)
    {
      mLeftInputs.Append(mInLeft.data());
      mRightInputs.Append(mInRight.data());
      mLeftOutputs.Append(mOutLeft.data());
      mRightOutputs.Append(mOutRight.data());
    }

    std::vector<float> mInLeft, mInRight, mOutLeft, mOutRight;
    TList<float*> mLeftInputs, mRightInputs, mLeftOutputs, mRightOutputs;
  };
}

TEST_F(TAudioPlayerTest, StartsUninitialisedAtConstructionValuesWithoutChannels)
{
  TPtr<TTestPlayer> pPlayer(new TTestPlayer());
  EXPECT_EQ(pPlayer->SampleRate(), 44100);
  EXPECT_EQ(pPlayer->BlockSize(), 256);
  EXPECT_EQ(pPlayer->NumberOfInputs(), 0);
  EXPECT_EQ(pPlayer->NumberOfOutputs(), 0);
  EXPECT_FALSE(pPlayer->IsInitialized());
  EXPECT_EQ(pPlayer->ThreadId(), TThreadManager::kAudio);
  EXPECT_TRUE(pPlayer->OnShouldBeDeletedInGui());
  EXPECT_TRUE(pPlayer->mCalls.empty());
}

TEST_F(TAudioPlayerTest, SettersCallTheirHooksOnlyOnChange)
{
  TPtr<TTestPlayer> pPlayer(new TTestPlayer());

  pPlayer->SetNumberOfInputs(1);
  pPlayer->SetNumberOfInputs(1);
  pPlayer->SetNumberOfOutputs(1);
  pPlayer->SetNumberOfOutputs(2);
  // 256 is already the construction value, so even this first call is no change; the same goes for
  // 44100 below.
  pPlayer->SetBlockSize(256);
  pPlayer->SetBlockSize(512);
  pPlayer->SetBlockSize(512);
  pPlayer->SetSampleRate(44100);
  pPlayer->SetSampleRate(48000);
  pPlayer->SetSampleRate(48000);
  pPlayer->MarkInitialized();

  // Ten setter calls leave five entries, one for each real change, and MarkInitialized adds the
  // sixth.
  const std::vector<std::string> Expected = {
    "inputs 1", "outputs 1", "outputs 2", "block 512", "rate 48000", "initialized (flag set)"
  };
  EXPECT_EQ(pPlayer->mCalls, Expected);
  EXPECT_EQ(pPlayer->NumberOfInputs(), 1);
  EXPECT_EQ(pPlayer->NumberOfOutputs(), 2);
  EXPECT_EQ(pPlayer->BlockSize(), 512);
  EXPECT_EQ(pPlayer->SampleRate(), 48000);
  EXPECT_TRUE(pPlayer->IsInitialized());
}

TEST_F(TAudioPlayerTest, SampleRateSetsTheRampScaleBeforeTheHook)
{
  TPtr<TTestPlayer> pPlayer(new TTestPlayer());

  // The scale is 44100 / rate, for example 44100 / 48000 = 0.91875. The list starts away from
  // 44100, the construction rate, and returns to it last, so every case is a change and runs the
  // hook.
  const struct { int mRate; float mScale; } kCases[] = {
    { 48000, 0.91875f }, { 22050, 2.0f }, { 88200, 0.5f }, { 192000, 0.2296875f }, { 44100, 1.0f }
  };
  for (const auto& Case : kCases)
  {
    pPlayer->SetSampleRate(Case.mRate);
    EXPECT_FLOAT_EQ(gSampleRateScale, Case.mScale) << Case.mRate;
    EXPECT_FLOAT_EQ(pPlayer->mScaleSeenInHook, Case.mScale) << Case.mRate;
  }

  // The same rate again: no hook, the scale stays even when someone else
  // changed it meanwhile.
  const size_t Calls = pPlayer->mCalls.size();
  // 3 belongs to none of the rates above, so a setter that rewrote the scale for an unchanged rate
  // would be noticed.
  gSampleRateScale = 3.0f;
  pPlayer->SetSampleRate(44100);
  EXPECT_EQ(pPlayer->mCalls.size(), Calls);
  EXPECT_EQ(gSampleRateScale, 3.0f);
}

// Players one after another at other rates in one process: each takes its
// own scale back before its ramps run, also one that never set a rate.
TEST_F(TAudioPlayerTest, SelectSampleRateScaleTakesThePlayersOwnRate)
{
  TPtr<TTestPlayer> pFresh(new TTestPlayer());
  TPtr<TTestPlayer> pAt48(new TTestPlayer());
  pAt48->SetSampleRate(48000);
  ASSERT_FLOAT_EQ(gSampleRateScale, 0.91875f);

  // The scale still belongs to the 48000 Hz player here; this one has 44100 Hz from its
  // constructor, which gives 1.
  pFresh->SelectSampleRateScale();
  EXPECT_EQ(gSampleRateScale, 1.0f);
  pAt48->SelectSampleRateScale();
  EXPECT_EQ(gSampleRateScale, 44100.0f / 48000.0f);
  // No hook: the rate itself did not change.
  EXPECT_EQ(pFresh->mCalls.size(), 0u);
  // The single entry comes from SetSampleRate above.
  EXPECT_EQ(pAt48->mCalls.size(), 1u);
}

TEST_F(TAudioPlayerTest, ProcessGuardedFlushesDenormalsOnlyInsideTheBlock)
{
  TPtr<TTestPlayer> pPlayer(new TTestPlayer());
  TStereoBuffers Buffers(64);

  // With flushing already on in this thread, the checks inside the block would pass without any
  // guard.
  ASSERT_NE(SDenormalTimesOne(), 0.0f) << "the test needs a thread that computes denormals";
  // Read after the probe above, whose sticky status flags are therefore part of the value to be
  // restored.
  const unsigned int Before = _mm_getcsr();

  pPlayer->ProcessGuarded(Buffers.mLeftInputs, Buffers.mRightInputs, Buffers.mLeftOutputs,
    Buffers.mRightOutputs, 64, nullptr);

  // 0x8000 flushes denormal results to zero and 0x0040 reads denormal inputs as zero; both have to
  // be on.
  EXPECT_EQ(pPlayer->mControlRegisterInProcess & 0x8040u, 0x8040u);
  EXPECT_EQ(pPlayer->mDenormalInProcess, 0.0f);
  EXPECT_EQ(pPlayer->mFramesSeen, 64);
  EXPECT_EQ(Buffers.mOutLeft[63], 2.0f);
  EXPECT_EQ(Buffers.mOutRight[0], -2.0f);
  // Restored as it was, status flags raised inside included.
  EXPECT_EQ(_mm_getcsr(), Before);
  EXPECT_NE(SDenormalTimesOne(), 0.0f);
}

TEST_F(TAudioPlayerTest, ProcessGuardedRestoresTheControlRegisterWhenProcessThrows)
{
  TPtr<TTestPlayer> pPlayer(new TTestPlayer());
  pPlayer->mThrowInProcess = true;
  TStereoBuffers Buffers(16);

  const unsigned int Before = _mm_getcsr();
  EXPECT_THROW(pPlayer->ProcessGuarded(Buffers.mLeftInputs, Buffers.mRightInputs,
    Buffers.mLeftOutputs, Buffers.mRightOutputs, 16, nullptr), std::runtime_error);
  // The value is no longer the initial -1, so Process got past its multiplication before it threw.
  EXPECT_EQ(pPlayer->mDenormalInProcess, 0.0f);
  // The register has to come back on the exception path too, or the thread would go on flushing
  // after the failed block.
  EXPECT_EQ(_mm_getcsr(), Before);
}

// ---------------------------------------------------------------------------

TEST(TDenormalGuardTest, FlushesDenormalsAndRestoresNestedModes)
{
  // The low six bits are status flags that computations raise.
  const unsigned int kControlBits = ~0x3Fu;
  ASSERT_NE(SDenormalTimesOne(), 0.0f);
  const unsigned int Before = _mm_getcsr();
  {
    const TDenormalGuard Outer;
    EXPECT_EQ(SDenormalTimesOne(), 0.0f);
    // Products that fall below the normal range become 0 as well.
    volatile float Small = FLT_MIN;
    volatile float Half = 0.5f;
    // Both factors are normal numbers, so this product depends on flushing results alone, while
    // SDenormalTimesOne starts from a denormal input.
    EXPECT_EQ(Small * Half, 0.0f);
    {
      const TDenormalGuard Inner;
      EXPECT_EQ(SDenormalTimesOne(), 0.0f);
    }
    // The inner guard has to put back the outer guard's mode, not the thread's default.
    EXPECT_EQ(SDenormalTimesOne(), 0.0f);
    // The flushed product has raised status flags by now, so only the control bits can be
    // compared.
    EXPECT_EQ(_mm_getcsr() & kControlBits, (Before | 0x8040u) & kControlBits);
  }
  EXPECT_EQ(_mm_getcsr(), Before);
  EXPECT_NE(SDenormalTimesOne(), 0.0f);
}

// ---------------------------------------------------------------------------

TEST(SampleBuffersTest, CopyAddAndClear)
{
  std::vector<float> Source = { 1.0f, -2.0f, 3.5f, 1e-3f, -32768.0f };
  std::vector<float> Destination(Source.size(), 7.0f);

  gCopySamples(Source.data(), Destination.data(), 5);
  EXPECT_EQ(Destination, Source);

  // The destination equals the source at this point, so each value doubles. Doubling is exact in
  // float, which allows comparing 2e-3f for equality.
  gAddSamples(Source.data(), Destination.data(), 5);
  EXPECT_EQ(Destination, (std::vector<float> { 2.0f, -4.0f, 7.0f, 2e-3f, -65536.0f }));

  // Clears four of five samples; the last one must keep its -65536, which shows that the count is
  // respected.
  gClearSamples(Destination.data(), 4);
  EXPECT_EQ(Destination, (std::vector<float> { 0.0f, 0.0f, 0.0f, 0.0f, -65536.0f }));

  std::vector<double> A(3, 1.5), B(3, -2.5);
  gClearDoubleSamples(A.data(), B.data(), 3);
  EXPECT_EQ(A, std::vector<double>(3, 0.0));
  EXPECT_EQ(B, std::vector<double>(3, 0.0));

  // Empty counts and null buffers touch nothing.
  std::vector<float> Untouched(2, 5.0f);
  gCopySamples(Source.data(), Untouched.data(), 0);
  gAddSamples(Source.data(), Untouched.data(), -1);
  gClearSamples(Untouched.data(), 0);
  gCopySamples(nullptr, Untouched.data(), 2);
  gScaleSamples(Untouched.data(), 0, 3.0f);
  EXPECT_EQ(Untouched, std::vector<float>(2, 5.0f));
}

TEST(SampleBuffersTest, AddingFlushesDenormalResults)
{
  std::vector<float> Source = { FLT_MIN / 4.0f, FLT_MIN };
  std::vector<float> Destination = { 0.0f, -FLT_MIN / 2.0f };
  // The second sum tells the two modes apart: plain arithmetic gives FLT_MIN / 2, flushing results
  // alone gives 0, and reading the input -FLT_MIN / 2 as 0 gives FLT_MIN.
  gAddSamples(Source.data(), Destination.data(), 2);
  EXPECT_EQ(Destination[0], 0.0f);
  // The denormal input is read as 0.
  EXPECT_EQ(Destination[1], FLT_MIN);
}

TEST(SampleBuffersTest, ScalingRoundTripsTheHostScaleAndSkipsAFactorOfOne)
{
  std::vector<float> Buffer = { 1.0f, -0.5f, 0.25f, 0.0f };
  // 32768 is a power of two, so scaling up and back down loses no bits and the round trip can be
  // compared exactly.
  gScaleSamples(Buffer.data(), 4, 32768.0f);
  EXPECT_EQ(Buffer, (std::vector<float> { 32768.0f, -16384.0f, 8192.0f, 0.0f }));
  gScaleSamples(Buffer.data(), 4, 1.0f / 32768.0f);
  EXPECT_EQ(Buffer, (std::vector<float> { 1.0f, -0.5f, 0.25f, 0.0f }));

  // A factor of exactly 1 never enters the guard: a denormal survives it,
  // where a real multiplication under the guard would flush it.
  std::vector<float> Denormal = { FLT_MIN / 8.0f };
  gScaleSamples(Denormal.data(), 1, 1.0f);
  EXPECT_EQ(Denormal[0], FLT_MIN / 8.0f);

  // The literal rounds to the next float above 1, the smallest factor that still has to multiply.
  gScaleSamples(Denormal.data(), 1, 1.0000001f);
  EXPECT_EQ(Denormal[0], 0.0f);
}
