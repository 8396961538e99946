/*
 * Keeps a pattern of sixteen gains both in the device and in the scene it holds, next to four
 * parameters for the pattern's timing, length and fades. Edits go through SetVolumeStep, which
 * writes both places, while OnSceneChanged only reads the scene back into the device. After
 * construction, methods that rewrite the device's pattern put the whole loop between the bang's
 * two notifications, so observers see one change instead of sixteen.
 */
#include "Plugin/Engine/Source/MorvexGaterDevice.h"

#include "Plugin/Engine/Source/RandomState.h"

namespace
{
  float SDefaultVolumeStep(int Index)
  {
    return (Index % 2 == 0) ? 1.0f : 0.0f;
  }
}

TMorvexGaterDevice::TMorvexGaterDevice(const TString& Name, TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;

  mpSmoothing = new TMorvexDeviceParameter(pDocument, "Smoothing", Plain, 0.05f);
  EnterParameter(k + kSmoothingOffset, mpSmoothing, nullptr);

  // Kept as a member because UpdateTimeMode switches its quantising later. It starts quantised to
  // match the default mode below, which is not the free one.
  mpTimeConverter =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  mpTimeConverter->SetQuantized(true);
  mpTime = new TMorvexDeviceParameter(pDocument, "Step Time", Plain,
    mpTimeConverter->DisplayToValue(32.0f));
  EnterParameter(k + kStepTimeOffset, mpTime, mpTimeConverter);

  const TPtr<TMorvexValueConverter> pModeConverter(
    new TMorvexEnumValueConverter(STimeModeNames()));
  mpTimeMode = new TMorvexTimeModeParameter(pDocument, "Mode", Plain,
    pModeConverter->DisplayToValue((float)kTimeModeEven));
  EnterParameter(k + kTimeModeOffset, mpTimeMode, pModeConverter);

  const TPtr<TMorvexValueConverter> pNumStepsConverter(
    new TMorvexValueConverter(2.0f, 16.0f, TString(), TString(), "%.01f", "%f"));
  pNumStepsConverter->SetQuantized(true);
  mpNumVolumeSteps = new TMorvexDeviceParameter(pDocument, "Vol Steps", Plain,
    pNumStepsConverter->DisplayToValue(8.0f));
  EnterParameter(k + kNumVolumeStepsOffset, mpNumVolumeSteps, pNumStepsConverter);

  // Writes the array directly, so construction neither touches a scene nor notifies.
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    mVolumeSteps[i] = SDefaultVolumeStep(i);
  }

  // Covers the rest of the device's host block. A new offset placed before kFirstUnusedOffset
  // shortens this range without a change here.
  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpSmoothing, "mpSmoothing");
  AddParameter(mpTime, "mpTime");
  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpNumVolumeSteps, "mpNumVolumeSteps");

  UpdateXmlElementName();
}

void TMorvexGaterDevice::SetVolumeStep(int Index, float Value)
{
  // Stored as given, so callers do the limiting, as MutateParameters does. Without a held scene
  // only the array changes.
  mVolumeSteps[Index] = Value;
  if (TMorvexScene* pScene = HeldScene())
  {
    pScene->SetGaterVolumeStep(Index, Value);
  }
}

void TMorvexGaterDevice::UpdateTimeMode()
{
  mpTimeConverter->SetQuantized((int)mpTimeMode->DisplayValue() != kTimeModeFree);
}

void TMorvexGaterDevice::OnInit()
{
  mVolumeStepsBang.NotifyWillChange();
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    SetVolumeStep(i, SDefaultVolumeStep(i));
  }
  mVolumeStepsBang.NotifyChanged();

  mpNumVolumeSteps->SetDisplayValue(8.0f);
}

void TMorvexGaterDevice::RandomizeParameters()
{
  mpTimeMode->RandomizeValue(0.0f, 1.0f);
  mpTime->RandomizeDisplayValue(8.0f, 128.0f);
  mpSmoothing->RandomizeValue(0.0f, 0.333f);

  // Loud even steps, quiet odd ones.
  mVolumeStepsBang.NotifyWillChange();
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    const double u = gNextRandomValue();
    // A draw of 0.5 gives 0.8 on an even step and 0.2 on an odd one. Even steps start at 0.6 and
    // odd ones end at 0.4, so the on-off pulse survives each draw.
    SetVolumeStep(i, (float)((i % 2 == 1) ? 0.4 * u : 0.6 + 0.4 * u));
  }
  mVolumeStepsBang.NotifyChanged();

  mpNumVolumeSteps->RandomizeDisplayValue(2.0f, 8.0f);
}

void TMorvexGaterDevice::MutateParameters()
{
  TMorvexDevice::MutateParameters();

  mVolumeStepsBang.NotifyWillChange();
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    const double u = gNextRandomValue();
    // Moves the step by up to 0.1 either way: 0.95 with a draw of 0.9 becomes 1.03 and is cut to
    // 1.
    float Step = (float)(u * 0.2) - 0.1f + mVolumeSteps[i];
    if (Step < 0.0f)
    {
      Step = 0.0f;
    }
    else if (Step > 1.0f)
    {
      Step = 1.0f;
    }
    SetVolumeStep(i, Step);
  }
  mVolumeStepsBang.NotifyChanged();
}

void TMorvexGaterDevice::OnLoadedFromScene(TMorvexScene* pScene)
{
  mVolumeStepsBang.NotifyWillChange();
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    // The source may be a clipboard instead of the held scene; SetVolumeStep also carries the
    // gains into the held one, which makes a paste last.
    SetVolumeStep(i, pScene->GaterVolumeStep(i));
  }
  mVolumeStepsBang.NotifyChanged();
}

void TMorvexGaterDevice::OnStoredToScene(TMorvexScene* pScene)
{
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    pScene->SetGaterVolumeStep(i, mVolumeSteps[i]);
  }
}

void TMorvexGaterDevice::OnSceneChanged()
{
  UpdateTimeMode();

  TMorvexScene* pScene = HeldScene();
  if (!pScene)
  {
    return;
  }

  mVolumeStepsBang.NotifyWillChange();
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    // The scene is the source here, so the array is written directly and nothing goes back.
    mVolumeSteps[i] = pScene->GaterVolumeStep(i);
  }
  mVolumeStepsBang.NotifyChanged();
}
