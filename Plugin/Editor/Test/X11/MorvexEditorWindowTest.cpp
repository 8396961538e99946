// The whole editor in a view window of the embedded kind on the test's own
// X server, at 100 % and 200 %: read back from the server, saved as PNG
// files in the build folder and checked by pixel statistics.

#include "Framework/Application/Source/Window.h"
#include "Framework/Audio/Source/AudioInit.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexAboutBox.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMainFrameView.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexProgramMenus.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Editor/Source/MorvexTabbedView.h"
#include "Plugin/Editor/Source/RotaryEncoder.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Editor/Test/EditorScreenshotChecks.h"
#include "Plugin/Editor/Test/EditorTestLookups.h"
#include "Plugin/Engine/Test/EngineRenderHarness.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"

#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace EditorTest;

namespace
{
  // The device colour a pixel is drawn in, whatever its brightness: the one
  // that a multiple of best matches the pixel's colour without its grey.
  int SNearestDeviceColor(const TRgb& Pixel, const TColor* pColors)
  {
    const double Mean = (Pixel.mRed + Pixel.mGreen + Pixel.mBlue) / 3.0;
    const double P[3] = { Pixel.mRed - Mean, Pixel.mGreen - Mean, Pixel.mBlue - Mean };
    const double PLength = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
    int Best = -1;
    double BestDistance = 1e9;
    for (int i = 0; i < TMorvexSkinColors::kNumberOfDeviceColors; ++i)
    {
      const TColor& C = pColors[i];
      const double CMean = (C.Red() + C.Green() + C.Blue()) / 3.0;
      const double D[3] = { C.Red() - CMean, C.Green() - CMean, C.Blue() - CMean };
      const double DLength = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
      double Distance = 0.0;
      if (DLength < 8.0 || PLength < 8.0)
      {
        // A grey colour matches only a grey pixel.
        Distance = (DLength < 8.0 && PLength < 8.0) ? 0.0 : 2.0;
      }
      else
      {
        for (int c = 0; c < 3; ++c)
        {
          const double Difference = P[c] / PLength - D[c] / DLength;
          Distance += Difference * Difference;
        }
      }
      if (Distance < BestDistance)
      {
        BestDistance = Distance;
        Best = i;
      }
    }
    return Best;
  }

  TImage SReadWindow(unsigned long Window)
  {
    Display* pDisplay = gXDisplay();
    XWindowAttributes Attributes;
    XGetWindowAttributes(pDisplay, Window, &Attributes);
    TImage Image;
    XImage* pImage = XGetImage(pDisplay, Window, 0, 0, Attributes.width, Attributes.height,
      AllPlanes, ZPixmap);
    if (!pImage)
    {
      return Image;
    }
    Image.mWidth = Attributes.width;
    Image.mHeight = Attributes.height;
    Image.mPixels.resize(size_t(Image.mWidth) * Image.mHeight);
    for (int y = 0; y < Image.mHeight; ++y)
    {
      for (int x = 0; x < Image.mWidth; ++x)
      {
        const unsigned long Pixel = XGetPixel(pImage, x, y);
        Image.mPixels[y * Image.mWidth + x] = { int((Pixel >> 16) & 0xFF),
          int((Pixel >> 8) & 0xFF), int(Pixel & 0xFF) };
      }
    }
    XDestroyImage(pImage);
    return Image;
  }


  // The columns of a chooser's closed text: every pixel of the text area that
  // stands out from the field's background, which the text never reaches at
  // the area's right end.
  struct TInk
  {
    int mLeft = -1;
    int mRight = -1;
    int mLastColumnHeight = 0; // rows inked in the last two columns
  };

  TInk SClosedChooserInk(const TImage& Image, const TRectT<int>& Chooser, int S)
  {
    // Text area: the control less its square arrow button at the right.
    const int Left = (Chooser.Left() + 2) * S;
    const int Right = (Chooser.Right() - Chooser.Height() - 2) * S;
    const int Top = (Chooser.Top() + 2) * S;
    const int Bottom = (Chooser.Bottom() - 2) * S;
    const auto Inked = [&](int X, int Y) {
      const TRgb& Back = Image.At(Right - 1, Y);
      const TRgb& Pixel = Image.At(X, Y);
      return std::abs(Pixel.mRed - Back.mRed) + std::abs(Pixel.mGreen - Back.mGreen) +
        std::abs(Pixel.mBlue - Back.mBlue) > 60;
    };
    TInk Ink;
    for (int x = Left; x < Right; ++x)
    {
      for (int y = Top; y < Bottom; ++y)
      {
        if (Inked(x, y))
        {
          Ink.mLeft = Ink.mLeft < 0 ? x : Ink.mLeft;
          Ink.mRight = x;
          break;
        }
      }
    }
    if (Ink.mRight >= 0)
    {
      int First = Bottom;
      int Last = Top - 1;
      for (int x = Ink.mRight - S; x <= Ink.mRight; ++x)
      {
        for (int y = Top; y < Bottom; ++y)
        {
          if (Inked(x, y))
          {
            First = std::min(First, y);
            Last = std::max(Last, y);
          }
        }
      }
      Ink.mLastColumnHeight = Last - First + 1;
    }
    return Ink;
  }

  // Resizes the editor window as a host does when the frame asks.
  class THostShell : public TAudioPluginShell
  {
  public:
    THostShell(TDocument* pDocument, TEngine* pEngine, TGui* pGui)
      : TAudioPluginShell(pDocument, pEngine, pGui)
    {
    }

    bool ResizeWindow(const TPointT<int>& Current, const TPointT<int>& Requested) override
    {
      mRequests.push_back({ Current, Requested });
      if (mpWindow)
      {
        mpWindow->SetClientSize(TPointT<int>(TMorvexMainFrameView::kWidth,
          TMorvexMainFrameView::kHeight));
      }
      return true;
    }

    TWindow* mpWindow = nullptr;
    std::vector<std::pair<TPointT<int>, TPointT<int> > > mRequests;
  };

  class TEditorWindowTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      // As the plug-in's API start-up does it.
      TSkin::SSetCreateHook(TMorvexSkin::SCreate);
      TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
      TWindow::SSetDialogsUseSystemDecorations(false);
      TTextField::SSetUsesEditWindows(true);
      ApplicationInit();
      ViewsInit();
      AudioInit();
      PluginInit();
    }

    static void TearDownTestSuite()
    {
      PluginExit();
      AudioExit();
      ViewsExit();
      ApplicationExit();
      TSkin::SSetCreateHook(nullptr);
      TSkinColors::SSetCreateHook(nullptr);
    }

    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      SetScale(TGraphPortEnums::kScaleFactor100);
      mpHarness = std::make_unique<TEngineRenderHarness>();
      LoadKnownBank();
      mpFrame = new TMorvexMainFrameView(Document(), mpHarness->Engine());
      mpShell = new THostShell(Document(), mpHarness->Engine(), mpFrame);
      gDrainXEvents();
    }

    void TearDown() override
    {
      if (mpWindow)
      {
        mpWindow->SetMainFrameView(nullptr);
        mpWindow->Close();
        mpWindow = nullptr;
      }
      gDrainXEvents();
      mpShell = nullptr;
      mpFrame = nullptr;
      mpHarness.reset();
      SetScale(TGraphPortEnums::kScaleFactor100);
      gDrainXEvents();
    }

    TMorvexDocument* Document() const { return mpHarness->Document(); }

    static void SetScale(TGraphPortEnums::TScaleFactor Factor)
    {
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor = Factor;
    }

    // One sequence of known blocks in the active scene: 4 beats of 4 steps.
    void LoadKnownBank()
    {
      TMorvexSequencer* pSequencer = mpHarness->Scene()->Sequencer();
      pSequencer->NumBeats().SetValue(4);
      pSequencer->NumStepsPerBeat().SetValue(4);
      const struct { int mDevice; int mFrom; int mLength; } Blocks[] =
      {
        { 0, 0, 4 }, { 1, 4, 2 }, { 3, 8, 4 }, { 5, 2, 3 }, { 7, 12, 4 }, { 9, 6, 6 },
      };
      for (const auto& Block : Blocks)
      {
        pSequencer->Sequence(Block.mDevice).SetStep(Block.mFrom, TMorvexSequence::kTrigger);
        for (int s = Block.mFrom + 1; s < Block.mFrom + Block.mLength; ++s)
        {
          pSequencer->Sequence(Block.mDevice).SetStep(s, TMorvexSequence::kHold);
        }
      }
    }

    // The editor in an embedded view window at the screen's top left; the
    // window is filled with the probe colour before the editor draws.
    void OpenEditor()
    {
      mpWindow = new TViewWindow(nullptr, TWindow::kEmbedded);
      mpShell->mpWindow = mpWindow;
      mpWindow->SetMainFrameView(mpFrame);
      mpWindow->SetClientPositionAndSize(TPointT<int>(0, 0),
        TPointT<int>(TMorvexMainFrameView::kWidth, TMorvexMainFrameView::kHeight));
      mpWindow->Show(false, true);
      gDrainXEvents();
    }

    TImage Capture(const std::string& Name)
    {
      Display* pDisplay = gXDisplay();
      const unsigned long Window = mpWindow->PlatformWindowHandle();
      XSetWindowBackground(pDisplay, Window, kProbe);
      XClearWindow(pDisplay, Window);
      XSync(pDisplay, False);
      mpWindow->InvalidateAll();
      mpFrame->UpdateLinkedValues();
      mpWindow->Paint();
      gDrainXEvents();
      const TImage Image = SReadWindow(Window);
      const std::string Path = std::string(MORVEX_SCREENSHOT_FOLDER) + "/" + Name;
      EXPECT_TRUE(gWritePng(Image, Path)) << Path;
      return Image;
    }

    TMorvexSkinColors* Colors() const { return TMorvexSkinColors::SInstance(); }

    // The first shown view of the class in the frame.
    template <class T>
    T* First() const { return gFirstShown<T>(mpFrame); }

    void CheckImage(const TImage& Image, int S)
    {
      SCOPED_TRACE("scale " + std::to_string(S));
      gCheckNoProbe(Image);
      gCheckEditorLayout(Image, S, mpFrame);

      // The matrix: grid back, column lines, beat lines and the blocks.
      TMorvexSequencerMatrixView* pMatrix = First<TMorvexSequencerMatrixView>();
      const TRectT<int> M = pMatrix->AbsoluteRect();
      const TColor GridBack = Colors()->PaletteColor(TMorvexSkinColors::kGridBack);
      const TColor GridLine = Colors()->PaletteColor(TMorvexSkinColors::kGridLine);
      const TColor BeatLine = Colors()->PaletteColor(TMorvexSkinColors::kGridHighlight);
      EXPECT_EQ(GridBack, TColor(0, 2, 4));
      const int EmptyRow = 6;
      const int RowY = (M.Top() * S + (2 * EmptyRow + 1) * M.Height() * S / 22);
      for (int Column = 1; Column < 16; ++Column)
      {
        const int X = M.Left() * S + Column * M.Width() * S / 16;
        const TColor Expected = Column % 4 == 0 ? BeatLine : GridLine;
        bool Found = false;
        for (int dx = -2 * S; dx <= S; ++dx)
        {
          Found = Found || gNear(Image.At(X + dx, RowY), Expected, 6);
        }
        EXPECT_TRUE(Found) << "line of column " << Column;
        const int Middle = M.Left() * S + (2 * Column + 1) * M.Width() * S / 32;
        EXPECT_TRUE(gNear(Image.At(Middle, RowY), GridBack, 6)) << "cell " << Column;
      }
      const struct { int mRow; int mStep; } Blocks[] =
      {
        { 0, 1 }, { 1, 4 }, { 3, 9 }, { 5, 3 }, { 7, 13 }, { 9, 8 },
      };
      for (const auto& Block : Blocks)
      {
        const int X = M.Left() * S + (2 * Block.mStep + 1) * M.Width() * S / 32;
        const int Y = M.Top() * S + (2 * Block.mRow + 1) * M.Height() * S / 22;
        EXPECT_EQ(SNearestDeviceColor(Image.At(X, Y), Colors()->mDeviceColors), Block.mRow)
          << "block in row " << Block.mRow;
      }

      // Effect-list rows and tab bars in the position colours.
      TMorvexSequencerEffectListView* pList = First<TMorvexSequencerEffectListView>();
      const TRectT<int> L = pList->AbsoluteRect();
      TMorvexTabbedView* pTabs = First<TMorvexTabbedView>();
      const TRectT<int> T = pTabs->AbsoluteRect();
      for (int Position = 0; Position < 11; ++Position)
      {
        const int Y = L.Top() * S + (2 * Position + 1) * L.Height() * S / 22;
        EXPECT_EQ(SNearestDeviceColor(Image.At((L.Left() + 107) * S, Y), Colors()->mDeviceColors),
          Position) << "row " << Position;
        const int X = T.Left() * S + (2 * Position + 1) * T.Width() * S / 22;
        int Matches = 0;
        for (int y = T.Top() * S; y < (T.Top() + 8) * S; ++y)
        {
          const TRgb& Bar = Image.At(X, y);
          const bool Coloured = std::max({ Bar.mRed, Bar.mGreen, Bar.mBlue }) > 90;
          Matches += (Coloured &&
            SNearestDeviceColor(Bar, Colors()->mDeviceColors) == Position) ? 1 : 0;
        }
        EXPECT_GT(Matches, 0) << "tab " << Position;
      }
    }

    std::unique_ptr<TEngineRenderHarness> mpHarness;
    TPtr<TMorvexMainFrameView> mpFrame;
    TPtr<THostShell> mpShell;
    TPtr<TViewWindow> mpWindow;
  };
}

TEST_F(TEditorWindowTest, LooksFinishedAtBothScales)
{
  OpenEditor();
  const TImage Small = Capture("editor-100.png");
  ASSERT_EQ(Small.mWidth, 962);
  ASSERT_EQ(Small.mHeight, 595);
  CheckImage(Small, 1);

  // The pages with the most controls, for the record.
  for (const int Device : { 8, 9 })
  {
    Document()->SelectedDevice().SetValue(mpHarness->Program()->PositionOfDevice(Device));
    const TImage Page = Capture("editor-100-page" + std::to_string(Device) + ".png");
    gCheckNoProbe(Page);
  }
  Document()->SelectedDevice().SetValue(0);

  SetScale(TGraphPortEnums::kScaleFactor200);
  gDrainXEvents();
  ASSERT_EQ(mpShell->mRequests.size(), 1u);
  EXPECT_EQ(mpShell->mRequests[0].first, TPointT<int>(962, 595));
  EXPECT_EQ(mpShell->mRequests[0].second, TPointT<int>(1924, 1190));
  const TImage Large = Capture("editor-200.png");
  ASSERT_EQ(Large.mWidth, 1924);
  ASSERT_EQ(Large.mHeight, 1190);
  CheckImage(Large, 2);

  gCheckEditorRedrawn(Small, Large, mpFrame);
}

// The program panel's closed choosers show every entry in full, not cut to
// "Be." or "1/." with full stops.
TEST_F(TEditorWindowTest, ClosedChoosersReadInFull)
{
  // Each text's advance in the standard font, Vera at 11 pixels per unit:
  // the ink of a text cut with full stops is narrower by several glyphs.
  const struct
  {
    bool mQuantize;
    int mValue;
    const char* mText;
    int mAdvance;
  } kCases[] = {
    { false, 0, "Host", 25 }, { false, 1, "Gate", 27 }, { false, 2, "Latch", 30 },
    { true, 0, "Off", 17 }, { true, 1, "Beat", 26 }, { true, 2, "1/8th", 29 },
    { true, 3, "1/16th", 36 },
  };
  OpenEditor();
  for (const int S : { 1, 2 })
  {
    SetScale(S == 1 ? TGraphPortEnums::kScaleFactor100 : TGraphPortEnums::kScaleFactor200);
    gDrainXEvents();
    for (const auto& Case : kCases)
    {
      SCOPED_TRACE(std::string(Case.mText) + " at scale " + std::to_string(S));
      TMorvexProgramPanelView* pPanel = First<TMorvexProgramPanelView>();
      ASSERT_NE(pPanel, nullptr);
      TView* pChooser = Case.mQuantize ? (TView*)pPanel->QuantizeMenu()->PopUpMenu()
        : (TView*)pPanel->TriggerMenu()->PopUpMenu();
      (Case.mQuantize ? mpHarness->Program()->QuantizeFactor()
        : mpHarness->Program()->TriggerMode()).SetValue(Case.mValue);
      const TImage Image = Capture("chooser-" + std::to_string(S) + ".png");
      ASSERT_EQ(Image.mWidth, 962 * S);
      const TInk Ink = SClosedChooserInk(Image, pChooser->AbsoluteRect(), S);
      ASSERT_GE(Ink.mLeft, 0);
      EXPECT_GE(Ink.mRight - Ink.mLeft + 1, (Case.mAdvance - 4) * S);
      // The last glyph is a letter or a digit, not a full stop on the baseline.
      EXPECT_GT(Ink.mLastColumnHeight, 2 * S);
    }
  }
}

// The open Trigger and Quantize lists, at 100 % and 200 %, saved beside the
// other screenshots. The list holds the keyboard focus, so its four corner
// marks (L-shaped, in the selection colour, inside the corners of the item
// area) show; the first row is the current one, under the selection bar,
// and every row shows text beside the marks.
TEST_F(TEditorWindowTest, OpenChooserListsShowTheFocusMarksInTheirCorners)
{
  const auto SameColour = [](const TRgb& A, const TRgb& B) {
    return std::abs(A.mRed - B.mRed) <= 3 && std::abs(A.mGreen - B.mGreen) <= 3 &&
      std::abs(A.mBlue - B.mBlue) <= 3;
  };
  OpenEditor();
  for (const int S : { 1, 2 })
  {
    SetScale(S == 1 ? TGraphPortEnums::kScaleFactor100 : TGraphPortEnums::kScaleFactor200);
    gDrainXEvents();
    for (const bool Quantize : { false, true })
    {
      SCOPED_TRACE(std::string(Quantize ? "Quantize" : "Trigger") + " at scale " +
        std::to_string(S));
      TMorvexProgramPanelView* pPanel = First<TMorvexProgramPanelView>();
      ASSERT_NE(pPanel, nullptr);
      TPopUpMenu* pMenu = Quantize ? pPanel->QuantizeMenu()->PopUpMenu()
        : pPanel->TriggerMenu()->PopUpMenu();
      (Quantize ? mpHarness->Program()->QuantizeFactor()
        : mpHarness->Program()->TriggerMode()).SetValue(0);
      pMenu->Open();
      gDrainXEvents();
      ASSERT_TRUE(pMenu->IsPopupOpen());
      TViewWindow* pPopup = pMenu->PopupWindow();
      pPopup->InvalidateAll();
      pPopup->Paint();
      gDrainXEvents();
      const TImage Image = SReadWindow(pPopup->PlatformWindowHandle());
      const std::string Name = std::string("open-list-") + (Quantize ? "quantize" : "trigger") +
        "-" + std::to_string(S) + ".png";
      EXPECT_TRUE(gWritePng(Image, std::string(MORVEX_SCREENSHOT_FOLDER) + "/" + Name));

      // Rows of 16 units, one per entry, from the top.
      const int Rows = pMenu->Entries().Size();
      ASSERT_EQ(Image.mHeight, Rows * 16 * S);
      const int W = Image.mWidth / S;
      const int H = Rows * 16;
      // Mark length and bar thickness by the item area's size.
      const int L = (H > 200 && W > 200) ? 24 : (H > 100 && W > 100) ? 18 : H <= 40 ? 6 :
        W > 40 ? 10 : 6;
      const int T = (L == 6) ? 2 : 3;
      const auto Px = [&](int X, int Y) { return Image.At(X * S + S / 2, Y * S + S / 2); };
      // The selection bar of the first row, away from its text.
      const TRgb Selection = Px(W - L - 2, 8);
      const TRgb Back = Px(W / 2, H - T - 2);
      EXPECT_FALSE(SameColour(Selection, Back));
      // The bottom marks: both bars, in the selection colour.
      for (const TPointT<int>& Unit : { TPointT<int>(0, H - 1), TPointT<int>(T - 1, H - L),
             TPointT<int>(L - 1, H - T), TPointT<int>(W - 1, H - 1),
             TPointT<int>(W - T, H - L), TPointT<int>(W - L, H - T) })
      {
        EXPECT_TRUE(SameColour(Px(Unit.X(), Unit.Y()), Selection)) << Unit.X() << "," << Unit.Y();
      }
      // Beside them the list's background.
      for (const TPointT<int>& Unit : { TPointT<int>(L, H - 1), TPointT<int>(0, H - L - 1),
             TPointT<int>(W - L - 1, H - 1), TPointT<int>(W - 1, H - L - 1) })
      {
        EXPECT_TRUE(SameColour(Px(Unit.X(), Unit.Y()), Back)) << Unit.X() << "," << Unit.Y();
      }
      // Text in every row below the first, right of the marks' bars.
      for (int Row = 1; Row < Rows; ++Row)
      {
        int Ink = 0;
        for (int y = (Row * 16 + 2) * S; y < (Row * 16 + 14) * S; ++y)
        {
          for (int x = T * S; x < (W - T) * S; ++x)
          {
            Ink += SameColour(Image.At(x, y), Back) ? 0 : 1;
          }
        }
        EXPECT_GT(Ink, 20 * S * S) << "row " << Row;
      }
      pPopup->Close();
      gDrainXEvents();
    }
  }
}

TEST_F(TEditorWindowTest, DetachingClosesTheAboutBox)
{
  OpenEditor();
  EXPECT_EQ(mpFrame->ScaleFactor(), TFraction(4, 4));
  TMorvexAboutBox* pBox = new TMorvexAboutBox(mpWindow);
  gDrainXEvents();
  ASSERT_EQ(TMorvexAboutBox::SInstance(), pBox);
  ASSERT_TRUE(pBox->IsOpen());
  mpWindow->SetMainFrameView(nullptr);
  gDrainXEvents();
  EXPECT_TRUE(TMorvexAboutBox::SInstance() == nullptr || !TMorvexAboutBox::SInstance()->IsOpen());

  // The editor opens again in a new window at 200 %: the first change
  // computes from the factor the window had when the frame was attached.
  mpWindow->Close();
  mpWindow = nullptr;
  gDrainXEvents();
  SetScale(TGraphPortEnums::kScaleFactor200);
  gDrainXEvents();
  EXPECT_TRUE(mpShell->mRequests.empty());
  OpenEditor();
  EXPECT_EQ(mpFrame->ScaleFactor().Quotient(), 2.0);
  SetScale(TGraphPortEnums::kScaleFactor100);
  gDrainXEvents();
  ASSERT_EQ(mpShell->mRequests.size(), 1u);
  EXPECT_EQ(mpShell->mRequests[0].first, TPointT<int>(1924, 1190));
  EXPECT_EQ(mpShell->mRequests[0].second, TPointT<int>(962, 595));
}
