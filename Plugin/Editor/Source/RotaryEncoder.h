#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/ControlValueBinding.h"
#include "Plugin/Editor/Source/ValueConverter.h"

// A knob on a value: vertical drags (250 pixels per range, 6250 with
// Control) after a threshold of two pixels at 100 %, a centred style that
// snaps to the middle, a double click that restores the default, pointer
// hiding and wrapping while the toolkit warps the cursor, and a hover
// highlight. Every applied drag step is one complete write of the value.
// Instantiated for float.
template <class T>
class TRotaryEncoder : public TControl
{
public:
  enum TStyle
  {
    kPlain = 0,
    // Snaps to and is drawn around the middle of the range.
    kCentered = 1
  };

  TRotaryEncoder(TValue<T>* pValue, T Min, T Max, T DefaultValue, int Style);
  ~TRotaryEncoder() override;

  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  void Moved() override;
  void OnVisibilityChanged() override;

  // The dragged value while the knob holds the capture, else the bound one.
  T CurrentValue() const;
  int Style() const { return mStyle; }
  T Min() const { return mMin; }
  T Max() const { return mMax; }
  T DefaultValue() const { return mDefaultValue; }
  bool IsHighlighted() const { return mMouseOver; }
  TValueConverter<T>* Converter() const { return mpConverter.Object(); }

private:
  void OnValueChanged(TObservable* pSender, int Message);
  void ApplyValue(T Value);
  bool WarpsCursor() const;

  TControlValueBinding<T> mpValue;
  int mStyle;
  T mMin;
  T mMax;
  T mDefaultValue;
  T mDraggedValue;
  bool mReset;
  bool mMoved;
  int mSavedCursor;
  // Reference point of the vertical drag, and where the capture began.
  TPointT<int> mDragReference;
  TPointT<int> mDragStartPosition;
  bool mMouseOver;
  TPtr<TValueConverter<T> > mpConverter;
};

extern template class TRotaryEncoder<float>;
