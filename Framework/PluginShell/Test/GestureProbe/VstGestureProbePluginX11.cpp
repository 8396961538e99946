// A minimal VST 2 effect with an editor of its own that makes parameter
// gestures by itself: from its idle call (or, with MORVEX_PROBE_ORDER=open,
// once from its open call) it begins an edit of its one parameter, moves the
// value through audioMasterAutomate for a few idle calls and ends the edit,
// over and over (automate-only: no begin and end; begin-only: a begin and
// an end with nothing between, only while the transport rolls). It prints each step, so that a host that dies shows how far
// it got. Built by tools/ardour-touch-check against our own VST layer.

#include "Framework/PluginShell/Source/VstSdk.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace AVstSdk;

namespace {

void gSay(const char* pFormat, int Number)
{
  std::fprintf(stderr, "gesture-probe: ");
  std::fprintf(stderr, pFormat, Number);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

// Whether the host's transport rolled in the last block, read by the editor.
std::atomic<int> sTransportPlaying { -1 };

class TProbeEditor : public AEffEditor
{
public:
  explicit TProbeEditor(AudioEffectX* pEffect) : AEffEditor(pEffect), mpEffect(pEffect)
  {
    mRect.top = 0;
    mRect.left = 0;
    mRect.bottom = 120;
    mRect.right = 240;
    const char* pOrder = std::getenv("MORVEX_PROBE_ORDER");
    mOrder = pOrder ? pOrder : "idle";
  }

  bool getRect(ERect** ppRect) override
  {
    *ppRect = &mRect;
    return true;
  }

  bool open(void* pParent) override
  {
    AEffEditor::open(pParent);
    mpDisplay = XOpenDisplay(nullptr);
    if (mpDisplay)
    {
      mWindow = XCreateSimpleWindow(mpDisplay, (Window)(uintptr_t)pParent, 0, 0, 240, 120, 0,
        0, 0x3060a0);
      XMapWindow(mpDisplay, mWindow);
      XSync(mpDisplay, False);
    }
    gSay("editor open (order '%d' = idle 0, open 1, automate-only 2, begin-only 3)",
      mOrder == "open" ? 1 : mOrder == "automate-only" ? 2 : mOrder == "begin-only" ? 3 : 0);
    mIdles = 0;
    mStep = -1;
    if (mOrder == "open")
    {
      Begin();
    }
    return true;
  }

  void close() override
  {
    if (mStep >= 0 && mOrder != "automate-only" && mOrder != "begin-only")
    {
      mpEffect->endEdit(0);
    }
    mStep = -1;
    if (mpDisplay)
    {
      XDestroyWindow(mpDisplay, mWindow);
      XCloseDisplay(mpDisplay);
      mpDisplay = nullptr;
    }
    gSay("editor closed after %d idle calls", mIdles);
    AEffEditor::close();
  }

  void idle() override
  {
    ++mIdles;
    if (mIdles % 20 == 0)
    {
      gSay("idle %d", mIdles);
      gSay("transport playing %d", sTransportPlaying.load());
    }
    if (mOrder == "begin-only")
    {
      // Only a begin and an end, while the transport rolls.
      if (mIdles % 60 == 0 && sTransportPlaying.load() == 1)
      {
        gSay("begin edit %d", ++mGestures);
        mpEffect->beginEdit(0);
        gSay("begin edit returned %d", mGestures);
        mpEffect->endEdit(0);
        gSay("end edit returned %d", mGestures);
      }
      return;
    }
    if (mStep < 0)
    {
      // A gesture every 60 idle calls (about a second in most hosts).
      if (mIdles % 60 == 0)
      {
        Begin();
      }
      return;
    }
    ++mStep;
    mValue = mValue > 0.9f ? 0.1f : mValue + 0.05f;
    mpEffect->setParameterAutomated(0, mValue);
    gSay("automate step %d", mStep);
    if (mStep == 10)
    {
      if (mOrder != "automate-only")
      {
        gSay("end edit %d", ++mGestures);
        mpEffect->endEdit(0);
        gSay("end edit returned %d", mGestures);
      }
      mStep = -1;
    }
  }

private:
  void Begin()
  {
    if (mOrder != "automate-only")
    {
      gSay("begin edit %d", mGestures + 1);
      mpEffect->beginEdit(0);
      gSay("begin edit returned %d", mGestures + 1);
    }
    mStep = 0;
  }

  AudioEffectX* mpEffect;
  ERect mRect;
  std::string mOrder;
  Display* mpDisplay = nullptr;
  Window mWindow = 0;
  int mIdles = 0;
  int mStep = -1;
  int mGestures = 0;
  float mValue = 0.5f;
};

class TProbePlugin : public AudioEffectX
{
public:
  explicit TProbePlugin(audioMasterCallback AudioMaster) : AudioEffectX(AudioMaster, 1, 1)
  {
    setUniqueID(0x4D764750); // "MvGP"
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    setEditor(new TProbeEditor(this));
  }

  void processReplacing(float** ppInputs, float** ppOutputs, VstInt32 Frames) override
  {
    if (const VstTimeInfo* pTime = getTimeInfo(kVstTransportPlaying))
    {
      sTransportPlaying = (pTime->flags & kVstTransportPlaying) ? 1 : 0;
    }
    for (int Channel = 0; Channel < 2; ++Channel)
    {
      std::memmove(ppOutputs[Channel], ppInputs[Channel], sizeof(float) * (size_t)Frames);
    }
  }

  void setParameter(VstInt32 Index, float Value) override
  {
    if (Index == 0)
    {
      mLevel = Value;
    }
  }
  float getParameter(VstInt32 Index) override { return Index == 0 ? mLevel : 0.0f; }
  void getParameterName(VstInt32, char* pText) override { std::strcpy(pText, "Level"); }
  void getParameterDisplay(VstInt32, char* pText) override
  {
    std::snprintf(pText, kVstMaxParamStrLen, "%.2f", mLevel);
  }
  bool getEffectName(char* pName) override
  {
    std::strcpy(pName, "GestureProbe");
    return true;
  }
  bool getProductString(char* pText) override
  {
    std::strcpy(pText, "GestureProbe");
    return true;
  }
  bool getVendorString(char* pText) override
  {
    std::strcpy(pText, "Morvex tests");
    return true;
  }
  VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }

private:
  float mLevel = 0.5f;
};

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(
  audioMasterCallback AudioMaster)
{
  if (!AudioMaster || AudioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
  {
    return nullptr;
  }
  return (new TProbePlugin(AudioMaster))->getAeffect();
}
