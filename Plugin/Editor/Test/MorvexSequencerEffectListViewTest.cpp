/*
 * Drives the effect list with mouse events and checks what happens to the device order, the
 * selection, the solo and the sequences. The fixture places the list at fixed coordinates, so
 * rows, row boundaries and buttons can be computed from a row number. Order, solo and selection
 * are positions in the list, whereas sequences and names belong to devices, and the tests
 * translate between the two through the program. A drag is split into Drag and Release, which lets
 * a test look at the list, draw it or change the selection while the button is still held.
 */
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/Button.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <vector>

using namespace EditorTest;

namespace
{
  // 11 rows of 10 units, 200 wide, at (10, 20).
  const int kLeft = 10;
  const int kTop = 20;
  const int kWidth = 200;
  const int kRow = 10;
  // Inside the handle strip.
  const int kHandleX = kLeft + 5;

  class TEffectListTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpList = new TMorvexSequencerEffectListView(Document(), mpHarness->Engine());
      mpList->SetPosition(kLeft, kTop);
      // One unit more than the eleven rows need, 111 in height, so that rows stay exactly 10 units
      // apart.
      mpList->SetSize(kWidth, 11 * kRow + 1);
      mpRoot->AddSubview(mpList);
    }

    // Returns the device at each position from top to bottom. Tests take it before and after a
    // gesture to compare the two.
    std::vector<int> Order() const
    {
      std::vector<int> Devices;
      for (int i = 0; i < 11; ++i)
      {
        Devices.push_back(mpHarness->Program()->DeviceAtPosition(i));
      }
      return Devices;
    }

    // RowY aims at the middle of a row and BoundaryY at its upper edge. For row 3 these are 55 and
    // 50; its lower edge is BoundaryY(4), 60. As a drop target a middle swaps two rows and an edge
    // inserts between them.
    static int RowY(int Row) { return kTop + Row * kRow + kRow / 2; }
    static int BoundaryY(int Row) { return kTop + Row * kRow; }

    // Presses the handle of the row and drags through the points.
    void Drag(int Row, const std::vector<int>& Ys)
    {
      // Mouse type 1 is the press, 0 a move and 4 the release. The button is left down at the end,
      // so a Release has to follow.
      Mouse(kHandleX, RowY(Row), 1, kMouseFlagLeftButton);
      for (int Y : Ys)
      {
        Mouse(kHandleX, Y, 0, kMouseFlagLeftButton);
      }
    }

    void Release(int Y) { Mouse(kHandleX, Y, 4, 0); }

    void Click(int X, int Row)
    {
      Mouse(X, RowY(Row), 1, kMouseFlagLeftButton);
      Mouse(X, RowY(Row), 4, 0);
    }
    // The buttons are found by their distance from the right edge of the list: x is 179 for solo
    // and 199 for randomise.
    void ClickSolo(int Row) { Click(kLeft + kWidth - 31, Row); }
    void ClickRandomise(int Row) { Click(kLeft + kWidth - 11, Row); }

    TMorvexSequencerEffectListView* mpList = nullptr;
  };
}

TEST_F(TEffectListTest, DropsSwapOrInsert)
{
  struct TCase
  {
    const char* mpName;
    int mSource;
    std::vector<int> mPath;
    // New position of each old position, or empty for no change.
    std::vector<int> mExpected;
  };
  // Old positions in their new order.
  const std::vector<TCase> Cases = {
    { "middle of row 7 swaps", 3, { RowY(5), RowY(7) }, { 0, 1, 2, 7, 4, 5, 6, 3, 8, 9, 10 } },
    { "boundary above 7", 3, { RowY(5), BoundaryY(7) }, { 0, 1, 2, 4, 5, 6, 3, 7, 8, 9, 10 } },
    { "boundary above 1", 3, { BoundaryY(1) }, { 0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10 } },
    { "below the last row", 3, { kTop + 11 * kRow }, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 3 } },
    { "own upper boundary", 3, { RowY(8), BoundaryY(3) }, { } },
    { "own lower boundary", 3, { RowY(1), BoundaryY(4) }, { } },
    { "own middle", 3, { RowY(6), RowY(3) }, { } },
    { "row 0 is never a target", 4, { kTop + 1 }, { 0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10 } },
  };
  for (const TCase& Case : Cases)
  {
    // The order is not reset between cases, so a case starts from what the previous one left.
    // After the first swap the order is 0 1 2 7 4 5 6 3 8 9 10, and inserting row 3 above 7 then
    // moves device 7.
    const std::vector<int> Before = Order();
    Drag(Case.mSource, Case.mPath);
    ASSERT_TRUE(mpList->IsDragging()) << Case.mpName;
    Release(Case.mPath.back());
    EXPECT_FALSE(mpList->IsDragging()) << Case.mpName;
    std::vector<int> Expected = Before;
    // Maps positions to devices: the entry names the old position whose device belongs at i. With
    // an empty list the loop does not run and the old order stays expected.
    for (size_t i = 0; i < Case.mExpected.size(); ++i)
    {
      Expected[i] = Before[Case.mExpected[i]];
    }
    EXPECT_EQ(Order(), Expected) << Case.mpName;
    // Without a solo the selection is where the dragged device went.
    const int Dragged = Before[Case.mSource];
    EXPECT_EQ(Document()->SelectedDevice().Value(),
      mpHarness->Program()->PositionOfDevice(Dragged)) << Case.mpName;
  }
}

TEST_F(TEffectListTest, PressesOnRowZeroOrRightOfTheHandlesOnlySelect)
{
  const std::vector<int> Before = Order();
  // Row 0 cannot be dragged, not even by its handle, but the press still selects it.
  Mouse(kHandleX, RowY(0), 1, kMouseFlagLeftButton);
  EXPECT_FALSE(mpList->IsDragging());
  EXPECT_EQ(Document()->SelectedDevice().Value(), 0);
  Mouse(kHandleX, RowY(0), 4, 0);

  // At 28 units from the left the press is past the handle strip. It selects row 6, and moving to
  // row 2 with the button held must not reorder anything.
  Mouse(kLeft + 28, RowY(6), 1, kMouseFlagLeftButton);
  EXPECT_FALSE(mpList->IsDragging());
  EXPECT_EQ(Document()->SelectedDevice().Value(), 6);
  Mouse(kLeft + 28, RowY(2), 0, kMouseFlagLeftButton);
  Mouse(kLeft + 28, RowY(2), 4, 0);
  EXPECT_EQ(Order(), Before);

  // Auto-repeated presses are not handled.
  EXPECT_FALSE(mpList->OnLeftMouseDown(kHandleX, RowY(4), kMouseFlagAutoRepeat));
  EXPECT_FALSE(mpList->IsDragging());
}

TEST_F(TEffectListTest, SoloAndSelectionStayWithTheirDevices)
{
  // After a drop the selection is the soloed device's new position, or
  // without a solo the selected device's; the solo follows its device.
  struct TCase
  {
    const char* mpName;
    int mSource;
    int mDropY;
    int mSolo;
    // A selection made while the drag runs, or -1.
    int mSelectDuringDrag;
    int mExpectedSolo;
    int mExpectedSelection;
  };
  const int kNone = TMorvexDocument::kNoSolo;
  // Solo and selection are row numbers, so they change when rows shift. Taking row 3 out and
  // inserting it above 7 moves rows 4 to 6 up by one, and solo 5 becomes 4. Taking row 8 to above
  // 2 moves rows 2 to 7 down, and 5 becomes 6. A swap leaves the rows in between alone. If row 7
  // is selected while 3 swaps with it, its device ends in row 3 and the selection goes there.
  const std::vector<TCase> Cases = {
    { "soloed row 5 to row 2", 5, RowY(2), 5, -1, 2, 2 },
    { "row 3 swapped with 7, solo 5 stays", 3, RowY(7), 5, -1, 5, 5 },
    { "row 3 inserted above 7 moves solo 5 up", 3, BoundaryY(7), 5, -1, 4, 4 },
    { "row 8 inserted above 2 moves solo 5 down", 8, BoundaryY(2), 5, -1, 6, 6 },
    { "soloed row 6 inserted above 2", 6, BoundaryY(2), 6, -1, 2, 2 },
    { "soloed Randomizer stays", 2, RowY(9), 0, -1, 0, 0 },
    { "drop on itself with solo 4", 7, RowY(7), 4, -1, 4, 4 },
    { "no solo: the dragged row", 3, RowY(7), kNone, -1, kNone, 7 },
    { "no solo: row 7 selected while 3 swaps with it", 3, RowY(7), kNone, 7, kNone, 3 },
    { "no solo: row 9 selected while 3 goes above 7", 3, BoundaryY(7), kNone, 9, kNone, 9 },
  };
  for (const TCase& Case : Cases)
  {
    // Unlike the drop test above, the cases start from the default order, because their expected
    // numbers are absolute positions.
    mpHarness->Program()->ResetDeviceOrder();
    Document()->SoloDevice().SetValue(Case.mSolo);
    Drag(Case.mSource, { Case.mDropY });
    // The press of the drag has already selected the source row, so this replaces that selection
    // before the drop.
    if (Case.mSelectDuringDrag >= 0)
    {
      Document()->SelectedDevice().SetValue(Case.mSelectDuringDrag);
    }
    Release(Case.mDropY);
    EXPECT_EQ(Document()->SoloDevice().Value(), Case.mExpectedSolo) << Case.mpName;
    EXPECT_EQ(Document()->SelectedDevice().Value(), Case.mExpectedSelection) << Case.mpName;
  }
}

TEST_F(TEffectListTest, SoloButtonsToggleAndRandomiseRewritesTheRow)
{
  // One solo at a time: row 6 takes over from row 4, and a second click on row 6 switches the solo
  // off without touching the selection.
  ClickSolo(4);
  EXPECT_EQ(Document()->SoloDevice().Value(), 4);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 4);
  ClickSolo(6);
  EXPECT_EQ(Document()->SoloDevice().Value(), 6);
  ClickSolo(6);
  EXPECT_EQ(Document()->SoloDevice().Value(), TMorvexDocument::kNoSolo);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 6);

  // All holds cannot survive: a random block holds at most 3 steps after
  // its trigger, and no row starts with a hold.
  TMorvexSequencer* pSequencer = mpHarness->Scene()->Sequencer();
  const int Device = mpHarness->Program()->DeviceAtPosition(2);
  // The neighbouring row gets the same holds and serves as a control: it must come through
  // unchanged.
  const int Other = mpHarness->Program()->DeviceAtPosition(3);
  for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
  {
    pSequencer->Sequence(Device).SetStep(i, TMorvexSequence::kHold);
    pSequencer->Sequence(Other).SetStep(i, TMorvexSequence::kHold);
  }
  struct TCounter : public TObserver
  {
    TCounter() : TObserver(TThreadManager::kGui) { }
    int mCount = 0;
    void Count(TObservable*, int Message)
    {
      // Counts change messages and leaves other kinds out, so that one click must add exactly one.
      mCount += (Message == TObservable::kChanged) ? 1 : 0;
    }
  };
  TPtr<TCounter> pCounter(new TCounter());
  // Kept in a variable because the same callback is needed again to remove the observer.
  const TObservable::TObserverCallback Callback(pCounter.Object(), &TCounter::Count);
  Document()->SequencerChangedBang().AddObserver(Callback, TObservable::kDeliverInObserverThread);
  ClickRandomise(2);
  // Removed while pCounter still holds the counter that the callback points to.
  Document()->SequencerChangedBang().RemoveObserver(Callback);
  const int Notifications = pCounter->mCount;
  EXPECT_EQ(Notifications, 1);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 2);
  const TMorvexSequence& Sequence = pSequencer->Sequence(Device);
  EXPECT_NE(Sequence.Step(0), TMorvexSequence::kHold);
  int Holds = 0;
  for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
  {
    // Length of the current run of holds; another step sets it back to 0. Trigger, hold, hold,
    // hold, off gives 0, 1, 2, 3, 0. The whole stored sequence is checked, not just the steps in
    // use.
    Holds = (Sequence.Step(i) == TMorvexSequence::kHold) ? Holds + 1 : 0;
    ASSERT_LE(Holds, 3) << "step " << i;
    EXPECT_EQ(pSequencer->Sequence(Other).Step(i), TMorvexSequence::kHold) << i;
  }
}

TEST_F(TEffectListTest, ToolTipsFollowTheDeviceOrder)
{
  // Looks the name up anew on each call, so after a drop it gives the name of the device that is
  // at the position by then.
  const auto Name = [&](int Position)
  {
    return Document()->Device(mpHarness->Program()->DeviceAtPosition(Position))->Name();
  };
  const TString Third = Name(3);
  EXPECT_EQ(mpList->SoloButton(3)->CurrentToolTipText(),
    TString("Solo the ") + Third + TString("."));
  Drag(3, { RowY(7) });
  Release(RowY(7));
  EXPECT_EQ(Name(7), Third);
  // Button 7 now has to name the device that came from row 3, and button 3 the one that took its
  // place. A text fixed to the button when it was created would fail both.
  EXPECT_EQ(mpList->SoloButton(7)->CurrentToolTipText(),
    TString("Solo the ") + Third + TString("."));
  EXPECT_EQ(mpList->RandomiseButton(7)->CurrentToolTipText(),
    TString("Randomize the ") + Third + TString(" sequence."));
  EXPECT_EQ(mpList->SoloButton(3)->CurrentToolTipText(),
    TString("Solo the ") + Name(3) + TString("."));
}

TEST_F(TEffectListTest, ArrowsOnlyWhereTheDropChangesTheOrder)
{
  const TColor Text = Colors()->PaletteColor(TMorvexSkinColors::kPaletteText);
  // The x of the arrow's shaft, 54 units in from the right edge: 156.
  const int ArrowX = kLeft + kWidth - 54;
  struct TCase
  {
    const char* mpName;
    std::vector<int> mPath;
    bool mArrow;
  };
  const std::vector<TCase> Cases = {
    { "boundary above 7", { BoundaryY(7) }, true },
    { "middle of row 7", { RowY(7) }, true },
    { "own upper boundary after row 8", { RowY(8), BoundaryY(3) }, false },
    { "own lower boundary after row 1", { RowY(1), BoundaryY(4) }, false },
  };
  for (const TSurfaceKind& Kind : SScales())
  {
    // Factor from view units to surface pixels, applied to the coordinates below.
    const int S = Kind.mNumerator / Kind.mDenominator;
    for (const TCase& Case : Cases)
    {
      // The drag stays open while the surface is drawn, since the arrow belongs to a running drag.
      Drag(3, Case.mPath);
      TPtr<TMemorySurface> pSurface = DrawRoot(Kind);
      // The shaft between rows 3 and 7, and nothing of it near row 5 else.
      EXPECT_EQ(SPixel(pSurface, ArrowX * S, RowY(5) * S) == Text, Case.mArrow)
        << Kind.Name() << " " << Case.mpName;
      // Back on the row itself the release changes nothing.
      const std::vector<int> Before = Order();
      // Moving back before the release cancels the drop, so the next case again starts with the
      // same order.
      Mouse(kHandleX, RowY(3), 0, kMouseFlagLeftButton);
      Release(RowY(3));
      EXPECT_EQ(Order(), Before) << Case.mpName;
    }
  }
}

TEST_F(TEffectListTest, RandomizerFrameOnlyWithoutSoloOrDrag)
{
  // Only device 2 has weight, so the Randomizer plays it on every trigger.
  TMorvexScene* pScene = mpHarness->Scene();
  // The sequence of device 0 triggers on each step, so that the Randomizer makes a choice as soon
  // as the transport runs.
  for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
  {
    pScene->Sequencer()->Sequence(0).SetStep(i, TMorvexSequence::kTrigger);
  }
  for (int i = 1; i < TMorvexAudioEngine::kNumberOfDevices; ++i)
  {
    // Parameter 0 is the weight of a device. With 1 for device 2 and 0 for the others the random
    // choice has one possible result.
    pScene->SetParameterValue(TEngineRenderHarness::SCommonParameterIndex(i, 0),
      (i == 2) ? 1.0f : 0.0f);
  }
  mpHarness->mTransport.mPlaying = true;
  mpHarness->RenderSilence(4096, 512);
  ASSERT_EQ(mpHarness->Engine()->RandomlyChosenDevice(), 2);
  // The list takes over the engine's choice in its frame update, so rendering alone would not
  // change RandomizerPick.
  mpList->OnFrameUpdate();
  ASSERT_EQ(mpList->RandomizerPick(), 2);
  const TRectT<int> Frame = mpList->RowRect(mpHarness->Program()->PositionOfDevice(2));

  const TColor Black(0, 0, 0);
  // Draws just the overlay on a black surface and counts the pixels that are no longer black,
  // which gives the size of the frame without the rows beneath it.
  const auto FramePixels = [&](const TSurfaceKind& Kind)
  {
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, mpRoot->Size(), Black);
    mpList->DrawOverlay(pSurface);
    return SPixelsNotOf(pSurface, Black);
  };
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    Document()->SoloDevice().SetValue(TMorvexDocument::kNoSolo);
    const int Drawn = FramePixels(Kind);
    // An outline of the row, no fill.
    EXPECT_GT(Drawn, Frame.Width() * S);
    // For a row of 200 by 10 at scale 1 the limits are 200 and 840 pixels. A filled row would have
    // 2000.
    EXPECT_LT(Drawn, 2 * (Frame.Width() + Frame.Height()) * S * 2);
    // Solo on position 0 is the Randomizer itself, which keeps choosing devices, so the frame
    // stays. Solo on another device hides it.
    Document()->SoloDevice().SetValue(0);
    EXPECT_EQ(FramePixels(Kind), Drawn) << Kind.Name();
    Document()->SoloDevice().SetValue(4);
    EXPECT_EQ(FramePixels(Kind), 0) << Kind.Name();
    // The solo is taken off first, so that a missing frame can be put down to the drag.
    Document()->SoloDevice().SetValue(TMorvexDocument::kNoSolo);
    Drag(5, { RowY(6) });
    EXPECT_EQ(FramePixels(Kind), 0) << Kind.Name();
    Release(RowY(5));
    EXPECT_EQ(FramePixels(Kind), Drawn) << Kind.Name();
  }
}
