/*
 * Builds the block of controls that goes with a device page: panels with filter and mixer knobs
 * and a column of action buttons. The constructor asks three builder methods for their columns,
 * adds them to one row and takes that row's size as its own. The knobs and the filter chooser
 * write to the device's parameters, while each button calls a small method that passes the action
 * on to the device. Copy and Paste meet in the clipboard of the device's document.
 */
#include "Plugin/Editor/Source/MorvexCommonDeviceControls.h"

#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexEditorControls.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDocument.h"

namespace
{
  enum
  {
    kKnobWidth = 50,
    kKnobHeight = 60
  };

  TRowRack* SNewRow()
  {
    TRowRack* pRow = new TRowRack(0, 0);
    pRow->SetSpacing(0, 0);
    pRow->SetMargins(0);
    return pRow;
  }

  TColumnRack* SNewPanelColumn()
  {
    TColumnRack* pColumn = new TColumnRack(0, 0);
    pColumn->SetSpacing(5, 12);
    pColumn->SetMargins(5);
    pColumn->SetBackgroundType(TBackgroundView::kInnerBody);
    return pColumn;
  }

  TView* SNewKnob(TMorvexDeviceParameter* pParameter, const char* pToolTip)
  {
    return new TMorvexDeviceParameterViewCompactRotary(pParameter, TString(pToolTip),
      kKnobWidth, kKnobHeight);
  }
}

TMorvexCommonDeviceControls::TMorvexCommonDeviceControls(TMorvexDevice* pDevice)
  : mpDevice(pDevice)
{
  TRowRack* pBlock = new TRowRack(0, 0);
  pBlock->SetSpacing(10, 10);
  pBlock->SetMargins(0);
  if (mpDevice->Index() != TMorvexDevice::kMasterDeviceIndex)
  {
    pBlock->AddSubview(NewFilterColumn());
    pBlock->AddSubview(NewMixerColumn());
  }
  pBlock->AddSubview(NewButtonColumn());
  AddSubview(pBlock);
  // Taken after the columns are in; an earlier read would miss what they add to the row.
  SetSize(pBlock->Size());
}

TMorvexCommonDeviceControls::~TMorvexCommonDeviceControls()
{
  for (TPtr<TButton>& pButton : mpButtons)
  {
    pButton = nullptr;
  }
  // The menu is let go before the link, because the menu's linked value reads and writes through
  // that link.
  mpFilterTypeMenu = nullptr;
  mpFilterTypeLink = nullptr;
  mpDevice = nullptr;
}

TView* TMorvexCommonDeviceControls::NewFilterColumn()
{
  TColumnRack* pColumn = SNewPanelColumn();

  TRowRack* pTitle = SNewRow();
  TTextView* pLabel = new TTextView(TString("Filter"), TTextView::kBodyFontStyle, 0, 0);
  pLabel->SetSize(50, 18);
  pTitle->AddSubview(pLabel);
  // The chooser lists high-pass second; the stored types keep their file
  // order Off, Lowpass, Bandpass, Bandstop, Highpass.
  mpFilterTypeLink = new TMorvexDisplayValueLink(mpDevice->FilterTypeParameter(),
    { 0, 1, 4, 2, 3 });
  // The list above maps chooser entries to stored types: picking entry 2, "High-pass", writes 4,
  // and a stored 2 is shown as entry 3, "Band-pass". A stored value outside the list gives entry
  // -1.
  mpFilterTypeMenu = new TPopUpMenu(mpFilterTypeLink->NewLinkedValue(this));
  mpFilterTypeMenu->SetIncDecButtonsVisible(false);
  // Both text lists must follow the order of that map and have its length, five; moving an entry
  // in one place only would make the chooser show one filter and set another.
  mpFilterTypeMenu->SetEntries(
    gEditorTexts({ "Off", "Low-pass", "High-pass", "Band-pass", "Band-stop" }),
    gEditorTexts({ "Off", "LP", "HP", "BP", "BS" }));
  mpFilterTypeMenu->SetSize(45, 18);
  pTitle->AddSubview(mpFilterTypeMenu);
  pColumn->AddSubview(pTitle);

  TRowRack* pKnobs = SNewRow();
  pKnobs->AddSubview(SNewKnob(mpDevice->FilterFrequencyParameter(), "Filter frequency."));
  pKnobs->AddSubview(SNewKnob(mpDevice->FilterQParameter(), "Filter Q/bandwidth."));
  pColumn->AddSubview(pKnobs);
  return pColumn;
}

TView* TMorvexCommonDeviceControls::NewMixerColumn()
{
  TColumnRack* pColumn = SNewPanelColumn();

  TTextView* pTitle = new TTextView(TString("Mixer"), TTextView::kBodyFontStyle, 2, 0);
  pTitle->SetSize(143, 18);
  pTitle->SetPosition(0, 0);
  pColumn->AddSubview(pTitle);

  TRowRack* pKnobs = SNewRow();
  pKnobs->AddSubview(SNewKnob(mpDevice->MixerMixParameter(), "Dry/wet mix."));
  // Without a full stop, as it always was.
  pKnobs->AddSubview(SNewKnob(mpDevice->MixerPanningParameter(), "Panning"));
  pKnobs->AddSubview(SNewKnob(mpDevice->MixerVolumeParameter(), "Volume."));
  pColumn->AddSubview(pKnobs);
  return pColumn;
}

TView* TMorvexCommonDeviceControls::NewButtonColumn()
{
  TColumnRack* pColumn = new TColumnRack(0, 0);
  pColumn->SetSpacing(2, 2);
  pColumn->SetMargins(0);

  struct TButtonSpec
  {
    const char* mpText;
    const char* mpToolTip;
    void (TMorvexCommonDeviceControls::*mpAction)();
  };
  // Row i becomes mpButtons[i], which ActionButton looks up by TAction, so the rows must stay in
  // the enum's order. A new action needs its enum value and its row together: a missing row would
  // be zero-filled and give null texts and a null method.
  const TButtonSpec kButtons[kNumberOfActions] =
  {
    { "Copy", "Copy all parameters to the clipboard.", &TMorvexCommonDeviceControls::Copy },
    { "Paste", "Paste all parameters from the clipboard.", &TMorvexCommonDeviceControls::Paste },
    { "Init", "Initialise all parameters.", &TMorvexCommonDeviceControls::Init },
    { "Rand", "Randomize all parameters.", &TMorvexCommonDeviceControls::Randomize },
    { "Mutate", "Mutate all parameters.", &TMorvexCommonDeviceControls::Mutate },
  };
  // One width for the whole column, measured on "Mutate"; a longer label added later would have to
  // be measured here instead.
  const int Width = gTextWidth(TString("Mutate"), 0) + 10;
  for (int i = 0; i < kNumberOfActions; ++i)
  {
    mpButtons[i] = gNewEditorButton(TString(kButtons[i].mpText), 0,
      TString(kButtons[i].mpToolTip), TFunctionPtr<void>(this, kButtons[i].mpAction));
    mpButtons[i]->SetSize(Width, 18);
    pColumn->AddSubview(mpButtons[i]);
  }
  return pColumn;
}

// -------------------------------------------------------------------------------------------------

void TMorvexCommonDeviceControls::Copy()
{
  // The cast gives null for a document of another type or for none, and the button then does
  // nothing.
  if (TMorvexDocument* pDocument = dynamic_cast<TMorvexDocument*>(mpDevice->Document()))
  {
    mpDevice->StoreToScene(pDocument->DeviceClipboard());
  }
}

void TMorvexCommonDeviceControls::Paste()
{
  if (TMorvexDocument* pDocument = dynamic_cast<TMorvexDocument*>(mpDevice->Document()))
  {
    // Reads the same DeviceClipboard that Copy fills, so values can move between devices of one
    // document.
    mpDevice->LoadFromScene(pDocument->DeviceClipboard());
  }
}

void TMorvexCommonDeviceControls::Init()
{
  mpDevice->Init();
}

void TMorvexCommonDeviceControls::Randomize()
{
  mpDevice->Randomize();
}

void TMorvexCommonDeviceControls::Mutate()
{
  mpDevice->Mutate();
}
