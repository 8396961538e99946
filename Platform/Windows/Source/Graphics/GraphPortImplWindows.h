#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"
#include "Platform/Windows/Source/Graphics/SurfaceImplWindows.h"

#include <windows.h>
#include <ddraw.h>

// The Win32 graph port: DirectDraw 7 surfaces in system memory, window back
// buffers presented through GDI or by DirectDraw blits to the primary
// surface, the monitors from the system's monitor list. Its log category is
// "GraphPort", failed DirectDraw calls while presenting log as "DirectDraw".
class TGraphPortImpl : public TPixelCopyGraphPort
{
public:
  static TGraphPort* SCreateInstance();

  // Throws TReadableException when DirectDraw cannot be opened.
  TGraphPortImpl();
  ~TGraphPortImpl() override;

  bool IsInitialized() const override;
  int WindowedMode() const override;
  void SetWindowedMode(int Mode) override;
  // The two halves of the switch.
  void EnterWindowedMode();
  void EnterFullscreenMode();
  TGraphPortWindow* MainWindow() const override;
  // The IDirectDraw7.
  void* PlatformDisplay() const override;
  // Re-creates DirectDraw and restores every surface.
  void UpdateScaleFactor() override;

  // Null when DirectDraw refuses the surface.
  TSurface* CreateWindowSurface(TGraphPortWindow* pWindow, const TPointT<int>& Size) override;
  TSurface* CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
    const TSurface::TPresentCallback& RestoreCallback) override;
  // System memory first, else where the driver likes; RGB555 below 16 bits
  // per pixel. Null (logged) on failure.
  IDirectDrawSurface7* CreateDirectDrawSurface(const TPointT<int>& Size);
  // The primary surface with its clipper. Throws TReadableException.
  TSurfaceImpl* CreatePrimarySurface();
  // Null until a presentation or mode switch needed it.
  TSurfaceImpl* PrimarySurface() const;
  const DDSURFACEDESC2& DisplayMode() const;

  // Never throw: what cannot be presented is left out.
  void PresentDirtyAreas(TGraphPortWindow* pWindow,
    const TList<TRectT<int> >& DirtyRects) override;
  void PresentRect(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect) override;
  // 0 when the window is not visible, else the last GDI or DirectDraw result.
  int PresentRectWithResult(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
    TSurface* pSurface, const TRectT<int>& SourceRect);

  // Releases DirectX.
  void ResetInitialized() override;

  // The description of a new off-screen surface for a display mode.
  static DDSURFACEDESC2 SOffscreenSurfaceDescription(const DDSURFACEDESC2& DisplayMode,
    const TPointT<int>& Size, DWORD Caps);
  // Whether a source surface goes to the screen through GDI rather than a
  // DirectDraw blit to the primary surface.
  static bool SUsesGdiPresentation(const DDSURFACEDESC2& Source, const DDSURFACEDESC2& Primary,
    bool CompatibilityBlitMode, bool SpansSeveralMonitors);

  // The path for a source surface; false when a surface description cannot
  // be read, and nothing is presented.
  bool ChoosePresentationPath(TSurfaceImpl* pSource, bool& rUsesGdi);

protected:
  TPixelFormat SurfacePixelFormat(const TSurface* pSurface) const override;

private:
  void CreateDirectDraw(const char* pCreateFailure, const char* pCooperativeLevelFailure);
  void ReleaseDirectDraw();
  void UpdateClipperWindow(HWND Window);
  bool ComputeSpansSeveralMonitors() const;

  int mMode;
  bool mIsInitialized;
  bool mComInitialized;
  bool mSpansSeveralMonitors;
  IDirectDraw7* mpDirectDraw;
  IDirectDrawClipper* mpClipper;
  DDSURFACEDESC2 mDisplayMode;
  TPtr<TSurfaceImpl> mpPrimarySurface;
};

// The virtual screen less the taskbar ("Shell_TrayWnd"): a horizontal bar
// takes its height off the top or the bottom, a vertical one its width off
// the left or the right.
TRectT<int> gDesktopWorkArea();
// The same for a given virtual screen and taskbar (null: none).
TRectT<int> gDesktopWorkAreaFor(const TRectT<int>& VirtualScreen, const RECT* pTaskbar);

// The screen's dots per inch, at least 96.
int gScreenDpi();

// The process's DPI awareness, for a stand-alone program only: the HiDPI
// preference from "Config.xml" (read before the preferences exist) decides
// system awareness or none. Negative on failure. A plug-in leaves it to the
// host and answers 0 without reading anything.
int gSetUpProcessDpiAwareness(bool RunningAsPlugin);
// The calling thread's and a window's DPI awareness, -1 when unknown.
int gThreadDpiAwareness();
int gWindowDpiAwareness(HWND Window);
// The awareness recorded when the graph port started, -1 when unknown.
int gStartupDpiAwareness();

// Gives the calling thread a window's DPI awareness for the scope's life.
class TThreadDpiAwarenessScope
{
public:
  explicit TThreadDpiAwarenessScope(HWND Window);
  ~TThreadDpiAwarenessScope();

  TThreadDpiAwarenessScope(const TThreadDpiAwarenessScope&) = delete;
  TThreadDpiAwarenessScope& operator=(const TThreadDpiAwarenessScope&) = delete;

private:
  void* mpPreviousContext;
};
