#include "Framework/Views/Source/BackgroundView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include <cmath>

using namespace EditorTest;

namespace
{
  class TMorvexSkinTest : public TEditorDrawingTest
  {
  protected:
    int Brightness(const TColor& Color)
    {
      return Color.Red() + Color.Green() + Color.Blue();
    }
  };
}

TEST_F(TMorvexSkinTest, BodyPanelGradientsHighlightAndOutline)
{
  const TColor Body = Toolkit("Body_Back");
  const TColor Outline = Palette(TMorvexSkinColors::kBodyPanelOutline);
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(80, 120));
    mpSkin->DrawBodyPanel(pSurface, TRectT<int>(0, 0, 60, 100), 0, TString("Title"), 0, 0);
    const int Bottom = 100 * S - 1;

    // Main_Back outside the rounded corner, the outline along the edges,
    // one device pixel wide at any scale.
    EXPECT_EQ(SPixel(pSurface, 0, 0), Toolkit("Main_Back")) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, 30, 0), Outline) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, 0, 30), Outline) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, 30, Bottom), Outline) << Kind.Name();
    EXPECT_NE(SPixel(pSurface, 30, 1), Outline) << Kind.Name();
    // The highlight's top line in Body_Back x 2 and the gradients' ends.
    EXPECT_EQ(SPixel(pSurface, 30, 1), Body * 2.0f) << Kind.Name();
    EXPECT_GT(Brightness(SPixel(pSurface, 30, 2)), Brightness(Body)) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, 30, 40 * S), Body) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, 30, Bottom - 1), Body * 1.25f) << Kind.Name();
    // No caption is drawn: the middle row is flat.
    for (int x = 2; x < 58 * S; ++x)
    {
      ASSERT_EQ(SPixel(pSurface, x, 50 * S), Body) << Kind.Name() << " x " << x;
    }
  }

  // Below 60 pixels there are no gradients.
  TPtr<TMemorySurface> pLow = SNewSurface(SScales()[0], TPointT<int>(80, 80));
  mpSkin->DrawBodyPanel(pLow, TRectT<int>(0, 0, 60, 59), 0, TString(), 0, 0);
  EXPECT_EQ(SPixel(pLow, 30, 1), Body * 2.0f);
  EXPECT_EQ(SPixel(pLow, 30, 2), Body);
  EXPECT_EQ(SPixel(pLow, 30, 57), Body);
}

TEST_F(TMorvexSkinTest, ThinGradientsAndHighlightsDrawWithoutDividingByZero)
{
  for (const TSurfaceKind& Kind : SScales())
  {
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
    mpSkin->DrawOpaqueGradient(pSurface, TRectT<int>(0, 0, 10, 1), TColor(200, 0, 0), 0,
      TColor(0, 0, 200));
    // The single row is the top colour.
    EXPECT_EQ(SPixel(pSurface, 5, 0), TColor(200, 0, 0)) << Kind.Name();
    for (int Height = 1; Height <= 5; ++Height)
    {
      TPtr<TMemorySurface> pSmall = SNewSurface(SScales()[0], TPointT<int>(20, 20));
      mpSkin->DrawHighlight(pSmall, TRectT<int>(0, 0, 10, Height), TColor(0, 0, 0));
      EXPECT_EQ(SPixel(pSmall, 1, 1), TColor(0, 0, 0)) << Height;
    }
    // The horizontal orientation draws nothing.
    TPtr<TMemorySurface> pNone = SNewSurface(Kind, TPointT<int>(20, 20));
    mpSkin->DrawGradient(pNone, TRectT<int>(0, 0, 10, 10), TColor(0, 0, 0), 1, 1.0f, 1.0f,
      TColor(0, 0, 0));
    EXPECT_EQ(SPixelsNotOf(pNone, TColor(255, 255, 255)), 0);
  }
}

TEST_F(TMorvexSkinTest, KnobBands)
{
  const TColor Active = Palette(TMorvexSkinColors::kKnobActive);
  const TColor Inactive = Palette(TMorvexSkinColors::kKnobInactive);
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    struct TCase { int mStyle; float mValue; bool mInactive; bool mActiveBand; };
    const TCase Cases[] =
    {
      { 0, 1.0f, false, true },
      { 0, 0.0f, true, false },
      { 0, 0.5f, true, true },
      { 1, 0.5f, true, false },
      { 1, 0.8f, true, true },
    };
    for (const TCase& Case : Cases)
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(60, 40));
      // A non-square rectangle: the knob sits in its top-left square.
      mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 60, 40), false, true, Case.mStyle,
        Case.mValue);
      const std::string Name = Kind.Name() + " style " + std::to_string(Case.mStyle) +
        " at " + std::to_string(Case.mValue);
      EXPECT_EQ(SPixel(pSurface, 50 * S, 20 * S), TColor(255, 255, 255)) << Name;

      int InactivePixels = 0;
      int ActiveBandPixels = 0;
      const float Center = 20.0f * (float)S;
      const float Outer = 18.0f * (float)S;
      for (int y = 0; y < 40 * S; ++y)
      {
        for (int x = 0; x < 40 * S; ++x)
        {
          const float Distance = std::hypot((float)x + 0.5f - Center, (float)y + 0.5f - Center);
          const TColor Pixel = SPixel(pSurface, x, y);
          InactivePixels += Pixel == Inactive ? 1 : 0;
          // Only the band reaches out this far; the pointer stays inside.
          if (Distance > Outer * 0.7f && Pixel == Active)
          {
            ++ActiveBandPixels;
          }
        }
      }
      EXPECT_EQ(InactivePixels > 0, Case.mInactive) << Name;
      EXPECT_EQ(ActiveBandPixels > 0, Case.mActiveBand) << Name;
    }

    // The centred knob at 0.5 points straight up, the pointer drawn on the
    // inactive band's inside.
    TPtr<TMemorySurface> pCentred = SNewSurface(Kind, TPointT<int>(40, 40));
    mpSkin->DrawRotaryKnob(pCentred, TRectT<int>(0, 0, 40, 40), false, true, 1, 0.5f);
    // R1 = 18, W = 7.2, Rp = 8.8: the dot at 6.6 above the centre.
    EXPECT_EQ(SPixel(pCentred, 20 * S, (int)((20.0f - 6.6f) * (float)S)), Active) << Kind.Name();
    EXPECT_EQ(SPixel(pCentred, 20 * S, 4 * S), Inactive) << Kind.Name();
  }
}

TEST_F(TMorvexSkinTest, ButtonsByState)
{
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    TColor Middle[4];
    for (int State = 0; State < 4; ++State)
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(60, 30));
      mpSkin->DrawButton(pSurface, TRectT<int>(0, 0, 60, 30), State, 1, nullptr, TString(),
        2, 0, false, true);
      Middle[State] = SPixel(pSurface, 30 * S, 29 * S - 3);
      EXPECT_EQ(SPixel(pSurface, 30 * S, 0), Palette(TMorvexSkinColors::kControlOutline))
        << Kind.Name() << " state " << State;
    }
    EXPECT_EQ(Middle[TSkin::kButtonOff], Toolkit("Button_Back")) << Kind.Name();
    EXPECT_EQ(Middle[TSkin::kButtonOffHot], Toolkit("Button_Back") * 1.25f) << Kind.Name();
    EXPECT_GT(Brightness(Middle[TSkin::kButtonOffHot]), Brightness(Middle[TSkin::kButtonOff]));
    EXPECT_EQ(Middle[TSkin::kButtonOn], Toolkit("Selected_Button_Back")) << Kind.Name();
    EXPECT_EQ(Middle[TSkin::kButtonOnHot], Toolkit("Selected_Button_Back")) << Kind.Name();

    // A coloured button: its face in the background colour, inverted when
    // selected.
    TPtr<TMemorySurface> pColored = SNewSurface(Kind, TPointT<int>(60, 30));
    mpSkin->DrawColoredButton(pColored, TRectT<int>(0, 0, 60, 30), TSkin::kButtonOff, 0,
      TColor(10, 200, 10), TColor(100, 20, 20), nullptr, TString(), 2, 0, true);
    EXPECT_EQ(SPixel(pColored, 30 * S, 29 * S - 3), TColor(100, 20, 20)) << Kind.Name();
    mpSkin->DrawColoredButton(pColored, TRectT<int>(0, 0, 60, 30), TSkin::kButtonOn, 0,
      TColor(10, 200, 10), TColor(100, 20, 20), nullptr, TString(), 2, 0, true);
    EXPECT_EQ(SPixel(pColored, 30 * S, 29 * S - 3), TColor(10, 200, 10)) << Kind.Name();
  }
}

TEST_F(TMorvexSkinTest, FieldsAndValueBoxesDrawTextOnlyWhenThereIsRoom)
{
  struct TCase { const char* mpName; TRectT<int> mRect; const char* mpText; bool mText; };
  const TCase Cases[] =
  {
    { "with text", TRectT<int>(0, 0, 80, 20), "Hello", true },
    { "empty", TRectT<int>(0, 0, 80, 20), "", false },
    { "too low", TRectT<int>(0, 0, 80, 4), "Hello", false },
  };
  for (const TCase& Case : Cases)
  {
    for (int Kind = 0; Kind < 2; ++Kind)
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(SScales()[0], TPointT<int>(100, 30));
      TPtr<TMemorySurface> pPlain = SNewSurface(SScales()[0], TPointT<int>(100, 30));
      if (Kind == 0)
      {
        mpSkin->DrawRoundedMainPanel(pSurface, Case.mRect, TString(Case.mpText), 0, 0);
        mpSkin->DrawRoundedMainPanel(pPlain, Case.mRect, TString(), 0, 0);
      }
      else
      {
        // The value box's text rectangle needs more than 2 pixels.
        const TRectT<int> TextRect(Case.mRect.Left(), Case.mRect.Top(), Case.mRect.Width(),
          Case.mRect.Height() == 4 ? 2 : Case.mRect.Height());
        mpSkin->DrawValueBoxFace(pSurface, Case.mRect, TextRect, TString(Case.mpText), 0, 4,
          true);
        mpSkin->DrawValueBoxFace(pPlain, Case.mRect, TextRect, TString(), 0, 4, true);
      }
      EXPECT_EQ(SFirstDifference(pSurface, pPlain).empty(), !Case.mText)
        << Case.mpName << " kind " << Kind;
    }
  }
}

TEST_F(TMorvexSkinTest, BodyBackgroundViewsDrawThePluginPanel)
{
  // The plug-in's defaults: Body_Back B, Main_Back, the panel outline, and
  // B x 2 and B x 1.25 as the colour operator gives them.
  const TColor kBody(40, 42, 44), kMainBack(20, 22, 24), kOutline(0, 2, 4);
  const TColor kHighlight(79, 83, 87), kBright(49, 52, 54);
  struct TPixel { const char* mpWhere; int mX, mY; TColor mColor; int mTolerance = 0; };
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    const int Right = 60 * S - 1, Bottom = 100 * S - 1;
    // The panel is drawn in device pixels: the gradients are 40 and 19 rows
    // at any scale, the top one from row 1, the bottom one up to the row
    // above the outline.
    const TPixel Pixels[] = {
      { "corner outside the outline", 0, 0, kMainBack },
      { "outline above", 30, 0, kOutline },
      { "outline left", 0, 50, kOutline },
      { "outline right", Right, 50, kOutline },
      { "outline below", 30, Bottom, kOutline },
      { "highlight line", 30, 1, kHighlight },
      // The highlight's left column below the rounded corner, pixel 2 at
      // opacity 1 - 2 / (h - 5) over the top gradient's row 4 (48, 50, 52).
      { "highlight column", 1, 5, SOver(TColor(48, 50, 52), kHighlight,
        1.0f - 2.0f / (100 * S - 7)), 1 },
      // Row i of 40 takes u = (int)(256 (1 - i / 39)) of B x 1.25: row 4
      // u = 229, row 20 u = 124.
      { "top gradient near its top", 30, 5, TColor(48, 50, 52) },
      { "top gradient's middle", 30, 21, TColor(44, 46, 48) },
      { "below the top gradient", 30, 41, kBody },
      { "middle", 30, 50 * S, kBody },
      // Row i of 19 takes 256 - (int)(256 (1 - i / 18)) of B x 1.25: row 4
      // 57, row 9 128.
      { "bottom gradient's upper quarter", 30, Bottom - 15, TColor(42, 44, 46) },
      { "bottom gradient's middle", 30, Bottom - 10, TColor(44, 47, 49) },
      { "bottom gradient's last row", 30, Bottom - 1, kBright } };
    for (int Type = 3; Type <= 5; ++Type)
    {
      TPtr<TBackgroundView> pView(new TBackgroundView(Type));
      pView->SetSize(60, 100);
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(60, 100));
      pView->Draw(pSurface);
      for (const TPixel& Pixel : Pixels)
      {
        const TColor Drawn = SPixel(pSurface, Pixel.mX, Pixel.mY);
        EXPECT_TRUE(SNear(Drawn, Pixel.mColor, Pixel.mTolerance)) << Kind.Name() << " type "
          << Type << " " << Pixel.mpWhere << ": " << SText(Drawn) << " instead of "
          << SText(Pixel.mColor);
      }
    }
  }
}
