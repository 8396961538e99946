/*
 * Measures drawing on 256 by 256 memory surfaces in four pixel formats: a scaled and an unscaled
 * blit, a plain memory copy as their baseline, and a filled ellipse. Each benchmark is registered
 * with the arguments 0 to 3, which gFormat turns into a pixel format and a readable label.
 */
#include "Framework/Graphics/Test/MemorySurface.h"

#include <benchmark/benchmark.h>

#include <cstring>

using GraphicsTest::TMemorySurface;

namespace
{
  // The position in this table is the benchmark argument. kFormatNames must keep the same order,
  // and the loop in gFormatArguments the same count.
  const TPixelFormat::TAggFormat kFormats[] = { TPixelFormat::kRgb555, TPixelFormat::kRgb565,
    TPixelFormat::kBgr24, TPixelFormat::kBgra32 };

  const char* const kFormatNames[] = { "rgb555", "rgb565", "bgr24", "bgra32" };

  TPixelFormat::TAggFormat gFormat(benchmark::State& State)
  {
    State.SetLabel(kFormatNames[State.range(0)]);
    return kFormats[State.range(0)];
  }

  void gFormatArguments(benchmark::internal::Benchmark* pBenchmark)
  {
    for (int i = 0; i < 4; ++i)
    {
      pBenchmark->Arg(i);
    }
  }

  // SourceRect decides the scale, as the target is always the full surface: a side of 200 steps
  // 200 / 256 = 0.78 source pixels per target pixel, a side of 256 exactly one.
  void gBlit(benchmark::State& State, const TRectT<int>& SourceRect)
  {
    TPtr<TMemorySurface> pSource = new TMemorySurface(gFormat(State), TPointT<int>(256, 256));
    TPtr<TMemorySurface> pSurface = new TMemorySurface(gFormat(State), TPointT<int>(256, 256));
    for (int y = 0; y < 256; ++y)
    {
      for (int x = 0; x < 256; ++x)
      {
        // Gives neighbouring pixels different colours with all channels within 0 to 255: x = 200,
        // y = 100 gives 200, 100, 172.
        pSource->SetColorAtPixel(TPointT<int>(x, y), TColor(x, y, x ^ y));
      }
    }
    for (auto _ : State)
    {
      pSurface->StretchBlit(TRectT<int>(0, 0, 256, 256), pSource, SourceRect, 1.0f);
      // Makes the compiler treat the written pixels as observed, so the drawing can't be dropped.
      benchmark::ClobberMemory();
    }
    // Items are target pixels, 65536 per iteration, which makes the blits and the copy comparable.
    State.SetItemsProcessed(State.iterations() * 256 * 256);
  }
}

// Scaled: the bilinear filter, its transform evaluated at every pixel.
static void BM_ScaledBlit256(benchmark::State& State)
{
  gBlit(State, TRectT<int>(0, 0, 200, 200));
}
BENCHMARK(BM_ScaledBlit256)->Apply(gFormatArguments);

// 1:1: coverage-free scanlines and one transform per run.
static void BM_UnscaledBlit256(benchmark::State& State)
{
  gBlit(State, TRectT<int>(0, 0, 256, 256));
}
BENCHMARK(BM_UnscaledBlit256)->Apply(gFormatArguments);

// What the 1:1 blit is measured against: memcpy of the same bytes, row by
// row.
static void BM_MemcpyOfABlit256(benchmark::State& State)
{
  TPtr<TMemorySurface> pSource = new TMemorySurface(gFormat(State), TPointT<int>(256, 256));
  TPtr<TMemorySurface> pSurface = new TMemorySurface(gFormat(State), TPointT<int>(256, 256));
  // One row length serves both surfaces because they share format and size.
  const size_t RowBytes = (size_t)pSource->BytesPerLine();
  for (auto _ : State)
  {
    for (int y = 0; y < 256; ++y)
    {
      std::memcpy((char*)pSurface->Pixels() + y * RowBytes,
        (const char*)pSource->Pixels() + y * RowBytes, RowBytes);
    }
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_MemcpyOfABlit256)->Apply(gFormatArguments);

static void BM_FillEllipse(benchmark::State& State)
{
  TPtr<TMemorySurface> pSurface = new TMemorySurface(gFormat(State), TPointT<int>(256, 256));
  for (auto _ : State)
  {
    // Even with 100 and 80 as radii the shape spans 28 to 228 across and 48 to 208 down, inside
    // the surface.
    pSurface->FillEllipse(TPointT<float>(128.0f, 128.0f), TColor(200, 120, 40), 100.0f, 80.0f,
      1.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillEllipse)->Apply(gFormatArguments);
