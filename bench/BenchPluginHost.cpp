#include "bench/BenchPluginHost.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>

using namespace AVstSdk;

namespace
{
  // The host that is instantiating a plug-in: callbacks made from inside the
  // entry function come before the record can point back to its host.
  TBenchPluginHost* spInstantiating = nullptr;

  void SCopyText(char* pBuffer, const char* pText, size_t Size)
  {
    std::strncpy(pBuffer, pText, Size - 1);
    pBuffer[Size - 1] = '\0';
  }
}

TBenchPluginHost::TBenchPluginHost()
  : mpLibrary(nullptr),
    mpEffect(nullptr),
    mOpened(false),
    mStarted(false),
    mSampleRate(44100.0),
    mBlockSize(512)
{
  std::memset(&mTimeInfo, 0, sizeof(mTimeInfo));
  SetTransport(120.0, false);
}

TBenchPluginHost::~TBenchPluginHost()
{
  Unload();
}

bool TBenchPluginHost::Load(const std::string& Path)
{
  Unload();
  mpLibrary = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mpLibrary)
  {
    const char* pError = ::dlerror();
    mLastError = std::string("dlopen failed: ") + (pError ? pError : "unknown error");
    return false;
  }

  void* pSymbol = ::dlsym(mpLibrary, "VSTPluginMain");
  if (!pSymbol)
  {
    pSymbol = ::dlsym(mpLibrary, "main");
  }
  if (!pSymbol)
  {
    mLastError = "no VSTPluginMain or main in " + Path;
    Unload();
    return false;
  }

  PluginEntryProc Entry = reinterpret_cast<PluginEntryProc>(pSymbol);
  spInstantiating = this;
  AEffect* pEffect = Entry(SAudioMaster);
  spInstantiating = nullptr;
  if (!pEffect || pEffect->magic != kEffectMagic)
  {
    mLastError = "the entry of " + Path + " gave no effect";
    Unload();
    return false;
  }
  if (!pEffect->processReplacing)
  {
    mLastError = Path + " cannot process replacing";
    mpEffect = pEffect;
    Unload();
    return false;
  }
  pEffect->resvd1 = reinterpret_cast<VstIntPtr>(this);
  mpEffect = pEffect;
  return true;
}

void TBenchPluginHost::Open()
{
  if (mpEffect && !mOpened)
  {
    Dispatch(effOpen);
    mOpened = true;
  }
}

void TBenchPluginHost::Start(double SampleRate, int BlockSize)
{
  if (!mpEffect)
  {
    return;
  }
  Stop();
  mSampleRate = SampleRate;
  mBlockSize = BlockSize;
  mTimeInfo.sampleRate = SampleRate;
  Open();
  Dispatch(effSetSampleRate, 0, 0, nullptr, (float)SampleRate);
  Dispatch(effSetBlockSize, 0, BlockSize);
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
  mStarted = true;
}

void TBenchPluginHost::Stop()
{
  if (mpEffect && mStarted)
  {
    Dispatch(effStopProcess);
    Dispatch(effMainsChanged, 0, 0);
  }
  mStarted = false;
}

void TBenchPluginHost::Unload()
{
  if (mpEffect)
  {
    Stop();
    Dispatch(effClose);
    mpEffect = nullptr;
  }
  mOpened = false;
  if (mpLibrary)
  {
    ::dlclose(mpLibrary);
    mpLibrary = nullptr;
  }
}

VstIntPtr TBenchPluginHost::Dispatch(VstInt32 Opcode, VstInt32 Index, VstIntPtr Value,
  void* pPtr, float Opt)
{
  return mpEffect ? mpEffect->dispatcher(mpEffect, Opcode, Index, Value, pPtr, Opt) : 0;
}

std::vector<char> TBenchPluginHost::GetChunk(bool IsPreset)
{
  void* pData = nullptr;
  const VstIntPtr Size = Dispatch(effGetChunk, IsPreset ? 1 : 0, 0, &pData);
  if (!pData || Size <= 0)
  {
    return std::vector<char>();
  }
  const char* pBytes = static_cast<const char*>(pData);
  return std::vector<char>(pBytes, pBytes + Size);
}

void TBenchPluginHost::SetChunk(std::vector<char>& Chunk, bool IsPreset)
{
  Dispatch(effSetChunk, IsPreset ? 1 : 0, (VstIntPtr)Chunk.size(), Chunk.data());
}

void TBenchPluginHost::SetProgramChunk(const std::vector<char>& Chunk)
{
  std::vector<char> Copy = Chunk;
  SetChunk(Copy, true);
}

std::string TBenchPluginHost::QueryText(VstInt32 Opcode, int Index)
{
  char Buffer[256] = { 0 };
  Dispatch(Opcode, Index, 0, Buffer);
  Buffer[sizeof(Buffer) - 1] = '\0';
  return Buffer;
}

std::string TBenchPluginHost::ParameterName(int Index)
{
  return QueryText(effGetParamName, Index);
}

std::string TBenchPluginHost::ParameterDisplay(int Index)
{
  return QueryText(effGetParamDisplay, Index);
}

float TBenchPluginHost::Parameter(int Index)
{
  return mpEffect ? mpEffect->getParameter(mpEffect, Index) : 0.0f;
}

void TBenchPluginHost::SetParameter(int Index, float Value)
{
  if (mpEffect)
  {
    mpEffect->setParameter(mpEffect, Index, Value);
  }
}

void TBenchPluginHost::SetTransport(double Tempo, bool Playing)
{
  mTimeInfo.samplePos = 0.0;
  mTimeInfo.sampleRate = mSampleRate;
  mTimeInfo.ppqPos = 0.0;
  mTimeInfo.tempo = Tempo;
  mTimeInfo.barStartPos = 0.0;
  mTimeInfo.timeSigNumerator = 4;
  mTimeInfo.timeSigDenominator = 4;
  mTimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
    kVstTransportChanged | (Playing ? kVstTransportPlaying : 0);
}

void TBenchPluginHost::AdvanceTransport(int Frames)
{
  mTimeInfo.flags &= ~kVstTransportChanged;
  if (!(mTimeInfo.flags & kVstTransportPlaying))
  {
    return;
  }
  mTimeInfo.samplePos += Frames;
  mTimeInfo.ppqPos = mTimeInfo.samplePos * mTimeInfo.tempo / 60.0 / mSampleRate;
  mTimeInfo.barStartPos = 4.0 * (double)(long long)(mTimeInfo.ppqPos / 4.0);
}

VstIntPtr VSTCALLBACK TBenchPluginHost::SAudioMaster(AEffect* pEffect, VstInt32 Opcode,
  VstInt32 Index, VstIntPtr Value, void* pPtr, float Opt)
{
  TBenchPluginHost* pHost = (pEffect && pEffect->resvd1) ?
    reinterpret_cast<TBenchPluginHost*>(pEffect->resvd1) : spInstantiating;
  if (Opcode == audioMasterVersion)
  {
    return kVstVersion;
  }
  return pHost ? pHost->HandleCallback(Opcode, Index, Value, pPtr, Opt) : 0;
}

VstIntPtr TBenchPluginHost::HandleCallback(VstInt32 Opcode, VstInt32 Index, VstIntPtr Value,
  void* pPtr, float Opt)
{
  switch (Opcode)
  {
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&mTimeInfo);
    case audioMasterGetSampleRate:
      return (VstIntPtr)mSampleRate;
    case audioMasterGetBlockSize:
      return mBlockSize;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelRealtime;
    case audioMasterGetAutomationState:
      return kVstAutomationOff;
    case audioMasterGetVendorString:
      if (pPtr)
      {
        SCopyText(static_cast<char*>(pPtr), "Morvex", kVstMaxVendorStrLen);
      }
      return 1;
    case audioMasterGetProductString:
      if (pPtr)
      {
        SCopyText(static_cast<char*>(pPtr), "Morvex Bench Host", kVstMaxProductStrLen);
      }
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterCanDo:
      if (pPtr)
      {
        const char* pText = static_cast<const char*>(pPtr);
        if (std::strcmp(pText, "sendVstTimeInfo") == 0 ||
            std::strcmp(pText, "sendVstEvents") == 0 ||
            std::strcmp(pText, "sendVstMidiEvent") == 0)
        {
          return 1;
        }
      }
      return 0;
    case audioMasterGetLanguage:
      return kVstLangEnglish;
    default:
      return 0;
  }
}

std::vector<char> gReadBenchFile(const char* pPath)
{
  std::ifstream File(pPath, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(File),
    std::istreambuf_iterator<char>());
}
