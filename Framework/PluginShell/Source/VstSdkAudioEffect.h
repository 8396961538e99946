#pragma once

#include "Framework/PluginShell/Source/VstSdkTypes.h"

namespace AVstSdk {

class AEffEditor;

// The VST 1 half of a plug-in: owns the effect record the host drives and
// turns the record's entries and the basic dispatcher opcodes into calls of
// its virtual operations.
//
// The record's entries call, in order: dispatcher (effClose also deletes the
// object), process, setParameter, getParameter, processReplacing and
// processDoubleReplacing. None of them lets an exception out into the host.
class AudioEffect
{
public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect(); // deletes the editor

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Opcodes effOpen to effSetChunk; everything else answers 0.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
    float opt);

  // State
  virtual void open() { }
  virtual void close() { }
  virtual void suspend() { }
  virtual void resume() { }

  virtual void setSampleRate(float sampleRate) { this->sampleRate = sampleRate; }
  virtual void setBlockSize(VstInt32 blockSize) { this->blockSize = blockSize; }

  // Audio. processReplacing is mandatory; process accumulates into the outputs
  // (deprecated, kept for old hosts).
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double** inputs, double** outputs,
    VstInt32 sampleFrames) { }
  virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames) { }

  // Parameters, values normalised to 0 .. 1
  virtual void setParameter(VstInt32 index, float value) { }
  virtual float getParameter(VstInt32 index) { return 0.0f; }
  // Sets the parameter and tells the host (audioMasterAutomate).
  virtual void setParameterAutomated(VstInt32 index, float value);

  // Programs and texts; buffers are the host's
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* name) { }
  virtual void getProgramName(char* name) { *name = 0; }
  virtual void getParameterLabel(VstInt32 index, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32 index, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32 index, char* text) { *text = 0; }

  // Chunks (only asked for when programsAreChunks is set). The data stays
  // owned by the plug-in and valid until the next chunk call.
  virtual VstInt32 getChunk(void** data, bool isPreset = false) { return 0; }
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) { return 0; }

  // Effect record set-up
  virtual void setUniqueID(VstInt32 iD);
  virtual void setNumInputs(VstInt32 inputs);
  virtual void setNumOutputs(VstInt32 outputs);
  virtual void canProcessReplacing(bool state = true);
  virtual void canDoubleReplacing(bool state = true);
  virtual void programsAreChunks(bool state = true);
  virtual void setInitialDelay(VstInt32 delay);

  // The editor, owned (and deleted) by the effect from now on; sets or clears
  // effFlagsHasEditor. An editor set before is not deleted here.
  virtual void setEditor(AEffEditor* editor);
  virtual AEffEditor* getEditor() { return editor; }

  virtual AEffect* getAeffect() { return &cEffect; }
  virtual float getSampleRate() { return sampleRate; }
  virtual VstInt32 getBlockSize() { return blockSize; }

  // Host calls
  virtual VstInt32 getMasterVersion(); // 1 when the host does not answer
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();

protected:
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
    void* ptr = nullptr, float opt = 0.0f);

  audioMasterCallback audioMaster;
  AEffEditor* editor;
  float sampleRate;   // 44100 until the host sets one
  VstInt32 blockSize; // 1024 until the host sets one
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram;
  AEffect cEffect;
};

} // namespace AVstSdk
