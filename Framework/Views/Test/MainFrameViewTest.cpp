#include "Framework/Views/Test/ViewTestSupport.h"

#include <typeinfo>

namespace
{
  // The window side, recording the bindings it is asked for.
  class TTestWindowLink : public TMainFrameWindowLink
  {
  public:
    // The client area starts at screen position 100, 50; the two conversions are exact inverses.
    TPointT<int> ScreenToClient(const TPointT<int>& Point) const override
    {
      return TPointT<int>(Point.X() - 100, Point.Y() - 50);
    }
    TPointT<int> ClientToScreen(const TPointT<int>& Point) const override
    {
      return TPointT<int>(Point.X() + 100, Point.Y() + 50);
    }
    float ContentOpacity() const override { return 1.0f; }
    // Logs each request and then accepts it if the view's type is the bound one. mpLog has to be
    // set before a key is routed, as it is used without a check.
    bool ProcessKeyBinding(const std::type_info& ViewType, const TKeyboardKey& Key, int Type,
      bool IsAutoRepeat) override
    {
      mpLog->push_back(std::string("binding ") + (ViewType == typeid(TRecordingMainFrame) ?
        "root" : "field"));
      return ViewType == *mpBoundType;
    }
    bool ShouldOverrideSystemShortcuts() const override { return true; }
    void UpdateTextInputState() override { ++mTextInputUpdates; }
    bool IsOwnPopupWindow(const TWindow* pWindow) const override { return false; }

    TCallLog* mpLog = nullptr;
    // The type void matches no view, so by default no binding accepts a key.
    const std::type_info* mpBoundType = &typeid(void);
    int mTextInputUpdates = 0;
  };
}

typedef TViewTest TMainFrameViewTest;

TEST_F(TMainFrameViewTest, DirtyRectanglesDropWhatTheyContain)
{
  struct TCase
  {
    std::vector<TRectT<int> > mAdded;
    std::vector<TRectT<int> > mListed;
    std::vector<TRectT<int> > mPruned;
  };
  // Adding and pruning do different amounts of work. In the fourth case the 20 by 20 rectangle
  // takes the place of the first entry it contains, and the second contained one stays until
  // pruning. The fifth case shows that pruning also orders by area, 100 before 16. Rectangles with
  // a zero or negative side are not listed.
  const TCase Cases[] = {
    { { SRect(0, 0, 10, 10), SRect(0, 0, 10, 10) }, { SRect(0, 0, 10, 10) },
      { SRect(0, 0, 10, 10) } },
    { { SRect(0, 0, 10, 10), SRect(2, 2, 5, 5) }, { SRect(0, 0, 10, 10) },
      { SRect(0, 0, 10, 10) } },
    { { SRect(2, 2, 5, 5), SRect(0, 0, 10, 10) }, { SRect(0, 0, 10, 10) },
      { SRect(0, 0, 10, 10) } },
    { { SRect(0, 0, 10, 10), SRect(5, 5, 10, 10), SRect(0, 0, 20, 20) },
      { SRect(0, 0, 20, 20), SRect(5, 5, 10, 10) }, { SRect(0, 0, 20, 20) } },
    { { SRect(0, 0, 4, 4), SRect(5, 5, 10, 10) }, { SRect(0, 0, 4, 4), SRect(5, 5, 10, 10) },
      { SRect(5, 5, 10, 10), SRect(0, 0, 4, 4) } },
    { { SRect(0, 0, 0, 10), SRect(3, 3, 4, -1) }, {}, {} },
  };
  for (const TCase& Case : Cases)
  {
    TPtr<TMainFrameView> pRoot = new TMainFrameView;
    for (const TRectT<int>& Rect : Case.mAdded)
    {
      pRoot->AddDirtyRect(Rect);
    }
    std::vector<TRectT<int> > Listed(pRoot->DirtyRects().begin(), pRoot->DirtyRects().end());
    EXPECT_EQ(Listed, Case.mListed);
    pRoot->PruneDirtyRects();
    std::vector<TRectT<int> > Pruned(pRoot->DirtyRects().begin(), pRoot->DirtyRects().end());
    EXPECT_EQ(Pruned, Case.mPruned);
  }
  // Overlapping rectangles of equal area both stay.
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->AddDirtyRect(SRect(0, 0, 10, 10));
  pRoot->AddDirtyRect(SRect(5, 5, 10, 10));
  pRoot->PruneDirtyRects();
  EXPECT_EQ(pRoot->DirtyRects().Size(), 2);
}

TEST_F(TMainFrameViewTest, KeysGoThroughTheWindowsBindings)
{
  TPtr<TRecordingMainFrame> pRoot = new TRecordingMainFrame("root", &mLog);
  pRoot->SetSize(100, 100);
  TRecordingFocusView* pField = SAdd(pRoot.Object(), new TRecordingFocusView("field", &mLog),
    0, 0, 50, 50);
  TTestWindowLink Link;
  Link.mpLog = &mLog;
  pRoot->AttachToWindow(&Link);
  pField->TakeFocus();
  // Taking the focus tells the window once to update its text input state.
  EXPECT_EQ(Link.mTextInputUpdates, 1);
  const TKeyboardKey Key(10);

  // No binding: the focused view, then the root's own bindings.
  mLog.clear();
  // With no binding the key goes on to the view handlers, and as none of them takes it either, the
  // result is false.
  EXPECT_FALSE(pRoot->HandleKeyboardEvent(Key, 0, false));
  EXPECT_EQ(mLog, TCallLog({ "binding field", "field.Key", "binding root", "root.Key",
    "field.Key" }));

  // The focused view's binding ends the routing.
  mLog.clear();
  Link.mpBoundType = &typeid(TRecordingFocusView);
  EXPECT_TRUE(pRoot->HandleKeyboardEvent(Key, 0, false));
  // The field's own key handler and the root's binding are skipped, while root.Key is still
  // recorded.
  EXPECT_EQ(mLog, TCallLog({ "binding field", "root.Key" }));

  // Mouse positions go through the window.
  const TTestCursorScope Cursor;
  Cursor.mpCursor->mPosition = TPointT<int>(130, 70);
  // 130 - 100 and 70 - 50; the field sits at 0, 0 in the root, so no further offset applies.
  // Setting a position goes the other way and adds the offsets.
  EXPECT_EQ(pField->CurrentMousePosition(), TPointT<int>(30, 20));
  pField->SetMousePosition(TPointT<int>(1, 2));
  EXPECT_EQ(Cursor.mpCursor->mPosition, TPointT<int>(101, 52));
  // Link is declared after pRoot and so destroyed first; detaching keeps the root from holding a
  // pointer to it. Without a window there is no conversion, and the position reads as -1, -1.
  pRoot->DetachFromWindow(nullptr);
  EXPECT_EQ(pField->CurrentMousePosition(), TPointT<int>(-1, -1));
}

TEST_F(TMainFrameViewTest, AModifierKeyReachesEveryVisibleView)
{
  TPtr<TRecordingMainFrame> pRoot = new TRecordingMainFrame("root", &mLog);
  pRoot->SetSize(100, 100);
  SAdd(pRoot.Object(), new TRecordingView("a", &mLog), 0, 0, 10, 10);
  SAdd(pRoot.Object(), new TRecordingView("b", &mLog), 0, 0, 10, 10)->SetVisible(false);
  // Drops what adding and hiding the views recorded.
  mLog.clear();
  pRoot->HandleKeyboardEvent(TKeyboardKey(TKeyboardKey::kKeyLShift, 1), 0, false);
  // The modifier change goes to the root, then to its visible child, and the ordinary key handling
  // follows. The hidden view "b" gets nothing.
  EXPECT_EQ(mLog, TCallLog({ "root.Modifiers1", "a.Modifiers1", "root.Key" }));
}

TEST_F(TMainFrameViewTest, CursorsFollowTheViewUnderTheMouse)
{
  const TTestCursorScope Cursor;
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(100, 100);
  TView* pKnob = SAdd(pRoot.Object(), new TView, 0, 0, 10, 10);
  // Not under the mouse: nothing shows.
  pKnob->SetCursor(15);
  EXPECT_EQ(Cursor.mpCursor->mShape, 0);
  // While it holds the capture it sets the shape.
  pKnob->BeginMouseCapture(1, 1, 0);
  pKnob->SetCursor(9);
  EXPECT_EQ(Cursor.mpCursor->mShape, 9);
  // Ends the capture, so that it plays no part in the next call.
  TGuiEventTarget::EndMouseCapture(0, 0, 0);
  // A view that hid the pointer brings it back, wherever the pointer is.
  pKnob->SetCursor(-1);
  EXPECT_EQ(Cursor.mpCursor->mShape, 0);
  // The view keeps -1 as its own cursor, although the shape shown is 0.
  EXPECT_EQ(pKnob->Cursor(), -1);
}
