#pragma once

// The graphics start-up and shut-down as the application layer completes
// them, checked with and without a display: the steps run in their order,
// and a second instance context gets its own per-instance objects.

#include <gtest/gtest.h>

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/CursorImplX11.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphicsInit.h"

#include <string>
#include <vector>

namespace GraphicsStartUpCheck
{
  // What existed when a step ran: one letter per object, in this order:
  // P preferences, Q event queue, T timers, C cursor, B clipboards, G graph
  // port, F font engine, A window atoms, M bitmap file cache, K keyboard
  // translator.
  inline std::string SState()
  {
    std::string State;
    State += TSingleton<TGraphPortPrefs>::SInstance() ? "P" : "-";
    State += TApplicationEventQueue::SInstance() ? "Q" : "-";
    State += TSingleton<TTimerDispatcher>::SInstance() ? "T" : "-";
    State += TSingleton<TCursor>::SInstance() ? "C" : "-";
    State += TSingleton<TClipboardGlobals>::SInstance() ? "B" : "-";
    State += TSingleton<TGraphPort>::SInstance() ? "G" : "-";
    State += TSingleton<TFontEngine>::SInstance() ? "F" : "-";
    State += gXAtomWM_PROTOCOLS ? "A" : "-";
    State += TBitmap::SHasFileExistenceCache() ? "M" : "-";
    State += TSingleton<TKeyboardTranslator>::SInstance() ? "K" : "-";
    return State;
  }

  inline std::vector<std::string> sSteps;
  inline TGraphicsStepFunc spInstalled[kNumberOfGraphicsSteps] = { };

  inline TGlobalStorage::TContextId sRecordedContext = 0;

  // Only the first instance's steps: a second context makes and ends its
  // own objects too.
  inline void SRecord(const char* pName)
  {
    if (TGlobalStorage::SCurrentContext() == sRecordedContext)
    {
      sSteps.push_back(std::string(pName) + " " + SState());
    }
  }

  // Each recorder notes the state, then runs what was installed, so that
  // the check holds whether or not a layer filled the step.
  template <TGraphicsStep Step>
  void SRecordStep()
  {
    static const char* const kNames[kNumberOfGraphicsSteps] =
      { "clipboard", "clipboard gone" };
    SRecord(kNames[Step]);
    if (spInstalled[Step])
    {
      spInstalled[Step]();
    }
  }

  class TRecordingCursor : public TCursorImpl
  {
  public:
    static TCursor* SCreate()
    {
      SRecord("cursor");
      return new TRecordingCursor();
    }
    ~TRecordingCursor() override { SRecord("cursor gone"); }
  };

  // The whole start-up and shut-down; Display tells whether the X steps ran.
  inline void SCheckStepOrder(bool Display)
  {
    sSteps.clear();
    sRecordedContext = TGlobalStorage::SCurrentContext();
    // Atoms outlive the shut-down: an earlier case may have made them.
    for (const TXAtomEntry& Entry : gXAtomEntries)
    {
      *Entry.mpAtom = 0;
    }
    // The application layer's steps, as its start-up installs them.
    gInstallApplicationStartUp();
    const TGraphicsStep kSteps[] = { kGraphicsStepInitClipboard,
      kGraphicsStepExitClipboard };
    for (TGraphicsStep Step : kSteps)
    {
      spInstalled[Step] = gGraphicsStep(Step);
    }
    gSetGraphicsStep(kGraphicsStepInitClipboard, SRecordStep<kGraphicsStepInitClipboard>);
    gSetGraphicsStep(kGraphicsStepExitClipboard, SRecordStep<kGraphicsStepExitClipboard>);
    gSetCursorFactory(TRecordingCursor::SCreate);

    GraphicsInit();
    const std::string Atoms = Display ? "A" : "-";
    EXPECT_EQ(SState(), "PQTCBGF" + Atoms + "MK");
    EXPECT_TRUE(gFreeImageInitialized());

    // A second instance gets its own objects through the registered create
    // functions.
    TCursor* pFirstCursor = TSingleton<TCursor>::SInstance();
    TClipboard* pFirstClipboard = TClipboard::SSystemClipboard();
    TApplicationEventQueue* pFirstQueue = TApplicationEventQueue::SInstance();
    TTimerDispatcher* pFirstTimers = TSingleton<TTimerDispatcher>::SInstance();
    pFirstClipboard->SetText(TString("first"));
    const TGlobalStorage::TContextId Second = TGlobalStorage::SCreateNewContext();
    {
      const TGlobalStorage::TContextSwitch Switch(Second);
      TCursor* pCursor = TSingleton<TCursor>::SInstance();
      TClipboard* pClipboard = TClipboard::SSystemClipboard();
      TApplicationEventQueue* pQueue = TApplicationEventQueue::SInstance();
      TTimerDispatcher* pTimers = TSingleton<TTimerDispatcher>::SInstance();
      ASSERT_NE(pCursor, nullptr);
      ASSERT_NE(pClipboard, nullptr);
      ASSERT_NE(pQueue, nullptr);
      ASSERT_NE(pTimers, nullptr);
      EXPECT_NE(pCursor, pFirstCursor);
      EXPECT_NE(pClipboard, pFirstClipboard);
      EXPECT_NE(pQueue, pFirstQueue);
      EXPECT_NE(pTimers, pFirstTimers);
      // Its clipboards hold their own text.
      pClipboard->SetText(TString("second"));
      EXPECT_EQ(TSingleton<TClipboardGlobals>::SInstance()->mpOwner, pClipboard);
    }
    TGlobalStorage::SDestroyContext(Second);
    TString Text;
    pFirstClipboard->GetText(Text);
    EXPECT_EQ(Text, TString("first"));
    EXPECT_EQ(TSingleton<TClipboardGlobals>::SInstance()->mpOwner, pFirstClipboard);

    GraphicsExit();
    EXPECT_EQ(SState(), "-------" + Atoms + "--");
    EXPECT_FALSE(gFreeImageInitialized());

    // The bitmap cache (init 11, exit 5) shows in the neighbouring steps:
    // not yet there for the clipboard, gone before the clipboard goes.
    const std::vector<std::string> Expected = {
      // Init 5: after the preferences, queue and timers, before the rest.
      "cursor PQT-------",
      // Init 6: the clipboard after the cursor, before the graph port.
      "clipboard PQTC------",
      // Exit 10: after the graph port, the font engine and the preferences.
      "clipboard gone -QTCB--" + Atoms + "--",
      // Exit 11: after the clipboard, before the timers and the queue.
      "cursor gone -QTC---" + Atoms + "--" };
    EXPECT_EQ(sSteps, Expected);

    for (TGraphicsStep Step : kSteps)
    {
      gSetGraphicsStep(Step, spInstalled[Step]);
    }
    gSetCursorFactory(TCursorImpl::SCreateInstance);
  }
}
