#include "Plugin/Engine/Source/MorvexScene.h"

#include "Plugin/Engine/Source/MorvexParameterDefaults.h"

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
}

// -------------------------------------------------------------------------------------------------

TMorvexScene::TParameterList::TParameterList()
{
  Normalize();
}

void TMorvexScene::TParameterList::FromString(const TString& String)
{
  TSerializableList<float>::FromString(String);
  Normalize();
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

TMorvexScene::TMorvexScene()
  : mpSequencer(new TMorvexSequencer()),
    mSeed(kDefaultSeed)
{
  for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
  {
    mGaterVolumeSteps.Append(SDefaultGaterVolumeStep(i));
  }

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
  return dynamic_cast<const TMorvexParameterDefaults*>(Root());
}

void TMorvexScene::ResetToDefault(const TMorvexParameterDefaults* pDefaults, int HostIndex)
{
  mParameterValues[HostIndex] = pDefaults ? pDefaults->DefaultParameterValue(HostIndex) : 0.0f;
}

void TMorvexScene::Init(bool FromDefaults)
{
  const TMorvexParameterDefaults* pDefaults = FromDefaults ? Defaults() : nullptr;

  mParameterValues.Normalize();
  for (int i = 0; i < kNumberOfParameters; ++i)
  {
    ResetToDefault(pDefaults, i);
  }

  mSeed.SetValue(kDefaultSeed);

  mpSequencer->Init();

  mGaterVolumeSteps.Empty();
  for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
  {
    mGaterVolumeSteps.Append(SDefaultGaterVolumeStep(i));
  }
}

void TMorvexScene::CopyFrom(const TMorvexScene& Other)
{
  if (&Other == this)
  {
    return;
  }

  mpSequencer->CopyFrom(*Other.mpSequencer, false);

  mParameterValues.Normalize();
  for (int i = 0; i < kNumberOfParameters; ++i)
  {
    mParameterValues[i] = (i < Other.mParameterValues.Size()) ? Other.mParameterValues[i] : 0.0f;
  }

  mSeed.SetValue(Other.mSeed.Value());

  mGaterVolumeSteps.Empty();
  for (int i = 0; i < kNumberOfGaterVolumeSteps; ++i)
  {
    mGaterVolumeSteps.Append((i < Other.mGaterVolumeSteps.Size())
      ? Other.mGaterVolumeSteps[i] : SDefaultGaterVolumeStep(i));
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
      ResetToDefault(pDefaults, kStretcherJitter);
      // The re-expression of the Modulator's frequency, the Tape Stop's
      // slow-down and speed-up and the Reverser's time from their old to
      // their new value mappings needs the value converters and joins them.
      break;

    default:
      break;
  }
}

void TMorvexScene::NormalizeLists()
{
  mParameterValues.Normalize();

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
