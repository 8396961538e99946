/*
 * Turns display units, text, defaults and random draws into a normalised value and passes it to
 * SetValue, which clamps it and brackets the write with the value-changed bang. ReadValue and
 * WriteValue decide where the value is kept: the base class uses the active scene's list at the
 * host index, the master classes the active program. No value is cached here, so a read after a
 * program or scene switch yields the new one's value. Without an active program, reads give the
 * default and writes store nothing.
 */
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"

#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <algorithm>

// =================================================================================================
// TMorvexDeviceParameter

TMorvexDeviceParameter::TMorvexDeviceParameter(TMorvexDeviceDocument* pDocument,
  const TString& DisplayName, int KnobStyle, float DefaultValue)
  : mpDocumentNode(dynamic_cast<TDocumentNode*>(pDocument)),
    mpDocument(pDocument),
    mKnobStyle(KnobStyle),
    mDeviceIndex(-1),
    mHostIndex(-1),
    mDisplayName(DisplayName),
    mRangeMin(0.0f),
    mRangeMax(1.0f),
    mDefaultValue(DefaultValue),
    mpConverter(new TMorvexValueConverter(0.0f, 100.0f, "%", TString(), "%.01f", "%f"))
{
}

TMorvexDeviceParameter::~TMorvexDeviceParameter() = default;

TMorvexDeviceDocument* TMorvexDeviceParameter::Document() const
{
  // The weak pointer is tested because mpDocument is a plain pointer that stays set after the
  // document is gone.
  return mpDocumentNode ? mpDocument : nullptr;
}

TMorvexProgram* TMorvexDeviceParameter::ActiveProgram() const
{
  TMorvexDeviceDocument* pDocument = Document();
  return pDocument ? pDocument->ActiveProgram() : nullptr;
}

TMorvexScene* TMorvexDeviceParameter::ActiveScene() const
{
  TMorvexProgram* pProgram = ActiveProgram();
  return pProgram ? pProgram->ActiveScene() : nullptr;
}

void TMorvexDeviceParameter::Init()
{
  // Goes through SetValue, so observers hear the reset while the edit bang stays silent.
  SetValue(mDefaultValue);
}

float TMorvexDeviceParameter::ReadValue() const
{
  // Until the document enters the parameter into its host table the index is -1, which must not
  // reach the scene's list; the default stands in.
  TMorvexScene* pScene = (mHostIndex >= 0) ? ActiveScene() : nullptr;
  return pScene ? pScene->ParameterValue(mHostIndex) : mDefaultValue;
}

void TMorvexDeviceParameter::WriteValue(float Value)
{
  TMorvexScene* pScene = (mHostIndex >= 0) ? ActiveScene() : nullptr;
  // With no scene the value is dropped, yet SetValue still sends both of its notifications.
  if (pScene)
  {
    pScene->SetParameterValue(mHostIndex, Value);
  }
}

void TMorvexDeviceParameter::SetValue(float Value)
{
  // Written as "not >= 0" so that a NaN from a host becomes 0 as well.
  if (!(Value >= 0.0f))
  {
    Value = 0.0f;
  }
  else if (Value > 1.0f)
  {
    Value = 1.0f;
  }

  // Sent before the write, so an observer that reads Value() at this point still gets the old
  // value.
  mValueChangedBang.NotifyWillChange();
  WriteValue(Value);
  mValueChangedBang.NotifyChanged();
}

void TMorvexDeviceParameter::SetValueByUser(float Value)
{
  // The edit bang encloses the value-changed bang: edit will-change, value will-change, write,
  // value changed, edit changed.
  mEditBang.NotifyWillChange();
  SetValue(Value);
  mEditBang.NotifyChanged();
}

float TMorvexDeviceParameter::DisplayValue() const
{
  return mpConverter->ValueToDisplay(Value());
}

void TMorvexDeviceParameter::SetDisplayValue(float DisplayValue)
{
  SetValue(mpConverter->DisplayToValue(DisplayValue));
}

void TMorvexDeviceParameter::SetDisplayValueByUser(float DisplayValue)
{
  SetValueByUser(mpConverter->DisplayToValue(DisplayValue));
}

TString TMorvexDeviceParameter::DisplayText() const
{
  return mpConverter->ValueToText(Value());
}

TString TMorvexDeviceParameter::DisplayTextOf(float Value) const
{
  return mpConverter->ValueToText(Value);
}

void TMorvexDeviceParameter::SetDisplayText(const TString& Text)
{
  float Parsed = 0.0f;
  if (mpConverter->TextToValue(Text, Parsed))
  {
    SetValue(Parsed);
  }
}

bool TMorvexDeviceParameter::ParseText(const TString& Text, float& Value) const
{
  return mpConverter->TextToValue(Text, Value);
}

namespace
{
  // Low + (High - Low) * u with the span in single precision, the product
  // in double and the result rounded to single precision before Low is
  // added: the values the random edits have always produced.
  float SDrawBetween(float Low, float High)
  {
    // For example, Low 0.2, High 0.6 and u 0.5 give 0.2 + 0.4 * 0.5 = 0.4.
    const double u = gNextRandomValue();
    const float Span = High - Low;
    return Low + (float)((double)Span * u);
  }
}

void TMorvexDeviceParameter::RandomizeValue(float Low, float High)
{
  SetValue(SDrawBetween(Low, High));
}

void TMorvexDeviceParameter::MutateValue(float Amount)
{
  const float Current = Value();
  // The range is cut before the draw instead of clamping the result, so values do not pile up at 0
  // or 1: a current 0.95 with Amount 0.1 draws between 0.85 and 1.
  RandomizeValue(std::max(Current - Amount, 0.0f), std::min(Current + Amount, 1.0f));
}

void TMorvexDeviceParameter::RandomizeDisplayValue(float Low, float High)
{
  float Display = SDrawBetween(Low, High);
  if (mpConverter->IsQuantized())
  {
    // Rounding happens in display units, before the conversion, so a draw of 2.3 is set as the
    // display value 2.
    Display = TMorvexValueConverter::SRound(Display);
  }
  SetDisplayValue(Display);
}

// =================================================================================================
// Master parameters

TMorvexMasterMixParameter::TMorvexMasterMixParameter(TMorvexDeviceDocument* pDocument,
  const TString& DisplayName, int KnobStyle, float DefaultValue)
  : TMorvexDeviceParameter(pDocument, DisplayName, KnobStyle, DefaultValue)
{
}

float TMorvexMasterMixParameter::ReadValue() const
{
  // The host index plays no part here, so the value is readable even while the index is -1.
  TMorvexProgram* pProgram = ActiveProgram();
  return pProgram ? pProgram->MasterMix().Value() : DefaultValue();
}

void TMorvexMasterMixParameter::WriteValue(float Value)
{
  if (TMorvexProgram* pProgram = ActiveProgram())
  {
    pProgram->MasterMix().SetValue(Value);
  }
}

TMorvexMasterPanningParameter::TMorvexMasterPanningParameter(TMorvexDeviceDocument* pDocument,
  const TString& DisplayName, int KnobStyle, float DefaultValue)
  : TMorvexDeviceParameter(pDocument, DisplayName, KnobStyle, DefaultValue)
{
}

float TMorvexMasterPanningParameter::ReadValue() const
{
  // Kept per program, so switching scenes within one program leaves the value unchanged.
  TMorvexProgram* pProgram = ActiveProgram();
  return pProgram ? pProgram->MasterPanning().Value() : DefaultValue();
}

void TMorvexMasterPanningParameter::WriteValue(float Value)
{
  if (TMorvexProgram* pProgram = ActiveProgram())
  {
    pProgram->MasterPanning().SetValue(Value);
  }
}

TMorvexMasterVolumeParameter::TMorvexMasterVolumeParameter(TMorvexDeviceDocument* pDocument,
  const TString& DisplayName, int KnobStyle, float DefaultValue)
  : TMorvexDeviceParameter(pDocument, DisplayName, KnobStyle, DefaultValue)
{
}

float TMorvexMasterVolumeParameter::ReadValue() const
{
  TMorvexProgram* pProgram = ActiveProgram();
  return pProgram ? pProgram->MasterVolume().Value() : DefaultValue();
}

void TMorvexMasterVolumeParameter::WriteValue(float Value)
{
  // Reached through SetValue, the value arrives already clamped and the write falls between the
  // two value-changed notifications.
  if (TMorvexProgram* pProgram = ActiveProgram())
  {
    pProgram->MasterVolume().SetValue(Value);
  }
}
