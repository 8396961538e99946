#pragma once

#include "Framework/PluginShell/Source/VstSdkAudioEffect.h"

namespace AVstSdk {

// The VST 2 half of a plug-in: the extended dispatcher opcodes and the
// host callbacks that came with VST 2.0 to 2.4.
class AudioEffectX : public AudioEffect
{
public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  ~AudioEffectX() override;

  // Opcodes effProcessEvents and above, then AudioEffect::dispatcher.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
    float opt) override;

  // Announces MIDI interest to old hosts when the plug-in can receive events.
  void resume() override;

  // Events: 1 when the events were taken
  virtual VstInt32 processEvents(VstEvents* events) { return 0; }

  // Parameters
  virtual bool canParameterBeAutomated(VstInt32 index) { return true; }
  virtual bool string2parameter(VstInt32 index, char* text) { return false; }
  virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* p) { return false; }
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);

  // Programs
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
  {
    return false;
  }
  virtual VstInt32 getNumCategories() { return 1; }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }
  virtual VstInt32 beginLoadBank(VstPatchChunkInfo* ptr) { return 0; }
  virtual VstInt32 beginLoadProgram(VstPatchChunkInfo* ptr) { return 0; }

  // Connections and configuration
  virtual bool ioChanged();
  virtual double updateSampleRate();
  virtual VstInt32 updateBlockSize();
  virtual VstInt32 getInputLatency();
  virtual VstInt32 getOutputLatency();
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties) { return false; }
  virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
    VstSpeakerArrangement* pluginOutput) { return false; }
  virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
    VstSpeakerArrangement** pluginOutput);
  virtual bool setBypass(bool onOff) { return false; }
  virtual bool setProcessPrecision(VstInt32 precision) { return false; }
  virtual VstInt32 getNumMidiInputChannels() { return 0; }
  virtual VstInt32 getNumMidiOutputChannels() { return 0; }
  virtual bool setPanLaw(VstInt32 type, float val) { return false; }

  // Realtime
  virtual VstTimeInfo* getTimeInfo(VstInt32 filter); // filter: VstTimeInfoFlags wanted
  virtual VstInt32 getCurrentProcessLevel();         // VstProcessLevels
  virtual VstInt32 getAutomationState();             // VstAutomationStates
  virtual bool sendVstEventsToHost(VstEvents* events);
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }
  virtual VstInt32 setTotalSampleToProcess(VstInt32 value) { return value; }
  virtual VstInt32 getGetTailSize() { return 0; } // 0: default, 1: no tail
  virtual VstInt32 fxIdle() { return 0; }         // effIdle, deprecated
  virtual bool wantEvents(VstInt32 filter = 1);  // audioMasterWantMidi, deprecated
  virtual bool needIdle();                        // audioMasterNeedIdle, deprecated

  // Host information; text buffers need kVstMaxVendorStrLen / kVstMaxProductStrLen
  // bytes, and their last byte is always a terminator afterwards.
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual VstInt32 getHostVendorVersion();
  virtual VstIntPtr hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg,
    float floatArg);
  virtual VstInt32 canHostDo(char* text); // the host's answer: 1 yes, -1 no, 0 don't know
  virtual VstInt32 getHostLanguage();     // VstHostLanguage
  virtual void* getDirectory();

  // Host display and window
  virtual bool updateDisplay();
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);

  // Plug-in information
  virtual bool getEffectName(char* name) { return false; }
  virtual bool getVendorString(char* text) { return false; }
  virtual bool getProductString(char* text) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg)
  {
    return 0;
  }
  virtual VstInt32 canDo(char* text) { return 0; } // 1 yes, -1 no, 0 don't know
  virtual VstInt32 getVstVersion() { return kVstVersion; }
  virtual VstPlugCategory getPlugCategory();
  virtual VstInt32 keysRequired() { return 0; } // effKeysRequired answers the opposite
  virtual VstInt32 getNextShellPlugin(char* name) { return 0; }

  // Effect record flags
  virtual void isSynth(bool state = true);
  virtual void noTail(bool state = true);
};

} // namespace AVstSdk
