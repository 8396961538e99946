/*
 * Adds the VST 2 opcodes and host requests to the basic effect. The dispatcher unpacks the untyped
 * arguments, calls the matching virtual method and turns bool answers into 1 or 0; opcodes it does
 * not list go on to AudioEffect::dispatcher. Requests to the host run the other way through
 * callHost, whose 0 for a missing callback turns into false, null or an unchanged cached value.
 * Resuming joins both directions: it consults the plug-in's own canDo and then asks the host for
 * events.
 */
#include "Framework/PluginShell/Source/VstSdkAudioEffectX.h"

#include "Framework/PluginShell/Source/VstSdkEditor.h"

namespace AVstSdk {

namespace {

// Hosts pass the modifier flags of effEditKeyDown/Up in the float argument.
unsigned char gModifierFlags(float opt)
{
  // The range is tested first because converting a float that does not fit the target type is
  // undefined. 3.0 gives 3 and 255.9 gives 255; -1, 256 and NaN give 0, as comparisons with NaN
  // are false.
  return (opt >= 0.0f && opt < 256.0f) ? (unsigned char)opt : 0;
}

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms,
  VstInt32 numParams)
  : AudioEffect(audioMaster, numPrograms, numParams)
{
}

AudioEffectX::~AudioEffectX()
{
}

// -------------------------------------------------------------------------------------------------

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
  float opt)
{
  VstIntPtr result = 0;

  switch (opcode)
  {
    case effProcessEvents:
      if (ptr)
      {
        result = processEvents((VstEvents*)ptr);
      }
      break;

    case effCanBeAutomated:
      result = canParameterBeAutomated(index) ? 1 : 0;
      break;
    case effString2Parameter:
      // A null text is passed on: in VST it asks whether the parameter can be set from text at
      // all, so an override must test the pointer before reading it.
      result = string2parameter(index, (char*)ptr) ? 1 : 0;
      break;
    case effGetParameterProperties:
      if (ptr)
      {
        result = getParameterProperties(index, (VstParameterProperties*)ptr) ? 1 : 0;
      }
      break;

    case effGetNumProgramCategories:
      result = getNumCategories();
      break;
    case effGetProgramNameIndexed:
      if (ptr)
      {
        // The order changes here: the category arrives in value and the program in index, but the
        // method takes the category first.
        result = getProgramNameIndexed((VstInt32)value, index, (char*)ptr) ? 1 : 0;
      }
      break;
    case effBeginSetProgram:
      result = beginSetProgram() ? 1 : 0;
      break;
    case effEndSetProgram:
      result = endSetProgram() ? 1 : 0;
      break;
    case effBeginLoadBank:
      if (ptr)
      {
        // Passed back unconverted, because VST gives the answer three meanings: 1 accepts, -1
        // refuses and 0 leaves it open.
        result = beginLoadBank((VstPatchChunkInfo*)ptr);
      }
      break;
    case effBeginLoadProgram:
      if (ptr)
      {
        result = beginLoadProgram((VstPatchChunkInfo*)ptr);
      }
      break;

    case effGetInputProperties:
      if (ptr)
      {
        result = getInputProperties(index, (VstPinProperties*)ptr) ? 1 : 0;
      }
      break;
    case effGetOutputProperties:
      if (ptr)
      {
        result = getOutputProperties(index, (VstPinProperties*)ptr) ? 1 : 0;
      }
      break;
    case effSetSpeakerArrangement:
      // The value argument carries a pointer here, the input arrangement, and ptr the output
      // arrangement. Both are needed, so the request is refused with 0 if either is missing.
      if (value && ptr)
      {
        result = setSpeakerArrangement((VstSpeakerArrangement*)value,
          (VstSpeakerArrangement*)ptr) ? 1 : 0;
      }
      break;
    case effGetSpeakerArrangement:
      // Both arguments are now addresses of pointers that the plug-in fills in, so the
      // arrangements it hands out must outlive the call.
      if (value && ptr)
      {
        result = getSpeakerArrangement((VstSpeakerArrangement**)value,
          (VstSpeakerArrangement**)ptr) ? 1 : 0;
      }
      break;
    case effSetBlockSizeAndSampleRate:
      // These are the same virtual setters that the two separate opcodes use, so an override sees
      // a change by either route. The answer stays 0.
      setBlockSize((VstInt32)value);
      setSampleRate(opt);
      break;
    case effSetBypass:
      result = setBypass(value != 0) ? 1 : 0;
      break;
    case effSetProcessPrecision:
      result = setProcessPrecision((VstInt32)value) ? 1 : 0;
      break;
    case effGetNumMidiInputChannels:
      result = getNumMidiInputChannels();
      break;
    case effGetNumMidiOutputChannels:
      result = getNumMidiOutputChannels();
      break;
    case effSetPanLaw:
      result = setPanLaw((VstInt32)value, opt) ? 1 : 0;
      break;

    case effGetPlugCategory:
      result = getPlugCategory();
      break;
    case effGetEffectName:
      if (ptr)
      {
        result = getEffectName((char*)ptr) ? 1 : 0;
      }
      break;
    case effGetVendorString:
      if (ptr)
      {
        result = getVendorString((char*)ptr) ? 1 : 0;
      }
      break;
    case effGetProductString:
      if (ptr)
      {
        result = getProductString((char*)ptr) ? 1 : 0;
      }
      break;
    case effGetVendorVersion:
      result = getVendorVersion();
      break;
    case effVendorSpecific:
      result = vendorSpecific(index, value, ptr, opt);
      break;
    case effCanDo:
      // Not reduced to 1 or 0, since a VST plug-in may answer 1 for yes, -1 for no and 0 for
      // unknown. The text is passed on untested.
      result = canDo((char*)ptr);
      break;
    case effGetTailSize:
      result = getGetTailSize();
      break;
    case effGetVstVersion:
      result = getVstVersion();
      break;
    case effKeysRequired:
      // The answer is reversed: VST 1 plug-ins, which never answer, get the keys.
      result = keysRequired() ? 0 : 1;
      break;
    case effShellGetNextPlugin:
      if (ptr)
      {
        result = getNextShellPlugin((char*)ptr);
      }
      break;

    case effIdle:
      result = fxIdle();
      break;
    case effStartProcess:
      result = startProcess();
      break;
    case effStopProcess:
      result = stopProcess();
      break;
    case effSetTotalSampleToProcess:
      result = setTotalSampleToProcess((VstInt32)value);
      break;

    case effEditKeyDown:
    case effEditKeyUp:
      if (editor)
      {
        // One key event is spread over three arguments: the character in index, the virtual key in
        // value and the modifiers in opt. Only the low 8 bits of value are kept, so 0x101 would
        // arrive as 1.
        VstKeyCode keyCode;
        keyCode.character = index;
        keyCode.virt = (unsigned char)value;
        keyCode.modifier = gModifierFlags(opt);
        const bool used = opcode == effEditKeyDown ? editor->onKeyDown(keyCode) :
          editor->onKeyUp(keyCode);
        result = used ? 1 : 0;
      }
      break;
    case effSetEditKnobMode:
      if (editor)
      {
        result = editor->setKnobMode((VstInt32)value) ? 1 : 0;
      }
      break;

    default:
      // Opening, closing, programs, chunks and the basic editor opcodes are handled there. A
      // derived class with its own dispatcher has to forward in the same way or it loses them.
      result = AudioEffect::dispatcher(opcode, index, value, ptr, opt);
      break;
  }

  return result;
}

// -------------------------------------------------------------------------------------------------

void AudioEffectX::resume()
{
  // Hosts before VST 2.4 only send events to plug-ins that asked for them.
  char receiveEvents[] = "receiveVstEvents";
  // Compared with exactly 1 because a refusal of -1 would pass a non-zero test. The text sits in a
  // local array since canDo takes a non-const pointer. An override of resume has to call this one
  // to keep the request for events.
  if (canDo(receiveEvents) == 1)
  {
    wantEvents();
  }
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
  // Opens a user gesture on one parameter, so the host can treat the automated changes that follow
  // as one edit. Each call needs an endEdit with the same index.
  return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
  return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::ioChanged()
{
  return callHost(audioMasterIOChanged) != 0;
}

double AudioEffectX::updateSampleRate()
{
  const VstIntPtr rate = callHost(audioMasterGetSampleRate);
  // No answer comes back as 0 and keeps the rate known so far. The member is written directly, so
  // an override of setSampleRate does not hear of the change.
  if (rate > 0)
  {
    sampleRate = (float)rate;
  }
  return sampleRate;
}

VstInt32 AudioEffectX::updateBlockSize()
{
  const VstIntPtr size = callHost(audioMasterGetBlockSize);
  // The same rule as for the sample rate: an answer of 512 is stored and returned, while 0 leaves
  // the old size, at first 1024, in place. An override of setBlockSize is not called.
  if (size > 0)
  {
    blockSize = (VstInt32)size;
  }
  return blockSize;
}

VstInt32 AudioEffectX::getInputLatency()
{
  return (VstInt32)callHost(audioMasterGetInputLatency);
}

VstInt32 AudioEffectX::getOutputLatency()
{
  return (VstInt32)callHost(audioMasterGetOutputLatency);
}

// The default for a plug-in with no arrangement to offer. Both pointers are cleared so that the
// host never reads an unset one; neither argument may be null, which dispatcher has checked.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
  VstSpeakerArrangement** pluginOutput)
{
  *pluginInput = nullptr;
  *pluginOutput = nullptr;
  return false;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
  // The host returns a pointer in its integer answer and keeps ownership of the record. Null means
  // no callback or no time information, so callers must test it, and the record's own flags tell
  // which fields are valid.
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
  return (VstInt32)callHost(audioMasterGetCurrentProcessLevel);
}

VstInt32 AudioEffectX::getAutomationState()
{
  return (VstInt32)callHost(audioMasterGetAutomationState);
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
  // Only 1 counts as success here, whereas the other bool requests accept any non-zero answer.
  return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::wantEvents(VstInt32 filter)
{
  return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::needIdle()
{
  return callHost(audioMasterNeedIdle) != 0;
}

// Some hosts fill the whole buffer without a terminator; the buffer is
// kVstMaxVendorStrLen (kVstMaxProductStrLen) bytes by contract, so its last
// byte can always be made one.
bool AudioEffectX::getHostVendorString(char* text)
{
  // The last byte is written even when the host does not answer, so text must not be null. In that
  // case the rest of the buffer keeps the caller's bytes, and only the returned flag tells whether
  // it holds a name.
  const bool answered = callHost(audioMasterGetVendorString, 0, 0, text) != 0;
  text[kVstMaxVendorStrLen - 1] = 0;
  return answered;
}

bool AudioEffectX::getHostProductString(char* text)
{
  const bool answered = callHost(audioMasterGetProductString, 0, 0, text) != 0;
  text[kVstMaxProductStrLen - 1] = 0;
  return answered;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
  return (VstInt32)callHost(audioMasterGetVendorVersion);
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg,
  float floatArg)
{
  return callHost(audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
  // The sign survives the cast, so callers can tell a host's -1 for no from 0 for unknown; a plain
  // non-zero test would mix up yes and no.
  return (VstInt32)callHost(audioMasterCanDo, 0, 0, text);
}

VstInt32 AudioEffectX::getHostLanguage()
{
  return (VstInt32)callHost(audioMasterGetLanguage);
}

void* AudioEffectX::getDirectory()
{
  return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::updateDisplay()
{
  return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
  // The width travels in the index argument and the height in value. On false the caller must not
  // assume the new size.
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
  // Read from the same flag that isSynth sets, so the category and the record agree unless a
  // derived class overrides this.
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

void AudioEffectX::isSynth(bool state)
{
  if (state)
  {
    cEffect.flags |= effFlagsIsSynth;
  }
  else
  {
    cEffect.flags &= ~effFlagsIsSynth;
  }
}

// True sets the flag, which tells the host that silent input gives silent output. A plug-in that
// rings on, such as a reverb, must leave it cleared or its tail may be cut off.
void AudioEffectX::noTail(bool state)
{
  if (state)
  {
    cEffect.flags |= effFlagsNoSoundInStop;
  }
  else
  {
    cEffect.flags &= ~effFlagsNoSoundInStop;
  }
}

} // namespace AVstSdk
