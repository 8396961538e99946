#include "bench/BenchPluginHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Renders a stereo signal through Morvex2.so as Audacity 3.2 applies an
// effect: a first instance takes the program chunk as a preset and hands
// back what the host keeps of it (the chunk it gives back and every
// parameter's value, kept by parameter name); a second instance then renders
// the signal with Audacity's calls. Both are opened as Audacity opens one
// (the rate 48000 and the block size 512 before and after effOpen, its
// names and version asked, program 0 set). The second is resumed at the
// start rate (Audacity gives 44100 whatever the track's rate) and the
// largest block size, gets that chunk and every parameter set from the kept
// values, and then, while resumed, the track's rate and the block size
// once more. It renders the signal in blocks of the given sizes
// (repeated in turn) with a sample position that moves on by each block
// from 0, a tempo and a running transport but no musical position. With
// --musical-position the host also gives the quarter notes that the sample
// position comes to at the tempo. The signal and the result are raw 32-bit
// floats, the two channels interleaved, so that the caller can compare them
// with a host's export.
//
// --input and --output given more than once render those tracks in turn
// with the one instance, as Audacity applies an effect to several selected
// tracks: before each track after the first it suspends the plug-in
// (effStopProcess, effMainsChanged 0), hands over the chunk and the
// parameters again, then sets the rate and the block size and resumes it
// (effMainsChanged 1, effStartProcess); the track renders from sample
// position 0 again.
//
//   MorvexOfflineRender --program FILE --input FILE --output FILE
//     [--input FILE --output FILE...] [--plugin FILE] [--rate 44100]
//     [--start-rate 44100] [--tempo 120] [--block-sizes 8192[,N...]]
//     [--musical-position]
//   MorvexOfflineRender --info [--plugin FILE]
//
// --rate is the signal's rate, which the first track gets while resumed;
// --start-rate the rate set before the first resume (Audacity's 44100 by
// default; given as --rate, the plug-in has the track's rate from the
// start, as most hosts give it).
// --info prints the effect's unique id, version and number of parameters,
// which a host writes beside a preset's chunk, and its latency, then every parameter name that
// more than one parameter has, with their indexes: a host that keeps values
// by name gives them all the value of the last. A render prints each
// parameter that the host's values set away from the loaded chunk's
// ("MorvexOfflineRender: the host sets parameter ..."). MORVEX_PLUGIN_PATH,
// the default plug-in, comes from the build.

namespace
{
  using namespace AVstSdk;

  struct TOptions
  {
    std::string mPlugin = MORVEX_PLUGIN_PATH;
    std::string mProgram;
    std::vector<std::string> mInputs;
    std::vector<std::string> mOutputs;
    double mRate = 44100.0;
    double mStartRate = 44100.0;
    double mTempo = 120.0;
    std::vector<int> mBlockSizes = { 8192 };
    bool mMusicalPosition = false;
    bool mInfo = false;
  };

  int SUsage(const char* pProgram)
  {
    std::fprintf(stderr, "usage: %s --program FILE --input FILE --output FILE [--plugin FILE] "
      "[--input FILE --output FILE...] [--rate R] [--start-rate R] [--tempo T] "
      "[--block-sizes N[,N...]] [--musical-position]\n"
      "       %s --info [--plugin FILE]\n", pProgram, pProgram);
    return 2;
  }

  bool SParseBlockSizes(const std::string& Text, std::vector<int>& rSizes)
  {
    rSizes.clear();
    size_t Start = 0;
    while (Start <= Text.size())
    {
      const size_t End = std::min(Text.find(',', Start), Text.size());
      const int Size = std::atoi(Text.substr(Start, End - Start).c_str());
      if (Size <= 0)
      {
        return false;
      }
      rSizes.push_back(Size);
      Start = End + 1;
    }
    return !rSizes.empty();
  }

  bool SParse(int Argc, char** ppArgv, TOptions& rOptions)
  {
    for (int i = 1; i < Argc; ++i)
    {
      const std::string Argument = ppArgv[i];
      const bool HasValue = (i + 1 < Argc);
      if (Argument == "--info")
      {
        rOptions.mInfo = true;
      }
      else if (Argument == "--musical-position")
      {
        rOptions.mMusicalPosition = true;
      }
      else if (!HasValue)
      {
        return false;
      }
      else if (Argument == "--plugin")
      {
        rOptions.mPlugin = ppArgv[++i];
      }
      else if (Argument == "--program")
      {
        rOptions.mProgram = ppArgv[++i];
      }
      else if (Argument == "--input")
      {
        rOptions.mInputs.push_back(ppArgv[++i]);
      }
      else if (Argument == "--output")
      {
        rOptions.mOutputs.push_back(ppArgv[++i]);
      }
      else if (Argument == "--rate")
      {
        rOptions.mRate = std::atof(ppArgv[++i]);
      }
      else if (Argument == "--start-rate")
      {
        rOptions.mStartRate = std::atof(ppArgv[++i]);
      }
      else if (Argument == "--tempo")
      {
        rOptions.mTempo = std::atof(ppArgv[++i]);
      }
      else if (Argument == "--block-sizes")
      {
        if (!SParseBlockSizes(ppArgv[++i], rOptions.mBlockSizes))
        {
          return false;
        }
      }
      else
      {
        return false;
      }
    }
    if (rOptions.mInfo)
    {
      return true;
    }
    return !rOptions.mProgram.empty() && !rOptions.mInputs.empty() &&
      rOptions.mInputs.size() == rOptions.mOutputs.size() && rOptions.mRate > 0.0 &&
      rOptions.mStartRate > 0.0 && rOptions.mTempo > 0.0;
  }

  // As Audacity 3.2 opens an instance: a rate and a block size of its own
  // before effOpen and again after it, the names and the version asked,
  // program 0 set.
  void SOpenAsAudacity(TBenchPluginHost& Host)
  {
    char Name[256] = { 0 };
    Host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Host.Dispatch(effSetBlockSize, 0, 512);
    Host.Dispatch(effIdentify);
    Host.Open();
    Host.Dispatch(effGetVstVersion);
    Host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Host.Dispatch(effSetBlockSize, 0, 512);
    Host.Dispatch(effGetEffectName, 0, 0, Name);
    Host.Dispatch(effGetVendorString, 0, 0, Name);
    for (int i = 0; i < 4; ++i)
    {
      Host.Dispatch(effGetVendorVersion);
    }
    Host.Dispatch(effBeginSetProgram);
    Host.Dispatch(effSetProgram, 0, 0);
    Host.Dispatch(effEndSetProgram);
  }

  // As Audacity loads a program preset: asked for first, inside a
  // set-program bracket.
  void SLoadProgramChunk(TBenchPluginHost& Host, std::vector<char>& Chunk)
  {
    AEffect* pEffect = Host.Effect();
    VstPatchChunkInfo Info;
    std::memset(&Info, 0, sizeof(Info));
    Info.version = 1;
    Info.pluginUniqueID = pEffect->uniqueID;
    Info.pluginVersion = pEffect->version;
    Info.numElements = pEffect->numParams;
    Host.Dispatch(effBeginLoadProgram, 0, 0, &Info);
    Host.Dispatch(effBeginSetProgram);
    Host.SetChunk(Chunk, true);
    Host.Dispatch(effEndSetProgram);
  }

  std::vector<std::string> SParameterNames(TBenchPluginHost& Host)
  {
    std::vector<std::string> Names;
    for (int i = 0; i < Host.NumParameters(); ++i)
    {
      Names.push_back(Host.ParameterName(i));
    }
    return Names;
  }

  // What the host keeps of a loaded preset: the chunk as the plug-in gives
  // it back, and each parameter's value under its name, a later parameter of
  // the same name overwriting an earlier one.
  struct TKeptSettings
  {
    std::vector<char> mChunk;
    std::map<std::string, float> mValues;
  };

  bool SKeepSettings(const std::string& Plugin, std::vector<char>& Program,
    TKeptSettings& rKept)
  {
    TBenchPluginHost Host;
    if (!Host.Load(Plugin))
    {
      std::fprintf(stderr, "Cannot load %s: %s\n", Plugin.c_str(), Host.LastError().c_str());
      return false;
    }
    SOpenAsAudacity(Host);
    SLoadProgramChunk(Host, Program);
    rKept.mChunk = Host.GetChunk(true);
    const std::vector<std::string> Names = SParameterNames(Host);
    for (int i = 0; i < (int)Names.size(); ++i)
    {
      rKept.mValues[Names[(size_t)i]] = Host.Parameter(i);
    }
    Host.Unload();
    if (rKept.mChunk.empty())
    {
      std::fprintf(stderr, "%s gave back no program chunk\n", Plugin.c_str());
      return false;
    }
    return true;
  }
}

int main(int Argc, char** ppArgv)
{
  TOptions Options;
  if (!SParse(Argc, ppArgv, Options))
  {
    return SUsage(ppArgv[0]);
  }

  TBenchPluginHost Host;
  if (!Host.Load(Options.mPlugin))
  {
    std::fprintf(stderr, "Cannot load %s: %s\n", Options.mPlugin.c_str(),
      Host.LastError().c_str());
    return 1;
  }
  AEffect* pEffect = Host.Effect();
  if (Options.mInfo)
  {
    Host.Open();
    std::printf("%d %d %d %d\n", (int)pEffect->uniqueID, (int)pEffect->version,
      (int)pEffect->numParams, (int)pEffect->initialDelay);
    const std::vector<std::string> Names = SParameterNames(Host);
    std::map<std::string, std::vector<int>> Indexes;
    for (int i = 0; i < (int)Names.size(); ++i)
    {
      Indexes[Names[(size_t)i]].push_back(i);
    }
    for (const auto& rEntry : Indexes)
    {
      if (rEntry.second.size() > 1)
      {
        std::printf("%s", rEntry.first.c_str());
        for (const int Index : rEntry.second)
        {
          std::printf(" %d", Index);
        }
        std::printf("\n");
      }
    }
    return 0;
  }
  if (pEffect->numInputs != 2 || pEffect->numOutputs != 2)
  {
    std::fprintf(stderr, "%s has %d inputs and %d outputs, not 2 and 2\n",
      Options.mPlugin.c_str(), (int)pEffect->numInputs, (int)pEffect->numOutputs);
    return 1;
  }

  std::vector<char> Program = gReadBenchFile(Options.mProgram.c_str());
  if (Program.empty())
  {
    std::fprintf(stderr, "Cannot read %s\n", Options.mProgram.c_str());
    return 1;
  }
  std::vector<std::vector<float>> Inputs;
  for (const std::string& rInput : Options.mInputs)
  {
    const std::vector<char> InputBytes = gReadBenchFile(rInput.c_str());
    if (InputBytes.empty() || InputBytes.size() % (2 * sizeof(float)) != 0)
    {
      std::fprintf(stderr, "%s holds no interleaved stereo 32-bit floats\n", rInput.c_str());
      return 1;
    }
    Inputs.emplace_back(InputBytes.size() / sizeof(float));
    std::memcpy(Inputs.back().data(), InputBytes.data(), InputBytes.size());
  }

  TKeptSettings Kept;
  if (!SKeepSettings(Options.mPlugin, Program, Kept))
  {
    return 1;
  }

  const int MaximumBlockSize =
    *std::max_element(Options.mBlockSizes.begin(), Options.mBlockSizes.end());
  SOpenAsAudacity(Host);
  const std::vector<std::string> Names = SParameterNames(Host);
  // The chunk, then every parameter from the kept values; where the host's
  // round trip by name moves a value away from the chunk's, it is said on
  // standard output (beside the plug-in's log), for the first track.
  auto HandOverSettings = [&](bool Say)
  {
    SLoadProgramChunk(Host, Kept.mChunk);
    Host.Dispatch(effBeginSetProgram);
    for (int i = 0; i < (int)Names.size(); ++i)
    {
      const auto Value = Kept.mValues.find(Names[(size_t)i]);
      if (Value != Kept.mValues.end() && Host.Dispatch(effCanBeAutomated, i) != 0)
      {
        const float Loaded = Host.Parameter(i);
        if (Say && Loaded != Value->second)
        {
          std::printf("MorvexOfflineRender: the host sets parameter %d (%s) from %.9g to %.9g\n",
            i, Names[(size_t)i].c_str(), Loaded, Value->second);
        }
        Host.SetParameter(i, Value->second);
      }
    }
    Host.Dispatch(effEndSetProgram);
  };

  std::vector<float> Left((size_t)MaximumBlockSize), Right((size_t)MaximumBlockSize);
  std::vector<float> OutLeft((size_t)MaximumBlockSize), OutRight((size_t)MaximumBlockSize);
  float* ppInputs[2] = { Left.data(), Right.data() };
  float* ppOutputs[2] = { OutLeft.data(), OutRight.data() };
  std::vector<std::vector<float>> Outputs;
  for (size_t Track = 0; Track < Inputs.size(); ++Track)
  {
    if (Track == 0)
    {
      // Audacity's order for the first track: resumed at the start rate,
      // then the settings, then the track's rate and block size while
      // resumed.
      Host.Start(Options.mStartRate, MaximumBlockSize);
      HandOverSettings(true);
      Host.Dispatch(effSetSampleRate, 0, 0, nullptr, (float)Options.mRate);
      Host.Dispatch(effSetBlockSize, 0, MaximumBlockSize);
    }
    else
    {
      // Each further track: suspended, the settings again, then resumed at
      // the track's rate.
      Host.Stop();
      HandOverSettings(false);
      Host.Start(Options.mRate, MaximumBlockSize);
    }

    VstTimeInfo& rTime = Host.TimeInfo();
    std::memset(&rTime, 0, sizeof(rTime));
    rTime.sampleRate = Options.mRate;
    rTime.tempo = Options.mTempo;
    rTime.timeSigNumerator = 4;
    rTime.timeSigDenominator = 4;
    rTime.flags = kVstTempoValid | kVstNanosValid | kVstTransportPlaying |
      (Options.mMusicalPosition ? kVstPpqPosValid : 0);

    const std::vector<float>& rInput = Inputs[Track];
    const size_t Frames = rInput.size() / 2;
    std::vector<float>& rOutput = Outputs.emplace_back(2 * Frames);
    size_t Next = 0;
    for (size_t Done = 0; Done < Frames; )
    {
      const size_t Count = std::min(
        (size_t)Options.mBlockSizes[Next++ % Options.mBlockSizes.size()], Frames - Done);
      for (size_t i = 0; i < Count; ++i)
      {
        Left[i] = rInput[2 * (Done + i)];
        Right[i] = rInput[2 * (Done + i) + 1];
      }
      // Audacity leaves the quarter notes at 0.
      rTime.ppqPos = Options.mMusicalPosition ?
        rTime.samplePos / Options.mRate * Options.mTempo / 60.0 : 0.0;
      Host.ProcessReplacing(ppInputs, ppOutputs, (int)Count);
      rTime.samplePos += (double)Count;
      for (size_t i = 0; i < Count; ++i)
      {
        rOutput[2 * (Done + i)] = OutLeft[i];
        rOutput[2 * (Done + i) + 1] = OutRight[i];
      }
      Done += Count;
    }
  }
  Host.Unload();

  for (size_t Track = 0; Track < Outputs.size(); ++Track)
  {
    const std::string& rPath = Options.mOutputs[Track];
    const std::vector<float>& rOutput = Outputs[Track];
    std::FILE* pOutput = std::fopen(rPath.c_str(), "wb");
    bool Written = pOutput &&
      std::fwrite(rOutput.data(), sizeof(float), rOutput.size(), pOutput) == rOutput.size();
    if (pOutput && std::fclose(pOutput) != 0)
    {
      Written = false;
    }
    if (!Written)
    {
      std::fprintf(stderr, "Cannot write %s\n", rPath.c_str());
      return 1;
    }
  }
  return 0;
}
