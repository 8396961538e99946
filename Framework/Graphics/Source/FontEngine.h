#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Observer.h"

class TFont;
class TFontFileSettings;
class TFreetypeFont;

// A font by name as views ask for one.
struct TFontDescription
{
  TString mFamilyName;
  TString mPostScriptName;
  float mWidth = 10.0f;
  float mHeight = 10.0f;
  float mExtraHorizontalSpacing = 0.0f;
  float mExtraVerticalSpacing = 0.0f;
  bool mAntiAlias = false;
  bool mBold = false;
  bool mItalic = false;
};

// Owns the five standard fonts every view draws with, and is the document of
// the skin's font configuration "Skin/Fonts/Config.xml" (root "FontEngine",
// one TFontFileSettings per standard font). Without that file the standard
// fonts are the system's "DejaVu Sans". One per instance context; GUI
// thread only.
class TFontEngine : public TSingleton<TFontEngine>, public TDocumentRoot
{
public:
  enum TFontIndex
  {
    kStandard = 0,
    kStandardBig,
    kBold,
    kItalic,
    kMonospaced,

    kNumberOfFonts
  };

  // Graphics start-up: the font library, then the engine of the current
  // context, made by the create function (for every later context too). A
  // TReadableException of the engine leaves the slot empty.
  static void SInit(TFontEngine* (*pCreateFunc)() = SCreateCounted);
  // Graphics shut-down: the engine, then the font library.
  static void SExit();

  // Create and delete functions for TSingleton::SCreate: the singleton holds
  // one reference to the counted document.
  static TFontEngine* SCreateCounted();
  static void SReleaseCounted(TFontEngine* pEngine);

  // The path of the skin's font configuration.
  static TString SConfigFilePath();

  // Reads the configuration and builds the standard fonts; throws the
  // TReadableException of a configured font that cannot be loaded.
  TFontEngine();
  ~TFontEngine() override;

  // The standard font of an index; null for an index outside 0 to 4 and for
  // a font that could not be built.
  TFont* Font(int Index) const;

  // New fonts the caller owns; a font's TReadableException passes.
  TFreetypeFont* CreateNamedFont(const TFontDescription& Description, bool UsesUiScaleFactor);
  TFreetypeFont* CreateFileFont(const TString& FileName, const TPointT<int>& Size,
    bool AntiAlias, bool UsesUiScaleFactor);

  // The configured font of an index (its defaults when no file was read).
  TFontFileSettings* FileSettings(int Index) const;
  bool ConfigLoaded() const { return mConfigLoaded; }

  // Rebuilds the standard fonts at the new pixel size whenever the value
  // changes: the graphics preferences' mEnableHiDPIDisplay, mUIScaleFactor
  // and AutoScaleChangedBang are observed so.
  void ObserveScalePreference(TObservable* pValue);

  // Rebuilds the standard fonts from the configuration or the system
  // defaults. Throws the TReadableException of a configured font.
  void BuildStandardFonts();

private:
  // Rebuilds on message 3 (changed); a font that fails keeps the fonts
  // drawn so far.
  void OnScalePreferencesChanged(TObservable* pSender, int Message);

  TPtr<TForwardingObserver<TFontEngine> > mpScaleObserver;
  TPtr<TFont> mpFonts[kNumberOfFonts];
  TPtr<TFontFileSettings> mpFileSettings[kNumberOfFonts];
  bool mConfigLoaded;
};
