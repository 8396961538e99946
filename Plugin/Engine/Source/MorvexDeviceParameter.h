#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexDeviceDocument.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

class TMorvexProgram;
class TMorvexScene;

// One automatable parameter of a device: a normalised value with a name, a
// default, a knob style and a converter for display units and text. The
// value itself lives in the active scene of the active program, at the
// parameter's host index, so that switching programs or scenes switches
// every parameter at once.
class TMorvexDeviceParameter : public TDocumentNode
{
public:
  enum TKnobStyle
  {
    kKnobStylePlain = 0,
    // The editor's rotary control is centred on the middle of the range.
    kKnobStyleCentered = 1
  };

  TMorvexDeviceParameter(TMorvexDeviceDocument* pDocument, const TString& DisplayName,
    int KnobStyle, float DefaultValue);
  ~TMorvexDeviceParameter() override;

  // --- Virtual operations

  // Back to the default value.
  virtual void Init();
  // The stored value, without notification or clamping.
  virtual float ReadValue() const;
  virtual void WriteValue(float Value);

  // --- Value

  float Value() const { return ReadValue(); }
  // Value changed bang 2, the write, value changed bang 3, also when the
  // value stays the same. Values outside [0, 1] (and NaN, which becomes 0)
  // are clamped, so that whatever a host sends stays a normalised value.
  void SetValue(float Value);
  // SetValue bracketed by edit bang 2 and 3: edits made by the user, which
  // the host is told about.
  void SetValueByUser(float Value);

  float DisplayValue() const;
  void SetDisplayValue(float DisplayValue);
  void SetDisplayValueByUser(float DisplayValue);

  TString DisplayText() const;
  // The text of any normalised value, such as one the host supplies.
  TString DisplayTextOf(float Value) const;
  // Sets the parsed value; text that does not parse changes and notifies
  // nothing.
  void SetDisplayText(const TString& Text);
  // Parses only.
  bool ParseText(const TString& Text, float& Value) const;

  // --- Random edits, drawing from gRandomState

  // A value drawn from [Low, High].
  void RandomizeValue(float Low, float High);
  // A value drawn from the current value +/- Amount, kept in [0, 1].
  void MutateValue(float Amount);
  // A display value drawn from [Low, High], rounded when the converter is
  // quantised.
  void RandomizeDisplayValue(float Low, float High);

  // --- Accessors

  TMorvexValueConverter* Converter() const { return mpConverter; }
  void SetConverter(TMorvexValueConverter* pConverter) { mpConverter = pConverter; }

  int KnobStyle() const { return mKnobStyle; }
  // Always 0 and 1.
  void Range(float& Min, float& Max) const
  {
    Min = mRangeMin;
    Max = mRangeMax;
  }
  float DefaultValue() const { return mDefaultValue; }
  TObservableBaseType<TString>& DisplayName() { return mDisplayName; }
  const TObservableBaseType<TString>& DisplayName() const { return mDisplayName; }

  TObservableBang& ValueChangedBang() { return mValueChangedBang; }
  TObservableBang& EditBang() { return mEditBang; }

  // Index into every scene's parameter list; -1 until the document enters
  // the parameter into its host table.
  int HostIndex() const { return mHostIndex; }
  void SetHostIndex(int HostIndex) { mHostIndex = HostIndex; }
  // Position in the owning device's list; -1 until the device adds it.
  int DeviceIndex() const { return mDeviceIndex; }
  void SetDeviceIndex(int DeviceIndex) { mDeviceIndex = DeviceIndex; }

  // Null once the document is gone.
  TMorvexDeviceDocument* Document() const;

protected:
  TMorvexProgram* ActiveProgram() const;
  // The scene that holds the value now; null without an active program.
  TMorvexScene* ActiveScene() const;

private:
  TWeakPtr<TDocumentNode> mpDocumentNode;
  TMorvexDeviceDocument* mpDocument;
  int mKnobStyle;
  int mDeviceIndex;
  int mHostIndex;
  TObservableBaseType<TString> mDisplayName;
  float mRangeMin;
  float mRangeMax;
  float mDefaultValue;
  TPtr<TMorvexValueConverter> mpConverter;
  TObservableBang mValueChangedBang;
  TObservableBang mEditBang;
};

// The master's mix, panning and volume are program settings: they read and
// write the active program's values instead of the scene's list, so that
// the program value's own observers hear every change.
class TMorvexMasterMixParameter : public TMorvexDeviceParameter
{
public:
  TMorvexMasterMixParameter(TMorvexDeviceDocument* pDocument, const TString& DisplayName,
    int KnobStyle, float DefaultValue);

  float ReadValue() const override;
  void WriteValue(float Value) override;
};

class TMorvexMasterPanningParameter : public TMorvexDeviceParameter
{
public:
  TMorvexMasterPanningParameter(TMorvexDeviceDocument* pDocument, const TString& DisplayName,
    int KnobStyle, float DefaultValue);

  float ReadValue() const override;
  void WriteValue(float Value) override;
};

class TMorvexMasterVolumeParameter : public TMorvexDeviceParameter
{
public:
  TMorvexMasterVolumeParameter(TMorvexDeviceDocument* pDocument, const TString& DisplayName,
    int KnobStyle, float DefaultValue);

  float ReadValue() const override;
  void WriteValue(float Value) override;
};
