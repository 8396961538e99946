// Switch fields, the time-mode switch, switch buttons and labelled
// switches, clicked through the view tree.

#include "Plugin/Editor/Source/MorvexDeviceTimeModeSwitch.h"
#include "Plugin/Editor/Source/SwitchButton.h"
#include "Plugin/Editor/Source/SwitchButtonField.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"

#include <string>

using namespace EditorTest;

namespace
{
  // Adds a text picture of a field's pressed buttons to the pointer fixture, so that one
  // comparison covers the whole field. Three buttons with the second pressed read "101".
  class TSwitchTest : public TEditorPointerTest
  {
  protected:
    // "0" pressed, "1" normal, per button.
    template <class TField>
    static std::string States(const TField* pField)
    {
      std::string Text;
      for (int i = 0; i < pField->NumberOfButtons(); ++i)
      {
        // Reads the button's resting state, which is where a field shows its choice, so the result
        // does not depend on drawing.
        Text += pField->Button(i)->DefaultState() == TButton::kSelected ? '0' : '1';
      }
      return Text;
    }
  };
}

TEST_F(TSwitchTest, FieldButtonsAreShapedAsOneSegmentedControl)
{
  TObservableBaseType<int> Value(1);
  struct TCase
  {
    int mButtons;
    int mOrientation;
    std::vector<int> mShapes;
  };
  // The first and last buttons get end shapes that depend on the orientation: 5 and 6 for
  // orientation 1, 3 and 4 for orientation 0. Inner buttons get 0, and so does a single button,
  // which has no neighbour to join.
  const TCase kCases[] = {
    { 4, 1, { 5, 0, 0, 6 } },
    { 3, 0, { 3, 0, 4 } },
    { 2, 1, { 5, 6 } },
    { 1, 1, { 0 } } };
  for (const TCase& Case : kCases)
  {
    TPtr<TSwitchButtonField<int> > pField(
      new TSwitchButtonField<int>(&Value, Case.mButtons, Case.mOrientation));
    std::vector<int> Shapes;
    for (int i = 0; i < pField->NumberOfButtons(); ++i)
    {
      Shapes.push_back(pField->Button(i)->Shape());
    }
    EXPECT_EQ(Shapes, Case.mShapes) << Case.mButtons;
    // The buttons must touch, or the end shapes would not read as one control.
    EXPECT_EQ(pField->Spacing(), 0);
  }
}

TEST_F(TSwitchTest, FieldClicksChooseAndTheValuePressesItsButton)
{
  TObservableBaseType<int> Value(0);
  TPtr<TSwitchButtonField<int> > pField(new TSwitchButtonField<int>(&Value, 3, 0));
  pField->SetPosition(100, 100);
  pField->SetSize(90, 18);
  mpRoot->AddSubview(pField);
  EXPECT_EQ(States(pField.Object()), "011");
  Click(SCenter(pField->Button(2)).X(), SCenter(pField->Button(2)).Y());
  EXPECT_EQ(Value.Value(), 2);
  EXPECT_EQ(States(pField.Object()), "110");
  // Press type 2 is the right button; it chooses a button just as the left one does.
  Click(SCenter(pField->Button(1)).X(), SCenter(pField->Button(1)).Y(), 2);
  EXPECT_EQ(Value.Value(), 1);
  // Clicking the pressed button again keeps it.
  Click(SCenter(pField->Button(1)).X(), SCenter(pField->Button(1)).Y());
  EXPECT_EQ(States(pField.Object()), "101");
  // A value outside the buttons presses none.
  Value.SetValue(7);
  EXPECT_EQ(States(pField.Object()), "111");
}

TEST_F(TSwitchTest, TimeModeFollowsTheHostOnTheNextFrameAndClicksAreUserEdits)
{
  // The parameter belongs to the document's delay device, so the test can change it both as the
  // host does, by index, and as the user does, by clicking.
  TMorvexDeviceParameter* pMode = Document()->DelayDevice()->TimeModeParameter();
  TPtr<TMorvexDeviceTimeModeSwitch> pSwitch(new TMorvexDeviceTimeModeSwitch(pMode, 70, 100));
  pSwitch->SetPosition(100, 100);
  mpRoot->AddSubview(pSwitch);
  TSwitchButtonField<int>* pField = pSwitch->SwitchField();
  EXPECT_EQ(pField->Size(), TPointT<int>(70, 100));
  const char* const kNames[4] = { "Free", "Even", "Triplet", "Dotted" };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(pField->Button(i)->Text(), TString(kNames[i]));
  }

  pMode->SetDisplayValue(0.0f);
  // Brings the buttons in line with the parameter, giving the host's change below a known starting
  // picture.
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(States(pField), "0111");
  // The host moves it: the pressed button follows with the next frame.
  const float Normalised = pMode->Converter()->DisplayToValue(2.0f);
  Document()->SetParameterValue(pMode->HostIndex(), Normalised);
  // Still the old picture: a host change reaches the buttons with UpdateLinkedValues, not from
  // within SetParameterValue.
  EXPECT_EQ(States(pField), "0111");
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(States(pField), "1101");

  int Edits = 0;
  struct TCounter : public TObserver
  {
    explicit TCounter(int* pEdits) : TObserver(TThreadManager::kGui), mpEdits(pEdits) { }
    // The comparison yields 0 or 1, so messages other than kChanged leave the count alone.
    void OnMessage(TObservable*, int Message) { *mpEdits += Message == TObservable::kChanged; }
    int* mpEdits;
  };
  TPtr<TCounter> pCounter(new TCounter(&Edits));
  // Attached only now, so the earlier changes are not counted. Direct delivery makes the count
  // correct as soon as Click returns, without a message loop.
  pMode->EditBang().AddObserver(TObservable::TObserverCallback(pCounter.Object(),
    &TCounter::OnMessage), TObservable::kDeliverDirect);
  Click(SCenter(pField->Button(3)).X(), SCenter(pField->Button(3)).Y());
  EXPECT_FLOAT_EQ(pMode->DisplayValue(), 3.0f);
  EXPECT_EQ(Edits, 1);
  // Unlike the host's change, a click shows at once, with no UpdateLinkedValues in between.
  EXPECT_EQ(States(pField), "1110");
}

TEST_F(TSwitchTest, ImageSwitchShowsOneImageAndAClickToggles)
{
  TObservableBaseType<bool> Value(false);
  TPtr<TSwitchButton<bool> > pSwitch(new TSwitchButton<bool>(&Value, 5));
  EXPECT_EQ(pSwitch->Size(), TPointT<int>(18, 18));
  pSwitch->SetPosition(100, 100);
  pSwitch->SetSize(20, 20);
  mpRoot->AddSubview(pSwitch);
  EXPECT_EQ(pSwitch->OnButton()->Shape(), TButton::kRounded);
  EXPECT_EQ(pSwitch->OffButton()->Size(), TPointT<int>(20, 20));
  // Three rounds go false, true, false and end on true, so the SetValue(false) after the loop is a
  // real change. The button visible before each click must match the value, and the other one must
  // be hidden.
  for (int i = 0; i < 3; ++i)
  {
    const bool On = Value.Value();
    EXPECT_EQ(pSwitch->OnButton()->IsVisible(), On);
    EXPECT_EQ(pSwitch->OffButton()->IsVisible(), !On);
    // The centre of the 20 × 20 switch at (100, 100). The same point works in both states because
    // the two buttons take turns in one place.
    Click(110, 110);
    EXPECT_EQ(Value.Value(), !On);
  }
  // A change from elsewhere shows at once.
  Value.SetValue(false);
  EXPECT_TRUE(pSwitch->OffButton()->IsVisible());
  EXPECT_FALSE(pSwitch->OnButton()->IsVisible());

  struct TCase
  {
    int mStyle;
    int mShape;
  };
  for (const TCase& Case : { TCase { 2, 7 }, TCase { 3, 0 }, TCase { 4, 1 } })
  {
    TPtr<TSwitchButton<bool> > pOther(new TSwitchButton<bool>(&Value, Case.mStyle));
    pOther->SetSize(18, 18);
    EXPECT_EQ(pOther->OnButton()->Shape(), Case.mShape) << Case.mStyle;
  }
}

TEST_F(TSwitchTest, PairSwitchSetsAndClickingOnAgainStaysOn)
{
  TObservableBaseType<bool> Value(false);
  TPtr<TSwitchButton<bool> > pSwitch(new TSwitchButton<bool>(&Value, 0));
  EXPECT_EQ(pSwitch->Size(), TPointT<int>(60, 18));
  pSwitch->SetPosition(100, 100);
  mpRoot->AddSubview(pSwitch);
  // The halves overlap by two pixels.
  EXPECT_EQ(pSwitch->OnButton()->Size(), TPointT<int>(31, 18));
  // The second half starts at 29 and is 31 wide, so it ends exactly at the switch's width of 60.
  EXPECT_EQ(pSwitch->OffButton()->Position(), TPointT<int>(29, 0));
  EXPECT_EQ(pSwitch->OffButton()->Size(), TPointT<int>(31, 18));
  EXPECT_EQ(pSwitch->OnButton()->Text(), TString("On"));

  int Changes = 0;
  struct TListener
  {
    int* mpChanges;
    // Packs count and button into one sum: button 0 adds 1 and button 1 adds 11. Two clicks on
    // "On" give 2, and one on the other half makes 13.
    void OnChange(int Button) { *mpChanges += 1 + Button * 10; }
  } Listener { &Changes };
  pSwitch->SetChangeFunction(TFunctionPtr<void, int>(&Listener, &TListener::OnChange));
  for (int i = 0; i < 2; ++i)
  {
    Click(110, 109);
    EXPECT_TRUE(Value.Value());
    EXPECT_EQ(pSwitch->OnButton()->DefaultState(), TButton::kSelected);
    EXPECT_EQ(pSwitch->OffButton()->DefaultState(), TButton::kNormal);
  }
  // The second click left the value at true, yet the function was called again: it reports clicks
  // on a button, not changes of the value.
  EXPECT_EQ(Changes, 2);
  Click(150, 109, 2);
  EXPECT_FALSE(Value.Value());
  EXPECT_EQ(Changes, 13);

  TPtr<TSwitchButton<bool> > pVertical(new TSwitchButton<bool>(&Value, 1));
  EXPECT_EQ(pVertical->Size(), TPointT<int>(18, 60));
  pVertical->SetSize(18, 61);
  EXPECT_EQ(pVertical->OnButton()->Shape(), TButton::kTopSegment);
  // With an odd height the spare pixel goes to the lower half: 29 + 32 = 61.
  EXPECT_EQ(pVertical->OffButton()->Position(), TPointT<int>(0, 29));
  EXPECT_EQ(pVertical->OffButton()->Size(), TPointT<int>(18, 32));
}

TEST_F(TSwitchTest, ClickingThePairsLabelTogglesUnlessDisabled)
{
  TObservableBaseType<bool> Value(false);
  TSwitchButton<bool>* pSwitch = new TSwitchButton<bool>(&Value, 5);
  pSwitch->SetSize(20, 20);
  // The label gets the given 80 units and the switch follows it, so in root coordinates the label
  // covers x 100 to 180 and the switch 180 to 200. The clicks at 120 and 190 below rely on this.
  TPtr<TSwitchButtonViewPair<bool> > pPair(
    new TSwitchButtonViewPair<bool>(TString("Tool tips"), pSwitch, 80));
  pPair->SetPosition(100, 100);
  mpRoot->AddSubview(pPair);
  EXPECT_EQ(pPair->Size(), TPointT<int>(100, 20));
  EXPECT_EQ(pSwitch->Position(), TPointT<int>(80, 0));
  EXPECT_EQ(pPair->Label()->ColorStyle(), 1);

  Click(120, 110);
  EXPECT_TRUE(Value.Value());
  Click(120, 110);
  EXPECT_FALSE(Value.Value());
  // The switch itself still toggles.
  Click(190, 110);
  EXPECT_TRUE(Value.Value());
  // A press on the label released outside the pair does nothing.
  At(120, 110, 1, kMouseFlagLeftButton);
  At(400, 400, 4, 0);
  EXPECT_TRUE(Value.Value());

  pPair->SetEnabled(false);
  // Disabling the pair reaches both parts: the label changes to colour style 3 and the switch
  // itself is disabled.
  EXPECT_EQ(pPair->Label()->ColorStyle(), 3);
  EXPECT_FALSE(pSwitch->IsEnabled());
  Click(120, 110);
  Click(190, 110);
  EXPECT_TRUE(Value.Value());
  pPair->SetEnabled(true);
  EXPECT_EQ(pPair->Label()->ColorStyle(), 1);

  // With its natural width the label fits its text.
  TSwitchButton<bool>* pOther = new TSwitchButton<bool>(&Value, 5);
  TPtr<TSwitchButtonViewPair<bool> > pNatural(
    new TSwitchButtonViewPair<bool>(TString("Randomize on load"), pOther));
  EXPECT_GT(pNatural->Label()->Width(), 40);
  // Without a given width the label is sized from its text, and the switch keeps its natural 18
  // units.
  EXPECT_EQ(pNatural->Width(), pNatural->Label()->Width() + 18);
}
