// The document headers come before Xlib's macros.
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XLibrariesX11.h"
#include "Framework/Document/Source/Observer.h"

#include <X11/Xatom.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Sets (or with no items deletes) a root property of 32-bit cardinals.
void SSetRootCardinals(const char* pName, const std::vector<long>& Items)
{
  Display* pDisplay = gXDisplay();
  const Atom Property = XInternAtom(pDisplay, pName, False);
  if (Items.empty())
  {
    XDeleteProperty(pDisplay, DefaultRootWindow(pDisplay), Property);
  }
  else
  {
    // For format 32 Xlib takes an array of long, even where a long has 64 bits. That is why the
    // items are a vector of long and not of 32-bit integers.
    XChangeProperty(pDisplay, DefaultRootWindow(pDisplay), Property, XA_CARDINAL, 32,
      PropModeReplace, reinterpret_cast<const unsigned char*>(Items.data()), (int)Items.size());
  }
  // Waits until the server has processed the request, so the code under test finds the new state.
  XSync(pDisplay, False);
}

TRectT<int> SRootRect()
{
  Display* pDisplay = gXDisplay();
  return TRectT<int>(0, 0, DisplayWidth(pDisplay, DefaultScreen(pDisplay)),
    DisplayHeight(pDisplay, DefaultScreen(pDisplay)));
}

// The work area of the one monitor for a desktop work area: with
// Xinerama's screen its overlap with the desktop's, else the desktop's.
TRectT<int> SMonitorsWorkArea(const TRectT<int>& Desktop)
{
  // Both questions matter: the library must be there and the extension active on this display. A
  // desktop area of 5000 by 5000 is then cut to the screen; otherwise it is returned as it is.
  return (gXLibraryIsAvailable(kXineramaLibrary) && gXineramaIsActive(gXDisplay())) ?
    gMonitorWorkArea(SRootRect(), Desktop) : Desktop;
}

// The screen-size formula of the resolution, before the floor of 96.
int SFormulaDpi()
{
  Display* pDisplay = gXDisplay();
  const int Screen = DefaultScreen(pDisplay);
  // Rounds down twice, once by the cast and once by the integer division: 1080 pixels on 286 mm
  // give 27432 / 286 = 95. The screen must report a height in millimetres other than 0.
  return (int)((double)DisplayHeight(pDisplay, Screen) * 25.4) / DisplayHeightMM(pDisplay, Screen);
}

// The Xft resource "dpi" of the run (MORVEX_TEST_XFT_DPI), published in the
// root's RESOURCE_MANAGER before our connection opens and reads it.
void SPublishXftDpiOnce()
{
  static bool sDone = false;
  const char* pXftDpi = std::getenv("MORVEX_TEST_XFT_DPI");
  // With the variable unset, the server's own resources stay untouched.
  if (sDone || !pXftDpi)
  {
    return;
  }
  sDone = true;
  // A connection of its own, because Xlib reads the resources when a connection opens. Using
  // gXDisplay here would open the shared one too early to see the value.
  Display* pOther = XOpenDisplay(std::getenv("DISPLAY"));
  ASSERT_NE(pOther, nullptr);
  const std::string Resources = std::string("Xft.dpi:\t") + pXftDpi + "\n";
  XChangeProperty(pOther, DefaultRootWindow(pOther), XA_RESOURCE_MANAGER, XA_STRING, 8,
    PropModeReplace, reinterpret_cast<const unsigned char*>(Resources.data()),
    (int)Resources.size());
  // The property has to be on the server before the caller opens the shared connection.
  XSync(pOther, False);
  XCloseDisplay(pOther);
}

// The graphics as an instance has them: preferences, graph port, fonts.
class TGraphPortImplTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Must stay ahead of the first gXDisplay call in SetUp, which needs to see the published
    // resource.
    SPublishXftDpiOnce();
    ASSERT_NE(gXDisplay(), nullptr);
    // Drops a layout that an earlier case may have set, so the real screen is measured.
    TGraphPort::SSetMonitorLayout(nullptr);
    GraphicsInit();
    // Fetched after GraphicsInit, which sets up the singleton.
    mpGraphPort = TSingleton<TGraphPort>::SInstance();
    ASSERT_NE(mpGraphPort, nullptr);
  }

  void TearDown() override
  {
    GraphicsExit();
    // Root properties belong to the server and would outlive the case, and even the process, so
    // they are deleted here.
    SSetRootCardinals("_NET_WORKAREA", {});
    SSetRootCardinals("_NET_CURRENT_DESKTOP", {});
  }

  // Not owned: the pointer is no longer valid once GraphicsExit has run.
  TGraphPort* mpGraphPort = nullptr;
};

}

TEST_F(TGraphPortImplTest, DesktopWorkAreaComesFromTheCurrentDesktopOrTheRoot)
{
  const TRectT<int> Root = SRootRect();
  // A desktop has four items: x, y, width and height. Desktop 1 therefore starts at item 4 and
  // gives (5, 6, 70, 80). Six items are not a multiple of four, and desktop 2 would need items 8
  // to 11 of a list of eight, so both fall back to the root.
  const struct
  {
    const char* mName;
    std::vector<long> mAreas;
    std::vector<long> mDesktop;
    TRectT<int> mExpected;
  } Cases[] = {
    { "no properties", {}, {}, Root },
    { "one desktop", { 0, 20, 900, 700 }, { 0 }, TRectT<int>(0, 20, 900, 700) },
    { "second desktop", { 0, 0, 10, 10, 5, 6, 70, 80 }, { 1 }, TRectT<int>(5, 6, 70, 80) },
    { "six items", { 0, 20, 900, 700, 1, 2 }, { 0 }, Root },
    { "desktop beyond the items", { 0, 0, 10, 10, 5, 6, 70, 80 }, { 2 }, Root },
    { "no current desktop", { 0, 20, 900, 700 }, {}, Root },
    { "beside the monitor", { 2000, 0, 100, 100 }, { 0 }, TRectT<int>(2000, 0, 100, 100) },
    { "larger than the monitor", { 0, 0, 5000, 5000 }, { 0 }, TRectT<int>(0, 0, 5000, 5000) },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    // Both properties are written for each case; an empty list deletes what the case before has
    // left.
    SSetRootCardinals("_NET_WORKAREA", Case.mAreas);
    SSetRootCardinals("_NET_CURRENT_DESKTOP", Case.mDesktop);
    // This area is not cut to the screen, as the last two cases show; the cut belongs to the work
    // areas of the monitors below.
    EXPECT_EQ(TGraphPort::SDesktopWorkArea(), Case.mExpected);

    // The one monitor covers the screen; its work area is the desktop's, cut
    // to the monitor where Xinerama names it, and all of the monitor where
    // the desktop's misses it.
    TList<TRectT<int> > Monitors, WorkAreas;
    TList<int> Resolutions;
    TGraphPort::SEnumerateMonitors(&Monitors, &WorkAreas, &Resolutions);
    ASSERT_EQ(Monitors.Size(), 1);
    EXPECT_EQ(Monitors[0], Root);
    EXPECT_EQ(WorkAreas[0], SMonitorsWorkArea(Case.mExpected));
    // A point far out still has to give the one monitor rather than an empty rectangle.
    EXPECT_EQ(TGraphPort::SWorkAreaAt(TPointT<int>(5000, 5000)), SMonitorsWorkArea(Case.mExpected));
    EXPECT_EQ(TGraphPort::SMonitorRectAt(TPointT<int>(5000, 5000)), Root);
  }
}

TEST_F(TGraphPortImplTest, RootPropertiesReadOnlyCompleteThirtyTwoBitItems)
{
  unsigned long Items = 0;
  unsigned char* pData = nullptr;
  // The failed read leaves pData null, so there is nothing to free.
  EXPECT_EQ(gReadRootWindowProperty("_MORVEX_NO_SUCH_ATOM", 4, &Items, &pData), -1);
  EXPECT_EQ(pData, nullptr);

  SSetRootCardinals("_NET_WORKAREA", { 1, 2, 3, 4, 5, 6, 7, 8 });
  // Longer than asked for: bytes are left over.
  EXPECT_EQ(gReadRootWindowProperty("_NET_WORKAREA", 4, &Items, &pData), -1);
  // An assertion, because the lines below read pData and must not run after a failed call.
  ASSERT_EQ(gReadRootWindowProperty("_NET_WORKAREA", 128, &Items, &pData), 0);
  EXPECT_EQ(Items, 8u);
  // Xlib hands out 32-bit items as an array of long too, so the last of the eight is read with
  // that type.
  EXPECT_EQ(reinterpret_cast<long*>(pData)[7], 8);
  // The caller owns the data of a successful read and returns it with XFree.
  XFree(pData);

  Display* pDisplay = gXDisplay();
  const Atom Property = XInternAtom(pDisplay, "_NET_WORKAREA", False);
  const char Bytes[] = "abcd";
  // Replaces the property by four single bytes. That is as long as one 32-bit item, so the length
  // gives no hint and the type or format has to be checked.
  XChangeProperty(pDisplay, DefaultRootWindow(pDisplay), Property, XA_STRING, 8,
    PropModeReplace, reinterpret_cast<const unsigned char*>(Bytes), 4);
  XSync(pDisplay, False);
  EXPECT_EQ(gReadRootWindowProperty("_NET_WORKAREA", 128, &Items, &pData), -1);
}

TEST(TMonitorWorkArea, IsTheOverlapWithTheDesktopOrTheWholeMonitor)
{
  // Covers x from 1920 to 3199 and y from 0 to 1023. A desktop area of 3200 by 994 from y 30 on
  // overlaps it in 1280 by 994 pixels.
  const TRectT<int> Monitor(1920, 0, 1280, 1024);
  EXPECT_EQ(gMonitorWorkArea(Monitor, TRectT<int>(0, 30, 3200, 994)),
    TRectT<int>(1920, 30, 1280, 994));
  // Only touching, or missing entirely: the monitor keeps its rectangle.
  EXPECT_EQ(gMonitorWorkArea(Monitor, TRectT<int>(0, 0, 1920, 1080)), Monitor);
  EXPECT_EQ(gMonitorWorkArea(Monitor, TRectT<int>(0, 2000, 100, 100)), Monitor);
  // Starts on the monitor's last pixel: an overlap of 1 by 1 is small but not empty, so it is
  // kept.
  EXPECT_EQ(gMonitorWorkArea(Monitor, TRectT<int>(3199, 1023, 5, 5)),
    TRectT<int>(3199, 1023, 1, 1));
}

TEST_F(TGraphPortImplTest, ResolutionIsXftsOrTheScreensAndAtLeast96)
{
  const char* pXftDpi = std::getenv("MORVEX_TEST_XFT_DPI");
  const char* pExpected = std::getenv("MORVEX_TEST_EXPECTED_DPI");
  // Without an expected value, or with the word "formula", the screen's own size decides, raised
  // to 96. An explicit number replaces the formula and the floor.
  int Expected = std::max(SFormulaDpi(), 96);
  if (pExpected && std::string(pExpected) != "formula")
  {
    Expected = std::atoi(pExpected);
  }
  SCOPED_TRACE(std::string("Xft.dpi ") + (pXftDpi ? pXftDpi : "unset"));

  EXPECT_EQ(TGraphPort::SDpiAt(TPointT<int>(1, 1)), Expected);
  // A point outside the screen gets the resolution of the one monitor as well.
  EXPECT_EQ(TGraphPort::SDpiAt(TPointT<int>(-50, -50)), Expected);

  // "Auto" follows the resolution from 168 up; the fixed choices hold.
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  pPrefs->mUIScaleFactor.SetValue(TGraphPort::kScaleFactorAuto);
  mpGraphPort->UpdateScaleFactor();
  // The factor counts in quarters: 4 is 100 % and 8 is 200 %.
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto).Numerator(),
    Expected >= 168 ? 8 : 4);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactor100).Numerator(), 4);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactor200).Numerator(), 8);

  // The default window is most of the work area at (0, 0), in the logical
  // units of the resolution's scale.
  SSetRootCardinals("_NET_WORKAREA", { 0, 0, 1920, 1040 });
  SSetRootCardinals("_NET_CURRENT_DESKTOP", { 0 });
  const TRectT<int> WorkArea = SMonitorsWorkArea(TRectT<int>(0, 0, 1920, 1040));
  // The default size is worked out from this area, so a mismatch here would make the checks below
  // meaningless.
  ASSERT_EQ(TGraphPort::SWorkAreaAt(TPointT<int>(0, 0)), WorkArea);
  const int Scale = (Expected >= 168) ? 2 : 1;
  const TPointT<int> Size = TGraphPortPrefs::SDefaultWindowedModeSize();
  // 95 % of the width and 90 % of the height, multiplied before dividing so that little is lost:
  // 1920 * 19 / 20 = 1824 and 1040 * 18 / 20 = 936. Scale 2 halves them to 912 and 468.
  EXPECT_EQ(Size, TPointT<int>(WorkArea.Width() * 19 / 20 / Scale,
    WorkArea.Height() * 18 / 20 / Scale));
  // The fixed numbers hold just for this screen size; on a smaller one the work area may be cut to
  // the monitor.
  if (SRootRect() == TRectT<int>(0, 0, 1920, 1080))
  {
    EXPECT_EQ(Size, Expected >= 168 ? TPointT<int>(912, 468) : TPointT<int>(1824, 936));
  }
}

TEST_F(TGraphPortImplTest, UpdateScaleFactorSignalsOnlyANewResolution)
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  struct TCounter
  {
    // Keeps the two messages of a change and drops others, so the counts below are counts of
    // changes times two.
    void OnNotification(TObservable*, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        mMessages.push_back(Message);
      }
    }
    std::vector<int> mMessages;
  } Counter;
  // Declared after Counter, to which it points, so it goes away first.
  const TPtr<TForwardingObserver<TCounter> > pObserver(
    new TForwardingObserver<TCounter>(&Counter, &TCounter::OnNotification));
  // The registration is undone at the end of the case with an equal callback, while the observer
  // still exists.
  pPrefs->AutoScaleChangedBang().AddObserver(TObservable::TObserverCallback(
    pObserver.Object(), &TForwardingObserver<TCounter>::OnNotification),
    TObservable::kDeliverInObserverThread);

  // A fixed choice forgets the resolution; "Auto" measures it again, and
  // the same screen twice is no change.
  pPrefs->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor200);
  mpGraphPort->UpdateScaleFactor();
  pPrefs->mUIScaleFactor.SetValue(TGraphPort::kScaleFactorAuto);
  // One monitor of 800 by 600 at 200 dpi. The three lists run in parallel, with one entry per
  // monitor in each.
  const TGraphPort::TMonitorLayout HiDpi = [] {
    TGraphPort::TMonitorLayout Layout;
    Layout.mDesktopWorkArea = TRectT<int>(0, 0, 800, 600);
    Layout.mMonitors.Append(TRectT<int>(0, 0, 800, 600));
    Layout.mWorkAreas.Append(TRectT<int>(0, 0, 800, 600));
    Layout.mResolutions.Append(200);
    return Layout;
  }();
  TGraphPort::SSetMonitorLayout(&HiDpi);
  mpGraphPort->UpdateScaleFactor();
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto).Numerator(), 8);
  // One change sends exactly this pair, in this order.
  EXPECT_EQ(Counter.mMessages, (std::vector<int>{ TObservable::kWillChange,
    TObservable::kChanged }));
  // The same layout again: the resolution is known by now, so no message is added.
  mpGraphPort->UpdateScaleFactor();
  EXPECT_EQ(Counter.mMessages.size(), 2u);

  // Back to the real screen, and before HiDpi goes out of scope. The second pair of messages
  // requires that the screen itself does not have 200 dpi.
  TGraphPort::SSetMonitorLayout(nullptr);
  mpGraphPort->UpdateScaleFactor();
  EXPECT_EQ(Counter.mMessages.size(), 4u);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto).Numerator(),
    TGraphPort::SDpiAt(TPointT<int>(1, 1)) >= 168 ? 8 : 4);
  pPrefs->AutoScaleChangedBang().RemoveObserver(TObservable::TObserverCallback(
    pObserver.Object(), &TForwardingObserver<TCounter>::OnNotification));
}

TEST_F(TGraphPortImplTest, WithoutXineramaOneMonitorCoversTheScreenLoggedOnce)
{
  gDisableXLibrary(kXineramaLibrary);
  // Asks three times, so that a line logged per call would show up as three in the count below.
  for (int i = 0; i < 3; ++i)
  {
    TList<TRectT<int> > Monitors;
    // The lists that are not wanted are passed as null.
    TGraphPort::SEnumerateMonitors(&Monitors, nullptr, nullptr);
    ASSERT_EQ(Monitors.Size(), 1);
    EXPECT_EQ(Monitors[0], SRootRect());
  }
  EXPECT_EQ(SCount(SLogText(),
    "libXinerama is not installed. Multi Monitor setups will not be recognized..."), 1);
}

TEST_F(TGraphPortImplTest, WindowSurfacesUseSharedMemoryWhenTheServerHasIt)
{
  // A depth of 24 is stored in 32 bits per pixel, so a row of 100 pixels takes 400 bytes.
  const int BitsPerPixel = (SExpectedXDepth() == 24) ? 32 : 16;
  // The log still holds lines of earlier surfaces, so the check below compares with this count and
  // not with 0.
  const int LogLinesBefore = SCount(SLogText(), "FAILED to create a shared memory window surface");
  const TPtr<TSurface> pSurface(mpGraphPort->CreateWindowSurface(nullptr, TPointT<int>(100, 50)));
  ASSERT_NE(pSurface.Object(), nullptr);
  const TSurfaceImpl* pImpl = static_cast<const TSurfaceImpl*>(pSurface.Object());
  EXPECT_EQ(pSurface->Size(), TPointT<int>(100, 50));
  EXPECT_EQ(pImpl->BytesPerLine(), 100 * BitsPerPixel / 8);
  EXPECT_EQ(pImpl->SharedMemorySegment() != nullptr, SExpectedXSharedMemory() == 1);
  // One fallback, one line.
  EXPECT_EQ(SCount(SLogText(), "FAILED to create a shared memory window surface. Will use a "
    "regular one instead...") - LogLinesBefore, SExpectedXSharedMemory() == 1 ? 0 : 1);
}

TEST_F(TGraphPortImplTest, RegularSurfacesPadTheirRowsToSixteenBytes)
{
  // With the preference off, surfaces use regular memory even on a server that has shared memory.
  TSingleton<TGraphPortPrefs>::SInstance()->mEnableSharedMemorySurfaces.SetValue(false);
  const int BytesPerPixel = (SExpectedXDepth() == 24) ? 4 : 2;
  const int LogLinesBefore = SCount(SLogText(), "FAILED to create a shared memory");
  // At 4 bytes per pixel a row of 100 takes 400 bytes, already a multiple of 16, while 101 takes
  // 404 and is padded to 416. The two widths cover both situations.
  for (const int Width : { 100, 101 })
  {
    const TPtr<TSurface> pWindow(mpGraphPort->CreateWindowSurface(nullptr,
      TPointT<int>(Width, 50)));
    const TPtr<TSurface> pOffscreen(mpGraphPort->CreateOffscreenSurface(
      TPointT<int>(Width, 50), 0, TSurface::TPresentCallback()));
    for (const TSurface* pSurface : { pWindow.Object(), pOffscreen.Object() })
    {
      const TSurfaceImpl* pImpl = static_cast<const TSurfaceImpl*>(pSurface);
      EXPECT_EQ(pImpl->BytesPerLine(), (BytesPerPixel * Width + 15) / 16 * 16) << Width;
      EXPECT_EQ(pImpl->SharedMemorySegment(), nullptr);
    }
    // Off-screen surfaces come locked and black.
    EXPECT_TRUE(pOffscreen->IsLocked());
    EXPECT_TRUE(pOffscreen->ArePixelsLocked());
    // Reads the last pixel of the last row. The mask leaves out the top byte, which holds no
    // colour.
    EXPECT_EQ(SRawPixel(static_cast<const TSurfaceImpl*>(pOffscreen.Object()), Width - 1, 49) &
      0x00ffffffu, 0u);
  }
  // Shared memory that is switched off is not a failure, so no fallback line may be logged.
  EXPECT_EQ(SCount(SLogText(), "FAILED to create a shared memory"), LogLinesBefore);
}

// A new window surface is black in every byte, even where the heap has just
// handed out and taken back blocks full of other bytes: views that do not
// paint every pixel must not show stale memory.
TEST_F(TGraphPortImplTest, WindowSurfacesStartBlackOverReusedMemory)
{
  const TPointT<int> Size(37, 23);
  const int BytesPerPixel = (SExpectedXDepth() == 24) ? 4 : 2;
  // The same size as the surface's padded rows: 37 pixels of 4 bytes are 148, padded to 160, times
  // 23 rows makes 3680 bytes. Blocks of another size would be less likely to be reused for the
  // surface.
  const size_t Bytes = (size_t)((BytesPerPixel * Size.X() + 15) / 16 * 16) * (size_t)Size.Y();
  for (const bool SharedMemory : { false, true })
  {
    SCOPED_TRACE(SharedMemory ? "shared memory on" : "shared memory off");
    TSingleton<TGraphPortPrefs>::SInstance()->mEnableSharedMemorySurfaces.SetValue(SharedMemory);

    std::vector<void*> Blocks;
    for (int i = 0; i < 8; ++i)
    {
      Blocks.push_back(TMemory::AlignedAlloc("#SurfaceMemory", Bytes, 16));
      std::memset(Blocks.back(), 0xA5, Bytes);
    }
    // Freed in a second loop, so that eight different blocks were filled; freeing each at once
    // might have used a single block over and over.
    for (void* pBlock : Blocks)
    {
      TMemory::AlignedFree(pBlock);
    }

    const TPtr<TSurface> pSurface(mpGraphPort->CreateWindowSurface(nullptr, Size));
    ASSERT_NE(pSurface.Object(), nullptr);
    // The surface is locked before its pixels, and the two are undone in reverse order below.
    ASSERT_TRUE(pSurface->Lock());
    ASSERT_TRUE(pSurface->LockPixels());
    const TSurfaceImpl* pImpl = static_cast<const TSurfaceImpl*>(pSurface.Object());
    const unsigned char* pPixels = static_cast<const unsigned char*>(pImpl->Pixels());
    size_t NonZero = 0;
    // Goes by BytesPerLine and so includes the padding at the end of a row. Counting first gives
    // one failure instead of one per byte.
    for (size_t i = 0; i < (size_t)pImpl->BytesPerLine() * (size_t)Size.Y(); ++i)
    {
      NonZero += (pPixels[i] != 0) ? 1 : 0;
    }
    EXPECT_EQ(NonZero, 0u);
    EXPECT_EQ(SRawPixel(pImpl, 0, 0), 0u);
    EXPECT_EQ(SRawPixel(pImpl, Size.X() - 1, Size.Y() - 1), 0u);
    pSurface->UnlockPixels();
    pSurface->Unlock();
  }
}

TEST_F(TGraphPortImplTest, TheGraphPortStaysUninitialisedAndAcceptsTheScreensDepth)
{
  EXPECT_FALSE(mpGraphPort->IsInitialized());
  EXPECT_EQ(mpGraphPort->WindowedMode(), 2);
  EXPECT_EQ(mpGraphPort->MainWindow(), nullptr);
  EXPECT_EQ(mpGraphPort->PlatformDisplay(), static_cast<void*>(gXDisplay()));
  EXPECT_NO_THROW(mpGraphPort->SetWindowedMode(0));
  // Setting the mode without a window must not turn the port into an initialised one.
  EXPECT_FALSE(mpGraphPort->IsInitialized());
  // Nothing to present without windows.
  TList<TRectT<int> > Rects;
  Rects.Append(TRectT<int>(0, 0, 10, 10));
  mpGraphPort->PresentDirtyAreas(nullptr, Rects);
}

TEST_F(TGraphPortImplTest, FontsFollowTheScalePreferences)
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  pPrefs->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor100);
  EXPECT_EQ(gFontUIScaleFactor().Numerator(), 4);
  // Holding the old font keeps its address in use, so the new font cannot turn up at the same
  // place and pass for the old one.
  const TPtr<TFont> pBefore(mpGraphPort->Font(TFontEngine::kStandard));
  ASSERT_NE(pBefore.Object(), nullptr);

  // The standard fonts are built again at the new size.
  pPrefs->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor200);
  EXPECT_EQ(gFontUIScaleFactor().Numerator(), 8);
  EXPECT_NE(mpGraphPort->Font(TFontEngine::kStandard), pBefore.Object());

  TFontDescription Description;
  Description.mFamilyName = TString("DejaVu Sans");
  const TPtr<TFont> pNamed(mpGraphPort->CreateFont(Description, false));
  EXPECT_NE(pNamed.Object(), nullptr);
  // Needs this font file to be installed on the machine that runs the test.
  const TPtr<TFont> pFile(mpGraphPort->CreateFontFromFile(
    TString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), TPointT<int>(12, 12), true,
    false));
  EXPECT_NE(pFile.Object(), nullptr);
}

TEST_F(TGraphPortImplTest, EveryContextGetsItsOwnGraphicsAndExitClearsThem)
{
  // These pointers of the first context serve only for comparison with those of the second.
  TGraphPort* pFirstGraphPort = mpGraphPort;
  TGraphPortPrefs* pFirstPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  ASSERT_NE(pFirstPrefs, nullptr);
  EXPECT_NE(mpGraphPort->Font(0), nullptr);
  const TFontEngine* pFirstEngine = TSingleton<TFontEngine>::SInstance();
  ASSERT_NE(pFirstEngine, nullptr);

  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    // The switch lasts until the end of the block. It has to end before the context is destroyed,
    // and the GraphicsExit further down must act on the first context again.
    const TGlobalStorage::TContextSwitch Switch(Context);
    TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
    TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    ASSERT_NE(pGraphPort, nullptr);
    ASSERT_NE(pPrefs, nullptr);
    EXPECT_NE(pGraphPort, pFirstGraphPort);
    EXPECT_NE(pPrefs, pFirstPrefs);
    EXPECT_NE(pGraphPort->Font(0), nullptr);
    EXPECT_NE(TSingleton<TFontEngine>::SInstance(), pFirstEngine);
  }
  TGlobalStorage::SDestroyContext(Context);

  // From here on the pointers saved above are no longer valid; the singletons are asked anew.
  GraphicsExit();
  EXPECT_EQ(TSingleton<TGraphPort>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_FALSE(gFreeImageInitialized());
  // TearDown calls GraphicsExit once more, so the graphics are set up again for it.
  GraphicsInit();
}
