#include "Framework/PluginShell/Source/VstEditorXEventsX11.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

// Last: Xlib's macros clash with the toolkit's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Events that other threads handed in between two idle calls: a few
// frames' worth of pointer motion; more are dropped.
const int kMaxQueuedEvents = 64;

struct TXEventWindow
{
  TGlobalStorage::TContextId mContext;
  std::thread::id mGuiThread;
  int mNumberOfQueuedEvents;
  XEvent mQueuedEvents[kMaxQueuedEvents];
};

// The map and the trampoline page are process-wide; the mutex guards both.
// It is never held while events are pumped.
std::mutex& gMapMutex()
{
  static std::mutex sMutex;
  return sMutex;
}

std::map<unsigned long, TXEventWindow>& gMap()
{
  static std::map<unsigned long, TXEventWindow> sMap;
  return sMap;
}

void* spTrampolinePage = nullptr;

void* gMakeTrampolinePage()
{
  const size_t PageSize = 4096;
  void* pPage = mmap(nullptr, PageSize, PROT_READ | PROT_WRITE,
    MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (pPage == MAP_FAILED)
  {
    return nullptr;
  }
  // jmp qword ptr [rip + 0], followed by the target address.
  unsigned char* pCode = static_cast<unsigned char*>(pPage);
  const unsigned char Jump[6] = { 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00 };
  std::memcpy(pCode, Jump, sizeof(Jump));
  void (*pTarget)(XEvent*) = gVstEditorXEventProc;
  const uint64_t Address = (uint64_t)(uintptr_t)pTarget;
  std::memcpy(pCode + sizeof(Jump), &Address, sizeof(Address));
  __builtin___clear_cache((char*)pCode, (char*)pCode + sizeof(Jump) + sizeof(Address));
  if (mprotect(pPage, PageSize, PROT_READ | PROT_EXEC) != 0)
  {
    munmap(pPage, PageSize);
    return nullptr;
  }
  return pPage;
}

void* gTrampolineLocked()
{
  if (!spTrampolinePage)
  {
    spTrampolinePage = gMakeTrampolinePage();
  }
  return spTrampolinePage;
}

// Hands the events to our own connection and pumps them; the caller is the
// window's GUI thread inside the instance's context.
void gPutBackAndPump(Display* pDisplay, XEvent* pEvents, int Count)
{
  // Each put-back event goes to the head of the queue: the newest first.
  for (int i = Count - 1; i >= 0; --i)
  {
    pEvents[i].xany.display = pDisplay;
    XPutBackEvent(pDisplay, &pEvents[i]);
  }
  gProcessXEvents(250);
}

} // namespace

// =================================================================================================

void* gVstEditorXEventTrampoline()
{
  const std::lock_guard<std::mutex> Lock(gMapMutex());
  return gTrampolineLocked();
}

bool gOfferVstEditorXEventProc(unsigned long XWindow, TGlobalStorage::TContextId Context)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay || !XWindow)
  {
    return false;
  }
  void* pPage = nullptr;
  {
    const std::lock_guard<std::mutex> Lock(gMapMutex());
    if (gMap().find(XWindow) == gMap().end())
    {
      TXEventWindow& rEntry = gMap()[XWindow];
      rEntry.mContext = Context;
      rEntry.mGuiThread = std::this_thread::get_id();
      rEntry.mNumberOfQueuedEvents = 0;
    }
    pPage = gTrampolineLocked();
  }
  if (!pPage)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("VstEditor", "Failed to mmap memory for XEventProc");
    }
    return false;
  }
  const Atom Property = XInternAtom(pDisplay, "_XEventProc", False);
  // Format 32 items are longs in Xlib's buffer, 32 bits on the wire.
  long Items[2] = { (long)(uintptr_t)pPage, 0 };
  XChangeProperty(pDisplay, (Window)XWindow, Property, Property, 32, PropModeReplace,
    reinterpret_cast<unsigned char*>(Items), 2);
  return true;
}

void gWithdrawVstEditorXEventProc(unsigned long XWindow)
{
  const std::lock_guard<std::mutex> Lock(gMapMutex());
  gMap().erase(XWindow);
}

void gSetVstEditorXEventThread(unsigned long XWindow, std::thread::id Thread)
{
  const std::lock_guard<std::mutex> Lock(gMapMutex());
  auto Iter = gMap().find(XWindow);
  if (Iter != gMap().end())
  {
    Iter->second.mGuiThread = Thread;
  }
}

int gNumberOfQueuedVstEditorXEvents(unsigned long XWindow)
{
  const std::lock_guard<std::mutex> Lock(gMapMutex());
  auto Iter = gMap().find(XWindow);
  return Iter != gMap().end() ? Iter->second.mNumberOfQueuedEvents : 0;
}

bool gProcessQueuedVstEditorXEvents(unsigned long XWindow)
{
  XEvent Events[kMaxQueuedEvents];
  int Count = 0;
  {
    const std::lock_guard<std::mutex> Lock(gMapMutex());
    auto Iter = gMap().find(XWindow);
    if (Iter == gMap().end() || Iter->second.mNumberOfQueuedEvents == 0)
    {
      return false;
    }
    Count = Iter->second.mNumberOfQueuedEvents;
    std::memcpy(Events, Iter->second.mQueuedEvents, Count * sizeof(XEvent));
    Iter->second.mNumberOfQueuedEvents = 0;
  }
  if (Display* pDisplay = gXDisplay())
  {
    gPutBackAndPump(pDisplay, Events, Count);
  }
  return true;
}

void gVstEditorXEventProc(XEvent* pEvent)
{
  if (!pEvent)
  {
    return;
  }
  try
  {
    TGlobalStorage::TContextId Context;
    {
      const std::lock_guard<std::mutex> Lock(gMapMutex());
      auto Iter = gMap().find((unsigned long)pEvent->xany.window);
      if (Iter == gMap().end())
      {
        return;
      }
      TXEventWindow& rEntry = Iter->second;
      if (rEntry.mGuiThread != std::this_thread::get_id())
      {
        if (rEntry.mNumberOfQueuedEvents < kMaxQueuedEvents)
        {
          rEntry.mQueuedEvents[rEntry.mNumberOfQueuedEvents++] = *pEvent;
        }
        return;
      }
      Context = rEntry.mContext;
    }
    Display* pDisplay = gXDisplay();
    if (!pDisplay)
    {
      return;
    }
    const TGlobalStorage::TContextSwitch Switch(Context);
    const TThreadManager::TRegisterThread Unknown(TThreadManager::kUnknownThread);
    const TThreadManager::TRegisterThread Gui(TThreadManager::kGui);
    XEvent Event = *pEvent;
    gPutBackAndPump(pDisplay, &Event, 1);
  }
  catch (...)
  {
    // The host's call: nothing may leave it.
  }
}
