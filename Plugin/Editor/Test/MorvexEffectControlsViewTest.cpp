/*
 * Drives the effect controls view with a real document and compares what its pages, tabs and
 * buttons show or do with the document's own state. The fixture puts the view in the main frame,
 * and its helpers search the view tree for controls and click them by coordinates. Two numberings
 * run through the tests: a device number picks a page and a name, while the selection and the tabs
 * go by position in the program's order. A page therefore has to be brought up through the
 * selection before one of its buttons can be clicked.
 */
#include "Plugin/Editor/Source/MorvexCommonDeviceControls.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexDeviceTimeModeSwitch.h"
#include "Plugin/Editor/Source/MorvexTabbedView.h"
#include "Plugin/Editor/Source/SwitchButtonField.h"
#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"

#include <functional>
#include <string>
#include <vector>

using namespace EditorTest;

namespace
{
  // Indexed by device number, not by tab position; ExpectedTabs translates between the two.
  const char* const kDeviceNames[11] =
  {
    "Randomizer", "Modulator", "Tape Stop", "Retrigger", "Reverser", "Stretcher", "Lofi",
    "Distortion", "Gater", "Delay", "Shuffler"
  };

  // Collects matches depth first, a parent before its children, so indices into the result follow
  // the order in which subviews were added. Subclasses of the class match too, the root itself can
  // match, and hidden pages are searched as well. The root must not be null.
  template <class T>
  std::vector<T*> SFind(TView* pRoot)
  {
    std::vector<T*> Found;
    // A std::function held by name, because a lambda can't refer to itself; the reference capture
    // lets it call itself and fill the result.
    std::function<void(TView*)> Walk = [&](TView* pView)
    {
      if (T* pMatch = dynamic_cast<T*>(pView))
      {
        Found.push_back(pMatch);
      }
      for (const TPtr<TView>& pChild : pView->Subviews())
      {
        Walk(pChild);
      }
    };
    Walk(pRoot);
    return Found;
  }

  class TEffectControlsTest : public TEditorViewTest
  {
  protected:
    // The width of 956 matters beyond the layout: the tab click in a later test works out its
    // position from it.
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpView = new TMorvexEffectControlsView(Document());
      mpView->SetPosition(3, 442);
      mpView->SetSize(956, 150);
      mpRoot->AddSubview(mpView);
    }

    TMorvexTabbedView* Tabs() const { return mpView->TabStrip(); }

    std::vector<std::string> TabTexts() const
    {
      std::vector<std::string> Texts;
      for (int i = 0; i < Tabs()->NumberOfPages(); ++i)
      {
        Texts.push_back(gUtf8(Tabs()->TabText(i)));
      }
      return Texts;
    }

    // Asks the program which device sits at each position and looks up its name, so the
    // expectation holds for reordered programs too.
    std::vector<std::string> ExpectedTabs(TMorvexProgram* pProgram) const
    {
      std::vector<std::string> Texts;
      for (int Position = 0; Position < 11; ++Position)
      {
        Texts.push_back(kDeviceNames[pProgram->DeviceAtPosition(Position)]);
      }
      return Texts;
    }

    // Compares parameter pointers, so a knob is found whatever its label says. Null when the page
    // has no large knob for the parameter; the compact knobs of the common block are not among
    // those searched.
    TMorvexDeviceParameterViewRotary* KnobOf(int Device, TMorvexDeviceParameter* pParameter)
    {
      for (TMorvexDeviceParameterViewRotary* pKnob :
        SFind<TMorvexDeviceParameterViewRotary>(mpView->Page(Device)))
      {
        if (pKnob->Parameter() == pParameter)
        {
          return pKnob;
        }
      }
      return nullptr;
    }

    TMorvexCommonDeviceControls* CommonOf(int Device)
    {
      // Uses at() so that a page without the block throws instead of reading past an empty vector.
      return SFind<TMorvexCommonDeviceControls>(mpView->Page(Device)).at(0);
    }

    // The selection stores a position, so the device number is translated first. Returns void
    // because ASSERT_EQ needs that; a failure leaves this helper only, and the caller goes on.
    void ShowDevice(int Device)
    {
      Document()->SelectedDevice().SetValue(mpHarness->Program()->PositionOfDevice(Device));
      ASSERT_EQ(Tabs()->ShownPage(), mpView->Page(Device));
    }

    // Presses and releases the left button at the view's centre. The events go through the main
    // frame by coordinates, so the view has to be on the page shown, or something else gets the
    // click.
    void Click(TView* pView)
    {
      const TRectT<int> Rect = pView->AbsoluteRect();
      const int X = Rect.Left() + Rect.Width() / 2;
      const int Y = Rect.Top() + Rect.Height() / 2;
      Mouse(X, Y, 1, kMouseFlagLeftButton);
      Mouse(X, Y, 4, 0);
    }

    void ClickAction(int Device, int Action)
    {
      ShowDevice(Device);
      Click(CommonOf(Device)->ActionButton(Action));
    }

    // The values of a device's parameters from the first own one on.
    std::vector<float> OwnValues(TMorvexDevice* pDevice) const
    {
      std::vector<float> Values;
      // A device's parameters begin with the common ones, so this and CommonValues split the list
      // at the same index without a gap or an overlap.
      for (int i = TMorvexDevice::kNumberOfCommonParameters; i < pDevice->NumberOfParameters(); ++i)
      {
        Values.push_back(pDevice->Parameter(i)->Value());
      }
      return Values;
    }

    std::vector<float> CommonValues(TMorvexDevice* pDevice) const
    {
      std::vector<float> Values;
      for (int i = 0; i < TMorvexDevice::kNumberOfCommonParameters; ++i)
      {
        Values.push_back(pDevice->Parameter(i)->Value());
      }
      return Values;
    }

    // A plain pointer, as the root's list of subviews keeps the view alive until the base teardown
    // lets go of the root.
    TMorvexEffectControlsView* mpView = nullptr;
  };
}

TEST_F(TEffectControlsTest, PagesHoldTheirControls)
{
  // Knobs, time-mode switches and switch fields of each device page, in
  // rack order: tool tips of the knobs, captions of the fields.
  struct TPage
  {
    int mDevice;
    // Compared with the text of the name labels, in tree order. Tool tips are only required not to
    // be empty.
    std::vector<std::string> mKnobLabels;
    int mTimeModeSwitches;
    // One inner list per switch field, holding the captions of its buttons; an empty outer list
    // means that the page has no field of its own.
    std::vector<std::vector<std::string> > mFields;
  };
  const TPage Pages[] =
  {
    { 1, { "Frequency", "Depth", "Osc Vol", "Spread", "FM Depth", "FM Attack", "FM Release" },
      0, {} },
    { 2, { "Slow Down", "Speed Up" }, 1, { { "Stop / Start", "Stop", "Start / Stop", "Start" } } },
    { 3, { "Initial Speed", "Final Speed", "Transition", "Decay" }, 1, {} },
    { 4, { "Time", "Point A", "Point B" }, 1, {} },
    { 5, { "Speed", "Grain Size", "Jitter", "Smoothing", "GM Depth", "GM Attack", "GM Release" },
      0, {} },
    { 6, { "Bit Depth", "Frequency", "FM Depth", "FM Attack", "FM Release" }, 0,
      { { "Signed", "Unsigned" } } },
    { 7, { "Drive", "Tone", "Wet", "Dry" }, 0, { { "Razor", "Shape", "Fold", "Shift" } } },
    { 8, { "Step Time", "Smoothing" }, 1, {} },
    { 9, { "Time", "Slew", "Spread", "Send", "Feedback", "Return" }, 1, {} },
    { 10, { "Min Time", "Max Time", "Range", "Shuffle", "Repeat", "Reverse" }, 1, {} },
  };
  for (const TPage& Page : Pages)
  {
    SCOPED_TRACE(kDeviceNames[Page.mDevice]);
    TView* pPage = mpView->Page(Page.mDevice);
    std::vector<std::string> Labels;
    // Finds the large knobs only. The compact ones of the common block don't match this class, so
    // they are not in the expected lists.
    for (TMorvexDeviceParameterViewRotary* pKnob : SFind<TMorvexDeviceParameterViewRotary>(pPage))
    {
      Labels.push_back(gUtf8(pKnob->NameLabel()->SourceText()));
      EXPECT_EQ(pKnob->Size(), TPointT<int>(70, 100));
      EXPECT_FALSE(pKnob->Knob()->CurrentToolTipText().IsEmpty()) << Labels.back();
    }
    EXPECT_EQ(Labels, Page.mKnobLabels);
    std::vector<TMorvexDeviceTimeModeSwitch*> Switches =
      SFind<TMorvexDeviceTimeModeSwitch>(pPage);
    EXPECT_EQ((int)Switches.size(), Page.mTimeModeSwitches);
    for (TMorvexDeviceTimeModeSwitch* pSwitch : Switches)
    {
      EXPECT_EQ(pSwitch->CurrentToolTipText(), TString("Timing mode."));
    }
    std::vector<TSwitchButtonField<int>*> Fields = SFind<TSwitchButtonField<int> >(pPage);
    std::vector<std::vector<std::string> > Captions;
    for (TSwitchButtonField<int>* pField : Fields)
    {
      // The time-mode switches' own fields are not the page's.
      if (dynamic_cast<TMorvexDeviceTimeModeSwitch*>(pField->Parent()))
      {
        // Only the direct parent is looked at, which is enough to tell a time-mode switch's inner
        // field from one placed on the page.
        continue;
      }
      std::vector<std::string> Texts;
      for (TButton* pButton : SFind<TButton>(pField))
      {
        Texts.push_back(gUtf8(pButton->Text()));
      }
      Captions.push_back(Texts);
    }
    // Compares the number of fields, their order and all captions at once.
    EXPECT_EQ(Captions, Page.mFields);
  }

  // Exact tool tips where they are easy to get wrong.
  const TMorvexDelayDevice* pDelay = Document()->DelayDevice();
  EXPECT_EQ(KnobOf(9, pDelay->TimeParameter())->Knob()->CurrentToolTipText(),
    TString("Delay time."));
  EXPECT_EQ(KnobOf(9, pDelay->SpreadParameter())->Knob()->CurrentToolTipText(),
    TString("Stereo spread/separation."));
  // The Lofi page has no time-mode switch, so the first field found is the one for Signed and
  // Unsigned.
  EXPECT_EQ(SFind<TSwitchButtonField<int> >(mpView->Page(6))[0]->CurrentToolTipText(),
    TString("Type of bit depth reduction.\n"
      "Warning: Unsigned mode can produce very loud output at low bit depths."));
  EXPECT_NE(mpView->GaterStepEditor(), nullptr);
  EXPECT_EQ(mpView->GaterStepEditor()->Size(), TPointT<int>(180, 75));
}

TEST_F(TEffectControlsTest, RandomizerPageWeighsEveryDevice)
{
  const std::vector<TMorvexDeviceParameterViewRotary*> Knobs =
    SFind<TMorvexDeviceParameterViewRotary>(mpView->Page(0));
  // Stops here on a wrong count, since the loop below indexes the vector without a check.
  ASSERT_EQ(Knobs.size(), 11u);
  for (int i = 0; i < 11; ++i)
  {
    // The knobs are in device order, whatever the order of the tabs, and include the Randomizer's
    // own weight.
    EXPECT_EQ(Knobs[i]->NameLabel()->SourceText(), TString(kDeviceNames[i]));
    EXPECT_EQ(Knobs[i]->Parameter(), Document()->Device(i)->RandomWeightParameter());
    EXPECT_EQ(Knobs[i]->Knob()->CurrentToolTipText(),
      TString(kDeviceNames[i]) + TString(" weight."));
  }
  // The master page's common block holds the buttons only.
  EXPECT_EQ(CommonOf(0)->FilterTypeMenu(), nullptr);
  EXPECT_EQ(SFind<TMorvexDeviceParameterViewCompactRotary>(mpView->Page(0)).size(), 0u);
  EXPECT_EQ(SFind<TMorvexDeviceParameterViewCompactRotary>(mpView->Page(9)).size(), 5u);
  for (int Action = 0; Action < TMorvexCommonDeviceControls::kNumberOfActions; ++Action)
  {
    // The Mutate button's width serves as the measure, so the test asks for equal widths without
    // fixing the number.
    EXPECT_EQ(CommonOf(9)->ActionButton(Action)->Width(),
      CommonOf(9)->ActionButton(TMorvexCommonDeviceControls::kMutate)->Width());
    EXPECT_EQ(CommonOf(9)->ActionButton(Action)->Height(), 18);
  }
  const std::vector<TMorvexDeviceParameterViewCompactRotary*> Mixer =
    SFind<TMorvexDeviceParameterViewCompactRotary>(mpView->Page(9));
  EXPECT_EQ(Mixer[3]->Knob()->CurrentToolTipText(), TString("Panning"));
}

TEST_F(TEffectControlsTest, TabsFollowTheDeviceOrderAndTheSelection)
{
  TMorvexProgram* pProgram = mpHarness->Program();
  EXPECT_EQ(TabTexts(), ExpectedTabs(pProgram));
  EXPECT_EQ(Tabs()->SelectedIndex(), 0);

  // Selects by position. The page expected below is looked up through the program's order, not
  // taken to be page 4.
  Document()->SelectedDevice().SetValue(4);
  EXPECT_EQ(Tabs()->SelectedIndex(), 4);
  EXPECT_EQ(Tabs()->ShownPage(), mpView->Page(pProgram->DeviceAtPosition(4)));

  // The Delay moves to position 1: its tab follows the Randomizer's.
  pProgram->MoveDevice(pProgram->PositionOfDevice(9), 1);
  std::vector<std::string> Tabs0 = TabTexts();
  EXPECT_EQ(Tabs0[0], "Randomizer");
  EXPECT_EQ(Tabs0[1], "Delay");
  EXPECT_EQ(Tabs0, ExpectedTabs(pProgram));
  // Doesn't say which position is selected after the move, only that the strip, the document and
  // the page shown agree on it.
  EXPECT_EQ(Tabs()->SelectedIndex(), Document()->SelectedDevice().Value());
  EXPECT_EQ(Tabs()->ShownPage(),
    mpView->Page(pProgram->DeviceAtPosition(Document()->SelectedDevice().Value())));

  // Another program with its own order: tabs follow, the position stays.
  TMorvexProgram* pOther = Document()->Program(5);
  // Reorders the program while it isn't active yet, so the tabs can only learn of the new order
  // from the switch.
  pOther->SwapDevices(2, 10);
  Document()->SelectedDevice().SetValue(2);
  Document()->SetActiveProgramIndex(5);
  EXPECT_EQ(TabTexts(), ExpectedTabs(pOther));
  EXPECT_EQ(Tabs()->SelectedIndex(), 2);
  // Position 2 now holds device 10, so the page changes although the selected index doesn't.
  EXPECT_EQ(Tabs()->ShownPage(), mpView->Page(10));
  // The old program's order no longer reaches the tabs.
  pProgram->ResetDeviceOrder();
  EXPECT_EQ(TabTexts(), ExpectedTabs(pOther));

  // A click on a tab selects the row.
  const int X = mpView->AbsolutePosition().X() + 15 * 956 / 22;
  Mouse(X, mpView->AbsolutePosition().Y() + 10, 1, kMouseFlagLeftButton);
  Mouse(X, mpView->AbsolutePosition().Y() + 10, 4, 0);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 7);
  EXPECT_EQ(Tabs()->ShownPage(), mpView->Page(pOther->DeviceAtPosition(7)));
}

TEST_F(TEffectControlsTest, ControllingParametersRewriteDependentTexts)
{
  // Builds the text from the parameter's current converter each time it is called, so it gives the
  // new number and unit after the controlling value has changed. The unit is left out when there
  // is no converter or its unit is empty.
  const auto Expected = [](TMorvexDeviceParameter* pParameter)
  {
    TString Text = pParameter->DisplayText();
    if (pParameter->Converter() && !pParameter->Converter()->Unit().IsEmpty())
    {
      Text += TString(" ") + pParameter->Converter()->Unit();
    }
    return Text;
  };
  struct TCase
  {
    const char* mpName;
    int mDevice;
    TMorvexDeviceParameter* mpControlling;
    TMorvexDeviceParameter* mpDependent;
    float mFrom;
    float mTo;
  };
  TMorvexDelayDevice* pDelay = Document()->DelayDevice();
  TMorvexLofiDevice* pLofi = Document()->LofiDevice();
  const TCase Cases[] =
  {
    { "Delay time mode", 9, pDelay->TimeModeParameter(), pDelay->TimeParameter(), 0, 1 },
    { "Lofi type", 6, pLofi->TypeParameter(), pLofi->BitDepthParameter(), 0, 1 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    ShowDevice(Case.mDevice);
    // Starts from a known mode and brings the view up to date, so that the text kept as Before
    // belongs to the old mode.
    Case.mpControlling->SetDisplayValue(Case.mFrom);
    Case.mpDependent->SetValue(0.37f);
    mpRoot->UpdateLinkedValues();
    TMorvexDeviceParameterViewRotary* pKnob = KnobOf(Case.mDevice, Case.mpDependent);
    ASSERT_NE(pKnob, nullptr);
    const TString Before = pKnob->ValueText();
    EXPECT_EQ(gUtf8(Before), gUtf8(Expected(Case.mpDependent)));

    // No repaint pass between: the rewrite comes from the controlling value.
    Case.mpControlling->SetDisplayValue(Case.mTo);
    EXPECT_EQ(gUtf8(pKnob->ValueText()), gUtf8(Expected(Case.mpDependent)));
    // The dependent parameter stays at 0.37 throughout, so a different text can only come from the
    // new mode. Without this check a pair of modes with equal texts would prove nothing.
    EXPECT_NE(gUtf8(pKnob->ValueText()), gUtf8(Before));
  }
}

TEST_F(TEffectControlsTest, CommonActionsCopyPasteInitRandMutate)
{
  TMorvexDevice* pDelay = Document()->DelayDevice();
  TMorvexDevice* pLofi = Document()->LofiDevice();
  for (TMorvexDevice* pDevice : { pDelay, pLofi })
  {
    for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
    {
      // Different values for the two devices make it visible whose copy a later paste brings back.
      pDevice->Parameter(i)->SetValue(pDevice == pDelay ? 0.2f : 0.6f);
    }
  }
  const std::vector<float> DelayCopied = CommonValues(pDelay);
  const std::vector<float> DelayOwn = OwnValues(pDelay);

  ClickAction(9, TMorvexCommonDeviceControls::kCopy);
  // Copies a second device before the first is pasted. With one clipboard for all devices, the
  // Delay's copy would be lost here.
  ClickAction(6, TMorvexCommonDeviceControls::kCopy);
  for (int i = 0; i < pDelay->NumberOfParameters(); ++i)
  {
    // Overwrites every value, so that a paste that does nothing can't pass.
    pDelay->Parameter(i)->SetValue(0.9f);
  }
  ClickAction(9, TMorvexCommonDeviceControls::kPaste);
  // A paste restores the common parameters as well as the device's own.
  EXPECT_EQ(CommonValues(pDelay), DelayCopied);
  EXPECT_EQ(OwnValues(pDelay), DelayOwn);

  // Rand and Mutate keep the seven common parameters.
  for (int Action : { TMorvexCommonDeviceControls::kRandomize,
    TMorvexCommonDeviceControls::kMutate })
  {
    for (int Device : { 6, 9, 8 })
    {
      TMorvexDevice* pDevice = Document()->Device(Device);
      // Taken afresh for each click, because Mutate starts from what Rand left behind.
      const std::vector<float> Common = CommonValues(pDevice);
      const std::vector<float> Own = OwnValues(pDevice);
      ClickAction(Device, Action);
      EXPECT_EQ(CommonValues(pDevice), Common) << Device << " " << Action;
      // The lists are compared as a whole, so one changed parameter is enough; a random result may
      // well leave some of them as they were.
      EXPECT_NE(OwnValues(pDevice), Own) << Device << " " << Action;
    }
  }

  // Init resets everything, weight, filter and mixer included.
  ClickAction(9, TMorvexCommonDeviceControls::kInit);
  for (int i = 0; i < pDelay->NumberOfParameters(); ++i)
  {
    EXPECT_FLOAT_EQ(pDelay->Parameter(i)->Value(), pDelay->Parameter(i)->DefaultValue()) << i;
  }
}

TEST_F(TEffectControlsTest, FilterTypeChooserStoresItsIndex)
{
  TPopUpMenu* pMenu = CommonOf(9)->FilterTypeMenu();
  // The pointer is used right below, so a missing menu has to end the test; the master page, for
  // one, has none.
  ASSERT_NE(pMenu, nullptr);
  EXPECT_EQ(pMenu->Entries()[2], TString("High-pass"));
  // The menu keeps two texts per entry: the long one for the open list and a short one for the
  // closed button.
  EXPECT_EQ(pMenu->DisplayTexts()[2], TString("HP"));
  EXPECT_EQ(pMenu->Size(), TPointT<int>(45, 18));
  // From menu to parameter: the entry's index is stored as the display value, and no update pass
  // is needed for it.
  pMenu->SetValue(2);
  EXPECT_FLOAT_EQ(Document()->DelayDevice()->FilterTypeParameter()->DisplayValue(), 2.0f);
  EXPECT_EQ(pMenu->ShownText(), TString("HP"));
  ShowDevice(9);
  // The other way round: a value set on the parameter reaches the menu with the next update pass.
  Document()->DelayDevice()->FilterTypeParameter()->SetDisplayValue(4.0f);
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(gUtf8(pMenu->ShownText()), "BS");
}
