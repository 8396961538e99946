/*
 * Sends mouse events to the sequencer matrix and checks the steps that come out, along with
 * cursors, drawing and playback. Helper functions turn columns and rows into window coordinates
 * and turn a row of steps into a short text, so a case can state the row before and after an edit.
 * A left button edit goes through press, moves and release; the view holds it as pending until the
 * release writes it to the sequence. The last test follows such an edit into the audio engine.
 */
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

using namespace EditorTest;

namespace
{
  // 16 columns of 20 and 11 rows of 10 units at (10, 20).
  const int kLeft = 10;
  const int kTop = 20;
  const int kColumn = 20;
  const int kRow = 10;

  const int kLeftButton = kMouseFlagLeftButton;
  const int kRightButton = kMouseFlagRightButton;
  const int kMiddleButton = kMouseFlagMiddleButton;

  class TMatrixTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpMatrix = new TMorvexSequencerMatrixView(Document());
      mpMatrix->SetPosition(kLeft, kTop);
      mpMatrix->SetSize(16 * kColumn + 1, 11 * kRow + 1);
      mpRoot->AddSubview(mpMatrix);
    }

    // Sequences are stored by device while the matrix shows them by position, so the row is looked
    // up through the device order. The reference gives direct access to the stored steps,
    // bypassing the view.
    TMorvexSequence& Row(int Position)
    {
      return mpHarness->Scene()->Sequencer()->Sequence(
        mpHarness->Program()->DeviceAtPosition(Position));
    }

    // The row's first 16 steps: "*" trigger, "+" hold, "-" off.
    std::string Steps(int Position)
    {
      std::string Text;
      for (int i = 0; i < 16; ++i)
      {
        const int Step = Row(Position).Step(i);
        Text += Step == TMorvexSequence::kTrigger ? '*' :
          (Step == TMorvexSequence::kHold ? '+' : '-');
      }
      return Text;
    }

    // Writes as many steps as the text has characters and leaves later ones as they were. An empty
    // text changes nothing, so callers clear the row first where that matters.
    void SetSteps(int Position, const std::string& Text)
    {
      for (size_t i = 0; i < Text.size(); ++i)
      {
        Row(Position).SetStep((int)i, Text[i] == '*' ? TMorvexSequence::kTrigger :
          (Text[i] == '+' ? TMorvexSequence::kHold : TMorvexSequence::kOff));
      }
    }

    // Window x of an offset into a column, y of the middle of a row.
    static int SX(int Column, int Offset = kColumn / 2)
    {
      return kLeft + Column * kColumn + Offset;
    }
    static int SY(int Row) { return kTop + Row * kRow + kRow / 2; }

    TMorvexSequencerMatrixView* mpMatrix = nullptr;
  };
}

TEST_F(TMatrixTest, LeftButtonEdits)
{
  // The offset inside the 20 unit column matters because a press near the end of a block grabs its
  // edge, and one further in grabs the block.
  struct TPoint { int mColumn; int mOffset; int mRow; };
  struct TCase
  {
    const char* mpName;
    std::string mBefore;
    TPoint mPress;
    std::vector<TPoint> mDrags;
    int mRow;
    std::string mAfter;
    // Second row to check when a block changes rows, or -1.
    int mOtherRow;
    std::string mOtherAfter;
  };
  // Drawing covers the columns between the press and the last point, so 5 to 9 and back to 7 gives
  // 5..7. Edge drags work the same way here: column 7 to 2 gives 2..7, column 4 to 9 gives 4..9. A
  // move shifts the block by the distance of the pointer: grabbed at 5 and dropped at 9, 4..7
  // becomes 8..11. Dropped at 15 it would be 14..17, so it is pushed back to 12..15 and keeps its
  // four steps.
  const TCase Cases[] =
  {
    { "a click on an empty cell", "", { 3, 10, 4 }, {}, 4, "---*------------", -1, "" },
    { "a drag to the left", "", { 5, 10, 4 }, { { 4, 10, 4 }, { 2, 10, 4 } }, 4,
      "--*+++----------", -1, "" },
    { "a drag to the right and back", "", { 5, 10, 4 }, { { 9, 10, 4 }, { 7, 10, 4 } }, 4,
      "-----*++--------", -1, "" },
    { "the right edge of 4..7 to 2", "----*+++--------", { 7, 16, 4 }, { { 2, 10, 4 } }, 4,
      "--*+++++--------", -1, "" },
    { "the left edge of 4..7 to 9", "----*+++--------", { 4, 2, 4 }, { { 9, 10, 4 } }, 4,
      "----*+++++------", -1, "" },
    { "a click on a block leaves it", "--*++++---------", { 3, 10, 4 }, {}, 4, "--*++++---------",
      -1, "" },
    { "a block moved by its middle keeps its length", "----*+++--------", { 5, 10, 4 },
      { { 9, 10, 4 } }, 4, "--------*+++----", -1, "" },
    { "a moved block is clamped to the row", "----*+++--------", { 5, 10, 4 },
      { { 15, 10, 4 } }, 4, "------------*+++", -1, "" },
    { "a block moved to another row", "----*+++--------", { 5, 10, 4 }, { { 5, 10, 7 } }, 4,
      "----------------", 7, "----*+++--------" },
  };
  for (const TCase& Case : Cases)
  {
    // Clears the whole matrix, not just the row under test, because a moved block can end in
    // another row.
    for (int r = 0; r < 11; ++r)
    {
      Row(r).Clear();
    }
    SetSteps(Case.mRow, Case.mBefore);

    Mouse(SX(Case.mPress.mColumn, Case.mPress.mOffset), SY(Case.mPress.mRow), 1, kLeftButton);
    // The row is selected by the press already, before a drag or release.
    EXPECT_EQ(Document()->SelectedDevice().Value(), Case.mPress.mRow) << Case.mpName;
    for (const TPoint& Drag : Case.mDrags)
    {
      Mouse(SX(Drag.mColumn, Drag.mOffset), SY(Drag.mRow), 0, kLeftButton);
    }
    // Nothing is written before the release.
    EXPECT_EQ(Steps(Case.mRow), Case.mBefore.empty() ? std::string(16, '-') : Case.mBefore)
      << Case.mpName;
    // The release happens where the pointer was last, which is the press itself when there are no
    // drags.
    const TPoint& Last = Case.mDrags.empty() ? Case.mPress : Case.mDrags.back();
    Mouse(SX(Last.mColumn, Last.mOffset), SY(Last.mRow), 4, kLeftButton);

    EXPECT_EQ(Steps(Case.mRow), Case.mAfter) << Case.mpName;
    if (Case.mOtherRow >= 0)
    {
      EXPECT_EQ(Steps(Case.mOtherRow), Case.mOtherAfter) << Case.mpName;
    }
    // The edit must be finished and the mouse capture given up, or the next press would meet a
    // half-done edit.
    EXPECT_EQ(mpMatrix->EditMode(), TMorvexSequencerMatrixView::kIdle) << Case.mpName;
    EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture()) << Case.mpName;
  }
}

TEST_F(TMatrixTest, ABlockWrittenOverAnotherLeavesItsRestStanding)
{
  // Drawn from an empty cell over a block's start: 2..6 becomes 0..3, 4..6.
  SetSteps(4, "--*++++---------");
  Mouse(SX(0), SY(4), 1, kLeftButton);
  Mouse(SX(3), SY(4), 0, kLeftButton);
  Mouse(SX(3), SY(4), 4, kLeftButton);
  // Steps 4 to 6 were holds of a block whose trigger at 2 is overwritten. Without a trigger of its
  // own at step 4 the rest would turn into a longer tail of the new block.
  EXPECT_EQ(Steps(4), "*+++*++---------");

  // 3..4 moved from another row over 2..6: 2..2, 3..4 and 5..6.
  Row(4).Clear();
  SetSteps(4, "--*++++---------");
  SetSteps(7, "---*+-----------");
  // Offset 18 in column 3 is near the middle of the two-column block, 18 of its 40 units, so the
  // press grabs the block and not an edge. The assertion below makes sure of that.
  Mouse(SX(3, 18), SY(7), 1, kLeftButton);
  ASSERT_EQ(mpMatrix->EditMode(), TMorvexSequencerMatrixView::kMovingBlock);
  Mouse(SX(3, 18), SY(4), 0, kLeftButton);
  Mouse(SX(3, 18), SY(4), 4, kLeftButton);
  // Step 2 stays as a block of one, 3..4 is the moved block, and step 5 becomes a trigger so that
  // 5..6 stands alone.
  EXPECT_EQ(Steps(4), "--**+*+---------");
  EXPECT_EQ(Steps(7), "----------------");
}

TEST_F(TMatrixTest, MiddleAndRightButtonEdits)
{
  struct TCase
  {
    const char* mpName;
    std::string mBefore;
    int mType;
    int mFlags;
    int mColumn;
    int mOffset;
    std::string mAfter;
  };
  // Mouse types are 3 for the middle press, 5 for the right release, 7 for the left double click
  // and 1 for the left press. The middle button toggles the step boundary nearest to the click:
  // column 4 at offset 3 and column 3 at offset 15 both mean the boundary before step 4. A trigger
  // there becomes a hold or the reverse. With an empty step before it there is nothing to join, so
  // a lone step stays.
  const TCase Cases[] =
  {
    { "a middle click joins two blocks", "--*+*+----------", 3, kMiddleButton, 4, 3,
      "--*+++----------" },
    { "a middle click splits a block", "--*+++----------", 3, kMiddleButton, 3, 15,
      "--*+*+----------" },
    { "a middle click in a lone step", "----*-----------", 3, kMiddleButton, 4, 3,
      "----*-----------" },
    { "a middle click on an empty cell", "----*-----------", 3, kMiddleButton, 7, 3,
      "----*-----------" },
    { "a right release erases the block", "--*++-*+--------", 5, kRightButton, 3, 10,
      "------*+--------" },
    { "a left double click erases the block", "--*++-*+--------", 7, kLeftButton, 7, 10,
      "--*++-----------" },
    { "a repeated right release changes nothing", "--*++-----------", 5,
      kRightButton | kMouseFlagAutoRepeat, 3, 10, "--*++-----------" },
    { "a repeated left press changes nothing", "----------------", 1,
      kLeftButton | kMouseFlagAutoRepeat, 3, 10, "----------------" },
  };
  for (const TCase& Case : Cases)
  {
    Row(2).Clear();
    SetSteps(2, Case.mBefore);
    Mouse(SX(Case.mColumn, Case.mOffset), SY(2), Case.mType, Case.mFlags);
    EXPECT_EQ(Steps(2), Case.mAfter) << Case.mpName;
    EXPECT_EQ(mpMatrix->EditMode(), TMorvexSequencerMatrixView::kIdle) << Case.mpName;
    // A case sends a single event, so a press that captured the mouse has no release to end it.
    TGuiEventTarget::EndMouseCapture(0, 0, 0);
  }

  // A right double click clears the whole row, beyond the length too; one
  // without the right button held clears nothing.
  SetSteps(2, "--*++-----------");
  // Step 40 lies far past the sixteen columns and does not show up in Steps, which is why the
  // checks below ask HasContent.
  Row(2).SetStep(40, TMorvexSequence::kTrigger);
  // With the auto-repeat flag the double click is ignored. This has to be tried first, while the
  // row still has something to lose.
  Mouse(SX(9), SY(2), 8, kRightButton | kMouseFlagAutoRepeat);
  EXPECT_TRUE(Row(2).HasContent());
  Mouse(SX(9), SY(2), 8, kRightButton);
  EXPECT_FALSE(Row(2).HasContent());
}

TEST_F(TMatrixTest, CursorsFollowTheEdgeZones)
{
  SetSteps(3, "----*+++--------");
  struct TCase { int mColumn; int mOffset; int mCursor; };
  // The block covers columns 4 to 7. Its outer ends give the resize cursor, its inside the move
  // cursor, and the empty column 9 the default one.
  const TCase Cases[] =
  {
    { 4, 2, TMorvexSequencerMatrixView::kResizeEdgeHorizontalCursor },
    { 5, 10, TMorvexSequencerMatrixView::kMoveCursor },
    { 7, 17, TMorvexSequencerMatrixView::kResizeEdgeHorizontalCursor },
    { 9, 10, TCursor::kDefault },
  };
  for (const TCase& Case : Cases)
  {
    // A move without a button held, so the cursor changes by hovering alone.
    Mouse(SX(Case.mColumn, Case.mOffset), SY(3), 0, 0);
    EXPECT_EQ(mpMatrix->Cursor(), Case.mCursor) << Case.mColumn << "+" << Case.mOffset;
  }
}

TEST_F(TMatrixTest, LengthFollowsTheSequencer)
{
  TMorvexSequencer* pSequencer = mpHarness->Scene()->Sequencer();
  // The number of columns is beats times steps per beat. With four steps per beat, 8 beats give 32
  // and 2 beats give 8; at eight steps per beat 2 beats give 16 again.
  EXPECT_EQ(mpMatrix->NumberOfColumns(), 16);
  // Step 20 is hidden at 16 columns, visible at 32 and hidden again at 8.
  Row(1).SetStep(20, TMorvexSequence::kTrigger);
  pSequencer->NumBeats().SetValue(8);
  EXPECT_EQ(mpMatrix->NumberOfColumns(), 32);
  pSequencer->NumBeats().SetValue(2);
  EXPECT_EQ(mpMatrix->NumberOfColumns(), 8);
  pSequencer->NumStepsPerBeat().SetValue(8);
  EXPECT_EQ(mpMatrix->NumberOfColumns(), 16);
  // Steps beyond the length stay stored.
  EXPECT_EQ(Row(1).Step(20), TMorvexSequence::kTrigger);
}

TEST_F(TMatrixTest, DrawingDimsRowsOtherThanTheSolo)
{
  SetSteps(0, "--*+------------");
  SetSteps(3, "--*+------------");
  SetSteps(5, "--*+------------");
  Document()->SoloDevice().SetValue(3);

  // The palette's defaults: kGridBack and the position colours of rows 0,
  // 3 and 5; rows other than the solo are dimmed towards the back,
  // (84 c + 172 back) / 256.
  const TColor Back(0, 2, 4);
  // Integer arithmetic per channel that rounds down. The 192, 192, 192 of row 0 becomes 63, 64,
  // 65, as the back adds a little green and blue.
  const auto Dim = [&](const TColor& C)
  {
    const auto Channel = [](int c, int b) { return (84 * c + 172 * b) / 256; };
    return TColor(Channel(C.Red(), Back.Red()), Channel(C.Green(), Back.Green()),
      Channel(C.Blue(), Back.Blue()));
  };
  struct TRow { int mPosition; TColor mColor; };
  const TRow Rows[] = { { 0, Dim(TColor(192, 192, 192)) }, { 3, TColor(255, 212, 39) },
    { 5, Dim(TColor(9, 212, 101)) } };
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = DrawRoot(Kind);
    for (const TRow& Row : Rows)
    {
      const TColor C = Row.mColor;
      // The block's face: the upper half of its inner rectangle in the colour,
      // the lower half in the colour x 230 / 256, both at 0.8 over the back;
      // the outline in the colour itself.
      const TColor Lower((C.Red() * 230) >> 8, (C.Green() * 230) >> 8, (C.Blue() * 230) >> 8);
      // The block fills columns 2 and 3, less a margin inside the cells. In row 3 it starts at 52,
      // 52 and is 37 wide and 7 high.
      const TRectT<int> Block(kLeft + 2 * kColumn + 2, kTop + Row.mPosition * kRow + 2,
        2 * kColumn - 3, kRow - 3);
      // Off the line between the block's two columns.
      const int X = (Block.Left() + 5) * S;
      struct TPixel { const char* mpWhere; int mY; TColor mColor; };
      // Points are scaled as units first. The lower outline then goes back by one pixel, not one
      // unit, because Bottom is already outside the block.
      const TPixel Pixels[] = {
        { "upper half", (Block.Top() + 2) * S, SOver(Back, C, 0.8f) },
        { "lower half", (Block.Top() + 4) * S, SOver(Back, Lower, 0.8f) },
        { "outline above", Block.Top() * S, C },
        { "outline below", Block.Bottom() * S - 1, C } };
      for (const TPixel& Pixel : Pixels)
      {
        const TColor Drawn = SPixel(pSurface, X, Pixel.mY);
        // Within the steps of the surface's opacity.
        EXPECT_TRUE(SNear(Drawn, Pixel.mColor, 2)) << Kind.Name() << " row " << Row.mPosition
          << " " << Pixel.mpWhere << ": " << SText(Drawn) << " instead of "
          << SText(Pixel.mColor);
      }
    }
    // An empty cell shows the grid's back.
    EXPECT_EQ(SPixel(pSurface, SX(10) * S, SY(6) * S), Back) << Kind.Name();
  }
}

TEST_F(TMatrixTest, ThePendingBlockIsDrawnOnTop)
{
  Mouse(SX(2), SY(4), 1, kLeftButton);
  // No release yet: the block 2..5 exists in the view alone, and the drawing has to show it before
  // the sequence knows of it.
  Mouse(SX(5), SY(4), 0, kLeftButton);
  const TPtr<TMemorySurface> pSurface = DrawRoot(SScales()[0]);
  const TColor Back = Colors()->PaletteColor(TMorvexSkinColors::kGridBack);
  // Column 4 lies inside the pending block, column 7 beyond it. Both points are 3 units below the
  // top of row 4.
  EXPECT_NE(SPixel(pSurface, SX(4), kTop + 4 * kRow + 3), Back);
  EXPECT_EQ(SPixel(pSurface, SX(7), kTop + 4 * kRow + 3), Back);
  Mouse(SX(5), SY(4), 4, kLeftButton);
  EXPECT_EQ(Steps(4), "--*+++----------");
}

TEST_F(TMatrixTest, RenderedBlocksPlayAnEditFromTheNextStep)
{
  // 120 bpm at 44100 Hz and four steps per beat: 5512.5 samples a step.
  const int Position = 1;
  const int Device = mpHarness->Program()->DeviceAtPosition(Position);
  mpHarness->mTransport.mGiven = true;
  mpHarness->mTransport.mPlaying = true;
  // Steps count from 0, so step 1 runs from sample 5512.5 to 11025 and sample 6000 is inside it.
  mpHarness->RenderSilence(6000, 256);
  ASSERT_EQ(mpHarness->Engine()->CurrentStep(), 1);

  // Drawn in the step that plays: nothing starts before the next step.
  Mouse(SX(2), SY(Position), 1, kLeftButton);
  Mouse(SX(2), SY(Position), 4, kLeftButton);
  ASSERT_EQ(Steps(Position), "--*-------------");
  // Continues to sample 11000, just short of the end of step 1. The new block at step 2 must not
  // be heard yet.
  mpHarness->RenderSilence(11000 - 6000, 256);
  EXPECT_EQ(mpHarness->Engine()->CurrentStep(), 1);
  EXPECT_FALSE(mpHarness->Engine()->DspDevice(Device)->IsRunning());
  // Another 1000 samples cross 11025, so step 2 begins and the block drawn one step earlier starts
  // its device.
  mpHarness->RenderSilence(12000 - 11000, 256);
  EXPECT_EQ(mpHarness->Engine()->CurrentStep(), 2);
  EXPECT_TRUE(mpHarness->Engine()->DspDevice(Device)->IsRunning());
}
