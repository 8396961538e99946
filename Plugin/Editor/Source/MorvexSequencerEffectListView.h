#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TMorvexAudioEngine;
class TMorvexDocument;
class TMorvexProgram;
class TRecolorableBitmap;

// The row headers left of the step matrix: one row per processing position
// (0 the Randomizer, 1 to 10 the effects in processing order) with the
// device's name, a drag handle, a solo and a randomise button. Dragging a
// row by its handle inserts the device at a row boundary or swaps it with
// another row; a frame marks the device the Randomizer plays.
class TMorvexSequencerEffectListView : public TView
{
public:
  enum { kNumberOfRows = 11 };
  // Presses up to this far from the left edge start a row drag.
  enum { kHandleStripWidth = 27 };
  enum { kMoveCursor = 15 };

  TMorvexSequencerEffectListView(TMorvexDocument* pDocument, TMorvexAudioEngine* pEngine);
  ~TMorvexSequencerEffectListView() override;

  bool IsDragging() const { return mDragging; }
  bool IsSwapMode() const { return mSwapMode; }
  int DragSource() const { return mDragSource; }
  int DragTarget() const { return mDragTarget; }
  int RandomizerPick() const { return mRandomizerPick; }
  double RowHeight() const { return mRowHeight; }
  TButton* SoloButton(int Row) const { return mpSoloButtons[Row]; }
  TButton* RandomiseButton(int Row) const { return mpRandomiseButtons[Row]; }
  // The row rectangle in absolute coordinates, as the rows are drawn.
  TRectT<int> RowRect(int Row) const;

  bool WantsMouseCapture(int X, int Y, int Flags) override { return true; }
  void OnMouseCaptureEnded(int X, int Y, int Flags) override { }
  void OnMouseCaptureStarted(int X, int Y, int Flags) override { }
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override { }
  void OnMouseLeave(int X, int Y, int Flags) override { }
  void Draw(TSurface* pSurface) override;
  void DrawOverlay(TSurface* pSurface) override;
  void OnFrameUpdate() override;
  void Resized() override;

private:
  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnDeviceOrderChanged(TObservable* pSender, int Message);
  void OnSelectionChanged(TObservable* pSender, int Message);
  void OnSoloChanged(TObservable* pSender, int Message);
  void OnSoloClicked();
  void OnRandomiseClicked();

  int HitRow(int Y) const;
  void UpdateDropTarget(int Y);
  void UpdateButtonColors();
  void UpdateToolTips();
  void DrawArrow(TSurface* pSurface, float X, float FromY, float ToY, bool BothEnds);

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexAudioEngine> mpAudioEngine;
  bool mDragging;
  int mDragSource;
  int mDragTarget;
  bool mSwapMode;
  int mRandomizerPick;
  int mSelectedRow;
  double mRowHeight;
  int mSoloRow;
  TPtr<TButton> mpSoloButtons[kNumberOfRows];
  TPtr<TButton> mpRandomiseButtons[kNumberOfRows];
  TPtr<TRecolorableBitmap> mpDragHandle;
};
