/*
 * Checks two step displays under a root view: a strip that lights the step the engine is playing,
 * and a bar editor that paints the Gater's volume steps. The strip tests render audio, then
 * repaint and read pixels back. The bar tests send mouse events in root coordinates and compare
 * the view, the device and the value the engine holds. Both fixtures attach their view to mpRoot
 * in SetUp, so its position is part of the coordinates of the samples and clicks.
 */
#include "Plugin/Editor/Source/MorvexGaterSequencerView.h"
#include "Plugin/Editor/Source/MorvexSequencerPlayerPositionView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

using namespace EditorTest;

namespace
{
  class TPlayerPositionTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpStrip = new TMorvexSequencerPlayerPositionView(Document(), mpHarness->Engine());
      mpStrip->SetPosition(10, 200);
      mpStrip->SetSize(16 * 20 + 1, 10);
      mpRoot->AddSubview(mpStrip);
    }

    // The lit cells of the strip after a repaint pass.
    std::string LitCells(const TSurfaceKind& Kind)
    {
      // The strip picks up the engine's step through its linked values, so these are refreshed
      // before drawing; otherwise the picture could show an earlier step.
      mpRoot->UpdateLinkedValues();
      const TPtr<TMemorySurface> pSurface = DrawRoot(Kind);
      const int S = Kind.mNumerator / Kind.mDenominator;
      const double W = 320.0 / mpStrip->NumberOfSteps();
      std::string Cells;
      for (int i = 0; i < mpStrip->NumberOfSteps(); ++i)
      {
        // Samples 4 units into the cell, halfway down the 10-unit strip. With 16 steps W is 20 and
        // cell 6 is read at x = 10 + 120 + 4 = 134; with 8 steps W is 40 and it is read at 254.
        const TColor Pixel = SPixel(pSurface, (10 + (int)(i * W) + 4) * S, 205 * S);
        // Other colours fail here, so a sample that hits a border or a blended pixel does not pass
        // as a dark cell.
        EXPECT_TRUE(Pixel == TColor(255, 255, 255) || Pixel == TColor(32, 32, 32))
          << SText(Pixel);
        Cells += Pixel == TColor(255, 255, 255) ? '#' : '.';
      }
      return Cells;
    }

    TMorvexSequencerPlayerPositionView* mpStrip = nullptr;
  };

  class TGaterEditorTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpGater = Document()->GaterDevice();
      mpGater->NumVolumeStepsParameter()->SetDisplayValue(16.0f);
      mpEditor = new TMorvexGaterSequencerView(Document(), mpGater);
      // Bars of 20 units, 96 units high.
      mpEditor->SetPosition(10, 300);
      mpEditor->SetSize(4 + 16 * 20, 6 + 96);
      mpRoot->AddSubview(mpEditor);
    }

    // Centre of a bar in root coordinates: view left 10, border 2, half a bar 10. Bar 3 gives 82.
    // Valid only while 16 steps are shown.
    static int SX(int Bar) { return 10 + 2 + Bar * 20 + 10; }

    TMorvexGaterDevice* mpGater = nullptr;
    TMorvexGaterSequencerView* mpEditor = nullptr;
  };
}

TEST_F(TPlayerPositionTest, LightsTheEnginesStepAndIsDarkWhileStopped)
{
  for (const TSurfaceKind& Kind : SScales())
  {
    EXPECT_EQ(LitCells(Kind), "................") << Kind.Name();
  }

  mpHarness->mTransport.mGiven = true;
  mpHarness->mTransport.mPlaying = true;
  // Into step 1 and then step 6 (5512.5 samples a step).
  mpHarness->RenderSilence(6000, 256);
  for (const TSurfaceKind& Kind : SScales())
  {
    EXPECT_EQ(LitCells(Kind), ".#..............") << Kind.Name();
  }
  // 6000 + 28000 = 34000 samples, between 6 × 5512.5 = 33075 and 7 × 5512.5 = 38587.5.
  mpHarness->RenderSilence(28000, 256);
  EXPECT_EQ(LitCells(SScales()[0]), "......#.........");

  // The length follows the sequencer at once.
  mpHarness->Scene()->Sequencer()->NumBeats().SetValue(2);
  // Two beats of four steps each. Step 6 still fits into the shorter strip, so it stays lit below.
  EXPECT_EQ(mpStrip->NumberOfSteps(), 8);
  EXPECT_EQ(LitCells(SScales()[0]), "......#.");

  mpHarness->mTransport.mPlaying = false;
  // The engine takes in the stopped transport while rendering, so a short render comes before the
  // check.
  mpHarness->RenderSilence(512, 256);
  EXPECT_EQ(LitCells(SScales()[0]), "........");
}

TEST_F(TGaterEditorTest, PaintsLevelsInSixteenths)
{
  // Levels span 96 units, from 303 (1.0) to 399 (0.0), so a sixteenth is 6 units. At 343 the raw
  // level is 56 / 96, or 9.33 sixteenths, which becomes 9/16.
  struct TCase { const char* mpName; int mBar; int mY; float mValue; };
  const TCase Cases[] =
  {
    { "the top edge", 0, 303, 1.0f },
    { "above the view", 1, 250, 1.0f },
    { "the bottom edge", 2, 300 + 99, 0.0f },
    { "below the view", 3, 500, 0.0f },
    { "the middle", 4, 303 + 48, 0.5f },
    { "a bit above the middle", 5, 303 + 40, 9.0f / 16.0f },
  };
  for (const TCase& Case : Cases)
  {
    // A stroke has to begin inside the view, rows 300 to 401. For targets outside, such as 250 or
    // 500, the press goes to 350 and the next move carries the pointer out, where the level
    // clamps.
    Mouse(SX(Case.mBar), Case.mY < 300 || Case.mY > 401 ? 350 : Case.mY, 1, kMouseFlagLeftButton);
    Mouse(SX(Case.mBar), Case.mY, 0, kMouseFlagLeftButton);
    Mouse(SX(Case.mBar), Case.mY, 4, kMouseFlagLeftButton);
    EXPECT_FLOAT_EQ(mpEditor->StepValue(Case.mBar), Case.mValue) << Case.mpName;
    EXPECT_FLOAT_EQ(mpGater->VolumeStep(Case.mBar), Case.mValue) << Case.mpName;
    // What the Gater's audio processing reads.
    EXPECT_FLOAT_EQ(mpHarness->Scene()->GaterVolumeStep(Case.mBar), Case.mValue)
      << Case.mpName;
  }

  // A stroke paints every bar it passes; the release ends it.
  Mouse(SX(8), 303, 1, kMouseFlagLeftButton);
  Mouse(SX(9), 303, 0, kMouseFlagLeftButton);
  Mouse(SX(10), 303, 0, kMouseFlagLeftButton);
  Mouse(SX(10), 303, 4, kMouseFlagLeftButton);
  Mouse(SX(11), 303, 0, 0);
  for (int Bar : { 8, 9, 10 })
  {
    EXPECT_FLOAT_EQ(mpGater->VolumeStep(Bar), 1.0f) << Bar;
  }
  // Holds only because bar 11 does not start out at full level.
  EXPECT_NE(mpGater->VolumeStep(11), 1.0f);
}

TEST_F(TGaterEditorTest, ShowsAsManyBarsAsVolSteps)
{
  for (int i = 0; i < 16; ++i)
  {
    mpGater->SetVolumeStep(i, 0.0f);
  }
  // Step 12 is set while 16 steps exist and then drops out of sight, so the checks below can tell
  // hiding a step from clearing it.
  mpGater->SetVolumeStep(12, 1.0f);
  mpGater->NumVolumeStepsParameter()->SetDisplayValue(4.0f);
  EXPECT_EQ(mpEditor->NumberOfSteps(), 4);

  // Four bars of 80 units, all painted full in one stroke.
  Mouse(10 + 2 + 40, 303, 1, kMouseFlagLeftButton);
  for (int Bar = 1; Bar < 4; ++Bar)
  {
    Mouse(10 + 2 + 40 + 80 * Bar, 303, 0, kMouseFlagLeftButton);
  }
  Mouse(10 + 2 + 300, 303, 4, kMouseFlagLeftButton);
  for (int Bar = 0; Bar < 4; ++Bar)
  {
    EXPECT_FLOAT_EQ(mpGater->VolumeStep(Bar), 1.0f) << Bar;
  }
  EXPECT_FLOAT_EQ(mpGater->VolumeStep(4), 0.0f);
  EXPECT_FLOAT_EQ(mpGater->VolumeStep(12), 1.0f);

  const TColor Text = Colors()->PaletteColor(TMorvexSkinColors::kGridText);
  const TColor Back = Colors()->PaletteColor(TMorvexSkinColors::kGridBack);
  // The weights 204 and 52 add up to 256: about 80% text colour over the background, truncated per
  // channel so that it can be compared exactly with a pixel.
  const TColor Light((204 * Text.Red() + 52 * Back.Red()) / 256,
    (204 * Text.Green() + 52 * Back.Green()) / 256, (204 * Text.Blue() + 52 * Back.Blue()) / 256);
  for (const TSurfaceKind& Kind : SScales())
  {
    const int S = Kind.mNumerator / Kind.mDenominator;
    const TPtr<TMemorySurface> pSurface = DrawRoot(Kind);
    int Bars = 0;
    bool InBar = false;
    for (int x = 10 * S; x < 334 * S; ++x)
    {
      const TColor Pixel = SPixel(pSurface, x, 350 * S);
      const bool Lit = Pixel == Text || Pixel == Light;
      // Counts a bar only where a lit pixel follows an unlit one, so neighbouring bars are told
      // apart by the gap between them.
      Bars += (Lit && !InBar) ? 1 : 0;
      InBar = Lit;
    }
    EXPECT_EQ(Bars, 4) << Kind.Name();
    // Even bars in the grid's text colour, odd ones lighter than the back.
    EXPECT_EQ(SPixel(pSurface, (10 + 3 + 40) * S, 310 * S), Text) << Kind.Name();
    EXPECT_EQ(SPixel(pSurface, (10 + 3 + 80 + 40) * S, 310 * S), Light) << Kind.Name();
  }

  mpGater->NumVolumeStepsParameter()->SetDisplayValue(16.0f);
  EXPECT_EQ(mpEditor->NumberOfSteps(), 16);
  EXPECT_FLOAT_EQ(mpEditor->StepValue(12), 1.0f);
}
