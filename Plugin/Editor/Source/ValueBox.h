#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/ControlValueBinding.h"
#include "Plugin/Editor/Source/ValueConverter.h"

class TIncDecButtonPair;
class TTextField;

// The number area of a value box: vertical drags and the wheel step the
// value (large steps with the right button, snapping to the ends and the
// middle), and a double click opens an in-place text field. It draws
// nothing itself. Instantiated for int.
template <class T>
class TValueDragger : public TControl
{
public:
  enum TMode
  {
    kInert = 0,
    // Drag, wheel and double click to edit: the value box's mode.
    kDragAndEdit = 1,
    kClickToEdit = 2,
    kDoubleClickToEdit = 3
  };

  // Called with the right-button flag whenever a drag or wheel step applies.
  typedef TFunctionPtr<void, bool> TDragFunction;

  TValueDragger(TValue<T>* pValue, T Min, T Max, TValueConverter<T>* pConverter, int Mode);
  ~TValueDragger() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  void OnEnabledChanged() override;

  // The dragged value while capturing, else the bound value.
  T CurrentValue() const;
  // Clamps, then writes through the bound value.
  void SetCurrentValue(T Value);

  void SetDragFunction(const TDragFunction& Function) { mDragFunction = Function; }
  void SetEditBackgroundOption(int Option) { mEditBackgroundOption = Option; }
  int Mode() const { return mMode; }
  bool IsEditing() const;
  TTextField* EditField() const { return mpEditField.Object(); }
  TValueConverter<T>* Converter() const { return mpConverter.Object(); }

private:
  void ApplyStep(T Value, bool RightButton);
  void OpenEditor();
  void OnEditApplied();
  bool WarpsCursor() const;
  void UpdateCursor();

  TWeakPtr<TValue<T> > mpValue;
  T mMin;
  T mMax;
  TPtr<TValueConverter<T> > mpConverter;
  int mMode;
  int mEditBackgroundOption;
  TPtr<TTextField> mpEditField;
  TObservableBaseType<TString> mEditText;
  TDragFunction mDragFunction;
  T mDraggedValue;
  TPointT<int> mCaptureStartPosition;
  TPointT<int> mDragReference;
};

// A small numeric field: arrow buttons (left decreases, right increases;
// right clicks step large) and a number area, decimal or two-digit
// hexadecimal. Instantiated for int.
template <class T>
class TValueBox : public TControl
{
public:
  enum TStepCode
  {
    kStepUp = 0,
    kLargeStepUp = 1,
    kStepDown = 2,
    kLargeStepDown = 3
  };

  // Called after an arrow changed the value, with the step code.
  typedef TFunctionPtr<void, int> TStepFunction;

  // Decimal 1 shows "%d", 0 shows "%02X" and reads hexadecimal.
  TValueBox(TValue<T>* pValue, T Min, T Max, int Decimal);
  ~TValueBox() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override { return false; }
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void OnEnabledChanged() override;

  // The empty hook after an arrow, drag or wheel change.
  virtual void OnValueStepped(bool LargeStep) { }
  virtual void StepUp();
  virtual void LargeStepUp();
  virtual void StepDown();
  virtual void LargeStepDown();

  T CurrentValue() const;
  // Clamps, then writes through the bound value.
  void SetCurrentValue(T Value);
  TString Text() const;

  void SetStepFunction(const TStepFunction& Function) { mStepFunction = Function; }
  // The first display option: the number's alignment (0 left, the
  // default, 1 right, 2 centred).
  void SetTextAlignment(int Alignment);
  int TextAlignment() const { return mDisplayOption1; }

  TIncDecButtonPair* IncDecButtons() const { return mpIncDecButtons.Object(); }
  TValueDragger<T>* NumberArea() const { return mpNumberArea.Object(); }
  TValueConverter<T>* Converter() const { return mpConverter.Object(); }
  T Min() const { return mMin; }
  T Max() const { return mMax; }

private:
  void OnValueChanged(TObservable* pSender, int Message);
  void OnDragged(bool RightButton);
  void Stepped(int Code);

  TPtr<TIncDecButtonPair> mpIncDecButtons;
  TPtr<TValueDragger<T> > mpNumberArea;
  TControlValueBinding<T> mpValue;
  T mMin;
  T mMax;
  int mDecimal;
  TPtr<TValueConverter<T> > mpConverter;
  int mDisplayOption1;
  int mDisplayOption2;
  TStepFunction mStepFunction;
};

extern template class TValueDragger<int>;
extern template class TValueBox<int>;
