/*
 * Keeps the row headers in step with the document and turns a row drag into a new device order.
 * Rows are positions, so a row reaches its device through the active program's DeviceAtPosition,
 * while the solo and selection values in the document hold row numbers. Observer callbacks copy
 * those values into members that drawing reads; button clicks and the mouse write them back to the
 * document. A press on the handle strip starts a drag, moves update the target, and the order
 * changes on release.
 */
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Views/Source/Button.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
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

  // (A * a + B * b) / Divisor per channel, clamped, in integer division.
  TColor SMix(const TColor& A, int WeightA, const TColor& B, int WeightB, int Divisor)
  {
    // Weights that add up to the divisor give a plain blend: channel 200 at weight 84 and channel
    // 40 at weight 172 over 256 give (16800 + 6880) / 256 = 92.
    const auto Mix = [&](int a, int b)
    {
      return std::clamp((a * WeightA + b * WeightB) / Divisor, 0, 255);
    };
    return TColor(Mix(A.Red(), B.Red()), Mix(A.Green(), B.Green()), Mix(A.Blue(), B.Blue()));
  }

  // A missing picture leaves its place empty.
  TPtr<TBitmap> SLoadBitmap(const char* pPath)
  {
    return gLoadOptionalBitmap<TBitmap>(pPath);
  }
}

// -------------------------------------------------------------------------------------------------

TMorvexSequencerEffectListView::TMorvexSequencerEffectListView(TMorvexDocument* pDocument,
  TMorvexAudioEngine* pEngine)
  : mpDocument(pDocument),
    mpAudioEngine(pEngine),
    mDragging(false),
    mDragSource(-1),
    mDragTarget(-1),
    mSwapMode(false),
    mRandomizerPick(-1),
    mSelectedRow(0),
    mRowHeight(20.0),
    mSoloRow(TMorvexDocument::kNoSolo)
{
  // Follows the audio thread's randomly chosen device in every frame.
  SetWantsFrameUpdates(true);
  // The buttons take their clicks before the rows do.
  SetEventOrder(0);
  mpDragHandle = gLoadOptionalBitmap<TRecolorableBitmap>("Icons/DragHandle.png", true);
  if (mpDragHandle)
  {
    mpDragHandle->SetColors(TColor(255, 255, 255), TColor(0, 0, 0));
  }

  const TPtr<TBitmap> pRandomise = SLoadBitmap("Icons/Randomise.bmp");
  for (int i = 0; i < kNumberOfRows; ++i)
  {
    mpSoloButtons[i] = new TButton();
    mpSoloButtons[i]->SetShape(TButton::kRounded);
    mpSoloButtons[i]->SetText(TString("S"));
    mpSoloButtons[i]->SetSize(20, 20);
    // The solo buttons share one callback that gets no row, so OnSoloClicked has to find the row
    // from the button states. The randomise buttons work the same way.
    mpSoloButtons[i]->SetClickedFunction(TFunctionPtr<void>(this,
      &TMorvexSequencerEffectListView::OnSoloClicked));
    AddSubview(mpSoloButtons[i].Object());

    mpRandomiseButtons[i] = new TButton();
    mpRandomiseButtons[i]->SetShape(TButton::kRounded);
    // Without the picture the button is still created, because Resized and the colour update reach
    // the buttons of all rows without a test.
    if (pRandomise)
    {
      mpRandomiseButtons[i]->SetBitmaps(pRandomise.Object(), pRandomise.Object(), true);
    }
    mpRandomiseButtons[i]->SetSize(20, 20);
    mpRandomiseButtons[i]->SetClickedFunction(TFunctionPtr<void>(this,
      &TMorvexSequencerEffectListView::OnRandomiseClicked));
    AddSubview(mpRandomiseButtons[i].Object());
  }

  mpDocument->ActiveProgramIndex().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerEffectListView::OnActiveProgramChanged),
    TObservable::kDeliverInObserverThread);
  mpDocument->SelectedDevice().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerEffectListView::OnSelectionChanged), TObservable::kDeliverInObserverThread);
  mpDocument->SoloDevice().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexSequencerEffectListView::OnSoloChanged), TObservable::kDeliverInObserverThread);
}

TMorvexSequencerEffectListView::~TMorvexSequencerEffectListView()
{
  for (int i = 0; i < kNumberOfRows; ++i)
  {
    mpSoloButtons[i] = nullptr;
    mpRandomiseButtons[i] = nullptr;
  }
  mpDragHandle = nullptr;
  mpAudioEngine = nullptr;
  mpProgram = nullptr;
  mpDocument = nullptr;
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerEffectListView::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    gBindActiveProgramOrder(mpDocument, mpProgram, TObservable::TObserverCallback(this,
      &TMorvexSequencerEffectListView::OnDeviceOrderChanged));
  }
}

void TMorvexSequencerEffectListView::OnDeviceOrderChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    // The tool tips carry device names by row, so a new order makes them stale although the
    // buttons stay in place.
    UpdateToolTips();
    Invalidate();
  }
}

void TMorvexSequencerEffectListView::OnSelectionChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    // The copy is taken here rather than at the mouse press, so a selection set elsewhere in the
    // document reaches the rows as well.
    mSelectedRow = mpDocument->SelectedDevice().Value();
    UpdateButtonColors();
  }
}

void TMorvexSequencerEffectListView::OnSoloChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    mSoloRow = mpDocument->SoloDevice().Value();
    UpdateButtonColors();
  }
}

void TMorvexSequencerEffectListView::UpdateToolTips()
{
  if (!mpProgram)
  {
    return;
  }
  for (int i = 0; i < kNumberOfRows; ++i)
  {
    const TString Name = mpDocument->Device(mpProgram->DeviceAtPosition(i))->Name();
    mpSoloButtons[i]->SetToolTipText(TString("Solo the ") + Name + TString("."));
    mpRandomiseButtons[i]->SetToolTipText(TString("Randomize the ") + Name +
      TString(" sequence."));
  }
}

void TMorvexSequencerEffectListView::UpdateButtonColors()
{
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pColors)
  {
    return;
  }
  const TColor Back = pColors->PaletteColor(TMorvexSkinColors::kGridBack);
  const TColor Text = pColors->PaletteColor(TMorvexSkinColors::kPaletteText);
  for (int i = 0; i < kNumberOfRows; ++i)
  {
    // The colour belongs to the row position and not to the device standing there, so a moved
    // device takes on the colour of its new row.
    const TColor& Position = pColors->mDeviceColors[i];
    TColor Row, Label;
    // Without a solo all rows get the full mix. With one, the other rows keep 84/256, about a
    // third, of their colour.
    if (i == mSoloRow || mSoloRow == TMorvexDocument::kNoSolo)
    {
      Row = SMix(Position, 1, Back, 1, 2);
      Label = Text;
    }
    else
    {
      Row = SMix(Position, 84, Back, 172, 256);
      // The label fades towards the row colour that was just dimmed, so Row has to be computed
      // first.
      Label = SMix(Text, 84, Row, 172, 256);
    }
    mpRandomiseButtons[i]->SetForegroundColor(Label);
    mpRandomiseButtons[i]->SetBackgroundColor(Row);
    // The soloed row's button swaps its two colours to stand out from the randomise button beside
    // it.
    const bool Lit = (i == mSoloRow);
    mpSoloButtons[i]->SetForegroundColor(Lit ? Row : Label);
    mpSoloButtons[i]->SetBackgroundColor(Lit ? Label : Row);
  }
  Invalidate();
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerEffectListView::OnSoloClicked()
{
  for (int r = 0; r < kNumberOfRows; ++r)
  {
    if (mpSoloButtons[r]->State() == TButton::kSelected)
    {
      // A second click on the soloed row lifts the solo. The recolouring is left to OnSoloChanged,
      // which observes the value set below.
      mSoloRow = (r == mSoloRow) ? (int)TMorvexDocument::kNoSolo : r;
      mpDocument->SoloDevice().SetValue(mSoloRow);
      mpDocument->SelectedDevice().SetValue(r);
      return;
    }
  }
}

void TMorvexSequencerEffectListView::OnRandomiseClicked()
{
  TMorvexScene* pScene = mpProgram ? mpProgram->ActiveScene() : nullptr;
  if (!pScene)
  {
    return;
  }
  for (int r = 0; r < kNumberOfRows; ++r)
  {
    if (mpRandomiseButtons[r]->State() == TButton::kSelected)
    {
      // Sequences are reached by device and not by position, so the row is translated first.
      pScene->Sequencer()->Sequence(mpProgram->DeviceAtPosition(r)).Randomize(1, 4);
      mpDocument->SelectedDevice().SetValue(r);
      // The steps were changed directly in the sequence; this notification is what makes the
      // matrix view redraw them.
      mpDocument->SequencerChangedBang().NotifyChanged();
    }
  }
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerEffectListView::Resized()
{
  // One pixel is kept back for the closing edge, so a height of 221 gives rows of 20.0. The
  // fraction is kept, since rounding here would add up over the rows.
  mRowHeight = (double)(Size().Y() - 1) / (double)kNumberOfRows;
  const double H = mRowHeight;
  for (int i = 0; i < kNumberOfRows; ++i)
  {
    // A button starts one pixel below its row's line and stops at the next one: with H = 20, row 1
    // gets top 21 and height 40 - 21 = 19.
    const int Top = (int)((double)i * H) + 1;
    const int Height = (int)((double)(i + 1) * H) - Top;
    mpSoloButtons[i]->SetPosition(Size().X() - 41, Top);
    mpSoloButtons[i]->SetSize(20, Height);
    mpRandomiseButtons[i]->SetPosition(Size().X() - 21, Top);
    mpRandomiseButtons[i]->SetSize(20, Height);
  }
}

int TMorvexSequencerEffectListView::HitRow(int Y) const
{
  // The clamp matters during a captured drag, when the pointer can be above or below the view: the
  // result is then row 0 or row 10.
  return std::clamp((int)((double)(Y - AbsolutePosition().Y()) / mRowHeight), 0,
    kNumberOfRows - 1);
}

TRectT<int> TMorvexSequencerEffectListView::RowRect(int Row) const
{
  const TRectT<int> View = AbsoluteRect();
  const double H = mRowHeight;
  const int Top = (int)((double)Row * H);
  // The width leaves out 2 pixels on the left and 42 on the right, where the two button columns of
  // 20 stand. With H = 20, row 1 starts 22 pixels down and is 40 - 20 - 3 = 17 high, which keeps
  // it clear of the grid lines.
  return TRectT<int>(View.Left() + 2, View.Top() + Top + 2, View.Width() - 44,
    (int)((double)(Row + 1) * H) - Top - 3);
}

// The pointer's place within a row decides between a swap and an insertion. The middle half of a
// row means a swap with it, the outer quarters mean the nearest boundary. With H = 20, offset 63
// lies before 60 + 5 and gives boundary (63 + 10) / 20 = 3, offset 70 gives a swap with row 3, and
// offset 78 lies past 80 - 5 and gives boundary 4. Both results start at 1, so nothing can take
// the place of row 0.
void TMorvexSequencerEffectListView::UpdateDropTarget(int Y)
{
  const double H = mRowHeight;
  const int A = Y - AbsolutePosition().Y();
  const int D = std::clamp((int)((double)A / H), 1, kNumberOfRows - 1);
  const int Q = (int)(H * 0.25);
  if (A < (int)((double)D * H) + Q || A > (int)((double)(D + 1) * H) - Q)
  {
    mSwapMode = false;
    // Boundaries run up to 11, one more than the last row number, because a device can also be
    // dropped behind the last row.
    mDragTarget = std::clamp((int)((double)(A + (int)(H * 0.5)) / H), 1, (int)kNumberOfRows);
  }
  else
  {
    mSwapMode = true;
    mDragTarget = D;
  }
  Invalidate();
}

bool TMorvexSequencerEffectListView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  const int Row = HitRow(Y);
  mpDocument->SelectedDevice().SetValue(Row);
  // Row 0 keeps its place, so only rows 1 to 10 can be picked up. The target starts equal to the
  // source, so a release without movement leaves the order as it is.
  if (X - AbsolutePosition().X() <= kHandleStripWidth && Row != 0 && !mDragging)
  {
    mDragging = true;
    mSwapMode = false;
    mDragSource = Row;
    mDragTarget = Row;
    SetCursor(kMoveCursor);
    Invalidate();
  }
  return true;
}

bool TMorvexSequencerEffectListView::OnMouseDrag(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  if (mDragging)
  {
    UpdateDropTarget(Y);
  }
  return true;
}

bool TMorvexSequencerEffectListView::OnMouseMove(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  // The same strip as in the press, and the height test leaves out row 0, so the cursor shows
  // where a drag can begin. During a drag the cursor is not reset outside the strip.
  if (X - AbsolutePosition().X() <= kHandleStripWidth &&
      (double)(Y - AbsolutePosition().Y()) > mRowHeight)
  {
    SetCursor(kMoveCursor);
  }
  else if (!mDragging)
  {
    SetCursor(0);
  }
  if (mDragging)
  {
    UpdateDropTarget(Y);
  }
  return true;
}

bool TMorvexSequencerEffectListView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (SIsAutoRepeat(Flags))
  {
    return false;
  }
  if (!mDragging)
  {
    return true;
  }
  if (mpProgram)
  {
    // Solo and selection end up on the soloed device, or without a solo on the
    // selected one (the press selected the dragged row), so it is taken before
    // the order changes.
    const bool HasSolo = (mSoloRow != TMorvexDocument::kNoSolo);
    const int Device = mpProgram->DeviceAtPosition(HasSolo ? mSoloRow : mSelectedRow);
    int Source = mDragSource;
    int Target = mDragTarget;
    if (mSwapMode)
    {
      // Row 0 must not take part in a swap, so both ends are held within 1 to 10.
      Source = std::clamp(Source, 1, kNumberOfRows - 1);
      Target = std::clamp(Target, 1, kNumberOfRows - 1);
      if (Source != Target)
      {
        mpProgram->SwapDevices(Source, Target);
      }
    }
    else
    {
      // The device leaves the order before it is inserted.
      if (Target > Source)
      {
        // Row 3 dropped at boundary 6 ends at position 5, because the rows behind it move up when
        // it is taken out. Boundaries 3 and 4 both lead to 3, the source itself, and nothing is
        // moved.
        --Target;
      }
      Source = std::clamp(Source, 1, kNumberOfRows - 1);
      Target = std::clamp(Target, 1, kNumberOfRows - 1);
      if (Source != Target)
      {
        mpProgram->MoveDevice(Source, Target);
      }
    }
    // The remembered device may have moved even if it was not the one dragged: with a solo on row
    // 5, moving row 3 to position 5 puts the soloed device on row 4.
    const int Position = mpProgram->PositionOfDevice(Device);
    if (HasSolo)
    {
      // Set here as well as in the document, so that UpdateButtonColors below works with the new
      // row no matter when the observer is called.
      mSoloRow = Position;
      mpDocument->SoloDevice().SetValue(mSoloRow);
    }
    mpDocument->SelectedDevice().SetValue(Position);
  }
  UpdateButtonColors();
  // The drag state is cleared even without a program, otherwise the view would go on dragging
  // after the release.
  mDragging = false;
  mSwapMode = false;
  mDragSource = -1;
  mDragTarget = -1;
  SetCursor(0);
  Invalidate();
  return true;
}

// -------------------------------------------------------------------------------------------------

void TMorvexSequencerEffectListView::OnFrameUpdate()
{
  // The engine is polled in each frame, and a redraw is asked for only when the value differs from
  // the last one. While it is -1, DrawOverlay draws nothing.
  const int Pick = mpAudioEngine->RandomlyChosenDevice();
  if (Pick != mRandomizerPick)
  {
    mRandomizerPick = Pick;
    Invalidate();
  }
}

void TMorvexSequencerEffectListView::DrawArrow(TSurface* pSurface, float X, float FromY,
  float ToY, bool BothEnds)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  const TColor Text = TMorvexSkinColors::SInstance()->PaletteColor(
    TMorvexSkinColors::kPaletteText);
  const float Direction = (ToY >= FromY) ? 1.0f : -1.0f;
  TList<TPointT<float> > Line;
  Line.Append(TPointT<float>(X, FromY));
  Line.Append(TPointT<float>(X, ToY));
  pSurface->StrokePolyline(Line, Text, 1.0f, pSkin->UnscaledLength(pSurface, 2.0f));

  // The tip lies 2.5 beyond the end and the base 2.5 before it: a downward arrow ending at 100 has
  // its tip at 102.5 and its base, 10 wide, at 97.5. The head at the starting end gets the
  // opposite sign, so it points away from the line too.
  const auto Head = [&](float EndY, float Sign)
  {
    TList<TPointT<float> > Triangle;
    Triangle.Append(TPointT<float>(X, EndY + 2.5f * Sign));
    Triangle.Append(TPointT<float>(X - 5.0f, EndY - 2.5f * Sign));
    Triangle.Append(TPointT<float>(X + 5.0f, EndY - 2.5f * Sign));
    pSurface->FillPolygon(Triangle, Text, 1.0f);
  };
  Head(ToY, Direction);
  if (BothEnds)
  {
    Head(FromY, -Direction);
  }
}

void TMorvexSequencerEffectListView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pSkin || !pColors || !mpProgram)
  {
    return;
  }
  const TRectT<int> View = AbsoluteRect();
  const double H = mRowHeight;
  const TColor Back = pColors->PaletteColor(TMorvexSkinColors::kGridBack);
  const TColor Text = pColors->PaletteColor(TMorvexSkinColors::kPaletteText);
  pSkin->FillRoundedRect(pSurface, View, Back, 1.0f);
  for (int i = 1; i < kNumberOfRows; ++i)
  {
    pSurface->DrawHorizontalLine(TPointT<int>(View.Left(), View.Top() + (int)((double)i * H)),
      View.Width(), pColors->PaletteColor(TMorvexSkinColors::kGridLine), 1.0f);
  }

  for (int i = 0; i < kNumberOfRows; ++i)
  {
    const TRectT<int> Row = RowRect(i);
    // During a drag the highlight marks the rows taking part: the source, and in swap mode also
    // the target. Otherwise it follows the solo state.
    const bool Lit = mDragging ?
      (i == mDragSource || (mSwapMode && i == mDragTarget)) :
      (i == mSoloRow || mSoloRow == TMorvexDocument::kNoSolo);
    const TColor& Position = pColors->mDeviceColors[i];
    const TColor Background = Lit ? SMix(Position, 204, Back, 52, 256) :
      SMix(Position, 102, Back, 154, 256);
    pSkin->DrawBlock(pSurface, Row, Background, 1.0f);
    if (i > 0 && mpDragHandle)
    {
      const TPointT<int> HandleSize = mpDragHandle->GetSize();
      mpDragHandle->Draw(pSurface, TPointT<int>(Row.Left() + 8,
        Row.Top() + (Row.Height() - HandleSize.Y()) / 2), Lit ? 0.8f : 0.4f);
    }
    const TString Name = mpDocument->Device(mpProgram->DeviceAtPosition(i))->Name();
    pSurface->DrawText(TPointT<int>(Row.Left() + 25, Row.Top() + (Row.Height() - 13) / 2 - 1),
      Name, Lit ? Text : SMix(Text, 102, Background, 154, 256), (i == mSelectedRow) ? 2 : 0);
    if (mDragging && mSwapMode && i == mDragTarget)
    {
      const float Radius = pSkin->ScaledLength(pSurface, 2.0f);
      pSurface->StrokeRoundedRect(Row, Text, 1.0f, pSkin->UnscaledLength(pSurface, 1.0f),
        Radius, Radius, Radius, Radius);
    }
  }

  if (!mDragging)
  {
    return;
  }
  const float ArrowX = (float)(View.Left() + View.Width() - 54);
  const float SourceCentre = (float)View.Top() + (float)((double)mDragSource * H + H / 2.0);
  if (!mSwapMode)
  {
    // The bar is 3 pixels high and centred on the boundary, and the clamp keeps it inside the
    // view: at boundary 11 with H = 20 and a height of 221, 219 becomes 217.
    pSkin->DrawBlock(pSurface, TRectT<int>(View.Left() + 2, View.Top() +
      std::clamp((int)((double)mDragTarget * H) - 1, 0, View.Height() - 4), View.Width() - 44,
      3), Text, 1.0f);
    // The boundaries directly above and below the source leave the order unchanged, so they get no
    // arrow.
    if (mDragTarget != mDragSource && mDragTarget != mDragSource + 1)
    {
      const float Boundary = (float)View.Top() + (float)((double)mDragTarget * H);
      const float Quarter = (float)(H * 0.25);
      // The arrow stops a quarter row before the boundary on the side it comes from: from row 3 to
      // boundary 6 with H = 20 it runs from 70 to 115 below the top of the view.
      const float End = (Boundary > SourceCentre) ? Boundary - Quarter : Boundary + Quarter;
      DrawArrow(pSurface, ArrowX, SourceCentre, End, false);
    }
  }
  else if (mDragTarget != mDragSource)
  {
    const float TargetCentre = (float)View.Top() + (float)((double)mDragTarget * H + H / 2.0);
    DrawArrow(pSurface, ArrowX, SourceCentre, TargetCentre, true);
  }
}

void TMorvexSequencerEffectListView::DrawOverlay(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  // The frame appears when there is no solo or when row 0 is soloed; a solo on another row hides
  // it, and so does a drag.
  if (!pSkin || !pColors || !mpProgram || mDragging || mRandomizerPick == -1 ||
      (mSoloRow != TMorvexDocument::kNoSolo && mSoloRow != 0))
  {
    return;
  }
  // The pick is a device number, so its present row is looked up before the frame can be placed.
  const TRectT<int> Row = RowRect(mpProgram->PositionOfDevice(mRandomizerPick));
  const float Radius = pSkin->ScaledLength(pSurface, 2.0f);
  pSurface->StrokeRoundedRect(Row, pColors->PaletteColor(TMorvexSkinColors::kPaletteText), 1.0f,
    pSkin->UnscaledLength(pSurface, 1.0f), Radius, Radius, Radius, Radius);
}
