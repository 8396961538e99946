#pragma once

#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"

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
  // Checks the screen's depth (15, 16 or 24); without a main window there is
  // nothing to switch, so the mode stays as it is.
  void SetWindowedMode(int Mode) override;
  TViewWindow* MainWindow() const override;
  void* PlatformDisplay() const override;

  TSurface* CreateWindowSurface(TWindow* pWindow, const TPointT<int>& Size) override;
  TSurface* CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
    const TSurface::TPresentCallback& RestoreCallback) override;

  void PresentDirtyAreas(TWindow* pWindow, const TList<TRectT<int> >& DirtyRects) override;
  void PresentRect(TWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect) override;

  void ResetInitialized() override;

  // The windows layer presents its X windows through these; without them
  // presenting does nothing.
  typedef void (*TPresentDirtyAreasFunc)(TWindow* pWindow, const TList<TRectT<int> >& Rects);
  typedef void (*TPresentRectFunc)(TWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect);
  static void SSetPresentFuncs(TPresentDirtyAreasFunc pDirtyAreas, TPresentRectFunc pRect);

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
