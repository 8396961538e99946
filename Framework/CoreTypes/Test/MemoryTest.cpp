/*
 * Exercises the process-wide memory functions, the emergency reserve behind them, block and vector
 * primitives, slot allocators and the low-memory warning. Reserve tests make the heap refuse
 * requests by tag, so that served blocks have to come from the reserve; their fixture collects
 * such blocks and returns them once the heap works again. A second fixture drives a small private
 * reserve to check placement and merging by address. The warning tests build on the first fixture,
 * add the thread and command services, and read a message only after the GUI thread's commands
 * have been processed. Heap refusal and reserve use are process-wide state, so whoever changes
 * them must restore them.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace
{
  // The last size the reserve serves in one request: this many bytes succeed, one byte more
  // throws. Three such blocks fit into an empty reserve.
  const size_t kLargestEmergencyRequest = 1048575;

  // Alignment must not be 0, since it is the divisor. It need not be a power of two.
  bool gIsAligned(const void* p, size_t Alignment)
  {
    return ((uintptr_t)p % Alignment) == 0;
  }

  // Freed heap memory is poisoned while it sits in the sanitizer's
  // quarantine: the only way to see that a block really went back.
  bool gHeapBlockWasFreed(const void* p)
  {
#if defined(__SANITIZE_ADDRESS__)
    return __asan_address_is_poisoned(p) != 0;
#else
    // Without the sanitizer the answer is false for live and freed blocks alike. An EXPECT_FALSE
    // on it then passes without proving anything, and an EXPECT_TRUE has to be guarded by
    // kCanSeeFrees.
    return false;
#endif
  }

#if defined(__SANITIZE_ADDRESS__)
  const bool kCanSeeFrees = true;
#else
  const bool kCanSeeFrees = false;
#endif

  // Passed both to the allocations and to SetHeapRefusesForTests, which has to see the same tag
  // for the refusal to hit them.
  const char* const kTestTag = "#Test";

  // The heap refuses the test's own requests (tagged "#Test") while a test
  // runs, so every one of them that succeeds comes from the emergency
  // reserve; everything else still uses the heap.
  class TEmergencyReserveTest : public ::testing::Test
  {
  protected:
    // Derived fixtures call this last in their own SetUp, so that their services are created
    // before the refusal starts.
    void SetUp() override
    {
      TMemory::ResetEmergencyReserveUseForTests();
      TMemory::SetHeapRefusesForTests(true, kTestTag);
    }

    void TearDown() override
    {
      // The heap is switched back on before the cleanup, and the reserve's use is reset only after
      // the blocks have gone back. Later tests expect the once-only warning again, so they need
      // that fresh start.
      TMemory::SetHeapRefusesForTests(false);
      for (void* p : mBlocks)
      {
        TMemory::Free(p);
      }
      TMemory::ResetEmergencyReserveUseForTests();
    }

    // The block stays listed in mBlocks and is freed in TearDown, so a test must not free it
    // directly. If Alloc throws, nothing is listed. The list has no lock: a second thread may call
    // this only while no other thread uses the fixture.
    void* Take(size_t Bytes)
    {
      void* p = TMemory::Alloc(kTestTag, Bytes);
      EXPECT_TRUE(TMemory::IsInEmergencyReserve(p));
      mBlocks.push_back(p);
      return p;
    }

    void Release(void* p)
    {
      TMemory::Free(p);
      mBlocks.erase(std::find(mBlocks.begin(), mBlocks.end(), p));
    }

    std::vector<void*> mBlocks;
  };
}

TEST(TMemoryTest, ZeroBytesGiveNull)
{
  // Also with the heap refusing: nothing is asked of heap or reserve.
  TMemory::SetHeapRefusesForTests(true);
  EXPECT_EQ(nullptr, TMemory::Alloc("#Test", 0));
  EXPECT_EQ(nullptr, TMemory::AllocSmallObject("#Test", 0));
  EXPECT_EQ(nullptr, TMemory::AlignedAlloc("#Test", 0, 16));
  TMemory::SetHeapRefusesForTests(false);

  // Nothing can be asserted here: the check is that each of the four functions returns when given
  // null.
  TMemory::Free(nullptr);
  TMemory::FreeSmallObject(nullptr);
  TMemory::AlignedFree(nullptr);
  TMemory::PageAlignedFree(nullptr);
}

TEST(TMemoryTest, HeapAllocations)
{
  void* p = TMemory::Alloc("#Test", 100);
  ASSERT_NE(nullptr, p);
  EXPECT_FALSE(TMemory::IsInEmergencyReserve(p));
  std::memset(p, 0x5A, 100);
  p = TMemory::Realloc(p, 100000);
  // Index 99 is the last byte of the old block, so it shows that the move to the larger size
  // carried all 100 bytes.
  EXPECT_EQ(0x5A, ((unsigned char*)p)[99]);
  TMemory::Free(p);

  for (size_t Alignment : { 8, 16, 32, 64, 4096 })
  {
    void* pAligned = TMemory::AlignedAlloc("#Test", 24, Alignment);
    EXPECT_TRUE(gIsAligned(pAligned, Alignment)) << Alignment;
    TMemory::AlignedFree(pAligned);
  }

  EXPECT_EQ(nullptr, TMemory::Realloc(nullptr, 0));
  const size_t PageSize = TMemory::PageSize();
  EXPECT_GE(PageSize, 4096u);
  // Only a power of two shares no bit with its predecessor: 4096 is 0x1000, 4095 is 0xFFF, and the
  // AND gives 0.
  EXPECT_EQ(0u, PageSize & (PageSize - 1));
}

TEST(TMemoryTest, FailedHeapReallocLeavesTheBlock)
{
  unsigned char* p = (unsigned char*)TMemory::Alloc("#Test", 16);
  p[0] = 42;
  TMemory::SetHeapRefusesForTests(true);
  // A block that lives on the heap is not moved into the reserve: growing it to 64 bytes throws,
  // although a fresh request of that size would be served there.
  EXPECT_THROW(TMemory::Realloc(p, 64), TOutOfMemoryException);
  TMemory::SetHeapRefusesForTests(false);
  EXPECT_EQ(42, p[0]);
  TMemory::Free(p);
  TMemory::ResetEmergencyReserveUseForTests();
}

TEST(TMemoryTest, BlockPrimitives)
{
  unsigned char Bytes[64];
  // The fill value differs from every value written below, so a stray write shows up.
  std::memset(Bytes, 0x77, sizeof(Bytes));

  // Zero counts touch nothing.
  TMemory::Copy(Bytes, "xyz", 0);
  TMemory::Zero(Bytes, 0);
  TMemory::SetByte(Bytes, 0, 0);
  TMemory::SetByte(Bytes, 9, 0);
  TMemory::SetWord(Bytes, 0, 0);
  TMemory::CopyWord(Bytes, "xyz", 0);
  TMemory::Move(Bytes, Bytes + 1, 0);
  for (unsigned char Byte : Bytes)
  {
    ASSERT_EQ(0x77, Byte);
  }

  // Clears the bytes 1 to 10. The bytes 0 and 11 are the guards on either side and must keep 0x77.
  TMemory::SetByte(Bytes + 1, 0, 10);
  EXPECT_EQ(0x77, Bytes[0]);
  EXPECT_EQ(0, Bytes[1]);
  EXPECT_EQ(0, Bytes[10]);
  EXPECT_EQ(0x77, Bytes[11]);

  TMemory::SetByte(Bytes, 0xC3, 5);
  EXPECT_EQ(0xC3, Bytes[4]);
  // Still 0 from the previous call, as the five bytes written end at index 4.
  EXPECT_EQ(0, Bytes[5]);

  int16_t Words[8];
  TMemory::SetByte(Words, 0xFF, sizeof(Words));
  // SetByte counts bytes, SetWord and CopyWord count 16-bit words. Seven words are 14 bytes, so
  // the last word keeps 0xFFFF, which reads as -1.
  TMemory::SetWord(Words, 0, 7);
  EXPECT_EQ(0, Words[0]);
  EXPECT_EQ(0, Words[6]);
  EXPECT_EQ(-1, Words[7]);
  TMemory::SetWord(Words, -1234, 3);
  EXPECT_EQ(-1234, Words[2]);
  EXPECT_EQ(0, Words[3]);

  int16_t Copied[8] = { };
  // Takes three words of -1234 and the 0 behind them.
  TMemory::CopyWord(Copied, Words, 4);
  EXPECT_EQ(-1234, Copied[0]);
  EXPECT_EQ(0, Copied[3]);

  char Text[] = "abcdef";
  // Source and target overlap in both directions below. Here a plain forward byte copy would
  // overwrite its own source and give "aaaaaf"; the next call moves towards the front.
  TMemory::Move(Text + 1, Text, 4);
  EXPECT_STREQ("aabcdf", Text);
  TMemory::Move(Text, Text + 2, 4);
  EXPECT_STREQ("bcdfdf", Text);

  TMemory::Copy(Text, "xy", 2);
  // Writes the terminator: Copy brought only the two letters, and "dfdf" would still follow them.
  TMemory::Zero(Text + 2, 1);
  EXPECT_STREQ("xy", Text);
}

TEST(TIppLayerTest, VectorPrimitives)
{
  float A[5] = { 1, 2, 3, 4, 5 };
  float B[5] = { 10, 20, 30, 40, 50 };
  float Sum[5];
  EXPECT_EQ(ippStsNoErr, ippsAdd_32f(A, B, Sum, 5));
  EXPECT_EQ(55.0f, Sum[4]);
  // The _I variants work in place: the last array is both operand and result, so B becomes 11, 22,
  // 33, 44, 55, and halving it gives 27.5 at the end.
  EXPECT_EQ(ippStsNoErr, ippsAdd_32f_I(A, B, 5));
  EXPECT_EQ(11.0f, B[0]);
  EXPECT_EQ(ippStsNoErr, ippsMulC_32f_I(0.5f, B, 5));
  EXPECT_EQ(27.5f, B[4]);
  EXPECT_EQ(ippStsNoErr, ippsMulC_32f(A, -2.0f, Sum, 5));
  EXPECT_EQ(-6.0f, Sum[2]);
  EXPECT_EQ(ippStsNoErr, ippsCopy_32f(A, Sum, 5));
  EXPECT_EQ(4.0f, Sum[3]);
  EXPECT_EQ(ippStsNoErr, ippsSet_32f(7.0f, Sum, 3));
  EXPECT_EQ(ippStsNoErr, ippsZero_32f(Sum + 3, 2));
  EXPECT_EQ(7.0f, Sum[2]);
  EXPECT_EQ(0.0f, Sum[4]);
  // The ranges overlap by three elements. A becomes 1, 1, 2, 3, 4; a forward element copy would
  // have spread the 1 over the whole array.
  EXPECT_EQ(ippStsNoErr, ippsMove_32f(A, A + 1, 4));
  EXPECT_EQ(1.0f, A[1]);
  EXPECT_EQ(4.0f, A[4]);

  double D[3] = { 1, 2, 3 };
  double E[3];
  EXPECT_EQ(ippStsNoErr, ippsMulC_64f(D, 3.0, E, 3));
  EXPECT_EQ(ippStsNoErr, ippsAdd_64f_I(D, E, 3));
  EXPECT_EQ(12.0, E[2]);
  // The target may be one of the sources. E goes from 3, 6, 9 to 4, 8, 12 above, to 5, 10, 15
  // here, and is then doubled.
  EXPECT_EQ(ippStsNoErr, ippsAdd_64f(D, E, E, 3));
  EXPECT_EQ(15.0, E[2]);
  EXPECT_EQ(ippStsNoErr, ippsMulC_64f_I(2.0, E, 3));
  EXPECT_EQ(30.0, E[2]);
  EXPECT_EQ(ippStsNoErr, ippsZero_64f(E, 3));
  EXPECT_EQ(ippStsNoErr, ippsSet_64f(2.5, E, 2));
  EXPECT_EQ(2.5, E[1]);
  EXPECT_EQ(0.0, E[2]);

  int32_t I[4];
  EXPECT_EQ(ippStsNoErr, ippsSet_32s(-9, I, 4));
  EXPECT_EQ(ippStsNoErr, ippsZero_32s(I, 1));
  int32_t J[4];
  EXPECT_EQ(ippStsNoErr, ippsCopy_32s(I, J, 4));
  EXPECT_EQ(0, J[0]);
  EXPECT_EQ(-9, J[3]);

  // Bad arguments change nothing.
  EXPECT_EQ(ippStsNullPtrErr, ippsZero_32f(nullptr, 4));
  EXPECT_EQ(ippStsNullPtrErr, ippsAdd_32f(A, nullptr, Sum, 4));
  EXPECT_EQ(ippStsSizeErr, ippsZero_32f(Sum, 0));
  EXPECT_EQ(ippStsSizeErr, ippsSet_8u(1, (Ipp8u*)Sum, -1));
  // Sum still holds the 7 set earlier, so the rejected calls wrote nothing to its start.
  EXPECT_EQ(7.0f, Sum[0]);
  EXPECT_EQ(ippStsNoErr, ippInit());
}

TEST(TIppLayerTest, FourChannelImagePrimitives)
{
  // 3 x 2 pixels of 4 bytes in rows of 16 bytes; the row padding is never
  // touched
  Ipp8u Image[2 * 16];
  for (int i = 0; i < 32; ++i)
  {
    // Every byte holds its own offset, so untouched padding is recognised by value: a row uses 12
    // of its 16 bytes, and the bytes 12 and 28 must still read 12 and 28.
    Image[i] = (Ipp8u)i;
  }
  const IppiSize Size = { 3, 2 };

  const Ipp8u Value[4] = { 1, 2, 3, 255 };
  EXPECT_EQ(ippStsNoErr, ippiSet_8u_C4R(Value, Image, 16, Size));
  EXPECT_EQ(1, Image[0]);
  EXPECT_EQ(255, Image[11]);
  EXPECT_EQ(12, Image[12]);
  EXPECT_EQ(3, Image[16 + 2]);
  EXPECT_EQ(28, Image[28]);

  // c * a / 255, rounded: 255 keeps, 0 clears
  Ipp8u Pixels[8] = { 0, 1, 128, 255, 100, 200, 50, 2 };
  const IppiSize One = { 2, 1 };
  EXPECT_EQ(ippStsNoErr, ippiAlphaPremulC_8u_C4IR(255, Pixels, 8, One));
  EXPECT_EQ(128, Pixels[2]);
  // All four channels are scaled, the fourth included. Rounding matters for small values: 1 * 128
  // / 255 is 0.502 and gives 1, where truncation would give 0; 128 gives 64.25 and so 64.
  EXPECT_EQ(ippStsNoErr, ippiAlphaPremulC_8u_C4IR(128, Pixels, 8, One));
  const Ipp8u Halved[8] = { 0, 1, 64, 128, 50, 100, 25, 1 };
  EXPECT_EQ(0, std::memcmp(Pixels, Halved, 8));
  EXPECT_EQ(ippStsNoErr, ippiAlphaPremulC_8u_C4IR(0, Pixels, 8, One));
  EXPECT_EQ(0, Pixels[3]);

  // with saturation, then shifted
  Ipp8u Sums[4] = { 10, 200, 255, 0 };
  const Ipp8u Add[4] = { 5, 100, 1, 255 };
  const IppiSize Pixel = { 1, 1 };
  EXPECT_EQ(ippStsNoErr, ippiAddC_8u_C4IRSfs(Add, Sums, 4, Pixel, 0));
  // 200 + 100 is clamped to 255 instead of wrapping round to 44.
  const Ipp8u Saturated[4] = { 15, 255, 255, 255 };
  EXPECT_EQ(0, std::memcmp(Sums, Saturated, 4));
  // The last argument is the number of bits to shift right. The shift acts on the full sum before
  // clamping: 255 + 255 = 510 becomes 255, while clamping first would leave about half of that.
  // The first channel gives (15 + 5) / 2 = 10.
  EXPECT_EQ(ippStsNoErr, ippiAddC_8u_C4IRSfs(Add, Sums, 4, Pixel, 1));
  EXPECT_EQ(10, Sums[0]);
  EXPECT_EQ(255, Sums[3]);

  // copies between strides
  Ipp8u Copy[2 * 12] = {};
  // The target rows are packed: a stride of 12 is exactly three pixels, so the second row starts
  // at Copy + 12 and no padding is copied.
  EXPECT_EQ(ippStsNoErr, ippiCopy_8u_C4R(Image, 16, Copy, 12, Size));
  EXPECT_EQ(0, std::memcmp(Copy, Image, 12));
  EXPECT_EQ(0, std::memcmp(Copy + 12, Image + 16, 12));

  // bad arguments change nothing
  EXPECT_EQ(ippStsNullPtrErr, ippiSet_8u_C4R(nullptr, Image, 16, Size));
  EXPECT_EQ(ippStsNullPtrErr, ippiCopy_8u_C4R(Image, 16, nullptr, 16, Size));
  EXPECT_EQ(ippStsSizeErr, ippiSet_8u_C4R(Value, Image, 16, IppiSize { 0, 2 }));
  // A step of 8 bytes is shorter than the 12 bytes of a row.
  EXPECT_EQ(ippStsStepErr, ippiSet_8u_C4R(Value, Image, 8, Size));
  EXPECT_EQ(ippStsSizeErr, ippiAddC_8u_C4IRSfs(Add, Sums, 4, Pixel, 9));
  EXPECT_EQ(10, Sums[0]);
}

// -----------------------------------------------------------------------------

TEST_F(TEmergencyReserveTest, ServesUpToTheLimitAndRaisesAbove)
{
  void* p = Take(kLargestEmergencyRequest);
  std::memset(p, 0xAB, kLargestEmergencyRequest);
  EXPECT_TRUE(gIsAligned(p, 16));

  // An empty reserve holds three of the largest blocks and one is taken, so it is the size of the
  // request that is refused here, not a lack of room. All three entry points share the limit.
  EXPECT_THROW(TMemory::Alloc(kTestTag, kLargestEmergencyRequest + 1), TOutOfMemoryException);
  EXPECT_THROW(TMemory::AllocSmallObject(kTestTag, kLargestEmergencyRequest + 1), TOutOfMemoryException);
  EXPECT_THROW(TMemory::AlignedAlloc(kTestTag, kLargestEmergencyRequest + 1, 16), TOutOfMemoryException);
}

TEST_F(TEmergencyReserveTest, AlignedAllocationsFromTheReserve)
{
  for (size_t Alignment : { 16, 64, 256 })
  {
    void* p = TMemory::AlignedAlloc(kTestTag, 1000, Alignment);
    EXPECT_TRUE(TMemory::IsInEmergencyReserve(p));
    EXPECT_TRUE(gIsAligned(p, Alignment)) << Alignment;
    std::memset(p, 0x11, 1000);
    TMemory::AlignedFree(p);
  }

  // AlignedFree gives the whole block back: after every block of a full
  // reserve was freed, just as many fit again.
  std::vector<void*> Blocks;
  // The second round is the real check: if AlignedFree returned less than was taken, fewer than
  // three blocks would fit again.
  for (int Round = 0; Round < 2; ++Round)
  {
    size_t Count = 0;
    try
    {
      // Left only by the exception. The vector can still grow when the reserve is full, because
      // its memory does not carry the refused tag.
      for (;;)
      {
        Blocks.push_back(TMemory::AlignedAlloc(kTestTag, kLargestEmergencyRequest, 64));
        EXPECT_TRUE(gIsAligned(Blocks.back(), 64));
        ++Count;
      }
    }
    catch (const TOutOfMemoryException&)
    {
    }
    EXPECT_EQ(3u, Count);
    for (void* p : Blocks)
    {
      TMemory::AlignedFree(p);
    }
    // Without this the second round would free the first round's pointers again.
    Blocks.clear();
  }
}

TEST_F(TEmergencyReserveTest, ReallocStaysInTheReserve)
{
  // Not taken through Take: each Realloc replaces the pointer, and the final one to 0 bytes frees
  // the block, so TearDown must not know it.
  unsigned char* p = (unsigned char*)TMemory::Alloc(kTestTag, 40);
  ASSERT_TRUE(TMemory::IsInEmergencyReserve(p));
  for (int i = 0; i < 40; ++i)
  {
    p[i] = (unsigned char)i;
  }

  unsigned char* Grown = (unsigned char*)TMemory::Realloc(p, 5000);
  EXPECT_TRUE(TMemory::IsInEmergencyReserve(Grown));
  for (int i = 0; i < 40; ++i)
  {
    ASSERT_EQ(i, Grown[i]);
  }
  unsigned char* Shrunk = (unsigned char*)TMemory::Realloc(Grown, 10);
  EXPECT_TRUE(TMemory::IsInEmergencyReserve(Shrunk));
  EXPECT_EQ(9, Shrunk[9]);
  EXPECT_EQ(nullptr, TMemory::Realloc(Shrunk, 0));

  // A failed reserve realloc leaves the block as it was.
  unsigned char* Big = (unsigned char*)Take(kLargestEmergencyRequest);
  Big[0] = 7;
  // 4000000 bytes are above the limit for one request. Big remains valid and listed, and TearDown
  // frees it.
  EXPECT_THROW(TMemory::Realloc(Big, 4000000), TOutOfMemoryException);
  EXPECT_EQ(7, Big[0]);
}

// -----------------------------------------------------------------------------

namespace
{
  // A small reserve of the test's own, to look at the chain's decisions
  // without the process's reserve.
  class TEmergencyAllocatorTest : public ::testing::Test
  {
  protected:
    typedef TEmergencyAllocator<65536> TReserve;

    // Header and block of a request of 16380 bytes take 16 KiB: three fit
    // into the chain (64 KiB less 16 bytes), a fourth does not.
    static const size_t kQuarter = 16380;

    // gtest builds a new fixture for each test, so each starts with an unused chain.
    std::unique_ptr<TReserve> mpReserve = std::make_unique<TReserve>();
  };
}

TEST_F(TEmergencyAllocatorTest, EveryBlockIs16ByteAligned)
{
  std::vector<unsigned char*> Blocks;
  for (size_t Bytes = 1; Bytes <= 70; ++Bytes)
  {
    unsigned char* p = (unsigned char*)mpReserve->Alloc(Bytes);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(gIsAligned(p, 16)) << Bytes;
    EXPECT_GE(mpReserve->BlockSize(p), Bytes);
    // Block i is i + 1 bytes long and filled with the value i + 1, which is what the overlap check
    // below compares.
    std::memset(p, (int)Bytes, Bytes);
    Blocks.push_back(p);
  }
  // No block overlaps another.
  for (size_t i = 0; i < Blocks.size(); ++i)
  {
    for (size_t j = 0; j <= i; ++j)
    {
      ASSERT_EQ((unsigned char)(i + 1), Blocks[i][j]);
    }
  }

  // Also after blocks of odd sizes were freed and the space split again.
  for (size_t i = 0; i < Blocks.size(); i += 2)
  {
    mpReserve->Free(Blocks[i]);
  }
  for (size_t Bytes : { 3, 17, 29, 100, 1000 })
  {
    EXPECT_TRUE(gIsAligned(mpReserve->Alloc(Bytes), 16)) << Bytes;
  }

  // This allocator reports failure by null, where TMemory throws. A request as large as the whole
  // reserve cannot fit, since the chain needs some of the space itself.
  EXPECT_EQ(nullptr, mpReserve->Alloc(0));
  EXPECT_EQ(nullptr, mpReserve->Alloc(65536));
}

TEST_F(TEmergencyAllocatorTest, FirstFitAndExhaustion)
{
  void* First = mpReserve->Alloc(kQuarter);
  void* Second = mpReserve->Alloc(kQuarter);
  void* Third = mpReserve->Alloc(kQuarter);
  ASSERT_TRUE(First && Second && Third);
  EXPECT_TRUE(mpReserve->Contains(Third));
  EXPECT_EQ(nullptr, mpReserve->Alloc(kQuarter));

  // The first free block that holds the request wins.
  mpReserve->Free(Third);
  EXPECT_EQ(Third, mpReserve->Alloc(100));
  // 100 bytes and the 4-byte header make 104, rounded up to the next multiple of 16: 112.
  EXPECT_EQ((unsigned char*)Third + 112, mpReserve->Alloc(100));
}

TEST_F(TEmergencyAllocatorTest, FreedBlocksMergeWithTheFreeBlocksThatFollow)
{
  void* A = mpReserve->Alloc(kQuarter);
  void* B = mpReserve->Alloc(kQuarter);
  // Stays in use to separate B from the free rest of the chain, so that the space found below can
  // only be A and B.
  mpReserve->Alloc(kQuarter);
  // A is freed while B is still in use, so the two can be joined only later, from A forwards.
  mpReserve->Free(A);
  mpReserve->Free(B);
  // Only A and B together hold the request (plus the header the chain
  // asks for).
  EXPECT_EQ(A, mpReserve->Alloc(2 * kQuarter - 16));
}

TEST_F(TEmergencyAllocatorTest, FreedBlockOfExactlyTheRequestFollowedByAUsedBlockIsPassedOver)
{
  void* A = mpReserve->Alloc(44);
  void* B = mpReserve->Alloc(44);
  // 44 bytes plus the 4-byte header are exactly 48, with no rounding that would leave spare room
  // in A.
  ASSERT_EQ((unsigned char*)A + 48, B);
  mpReserve->Free(A);
  // A block must hold the request plus a header.
  EXPECT_EQ((unsigned char*)B + 48, mpReserve->Alloc(44));
  // A smaller request fits into it.
  EXPECT_EQ(A, mpReserve->Alloc(20));

  // The same with the largest blocks: a full reserve with one freed block
  // takes the same request again only once its neighbour is free too.
  TReserve& Reserve = *std::make_unique<TReserve>().release();
  // Takes over the reserve released above and deletes it at the end of the test; Reserve is only a
  // shorter way to reach it.
  std::unique_ptr<TReserve> Owner(&Reserve);
  void* First = Reserve.Alloc(kQuarter);
  void* Second = Reserve.Alloc(kQuarter);
  Reserve.Alloc(kQuarter);
  Reserve.Free(Second);
  // Second lies between two used blocks and is exactly as large as the request, and the rest of
  // the chain is too small as well. Once First is free the two join to 32 KiB, and the request
  // goes to the start of First.
  EXPECT_EQ(nullptr, Reserve.Alloc(kQuarter));
  Reserve.Free(First);
  EXPECT_EQ(First, Reserve.Alloc(kQuarter));
}

// -----------------------------------------------------------------------------

TEST(TMemoryTest, FreeOutsideTheLoadedLibraryKeepsTheBlock)
{
  if (!kCanSeeFrees)
  {
    GTEST_SKIP() << "needs the address sanitizer to see frees";
  }

  void* p = TMemory::Alloc(kTestTag, 64);
  gExit();
  // Stored, not asserted on the spot: a failing ASSERT returns from the test, and without gInit
  // the later tests would run with the library shut down.
  const bool InMain = TSystem::InMain();
  // Both calls have to leave the block alone in this state, which is why one block can be passed
  // to two free functions and freed once more below.
  TMemory::Free(p);
  TMemory::AlignedFree(p);
  gInit();
  ASSERT_FALSE(InMain);
  ASSERT_TRUE(TSystem::InMain());
  EXPECT_FALSE(gHeapBlockWasFreed(p));

  TMemory::Free(p);
  EXPECT_TRUE(gHeapBlockWasFreed(p));
}

TEST(TBlockAllocatorTest, BlocksComeAndGoWithTheirObjects)
{
  TBlockAllocator Allocator(kTestTag, 5, 4);
  // The object size of 5 is rounded up to 8; the second number is the count of objects per block.
  EXPECT_EQ(8u, Allocator.ObjectSize());

  unsigned char* Objects[5];
  for (int i = 0; i < 4; ++i)
  {
    Objects[i] = (unsigned char*)Allocator.Alloc();
    // Fills the whole object. Writing past it would damage the back pointer of the next slot,
    // which Free needs to find the block.
    std::memset(Objects[i], 0xEE, 8);
  }
  // One block: a back pointer and the object per slot.
  for (int i = 1; i < 4; ++i)
  {
    EXPECT_EQ(Objects[0] + 16 * i, Objects[i]);
  }

  // The fifth opens a new block.
  Objects[4] = (unsigned char*)Allocator.Alloc();
  EXPECT_TRUE(Objects[4] < Objects[0] || Objects[4] >= Objects[3] + 8);

  // Freeing all objects of the current block reuses its first slot.
  Allocator.Free(Objects[4]);
  EXPECT_EQ(Objects[4], Allocator.Alloc());
  std::memset(Objects[4], 0xEE, 8);

  // Freed objects of the older block keep it while one is left; the last
  // one gives the block back.
  for (int i = 0; i < 3; ++i)
  {
    Allocator.Free(Objects[i]);
  }
  // One object of the older block is still alive, so the block has to be there. Without the
  // sanitizer this check passes regardless.
  EXPECT_FALSE(gHeapBlockWasFreed(Objects[3]));
  Allocator.Free(Objects[3]);
  if (kCanSeeFrees)
  {
    EXPECT_TRUE(gHeapBlockWasFreed(Objects[0] - 32));
  }

  // The current block keeps working and grows again.
  unsigned char* More[4];
  // Objects[4] occupies one of the current block's four slots. Three of these requests fill it and
  // the fourth needs another block.
  for (unsigned char*& p : More)
  {
    p = (unsigned char*)Allocator.Alloc();
    std::memset(p, 0x33, 8);
  }
  EXPECT_EQ(0xEE, Objects[4][0]);
  Allocator.Free(Objects[4]);
  for (unsigned char* p : More)
  {
    Allocator.Free(p);
  }
}

TEST(TBlockObjectAllocatorTest, ObjectsLiveInTheSlots)
{
  struct TValue
  {
    double mX;
    void* mpY;
  };
  // Ten objects at three to a block spread over four blocks, so the values are checked across
  // block borders.
  TBlockObjectAllocator<TValue> Allocator("#Test", 3);
  EXPECT_EQ(sizeof(TValue), Allocator.ObjectSize());
  std::vector<TValue*> Values;
  for (int i = 0; i < 10; ++i)
  {
    // Alloc returns raw memory and the object is built in place. TValue has a trivial destructor,
    // so its slot can be given back without a destructor call.
    TValue* p = new (Allocator.Alloc()) TValue{ (double)i, nullptr };
    EXPECT_TRUE(gIsAligned(p, alignof(TValue)));
    Values.push_back(p);
  }
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_EQ((double)i, Values[i]->mX);
  }
  for (TValue* p : Values)
  {
    Allocator.Free(p);
  }
}

TEST(TLocalAllocatorTest, BlockSizeIsFourPagesLessTheHeader)
{
  TLocalAllocator* pAllocator = new TLocalAllocator();
  // With pages of 4096 bytes this is 16384 - 24 = 16360.
  EXPECT_EQ(4 * TMemory::PageSize() - 24, pAllocator->BlockSize());
  delete pAllocator;
}

// -----------------------------------------------------------------------------

namespace
{
  // The reserve with a GUI thread to warn: thread manager, communicator,
  // command pools and system globals of the test's own; the test thread is
  // the GUI thread, and messages are caught instead of shown.
  class TLowMemoryWarningTest : public TEmergencyReserveTest
  {
  protected:
    void SetUp() override
    {
      // The fixture creates and destroys the thread manager itself, so none may exist beforehand.
      ASSERT_EQ(nullptr, TThreadManager::SThreadManager());
      TCpu::Init();
      TThreadManager::SCreate();
      TSingleton<TThreadCommunicator>::SCreate();
      TSingleton<TSystemGlobals>::SCreate();
      TCommand::SInit();
      TSystemGlobals::SSystemGlobals()->mShowMessageFunc = SCatchMessage;
      // The list is static and outlives the fixture, so messages of an earlier test have to go.
      sMessages.clear();
      TEmergencyReserveTest::SetUp();
    }

    void TearDown() override
    {
      // The base class brings the heap back first. Commands still queued are then run while the
      // command pools exist, and the services go in the reverse order of their creation.
      TEmergencyReserveTest::TearDown();
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      TCommand::SExit();
      TSingleton<TSystemGlobals>::SDestroy();
      TSingleton<TThreadCommunicator>::SDestroy();
      TThreadManager::SDestroy();
    }

    // Installed as a plain function pointer, so it has no fixture to write to and collects in the
    // static list; pContext is not used.
    static void SCatchMessage(void* pContext, const TString& Message, TSystem::TMessageType Type)
    {
      sMessages.push_back(std::make_pair(
        std::string(Message.CString(TString::kUtf8)), Type));
    }

    // Runs the GUI thread's commands with the heap back and returns the
    // messages they showed.
    std::vector<std::pair<std::string, TSystem::TMessageType> > ProcessGuiCommands()
    {
      // The heap refuses again on return, so a test can go on taking reserve blocks. Clearing the
      // list first means the result holds just the messages of this call.
      TMemory::SetHeapRefusesForTests(false);
      sMessages.clear();
      TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
      TMemory::SetHeapRefusesForTests(true, kTestTag);
      return sMessages;
    }

    static std::vector<std::pair<std::string, TSystem::TMessageType> > sMessages;
  };

  std::vector<std::pair<std::string, TSystem::TMessageType> > TLowMemoryWarningTest::sMessages;
}

TEST_F(TLowMemoryWarningTest, FirstServedRequestWarnsOnce)
{
  // Nothing has been taken from the reserve yet, so setting up the services alone must not warn.
  EXPECT_TRUE(ProcessGuiCommands().empty());

  Take(100);
  Take(kLargestEmergencyRequest);
  const auto Messages = ProcessGuiCommands();
  ASSERT_EQ(1u, Messages.size());
  EXPECT_EQ(TSystem::kWarning, Messages[0].second);
  const std::string& Text = Messages[0].first;
  EXPECT_EQ("Memory is getting low! Please free up some memory, save the current document "
    "under a new name and !restart! Morvex2.\n\nThis message is only shown once...", Text);

  // Once the warning was shown, neither another served request nor a refused one may post it
  // again.
  Take(100);
  EXPECT_THROW(TMemory::Alloc(kTestTag, kLargestEmergencyRequest + 1), TOutOfMemoryException);
  EXPECT_TRUE(ProcessGuiCommands().empty());
}

TEST_F(TLowMemoryWarningTest, RequestFromAnotherThreadWarnsOnTheGuiThread)
{
  std::thread Audio([this]()
  {
    TThreadManager::TRegisterThread Unknown(TThreadManager::kUnknownThread);
    TThreadManager::TRegisterThread Role(TThreadManager::kAudio);
    // Take touches the fixture's unlocked list from this thread. That works because the test
    // thread does nothing but wait in join, which also ensures the warning is posted before the
    // commands are processed.
    Take(16);
  });
  Audio.join();
  EXPECT_EQ(1u, ProcessGuiCommands().size());
}

TEST_F(TLowMemoryWarningTest, WithoutCommunicatorNoWarningIsPostedEvenLater)
{
  TSingleton<TThreadCommunicator>::SDestroy();
  // This first served request uses up the one warning although there is nowhere to post it, so the
  // next one stays silent even with a communicator.
  Take(32);
  // TearDown also needs the communicator, as it processes the remaining commands through it.
  TSingleton<TThreadCommunicator>::SCreate();
  Take(32);
  EXPECT_TRUE(ProcessGuiCommands().empty());
}
