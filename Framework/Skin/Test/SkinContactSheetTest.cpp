#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/System.h"

#include <filesystem>
#include <functional>

using namespace SkinDrawingTest;

namespace
{
  class TSkinContactSheetTest : public TSkinDrawingTest { };

  typedef std::function<void(TSkin*, TSurface*, const TRectT<int>&)> TDrawCell;

  struct TCell
  {
    std::string mName;
    TDrawCell mDraw;
  };

  // Every drawing slot in each of its states, one cell each.
  std::vector<TCell> SCells()
  {
    std::vector<TCell> Cells;
    const TString Caption("Caption");
    const TColor Ink(30, 30, 160);
    const auto Add = [&](const std::string& Name, const TDrawCell& Draw)
    {
      Cells.push_back({ Name, Draw });
    };

    Add("DrawText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawText(s, r, TString("Two\nlines"), 2, Ink, 0); });
    Add("DrawUnderlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawUnderlinedText(s, r, Caption, 0, Ink, 0); });
    Add("DrawOutlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawOutlinedText(s, r, Caption, 2, TColor(255, 255, 255), Ink, 0); });
    Add("DrawRotatedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotatedText(s, r, TString("Up"), 2, Ink, 3, 0); });
    Add("DrawRotatedOutlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotatedOutlinedText(s, r, TString("Down"), 2, TColor(255, 255, 0), Ink, 1, 0); });
    Add("DrawTextCursor", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawTextCursor(s, TPointT<int>(r.Left() + 10, r.Top() + 4), r.Height() - 8); });
    Add("DrawWavyLine", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawWavyLine(s, TPointT<int>(r.Left() + 4, r.Top() + 10), r.Width() - 8, Ink); });
    Add("DrawIconAndCaption", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawIconAndCaption(s, r, Ink, Ink, Ink, nullptr, Caption, 0, 0); });

    Add("DrawMainPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawMainPanel(s, r, Caption, 2, 0); });
    Add("DrawRoundedMainPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRoundedMainPanel(s, r, Caption, 2, 0); });
    for (int Type = 0; Type < 3; ++Type)
    {
      const std::string T = " " + std::to_string(Type);
      Add("DrawBodyPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawBodyPanel(s, r, Type, Caption, 2, 0); });
      Add("DrawInnerBodyBackground" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawInnerBodyBackground(s, r, Type, Caption, 2, 0); });
      Add("DrawSunkenPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawSunkenPanel(s, r, Type, Caption, 2, 0); });
      Add("DrawTexturedPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawTexturedPanel(s, r, Type, Caption, 2, 0); });
      Add("DrawRaisedPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRaisedPanel(s, r, Type, Caption, 2, 0); });
      Add("DrawControlBarBackground" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawControlBarBackground(s, r, Type, Caption, 2, 0); });
      Add("DrawBodyPanelWithStrongCaption" + T, [=](TSkin* p, TSurface* s,
        const TRectT<int>& r) { p->DrawBodyPanelWithStrongCaption(s, r, Type, Caption, 2, 0); });
    }
    Add("DrawDarkPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkPanel(s, r, Caption, 2, 0); });
    Add("DrawFramedTexturedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFramedTexturedPanel(s, r); });
    Add("Separators", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      p->DrawHorizontalSeparator(s, TPointT<int>(r.Left(), r.Top() + 5), r.Width());
      p->DrawVerticalSeparator(s, TPointT<int>(r.Left() + 5, r.Top()), r.Height());
    });
    Add("DrawUnderlinedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawUnderlinedPanel(s, r); });
    Add("DrawDoubleUnderlinedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDoubleUnderlinedPanel(s, r); });
    Add("DrawValueBox", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawValueBox(s, r, Caption, 2); });
    for (bool On : { true, false })
    {
      const std::string T = On ? " active" : " inactive";
      Add("DrawValueBoxFace" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawValueBoxFace(s, r, r, Caption, 2, 0, On); });
      Add("DrawValueField" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawValueField(s, r, r, Caption, 2, On); });
      Add("DrawRadioButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRadioButton(s, r, TString("Radio"), On, true); });
      Add("DrawRadioButton disabled" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRadioButton(s, r, TString("Radio"), On, false); });
      Add("DrawHScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawHScrollBarButton(s, r, On); });
      Add("DrawVScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawVScrollBarButton(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), On); });
      Add("DrawHZoomableScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawHZoomableScrollBarButton(s, r, On); });
      Add("DrawVZoomableScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        {
          p->DrawVZoomableScrollBarButton(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), On);
        });
    }
    Add("DrawSelection", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawSelection(s, r, Caption, 0, 1.0f); });
    Add("DrawStandBySelection", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawStandBySelection(s, r, Caption, 0, 0.5f); });
    Add("DrawFocusRect", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFocusRect(s, r); });
    Add("DrawDottedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDottedFrame(s, r, Ink); });
    Add("DrawDottedDoubleFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDottedDoubleFrame(s, r, Ink); });
    Add("DrawFocusFrame", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFocusFrame(s, r, 1.0f); });
    Add("DrawToolTip", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawToolTip(s, r, TString("Tool tip"), 0); });
    for (int State = 0; State < 4; ++State)
    {
      for (bool Enabled : { true, false })
      {
        const std::string T = " " + std::to_string(State) + (Enabled ? "" : " disabled");
        Add("DrawButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawButton(s, r, State, TSkin::kCornersAll, nullptr, Caption, 2, 0, true,
            Enabled); });
        Add("DrawRoundButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawRoundButton(s, TRectT<int>(r.Left(), r.Top(), r.Height(), r.Height()), State,
            nullptr, TString("R"), 2, 0, false, Enabled); });
        Add("DrawColoredButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawColoredButton(s, r, State, TSkin::kCornersLeft, TColor(255, 255, 255),
            TColor(200, 60, 60), nullptr, Caption, 2, 0, Enabled); });
        Add("DrawPlainButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawPlainButton(s, r, State, nullptr, Caption, 2, 0, Enabled); });
        for (int Edge : { 0, 1 })
        {
          Add("DrawTabButton edge " + std::to_string(Edge) + T,
            [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawTabButton(s, r, State, Edge, nullptr, Caption, 2, 0, Enabled); });
        }
      }
    }
    Add("BlendOutRect", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      s->FillRect(TRectT<int>(r.Left(), r.Top(), r.Width(), 4), TColor(200, 0, 0), 1.0f);
      s->FillRect(TRectT<int>(r.Left(), r.Bottom() - 4, r.Width(), 4), TColor(0, 0, 200), 1.0f);
      p->BlendOutRect(s, TRectT<int>(r.Left(), r.Top() + 4, r.Width(), r.Height() - 8), true);
    });
    for (int ColorType = 0; ColorType < 2; ++ColorType)
    {
      for (bool Enabled : { true, false })
      {
        for (int Mode : { 0, 1 })
        {
          const std::string T = " " + std::to_string(ColorType) + (Enabled ? "" : " disabled") +
            (Mode == 1 ? " centred" : "");
          Add("DrawHSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawHSlider(s, TRectT<int>(r.Left(), r.Top(), r.Width(), 16), 70, ColorType,
              Enabled, Mode); });
          Add("DrawHKnobSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawHKnobSlider(s, TRectT<int>(r.Left() + 4, r.Top() + 4, r.Width() - 8, 12),
              80, ColorType, Enabled, Mode); });
          Add("DrawVKnobSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawVKnobSlider(s, TRectT<int>(r.Left() + 4, r.Top() + 4, 12, r.Height() - 8),
              8, ColorType, Enabled, Mode); });
        }
        const std::string T = " " + std::to_string(ColorType) + (Enabled ? "" : " disabled");
        Add("DrawVSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawVSlider(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), 8, ColorType,
            Enabled); });
        Add("DrawVFader" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawVFader(s, TRectT<int>(r.Left(), r.Top(), 24, r.Height()), 8, ColorType,
            Enabled); });
      }
    }
    Add("DrawRotaryKnob", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotaryKnob(s, TRectT<int>(r.Left(), r.Top(), r.Height(), r.Height()), false, true,
        0, 0.6f); });
    Add("DrawDarkVerticalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkVerticalStripes(s, r); });
    Add("DrawLightVerticalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawLightVerticalStripes(s, r); });
    Add("DrawDarkHorizontalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkHorizontalStripes(s, r); });
    Add("DrawLightHorizontalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawLightHorizontalStripes(s, r); });
    for (int Scheme = 0; Scheme < 3; ++Scheme)
    {
      Add("Color ramps, scheme " + std::to_string(Scheme),
        [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        {
          TList<TColor> Colors;
          p->FillMeterColors(Colors, Scheme, 60);
          p->DrawHorizontalColorRamp(s, TRectT<int>(r.Left(), r.Top(), r.Width(), 10), Colors);
          p->DrawVerticalColorRamp(s, TRectT<int>(r.Left(), r.Top() + 12, 10, r.Height() - 12),
            Colors);
        });
    }
    Add("Insert marks", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      p->DrawVerticalInsertMark(s, TPointT<int>(r.Left() + 10, r.Top() + 2), r.Height() - 4, Ink);
      p->DrawHorizontalInsertMark(s, TPointT<int>(r.Left() + 20, r.Top() + 10), 40, Ink);
    });
    for (float Intensity : { 0.0f, 0.5f, 1.0f })
    {
      Add("LEDs " + std::to_string(Intensity), [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      {
        p->DrawGreenLed(s, TRectT<int>(r.Left(), r.Top(), 12, 12), Intensity);
        p->DrawRedLed(s, TRectT<int>(r.Left() + 16, r.Top(), 12, 12), Intensity);
        p->DrawLed(s, TRectT<int>(r.Left() + 32, r.Top(), 12, 12), TColor(60, 60, 255),
          TColor(0, 0, 0));
      });
    }
    Add("DrawRaisedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRaisedFrame(s, r, TColor(160, 160, 160)); });
    Add("DrawSunkenFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawSunkenFrame(s, r, TColor(160, 160, 160)); });
    Add("DrawRoundedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRoundedFrame(s, r, Ink); });
    Add("DrawThickRoundedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawThickRoundedFrame(s, r, Ink); });
    Add("DrawDoubleFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDoubleFrame(s, r, Ink); });
    Add("DrawInvertedFrame", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      s->FillRect(TRectT<int>(r.Left(), r.Top(), r.Width() / 2, r.Height()), TColor(0, 0, 0),
        1.0f);
      p->DrawInvertedFrame(s, r);
    });
    Add("DrawCylinderBar", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawCylinderBar(s, r, TColor(60, 140, 220), 2.0f); });
    Add("DrawGradientBar", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawGradientBar(s, r, TColor(60, 140, 220), 3.0f); });
    return Cells;
  }
}

TEST_F(TSkinContactSheetTest, EverySlotInEveryStateAtBothScales)
{
  const std::vector<TCell> Cells = SCells();
  const int kColumns = 6, kCellWidth = 150, kCellHeight = 52, kFaceHeight = 36;
  const int Rows = ((int)Cells.size() + kColumns - 1) / kColumns;
  const TString Folder = gExtractPath(TSystem::ApplicationPathAndFileName(true)).Path();
  for (int Numerator : { 4, 8 })
  {
    const TSurfaceKind Kind = { TPixelFormat::kBgra32, Numerator, 4 };
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSheet = SNewSurface(Kind,
      TPointT<int>(kColumns * kCellWidth, Rows * kCellHeight), TColor(235, 235, 235));
    for (int i = 0; i < (int)Cells.size(); ++i)
    {
      const TRectT<int> Cell((i % kColumns) * kCellWidth + 6, (i / kColumns) * kCellHeight + 4,
        kCellWidth - 12, kFaceHeight);
      // Each cell shows only what its slot draws in it.
      TPtr<TMemorySurface> pProbe = SNewSurface(Kind, TPointT<int>(kCellWidth, kCellHeight),
        TColor(235, 235, 235));
      const TRectT<int> ProbeCell(6, 4, kCellWidth - 12, kFaceHeight);
      Cells[i].mDraw(mpSkin, pProbe, ProbeCell);
      EXPECT_GT(SPixelsNotOf(pProbe, TColor(235, 235, 235)), 0) << Cells[i].mName;

      pSheet->SetClipRect(TRectT<int>(Cell.Left() - 4, Cell.Top() - 2, kCellWidth - 4,
        kCellHeight - 2));
      Cells[i].mDraw(mpSkin, pSheet, Cell);
      mpSkin->DrawText(pSheet, TRectT<int>(Cell.Left(), Cell.Bottom(), Cell.Width(), 12),
        TString(Cells[i].mName.c_str()), 0, TColor(0, 0, 0), 0);
    }
    const TString Path = Folder + TString(("SkinContactSheet-" + std::to_string(Numerator) +
      "-4.png").c_str());
    pSheet->SaveToFile(Path, TSurface::kPng);
    EXPECT_GT(std::filesystem::file_size(gUtf8(Path)), 1000u);
  }
}
