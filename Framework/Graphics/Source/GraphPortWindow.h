#pragma once

#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"

class TSurface;

// What the graph port needs of a window: the window layer's windows
// implement it, so that the graph port can present their back buffers and
// switch a stand-alone application's main window between windowed and
// fullscreen mode without knowing the window classes. Sizes and client
// coordinates are logical units, screen positions and the back buffer
// pixels, as for the windows themselves.
class TGraphPortWindow
{
public:
  virtual ~TGraphPortWindow() { }

  // Presentation.
  virtual TFraction ScaleFactor() const = 0;
  // The back buffer; null before the window has one.
  virtual TSurface* Surface() const = 0;
  virtual bool IsVisible() const = 0;
  // The size in pixels a back buffer needs now.
  virtual TPointT<int> RequiredBackBufferSize() const = 0;
  // The native window (an X window id) and the graphics context to copy
  // into it (an X GC); 0 and null without a platform window.
  virtual unsigned long PlatformWindowHandle() const = 0;
  virtual void* PlatformGraphicsContext() const = 0;

  // The mode switch and the window metrics.
  virtual bool IsResizable() const = 0;
  virtual void SetResizable(bool Resizable) = 0;
  virtual void SetUsesSystemDecorations(bool Uses) = 0;
  virtual TPointT<int> MinimumSize() const = 0;
  virtual bool IsMaximized() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsFullscreen() const = 0;
  // Without a platform window both do nothing.
  virtual void EnterFullscreen(const TRectT<int>& MonitorRect) = 0;
  virtual void LeaveFullscreen(const TPointT<int>& ClientSize) = 0;
  virtual TPointT<int> ClientPosition() const = 0;
  virtual TPointT<int> ClientSize() const = 0;
  // The outer frame's position and size on the screen.
  virtual TPointT<int> Position() const = 0;
  virtual TPointT<int> Size() const = 0;
  virtual void SetClientSize(const TPointT<int>& Size) = 0;
  virtual void SetClientPosition(const TPointT<int>& Position) = 0;
  virtual void CenterOnScreen() = 0;
  virtual void Show(bool Maximized, bool Activate) = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
};

// What the mode switch asks of a stand-alone application object. The
// application layer installs it at its start-up; without it, as without an
// application object, the switch neither shows the window nor sends events.
class TGraphPortApplicationLink
{
public:
  // Whether an application object runs its main loop.
  bool (*mpIsRunning)() = nullptr;
  // Whether an application object wants the window manager's decorations.
  bool (*mpUsesSystemDecorations)() = nullptr;
  // Sends the before-switch event to a running application's event queue;
  // false when a listener refused the switch.
  bool (*mpSendBeforeSwitchingWindowedMode)() = nullptr;
  // Sends the after-switch event to a running application's event queue.
  void (*mpSendAfterSwitchingWindowedMode)() = nullptr;
};

// Installs the link (copied); null removes it.
void gSetGraphPortApplicationLink(const TGraphPortApplicationLink* pLink);
const TGraphPortApplicationLink& gGraphPortApplicationLink();
// Whether the link's application object runs its main loop.
bool gGraphPortApplicationIsRunning();

// The windowed mode's steps of the graph ports: the client size (the
// preferences' size for a resizable window, else the minimum; within Bounds
// where the minimum fits), then the window out of full screen at that
// size, at the preferences' position (centred without one), shown when an
// application runs.
TPointT<int> gWindowedModeClientSize(const TGraphPortWindow* pMain, const TPointT<int>& Bounds);
void gPlaceWindowInWindowedMode(TGraphPortWindow* pMain, const TPointT<int>& Size);
