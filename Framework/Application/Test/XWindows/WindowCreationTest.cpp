/*
 * Creates windows of each kind and compares what the X server holds for them with what the window
 * objects report. Most tests make a window through the fixture, change it by its own methods and
 * read back raw properties, size hints or geometry, so an error on either side shows up. Others
 * check the parent and child tree: which window is in front, which takes input, and what closing
 * does to children and to the lookup from X window to object. Windows stay unmapped unless shown,
 * and the focus test depends on that.
 */
#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

#include "Framework/Application/Source/Application.h"

#include <unistd.h>

namespace
{
  struct TKindCase
  {
    int mType;
    unsigned long* mpWindowType;
    bool mXdndAware;
    bool mXEmbedInfo;
    // The expected value is opacity times 2^32. Scaling a float by a power of two does not round,
    // so the comparison can be exact.
    long mOpacity;  // -1: no opacity property
  };
}

TEST_F(TWindowTest, EachKindCarriesItsWindowManagerProperties)
{
  const TKindCase Cases[] = {
    { TWindow::kNormal, &gXAtom_NET_WM_WINDOW_TYPE_NORMAL, true, false, -1 },
    { TWindow::kUtility, &gXAtom_NET_WM_WINDOW_TYPE_UTILITY, true, false, -1 },
    { TWindow::kModalDialog, &gXAtom_NET_WM_WINDOW_TYPE_DIALOG, true, false, -1 },
    { TWindow::kDialog, &gXAtom_NET_WM_WINDOW_TYPE_DIALOG, true, false, -1 },
    { TWindow::kEmbedded, &gXAtom_NET_WM_WINDOW_TYPE_DIALOG, true, true, -1 },
    { TWindow::kPopup, &gXAtom_NET_WM_WINDOW_TYPE_MENU, false, false,
      (long)(0.98f * 4294967296.0f) },
    { TWindow::kToolTip, &gXAtom_NET_WM_WINDOW_TYPE_TOOLTIP, false, false,
      (long)(0.9f * 4294967296.0f) },
  };
  for (const TKindCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mType);
    TWindow* pWindow = MakeWindow(nullptr, Case.mType);
    const unsigned long XWindow = pWindow->PlatformWindowHandle();
    ASSERT_NE(XWindow, 0u);

    EXPECT_EQ(SProperty(XWindow, gXAtom_NET_WM_WINDOW_TYPE),
      std::vector<long>({ (long)*Case.mpWindowType }));
    EXPECT_EQ(SProperty(XWindow, gXAtom_NET_WM_PID), std::vector<long>({ (long)getpid() }));
    // The value of XdndAware is the highest protocol version supported, here 5. An empty vector
    // stands for a property that is not set, as for menus and tooltips.
    EXPECT_EQ(SProperty(XWindow, gXAtomXdndAware),
      Case.mXdndAware ? std::vector<long>({ 5 }) : std::vector<long>());
    // The pair is the XEMBED version and its flags. Flags of 0 leave the mapped bit clear, in line
    // with a window that is not yet shown.
    EXPECT_EQ(SProperty(XWindow, gXAtom_XEMBED_INFO),
      Case.mXEmbedInfo ? std::vector<long>({ 1, 0 }) : std::vector<long>());
    EXPECT_EQ(SProperty(XWindow, gXAtom_NET_WM_WINDOW_OPACITY),
      Case.mOpacity < 0 ? std::vector<long>() : std::vector<long>({ Case.mOpacity }));

    XClassHint ClassHint = {};
    ASSERT_TRUE(XGetClassHint(SDisplay(), XWindow, &ClassHint));
    EXPECT_STRNE(ClassHint.res_name, "");
    EXPECT_STRNE(ClassHint.res_class, "");
    // XGetClassHint allocates both strings and leaves it to the caller to free them.
    XFree(ClassHint.res_name);
    XFree(ClassHint.res_class);

    EXPECT_EQ(TWindowImpl::SFromXWindow(XWindow), pWindow->Impl());
    EXPECT_TRUE(TWindowImpl::SAllXWindows().Contains(XWindow));
    EXPECT_FALSE(pWindow->IsShown());
  }
}

TEST_F(TWindowTest, ARequestedSizeIsAtLeast100UnitsAndScaledToPixels)
{
  const struct
  {
    int mScaleFactor;
    TPointT<int> mPixels;
  } Cases[] = {
    { TGraphPortEnums::kScaleFactor100, TPointT<int>(100, 100) },
    { TGraphPortEnums::kScaleFactor200, TPointT<int>(200, 200) },
  };
  for (const auto& Case : Cases)
  {
    // Set before the window is made, so that creation already sees the scale factor.
    SPrefs()->mUIScaleFactor = Case.mScaleFactor;
    SCOPED_TRACE(Case.mScaleFactor);
    TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
    // Both sides are below the minimum, so 50 x 30 becomes 100 x 100 units. At 200 percent that is
    // 200 x 200 pixels on the server, while ClientSize() stays in units.
    pWindow->RecreateImpl(TPointT<int>(50, 30));
    ASSERT_NE(pWindow->Impl(), nullptr);
    EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(100, 100));
    EXPECT_EQ(SXSize(pWindow->PlatformWindowHandle()), Case.mPixels);
  }
}

TEST_F(TWindowTest, OpacityOneOnAFreshWindowWritesNothing)
{
  TWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  const unsigned long XWindow = pWindow->PlatformWindowHandle();
  TWindowImpl* pImpl = pWindow->Impl();

  // Full opacity is expressed by having no property: 1.0 * 2^32 would not fit into a 32-bit item.
  pImpl->SetOpacity(1.0f);
  EXPECT_TRUE(SProperty(XWindow, gXAtom_NET_WM_WINDOW_OPACITY).empty());
  pImpl->SetOpacity(0.5f);
  // 0.5 * 2^32 = 2147483648, which is 0x80000000.
  EXPECT_EQ(SProperty(XWindow, gXAtom_NET_WM_WINDOW_OPACITY),
    std::vector<long>({ 0x80000000L }));
  // Going back to 1.0 has to delete the property, or the window would stay half transparent.
  pImpl->SetOpacity(1.0f);
  EXPECT_TRUE(SProperty(XWindow, gXAtom_NET_WM_WINDOW_OPACITY).empty());
}

TEST_F(TWindowTest, SizeHintsFollowSizeMinimumAndResizability)
{
  TWindow* pWindow = MakeWindow(nullptr, TWindow::kDialog);
  pWindow->SetMinimumSize(TPointT<int>(300, 200));
  pWindow->SetClientSize(TPointT<int>(400, 300));

  XSizeHints Hints = {};
  long Supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(SDisplay(), pWindow->PlatformWindowHandle(), &Hints, &Supplied));
  EXPECT_TRUE(Hints.flags & PSize);
  EXPECT_EQ(Hints.width, 400);
  EXPECT_EQ(Hints.height, 300);
  // A window that cannot be resized gives equal minimum and maximum hints, which tells the window
  // manager to offer no resizing. Both carry the minimum size here, while the size hint carries
  // the client size.
  ASSERT_TRUE(Hints.flags & PMinSize);
  ASSERT_TRUE(Hints.flags & PMaxSize);
  EXPECT_EQ(TPointT<int>(Hints.min_width, Hints.min_height), TPointT<int>(300, 200));
  EXPECT_EQ(TPointT<int>(Hints.max_width, Hints.max_height), TPointT<int>(300, 200));
  EXPECT_EQ(Hints.win_gravity, StaticGravity);

  pWindow->SetResizable(true);
  ASSERT_TRUE(XGetWMNormalHints(SDisplay(), pWindow->PlatformWindowHandle(), &Hints, &Supplied));
  // A resizable window must drop the maximum, or the window manager would go on holding it at that
  // size.
  EXPECT_FALSE(Hints.flags & PMaxSize);
}

TEST_F(TWindowTest, ShortMotifHintsAreReplacedAndLongOnesMerged)
{
  TWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  const unsigned long XWindow = pWindow->PlatformWindowHandle();

  // Another writer left three values: they cannot be merged.
  const long Short[3] = { 1, 0x7, 0 };
  XChangeProperty(SDisplay(), XWindow, gXAtom_MOTIF_WM_HINTS, gXAtom_MOTIF_WM_HINTS, 32,
    PropModeReplace, reinterpret_cast<const unsigned char*>(Short), 3);
  pWindow->Impl()->UpdateDecorationHints();
  // The five values are flags, functions, decorations, input mode and status. Flag 2 says that
  // only the decorations field counts, and its 0 asks for none.
  EXPECT_EQ(SProperty(XWindow, gXAtom_MOTIF_WM_HINTS), std::vector<long>({ 2, 0, 0, 0, 0 }));

  // Five values keep their functions.
  const long Full[5] = { 1, 0x7, 0x7E, 0, 0 };
  XChangeProperty(SDisplay(), XWindow, gXAtom_MOTIF_WM_HINTS, gXAtom_MOTIF_WM_HINTS, 32,
    PropModeReplace, reinterpret_cast<const unsigned char*>(Full), 5);
  pWindow->Impl()->UpdateDecorationHints();
  // Merging adds flag 2 to the existing 1, giving 3. Functions stay 0x7 and decorations go from
  // 0x7E to 0.
  EXPECT_EQ(SProperty(XWindow, gXAtom_MOTIF_WM_HINTS), std::vector<long>({ 3, 0x7, 0, 0, 0 }));
  EXPECT_FALSE(pWindow->Impl()->HasDecorations());
}

TEST_F(TWindowTest, TreeSearchesAndOpacityBehindADialog)
{
  // The editor has a menu and a modal dialog as children; the dialog has a menu of its own, and
  // that menu a tooltip.
  TWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  TWindow* pMenu = MakeWindow(pEditor, TWindow::kPopup);
  TWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  TWindow* pDialogMenu = MakeWindow(pDialog, TWindow::kPopup);
  TWindow* pTip = MakeWindow(pDialogMenu, TWindow::kToolTip);

  EXPECT_EQ(pEditor->ModalChildWindow(), pDialog);
  EXPECT_EQ(pEditor->PopupChildWindow(), pMenu);
  // The modal dialog wins over the menu, though the menu was made first.
  EXPECT_EQ(pEditor->ForegroundChildWindow(), pDialog);
  EXPECT_EQ(pTip->RootWindow(), pEditor);
  // The search upwards passes over the popup between them and stops at the dialog, whereas
  // RootWindow() goes on to the top.
  EXPECT_EQ(pTip->OwnerWindow(), pDialog);
  EXPECT_TRUE(pDialog->AcceptsInput());
  EXPECT_FALSE(pEditor->AcceptsInput());

  const struct
  {
    bool mVisualEffects;
    // A modal dialog dims the editor and also the editor's menu, but not itself. Without visual
    // effects nothing is dimmed.
    float mEditor, mMenu, mDialog;
  } Cases[] = { { true, 0.6f, 0.6f, 1.0f }, { false, 1.0f, 1.0f, 1.0f } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mVisualEffects);
    SPrefs()->mVisualEffects = Case.mVisualEffects;
    EXPECT_FLOAT_EQ(pEditor->ContentOpacity(), Case.mEditor);
    EXPECT_FLOAT_EQ(pMenu->ContentOpacity(), Case.mMenu);
    EXPECT_FLOAT_EQ(pDialog->ContentOpacity(), Case.mDialog);
  }
}

TEST_F(TWindowTest, ClosingTakesTheWindowOutOfItsParentAndTheMaps)
{
  TWindow* pParent = MakeWindow(nullptr, TWindow::kNormal);
  TWindow* pChild = MakeWindow(pParent, TWindow::kDialog);
  TWindow* pGrandChild = MakeWindow(pChild, TWindow::kPopup);
  // Taken before Close(), since the handle reads 0 afterwards and the lookups below need the old
  // value.
  const unsigned long XChild = pChild->PlatformWindowHandle();

  pChild->Close();
  EXPECT_FALSE(pChild->IsOpen());
  // Closing goes down the tree. The objects outlive their X windows, so they can still be asked
  // after the close.
  EXPECT_FALSE(pGrandChild->IsOpen());
  EXPECT_TRUE(pParent->ChildWindows().IsEmpty());
  EXPECT_EQ(TWindowImpl::SFromXWindow(XChild), nullptr);
  EXPECT_FALSE(gXEventHandlerFor(XChild).IsSet());
  EXPECT_EQ(pChild->PlatformWindowHandle(), 0u);
}

namespace
{
  // Sets the main window and the running flag directly, so CloseAllWindows() can be tested without
  // starting an application.
  class TTestApplication : public TApplication
  {
  public:
    TTestApplication(TWindow* pMainWindow)
    {
      mpMainWindow = pMainWindow;
      mIsRunning = true;
    }
    // The instance slot must not keep a stack object.
    ~TTestApplication() override
    {
      TGlobalStorage::TInstance<TApplication, 0>::SSetInstance(nullptr);
    }
  };
}

TEST_F(TWindowTest, CloseAllWindowsClosesTheMainWindowsChildrenAndStops)
{
  TWindow* pMain = MakeWindow(nullptr, TWindow::kNormal);
  TWindow* pDialog = MakeWindow(pMain, TWindow::kDialog);
  TWindow* pMenu = MakeWindow(pMain, TWindow::kPopup);
  // Being a local, it is destroyed before the fixture's TearDown() runs, so the instance slot is
  // empty again by then.
  TTestApplication Application(pMain);
  // Windows made now see an application whose main window is not theirs.
  EXPECT_FALSE(pDialog->Impl()->IsApplicationWindow());
  EXPECT_TRUE(pMain->Impl()->IsApplicationWindow());

  Application.CloseAllWindows();
  EXPECT_FALSE(Application.IsRunning());
  EXPECT_TRUE(pMain->ChildWindows().IsEmpty());
  EXPECT_FALSE(pDialog->IsOpen());
  EXPECT_FALSE(pMenu->IsOpen());
  // Only the children are closed; the main window stays open although the application has stopped.
  EXPECT_TRUE(pMain->IsOpen());
}

TEST_F(TWindowTest, FocusOnAWindowThatIsNotViewableIsAReportedFailure)
{
  TWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  // Unmapped: the server refuses the focus; the default handler would end us.
  pWindow->Impl()->Activate(false);
  // X reports errors asynchronously, so the connection is drained before the log is read.
  SDrain();
  EXPECT_EQ(SCount(SLogText(), "XSetInputFocus FAILED (func 'Activate'"), 1);
  EXPECT_TRUE(pWindow->IsOpen());
}
