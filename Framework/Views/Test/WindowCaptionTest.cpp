/*
 * Checks a window caption without a window: where its buttons, drag bar and title lie at a given
 * width, how the title text is put together, and which entries the window menu has. Setting the
 * size lays out the parts, so the tests set a width and then read positions.
 */
#include "Framework/Views/Source/WindowCaption.h"
#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Views/Source/Button.h"

namespace
{
  typedef TViewTest TWindowCaptionTest;

  // The null argument leaves the caption without a window. The height is 22 in every test; only
  // the buttons and the width vary.
  TPtr<TWindowCaption> gCaption(int Buttons, int Width)
  {
    TPtr<TWindowCaption> pCaption(new TWindowCaption(nullptr, Buttons, false));
    pCaption->SetSize(Width, 22);
    return pCaption;
  }
}

TEST_F(TWindowCaptionTest, ButtonsFromTheRightOverlapByTwoAndTheRestIsTitle)
{
  const TPtr<TWindowCaption> pCaption = gCaption(TWindowCaption::kCaptionClose |
    TWindowCaption::kCaptionMaximize | TWindowCaption::kCaptionMinimize, 300);
  // Laid out from the right with a margin of 2: 300 - 2 - 36 = 262. Each further button starts 20
  // to the left of the one before.
  EXPECT_EQ(pCaption->CloseButton()->Width(), 36);
  EXPECT_EQ(pCaption->CloseButton()->Position(), TPointT<int>(262, 2));
  EXPECT_EQ(pCaption->MaximizeButton()->Position(), TPointT<int>(242, 2));
  EXPECT_EQ(pCaption->MinimizeButton()->Position(), TPointT<int>(222, 2));
  // Drag bar and title share one rectangle: from 4 on the left to 2 before the leftmost button,
  // 222 - 2 - 4 = 216.
  for (TView* pView : { pCaption->DragBar(), pCaption->Title() })
  {
    EXPECT_TRUE(pView->IsVisible());
    EXPECT_EQ(pView->Position(), TPointT<int>(4, 0));
    EXPECT_EQ(pView->Size(), TPointT<int>(216, 22));
  }
  EXPECT_FALSE(pCaption->Icon()->IsVisible());
}

TEST_F(TWindowCaptionTest, CloseAloneIsNarrowAndATooNarrowCaptionHidesTheTitle)
{
  const TPtr<TWindowCaption> pCaption = gCaption(TWindowCaption::kCaptionClose, 300);
  EXPECT_EQ(pCaption->Buttons(), TWindowCaption::kCaptionClose);
  // Alone, the close button is 22 wide instead of 36: 300 - 2 - 22 = 276, which leaves 276 - 2 - 4
  // = 270 for the title.
  EXPECT_EQ(pCaption->CloseButton()->Size(), TPointT<int>(22, 18));
  EXPECT_EQ(pCaption->CloseButton()->Position(), TPointT<int>(276, 2));
  EXPECT_EQ(pCaption->MaximizeButton(), nullptr);
  EXPECT_EQ(pCaption->Title()->Size(), TPointT<int>(270, 22));

  // The button would start at 30 - 2 - 22 = 6, which leaves 6 - 2 - 4 = 0 for the title.
  pCaption->SetSize(30, 22);
  EXPECT_FALSE(pCaption->Title()->IsVisible());
  EXPECT_FALSE(pCaption->DragBar()->IsVisible());
}

TEST_F(TWindowCaptionTest, TitleTextFromFileNameAndTitle)
{
  // Only the part after the last slash is used, and the dash appears only when both parts have
  // text.
  EXPECT_EQ(TWindowCaption::STitleText("/home/u/b.xml", "Edit"), TString("b.xml - Edit"));
  EXPECT_EQ(TWindowCaption::STitleText("", "Edit"), TString("Edit"));
  EXPECT_EQ(TWindowCaption::STitleText("/home/u/b.xml", ""), TString("b.xml"));
  EXPECT_EQ(TWindowCaption::STitleText("b.xml", "Edit"), TString("b.xml - Edit"));
}

TEST_F(TWindowCaptionTest, WindowMenuEntries)
{
  const TPtr<TWindowCaption> pCaption = gCaption(TWindowCaption::kCaptionClose, 300);
  const TList<TPtr<TMenuEntry> > Entries = pCaption->WindowMenuEntries();
  // Stops the test on a wrong count, because the lines below index the list.
  ASSERT_EQ(Entries.Size(), 4);
  const char* const Names[] = { "Restore", "Minimize", "Maximize", "Close" };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(Entries[i]->Name(), TString(Names[i]));
  }
  // Without a window nothing is maximized.
  EXPECT_FALSE(Entries[0]->IsEnabled());
  EXPECT_TRUE(Entries[2]->IsEnabled());
  EXPECT_TRUE(Entries[3]->HasSeparator());
}
