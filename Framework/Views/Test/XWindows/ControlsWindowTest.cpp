// Every control of the toolkit in a real window on the test's own server:
// clicked through XTest, then photographed and the picture checked.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ButtonField.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/ScrollBar.h"
#include "Framework/Views/Source/ViewWindow.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{
  // Receives the callbacks of the controls and holds the values behind the scroll bars. Both bars
  // read and write the same mPosition and mTotal, so moving one moves the other.
  struct TClicks
  {
    void Button() { ++mButton; }
    void Increment() { ++mIncrement; }
    void Decrement() { ++mDecrement; }
    void Field(int Index) { mFieldIndex = Index; }
    void Icon() { ++mIcon; }
    int Position() { return mPosition; }
    void SetPosition(int Position) { mPosition = Position; }
    int Visible() { return 100; }
    int Total() { return mTotal; }
    void SetTotal(int Total) { mTotal = Total; }

    int mButton = 0;
    int mIncrement = 0;
    int mDecrement = 0;
    // -1 stands for no click yet, since 0 is a valid index.
    int mFieldIndex = -1;
    int mIcon = 0;
    int mPosition = 0;
    int mTotal = 1000;
  };

  // The window's picture as FreeImage reads it back from the PNG.
  struct TPicture
  {
    // FreeImage counts rows from the bottom, so Y is turned round to match window coordinates. The
    // channels weigh 3, 6 and 1 tenths: 200, 40, 40 gives 880 / 10 = 88.
    int Luminance(int X, int Y) const
    {
      RGBQUAD Color;
      FreeImage_GetPixelColor(mpImage, X, FreeImage_GetHeight(mpImage) - 1 - Y, &Color);
      return (Color.rgbRed * 3 + Color.rgbGreen * 6 + Color.rgbBlue) / 10;
    }
    // Right and bottom are exclusive. Rect must not be empty, because the sum is divided by its
    // area, and must lie inside the picture.
    double MeanLuminance(const TRectT<int>& Rect) const
    {
      double Sum = 0.0;
      for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
      {
        for (int x = Rect.Left(); x < Rect.Right(); ++x)
        {
          Sum += Luminance(x, y);
        }
      }
      return Sum / (Rect.Width() * Rect.Height());
    }
    // Maps a colour, packed as 0xRRGGBB, to its number of pixels. Row order does not matter for
    // counting, so nothing is flipped here.
    std::map<unsigned, int> Histogram() const
    {
      std::map<unsigned, int> Counts;
      for (unsigned y = 0; y < FreeImage_GetHeight(mpImage); ++y)
      {
        for (unsigned x = 0; x < FreeImage_GetWidth(mpImage); ++x)
        {
          RGBQUAD Color;
          FreeImage_GetPixelColor(mpImage, x, y, &Color);
          ++Counts[(Color.rgbRed << 16) | (Color.rgbGreen << 8) | Color.rgbBlue];
        }
      }
      return Counts;
    }

    // A plain handle without a destructor: whoever asked for the picture unloads it. It stays null
    // when the window could not be read.
    FIBITMAP* mpImage = nullptr;
  };

  // Keeps the click target beside the window. The controls hold pointers into mClicks, so TearDown
  // drops the window while the fixture, and with it the target, still exists.
  class TControlsWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      ASSERT_TRUE(gHasXTest());
      const std::string Icons = TSkinTestEnvironment::sResources + "Skin/Icons/";
      std::filesystem::create_directories(Icons);
      // FreeImage has to be ready before the first image is written, and the icons are on disk
      // before the toolkit starts and the test loads some of them by name.
      GraphicsTest::gInitFreeImageForTests();
      for (const char* pName : { "KeyCommand_Linux", "KeyAlt_Linux", "KeyMeta_Linux",
        "KeyShift_Linux", "ArrowLeft", "ArrowRight", "Icon" })
      {
        // Draws a white cross and one diagonal on a 9 × 9 field of zeros: 4, 0 and 3, 3 are set,
        // 1, 0 is not.
        ASSERT_TRUE(GraphicsTest::gWriteImageFile(Icons + pName + ".bmp", 9, 9, false,
          [](int x, int y) { return (x == 4 || y == 4 || x == y) ? 0xffffffu : 0u; }));
      }
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      ViewsInit();
      // Clicks and picture samples use fixed pixel positions that hold at this scale.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      SDrain();
    }

    void TearDown() override
    {
      // Releases a button that a stopped test may have left down on the server, before the window
      // goes.
      XTestFakeButtonEvent(gXDisplay(), 1, False, 0);
      SDrain();
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      // The window is created by the test and not by SetUp, so it may be null here. The frame view
      // is detached before closing, and the pointer is dropped before the toolkit shuts down.
      if (mpWindow)
      {
        mpWindow->SetMainFrameView(nullptr);
        mpWindow->Close();
        mpWindow = nullptr;
      }
      SDrain();
      ViewsExit();
      ApplicationExit();
    }

    static void SDrain() { gDrainXEvents(); }

    // DX and DY count from the view's own corner. XTest presses wherever the pointer is, so the
    // move comes first, and the drains have move, press and release handled one by one. The
    // pointer stays on the view afterwards.
    void Click(const TView* pView, int DX, int DY)
    {
      const TPointT<int> Point = mpWindow->ClientToScreen(TPointT<int>(
        pView->AbsolutePosition().X() + DX, pView->AbsolutePosition().Y() + DY));
      XTestFakeMotionEvent(gXDisplay(), -1, Point.X(), Point.Y(), 0);
      SDrain();
      XTestFakeButtonEvent(gXDisplay(), 1, True, 0);
      SDrain();
      XTestFakeButtonEvent(gXDisplay(), 1, False, 0);
      SDrain();
    }

    // Returns the child in its own type, so the caller can go on setting it up. Width 0 leaves the
    // size to the control, as for the button pairs and the rack, and Height is then ignored.
    template <class T>
    T* Add(T* pChild, int X, int Y, int Width = 0, int Height = 0)
    {
      pChild->SetPosition(X, Y);
      if (Width > 0)
      {
        pChild->SetSize(Width, Height);
      }
      mpWindow->MainFrameView()->AddSubview(pChild);
      return pChild;
    }

    // The client area from the server, saved as PNG and read back.
    TPicture Photograph(const std::string& Path)
    {
      // Outstanding painting is done and drained first, as XGetImage returns what the server has
      // drawn by then.
      mpWindow->Paint();
      SDrain();
      const TPointT<int> Size = mpWindow->ClientSize();
      XImage* pImage = XGetImage(gXDisplay(), mpWindow->PlatformWindowHandle(), 0, 0, Size.X(),
        Size.Y(), AllPlanes, ZPixmap);
      TPicture Picture;
      if (!pImage)
      {
        return Picture;
      }
      FIBITMAP* pBitmap = FreeImage_Allocate(Size.X(), Size.Y(), 24);
      for (int y = 0; y < Size.Y(); ++y)
      {
        // Scan lines are stored bottom up, so window row 0 goes to the last line. A pixel takes 3
        // bytes, and the FI_RGBA constants give the byte order FreeImage uses on this platform.
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, Size.Y() - 1 - y);
        for (int x = 0; x < Size.X(); ++x)
        {
          const unsigned long Value = XGetPixel(pImage, x, y);
          pLine[3 * x + FI_RGBA_RED] = (BYTE)(Value >> 16);
          pLine[3 * x + FI_RGBA_GREEN] = (BYTE)(Value >> 8);
          pLine[3 * x + FI_RGBA_BLUE] = (BYTE)Value;
        }
      }
      XDestroyImage(pImage);
      EXPECT_TRUE(FreeImage_Save(FIF_PNG, pBitmap, Path.c_str(), 0));
      FreeImage_Unload(pBitmap);
      // Loading the file again puts the saved PNG under test as well. If saving failed, the handle
      // may come back null, which the test checks before using it.
      Picture.mpImage = FreeImage_Load(FIF_PNG, Path.c_str(), 0);
      return Picture;
    }

    TPtr<TViewWindow> mpWindow;
    TClicks mClicks;
  };
}

TEST_F(TControlsWindowTest, EveryControlInEveryStateClickedAndPhotographed)
{
  mpWindow = new TViewWindow(nullptr, TWindow::kNormal);
  mpWindow->SetMainFrameView(new TMainFrameView());
  mpWindow->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(480, 240));
  mpWindow->Show(false, true);
  SDrain();
  TMainFrameView* pRoot = mpWindow->MainFrameView();
  pRoot->AddBackgroundView(TPointT<int>(0, 0), TPointT<int>(480, 240), 3);

  // Buttons: normal, selected, disabled, coloured, round, flat, segments.
  TButton* pNormal = pRoot->AddTextButton(TPointT<int>(10, 10), TPointT<int>(60, 20),
    TString("Normal"), TFunctionPtr<void>(&mClicks, &TClicks::Button), TFunctionPtr<void>(),
    false);
  TButton* pSelected = pRoot->AddTextButton(TPointT<int>(80, 10), TPointT<int>(60, 20),
    TString("Selected"), TFunctionPtr<void>(), TFunctionPtr<void>(), false);
  pSelected->SetState(TButton::kSelected);
  // Has the same callback as the normal button, so a click that got through in spite of the
  // disabled state would show up as a second count in mButton.
  TButton* pDisabled = pRoot->AddTextButton(TPointT<int>(150, 10), TPointT<int>(60, 20),
    TString("Disabled"), TFunctionPtr<void>(&mClicks, &TClicks::Button), TFunctionPtr<void>(),
    false);
  pDisabled->SetEnabled(false);
  TButton* pColored = pRoot->AddTextButton(TPointT<int>(220, 10), TPointT<int>(60, 20),
    TString("Colour"), TFunctionPtr<void>(), TFunctionPtr<void>(), false);
  pColored->SetBackgroundColor(TColor(200, 40, 40));
  pColored->SetForegroundColor(TColor(255, 255, 255));
  TButton* pRound = Add(new TButton(), 290, 10, 20, 20);
  pRound->SetShape(TButton::kRound);
  TButton* pFlat = pRoot->AddTextButton(TPointT<int>(320, 10), TPointT<int>(40, 20),
    TString("Flat"), TFunctionPtr<void>(), TFunctionPtr<void>(), false);
  pFlat->SetShape(TButton::kFlat);
  // Walks the segment shapes by their enum values. Shape 3 goes to x 370 and the next to 396,
  // which leaves 2 between buttons 24 wide.
  for (int Shape = TButton::kLeftSegment; Shape <= TButton::kBottomSegment; ++Shape)
  {
    TButton* pSegment = Add(new TButton(), 370 + (Shape - 3) * 26, 10, 24, 20);
    pSegment->SetShape(Shape);
  }
  TPtr<TRecolorableBitmap> pIcon(new TRecolorableBitmap(TString("Icons/Icon.bmp")));
  pRoot->AddBitmapButton(TPointT<int>(10, 40), TPointT<int>(30, 20), pIcon, pIcon,
    TFunctionPtr<void>(), TFunctionPtr<void>(), false);

  // Bitmap views, plain and recoloured with a highlight.
  TBitmapView* pBitmapView = Add(new TBitmapView(pIcon), 50, 40, 30, 20);
  pBitmapView->SetClickedFunction(TFunctionPtr<void>(&mClicks, &TClicks::Icon));
  TPtr<TRecolorableBitmap> pTinted(new TRecolorableBitmap(TString("Icons/ArrowLeft.bmp")));
  TPtr<TRecolorableBitmap> pLit(new TRecolorableBitmap(TString("Icons/ArrowRight.bmp")));
  // Gets a second bitmap for its highlighted state, which the pointer brings about just before the
  // photograph.
  TRecolorableBitmapView* pTintedView = Add(new TRecolorableBitmapView(pTinted), 90, 40, 20, 20);
  pTintedView->SetColors(TColor(40, 120, 220), TColor(0, 0, 0));
  pTintedView->SetHighlightBitmap(pLit, 1.25f);

  // A field, a pair, disabled and enabled.
  TButtonField* pField = Add(new TButtonField(3, 0), 130, 40, 90, 20);
  pField->SetClickedFunction(TButtonField::TIndexFunction(&mClicks, &TClicks::Field));
  TIncDecButtonPair* pPair = Add(new TIncDecButtonPair(), 230, 40);
  pPair->SetShowBackground(true);
  pPair->SetClickedFunctions(TFunctionPtr<void>(&mClicks, &TClicks::Increment),
    TFunctionPtr<void>(&mClicks, &TClicks::Decrement));
  TIncDecButtonPair* pDisabledPair = Add(new TIncDecButtonPair(), 270, 40);
  pDisabledPair->SetEnabled(false);

  // Backgrounds of many types, in a rack and an aligner.
  TRowRack* pRack = Add(new TRowRack(0, 0), 10, 70);
  pRack->SetSpacing(2, 0);
  pRack->SetBackgroundType(9);
  // The backgrounds get a size but no position; placing them side by side is the rack's work.
  for (int Type : { 1, 2, 4, 7, 10, 13, 15, 17, 19, 20, 21, 22, 23, 24, 25 })
  {
    TBackgroundView* pBackground = new TBackgroundView(Type);
    pBackground->SetSize(24, 24);
    pBackground->SetText(TString("T"));
    pRack->AddSubview(pBackground);
  }
  THorizontalAligner* pAligner = Add(new THorizontalAligner(TAlignerRack::kAlignSpread), 10,
    110, 300, 24);
  for (int i = 0; i < 3; ++i)
  {
    pAligner->AddSubview(new TButton());
    // The aligner starts out empty, so subview i is the button just added and the cast holds.
    static_cast<TButton*>(pAligner->Subviews()[i].Object())->SetText(TString("Aligned"));
  }
  TDynamicRowLayoutView* pRow = Add(new TDynamicRowLayoutView(), 10, 140, 300, 24);
  pRow->SetBackgroundType(16);
  pRow->SetMargins(2);
  for (int i = 0; i < 3; ++i)
  {
    TButton* pButton = new TButton();
    // No size is set on these buttons: the length policies, one per direction, tell the row how to
    // lay them out.
    pButton->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(20, -1)),
      TPtr<TLengthPolicy>(new TDynamicLength(0, -1)));
    pRow->AddSubview(pButton);
    pButton->SetText(TString("Row"));
  }

  // Scroll bars, plain and zoomable.
  TView* pOwner = Add(new TView(), 0, 0, 480, 240);
  TScrollBar* pBar = new TScrollBar(
    new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Position),
      TFunctionPtr<void, int>(&mClicks, &TClicks::SetPosition)),
    new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Visible)),
    new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Total)),
    TScrollBarBase::kVertical, 1);
  pBar->SetPosition(450, 10);
  pBar->SetSize(18, 200);
  pOwner->AddSubview(pBar);
  // Unlike the plain bar, this one gets a total it can write, since zooming changes the range and
  // not just the position.
  TZoomableScrollBar* pZoomable = new TZoomableScrollBar(
    new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Position),
      TFunctionPtr<void, int>(&mClicks, &TClicks::SetPosition)),
    new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Visible)),
    new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mClicks, &TClicks::Total),
      TFunctionPtr<void, int>(&mClicks, &TClicks::SetTotal)),
    TScrollBarBase::kHorizontal, 1);
  pZoomable->SetPosition(10, 200);
  pZoomable->SetSize(300, 18);
  pOwner->AddSubview(pZoomable);

  // Clicks through the server.
  Click(pNormal, 30, 10);
  Click(pDisabled, 30, 10);
  // One count from two clicks: the one on the disabled button was dropped.
  EXPECT_EQ(mClicks.mButton, 1);
  // The field is 90 wide with three parts of 30, so x 50 falls into the middle one, index 1.
  Click(pField, 50, 10);
  EXPECT_EQ(mClicks.mFieldIndex, 1);
  Click(pPair->IncrementView(), 4, 9);
  Click(pPair->DecrementView(), 4, 9);
  // The disabled pair has no click functions, so this shows that clicking it does no harm and
  // leaves the other pair's counts at 1.
  Click(pDisabledPair->IncrementView(), 4, 9);
  EXPECT_EQ(mClicks.mIncrement, 1);
  EXPECT_EQ(mClicks.mDecrement, 1);
  Click(pBitmapView, 15, 10);
  EXPECT_EQ(mClicks.mIcon, 1);
  // With 100 of 1000 visible the thumb is short and at the top, so y 150 hits the track below it.
  // That moves on by one page, the visible 100, and does not jump to the pointer.
  Click(pBar, 9, 150);
  EXPECT_EQ(mClicks.mPosition, 100);
  EXPECT_TRUE(pBar->ThumbView()->IsHighlighted());

  // The pointer rests over the tinted icon and the normal button.
  const TPointT<int> Over = mpWindow->ClientToScreen(TPointT<int>(
    pTintedView->AbsolutePosition().X() + 10, pTintedView->AbsolutePosition().Y() + 10));
  // A move without a press, to take the pointer off the scroll bar and light up the icon for the
  // picture.
  XTestFakeMotionEvent(gXDisplay(), -1, Over.X(), Over.Y(), 0);
  SDrain();
  EXPECT_TRUE(pTintedView->IsHighlighted());

  // Beside the test program, for a look after the run.
  const std::filesystem::path Folder =
    std::filesystem::read_symlink("/proc/self/exe").parent_path();
  TPicture Picture = Photograph((Folder / "ControlsWindow.png").string());
  ASSERT_NE(Picture.mpImage, nullptr);
  EXPECT_EQ((int)FreeImage_GetWidth(Picture.mpImage), 480);
  const std::map<unsigned, int> Histogram = Picture.Histogram();
  int Largest = 0;
  for (const auto& Entry : Histogram)
  {
    Largest = std::max(Largest, Entry.second);
  }
  // Many shades, none taking most of the window.
  EXPECT_GT(Histogram.size(), 40u);
  // The limit is 86400 of 115200 pixels. A window left blank would have a single colour covering
  // the whole area and fail both checks.
  EXPECT_LT(Largest, 480 * 240 * 3 / 4);
  // Selected and disabled buttons look unlike the normal one.
  const double NormalLuminance = Picture.MeanLuminance(TRectT<int>(12, 12, 56, 16));
  EXPECT_NE(NormalLuminance, Picture.MeanLuminance(TRectT<int>(82, 12, 56, 16)));
  EXPECT_NE(NormalLuminance, Picture.MeanLuminance(TRectT<int>(152, 12, 56, 16)));
  // The thumb stands out of its track.
  const int ThumbMiddle = pBar->ThumbView()->ThumbStart() + pBar->ThumbView()->ThumbLength() / 2;
  // x 459 is the middle of the bar, 450 + 9. y 205 is near its lower end at 210, far from a thumb
  // that stands at 100 of 1000.
  EXPECT_NE(Picture.Luminance(459, ThumbMiddle), Picture.Luminance(459, 205));
  // TPicture does not free its image, so the test does it once the last sample is taken.
  FreeImage_Unload(Picture.mpImage);
}
