#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexDocument;
class TMorvexProgram;
class TMorvexScene;
class TMorvexSequence;

// The step editor of the sequencer panel: one row per processing position
// (0 the Randomizer, 1 to 10 the effects in processing order), one column
// per step of the active scene. Blocks are drawn, moved and resized with
// the left button, split and joined with the middle one and erased with the
// right one. Edits go straight into the step bytes the audio engine reads,
// without notification or undo, when the left button is released.
class TMorvexSequencerMatrixView : public TView
{
public:
  enum { kNumberOfRows = 11 };

  // The skin cursors of a move and of an edge drag.
  enum
  {
    kMoveCursor = 15,
    kResizeEdgeHorizontalCursor = 19
  };

  enum TEditMode
  {
    kIdle = 0,
    kDrawing = 1,
    kMovingEdge = 2,
    kMovingBlock = 3
  };

  explicit TMorvexSequencerMatrixView(TMorvexDocument* pDocument);
  ~TMorvexSequencerMatrixView() override;

  int NumberOfColumns() const { return mNumberOfColumns; }
  int EditMode() const { return mEditMode; }

  bool WantsMouseCapture(int X, int Y, int Flags) override { return true; }
  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override { }
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnRightMouseDown(int X, int Y, int Flags) override { return true; }
  bool OnMiddleMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnRightMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override { }
  void OnMouseLeave(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;

private:
  struct TBlock
  {
    int mStartColumn = -1;
    int mStartRow = -1;
    int mEndColumn = -1;
    int mEndRow = -1;
    bool IsComplete() const { return mStartColumn >= 0 && mStartRow >= 0 && mEndColumn >= 0; }
  };

  enum TZone { kLeftEdge, kMiddle, kRightEdge };

  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnActiveSceneChanged(TObservable* pSender, int Message);
  void OnLengthChanged(TObservable* pSender, int Message);
  void OnInvalidatingChange(TObservable* pSender, int Message);
  void OnSoloChanged(TObservable* pSender, int Message);

  void UpdateCellSizes();
  int HitColumn(int X) const;
  int HitRow(int Y) const;
  // The sequence of a row, null without a scene.
  TMorvexSequence* RowSequence(int Row) const;
  // The block whose trigger is the nearest at or before the column.
  void FindBlock(const TMorvexSequence* pSequence, int Column, int* pStart, int* pEnd) const;
  TZone ZoneOf(int Start, int End, int X) const;
  void EraseBlockAt(int X, int Y);
  void ResetEdit();
  TRectT<int> BlockRect(int StartColumn, int EndColumn, int Row) const;

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexScene> mpScene;
  int mNumberOfColumns;
  int mStepsPerBeat;
  int mSoloRow;
  double mRowHeight;
  double mColumnWidth;
  int mEditMode;
  int mPressColumn;
  int mPressRow;
  TBlock mPendingBlock;
  TBlock mInitialBlock;
};
