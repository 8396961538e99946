// Knobs on device parameters: drags as user edits, the centre snap, the
// double-click reset, pointer hiding and warping, typed values, the compact
// form's hover swap, and the master panel following the host.

#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

#include <cmath>

using namespace EditorTest;

namespace
{
  // Counts the edit brackets a parameter sends around user edits.
  class TEditRecorder : public TObserver
  {
  public:
    // Registers for direct delivery because the tests read the counts right after sending a mouse
    // event, with nothing in between that would hand out queued messages.
    explicit TEditRecorder(TObservable* pBang) : TObserver(TThreadManager::kGui)
    {
      pBang->AddObserver(TObservable::TObserverCallback(this, &TEditRecorder::OnMessage),
        TObservable::kDeliverDirect);
    }

    void OnMessage(TObservable* pSender, int Message)
    {
      // Each comparison yields 0 or 1, so one handler counts both ends of the bracket and ignores
      // other messages.
      mBegins += Message == TObservable::kWillChange;
      mEnds += Message == TObservable::kChanged;
    }

    int mBegins = 0;
    int mEnds = 0;
  };

  // A large knob at (100, 100) on the first effect's mix: its knob covers
  // (102, 117) to (168, 183). The pointer is the test cursor, in a window
  // at the screen's origin.
  class TKnobTest : public TEditorPointerTest
  {
  protected:
    // The order matters: the base creates the document and the root view, the parameters come from
    // that document, and the knob view and the recorder need the parameters. Device 0 is the
    // master, so the first effect is device 1.
    void SetUp() override
    {
      TEditorPointerTest::SetUp();
      mpMix = Document()->Device(1)->MixerMixParameter();
      mpPan = Document()->Device(1)->MixerPanningParameter();
      mpView = new TMorvexDeviceParameterViewRotary(mpMix, TString("Dry/wet mix."), 70, 100);
      mpView->SetPosition(100, 100);
      mpRoot->AddSubview(mpView);
      // Listens to the mix only, so edits of the panning parameter don't show up in the counts.
      mpRecorder = new TEditRecorder(&mpMix->EditBang());
    }

    void TearDown() override
    {
      // Lets go of the observer while the parameter it listens to still exists, since the base
      // teardown drops the harness and with it the document.
      mpRecorder = nullptr;
      TEditorPointerTest::TearDown();
    }

    // Hides the base's version to supply the left button as the default flag. A drag step without
    // a button flag would arrive as a plain move.
    void DragBy(int Dy, int Flags = kMouseFlagLeftButton)
    {
      TEditorPointerTest::DragBy(Dy, Flags);
    }
    void SetWarping(bool On)
    {
      // Writes to a preference shared through a singleton, so the warping tests choose their
      // setting before the press.
      TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag.SetValue(On);
    }

    TMorvexDeviceParameter* mpMix = nullptr;
    TMorvexDeviceParameter* mpPan = nullptr;
    TPtr<TMorvexDeviceParameterViewRotary> mpView;
    TPtr<TEditRecorder> mpRecorder;
  };
}

TEST_F(TKnobTest, LayoutOfBothForms)
{
  // In root coordinates: the view lies at (100, 100), so the knob starts 2 to the right and 17
  // down inside it.
  EXPECT_EQ(mpView->Knob()->AbsoluteRect(), TRectT<int>(102, 117, 66, 66));
  EXPECT_EQ(mpView->NameLabel()->Position(), TPointT<int>(0, -2));
  EXPECT_EQ(mpView->NameLabel()->Size(), TPointT<int>(70, 15));
  EXPECT_EQ(mpView->ValueTextField()->Position(), TPointT<int>(0, 85));
  EXPECT_TRUE(mpView->ValueTextField()->IsVisible());
  // The knob has no tool tip of its own; the text given to the surrounding view's constructor only
  // comes back from CurrentToolTipText.
  EXPECT_EQ(mpView->Knob()->ToolTipText(), TString());
  EXPECT_EQ(mpView->Knob()->CurrentToolTipText(), TString("Dry/wet mix."));

  TPtr<TMorvexDeviceParameterViewCompactRotary> pCompact(
    new TMorvexDeviceParameterViewCompactRotary(mpPan, TString(), 50, 60));
  EXPECT_EQ(pCompact->Knob()->Size(), TPointT<int>(43, 43));
  EXPECT_EQ(pCompact->Knob()->Position(), TPointT<int>(3, 0));
  EXPECT_EQ(pCompact->ValueTextField()->Position(), TPointT<int>(0, 45));
  EXPECT_FALSE(pCompact->ValueTextField()->IsVisible());
  EXPECT_TRUE(pCompact->NameLabel()->IsVisible());
  // The style follows the parameter, not the form: panning gives a centred knob and the mix a
  // plain one. The snapping test relies on this with a large knob on panning.
  EXPECT_EQ(pCompact->Knob()->Style(), TRotaryEncoder<float>::kCentered);
  EXPECT_EQ(mpView->Knob()->Style(), TRotaryEncoder<float>::kPlain);

  mpView->SetLabelText(TString("Delay"));
  EXPECT_EQ(mpView->NameLabel()->SourceText(), TString("Delay"));
}

TEST_F(TKnobTest, DragStepsAfterTheThresholdAndEachStepIsAUserEdit)
{
  mpMix->SetValue(0.3f);
  // Brings the knob up to date with the value set directly on the parameter, so that the drag
  // starts from 0.3.
  mpRoot->UpdateLinkedValues();
  At(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  ASSERT_TRUE(mpView->Knob()->HasMouseCapture());
  DragBy(-1);
  // One pixel is still below the threshold: no value change and no edit bracket.
  EXPECT_FLOAT_EQ(mpMix->Value(), 0.3f);
  EXPECT_EQ(mpRecorder->mBegins, 0);
  DragBy(-1);
  // The pixel spent on the threshold isn't lost. Both pixels count once the drag starts, at 1/250
  // of the range each: 0.3 + 0.008 = 0.308.
  EXPECT_FLOAT_EQ(mpMix->Value(), 0.3f + 2.0f / 250.0f);
  EXPECT_EQ(mpRecorder->mBegins, 1);
  EXPECT_EQ(mpRecorder->mEnds, 1);
  // Downwards lowers it again.
  DragBy(5);
  // Two pixels up and five down leave three down from the press: 0.3 - 0.012 = 0.288. The
  // five-pixel move is one event and so adds one bracket, not five.
  EXPECT_FLOAT_EQ(mpMix->Value(), 0.3f - 3.0f / 250.0f);
  EXPECT_EQ(mpRecorder->mEnds, 2);
  At(Pointer().X(), Pointer().Y(), TMouseEvent::kLeftButtonUp, 0);
  EXPECT_FALSE(mpView->Knob()->HasMouseCapture());
  // The release adds no bracket, as each step has already closed its own.
  EXPECT_EQ(mpRecorder->mEnds, 2);
}

TEST_F(TKnobTest, ControlDragsTwentyFiveTimesFinerAndTheRangeClamps)
{
  mpMix->SetValue(0.2f);
  mpRoot->UpdateLinkedValues();
  At(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton | kMouseFlagControl);
  for (int i = 0; i < 25; ++i)
  {
    // 25 steps of 10 make 250 pixels, the whole range without Control. With it they move the value
    // by 1/25, from 0.2 to 0.24. The tolerance allows for rounding summed over the steps.
    DragBy(-10, kMouseFlagLeftButton | kMouseFlagControl);
  }
  EXPECT_NEAR(mpMix->Value(), 0.2f + 1.0f / 25.0f, 1e-5);
  // Without Control, 250 pixels are the whole range; more stays at 1.
  for (int i = 0; i < 30; ++i)
  {
    // Up from 0.24, the top is 190 pixels away, so these 300 go 110 too far.
    DragBy(-10);
  }
  EXPECT_EQ(mpMix->Value(), 1.0f);
  for (int i = 0; i < 40; ++i)
  {
    // 400 pixels down cover the 250 of the range and also the 110 overshot before, so the bottom
    // is reached whether or not the overshoot counts.
    DragBy(10);
  }
  EXPECT_EQ(mpMix->Value(), 0.0f);
}

TEST_F(TKnobTest, ACentredKnobStopsOnItsMiddle)
{
  TPtr<TMorvexDeviceParameterViewRotary> pPan(
    new TMorvexDeviceParameterViewRotary(mpPan, TString(), 70, 100));
  pPan->SetPosition(300, 100);
  mpRoot->AddSubview(pPan);
  struct TCase
  {
    float mStart;
    int mDy;
  };
  // Each step lands within one pixel's change of the middle.
  const TCase kCases[] = { { 0.494f, -2 }, { 0.506f, 2 }, { 0.4935f, -2 } };
  // Without the snap the three steps would end at 0.502, 0.498 and 0.5015, so the middle is
  // approached from both sides and passed each time. Two pixels are the least that gets over the
  // drag threshold.
  for (const TCase& Case : kCases)
  {
    mpPan->SetValue(Case.mStart);
    mpRoot->UpdateLinkedValues();
    At(335, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
    DragBy(Case.mDy);
    EXPECT_EQ(mpPan->Value(), 0.5f) << Case.mStart;
    At(Pointer().X(), Pointer().Y(), TMouseEvent::kLeftButtonUp, 0);
  }
  // Farther away it moves freely; a plain knob never snaps.
  mpPan->SetValue(0.48f);
  mpRoot->UpdateLinkedValues();
  At(335, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  DragBy(-2);
  // 0.48 + 0.008 is still 0.012 short of the middle, three pixels' worth, so nothing pulls it
  // there.
  EXPECT_FLOAT_EQ(mpPan->Value(), 0.488f);
  At(Pointer().X(), Pointer().Y(), TMouseEvent::kLeftButtonUp, 0);
  mpMix->SetValue(0.494f);
  mpRoot->UpdateLinkedValues();
  At(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  DragBy(-2);
  // The same start and step as the first case above, but on the plain knob, where 0.502 stays.
  EXPECT_FLOAT_EQ(mpMix->Value(), 0.502f);
}

TEST_F(TKnobTest, DoubleClickRestoresTheDefaultWithoutWarping)
{
  mpMix->SetValue(0.25f);
  mpRoot->UpdateLinkedValues();
  At(140, 160, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  At(140, 160, TMouseEvent::kLeftButtonUp, 0);
  // The pointer moved a little between the clicks, without a drag.
  Cursor()->mPosition = TPointT<int>(141, 161);
  // The second press comes as a double click instead of another press. It resets the value but
  // must not start a drag, so the knob holds no capture and the cursor shape stays normal.
  At(141, 161, TMouseEvent::kLeftButtonDoubleClick, kMouseFlagLeftButton);
  EXPECT_EQ(mpMix->Value(), mpMix->DefaultValue());
  EXPECT_FALSE(mpView->Knob()->HasMouseCapture());
  At(141, 161, TMouseEvent::kLeftButtonUp, 0);
  EXPECT_EQ(Pointer(), TPointT<int>(141, 161));
  EXPECT_EQ(Cursor()->mShape, 0);
}

TEST_F(TKnobTest, WarpingHidesAndWrapsThePointerAndBringsItBack)
{
  SetWarping(true);
  At(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  EXPECT_EQ(Cursor()->mShape, TCursor::kEmpty);
  // From 150 up to 110, above the knob's top at 117: wrapped to 176.
  for (int i = 0; i < 4; ++i)
  {
    DragBy(-10);
  }
  // The wrap adds the knob's height: 110 + 66 = 176. DragBy starts from the pointer's current
  // place, so the next step goes on from 176.
  EXPECT_EQ(Pointer(), TPointT<int>(135, 176));
  DragBy(-10);
  EXPECT_EQ(Pointer(), TPointT<int>(135, 166));
  // Below the bottom (183) it comes back in at the top.
  mpMix->SetValue(0.5f);
  for (int i = 0; i < 2; ++i)
  {
    DragBy(10);
  }
  // 166 goes to 176 and then to 186, which is past 183, and 186 - 66 = 120.
  EXPECT_EQ(Pointer(), TPointT<int>(135, 120));
  EXPECT_EQ(Cursor()->mShape, TCursor::kEmpty);
  At(Pointer().X(), Pointer().Y(), TMouseEvent::kLeftButtonUp, 0);
  // The release puts the pointer back where the press happened, however often it wrapped
  // meanwhile.
  EXPECT_EQ(Pointer(), TPointT<int>(135, 150));
  EXPECT_EQ(Cursor()->mShape, 0);
}

TEST_F(TKnobTest, WithoutWarpingThePointerStaysWhereItIsReleased)
{
  SetWarping(false);
  mpMix->SetValue(0.1f);
  mpRoot->UpdateLinkedValues();
  At(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  EXPECT_EQ(Cursor()->mShape, 0);
  for (int i = 0; i < 6; ++i)
  {
    DragBy(-10);
  }
  // 90 lies above the knob's top at 117, where a warping drag would have wrapped.
  EXPECT_EQ(Pointer(), TPointT<int>(135, 90));
  EXPECT_FLOAT_EQ(mpMix->Value(), 0.1f + 60.0f / 250.0f);
  At(135, 90, TMouseEvent::kLeftButtonUp, 0);
  EXPECT_EQ(Pointer(), TPointT<int>(135, 90));
}

// A busy GUI thread meets a whole drag at once: the pointer is already at
// its end while the press and the moves are handled. Each step counts from
// the event before it, with the pointer warped or not.
TEST_F(TKnobTest, QueuedDragEventsMoveByTheirOwnPositions)
{
  for (const bool Warping : {false, true})
  {
    SCOPED_TRACE(Warping ? "warping" : "not warping");
    SetWarping(Warping);
    mpMix->SetValue(0.5f);
    mpRoot->UpdateLinkedValues();
    // 30 pixels down from 150, inside the knob (117 to 183): no wrap.
    Cursor()->mPosition = TPointT<int>(135, 180);
    // Goes to the main frame directly, since At would first move the pointer to the event's
    // position and so hide the difference this test is about.
    mpRoot->HandleMouseEvent(135, 150, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
    ASSERT_TRUE(mpView->Knob()->HasMouseCapture());
    for (int Y = 155; Y <= 180; Y += 5)
    {
      mpRoot->HandleMouseEvent(135, Y, TMouseEvent::kMoved, kMouseFlagLeftButton);
    }
    // Six moves of 5 pixels give 30 pixels, so 0.5 - 0.12 = 0.38. Measuring from the pointer,
    // already at 180, would give another result.
    EXPECT_FLOAT_EQ(mpMix->Value(), 0.5f - 30.0f / 250.0f);
    mpRoot->HandleMouseEvent(135, 180, TMouseEvent::kLeftButtonUp, 0);
    EXPECT_FALSE(mpView->Knob()->HasMouseCapture());
    EXPECT_FLOAT_EQ(mpMix->Value(), 0.5f - 30.0f / 250.0f);
  }
}

TEST_F(TKnobTest, TypedValuesArePlainChangesAndNonsenseReverts)
{
  mpRoot->UpdateLinkedValues();
  TTextField* pField = mpView->ValueTextField();
  const TString Before = mpView->ValueText();
  EXPECT_EQ(Before, mpMix->DisplayText() + TString(" %"));

  pField->BeginEditing();
  // The field takes the number as displayed, in percent, so 25 becomes 0.25.
  pField->SetText(TString("25"));
  pField->EndEditing();
  EXPECT_NEAR(mpMix->Value(), 0.25f, 1e-6);
  // Unlike a drag step, a typed value changes the parameter without an edit bracket.
  EXPECT_EQ(mpRecorder->mBegins, 0);
  EXPECT_EQ(mpView->ValueText(), mpMix->DisplayText() + TString(" %"));

  const TString Typed = mpView->ValueText();
  pField->BeginEditing();
  pField->SetText(TString("abc"));
  pField->EndEditing();
  EXPECT_NEAR(mpMix->Value(), 0.25f, 1e-6);
  // Text that isn't a number leaves the parameter alone, and the field shows the last good value
  // again.
  EXPECT_EQ(mpView->ValueText(), Typed);

  // The host's change reaches the text on the next frame.
  Document()->SetParameterValue(mpMix->HostIndex(), 0.75f);
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(mpView->ValueText(), mpMix->DisplayText() + TString(" %"));
  EXPECT_FLOAT_EQ(mpView->Knob()->CurrentValue(), 0.75f);
}

TEST_F(TKnobTest, CompactFormSwapsLabelAndValueOnlyWithoutAButtonHeld)
{
  TPtr<TMorvexDeviceParameterViewCompactRotary> pCompact(
    new TMorvexDeviceParameterViewCompactRotary(mpPan, TString(), 50, 60));
  pCompact->SetPosition(300, 300);
  mpRoot->AddSubview(pCompact);

  // A drag that comes in from elsewhere.
  At(320, 320, TMouseEvent::kMoved, kMouseFlagLeftButton);
  // (320, 320) lies inside the compact view, but a move with a button held must not count as
  // hovering.
  EXPECT_TRUE(pCompact->NameLabel()->IsVisible());
  EXPECT_FALSE(pCompact->ValueTextField()->IsVisible());
  // Leaves the view first, so that the next move enters it afresh without a button.
  At(10, 10, TMouseEvent::kMoved, 0);

  At(320, 320, TMouseEvent::kMoved, 0);
  EXPECT_TRUE(pCompact->IsHovered());
  EXPECT_FALSE(pCompact->NameLabel()->IsVisible());
  EXPECT_TRUE(pCompact->ValueTextField()->IsVisible());
  At(10, 10, TMouseEvent::kMoved, 0);
  EXPECT_FALSE(pCompact->IsHovered());
  EXPECT_TRUE(pCompact->NameLabel()->IsVisible());
  EXPECT_FALSE(pCompact->ValueTextField()->IsVisible());
}

TEST_F(TKnobTest, KnobDrawsItsValueThroughTheSkin)
{
  // The first kind is the 4/4 surface, on which the pixel read below has the same coordinates as
  // in the root view.
  const TSurfaceKind Kind = SScales()[0];
  mpMix->SetValue(0.0f);
  mpRoot->UpdateLinkedValues();
  const TPtr<TMemorySurface> pEmpty = DrawRoot(Kind);
  mpMix->SetValue(1.0f);
  mpRoot->UpdateLinkedValues();
  const TPtr<TMemorySurface> pFull = DrawRoot(Kind);
  // The band's left side lights up with the value.
  const TColor Active = Colors()->PaletteColor(TMorvexSkinColors::kKnobActive);
  // (108, 160) is 6 pixels in from the knob's left edge. Checking the empty knob as well makes
  // sure that the colour comes from the value and not from the background.
  EXPECT_NE(SPixel(pEmpty, 108, 160), Active);
  EXPECT_EQ(SPixel(pFull, 108, 160), Active) << SText(SPixel(pFull, 108, 160));
}

namespace
{
  class TMasterPanelTest : public TEditorViewTest { };
}

TEST_F(TMasterPanelTest, KnobsFollowHostAutomationAndProgramSwitches)
{
  TPtr<TMorvexMasterPanelView> pPanel(new TMorvexMasterPanelView(Document()));
  pPanel->SetSize(170, 80);
  mpRoot->AddSubview(pPanel);
  TMorvexDevice* pMaster = Document()->Device(0);
  const TMorvexDeviceParameter* kParameters[3] = { pMaster->MixerMixParameter(),
    pMaster->MixerPanningParameter(), pMaster->MixerVolumeParameter() };
  const char* const kToolTips[3] = {
    "Master dry/wet mix.", "Master panning.", "Master volume level." };
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(pPanel->Knob(i)->Parameter(), kParameters[i]);
    EXPECT_EQ(pPanel->Knob(i)->Knob()->CurrentToolTipText(), TString(kToolTips[i]));
    EXPECT_EQ(pPanel->Knob(i)->Size(), TPointT<int>(50, 60));
  }
  // Three knobs of 50 centred in 170: 10 on each side.
  EXPECT_EQ(pPanel->Knob(0)->Position(), TPointT<int>(10, 10));
  EXPECT_EQ(pPanel->Knob(2)->Position(), TPointT<int>(110, 10));

  const float kValues[3] = { 0.2f, 0.9f, 0.35f };
  for (int i = 0; i < 3; ++i)
  {
    // The three master parameters take host indices 1 to 3 in knob order, which the call below
    // depends on.
    EXPECT_EQ(kParameters[i]->HostIndex(), 1 + i);
    Document()->SetParameterValue(1 + i, kValues[i]);
  }
  mpRoot->UpdateLinkedValues();
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FLOAT_EQ(pPanel->Knob(i)->Knob()->CurrentValue(), kValues[i]);
    // Only the start of the text is compared, as a unit may follow the number.
    EXPECT_EQ(pPanel->Knob(i)->ValueText().Find(kParameters[i]->DisplayText()), 0);
  }

  // Another program has its own master stage.
  Document()->SetActiveProgramIndex(1);
  mpRoot->UpdateLinkedValues();
  for (int i = 0; i < 3; ++i)
  {
    // The parameter objects stay the same across the switch and now report the new program's
    // values, so the pointers taken above are still good for comparing.
    EXPECT_FLOAT_EQ(pPanel->Knob(i)->Knob()->CurrentValue(), kParameters[i]->Value());
  }
  // Without this the loop above would also pass if the switch had changed nothing.
  EXPECT_NE(pPanel->Knob(0)->Knob()->CurrentValue(), kValues[0]);
}
