/*
 * Checks how an event target turns numbered mouse events into handler calls, and how the mouse
 * capture and a drag redirect them. The capture and the drag are shared by all targets, so an
 * event sent to one target may run another's handler, or none. Most tests therefore let their
 * targets write to one log and compare it with the expected calls in order. The last tests cover
 * what a drag carries: its permissions, its floating images and its text label.
 */
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Views/Source/GuiEventTarget.h"
#include "Framework/Views/Test/ViewTestSupport.h"

namespace
{
  // Overrides only the left press and release: the defaults forward the
  // other buttons and the double clicks to them.
  class TLeftOnlyTarget : public TGuiEventTarget
  {
  public:
    explicit TLeftOnlyTarget(TCallLog* pLog) : mpLog(pLog) { }

    bool OnLeftMouseDown(int X, int Y, int Flags) override
    {
      mpLog->push_back("Down");
      return true;
    }
    bool OnLeftMouseUp(int X, int Y, int Flags) override
    {
      mpLog->push_back("Up");
      return true;
    }
    // Returns false, so the capture test can show that a forwarded event is reported as handled
    // whatever the holder's handler answers.
    bool OnMouseDrag(int X, int Y, int Flags) override
    {
      mpLog->push_back("Drag");
      return false;
    }
    bool OnMouseWheelDown(int X, int Y, int Flags) override
    {
      mpLog->push_back("Wheel");
      return true;
    }
    bool WantsMouseCapture(int X, int Y, int Flags) override { return mWantsCapture; }
    void OnMouseCaptureStarted(int X, int Y, int Flags) override
    {
      mpLog->push_back("CaptureStarted");
    }
    void OnMouseCaptureEnded(int X, int Y, int Flags) override
    {
      // The position shows which event ended the capture.
      mpLog->push_back("CaptureEnded " + std::to_string(X) + "," + std::to_string(Y));
    }
    bool IsHit(int X, int Y) override { return mHit; }

    // Not owned. The tests declare the log before the targets, so it outlives them.
    TCallLog* mpLog;
    bool mWantsCapture = false;
    bool mHit = true;
  };
}

// Uses the fixture unchanged but gives these tests a suite name of their own.
typedef TViewTest TGuiEventTargetTest;

TEST_F(TGuiEventTargetTest, DispatcherMapsTypesToHandlers)
{
  struct TCase
  {
    int mType;
    bool mHit;
    bool mHandled;
    TCallLog mCalls;
  };
  // Types 1 to 3 are presses and 7 to 9 double clicks, all ending in Down; 4 to 6 are releases.
  // Type 0 is a move, which logs no Drag without a capture. A press that misses is neither handled
  // nor logged.
  const TCase Cases[] = {
    { 1, true, true, { "Down" } },
    { 2, true, true, { "Down" } },
    { 3, true, true, { "Down" } },
    { 7, true, true, { "Down" } },
    { 8, true, true, { "Down" } },
    { 9, true, true, { "Down" } },
    { 4, true, true, { "Up" } },
    { 5, true, true, { "Up" } },
    { 6, true, true, { "Up" } },
    { 0, true, false, {} },
    { 10, true, false, {} },
    { 11, true, true, { "Wheel" } },
    { 1, false, false, {} },
    { 14, true, false, {} },
    { -1, true, false, {} },
  };
  for (const TCase& Case : Cases)
  {
    TCallLog Log;
    TPtr<TLeftOnlyTarget> pTarget = new TLeftOnlyTarget(&Log);
    pTarget->mHit = Case.mHit;
    EXPECT_EQ(pTarget->HandleMouseEvent(7, 9, Case.mType, 0), Case.mHandled) << Case.mType;
    EXPECT_EQ(Log, Case.mCalls) << Case.mType;
    // The position is stored in every case, even for a miss or a type that no handler takes.
    EXPECT_EQ(pTarget->LastMousePosition(), TPointT<int>(7, 9));
  }
}

TEST_F(TGuiEventTargetTest, CaptureBeginsBeforeThePressAndEndsAtARealRelease)
{
  TCallLog Log;
  TPtr<TLeftOnlyTarget> pHolder = new TLeftOnlyTarget(&Log);
  TPtr<TLeftOnlyTarget> pOther = new TLeftOnlyTarget(&Log);
  pHolder->mWantsCapture = true;
  // The press both starts the capture and is delivered to the holder, in that order.
  EXPECT_TRUE(pHolder->HandleMouseEvent(3, 4, 1, 0));
  EXPECT_EQ(Log, TCallLog({ "CaptureStarted", "Down" }));
  EXPECT_TRUE(pHolder->HasMouseCapture());
  EXPECT_EQ(pHolder->MouseCapturePosition(), TPointT<int>(3, 4));

  // Another target forwards to the holder, hit or not, and reports handled.
  Log.clear();
  pOther->mHit = false;
  EXPECT_TRUE(pOther->HandleMouseEvent(50, 60, 0, 0));
  EXPECT_EQ(Log, TCallLog({ "Drag" }));

  // A repeated release keeps the capture, a real one ends it.
  Log.clear();
  // The repeated release still calls the Up handler, hence the two Up entries below; only the flag
  // keeps the capture alive.
  EXPECT_TRUE(pOther->HandleMouseEvent(50, 60, 4, kMouseFlagAutoRepeat));
  EXPECT_TRUE(TGuiEventTarget::SHasMouseCapture());
  // Type 5 ends a capture that type 1 began, so the release need not match the press.
  EXPECT_TRUE(pOther->HandleMouseEvent(51, 61, 5, 0));
  EXPECT_EQ(Log, TCallLog({ "Up", "Up", "CaptureEnded 51,61" }));
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
}

TEST_F(TGuiEventTargetTest, DestroyingTheHolderEndsTheCaptureSilently)
{
  TCallLog Log;
  TPtr<TLeftOnlyTarget> pHolder = new TLeftOnlyTarget(&Log);
  pHolder->BeginMouseCapture(0, 0, 0);
  Log.clear();
  // This was the only reference, so the holder is destroyed while it has the capture. It gets no
  // CaptureEnded call.
  pHolder = nullptr;
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  EXPECT_TRUE(Log.empty());
}

TEST_F(TGuiEventTargetTest, DragGestureNeedsMoreThanFourUnitsOrAQuarterSecond)
{
  // The test clock is moved by Advance, so the quarter second passes without waiting.
  const TTestClockScope Clock;
  TCallLog Log;
  TPtr<TLeftOnlyTarget> pHolder = new TLeftOnlyTarget(&Log);
  // However far the pointer is, there is no gesture without a capture to measure from.
  EXPECT_FALSE(pHolder->IsDragGesture(100, 100));
  pHolder->BeginMouseCapture(10, 10, 0);
  // Four units off on both axes is not enough. Each axis counts by itself: the straight distance
  // would be about 5.7 and the sum 8, both above four.
  EXPECT_FALSE(pHolder->IsDragGesture(14, 6));
  EXPECT_FALSE(pHolder->IsDragGesture(6, 14));
  // Five units on one axis suffice, here to the right and below upwards.
  EXPECT_TRUE(pHolder->IsDragGesture(15, 10));
  EXPECT_TRUE(pHolder->IsDragGesture(10, 5));
  TTestClockScope::Advance(250.0);
  // The limit itself does not count: 250 is still no gesture, 251 is one, even with the pointer
  // unmoved.
  EXPECT_FALSE(pHolder->IsDragGesture(10, 10));
  TTestClockScope::Advance(1.0);
  EXPECT_TRUE(pHolder->IsDragGesture(10, 10));
  // A new capture restarts the time.
  pHolder->BeginMouseCapture(10, 10, 0);
  EXPECT_FALSE(pHolder->IsDragGesture(10, 10));
}

TEST_F(TGuiEventTargetTest, DuringADragOnlyTheWheelReachesTheHitTarget)
{
  TCallLog Log;
  TPtr<TRecordingView> pSource = new TRecordingView("source", &Log);
  TPtr<TLeftOnlyTarget> pHolder = new TLeftOnlyTarget(&Log);
  pHolder->BeginMouseCapture(0, 0, 0);
  TGuiEventTarget::SBeginDrag(new TDragContent(pSource, TString("Test"),
    TList<TDragContent::TDragImage>()));
  ASSERT_TRUE(TGuiEventTarget::SIsDragging());
  // A drag already under way is not reported as a new gesture, although the pointer is 100 units
  // off.
  EXPECT_FALSE(pHolder->IsDragGesture(100, 100));
  Log.clear();
  TPtr<TLeftOnlyTarget> pTarget = new TLeftOnlyTarget(&Log);
  // Move, press, release and double click are reported as handled, yet no handler runs, not even
  // the capture holder's.
  for (int Type : { 0, 1, 4, 7 })
  {
    EXPECT_TRUE(pTarget->HandleMouseEvent(1, 1, Type, 0));
  }
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(pTarget->HandleMouseEvent(1, 1, 11, 0));
  EXPECT_EQ(Log, TCallLog({ "Wheel" }));

  // Cancelling ends the drag and the capture, and tells the source.
  Log.clear();
  TGuiEventTarget::SCancelDrag();
  EXPECT_FALSE(TGuiEventTarget::SIsDragging());
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  // The source hears of it before the capture ends. The position is 0,0 and not the 1,1 of the
  // events sent to the other target.
  EXPECT_EQ(Log, TCallLog({ "source.DragCancelled", "CaptureEnded 0,0" }));
}

TEST_F(TGuiEventTargetTest, DropTellsTheTargetThenTheSource)
{
  TCallLog Log;
  TPtr<TRecordingView> pSource = new TRecordingView("source", &Log);
  TPtr<TRecordingView> pTarget = new TRecordingView("target", &Log);
  TGuiEventTarget::SBeginDrag(new TDragContent(pSource, TString("Test"),
    TList<TDragContent::TDragImage>()));
  // No mouse events lead this drag, so the test makes the enter, current target and drop calls
  // itself.
  pTarget->DragEnter(5, 6, TGuiEventTarget::SDragContent());
  TGuiEventTarget::SDragContent()->SetCurrentTarget(pTarget);
  pTarget->Drop(7, 8, TGuiEventTarget::SDragContent(), TGuiEventTarget::kCopy);
  EXPECT_EQ(Log, TCallLog({ "target.DragEnter", "target.Drop", "source.DragFinished1" }));
  // The drop's position has replaced the 5, 6 of the enter call.
  EXPECT_EQ(pTarget->LastMousePosition(), TPointT<int>(7, 8));
  EXPECT_FALSE(TGuiEventTarget::SIsDragging());
}

TEST_F(TGuiEventTargetTest, DragContentPermissionsAndImages)
{
  TPtr<TView> pRoot = new TView;
  // A plain pointer into the tree, valid as long as pRoot keeps the spacer.
  TView* pSource = pRoot->AddSpacer(TPointT<int>(10, 10));
  TPtr<TView> pImage = new TView;
  TList<TDragContent::TDragImage> Images;
  Images.Append(TDragContent::TDragImage(pImage, TPointT<int>(2, 3)));
  TList<TString> Files;
  Files.Append(TString("/tmp/a"));
  {
    // The inner block limits the content's life: the image joins the tree when the content is made
    // and leaves it when the content is destroyed.
    TPtr<TFileDragContent> pContent = new TFileDragContent(pSource, Files, Images);
    EXPECT_EQ(pContent->Type(), TString("File"));
    // File content allows moving only, unlike the plain content further down, which allows
    // copying.
    EXPECT_TRUE(pContent->AllowsMove());
    EXPECT_FALSE(pContent->AllowsCopy());
    EXPECT_FALSE(pContent->AllowsAlias());
    EXPECT_FALSE(pContent->AllowsClone());
    EXPECT_FALSE(pContent->StaysInSourceView());
    EXPECT_EQ(pContent->FileNames().Size(), 1);
    // The image floats over the whole tree.
    EXPECT_EQ(pImage->Parent(), pRoot.Object());
    EXPECT_EQ(pRoot->Subviews().Last().Object(), pImage.Object());
    EXPECT_TRUE(pContent->DragImages()[0].KeepInsideWindow());
  }
  EXPECT_EQ(pImage->Parent(), nullptr);
  // Only the spacer is left.
  EXPECT_EQ(pRoot->Subviews().Size(), 1);

  // An image that left its parent already is skipped.
  {
    TPtr<TDragContent> pContent = new TDragContent(pSource, TString("Test"), Images);
    EXPECT_TRUE(pContent->AllowsCopy());
    // Takes the image out before the content is destroyed, so the content finds it without a
    // parent. pImage keeps the view alive for the check below.
    pRoot->RemoveSubview(pImage);
  }
  EXPECT_EQ(pImage->Parent(), nullptr);
}

TEST_F(TGuiEventTargetTest, ADragLabelIsEightWiderAndFourHigherThanItsText)
{
  // The fixture does not start the font engine, so this test starts and ends it itself.
  TFontEngine::SInit();
  TFont* pFont = TFontEngine::SInstance()->Font(0);
  ASSERT_NE(pFont, nullptr);
  const TString Text("abc");
  // With a width of 0 the size check below would test the margin alone.
  ASSERT_GT(pFont->TextWidth(Text), 0);
  TPtr<TDefaultDragImage> pLabel = new TDefaultDragImage(Text);
  // A text of 20 x 10, for example, needs a label of 28 x 14.
  EXPECT_EQ(pLabel->Size(), TPointT<int>(pFont->TextWidth(Text) + 8,
    pFont->TextHeight(Text) + 4));
  EXPECT_EQ(pLabel->Text(), Text);
  TFontEngine::SExit();
}
