#include "bench/BenchScenarios.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <chrono>
#include <cmath>
#include <x86intrin.h>

namespace
{
  const char* const kEffectNames[] =
  {
    "Master", "Modulator", "TapeStop", "Retrigger", "Reverser", "Stretcher", "Lofi",
    "Distortion", "Gater", "Delay", "Shuffler"
  };

  // A trigger on every beat (four steps per beat), held up to the next one.
  const char* const kTriggerEveryBeat = "*+++";

  // The default program with every parameter of the active program at its
  // default, taken once from a document of our own.
  const std::vector<char>& SDefaultProgramChunk()
  {
    static std::vector<char> sChunk;
    if (sChunk.empty())
    {
      TPtr<TMorvexDocument> pDocument = new TMorvexDocument();
      TMorvexProgram* pProgram = pDocument->ActiveProgram();
      for (int Index = 0; Index < TMorvexProgram::kNumberOfScenes; ++Index)
      {
        if (TMorvexScene* pScene = pProgram->Scene(Index))
        {
          pScene->Init(true);
        }
      }
      pProgram->ActiveSceneIndex().SetValue(0);
      // A scene without steps is left out of the file: one step keeps scene
      // 0 in the chunk for the editor to rewrite.
      pProgram->Scene(0)->Sequencer()->Sequence(1).SetStep(0, TMorvexSequence::kTrigger);

      TArray<char> Bytes;
      pDocument->GetProgramChunk(Bytes);
      sChunk.assign(Bytes.FirstRead(), Bytes.FirstRead() + Bytes.Size());

      pDocument = nullptr;
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    }
    return sChunk;
  }
}

std::string gScenarioName(int Scenario)
{
  if (Scenario == kScenarioIdle)
  {
    return "Idle";
  }
  if (Scenario == kScenarioAllTen)
  {
    return "AllTen";
  }
  return kEffectNames[Scenario];
}

std::vector<int> gAllScenarios()
{
  std::vector<int> Scenarios;
  Scenarios.push_back(kScenarioIdle);
  for (int Device = 1; Device <= 10; ++Device)
  {
    Scenarios.push_back(Device);
  }
  Scenarios.push_back(kScenarioAllTen);
  return Scenarios;
}

std::vector<char> gScenarioProgramChunk(int Scenario)
{
  TProgramChunkEditor Editor(SDefaultProgramChunk());
  Editor.SetProgramValue("TriggerMode", "0");
  Editor.ClearAllSequences();

  std::string Pattern;
  while (Pattern.size() < 64)
  {
    Pattern += kTriggerEveryBeat;
  }
  for (int Scene = 0; Scene < 128; ++Scene)
  {
    if (!Editor.HasScene(Scene))
    {
      continue;
    }
    Editor.SetSequencerValue(Scene, "NumStepsPerBeat", "4");
    for (int Device = 1; Device <= 10; ++Device)
    {
      // Idle keeps all ten sequences: only the standing transport keeps
      // the sequencer from running.
      const bool Plays = Scenario == kScenarioIdle || Scenario == kScenarioAllTen ||
        Scenario == Device;
      if (Plays)
      {
        Editor.SetSequence(Scene, Device, Pattern);
      }
    }
  }
  return Editor.Chunk();
}

uint64_t gReadTimer()
{
  _mm_lfence();
  const uint64_t Ticks = __rdtsc();
  _mm_lfence();
  return Ticks;
}

double gTimerTicksPerNanosecond()
{
  static double sTicksPerNs = 0.0;
  if (sTicksPerNs == 0.0)
  {
    const auto Start = std::chrono::steady_clock::now();
    const uint64_t StartTicks = gReadTimer();
    while (std::chrono::steady_clock::now() - Start < std::chrono::milliseconds(200))
    {
    }
    const uint64_t EndTicks = gReadTimer();
    const auto End = std::chrono::steady_clock::now();
    const double Ns = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
      End - Start).count();
    sTicksPerNs = (double)(EndTicks - StartTicks) / Ns;
  }
  return sTicksPerNs;
}

std::vector<TBenchResult>& gBenchResults()
{
  static std::vector<TBenchResult> sResults;
  return sResults;
}

TBenchSignal::TBenchSignal()
  : mLeft(1 << 16),
    mRight(1 << 16),
    mPosition(0)
{
  uint32_t State = 12345;
  double Phase = 0.0;
  for (size_t i = 0; i < mLeft.size(); ++i)
  {
    State = State * 1103515245u + 12345u;
    const float Noise = ((float)(State >> 8) / 8388608.0f - 1.0f) * 0.1f;
    Phase += 2.0 * M_PI * 220.0 / 44100.0;
    mLeft[i] = 0.5f * (float)std::sin(Phase) + Noise;
    mRight[i] = 0.5f * (float)std::cos(Phase * 1.01) - Noise;
  }
}

void TBenchSignal::Fill(float* pLeft, float* pRight, int Frames, float Scale)
{
  for (int i = 0; i < Frames; ++i)
  {
    pLeft[i] = mLeft[mPosition] * Scale;
    pRight[i] = mRight[mPosition] * Scale;
    mPosition = (mPosition + 1) & (mLeft.size() - 1);
  }
}
