#pragma once

#include "Framework/PluginShell/Source/VstSdkTypes.h"

#include <string>
#include <vector>

// The smallest VST 2 host that times plug-ins fairly: it loads a shared
// object with dlopen, runs the usual start-up sequence and then calls
// processReplacing straight on the effect record, on the calling thread.
// The host callbacks answer from fields without locks or records, so that
// audioMasterGetTime inside a block costs what it costs in a real host.
//
// The transport plays at a fixed tempo when asked to and moves on by the
// frames of every block once the caller says the block is done.
class TBenchPluginHost
{
public:
  TBenchPluginHost();
  ~TBenchPluginHost();

  TBenchPluginHost(const TBenchPluginHost&) = delete;
  TBenchPluginHost& operator=(const TBenchPluginHost&) = delete;

  // dlopen, "VSTPluginMain" else "main", then the record's magic; false with
  // LastError() set on failure.
  bool Load(const std::string& Path);
  const std::string& LastError() const { return mLastError; }
  AVstSdk::AEffect* Effect() const { return mpEffect; }

  // effOpen, once per load: a host may hand over a chunk before it starts.
  void Open();
  // effOpen (unless done), effSetSampleRate, effSetBlockSize,
  // effMainsChanged 1, effStartProcess.
  void Start(double SampleRate, int BlockSize);
  // effStopProcess, effMainsChanged 0.
  void Stop();
  // Stop, effClose, dlclose.
  void Unload();

  AVstSdk::VstIntPtr Dispatch(AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index = 0,
    AVstSdk::VstIntPtr Value = 0, void* pPtr = nullptr, float Opt = 0.0f);

  // effGetChunk for the bank or (IsPreset) the program; empty when the
  // plug-in gives nothing.
  std::vector<char> GetChunk(bool IsPreset);
  // effSetChunk straight from the caller's bytes; VST 2 plug-ins answer
  // nothing useful.
  void SetChunk(std::vector<char>& Chunk, bool IsPreset);
  std::vector<char> GetProgramChunk() { return GetChunk(true); }
  void SetProgramChunk(const std::vector<char>& Chunk);

  int NumParameters() const { return mpEffect ? mpEffect->numParams : 0; }
  std::string ParameterName(int Index);
  std::string ParameterDisplay(int Index);
  float Parameter(int Index);
  void SetParameter(int Index, float Value);

  // Transport at a tempo, from sample 0 and quarter note 0.
  void SetTransport(double Tempo, bool Playing);
  // The block of Frames frames has been processed: the song position moves on.
  void AdvanceTransport(int Frames);
  // What audioMasterGetTime hands over, for a caller that plays another host.
  AVstSdk::VstTimeInfo& TimeInfo() { return mTimeInfo; }

  void ProcessReplacing(float** ppInputs, float** ppOutputs, int Frames)
  {
    mpEffect->processReplacing(mpEffect, ppInputs, ppOutputs, Frames);
  }

private:
  static AVstSdk::VstIntPtr VSTCALLBACK SAudioMaster(AVstSdk::AEffect* pEffect,
    AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index, AVstSdk::VstIntPtr Value, void* pPtr,
    float Opt);
  AVstSdk::VstIntPtr HandleCallback(AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index,
    AVstSdk::VstIntPtr Value, void* pPtr, float Opt);
  std::string QueryText(AVstSdk::VstInt32 Opcode, int Index);

  void* mpLibrary;
  AVstSdk::AEffect* mpEffect;
  bool mOpened;
  bool mStarted;
  std::string mLastError;
  double mSampleRate;
  int mBlockSize;
  AVstSdk::VstTimeInfo mTimeInfo;
};

// The bytes of a file; empty when it cannot be read.
std::vector<char> gReadBenchFile(const char* pPath);
