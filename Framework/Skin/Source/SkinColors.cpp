/*
 * Holds the built-in colour table and builds a theme node on it: the constructor registers the
 * members under their theme keys, sets the defaults and may then load a default theme. A load is
 * framed by OnBeginLoad, which goes back to the defaults, and OnEndLoad, which settles the texture
 * set and has the skin rebuild its textures. The HSV copies are the baseline for colour
 * adjustments: ApplyColorAdjustment reads them and writes the visible colours, so whoever changes
 * the colours for good must refresh the copies and reset the adjustment afterwards.
 */
#include "Framework/Skin/Source/SkinColors.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Skin/Source/Skin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
  struct TColorEntry
  {
    // Serves both as the element name in theme files and as the name SColor searches for.
    const char* mpKey;
    int mRed;
    int mGreen;
    int mBlue;
  };

  // A row's position is its colour index, so the order has to agree with the kFirst and kNumberOf
  // constants of the class. A row added in the middle moves the later groups and their constants.
  // Too few rows would still compile and leave null keys at the end of the table.
  const TColorEntry kColorTable[TSkinColors::kNumberOfColors] =
  {
    // General
    { "Main_Back", 162, 162, 162 },
    { "Main_Font", 0, 0, 0 },
    { "Alternate_Main_Back", 153, 153, 153 },
    { "Alternate_Main_Font", 0, 0, 0 },
    { "Body_Back", 196, 196, 196 },
    { "Body_Font", 27, 31, 30 },
    { "Strong_Body_Font", 0, 0, 0 },
    { "Button_Back", 251, 251, 251 },
    { "Button_Font", 0, 0, 0 },
    { "Button_Highlight_Font", 189, 189, 189 },
    { "Selected_Button_Back", 127, 218, 239 },
    { "Selected_Button_Font", 0, 0, 0 },
    { "Selection_Back", 255, 239, 89 },
    { "Selection_Font", 0, 0, 0 },
    { "StandBy_Selection_Back", 189, 189, 189 },
    { "StandBy_Selection_Font", 0, 0, 0 },
    { "Midi_Mapping_Back", 255, 0, 0 },
    { "Midi_Mapping_Font", 0, 0, 0 },
    { "ToolTip_Back", 249, 249, 249 },
    { "ToolTip_Font", 64, 64, 64 },
    { "ValueBox_Back", 228, 228, 228 },
    { "ValueBox_Font", 0, 0, 0 },
    { "ValueBox_Font_Icons", 49, 49, 49 },
    { "Scrollbar", 100, 100, 100 },
    { "Slider", 120, 235, 254 },
    { "Folder", 150, 178, 202 },
    // Automation
    { "Automation_Grid", 231, 224, 224 },
    { "Automation_Line_Edge", 245, 250, 0 },
    { "Automation_Line_Fill", 126, 126, 126 },
    { "Automation_Point", 245, 250, 0 },
    { "Automation_Marker_Play", 173, 160, 128 },
    { "Automation_Marker_Single", 241, 241, 241 },
    { "Automation_Marker_Pair", 208, 244, 2 },
    { "Automation_Marker_Diamond", 241, 241, 241 },
    // Pattern
    { "Pattern_Default_Back", 134, 134, 134 },
    { "Pattern_Default_Font", 0, 0, 0 },
    { "Pattern_Default_Font_Volume", 235, 238, 70 },
    { "Pattern_Default_Font_Panning", 71, 178, 255 },
    { "Pattern_Default_Font_Pitch", 0, 255, 158 },
    { "Pattern_Default_Font_Delay", 255, 176, 84 },
    { "Pattern_Default_Font_Global", 219, 219, 219 },
    { "Pattern_Default_Font_Other", 0, 0, 0 },
    { "Pattern_Default_Font_DspFx", 0, 0, 0 },
    { "Pattern_Default_Font_Unused", 0, 0, 0 },
    { "Pattern_Highlighted_Back", 100, 100, 100 },
    { "Pattern_Highlighted_Font", 255, 255, 255 },
    { "Pattern_Highlighted_Font_Volume", 235, 238, 70 },
    { "Pattern_Highlighted_Font_Panning", 61, 153, 218 },
    { "Pattern_Highlighted_Font_Pitch", 0, 174, 108 },
    { "Pattern_Highlighted_Font_Delay", 246, 170, 82 },
    { "Pattern_Highlighted_Font_Global", 93, 93, 93 },
    { "Pattern_Highlighted_Font_Other", 0, 0, 0 },
    { "Pattern_Highlighted_Font_DspFx", 0, 0, 0 },
    { "Pattern_Highlighted_Font_Unused", 0, 0, 0 },
    { "Pattern_PlayPosition_Back", 255, 255, 255 },
    { "Pattern_PlayPosition_Font", 69, 69, 69 },
    { "Pattern_CenterBar_Back", 195, 195, 195 },
    { "Pattern_CenterBar_Font", 40, 40, 40 },
    { "Pattern_CenterBar_Back_StandBy", 118, 118, 118 },
    { "Pattern_CenterBar_Font_StandBy", 62, 62, 62 },
    { "Pattern_Selection", 188, 205, 215 },
    { "Pattern_StandBy_Selection", 120, 147, 174 },
    { "Pattern_Mute_State", 0, 0, 0 },
    // VU meter
    { "VuMeter_Meter", 254, 0, 0 },
    { "VuMeter_Meter_Low", 255, 123, 0 },
    { "VuMeter_Meter_Middle", 254, 254, 0 },
    { "VuMeter_Meter_High", 255, 0, 0 },
    { "VuMeter_Peak", 250, 211, 17 },
    { "VuMeter_Back_Normal", 252, 151, 47 },
    { "VuMeter_Back_Clipped", 255, 0, 0 },
    // Default colours
    { "Default_Color_01", 99, 99, 140 },
    { "Default_Color_02", 120, 99, 140 },
    { "Default_Color_03", 140, 99, 140 },
    { "Default_Color_04", 140, 99, 120 },
    { "Default_Color_05", 140, 99, 99 },
    { "Default_Color_06", 140, 120, 99 },
    { "Default_Color_07", 140, 140, 99 },
    { "Default_Color_08", 120, 140, 99 },
    { "Default_Color_09", 99, 140, 99 },
    { "Default_Color_10", 99, 140, 120 },
    { "Default_Color_11", 99, 140, 140 },
    { "Default_Color_12", 99, 120, 140 },
    { "Default_Color_13", 133, 133, 168 },
    { "Default_Color_14", 168, 168, 194 },
    { "Default_Color_15", 168, 168, 133 },
    { "Default_Color_16", 194, 194, 168 }
  };

  // Theme files list the pattern colours before the automation colours.
  const int kRegistrationRanges[][2] =
  {
    { 0, TSkinColors::kNumberOfGeneralColors },
    { TSkinColors::kFirstPatternColor, TSkinColors::kFirstVuMeterColor },
    { TSkinColors::kFirstAutomationColor, TSkinColors::kFirstPatternColor },
    { TSkinColors::kFirstVuMeterColor, TSkinColors::kFirstDefaultColor },
    { TSkinColors::kFirstDefaultColor, TSkinColors::kNumberOfColors }
  };

  const char* const kNoTextureSet = "None";
  const char* const kDefaultTextureSet = "Default";
}

// spCreateHook is the hook set last; spSingletonCreateHook is the function SCreateSingleton
// settled on and is the one SCreateCounted calls.
TSkinColors::TCreateHook TSkinColors::spCreateHook = nullptr;
TSkinColors::TCreateHook TSkinColors::spSingletonCreateHook = nullptr;

// -------------------------------------------------------------------------------------------------

void TSkinColors::SSetCreateHook(TCreateHook pCreateHook)
{
  spCreateHook = pCreateHook;
}

void TSkinColors::SCreateSingleton()
{
  // Later contexts use the function chosen now, whatever hook comes later.
  spSingletonCreateHook = spCreateHook ? spCreateHook : SCreatePlainInstance;
  TSingleton<TSkinColors>::SCreate(SCreateCounted, SReleaseCounted);
}

TSkinColors* TSkinColors::SCreatePlainInstance()
{
  return new TSkinColors();
}

// Takes one reference on behalf of the singleton, which SReleaseCounted drops again, so the two
// have to stay paired. SCreateSingleton must have run first, because it sets the function called
// here.
TSkinColors* TSkinColors::SCreateCounted()
{
  TSkinColors* pColors = spSingletonCreateHook();
  pColors->IncRef();
  return pColors;
}

void TSkinColors::SReleaseCounted(TSkinColors* pColors)
{
  pColors->DecRef();
}

TString TSkinColors::SDefaultThemeFileName()
{
  TString Extension("*.xml");
  // Taking the star out of the file pattern leaves ".xml".
  Extension.Replace("*", "");

  TDirectory SkinFolder = gApplicationResourceDir();
  SkinFolder.Descend("Skin");
  // The name is appended straight to the folder, which relies on Path() ending in a separator.
  const TString ThemeInSkin = SkinFolder.Path() + TString("DefaultTheme") + Extension;
  if (TFile(ThemeInSkin, TByteOrder::kSystemByteOrder).ExistsIgnoreCase())
  {
    return ThemeInSkin;
  }

  TDirectory ThemesFolder = gApplicationResourceDir();
  ThemesFolder.Descend("Themes");
  const TString ThemeInThemes = ThemesFolder.Path() + TString("Default") + Extension;
  if (TFile(ThemeInThemes, TByteOrder::kSystemByteOrder).ExistsIgnoreCase())
  {
    return ThemeInThemes;
  }

  return TString();
}

// The index is used as it comes and has to lie in 0..85; the same holds for SDefaultColor.
const char* TSkinColors::SColorKey(int Index)
{
  return kColorTable[Index].mpKey;
}

TColor TSkinColors::SDefaultColor(int Index)
{
  const TColorEntry& rEntry = kColorTable[Index];
  return TColor(rEntry.mRed, rEntry.mGreen, rEntry.mBlue);
}

// -------------------------------------------------------------------------------------------------

TSkinColors::TSkinColors()
  : mButtonBevalAmount(0.0f),
    mBodyBevalAmount(0.0f),
    mContrastAdjustment(0.0f),
    mLoadingDefaultTheme(false),
    mAdjustHueShift(0.0f),
    mAdjustSaturation(0.0f),
    mAdjustValue(0.0f),
    mAdjustContrast(0.0f),
    mAdjustInvert(false)
{
  PrepareMemberRegistration();
  // The ranges exclude their end and together cover each index once, in the order 0-25, 34-62,
  // 26-33, 63-69, 70-85.
  for (const auto& rRange : kRegistrationRanges)
  {
    for (int i = rRange[0]; i < rRange[1]; ++i)
    {
      AddMember(&mColors[i], TString(kColorTable[i].mpKey), kSave);
    }
  }
  // The keys of these four members are derived from the literals, so changing a string changes the
  // name that saved themes are read by.
  AddMember(&mButtonBevalAmount, SMemberNameToKey("mButtonBevalAmount"), kSave);
  AddMember(&mBodyBevalAmount, SMemberNameToKey("mBodyBevalAmount"), kSave);
  AddMember(&mContrastAdjustment, SMemberNameToKey("mContrastAdjustment"), kSave);
  AddMember(&mTextureSet, SMemberNameToKey("mTextureSet"), kSave);
  UpdateXmlElementName();

  // A subclass's defaults cannot run yet.
  TSkinColors::SetDefaultColors();

  // With a create hook the host program brings its own colours.
  if (spCreateHook == nullptr)
  {
    // Comes after the defaults, so that a missing or unreadable theme file still leaves a complete
    // set of colours.
    LoadDefaultTheme();
  }
}

TSkinColors::~TSkinColors()
{
}

// The index counts from the start of the group: kVuMeterColors with 2 is mColors[65],
// VuMeter_Meter_Middle. General colours take the default branch, where the index is used
// unchanged. The caller keeps the index below the size of the group.
TObservableBaseType<TColor>& TSkinColors::ColorInGroup(TColorGroup Group, int Index)
{
  switch (Group)
  {
  case kPatternColors:
    return mColors[kFirstPatternColor + Index];
  case kAutomationColors:
    return mColors[kFirstAutomationColor + Index];
  case kVuMeterColors:
    return mColors[kFirstVuMeterColor + Index];
  case kDefaultColors:
    return mColors[kFirstDefaultColor + Index];
  default:
    return mColors[Index];
  }
}

void TSkinColors::SetDefaultColors()
{
  for (int i = 0; i < kNumberOfColors; ++i)
  {
    mColors[i].SetValue(SDefaultColor(i));
  }

  mTextureSet.SetValue(TString(
    TSkin::SIsValidTextureSet(TString(kDefaultTextureSet)) ? kDefaultTextureSet : kNoTextureSet));

  mButtonBevalAmount.SetValue(1.25f);
  mBodyBevalAmount.SetValue(1.25f);
  mContrastAdjustment.SetValue(0.0f);

  // The cache has to follow the colours just set, otherwise the next ApplyColorAdjustment would
  // bring back the previous theme.
  UpdateHsvColors();
  ResetColorAdjustment();
}

// Makes the present colours the new baseline. After ApplyColorAdjustment this bakes the adjustment
// in, so ResetColorAdjustment belongs with it; otherwise the same shift would be applied a second
// time.
void TSkinColors::UpdateHsvColors()
{
  for (int i = 0; i < kNumberOfColors; ++i)
  {
    mHsvColors[i] = THsvColor(mColors[i].Value());
  }
}

// Starts from mHsvColors and leaves them alone, so calls with changing settings replace one
// another instead of adding up.
void TSkinColors::ApplyColorAdjustment()
{
  // The contrast curve is a tangent through (0.5, 0.5) that turns vertical
  // at a contrast of 1: the contrast stays inside (-1, 1), the value in 0..1.
  const double Contrast = std::clamp((double)mAdjustContrast,
    std::nextafter(-1.0, 0.0), std::nextafter(1.0, 0.0));
  // A contrast of 0 gives tan(45 degrees) = 1, which changes nothing; 0.5 gives about 2.41, so a
  // value of 0.6 becomes 0.74; -0.5 gives about 0.41 and pulls 0.6 back to 0.54.
  const double Slope = std::tan((Contrast + 1.0) * std::numbers::pi * 0.25);

  for (int i = 0; i < kNumberOfColors; ++i)
  {
    THsvColor Hsv = mHsvColors[i];
    Hsv.Shift(mAdjustHueShift, mAdjustSaturation, mAdjustValue);

    if (mAdjustContrast != 0.0f)
    {
      const double Value = Slope * ((double)Hsv.Value() - 0.5) + 0.5;
      Hsv.SetValue((float)std::clamp(Value, 0.0, 1.0));
    }

    TColor NewColor(Hsv);
    mColors[i].SetValue(NewColor);
    // Inversion works on the finished RGB colour, so it comes after the shift and the contrast and
    // does not influence them.
    if (mAdjustInvert)
    {
      mColors[i].SetValue(NewColor.Invert());
    }
  }
}

void TSkinColors::LoadDefaultTheme()
{
  const TString FileName = SDefaultThemeFileName();
  if (FileName.IsEmpty())
  {
    return;
  }

  // Readable errors end here; any other exception passes to the caller, which is why OnEndLoad
  // restores its flag in a catch-all.
  try
  {
    LoadFromFile(FileName);
  }
  catch (const TReadableException&)
  {
    // The defaults stay.
  }
}

// Stores the settings without touching a colour; they show once ApplyColorAdjustment runs.
// ResetColorAdjustment likewise leaves the visible colours as they are.
void TSkinColors::SetColorAdjustment(float HueShift, float Saturation, float Value,
  float Contrast, bool Invert)
{
  mAdjustHueShift = HueShift;
  mAdjustSaturation = Saturation;
  mAdjustValue = Value;
  mAdjustContrast = Contrast;
  mAdjustInvert = Invert;
}

void TSkinColors::ResetColorAdjustment()
{
  SetColorAdjustment(0.0f, 0.0f, 0.0f, 0.0f, false);
}

void TSkinColors::OnBeginLoad()
{
  // This call is virtual, so a subclass's own defaults take effect here, which the constructor
  // cannot achieve.
  SetDefaultColors();
}

void TSkinColors::OnEndLoad(bool Success)
{
  // Loading the default theme comes back into this method. The flag stops the inner call from
  // trying again when the default theme fails as well, which would otherwise recurse without end.
  if (!Success && !mLoadingDefaultTheme)
  {
    mLoadingDefaultTheme = true;
    try
    {
      LoadDefaultTheme();
    }
    catch (...)
    {
      // The flag must not stay set after an exception, or a later failed load would skip the
      // default theme.
      mLoadingDefaultTheme = false;
      throw;
    }
    mLoadingDefaultTheme = false;
  }

  // The loaded colours become the baseline, and an adjustment made on the earlier theme is
  // dropped.
  UpdateHsvColors();
  ResetColorAdjustment();

  // A set named by a theme that is not there falls back silently.
  if (!TSkin::SIsValidTextureSet(mTextureSet.Value()))
  {
    mTextureSet.SetValue(TString(kDefaultTextureSet));
    if (!TSkin::SIsValidTextureSet(mTextureSet.Value()))
    {
      mTextureSet.SetValue(TString(kNoTextureSet));
    }
  }

  // The colours can be loaded before a skin exists; then there are no textures to rebuild.
  if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
  {
    try
    {
      pSkin->ReloadTextures();
    }
    catch (const TReadableException& Exception)
    {
      // Copied before the set is overwritten, because the message below names the set that failed.
      const TString FailedSet = mTextureSet.Value();
      mTextureSet.SetValue(TString(kNoTextureSet));
      if (TSkin* pSameSkin = TSingleton<TSkin>::SInstance())
      {
        pSameSkin->ReloadTextures();
      }
      TSystem::ShowMessage(TStringTranslation::Translate(TString(
        "The texture set '%s' seems incomplete or broken. Switching back to the default set. "
        "(Error: '%s')"), FailedSet, Exception.Message()), TSystem::kError);
    }
  }
}

// Searches the table from the start and compares whole keys; an unknown key throws a
// TReadableException. The cast is unchecked, so callers first make sure that the node is a
// TSkinColors, as the upgrade steps do with SSkinColors. The reference points into the node and
// lives no longer than it does.
TObservableBaseType<TColor>& TSkinColors::SColor(TDocumentNode* pNode, const char* pKey)
{
  TSkinColors* pColors = static_cast<TSkinColors*>(pNode);
  const TString Key(pKey);
  for (int i = 0; i < kNumberOfColors; ++i)
  {
    if (TString(kColorTable[i].mpKey) == Key)
    {
      return pColors->mColors[i];
    }
  }
  throw TReadableException(TString("There is no skin colour named '") + Key + TString("'."));
}
