/*
 * Checks enabling, hit testing, drawing, clicking and layout of the basic views, mostly by sending
 * mouse events to a root view and reading back counters, geometry or pixels. Mouse takes a point
 * and a code: 0 for a move, 1 to 3 for a left, right or middle press and 4 to 6 for the matching
 * releases. Surfaces from SSurface start out magenta, (255, 0, 255), so a pixel of another colour
 * was painted. Local helpers supply call counters and the colour arithmetic from which expected
 * pixels are worked out.
 */
#include "Framework/Views/Test/ControlsTestSupport.h"

#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ButtonField.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/ControlValueBinding.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/IncDecButtonPair.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"

#include <algorithm>
#include <cmath>

using GraphicsTest::TMemorySurface;

namespace
{
  // Counts the calls of two overrides, so a test can tell a repeated state from a real change and
  // a refused press from a delivered one. OnLeftMouseDown returns true to report the press as
  // handled.
  class TCountingControl : public TControl
  {
  public:
    void OnEnabledChanged() override { ++mEnabledChanges; }
    bool OnLeftMouseDown(int X, int Y, int Flags) override { ++mPresses; return true; }

    int mEnabledChanges = 0;
    int mPresses = 0;
  };

  // Target for the function pointers handed to the views. These are made from the address of a
  // test's local object, so the counter has to live until the last event or poll that may call it.
  struct TCounter
  {
    void Count() { ++mCount; }
    void CountIndex(int Index) { mIndices.push_back(Index); }
    bool Answer() { return mAnswer; }

    int mCount = 0;
    std::vector<int> mIndices;
    bool mAnswer = false;
  };

  // Length policy from Minimum to Maximum pixels. Equal numbers fix the length, as (20, 20) does
  // for a child that stays 20 wide. A Maximum of -1 sets no upper limit, which lets the children
  // in the row test grow until they fill the row.
  TPtr<TLengthPolicy> SDynamic(int Minimum, int Maximum)
  {
    return TPtr<TLengthPolicy>(new TDynamicLength(Minimum, Maximum));
  }

  // Records the messages of the value it is bound to.
  class TBoundControl : public TControl
  {
  public:
    explicit TBoundControl(TValue<int>* pValue)
      : mpValue(pValue, this, &TBoundControl::OnValueChanged)
    {
    }

    TValue<int>* BoundValue() const { return mpValue.Object(); }

    std::vector<int> mMessages;

  private:
    void OnValueChanged(TObservable* pSender, int Message) { mMessages.push_back(Message); }

    // Has to stay declared after mMessages. Members are built in the order of their declaration,
    // and attaching to the value reports kObserverAttached while this member is being built, so
    // the vector must exist by then.
    TControlValueBinding<int> mpValue;
  };

  class TControlValueBindingTest : public TViewTest
  {
  };
}

// Controls

TEST_F(TControlsTest, DisabledControlIsNotHitAndNeverCaptures)
{
  TCountingControl* pControl = SAdd(mpRoot.Object(), new TCountingControl(), 10, 10, 50, 20);
  pControl->SetEnabled(false);
  EXPECT_FALSE(pControl->IsHit(20, 20));
  EXPECT_FALSE(Mouse(20, 20, 1));
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  EXPECT_EQ(pControl->mPresses, 0);

  // The same press at the same point now succeeds, which shows that the disabled state alone
  // turned it away before.
  pControl->SetEnabled(true);
  EXPECT_TRUE(Mouse(20, 20, 1));
  EXPECT_TRUE(pControl->HasMouseCapture());
  EXPECT_EQ(pControl->mPresses, 1);
}

TEST_F(TControlsTest, PressOnInnerButtonGoesToTheButton)
{
  // A field of controls handles no press itself.
  TControl* pOuter = SAdd(mpRoot.Object(), new TControl(), 10, 10, 100, 40);
  // Positions are relative to the parent: 10 + 10 puts the button at columns 20 to 59 and rows 20
  // to 39, so (30, 30) hits it. The outer control spans columns 10 to 109 and rows 10 to 49, so
  // (100, 45) lies in it but beside the button.
  TButton* pInner = SAdd(pOuter, new TButton(), 10, 10, 40, 20);
  Mouse(30, 30, 1);
  EXPECT_TRUE(pInner->HasMouseCapture());
  // The outer control declines a point that lies on its button, although the point is inside its
  // own frame as well.
  EXPECT_FALSE(pOuter->WantsMouseCapture(30, 30, 0));
  Mouse(30, 30, 4);
  // Beside the button the outer control takes the press.
  Mouse(100, 45, 1);
  EXPECT_TRUE(pOuter->HasMouseCapture());
}

TEST_F(TControlsTest, EqualEnabledStateRepaintsNothing)
{
  TCountingControl* pControl = SAdd(mpRoot.Object(), new TCountingControl(), 10, 10, 50, 20);
  // Adding the control may have marked areas dirty already. The list is emptied so that it counts
  // just what SetEnabled adds.
  mpRoot->ClearDirtyRects();
  pControl->SetEnabled(true);
  EXPECT_EQ(mpRoot->DirtyRects().Size(), 0);
  EXPECT_EQ(pControl->mEnabledChanges, 0);
  pControl->SetEnabled(false);
  EXPECT_EQ(mpRoot->DirtyRects().Size(), 1);
  EXPECT_EQ(pControl->mEnabledChanges, 1);
}

TEST_F(TControlsTest, EnabledFunctionWinsAndIsPolled)
{
  TCounter Model;
  TCountingControl* pControl = SAdd(mpRoot.Object(), new TCountingControl(), 10, 10, 50, 20);
  // The model answers false at first, so installing the function disables the control at once and
  // counts as one change, without waiting for a poll.
  pControl->SetEnabledFunction(TFunctionPtr<bool>(&Model, &TCounter::Answer));
  EXPECT_FALSE(pControl->IsEnabled());
  EXPECT_EQ(pControl->mEnabledChanges, 1);
  pControl->SetEnabled(false);
  pControl->SetEnabled(true);
  EXPECT_FALSE(pControl->IsEnabled());

  mpRoot->ClearDirtyRects();
  // Saved here because the test does not fix how many notifications the two SetEnabled calls above
  // cause; only the step made by the next poll matters.
  const int Changes = pControl->mEnabledChanges;
  Model.mAnswer = true;
  // Setting mAnswer sends no message. The change is found by this poll, which starts at the root
  // and reaches the control below it.
  mpRoot->UpdateLinkedValues();
  EXPECT_TRUE(pControl->IsEnabled());
  EXPECT_EQ(pControl->mEnabledChanges, Changes + 1);
  EXPECT_GE(mpRoot->DirtyRects().Size(), 1);

  // Without the function the stored flag answers again.
  pControl->SetEnabledFunction(TFunctionPtr<bool>());
  EXPECT_TRUE(pControl->IsEnabled());
}

TEST_F(TControlsTest, ModifierIconsWidthAndIconReload)
{
  {
    TPtr<TControl> pControl(new TControl());
    EXPECT_EQ(pControl->ModifierIconsWidth(0), 0);
    ASSERT_NE(TControl::SKeyShiftIcon(), nullptr);
    const int Shift = TControl::SKeyShiftIcon()->Size().X();
    EXPECT_EQ(Shift, 12);
    // The extra 2 pixels are added once for the group, not for each icon: Shift alone takes 12 + 2
    // = 14, and two icons take the sum of their widths plus 2.
    EXPECT_EQ(pControl->ModifierIconsWidth(TKeyboardKey::kShift), Shift + 2);
    EXPECT_EQ(pControl->ModifierIconsWidth(TKeyboardKey::kShift | TKeyboardKey::kControl),
      Shift + TControl::SKeyCommandIcon()->Size().X() + 2);
    // A modifier without a key is not a shortcut, so HasShortcut stays false and the scope text
    // stays empty.
    pControl->SetShortcutKey(TKeyboardKey(TKeyboardKey::kNoKey, TKeyboardKey::kAlt));
    EXPECT_FALSE(pControl->HasShortcut());
    EXPECT_TRUE(pControl->ShortcutScopeText().IsEmpty());
  }
  // The block above destroyed the only control. The icons are shared and go away with the last
  // control, so the getter returns null here and the next control has to load them again. A
  // control kept alive by the fixture would make these checks fail.
  EXPECT_EQ(TControl::SNumControls(), 0);
  EXPECT_EQ(TControl::SKeyShiftIcon(), nullptr);
  TPtr<TControl> pAgain(new TControl());
  EXPECT_NE(TControl::SKeyShiftIcon(), nullptr);
  EXPECT_EQ(pAgain->ModifierIconsWidth(TKeyboardKey::kMeta), 14);
}

TEST_F(TControlsTest, ShortcutDrawsIconsThenTheKeyName)
{
  TPtr<TControl> pControl(new TControl());
  pControl->SetShortcutKey(TKeyboardKey(TKeyboardKey::kKeyA, TKeyboardKey::kShift));
  EXPECT_TRUE(pControl->HasShortcut());
  TPtr<TMemorySurface> pSurface = SSurface(60, 16);
  // Black instead of magenta, so that the colour sums and the count of text pixels below start
  // from zero.
  pSurface->Fill(TColor(0, 0, 0));
  pControl->DrawShortcut(pSurface, TPointT<int>(0, 0), TPointT<int>(20, 2), 16,
    TColor(255, 0, 0), TColor(0, 0, 0));
  // The Shift icon's cross is centred in the line, in the first colour.
  const TColor Cross = pSurface->ColorAtPixel(TPointT<int>(6, 2 + 6));
  // The pixel read above is (6, 8): a 12-pixel icon in a line of 16 leaves (16 - 12) / 2 = 2 rows
  // above it, and its centre is 6 further down.
  EXPECT_GT(Cross.Red(), 240);
  EXPECT_EQ(Cross.Green() + Cross.Blue(), 0);
  EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(0, 0)), TColor(0, 0, 0));
  // The text begins at column 20 and the icon part is 14 wide, so counting from column 20 keeps
  // icon pixels out of the result.
  int TextPixels = 0;
  for (int y = 0; y < 16; ++y)
  {
    for (int x = 20; x < 60; ++x)
    {
      TextPixels += pSurface->ColorAtPixel(TPointT<int>(x, y)) != TColor(0, 0, 0);
    }
  }
  // Key names come from the keyboard layout, which a display provides.
  EXPECT_EQ(TextPixels > 0, pControl->ShortcutKeyNameWidth() > 2);
  EXPECT_EQ(pControl->ShortcutIconsWidth(), 14);
}

// Background views

TEST_F(TControlsTest, BackgroundTypeZeroDrawsNothingEvenWithALabel)
{
  TBackgroundView* pView = mpRoot->AddBackgroundView(TPointT<int>(0, 0), TPointT<int>(60, 20), 0);
  EXPECT_EQ(pView->Type(), 0);
  pView->SetText(TString("Label"));
  TPtr<TMemorySurface> pSurface = SSurface(60, 20);
  pView->Draw(pSurface);
  EXPECT_EQ(SPixelsNot(pSurface, TColor(255, 0, 255)), 0);

  // Type 26 draws the label alone.
  pView->SetType(26);
  // Type 0 left the surface untouched, so the second drawing can use it again without a refill.
  pView->Draw(pSurface);
  EXPECT_GT(SPixelsNot(pSurface, TColor(255, 0, 255)), 0);
  EXPECT_EQ(pView->TextColor(), gSkinColor(kBodyFontColor));
}

TEST_F(TControlsTest, SeparatorOrientationFollowsTheShape)
{
  const TColor Back = gSkinColor(kBodyBackColor);
  const TColor Line(Back.Red() * 3 / 4, Back.Green() * 3 / 4, Back.Blue() * 3 / 4);
  struct TCase
  {
    int mWidth;
    int mHeight;
    bool mHorizontal;
  };
  // The longer side gives the direction, and a square counts as vertical. The 30 x 5 view gets 30
  // pixels along row 5 / 2 = 2, the 10 x 10 view 10 pixels down column 5.
  for (const TCase& Case : { TCase { 100, 1, true }, TCase { 1, 100, false },
    TCase { 10, 10, false }, TCase { 30, 5, true } })
  {
    TPtr<TBackgroundView> pView(new TBackgroundView(22));
    pView->SetSize(Case.mWidth, Case.mHeight);
    TPtr<TMemorySurface> pSurface = SSurface(Case.mWidth, Case.mHeight);
    pView->Draw(pSurface);
    // Counting the whole surface finds a line that is too thick or a stray pixel, which the single
    // sample at the end of the line would not show.
    const int Drawn = SPixelsNot(pSurface, TColor(255, 0, 255));
    SCOPED_TRACE(std::to_string(Case.mWidth) + "x" + std::to_string(Case.mHeight));
    if (Case.mHorizontal)
    {
      EXPECT_EQ(Drawn, Case.mWidth);
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(Case.mWidth - 1, Case.mHeight / 2)), Line);
    }
    else
    {
      EXPECT_EQ(Drawn, Case.mHeight);
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(Case.mWidth / 2, Case.mHeight - 1)), Line);
    }
  }
}

TEST_F(TControlsTest, EqualBackgroundTypeDoesNotInvalidate)
{
  TBackgroundView* pView = mpRoot->AddBackgroundView(TPointT<int>(0, 0), TPointT<int>(60, 20), 9);
  mpRoot->ClearDirtyRects();
  pView->SetType(9);
  EXPECT_EQ(mpRoot->DirtyRects().Size(), 0);
  pView->SetType(10);
  EXPECT_EQ(mpRoot->DirtyRects().Size(), 1);
}

namespace
{
  // The theme's default greys and bevel amount, and the skin's colour
  // arithmetic on them, written out: a brightness change by f under the
  // gamma 1.65 is ((v^(1/g)) f)^g / f, a scaling by f is (c (int)(255 f)) >> 8.
  const float kGamma = 1.65f;
  // About 1.145. Scaling a shade by it gives the light bevel lines, and scaling by its inverse
  // gives the dark ones.
  const float kBevel = std::log10(1.25f) * 1.5f + 1.0f;
  const int kMainBack = 162, kBodyBack = 196, kValueBoxBack = 228;

  // The formula comes down to v * f^0.65 on a range of 0 to 1, so a factor above 1 brightens and
  // one below 1 darkens. SShade(251, 0.25f) is 251 * 0.406, which rounds to 102. The clamp keeps a
  // strongly brightened grey at 255.
  int SShade(int Grey, float Factor)
  {
    const double Value = std::pow(std::pow(Grey / 255.0, 1.0 / kGamma) * Factor, kGamma) /
      Factor;
    return (int)std::lround(std::clamp(Value, 0.0, 1.0) * 255.0);
  }

  // Integer arithmetic that multiplies by up to 255 but divides by 256, so even a factor of 1
  // loses a little: 196 * 255 >> 8 is 195. A factor of 0.75 becomes 191 and turns 196 into 146.
  // Bright greys under a factor above 1 stop at 255.
  int SScale(int Grey, float Factor)
  {
    return std::min(255, (Grey * (int)(Factor * 255.0f)) >> 8);
  }

  // Moves from Under towards Over by the share Opacity and rounds to the nearest step: 228 under
  // white gives 228 + 27 * 0.35 = 237.45, so 237, and 243 at 0.55.
  int SBlend(int Under, int Over, float Opacity)
  {
    return (int)std::lround(Under + (Over - Under) * Opacity);
  }

  TColor SGrey(int Value)
  {
    return TColor(Value, Value, Value);
  }

  // The tolerance holds for each channel, not for their sum, so (10, 10, 10) and (12, 12, 12) are
  // near at a tolerance of 2.
  bool SNear(const TColor& A, const TColor& B, int Tolerance)
  {
    return std::abs(A.Red() - B.Red()) <= Tolerance &&
      std::abs(A.Green() - B.Green()) <= Tolerance && std::abs(A.Blue() - B.Blue()) <= Tolerance;
  }

  std::string SText(const TColor& Color)
  {
    return std::to_string(Color.Red()) + "," + std::to_string(Color.Green()) + "," +
      std::to_string(Color.Blue());
  }
}

// Runs the types 1 to 28 through one table: 13 entries are written out and the loop over the
// colour types adds the other 15. Each type is checked for sample pixels, for what IsOpaqueIn
// reports and for the colour of its label.
TEST_F(TControlsTest, PanelBackgroundsDrawAndReportCover)
{
  // Each texture gets a tint of its own, so that the fill tells which
  // texture, and which of its three shades, a type paints with.
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  const TColor kBody[3] = { TColor(240, 40, 40), TColor(240, 40, 90), TColor(240, 40, 140) };
  const TColor kInner[3] = { TColor(40, 240, 40), TColor(90, 240, 40), TColor(140, 240, 40) };
  const TColor kPanel[3] = { TColor(40, 40, 240), TColor(90, 40, 240), TColor(140, 40, 240) };
  const TColor kBar[3] = { TColor(240, 240, 40), TColor(240, 200, 40), TColor(240, 160, 40) };
  for (int ColorType = 0; ColorType < 3; ++ColorType)
  {
    pSkin->BodyTexture(ColorType)->SetColor(kBody[ColorType]);
    pSkin->InnerBodyTexture(ColorType)->SetColor(kInner[ColorType]);
    pSkin->PanelTexture(ColorType)->SetColor(kPanel[ColorType]);
    pSkin->ControlBarTexture(ColorType)->SetColor(kBar[ColorType]);
  }

  // Body_Back in the three shades of a colour type, and its bevel lines.
  const int kShade[3] = { kBodyBack, SShade(kBodyBack, 1.4f), SShade(kBodyBack, 0.71428573f) };
  const auto Light = [&](int ColorType) { return SGrey(SScale(kShade[ColorType], kBevel)); };
  const auto Dark = [&](int ColorType) { return SGrey(SScale(kShade[ColorType], 1.0f / kBevel)); };
  const TColor kUntouched(255, 0, 255);
  const TColor kSeparator = SGrey(SShade(kBodyBack, 0.6060606f));
  const TColor kFrame = SGrey(SShade(kBodyBack, 0.6896551f));
  // Three steps, each rounded to a whole grey before the next: the darker inner body, the factor
  // of the colour type, then the outline. Multiplying the factors first could shift the result by
  // a level and use up part of the tolerance of 2.
  const auto InnerOutline = [&](int ColorType)
  {
    const float kFactors[3] = { 1.0f, 1.4f, 0.7142857f };
    return SGrey(SShade(SShade(SShade(kBodyBack, 0.7142857f), kFactors[ColorType]), 0.6060606f));
  };
  const TColor kValueBoxOutline = SGrey(SShade(kValueBoxBack, 0.25f));
  const TColor kBodyFont(27, 31, 30), kBlack(0, 0, 0);

  struct TPixel
  {
    int mX, mY;
    TColor mColor;
  };
  struct TCase
  {
    int mType;
    std::vector<TPixel> mPixels;
    // Expected text colour. Type 19 uses the mean of back and font colour, (196 + 27) / 2 = 111
    // for red and 113 for green and blue. Type 22 holds magenta as a mark for no label, and its
    // TextColor is compared with black instead.
    TColor mLabel;
    // Whether it covers its whole frame, and (20, 10, 10, 10).
    bool mCoversFrame, mCoversInside;
  };
  // A 60 x 40 view: (30, 20) is its middle, (59, 39) its last pixel.
  std::vector<TCase> Cases = {
    { 1, { { 30, 20, SGrey(kMainBack) }, { 0, 0, SGrey(kMainBack) },
      { 59, 39, SGrey(kMainBack) } }, kBlack, true, true },
    { 2, { { 30, 20, SGrey(kMainBack) }, { 0, 0, kUntouched }, { 30, 0, kFrame },
      { 30, 1, kFrame }, { 30, 2, SGrey(kMainBack) } }, kBlack, false, true },
    { 15, { { 30, 20, kSeparator }, { 0, 0, kSeparator }, { 59, 39, kSeparator } },
      kBodyFont, true, true },
    { 19, { { 30, 20, kBody[0] }, { 0, 0, Light(0) }, { 59, 39, Dark(0) } },
      TColor((196 + 27) / 2, (196 + 31) / 2, (196 + 30) / 2), true, true },
    { 20, { { 30, 20, SGrey(kValueBoxBack) }, { 0, 0, kUntouched }, { 30, 0, kUntouched },
      { 30, 1, kValueBoxOutline }, { 30, 2, SGrey(kValueBoxBack) } }, kBlack, false, true },
    { 21, { { 30, 20, SGrey(kValueBoxBack) }, { 30, 0, kValueBoxOutline },
      { 30, 1, SGrey(SBlend(kValueBoxBack, 255, 0.35f)) },
      { 30, 2, SGrey(SBlend(kValueBoxBack, 255, 0.55f)) }, { 30, 3, SGrey(kValueBoxBack) } },
      kBlack, false, true },
    // Wider than high: the separator runs through the middle row.
    { 22, { { 30, 20, SGrey(SScale(kBodyBack, 0.75f)) }, { 0, 20, SGrey(SScale(kBodyBack, 0.75f)) },
      { 30, 19, kUntouched }, { 30, 21, kUntouched } }, kUntouched, false, false },
    { 23, { { 30, 20, kSeparator }, { 0, 0, kSeparator }, { 59, 39, kSeparator } },
      kBodyFont, false, false },
    { 24, { { 30, 1, kFrame }, { 0, 1, kFrame }, { 30, 0, kUntouched }, { 30, 2, kUntouched } },
      kBlack, false, false },
    { 25, { { 30, 39, kFrame }, { 59, 39, kFrame }, { 30, 38, kUntouched } }, kBlack, false,
      false },
    { 26, { { 30, 20, kUntouched } }, kBodyFont, false, false },
    { 27, { { 30, 20, kUntouched } }, kBlack, false, false },
    { 28, { { 30, 20, kUntouched } }, kBlack, false, false } };
  // Each pass adds one shade of the five families: pass 0 adds types 3, 6, 9, 12 and 16, pass 1
  // the types 4, 7, 10, 13 and 17, and so on. Types that ignore the colour type are in the list
  // above.
  for (int ColorType = 0; ColorType < 3; ++ColorType)
  {
    const TColor Shade = SGrey(kShade[ColorType]);
    // Body panels: the body texture inside a raised bevel.
    Cases.push_back({ 3 + ColorType, { { 30, 20, kBody[ColorType] }, { 0, 0, Light(ColorType) },
      { 30, 0, Light(ColorType) }, { 59, 39, Dark(ColorType) }, { 59, 0, Dark(ColorType) } },
      kBodyFont, true, true });
    // Inner body: the darker texture, rounded, in a two-pixel outline.
    Cases.push_back({ 6 + ColorType, { { 30, 20, kInner[ColorType] }, { 0, 0, kUntouched },
      { 30, 0, InnerOutline(ColorType) }, { 30, 1, InnerOutline(ColorType) },
      { 30, 2, kInner[ColorType] } }, kBodyFont, false, true });
    // Sunken: the flat shade, dark above and left, light below and right.
    Cases.push_back({ 9 + ColorType, { { 30, 20, Shade }, { 0, 0, Dark(ColorType) },
      { 59, 0, Dark(ColorType) }, { 59, 39, Light(ColorType) } }, kBodyFont, false, true });
    Cases.push_back({ 12 + ColorType, { { 30, 20, kPanel[ColorType] },
      { 0, 0, Light(ColorType) }, { 59, 39, Dark(ColorType) } }, kBodyFont, true, true });
    Cases.push_back({ 16 + ColorType, { { 30, 20, kBar[ColorType] }, { 0, 0, Light(ColorType) },
      { 59, 39, Dark(ColorType) } }, kBlack, true, true });
  }

  // Columns 20 to 29 and rows 10 to 19, clear of corners and outlines. Types 2, 6 to 11, 20 and 21
  // cover this rectangle but not their whole frame, so the two questions get different answers for
  // them.
  const TRectT<int> Inside(20, 10, 10, 10);
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE("type " + std::to_string(Case.mType));
    TPtr<TBackgroundView> pView(new TBackgroundView(Case.mType));
    pView->SetSize(60, 40);
    TPtr<TMemorySurface> pSurface = SSurface(60, 40);
    // Drawn before the label is set, to keep a bare background with which the labelled drawing is
    // compared below.
    pView->Draw(pSurface);
    for (const TPixel& Pixel : Case.mPixels)
    {
      const TColor Drawn = pSurface->ColorAtPixel(TPointT<int>(Pixel.mX, Pixel.mY));
      EXPECT_TRUE(SNear(Drawn, Pixel.mColor, 2)) << Pixel.mX << "," << Pixel.mY << ": " <<
        SText(Drawn) << ", expected " << SText(Pixel.mColor);
    }
    EXPECT_EQ(pView->IsOpaqueIn(TRectT<int>(0, 0, 60, 40)), Case.mCoversFrame);
    EXPECT_EQ(pView->IsOpaqueIn(Inside), Case.mCoversInside);

    // A label in the type's colour: its solid strokes hold that colour
    // exactly; type 22 draws none.
    EXPECT_EQ(SText(pView->TextColor()), SText(Case.mType == 22 ? kBlack : Case.mLabel));
    pView->SetText(TString("HHHH"));
    TPtr<TMemorySurface> pLabelled = SSurface(60, 40);
    pView->Draw(pLabelled);
    int Solid = 0;
    for (int y = 0; y < 40; ++y)
    {
      for (int x = 0; x < 60; ++x)
      {
        // Counts a pixel only if the label gave it the label colour, so a background that already
        // has this colour adds nothing. For type 22 mLabel is magenta, and no pixel that the bare
        // drawing painted turns magenta again, so the count stays 0.
        Solid += pLabelled->ColorAtPixel(TPointT<int>(x, y)) == Case.mLabel &&
          pSurface->ColorAtPixel(TPointT<int>(x, y)) != Case.mLabel;
      }
    }
    EXPECT_EQ(Solid > 0, Case.mType != 22) << Solid;
  }
}

// Bitmap views

TEST_F(TControlsTest, BitmapPlacementByAlignment)
{
  // Written first because the bitmap below is read from this file. The size 10 x 6 is what the
  // expected positions are computed from.
  SWriteIcon(TSkinTestEnvironment::sResources + "Skin/Icons/Ten.bmp", 10, 6);
  TPtr<TBitmap> pBitmap(new TBitmap(TString("Icons/Ten.bmp")));
  struct TCase
  {
    int mAlignment;
    int mX;
  };
  // In a view 30 wide, alignment 2 centres the bitmap at (30 - 10) / 2 = 10, 1 puts it to the
  // right at 30 - 10 = 20 and 0 to the left. The value 9 is expected to act like 0. The vertical
  // position is centred in each case: (10 - 6) / 2 = 2.
  for (const TCase& Case : { TCase { 2, 10 }, TCase { 1, 20 }, TCase { 0, 0 }, TCase { 9, 0 } })
  {
    TPtr<TBitmapView> pView(new TBitmapView(pBitmap));
    EXPECT_EQ(pView->Size(), TPointT<int>(10, 6));
    pView->SetSize(30, 10);
    pView->SetAlignment(Case.mAlignment);
    EXPECT_EQ(pView->BitmapOrigin(pBitmap->Size()), TPointT<int>(Case.mX, 2));
    TPtr<TMemorySurface> pSurface = SSurface(30, 10);
    pView->Draw(pSurface);
    // The cross's centre pixel.
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(Case.mX + 5, 2 + 3)), TColor(255, 255, 255))
      << Case.mAlignment;
  }
}

TEST_F(TControlsTest, BitmapViewCapturesOnlyWithFunctions)
{
  TCounter Left;
  TPtr<TBitmap> pBitmap(new TBitmap(TString("Icons/ArrowLeft.bmp")));
  TBitmapView* pView = SAdd(mpRoot.Object(), new TBitmapView(pBitmap), 10, 10, 30, 10);
  // No function is set yet, so the press must pass without a capture; after SetClickedFunction the
  // same press takes it.
  Mouse(15, 15, 1);
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  Mouse(15, 15, 4);

  pView->SetClickedFunction(TFunctionPtr<void>(&Left, &TCounter::Count));
  Mouse(15, 15, 1);
  EXPECT_TRUE(pView->HasMouseCapture());
  Mouse(15, 15, 4);
  EXPECT_EQ(Left.mCount, 1);

  // Right and middle releases reach the left function.
  Mouse(15, 15, 2);
  Mouse(15, 15, 5);
  Mouse(15, 15, 3);
  Mouse(15, 15, 6);
  EXPECT_EQ(Left.mCount, 3);

  // Outside, or repeated without the option: nothing.
  Mouse(15, 15, 1);
  Mouse(80, 80, 4);
  EXPECT_EQ(Left.mCount, 3);
  Mouse(15, 15, 1);
  // Without the option a flagged release neither counts nor ends the capture, so the next one,
  // with the option on, can still fire and bring the count to 4. The plain release then ends the
  // capture, and a further one finds none and returns false.
  EXPECT_FALSE(pView->OnLeftMouseUp(15, 15, kMouseFlagAutoRepeat));
  pView->SetTriggerOnFlaggedRelease(true);
  EXPECT_TRUE(pView->OnLeftMouseUp(15, 15, kMouseFlagAutoRepeat));
  EXPECT_EQ(Left.mCount, 4);
  Mouse(15, 15, 4);
  EXPECT_FALSE(pView->OnLeftMouseUp(15, 15, 0));
}

TEST_F(TControlsTest, HighlightUnderTheMouse)
{
  TCounter Left;
  TPtr<TRecolorableBitmap> pNormal(new TRecolorableBitmap(TString("Icons/ArrowLeft.bmp")));
  TPtr<TRecolorableBitmap> pLight(new TRecolorableBitmap(TString("Icons/ArrowRight.bmp")));
  TRecolorableBitmapView* pView = SAdd(mpRoot.Object(), new TRecolorableBitmapView(pNormal),
    10, 10, 20, 20);
  pView->SetClickedFunction(TFunctionPtr<void>(&Left, &TCounter::Count));
  pView->SetColors(TColor(200, 100, 40), TColor(0, 0, 0));
  // The highlight bitmap takes the view's bright colour times 1.25, so (200, 100, 40) becomes
  // (250, 125, 50).
  pView->SetHighlightBitmap(pLight, 1.25f);
  EXPECT_EQ(pLight->BrightColor(), TColor(200, 100, 40) * 1.25f);
  // Colours set later must reach the highlight bitmap as well. Here 240 * 1.25 = 300 is limited to
  // 255.
  pView->SetColors(TColor(240, 10, 10), TColor(0, 0, 0));
  EXPECT_EQ(pLight->BrightColor().Red(), 255);
  EXPECT_EQ(pLight->BrightColor(), TColor(240, 10, 10) * 1.25f);

  Mouse(15, 15, 0);
  EXPECT_TRUE(pView->IsHighlighted());
  EXPECT_EQ(pView->DrawnBitmap(), pLight.Object());
  Mouse(100, 100, 0);
  EXPECT_FALSE(pView->IsHighlighted());

  // A press released outside leaves it dark.
  Mouse(15, 15, 0);
  Mouse(15, 15, 1);
  // The view was lit when it was pressed. Leaving it with the button held must take the light
  // away, and the release outside must neither bring it back nor call the function.
  Mouse(100, 100, 0);
  Mouse(100, 100, 4);
  EXPECT_FALSE(pView->IsHighlighted());
  EXPECT_EQ(pView->DrawnBitmap(), pNormal.Object());
  EXPECT_EQ(Left.mCount, 0);

  pView->SetEnabled(false);
  Mouse(15, 15, 0);
  EXPECT_FALSE(pView->IsHighlighted());
}

// Buttons

TEST_F(TControlsTest, ButtonBorderRingNeverClicks)
{
  TCounter Clicks;
  TButton* pButton = mpRoot->AddTextButton(TPointT<int>(10, 10), TPointT<int>(40, 20),
    TString("Go"), TFunctionPtr<void>(&Clicks, &TCounter::Count), TFunctionPtr<void>(), false);
  EXPECT_EQ(pButton->Size(), TPointT<int>(40, 20));
  // The button covers columns 10 to 49 and rows 10 to 29. These points lie on its outermost
  // pixels: a corner, the right, the bottom and the left edge. One pixel further in, at (11, 11),
  // the last click of the test counts.
  for (const TPointT<int>& Point : { TPointT<int>(10, 10), TPointT<int>(49, 15),
    TPointT<int>(30, 29), TPointT<int>(10, 20) })
  {
    Click(Point.X(), Point.Y());
    EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  }
  EXPECT_EQ(Clicks.mCount, 0);
  // A release on the ring of a captured button does not click either.
  Mouse(30, 20, 1);
  Mouse(10, 20, 4);
  EXPECT_EQ(Clicks.mCount, 0);
  Click(11, 11);
  EXPECT_EQ(Clicks.mCount, 1);
}

TEST_F(TControlsTest, ButtonLookAndClickWhileMovingOutAndIn)
{
  TCounter Clicks;
  TButton* pButton = mpRoot->AddTextButton(TPointT<int>(10, 10), TPointT<int>(40, 20),
    TString("Go"), TFunctionPtr<void>(&Clicks, &TCounter::Count), TFunctionPtr<void>(), false);
  std::vector<int> States;
  // No move comes before this press, so the states hold no mouse-over look: pressed is kSelected,
  // dragged out with the button held is kNormal, and the release outside changes nothing and does
  // not click.
  Mouse(30, 20, 1);
  States.push_back(pButton->State());
  Mouse(100, 100, 0);
  States.push_back(pButton->State());
  Mouse(100, 100, 4);
  States.push_back(pButton->State());
  EXPECT_EQ(States, (std::vector<int> { TButton::kSelected, TButton::kNormal, TButton::kNormal }));
  EXPECT_EQ(Clicks.mCount, 0);

  // This time the pointer enters before the press. After leaving and coming back with the button
  // held the state is kNormalMouseOver, not kSelected, and the release inside still clicks once.
  Mouse(30, 20, 0);
  Mouse(30, 20, 1);
  Mouse(100, 100, 0);
  Mouse(30, 20, 0);
  EXPECT_EQ(pButton->State(), TButton::kNormalMouseOver);
  Mouse(30, 20, 4);
  EXPECT_EQ(Clicks.mCount, 1);
  EXPECT_EQ(pButton->State(), TButton::kNormalMouseOver);
}

TEST_F(TControlsTest, ButtonRightClickFallsBackAndRepeatsOnlyWithTheOption)
{
  TCounter Left;
  TButton* pButton = mpRoot->AddTextButton(TPointT<int>(10, 10), TPointT<int>(40, 20),
    TString("Go"), TFunctionPtr<void>(&Left, &TCounter::Count), TFunctionPtr<void>(), false);
  // The button was built with an empty second function, so a right click calls the first one
  // instead.
  Mouse(30, 20, 2);
  Mouse(30, 20, 5);
  EXPECT_EQ(Left.mCount, 1);

  Mouse(30, 20, 1);
  Mouse(100, 100, 4, kMouseFlagAutoRepeat);
  EXPECT_EQ(Left.mCount, 1);
  pButton->SetTriggerOnFlaggedRelease(true);
  // With the option on, each flagged release fires, even at (100, 100) outside the button, and the
  // capture goes on: 1 + 2 = 3. The plain release inside then ends the press with one more click,
  // the fourth.
  Mouse(100, 100, 4, kMouseFlagAutoRepeat);
  Mouse(100, 100, 4, kMouseFlagAutoRepeat);
  EXPECT_EQ(Left.mCount, 3);
  Mouse(30, 20, 4);
  EXPECT_EQ(Left.mCount, 4);
}

TEST_F(TControlsTest, ButtonStatesFollowEnablingAndTheSelectedDefault)
{
  TButton* pButton = SAdd(mpRoot.Object(), new TButton(), 10, 10, 40, 20);
  // Makes kSelected the resting state. Hovering adds the mouse-over look to it, and a press keeps
  // that look, so the button does not fall back to kNormal in between.
  pButton->SetState(TButton::kSelected);
  Mouse(30, 20, 0);
  EXPECT_EQ(pButton->State(), TButton::kSelectedMouseOver);
  Mouse(30, 20, 1);
  EXPECT_EQ(pButton->State(), TButton::kSelectedMouseOver);
  Mouse(30, 20, 4);
  // Disabling takes the mouse-over look away although the pointer is still over the button. The
  // later move outside must then change nothing.
  pButton->SetEnabled(false);
  EXPECT_EQ(pButton->State(), TButton::kSelected);
  Mouse(100, 100, 0);
  EXPECT_EQ(pButton->State(), TButton::kSelected);
}

TEST_F(TControlsTest, RoundShapeOnlyWhenSquare)
{
  // A normal button without caption on magenta. Round: a disc of
  // Button_Back (251) of radius 9 about (9.75, 9.75) with a ring in
  // shade(Button_Back, 0.25), and no highlight lines. Otherwise a face on
  // the rectangle less 1, its outline one pixel on (1, 1, 38, 18), white
  // highlight lines along its inner top and left ((251 x b) x b clamps to
  // 255), corners of radius 3 (rounded) or 0.5 (plain).
  const TColor kFace = SGrey(251), kLine = SGrey(255), kUntouched(255, 0, 255);
  // 251 * 0.25^0.65, which is 102, far enough from the face and the highlight to tell an outline
  // pixel from both.
  const TColor kRing = SGrey(SShade(251, 0.25f));
  struct TPixel { const char* mpWhere; int mX, mY; TColor mColor; int mTolerance; };
  const std::vector<TPixel> kRound = {
    { "middle", 10, 10, kFace, 0 },
    { "inside the disc where a face has its highlight", 10, 2, kFace, 0 },
    { "outside the disc", 1, 1, kUntouched, 0 },
    { "outside the disc", 18, 18, kUntouched, 0 },
    // The ring's edge covers most of these pixels.
    { "ring above", 10, 0, kRing, 16 },
    { "ring left", 0, 10, kRing, 16 } };
  const std::vector<TPixel> kRounded = {
    { "middle", 20, 10, kFace, 0 },
    { "highlight line", 10, 2, kLine, 0 },
    { "highlight column", 2, 10, kLine, 0 },
    { "outline above", 20, 1, kRing, 0 },
    { "outline left", 1, 10, kRing, 0 },
    { "outside the rounded corner", 1, 1, kUntouched, 0 },
    { "outside the face", 20, 0, kUntouched, 0 } };
  const std::vector<TPixel> kPlain = {
    { "middle", 10, 10, kFace, 0 },
    { "highlight line", 10, 2, kLine, 0 },
    { "outline above", 10, 1, kRing, 0 },
    { "beside the small corner", 2, 1, kRing, 0 },
    { "below the small corner", 1, 2, kRing, 0 },
    { "outside the face", 0, 0, kUntouched, 0 } };
  struct TCase
  {
    int mWidth;
    int mShape;
    const std::vector<TPixel>* mpPixels;
  };
  // The second case asks for kRound at 40 x 20 and is compared with the rounded list, because a
  // disc is drawn only when both sides are equal. Widths of 20 make the button square, as the
  // height is 20 throughout.
  const TCase Cases[] = {
    { 20, TButton::kRound, &kRound },
    { 40, TButton::kRound, &kRounded },
    { 40, TButton::kRounded, &kRounded },
    { 20, TButton::kPlain, &kPlain } };
  for (const TCase& Case : Cases)
  {
    TPtr<TButton> pButton(new TButton());
    pButton->SetSize(Case.mWidth, 20);
    pButton->SetShape(Case.mShape);
    TPtr<TMemorySurface> pDrawn = SSurface(Case.mWidth, 20);
    pButton->Draw(pDrawn);
    for (const TPixel& Pixel : *Case.mpPixels)
    {
      const TColor Color = pDrawn->ColorAtPixel(TPointT<int>(Pixel.mX, Pixel.mY));
      EXPECT_TRUE(SNear(Color, Pixel.mColor, Pixel.mTolerance)) << "shape " << Case.mShape
        << " width " << Case.mWidth << " " << Pixel.mpWhere << " (" << Pixel.mX << ", "
        << Pixel.mY << "): " << SText(Color) << " instead of " << SText(Pixel.mColor);
    }
    EXPECT_GT(SPixelsNot(pDrawn, kUntouched), 0);
  }
  // The square plain button differs from the round one.
  TPtr<TButton> pPlain(new TButton());
  pPlain->SetSize(20, 20);
  TPtr<TButton> pRound(new TButton());
  pRound->SetSize(20, 20);
  pRound->SetShape(TButton::kRound);
  TPtr<TMemorySurface> pFirst = SSurface(20, 20);
  TPtr<TMemorySurface> pSecond = SSurface(20, 20);
  pPlain->Draw(pFirst);
  pRound->Draw(pSecond);
  EXPECT_GT(SDifferences(pFirst, pSecond), 0);
}

TEST_F(TControlsTest, ButtonAutomaticSize)
{
  TPtr<TButton> pButton(new TButton());
  // An empty text sets no size. The first real text does, to its own width plus 4 and a height of
  // 18. From then on the size is not zero, and the longer caption leaves it as it is.
  pButton->SetText(TString());
  EXPECT_EQ(pButton->Size(), TPointT<int>(0, 0));
  pButton->SetText(TString("OK"));
  EXPECT_EQ(pButton->Size(), TPointT<int>(gTextWidth(TString("OK"), 0) + 4, 18));
  pButton->SetText(TString("A much longer caption"));
  EXPECT_EQ(pButton->Size().X(), gTextWidth(TString("OK"), 0) + 4);

  TPtr<TBitmap> pArrow(new TBitmap(TString("Icons/ArrowLeft.bmp")));
  TPtr<TButton> pBitmapButton(new TButton());
  // One bitmap alone gives no size, whichever of the two it is. Once both are set the button takes
  // the width 9 + 4 = 13 and the height 18.
  pBitmapButton->SetBitmaps(pArrow, nullptr);
  EXPECT_EQ(pBitmapButton->Size(), TPointT<int>(0, 0));
  pBitmapButton->SetBitmaps(nullptr, pArrow);
  EXPECT_EQ(pBitmapButton->Size(), TPointT<int>(0, 0));
  pBitmapButton->SetBitmaps(pArrow, pArrow);
  EXPECT_EQ(pBitmapButton->Size(), TPointT<int>(9 + 4, 18));
  EXPECT_TRUE(pArrow->HasColorKey());

  // The builder passes the normal bitmap as the released one.
  TPtr<TBitmap> pOther(new TBitmap(TString("Icons/ArrowRight.bmp")));
  TButton* pBuilt = mpRoot->AddBitmapButton(TPointT<int>(0, 0), TPointT<int>(0, 0), pArrow,
    pOther, TFunctionPtr<void>(), TFunctionPtr<void>(), false);
  EXPECT_EQ(pBuilt->ReleasedBitmap(), pArrow.Object());
  EXPECT_EQ(pBuilt->PressedBitmap(), pOther.Object());
}

TEST_F(TControlsTest, IncDecPairClicksAndDimsWhenDisabled)
{
  TCounter Increments;
  TCounter Decrements;
  TIncDecButtonPair* pPair = SAdd(mpRoot.Object(), new TIncDecButtonPair(), 10, 10, 27, 18);
  pPair->SetClickedFunctions(TFunctionPtr<void>(&Increments, &TCounter::Count),
    TFunctionPtr<void>(&Decrements, &TCounter::Count));
  EXPECT_EQ(pPair->DecrementView()->Position().X() + pPair->DecrementView()->Width(),
    pPair->IncrementView()->Position().X());
  // The click points are derived from the views' own positions, so they stay right if the pair
  // divides its width differently.
  const TPointT<int> Left = pPair->DecrementView()->AbsolutePosition();
  const TPointT<int> Right = pPair->IncrementView()->AbsolutePosition();
  Click(Left.X() + 2, Left.Y() + 5);
  Click(Right.X() + 2, Right.Y() + 5);
  Click(Right.X() + 2, Right.Y() + 5);
  EXPECT_EQ(Decrements.mCount, 1);
  EXPECT_EQ(Increments.mCount, 2);

  pPair->SetEnabled(false);
  // A disabled pair has no highlight bitmap, so moving the mouse over it cannot light it up.
  EXPECT_EQ(pPair->IncrementView()->HighlightBitmap(), nullptr);
  const TColor Back = gSkinColor(20);
  const TColor Icon = gSkinColor(22);
  // The weights 89 and 167 add up to 256, which the shift divides out again: the dimmed icon is
  // about 35 percent icon colour and 65 percent background, and two equal colours would come out
  // unchanged.
  EXPECT_EQ(pPair->IncrementView()->BrightColor().Red(),
    std::min(255, (Icon.Red() * 89 + Back.Red() * 167) >> 8));
  Click(Right.X() + 2, Right.Y() + 5);
  EXPECT_EQ(Increments.mCount, 2);
  EXPECT_FALSE(pPair->IncrementView()->IsHighlighted());
}

// Button fields and layouts

TEST_F(TControlsTest, ButtonFieldSharesItsLength)
{
  TButtonField* pField = SAdd(mpRoot.Object(), new TButtonField(3, 0), 0, 0, 54, 18);
  // Flattens the field into pairs of position and width, so that one comparison checks all buttons
  // and a failure prints the complete layout.
  auto Geometry = [pField]() {
    std::vector<int> Values;
    for (int i = 0; i < pField->NumberOfButtons(); ++i)
    {
      Values.push_back(pField->Button(i)->Position().X());
      Values.push_back(pField->Button(i)->Width());
    }
    return Values;
  };
  // SAdd gave pField a size, so the size a field chooses for itself, 3 * 18 = 54, is read from one
  // that was not resized.
  TPtr<TButtonField> pFresh(new TButtonField(3, 0));
  EXPECT_EQ(pFresh->Size(), TPointT<int>(54, 18));
  EXPECT_EQ(pFresh->Button(2)->Text(), TString("3"));
  EXPECT_EQ(Geometry(), (std::vector<int> { 0, 18, 18, 18, 36, 18 }));
  pField->SetSize(100, 18);
  // 100 / 3 is 33, so the buttons start at 0, 33 and 66, and the last one gets 34 to reach the end
  // of the field.
  EXPECT_EQ(Geometry(), (std::vector<int> { 0, 33, 33, 33, 66, 34 }));
  pField->SetSpacing(0);
  // The starts are now 32 apart and the widths 34, so neighbours overlap by 2 pixels. The last
  // button again takes the rest: 100 - 64 = 36.
  EXPECT_EQ(Geometry(), (std::vector<int> { 0, 34, 32, 34, 64, 36 }));
  // A second argument of 1 stacks the buttons, which gives 2 * 18 = 36 in height.
  EXPECT_EQ(TPtr<TButtonField>(new TButtonField(2, 1))->Size(), TPointT<int>(18, 36));

  TCounter Clicks;
  pField->SetClickedFunction(TButtonField::TIndexFunction(&Clicks, &TCounter::CountIndex));
  // Button 1 now covers columns 32 to 65 and button 2 columns 64 to 99, so 50 and 90 each lie on a
  // single button. The right click reaches the same function and passes the index of its own
  // button.
  Click(50, 9);
  Mouse(90, 9, 2);
  Mouse(90, 9, 5);
  EXPECT_EQ(Clicks.mIndices, (std::vector<int> { 1, 2 }));

  pField->SetEnabled(false);
  TList<TString> Texts;
  for (const char* pText : { "a", "b", "c", "d" })
  {
    Texts.Append(TString(pText));
  }
  // The field is disabled at this point. Buttons made by the replacement must take over that
  // state, or they would react to clicks in a disabled field.
  pField->SetButtons(Texts);
  EXPECT_EQ(pField->NumberOfButtons(), 4);
  EXPECT_FALSE(pField->Button(3)->IsEnabled());
  EXPECT_EQ(pField->Button(3)->Text(), TString("d"));
}

TEST_F(TControlsTest, RowLayoutDistributesTheRemainder)
{
  struct TCase
  {
    int mWidth;
    std::vector<int> mWidths;
  };
  // The expected edges are Width * i / 3, rounded down. For 100 they are 33, 66 and 100, so the
  // last child gets the extra pixel. For 101 they are 33, 67 and 101, so the second and the third
  // get one each.
  for (const TCase& Case : { TCase { 100, { 33, 33, 34 } }, TCase { 101, { 33, 34, 34 } } })
  {
    TDynamicRowLayoutView* pRow = SAdd(mpRoot.Object(), new TDynamicRowLayoutView(), 0, 0,
      Case.mWidth, 20);
    std::vector<TView*> Children;
    for (int i = 0; i < 3; ++i)
    {
      TView* pChild = new TView();
      pChild->SetSizePolicy(SDynamic(0, -1), SDynamic(0, -1));
      pRow->AddSubview(pChild);
      Children.push_back(pChild);
    }
    std::vector<int> Widths;
    for (TView* pChild : Children)
    {
      Widths.push_back(pChild->Width());
      EXPECT_EQ(pChild->Height(), 20);
    }
    EXPECT_EQ(Widths, Case.mWidths) << Case.mWidth;
    EXPECT_EQ(Children[2]->Position().X(), Case.mWidth - Case.mWidths[2]);

    // A hidden subview takes no space.
    Children[1]->SetVisible(false);
    EXPECT_EQ(Children[0]->Width() + Children[2]->Width(), Case.mWidth);
    // Removed so that the row of the next case does not share the root with this one.
    mpRoot->RemoveSubview(pRow);
  }
}

TEST_F(TControlsTest, LayoutAlignmentsAndContentPolicy)
{
  TDynamicRowLayoutView* pRow = SAdd(mpRoot.Object(), new TDynamicRowLayoutView(), 0, 0, 100, 20);
  pRow->SetHorizontalAlignment(3);
  TView* pOne = new TView();
  pOne->SetSizePolicy(SDynamic(20, 20), SDynamic(10, 10));
  pRow->AddSubview(pOne);
  // Mode 3 centres a single child: (100 - 20) / 2 = 40. With the second child added below, the
  // same mode puts the children at the two ends, the 30-pixel one at 100 - 30 = 70.
  EXPECT_EQ(pOne->Position(), TPointT<int>(40, 0));
  pRow->SetVerticalAlignment(4);
  // Vertical mode 4 centres the child, 10 high, in the row of 20: (20 - 10) / 2 = 5.
  EXPECT_EQ(pOne->Position(), TPointT<int>(40, 5));
  TView* pTwo = new TView();
  pTwo->SetSizePolicy(SDynamic(30, 30), SDynamic(10, 10));
  pRow->AddSubview(pTwo);
  EXPECT_EQ(pOne->Position().X(), 0);
  EXPECT_EQ(pTwo->Position().X(), 70);

  // Mode 6 centres on evenly spaced points.
  pRow->SetHorizontalAlignment(6);
  // The points lie at a third and two thirds of 100, rounded to 33 and 67. Half of each child's
  // width, 10 and 15, is taken off to get its left edge, so the children start at 23 and 52.
  EXPECT_EQ(pOne->Position().X(), 33 - 10);
  EXPECT_EQ(pTwo->Position().X(), 67 - 15);

  // A policy of its content follows the content.
  pRow->SetSpacing(4);
  pRow->SetSizePolicy(TPtr<TSizePolicy>(pRow->MakeSizePolicy()));
  EXPECT_TRUE(pRow->FollowsContentSize());
  // The minimum is both children and the gap: 20 + 4 + 30 = 54. Hiding the second child takes its
  // gap away too and leaves 20.
  EXPECT_EQ(static_cast<TDynamicLength*>(pRow->HorizontalLengthPolicy())->Minimum(), 54);
  pTwo->SetVisible(false);
  EXPECT_EQ(static_cast<TDynamicLength*>(pRow->HorizontalLengthPolicy())->Minimum(), 20);
  // A policy given from outside ends the link to the content, so later children no longer change
  // it.
  pRow->SetSizePolicy(SDynamic(0, -1), SDynamic(0, -1));
  EXPECT_FALSE(pRow->FollowsContentSize());

  // Nested, unsized layouts get their content policy on insertion.
  TDynamicColumnLayoutView* pColumn = new TDynamicColumnLayoutView();
  pRow->AddSubview(pColumn);
  EXPECT_TRUE(pColumn->HorizontalLengthPolicy()->IsDynamic());
}

// Racks and aligners

TEST_F(TControlsTest, ColumnRackWraps)
{
  TColumnRack* pRack = new TColumnRack(1, 60);
  pRack->SetSpacing(3, 2);
  pRack->SetMargins(4);
  mpRoot->AddSubview(pRack);
  std::vector<TView*> Children;
  for (int i = 0; i < 3; ++i)
  {
    Children.push_back(pRack->AddSpacer(TPointT<int>(20, 30)));
  }
  // The limit of 60 holds one child per column, since two need 30 + 2 + 30 = 62. Each child
  // therefore opens a new column at 4 + 20 + 3 = 27 and 27 + 23 = 50. The size is 50 + 20 + 4 = 74
  // by 4 + 30 + 4 = 38.
  EXPECT_EQ(pRack->Size(), TPointT<int>(74, 38));
  EXPECT_EQ(Children[0]->Position(), TPointT<int>(4, 4));
  EXPECT_EQ(Children[1]->Position(), TPointT<int>(27, 4));
  EXPECT_EQ(Children[2]->Position(), TPointT<int>(50, 4));

  // A first child beyond the limit stays in the first column.
  TColumnRack Tall(1, 20);
  TView* pTall = Tall.AddSpacer(TPointT<int>(10, 40));
  // The child is 40 high and the limit 20, so it would fit in no column; it stays in the first
  // instead of leaving an empty one before it. With the margin of 4 on each side the rack is 18 x
  // 48.
  EXPECT_EQ(pTall->Position(), TPointT<int>(4, 4));
  EXPECT_EQ(Tall.Size(), TPointT<int>(18, 48));
}

TEST_F(TControlsTest, UniformedRackAndRowRack)
{
  TUniformedColumnRack Rack(0, 0);
  std::vector<TView*> Children;
  for (int Width : { 50, 80, 60 })
  {
    Children.push_back(Rack.AddSpacer(TPointT<int>(Width, 10)));
  }
  for (TView* pChild : Children)
  {
    EXPECT_EQ(pChild->Width(), 80);
  }
  // All children take the width of the widest, 80. The margin of 4 on each side makes 88, and the
  // three heights give 30 + 8 = 38.
  EXPECT_EQ(Rack.Size(), TPointT<int>(88, 38));
  // Hiding a child closes the gap.
  Children[1]->SetVisible(false);
  // The height loses the 10 pixels of the hidden child, and the third one moves up to 4 + 10 = 14.
  // The width stays 88 although the child that set it is hidden, as the others were widened to 80
  // before.
  EXPECT_EQ(Rack.Size(), TPointT<int>(88, 28));
  EXPECT_EQ(Children[2]->Position().Y(), 14);

  TRowRack Row(0, 0);
  Row.SetSpacing(2, 0);
  Row.AddSpacer(TPointT<int>(10, 5));
  TView* pSecond = Row.AddSpacer(TPointT<int>(10, 9));
  // The second child follows at 4 + 10 + 2 = 16. The row is 16 + 10 + 4 = 30 wide, and its height
  // comes from the taller child: 9 + 8 = 17.
  EXPECT_EQ(pSecond->Position(), TPointT<int>(16, 4));
  EXPECT_EQ(Row.Size(), TPointT<int>(30, 17));
}

TEST_F(TControlsTest, AlignerModes)
{
  struct TCase
  {
    int mAlignment;
    std::vector<int> mX;
  };
  // Inner width 160 between margins of 10, children 10, 20 and 10 wide.
  for (const TCase& Case : {
    // The children take 40 of the 160 pixels and leave 120. The end modes shift by 120, the
    // reversed one starting with the first child at the right. Justify makes two gaps of 60 and
    // center moves everything by 60. Spread makes four gaps of 30, also at the ends: 40, 80, 130.
    // The last mode centres the children on multiples of 160 / 4 = 40 past the margin, 50, 90 and
    // 130, which gives 45, 80 and 125.
    TCase { TAlignerRack::kAlignStart, { 10, 20, 40 } },
    TCase { TAlignerRack::kAlignEnd, { 130, 140, 160 } },
    TCase { TAlignerRack::kAlignEndReversed, { 160, 140, 130 } },
    TCase { TAlignerRack::kAlignJustify, { 10, 80, 160 } },
    TCase { TAlignerRack::kAlignCenter, { 70, 80, 100 } },
    TCase { TAlignerRack::kAlignSpread, { 40, 80, 130 } },
    TCase { TAlignerRack::kAlignCenterAtIntervals, { 45, 80, 125 } } })
  {
    THorizontalAligner Aligner(Case.mAlignment);
    Aligner.SetMargins(10, 10, 2, 0);
    Aligner.SetSize(180, 20);
    std::vector<TView*> Children;
    for (int Width : { 10, 20, 10 })
    {
      Children.push_back(Aligner.AddSpacer(TPointT<int>(Width, 8)));
    }
    std::vector<int> X;
    for (TView* pChild : Children)
    {
      X.push_back(pChild->Position().X());
      EXPECT_EQ(pChild->Position().Y(), 2);
    }
    EXPECT_EQ(X, Case.mX) << Case.mAlignment;
    // An aligner with a size of its own keeps it when children are added; only their positions
    // depend on the mode.
    EXPECT_EQ(Aligner.Size(), TPointT<int>(180, 20));
  }
  // An unsized aligner takes its content size and grows with it.
  THorizontalAligner Fitting(TAlignerRack::kAlignStart);
  Fitting.AddSpacer(TPointT<int>(30, 10));
  EXPECT_EQ(Fitting.Size(), TPointT<int>(30, 10));
  Fitting.AddSpacer(TPointT<int>(30, 12));
  // The widths add up to 30 + 30 = 60, while the height is that of the tallest child, 12.
  EXPECT_EQ(Fitting.Size(), TPointT<int>(60, 12));
}

TEST_F(TControlValueBindingTest, AControlObservesItsValueUntilEitherOfThemDies)
{
  TObservableBaseType<int> Value(1);
  {
    TPtr<TBoundControl> pControl(new TBoundControl(&Value));
    EXPECT_EQ(pControl->BoundValue(), &Value);
    EXPECT_EQ(Value.NumberOfObservers(), 1);
    Value.SetValue(2);
    // The first message comes from attaching in the constructor, the other two from the single
    // SetValue: one before the change and one after it.
    EXPECT_EQ(pControl->mMessages, (std::vector<int> { TObservable::kObserverAttached,
      TObservable::kWillChange, TObservable::kChanged }));
  }
  EXPECT_EQ(Value.NumberOfObservers(), 0);
  // The control is gone by now. The call would notify a destroyed object if the binding had not
  // detached itself.
  Value.SetValue(3);

  // The other order: the value is destroyed first, while the control lives on outside the block
  // and must then see a null value.
  TPtr<TBoundControl> pOutliving;
  {
    TObservableBaseType<int> Dying(1);
    pOutliving = new TBoundControl(&Dying);
  }
  EXPECT_EQ(pOutliving->BoundValue(), nullptr);
  // Released by hand so that the control's destructor runs inside the test, after its value is
  // gone; it must not try to detach from the dead value.
  pOutliving = nullptr;

  const TPtr<TBoundControl> pUnbound(new TBoundControl(nullptr));
  // A binding to null is allowed. It attaches to nothing, so not even the kObserverAttached
  // message arrives.
  EXPECT_EQ(pUnbound->BoundValue(), nullptr);
  EXPECT_TRUE(pUnbound->mMessages.empty());
}
