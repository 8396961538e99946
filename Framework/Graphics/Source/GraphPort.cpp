/*
 * Answers questions about the monitors, picks the interface scale from the preferences and the
 * screen resolution, and keeps the main window's mode and geometry in step with the preferences.
 * The monitor queries go through SMonitorLayout and ask again at each call; the resolution behind
 * the automatic scale is instead measured once and held in sCachedDpi until it is reset to -1.
 * That state is static, so it is usable before a graph port exists and outlasts one that is
 * destroyed. SaveWindowMetrics and ApplyWindowMetrics record the windowed geometry, which the free
 * functions at the end turn back into a size and a position.
 */
#include "Framework/Graphics/Source/GraphPort.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>

namespace
{
  // Process-wide, shared by all instances; touched on GUI threads only.
  int sCachedDpi = -1;
  bool sRunningFullscreen = false;
  TRectT<int> sFullscreenRect;
  bool sEarlyScaleFactorReadDone = false;
  bool sDefaultMonitorLogged = false;
  std::unique_ptr<TGraphPort::TMonitorLayout> spMonitorLayout;

  // Without a display there is nothing to measure: one monitor of a common
  // size at the lowest resolution stands in, so that sizes stay sensible.
  TGraphPort::TMonitorLayout SDefaultMonitorLayout()
  {
    // Each query comes here again while nothing can be measured, so the flag keeps the message to
    // one per process.
    if (!sDefaultMonitorLogged)
    {
      sDefaultMonitorLogged = true;
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("GraphPort", "No display to measure: assuming one monitor of %dx%d "
          "at %d dpi", (int)TGraphPort::kDefaultMonitorWidth,
          (int)TGraphPort::kDefaultMonitorHeight, (int)TGraphPort::kDefaultMonitorDpi);
      }
    }

    TGraphPort::TMonitorLayout Layout;
    const TRectT<int> Screen(0, 0, TGraphPort::kDefaultMonitorWidth,
      TGraphPort::kDefaultMonitorHeight);
    Layout.mDesktopWorkArea = Screen;
    // One entry goes into each list, because the lists are read in parallel by index.
    Layout.mMonitors.Append(Screen);
    Layout.mWorkAreas.Append(Screen);
    Layout.mResolutions.Append(TGraphPort::kDefaultMonitorDpi);
    return Layout;
  }

  // A test layout, else the display's, else the default monitor.
  TGraphPort::TMonitorLayout SMonitorLayout()
  {
    if (spMonitorLayout)
    {
      return *spMonitorLayout;
    }
    TGraphPort::TMonitorLayout Layout;
    // On false the local layout is dropped, so a partly filled one does not reach a caller.
    if (gPlatformMonitorLayout(&Layout))
    {
      return Layout;
    }
    return SDefaultMonitorLayout();
  }

  // The scale choice stored in "Config.xml" as
  // <root><GraphPortPrefs><UIScaleFactor>, copied into the preferences. A
  // text that is no value name gives "Auto".
  void SReadScaleFactorFromPreferencesFile(TGraphPortPrefs* pPrefs)
  {
    std::ifstream Stream(gFileSystemPath(gUserConfigsDir().Path() + TString("Config.xml")),
      std::ios::in | std::ios::binary);
    // A missing file is not an error: the preference keeps the value it has.
    if (!Stream.is_open())
    {
      return;
    }

    try
    {
      boost::property_tree::ptree Tree;
      boost::property_tree::read_xml(Stream, Tree,
        boost::property_tree::xml_parser::no_comments |
        boost::property_tree::xml_parser::trim_whitespace);
      // front() below needs at least one child, so an empty tree has to leave here.
      if (Tree.empty())
      {
        return;
      }

      // The first top-level element is taken as the root whatever its name is; the path below is
      // relative to it.
      const boost::property_tree::ptree& Root = Tree.front().second;
      // The dots in the path step down one level each. The optional form gives an empty result for
      // a missing node, where get_child would throw.
      const boost::optional<const boost::property_tree::ptree&> Value =
        Root.get_child_optional("GraphPortPrefs.UIScaleFactor");
      if (Value)
      {
        TObservableEnum<TGraphPort::TScaleFactor> ScaleFactor(TGraphPort::kScaleFactorAuto);
        ScaleFactor.FromString(TString(Value->data().c_str(), TString::kUtf8));
        pPrefs->mUIScaleFactor.SetValue(ScaleFactor.Value());
      }
    }
    catch (const std::exception& Exception)
    {
      // read_xml throws on malformed XML. The preference is written as the last step of the try
      // block, so a parse failure leaves it as it was.
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("GraphPort", "Failed to parse preferences file: %s", Exception.what());
      }
    }
  }
}

// -------------------------------------------------------------------------------------------------

TFraction TGraphPort::SUIScaleFactor()
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();

  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  // This is also false while a mode switch is in progress, so the flag tested below is what
  // prevents a second read from overwriting a newer choice.
  const bool Initialized = pGraphPort && pGraphPort->IsInitialized();
  // The read is kept for a call that has preferences to copy the choice to.
  if (!Initialized && !sEarlyScaleFactorReadDone && pPrefs)
  {
    // Set before the read, so that a missing or malformed file is not tried again at every call,
    // and a nested call for the scale during SetValue does not start another read.
    sEarlyScaleFactorReadDone = true;
    SReadScaleFactorFromPreferencesFile(pPrefs);
  }

  return SUIScaleFactorFor(pPrefs ? pPrefs->mUIScaleFactor.Value() : kScaleFactorAuto);
}

TFraction TGraphPort::SUIScaleFactorFor(int ScaleFactor)
{
  // -1 stands for "not measured yet". The point (1, 1) selects the monitor at the desktop's
  // origin, or the first one in the list if none covers it.
  if (sCachedDpi == -1)
  {
    sCachedDpi = SDpiAt(TPointT<int>(1, 1));
  }

  switch (ScaleFactor)
  {
    case kScaleFactor200:
      return TFraction(8, 4);
    case kScaleFactorAuto:
      // With the threshold at 168, a cached 192 gives 8/4, while 144 gives 4/4: there is no step
      // in between.
      return (sCachedDpi >= kHiDpiThreshold) ? TFraction(8, 4) : TFraction(4, 4);
    // Takes in kScaleFactor100 as well as any number that is no known choice.
    default:
      return TFraction(4, 4);
  }
}

TGraphPort::TScaleFactor TGraphPort::SScaleFactorForDpi(int Dpi)
{
  // 167 gives 100 % and 168 gives 200 %, the same border that the automatic choice uses; keep the
  // two in agreement.
  return (Dpi < kHiDpiThreshold) ? kScaleFactor100 : kScaleFactor200;
}

bool TGraphPort::SIsRunningFullscreen()
{
  return sRunningFullscreen;
}

TRectT<int> TGraphPort::SFullscreenRect()
{
  return sFullscreenRect;
}

void TGraphPort::SSetFullscreenState(bool Fullscreen, const TRectT<int>& Rect)
{
  // The rectangle is compared too: moving from one monitor to another while fullscreen counts as a
  // change and is logged again.
  if (Fullscreen == sRunningFullscreen && Rect == sFullscreenRect)
  {
    return;
  }

  sRunningFullscreen = Fullscreen;
  sFullscreenRect = Rect;
  if (Fullscreen)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "Running fullscreen at '%d,%d,%d,%d'...",
        Rect.Left(), Rect.Top(), Rect.Width(), Rect.Height());
    }
  }
}

TRectT<int> TGraphPort::SDesktopWorkArea()
{
  if (sRunningFullscreen)
  {
    return sFullscreenRect;
  }
  return SMonitorLayout().mDesktopWorkArea;
}

void TGraphPort::SEnumerateMonitors(TList<TRectT<int> >* pMonitors,
  TList<TRectT<int> >* pWorkAreas, TList<int>* pResolutions)
{
  // One snapshot feeds all three lists, so their indices match. A caller that needs two lists
  // should ask for both in one call, as SDpiAt does.
  const TMonitorLayout Layout = SMonitorLayout();
  if (pMonitors)
  {
    *pMonitors = Layout.mMonitors;
  }
  if (pWorkAreas)
  {
    *pWorkAreas = Layout.mWorkAreas;
  }
  if (pResolutions)
  {
    *pResolutions = Layout.mResolutions;
  }
}

TRectT<int> TGraphPort::SWorkAreaAt(const TPointT<int>& Point)
{
  if (sRunningFullscreen)
  {
    return sFullscreenRect;
  }

  TList<TRectT<int> > WorkAreas;
  SEnumerateMonitors(nullptr, &WorkAreas, nullptr);
  for (const TRectT<int>& WorkArea : WorkAreas)
  {
    // The point is tested against the work areas, not the full monitor rectangles, so a point in a
    // strip that a work area leaves out does not match that entry.
    if (SRectContains(WorkArea, Point))
    {
      return WorkArea;
    }
  }
  return WorkAreas.IsEmpty() ? TRectT<int>() : WorkAreas.First();
}

TRectT<int> TGraphPort::SMonitorRectAt(const TPointT<int>& Point)
{
  TList<TRectT<int> > Monitors;
  SEnumerateMonitors(&Monitors, nullptr, nullptr);
  for (const TRectT<int>& Monitor : Monitors)
  {
    if (SRectContains(Monitor, Point))
    {
      return Monitor;
    }
  }
  return Monitors.IsEmpty() ? TRectT<int>() : Monitors.First();
}

int TGraphPort::SDpiAt(const TPointT<int>& Point)
{
  TList<TRectT<int> > Monitors;
  TList<int> Resolutions;
  SEnumerateMonitors(&Monitors, nullptr, &Resolutions);
  // Stops at the shorter list, since an installed layout may hold lists of different lengths.
  for (int i = 0; i < Monitors.Size() && i < Resolutions.Size(); ++i)
  {
    if (SRectContains(Monitors[i], Point))
    {
      return Resolutions[i];
    }
  }
  return Resolutions.IsEmpty() ? (int)kDefaultMonitorDpi : Resolutions.First();
}

bool TGraphPort::SRectContains(const TRectT<int>& Rect, const TPointT<int>& Point)
{
  // The right and bottom edges are excluded, so neighbouring monitors do not share a pixel: with
  // one from 0 to 1920 and the next from 1920 to 3840, x = 1920 belongs to the second. An empty
  // rectangle contains nothing.
  return Rect.Left() <= Point.X() && Point.X() < Rect.Right() &&
    Rect.Top() <= Point.Y() && Point.Y() < Rect.Bottom();
}

void TGraphPort::SSetMonitorLayout(const TMonitorLayout* pLayout)
{
  // sCachedDpi is not touched, so an automatic scale that was already measured stays until that
  // cache is reset.
  spMonitorLayout.reset(pLayout ? new TMonitorLayout(*pLayout) : nullptr);
}

void TGraphPort::SResetEarlyScaleFactorRead()
{
  sEarlyScaleFactorReadDone = false;
}

int TGraphPort::SCachedDpi()
{
  return sCachedDpi;
}

void TGraphPort::SSetCachedDpi(int Dpi)
{
  sCachedDpi = Dpi;
}

// -------------------------------------------------------------------------------------------------

TGraphPort::TGraphPort()
  : mpMainWindow(nullptr),
    mpMainPlatformWindow(nullptr)
{
  // The preferences exist before the graph port (graphics start-up).
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();

  mpScaleFactorObserver = new TForwardingObserver<TGraphPort>(this,
    &TGraphPort::OnUIScaleFactorChanged);
  mpHiDPIObserver = new TForwardingObserver<TGraphPort>(this,
    &TGraphPort::OnEnableHiDPIDisplayChanged);

  // Observers are attached here and nowhere else in the class, so preferences created after the
  // graph port would not be watched.
  if (pPrefs)
  {
    pPrefs->mUIScaleFactor.AddObserver(TObservable::TObserverCallback(
      mpScaleFactorObserver.Object(), &TForwardingObserver<TGraphPort>::OnNotification),
      TObservable::kDeliverInObserverThread);
    pPrefs->mEnableHiDPIDisplay.AddObserver(TObservable::TObserverCallback(
      mpHiDPIObserver.Object(), &TForwardingObserver<TGraphPort>::OnNotification),
      TObservable::kDeliverInObserverThread);
  }
}

TGraphPort::~TGraphPort()
{
  mpScaleFactorObserver = nullptr;
  mpHiDPIObserver = nullptr;
}

void TGraphPort::OnFinalizeSingletonConstruction()
{
}

void TGraphPort::OnPrepareSingletonDestruction()
{
}

void TGraphPort::OnUIScaleFactorChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    // The choice has changed but not the screen, so the cached resolution stays and just the
    // bitmaps are dropped.
    FlushBitmapCache();
  }
}

void TGraphPort::OnEnableHiDPIDisplayChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    // Reset ahead of the flush, so that anything rebuilt afterwards measures the resolution afresh
    // when it asks for the automatic scale.
    sCachedDpi = -1;
    FlushBitmapCache();
  }
}

// -------------------------------------------------------------------------------------------------

void gDestroyGraphPort()
{
  TSingleton<TGraphPort>::SDestroy();
}

// -------------------------------------------------------------------------------------------------

void TGraphPort::SetMainWindow(TGraphPortWindow* pViewWindow, TGraphPortWindow* pWindow)
{
  mpMainWindow = pViewWindow;
  mpMainPlatformWindow = pWindow;
}

void TGraphPort::ApplyWindowMetrics()
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (!pGraphPort || !pPrefs)
  {
    return;
  }
  TGraphPortWindow* pMain = pGraphPort->MainPlatformWindow();
  if (pPrefs->mWindowedMode.Value())
  {
    pGraphPort->SetWindowedMode(0);
    // Maximising comes after the switch, when the window has been set up in windowed mode.
    if (pPrefs->mWindowedModeIsMaximized.Value() && pMain)
    {
      pMain->Maximize();
    }
  }
  else
  {
    // The windowed geometry has to be read before the switch, as afterwards the window would
    // report its fullscreen one. In mode 1 or 2 there is no windowed geometry to read, and the
    // stored values stay.
    if (pGraphPort->WindowedMode() == 0 && pMain)
    {
      const bool Maximized = pMain->IsMaximized();
      // Noted before Restore, which ends the maximised state.
      pPrefs->mWindowedModeIsMaximized = Maximized;
      if (Maximized)
      {
        // Restored first, so that the position and size read next are the normal ones and not
        // those of the maximised window.
        pMain->Restore();
      }
      pPrefs->mWindowedModePosition = pMain->ClientPosition();
      pPrefs->mWindowedModeSize = pMain->ClientSize();
    }
    pGraphPort->SetWindowedMode(1);
  }
  // Taken from the mode actually reached, not the one asked for: if the window is still in mode 0
  // after a request for fullscreen, the preference goes back to windowed.
  pPrefs->mWindowedMode = pGraphPort->WindowedMode() == 0;
}

void TGraphPort::SaveWindowMetrics()
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  TGraphPortWindow* pMain = pGraphPort ? pGraphPort->MainPlatformWindow() : nullptr;
  if (!pPrefs || !pMain)
  {
    return;
  }
  switch (pGraphPort->WindowedMode())
  {
  case 0:
    // A window of fixed size leaves the stored geometry alone; just the mode is recorded for it.
    if (pMain->IsResizable())
    {
      const bool Minimized = pMain->IsMinimized();
      // A minimised window has no useful geometry, so the last stored position, size and maximised
      // state remain.
      if (!Minimized)
      {
        const bool Maximized = pMain->IsMaximized();
        pPrefs->mWindowedModeIsMaximized = Maximized;
        // While maximised, the stored position and size keep their last normal values, which the
        // window can return to later.
        if (!Maximized)
        {
          pPrefs->mWindowedModePosition = pMain->ClientPosition();
          pPrefs->mWindowedModeSize = pMain->ClientSize();
        }
      }
    }
    pPrefs->mWindowedMode = true;
    break;
  case 1:
  {
    const TPointT<int> Position = pMain->Position();
    const TPointT<int> Size = pMain->Size();
    // The centre lies well inside the monitor, unlike a corner on its edge. A window at (1920, 0)
    // of 1920 x 1080 gives (2880, 540).
    pPrefs->mFullScreenMonitorMatchPos = TPointT<int>(Position.X() + Size.X() / 2,
      Position.Y() + Size.Y() / 2);
    pPrefs->mWindowedMode = false;
    break;
  }
  default:
    // In the middle of a switch (mode 2) the geometry belongs to neither mode, so nothing is
    // recorded.
    break;
  }
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // Process-wide: one application layer serves every instance.
  TGraphPortApplicationLink sApplicationLink;
}

void gSetGraphPortApplicationLink(const TGraphPortApplicationLink* pLink)
{
  // The link is copied, so the caller's object may go away; null puts a default-constructed link
  // back.
  sApplicationLink = pLink ? *pLink : TGraphPortApplicationLink();
}

const TGraphPortApplicationLink& gGraphPortApplicationLink()
{
  return sApplicationLink;
}

bool gGraphPortApplicationIsRunning()
{
  // Without a callback the application counts as not running.
  return sApplicationLink.mpIsRunning && sApplicationLink.mpIsRunning();
}

TPointT<int> gWindowedModeClientSize(const TGraphPortWindow* pMain, const TPointT<int>& Bounds)
{
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  const TPointT<int> Minimum = pMain->MinimumSize();
  TPointT<int> Size = Minimum;
  // A stored size of (0, 0) means that none has been saved yet. In that case, and for a window of
  // fixed size, the minimum size is the starting point.
  if (pPrefs && pMain->IsResizable() && pPrefs->mWindowedModeSize.Value() != TPointT<int>(0, 0))
  {
    Size = pPrefs->mWindowedModeSize.Value();
  }
  int Width = std::max(Minimum.X(), Size.X());
  // Bounds below the minimum are ignored, so that capping cannot push the width under it. With a
  // minimum of 800 and bounds of 1920, a stored 2500 gives 1920 and a stored 500 gives 800. The
  // height follows the same steps on its own.
  if (Bounds.X() >= Minimum.X())
  {
    Width = std::min(Bounds.X(), Width);
  }
  int Height = std::max(Minimum.Y(), Size.Y());
  if (Bounds.Y() >= Minimum.Y())
  {
    Height = std::min(Bounds.Y(), Height);
  }
  return TPointT<int>(Width, Height);
}

void gPlaceWindowInWindowedMode(TGraphPortWindow* pMain, const TPointT<int>& Size)
{
  const bool WasResizable = pMain->IsResizable();
  // Made resizable for the size change and set back afterwards, so that a window of fixed size can
  // take the new size too.
  pMain->SetResizable(true);
  if (pMain->IsFullscreen())
  {
    pMain->LeaveFullscreen(Size);
  }
  else
  {
    pMain->SetClientSize(Size);
  }
  pMain->SetResizable(WasResizable);

  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // (-1, -1) marks "no stored position" and leads to centring, also when there are no preferences.
  // Placement follows sizing because the centre depends on the final size.
  const TPointT<int> Position = pPrefs ? pPrefs->mWindowedModePosition.Value() :
    TPointT<int>(-1, -1);
  if (Position == TPointT<int>(-1, -1))
  {
    pMain->CenterOnScreen();
  }
  else
  {
    pMain->SetClientPosition(Position);
  }

  // Before the application runs, the window is sized and placed here but not shown.
  if (gGraphPortApplicationIsRunning())
  {
    pMain->Show(false, true);
  }
}
