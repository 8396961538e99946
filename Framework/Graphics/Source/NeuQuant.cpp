/*
 * Trains a row of neurons on sampled pixels until they form a colour palette, then finds the
 * palette entry nearest to a colour. The calls must run in the order InitNetwork, Learn,
 * UnbiasNetwork, ColorMap, BuildIndex, FindClosest, since they rework the same network in place. A
 * neuron holds alpha, blue, green and red in slots 0 to 3, times 16 while learning, and its
 * palette position in slot 4.
 */
#include "Framework/Graphics/Source/NeuQuant.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
  const int kNetBiasShift = 4;            // channel values times 16
  const int kIntBiasShift = 16;           // bias unit 65536
  const int kIntBias = 1 << kIntBiasShift;
  const int kGammaShift = 10;
  const int kBetaShift = 10;
  const int kBeta = kIntBias >> kBetaShift;                       // 64
  const int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);  // 65536
  const int kNumCycles = 100;
  const int kInitialRadius = 32;
  // The radius carries 6 fraction bits so that it can shrink in small steps: 2048 - 2048 / 30 =
  // 1980, which is a radius of 30.
  const int kRadiusBiasShift = 6;
  const int kInitialRadiusBiased = kInitialRadius << kRadiusBiasShift;  // 2048
  const int kRadiusDecrement = 30;
  const int kAlphaBiasShift = 10;
  const int kInitialAlpha = 1 << kAlphaBiasShift;                       // 1024
  const int kRadBiasShift = 8;
  const int kRadBias = 1 << kRadBiasShift;                              // 256
  const int kAlphaRadBias = 1 << (kAlphaBiasShift + kRadBiasShift);     // 262144
  const int kPrime1 = 499;
  const int kPrime2 = 491;
  const int kPrime3 = 487;
  const int kPrime4 = 503;

  // Farther than any two colours (4 × 255), so that the nearest neuron is
  // always found.
  const int kNoMatchDistance = 4 * 255 + 1;
}

TNeuQuant::TNeuQuant()
{
  // An empty network makes Learn return at once and FindClosest answer -1.
  InitNetwork(nullptr, 0, 1, 0);
}

void TNeuQuant::InitNetwork(const unsigned char* pPixels, size_t LengthInBytes,
  int SamplingFactor, int NumNeurons)
{
  std::memset(mNetwork, 0, sizeof(mNetwork));
  std::memset(mGreenIndex, 0, sizeof(mGreenIndex));
  std::memset(mBias, 0, sizeof(mBias));
  std::memset(mFreq, 0, sizeof(mFreq));
  std::memset(mRadiusWeights, 0, sizeof(mRadiusWeights));
  mLearningRateDecrement = 0;

  // Only the pointer is kept, so the pixels must stay valid until Learn has finished. Learn also
  // divides by the sampling factor, which must be at least 1.
  mpPixels = pPixels;
  mLengthInBytes = LengthInBytes;
  mSamplingFactor = SamplingFactor;
  mNumNeurons = NumNeurons < 0 ? 0 : (NumNeurons > kMaxNeurons ? kMaxNeurons : NumNeurons);

  for (int i = 0; i < mNumNeurons; ++i)
  {
    // The neurons start as an even ramp with equal channels. Of 256 neurons, number 128 starts at
    // 2048, which is level 128 times 16.
    const int Value = (i << (kNetBiasShift + 8)) / mNumNeurons;
    for (int Channel = 0; Channel < 4; ++Channel)
    {
      mNetwork[i][Channel] = Value;
    }
    mFreq[i] = kIntBias / mNumNeurons;
    mBias[i] = 0;
  }
}

void TNeuQuant::SetRadiusWeights(int Radius, int Learning)
{
  const int RadiusSquared = Radius * Radius;
  for (int i = 0; i < Radius && i < 32; ++i)
  {
    // The weight falls off as a parabola with the distance i from the winner. For radius 32 and
    // learning rate 1024, i = 0 gives 262144, a full step, and i = 16 gives 196608, three quarters
    // of one. Radius must not be 0 when the loop is entered.
    mRadiusWeights[i] = Learning * (((RadiusSquared - i * i) * kRadBias) / RadiusSquared);
  }
}

void TNeuQuant::Learn()
{
  if (mNumNeurons <= 0 || !mpPixels || mLengthInBytes < 4)
  {
    return;
  }

  mLearningRateDecrement = 30 + (mSamplingFactor - 1) / 3;
  const size_t NumSamples = mLengthInBytes / (4 * (size_t)mSamplingFactor);
  // The rates decay about 100 times over the run: 400000 bytes at factor 10 are 10000 samples, so
  // once every 100. Smaller inputs need the minimum of 1, as Delta is a divisor below.
  size_t Delta = NumSamples / kNumCycles;
  if (Delta == 0)
  {
    Delta = 1;
  }

  int Learning = kInitialAlpha;
  int RadiusBiased = kInitialRadiusBiased;
  int Radius = RadiusBiased >> kRadiusBiasShift;
  SetRadiusWeights(Radius, Learning);

  size_t Step;
  // A prime that does not divide the length makes the walk reach every pixel before it repeats
  // one. A length of 1996 is 4 * 499, so it takes the step of 491 pixels instead.
  if (mLengthInBytes % kPrime1 != 0)
  {
    Step = 4 * kPrime1;
  }
  else if (mLengthInBytes % kPrime2 != 0)
  {
    Step = 4 * kPrime2;
  }
  else if (mLengthInBytes % kPrime3 != 0)
  {
    Step = 4 * kPrime3;
  }
  else
  {
    Step = 4 * kPrime4;
  }

  size_t Position = 0;
  for (size_t i = 0; i < NumSamples; )
  {
    const unsigned char* pPixel = mpPixels + Position;
    const int Alpha = pPixel[3] << kNetBiasShift;
    const int Blue = pPixel[2] << kNetBiasShift;
    const int Green = pPixel[1] << kNetBiasShift;
    const int Red = pPixel[0] << kNetBiasShift;

    const int Winner = FindBestNeuron(Alpha, Blue, Green, Red);
    MoveNeuron(Learning, Winner, Alpha, Blue, Green, Red);
    if (Radius > 0)
    {
      MoveNeighbours(Radius, Winner, Alpha, Blue, Green, Red);
    }

    Position += Step;
    // A loop, because a step can exceed a short image several times: with 400 bytes, position 1996
    // wraps to 396. The length must be a multiple of 4 for Position to stay on a pixel's first
    // byte.
    while (Position >= mLengthInBytes)
    {
      Position -= mLengthInBytes;
    }

    ++i;
    if (i % Delta == 0)
    {
      Learning -= Learning / mLearningRateDecrement;
      RadiusBiased -= RadiusBiased / kRadiusDecrement;
      Radius = RadiusBiased >> kRadiusBiasShift;
      // A radius of 1 leaves MoveNeighbours nothing to move, so late samples shift the winner
      // alone. It also keeps SetRadiusWeights from dividing by 0.
      if (Radius < 1)
      {
        Radius = 1;
      }
      SetRadiusWeights(Radius, Learning);
    }
  }
}

// Two winners are sought: the nearest neuron is charged for the hit, but the one nearest after its
// bias is returned and trained. Bias grows for neurons that seldom win, which draws them into use.
// At least one neuron must exist, as Learn ensures.
int TNeuQuant::FindBestNeuron(int Alpha, int Blue, int Green, int Red)
{
  int BestDistance = INT_MAX;
  int BestBiasDistance = INT_MAX;
  int BestPosition = -1;
  int BestBiasPosition = -1;

  for (int i = 0; i < mNumNeurons; ++i)
  {
    const int* pNeuron = mNetwork[i];
    const int Distance = std::abs(pNeuron[0] - Alpha) + std::abs(pNeuron[1] - Blue) +
      std::abs(pNeuron[2] - Green) + std::abs(pNeuron[3] - Red);
    if (Distance < BestDistance)
    {
      BestDistance = Distance;
      BestPosition = i;
    }
    // The shift by 12 brings the bias to the scale of the network: 65536 becomes 16, one colour
    // level.
    const int BiasDistance = Distance - (mBias[i] >> (kIntBiasShift - kNetBiasShift));
    if (BiasDistance < BestBiasDistance)
    {
      BestBiasDistance = BiasDistance;
      BestBiasPosition = i;
    }
    // A neuron gives up 1/1024 of its frequency and gains 1024 times that amount as bias: 2048
    // loses 2 and adds 2048. Below 1024 the shift yields 0 and nothing changes.
    const int BetaFreq = mFreq[i] >> kBetaShift;
    mFreq[i] -= BetaFreq;
    mBias[i] += BetaFreq << kGammaShift;
  }

  mFreq[BestPosition] += kBeta;
  mBias[BestPosition] -= kBetaGamma;
  return BestBiasPosition;
}

namespace
{
  // Moves each channel of the neuron toward the sample by Weight / Divisor.
  void SMoveToward(int* pNeuron, int Weight, int Divisor, int Alpha, int Blue, int Green,
    int Red)
  {
    // The product fits an int even at its largest, 4080 * 262144, just under 2^30. The division
    // drops fractions, so a small difference with a small weight moves nothing.
    pNeuron[0] -= ((pNeuron[0] - Alpha) * Weight) / Divisor;
    pNeuron[1] -= ((pNeuron[1] - Blue) * Weight) / Divisor;
    pNeuron[2] -= ((pNeuron[2] - Green) * Weight) / Divisor;
    pNeuron[3] -= ((pNeuron[3] - Red) * Weight) / Divisor;
  }
}

void TNeuQuant::MoveNeuron(int Learning, int Index, int Alpha, int Blue, int Green, int Red)
{
  SMoveToward(mNetwork[Index], Learning, kInitialAlpha, Alpha, Blue, Green, Red);
}

void TNeuQuant::MoveNeighbours(int Radius, int Index, int Alpha, int Blue, int Green, int Red)
{
  // Both bounds are exclusive, hence -1 and mNumNeurons at the ends. Winner 10 with radius 32
  // moves neurons 0 to 9 and 11 to 41.
  const int Low = Index - Radius < -1 ? -1 : Index - Radius;
  const int High = Index + Radius > mNumNeurons ? mNumNeurons : Index + Radius;

  int j = Index + 1;
  int k = Index - 1;
  int m = 1;
  while (j < High || k > Low)
  {
    // Weights start at index 1, as MoveNeuron has already moved the winner itself. The index stays
    // below Radius and so inside the table.
    const int Weight = mRadiusWeights[m++];
    if (j < High)
    {
      SMoveToward(mNetwork[j++], Weight, kAlphaRadBias, Alpha, Blue, Green, Red);
    }
    if (k > Low)
    {
      SMoveToward(mNetwork[k--], Weight, kAlphaRadBias, Alpha, Blue, Green, Red);
    }
  }
}

void TNeuQuant::UnbiasNetwork()
{
  for (int i = 0; i < mNumNeurons; ++i)
  {
    for (int Channel = 0; Channel < 4; ++Channel)
    {
      // Adding 8 before the shift rounds to the nearest level: 2040 becomes 128, 2039 becomes 127.
      // A second call would scale the colours down again.
      int Value = (mNetwork[i][Channel] + (1 << (kNetBiasShift - 1))) >> kNetBiasShift;
      if (Value > 255)
      {
        Value = 255;
      }
      mNetwork[i][Channel] = Value;
    }
    // Remembers the palette position before BuildIndex sorts the neurons.
    mNetwork[i][4] = i;
  }
}

void TNeuQuant::ColorMap(unsigned char* pMap) const
{
  for (int i = 0; i < mNumNeurons; ++i)
  {
    // Entries are written as red, green, blue, alpha in the current order of the neurons. After
    // BuildIndex that order would no longer match the positions FindClosest returns. The map needs
    // 4 * mNumNeurons bytes.
    pMap[4 * i + 0] = (unsigned char)mNetwork[i][3];
    pMap[4 * i + 1] = (unsigned char)mNetwork[i][2];
    pMap[4 * i + 2] = (unsigned char)mNetwork[i][1];
    pMap[4 * i + 3] = (unsigned char)mNetwork[i][0];
  }
}

void TNeuQuant::BuildIndex()
{
  int Previous = 0;
  int Start = 0;

  for (int i = 0; i < mNumNeurons; ++i)
  {
    int SmallestPosition = i;
    int SmallestGreen = mNetwork[i][2];
    // A selection sort by green, with the index filled along the way.
    for (int j = i + 1; j < mNumNeurons; ++j)
    {
      if (mNetwork[j][2] < SmallestGreen)
      {
        SmallestPosition = j;
        SmallestGreen = mNetwork[j][2];
      }
    }

    if (SmallestPosition != i)
    {
      for (int Channel = 0; Channel < 5; ++Channel)
      {
        const int Swap = mNetwork[i][Channel];
        mNetwork[i][Channel] = mNetwork[SmallestPosition][Channel];
        mNetwork[SmallestPosition][Channel] = Swap;
      }
    }

    if (SmallestGreen != Previous)
    {
      // A green value that occurs points to the middle of its run, and the gap up to the next one
      // points to the next run. Greens 10, 10, 10, 40 give index 1 for 10 and 3 for 11 to 39.
      mGreenIndex[Previous] = (Start + i) >> 1;
      for (int u = Previous + 1; u < SmallestGreen; ++u)
      {
        mGreenIndex[u] = i;
      }
      Previous = SmallestGreen;
      Start = i;
    }
  }

  mGreenIndex[Previous] = (Start + 255) >> 1;
  for (int u = Previous + 1; u < 256; ++u)
  {
    mGreenIndex[u] = 255;
  }
}

int TNeuQuant::FindClosest(int Alpha, int Blue, int Green, int Red) const
{
  int BestDistance = kNoMatchDistance;
  int Best = -1;

  // Whether the search goes on past the neuron: it ends in a direction at
  // the first neuron whose green alone is as far as the best so far.
  const auto Examine = [&](const int* pNeuron)
  {
    // Green comes first because the neurons are sorted by it; the other channels are added only
    // while the sum can still win. On a tie the neuron found first stays.
    int Distance = std::abs(pNeuron[2] - Green);
    if (Distance >= BestDistance)
    {
      return false;
    }
    Distance += std::abs(pNeuron[1] - Blue);
    if (Distance < BestDistance)
    {
      Distance += std::abs(pNeuron[3] - Red);
      if (Distance < BestDistance)
      {
        Distance += std::abs(pNeuron[0] - Alpha);
        if (Distance < BestDistance)
        {
          BestDistance = Distance;
          Best = pNeuron[4];
        }
      }
    }
    return true;
  };

  // The index's last entries name position 255, past a smaller network.
  int i = mGreenIndex[Green & 255];
  if (i > mNumNeurons)
  {
    i = mNumNeurons;
  }
  // Two cursors move outward from the start position, i upward and j downward. A refusal by
  // Examine puts its cursor past the end, which stops that direction alone.
  int j = i - 1;

  while (i < mNumNeurons || j >= 0)
  {
    if (i < mNumNeurons)
    {
      i = Examine(mNetwork[i]) ? i + 1 : mNumNeurons;
    }
    if (j >= 0)
    {
      j = Examine(mNetwork[j]) ? j - 1 : -1;
    }
  }

  // This is a position in the ColorMap palette, or -1 for an empty network.
  return Best;
}
