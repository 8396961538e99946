/*
 * Tests the program's X connection, the scoped error trap and the making of client and shared
 * memory images against a live X server. The tests get their connection from gXDisplay, which
 * keeps its result, a failure included, until a retry is allowed; the failing case therefore runs
 * in a child process. Xlib reports errors late and to one handler for the whole process, so the
 * trap tests sync before they look at a result, and the one that installs its own handler puts the
 * earlier one back.
 */
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Errors that reached SCountForeignError; reset before the counting starts.
int sForeignErrors = 0;

// Plays the part of the host's handler. Xlib's default handler ends the process, so an error
// passed on by a trap needs one that returns.
int SCountForeignError(Display*, XErrorEvent*)
{
  ++sForeignErrors;
  return 0;
}

// Provokes BadPixmap on the connection and waits for the reply.
void SProvokeError(Display* pDisplay)
{
  // The id is meant to name no pixmap. XFreePixmap has no reply, so without the XSync its error
  // could turn up at some later call; after it the handler has run.
  XFreePixmap(pDisplay, (Pixmap)0x1fffffff);
  XSync(pDisplay, False);
}

// The System V segment this process made of that size, from the kernel's list.
int SOwnSegmentOfSize(size_t Bytes)
{
  std::ifstream List("/proc/sysvipc/shm");
  std::string Line;
  std::getline(List, Line); // header
  while (std::getline(List, Line))
  {
    std::istringstream Fields(Line);
    long Key = 0, Id = 0, Perms = 0, Pid = 0;
    size_t Size = 0;
    // The columns are key, id, permissions, size and the creator's pid. The first match wins, so
    // callers need a size that is unusual within this process; -1 means no match or an unreadable
    // list.
    Fields >> Key >> Id >> Perms >> Size >> Pid;
    if (Pid == (long)::getpid() && Size == Bytes)
    {
      return (int)Id;
    }
  }
  return -1;
}

} // namespace

TEST(TXDisplayTest, ServerIsTheOneAskedFor)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr) << "no X server: run through tools/xvfb-run-test";
  // A second call hands back the same connection.
  EXPECT_EQ(gXDisplay(), pDisplay);
  ASSERT_NE(SExpectedXDepth(), 0) << "MORVEX_TEST_X_DEPTH is not set";
  EXPECT_EQ(DefaultDepth(pDisplay, DefaultScreen(pDisplay)), SExpectedXDepth());

  int Major = 0, Minor = 0;
  Bool Pixmaps = False;
  const bool HasShm = XShmQueryVersion(pDisplay, &Major, &Minor, &Pixmaps);
  EXPECT_EQ(HasShm ? 1 : 0, SExpectedXSharedMemory());

  const std::string Log = SLogText();
  EXPECT_NE(Log.find("Opening XDisplay '" + std::string(std::getenv("DISPLAY")) +
    "' (configured via 'DISPLAY' env)..."), std::string::npos);
  EXPECT_NE(Log.find("XDisplay was successfully opened"), std::string::npos);
  // a plug-in keeps the host's Xlib set-up
  EXPECT_EQ(Log.find("Initialising XThreads..."), std::string::npos);
}

TEST(TXDisplayTest, DisplayThatCannotBeOpenedIsTriedAgainOnlyWhenAllowed)
{
  // In a process of its own, which has not opened the display yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew for the child. Failed expectations there
  // would not reach the parent, so they are gathered as text, written to stderr and turned into
  // exit code 1. Four calls must lead to one logged attempt, as the failure is remembered until
  // gRetryXDisplay.
  EXPECT_EXIT(
    {
      ::setenv("DISPLAY", ":65001", 1);
      std::string Failures;
      const auto Expect = [&Failures](bool Condition, const char* pWhat) {
        if (!Condition)
        {
          Failures += std::string("FAILED: ") + pWhat + "\n";
        }
      };

      Expect(gXDisplay() == nullptr, "no display");
      Expect(gXDisplay() == nullptr, "still no display");
      Expect(gCreateXImage(TPointT<int>(4, 4)) == nullptr, "no image without display");
      Expect(gCreateSharedMemoryXImage(TPointT<int>(4, 4)).first == nullptr,
        "no shared image without display");
      std::string Log = SLogText();
      Expect(SCount(Log, "Opening XDisplay ':65001' (configured via 'DISPLAY' env)...") == 1,
        "one attempt");
      Expect(SCount(Log, "X ERROR: Failed to open the X Display. Bailing out...") == 1,
        "one failure logged");

      gRetryXDisplay();
      Expect(gXDisplay() == nullptr, "the retry fails as well");
      Log = SLogText();
      Expect(SCount(Log, "Opening XDisplay ':65001'") == 2, "a second attempt");

      std::fputs(Failures.c_str(), stderr);
      std::fflush(stderr);
      // The core started for the whole program stays up: no exit handlers.
      std::_Exit(Failures.empty() ? 0 : 1);
    },
    ::testing::ExitedWithCode(0), "");
}

TEST(TXErrorTrapTest, CatchesOwnErrorsAndPassesOthersOn)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  // a second connection, as the host has its own
  Display* pHostDisplay = XOpenDisplay(std::getenv("DISPLAY"));
  ASSERT_NE(pHostDisplay, nullptr);

  // The handler is shared by both connections. Installed before the trap, this one is what the
  // trap has to pass foreign errors to and put back at its end.
  const XErrorHandler pEarlier = XSetErrorHandler(SCountForeignError);
  sForeignErrors = 0;
  {
    TXErrorTrap Trap;
    EXPECT_FALSE(Trap.ErrorOccurred());
    {
      TXErrorTrap Nested;
      // Raised inside the nested trap, yet the outer one must record it too.
      SProvokeError(pDisplay);
      EXPECT_TRUE(Nested.ErrorOccurred());
    }
    // the nested end keeps the trap and its record
    EXPECT_TRUE(Trap.ErrorOccurred());
    EXPECT_TRUE(Trap.ErrorOccurred(BadPixmap));
    EXPECT_FALSE(Trap.ErrorOccurred(BadAccess));

    SProvokeError(pHostDisplay);
    // Still 1, so the error on our own connection was not passed on.
    EXPECT_EQ(sForeignErrors, 1);
  }

  // the replaced handler is back and sees our errors again
  SProvokeError(pDisplay);
  // One from the host's connection plus this one.
  EXPECT_EQ(sForeignErrors, 2);
  {
    TXErrorTrap Trap;
    // A new trap starts without a record, although an error came just before it.
    EXPECT_FALSE(Trap.ErrorOccurred());
  }
  // XSetErrorHandler returns the handler it replaces, which shows that the traps left ours in
  // place.
  EXPECT_EQ(XSetErrorHandler(pEarlier), SCountForeignError);
  XCloseDisplay(pHostDisplay);
}

TEST(TXErrorTrapTest, AnEarlierRequestsErrorIsNotTheNestedScopes)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  TXErrorTrap Outer;
  // Failed before the nested scope began, whether its error arrived before
  // or only inside it (no sync in between).
  SProvokeError(pDisplay);
  // The first error has arrived by now, while this one is still under way and comes in during the
  // XSync of the nested scope. The trap must go by when a request was made, not by when its error
  // arrives.
  XFreePixmap(pDisplay, (Pixmap)0x1ffffffe);
  {
    TXErrorTrap Nested;
    XSync(pDisplay, False);
    EXPECT_FALSE(Nested.ErrorOccurred());
    EXPECT_FALSE(Nested.ErrorOccurred(BadPixmap));

    // Its own failed request counts.
    XFreePixmap(pDisplay, (Pixmap)0x1ffffffd);
    XSync(pDisplay, False);
    EXPECT_TRUE(Nested.ErrorOccurred(BadPixmap));
  }
  EXPECT_TRUE(Outer.ErrorOccurred(BadPixmap));
}

TEST(TXImageTest, ClientImagesHaveAlignedPaddedRows)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  const int Depth = DefaultDepth(pDisplay, DefaultScreen(pDisplay));
  // Depths 15 and 16 both take 2 bytes.
  const int BytesPerPixel = (Depth == 24) ? 4 : 2;

  const struct { int mWidth; int mHeight; } Sizes[] = { { 100, 50 }, { 101, 3 }, { 1, 1 } };
  for (const auto& Size : Sizes)
  {
    XImage* pImage = gCreateXImage(TPointT<int>(Size.mWidth, Size.mHeight));
    ASSERT_NE(pImage, nullptr);
    // Rows are rounded up to 16 bytes. At 101 pixels, 404 bytes become 416 and 202 become 208; at
    // 100 pixels of 4 bytes the 400 need no padding.
    EXPECT_EQ(pImage->bytes_per_line, (BytesPerPixel * Size.mWidth + 15) / 16 * 16);
    EXPECT_EQ(pImage->bits_per_pixel, BytesPerPixel * 8);
    EXPECT_EQ((uintptr_t)pImage->data % 16, 0u);
    // Takes the image over and releases it, so the loop has no XDestroyImage.
    TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(pImage, TPointT<int>(Size.mWidth,
      Size.mHeight));
    EXPECT_EQ(pSurface->SharedMemorySegment(), nullptr);
  }
  // the figures of a depth-24 and a depth-16 window
  if (Depth == 24)
  {
    XImage* pImage = gCreateXImage(TPointT<int>(100, 50));
    EXPECT_EQ(pImage->bytes_per_line, 400);
    TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(pImage, TPointT<int>(100, 50));
  }
  if (Depth == 16)
  {
    XImage* pImage = gCreateXImage(TPointT<int>(101, 50));
    EXPECT_EQ(pImage->bytes_per_line, 208);
    TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(pImage, TPointT<int>(101, 50));
  }
  // The display is open, so the null comes from the empty width.
  EXPECT_EQ(gCreateXImage(TPointT<int>(0, 10)), nullptr);
}

TEST(TXImageTest, SharedMemorySegmentIsPrivateAndRemovedEarly)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  // An odd size makes the byte count easy to find in the kernel's list.
  const TPointT<int> Size(37, 21);
  std::pair<XImage*, TPtr<TXShmSegment> > Image = gCreateSharedMemoryXImage(Size);

  if (SExpectedXSharedMemory() == 0)
  {
    // Without the extension both halves are null, and the caller has to fall back to a client
    // image.
    EXPECT_EQ(Image.first, nullptr);
    EXPECT_EQ(Image.second.Object(), nullptr);
    return;
  }
  ASSERT_NE(Image.first, nullptr);
  ASSERT_NE(Image.second.Object(), nullptr);
  // The id is already cleared here, so the test has to look it up by size.
  EXPECT_EQ(Image.second->mInfo.shmid, -1);
  EXPECT_EQ(Image.first->data, Image.second->mInfo.shmaddr);

  const size_t Bytes = (size_t)Image.first->bytes_per_line * (size_t)Size.Y();
  const int Id = SOwnSegmentOfSize(Bytes);
  ASSERT_GE(Id, 0);
  struct shmid_ds State;
  ASSERT_EQ(shmctl(Id, IPC_STAT, &State), 0);
  EXPECT_EQ(State.shm_perm.mode & 0777, 0600u);
  // Marked for removal while still attached: the kernel frees the segment at the last detach, even
  // if a process crashes.
  EXPECT_NE(State.shm_perm.mode & SHM_DEST, 0u);
  // this process and the server
  EXPECT_EQ(State.shm_nattch, 2u);

  {
    TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(Image.first, Image.second, Size);
    EXPECT_EQ(pSurface->SharedMemorySegment(), &Image.second->mInfo);
    // Leaves the surface with the reference. Kept here, it would hold the segment beyond the scope
    // and the checks at the end would fail.
    Image.second = nullptr;

    // the server reads what the surface drew
    pSurface->FillRect(TRectT<int>(0, 0, 37, 21), TColor(0, 0, 0), 1.0f);
    pSurface->SetPixel(TPointT<int>(5, 7), TColor(255, 255, 255), 1.0f);
    const int Depth = DefaultDepth(pDisplay, DefaultScreen(pDisplay));
    const Pixmap Target = XCreatePixmap(pDisplay, DefaultRootWindow(pDisplay), 37, 21,
      (unsigned int)Depth);
    GC Context = XCreateGC(pDisplay, Target, 0, nullptr);
    XShmPutImage(pDisplay, Target, Context, Image.first, 0, 0, 0, 0, 37, 21, False);
    // The server handles requests in order, so this reply comes after it has read the shared
    // pixels.
    XImage* pReadBack = XGetImage(pDisplay, Target, 0, 0, 37, 21, AllPlanes, ZPixmap);
    ASSERT_NE(pReadBack, nullptr);
    // The mask drops the alpha byte of 32-bit pixels.
    EXPECT_EQ(XGetPixel(pReadBack, 5, 7) & 0xffffff, SRawPixel(pSurface, 5, 7) & 0xffffff);
    EXPECT_NE(XGetPixel(pReadBack, 5, 7), 0u);
    EXPECT_EQ(XGetPixel(pReadBack, 6, 7), 0u);
    XDestroyImage(pReadBack);
    XFreeGC(pDisplay, Context);
    XFreePixmap(pDisplay, Target);
  }
  // both sides detached: the segment is gone
  EXPECT_EQ(SOwnSegmentOfSize(Bytes), -1);
  EXPECT_NE(shmctl(Id, IPC_STAT, &State), 0);
}
