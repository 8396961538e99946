#include "Plugin/Engine/Source/MorvexScene.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexParameterDefaults.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

namespace
{
  // Host indexes the upgrade steps touch.
  enum
  {
    kModulatorFrequency = 17,
    kModulatorSpread = 23,
    kTapeStopSlowDown = 37,
    kTapeStopSpeedUp = 38,
    kReverserTime = 77,
    kStretcherJitter = 103,
    kGaterVolSteps = 160,
    kFirstShufflerParameter = 190,
    kLastShufflerParameter = 203
  };

  // The stored value in display units of the old mapping, back to a
  // normalised value of the new one.
  float SReexpress(float Value, const TMorvexValueConverter& OldMapping,
    const TMorvexValueConverter& NewMapping)
  {
    return NewMapping.DisplayToValue(OldMapping.ValueToDisplay(Value));
  }
}

// -------------------------------------------------------------------------------------------------

TMorvexScene::TParameterList::TParameterList()
  : mDefaultsStamp(0)
{
  Normalize();
}

void TMorvexScene::TParameterList::FromString(const TString& String)
{
  TSerializableList<float>::FromString(String);
  Normalize();
  mDefaultsStamp = 0;
}

void TMorvexScene::TParameterList::Normalize()
{
  while (Size() < kNumberOfParameters)
  {
    Append(0.0f);
  }
  while (Size() > kNumberOfParameters)
  {
    DeleteLast();
  }
}

// -------------------------------------------------------------------------------------------------

TMorvexScene::TVolumeStepList::TVolumeStepList()
  : mHoldsInitialSteps(false)
{
}

void TMorvexScene::TVolumeStepList::FromString(const TString& String)
{
  TSerializableList<float>::FromString(String);
  mHoldsInitialSteps = false;
}

// -------------------------------------------------------------------------------------------------

TMorvexScene::TMorvexScene()
  : mpSequencer(new TMorvexSequencer()),
    mSeed(kDefaultSeed)
{
  for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
  {
    mGaterVolumeSteps.Append(SDefaultGaterVolumeStep(i));
  }
  mGaterVolumeSteps.SetHoldsInitialSteps(true);

  PrepareMemberRegistration();
  AddMember(&mParameterValues, SMemberNameToKey("mParameterValues"), kSave);
  AddChild(mpSequencer, SMemberNameToKey("mpSequencer"), kSave);
  AddMember(&mSeed, SMemberNameToKey("mSeed"), kSave);
  AddMember(&mGaterVolumeSteps, SMemberNameToKey("mGaterVolumeSteps"), kSave);
  UpdateXmlElementName();
}

TMorvexScene::~TMorvexScene()
{
}

const TMorvexParameterDefaults* TMorvexScene::Defaults() const
{
  // The two roots that hold scenes first: the cross-cast costs as much as
  // resetting the scene, for each of a bank's 2048 scenes.
  const TDocumentNode* pRoot = Root();
  if (pRoot && typeid(*pRoot) == typeid(TMorvexBankImage))
  {
    return static_cast<const TMorvexBankImage*>(pRoot);
  }
  if (pRoot && typeid(*pRoot) == typeid(TMorvexDocument))
  {
    return static_cast<const TMorvexDocument*>(pRoot);
  }
  return dynamic_cast<const TMorvexParameterDefaults*>(pRoot);
}

void TMorvexScene::ResetToDefault(const TMorvexParameterDefaults* pDefaults, int HostIndex)
{
  mParameterValues[HostIndex] = pDefaults ? pDefaults->DefaultParameterValue(HostIndex) : 0.0f;
}

void TMorvexScene::Init(bool FromDefaults)
{
  const TMorvexParameterDefaults* pDefaults = FromDefaults ? Defaults() : nullptr;
  const unsigned Stamp = pDefaults ? pDefaults->DefaultsStamp() : 0;

  // A scene that holds these defaults already is left as it is.
  if (Stamp == 0 || mParameterValues.DefaultsStamp() != Stamp)
  {
    mParameterValues.Normalize();
    float DefaultValues[kNumberOfParameters] = {};
    if (pDefaults)
    {
      pDefaults->DefaultParameterValues(DefaultValues, kNumberOfParameters);
    }
    std::memcpy(&mParameterValues[0], DefaultValues, sizeof(DefaultValues));

    // Only defaults that a clamp to 0 to 1 keeps get the stamp: the loads
    // clamp what they read, and skip the scenes that hold the defaults.
    bool WithinRange = true;
    for (int i = 0; i < kNumberOfParameters && WithinRange; ++i)
    {
      WithinRange = (DefaultValues[i] >= 0.0f && DefaultValues[i] <= 1.0f);
    }
    mParameterValues.SetDefaultsStamp(WithinRange ? Stamp : 0);
  }

  mSeed.SetValue(kDefaultSeed);

  mpSequencer->Init();

  SetDefaultGaterVolumeSteps();
}

void TMorvexScene::SetDefaultGaterVolumeSteps()
{
  if (mGaterVolumeSteps.HoldsInitialSteps())
  {
    return;
  }
  if (mGaterVolumeSteps.Size() != kNumberOfGaterVolumeSteps)
  {
    mGaterVolumeSteps.Empty();
    for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
    {
      mGaterVolumeSteps.Append(SDefaultGaterVolumeStep(i));
    }
  }
  else
  {
    float* pSteps = &mGaterVolumeSteps[0];
    for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
    {
      pSteps[i] = SDefaultGaterVolumeStep(i);
    }
  }
  mGaterVolumeSteps.SetHoldsInitialSteps(true);
}

void TMorvexScene::CopyFrom(const TMorvexScene& Other)
{
  if (&Other == this)
  {
    return;
  }

  mpSequencer->CopyFrom(*Other.mpSequencer, false);

  // Whole arrays at once: a bank load copies every scene of the bank. Two
  // scenes that hold the same defaults are equal already.
  const unsigned OtherStamp = Other.mParameterValues.DefaultsStamp();
  if (OtherStamp == 0 || OtherStamp != mParameterValues.DefaultsStamp())
  {
    mParameterValues.Normalize();
    const int OtherValues = std::min(Other.mParameterValues.Size(), (int)kNumberOfParameters);
    float* pValues = &mParameterValues[0];
    if (OtherValues > 0)
    {
      std::memcpy(pValues, Other.mParameterValues.FirstRead(), OtherValues * sizeof(float));
    }
    for (int i = OtherValues; i < kNumberOfParameters; ++i)
    {
      pValues[i] = 0.0f;
    }
    mParameterValues.SetDefaultsStamp(OtherStamp);
  }

  mSeed.SetValue(Other.mSeed.Value());

  if (!Other.mGaterVolumeSteps.HoldsInitialSteps() || !mGaterVolumeSteps.HoldsInitialSteps())
  {
    SetDefaultGaterVolumeSteps();
    const int OtherSteps = std::min(Other.mGaterVolumeSteps.Size(),
      (int)kNumberOfGaterVolumeSteps);
    if (OtherSteps > 0)
    {
      std::memcpy(&mGaterVolumeSteps[0], Other.mGaterVolumeSteps.FirstRead(),
        OtherSteps * sizeof(float));
      mGaterVolumeSteps.SetHoldsInitialSteps(Other.mGaterVolumeSteps.HoldsInitialSteps());
    }
  }
}

bool TMorvexScene::HasContent() const
{
  return mpSequencer->HasContent();
}

void TMorvexScene::UpgradeToVersion(int Step)
{
  const TMorvexParameterDefaults* pDefaults = Defaults();
  mParameterValues.Normalize();
  mParameterValues.SetDefaultsStamp(0);

  switch (Step)
  {
    case 1:
      ResetToDefault(pDefaults, kModulatorSpread);
      ResetToDefault(pDefaults, kGaterVolSteps);
      for (int i = kFirstShufflerParameter; i <= kLastShufflerParameter; ++i)
      {
        ResetToDefault(pDefaults, i);
      }
      break;

    case 2:
      for (int i = kFirstShufflerParameter; i <= kLastShufflerParameter; ++i)
      {
        ResetToDefault(pDefaults, i);
      }
      break;

    case 3:
    {
      ResetToDefault(pDefaults, kStretcherJitter);

      // The Modulator's frequency became an audio-taper curve, and the Tape
      // Stop's and Reverser's times reach further down. Fresh, unquantised
      // converters: only the mappings matter here.
      const TMorvexValueConverter OldFrequency(1.0f, 5000.0f, TString(), TString(), "%f", "%f");
      const TMorvexFrequencyValueConverter NewFrequency(1.0f, 5000.0f, TString(), TString(),
        "%f", "%f");
      mParameterValues[kModulatorFrequency] =
        SReexpress(mParameterValues[kModulatorFrequency], OldFrequency, NewFrequency);

      const TMorvexPowerOfTwoValueConverter OldTapeStopTime(1.0f, 64.0f, TString(), TString(),
        "%f", "%f");
      const TMorvexPowerOfTwoValueConverter NewTapeStopTime(0.5f, 64.0f, TString(), TString(),
        "%f", "%f");
      mParameterValues[kTapeStopSlowDown] =
        SReexpress(mParameterValues[kTapeStopSlowDown], OldTapeStopTime, NewTapeStopTime);
      mParameterValues[kTapeStopSpeedUp] =
        SReexpress(mParameterValues[kTapeStopSpeedUp], OldTapeStopTime, NewTapeStopTime);

      const TMorvexPowerOfTwoValueConverter OldReverserTime(4.0f, 256.0f, TString(), TString(),
        "%f", "%f");
      const TMorvexPowerOfTwoValueConverter NewReverserTime(1.0f, 256.0f, TString(), TString(),
        "%f", "%f");
      mParameterValues[kReverserTime] =
        SReexpress(mParameterValues[kReverserTime], OldReverserTime, NewReverserTime);
      break;
    }

    default:
      break;
  }
}

void TMorvexScene::NormalizeLists()
{
  mParameterValues.Normalize();

  // The flags promise exactly 210 values and 16 steps: lists of another
  // size never carry them, so padding or cutting keeps them right.
  while (mGaterVolumeSteps.Size() < kNumberOfGaterVolumeSteps)
  {
    mGaterVolumeSteps.Append(SDefaultGaterVolumeStep(mGaterVolumeSteps.Size()));
  }
  while (mGaterVolumeSteps.Size() > kNumberOfGaterVolumeSteps)
  {
    mGaterVolumeSteps.DeleteLast();
  }
}

void TMorvexScene::OnBeginLoad()
{
  TDocumentNode::OnBeginLoad();

  // The program above has just reset this scene and seeded it by its scene
  // number; resetting it again must keep that seed, or every scene that a
  // file leaves out (all scenes without steps) would come back with 31337
  // instead of its initial seed.
  const int Seed = mSeed.Value();
  Init(true);
  mSeed.SetValue(Seed);
}

void TMorvexScene::OnEndLoad(bool Success)
{
  TDocumentNode::OnEndLoad(Success);
  NormalizeLists();
}

bool TMorvexScene::OmitWhenSaving() const
{
  return !HasContent();
}
