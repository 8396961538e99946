/*
 * Checks the main frame of the plug-in's editor: where its panels lie, what a scale change asks of
 * the shell and what hiding does to the focus. The fixture builds a new frame for each test on top
 * of its base class's document and engine. Placements() searches the frame's view tree by type and
 * pairs the views with expected rectangles, which the layout test compares at two heights. A
 * recording shell takes the real one's place, so that requests to resize become visible.
 */
#include "Plugin/Editor/Source/MorvexMainFrameView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"

#include <functional>
#include <vector>

using namespace EditorTest;

namespace
{
  // Searches depth first: pRoot itself is tested before its children, and the first match in
  // subview order wins. Gives nullptr when nothing matches. pRoot must not be null, since its
  // subviews are read once the cast has failed.
  template <class T>
  T* SFindFirst(TView* pRoot)
  {
    if (T* pMatch = dynamic_cast<T*>(pRoot))
    {
      return pMatch;
    }
    for (const TPtr<TView>& pChild : pRoot->Subviews())
    {
      if (T* pFound = SFindFirst<T>(pChild))
      {
        return pFound;
      }
    }
    return nullptr;
  }

  // Writes down the resizes the frame asks for.
  class TRecordingShell : public TAudioPluginShell
  {
  public:
    TRecordingShell(TDocument* pDocument, TEngine* pEngine, TGui* pGui)
      : TAudioPluginShell(pDocument, pEngine, pGui)
    {
    }

    bool ResizeWindow(const TPointT<int>& Current, const TPointT<int>& Requested) override
    {
      // Nothing is resized here, so an empty list means that no request came.
      mResizes.push_back({ Current, Requested });
      return true;
    }

    std::vector<std::pair<TPointT<int>, TPointT<int> > > mResizes;
  };

  class TMainFrameTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      // Document() and mpHarness belong to the base class, whose SetUp therefore has to run first.
      mpFrame = new TMorvexMainFrameView(Document(), mpHarness->Engine());
    }

    void TearDown() override
    {
      mpFrame = nullptr;
      TEditorViewTest::TearDown();
    }

    struct TPlacement
    {
      const char* mpName;
      TView* mpView;
      TRectT<int> mRect;
    };

    // Expected rectangles as x, y, width and height in frame coordinates. Margins and gaps are 3:
    // the top row ends at 3 + 80 = 83, so the sequencer area starts at 86. The sequencer sits 10
    // inside its area on all sides, hence 956 - 20 = 936. ExtraHeight goes to the sequencer alone:
    // with 105 its area grows from 353 to 458, and the effect controls keep their 150 but move
    // from 442 to 547.
    std::vector<TPlacement> Placements(int ExtraHeight) const
    {
      TView* pSequencer = SFindFirst<TMorvexSequencerView>(mpFrame);
      TView* pProgram = SFindFirst<TMorvexProgramPanelView>(mpFrame);
      return {
        { "column layout", mpFrame->ColumnLayout(), TRectT<int>(0, 0, 962, 595 + ExtraHeight) },
        { "top row", SFindFirst<TMorvexLogoPanelView>(mpFrame)->Parent(),
          TRectT<int>(3, 3, 956, 80) },
        { "logo", SFindFirst<TMorvexLogoPanelView>(mpFrame), TRectT<int>(3, 3, 170, 80) },
        { "program", pProgram, TRectT<int>(176, 3, 610, 80) },
        { "program area", pProgram->Parent(), TRectT<int>(176, 3, 610, 80) },
        { "master", SFindFirst<TMorvexMasterPanelView>(mpFrame), TRectT<int>(789, 3, 170, 80) },
        { "sequencer area", pSequencer->Parent(), TRectT<int>(3, 86, 956, 353 + ExtraHeight) },
        { "sequencer", pSequencer, TRectT<int>(13, 96, 936, 333 + ExtraHeight) },
        { "effect controls", SFindFirst<TMorvexEffectControlsView>(mpFrame),
          TRectT<int>(3, 442 + ExtraHeight, 956, 150) },
      };
    }

    TPtr<TMorvexMainFrameView> mpFrame;
  };
}

TEST_F(TMainFrameTest, PanelsTakeTheirPlaces)
{
  EXPECT_EQ(mpFrame->Size(), TPointT<int>(962, 595));
  EXPECT_EQ(mpFrame->Subviews().Size(), 1);
  // The content ends with the effect controls at 442 + 150 = 592; the lower margin of 3 makes up
  // the frame's 595.
  EXPECT_EQ(mpFrame->ColumnLayout()->ContentSize().Y(), 592);
  for (int Extra : { 0, 105 })
  {
    mpFrame->SetSize(962, 595 + Extra);
    for (const TPlacement& Placement : Placements(Extra))
    {
      ASSERT_NE(Placement.mpView, nullptr) << Placement.mpName;
      EXPECT_EQ(Placement.mpView->AbsoluteRect(), Placement.mRect)
        << Placement.mpName << " with " << Extra << " more";
    }
  }
}

TEST_F(TMainFrameTest, ScaleChangesWithoutAWindowAskNothing)
{
  // Building the shell around the frame is what makes Shell() return it; the test makes no other
  // connection.
  const TPtr<TRecordingShell> pShell(new TRecordingShell(Document(), mpHarness->Engine(),
    mpFrame));
  EXPECT_EQ(mpFrame->Shell(), pShell.Object());
  EXPECT_EQ(mpFrame->ScaleFactor(), TFraction(1, 1));
  mpFrame->BroadcastScaleFactorChanged();
  EXPECT_TRUE(pShell->mResizes.empty());
  // Detaching with no about box does nothing more.
  mpFrame->OnDetachingFromWindow(nullptr);
}

TEST_F(TMainFrameTest, HidingKeepsTheFocus)
{
  mpFrame->SetFocusedView(mpFrame);
  ASSERT_TRUE(mpFrame->HasFocus());
  mpFrame->SetVisible(false);
  // Hiding must neither clear the focused view nor hand the focus on, so showing the frame again
  // needs no new SetFocusedView().
  EXPECT_EQ(mpFrame->FocusedView(), mpFrame.Object());
  EXPECT_TRUE(mpFrame->HasFocus());
  mpFrame->SetVisible(true);
  EXPECT_EQ(mpFrame->FocusedView(), mpFrame.Object());
}
