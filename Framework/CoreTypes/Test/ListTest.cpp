/*
 * Checks the growing list, the fixed-size arrays and the allocators beneath them. A list has a
 * size and a physical size, and many tests compare buffer addresses and physical sizes to pin down
 * when storage is kept, replaced or released. Slots past the size but within the physical size
 * hold reset elements, so some tests read them directly through a saved buffer pointer. Objects
 * that count their living instances show whether elements are released exactly once.
 */
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Test/CoreTypesTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{
  // Counted object that knows how many of its kind are alive.
  class TTracked : public TReferenceCountable
  {
  public:
    // Tests compare this with absolute numbers, so each one has to release all its objects before
    // it ends.
    static int sAlive;
    explicit TTracked(int Value = 0) : mValue(Value) { ++sAlive; }
    ~TTracked() override { --sAlive; }
    int mValue;
  };
  int TTracked::sAlive = 0;

  // Not counted, for owner pointers.
  struct TOwned
  {
    static int sAlive;
    TOwned() { ++sAlive; }
    ~TOwned() { --sAlive; }
  };
  int TOwned::sAlive = 0;

  struct TSmallRecord
  {
    int mA;
    int mB;
  };

  // Plain record of more than 100 bytes, like a jump buffer.
  struct TBigRecord
  {
    unsigned char mBytes[200];
  };

  // Returns each new physical size in the order it was reached, leaving out appends that fitted
  // into the existing buffer.
  template <class T>
  std::vector<int> gPhysicalSizesWhileAppending(int Count)
  {
    std::vector<int> Sizes;
    TList<T> List;
    for (int i = 0; i < Count; ++i)
    {
      const int Before = List.PhysicalSize();
      List.Append(T());
      if (List.PhysicalSize() != Before)
      {
        Sizes.push_back(List.PhysicalSize());
      }
    }
    return Sizes;
  }

  // Appends one text at a time, so the physical size follows the growth rule: three texts give 3,
  // but four give 5. The assignment tests rely on this.
  TList<TString> gStrings(std::initializer_list<const char*> Texts)
  {
    TList<TString> List;
    for (const char* pText : Texts)
    {
      List.Append(TString(pText));
    }
    return List;
  }
}

TEST(TListHelperTest, ExpandListSizeFollowsTheTable)
{
  // The rows fit these steps: 0 becomes 1, sizes below 10 gain 2, below 100 grow by half, below
  // 1000 by a quarter, below 10000 by 15 percent, and beyond that by 5 percent. Fractions are cut
  // off, so 99 gives 148 from 148.5.
  struct { int mSize; int mExpected; } const Cases[] = {
    { 0, 1 }, { 1, 3 }, { 9, 11 }, { 10, 15 }, { 99, 148 }, { 100, 125 },
    { 999, 1248 }, { 1000, 1150 }, { 9999, 11498 }, { 10000, 10500 },
    // The product is rounded to single precision before the truncation,
    // which costs one slot against the exact 10773.
    { 10260, 10772 },
  };
  for (const auto& Case : Cases)
  {
    EXPECT_EQ(Case.mExpected, TListHelper::SExpandListSize(sizeof(int), Case.mSize))
      << "size " << Case.mSize;
  }

  for (int Size : { 0, 1, 9, 10, 100, 1000, 10000 })
  {
    // Elements of 100 bytes or more get just one extra slot, whatever the size.
    EXPECT_EQ(Size + 1, TListHelper::SExpandListSize(100, Size));
    EXPECT_EQ(Size + 1, TListHelper::SExpandListSize(sizeof(TBigRecord), Size));
  }
  // One byte below that limit the table still applies.
  EXPECT_EQ(148, TListHelper::SExpandListSize(99, 99));
}

TEST(TListTest, AppendingIntsGrowsByTheRule)
{
  // Each number is the rule applied to the one before: 11 gives 16 from 16.5, and 121 gives 151
  // from 151.25.
  const std::vector<int> Expected = {
    1, 3, 5, 7, 9, 11, 16, 24, 36, 54, 81, 121, 151, 188, 235 };
  // The count of 235 fills the last buffer exactly, so no further growth is recorded.
  EXPECT_EQ(Expected, gPhysicalSizesWhileAppending<int>(235));

  // Small records and class types follow the same rule.
  EXPECT_EQ(Expected, gPhysicalSizesWhileAppending<TSmallRecord>(235));
  EXPECT_EQ(Expected, gPhysicalSizesWhileAppending<TString>(235));
}

TEST(TListTest, LargeElementsGrowOneSlotAtATime)
{
  TList<TBigRecord> List;
  for (int i = 0; i < 8; ++i)
  {
    List.Append(TBigRecord());
    EXPECT_EQ(i + 1, List.PhysicalSize());
  }
  List.Append(TBigRecord());
  EXPECT_EQ(9, List.PhysicalSize());
  List.Append(TBigRecord());
  EXPECT_EQ(10, List.PhysicalSize());
}

TEST(TListTest, WholeListAppendGrowsAsSingleAppendsWould)
{
  TList<int> Source;
  for (int i = 0; i < 20; ++i)
  {
    Source.Append(i);
  }
  TList<int> List;
  List.Append(7);
  List.Append(Source);
  ASSERT_EQ(21, List.Size());
  // 21 elements are needed, and the steps from 1 run 3, 5, 7, 9, 11, 16, 24. The first that
  // suffices is taken, not the exact need.
  EXPECT_EQ(24, List.PhysicalSize());
  EXPECT_EQ(7, List[0]);
  EXPECT_EQ(19, List[20]);

  List.Append(TList<int>());
  EXPECT_EQ(21, List.Size());

  // A list appended to itself doubles.
  TList<TString> Strings = gStrings({ "a", "b" });
  // Two strings sit in three slots and four are needed, so the buffer has to grow while its own
  // elements are the source of the copy.
  Strings.Append(Strings);
  EXPECT_EQ(gStrings({ "a", "b", "a", "b" }), Strings);
}

TEST(TListTest, InsertShiftsAndAcceptsOwnElements)
{
  TList<TString> List = gStrings({ "a", "c" });
  List.Insert("b", 1);
  // Index 3 equals the size at this point, so this insert adds at the end.
  List.Insert("x", 3);
  List.Prepend("0");
  EXPECT_EQ(gStrings({ "0", "a", "b", "c", "x" }), List);

  // An element of the list itself, also when the insert moves the buffer.
  TList<TString> Full = gStrings({ "first", "second", "third" });
  // The list must be full here, or the next append would not move the buffer.
  ASSERT_EQ(Full.Size(), Full.PhysicalSize());
  // The argument refers into the old buffer, so its value has to be taken before that buffer is
  // released.
  Full.Append(Full[0]);
  Full.Insert(Full[1], 0);
  EXPECT_EQ(gStrings({ "second", "first", "second", "third", "first" }), Full);

  TList<int> Ints;
  Ints += 1;
  Ints += 2;
  // No growth this time, as two values sit in three slots. The shift moves 1 into the slot the
  // argument refers to, so reading it too late would insert 1 instead of 2.
  Ints.Insert(Ints[1], 0);
  EXPECT_EQ(2, Ints[0]);
  EXPECT_EQ(1, Ints[1]);
  EXPECT_EQ(2, Ints[2]);
}

TEST(TListTest, DeleteResetsTheFreedSlotAndKeepsTheBuffer)
{
  {
    TList<TPtr<TTracked> > List;
    List.Append(new TTracked());
    ASSERT_EQ(1, TTracked::sAlive);
    // The slot stays allocated, but its pointer must be reset at once. Otherwise the object would
    // live on until the slot is reused.
    List.Delete(0);
    EXPECT_EQ(0, TTracked::sAlive);
    EXPECT_EQ(0, List.Size());
    EXPECT_EQ(1, List.PhysicalSize());
    EXPECT_TRUE(List.FirstRead() != nullptr);
  }

  TList<TString> Strings = gStrings({ "a", "b", "c" });
  const TString* pBuffer = Strings.FirstRead();
  Strings.Delete(1);
  EXPECT_EQ(gStrings({ "a", "c" }), Strings);
  EXPECT_EQ(pBuffer, Strings.FirstRead());
  // Index 2 is now past the size but still a constructed string in the same buffer, and it must
  // not keep the shifted "c".
  EXPECT_TRUE(pBuffer[2].IsEmpty());

  TList<TBigRecord> Records;
  TBigRecord Record;
  // Filled with a nonzero value, so that the zero bytes found later can only come from the reset.
  std::memset(&Record, 0xAB, sizeof(Record));
  Records.Append(Record);
  Records.Append(Record);
  Records.Delete(0);
  const TBigRecord& Freed = Records.FirstRead()[1];
  for (unsigned char Byte : Freed.mBytes)
  {
    ASSERT_EQ(0, Byte);
  }
}

TEST(TListTest, RangeAndEndDeletions)
{
  TList<int> List;
  for (int i = 0; i < 10; ++i)
  {
    List.Append(i);
  }
  // The end is exclusive: 2, 3 and 4 go, leaving 0, 1, 5, 6, 7, 8, 9.
  List.DeleteRange(2, 5);
  // Equal bounds describe an empty range and delete nothing.
  List.DeleteRange(3, 3);
  ASSERT_EQ(7, List.Size());
  EXPECT_EQ(1, List[1]);
  EXPECT_EQ(5, List[2]);
  EXPECT_EQ(6, List[3]);

  EXPECT_EQ(0, List.GetAndDeleteFirst());
  EXPECT_EQ(9, List.GetAndDeleteLast());
  List.DeleteFirst();
  List.DeleteLast();
  ASSERT_EQ(3, List.Size());
  EXPECT_EQ(5, List.First());
  EXPECT_EQ(7, List.Last());

  TList<TPtr<TTracked> > Ptrs;
  for (int i = 0; i < 4; ++i)
  {
    Ptrs.Append(new TTracked(i));
  }
  // Removes the objects 1 and 2, so the one with value 3 moves to index 1.
  Ptrs.DeleteRange(1, 3);
  EXPECT_EQ(2, TTracked::sAlive);
  EXPECT_EQ(3, Ptrs[1]->mValue);
  TPtr<TTracked> Last = Ptrs.GetAndDeleteLast();
  EXPECT_EQ(3, Last->mValue);
  // The freed slot must not keep a reference, so the returned pointer is the only holder.
  EXPECT_EQ(1, Last->RefCount());
  // Releases the elements but keeps the buffer, whose five slots come from the four appends.
  Ptrs.ClearEntries();
  Last = nullptr;
  EXPECT_EQ(0, TTracked::sAlive);
  EXPECT_EQ(0, Ptrs.Size());
  EXPECT_EQ(5, Ptrs.PhysicalSize());
}

TEST(TListTest, FindAndItsRelatives)
{
  TList<int> Empty;
  EXPECT_EQ(-1, Empty.Find(0));
  EXPECT_FALSE(Empty.Contains(0));
  EXPECT_EQ(-1, Empty.FindWithBinarySearch(0));

  TList<int> List;
  for (int Value : { 4, 7, 7, 2 })
  {
    List.Append(Value);
  }
  EXPECT_EQ(1, List.Find(7));
  EXPECT_EQ(-1, List.Find(5));
  EXPECT_TRUE(List.Contains(2));
  EXPECT_EQ(1, List.FindNonEqual(4));

  // Pointers compare by identity, strings by text.
  TPtr<TTracked> A = new TTracked(1), B = new TTracked(1);
  TList<TPtr<TTracked> > Ptrs;
  Ptrs.Append(A);
  Ptrs.Append(B);
  // Both objects hold the value 1, so a comparison by value would have returned 0.
  EXPECT_EQ(1, Ptrs.Find(B));
  TList<TString> Strings = gStrings({ "x", "y" });
  EXPECT_EQ(1, Strings.Find(TString("y")));

  // The list goes from 4, 7, 7, 2 to 4, 7, 2, and the next call leaves 7, 2.
  EXPECT_TRUE(List.FindAndDeleteLast(7));
  EXPECT_TRUE(List.FindAndDeleteFirst(4));
  EXPECT_FALSE(List.FindAndDeleteFirst(4));
  ASSERT_EQ(2, List.Size());
  EXPECT_EQ(7, List[0]);

  for (int Value : { 7, 1, 7 })
  {
    List.Append(Value);
  }
  // The argument refers to the first element to be deleted. Its value must be kept aside, or the
  // later sevens in 7, 2, 7, 1, 7 would be compared with an overwritten slot.
  EXPECT_EQ(3, List.FindAndDeleteAll(List[0]));
  ASSERT_EQ(2, List.Size());
  EXPECT_EQ(2, List[0]);
  EXPECT_EQ(1, List[1]);

  // The binary searches below need ascending order.
  List.Sort();
  EXPECT_EQ(0, List.FindWithBinarySearch(1));
  EXPECT_EQ(1, List.FindWithBinarySearch(2));
  EXPECT_EQ(-1, List.FindWithBinarySearch(3));
  // No element is 3 or more, so the result is the size, one past the last index.
  EXPECT_EQ(2, List.FindLowerBound(3));
}

TEST(TListTest, SortsAndReorders)
{
  struct TKeyed
  {
    int mKey;
    int mOrder;
  };
  TList<TKeyed> List;
  // Numbers the elements as they are appended, so that the order of equal keys can be checked
  // after the sort.
  int Order = 0;
  for (int Key : { 3, 1, 3, 2, 1 })
  {
    List.Append(TKeyed{ Key, Order++ });
  }
  List.StableSort([](const TKeyed& A, const TKeyed& B) { return A.mKey < B.mKey; });
  const int Expected[][2] = { { 1, 1 }, { 1, 4 }, { 2, 3 }, { 3, 0 }, { 3, 2 } };
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(Expected[i][0], List[i].mKey);
    EXPECT_EQ(Expected[i][1], List[i].mOrder);
  }

  TList<TString> Strings = gStrings({ "b", "c", "a" });
  Strings.Sort();
  EXPECT_EQ(gStrings({ "a", "b", "c" }), Strings);
  Strings.Reverse();
  EXPECT_EQ(gStrings({ "c", "b", "a" }), Strings);
  Strings.Swap(0, 2);
  EXPECT_EQ(gStrings({ "a", "b", "c" }), Strings);

  EXPECT_EQ(gStrings({ "b", "c" }), Strings.ItemsInRange(1, 3));
  EXPECT_TRUE(Strings.ItemsInRange(1, 1).IsEmpty());

  int Sum = 0;
  for (const TString& String : Strings)
  {
    Sum += String.Size();
  }
  EXPECT_EQ(3, Sum);
  EXPECT_EQ(2, Strings.IndexOf(Strings.End() - 1));
}

TEST(TListTest, CopyGetsExactlyTheSourceSize)
{
  TList<TString> Source;
  for (int i = 0; i < 3; ++i)
  {
    Source.Append("s");
  }
  // Raises the physical size well above the three elements, so that a copy taking over the spare
  // slots would be noticed.
  Source.PreallocateSpace(11);
  ASSERT_EQ(11, Source.PhysicalSize());

  TList<TString> Copy(Source);
  EXPECT_EQ(3, Copy.Size());
  EXPECT_EQ(3, Copy.PhysicalSize());
  EXPECT_EQ(Source, Copy);

  TList<int> EmptySource;
  TList<int> EmptyCopy(EmptySource);
  EXPECT_EQ(0, EmptyCopy.PhysicalSize());
  // Copying an empty list allocates nothing.
  EXPECT_EQ(nullptr, EmptyCopy.FirstRead());
}

TEST(TListTest, AssignmentFollowsTheStorageRules)
{
  // Same physical size, different size: the buffer stays and the slots
  // past the new size hold empty strings.
  TList<TString> Target = gStrings({ "1", "2", "3", "4", "5" });
  TList<TString> Source = gStrings({ "a", "b", "c", "d" });
  // Four appends gave five slots. Deleting one leaves size 3 and physical size 5, which matches
  // the five slots of Target.
  Source.DeleteLast();
  ASSERT_EQ(Target.PhysicalSize(), Source.PhysicalSize());
  const TString* pBuffer = Target.FirstRead();
  Target = Source;
  EXPECT_EQ(pBuffer, Target.FirstRead());
  EXPECT_EQ(gStrings({ "a", "b", "c" }), Target);
  EXPECT_TRUE(pBuffer[3].IsEmpty());
  EXPECT_TRUE(pBuffer[4].IsEmpty());

  // Same size: element assignment, storage untouched.
  TList<TString> Same = gStrings({ "x", "y", "z" });
  // Makes the physical sizes differ, 20 against 5, so equal sizes alone must be enough to keep the
  // storage.
  Same.PreallocateSpace(20);
  pBuffer = Same.FirstRead();
  Same = Source;
  EXPECT_EQ(pBuffer, Same.FirstRead());
  EXPECT_EQ(20, Same.PhysicalSize());
  EXPECT_EQ(Source, Same);

  // Other size and physical size: exactly the source's size.
  TList<TString> Other = gStrings({ "q" });
  Other = Source;
  // Neither size nor physical size matched, so the new buffer has room for the 3 elements and not
  // for the source's 5 slots.
  EXPECT_EQ(3, Other.PhysicalSize());
  EXPECT_EQ(Source, Other);
  Other = TList<TString>();
  EXPECT_EQ(0, Other.PhysicalSize());
  EXPECT_EQ(nullptr, Other.FirstRead());

  // Self-assignment changes nothing.
  TList<TString>& Self = Target;
  Target = Self;
  EXPECT_EQ(gStrings({ "a", "b", "c" }), Target);

  // Counted elements: copies add references, the assigned-over ones go.
  {
    TList<TPtr<TTracked> > A, B;
    A.Append(new TTracked());
    B.Append(new TTracked());
    B.Append(new TTracked());
    ASSERT_EQ(3, TTracked::sAlive);
    // Both objects of B are released and the one in A is shared, so one of three survives with two
    // references.
    B = A;
    EXPECT_EQ(1, TTracked::sAlive);
    EXPECT_EQ(2, A[0]->RefCount());
  }
  EXPECT_EQ(0, TTracked::sAlive);
}

TEST(TListTest, MovesTransferTheBuffer)
{
  TList<TString> Source = gStrings({ "a", "b" });
  const TString* pBuffer = Source.FirstRead();
  TList<TString> Moved(std::move(Source));
  EXPECT_EQ(pBuffer, Moved.FirstRead());
  // The source has given up its buffer, so only the new list will release it.
  EXPECT_EQ(0, Source.PhysicalSize());

  TList<TString> Target = gStrings({ "z" });
  Target = std::move(Moved);
  EXPECT_EQ(pBuffer, Target.FirstRead());
  EXPECT_EQ(gStrings({ "a", "b" }), Target);
}

TEST(TListTest, OwnerPointersDieOnceWhileTheListGrowsAndShrinks)
{
  {
    TList<TOwnerPtr<TOwned> > List;
    // Forty appends pass several growth steps, each of which hands the owners over to a new
    // buffer. An owner copied instead of handed over would delete its object early and lower the
    // count.
    for (int i = 0; i < 40; ++i)
    {
      List.Append(TOwnerPtr<TOwned>(new TOwned()));
    }
    EXPECT_EQ(40, TOwned::sAlive);
    List.Delete(3);
    List.Insert(TOwnerPtr<TOwned>(new TOwned()), 0);
    EXPECT_EQ(40, TOwned::sAlive);
  }
  EXPECT_EQ(0, TOwned::sAlive);
}

TEST(TListTest, EmptyReleasesEverything)
{
  TList<TPtr<TTracked> > List;
  List.Append(new TTracked());
  List.Append(new TTracked());
  // Unlike ClearEntries, this gives back the buffer as well. The list stays usable, as the second
  // part shows.
  List.Empty();
  EXPECT_EQ(0, TTracked::sAlive);
  EXPECT_EQ(0, List.Size());
  EXPECT_EQ(0, List.PhysicalSize());
  EXPECT_EQ(nullptr, List.FirstRead());

  TList<int> Ints;
  Ints.Append(1);
  Ints.Empty();
  Ints.Append(2);
  EXPECT_EQ(2, Ints[0]);
}

TEST(TListTest, FailedGrowthLeavesTheListAsItWas)
{
  TList<int> List;
  const int Count = 300000;
  // Reserves exactly Count slots, so the list is full after the loop and the next append has to
  // allocate.
  List.PreallocateSpace(Count);
  for (int i = 0; i < Count; ++i)
  {
    List.Append(i);
  }
  const int* pBuffer = List.FirstRead();

  // The next growth asks for more than the emergency reserve serves.
  TMemory::SetHeapRefusesForTests(true, TDefaultArrayAllocator<int>::SAllocatorName());
  EXPECT_THROW(List.Append(-1), TOutOfMemoryException);
  // The refusal has to end before other code allocates. EXPECT_THROW does not leave the test on
  // failure, so this line is reached either way.
  TMemory::SetHeapRefusesForTests(false);

  EXPECT_EQ(Count, List.Size());
  EXPECT_EQ(Count, List.PhysicalSize());
  EXPECT_EQ(pBuffer, List.FirstRead());
  EXPECT_EQ(Count - 1, List.Last());
}

TEST(TListTest, AllocatorsTagWithTheirTypeNames)
{
  // These are type names in the encoding used by GCC and Clang, where a number gives the length of
  // the name after it: 22 for TDefaultArrayAllocator and 7 for TString. Renaming a class therefore
  // changes its tag.
  EXPECT_STREQ("22TDefaultArrayAllocatorI7TStringE", TDefaultArrayAllocator<TString>::SAllocatorName());
  EXPECT_STREQ("22TDefaultArrayAllocatorIiE", TDefaultArrayAllocator<int>::SAllocatorName());
  // The alignment is a size_t: "m" (unsigned long) on 64-bit Linux, "j"
  // (unsigned int) in the 32-bit Windows build.
  const std::string Size = std::is_same<size_t, unsigned long>::value ? "m" : "j";
  EXPECT_EQ("17TAlignedAllocatorIfL" + Size + "16EE",
    std::string(TAlignedAllocator<float, 16>::SAllocatorName()));
  EXPECT_EQ("17TAlignedAllocatorIdL" + Size + "16EE",
    std::string(TAlignedAllocator<double, 16>::SAllocatorName()));
}

TEST(TStlAllocatorTest, RoutesSortedContainersThroughTMemory)
{
  // The set allocates tree nodes, not ints, so the allocator is rebound to the node type before it
  // is used.
  typedef std::set<int, std::less<int>, TStlAllocator<int> > TSet;
  TSet Set;
  for (int i : { 5, 1, 3 })
  {
    Set.insert(i);
  }
  EXPECT_EQ(1, *Set.begin());
  EXPECT_EQ(3u, Set.size());

  // The tag names the rebound node allocator, as the pointer type's name.
  EXPECT_STREQ("P13TStlAllocatorISt13_Rb_tree_nodeIiELb1EE",
    (TStlAllocator<std::_Rb_tree_node<int>, true>::SAllocatorName()));
}

TEST(TArrayTest, SetSizeGrowAndAssignment)
{
  TArray<int> Array(4);
  for (int i = 0; i < 4; ++i)
  {
    Array[i] = i + 10;
  }
  const int* pBuffer = Array.FirstRead();

  // Asking for the present size must keep both buffer and values.
  Array.SetSize(4);
  EXPECT_EQ(pBuffer, Array.FirstRead());
  EXPECT_EQ(13, Array[3]);

  // Grow works only upwards: a smaller request leaves the size at 4.
  Array.Grow(2);
  EXPECT_EQ(4, Array.Size());
  EXPECT_EQ(pBuffer, Array.FirstRead());

  Array.Grow(6);
  EXPECT_EQ(6, Array.Size());
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(i + 10, Array[i]);
  }

  TArray<int> Copy(Array);
  EXPECT_EQ(Array, Copy);

  TArray<int> Assigned(2);
  // The sizes differ, 2 against 6, so the target has to take on the source's size.
  Assigned = Array;
  EXPECT_EQ(Array, Assigned);
  Assigned = TArray<int>();
  EXPECT_EQ(nullptr, Assigned.FirstRead());

  Array.SetSize(0);
  EXPECT_EQ(0, Array.Size());
  EXPECT_EQ(nullptr, Array.FirstRead());

  TArray<int> None(0);
  EXPECT_EQ(nullptr, None.FirstRead());
}

TEST(TArrayTest, ClassElementsAreConstructedAndKept)
{
  TArray<TString> Array(2);
  EXPECT_TRUE(Array[1].IsEmpty());
  Array[0] = "zero";
  // Moves to a larger buffer, so the existing string must be carried over and the new slot
  // constructed empty.
  Array.Grow(3);
  EXPECT_EQ(TString("zero"), Array[0]);
  EXPECT_TRUE(Array[2].IsEmpty());
}

TEST(TArrayTest, AlignedAllocatorGivesVectorAlignment)
{
  // Includes sizes whose byte counts are no multiple of the alignment, such as 3 floats.
  for (int Size : { 1, 3, 64, 1000 })
  {
    TArray<float, TAlignedAllocator<float, 16> > Array(Size);
    EXPECT_EQ(0u, (uintptr_t)Array.FirstRead() % 32) << Size;
  }
}

TEST(TStaticArrayTest, HoldsNValues)
{
  // No Init call follows, so the null check shows that a fresh array starts with zeroed values.
  TStaticArray<void*, 256> Slots;
  EXPECT_EQ(256, Slots.Size());
  for (void* p : Slots)
  {
    ASSERT_EQ(nullptr, p);
  }
  TStaticArray<int, 3> Ints;
  // Sets all elements, so index 0 still holds 5 after index 1 is overwritten.
  Ints.Init(5);
  Ints[1] = 6;
  EXPECT_EQ(5, Ints[0]);
  EXPECT_EQ(6, Ints[1]);
}
