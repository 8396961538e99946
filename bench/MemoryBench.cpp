/*
 * Measures the cost of the core memory types: TMemory beside plain malloc, the block allocator,
 * growing lists of integers, and copying a counted pointer. Setup that shouldn't count stays
 * outside the timed loops, while the lists are built and destroyed inside them.
 */
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
  // Empty, so that the pointer benchmark has a counted object with no work of its own.
  class TBenchObject : public TReferenceCountable
  {
  };
}

// The fast path of every allocation must stay one heap call.
static void BM_TMemoryAllocFree(benchmark::State& State)
{
  const size_t Bytes = (size_t)State.range(0);
  for (auto _ : State)
  {
    void* p = TMemory::Alloc("#Bench", Bytes);
    // Without this the compiler could remove the allocation together with its matching free.
    benchmark::DoNotOptimize(p);
    TMemory::Free(p);
  }
}
BENCHMARK(BM_TMemoryAllocFree)->Arg(16)->Arg(256)->Arg(65536);

static void BM_MallocFree(benchmark::State& State)
{
  const size_t Bytes = (size_t)State.range(0);
  for (auto _ : State)
  {
    void* p = std::malloc(Bytes);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
// Same sizes as for TMemory, so the results pair up.
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256)->Arg(65536);

static void BM_BlockAllocator(benchmark::State& State)
{
  // Created once, so later iterations can reuse memory from earlier ones.
  TBlockAllocator Allocator("#Bench", 24, 256);
  std::vector<void*> Objects(1000);
  for (auto _ : State)
  {
    // All 1000 objects are live before the first is freed, and they are freed in the order of
    // allocation.
    for (void*& p : Objects)
    {
      p = Allocator.Alloc();
    }
    for (void* p : Objects)
    {
      Allocator.Free(p);
    }
  }
  State.SetItemsProcessed(State.iterations() * (int64_t)Objects.size());
}
BENCHMARK(BM_BlockAllocator);

static void BM_TListAppendInt(benchmark::State& State)
{
  const int Count = (int)State.range(0);
  for (auto _ : State)
  {
    // A new list each time, so growth from empty and the final release are both timed.
    TList<int> List;
    for (int i = 0; i < Count; ++i)
    {
      List.Append(i);
    }
    benchmark::DoNotOptimize(List.FirstRead());
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_TListAppendInt)->Arg(100)->Arg(100000);

static void BM_TListInsertFrontInt(benchmark::State& State)
{
  const int Count = (int)State.range(0);
  for (auto _ : State)
  {
    TList<int> List;
    for (int i = 0; i < Count; ++i)
    {
      List.Insert(i, 0);
    }
    benchmark::DoNotOptimize(List.FirstRead());
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_TListInsertFrontInt)->Arg(1000);

static void BM_TPtrCopy(benchmark::State& State)
{
  // This reference outlives the loop, so the end of a copy never deletes the object.
  TPtr<TBenchObject> Object(new TBenchObject());
  for (auto _ : State)
  {
    TPtr<TBenchObject> Copy(Object);
    benchmark::DoNotOptimize(Copy.Object());
  }
}
BENCHMARK(BM_TPtrCopy);
