/*
 * Builds a table of skin drawing calls with expected pixel colours, then runs the table at scale 1
 * and scale 2. SCells pairs a stored draw function with probes at known positions and with ink
 * colours that must turn up somewhere. The test draws an entry twice: first alone on a small
 * surface where the colours are checked, then clipped into its place on a large sheet. The sheet
 * is saved as a PNG for viewing and is checked only for its file size. Both passes use the same
 * face size and the same even offsets, so position-dependent patterns come out alike.
 */
#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/System.h"

#include <filesystem>
#include <functional>

using namespace SkinDrawingTest;

namespace
{
  // The empty body gives the test its own suite name; mpSkin, the skin under test, is inherited
  // from the base fixture.
  class TSkinContactSheetTest : public TSkinDrawingTest { };

  // Takes the skin, the target surface and the cell in logical units. The same function runs on
  // the probe surface and on the sheet, so it must place everything relative to the rectangle and
  // never at fixed coordinates.
  typedef std::function<void(TSkin*, TSurface*, const TRectT<int>&)> TDrawCell;

  // A known pixel of a cell: the device pixel (x N + dx, y N + dy), with x
  // and y logical offsets from the cell's corner and N the scale.
  struct TProbe
  {
    // mX and mY grow with the scale, mDx and mDy do not. So { kW, kH, -1, -1 } is the last device
    // pixel of the cell at either scale: with the cell at 6, 4 it is x = 144 - 1 = 143 at scale 1
    // and 288 - 1 = 287 at scale 2.
    int mX, mY, mDx, mDy;
    TColor mColor;
  };

  struct TCell
  {
    // Printed under the cell on the sheet and in front of failure messages, so entries drawn in
    // several states append the state to stay distinguishable.
    std::string mName;
    TDrawCell mDraw;
    // May be empty, as for plain text whose exact pixels depend on the glyphs. Such a cell is
    // still checked through its inks and by having drawn anything at all.
    std::vector<TProbe> mProbes;
    // Colours some device pixel holds exactly (solid strokes of text).
    std::vector<TColor> mInks;
  };

  // Cells are 138 x 36; the sheet's background.
  const int kW = 138, kH = 36;
  // The size and this colour are repeated as literals in the test: 150 - 12 = 138 wide, 36 high,
  // paper 235. They have to change together, or the probes at the far edges and those expecting
  // paper miss.
  const TColor kPaper(235, 235, 235);

  using namespace Theme;

  // Every drawing slot in each of its states, one cell each.
  std::vector<TCell> SCells()
  {
    // The draw functions stored here run after this function has returned, so they capture their
    // values by copy. A reference to a local such as Caption or Ink would dangle by then.
    std::vector<TCell> Cells;
    const TString Caption("Caption");
    const TColor Ink(30, 30, 160);
    // Capturing by reference is fine for this helper because it is called only inside this
    // function. Probes and inks default to empty, so an entry names just the checks that apply to
    // it.
    const auto Add = [&](const std::string& Name, const TDrawCell& Draw,
      const std::vector<TProbe>& Probes = {}, const std::vector<TColor>& Inks = {})
    {
      Cells.push_back({ Name, Draw, Probes, Inks });
    };
    // Body_Back in the three colour types, its raised bevel's lines.
    const float kTypeFactor[3] = { 1.0f, 1.4f, 0.71428573f };
    // Type indexes kTypeFactor and must be 0, 1 or 2. Type 1 is the brighter shade and type 2 the
    // darker one, its factor being 1 / 1.4.
    const auto Body = [=](int Type) { return SShade(kBodyBack, kTypeFactor[Type]); };
    // A bevel's light line is its base colour times kBevel and the dark line is the base divided
    // by it, so both follow from one edge colour.
    const auto Light = [=](const TColor& c) { return SScale(c, kBevel); };
    const auto Dark = [=](const TColor& c) { return SScale(c, 1.0f / kBevel); };
    const TColor kSeparator = SShade(kBodyBack, 0.6060606f);
    // Raised: light first pixel, dark last; sunken the other way round.
    const auto Raised = [=](const TColor& Fill, const TColor& Edge) {
      // The last probe settles who owns the top right corner: the dark right line covers the end
      // of the light top line there. The fill is read at 4, 4, inside the bevel.
      return std::vector<TProbe> { { 4, 4, 0, 0, Fill }, { 0, 0, 0, 0, Light(Edge) },
        { kW, kH, -1, -1, Dark(Edge) }, { kW, 0, -1, 0, Dark(Edge) } };
    };
    const auto Sunken = [=](const TColor& Fill, const TColor& Edge) {
      // Here the top right corner is dark as well, but for the opposite reason: it belongs to the
      // dark top line, and the light right line starts below it.
      return std::vector<TProbe> { { 4, 4, 0, 0, Fill }, { 0, 0, 0, 0, Dark(Edge) },
        { kW, kH, -1, -1, Light(Edge) }, { kW, 0, -1, 0, Dark(Edge) } };
    };

    // Text: the solid parts of the strokes hold the ink.
    Add("DrawText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawText(s, r, TString("Two\nlines"), 2, Ink, 0); }, {}, { Ink });
    Add("DrawUnderlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawUnderlinedText(s, r, Caption, 0, Ink, 0); }, {}, { Ink });
    // Outline and fill have different colours and both must be found, so a call that drew only one
    // of the two passes would fail.
    Add("DrawOutlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawOutlinedText(s, r, Caption, 2, TColor(255, 255, 255), Ink, 0); }, {},
      { TColor(255, 255, 255), Ink });
    Add("DrawRotatedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotatedText(s, r, TString("Up"), 2, Ink, 3, 0); }, {}, { Ink });
    Add("DrawRotatedOutlinedText", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotatedOutlinedText(s, r, TString("Down"), 2, TColor(255, 255, 0), Ink, 1, 0); },
      {}, { TColor(255, 255, 0), Ink });
    // Two logical pixels of the inverted paper's grey.
    Add("DrawTextCursor", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawTextCursor(s, TPointT<int>(r.Left() + 10, r.Top() + 4), r.Height() - 8); },
      { { 10, 4, 0, 0, SGrey(20) }, { 11, 4, 0, 0, SGrey(20) }, { 12, 4, 0, 0, kPaper },
        { 10, 3, 0, 0, kPaper } });
    // Device pixels on the diagonal, a period of four.
    Add("DrawWavyLine", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawWavyLine(s, TPointT<int>(r.Left() + 4, r.Top() + 10), r.Width() - 8, Ink); },
      { { 4, 10, 0, 0, Ink }, { 4, 10, 1, 1, Ink }, { 4, 10, 2, 2, Ink }, { 4, 10, 3, 1, Ink },
        { 4, 10, 0, 1, kPaper }, { 4, 10, 1, 0, kPaper } });
    // With no icon passed and the same ink for all three colour arguments, the check does not
    // depend on which of them the caption uses.
    Add("DrawIconAndCaption", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawIconAndCaption(s, r, Ink, Ink, Ink, nullptr, Caption, 0, 0); }, {}, { Ink });

    // The corners are expected in the fill colour, which shows that this panel has no bevel or
    // frame.
    Add("DrawMainPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawMainPanel(s, r, Caption, 2, 0); },
      { { 4, 4, 0, 0, kMainBack }, { 0, 0, 0, 0, kMainBack }, { kW, kH, -1, -1, kMainBack } },
      { kMainFont });
    Add("DrawRoundedMainPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRoundedMainPanel(s, r, Caption, 2, 0); },
      { { 4, 4, 0, 0, kMainBack }, { 0, 0, 0, 0, kPaper },
        { kW / 2, 0, 0, 0, SShade(kBodyBack, 0.6896551f) },
        { kW / 2, 0, 0, 1, SShade(kBodyBack, 0.6896551f) } }, { kMainFont });
    for (int Type = 0; Type < 3; ++Type)
    {
      const std::string T = " " + std::to_string(Type);
      // Two shades in a row: first the inner panel's own darkening, then the colour type. For type
      // 1 the factors 0.7142857 and 1.4 multiply to about 1, so that inner panel comes out close
      // to plain kBodyBack.
      const TColor Inner = SShade(SShade(kBodyBack, 0.7142857f), kTypeFactor[Type]);
      Add("DrawBodyPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawBodyPanel(s, r, Type, Caption, 2, 0); }, Raised(Body(Type), Body(Type)),
        { kBodyFont });
      Add("DrawInnerBodyBackground" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawInnerBodyBackground(s, r, Type, Caption, 2, 0); },
        { { 4, 4, 0, 0, Inner }, { 0, 0, 0, 0, kPaper },
          { kW / 2, 0, 0, 0, SShade(Inner, 0.6060606f) },
          { kW / 2, 0, 0, 1, SShade(Inner, 0.6060606f) } }, { kBodyFont });
      Add("DrawSunkenPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawSunkenPanel(s, r, Type, Caption, 2, 0); }, Sunken(Body(Type), Body(Type)),
        { kBodyFont });
      Add("DrawTexturedPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawTexturedPanel(s, r, Type, Caption, 2, 0); }, Raised(Body(Type), Body(Type)),
        { kBodyFont });
      Add("DrawRaisedPanel" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRaisedPanel(s, r, Type, Caption, 2, 0); }, Raised(Body(Type), Body(Type)),
        { kBodyFont });
      Add("DrawControlBarBackground" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawControlBarBackground(s, r, Type, Caption, 2, 0); },
        Raised(Body(Type), Body(Type)), { kStrongBodyFont });
      // The strong caption is expected half way between its font colour and kBodyBack. The mix
      // uses the unshaded back for all three types, although the panel behind the text changes
      // with the type.
      Add("DrawBodyPanelWithStrongCaption" + T, [=](TSkin* p, TSurface* s,
        const TRectT<int>& r) { p->DrawBodyPanelWithStrongCaption(s, r, Type, Caption, 2, 0); },
        Raised(Body(Type), Body(Type)), { SMix(kStrongBodyFont, kBodyBack, 0.5f) });
    }
    Add("DrawDarkPanel", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkPanel(s, r, Caption, 2, 0); },
      { { 4, 4, 0, 0, kSeparator }, { 0, 0, 0, 0, kSeparator }, { kW, kH, -1, -1, kSeparator } },
      { kBodyFont });
    Add("DrawFramedTexturedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFramedTexturedPanel(s, r); },
      { { 4, 4, 0, 0, Body(0) }, { 0, 0, 0, 0, kSeparator }, { kW, kH, -1, -1, kSeparator } });
    // The lines cross at 5, 5. The probes sit away from the crossing, one on each line, so one
    // line cannot stand in for the other; 20, 10 lies between them and must stay paper.
    Add("Separators", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      p->DrawHorizontalSeparator(s, TPointT<int>(r.Left(), r.Top() + 5), r.Width());
      p->DrawVerticalSeparator(s, TPointT<int>(r.Left() + 5, r.Top()), r.Height());
    }, { { 20, 5, 0, 0, kSeparator }, { 5, 20, 0, 0, kSeparator }, { 20, 10, 0, 0, kPaper } });
    // One-pixel lines are one device pixel: at 8/4 the bevel's last row stays.
    Add("DrawUnderlinedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawUnderlinedPanel(s, r); },
      { { 4, 4, 0, 0, Body(0) }, { 0, 0, 0, 0, Light(Body(0)) },
        { 20, kH - 1, 0, 0, kSeparator } });
    // The two lines are one logical row apart. At scale 2 they start at device rows 70 and 68 of
    // 72, and the probe at kH - 3 reads row 66, which must already be the fill.
    Add("DrawDoubleUnderlinedPanel", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDoubleUnderlinedPanel(s, r); },
      { { 4, 4, 0, 0, Body(0) }, { 20, kH - 1, 0, 0, kSeparator }, { 20, kH - 2, 0, 0, kSeparator },
        { 20, kH - 3, 0, 0, Body(0) } });
    Add("DrawValueBox", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawValueBox(s, r, Caption, 2); }, { { 4, 4, 0, 0, kValueBoxBack } },
      { kValueBoxFont });
    for (bool On : { true, false })
    {
      const std::string T = On ? " active" : " inactive";
      // An inactive value keeps 35 percent of its font colour over the box colour. The back itself
      // is the same in both states, so only the ink tells them apart.
      const TColor Faded = SMix(kValueBoxFont, kValueBoxBack, 0.35f);
      Add("DrawValueBoxFace" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawValueBoxFace(s, r, r, Caption, 2, 0, On); },
        { { 4, 4, 0, 0, kValueBoxBack }, { 0, 0, 0, 0, kPaper } },
        { On ? kValueBoxFont : Faded });
      Add("DrawValueField" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawValueField(s, r, r, Caption, 2, On); },
        { { 4, 4, 0, 0, kValueBoxBack }, { 0, 0, 0, 0, kPaper } },
        { On ? kValueBoxFont : Faded });
      // The indicator's middle at (5, 7); the label beside it.
      Add("DrawRadioButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRadioButton(s, r, TString("Radio"), On, true); },
        { { 5, 7, 0, 0, On ? kStrongBodyFont : kSeparator } },
        { On ? kStrongBodyFont : kBodyFont });
      // The active disabled indicator has no probe, so only its faded caption is checked. The
      // inactive one keeps kSeparator in the middle, the same as when enabled.
      Add("DrawRadioButton disabled" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawRadioButton(s, r, TString("Radio"), On, false); },
        On ? std::vector<TProbe>() : std::vector<TProbe> { { 5, 7, 0, 0, kSeparator } },
        { SMix(On ? kStrongBodyFont : kBodyFont, kBodyBack, 0.35f) });
      const TColor Bar = On ? SShade(kScrollbar, 1.4f) : kScrollbar;
      // The zoomable bar is the plain one darkened before the active brightening. For the active
      // state 0.7142857 times 1.4 is about 1, so it lands near the plain inactive kScrollbar.
      const TColor Dim = SShade(SShade(kScrollbar, 0.7142857f), On ? 1.4f : 1.0f);
      Add("DrawHScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawHScrollBarButton(s, r, On); }, { { 20, 18, 0, 0, Bar } });
      // The button is only 16 wide in a cell of 138, so the probe at x = 20 checks that nothing is
      // drawn to the right of the given rectangle.
      Add("DrawVScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawVScrollBarButton(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), On); },
        { { 8, 18, 0, 0, Bar }, { 20, 18, 0, 0, kPaper } });
      Add("DrawHZoomableScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        { p->DrawHZoomableScrollBarButton(s, r, On); }, { { 20, 18, 0, 0, Dim } });
      Add("DrawVZoomableScrollBarButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        {
          p->DrawVZoomableScrollBarButton(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), On);
        }, { { 8, 18, 0, 0, Dim }, { 20, 18, 0, 0, kPaper } });
    }
    Add("DrawSelection", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawSelection(s, r, Caption, 0, 1.0f); }, { { 4, 4, 0, 0, kSelectionBack } },
      { kSelectionFont });
    // At strength 0.5 the back is blended over what is already on the surface, so the expected
    // colour depends on the paper as well as on kStandBySelectionBack.
    Add("DrawStandBySelection", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawStandBySelection(s, r, Caption, 0, 0.5f); },
      { { 4, 4, 0, 0, SOver(kPaper, kStandBySelectionBack, 0.5f) } }, { kStandBySelectionFont });
    // Solid squares every second unit, the inside at a fifth.
    Add("DrawFocusRect", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFocusRect(s, r); },
      { { 0, 0, 0, 0, kMainFont }, { 40, 0, 0, 0, kMainFont }, { 41, 0, 0, 0, kPaper },
        { 4, 4, 0, 0, SOver(kPaper, kMainFont, 0.2f) } });
    // Dots are one logical unit on and one off: 40 is even and inked, 41 is odd and paper. Unlike
    // the focus rectangle above, the inside stays untouched.
    Add("DrawDottedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDottedFrame(s, r, Ink); },
      { { 40, 0, 0, 0, Ink }, { 41, 0, 0, 0, kPaper }, { 4, 4, 0, 0, kPaper } });
    // Two device pixels on, two off, in two rows.
    Add("DrawDottedDoubleFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDottedDoubleFrame(s, r, Ink); },
      { { 0, 0, 40, 0, Ink }, { 0, 0, 40, 1, Ink }, { 0, 0, 42, 0, kPaper },
        { 0, 0, 40, 2, kPaper } });
    // Corner marks 6 long and 2 thick.
    Add("DrawFocusFrame", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawFocusFrame(s, r, 1.0f); },
      { { 1, 1, 0, 0, kSelectionBack }, { kW - 2, 1, 0, 0, kSelectionBack },
        { 4, 4, 0, 0, kPaper }, { 20, 1, 0, 0, kPaper } });
    Add("DrawToolTip", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawToolTip(s, r, TString("Tool tip"), 0); },
      { { 4, 4, 0, 0, kToolTipBack }, { 0, 0, 0, 0, SShade(kToolTipBack, 0.6060606f) } },
      { kToolTipFont });
    for (int State = 0; State < 4; ++State)
    {
      for (bool Enabled : { true, false })
      {
        const std::string T = " " + std::to_string(State) + (Enabled ? "" : " disabled");
        // Off faces (1, 2) and on faces (0, 3), hot ones brighter.
        const bool Off = State == 1 || State == 2;
        // State carries two facts at once: 0 is on, 1 is off, 2 is off and hot, 3 is on and hot.
        // The expected colours below are chosen from these two flags.
        const bool Hot = State == 2 || State == 3;
        const TColor F = Hot ? SShade(kButtonBack, 1.5f) : kButtonBack;
        const TColor S = Hot ? SShade(kSelectedButtonBack, 1.5f) : kSelectedButtonBack;
        // A disabled face starts from the plain colour and not from F or S, so the hot states look
        // like the others when disabled. State 2 disabled is kButtonBack at two thirds, the same
        // as state 1.
        const TColor Face = Enabled ? (Off ? F : S) :
          SShade(Off ? kButtonBack : kSelectedButtonBack, 0.6666667f);
        // Disabled ink is mixed towards S, or F for off faces, and those do carry the hot shade
        // even though the disabled face does not. On faces keep 45 percent of the ink, off faces
        // 35.
        const TColor OnInk = Enabled ? kSelectedButtonFont : SMix(kSelectedButtonFont, S, 0.45f);
        const TColor ButtonInk = !Off ? OnInk : Enabled ? kButtonHighlightFont :
          SMix(kButtonHighlightFont, F, 0.35f);
        const TColor PlainInk = !Off ? OnInk : Enabled ? kButtonFont :
          SMix(kButtonFont, F, 0.35f);
        Add("DrawButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawButton(s, r, State, TSkin::kCornersAll, nullptr, Caption, 2, 0, true,
            Enabled); }, { { 4, 4, 0, 0, Face } }, { ButtonInk });
        // Round faces have no disabled shade.
        Add("DrawRoundButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawRoundButton(s, TRectT<int>(r.Left(), r.Top(), r.Height(), r.Height()), State,
            nullptr, TString("R"), 2, 0, false, Enabled); },
          { { 6, 18, 0, 0, Off ? F : S }, { 60, 18, 0, 0, kPaper } },
          { Enabled ? kButtonFont : SMix(kButtonFont, Off ? F : S, 0.35f) });
        const TColor Q(200, 60, 60);
        // The custom colour shows only on off faces, and it has no disabled shade: disabling
        // changes the caption alone. On faces fall back to the selected colours, including their
        // disabled shade.
        const TColor QFace = Hot ? SShade(Q, 1.5f) : Q;
        Add("DrawColoredButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawColoredButton(s, r, State, TSkin::kCornersLeft, TColor(255, 255, 255),
            Q, nullptr, Caption, 2, 0, Enabled); },
          { { 4, 4, 0, 0, Off ? QFace : Face } },
          { !Off ? OnInk : Enabled ? TColor(255, 255, 255) :
            SMix(TColor(255, 255, 255), QFace, 0.35f) });
        Add("DrawPlainButton" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawPlainButton(s, r, State, nullptr, Caption, 2, 0, Enabled); },
          { { 4, 4, 0, 0, Face } }, { PlainInk });
        // Tabs: the control-bar shades 2 and 0 off, 0 and 1 on; without an
        // icon only the icon colour would fade, so the caption keeps its own.
        const TColor Tab = State == 1 ? Body(2) : State == 3 ? Body(1) : Body(0);
        const TColor TabInk = Off ? kBodyFont : kStrongBodyFont;
        for (int Edge : { 0, 1 })
        {
          Add("DrawTabButton edge " + std::to_string(Edge) + T,
            [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawTabButton(s, r, State, Edge, nullptr, Caption, 2, 0, Enabled); },
            { { 4, 4, 0, 0, Tab } }, { TabInk });
        }
      }
    }
    // From the red above to the blue below.
    Add("BlendOutRect", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      // BlendOutRect is given no colours and takes them from the rows next to its rectangle, so
      // both strips must be painted before the call.
      s->FillRect(TRectT<int>(r.Left(), r.Top(), r.Width(), 4), TColor(200, 0, 0), 1.0f);
      s->FillRect(TRectT<int>(r.Left(), r.Bottom() - 4, r.Width(), 4), TColor(0, 0, 200), 1.0f);
      // The blended area covers rows 4 to 31. Row 4 is still the full red; row 18 is 14 of 28 rows
      // down, half way, which gives 100, 0, 100.
      p->BlendOutRect(s, TRectT<int>(r.Left(), r.Top() + 4, r.Width(), r.Height() - 8), true);
    }, { { 20, 4, 0, 0, TColor(200, 0, 0) }, { 20, 18, 0, 0, TColor(100, 0, 100) } });
    // Sliders: the well's inside is Body_Back at a quarter, the bar the
    // slider texture of the colour type (2 when disabled).
    const TColor Well = SShade(kBodyBack, 0.25f);
    for (int ColorType = 0; ColorType < 2; ++ColorType)
    {
      for (bool Enabled : { true, false })
      {
        // Disabled sliders use factor 2 whatever their colour type, so both disabled variants must
        // look the same.
        const TColor Slider = SShade(kSlider, kTypeFactor[Enabled ? ColorType : 2]);
        for (int Mode : { 0, 1 })
        {
          const std::string T = " " + std::to_string(ColorType) + (Enabled ? "" : " disabled") +
            (Mode == 1 ? " centred" : "");
          // Position 70 of 138 is the middle of the travel: no centred bar.
          Add("DrawHSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawHSlider(s, TRectT<int>(r.Left(), r.Top(), r.Width(), 16), 70, ColorType,
              Enabled, Mode); },
            { { 30, 8, 0, 0, Mode == 1 ? Well : Slider }, { 100, 8, 0, 0, Well },
              { 1, 8, 0, 0, kPaper } });
          // The slider starts at x = 4 and is 130 wide with the value at 80. The probe at 34 is 30
          // in, so it is covered when the bar starts at the left; a centred bar runs only between
          // 65 and 80 and leaves the well visible. The probe at 120 is 116 in, past the value in
          // both modes.
          Add("DrawHKnobSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawHKnobSlider(s, TRectT<int>(r.Left() + 4, r.Top() + 4, r.Width() - 8, 12),
              80, ColorType, Enabled, Mode); },
            { { 34, 10, 0, 0, Mode == 1 ? Well : Slider }, { 120, 10, 0, 0, Well } });
          // From the bottom: the bar shows below the knob; the centred bar
          // at 8 of 28 hides under it.
          Add("DrawVKnobSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
            { p->DrawVKnobSlider(s, TRectT<int>(r.Left() + 4, r.Top() + 4, 12, r.Height() - 8),
              8, ColorType, Enabled, Mode); },
            { { 10, 30, 0, 0, Mode == 1 ? Well : Slider }, { 10, 6, 0, 0, Well } });
        }
        // These two sliders take no mode argument, so they sit outside the mode loop and are added
        // once for each colour type and enabled state.
        const std::string T = " " + std::to_string(ColorType) + (Enabled ? "" : " disabled");
        // The bar shows below the knob, the well above it.
        Add("DrawVSlider" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawVSlider(s, TRectT<int>(r.Left(), r.Top(), 16, r.Height()), 8, ColorType,
            Enabled); }, { { 7, 29, 0, 0, Slider }, { 8, 8, 0, 0, Well } });
        // A well 8 wide in the middle, the bar 10 wide below the knob.
        Add("DrawVFader" + T, [=](TSkin* p, TSurface* s, const TRectT<int>& r)
          { p->DrawVFader(s, TRectT<int>(r.Left(), r.Top(), 24, r.Height()), 8, ColorType,
            Enabled); },
          { { 11, 30, 0, 0, Slider }, { 11, 8, 0, 0, Well }, { 2, 8, 0, 0, kPaper } });
      }
    }
    // Not highlighted: the dark disc, the wedge in Slider from the bottom
    // round the left to past the top, the cap in Button_Back.
    Add("DrawRotaryKnob", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRotaryKnob(s, TRectT<int>(r.Left(), r.Top(), r.Height(), r.Height()), false, true,
        0, 0.6f); },
      { { 17, 17, 0, 0, kButtonBack }, { 5, 17, 0, 0, kSlider }, { 17, 5, 0, 0, kSlider },
        { 29, 17, 0, 0, SShade(kButtonBack, 0.6666667f) } });
    // Stripes by the parity of the device column or row (the cell starts
    // on even ones).
    const auto Stripes = [](int MainShare, int BodyShare, bool Quarter) {
      // Only the red channels are read and a grey is returned, so this holds for greys only. The
      // weights add up to 256 either way: 4 shares times 64, or 116 + 140 and 13 + 243. The
      // integer shifts round down.
      const int Main = kMainBack.Red(), Body = kBodyBack.Red();
      return SGrey(Quarter ? ((Body * BodyShare + Main * MainShare) * 64) >> 8 :
        (Main * MainShare + Body * BodyShare) >> 8);
    };
    // Even columns or rows are mixed with 116 parts of kMainBack in 256 for the dark stripes, odd
    // ones with three quarters. The probes start at 4, 4 in the cell, device position 10, 8 at
    // scale 1 and 20, 16 at scale 2, so offset 0 is even and offset 1 odd.
    const TColor DarkOdd = Stripes(3, 1, true), DarkEven = Stripes(116, 140, false);
    const TColor LightOdd = Stripes(1, 3, true), LightEven = Stripes(13, 243, false);
    Add("DrawDarkVerticalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkVerticalStripes(s, r); },
      { { 4, 4, 0, 0, DarkEven }, { 4, 4, 1, 0, DarkOdd }, { 4, 4, 1, 1, DarkOdd } });
    Add("DrawLightVerticalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawLightVerticalStripes(s, r); },
      { { 4, 4, 0, 0, LightEven }, { 4, 4, 1, 0, LightOdd }, { 4, 4, 1, 1, LightOdd } });
    Add("DrawDarkHorizontalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDarkHorizontalStripes(s, r); },
      { { 4, 4, 0, 0, DarkEven }, { 4, 4, 0, 1, DarkOdd }, { 4, 4, 1, 1, DarkOdd } });
    Add("DrawLightHorizontalStripes", [](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawLightHorizontalStripes(s, r); },
      { { 4, 4, 0, 0, LightEven }, { 4, 4, 0, 1, LightOdd }, { 4, 4, 1, 1, LightOdd } });
    // The meter table of 60: two thirds from A to B, the rest to C; even
    // device columns and rows at 0.85.
    for (int Scheme = 0; Scheme < 3; ++Scheme)
    {
      // Scheme 1 has the same colour for A and B, so its first 40 entries are constant; scheme 2
      // has the same for B and C, so its last 20 are.
      const TColor A = Scheme == 1 ? kMeter : Scheme == 2 ? kMeterMiddle : kMeterLow;
      const TColor B = Scheme == 1 ? kMeter : Scheme == 2 ? kBackClipped : kMeterMiddle;
      const TColor C = Scheme == 1 ? SShade(kMeter, 1.4f) : Scheme == 2 ? kBackClipped :
        kMeterHigh;
      const auto Entry = [=](int i)
      {
        // m is the share of the first colour in 256ths, cut to an integer. Entry 0 gives 256, pure
        // A; entry 1 gives 249; entry 59 gives 0.05 * 256 = 12, so the table ends close to C but
        // not on it.
        const int m = i < 40 ? (int)((1.0 - i / (2 * 60 / 3.0)) * 256) :
          (int)((1.0 - (i - 2 * 60 / 3.0) / (60 / 3.0)) * 256);
        return i < 40 ? SMix(A, B, m / 256.0f) : SMix(B, C, m / 256.0f);
      };
      Add("Color ramps, scheme " + std::to_string(Scheme),
        [=](TSkin* p, TSurface* s, const TRectT<int>& r)
        {
          TList<TColor> Colors;
          // The table must be filled before the ramps read it. Entries advance by device pixel,
          // not logical unit: offset 1 expects entry 1 at both scales. The horizontal ramp runs
          // from the left and holds entry 59 at its end, the vertical one runs from the bottom up.
          p->FillMeterColors(Colors, Scheme, 60);
          p->DrawHorizontalColorRamp(s, TRectT<int>(r.Left(), r.Top(), r.Width(), 10), Colors);
          p->DrawVerticalColorRamp(s, TRectT<int>(r.Left(), r.Top() + 12, 10, r.Height() - 12),
            Colors);
        },
        { { 0, 4, 0, 0, SScale(Entry(0), 0.85f) }, { 0, 4, 1, 0, Entry(1) },
          { kW, 4, -1, 0, Entry(59) }, { kW, 4, -2, 0, SScale(Entry(59), 0.85f) },
          { 2, kH, 0, -1, Entry(0) }, { 2, kH, 0, -2, SScale(Entry(1), 0.85f) } });
    }
    // Bars exactly two device pixels thick beside the point.
    Add("Insert marks", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      // The mark starts two logical units before the point: x = 8 for a point at 10. At scale 1 it
      // fills device columns 8 and 9 of the cell, at scale 2 columns 16 and 17, so its thickness
      // does not grow with the scale.
      p->DrawVerticalInsertMark(s, TPointT<int>(r.Left() + 10, r.Top() + 2), r.Height() - 4, Ink);
      p->DrawHorizontalInsertMark(s, TPointT<int>(r.Left() + 20, r.Top() + 10), 40, Ink);
    }, { { 8, 10, 0, 0, Ink }, { 8, 10, 1, 0, Ink }, { 8, 10, 2, 0, kPaper },
      { 8, 10, -1, 0, kPaper }, { 30, 8, 0, 0, Ink }, { 30, 8, 0, 1, Ink },
      { 30, 8, 0, 2, kPaper }, { 30, 8, 0, -1, kPaper } });
    for (float Intensity : { 0.0f, 0.5f, 1.0f })
    {
      // Unlit, only Main_Back shows.
      const auto Lit = [=](const TColor& Color)
        { return Intensity > 0.01f ? SOver(kMainBack, Color, Intensity) : kMainBack; };
      Add("LEDs " + std::to_string(Intensity), [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      {
        p->DrawGreenLed(s, TRectT<int>(r.Left(), r.Top(), 12, 12), Intensity);
        p->DrawRedLed(s, TRectT<int>(r.Left() + 16, r.Top(), 12, 12), Intensity);
        // This one gets its colours directly and ignores Intensity, so the same blue is expected
        // in all three cells.
        p->DrawLed(s, TRectT<int>(r.Left() + 32, r.Top(), 12, 12), TColor(60, 60, 255),
          TColor(0, 0, 0));
      }, { { 6, 6, 0, 0, Lit(TColor(60, 255, 40)) }, { 22, 6, 0, 0, Lit(TColor(255, 60, 40)) },
        { 38, 6, 0, 0, TColor(60, 60, 255) } });
    }
    const TColor Grey160 = SGrey(160);
    // The frames draw lines only: the bevel shades come from the colour passed in, and the inside
    // must remain paper.
    Add("DrawRaisedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRaisedFrame(s, r, Grey160); },
      { { 0, 0, 0, 0, Light(Grey160) }, { kW, kH, -1, -1, Dark(Grey160) },
        { 4, 4, 0, 0, kPaper } });
    Add("DrawSunkenFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawSunkenFrame(s, r, Grey160); },
      { { 0, 0, 0, 0, Dark(Grey160) }, { kW, kH, -1, -1, Light(Grey160) },
        { 4, 4, 0, 0, kPaper } });
    Add("DrawRoundedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawRoundedFrame(s, r, Ink); },
      { { kW / 2, 0, 0, 0, Ink }, { kW / 2, 0, 0, 1, kPaper }, { 4, 4, 0, 0, kPaper } });
    Add("DrawThickRoundedFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawThickRoundedFrame(s, r, Ink); },
      { { kW / 2, 0, 0, 0, Ink }, { kW / 2, 0, 0, 1, Ink }, { kW / 2, 0, 0, 2, kPaper },
        { 4, 4, 0, 0, kPaper } });
    // Two device pixels wide, the outermost corner pixel left alone.
    Add("DrawDoubleFrame", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawDoubleFrame(s, r, Ink); },
      { { 0, 0, 0, 0, kPaper }, { kW / 2, 0, 0, 0, Ink }, { kW / 2, 0, 0, 1, Ink },
        { kW / 2, 0, 0, 2, kPaper }, { 0, 0, 2, 2, SOver(kPaper, Ink, 0.75f) } });
    // Black and the paper both turn mid grey.
    Add("DrawInvertedFrame", [](TSkin* p, TSurface* s, const TRectT<int>& r)
    {
      // The left 69 units turn black first, so one frame crosses both a dark and a light ground.
      // The probes at 10 and 100 read one ground each, on the frame and below it, where nothing
      // may change.
      s->FillRect(TRectT<int>(r.Left(), r.Top(), r.Width() / 2, r.Height()), TColor(0, 0, 0),
        1.0f);
      p->DrawInvertedFrame(s, r);
    }, { { 10, 0, 0, 0, SGrey(127) }, { 100, 0, 0, 0, SGrey(127) }, { 10, 10, 0, 0, SGrey(0) },
      { 100, 10, 0, 0, kPaper } });
    // The colour at the top inner row, halfway to colour / 2 in the middle.
    const TColor Bar(60, 140, 220);
    // The middle is the average of the bar colour and its half. For the red channel that is 60 and
    // 30, giving 45.
    Add("DrawCylinderBar", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawCylinderBar(s, r, Bar, 2.0f); },
      { { kW / 2, 0, 0, 1, Bar }, { kW / 2, kH / 2, 0, 0, SMix(Bar, SScale(Bar, 0.5f), 0.5f) } });
    // From colour / 3 at the left towards the colour at the right.
    Add("DrawGradientBar", [=](TSkin* p, TSurface* s, const TRectT<int>& r)
      { p->DrawGradientBar(s, r, Bar, 3.0f); },
      { { kW / 2, kH / 2, 0, 0, SMix(Bar, SScale(Bar, 1.0f / 3.0f), 0.5f) } });
    return Cells;
  }
}

TEST_F(TSkinContactSheetTest, EverySlotInEveryStateAtBothScales)
{
  const std::vector<TCell> Cells = SCells();
  const int kColumns = 6, kCellWidth = 150, kCellHeight = 52, kFaceHeight = 36;
  // Rounds up so that a partly filled last row still gets space: 13 cells would need (13 + 5) / 6
  // = 3 rows.
  const int Rows = ((int)Cells.size() + kColumns - 1) / kColumns;
  // The sheets are written next to the running executable, so that folder has to be writable.
  const TString Folder = gExtractPath(TSystem::ApplicationPathAndFileName(true)).Path();
  for (int Numerator : { 4, 8 })
  {
    // The scale is Numerator / 4, so the two passes run at 1 and 2. Probe positions are computed
    // with a whole number N; a numerator that is not a multiple of 4 would put them on the wrong
    // pixels.
    const TSurfaceKind Kind = { TPixelFormat::kBgra32, Numerator, 4 };
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSheet = SNewSurface(Kind,
      TPointT<int>(kColumns * kCellWidth, Rows * kCellHeight), TColor(235, 235, 235));
    for (int i = 0; i < (int)Cells.size(); ++i)
    {
      // Index 7 is column 1, row 1 and starts at 150 + 6 = 156, 52 + 4 = 56. The pitch of 150 by
      // 52 is even, which keeps the stripe and ramp parity the same as on the probe surface.
      const TRectT<int> Cell((i % kColumns) * kCellWidth + 6, (i / kColumns) * kCellHeight + 4,
        kCellWidth - 12, kFaceHeight);
      // Each cell shows only what its slot draws in it.
      TPtr<TMemorySurface> pProbe = SNewSurface(Kind, TPointT<int>(kCellWidth, kCellHeight),
        TColor(235, 235, 235));
      const TRectT<int> ProbeCell(6, 4, kCellWidth - 12, kFaceHeight);
      Cells[i].mDraw(mpSkin, pProbe, ProbeCell);
      // Any pixel that differs from the paper will do. For cells without probes this catches a
      // slot that draws nothing.
      EXPECT_GT(SPixelsNotOf(pProbe, TColor(235, 235, 235)), 0) << Cells[i].mName;
      const int N = Numerator / 4;
      for (const TProbe& Probe : Cells[i].mProbes)
      {
        // The logical position is scaled first and the device offset added afterwards; adding it
        // before the multiplication would move by whole logical units at scale 2.
        const int X = (ProbeCell.Left() + Probe.mX) * N + Probe.mDx;
        const int Y = (ProbeCell.Top() + Probe.mY) * N + Probe.mDy;
        const TColor Drawn = SPixel(pProbe, X, Y);
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports the
        // other wrong probes too and still saves the sheet.
        EXPECT_TRUE(SNear(Drawn, Probe.mColor, 2)) << Cells[i].mName << " at " << Probe.mX <<
          "," << Probe.mY << " + " << Probe.mDx << "," << Probe.mDy << ": " << SText(Drawn) <<
          ", expected " << SText(Probe.mColor);
      }
      for (const TColor& Ink : Cells[i].mInks)
      {
        // One matching pixel is enough. The tolerance of 1 is tight, so blended edge pixels of the
        // glyphs do not count and a solid part of a stroke has to be present.
        EXPECT_GT(SPixelsNear(pProbe, Ink, 1), 0) << Cells[i].mName << ": no " << SText(Ink);
      }

      // The clip keeps a slot that draws past its rectangle out of the neighbours. Within the 150
      // by 52 block it runs from 2 to 148 across and from 2 to 52 down, which leaves room for the
      // name below the face.
      pSheet->SetClipRect(TRectT<int>(Cell.Left() - 4, Cell.Top() - 2, kCellWidth - 4,
        kCellHeight - 2));
      Cells[i].mDraw(mpSkin, pSheet, Cell);
      // The face ends at row 40 of the block and the name takes the remaining 12. It is drawn on
      // the sheet only, so its black text cannot affect the pixel checks.
      mpSkin->DrawText(pSheet, TRectT<int>(Cell.Left(), Cell.Bottom(), Cell.Width(), 12),
        TString(Cells[i].mName.c_str()), 0, TColor(0, 0, 0), 0);
    }
    // The numerator is part of the name, so the two passes write separate files.
    const TString Path = Folder + TString(("SkinContactSheet-" + std::to_string(Numerator) +
      "-4.png").c_str());
    pSheet->SaveToFile(Path, TSurface::kPng);
    EXPECT_GT(std::filesystem::file_size(gUtf8(Path)), 1000u);
  }
}
