#include "Framework/Graphics/Source/XDisplayX11.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/System.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace
{
  const char* const kLogCategory = "Graphport";

  // Process-wide: every instance shares the connection.
  Display* spDisplay = nullptr;
  bool sDisplayClosed = false;
  bool sDisplayFailed = false;

  void gCloseXDisplay()
  {
    if (spDisplay)
    {
      XCloseDisplay(spDisplay);
      spDisplay = nullptr;
    }
    sDisplayClosed = true;
  }

  struct TDisplayCloser
  {
    ~TDisplayCloser() { gCloseXDisplay(); }
  };

  // Stand-alone programs only: the connection is gone, so is the program.
  int gHandleXIOError(Display*)
  {
    TLog::SLog()->AddLine("System", "X ERROR: Connection to the X server was cut. Bailing out...");
    ::kill(0, SIGKILL);
    return 0;
  }

  int gHandleXError(Display* pDisplay, XErrorEvent* pEvent)
  {
    char ErrorText[1024] = { 0 };
    XGetErrorText(pDisplay, pEvent->error_code, ErrorText, sizeof(ErrorText));

    char RequestCode[16];
    std::snprintf(RequestCode, sizeof(RequestCode), "%d", (int)pEvent->request_code);
    char RequestText[1024] = { 0 };
    XGetErrorDatabaseText(pDisplay, "XRequest", RequestCode, "Unknown", RequestText,
      sizeof(RequestText));

    std::printf("X ERROR: Returned '%s' for operation '%s'\n", ErrorText, RequestText);
    return 0;
  }
}

Display* gXDisplay()
{
  if (spDisplay || sDisplayClosed || sDisplayFailed)
  {
    return spDisplay;
  }

  TLog* pLog = TLog::SLog();
  const bool StandAlone = !TSystem::RunningAsPlugin();
  if (StandAlone)
  {
    pLog->AddLine(kLogCategory, "Initialising XThreads...");
    if (!XInitThreads())
    {
      pLog->AddLine(kLogCategory,
        "Warning: Failed to enable the Xlib support for concurrent threads...");
    }
  }

  const char* pName = std::getenv("DISPLAY");
  if (pName)
  {
    pLog->AddLine(kLogCategory, "Opening XDisplay '%s' (configured via 'DISPLAY' env)...", pName);
  }
  else
  {
    pLog->AddLine(kLogCategory, "Opening the default XDisplay (:0.0)...");
    pName = ":0.0";
  }

  spDisplay = XOpenDisplay(pName);
  if (!spDisplay)
  {
    pLog->AddLine("System", "X ERROR: Failed to open the X Display. Bailing out...");
    sDisplayFailed = true;
    return nullptr;
  }

  pLog->AddLine(kLogCategory, "XDisplay was successfully opened");
  // Closed when the process ends or the plug-in is unloaded, whichever
  // comes first: a static's destructor belongs to this library, where an
  // atexit function may outlive it. Made after the optional X libraries were
  // opened, it also runs before they are closed, whose hooks the connection
  // calls while it closes.
  static const TDisplayCloser sCloser;
  (void)sCloser;

  if (StandAlone)
  {
    XSetIOErrorHandler(gHandleXIOError);
    XSetErrorHandler(gHandleXError);
  }
  return spDisplay;
}

void gRetryXDisplay()
{
  sDisplayFailed = false;
}

// -- TXErrorTrap --------------------------------------------------------------

int TXErrorTrap::sDepth = 0;
XErrorHandler TXErrorTrap::spPreviousHandler = nullptr;
std::bitset<256> TXErrorTrap::sErrorCodes;
unsigned long TXErrorTrap::sLastSerials[256] = {};

TXErrorTrap::TXErrorTrap()
  : mFirstRequest(spDisplay ? NextRequest(spDisplay) : 0)
{
  if (sDepth++ == 0)
  {
    sErrorCodes.reset();
    spPreviousHandler = XSetErrorHandler(SHandleError);
  }
}

TXErrorTrap::~TXErrorTrap()
{
  if (--sDepth == 0)
  {
    sErrorCodes.reset();
    XSetErrorHandler(spPreviousHandler);
    spPreviousHandler = nullptr;
  }
}

bool TXErrorTrap::ErrorOccurred() const
{
  for (int Code = 0; Code < 256; ++Code)
  {
    if (ErrorOccurred(Code))
    {
      return true;
    }
  }
  return false;
}

bool TXErrorTrap::ErrorOccurred(int ErrorCode) const
{
  // Errors arrive in request order: the last one of a code is inside the
  // scope when any of them is.
  return ErrorCode >= 0 && ErrorCode < 256 && sErrorCodes.test((size_t)ErrorCode) &&
    sLastSerials[ErrorCode] >= mFirstRequest;
}

int TXErrorTrap::SHandleError(Display* pDisplay, XErrorEvent* pEvent)
{
  if (pDisplay == spDisplay)
  {
    sErrorCodes.set(pEvent->error_code);
    sLastSerials[pEvent->error_code] = pEvent->serial;
    return 0;
  }
  // The host's connection: its own handler decides.
  return spPreviousHandler ? spPreviousHandler(pDisplay, pEvent) : 0;
}

// -- Client-side images -------------------------------------------------------

XImage* gCreateXImage(const TPointT<int>& Size)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay || Size.X() <= 0 || Size.Y() <= 0)
  {
    return nullptr;
  }

  const int Screen = DefaultScreen(pDisplay);
  const int Depth = DefaultDepth(pDisplay, Screen);
  const int BitsPerPixel = (Depth == 24) ? 32 : ((Depth == 15) ? 16 : Depth);
  const int BytesPerLine = ((BitsPerPixel + 7) / 8 * Size.X() + 15) / 16 * 16;

  const size_t Bytes = (size_t)BytesPerLine * (size_t)Size.Y();
  char* pMemory = static_cast<char*>(TMemory::AlignedAlloc("#SurfaceMemory", Bytes, 16));
  if (!pMemory)
  {
    return nullptr;
  }
  // Black until views paint: the heap's old bytes must never reach the
  // screen where a view leaves pixels alone.
  std::memset(pMemory, 0, Bytes);
  XImage* pImage = XCreateImage(pDisplay, DefaultVisual(pDisplay, Screen), (unsigned int)Depth,
    ZPixmap, 0, pMemory, (unsigned int)Size.X(), (unsigned int)Size.Y(), BitsPerPixel,
    BytesPerLine);
  if (!pImage)
  {
    TMemory::AlignedFree(pMemory);
  }
  return pImage;
}
