/*
 * Tests the per-context cursor singleton, the rule for when a view may change the cursor, and the
 * TTemporaryCursor guard. A recording cursor is installed through the factory, so the tests can
 * compare both the current shape and the sequence of SetShape calls. The fixture only installs the
 * factory; each test creates its cursor with gCreateCursor, and TearDown removes the cursor, the
 * factory and the application query.
 */
#include "Framework/Graphics/Test/GraphPortTestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/Cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
  // A cursor that records the shapes it was given.
  class TTestCursor : public TCursor
  {
  public:
    static TCursor* SCreateInstance()
    {
      ++sCreated;
      return new TTestCursor();
    }
    static TCursor* SCreateFailing()
    {
      throw TReadableException(TString("Missing cursor image"));
    }

    int Shape() const override { return mShape; }
    // Only calls are recorded. Tests that need a starting shape write mShape directly, which keeps
    // mShapes free of their own setup.
    void SetShape(int Shape) override
    {
      mShape = Shape;
      mShapes.push_back(Shape);
    }
    TPointT<int> MousePosition() const override { return TPointT<int>(); }
    void SetMousePosition(const TPointT<int>& Position) override { }
    bool IsLeftButtonDown() const override { return false; }
    bool IsRightButtonDown() const override { return false; }
    bool IsMiddleButtonDown() const override { return false; }

    int mShape = kDefault;
    std::vector<int> mShapes;
    // Counts over all tests and is not reset, so a test compares it with the value it read at its
    // start.
    static inline int sCreated = 0;
  };

  bool SApplicationWithMainWindow() { return true; }

  class TCursorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      gSetCursorFactory(TTestCursor::SCreateInstance);
    }

    void TearDown() override
    {
      gDestroyCursor();
      gSetCursorFactory(nullptr);
      TCursor::SSetApplicationQuery(nullptr);
    }

    static TTestCursor* SCursor()
    {
      // The cast holds only while the cursor comes from SCreateInstance. Without a cursor the
      // result is null.
      return static_cast<TTestCursor*>(TSingleton<TCursor>::SInstance());
    }
  };
}

TEST_F(TCursorTest, ViewsMayNotReplaceDragFeedbackBusyOrEmpty)
{
  ASSERT_NE(gCreateCursor(), nullptr);
  // Starts at -1 to include a value below the valid shapes. The refused shapes form one unbroken
  // range, so reordering the enumerators between kCanDrop and kEmpty's neighbours can change the
  // rule.
  for (int Shape = -1; Shape < 34; ++Shape)
  {
    SCursor()->mShape = Shape;
    const bool Refused = (Shape >= TCursor::kCanDrop && Shape <= TCursor::kEmpty);
    EXPECT_EQ(TCursor::AcceptsViewCursor(SCursor()), !Refused) << Shape;
  }
  // Named shapes are checked again without the range formula, which would hide a kBusy moved out
  // of the range.
  SCursor()->mShape = TCursor::kBusy;
  EXPECT_FALSE(TCursor::AcceptsViewCursor(SCursor()));
  SCursor()->mShape = TCursor::kDefault;
  EXPECT_TRUE(TCursor::AcceptsViewCursor(SCursor()));
  SCursor()->mShape = TCursor::kEditText;
  EXPECT_TRUE(TCursor::AcceptsViewCursor(SCursor()));
}

TEST_F(TCursorTest, TemporaryCursorInAPluginChangesNothing)
{
  gCreateCursor();
  SCursor()->mShape = TCursor::kEditText;
  {
    TTemporaryCursor Busy(TCursor::kBusy);
    EXPECT_EQ(SCursor()->mShape, TCursor::kEditText);
  }
  EXPECT_EQ(SCursor()->mShape, TCursor::kEditText);
  // An empty list shows that the guard never called SetShape, not merely that it restored the old
  // shape.
  EXPECT_TRUE(SCursor()->mShapes.empty());
}

TEST_F(TCursorTest, TemporaryCursorOfAnApplicationShowsAndRestores)
{
  gCreateCursor();
  // The query must be installed before the guard is made, since the guard shows its shape on
  // construction.
  TCursor::SSetApplicationQuery(SApplicationWithMainWindow);
  SCursor()->mShape = TCursor::kEditText;
  {
    TTemporaryCursor Busy(TCursor::kBusy);
    EXPECT_EQ(SCursor()->mShape, TCursor::kBusy);
  }
  // Exactly two calls are expected: the busy shape at construction and the previous shape at
  // destruction.
  EXPECT_EQ(SCursor()->mShapes, (std::vector<int>{ TCursor::kBusy, TCursor::kEditText }));

  // Without a cursor the guard does nothing.
  gDestroyCursor();
  {
    TTemporaryCursor Busy(TCursor::kBusy);
  }
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);
}

TEST_F(TCursorTest, EveryContextGetsItsOwnCursorAndFailuresLeaveTheSlotEmpty)
{
  const int CreatedBefore = TTestCursor::sCreated;
  TCursor* pFirst = gCreateCursor();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), pFirst);

  const TGlobalStorage::TContextId Second = TGlobalStorage::SCreateNewContext();
  {
    TGlobalStorage::TContextSwitch Switch(Second);
    // No gCreateCursor call is made for this context, yet a cursor of its own is expected here.
    // The inner scope ends the switch before the context is destroyed.
    TCursor* pSecond = TSingleton<TCursor>::SInstance();
    EXPECT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
  }
  TGlobalStorage::SDestroyContext(Second);
  // One cursor for the first context and one for the second; a further lookup must not create
  // another.
  EXPECT_EQ(TTestCursor::sCreated, CreatedBefore + 2);

  gDestroyCursor();
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);

  gSetCursorFactory(TTestCursor::SCreateFailing);
  // The factory's exception must reach the caller.
  EXPECT_THROW(gCreateCursor(), TReadableException);
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);

  // No factory installed: no cursor.
  gSetCursorFactory(nullptr);
  EXPECT_EQ(gCreateCursor(), nullptr);
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);
}
