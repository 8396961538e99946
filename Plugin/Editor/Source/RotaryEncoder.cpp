/*
 * Turns vertical mouse drags into clamped writes of a bound value and draws the result as a knob.
 * A capture copies the value into mDraggedValue; each drag step adds to that copy, and ApplyValue
 * limits it, writes it to the bound value and requests a redraw. While the capture lasts,
 * CurrentValue returns the copy, so the knob follows the drag rather than other writers. Without a
 * bound value the knob still drags, and shows the default again afterwards.
 */
#include "Plugin/Editor/Source/RotaryEncoder.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"

#include <algorithm>
#include <cmath>

namespace
{
  enum
  {
    kPixelsPerRange = 250,
    kFinePixelsPerRange = 6250
  };

  // round(2 × UI scale), halves away from zero: 2 at 100 %, 4 at 200 %.
  int gDragThreshold()
  {
    return (int)std::lround(2.0 * TGraphPort::SUIScaleFactor().Quotient());
  }
}

template <class T>
TRotaryEncoder<T>::TRotaryEncoder(TValue<T>* pValue, T Min, T Max, T DefaultValue, int Style)
  : mpValue(pValue, this, &TRotaryEncoder::OnValueChanged),
    mStyle(Style),
    mMin(Min),
    mMax(Max),
    mDefaultValue(DefaultValue),
    mDraggedValue(DefaultValue),
    mReset(false),
    mMoved(false),
    mSavedCursor(0),
    mMouseOver(false),
    mpConverter(new TValueConverter<T>(T(0), T(100), TString("%"), TString(),
      TString("%.3f"), TString("%g")))
{
  SetSize(36, 36);
}

template <class T>
TRotaryEncoder<T>::~TRotaryEncoder() = default;

template <class T>
void TRotaryEncoder<T>::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    Invalidate();
  }
}

template <class T>
bool TRotaryEncoder<T>::WarpsCursor() const
{
  const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  return pPrefs && pPrefs->mWarpCursorOnDrag.Value();
}

template <class T>
T TRotaryEncoder<T>::CurrentValue() const
{
  if (HasMouseCapture())
  {
    return mDraggedValue;
  }
  const TValue<T>* pValue = mpValue.Object();
  return pValue ? pValue->Value() : mDefaultValue;
}

template <class T>
void TRotaryEncoder<T>::ApplyValue(T Value)
{
  // The bounds are sorted because std::clamp needs the lower one first, and a range may run from
  // high to low. Keeping the limited value also means that a drag past the end builds up no
  // excess: turning back takes effect at once.
  const T Clamped = std::clamp(Value, std::min(mMin, mMax), std::max(mMin, mMax));
  mDraggedValue = Clamped;
  if (TValue<T>* pValue = mpValue.Object())
  {
    pValue->SetValue(Clamped);
  }
  Invalidate();
}

template <class T>
void TRotaryEncoder<T>::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  const TValue<T>* pValue = mpValue.Object();
  mDraggedValue = pValue ? pValue->Value() : mDefaultValue;
  // Where the press happened: on a busy machine the pointer may have moved
  // on while its events still wait in the queue.
  mDragReference = TPointT<int>(X, Y);
  mDragStartPosition = mDragReference;
  mReset = false;
  mMoved = false;
  if (WarpsCursor())
  {
    mSavedCursor = Cursor();
    SetCursor(TCursor::kEmpty);
  }
}

template <class T>
bool TRotaryEncoder<T>::OnMouseDrag(int X, int Y, int Flags)
{
  if (!HasMouseCapture())
  {
    return false;
  }
  // Set before the threshold test, so even a drag event too small to change the value keeps a
  // following double click from resetting it.
  mMoved = true;
  const int dy = mDragReference.Y() - Y;
  // The reference stays put below the threshold, so slow movement adds up. With a threshold of 2
  // and a reference of 100, Y = 99 does nothing and Y = 98 applies a step of 2.
  if (std::abs(dy) < gDragThreshold())
  {
    return true;
  }
  const int PixelsPerRange = (Flags & kMouseFlagControl) ? kFinePixelsPerRange : kPixelsPerRange;
  T Value = mDraggedValue + mpConverter->DragDelta(dy, PixelsPerRange, mMin, mMax);
  if (mStyle == kCentered)
  {
    const T Center = mMin + (mMax - mMin) * T(0.5);
    const T OnePixel = mpConverter->DragDelta(1, PixelsPerRange, mMin, mMax);
    // Snaps when less than one pixel's worth from the middle: if a pixel is worth 0.004 in a range
    // of 0 to 1, values between 0.496 and 0.504 become 0.5.
    if (Value > Center - OnePixel && Value < Center + OnePixel)
    {
      Value = Center;
    }
  }
  ApplyValue(Value);

  // Each step is measured from the last event's position, not the
  // pointer's present one, unless the pointer was warped.
  mDragReference = TPointT<int>(X, Y);
  if (WarpsCursor() && Height() > 0)
  {
    const int Top = AbsolutePosition().Y();
    const int H = Height();
    // Wraps the pointer within the knob's height. With the top at 100 and a height of 36, Y = 98
    // goes to 134 and Y = 136 to 100. The second addition of H is for pointers far above, where %
    // yields a negative remainder.
    const int Target = Top + ((Y + H - Top) % H + H) % H;
    if (Target != Y)
    {
      SetMousePosition(TPointT<int>(X, Target));
      // The jump itself must not count as dragging, so the next step is measured from where the
      // pointer now is.
      mDragReference = CurrentMousePosition();
    }
  }
  return true;
}

template <class T>
bool TRotaryEncoder<T>::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  if (!HasMouseCapture() || mMoved)
  {
    return true;
  }
  mReset = true;
  ApplyValue(mDefaultValue);
  EndMouseCapture(X, Y, Flags);
  return true;
}

template <class T>
void TRotaryEncoder<T>::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  mMouseOver = IsMouseOver();
  // The pointer was hidden and wrapped during the drag, so it goes back to where the press
  // happened.
  if (WarpsCursor() && mMoved && !mReset)
  {
    SetMousePosition(mDragStartPosition);
  }
  SetCursor(mSavedCursor);
  Invalidate();
}

template <class T>
void TRotaryEncoder<T>::OnMouseEnter(int X, int Y, int Flags)
{
  if (IsEnabled() && (!SHasMouseCapture() || HasMouseCapture()))
  {
    mMouseOver = true;
    Invalidate();
  }
}

template <class T>
void TRotaryEncoder<T>::OnMouseLeave(int X, int Y, int Flags)
{
  if (IsEnabled() && (!SHasMouseCapture() || HasMouseCapture()))
  {
    mMouseOver = false;
    Invalidate();
  }
}

template <class T>
void TRotaryEncoder<T>::Moved()
{
  TControl::Moved();
  mMouseOver = IsMouseOver();
}

template <class T>
void TRotaryEncoder<T>::OnVisibilityChanged()
{
  TControl::OnVisibilityChanged();
  mMouseOver = IsMouseOver();
}

template <class T>
void TRotaryEncoder<T>::Draw(TSurface* pSurface)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  if (!pSkin)
  {
    return;
  }
  // An empty range would divide by zero. Otherwise -12 to 12 with a value of 6 gives 0.75.
  const float Fraction = mMax == mMin ? 0.0f
    : (float)((CurrentValue() - mMin) / (mMax - mMin));
  pSkin->DrawRotaryKnob(pSurface, AbsoluteRect(), mMouseOver, IsEnabled(), mStyle, Fraction);
}

template class TRotaryEncoder<float>;
