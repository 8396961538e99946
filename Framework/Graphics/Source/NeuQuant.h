#pragma once

#include <cstddef>

// The NeuQuant self-organising colour quantiser in its four-channel form:
// red, green, blue and alpha are learned together. Call in this order:
// InitNetwork, Learn, UnbiasNetwork, ColorMap, BuildIndex, then FindClosest
// for every pixel. The state lives for one conversion.
class TNeuQuant
{
public:
  enum
  {
    kMaxNeurons = 256
  };

  TNeuQuant();

  // Pixels are RGBA bytes; NumNeurons (the colours) at most kMaxNeurons.
  void InitNetwork(const unsigned char* pPixels, size_t LengthInBytes, int SamplingFactor,
    int NumNeurons);
  void Learn();
  void UnbiasNetwork();
  // Four bytes per colour, in pixel order: red, green, blue, alpha.
  void ColorMap(unsigned char* pMap) const;
  void BuildIndex();
  // The colour map's index of the neuron nearest to the pixel.
  int FindClosest(int Alpha, int Blue, int Green, int Red) const;

private:
  int FindBestNeuron(int Alpha, int Blue, int Green, int Red);
  void MoveNeuron(int Learning, int Index, int Alpha, int Blue, int Green, int Red);
  void MoveNeighbours(int Radius, int Index, int Alpha, int Blue, int Green, int Red);
  void SetRadiusWeights(int Radius, int Learning);

  const unsigned char* mpPixels;
  size_t mLengthInBytes;
  int mSamplingFactor;
  int mNumNeurons;

  // alpha, blue, green, red (times 16 while learning), index before sorting
  int mNetwork[kMaxNeurons][5];
  int mGreenIndex[256];
  int mBias[kMaxNeurons];
  int mFreq[kMaxNeurons];
  int mRadiusWeights[32];
  int mLearningRateDecrement;
};
