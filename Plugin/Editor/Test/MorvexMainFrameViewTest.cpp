#include "Plugin/Editor/Source/MorvexMainFrameView.h"
#include "Plugin/Editor/Test/EditorTestLookups.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Editor/Source/MorvexTabbedView.h"

#include <functional>
#include <vector>

using namespace EditorTest;

namespace
{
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

    std::vector<TPlacement> Placements(int ExtraHeight) const
    {
      TView* pSequencer = gFindViews<TMorvexSequencerView>(mpFrame)[0];
      TView* pProgram = gFindViews<TMorvexProgramPanelView>(mpFrame)[0];
      return {
        { "column layout", mpFrame->ColumnLayout(), TRectT<int>(0, 0, 962, 595 + ExtraHeight) },
        { "top row", gFindViews<TMorvexLogoPanelView>(mpFrame)[0]->Parent(),
          TRectT<int>(3, 3, 956, 80) },
        { "logo", gFindViews<TMorvexLogoPanelView>(mpFrame)[0], TRectT<int>(3, 3, 170, 80) },
        { "program", pProgram, TRectT<int>(176, 3, 610, 80) },
        { "program area", pProgram->Parent(), TRectT<int>(176, 3, 610, 80) },
        { "master", gFindViews<TMorvexMasterPanelView>(mpFrame)[0], TRectT<int>(789, 3, 170, 80) },
        { "sequencer area", pSequencer->Parent(), TRectT<int>(3, 86, 956, 353 + ExtraHeight) },
        { "sequencer", pSequencer, TRectT<int>(13, 96, 936, 333 + ExtraHeight) },
        { "effect controls", gFindViews<TMorvexEffectControlsView>(mpFrame)[0],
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
  EXPECT_EQ(mpFrame->FocusedView(), mpFrame.Object());
  EXPECT_TRUE(mpFrame->HasFocus());
  mpFrame->SetVisible(true);
  EXPECT_EQ(mpFrame->FocusedView(), mpFrame.Object());
}

TEST_F(TMainFrameTest, EffectListAndTabsSelectEachOther)
{
  TMorvexSequencerEffectListView* pList =
    gFindViews<TMorvexSequencerEffectListView>(mpFrame)[0];
  TMorvexTabbedView* pTabs = gFindViews<TMorvexTabbedView>(mpFrame)[0];
  TMorvexEffectControlsView* pPages = gFindViews<TMorvexEffectControlsView>(mpFrame)[0];
  TMorvexProgram* pProgram = mpHarness->Program();
  pProgram->SwapDevices(3, 8);

  // A click on a row's name shows that position's page.
  const TRectT<int> Row = pList->RowRect(3);
  const int X = Row.Left() + 60;
  const int Y = Row.Top() + Row.Height() / 2;
  mpFrame->HandleMouseEvent(X, Y, 1, kMouseFlagLeftButton);
  mpFrame->HandleMouseEvent(X, Y, 4, 0);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 3);
  EXPECT_EQ(pTabs->SelectedIndex(), 3);
  EXPECT_EQ(pTabs->ShownPage(), pPages->Page(8));
  EXPECT_EQ(pTabs->TabText(3), TString("Gater"));

  // A click on a tab selects the row.
  const TRectT<int> Strip = pTabs->AbsoluteRect();
  const int TabX = Strip.Left() + (2 * 6 + 1) * Strip.Width() / 22;
  mpFrame->HandleMouseEvent(TabX, Strip.Top() + 10, 1, kMouseFlagLeftButton);
  mpFrame->HandleMouseEvent(TabX, Strip.Top() + 10, 4, 0);
  EXPECT_EQ(Document()->SelectedDevice().Value(), 6);
  EXPECT_EQ(pTabs->ShownPage(), pPages->Page(pProgram->DeviceAtPosition(6)));
}
