#pragma once

#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"

// Xlib's event, declared without Xlib's macros.
typedef union _XEvent XEvent;

// The X11 graph port: surfaces over XImages (shared memory first for
// windows), the monitors from Xinerama and the root window's properties.
// Without a display it stays usable: surfaces throw TReadableException and
// the monitor queries answer one default monitor.
class TGraphPortImpl : public TPixelCopyGraphPort
{
public:
  static TGraphPort* SCreateInstance();

  TGraphPortImpl();
  ~TGraphPortImpl() override;

  bool IsInitialized() const override;
  int WindowedMode() const override;
  // Checks the screen's depth (15, 16 or 24), then switches the main window;
  // without a main window there is nothing to switch.
  void SetWindowedMode(int Mode) override;
  // The two halves of the switch.
  void EnterWindowedMode();
  void EnterFullscreenMode();
  TGraphPortWindow* MainWindow() const override;
  void* PlatformDisplay() const override;
  bool CanCreateSurfaces() const override;

  TSurface* CreateWindowSurface(TGraphPortWindow* pWindow, const TPointT<int>& Size) override;
  TSurface* CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
    const TSurface::TPresentCallback& RestoreCallback) override;

  // Shared-memory surfaces present their merged bands and sync; client
  // memory flushes, from the tenth presentation of the process on it syncs.
  void PresentDirtyAreas(TGraphPortWindow* pWindow,
    const TList<TRectT<int> >& DirtyRects) override;
  // Clipped to the window's own back buffer.
  void PresentRect(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect) override;

  void ResetInitialized() override;

protected:
  TPixelFormat SurfacePixelFormat(const TSurface* pSurface) const override;

private:
  int mMode;
  bool mInitialized;
};

// Reads a property of 32-bit items of the root window from offset 0, at most
// Length items. 0 on success with the item count and the data (free it with
// XFree); -1 when the atom does not exist, the property is missing, not of
// format 32, or longer than Length.
int gReadRootWindowProperty(const char* pName, long Length, unsigned long* pNumberOfItems,
  unsigned char** ppData);

// Whether a window manager holds the root window's redirection; answered
// once per process. False without a display.
bool gIsWindowManagerRunning();

// The work area of a monitor: its intersection with the desktop work area
// when they share at least one pixel in both directions, else the monitor.
TRectT<int> gMonitorWorkArea(const TRectT<int>& Monitor, const TRectT<int>& DesktopWorkArea);

// Flushes the connection and hands pending X events to their windows'
// handlers until the queue is empty or the time has passed.
void gProcessXEvents(int MaxMilliseconds);

// Hands one event to the handler of its window. The window layer installs
// it at its start-up; without it the events are dropped, as for windows
// without a handler.
typedef void (*TXEventDispatchFunc)(XEvent* pEvent);
void gSetXEventDispatcher(TXEventDispatchFunc pDispatcher);
