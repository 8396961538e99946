#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <atomic>

class TMorvexParameterDefaults;

// What one MIDI note selects inside a program: the normalised values of all
// 210 host parameters, the step sequencer, the Randomizer's seed and the
// Gater's 16 volume steps. The device parameters keep no value of their own:
// they read and write the active scene's list at their host index.
class TMorvexScene : public TDocumentNode
{
public:
  enum
  {
    kNumberOfParameters = 210,
    kNumberOfGaterVolumeSteps = 16,
    kDefaultSeed = 31337
  };

  // Always exactly 210 values, also after reading a text of another length.
  class TParameterList : public TSerializableList<float>
  {
  public:
    TParameterList();

    void FromString(const TString& String) override;

    // Pads with 0.0 or cuts to 210 values.
    void Normalize();

    // The stamp of the default table (TMorvexParameterDefaults::DefaultsStamp)
    // whose values the list holds, all of them within 0 to 1; 0 when it may
    // hold others. Every write through the scene clears it.
    unsigned DefaultsStamp() const { return mDefaultsStamp; }
    void SetDefaultsStamp(unsigned Stamp) { mDefaultsStamp = Stamp; }

  private:
    unsigned mDefaultsStamp;
  };

  // The Gater's volume steps; knows when it holds the initial 1, 0, 1, 0 ...
  class TVolumeStepList : public TSerializableList<float>
  {
  public:
    TVolumeStepList();

    void FromString(const TString& String) override;

    // True only while it holds the 16 initial steps; every write through the
    // scene clears it.
    bool HoldsInitialSteps() const { return mHoldsInitialSteps; }
    void SetHoldsInitialSteps(bool Holds) { mHoldsInitialSteps = Holds; }

  private:
    bool mHoldsInitialSteps;
  };

  TMorvexScene();
  ~TMorvexScene() override;

  // Plain reads and writes; the device parameters notify.
  float ParameterValue(int HostIndex) const { return mParameterValues[HostIndex]; }
  void SetParameterValue(int HostIndex, float Value)
  {
    mParameterValues[HostIndex] = Value;
    mParameterValues.SetDefaultsStamp(0);
  }

  // All 210 values as one array to write, for passes over whole banks.
  float* ParameterValueArray()
  {
    mParameterValues.SetDefaultsStamp(0);
    return &mParameterValues[0];
  }

  // The Gater's step editor writes these on the GUI thread while the audio
  // thread reads them: relaxed atomic floats, without a lock.
  float GaterVolumeStep(int Index) const
  {
    return std::atomic_ref<float>(const_cast<float&>(mGaterVolumeSteps[Index])).load(
      std::memory_order_relaxed);
  }
  void SetGaterVolumeStep(int Index, float Value)
  {
    std::atomic_ref<float>(mGaterVolumeSteps[Index]).store(Value, std::memory_order_relaxed);
    mGaterVolumeSteps.SetHoldsInitialSteps(false);
  }

  // The values a reset with defaults gave and nothing wrote since (both are
  // within 0 to 1): most of a bank's 2048 scenes, which loads, clamps and
  // copies need not rewrite.
  bool HoldsDefaultParameterValues() const { return mParameterValues.DefaultsStamp() != 0; }
  bool HoldsInitialGaterVolumeSteps() const { return mGaterVolumeSteps.HoldsInitialSteps(); }

  TObservableBaseType<int>& Seed() { return mSeed; }
  const TObservableBaseType<int>& Seed() const { return mSeed; }

  TMorvexSequencer* Sequencer() const { return mpSequencer; }

  // With defaults every value becomes the default of its host parameter,
  // else 0; the seed becomes 31337, the sequencer its initial pattern, the
  // volume steps 1, 0, 1, 0 ...
  void Init(bool FromDefaults);
  // Everything, the sequencer replaced (not merged). Parameter values and
  // volume steps change silently: callers notify the document's bangs.
  void CopyFrom(const TMorvexScene& Other);
  // Only the sequencer counts.
  bool HasContent() const;
  // Brings the values of an older file up to the version after Step.
  void UpgradeToVersion(int Step);
  // 210 parameter values (padded with 0.0) and 16 volume steps (padded with
  // the alternating pattern).
  void NormalizeLists();

  void OnBeginLoad() override;
  void OnEndLoad(bool Success) override;
  bool OmitWhenSaving() const override;

private:
  // The document above the scene, when there is one.
  const TMorvexParameterDefaults* Defaults() const;
  // The entry's default, or 0 without a document.
  void ResetToDefault(const TMorvexParameterDefaults* pDefaults, int HostIndex);

  static float SDefaultGaterVolumeStep(int Index) { return (Index % 2 == 0) ? 1.0f : 0.0f; }
  // 1, 0, 1, 0 ... in all 16 steps.
  void SetDefaultGaterVolumeSteps();

  TParameterList mParameterValues;
  TPtr<TMorvexSequencer> mpSequencer;
  TVolumeStepList mGaterVolumeSteps;
  TObservableBaseType<int> mSeed;
};
