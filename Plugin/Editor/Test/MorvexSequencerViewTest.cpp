/*
 * Exercises the sequencer view against a document and engine harness: a test changes model values,
 * drives a menu entry, value box or simulated mouse click, and reads the result back from the
 * model. The fixture puts one view under the root, and its helpers draw steps, take snapshots and
 * find controls by their text. Values changed behind the view's back are passed on to its controls
 * by calling UpdateLinkedValues on the root. The two table tests run their rows in order on one
 * fixture, so a row may build on earlier ones.
 */
#include "Plugin/Editor/Source/MorvexSceneMenu.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Plugin/Editor/Source/ValueBox.h"
#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <functional>
#include <string>
#include <vector>

using namespace EditorTest;

namespace
{
  // Googletest builds a new fixture object for each TEST_F, so the view starts fresh every time; a
  // global such as gRandomState is not reset here.
  class TSequencerViewTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpView = new TMorvexSequencerView(Document(), mpHarness->Engine());
      mpView->SetPosition(10, 10);
      mpView->SetSize(936, 333);
      // The view has to hang below the root, since the tests refresh linked values through mpRoot
      // and not through the view.
      mpRoot->AddSubview(mpView);
    }

    TMorvexSequencer* Sequencer() const { return mpHarness->Scene()->Sequencer(); }

    // The steps of all eleven sequences, in device order.
    std::vector<int> Steps() const
    {
      // The result is flat: step s of device d sits at index d * kNumberOfSteps + s. Comparing two
      // snapshots therefore covers every step of all eleven sequences, also those past the beats
      // in use.
      std::vector<int> Steps;
      for (int d = 0; d < 11; ++d)
      {
        for (int s = 0; s < TMorvexSequence::kNumberOfSteps; ++s)
        {
          Steps.push_back(Sequencer()->Sequence(d).Step(s));
        }
      }
      return Steps;
    }

    bool AnySequenceHasContent() const
    {
      for (int d = 0; d < 11; ++d)
      {
        if (Sequencer()->Sequence(d).HasContent())
        {
          return true;
        }
      }
      return false;
    }

    // Looks an entry up by its exact text, full stop included. An unknown name records a failure
    // without ending the test and gives a null pointer.
    TPtr<TMenuEntry> Entry(const TList<TPtr<TMenuEntry> >& Entries, const char* pName)
    {
      for (const TPtr<TMenuEntry>& pEntry : Entries)
      {
        if (pEntry->Name() == TString(pName))
        {
          return pEntry;
        }
      }
      ADD_FAILURE() << "no entry " << pName;
      return TPtr<TMenuEntry>();
    }

    // The Nth button (0 first) with the text in the panel, in tree order.
    TButton* FindButton(const char* pText, int Nth)
    {
      std::vector<TButton*> Found;
      // Held in a std::function because the lambda calls itself by name. It visits a view before
      // its children, so equal labels are numbered by where they stand in the tree: for "Init",
      // "Rand" and "Mutate", 0 is the scene's button, 1 the sequence's and 2 the effects'.
      // Reordering the panels' subviews changes which button a test presses.
      std::function<void(TView*)> Walk = [&](TView* pView)
      {
        if (TButton* pButton = dynamic_cast<TButton*>(pView))
        {
          if (pButton->Text() == TString(pText))
          {
            Found.push_back(pButton);
          }
        }
        for (const TPtr<TView>& pChild : pView->Subviews())
        {
          Walk(pChild);
        }
      };
      Walk(mpView);
      if ((int)Found.size() <= Nth)
      {
        ADD_FAILURE() << "no button " << pText << " " << Nth;
        return nullptr;
      }
      return Found[Nth];
    }

    // Sends a press and a release at the centre of the view, in absolute coordinates: a view at
    // left 40 with width 50 is hit at x = 65. The left button uses events 1 and 4, the right one 2
    // and 5, and the release carries no button flag.
    void Click(TView* pView, bool Right = false)
    {
      const TRectT<int> Rect = pView->AbsoluteRect();
      const int X = Rect.Left() + Rect.Width() / 2;
      const int Y = Rect.Top() + Rect.Height() / 2;
      Mouse(X, Y, Right ? 2 : 1, Right ? kMouseFlagRightButton : kMouseFlagLeftButton);
      Mouse(X, Y, Right ? 5 : 4, 0);
    }

    // Writes one trigger and then holds: DrawBlock(3, 4, 2) sets step 4 to kTrigger and step 5 to
    // kHold. A length of 1 gives a lone trigger. Other steps keep their content, so a test that
    // needs an empty grid must clear it first.
    void DrawBlock(int Device, int From, int Length)
    {
      Sequencer()->Sequence(Device).SetStep(From, TMorvexSequence::kTrigger);
      for (int s = From + 1; s < From + Length; ++s)
      {
        Sequencer()->Sequence(Device).SetStep(s, TMorvexSequence::kHold);
      }
    }

    // Every parameter of the ten effects.
    void SetAllParameters(float Value)
    {
      // Starts at 1 because device 0 is not one of the effects. The common parameters are written
      // too, so a test that wants a particular value in one of them has to set it after this call.
      for (int d = 1; d < 11; ++d)
      {
        TMorvexDevice* pDevice = Document()->Device(d);
        for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
        {
          pDevice->Parameter(i)->SetValue(Value);
        }
      }
    }

    // The effects' own parameters (after the seven common ones).
    std::vector<float> OwnValues() const
    {
      std::vector<float> Values;
      for (int d = 1; d < 11; ++d)
      {
        TMorvexDevice* pDevice = Document()->Device(d);
        // Skipping the common parameters keeps the snapshot to values that belong to a single
        // effect, so a change in a shared one cannot make a comparison pass.
        for (int i = TMorvexDevice::kNumberOfCommonParameters; i < pDevice->NumberOfParameters();
          ++i)
        {
          Values.push_back(pDevice->Parameter(i)->Value());
        }
      }
      return Values;
    }

    void SetAllRandomWeights(float Weight)
    {
      // Unlike the effect loops, this one includes device 0, as it has a sequence of its own to
      // randomize.
      for (int d = 0; d < 11; ++d)
      {
        Document()->Device(d)->RandomWeightParameter()->SetValue(Weight);
      }
    }

    TMorvexSequencerView* mpView = nullptr;
  };
}

TEST_F(TSequencerViewTest, SceneMenuNamesTheNotesAndFollowsMidi)
{
  TPopUpMenu* pMenu = mpView->SceneMenu()->PopUpMenu();
  ASSERT_EQ(pMenu->Entries().Size(), 128);
  // A label is the index plus one in three digits, then the note name from index % 12 and the
  // octave from index / 12. Index 60 gives 061, C and octave 5; index 127 is 10 * 12 + 7, hence
  // G-10.
  const std::pair<int, const char*> Names[] =
  {
    { 0, "001: C-0" }, { 1, "002: C#0" }, { 11, "012: B-0" }, { 60, "061: C-5" },
    { 127, "128: G-10" },
  };
  for (const auto& Name : Names)
  {
    EXPECT_EQ(pMenu->Entries()[Name.first], TString(Name.second)) << Name.second;
  }
  EXPECT_EQ(mpView->SceneMenu()->Size(), TPointT<int>(100, 20));

  pMenu->SetValue(60);
  EXPECT_EQ(mpHarness->Program()->ActiveSceneIndex().Value(), 60);

  // Another scene by program, then note 60 from the host brings 061 back.
  mpHarness->Program()->ActiveSceneIndex().SetValue(3);
  // The scene index was set directly in the program, so the menu shows it only after this refresh.
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(pMenu->Value(), 3);
  mpHarness->mTransport.mPlaying = true;
  // Note-on for note 60 with velocity 100, stamped 10 samples after the current position, so it
  // has to be queued before the render that plays it.
  mpHarness->mMidi.push_back(
    TEngineRenderHarness::TMidiMessage{ mpHarness->SamplePosition() + 10, 0x90, 60, 100 });
  mpHarness->RenderSilence(2048, 512);
  // The order matters: the render handles the note, the GUI commands are processed next, and only
  // then can the linked menu value be refreshed from the program.
  mpHarness->ProcessGuiCommands();
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(mpHarness->Program()->ActiveSceneIndex().Value(), 60);
  EXPECT_EQ(pMenu->Value(), 60);
  EXPECT_EQ(pMenu->ShownText(), TString("061: C-5"));
}

TEST_F(TSequencerViewTest, SeedBeatsAndDivisionsStayInTheirRanges)
{
  // States whose next draw is u = 0, u = 1 and values between.
  struct TCase { int32_t mState; int mSeed; };
  // The expected seed is 1 + round(u * 99999998), which maps u = 0 to 1 and u = 1 to 99999999.
  // State 0 draws u = 12345 / 2147483647, about 0.00000575; times 99999998 that is 574.86, rounded
  // to 575, so the seed is 576.
  const TCase Cases[] =
  {
    { 2088216195, 1 },
    { 230538014, 99999999 },
    { 0, 1 + gRoundToInt(12345.0 / 2147483647.0 * 99999998.0) },
  };
  for (const TCase& Case : Cases)
  {
    // The generator's state is global, so it is set before each draw to make the result
    // repeatable.
    gRandomState.store(Case.mState);
    mpView->RandomizeSeed();
    EXPECT_EQ(mpHarness->Scene()->Seed().Value(), Case.mSeed) << Case.mState;
  }
  for (int i = 0; i < 1000; ++i)
  {
    mpView->RandomizeSeed();
    const int Seed = mpHarness->Scene()->Seed().Value();
    ASSERT_GE(Seed, 1);
    ASSERT_LE(Seed, 99999999);
  }

  // mRead takes the value from the model and not from the box, so a box that merely displayed a
  // clamped number would not pass.
  struct TBox { const char* mpName; TValueBox<int>* mpBox; int mMinimum; int mMaximum;
    std::function<int()> mRead; };
  const TBox Boxes[] =
  {
    { "seed", mpView->SeedBox(), 1, 99999999,
      [&] { return mpHarness->Scene()->Seed().Value(); } },
    { "beats", mpView->BeatsBox(), 1, 8, [&] { return Sequencer()->NumBeats().Value(); } },
    { "divisions", mpView->DivisionsBox(), 2, 8,
      [&] { return Sequencer()->NumStepsPerBeat().Value(); } },
  };
  for (const TBox& Box : Boxes)
  {
    for (int i = 0; i < 30; ++i)
    {
      Box.mpBox->LargeStepUp();
      mpRoot->UpdateLinkedValues();
    }
    // Beats and divisions must land exactly on the ends of their small ranges within 30 steps. The
    // seed's range is far wider, so for it only the bounds are checked.
    if (Box.mMaximum <= 8)
    {
      EXPECT_EQ(Box.mRead(), Box.mMaximum) << Box.mpName;
    }
    EXPECT_LE(Box.mRead(), Box.mMaximum) << Box.mpName;
    for (int i = 0; i < 30; ++i)
    {
      Box.mpBox->LargeStepDown();
      mpRoot->UpdateLinkedValues();
    }
    if (Box.mMaximum <= 8)
    {
      EXPECT_EQ(Box.mRead(), Box.mMinimum) << Box.mpName;
    }
    EXPECT_GE(Box.mRead(), Box.mMinimum) << Box.mpName;
  }
}

TEST_F(TSequencerViewTest, EditMenuEntriesRunTheirOperations)
{
  struct TCase
  {
    const char* mpMenu;
    const char* mpEntry;
    bool mSeparatorAbove;
    // May be empty when a row relies on the state the previous row left; mCheck may in turn change
    // values to set the scene for the next row.
    std::function<void()> mPrepare;
    std::function<void()> mCheck;
  };
  TMorvexScene* pScene = mpHarness->Scene();
  TMorvexDeviceParameter* pDelayTime = Document()->DelayDevice()->TimeParameter();
  TMorvexDeviceParameter* pMasterWeight = Document()->MasterDevice()->RandomWeightParameter();
  // Row order is part of the test. "Copy scene." copies seed 77 and its check then sets 78, so
  // that "Paste scene." proves itself by bringing 77 back. The sequence and delay time copies work
  // the same way. The pointers captured here are fetched once, so each operation has to change the
  // existing objects in place.
  const TCase Cases[] =
  {
    { "scene", "Init scene.", false, [&] { pScene->Seed().SetValue(5); },
      [&] { EXPECT_EQ(pScene->Seed().Value(), 31337); } },
    { "scene", "Copy scene.", true, [&] { pScene->Seed().SetValue(77); },
      [&] { pScene->Seed().SetValue(78); } },
    { "scene", "Paste scene.", false, nullptr,
      [&] { EXPECT_EQ(pScene->Seed().Value(), 77); } },
    { "scene", "Randomize scene.", true, [&] { pScene->Seed().SetValue(5); },
      [&] { EXPECT_NE(pScene->Seed().Value(), 5); } },
    { "scene", "Mutate scene.", false, [&] { pScene->Seed().SetValue(5000000); },
      [&] { EXPECT_NEAR(pScene->Seed().Value(), 5000000, 15669); } },
    { "sequence", "Init sequence.", false,
      [&] { Sequencer()->NumBeats().SetValue(7); DrawBlock(3, 0, 2); },
      [&] { EXPECT_EQ(Sequencer()->NumBeats().Value(), 4); EXPECT_FALSE(AnySequenceHasContent()); } },
    { "sequence", "Copy sequence.", true, [&] { DrawBlock(2, 4, 2); },
      [&] { Sequencer()->Sequence(2).Clear(); DrawBlock(5, 0, 1); } },
    { "sequence", "Mix-paste sequence.", false, nullptr,
      [&] {
        // The copy held only the block on sequence 2, while the trigger on sequence 5 was drawn
        // after copying. Mix-paste must restore the first and keep the second.
        EXPECT_EQ(Sequencer()->Sequence(2).Step(4), TMorvexSequence::kTrigger);
        EXPECT_EQ(Sequencer()->Sequence(5).Step(0), TMorvexSequence::kTrigger);
      } },
    { "sequence", "Paste sequence.", false, nullptr,
      [&] {
        EXPECT_EQ(Sequencer()->Sequence(2).Step(4), TMorvexSequence::kTrigger);
        // A plain paste replaces the whole grid, so the trigger that survived the mix-paste has to
        // go.
        EXPECT_EQ(Sequencer()->Sequence(5).Step(0), TMorvexSequence::kOff);
      } },
    { "sequence", "Randomize sequence.", true,
      [&] { Document()->InitSequencer(); SetAllRandomWeights(1.0f); },
      [&] { EXPECT_TRUE(AnySequenceHasContent()); } },
    { "sequence", "Mix-randomize sequence.", false,
      [&] { Document()->InitSequencer(); DrawBlock(4, 0, 16); },
      [&] { EXPECT_EQ(Sequencer()->Sequence(4).Step(0), TMorvexSequence::kTrigger); } },
    { "sequence", "Mutate sequence.", false,
      [&] { Document()->InitSequencer(); DrawBlock(4, 6, 3); },
      [&] { EXPECT_TRUE(Sequencer()->Sequence(4).HasContent()); } },
    { "sequence", "Mirror sequence horizontally.", true,
      [&] { Document()->InitSequencer(); DrawBlock(1, 0, 1); },
      [&] { EXPECT_EQ(Sequencer()->Sequence(1).Step(15), TMorvexSequence::kTrigger); } },
    { "sequence", "Flip sequence vertically.", false,
      [&] { Document()->InitSequencer(); DrawBlock(0, 0, 1); },
      [&] {
        // The flip works on positions, while sequences are indexed by device. The content of the
        // first position moves to position 10, and the program is asked which device stands there.
        const int Last = mpHarness->Program()->DeviceAtPosition(10);
        EXPECT_EQ(Sequencer()->Sequence(Last).Step(0), TMorvexSequence::kTrigger);
        EXPECT_EQ(Sequencer()->Sequence(0).Step(0), TMorvexSequence::kOff);
      } },
    { "effects", "Init all effect parameters.", false,
      [&] { pDelayTime->SetValue(0.9f); pMasterWeight->SetValue(0.1f); },
      [&] {
        EXPECT_FLOAT_EQ(pDelayTime->Value(), pDelayTime->DefaultValue());
        EXPECT_FLOAT_EQ(pMasterWeight->Value(), pMasterWeight->DefaultValue());
      } },
    { "effects", "Copy all effect parameters.", true, [&] { pDelayTime->SetValue(0.25f); },
      [&] { pDelayTime->SetValue(0.75f); } },
    { "effects", "Paste all effect parameters.", false, nullptr,
      [&] { EXPECT_FLOAT_EQ(pDelayTime->Value(), 0.25f); } },
    { "effects", "Randomize all effect parameters.", true,
      [&] { SetAllParameters(0.5f); pMasterWeight->SetValue(0.3f); },
      [&] {
        EXPECT_NE(OwnValues(), std::vector<float>(OwnValues().size(), 0.5f));
        // Randomizing and mutating effects must leave the random weights alone, as these control
        // the randomizing itself.
        EXPECT_FLOAT_EQ(pMasterWeight->Value(), 0.3f);
      } },
    { "effects", "Mutate all effect parameters.", false,
      [&] { pDelayTime->SetValue(0.5f); pMasterWeight->SetValue(0.3f); },
      [&] {
        // A mutation may move the value by up to 0.1; the extra 0.0001 absorbs float rounding.
        EXPECT_NEAR(pDelayTime->Value(), 0.5f, 0.1001f);
        EXPECT_FLOAT_EQ(pMasterWeight->Value(), 0.3f);
      } },
  };

  const TList<TPtr<TMenuEntry> > Scene = mpView->SceneMenuEntries();
  const TList<TPtr<TMenuEntry> > Sequence = mpView->SequencerMenuEntries();
  const TList<TPtr<TMenuEntry> > Effects = mpView->EffectsMenuEntries();
  // The sizes 5, 9 and 5 match the 19 rows above, so an entry added to a menu fails here until it
  // gets a row.
  EXPECT_EQ(Scene.Size(), 5);
  EXPECT_EQ(Sequence.Size(), 9);
  EXPECT_EQ(Effects.Size(), 5);
  for (const TCase& Case : Cases)
  {
    const std::string Menu = Case.mpMenu;
    const TPtr<TMenuEntry> pEntry = Entry(Menu == "scene" ? Scene : Menu == "sequence" ? Sequence : Effects,
      Case.mpEntry);
    // Ends the whole test, because the pointer is used next and later rows depend on this one
    // having run.
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->HasSeparator(), Case.mSeparatorAbove) << Case.mpEntry;
    // A row given nullptr holds an empty std::function, and calling that would throw.
    if (Case.mPrepare)
    {
      Case.mPrepare();
    }
    pEntry->Execute();
    SCOPED_TRACE(Case.mpEntry);
    Case.mCheck();
  }
}

TEST_F(TSequencerViewTest, FlipTwiceRestoresAndZeroWeightsRandomizeNothing)
{
  for (int d = 0; d < 11; ++d)
  {
    // Each block starts at a different step: device 0 gets step 0, device 4 gets steps 4 and 5.
    // With identical rows a flip would change nothing and the EXPECT_NE below could not hold.
    DrawBlock(d, d, 1 + d % 3);
  }
  const std::vector<int> Before = Steps();
  const TPtr<TMenuEntry> pFlip = Entry(mpView->SequencerMenuEntries(), "Flip sequence vertically.");
  pFlip->Execute();
  EXPECT_NE(Steps(), Before);
  pFlip->Execute();
  EXPECT_EQ(Steps(), Before);

  // A weight of 0 shields a device's sequence, so the menu entry, the left click and the right
  // click must each leave the grid as it was.
  SetAllRandomWeights(0.0f);
  Entry(mpView->SequencerMenuEntries(), "Randomize sequence.")->Execute();
  EXPECT_EQ(Steps(), Before);
  Click(FindButton("Rand", 1));
  EXPECT_EQ(Steps(), Before);
  Click(FindButton("Rand", 1), true);
  EXPECT_EQ(Steps(), Before);
}

TEST_F(TSequencerViewTest, ButtonsRunTheirOperations)
{
  TMorvexScene* pScene = mpHarness->Scene();
  TMorvexDeviceParameter* pDelayTime = Document()->DelayDevice()->TimeParameter();
  struct TCase
  {
    const char* mpText;
    int mNth;
    bool mRight;
    const char* mpToolTip;
    std::function<void()> mPrepare;
    std::function<void()> mCheck;
  };
  // The two rows for the second "Rand" button differ in the mouse button: a left click must
  // overwrite the long block, so the hold at step 63 disappears, while a right click mixes and
  // keeps the drawn trigger.
  const TCase Cases[] =
  {
    { "Init", 0, false, "Initialize the current scene.", [&] { pScene->Seed().SetValue(9); },
      [&] { EXPECT_EQ(pScene->Seed().Value(), 31337); } },
    { "Rand", 0, false, "Randomize the current scene.", [&] { pScene->Seed().SetValue(9); },
      [&] { EXPECT_NE(pScene->Seed().Value(), 9); } },
    { "Mutate", 0, false, "Mutate the current scene.", [&] { pScene->Seed().SetValue(500000); },
      [&] { EXPECT_NEAR(pScene->Seed().Value(), 500000, 15669); } },
    { "Init", 1, false, "Initialize the current sequence.",
      [&] { Sequencer()->NumBeats().SetValue(3); },
      [&] { EXPECT_EQ(Sequencer()->NumBeats().Value(), 4); } },
    { "Rand", 1, false,
      "Randomize the current sequence.\nLeft click to randomize.\nRight click to mix-randomize.",
      [&] { SetAllRandomWeights(1.0f); DrawBlock(3, 0, 64); },
      [&] { EXPECT_NE(Sequencer()->Sequence(3).Step(63), TMorvexSequence::kHold); } },
    { "Rand", 1, true,
      "Randomize the current sequence.\nLeft click to randomize.\nRight click to mix-randomize.",
      [&] { Document()->InitSequencer(); DrawBlock(3, 0, 1); },
      [&] { EXPECT_EQ(Sequencer()->Sequence(3).Step(0), TMorvexSequence::kTrigger); } },
    { "Mutate", 1, false, "Mutate the current sequence.",
      [&] { Document()->InitSequencer(); DrawBlock(3, 4, 2); },
      [&] { EXPECT_TRUE(Sequencer()->Sequence(3).HasContent()); } },
    { "Init", 2, false, "Initialize all effect parameters.", [&] { pDelayTime->SetValue(0.9f); },
      [&] { EXPECT_FLOAT_EQ(pDelayTime->Value(), pDelayTime->DefaultValue()); } },
    { "Rand", 2, false, "Randomize all effect parameters.", [&] { SetAllParameters(0.5f); },
      [&] { EXPECT_NE(OwnValues(), std::vector<float>(OwnValues().size(), 0.5f)); } },
    { "Mutate", 2, false, "Mutate all effect parameters.", [&] { pDelayTime->SetValue(0.5f); },
      [&] { EXPECT_NEAR(pDelayTime->Value(), 0.5f, 0.1001f); } },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string(Case.mpText) + " " + std::to_string(Case.mNth));
    TButton* pButton = FindButton(Case.mpText, Case.mNth);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->CurrentToolTipText(), TString(Case.mpToolTip));
    EXPECT_EQ(pButton->Height(), 20);
    // Called without a check, so every row of this table must supply an mPrepare.
    Case.mPrepare();
    Click(pButton, Case.mRight);
    Case.mCheck();
  }
  // Three edit buttons, each with its arrow and text.
  for (TButton* pEdit : { mpView->SceneEditButton(), mpView->SequencerEditButton(),
    mpView->EffectsEditButton() })
  {
    EXPECT_EQ(pEdit->Text(), TString("Edit"));
  }
}
