#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Enum.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Framework/Graphics/Source/Surface.h"

class TFont;
class TObservable;
struct TFontDescription;

// The display service of one instance: it knows the screen, creates the
// surfaces windows and bitmaps draw into and decides the interface scale
// factor (4/4 for 100 %, 8/4 for 200 %) from the graphics preferences and
// the screen's resolution. One per storage context.
//
// The monitor, work-area and resolution queries and the scale factor are
// static: they serve everyone, also before a graph port exists.
class TGraphPort : public TSingleton<TGraphPort>, public TGraphPortEnums
{
public:
  // The monitors as the static queries see them: parallel lists of monitor
  // rectangles, work areas and resolutions (dots per inch), and the desktop
  // work area. Tests install a layout of their own with SSetMonitorLayout.
  class TMonitorLayout
  {
  public:
    TRectT<int> mDesktopWorkArea;
    TList<TRectT<int> > mMonitors;
    TList<TRectT<int> > mWorkAreas;
    TList<int> mResolutions;
  };

  // The size and resolution of the one monitor that is assumed when there
  // is no display to measure.
  enum
  {
    kDefaultMonitorWidth = 1920,
    kDefaultMonitorHeight = 1080,
    kDefaultMonitorDpi = 96
  };

  // The smallest resolution that counts as 200 % for "Auto".
  enum { kHiDpiThreshold = 168 };

  // The effective scale factor of the preferences' mUIScaleFactor. The
  // first call in a process made while the graph port is not initialised
  // reads the choice from "Config.xml" first, so that the scale is known
  // before the preferences document is loaded.
  static TFraction SUIScaleFactor();
  // 8/4 for "200%", 4/4 for "100%"; "Auto" gives 8/4 when the primary
  // monitor's resolution (measured once and cached) is 168 or more.
  static TFraction SUIScaleFactorFor(int ScaleFactor);
  // "100%" below 168 dots per inch, else "200%".
  static TScaleFactor SScaleFactorForDpi(int Dpi);

  // Whether a main window covers a monitor, and which one. Process-wide.
  static bool SIsRunningFullscreen();
  static TRectT<int> SFullscreenRect();
  // Stores the state; entering fullscreen is logged once per change.
  static void SSetFullscreenState(bool Fullscreen, const TRectT<int>& Rect);

  // The work area of the current desktop; the fullscreen rectangle while
  // running fullscreen.
  static TRectT<int> SDesktopWorkArea();
  // Fills the given lists (any may be null) with one entry per monitor.
  static void SEnumerateMonitors(TList<TRectT<int> >* pMonitors,
    TList<TRectT<int> >* pWorkAreas, TList<int>* pResolutions);
  // The work area of the first monitor that contains the point, else the
  // first one; the fullscreen rectangle while running fullscreen.
  static TRectT<int> SWorkAreaAt(const TPointT<int>& Point);
  // The first monitor that contains the point, else the first monitor.
  static TRectT<int> SMonitorRectAt(const TPointT<int>& Point);
  // The resolution of the first monitor that contains the point, else of
  // the first monitor.
  static int SDpiAt(const TPointT<int>& Point);

  // Whether the point lies in the rectangle: x <= px < x + width and
  // y <= py < y + height.
  static bool SRectContains(const TRectT<int>& Rect, const TPointT<int>& Point);

  // Replaces what the monitor queries answer; null gives the display back.
  // The layout is copied.
  static void SSetMonitorLayout(const TMonitorLayout* pLayout);

  // Lets the next SUIScaleFactor read "Config.xml" again, as at the start
  // of a process; for tests of the early read.
  static void SResetEarlyScaleFactorRead();

  TGraphPort();
  ~TGraphPort() override;

  void OnFinalizeSingletonConstruction() override;
  void OnPrepareSingletonDestruction() override;

  // True once a windowed or fullscreen mode has been set up and no switch
  // is in progress.
  virtual bool IsInitialized() const = 0;
  // 0 windowed, 1 fullscreen, 2 switching.
  virtual int WindowedMode() const = 0;
  // Sets the main window up in mode 0 (windowed) or 1 (fullscreen).
  virtual void SetWindowedMode(int Mode) = 0;
  // The main window of a stand-alone application (its view window); null in
  // a plug-in.
  virtual TGraphPortWindow* MainWindow() const = 0;
  // The same window as the toolkit window the mode switch works on.
  TGraphPortWindow* MainPlatformWindow() const { return mpMainPlatformWindow; }
  // A stand-alone application hands its main window over (both views of it).
  void SetMainWindow(TGraphPortWindow* pViewWindow, TGraphPortWindow* pWindow);

  // Puts the main window into the mode the preferences ask for, and writes
  // back what the switch made of it.
  static void ApplyWindowMetrics();
  // Records the main window's position, size and mode in the preferences.
  static void SaveWindowMetrics();
  // The native display connection (an X Display*); null without one.
  virtual void* PlatformDisplay() const = 0;
  // Whether surfaces can be made now; the X11 port needs a display for them.
  virtual bool CanCreateSurfaces() const { return true; }

  // Measures the resolution again and flushes the bitmap cache.
  virtual void UpdateScaleFactor() = 0;
  // Drops every cached image-file surface and lets every loaded bitmap
  // drop its surface, so that it is rebuilt at its next use.
  virtual void FlushBitmapCache() = 0;

  // New surfaces the caller owns by reference count. Without a display they
  // throw TReadableException.
  // The back buffer of a window.
  virtual TSurface* CreateWindowSurface(TGraphPortWindow* pWindow,
    const TPointT<int>& Size) = 0;
  // A locked surface, cleared to black; the int is not used.
  virtual TSurface* CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
    const TSurface::TPresentCallback& RestoreCallback) = 0;
  // An image file (BMP, PNG, JPEG, TIFF) as an off-screen surface in the
  // screen's format; an alpha channel becomes the surface's mask unless
  // Opaque is set. Throws TReadableException naming the path.
  virtual TSurface* CreateSurfaceFromFile(const TString& Path, int Unused,
    const TSurface::TPresentCallback& RestoreCallback, bool Opaque) = 0;

  // Copy the changed parts of a window's surface, or one rectangle of a
  // surface, to the window on the screen. Rectangles are logical units.
  virtual void PresentDirtyAreas(TGraphPortWindow* pWindow,
    const TList<TRectT<int> >& DirtyRects) = 0;
  virtual void PresentRect(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect) = 0;

  // The font engine's standard font of an index; null without the engine.
  virtual TFont* Font(int FontIndex) const = 0;
  // New FreeType fonts the caller owns by reference count; without the font
  // engine they throw TReadableException.
  virtual TFont* CreateFont(const TFontDescription& Description, bool UsesUiScaleFactor) = 0;
  virtual TFont* CreateFontFromFile(const TString& FileName, const TPointT<int>& Size,
    bool AntiAlias, bool UsesUiScaleFactor) = 0;

  // Clears the initialised flag.
  virtual void ResetInitialized() = 0;

protected:
  // The cached resolution of the primary monitor, -1 until measured.
  // Process-wide.
  static int SCachedDpi();
  static void SSetCachedDpi(int Dpi);

  // Not owned: nothing in a plug-in sets it.
  TGraphPortWindow* mpMainWindow;
  TGraphPortWindow* mpMainPlatformWindow;

private:
  void OnUIScaleFactorChanged(TObservable* pSender, int Message);
  void OnEnableHiDPIDisplayChanged(TObservable* pSender, int Message);

  TPtr<TForwardingObserver<TGraphPort> > mpScaleFactorObserver;
  TPtr<TForwardingObserver<TGraphPort> > mpHiDPIObserver;
};

// Creates the current context's graph port (the platform's) and registers it
// for the contexts created later; the preferences must exist.
TGraphPort* gCreateGraphPort();
// Destroys the current context's graph port, when there is one.
void gDestroyGraphPort();

// The platform's measurement of the monitors; false when there is no
// display to measure.
bool gPlatformMonitorLayout(TGraphPort::TMonitorLayout* pLayout);
