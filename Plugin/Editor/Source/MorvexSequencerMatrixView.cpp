/*
 * Shows the active scene's step sequences as blocks on a grid and edits them with the mouse. A
 * block is a trigger step followed by hold steps. Binding runs as a chain: a program change binds
 * the program, a scene change binds the scene, and the scene's length sets the column count and
 * cell sizes. A left press fills mPendingBlock and picks an edit mode, dragging reshapes that
 * pending block, and the release writes it into the sequence. Setting the mode to kIdle drops an
 * edit, since drawing and release both check it.
 */
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <algorithm>

namespace
{
  bool SIsAutoRepeat(int Flags)
  {
    return (Flags & kMouseFlagAutoRepeat) != 0;
  }

  // The right button held, and no repeated release.
  bool SIsRightButtonHeld(int Flags)
  {
    return (Flags & (kMouseFlagAutoRepeat | kMouseFlagRightButton)) == kMouseFlagRightButton;
  }
}

// -------------------------------------------------------------------------------------------------

TMorvexSequencerMatrixView::TMorvexSequencerMatrixView(TMorvexDocument* pDocument)
  : mpDocument(pDocument),
    mNumberOfColumns(16),
    mStepsPerBeat(4),
    mSoloRow(TMorvexDocument::kNoSolo),
    mRowHeight(1.0),
    mColumnWidth(1.0),
    mEditMode(kIdle),
    mPressColumn(-1),
    mPressRow(-1)
{
  mpDocument->ActiveProgramIndex().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerMatrixView::OnActiveProgramChanged), TObservable::kDeliverInObserverThread);
  mpDocument->SequencerChangedBang().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerMatrixView::OnInvalidatingChange), TObservable::kDeliverInObserverThread);
  mpDocument->SoloDevice().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerMatrixView::OnSoloChanged), TObservable::kDeliverInObserverThread);
}

TMorvexSequencerMatrixView::~TMorvexSequencerMatrixView()
{
  mpScene = nullptr;
  mpProgram = nullptr;
  mpDocument = nullptr;
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerMatrixView::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  const TObservable::TObserverCallback OrderObserver(this,
    &TMorvexSequencerMatrixView::OnInvalidatingChange);
  // Taken before the binding replaces mpProgram. Without it the order observer could not be
  // removed from the old program, whose changes would go on redrawing this view.
  const TPtr<TMorvexProgram> pOldProgram(mpProgram);
  if (!gBindActiveProgram(mpDocument, mpProgram, TObservable::TObserverCallback(this,
    &TMorvexSequencerMatrixView::OnActiveSceneChanged)))
  {
    return;
  }
  if (pOldProgram)
  {
    pOldProgram->DeviceOrderChangedBang().RemoveObserver(OrderObserver);
  }
  mpProgram->DeviceOrderChangedBang().AddObserver(OrderObserver,
    TObservable::kDeliverInObserverThread);
}

void TMorvexSequencerMatrixView::OnActiveSceneChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  // OnLengthChanged is handed over with the scene because the column count comes from that scene's
  // sequencer.
  gBindActiveScene(mpProgram, mpScene, TObservable::TObserverCallback(this,
    &TMorvexSequencerMatrixView::OnLengthChanged));
}

void TMorvexSequencerMatrixView::OnLengthChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message) || !mpScene)
  {
    return;
  }
  TMorvexSequencer* pSequencer = mpScene->Sequencer();
  mStepsPerBeat = pSequencer->NumStepsPerBeat().Value();
  // 4 beats of 4 steps give 16 columns. The upper bound keeps the columns within the steps a
  // sequence has, and the lower bound of 1 keeps UpdateCellSizes from dividing by zero.
  mNumberOfColumns = std::clamp(pSequencer->NumBeats().Value() * mStepsPerBeat, 1,
    (int)TMorvexSequence::kNumberOfSteps);
  UpdateCellSizes();
  Invalidate();
}

void TMorvexSequencerMatrixView::OnInvalidatingChange(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    Invalidate();
  }
}

void TMorvexSequencerMatrixView::OnSoloChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    // The solo value is a row position, the same numbering that Draw compares it with.
    mSoloRow = mpDocument->SoloDevice().Value();
    Invalidate();
  }
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerMatrixView::Resized()
{
  UpdateCellSizes();
}

void TMorvexSequencerMatrixView::UpdateCellSizes()
{
  // An empty view keeps its former cell sizes, 1.0 at the start, because the hit tests divide by
  // them. A width of 321 with 16 columns gives 320 / 16 = 20.0.
  if (Size().X() > 0 && Size().Y() > 0)
  {
    mRowHeight = (double)(Size().Y() - 1) / (double)kNumberOfRows;
    mColumnWidth = (double)(Size().X() - 1) / (double)mNumberOfColumns;
  }
}

int TMorvexSequencerMatrixView::HitColumn(int X) const
{
  // The clamp lets a drag beyond the view end in the first or last column, and the result can be
  // used as a step index without another test.
  return std::clamp((int)((double)(X - AbsolutePosition().X()) / mColumnWidth), 0,
    mNumberOfColumns - 1);
}

int TMorvexSequencerMatrixView::HitRow(int Y) const
{
  return std::clamp((int)((double)(Y - AbsolutePosition().Y()) / mRowHeight), 0,
    kNumberOfRows - 1);
}

// The row is a position, so the sequence behind it changes with the device order. Without a scene
// or a program the result is null whatever the row, and the callers test for that. The pointer
// leads into the scene's sequencer and is not the caller's to delete.
TMorvexSequence* TMorvexSequencerMatrixView::RowSequence(int Row) const
{
  if (!mpScene || !mpProgram)
  {
    return nullptr;
  }
  return &mpScene->Sequencer()->Sequence(mpProgram->DeviceAtPosition(Row));
}

// Expects a column whose step is not off. The start is the nearest trigger at or before it, the
// end is the last hold of the unbroken run after it. With a trigger at 3 and holds at 4 and 5,
// columns 3, 4 and 5 all give 3 to 5. The backward search stops only at a trigger, so it relies on
// holds following theirs without a gap; if there is no trigger, the column itself is the start.
void TMorvexSequencerMatrixView::FindBlock(const TMorvexSequence* pSequence, int Column,
  int* pStart, int* pEnd) const
{
  int Start = Column;
  for (int c = Column; c >= 0; --c)
  {
    if (pSequence->Step(c) == TMorvexSequence::kTrigger)
    {
      Start = c;
      break;
    }
  }
  int End = Column;
  while (End + 1 < mNumberOfColumns && pSequence->Step(End + 1) == TMorvexSequence::kHold)
  {
    ++End;
  }
  *pStart = Start;
  *pEnd = End;
}

TMorvexSequencerMatrixView::TZone TMorvexSequencerMatrixView::ZoneOf(int Start, int End,
  int X) const
{
  const double W = mColumnWidth;
  // A single cell has to hold two edges and a middle, so its margins are 0.3 cells wide against
  // 0.6 for longer blocks. With W = 20, a block in column 3 has its middle from 67 to 73, and one
  // over columns 3 to 5 has it from 73 to 107. What lies outside counts as an edge.
  const int Margin = (Start == End) ? (int)(W * 0.3) : (int)(W * 0.6);
  const int Left = (int)((double)Start * W) + 1 + Margin;
  const int Right = (int)((double)(End + 1) * W) - 1 - Margin;
  const int Offset = X - AbsolutePosition().X();
  if (Offset > Right)
  {
    return kRightEdge;
  }
  return (Offset >= Left) ? kMiddle : kLeftEdge;
}

void TMorvexSequencerMatrixView::ResetEdit()
{
  mEditMode = kIdle;
  mPressColumn = -1;
  mPressRow = -1;
  mPendingBlock = TBlock();
  mInitialBlock = TBlock();
}

// -------------------------------------------------------------------------------------------------

bool TMorvexSequencerMatrixView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  const int Column = HitColumn(X);
  const int Row = HitRow(Y);
  mPressColumn = Column;
  mPressRow = Row;
  mpDocument->SelectedDevice().SetValue(Row);

  TMorvexSequence* pSequence = RowSequence(Row);
  // An empty step starts a new block of one cell, so a click without a drag already places a
  // trigger on release. The initial block is reset, as there is no old block to extend or clear.
  if (!pSequence || pSequence->Step(Column) == TMorvexSequence::kOff)
  {
    mPendingBlock = TBlock { Column, Row, Column, Row };
    mInitialBlock = TBlock();
    mEditMode = kDrawing;
  }
  else
  {
    int Start, End;
    FindBlock(pSequence, Column, &Start, &End);
    mPendingBlock = TBlock { Start, Row, End, Row };
    switch (ZoneOf(Start, End, X))
    {
      case kRightEdge:
        // The end opposite the grabbed edge becomes the anchor: the start for the right edge, the
        // end for the left edge. The drag compares the pointer with this anchor and not with the
        // column that was pressed.
        mPressColumn = Start;
        SetCursor(kResizeEdgeHorizontalCursor);
        mEditMode = kMovingEdge;
        break;
      case kMiddle:
        SetCursor(kMoveCursor);
        mEditMode = kMovingBlock;
        break;
      case kLeftEdge:
        mPressColumn = End;
        SetCursor(kResizeEdgeHorizontalCursor);
        mEditMode = kMovingEdge;
        break;
    }
    mInitialBlock = mPendingBlock;
  }
  Invalidate();
  return true;
}

bool TMorvexSequencerMatrixView::OnMouseDrag(int X, int Y, int Flags)
{
  // Moving with the right button held wipes out the blocks met on the way and also drops an edit
  // in progress, because EraseBlockAt sets the mode to idle.
  if (SIsRightButtonHeld(Flags))
  {
    EraseBlockAt(X, Y);
    SetCursor(TCursor::kDefault);
    return true;
  }

  const int Column = HitColumn(X);
  switch (mEditMode)
  {
    case kMovingBlock:
    {
      const int Row = HitRow(Y);
      const int Length = mInitialBlock.mEndColumn - mInitialBlock.mStartColumn + 1;
      mPendingBlock.mStartRow = mPendingBlock.mEndRow = Row;
      // The block keeps its length and its distance to the pointer. A block at 3 to 5, pressed on
      // column 4 and dragged to column 15, would start at 3 + 11 = 14; with 16 columns the clamp
      // gives 13, so it ends at 15.
      mPendingBlock.mStartColumn = std::clamp(
        mInitialBlock.mStartColumn + (Column - mPressColumn), 0, mNumberOfColumns - Length);
      mPendingBlock.mEndColumn = mPendingBlock.mStartColumn + Length - 1;
      break;
    }
    case kDrawing:
    case kMovingEdge:
    {
      // On the anchor the block shrinks to one cell. An edge dragged across the anchor extends the
      // whole initial block instead: for 3 to 5 held at the left edge the anchor is 5, so column 4
      // gives 4 to 5, but column 8 gives 3 to 8. A new block runs between the pressed column and
      // the pointer, in the row of the press.
      if (Column == mPressColumn)
      {
        mPendingBlock.mStartColumn = mPendingBlock.mEndColumn = Column;
      }
      else if (Column > mPressColumn)
      {
        mPendingBlock.mStartColumn = mInitialBlock.IsComplete() ?
          mInitialBlock.mStartColumn : mPressColumn;
        mPendingBlock.mEndColumn = Column;
      }
      else
      {
        mPendingBlock.mStartColumn = Column;
        mPendingBlock.mEndColumn = mInitialBlock.IsComplete() ?
          mInitialBlock.mEndColumn : mPressColumn;
      }
      break;
    }
    default:
      return true;
  }
  Invalidate();
  return true;
}

bool TMorvexSequencerMatrixView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }

  // The old block is cleared before the new one is written, since the two may share steps and the
  // other order would wipe out part of the result. The clearing uses the initial row, because a
  // moved block can end in another one.
  if (mEditMode == kMovingEdge || mEditMode == kMovingBlock)
  {
    if (TMorvexSequence* pInitial = RowSequence(mInitialBlock.mStartRow))
    {
      for (int c = mInitialBlock.mStartColumn; c <= mInitialBlock.mEndColumn; ++c)
      {
        pInitial->SetStep(c, TMorvexSequence::kOff);
      }
    }
  }
  if (mEditMode != kIdle && mPendingBlock.IsComplete())
  {
    if (TMorvexSequence* pSequence = RowSequence(mPendingBlock.mStartRow))
    {
      pSequence->SetStep(mPendingBlock.mStartColumn, TMorvexSequence::kTrigger);
      for (int c = mPendingBlock.mStartColumn + 1; c <= mPendingBlock.mEndColumn; ++c)
      {
        pSequence->SetStep(c, TMorvexSequence::kHold);
      }
      // What remains of an overlapped block stands on its own.
      const int After = mPendingBlock.mEndColumn + 1;
      if (After < mNumberOfColumns && pSequence->Step(After) != TMorvexSequence::kOff)
      {
        // If 8 to 11 was a block and the new one covers 7 to 9, step 10 was a hold and now becomes
        // the trigger of 10 to 11. Left as a hold, it would lengthen the new block.
        pSequence->SetStep(After, TMorvexSequence::kTrigger);
      }
    }
  }
  ResetEdit();
  SetCursor(TCursor::kDefault);
  Invalidate();
  return true;
}

void TMorvexSequencerMatrixView::EraseBlockAt(int X, int Y)
{
  const int Column = HitColumn(X);
  TMorvexSequence* pSequence = RowSequence(HitRow(Y));
  if (pSequence && pSequence->Step(Column) != TMorvexSequence::kOff)
  {
    int Start, End;
    FindBlock(pSequence, Column, &Start, &End);
    for (int c = Start; c <= End; ++c)
    {
      pSequence->SetStep(c, TMorvexSequence::kOff);
    }
  }
  // Set even when no block was hit, so that a release that follows, as after a double click, finds
  // no edit and writes nothing.
  mEditMode = kIdle;
  Invalidate();
}

bool TMorvexSequencerMatrixView::OnRightMouseUp(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  EraseBlockAt(X, Y);
  return true;
}

bool TMorvexSequencerMatrixView::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  EraseBlockAt(X, Y);
  return true;
}

// Empties the whole row under the pointer, not just one block. The flags must report the right
// button as held, a stricter test than the other click handlers make.
bool TMorvexSequencerMatrixView::OnRightMouseDoubleClick(int X, int Y, int Flags)
{
  if (!SIsRightButtonHeld(Flags))
  {
    return false;
  }
  if (TMorvexSequence* pSequence = RowSequence(HitRow(Y)))
  {
    pSequence->Clear();
  }
  mEditMode = kIdle;
  Invalidate();
  SetCursor(TCursor::kDefault);
  return true;
}

bool TMorvexSequencerMatrixView::OnMiddleMouseDown(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  const int Column = HitColumn(X);
  TMorvexSequence* pSequence = RowSequence(HitRow(Y));
  if (!pSequence || pSequence->Step(Column) == TMorvexSequence::kOff)
  {
    return true;
  }
  const double W = mColumnWidth;
  const int Offset = X - AbsolutePosition().X();
  // Picks the cell border nearest to the pointer: with W = 20, offset 92 in column 4 lies past 80
  // + 10 and gives border 5.
  const int Boundary = (Offset >= (int)((double)Column * W) + (int)(W * 0.5)) ?
    Column + 1 : Column;
  // A border can be toggled only between two steps in use. A trigger behind it becomes a hold,
  // which joins two blocks, and a hold becomes a trigger, which splits one. The range test has to
  // come first, as border 0 would read step -1.
  if (Boundary > 0 && Boundary < mNumberOfColumns &&
    pSequence->Step(Boundary - 1) != TMorvexSequence::kOff &&
    pSequence->Step(Boundary) != TMorvexSequence::kOff)
  {
    pSequence->SetStep(Boundary, pSequence->Step(Boundary) == TMorvexSequence::kTrigger ?
      TMorvexSequence::kHold : TMorvexSequence::kTrigger);
  }
  mEditMode = kIdle;
  Invalidate();
  return true;
}

bool TMorvexSequencerMatrixView::OnMouseMove(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  const int Column = HitColumn(X);
  TMorvexSequence* pSequence = RowSequence(HitRow(Y));
  if (!pSequence || pSequence->Step(Column) == TMorvexSequence::kOff)
  {
    SetCursor(TCursor::kDefault);
    return true;
  }
  int Start, End;
  FindBlock(pSequence, Column, &Start, &End);
  // The zones are those of the press, so the cursor shows in advance whether a press would move
  // the block or one of its edges.
  SetCursor(ZoneOf(Start, End, X) == kMiddle ? kMoveCursor : kResizeEdgeHorizontalCursor);
  return false;
}

void TMorvexSequencerMatrixView::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  SetCursor(TCursor::kDefault);
  // This abandons the edit and leaves the sequence as it was, because nothing is written before
  // the release. The pending block may stay filled, as it is not used while the mode is idle.
  mEditMode = kIdle;
}

void TMorvexSequencerMatrixView::OnMouseLeave(int X, int Y, int Flags)
{
  SetCursor(TCursor::kDefault);
  mEditMode = kIdle;
}

// -------------------------------------------------------------------------------------------------

TRectT<int> TMorvexSequencerMatrixView::BlockRect(int StartColumn, int EndColumn, int Row) const
{
  const TPointT<int> Origin = AbsolutePosition();
  // Both edges are rounded from the grid and then subtracted, so blocks stay aligned with the
  // lines when a cell width has a fraction. With W = 20, columns 3 to 5 give 60 and 120, hence an
  // offset of 62 and a width of 57.
  const int Left = (int)((double)StartColumn * mColumnWidth);
  const int Right = (int)((double)(EndColumn + 1) * mColumnWidth);
  const int Top = (int)((double)Row * mRowHeight);
  const int Bottom = (int)((double)(Row + 1) * mRowHeight);
  return TRectT<int>(Origin.X() + Left + 2, Origin.Y() + Top + 2, Right - Left - 3,
    Bottom - Top - 3);
}

void TMorvexSequencerMatrixView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pSkin || !pColors)
  {
    return;
  }

  const TRectT<int> Rect = AbsoluteRect();
  const TColor Back = pColors->PaletteColor(TMorvexSkinColors::kGridBack);
  const TColor Line = pColors->PaletteColor(TMorvexSkinColors::kGridLine);
  const TColor Beat = pColors->PaletteColor(TMorvexSkinColors::kGridHighlight);
  pSkin->FillRoundedRect(pSurface, Rect, Back, 1.0f);

  for (int i = 1; i < kNumberOfRows; ++i)
  {
    pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left(),
      Rect.Top() + (int)((double)i * mRowHeight)), Rect.Width(), Line, 1.0f);
  }
  for (int i = 1; i < mNumberOfColumns; ++i)
  {
    // With 4 steps per beat, the lines at columns 4, 8 and 12 take the beat colour. The test for
    // zero protects the modulo.
    pSurface->DrawVerticalLine(TPointT<int>(Rect.Left() + (int)((double)i * mColumnWidth),
      Rect.Top()), Rect.Height(), (mStepsPerBeat > 0 && i % mStepsPerBeat == 0) ? Beat : Line,
      1.0f);
  }

  for (int Row = 0; Row < kNumberOfRows; ++Row)
  {
    const TMorvexSequence* pSequence = RowSequence(Row);
    if (!pSequence)
    {
      // The sequence is null for want of a scene or a program and not because of the row, so the
      // remaining rows would fail as well.
      break;
    }
    TColor Color = pColors->mDeviceColors[Row];
    if (mSoloRow != TMorvexDocument::kNoSolo && Row != mSoloRow)
    {
      const auto Dim = [](int Channel, int Background)
      {
        return std::clamp((84 * Channel + 172 * Background) / 256, 0, 255);
      };
      Color = TColor(Dim(Color.Red(), Back.Red()), Dim(Color.Green(), Back.Green()),
        Dim(Color.Blue(), Back.Blue()));
    }
    for (int c = 0; c < mNumberOfColumns; ++c)
    {
      // Blocks are drawn from their trigger, so a hold without one stays invisible. Setting c to
      // End below lets the loop go on behind the block.
      if (pSequence->Step(c) != TMorvexSequence::kTrigger)
      {
        continue;
      }
      int End = c;
      while (End + 1 < mNumberOfColumns && pSequence->Step(End + 1) == TMorvexSequence::kHold)
      {
        ++End;
      }
      pSkin->DrawBlock(pSurface, BlockRect(c, End, Row), Color, 1.0f);
      c = End;
    }
  }

  // Drawn last, over the stored steps. During a move the old block stays visible in its place
  // until the release, because the sequence is unchanged until then.
  if (mEditMode != kIdle && mPendingBlock.IsComplete())
  {
    const TRectT<int> Pending = BlockRect(mPendingBlock.mStartColumn, mPendingBlock.mEndColumn,
      mPendingBlock.mStartRow);
    pSkin->DrawBlock(pSurface, Pending, pColors->mDeviceColors[mPendingBlock.mStartRow], 0.8f);
    pSkin->DrawSmallRoundedOutline(pSurface, Pending,
      pColors->PaletteColor(TMorvexSkinColors::kPaletteText), 0.8f);
  }
}
