/*
 * Tests a tabbed view with eleven pages in 956 units: how x maps to a tab, which mouse events
 * select one, what removing a page does, and the colours drawn. SetUp adds the pages and only then
 * installs the selection callback, which counts into a file-level variable. Most tests send raw
 * press and release events through mpRoot, because a selection depends on where both of them land.
 */
#include "Plugin/Editor/Source/MorvexTabbedView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

using namespace EditorTest;

namespace
{
  int sSelectionChanges = 0;
  void SCountSelectionChange() { ++sSelectionChanges; }

  class TTabbedViewTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      // The counter is static and outlives each fixture, so a count left by one test would leak
      // into the next without this.
      sSelectionChanges = 0;
      mpTabs = new TMorvexTabbedView();
      mpTabs->SetPosition(0, 0);
      mpTabs->SetSize(956, 150);
      mpRoot->AddSubview(mpTabs);
      for (int i = 0; i < 11; ++i)
      {
        mPages.push_back(new TView());
        mpTabs->AddPage(mPages.back(), TString("Tab"));
      }
      mpTabs->SetSelectionChangedFunction(TFunctionPtr<void>(&SCountSelectionChange));
    }

    void Click(int X, int Y, int Flags = kMouseFlagLeftButton)
    {
      Mouse(X, Y, 1, kMouseFlagLeftButton);
      Mouse(X, Y, 4, Flags);
    }

    TMorvexTabbedView* mpTabs = nullptr;
    std::vector<TView*> mPages;
  };
}

TEST_F(TTabbedViewTest, ElevenTabsIn956Pixels)
{
  // Tab i starts at i × 955 / 11, rounded down: tab 1 at 86.8 becomes 86, tab 6 at 520.9 becomes
  // 520. The division uses one less than the width, so column 955 belongs to no tab and gives -1.
  const int Boundaries[] = { 0, 86, 173, 260, 347, 434, 520, 607, 694, 781, 868, 955 };
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_EQ(mpTabs->TabAt(Boundaries[i]), i) << i;
    EXPECT_EQ(mpTabs->TabAt(Boundaries[i + 1] - 1), i) << i;
  }
  EXPECT_EQ(mpTabs->TabAt(955), -1);

  const TRectT<int> Area = mpTabs->PageArea();
  EXPECT_EQ(Area.Left(), 10);
  EXPECT_EQ(Area.Top(), 40);
  // 956 less a margin of 10 on either side; the height is 150 less 40 above and 10 below.
  EXPECT_EQ(Area.Width(), 936);
  EXPECT_EQ(Area.Height(), 100);

  // Pages start hidden; a selected one fills the page area.
  for (TView* pPage : mPages)
  {
    EXPECT_FALSE(pPage->IsVisible());
  }
  Click(600, 10);
  EXPECT_EQ(mpTabs->SelectedIndex(), 6);
  EXPECT_TRUE(mPages[6]->IsVisible());
  EXPECT_EQ(mPages[6]->Position(), TPointT<int>(10, 40));
  EXPECT_EQ(mPages[6]->Size(), TPointT<int>(936, 100));
  EXPECT_EQ(sSelectionChanges, 1);
}

TEST_F(TTabbedViewTest, ClicksWheelAndRepeatedReleases)
{
  mpTabs->SelectPageAt(0);
  // The press and the release share mX but have their own y, so each can miss the tab row alone.
  // The cases run in order on one view: a rejected click must leave tab 3 from the first case
  // selected.
  struct TCase { const char* mpName; int mPressY; int mX; int mY; int mFlags; int mSelected; };
  const TCase Cases[] =
  {
    { "a click on tab 3", 10, 300, 10, kMouseFlagLeftButton, 3 },
    { "a repeated release on tab 8", 10, 700, 10, kMouseFlagLeftButton | kMouseFlagAutoRepeat, 3 },
    { "a release below the tab row", 10, 700, 60, kMouseFlagLeftButton, 3 },
    { "a press below the tab row", 60, 700, 10, kMouseFlagLeftButton, 3 },
    { "a click on the last column", 10, 955, 10, kMouseFlagLeftButton, 3 },
    { "a click on tab 10", 10, 900, 29, kMouseFlagLeftButton, 10 },
  };
  for (const TCase& Case : Cases)
  {
    Mouse(Case.mX, Case.mPressY, 1, kMouseFlagLeftButton);
    Mouse(Case.mX, Case.mY, 4, Case.mFlags);
    EXPECT_EQ(mpTabs->SelectedIndex(), Case.mSelected) << Case.mpName;
  }

  // The wheel over the tab row wraps both ways; below it does nothing.
  Mouse(100, 10, 10, 0);
  EXPECT_EQ(mpTabs->SelectedIndex(), 0);
  Mouse(100, 10, 11, 0);
  EXPECT_EQ(mpTabs->SelectedIndex(), 10);
  Mouse(100, 10, 11, 0);
  EXPECT_EQ(mpTabs->SelectedIndex(), 9);
  Mouse(100, 80, 10, 0);
  EXPECT_EQ(mpTabs->SelectedIndex(), 9);

  // Hover follows the tab row only.
  Mouse(450, 10, 0, 0);
  EXPECT_EQ(mpTabs->HoverIndex(), 5);
  // The tab row covers y 0 to 29, so 30 is the first row without hover.
  Mouse(450, 30, 0, 0);
  EXPECT_EQ(mpTabs->HoverIndex(), -1);
}

TEST_F(TTabbedViewTest, RemovingTheShownPageShowsNone)
{
  mpTabs->SelectPageAt(4);
  // Holds the page while it is out of the tabs, since it is added again below.
  TPtr<TView> pPage(mPages[4]);
  mpTabs->RemovePage(pPage);
  EXPECT_EQ(mpTabs->ShownPage(), nullptr);
  EXPECT_EQ(mpTabs->NumberOfPages(), 10);
  mpTabs->AddPage(pPage, TString("Again"));
  EXPECT_FALSE(pPage->IsVisible());
  // A page that is added again goes to the end, so its index is now 10, not 4.
  mpTabs->SelectPageAt(10);
  EXPECT_TRUE(pPage->IsVisible());
}

TEST_F(TTabbedViewTest, DrawsTabsInThePositionColours)
{
  mpTabs->SelectPageAt(2);
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    const TPtr<TMemorySurface> pSurface = DrawRoot(Kind);
    // The selected tab's outline across its top, in position colour 2.
    EXPECT_EQ(SPixel(pSurface, 215 * S, 2 * S), Colors()->mDeviceColors[2]) << Kind.Name();
    // The other tabs' bars are their own colours, half covered.
    const TColor Bar = SPixel(pSurface, 40 * S, 4 * S);
    const TColor Own = Colors()->mDeviceColors[0];
    EXPECT_NE(Bar, Own) << Kind.Name();
    // Together with the check above this brackets the blend: not the full tab colour, yet clearly
    // brighter than a dark background.
    EXPECT_GT(Bar.Red(), 60) << Kind.Name();
    // Along the bottom of the tab row the outline runs in colour 2.
    EXPECT_EQ(SPixel(pSurface, 600 * S, 30 * S), Colors()->mDeviceColors[2]) << Kind.Name();
  }
}
