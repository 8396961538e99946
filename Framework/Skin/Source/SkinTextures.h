#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Graphics/Source/Texture.h"

class TReadableException;
template <class T> class TObservableBaseType;

// The skin's 44 textures in sixteen groups, built from the files of one
// texture set: a triple (normal, light, dark shade) per group, except the
// two single button textures, which the drawing tints before use. A set
// that is "None" or incomplete gives flat void textures everywhere.
class TSkinTextures
{
public:
  enum TGroup
  {
    kBody = 0,
    kInnerBody,
    kPanel,
    kControlBar,
    kHSlider,
    kVSlider,
    kHScrollBar,
    kVScrollBar,
    kVScrollBarDim,
    kHScrollBarDim,
    kButton,
    kPressedButton,
    kSingleButton,
    kSinglePressedButton,
    kRoundButton,
    kPressedRoundButton,

    kNumberOfGroups
  };

  enum { kNumberOfTextures = 44 };

  // The tint of a group's texture of a colour type (0 normal, 1 light,
  // 2 dark); the skin's colour rules answer it.
  typedef TFunctionPtr<TColor, int, int> TTintFunction;

  TSkinTextures();
  ~TSkinTextures();

  TSkinTextures(const TSkinTextures&) = delete;
  TSkinTextures& operator=(const TSkinTextures&) = delete;

  // The file of a group in its texture set, e.g. "PanelBlending.bmp".
  static const char* SFileName(int Group);
  // False for the two single button textures.
  static bool SIsTriple(int Group);

  // Builds every texture again from the set (each replacing the one before)
  // and tints them. The panel, button and round-button textures follow the
  // bevel amount of their group (the body's for body panels and control
  // bars, the buttons' for everything else); either may be null.
  void Load(const TString& SetName, TObservableBaseType<float>* pBodyBevelAmount,
    TObservableBaseType<float>* pButtonBevelAmount, const TTintFunction& Tint);
  // Sets the tints of the 42 tinted textures; a tint that stays equal keeps
  // that texture's cache.
  void UpdateColors(const TTintFunction& Tint);

  // The set the textures were built from; empty before the first load.
  const TString& SetName() const { return mSetName; }
  // Null before the first load; the colour type is ignored for the single
  // button textures.
  TTexture* Texture(int Group, int ColorType) const;

  // Releases every texture, in reverse order.
  void Release();

private:
  TPtr<TTexture> mpTextures[kNumberOfGroups][3];
  TString mSetName;
};
