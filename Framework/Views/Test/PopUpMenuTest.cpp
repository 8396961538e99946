#include "Framework/Views/Test/ControlsTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/PopUpMenu.h"

namespace
{
  typedef TKeyboardKey K;

  class TPopUpMenuTest : public TControlsTest
  {
  protected:
    void SetUp() override
    {
      TControlsTest::SetUp();
      SWriteIcon(TSkinTestEnvironment::sResources + "Skin/Icons/ArrowDown.bmp", 9, 9);
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
      mValue = -1;
    }
    void TearDown() override
    {
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TControlsTest::TearDown();
    }

    TObservableBaseType<int> mValue;
  };
}

TEST_F(TPopUpMenuTest, NewMenuShowsNoneAndStaysIdle)
{
  TPtr<TPopUpMenu> pMenu(new TPopUpMenu(&mValue));
  EXPECT_EQ(pMenu->Size(), TPointT<int>(60, 18));
  EXPECT_EQ(pMenu->ShownText(), TString("None"));
  EXPECT_FALSE(pMenu->HasEntries());
  EXPECT_FALSE(pMenu->ArrowButton()->IsVisible());
  EXPECT_FALSE(pMenu->OnMouseWheelDown(5, 5, 0));
  pMenu->SelectNextEntry();
  pMenu->SelectPreviousEntry();
  EXPECT_EQ(mValue.Value(), -1);
  EXPECT_TRUE(pMenu->ToolTipText().IsEmpty());

  // One entry: still no arrow button and no wheel.
  pMenu->SetEntries(gTextList({ "Host" }), TList<TString>());
  EXPECT_FALSE(pMenu->ArrowButton()->IsVisible());
  EXPECT_FALSE(pMenu->OnMouseWheelDown(5, 5, 0));
  // An empty list brings the placeholder back.
  pMenu->SetEntries(gTextList({ "Host", "Gate" }), TList<TString>());
  EXPECT_TRUE(pMenu->ArrowButton()->IsVisible());
  pMenu->SetEntries(TList<TString>(), TList<TString>());
  EXPECT_FALSE(pMenu->HasEntries());
  EXPECT_EQ(pMenu->Entries().Size(), 1);
  EXPECT_EQ(pMenu->ShownText(), TString("None"));
}

TEST_F(TPopUpMenuTest, ArrowsWrapAndTheWheelStopsAtTheEnds)
{
  TPtr<TPopUpMenu> pMenu(new TPopUpMenu(&mValue));
  pMenu->SetEntries(gTextList({ "Off", "Beat", "1/8th", "1/16th" }), TList<TString>());
  pMenu->SelectNextEntry();
  EXPECT_EQ(mValue.Value(), 0);
  mValue = -1;
  pMenu->SelectPreviousEntry();
  EXPECT_EQ(mValue.Value(), 3);
  pMenu->SelectNextEntry();
  EXPECT_EQ(mValue.Value(), 0);
  pMenu->SelectPreviousEntry();
  EXPECT_EQ(mValue.Value(), 3);
  EXPECT_TRUE(pMenu->OnMouseWheelDown(5, 5, 0));
  EXPECT_EQ(mValue.Value(), 3);
  mValue = 0;
  EXPECT_TRUE(pMenu->OnMouseWheelUp(5, 5, 0));
  EXPECT_EQ(mValue.Value(), 0);
  EXPECT_TRUE(pMenu->OnMouseWheelDown(5, 5, 0));
  EXPECT_EQ(mValue.Value(), 1);
  EXPECT_EQ(pMenu->ShownText(), TString("Beat"));
  mValue = 7;
  EXPECT_EQ(pMenu->ShownText(), TString("None"));
  pMenu->SetEnabled(false);
  EXPECT_FALSE(pMenu->OnMouseWheelUp(5, 5, 0));
}

TEST_F(TPopUpMenuTest, DisplayTextsOfAnotherLengthShowTheEntries)
{
  TPtr<TPopUpMenu> pMenu(new TPopUpMenu(&mValue));
  pMenu->SetEntries(gTextList({ "001: Lead", "002: Pad" }), gTextList({ "Lead", "Pad" }));
  mValue = 1;
  EXPECT_EQ(pMenu->ShownText(), TString("Pad"));
  pMenu->SetEntries(gTextList({ "001: Lead", "002: Pad", "003: Bass" }), gTextList({ "Lead" }));
  mValue = 2;
  EXPECT_EQ(pMenu->DisplayTexts().Size(), 3);
  EXPECT_EQ(pMenu->ShownText(), TString("003: Bass"));
}

TEST_F(TPopUpMenuTest, Placement)
{
  const TRectT<int> Work(0, 0, 1000, 800);
  const TFraction One(1, 1);
  const TRectT<int> Short(0, 0, 1000, 400);
  struct TCase
  {
    const char* mName;
    int mEntries;
    int mWidest;
    TPointT<int> mCorner;
    TRectT<int> mWork;
    int mHeight;
    int mWidth;
    TPointT<int> mPosition;
  };
  const TCase Cases[] = {
    // Upper half: below the menu, full height, the menu's width.
    { "below", 4, 30, TPointT<int>(100, 100), Work, 64, 60, TPointT<int>(100, 118) },
    // Lower half: upward, ending at the menu's top.
    { "above", 4, 30, TPointT<int>(100, 500), Work, 64, 60, TPointT<int>(100, 436) },
    // 200 free pixels below: 200 / 16 - 1 = 11 rows and 16 wider for the bar.
    { "rows", 40, 100, TPointT<int>(100, 182), Short, 176, 122, TPointT<int>(100, 200) },
    // Shifted left to end at the right edge.
    { "right", 4, 200, TPointT<int>(900, 100), Work, 64, 206, TPointT<int>(794, 118) },
    // Capped at three quarters of the work area.
    { "cap", 4, 2000, TPointT<int>(10, 100), Work, 64, 750, TPointT<int>(10, 118) },
    // 20 pixels free on the opening side: still one row.
    { "one row", 10, 30, TPointT<int>(100, 2), TRectT<int>(0, 0, 1000, 40), 16, 60,
      TPointT<int>(100, 20) },
  };
  for (const TCase& Case : Cases)
  {
    const TPopupPlacement Place = TPopUpMenu::SPlace(Case.mEntries, Case.mWidest, 60, 18,
      Case.mCorner, Case.mWork, One, One);
    EXPECT_EQ(Place.mHeight, Case.mHeight) << Case.mName;
    EXPECT_EQ(Place.mWidth, Case.mWidth) << Case.mName;
    EXPECT_EQ(Place.mPosition, Case.mPosition) << Case.mName;
  }
  // Twice the scale: pixels double, units stay.
  const TPopupPlacement Scaled = TPopUpMenu::SPlace(4, 30, 60, 18, TPointT<int>(100, 100),
    Work, TFraction(2, 1), One);
  EXPECT_EQ(Scaled.mHeight, 64);
  EXPECT_EQ(Scaled.mPosition, TPointT<int>(100, 136));
}

TEST_F(TPopUpMenuTest, ListChoosesAndEscapeKeepsTheValue)
{
  TPtr<TPopUpMenu> pMenu(new TPopUpMenu(&mValue));
  pMenu->SetEntries(gTextList({ "Host", "Gate", "Latch" }), TList<TString>());
  mValue = 1;
  TPtr<TPopupMainFrameView> pRoot(
    new TPopupMainFrameView(pMenu.Object(), &mValue, pMenu->Entries(), true));
  pRoot->SetSize(60, 48);
  TPopupListView* pList = pRoot->ListView();
  EXPECT_EQ(pList->SelectedItem(), 1);
  EXPECT_EQ(pList->RowHeight(), 16);
  // The selection follows the pointer.
  pList->OnMouseMove(5, 40, 0);
  EXPECT_EQ(pList->SelectedItem(), 2);
  EXPECT_TRUE(pList->OnKey(K(K::kKeyEscape), TKeyboardEvent::kKeyDown, false));
  EXPECT_EQ(mValue.Value(), 1);
  EXPECT_TRUE(pList->OnKey(K(K::kKeyReturn), TKeyboardEvent::kKeyDown, false));
  EXPECT_EQ(mValue.Value(), 2);
  // An auto-repeat release chooses nothing.
  pList->OnMouseMove(5, 2, 0);
  EXPECT_FALSE(pList->OnLeftMouseUp(5, 2, kMouseFlagAutoRepeat));
  EXPECT_EQ(mValue.Value(), 2);
  EXPECT_TRUE(pList->OnLeftMouseUp(5, 2, 0));
  EXPECT_EQ(mValue.Value(), 0);

  // Without its menu the open list writes nothing.
  pMenu = nullptr;
  pList->OnMouseMove(5, 20, 0);
  EXPECT_TRUE(pList->OnKey(K(K::kKeyReturn), TKeyboardEvent::kKeyDown, false));
  EXPECT_EQ(mValue.Value(), 0);
}
