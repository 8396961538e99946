/*
 * Times number-to-text, text-to-number and token translation calls in pairs, a cheap input beside
 * one that takes the longer way, so that the gap between the two shows what the short way saves.
 * Every benchmark calls TString::SInit before it makes its first TString, so each also runs alone
 * under a filter. Formats and texts are built ahead of the loop and stay out of the timing.
 * DoNotOptimize keeps the compiler from dropping a result that nothing reads.
 */
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include <benchmark/benchmark.h>

// The most frequent document values (-1, 0, 1, 0.0, 0.5, 1.0 in their default
// formats) are answered from constants; compare with values that print.

static void BM_IntToStringConstant(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%d");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(ToString(1, Format));
  }
}
BENCHMARK(BM_IntToStringConstant);

static void BM_IntToStringPrinted(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%d");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(ToString(12345, Format));
  }
}
BENCHMARK(BM_IntToStringPrinted);

static void BM_FloatToStringConstant(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%.9g");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(ToString(0.5f, Format));
  }
}
BENCHMARK(BM_FloatToStringConstant);

static void BM_FloatToStringPrinted(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%.9g");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(ToString(0.1f, Format));
  }
}
BENCHMARK(BM_FloatToStringPrinted);

static void BM_FloatFromStringConstant(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%.9g");
  const TString Text("0.5");
  float Value = 0.0f;
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(StringToValue(Value, Text, Format));
  }
}
BENCHMARK(BM_FloatFromStringConstant);

// The text is what "%.9g" prints for 0.1f, so this reads back the value that
// BM_FloatToStringPrinted writes.
static void BM_FloatFromStringScanned(benchmark::State& State)
{
  TString::SInit();
  const TString Format("%.9g");
  const TString Text("0.100000001");
  float Value = 0.0f;
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(StringToValue(Value, Text, Format));
  }
}
BENCHMARK(BM_FloatFromStringScanned);

// Texts without "$M" cost one search.
static void BM_TranslateWithoutTokens(benchmark::State& State)
{
  TString::SInit();
  const TString Text("Unexpected end of file!");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(TStringTranslation::Translate(Text));
  }
}
BENCHMARK(BM_TranslateWithoutTokens);

// Both words start with "$M", so the search that settles the case above finds something here.
static void BM_TranslateWithTokens(benchmark::State& State)
{
  TString::SInit();
  const TString Text("$MProductString $MVersionString");
  for (auto _ : State)
  {
    benchmark::DoNotOptimize(TStringTranslation::Translate(Text));
  }
}
BENCHMARK(BM_TranslateWithTokens);
