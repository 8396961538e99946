#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Value.h"

// The named colours of the toolkit and its skin, the bevel amounts, the
// contrast adjustment and the name of the texture set; one per instance
// context. A theme file is this node's XML form, root element "SkinColors";
// older theme versions are upgraded while they load.
//
// Colours by index: 0-25 general, 26-33 automation, 34-62 pattern, 63-69
// VU meter, 70-85 default colours.
class TSkinColors : public TSingleton<TSkinColors>, public TDocumentNode
{
public:
  enum TColorGroup
  {
    kGeneralColors = 0,
    kPatternColors = 1,
    kAutomationColors = 2,
    kVuMeterColors = 3,
    kDefaultColors = 4
  };

  enum
  {
    kNumberOfGeneralColors = 26,
    kNumberOfAutomationColors = 8,
    kNumberOfPatternColors = 29,
    kNumberOfVuMeterColors = 7,
    kNumberOfDefaultColors = 16,

    kFirstAutomationColor = 26,
    kFirstPatternColor = 34,
    kFirstVuMeterColor = 63,
    kFirstDefaultColor = 70,

    kNumberOfColors = 86
  };

  // Makes the instance for SCreateSingleton: a TSkinColors or a subclass.
  typedef TSkinColors* (*TCreateHook)();

  static void SSetCreateHook(TCreateHook pCreateHook);
  // Creates the current context's instance with the create hook (or a plain
  // TSkinColors) and makes every later context create its own the same way.
  static void SCreateSingleton();

  // "Skin/DefaultTheme.xml", else "Themes/Default.xml" of the resource
  // folder; empty when neither exists.
  static TString SDefaultThemeFileName();

  // The upgrade of older theme files, registered for "SkinColors".
  static void SRegisterDocumentTranslator();

  // The key (theme element name) and default of a colour.
  static const char* SColorKey(int Index);
  static TColor SDefaultColor(int Index);

  TSkinColors();
  ~TSkinColors() override;

  TObservableBaseType<TColor>& Color(int Index) { return mColors[Index]; }
  TObservableBaseType<TColor>& ColorInGroup(TColorGroup Group, int Index);
  TObservableBaseType<TColor>& VuMeterColor(int Index)
  {
    return ColorInGroup(kVuMeterColors, Index);
  }
  const THsvColor& HsvColor(int Index) const { return mHsvColors[Index]; }

  TObservableBaseType<float>& ButtonBevalAmount() { return mButtonBevalAmount; }
  TObservableBaseType<float>& BodyBevalAmount() { return mBodyBevalAmount; }
  TObservableBaseType<float>& ContrastAdjustment() { return mContrastAdjustment; }
  TObservableBaseType<TString>& TextureSet() { return mTextureSet; }

  // The table's colours, the "Default" texture set when it exists (else
  // "None"), bevel amounts 1.25 and no contrast adjustment. Overrides call
  // this first and end with UpdateHsvColors and ResetColorAdjustment.
  virtual void SetDefaultColors();
  virtual void UpdateHsvColors();
  // Sets every colour from its cached HSV form shifted by the adjustment
  // state below.
  virtual void ApplyColorAdjustment();

  // Loads the default theme file, when there is one; a failing load leaves
  // the defaults and says nothing.
  void LoadDefaultTheme();

  // The adjustment that ApplyColorAdjustment applies: hue shift in degrees,
  // saturation and value offsets, contrast in (-1, 1), inversion.
  void SetColorAdjustment(float HueShift, float Saturation, float Value, float Contrast,
    bool Invert);
  void ResetColorAdjustment();

  void OnBeginLoad() override;
  // After a failed load the default theme once; then a usable texture set
  // ("Default", else "None") and the skin's textures rebuilt from it. A set
  // whose textures fail becomes "None", with a message.
  void OnEndLoad(bool Success) override;

  // The upgrade steps of older theme files, run on the loaded node.
  static void SUpgradeVersion0(TDocumentNode* pNode);
  static void SUpgradeVersion1(TDocumentNode* pNode);
  static void SUpgradeVersion2(TDocumentNode* pNode);
  static void SUpgradeVersion3(TDocumentNode* pNode);
  static void SUpgradeVersion4(TDocumentNode* pNode);
  static void SUpgradeVersion5(TDocumentNode* pNode);
  static void SUpgradeVersion6(TDocumentNode* pNode);
  static void SUpgradeVersion7(TDocumentNode* pNode);
  static void SUpgradeVersion8(TDocumentNode* pNode);
  static void SUpgradeVersion9(TDocumentNode* pNode);
  static void SUpgradeVersion10(TDocumentNode* pNode);

private:
  static TSkinColors* SCreatePlainInstance();
  static TSkinColors* SCreateCounted();
  static void SReleaseCounted(TSkinColors* pColors);

  // The colour of a key; the node is the loaded TSkinColors.
  static TObservableBaseType<TColor>& SColor(TDocumentNode* pNode, const char* pKey);

  static TCreateHook spCreateHook;
  static TCreateHook spSingletonCreateHook;

  TObservableBaseType<TColor> mColors[kNumberOfColors];
  THsvColor mHsvColors[kNumberOfColors];
  TObservableBaseType<float> mButtonBevalAmount;
  TObservableBaseType<float> mBodyBevalAmount;
  TObservableBaseType<float> mContrastAdjustment;
  TObservableBaseType<TString> mTextureSet;

  bool mLoadingDefaultTheme;

  float mAdjustHueShift;
  float mAdjustSaturation;
  float mAdjustValue;
  float mAdjustContrast;
  bool mAdjustInvert;
};
