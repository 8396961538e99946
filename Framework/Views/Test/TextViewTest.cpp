#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Skin/Test/SkinDrawingTestSupport.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

using GraphicsTest::TMemorySurface;

namespace
{
  // The toolkit and its standard fonts.
  class TTextViewTest : public TViewTest
  {
  protected:
    static void SetUpTestSuite() { TFontEngine::SInit(); }
    static void TearDownTestSuite() { TFontEngine::SExit(); }

    void SetUp() override
    {
      TViewTest::SetUp();
      TSingleton<TSkinColors>::SInstance()->TextureSet().SetValue(TString("None"));
      TSingleton<TSkin>::SInstance()->ReloadTextures();
    }

    static int SWidth(const char* pText) { return gTextWidth(TString(pText), 0); }
  };

  TPtr<TMemorySurface> SSurface(int Numerator, const TPointT<int>& Size)
  {
    TPtr<TMemorySurface> pSurface(new TMemorySurface(TPixelFormat::kBgra32,
      TPointT<int>(Size.X() * Numerator / 4, Size.Y() * Numerator / 4)));
    pSurface->SetScaleFactor(TFraction(Numerator, 4));
    pSurface->SetClipRect(TRectT<int>(0, 0, Size.X(), Size.Y()));
    pSurface->Fill(TColor(255, 255, 255));
    return pSurface;
  }
}

TEST_F(TTextViewTest, SizesToItsTextUntilASizeIsSet)
{
  TPtr<TTextView> pLabel(new TTextView(TString("Filename:"), 1, 0, 0));
  EXPECT_EQ(pLabel->Size(), TPointT<int>(SWidth("Filename:") + 4, 18));
  EXPECT_TRUE(pLabel->SizesToText());

  pLabel->SetSize(200, 18);
  EXPECT_FALSE(pLabel->SizesToText());
  pLabel->SetText(TString("A longer file name:"), false);
  EXPECT_EQ(pLabel->Size(), TPointT<int>(200, 18));
  // Asked to, it fits again.
  pLabel->SetText(TString("Short"), true);
  EXPECT_EQ(pLabel->Size(), TPointT<int>(SWidth("Short") + 4, 18));
  pLabel->SetText(TString("Shorter still? no"), false);
  EXPECT_EQ(pLabel->Size(), TPointT<int>(SWidth("Shorter still? no") + 4, 18));

  TPtr<TTextView> pTwoLines(new TTextView(TString("One\nTwo lines"), 1, 0, 0));
  EXPECT_EQ(pTwoLines->Size(), TPointT<int>(gTextWidth(TString("One\nTwo lines"), 0) + 4,
    gTextHeight(TString("One\nTwo lines"), 0) + 4));
  EXPECT_NE(pTwoLines->Height(), 18);

  // A builder's label keeps the size it was given.
  TPtr<TView> pParent(new TView());
  TTextView* pBuilt = pParent->AddTextView(TPointT<int>(3, 4), TPointT<int>(70, 20),
    TString("Built"), 2, 1, 0);
  EXPECT_EQ(pBuilt->Size(), TPointT<int>(70, 20));
  EXPECT_EQ(pBuilt->Position(), TPointT<int>(3, 4));
  EXPECT_EQ(pBuilt->SourceText(), TString("Built"));
  EXPECT_EQ(pBuilt->Alignment(), 1);
  EXPECT_EQ(pParent->Subviews().Size(), 1);
}

TEST_F(TTextViewTest, AnOverWideTextIsShortenedWithTheFullTextAsToolTip)
{
  const TString Text("A text much wider than its label");
  TPtr<TTextView> pLabel(new TTextView(Text, 1, 0, 0));
  pLabel->SetSize(60, 18);
  EXPECT_NE(pLabel->DisplayText(), Text);
  EXPECT_EQ(pLabel->CurrentToolTipText(), Text);

  // Drawn in style 1's Body_Font (27, 31, 30), left aligned 2 units in,
  // and nothing outside the label.
  TPtr<TMemorySurface> pDrawn = SSurface(4, TPointT<int>(80, 20));
  pLabel->Draw(pDrawn);
  const TColor kWhite(255, 255, 255), kBodyFont = SkinDrawingTest::Theme::kBodyFont;
  int InkLeft = 80, Outside = 0, Solid = 0, Darker = 0;
  for (int y = 0; y < 20; ++y)
  {
    for (int x = 0; x < 80; ++x)
    {
      const TColor Color = pDrawn->ColorAtPixel(TPointT<int>(x, y));
      if (Color == kWhite)
      {
        continue;
      }
      InkLeft = std::min(InkLeft, x);
      Outside += x >= 60 || y >= 18;
      Solid += Color == kBodyFont;
      // Anti-aliased ink lies between the colour and the white ground.
      Darker += Color.Red() < kBodyFont.Red();
    }
  }
  EXPECT_GT(Solid, 0);
  EXPECT_EQ(Outside, 0);
  EXPECT_EQ(Darker, 0);
  EXPECT_GE(InkLeft, 2);
  EXPECT_LE(InkLeft, 4);

  pLabel->SetSize(SWidth("A text much wider than its label") + 10, 18);
  EXPECT_EQ(pLabel->DisplayText(), Text);
  EXPECT_EQ(pLabel->CurrentToolTipText(), TString());
}

TEST_F(TTextViewTest, AFolderPathIsCutInTheMiddle)
{
  TObservableBaseType<TDirectory> Folder;
  Folder.SetValue(TDirectory(TString("/a/rather/long/path/to/some/folder/")));
  TPtr<TTextView> pLabel(new TTextView(&Folder, 1, 0, 0));
  EXPECT_EQ(pLabel->Size(), TPointT<int>(60, 18));
  const TString Path = Folder.Value().Path();
  EXPECT_EQ(pLabel->SourceText(), Path);
  EXPECT_EQ(pLabel->DisplayText(), gShortenTextInMiddle(Path, 60, 0));
  EXPECT_NE(pLabel->DisplayText().Find(TString("...")), -1);
  EXPECT_EQ(pLabel->CurrentToolTipText(), Path);
  // Its text stays the folder's.
  pLabel->SetText(TString("Other"), false);
  EXPECT_EQ(pLabel->SourceText(), Path);
}

TEST_F(TTextViewTest, ColourStyles)
{
  const TColor Body = gSkinColor(kBodyBackColor);
  const TColor Font = gSkinColor(kBodyFontColor);
  struct TCase
  {
    int mStyle;
    TColor mColor;
  };
  const TCase kCases[] = { { 0, gSkinColor(kMainFontColor) }, { 1, Font },
    { 2, gSkinColor(kStrongBodyFontColor) },
    { 3, TColor((Font.Red() + Body.Red()) / 2, (Font.Green() + Body.Green()) / 2,
      (Font.Blue() + Body.Blue()) / 2) },
    { 4, TColor(255, 255, 255) } };
  for (const TCase& Case : kCases)
  {
    TPtr<TTextView> pLabel(new TTextView(TString("Styled"), Case.mStyle, 0, 0));
    EXPECT_EQ(gColorText(pLabel->TextColor()), gColorText(Case.mColor)) << Case.mStyle;
  }
}

TEST_F(TTextViewTest, APairShrinksToItsLabelWhenTheRightViewHides)
{
  TView* pField = new TView();
  pField->SetSize(100, 24);
  TPtr<TViewPair> pPair(new TViewPair(TString("Name:"), pField));
  const int LabelWidth = SWidth("Name:") + 4;
  EXPECT_EQ(pPair->Label()->Width(), LabelWidth);
  EXPECT_EQ(pField->Position(), TPointT<int>(LabelWidth, 0));
  EXPECT_EQ(pPair->Size(), TPointT<int>(LabelWidth + 100, 24));

  pField->SetVisible(false);
  EXPECT_EQ(pPair->Size(), TPointT<int>(LabelWidth, 24));
  pField->SetVisible(true);
  EXPECT_EQ(pPair->Size(), TPointT<int>(LabelWidth + 100, 24));

  // A given label width, as high as the view.
  TView* pOther = new TView();
  pOther->SetSize(50, 30);
  TPtr<TViewPair> pFixed(new TViewPair(TString("Label"), pOther, 80));
  EXPECT_EQ(pFixed->Label()->Size(), TPointT<int>(80, 30));
  EXPECT_EQ(pFixed->Size(), TPointT<int>(130, 30));
  // Resizing the pair gives the label what the view leaves.
  pFixed->SetSize(100, 30);
  EXPECT_EQ(pFixed->Label()->Width(), 50);
}

TEST_F(TTextViewTest, TheDefaultDragImageIsATranslucentSelection)
{
  using namespace SkinDrawingTest;
  // A selection at 0.85 over white: the fill in Selection_Back, its outline
  // in shade(Selection_Back, 0.6060606) on the one-pixel border that the
  // fill leaves out, corners of radius 2.5 x (s + 1) / 2, and the text in
  // Selection_Font (black) at full strength, centred in the rectangle less
  // 1: the view is the text's size plus (8, 4), so the text starts 4 units
  // from the left.
  const TColor kWhite(255, 255, 255);
  const TColor kFill = SOver(kWhite, Theme::kSelectionBack, 0.85f);
  const TColor kOutline = SOver(kWhite, SShade(Theme::kSelectionBack, 0.6060606f), 0.85f);
  for (int Numerator : { 4, 8 })
  {
    const int S = Numerator / 4;
    TPtr<TDefaultDragImage> pImage(new TDefaultDragImage(TString("HIH")));
    const TPointT<int> Size = pImage->Size();
    ASSERT_EQ(Size, TPointT<int>(SWidth("HIH") + 8, gTextHeight(TString("HIH"), 0) + 4));
    TPtr<TMemorySurface> pDrawn = SSurface(Numerator, Size);
    pImage->Draw(pDrawn);
    const int Width = Size.X() * S, Height = Size.Y() * S, Middle = Height / 2;
    struct TPixel { const char* mpWhere; int mX, mY; TColor mColor; int mTolerance; };
    const TPixel Pixels[] = {
      { "fill", 2 * S, Middle, kFill, 2 },
      { "fill right of the text", Width - 2 * S, Middle, kFill, 2 },
      { "outline left", 0, Middle, kOutline, 2 },
      { "outline right", Width - 1, Middle, kOutline, 2 },
      { "outline above", Width / 2, 0, kOutline, 2 },
      { "outline below", Width / 2, Height - 1, kOutline, 2 },
      // Mostly white: the corner's edge reaches into it.
      { "outside the rounded corner", 0, 0, kWhite, 40 } };
    for (const TPixel& Pixel : Pixels)
    {
      const TColor Color = pDrawn->ColorAtPixel(TPointT<int>(Pixel.mX, Pixel.mY));
      EXPECT_TRUE(SNear(Color, Pixel.mColor, Pixel.mTolerance)) << "scale " << S << " "
        << Pixel.mpWhere << " (" << Pixel.mX << ", " << Pixel.mY << "): " << SText(Color)
        << " instead of " << SText(Pixel.mColor);
    }
    // The selection colour shows through at 0.85.
    const TColor Back = gSkinColor(kSelectionBackColor);
    const TColor Pixel =
      pDrawn->ColorAtPixel(TPointT<int>(3 * Numerator / 4, Size.Y() * Numerator / 8));
    EXPECT_NEAR(Pixel.Blue(), (int)(Back.Blue() * 0.85f + 255 * 0.15f), 3);
    // The ink: black at its darkest, all of it between 4 units from the left
    // and the text's width further.
    int Darkest = 255, InkLeft = Width, InkRight = -1;
    for (int y = 1; y < Height - 1; ++y)
    {
      for (int x = 1; x < Width - 1; ++x)
      {
        const TColor Color = pDrawn->ColorAtPixel(TPointT<int>(x, y));
        Darkest = std::min(Darkest, (int)Color.Red());
        // Neither fill nor outline is this dark in green.
        if (Color.Green() < 150)
        {
          InkLeft = std::min(InkLeft, x);
          InkRight = std::max(InkRight, x);
        }
      }
    }
    EXPECT_LE(Darkest, 10) << "scale " << S;
    EXPECT_GE(InkLeft, 4 * S) << "scale " << S;
    EXPECT_LT(InkRight, (4 + SWidth("HIH")) * S) << "scale " << S;
    EXPECT_LT(InkLeft, 6 * S) << "scale " << S;
    if (S == 1)
    {
      // Where the font's widths are the surface's, the centred "HIH" leaves
      // equal gaps; left or right alignment would shift it by a unit.
      EXPECT_NEAR(InkLeft, Width - 1 - InkRight, 1);
    }
  }
}
