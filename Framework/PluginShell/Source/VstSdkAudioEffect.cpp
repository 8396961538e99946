/*
 * Connects the C record that a VST host calls to the virtual methods of an effect object. The
 * constructor fills the record with the free functions below and stores the object's own address
 * in it; each function reads that address back, calls the matching virtual method and stops
 * exceptions there. Opcodes pass through dispatcher, which turns the generic arguments into typed
 * ones, while audio and parameter calls go straight to their methods. In the other direction
 * callHost hands the same record to the host's callback. The object lives until effClose, which
 * deletes it together with the record.
 */
#include "Framework/PluginShell/Source/VstSdkAudioEffect.h"

#include "Framework/PluginShell/Source/VstSdkEditor.h"

#include <cstring>

namespace AVstSdk {

namespace {

// Gives null for a null record or an empty object field, and each entry then returns early. The
// cast relies on the constructor having stored an AudioEffect pointer: a derived class must not
// put its own address there, since with several bases it could differ.
AudioEffect* gEffectOf(AEffect* effect)
{
  return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// The record's entries are called from the host's C code: an exception must
// not unwind into it, so each entry answers like an idle plug-in instead.

VstIntPtr VSTCALLBACK gDispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index,
  VstIntPtr value, void* ptr, float opt)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return 0;
  }

  try
  {
    // The dispatcher runs first so that the plug-in's close() still finds a complete object. The
    // record is a member of that object, so e dangles after the delete and must not be touched
    // again; the answer is therefore a constant.
    if (opcode == effClose)
    {
      effect->dispatcher(opcode, index, value, ptr, opt);
      delete effect;
      return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
  }
  catch (...)
  {
    // Destructors do not throw here, so the exception came from dispatcher, before the delete
    // above was reached, and the object is still deleted only once.
    if (opcode == effClose)
    {
      // The host forgets the record after effClose whatever we answer.
      delete effect;
      return 1;
    }
    return 0;
  }
}

float VSTCALLBACK gGetParameterClass(AEffect* e, VstInt32 index)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return 0.0f;
  }
  try
  {
    return effect->getParameter(index);
  }
  catch (...)
  {
    return 0.0f;
  }
}

void VSTCALLBACK gSetParameterClass(AEffect* e, VstInt32 index, float value)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return;
  }
  try
  {
    effect->setParameter(index, value);
  }
  catch (...)
  {
  }
}

void VSTCALLBACK gProcessClass(AEffect* e, float** inputs, float** outputs,
  VstInt32 sampleFrames)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return;
  }
  try
  {
    effect->process(inputs, outputs, sampleFrames);
  }
  catch (...)
  {
    // Accumulating: leaving the outputs as they are adds silence.
  }
}

// All-zero bytes are 0.0 in both float and double, so one template serves both precisions. The
// channel count comes from the record, so numOutputs must match the array the host passes: 2
// outputs and 64 float frames clear two blocks of 256 bytes. Callers have already ruled out a null
// e through gEffectOf.
template <typename TSample>
void gClearOutputs(AEffect* e, TSample** outputs, VstInt32 sampleFrames)
{
  if (!outputs || sampleFrames <= 0)
  {
    return;
  }
  for (VstInt32 channel = 0; channel < e->numOutputs; ++channel)
  {
    if (outputs[channel])
    {
      std::memset(outputs[channel], 0, sizeof(TSample) * (size_t)sampleFrames);
    }
  }
}

void VSTCALLBACK gProcessClassReplacing(AEffect* e, float** inputs, float** outputs,
  VstInt32 sampleFrames)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return;
  }
  try
  {
    effect->processReplacing(inputs, outputs, sampleFrames);
  }
  catch (...)
  {
    // Never hand the host a block of stale samples.
    gClearOutputs(e, outputs, sampleFrames);
  }
}

void VSTCALLBACK gProcessClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
  VstInt32 sampleFrames)
{
  AudioEffect* effect = gEffectOf(e);
  if (!effect)
  {
    return;
  }
  try
  {
    effect->processDoubleReplacing(inputs, outputs, sampleFrames);
  }
  catch (...)
  {
    gClearOutputs(e, outputs, sampleFrames);
  }
}

} // namespace

// -------------------------------------------------------------------------------------------------

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms,
  VstInt32 numParams)
  : audioMaster(audioMaster),
    editor(nullptr),
    sampleRate(44100.0f),
    blockSize(1024),
    numPrograms(numPrograms),
    numParams(numParams),
    curProgram(0)
{
  // Must precede the assignments below. It also gives flags its starting 0, which the later or-ing
  // of single bits depends on.
  std::memset(&cEffect, 0, sizeof(cEffect));

  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = gDispatchEffectClass;
  cEffect.process = gProcessClass;
  cEffect.setParameter = gSetParameterClass;
  cEffect.getParameter = gGetParameterClass;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  // One input and two outputs hold until a derived class calls setNumInputs or setNumOutputs.
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = kVstDefaultUniqueId;
  cEffect.version = 1;
  cEffect.processReplacing = gProcessClassReplacing;
  cEffect.processDoubleReplacing = gProcessClassDoubleReplacing;

  // Replacing processing is mandatory since VST 2.4.
  cEffect.flags |= effFlagsCanReplacing;
}

AudioEffect::~AudioEffect()
{
  // This runs after the derived effect's destructor has finished, so the editor's destructor must
  // not use anything of the derived class.
  delete editor;
  editor = nullptr;
}

// -------------------------------------------------------------------------------------------------

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
  float opt)
{
  // Stays 0 for opcodes without an answer, and also when a null buffer or a missing editor makes a
  // case skip its call.
  VstIntPtr result = 0;

  switch (opcode)
  {
    case effOpen:
      open();
      break;
    case effClose:
      close();
      break;

    case effSetProgram:
      // With 8 programs, 0 to 7 pass while -1 and 8 are dropped. The test uses the full-width
      // value, so a large number cannot wrap into the valid range through the cast.
      if (value >= 0 && value < numPrograms)
      {
        setProgram((VstInt32)value);
      }
      break;
    case effGetProgram:
      result = getProgram();
      break;
    case effSetProgramName:
      if (ptr)
      {
        setProgramName((char*)ptr);
      }
      break;
    case effGetProgramName:
      if (ptr)
      {
        getProgramName((char*)ptr);
      }
      break;

    case effGetParamLabel:
      if (ptr)
      {
        getParameterLabel(index, (char*)ptr);
      }
      break;
    case effGetParamDisplay:
      if (ptr)
      {
        getParameterDisplay(index, (char*)ptr);
      }
      break;
    case effGetParamName:
      if (ptr)
      {
        getParameterName(index, (char*)ptr);
      }
      break;

    case effSetSampleRate:
      setSampleRate(opt);
      break;
    case effSetBlockSize:
      setBlockSize((VstInt32)value);
      break;
    case effMainsChanged:
      if (value == 0)
      {
        suspend();
      }
      else
      {
        resume();
      }
      break;

    case effEditGetRect:
      if (editor && ptr)
      {
        // The host gets a pointer to the rectangle, not a copy, so the editor must keep it alive
        // after the call.
        result = editor->getRect((ERect**)ptr) ? 1 : 0;
      }
      break;
    case effEditOpen:
      if (editor)
      {
        result = editor->open(ptr) ? 1 : 0;
      }
      break;
    case effEditClose:
      if (editor)
      {
        editor->close();
      }
      break;
    case effEditIdle:
      if (editor)
      {
        editor->idle();
      }
      break;

    case effIdentify:
      result = kVstIdentifyAnswer;
      break;

    case effGetChunk:
      if (ptr)
      {
        // A non-zero index asks for one preset, 0 for the whole bank. The data's address goes out
        // through ptr and its byte count is the answer.
        result = getChunk((void**)ptr, index != 0);
      }
      break;
    case effSetChunk:
      // Pointer and size are passed on as they came, so an override has to judge a null pointer or
      // a zero size itself.
      result = setChunk(ptr, (VstInt32)value, index != 0);
      break;

    default:
      break;
  }

  return result;
}

// -------------------------------------------------------------------------------------------------

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
  // The value is stored before the host hears of it, so a host that reads the parameter back
  // during the callback gets the new one.
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setUniqueID(VstInt32 iD)
{
  cEffect.uniqueID = iD;
}

void AudioEffect::setNumInputs(VstInt32 inputs)
{
  cEffect.numInputs = inputs;
}

void AudioEffect::setNumOutputs(VstInt32 outputs)
{
  cEffect.numOutputs = outputs;
}

// Changes one flag and keeps the others: clearing binary 100 in 101 leaves 001.
static void gSetFlag(AEffect& effect, VstInt32 flag, bool state)
{
  if (state)
  {
    effect.flags |= flag;
  }
  else
  {
    effect.flags &= ~flag;
  }
}

void AudioEffect::canProcessReplacing(bool state)
{
  gSetFlag(cEffect, effFlagsCanReplacing, state);
}

void AudioEffect::canDoubleReplacing(bool state)
{
  gSetFlag(cEffect, effFlagsCanDoubleReplacing, state);
}

void AudioEffect::programsAreChunks(bool state)
{
  gSetFlag(cEffect, effFlagsProgramChunks, state);
}

void AudioEffect::setInitialDelay(VstInt32 delay)
{
  cEffect.initialDelay = delay;
}

// Pointer and flag change together, so the host is told of an editor exactly when dispatcher has
// one to call. Null withdraws both.
void AudioEffect::setEditor(AEffEditor* editor)
{
  this->editor = editor;
  gSetFlag(cEffect, effFlagsHasEditor, editor != nullptr);
}

// -------------------------------------------------------------------------------------------------

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
  float opt)
{
  // The record's address tells the host which instance is calling. Without a callback the answer
  // is 0, so the wrappers built on this need no test of their own.
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion()
{
  VstInt32 version = (VstInt32)callHost(audioMasterVersion);
  return version != 0 ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
  return (VstInt32)callHost(audioMasterCurrentId);
}

void AudioEffect::masterIdle()
{
  callHost(audioMasterIdle);
}

} // namespace AVstSdk
