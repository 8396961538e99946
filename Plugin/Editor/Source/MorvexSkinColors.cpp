/*
 * Builds the plug-in's colour set on top of the toolkit's. The constructor drops toolkit colours
 * from the registered members, registers the palette entries under keys made from their names,
 * loads the defaults and then derives the device colours from the palette. That order matters,
 * because the device colours are copies of the values present at that moment. Toolkit colours are
 * reached by key through SColorIndex, palette colours by index.
 */
#include "Plugin/Editor/Source/MorvexSkinColors.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <algorithm>
#include <cstring>

namespace
{
  // The constructor pairs entry i with mPalette[i], so the order must follow the palette indices.
  // The array size is fixed, so a forgotten name would leave a null pointer at the end.
  const char* const kPaletteMemberNames[TMorvexSkinColors::kNumberOfPaletteColors] =
  {
    "mMorvex[kPalette0]", "mMorvex[kPalette1]", "mMorvex[kPalette2]", "mMorvex[kPalette3]",
    "mMorvex[kPalette4]", "mMorvex[kPalette5]", "mMorvex[kPalette6]", "mMorvex[kPalette7]",
    "mMorvex[kPalette8]", "mMorvex[kPalette9]", "mMorvex[kPalette10]",
    "mMorvex[kPaletteText]", "mMorvex[kBodyPanelOutline]", "mMorvex[kControlOutline]",
    "mMorvex[kGridBack]", "mMorvex[kGridLine]", "mMorvex[kGridHighlight]",
    "mMorvex[kGridText]", "mMorvex[kKnobActive]", "mMorvex[kKnobInactive]",
    "mMorvex[kKnobBackground]"
  };

  // The toolkit colours the plug-in never draws: left out of its themes.
  const char* const kUnusedSingleColors[] =
  {
    "Alternate_Main_Back", "Alternate_Main_Font", "StandBy_Selection_Back",
    "StandBy_Selection_Font", "Midi_Mapping_Back", "Midi_Mapping_Font",
    "Button_Highlight_Font", "Scrollbar", "Slider", "Folder"
  };

  // The 256-step blend of two colours, Amount 0 giving First.
  TColor SBlend(const TColor& First, const TColor& Second, int Amount)
  {
    // The weights add up to 256, so channels of 0 to 255 stay in that range; an Amount of 256
    // would give Second.
    const auto Mix = [Amount](int A, int B) { return (A * (256 - Amount) + B * Amount) >> 8; };
    return TColor(Mix(First.Red(), Second.Red()), Mix(First.Green(), Second.Green()),
      Mix(First.Blue(), Second.Blue()));
  }
}

// -------------------------------------------------------------------------------------------------

TSkinColors* TMorvexSkinColors::SCreate()
{
  return new TMorvexSkinColors();
}

TMorvexSkinColors* TMorvexSkinColors::SInstance()
{
  // The cast gives null when the installed colour set is of another type, so callers have to
  // check.
  return dynamic_cast<TMorvexSkinColors*>(TSingleton<TSkinColors>::SInstance());
}

// Linear search by exact, case-sensitive key. An unknown key throws, so a misspelt name in
// kUnusedSingleColors or SetDefaultColors stops the construction instead of being skipped.
int TMorvexSkinColors::SColorIndex(const char* pKey)
{
  for (int i = 0; i < kNumberOfColors; ++i)
  {
    if (std::strcmp(SColorKey(i), pKey) == 0)
    {
      return i;
    }
  }
  throw TReadableException("Unknown skin colour");
}

// -------------------------------------------------------------------------------------------------

TMorvexSkinColors::TMorvexSkinColors()
{
  for (TObservableBaseType<TColor>& rEntry : mPalette)
  {
    rEntry.SetValue(TColor(0, 0, 0));
  }
  for (TColor& rColor : mDeviceColors)
  {
    rColor = TColor(0, 0, 0);
  }

  // Only the registration goes; the colour object remains, so SetDefaultColors can still set
  // "Slider" by key afterwards.
  for (const char* pKey : kUnusedSingleColors)
  {
    RemoveMember(&Color(SColorIndex(pKey)));
  }
  for (int i = kFirstAutomationColor; i < kNumberOfColors; ++i)
  {
    RemoveMember(&Color(i));
  }

  PrepareMemberRegistration();
  for (int i = 0; i < kNumberOfPaletteColors; ++i)
  {
    AddMember(&mPalette[i], SMemberNameToKey(kPaletteMemberNames[i]), kSave);
  }
  UpdateXmlElementName();

  // Has to run before the sampling below, as the palette is still black here. Inside a constructor
  // the call reaches this class's version, even if a derived class overrides it.
  SetDefaultColors();

  // Ten palette colours sampled at ten positions: each sample falls on one
  // of them, blended like the skin's gradients.
  mDeviceColors[0] = mPalette[kPalette0].Value();
  const int Count = 10;
  for (int i = 0; i < Count; ++i)
  {
    // Position is in 256ths of a palette step and comes to i * 256, so the blend amount is 0. For
    // i = 3 it is 768, Index is 3 and mDeviceColors[4] becomes kPalette4 unchanged.
    const int Position = i * Count * 256 / Count;
    const int Index = Position >> 8;
    const TColor First = mPalette[kPalette1 + Index].Value();
    // At i = 9 the next index would be 10, past the ten colours; the limit repeats kPalette10
    // instead.
    const TColor Second = mPalette[kPalette1 + std::min(Index + 1, Count - 1)].Value();
    mDeviceColors[1 + i] = SBlend(First, Second, Position & 0xff);
  }
}

TMorvexSkinColors::~TMorvexSkinColors()
{
}

void TMorvexSkinColors::SetToolkitColor(const char* pKey, const TColor& Value)
{
  Color(SColorIndex(pKey)).SetValue(Value);
}

void TMorvexSkinColors::SetDefaultColors()
{
  // The base class goes first, or its defaults would overwrite the ones set below.
  TSkinColors::SetDefaultColors();

  SetToolkitColor("Main_Back", TColor(20, 22, 24));
  SetToolkitColor("Main_Font", TColor(200, 202, 204));
  SetToolkitColor("Selection_Back", TColor(0, 160, 220));
  SetToolkitColor("Selection_Font", TColor(0, 2, 4));
  SetToolkitColor("Body_Back", TColor(40, 42, 44));
  SetToolkitColor("Body_Font", TColor(200, 202, 204));
  SetToolkitColor("Strong_Body_Font", TColor(255, 255, 255));
  // Read back after "Body_Back" is set, since the button, grid and knob shades below are multiples
  // of it.
  const TColor BodyBack = ToolkitColor("Body_Back");
  SetToolkitColor("Button_Back", BodyBack * 1.33f);
  SetToolkitColor("Button_Font", TColor(255, 255, 255));
  SetToolkitColor("Selected_Button_Back", TColor(200, 202, 204));
  SetToolkitColor("Selected_Button_Font", TColor(20, 22, 24));
  SetToolkitColor("ValueBox_Back", TColor(25, 27, 29));
  SetToolkitColor("ValueBox_Font", TColor(0, 160, 220));
  SetToolkitColor("ValueBox_Font_Icons", TColor(200, 202, 204));
  SetToolkitColor("ToolTip_Back", TColor(240, 242, 244));
  SetToolkitColor("ToolTip_Font", TColor(0, 2, 4));
  SetToolkitColor("Slider", TColor(200, 202, 204));

  mPalette[kPalette0].SetValue(TColor(192, 192, 192));
  mPalette[kPalette1].SetValue(TColor(255, 79, 69));
  mPalette[kPalette2].SetValue(TColor(255, 115, 26));
  mPalette[kPalette3].SetValue(TColor(255, 212, 39));
  mPalette[kPalette4].SetValue(TColor(159, 206, 38));
  mPalette[kPalette5].SetValue(TColor(9, 212, 101));
  mPalette[kPalette6].SetValue(TColor(10, 223, 200));
  mPalette[kPalette7].SetValue(TColor(17, 207, 255));
  mPalette[kPalette8].SetValue(TColor(136, 147, 255));
  mPalette[kPalette9].SetValue(TColor(206, 117, 255));
  mPalette[kPalette10].SetValue(TColor(255, 94, 162));
  mPalette[kPaletteText].SetValue(TColor(255, 255, 255));
  mPalette[kBodyPanelOutline].SetValue(TColor(0, 2, 4));
  mPalette[kControlOutline].SetValue(TColor(0, 2, 4));
  mPalette[kGridBack].SetValue(TColor(0, 2, 4));
  mPalette[kGridLine].SetValue(BodyBack * 0.75f);
  // Builds on kGridLine, which must be set before: red 40 becomes 30 for the line and 60 for the
  // highlight.
  mPalette[kGridHighlight].SetValue(mPalette[kGridLine].Value() * 2.0f);
  mPalette[kGridText].SetValue(TColor(255, 255, 255));
  mPalette[kKnobActive].SetValue(TColor(220, 222, 224));
  mPalette[kKnobInactive].SetValue(BodyBack * 1.5f);
  mPalette[kKnobBackground].SetValue(BodyBack * 0.5f);

  TextureSet().SetValue(TString("None"));

  // Kept after the last colour assignment, so that both calls run on the finished set.
  UpdateHsvColors();
  ResetColorAdjustment();
}
