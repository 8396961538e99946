/*
 * Builds the translator that brings older themes up to date and registers it under the root
 * element's name. Each BeginVersion and EndVersion pair is one step, and its place in the sequence
 * is the version it upgrades from. The first and last steps edit the XML by path, while the
 * upgrade functions work on the loaded node and reach its colours through SColor under the current
 * keys. Later functions build on the results of earlier ones, so the order has to stay and a new
 * step goes at the end.
 */
#include "Framework/Skin/Source/SkinColors.h"

#include "Framework/Document/Source/DocumentTranslator.h"

#include <cmath>

// The upgrade of theme files of versions 0 to 11. Version 0 kept its values
// in "Property" elements named by a "name" attribute, partly nested in group
// properties; step 0 renames and flattens them. Steps 1 to 10 repair values
// after the read, step 11 renames three elements.

namespace
{
  struct TPropertyRename
  {
    const char* mpOldName;
    const char* mpNewName;
  };

  // One group property of version 0 with the renames for the properties nested in it.
  struct TPropertyGroup
  {
    const char* mpGroupName;
    const TPropertyRename* mpRenames;
    int mNumberOfRenames;
  };

  // The new names are those in use before step 11, so Slider becomes Fader here and step 11 turns
  // Fader elements into Slider. Folder keeps its name but still needs its row, because the row
  // also moves it out of the group.
  const TPropertyRename kMainRenames[] =
  {
    { "MainBack", "Main Back" },
    { "MainText", "Main Font" },
    { "SelectedText", "Selection Font" },
    { "SelectionBar", "Selection Back" },
    { "Body", "Body Back" },
    { "BodyFont", "Body Font" },
    { "Button", "Button Back" },
    { "ButtonFont", "Button Font" },
    { "selected ButtonFont", "Selected Button Font" },
    { "Slider", "Fader" },
    { "Folder", "Folder" },
    { "ValueFont", "ValueBox Font" },
    { "ValueBack", "ValueBox Back" },
    { "ToolTipBack", "ToolTip Back" },
    { "ToolTipText", "ToolTip Font" }
  };

  const TPropertyRename kEnvelopeRenames[] =
  {
    { "Line", "Automation Line Edge" },
    { "Point", "Automation Point" },
    { "LineFill", "Automation Line Fill" },
    { "Grid", "Automation Grid" },
    { "PlayingPos", "Automation Marker Play" },
    { "SingleMarker", "Automation Marker Single" },
    { "LoopMarker", "Automation Marker Pair" }
  };

  // The path compares the whole name, so the row for "default" does not catch "default back".
  const TPropertyRename kPatternRenames[] =
  {
    { "default", "Pattern Default Font" },
    { "default back", "Pattern Default Back" },
    { "highlighted", "Pattern Highlighted Font" },
    { "highlighted back", "Pattern Highlighted Back" },
    { "PlayerPosition", "Pattern PlayPosition Font" },
    { "PlayerPosition Back", "Pattern PlayPosition Back" },
    { "marked back", "Pattern Selection" },
    { "center bar", "Pattern CenterBar Font" },
    { "center bar back", "Pattern CenterBar Back" }
  };

  // The peak colour is carried over here, but SUpgradeVersion0 then replaces it with a fixed one.
  const TPropertyRename kVuMeterRenames[] =
  {
    { "Meter", "VuMeter Meter" },
    { "Back normal", "VuMeter Back Normal" },
    { "Back clipped", "VuMeter Back Clipped" },
    { "Peak", "VuMeter Peak" }
  };

  // The counts come from sizeof, so a row added to a rename table is picked up without further
  // changes.
  const TPropertyGroup kPropertyGroups[] =
  {
    { "mMain", kMainRenames, (int)(sizeof(kMainRenames) / sizeof(kMainRenames[0])) },
    { "mEnvelope", kEnvelopeRenames,
      (int)(sizeof(kEnvelopeRenames) / sizeof(kEnvelopeRenames[0])) },
    { "mPatternSmall", kPatternRenames,
      (int)(sizeof(kPatternRenames) / sizeof(kPatternRenames[0])) },
    { "mVuMeter", kVuMeterRenames,
      (int)(sizeof(kVuMeterRenames) / sizeof(kVuMeterRenames[0])) }
  };

  // Matches at any depth, so a property is found inside its group as well as after its move to the
  // root.
  TString SPropertyPath(const char* pName)
  {
    return TString("//Property[@name='") + TString(pName) + TString("']");
  }

  // Matches directly below the root, which is where the groups stand once the contents of
  // mpSkinColors have been moved up.
  TString SRootPropertyPath(const char* pName)
  {
    return TString("/SkinColors/Property[@name='") + TString(pName) + TString("']");
  }

  // Channel arithmetic of the upgrades: ints, shifts, clamped to 0..255.
  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }

  TColor SAverage(const TColor& First, const TColor& Second)
  {
    // Multiplying by 128 and shifting by 8 halves the sum and rounds down: 162 and 255 give 208.
    return TColor(
      SClampChannel(((First.Red() + Second.Red()) * 128) >> 8),
      SClampChannel(((First.Green() + Second.Green()) * 128) >> 8),
      SClampChannel(((First.Blue() + Second.Blue()) * 128) >> 8));
  }

  // Three parts of the first colour over one of the second.
  TColor SMixOver(const TColor& Top, const TColor& Bottom)
  {
    // Multiplying by 64 and shifting by 8 takes a quarter: 27 over 196 gives (81 + 196) * 64 >> 8
    // = 69.
    return TColor(
      SClampChannel(((3 * Top.Red() + Bottom.Red()) * 64) >> 8),
      SClampChannel(((3 * Top.Green() + Bottom.Green()) * 64) >> 8),
      SClampChannel(((3 * Top.Blue() + Bottom.Blue()) * 64) >> 8));
  }

  int SChannelSum(const TColor& Color)
  {
    return Color.Red() + Color.Green() + Color.Blue();
  }

  // The plain mean of the channels, rounded down, in 0..255. Thresholds on SChannelSum use a scale
  // three times as large, up to 765, so the two kinds must not be mixed.
  int SBrightness(const TColor& Color)
  {
    return SChannelSum(Color) / 3;
  }

  // Null for a node of another type, which makes the upgrade functions return without a change.
  // Past that test the unchecked cast in SColor is valid.
  TSkinColors* SSkinColors(TDocumentNode* pNode)
  {
    return dynamic_cast<TSkinColors*>(pNode);
  }
}

void TSkinColors::SRegisterDocumentTranslator()
{
  // The registry keeps the first registration of a name.
  if (TDocumentTranslator::SFind(TString("SkinColors")) != nullptr)
  {
    return;
  }

  TPtr<TDocumentTranslator> pTranslator(new TDocumentTranslator());

  // Step 0: flatten and rename the version-0 properties.
  pTranslator->BeginVersion();
  // The children have to move up before the next processor removes their parent, or they would go
  // with it.
  pTranslator->AddMoveNodeProcessor(
    TString("/SkinColors/Property[@name='mpSkinColors']/*"), TString("/SkinColors"));
  pTranslator->AddRemoveNodeProcessor(TString("/SkinColors/Property[@name='mpSkinColors']"));
  pTranslator->AddChangeAttributeValueProcessor(
    SPropertyPath("mTextureSet"), TString("name"), TString("TextureSet"));
  pTranslator->AddChangeAttributeValueProcessor(
    SPropertyPath("mButtonBevalAmount"), TString("name"), TString("ButtonBevalAmount"));
  pTranslator->AddChangeAttributeValueProcessor(
    SPropertyPath("mBodyBevalAmount"), TString("name"), TString("BodyBevalAmount"));
  for (const TPropertyGroup& rGroup : kPropertyGroups)
  {
    for (int i = 0; i < rGroup.mNumberOfRenames; ++i)
    {
      const TPropertyRename& rRename = rGroup.mpRenames[i];
      // The rename comes before the move, since the move looks the property up by its new name.
      pTranslator->AddChangeAttributeValueProcessor(
        SPropertyPath(rRename.mpOldName), TString("name"), TString(rRename.mpNewName));
      pTranslator->AddMoveNodeProcessor(
        SPropertyPath(rRename.mpNewName), TString("/SkinColors"));
    }
    // Removed after its listed properties have moved out; whatever has no row in the rename table
    // disappears with the group.
    pTranslator->AddRemoveNodeProcessor(SRootPropertyPath(rGroup.mpGroupName));
  }
  // Works on the loaded node, so it uses the keys of the colour table and not the names with
  // spaces above.
  pTranslator->AddUpgradeFunction(SUpgradeVersion0);
  pTranslator->EndVersion();

  // Steps 1 to 10 repair values after the read.
  const TDocumentTranslator::TUpgradeFunction kUpgrades[] =
  {
    SUpgradeVersion1, SUpgradeVersion2, SUpgradeVersion3, SUpgradeVersion4, SUpgradeVersion5,
    SUpgradeVersion6, SUpgradeVersion7, SUpgradeVersion8, SUpgradeVersion9, SUpgradeVersion10
  };
  // Each pass adds one version, so the position in the array decides the step number; leaving an
  // entry out would shift the steps after it.
  for (const TDocumentTranslator::TUpgradeFunction pUpgrade : kUpgrades)
  {
    pTranslator->BeginVersion();
    pTranslator->AddUpgradeFunction(pUpgrade);
    pTranslator->EndVersion();
  }

  // Step 11: the current element names.
  pTranslator->BeginVersion();
  // The functions of the earlier steps run after the read and so already use the names given here:
  // SUpgradeVersion0 writes Scrollbar, not SliderBar_Back.
  pTranslator->AddRenameNodeProcessor(TString("//Mute_State"), TString("Pattern_Mute_State"));
  pTranslator->AddRenameNodeProcessor(TString("//SliderBar_Back"), TString("Scrollbar"));
  pTranslator->AddRenameNodeProcessor(TString("//Fader"), TString("Slider"));
  pTranslator->EndVersion();

  TDocumentTranslator::SRegister(TString("SkinColors"), pTranslator.Object());
}

void TSkinColors::SUpgradeVersion0(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  SColor(pNode, "VuMeter_Peak").SetValue(TColor(200, 40, 40));
  // The old font colour becomes the background and has to be saved there before the next line
  // overwrites it with the button's background.
  SColor(pNode, "Selected_Button_Back").SetValue(SColor(pNode, "Selected_Button_Font").Value());
  SColor(pNode, "Selected_Button_Font").SetValue(SColor(pNode, "Button_Back").Value());
  SColor(pNode, "Scrollbar").SetValue(SColor(pNode, "Button_Back").Value() * 1.15f);
  SColor(pNode, "Pattern_CenterBar_Back").SetValue(
    SAverage(SColor(pNode, "Main_Back").Value(), SColor(pNode, "Selection_Back").Value()));
  SColor(pNode, "Pattern_CenterBar_Font").SetValue(SColor(pNode, "Selection_Font").Value());
}

void TSkinColors::SUpgradeVersion1(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  // These five are set first because the loop at the end derives the highlighted colours from
  // them.
  SColor(pNode, "Pattern_Default_Font_Volume").SetValue(TColor(189, 255, 199));
  SColor(pNode, "Pattern_Default_Font_Panning").SetValue(TColor(235, 235, 151));
  SColor(pNode, "Pattern_Default_Font_Pitch").SetValue(TColor(255, 190, 135));
  SColor(pNode, "Pattern_Default_Font_Delay").SetValue(TColor(174, 199, 249));
  SColor(pNode, "Pattern_Default_Font_Global").SetValue(TColor(246, 171, 229));

  // A black highlighted font gives no ratio: the highlighted colours stay
  // as they were read.
  const int HighlightedSum = SChannelSum(SColor(pNode, "Pattern_Highlighted_Font").Value());
  if (HighlightedSum == 0)
  {
    return;
  }
  // Carries the brightness relation of the two plain fonts over to the coloured ones. A default
  // font of (100, 100, 100) and a highlighted one of (200, 200, 200) give 300 / 600 = 0.5, and
  // dividing by that doubles the channels.
  const float Ratio =
    (float)SChannelSum(SColor(pNode, "Pattern_Default_Font").Value()) / (float)HighlightedSum;

  const char* const kPairs[][2] =
  {
    { "Pattern_Highlighted_Font_Volume", "Pattern_Default_Font_Volume" },
    { "Pattern_Highlighted_Font_Panning", "Pattern_Default_Font_Panning" },
    { "Pattern_Highlighted_Font_Pitch", "Pattern_Default_Font_Pitch" },
    { "Pattern_Highlighted_Font_Delay", "Pattern_Default_Font_Delay" },
    { "Pattern_Highlighted_Font_Global", "Pattern_Default_Font_Global" }
  };
  for (const auto& rPair : kPairs)
  {
    SColor(pNode, rPair[0]).SetValue(SColor(pNode, rPair[1]).Value() / Ratio);
  }
}

void TSkinColors::SUpgradeVersion2(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  // The alternate colours end up almost equal to the main ones: 162 becomes about 159.6. That is
  // well within the distance of 16 that SUpgradeVersion10 accepts, so it leaves this result alone.
  SColor(pNode, "Alternate_Main_Back").SetValue(SColor(pNode, "Main_Back").Value() * 0.985f);
  SColor(pNode, "Alternate_Main_Font").SetValue(SColor(pNode, "Main_Font").Value() * 0.985f);
}

void TSkinColors::SUpgradeVersion3(TDocumentNode* pNode)
{
  TSkinColors* pColors = SSkinColors(pNode);
  if (!pColors)
  {
    return;
  }
  // Older amounts were exponents.
  TObservableBaseType<float>* const Amounts[] =
  {
    &pColors->mButtonBevalAmount, &pColors->mBodyBevalAmount
  };
  for (TObservableBaseType<float>* pAmount : Amounts)
  {
    // An amount of 1 stays 1, 1.25 becomes about 1.78, and 1.5 gives 3.16 and is cut to 2.
    const float Amount = std::pow(10.0f, pAmount->Value() - 1.0f);
    pAmount->SetValue(Amount > 2.0f ? 2.0f : Amount);
  }
}

void TSkinColors::SUpgradeVersion4(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  // The strong font takes the full body colour before the next statement softens the body font
  // towards its background.
  SColor(pNode, "Strong_Body_Font").SetValue(SColor(pNode, "Body_Font").Value());
  SColor(pNode, "Body_Font").SetValue(
    SMixOver(SColor(pNode, "Body_Font").Value(), SColor(pNode, "Body_Back").Value()));

  TObservableBaseType<TColor>& rStrong = SColor(pNode, "Strong_Body_Font");
  // 383 is just above half of the largest sum, 765. A light font gets lighter and a dark one
  // darker, so the strong font moves away from the softened one: a grey of 200 becomes 250, a grey
  // of 100 becomes 80.
  if (SChannelSum(rStrong.Value()) > 383)
  {
    rStrong.SetValue(rStrong.Value() * 1.25f);
  }
  else
  {
    rStrong.SetValue(rStrong.Value() / 1.25f);
  }
}

void TSkinColors::SUpgradeVersion5(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  TObservableBaseType<TColor>& rIcons = SColor(pNode, "ValueBox_Font_Icons");
  const TColor ValueBoxBack = SColor(pNode, "ValueBox_Back").Value();
  rIcons.SetValue(SMixOver(SColor(pNode, "Button_Font").Value(), ValueBoxBack));
  // The button font is tried first and given up when the icons would hardly stand out. A grey of
  // 240 over a background of 228 mixes to 237, just 9 apart, so the value box font is used
  // instead; that second result is not tested again.
  if (std::abs(SBrightness(rIcons.Value()) - SBrightness(ValueBoxBack)) <= 19)
  {
    rIcons.SetValue(SMixOver(SColor(pNode, "ValueBox_Font").Value(), ValueBoxBack));
  }
}

void TSkinColors::SUpgradeVersion6(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  // The same red and black as in the colour table.
  SColor(pNode, "Midi_Mapping_Back").SetValue(TColor(255, 0, 0));
  SColor(pNode, "Midi_Mapping_Font").SetValue(TColor(0, 0, 0));
}

void TSkinColors::SUpgradeVersion7(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  TObservableBaseType<TColor>& rHighlight = SColor(pNode, "Button_Highlight_Font");
  rHighlight.SetValue(SColor(pNode, "ValueBox_Font").Value());

  const int Highlight = SBrightness(rHighlight.Value());
  const int ButtonBack = SBrightness(SColor(pNode, "Button_Back").Value());
  // A distance of 100 or more is enough contrast, and the value box font is kept as it is.
  if (std::abs(Highlight - ButtonBack) > 99)
  {
    return;
  }
  // Pushes the font away from the button: at 100 on a button of 150 it is halved to 50, at 120 on
  // a button of 100 it is doubled to 240. Equal brightness takes the doubling branch.
  if (ButtonBack > Highlight)
  {
    rHighlight.SetValue(rHighlight.Value() / 2.0f);
  }
  else
  {
    rHighlight.SetValue(rHighlight.Value() * 2.0f);
  }
}

void TSkinColors::SUpgradeVersion8(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  // The mute state and the diamond marker both start out in the value box font's colour.
  SColor(pNode, "Pattern_Mute_State").SetValue(SColor(pNode, "ValueBox_Font").Value());
  SColor(pNode, "Automation_Marker_Diamond").SetValue(SColor(pNode, "ValueBox_Font").Value());
}

void TSkinColors::SUpgradeVersion9(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  const TColor DefaultFont = SColor(pNode, "Pattern_Default_Font").Value();
  const TColor HighlightedFont = SColor(pNode, "Pattern_Highlighted_Font").Value();
  SColor(pNode, "Pattern_Default_Font_Other").SetValue(DefaultFont);
  SColor(pNode, "Pattern_Default_Font_DspFx").SetValue(DefaultFont);
  SColor(pNode, "Pattern_Highlighted_Font_Other").SetValue(HighlightedFont);
  SColor(pNode, "Pattern_Highlighted_Font_DspFx").SetValue(HighlightedFont);
  // Halfway between the main background and the default font, so unused entries look faded: 162
  // and 0 give 81. The highlighted rows get the same colour, not one derived from their own font.
  const TColor Unused = SAverage(SColor(pNode, "Main_Back").Value(), DefaultFont);
  SColor(pNode, "Pattern_Default_Font_Unused").SetValue(Unused);
  SColor(pNode, "Pattern_Highlighted_Font_Unused").SetValue(Unused);
}

void TSkinColors::SUpgradeVersion10(TDocumentNode* pNode)
{
  if (!SSkinColors(pNode))
  {
    return;
  }
  const TColor MainBack = SColor(pNode, "Main_Back").Value();
  TObservableBaseType<TColor>& rAlternate = SColor(pNode, "Alternate_Main_Back");
  // An alternate background this close to the main one is kept, together with its font.
  if (std::abs(SBrightness(MainBack) - SBrightness(rAlternate.Value())) <= 16)
  {
    return;
  }
  // The limit corresponds to a mean channel of about 65. Above it the alternate is made darker
  // than the main background, so 162 becomes about 138; a darker background is lightened instead,
  // so 40 becomes about 62.
  if (SChannelSum(MainBack) > 194)
  {
    rAlternate.SetValue(MainBack * 0.85f);
  }
  else
  {
    rAlternate.SetValue(MainBack / 0.65f);
  }
  // Reached when the background was replaced; the old alternate font was chosen for another
  // background, so the main font takes its place.
  SColor(pNode, "Alternate_Main_Font").SetValue(SColor(pNode, "Main_Font").Value());
}
