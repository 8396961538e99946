/*
 * Lets the user change a bound number by dragging, wheel, arrows or typing, and draws the result
 * as one skinned field. The box owns a converter and two child views: the arrow pair, which calls
 * back into the step methods, and the number area, which handles the mouse and the in-place
 * editor. Writes go through the dragger's SetCurrentValue(), which clamps them, and the box
 * repaints when the bound value reports a change. During a mouse capture mDraggedValue stands in
 * for the bound value, so read through CurrentValue().
 */
#include "Plugin/Editor/Source/ValueBox.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
  enum
  {
    // The value-chooser cursor of an idle number area.
    kValueCursor = 11,
    kArrowHeight = 18,
    kNarrowArrowHeight = 14
  };

  bool gWarpsCursor()
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    return pPrefs && pPrefs->mWarpCursorOnDrag.Value();
  }
}

// -- TValueDragger --------------------------------------------------------------------------------

template <class T>
TValueDragger<T>::TValueDragger(TValue<T>* pValue, T Min, T Max, TValueConverter<T>* pConverter,
  int Mode)
  : mpValue(pValue),
    mMin(Min),
    mMax(Max),
    mpConverter(pConverter),
    mMode(Mode),
    mEditBackgroundOption(0),
    mDraggedValue(pValue ? pValue->Value() : Min)
{
  UpdateCursor();
}

template <class T>
TValueDragger<T>::~TValueDragger()
{
  // The callback names this object, and the reference-counted field can outlive it, so an open
  // field is cut loose first.
  if (mpEditField)
  {
    mpEditField->SetChangedFunction(TFunctionPtr<void>());
  }
}

template <class T>
bool TValueDragger<T>::WarpsCursor() const
{
  return gWarpsCursor();
}

template <class T>
void TValueDragger<T>::UpdateCursor()
{
  if (IsEnabled() && mMode == kDragAndEdit)
  {
    SetCursor(kValueCursor);
  }
  else if (IsEnabled() && mMode == kClickToEdit)
  {
    SetCursor(TCursor::kEditText);
  }
  else
  {
    SetCursor(-1);
  }
}

template <class T>
T TValueDragger<T>::CurrentValue() const
{
  // A drag steps from its own copy, so a write to the bound value from elsewhere does not shift
  // the next step.
  if (HasMouseCapture())
  {
    return mDraggedValue;
  }
  // The value is held weakly; once it is gone the area reads as mMin and SetCurrentValue() drops
  // writes.
  const TValue<T>* pValue = mpValue.Object();
  return pValue ? pValue->Value() : mMin;
}

template <class T>
void TValueDragger<T>::SetCurrentValue(T Value)
{
  if (TValue<T>* pValue = mpValue.Object())
  {
    pValue->SetValue(std::clamp(Value, mMin, mMax));
  }
}

template <class T>
bool TValueDragger<T>::IsEditing() const
{
  return mpEditField && mpEditField->IsEditing();
}

template <class T>
bool TValueDragger<T>::WantsMouseCapture(int X, int Y, int Flags)
{
  // No drag may start while the text field is open; OpenEditor() covers the other direction by
  // ending a running capture.
  return TControl::WantsMouseCapture(X, Y, Flags) && mMode == kDragAndEdit && !IsEditing();
}

template <class T>
void TValueDragger<T>::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  const TValue<T>* pValue = mpValue.Object();
  mDraggedValue = pValue ? pValue->Value() : mMin;
  mCaptureStartPosition = CurrentMousePosition();
  mDragReference = TPointT<int>(X, Y);
  if (WarpsCursor())
  {
    SetCursor(TCursor::kEmpty);
  }
  mDragFunction((Flags & kMouseFlagRightButton) != 0);
}

// Takes an unclamped value from a drag, the wheel or the editor. During a capture mDraggedValue
// changes before the callback runs and the bound value after it, so a callback has to ask
// CurrentValue() for the new number. A drag against a range end changes nothing and skips the
// callback.
template <class T>
void TValueDragger<T>::ApplyStep(T Value, bool RightButton)
{
  const T Clamped = std::clamp(Value, mMin, mMax);
  if (HasMouseCapture() && Clamped != mDraggedValue)
  {
    mDraggedValue = Clamped;
    Invalidate();
    mDragFunction(RightButton);
  }
  SetCurrentValue(Clamped);
}

template <class T>
bool TValueDragger<T>::OnMouseDrag(int X, int Y, int Flags)
{
  if (!HasMouseCapture())
  {
    return false;
  }
  const bool RightButton = (Flags & kMouseFlagRightButton) != 0;
  const int dy = mDragReference.Y() - Y;
  // At a scale of 1 a step takes more than 2 pixels of travel, or more than 16 with Control held
  // and the right button up.
  int Threshold = (int)std::lround(2.0 * TGraphPort::SUIScaleFactor().Quotient());
  if ((Flags & kMouseFlagControl) && !RightButton)
  {
    Threshold *= 8;
  }
  if (std::abs(dy) <= Threshold)
  {
    // The reference stays put here, so slow movement adds up until it passes the threshold.
    return true;
  }
  const T Current = CurrentValue();
  T Step = RightButton ? mpConverter->LargeDragStepSize(Current, mMin, mMax)
    : mpConverter->DragStepSize(Current, mMin, mMax);
  // The direction comes from dy alone: a smaller Y raises the value whatever sign the converter's
  // step has. One event makes one step, however far the pointer went.
  Step = dy > 0 ? (T)std::abs(Step) : -(T)std::abs(Step);
  T Value = std::clamp((T)(Current + Step), mMin, mMax);

  // Large steps land on the ends and the middle; single steps never snap.
  const T Half = (T)(std::abs(Step) / 2);
  const T SnapPoints[3] = { mMin, mMax, (T)(mMin + (mMax - mMin) / 2) };
  for (const T Point : SnapPoints)
  {
    // With 0 to 127 and a step of 10, Half is 5 and the middle is 63: dragging up from 50 gives
    // 60, which lies between 58 and 68 and becomes 63. A step of 1 makes Half 0, and no value fits
    // between the two strict comparisons.
    if (Point - Half < Value && Value < Point + Half)
    {
      Value = Point;
      break;
    }
  }
  ApplyStep(Value, RightButton);

  if (WarpsCursor())
  {
    // Putting the pointer back after a step keeps a long drag from running out of screen; the next
    // distance counts from the position read back.
    SetMousePosition(mCaptureStartPosition);
    mDragReference = CurrentMousePosition();
  }
  else
  {
    mDragReference = TPointT<int>(X, Y);
  }
  return true;
}

template <class T>
void TValueDragger<T>::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  if (const TValue<T>* pValue = mpValue.Object())
  {
    SetCurrentValue(pValue->Value());
  }
  if (WarpsCursor())
  {
    SetMousePosition(mCaptureStartPosition);
  }
  SetCursor(kValueCursor);
  Invalidate();
}

template <class T>
bool TValueDragger<T>::OnMouseWheelUp(int X, int Y, int Flags)
{
  if (!IsEnabled() || mMode != kDragAndEdit || (OverlayView() && OverlayView()->IsInside(X, Y)))
  {
    return false;
  }
  const T Current = CurrentValue();
  ApplyStep((T)(Current + mpConverter->StepSize(Current, mMin, mMax)),
    (Flags & kMouseFlagRightButton) != 0);
  return true;
}

template <class T>
bool TValueDragger<T>::OnMouseWheelDown(int X, int Y, int Flags)
{
  if (!IsEnabled() || mMode != kDragAndEdit || (OverlayView() && OverlayView()->IsInside(X, Y)))
  {
    return false;
  }
  const T Current = CurrentValue();
  ApplyStep((T)(Current - mpConverter->StepSize(Current, mMin, mMax)),
    (Flags & kMouseFlagRightButton) != 0);
  return true;
}

template <class T>
bool TValueDragger<T>::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (mMode == kClickToEdit)
  {
    if (IsEnabled() && !(OverlayView() && OverlayView()->IsInside(X, Y)) && !IsEditing())
    {
      OpenEditor();
    }
    return true;
  }
  return mMode == kDragAndEdit;
}

template <class T>
bool TValueDragger<T>::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  if (mMode != kDragAndEdit && mMode != kDoubleClickToEdit)
  {
    return OnLeftMouseDown(X, Y, Flags);
  }
  if (IsEnabled() && !(OverlayView() && OverlayView()->IsInside(X, Y)) && !IsEditing())
  {
    OpenEditor();
  }
  return true;
}

template <class T>
void TValueDragger<T>::OpenEditor()
{
  if (!mpEditField)
  {
    // The text is taken before the capture ends below, while CurrentValue() still gives the
    // dragged number.
    mEditText.SetValue(mpConverter->ValueToText(CurrentValue(), mMin, mMax));
    mpEditField = new TTextField(&mEditText, TBackgroundView::kMainPanel);
    mpEditField->SetBackgroundVariant(mEditBackgroundOption);
    mpEditField->SetSize(Width(), Height());
    AddSubview(mpEditField.Object());
  }
  if (HasMouseCapture())
  {
    EndMouseCapture(0, 0, 0);
  }
  // The callback has to be in place before editing begins; the call it gets at that moment is
  // ignored by the IsEditing() test in OnEditApplied().
  mpEditField->SetChangedFunction(TFunctionPtr<void>(this, &TValueDragger::OnEditApplied));
  mpEditField->BeginEditing();
}

template <class T>
void TValueDragger<T>::OnEditApplied()
{
  // The field calls this when editing begins too.
  if (!mpEditField || mpEditField->IsEditing())
  {
    return;
  }
  // The field calls us while it holds itself.
  TPtr<TTextField> pField = mpEditField;
  // pField keeps the field alive until this method returns, although the view tree and mpEditField
  // let go of it on the way.
  RemoveSubview(pField.Object());
  const TString Text = mEditText.Value();
  T Parsed = T(0);
  // Empty or unreadable text leaves the value as it was. A number out of range is clamped by
  // ApplyStep(): 300 typed into 0 to 127 becomes 127.
  if (!Text.IsEmpty() && mpConverter->TextToValue(Text, Parsed, mMin, mMax))
  {
    ApplyStep(Parsed, false);
  }
  pField->SetChangedFunction(TFunctionPtr<void>());
  mpEditField = nullptr;
  Invalidate();
}

template <class T>
void TValueDragger<T>::OnEnabledChanged()
{
  UpdateCursor();
}

// -- TValueBox ------------------------------------------------------------------------------------

template <class T>
TValueBox<T>::TValueBox(TValue<T>* pValue, T Min, T Max, int Decimal)
  : mpValue(pValue, this, &TValueBox::OnValueChanged),
    mMin(Min),
    mMax(Max),
    mDecimal(Decimal),
    mDisplayOption1(0),
    mDisplayOption2(4)
{
  // The display range equals the value range, so numbers are shown unscaled. The second format
  // serves for parsing typed text: in hexadecimal 10 shows as 0A, and both A and 0A are read back
  // as 10.
  mpConverter = new TValueConverter<T>(Min, Max, TString(), TString(),
    TString(Decimal ? "%d" : "%02X"), TString(Decimal ? "%d" : "%X"));
  mpConverter->SetSteps(T(1), T(Decimal ? 10 : 16));

  mpNumberArea = new TValueDragger<T>(pValue, Min, Max, mpConverter.Object(),
    TValueDragger<T>::kDragAndEdit);
  mpNumberArea->SetDragFunction(TFunctionPtr<void, bool>(this, &TValueBox::OnDragged));
  AddSubview(mpNumberArea.Object());

  mpIncDecButtons = new TIncDecButtonPair();
  mpIncDecButtons->SetShowBackground(false);
  mpIncDecButtons->SetClickedFunctions(TFunctionPtr<void>(this, &TValueBox::StepUp),
    TFunctionPtr<void>(this, &TValueBox::StepDown));
  mpIncDecButtons->SetRightClickedFunctions(TFunctionPtr<void>(this, &TValueBox::LargeStepUp),
    TFunctionPtr<void>(this, &TValueBox::LargeStepDown));
  AddSubview(mpIncDecButtons.Object());

  // Resized() places both children, so they have to exist before the size is set.
  SetSize(60, 18);
}

template <class T>
TValueBox<T>::~TValueBox() = default;

template <class T>
void TValueBox<T>::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    Invalidate();
  }
}

template <class T>
void TValueBox<T>::OnDragged(bool RightButton)
{
  OnValueStepped(RightButton);
}

template <class T>
T TValueBox<T>::CurrentValue() const
{
  return mpNumberArea->CurrentValue();
}

template <class T>
void TValueBox<T>::SetCurrentValue(T Value)
{
  mpNumberArea->SetCurrentValue(Value);
}

template <class T>
TString TValueBox<T>::Text() const
{
  return mpConverter->ValueToText(CurrentValue(), mMin, mMax);
}

template <class T>
void TValueBox<T>::SetTextAlignment(int Alignment)
{
  mDisplayOption1 = Alignment;
  Invalidate();
}

template <class T>
void TValueBox<T>::Stepped(int Code)
{
  // The step methods write the value before they come here, so the step function and the hook can
  // both read the new one.
  mStepFunction(Code);
  OnValueStepped(Code == kLargeStepUp || Code == kLargeStepDown);
}

template <class T>
void TValueBox<T>::StepUp()
{
  const T Current = CurrentValue();
  SetCurrentValue((T)(Current + mpConverter->StepSize(Current, mMin, mMax)));
  Stepped(kStepUp);
}

template <class T>
void TValueBox<T>::LargeStepUp()
{
  const T Current = CurrentValue();
  SetCurrentValue((T)(Current + mpConverter->LargeStepSize(Current, mMin, mMax)));
  Stepped(kLargeStepUp);
}

template <class T>
void TValueBox<T>::StepDown()
{
  const T Current = CurrentValue();
  SetCurrentValue((T)(Current - mpConverter->DragStepSize(Current, mMin, mMax)));
  Stepped(kStepDown);
}

template <class T>
void TValueBox<T>::LargeStepDown()
{
  const T Current = CurrentValue();
  SetCurrentValue((T)(Current - mpConverter->LargeDragStepSize(Current, mMin, mMax)));
  Stepped(kLargeStepDown);
}

template <class T>
void TValueBox<T>::Resized()
{
  TControl::Resized();
  const int W = Width();
  const int H = Height();
  const int p = mpIncDecButtons->Width();
  // The arrows sit beside the number as long as that leaves it at least as wide as the box is
  // high. At 60 by 18 with arrows 20 wide, 40 remain, and the number area gets 38 by 16 inside a
  // one-pixel border.
  if (mpIncDecButtons->IsVisible() && W - p >= H)
  {
    mpIncDecButtons->SetPosition(1, (H - kArrowHeight) / 2);
    mpIncDecButtons->SetSize(p, kArrowHeight);
    mpNumberArea->SetPosition(p + 1, 1);
    mpNumberArea->SetSize(std::max(0, W - p - 2), std::max(0, H - 2));
  }
  else if (mpIncDecButtons->IsVisible())
  {
    mpIncDecButtons->SetPosition((W - p) / 2, H - kArrowHeight);
    mpIncDecButtons->SetSize(p, kNarrowArrowHeight);
    mpNumberArea->SetPosition(1, 1);
    mpNumberArea->SetSize(std::max(0, W - 2), std::max(0, H - kNarrowArrowHeight - 2));
  }
  else
  {
    mpNumberArea->SetPosition(1, 1);
    mpNumberArea->SetSize(std::max(0, W - 2), std::max(0, H - 2));
  }
}

template <class T>
void TValueBox<T>::Draw(TSurface* pSurface)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  if (!pSkin)
  {
    return;
  }
  // Growing the area by one pixel on each side undoes the inset from Resized(): 38 by 16 becomes
  // 40 by 18.
  const TRectT<int> Area = mpNumberArea->AbsoluteRect();
  const TRectT<int> Number(Area.Left() - 1, Area.Top() - 1, Area.Width() + 2, Area.Height() + 2);
  pSkin->DrawValueField(pSurface, AbsoluteRect(), Number, Text(), mDisplayOption1, IsEnabled());
}

template <class T>
void TValueBox<T>::OnEnabledChanged()
{
  mpIncDecButtons->SetEnabled(IsEnabled());
  mpNumberArea->SetEnabled(IsEnabled());
}

template class TValueDragger<int>;
template class TValueBox<int>;
