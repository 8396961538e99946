/*
 * Builds one page for each device: a rack of controls, a stretching spacer and the common device
 * controls. The effect racks come from tables of control specs, whose string keys are looked up
 * among the device's children. The tab strip and the document's selected device update each other,
 * and a comparison ends the round trip. When the active program reports a new device order, the
 * tabs are taken out and put back in that order, while mPages keeps the pages by device index.
 * Knobs whose text depends on another parameter are rewritten when that parameter changes.
 */
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexCommonDeviceControls.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexEditorControls.h"
#include "Plugin/Editor/Source/MorvexGaterSequencerView.h"
#include "Plugin/Editor/Source/MorvexDeviceTimeModeSwitch.h"
#include "Plugin/Editor/Source/SwitchButtonField.h"
#include "Plugin/Editor/Source/MorvexTabbedView.h"
#include "Plugin/Editor/Source/ValueBox.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

#include <vector>

namespace
{
  enum
  {
    kKnobWidth = 70,
    kKnobHeight = 100
  };

  // NewRack switches on this to pick the control class; a kind added here needs a case there, or
  // pControl reaches AddSubview as null.
  enum TControlKind
  {
    kKnob,
    kTimeModeSwitch,
    kSwitchField,
    kGaterColumn
  };

  // One control of a device's rack. A knob with a controlling parameter
  // shows a text that depends on that parameter; a switch field has one
  // button per caption.
  struct TControlSpec
  {
    TControlKind mKind;
    // Null for the gater column, which gets the whole device instead of one parameter.
    const char* mpMemberKey;
    const char* mpToolTip;
    const char* mpControllingKey;
    // Read for switch fields alone; knobs and the time mode switch use kKnobHeight whatever stands
    // here.
    int mHeight;
    // Null after the last caption.
    const char* mpCaptions[4];
  };

  TControlSpec SKnob(const char* pKey, const char* pToolTip)
  {
    return { kKnob, pKey, pToolTip, nullptr, kKnobHeight, { } };
  }

  // The time mode is the controlling parameter, so OnControllingParameterChanged rewrites the
  // knob's text after a mode switch.
  TControlSpec STimeKnob(const char* pKey, const char* pToolTip)
  {
    return { kKnob, pKey, pToolTip, "mpTimeMode", kKnobHeight, { } };
  }

  TControlSpec STimeModeSwitch()
  {
    return { kTimeModeSwitch, "mpTimeMode", "Timing mode.", nullptr, kKnobHeight, { } };
  }

  // Captions left out stay null and so end the list: two captions give two buttons.
  TControlSpec SSwitchField(const char* pKey, const char* pToolTip, int Height,
    const char* pFirst, const char* pSecond, const char* pThird = nullptr,
    const char* pFourth = nullptr)
  {
    return { kSwitchField, pKey, pToolTip, nullptr, Height, { pFirst, pSecond, pThird, pFourth } };
  }

  // The racks of the ten effects, by device index 1 to 10.
  std::vector<TControlSpec> SEffectControls(int DeviceIndex)
  {
    switch (DeviceIndex)
    {
    case 1: // Modulator
      return {
        SKnob("mpFrequency", "Modulation frequency."),
        SKnob("mpAmount", "Modulation depth."),
        SKnob("mpOscVolume", "Oscillator signal level."),
        SKnob("mpSpread", "Stereo spread."),
        SKnob("mpFMAmount", "Amount of frequency modulation."),
        SKnob("mpFMAttack", "Envelope follower attack time."),
        SKnob("mpFMRelease", "Envelope follower release time."),
      };
    case 2: // Tape Stop
      return {
        STimeModeSwitch(),
        STimeKnob("mpSlowDown", "How quickly the sound will slow to a halt."),
        STimeKnob("mpSpeedUp", "How quickly the sound will speed up again."),
        SSwitchField("mpPlayMode", "Play mode.", kKnobHeight,
          "Stop / Start", "Stop", "Start / Stop", "Start"),
      };
    case 3: // Retrigger
      return {
        STimeModeSwitch(),
        STimeKnob("mpTimeA", "Initial retrigger speed."),
        STimeKnob("mpTimeB", "Final retrigger speed."),
        STimeKnob("mpABTime",
          "The time it takes to transition from the initial speed to the final speed."),
        SKnob("mpDecay", "How quickly the sound fades to silence."),
      };
    case 4: // Reverser
      return {
        STimeModeSwitch(),
        STimeKnob("mpTime", "Maximum duration of the reverser loop."),
        SKnob("mpPointA", "Left loop boundary."),
        SKnob("mpPointB", "Right loop boundary."),
      };
    case 5: // Stretcher
      return {
        SKnob("mpSpeed", "Playback speed."),
        SKnob("mpGrainSize", "Grain size."),
        SKnob("mpJitter", "Randomly vary the grain size."),
        SKnob("mpSmoothing", "Amount of cross-fading between grains."),
        SKnob("mpFMAmount", "How much the grain size is modulated by the envelope follower."),
        SKnob("mpFMAttack", "Envelope follower attack time."),
        SKnob("mpFMRelease", "Envelope follower release time."),
      };
    case 6: // Lofi
      // The bit depth spec is written out because its controlling key is mpType, which neither
      // knob helper sets. The switch field is 50 high, half the height of a knob.
      return {
        SSwitchField("mpType", "Type of bit depth reduction.\n"
          "Warning: Unsigned mode can produce very loud output at low bit depths.", 50,
          "Signed", "Unsigned"),
        { kKnob, "mpBitDepth", "Bit depth.", "mpType", kKnobHeight, { } },
        SKnob("mpFrequency", "Frequency."),
        SKnob("mpFMAmount", "Amount of frequency modulation."),
        SKnob("mpFMAttack", "Envelope follower attack time."),
        SKnob("mpFMRelease", "Envelope follower release time."),
      };
    case 7: // Distortion
      return {
        SSwitchField("mpType", "Distortion Type.", kKnobHeight,
          "Razor", "Shape", "Fold", "Shift"),
        SKnob("mpDrive", "Drive."),
        SKnob("mpTone", "Tone."),
        SKnob("mpWetOut", "Amount of wet signal to output."),
        SKnob("mpDryOut", "Amount of dry signal to output."),
      };
    case 8: // Gater
      // The last spec has no key: NewRack passes the device itself to NewGaterColumn, which adds
      // the step count box and the step editor.
      return {
        STimeModeSwitch(),
        STimeKnob("mpTime", "Duration of each gate step."),
        SKnob("mpSmoothing", "Amount of smoothing between steps."),
        { kGaterColumn, nullptr, nullptr, nullptr, 0, { } },
      };
    case 9: // Delay
      return {
        STimeModeSwitch(),
        STimeKnob("mpTime", "Delay time."),
        SKnob("mpSlew", "How quickly the delay responds to time changes."),
        SKnob("mpSpread", "Stereo spread/separation."),
        SKnob("mpSend", "Amount of dry signal sent into the delay line."),
        SKnob("mpFeedback", "Feedback."),
        SKnob("mpReturn", "Amount of wet signal returned from the delay line."),
      };
    case 10: // Shuffler
      return {
        STimeModeSwitch(),
        STimeKnob("mpMinTime", "Minimum slice length."),
        STimeKnob("mpMaxTime", "Maximum slice length."),
        SKnob("mpRange", "How far back in the audio buffer to pick slices from."),
        SKnob("mpShuffleChance", "Chance to pick a random slice."),
        SKnob("mpRepeatChance", "Chance to repeat the previous slice."),
        SKnob("mpReverseChance", "Chance to play a slice backwards."),
      };
    default:
      // The master device does not get here, since NewRack fills its rack without the table; an
      // index outside the table gives an empty rack.
      return {};
    }
  }

  // The device's parameter under its member key ("mpTime").
  TMorvexDeviceParameter* SParameter(TMorvexDevice* pDevice, const char* pMemberKey)
  {
    // The member name is converted to the form in which children are named. A match must pass two
    // tests: the child is the same object as an entry of Parameters(), and its name is the key.
    // The result then has the parameter type without a cast. Callers pass it straight on, so each
    // key in the tables has to name a child that is also a parameter.
    const TString Key = TDocumentNode::SMemberNameToKey(TString(pMemberKey));
    for (const TPtr<TMorvexDeviceParameter>& pParameter : pDevice->Parameters())
    {
      for (const auto& Child : pDevice->Children())
      {
        if (Child.mpObject == pParameter.Object() && Child.mName == Key)
        {
          return pParameter;
        }
      }
    }
    return nullptr;
  }

  // Freezes the size the view has now, so call it after the view's children are added and its size
  // is set.
  void SSetFixedPolicy(TView* pView)
  {
    pView->SetSizePolicy(TPtr<TLengthPolicy>(new TFixedLength(pView->Width())),
      TPtr<TLengthPolicy>(new TFixedLength(pView->Height())));
  }

  void SSetUnboundedPolicy(TView* pView)
  {
    pView->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(0, -1)),
      TPtr<TLengthPolicy>(new TDynamicLength(0, -1)));
  }

  // The width is measured from a second, longer text: "VolumeX" leaves room for one more letter
  // behind "Volume".
  TTextView* SNewFixedLabel(const char* pText, const char* pMeasuredText)
  {
    TTextView* pLabel = gNewEditorLabel(TString(pText));
    pLabel->SetSizePolicy(
      TPtr<TLengthPolicy>(new TFixedLength(gTextWidth(TString(pMeasuredText), 0))),
      TPtr<TLengthPolicy>(new TFixedLength(15)));
    return pLabel;
  }
}

// =================================================================================================

TMorvexEffectControlsView::TMorvexEffectControlsView(TMorvexDocument* pDocument)
  : mpDocument(pDocument),
    mSelectedPosition(0)
{
  mpTabStrip = new TMorvexTabbedView();
  // Pages are appended in device order, so mPages[i] belongs to device i. Page() and
  // OnDeviceOrderChanged index by that, whatever the order of the tabs.
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    TMorvexDevice* pDevice = mpDocument->Device(i);
    TView* pPage = NewPage(pDevice);
    mpTabStrip->AddPage(pPage, pDevice->Name());
    mPages.Append(TPtr<TView>(pPage));
  }
  AddSubview(mpTabStrip);

  mpDocument->SelectedDevice().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexEffectControlsView::OnSelectedPositionChanged),
    TObservable::kDeliverInObserverThread);
  mpDocument->ActiveProgramIndex().AddObserver(TObservable::TObserverCallback(this,
    &TMorvexEffectControlsView::OnActiveProgramChanged), TObservable::kDeliverInObserverThread);
  // Knobs can share a controlling parameter: Retrigger's three time knobs all name mpTimeMode. The
  // handler goes through all knobs for each sender, so one registration serves the three, and the
  // remove before each add keeps it at one.
  for (const TDependentKnob& Knob : mDependentKnobs)
  {
    // One registration per controlling parameter.
    Knob.mpControllingParameter->ValueChangedBang().RemoveObserver(TObservable::TObserverCallback(
      this, &TMorvexEffectControlsView::OnControllingParameterChanged));
    Knob.mpControllingParameter->ValueChangedBang().AddObserver(TObservable::TObserverCallback(
      this, &TMorvexEffectControlsView::OnControllingParameterChanged),
      TObservable::kDeliverInObserverThread);
  }
  // Set after the pages are in, so adding them cannot call OnTabSelected and write a position to
  // the document.
  mpTabStrip->SetSelectionChangedFunction(TFunctionPtr<void>(this,
    &TMorvexEffectControlsView::OnTabSelected));
  mpTabStrip->SelectPageAt(0);
}

TMorvexEffectControlsView::~TMorvexEffectControlsView()
{
  // Cleared before anything is released: OnTabSelected uses mpTabStrip and mpDocument, and the
  // strip, being a subview too, may still exist once these are null.
  mpTabStrip->SetSelectionChangedFunction(TFunctionPtr<void>());
  mDependentKnobs.DeleteRange(0, mDependentKnobs.Size());
  mValueLinks.DeleteRange(0, mValueLinks.Size());
  mpGaterStepEditor = nullptr;
  mPages.DeleteRange(0, mPages.Size());
  mpTabStrip = nullptr;
  mpProgram = nullptr;
  mpDocument = nullptr;
}

void TMorvexEffectControlsView::Resized()
{
  mpTabStrip->SetPosition(0, 0);
  mpTabStrip->SetSize(Size());
}

// -------------------------------------------------------------------------------------------------

TView* TMorvexEffectControlsView::NewPage(TMorvexDevice* pDevice)
{
  TDynamicRowLayoutView* pPage = new TDynamicRowLayoutView();
  pPage->SetSpacing(0);
  pPage->SetMargins(0);
  pPage->SetHorizontalAlignment(5);

  TView* pRack = NewRack(pDevice);
  SSetFixedPolicy(pRack);
  pPage->AddSubview(pRack);

  // The spacer is the one part of the row without a fixed size, so it takes the spare width and
  // keeps the common controls at the far end.
  TView* pSpacer = pPage->AddSpacer(TPointT<int>(1, 1));
  SSetUnboundedPolicy(pSpacer);

  TView* pCommon = new TMorvexCommonDeviceControls(pDevice);
  SSetFixedPolicy(pCommon);
  pPage->AddSubview(pCommon);
  return pPage;
}

TView* TMorvexEffectControlsView::NewRack(TMorvexDevice* pDevice)
{
  TRowRack* pRack = new TRowRack(0, 0);
  pRack->SetMargins(0);
  pRack->SetSpacing(10, 10);

  // The master rack takes one parameter from every device, its own included, instead of several
  // from one device. It returns early, so the spec table is not consulted.
  if (pDevice->Index() == TMorvexDevice::kMasterDeviceIndex)
  {
    for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
    {
      TMorvexDevice* pWeighted = mpDocument->Device(i);
      TMorvexDeviceParameterViewRotary* pKnob = new TMorvexDeviceParameterViewRotary(
        pWeighted->RandomWeightParameter(), pWeighted->Name() + TString(" weight."),
        kKnobWidth, kKnobHeight);
      pKnob->SetLabelText(pWeighted->Name());
      pRack->AddSubview(pKnob);
    }
    return pRack;
  }

  for (const TControlSpec& Spec : SEffectControls(pDevice->Index()))
  {
    TMorvexDeviceParameter* pParameter = Spec.mpMemberKey ?
      SParameter(pDevice, Spec.mpMemberKey) : nullptr;
    TView* pControl = nullptr;
    switch (Spec.mKind)
    {
    case kKnob:
    {
      TMorvexDeviceParameterViewRotary* pKnob = new TMorvexDeviceParameterViewRotary(pParameter,
        TString(Spec.mpToolTip), kKnobWidth, kKnobHeight);
      // The knob is remembered with its controlling parameter; the constructor registers the
      // observers later, once all pages are built.
      if (Spec.mpControllingKey)
      {
        mDependentKnobs.Append({ SParameter(pDevice, Spec.mpControllingKey),
          TPtr<TMorvexDeviceParameterViewRotary>(pKnob) });
      }
      pControl = pKnob;
      break;
    }
    case kTimeModeSwitch:
      pControl = new TMorvexDeviceTimeModeSwitch(pParameter, kKnobWidth, kKnobHeight);
      pControl->SetToolTipText(TString(Spec.mpToolTip));
      break;
    case kSwitchField:
    {
      // The field reads and writes through the link's getter and setter, so mValueLinks keeps the
      // link along with the view.
      TMorvexDisplayValueLink* pLink = new TMorvexDisplayValueLink(pParameter);
      mValueLinks.Append(TPtr<TMorvexDisplayValueLink>(pLink));
      int Count = 0;
      // The limit of 4 is tested first: with four captions, as in Tape Stop's play mode, there is
      // no null to stop at. Lofi's type has two and stops at index 2.
      while (Count < 4 && Spec.mpCaptions[Count])
      {
        ++Count;
      }
      TSwitchButtonField<int>* pField = new TSwitchButtonField<int>(
        pLink->NewLinkedValue(this), Count, 1);
      for (int i = 0; i < Count; ++i)
      {
        pField->SetButtonText(i, TString(Spec.mpCaptions[i]));
      }
      pField->SetSize(kKnobWidth, Spec.mHeight);
      pField->SetToolTipText(TString(Spec.mpToolTip));
      pControl = pField;
      break;
    }
    case kGaterColumn:
      pControl = NewGaterColumn(pDevice);
      break;
    }
    pRack->AddSubview(pControl);
  }
  return pRack;
}

TView* TMorvexEffectControlsView::NewGaterColumn(TMorvexDevice* pGater)
{
  TColumnRack* pColumn = new TColumnRack(0, 0);
  pColumn->SetMargins(0);
  pColumn->SetSpacing(0, 5);

  TDynamicRowLayoutView* pStepsRow = new TDynamicRowLayoutView();
  pStepsRow->SetSpacing(0);
  pStepsRow->SetMargins(0);
  pStepsRow->SetHorizontalAlignment(5);
  pStepsRow->SetSize(180, 16);
  pStepsRow->AddSubview(SNewFixedLabel("Volume", "VolumeX"));
  SSetUnboundedPolicy(pStepsRow->AddSpacer(TPointT<int>(1, 1)));
  pStepsRow->AddSubview(SNewFixedLabel("Steps", "StepsX"));

  TMorvexDisplayValueLink* pLink = new TMorvexDisplayValueLink(
    SParameter(pGater, "mpNumVolumeSteps"));
  mValueLinks.Append(TPtr<TMorvexDisplayValueLink>(pLink));
  TValueBox<int>* pBox = new TValueBox<int>(pLink->NewLinkedValue(this), 2, 16, true);
  pBox->SetToolTipText(TString("Set the envelope length."));
  pBox->SetSize(46, 16);
  pBox->SetSizePolicy(TPtr<TLengthPolicy>(new TFixedLength(46)),
    TPtr<TLengthPolicy>(new TFixedLength(16)));
  pStepsRow->AddSubview(pBox);
  pColumn->AddSubview(pStepsRow);

  // The cast holds because kGaterColumn stands in the specs of device index 8 alone, the Gater.
  mpGaterStepEditor = new TMorvexGaterSequencerView(mpDocument,
    static_cast<TMorvexGaterDevice*>(pGater));
  mpGaterStepEditor->SetSize(180, 75);
  pColumn->AddSubview(mpGaterStepEditor);
  return pColumn;
}

// -------------------------------------------------------------------------------------------------

void TMorvexEffectControlsView::OnSelectedPositionChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  mSelectedPosition = mpDocument->SelectedDevice().Value();
  // This test ends the round trip. A click on tab 3 makes OnTabSelected write 3 to the document,
  // which notifies this method; the strip is at 3 already, so nothing is selected again.
  if (mpTabStrip->SelectedIndex() != mSelectedPosition)
  {
    mpTabStrip->SelectPageAt(mSelectedPosition);
  }
}

void TMorvexEffectControlsView::OnTabSelected()
{
  const int Index = mpTabStrip->SelectedIndex();
  // A negative index means that no tab is selected; the document then keeps its last position.
  if (Index >= 0)
  {
    mpDocument->SelectedDevice().SetValue(Index);
  }
}

void TMorvexEffectControlsView::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  TMorvexProgram* pProgram = mpDocument->Program(mpDocument->ActiveProgramIndex().Value());
  if (pProgram == mpProgram.Object())
  {
    return;
  }
  // The order observer moves from the old program to the new one, so a program that is no longer
  // active cannot rearrange the tabs. The callback is built the same way on each call, so the
  // removal matches what an earlier call added.
  const TObservable::TObserverCallback OrderObserver(this,
    &TMorvexEffectControlsView::OnDeviceOrderChanged);
  if (mpProgram)
  {
    mpProgram->DeviceOrderChangedBang().RemoveObserver(OrderObserver);
  }
  mpProgram = pProgram;
  mpProgram->DeviceOrderChangedBang().AddObserver(OrderObserver,
    TObservable::kDeliverInObserverThread);
}

void TMorvexEffectControlsView::OnDeviceOrderChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message) || !mpProgram)
  {
    return;
  }
  // Tab 0 stays where it is; the order applies to positions from 1 on. The others are all removed
  // before any is added back, and mPages holds the pages in between.
  for (int i = 1; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    mpTabStrip->RemovePage(mPages[i]);
  }
  for (int Position = 1; Position < TMorvexDocument::kNumberOfDevices; ++Position)
  {
    // Translates position to device: if position 1 holds device 8, the first tab after the fixed
    // one shows mPages[8] with the Gater's name.
    const int DeviceIndex = mpProgram->DeviceAtPosition(Position);
    mpTabStrip->AddPage(mPages[DeviceIndex], mpDocument->Device(DeviceIndex)->Name());
  }
  // The position is kept, not the device, so another effect's page can show after a reorder.
  mpTabStrip->SelectPageAt(mSelectedPosition);
  Invalidate();
}

void TMorvexEffectControlsView::OnControllingParameterChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  for (const TDependentKnob& Knob : mDependentKnobs)
  {
    // The sender is recognised by the address of its bang. The loop goes on after a match because
    // one time mode can control several knobs.
    if (&Knob.mpControllingParameter->ValueChangedBang() == pSender)
    {
      Knob.mpKnob->RewriteValueText();
    }
  }
}
