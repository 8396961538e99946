#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/Audio/Source/SampleBuffers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
  uint32_t SBits(float Value)
  {
    uint32_t Bits;
    std::memcpy(&Bits, &Value, sizeof(Bits));
    return Bits;
  }

  float SFromBits(uint32_t Bits)
  {
    float Value;
    std::memcpy(&Value, &Bits, sizeof(Value));
    return Value;
  }
}

// Finite samples keep their exact bits (signed zeros and denormals too);
// NaNs of any payload and both infinities become +0.
TEST(TSampleBuffersTest, NonFiniteSamplesBecomeZeroAndFiniteOnesKeepTheirBits)
{
  struct TCase
  {
    uint32_t mIn;
    uint32_t mOut;
  };
  const TCase Cases[] = {
    { 0x00000000u, 0x00000000u },  // +0
    { 0x80000000u, 0x80000000u },  // -0
    { 0x00000001u, 0x00000001u },  // smallest denormal
    { 0x807fffffu, 0x807fffffu },  // largest negative denormal
    { 0x3f800000u, 0x3f800000u },  // 1
    { 0x47000000u, 0x47000000u },  // 32768
    { 0x7f7fffffu, 0x7f7fffffu },  // FLT_MAX
    { 0xff7fffffu, 0xff7fffffu },  // -FLT_MAX
    { 0x7f800000u, 0x00000000u },  // +Inf
    { 0xff800000u, 0x00000000u },  // -Inf
    { 0x7fc00000u, 0x00000000u },  // quiet NaN
    { 0xffc00000u, 0x00000000u },  // negative quiet NaN
    { 0x7f800001u, 0x00000000u },  // signalling NaN
    { 0x7fffffffu, 0x00000000u },  // NaN with a full payload
  };
  // Long enough for the vector loop and its remainder, at every offset.
  std::vector<float> Buffer;
  for (int Repeat = 0; Repeat < 5; ++Repeat)
  {
    for (const TCase& Case : Cases)
    {
      Buffer.push_back(SFromBits(Case.mIn));
    }
  }
  gZeroNonFiniteSamples(Buffer.data(), (int)Buffer.size());
  const int Count = (int)(sizeof(Cases) / sizeof(Cases[0]));
  for (int i = 0; i < (int)Buffer.size(); ++i)
  {
    const TCase& Case = Cases[i % Count];
    EXPECT_EQ(SBits(Buffer[(size_t)i]), Case.mOut) << std::hex << Case.mIn;
    EXPECT_EQ(SBits(gFiniteOrZero(SFromBits(Case.mIn))), Case.mOut) << std::hex << Case.mIn;
  }

  // Doubles: the same rule.
  EXPECT_EQ(gFiniteOrZero(std::numeric_limits<double>::quiet_NaN()), 0.0);
  EXPECT_EQ(gFiniteOrZero(-std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(gFiniteOrZero(DBL_MAX), DBL_MAX);
  EXPECT_EQ(gFiniteOrZero(-DBL_MIN / 4.0), -DBL_MIN / 4.0);
  EXPECT_TRUE(std::signbit(gFiniteOrZero(-0.0)));

  // Nothing outside the count is touched, and no count or buffer is fine.
  float Guarded[3] = { NAN, NAN, NAN };
  gZeroNonFiniteSamples(Guarded, 2);
  EXPECT_EQ(SBits(Guarded[1]), 0u);
  EXPECT_TRUE(std::isnan(Guarded[2]));
  gZeroNonFiniteSamples(Guarded, 0);
  gZeroNonFiniteSamples(nullptr, 4);
}
