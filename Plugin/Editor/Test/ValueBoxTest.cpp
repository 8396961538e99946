// Value boxes on the Gater's 2 to 16 steps and on a hexadecimal byte:
// arrows, drags with their snap points, the wheel, typing and the layout.

#include "Plugin/Editor/Source/ValueBox.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/TextField.h"

using namespace EditorTest;

namespace
{
  // The Gater's volume-step box: 46 × 16 at (100, 100).
  class TValueBoxTest : public TEditorPointerTest
  {
  protected:
    void SetUp() override
    {
      TEditorPointerTest::SetUp();
      mValue.SetValue(8);
      mpBox = new TValueBox<int>(&mValue, 2, 16, 1);
      mpBox->SetPosition(100, 100);
      mpBox->SetSize(46, 16);
      mpRoot->AddSubview(mpBox);
    }

    void TearDown() override
    {
      // Lets go of the box before the base fixture takes down what the box was attached to.
      mpBox = nullptr;
      TEditorPointerTest::TearDown();
    }

    // These centres are worked out on each call, so they stay right after the box is laid out
    // again.
    TPointT<int> Number() const { return SCenter(mpBox->NumberArea()); }
    TPointT<int> RightArrow() const { return SCenter(mpBox->IncDecButtons()->IncrementView()); }
    TPointT<int> LeftArrow() const { return SCenter(mpBox->IncDecButtons()->DecrementView()); }

    // A drag on the number area from the value Start by Dy (negative is up).
    int DragFrom(int Start, int Dy, int Flags)
    {
      // Sets the start value directly, which makes each drag independent of the one before.
      mValue.SetValue(Start);
      const int PressType = (Flags & kMouseFlagRightButton) ? 2 : 1;
      At(Number().X(), Number().Y(), PressType, Flags);
      DragBy(Dy, Flags);
      // Read while the button is still down, so this is the value the drag shows, before the
      // release.
      const int Result = mpBox->CurrentValue();
      // The matching release type is the press type plus 3: 4 for the left button, 5 for the
      // right.
      At(Pointer().X(), Pointer().Y(), PressType + 3, 0);
      return Result;
    }

    TObservableBaseType<int> mValue;
    TPtr<TValueBox<int> > mpBox;
  };
}

TEST_F(TValueBoxTest, NarrowBoxHasItsArrowsOnTheLeft)
{
  EXPECT_EQ(mpBox->IncDecButtons()->Position(), TPointT<int>(1, -1));
  // The number area starts after the arrows and ends one pixel short of the edge: 28 + 17 = 45 of
  // 46. Its height is 16 less a pixel above and below.
  EXPECT_EQ(mpBox->NumberArea()->Position(), TPointT<int>(28, 1));
  EXPECT_EQ(mpBox->NumberArea()->Size(), TPointT<int>(17, 14));
  // Too narrow for arrows beside the number: they go below it.
  mpBox->SetSize(30, 40);
  EXPECT_EQ(mpBox->IncDecButtons()->Position(), TPointT<int>(1, 22));
  EXPECT_EQ(mpBox->IncDecButtons()->Height(), 14);
  EXPECT_EQ(mpBox->NumberArea()->Size(), TPointT<int>(28, 24));
  mpBox->IncDecButtons()->SetVisible(false);
  // Runs the layout again now that the arrows are hidden; the number then takes the whole box less
  // one pixel on each side, 28 × 38.
  mpBox->Resized();
  EXPECT_EQ(mpBox->NumberArea()->Size(), TPointT<int>(28, 38));
  EXPECT_EQ(TPtr<TValueBox<int> >(new TValueBox<int>(&mValue, 1, 8, 1))->Size(),
    TPointT<int>(60, 18));
}

TEST_F(TValueBoxTest, ArrowsStepAndClampAndReportTheirStep)
{
  struct TCase
  {
    int mStart;
    bool mRightArrow;
    int mPressType;
    int mResult;
  };
  // Press type 1 steps by 1 and type 2 by 10, clamped to 2 and 16: 8 - 10 = -2 becomes 2, and 12 +
  // 10 = 22 becomes 16. The 13 reached from 3 stays, though it is only 3 away from 16: arrows do
  // not snap as right drags do.
  const TCase kCases[] = {
    { 8, true, 1, 9 },
    { 16, true, 1, 16 },
    { 8, false, 2, 2 },
    { 3, true, 2, 13 },
    { 12, true, 2, 16 },
    { 2, false, 1, 2 } };
  for (const TCase& Case : kCases)
  {
    mValue.SetValue(Case.mStart);
    const TPointT<int> Arrow = Case.mRightArrow ? RightArrow() : LeftArrow();
    Click(Arrow.X(), Arrow.Y(), Case.mPressType);
    EXPECT_EQ(mValue.Value(), Case.mResult) << Case.mStart << " " << Case.mRightArrow;
  }
}

TEST_F(TValueBoxTest, RightDragsSnapToTheEndsAndLeftDragsStepByOne)
{
  // Up from 2 the unsnapped 12 lies within 5 of 16; down from 16 the 6 lies
  // within 5 of 2; from 5 the 15 goes to 16, from 7 up the 17 is clamped.
  EXPECT_EQ(DragFrom(2, -3, kMouseFlagRightButton), 16);
  EXPECT_EQ(DragFrom(16, 3, kMouseFlagRightButton), 2);
  EXPECT_EQ(DragFrom(5, -3, kMouseFlagRightButton), 16);
  // 13 - 10 = 3 lies next to 2 and snaps to it.
  EXPECT_EQ(DragFrom(13, 3, kMouseFlagRightButton), 2);
  // Three pixels are just past the threshold and give one step of 1.
  EXPECT_EQ(DragFrom(8, -3, kMouseFlagLeftButton), 9);
  // 8 and 9 lie next to the middle (9) and the left drag does not snap.
  EXPECT_EQ(DragFrom(10, 3, kMouseFlagLeftButton), 9);
  EXPECT_EQ(DragFrom(3, 3, kMouseFlagLeftButton), 2);
  EXPECT_EQ(DragFrom(15, -3, kMouseFlagLeftButton), 16);
  // Two pixels are the threshold: not yet a step.
  EXPECT_EQ(DragFrom(8, -2, kMouseFlagLeftButton), 8);
}

TEST_F(TValueBoxTest, ControlNeedsEightTimesTheThreshold)
{
  // 8 × 2 = 16 pixels is still only the threshold; the 17th makes the step.
  EXPECT_EQ(DragFrom(8, -16, kMouseFlagLeftButton | kMouseFlagControl), 8);
  EXPECT_EQ(DragFrom(8, -17, kMouseFlagLeftButton | kMouseFlagControl), 9);
  // Control does not slow the right button's large steps.
  EXPECT_EQ(DragFrom(2, -3, kMouseFlagRightButton | kMouseFlagControl), 16);
}

TEST_F(TValueBoxTest, WarpedDragsKeepThePointerAtTheStartAndShowTheValueCursor)
{
  EXPECT_EQ(mpBox->NumberArea()->Cursor(), 11);
  mValue.SetValue(4);
  At(Number().X(), Number().Y(), 1, kMouseFlagLeftButton);
  // The cursor is hidden during the drag, because the pointer is put back to the start after each
  // move.
  EXPECT_EQ(Cursor()->mShape, TCursor::kEmpty);
  for (int i = 0; i < 5; ++i)
  {
    DragBy(-3, kMouseFlagLeftButton);
    // Since the pointer returns each time, every move of 3 pixels counts from the start point
    // again and gives one step: five moves take 4 to 9.
    EXPECT_EQ(Pointer(), Number());
  }
  EXPECT_EQ(mpBox->CurrentValue(), 9);
  At(Pointer().X(), Pointer().Y(), 4, 0);
  EXPECT_EQ(mValue.Value(), 9);
  EXPECT_EQ(mpBox->NumberArea()->Cursor(), 11);

  // Without warping the pointer travels with the drag. Two moves of 3 pixels still make two steps,
  // 9 to 11, but leave the pointer 6 pixels higher.
  TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag.SetValue(false);
  At(Number().X(), Number().Y(), 1, kMouseFlagLeftButton);
  DragBy(-3, kMouseFlagLeftButton);
  DragBy(-3, kMouseFlagLeftButton);
  At(Pointer().X(), Pointer().Y(), 4, 0);
  EXPECT_EQ(mValue.Value(), 11);
  EXPECT_EQ(Pointer(), TPointT<int>(Number().X(), Number().Y() - 6));
}

TEST_F(TValueBoxTest, WheelStepsByOne)
{
  At(Number().X(), Number().Y(), TMouseEvent::kWheelUp, 0);
  EXPECT_EQ(mValue.Value(), 9);
  At(Number().X(), Number().Y(), TMouseEvent::kWheelDown, 0);
  At(Number().X(), Number().Y(), TMouseEvent::kWheelDown, 0);
  EXPECT_EQ(mValue.Value(), 7);
  mpBox->SetEnabled(false);
  At(Number().X(), Number().Y(), TMouseEvent::kWheelUp, 0);
  EXPECT_EQ(mValue.Value(), 7);
  // A disabled box also gives up its value cursor: -1 instead of the 11 it has when enabled.
  EXPECT_EQ(mpBox->NumberArea()->Cursor(), -1);
}

TEST_F(TValueBoxTest, DoubleClickOpensAFieldAndTypedNumbersAreClamped)
{
  struct TCase
  {
    const char* mpTyped;
    int mResult;
  };
  // The cases build on each other: "abc" and the empty text are not numbers and keep the 5 typed
  // before them, while "-7" is a number and is clamped to 2.
  const TCase kCases[] = {
    { "99", 16 }, { "5", 5 }, { "abc", 5 }, { "", 5 }, { "-7", 2 },
    // Beyond int: the nearest end, never a wrapped number.
    { "99999999999", 16 }, { "-99999999999", 2 } };
  for (const TCase& Case : kCases)
  {
    const int Before = mValue.Value();
    // A double click arrives as press, release and then the double-click event, whose own release
    // follows further down. The first press and release must neither change the value nor open the
    // field.
    At(Number().X(), Number().Y(), 1, kMouseFlagLeftButton);
    At(Number().X(), Number().Y(), 4, 0);
    At(Number().X(), Number().Y(), TMouseEvent::kLeftButtonDoubleClick, kMouseFlagLeftButton);
    TTextField* pField = mpBox->NumberArea()->EditField();
    // Stops the test here, as the lines below would use a null pointer.
    ASSERT_NE(pField, nullptr);
    EXPECT_TRUE(pField->IsEditing());
    EXPECT_EQ(pField->Text(), ToString(Before, TString("%d")));
    EXPECT_EQ(pField->Size(), mpBox->NumberArea()->Size());
    At(Number().X(), Number().Y(), 4, 0);
    pField->SetText(TString(Case.mpTyped));
    // Ending the edit takes over the text and removes the field, so pField is not used after this
    // call.
    pField->EndEditing();
    EXPECT_EQ(mpBox->NumberArea()->EditField(), nullptr) << Case.mpTyped;
    EXPECT_EQ(mValue.Value(), Case.mResult) << Case.mpTyped;
  }
}

TEST_F(TValueBoxTest, HexadecimalBoxShowsAndReadsHexadecimal)
{
  TObservableBaseType<int> Byte(10);
  // A last argument of 0 makes the box hexadecimal, where the decimal boxes above pass 1. Values
  // are padded to two digits, so 10 shows as "0A".
  TPtr<TValueBox<int> > pHex(new TValueBox<int>(&Byte, 0, 255, 0));
  pHex->SetPosition(300, 100);
  mpRoot->AddSubview(pHex);
  EXPECT_EQ(pHex->Text(), TString("0A"));
  Byte.SetValue(255);
  EXPECT_EQ(pHex->Text(), TString("FF"));
  // A large step is 16 here and not 10, so it changes the upper digit only: FF becomes EF.
  pHex->LargeStepDown();
  EXPECT_EQ(Byte.Value(), 255 - 16);

  const TPointT<int> Area = SCenter(pHex->NumberArea());
  At(Area.X(), Area.Y(), TMouseEvent::kLeftButtonDoubleClick, kMouseFlagLeftButton);
  ASSERT_NE(pHex->NumberArea()->EditField(), nullptr);
  EXPECT_EQ(pHex->NumberArea()->EditField()->Text(), TString("EF"));
  // Lower-case digits are accepted, and the text is read as hexadecimal without a prefix: 1c is
  // 28.
  pHex->NumberArea()->EditField()->SetText(TString("1c"));
  pHex->NumberArea()->EditField()->EndEditing();
  EXPECT_EQ(Byte.Value(), 0x1c);
}

TEST_F(TValueBoxTest, StepFunctionHearsTheStepCodes)
{
  std::vector<int> Codes;
  struct TListener
  {
    std::vector<int>* mpCodes;
    void OnStep(int Code) { mpCodes->push_back(Code); }
  } Listener { &Codes };
  mpBox->SetStepFunction(TFunctionPtr<void, int>(&Listener, &TListener::OnStep));
  mpBox->StepUp();
  mpBox->LargeStepUp();
  mpBox->StepDown();
  mpBox->LargeStepDown();
  // Codes 0 and 1 are the small and large step up, 2 and 3 the same down. One code per call, in
  // the order of the calls.
  EXPECT_EQ(Codes, (std::vector<int> { 0, 1, 2, 3 }));
}
