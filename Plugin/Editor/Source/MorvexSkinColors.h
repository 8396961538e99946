#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Skin/Source/SkinColors.h"

// The plug-in's colour theme: the toolkit's colours in the plug-in's dark
// look, without the ones the plug-in never draws, and a palette of its own.
// mDeviceColors holds one colour per processing position (0 the master,
// 1 to 10 the effects in processing order), taken once at construction.
class TMorvexSkinColors : public TSkinColors
{
public:
  enum TPaletteColor
  {
    kPalette0 = 0,
    kPalette1,
    kPalette2,
    kPalette3,
    kPalette4,
    kPalette5,
    kPalette6,
    kPalette7,
    kPalette8,
    kPalette9,
    kPalette10,
    kPaletteText,
    kBodyPanelOutline,
    kControlOutline,
    kGridBack,
    kGridLine,
    kGridHighlight,
    kGridText,
    kKnobActive,
    kKnobInactive,
    kKnobBackground,

    kNumberOfPaletteColors
  };

  enum { kNumberOfDeviceColors = 11 };

  // The factory installed with TSkinColors::SSetCreateHook.
  static TSkinColors* SCreate();
  // The current context's skin colours, null when they are not ours.
  static TMorvexSkinColors* SInstance();

  // The toolkit colour of a theme key, e.g. "Body_Back".
  static int SColorIndex(const char* pKey);

  TMorvexSkinColors();
  ~TMorvexSkinColors() override;

  TObservableBaseType<TColor>& Palette(int Index) { return mPalette[Index]; }
  TColor PaletteColor(int Index) const { return mPalette[Index].Value(); }
  TColor ToolkitColor(const char* pKey) { return Color(SColorIndex(pKey)).Value(); }

  void SetDefaultColors() override;

  TColor mDeviceColors[kNumberOfDeviceColors];

private:
  void SetToolkitColor(const char* pKey, const TColor& Color);

  TObservableBaseType<TColor> mPalette[kNumberOfPaletteColors];
};
