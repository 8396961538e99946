#pragma once

#include "Framework/PluginShell/Source/VstSdkTypes.h"

namespace AVstSdk {

class AudioEffect;

// Base of a plug-in's editor. The effect's dispatcher forwards the editor
// opcodes (effEditGetRect, effEditOpen, effEditClose, effEditIdle, key and
// knob-mode opcodes) to it; the effect owns and deletes it.
class AEffEditor
{
public:
  explicit AEffEditor(AudioEffect* effect = nullptr)
    : effect(effect), systemWindow(nullptr) { }
  virtual ~AEffEditor() { }

  virtual AudioEffect* getEffect() { return effect; }

  // The editor's size; the rectangle stays owned by the editor.
  virtual bool getRect(ERect** rect) { *rect = nullptr; return false; }

  // ptr is the host's parent window (an X11 window id on Linux, an HWND on Windows).
  virtual bool open(void* ptr) { systemWindow = ptr; return false; }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() { }

  // Keys the host passes on instead of handling them; true when used.
  virtual bool onKeyDown(VstKeyCode& keyCode) { return false; }
  virtual bool onKeyUp(VstKeyCode& keyCode) { return false; }
  virtual bool onWheel(float distance) { return false; }
  virtual bool setKnobMode(VstInt32 val) { return false; }

protected:
  AudioEffect* effect;
  void* systemWindow;
};

} // namespace AVstSdk
