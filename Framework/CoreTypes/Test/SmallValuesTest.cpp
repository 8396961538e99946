/*
 * Pins down the exact results of small helper types: fractions, function pointers, the random
 * generators, the CRC-32 checksum and the sine and cosine tables. Most expectations are exact
 * numbers, so a change in rounding, wrapping or masking shows at once. The generator and checksum
 * objects carry state from call to call, which makes the order of calls within a test part of what
 * is checked. TMath keeps its random state and the tables in static data, so those tests set the
 * state or call Init first.
 */
#include "Framework/CoreTypes/Source/Crc32.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Math.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Random.h"
#include "Framework/CoreTypes/Source/Trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

// -------------------------------------------------------------------------------------------------

TEST(TFractionTest, ComparesByValue)
{
  EXPECT_TRUE(TFraction(1, 2) == TFraction(2, 4));
  EXPECT_FALSE(TFraction(1, 2) != TFraction(2, 4));
  EXPECT_TRUE(TFraction(1, 2) != TFraction(1, 3));
  EXPECT_FALSE(TFraction(1, 2) == TFraction(1, 3));
  EXPECT_TRUE(TFraction(1, 3) < TFraction(1, 2));
  // Equal values written differently are not less than each other, as a strict order requires.
  EXPECT_FALSE(TFraction(1, 2) < TFraction(2, 4));
  EXPECT_TRUE(TFraction(3, 2) > TFraction(1, 1));
  // Both are 2: the two minus signs cancel out.
  EXPECT_TRUE(TFraction(8, 4) == TFraction(-2, -1));
  // A default fraction equals 1, not 0.
  EXPECT_TRUE(TFraction(4, 4) == TFraction());
}

// -------------------------------------------------------------------------------------------------

namespace {

int SAdd(int a, int b) { return a + b; }
// Has the same signature as SAdd, so only the address can tell the two apart in the equality test.
int SMultiply(int a, int b) { return a * b; }

class TBase
{
public:
  explicit TBase(int Offset) : mOffset(Offset) { }
  virtual ~TBase() = default;

  // The offset enters the result to prove that the call reached the right object: 2 + 3 + 10 = 15
  // in the test.
  int Add(int a, int b) { return a + b + mOffset; }
  int Subtract(int a, int b) { return a - b + mOffset; }
  int Offset() const { return mOffset; }
  // Returns 0, so a call that missed the override could not give the expected 42.
  virtual int Virtual(int a, int b) { return 0; }

  // Takes its argument by reference to cover a function pointer whose argument type is itself a
  // reference.
  void Collect(const int& Value) { mCollected += Value; }
  int mCollected = 0;

private:
  int mOffset;
};

class TDerived : public TBase
{
public:
  TDerived() : TBase(100) { }
  int Virtual(int a, int b) override { return a * b; }
};

} // namespace

TEST(TFunctionPtrTest, CallsFunctionsAndMembers)
{
  TFunctionPtr<int, int, int> Function(&SAdd);
  EXPECT_TRUE(Function.IsSet());
  EXPECT_EQ(Function(2, 3), 5);
  EXPECT_EQ(Function.Call(4, 5), 9);

  TBase Object(10);
  TFunctionPtr<int, int, int> Member(&Object, &TBase::Add);
  EXPECT_EQ(Member(2, 3), 15);

  TFunctionPtr<int> ConstMember(&Object, &TBase::Offset);
  EXPECT_EQ(ConstMember(), 10);

  // a virtual member dispatches through the object
  TDerived Derived;
  TFunctionPtr<int, int, int> Virtual(&Derived, &TBase::Virtual);
  EXPECT_EQ(Virtual(6, 7), 42);

  // reference arguments stay references
  TFunctionPtr<void, const int&> Collect(&Object, &TBase::Collect);
  Collect(5);
  Collect(6);
  EXPECT_EQ(Object.mCollected, 11);
}

TEST(TFunctionPtrTest, UnsetPointersDoNothing)
{
  TFunctionPtr<int, int, int> Unset;
  EXPECT_FALSE(Unset.IsSet());
  EXPECT_FALSE((bool)Unset);
  // An unset pointer may be called and answers with the zero value of its return type.
  EXPECT_EQ(Unset(2, 3), 0);

  TFunctionPtr<bool> UnsetBool;
  EXPECT_FALSE(UnsetBool());

  TFunctionPtr<void> UnsetVoid;
  // There is no result to compare; returning normally is the check.
  UnsetVoid();

  // The cast gives the null a function type, so this goes through construction from a function,
  // not the default constructor.
  TFunctionPtr<int, int, int> FromNull((int (*)(int, int))nullptr);
  EXPECT_FALSE(FromNull.IsSet());
  EXPECT_TRUE(FromNull == Unset);
}

TEST(TFunctionPtrTest, EqualityComparesTheFunctorData)
{
  // Both objects hold the same offset, so the inequality below can only come from their addresses.
  TBase First(1), Second(1);
  typedef TFunctionPtr<int, int, int> TBinary;

  EXPECT_TRUE(TBinary(&First, &TBase::Add) == TBinary(&First, &TBase::Add));
  EXPECT_TRUE(TBinary(&First, &TBase::Add) != TBinary(&Second, &TBase::Add));
  EXPECT_TRUE(TBinary(&First, &TBase::Add) != TBinary(&First, &TBase::Subtract));
  EXPECT_TRUE(TBinary(&SAdd) == TBinary(&SAdd));
  EXPECT_TRUE(TBinary(&SAdd) != TBinary(&SMultiply));
  EXPECT_TRUE(TFunctionPtr<int>() == TFunctionPtr<int>());

  // a copy is equal and calls the same thing
  const TFunctionPtr<int, int, int> Original(&Second, &TBase::Subtract);
  const TFunctionPtr<int, int, int> Copy = Original;
  EXPECT_TRUE(Copy == Original);
  // Calls Subtract on Second: 10 - 3 + 1 = 8.
  EXPECT_EQ(Copy(10, 3), 8);
}

TEST(TFunctorDataTest, StoresCalleeAndZeroFilledBytes)
{
  const TFunctorData Empty;
  EXPECT_EQ(Empty.Callee(), nullptr);
  EXPECT_TRUE(Empty == TFunctorData());

  int Callee = 0;
  const unsigned char kBytes[4] = { 1, 2, 3, 4 };
  const TFunctorData Data(&Callee, kBytes, sizeof(kBytes));
  EXPECT_EQ(Data.Callee(), &Callee);
  // The initializer fills the remaining elements with zero, so the comparison covers the whole
  // buffer and not just the four bytes handed in.
  const unsigned char kExpected[TFunctorData::kSizeOfMemberFuncPtr] = { 1, 2, 3, 4 };
  EXPECT_EQ(std::memcmp(Data.FunctionPtrData(), kExpected, sizeof(kExpected)), 0);

  EXPECT_TRUE(Data == TFunctorData(&Callee, kBytes, sizeof(kBytes)));
  EXPECT_FALSE(Data == TFunctorData(nullptr, kBytes, sizeof(kBytes)));
  // With three bytes given, the fourth is 0 instead of 4. Zero filling is what lets whole buffers
  // be compared.
  EXPECT_FALSE(Data == TFunctorData(&Callee, kBytes, 3));
}

// -------------------------------------------------------------------------------------------------

TEST(TParkMillerPRNGTest, KeepsTheStoredSceneSequence)
{
  // the 32-bit product wraps before the remainder: the third value of the
  // textbook generator would be 1622650073
  const unsigned int kExpected[] = { 16807u, 282475249u, 1622647863u, 947787490u, 1578127215u };

  TPtr<TParkMillerPRNG> pGenerator = new TParkMillerPRNG();
  // The third value, traced: 282475249 * 16807 = 4747561509943, which wraps modulo 2^32 to
  // 1622647863. That is already below 2147483647, so the remainder leaves it unchanged.
  for (unsigned int Expected : kExpected)
  {
    EXPECT_EQ(pGenerator->NextValue(), (double)Expected / 2147483647.0);
  }

  // seeding with 1 restarts the same sequence
  pGenerator->SetSeed(1);
  EXPECT_EQ(pGenerator->NextValue(), 16807.0 / 2147483647.0);

  pGenerator->SetSeed(0);
  // Zero is a fixed point of the multiplication, so this seed never leaves 0.
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(pGenerator->NextValue(), 0.0);
  }
}

TEST(TParkMillerPRNGTest, ValuesStayInTheUnitInterval)
{
  TParkMillerPRNG Generator;
  // The seeds include the limits of int; the smallest is written as a subtraction because
  // 2147483648 does not fit an int.
  for (int Seed : { 31337, -1, 2147483647, -2147483647 - 1 })
  {
    Generator.SetSeed(Seed);
    for (int i = 0; i < 4096; ++i)
    {
      const double Value = Generator.NextValue();
      ASSERT_GE(Value, 0.0);
      // A remainder is at most 2147483646, so dividing by 2147483647 stays below 1.
      ASSERT_LT(Value, 1.0);
    }
  }
}

// -------------------------------------------------------------------------------------------------

TEST(TCrc32Test, StandardCheckValue)
{
  TCrc32 Crc;
  EXPECT_EQ(Crc.FromBuffer("123456789", 9), 0xCBF43926u);
  // a new, non-partial call starts over
  EXPECT_EQ(Crc.FromBuffer("123456789", 9), 0xCBF43926u);
  // The length decides what is read, so the literal's terminating zero is checksummed as data.
  EXPECT_EQ(Crc.FromBuffer("", 1), 0xD202EF8Du); // one zero byte
}

TEST(TCrc32Test, PartialCallsContinueOneChecksum)
{
  TCrc32 Crc;
  for (size_t Split = 1; Split < 9; ++Split)
  {
    // Without the third argument the call starts over, which keeps the rounds of this loop
    // independent.
    Crc.FromBuffer("123456789", Split);
    EXPECT_EQ(Crc.FromBuffer("123456789" + Split, 9 - Split, true), 0xCBF43926u) << Split;
  }

  // empty or null input changes nothing, not even the running register
  Crc.FromBuffer("1234", 4);
  // The 0 is only the answer to empty input; the register still holds the state after "1234", as
  // the last call proves.
  EXPECT_EQ(Crc.FromBuffer(nullptr, 5, true), 0u);
  EXPECT_EQ(Crc.FromBuffer("x", 0, true), 0u);
  EXPECT_EQ(Crc.FromBuffer("56789", 5, true), 0xCBF43926u);
}

TEST(TCrc32Test, RotateByteLeft)
{
  // Binary 10000001 becomes 00000011: the top bit comes back in at the bottom.
  EXPECT_EQ(gRotateByteLeft(0x81, 1), 0x03u);
  EXPECT_EQ(gRotateByteLeft(0x81, 8), 0x81u);
  EXPECT_EQ(gRotateByteLeft(0x81, 0), 0x81u);
  EXPECT_EQ(gRotateByteLeft(0x81, 257), 0x03u); // modulo 256
  // Only the low byte 0x81 turns into 0x03; 0x12300 is kept.
  EXPECT_EQ(gRotateByteLeft(0x12381, 1), 0x12303u); // higher bits stay
  EXPECT_EQ(gRotateByteLeft(0x01, 7), 0x80u);
}

// -------------------------------------------------------------------------------------------------

TEST(TMathTest, FastRandom)
{
  TMath::sFastRandState = 0;
  EXPECT_EQ(TMath::FastRandom(), 12345);
  // The previous result is the next state. Unsigned arithmetic makes the wrap well defined, and
  // the mask drops the sign bit.
  EXPECT_EQ(TMath::FastRandom(), (int)((12345u * 1103515245u + 12345u) & 0x7FFFFFFFu));

  // Even a negative state must not produce a negative number.
  TMath::sFastRandState = -1;
  for (int i = 0; i < 1000; ++i)
  {
    ASSERT_GE(TMath::FastRandom(), 0);
  }
}

TEST(TMathTest, InitFillsTheTrigonometryTables)
{
  TMath::Init();

  EXPECT_EQ(TFastTrigonometry::kBits, 20);
  // Index 1024 is included, so both tables need 1025 entries.
  for (int i : { 0, 1, 256, 512, 777, 1024 })
  {
    // One table splits the circle into 1024 steps, the other splits one such step into 1024 again,
    // which gives 2^20 = 1048576 angles.
    const double MsAngle = i * 2.0 * std::numbers::pi / 1024.0;
    // Exact equality holds only if the table is computed in double and rounded to float last.
    EXPECT_EQ(TFastTrigonometry::sMsBitsTable[i].mSin, (float)std::sin(MsAngle)) << i;
    EXPECT_EQ(TFastTrigonometry::sMsBitsTable[i].mCos, (float)std::cos(MsAngle)) << i;

    const double LsAngle = i * 2.0 * std::numbers::pi / 1048576.0;
    EXPECT_EQ(TFastTrigonometry::sLsBitsTable[i].mSin, (float)std::sin(LsAngle)) << i;
    EXPECT_EQ(TFastTrigonometry::sLsBitsTable[i].mCos, (float)std::cos(LsAngle)) << i;
  }

  // the last entry closes the circle / one table step of the other
  EXPECT_NEAR(TFastTrigonometry::sMsBitsTable[1024].mSin, 0.0f, 1e-6f);
  // 1024 fine steps are 1024 / 1048576 = 1 / 1024 of the circle, the same angle as one coarse
  // step.
  EXPECT_EQ(TFastTrigonometry::sLsBitsTable[1024].mSin, TFastTrigonometry::sMsBitsTable[1].mSin);
}
