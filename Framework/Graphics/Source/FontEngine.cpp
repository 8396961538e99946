/*
 * Builds the five standard fonts from the skin's configuration, or from the default family when
 * that file is absent or fails to load, and rebuilds them when an observed scale value changes.
 * SInit brings up the font library before the engine, since the engine's constructor already opens
 * faces. That constructor registers the settings as child nodes, loads the file into them and then
 * builds. The flag mConfigLoaded, set there once, decides which source later rebuilds use.
 */
#include "Framework/Graphics/Source/FontEngine.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/SystemFonts.h"

namespace
{
  // Indexed by TFontIndex, so both lists must keep the same order. The strings name the child
  // nodes of the document.
  const char* const kFontKeys[TFontEngine::kNumberOfFonts] = { "Standard", "StandardBig",
    "Bold", "Italic", "Monospaced" };

  // The notification message of a changed value.
  const int kChangedMessage = 3;

  void SLog(const char* pCategory, const char* pFormat, const TString& Argument)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(pCategory, pFormat, Argument.StdCString(TString::kUtf8).c_str());
    }
  }
}

// -------------------------------------------------------------------------------------------------

void TFontEngine::SInit(TFontEngine* (*pCreateFunc)())
{
  gInitFontLibrary();
  TSingleton<TFontEngine>::SCreate(pCreateFunc, SReleaseCounted);
}

void TFontEngine::SExit()
{
  // The engine's fonts give their faces back through the library, so the engine has to go first.
  TSingleton<TFontEngine>::SDestroy();
  gExitFontLibrary();
}

TFontEngine* TFontEngine::SCreateCounted()
{
  TFontEngine* pEngine = new TFontEngine();
  pEngine->IncRef();
  return pEngine;
}

void TFontEngine::SReleaseCounted(TFontEngine* pEngine)
{
  pEngine->DecRef();
}

TString TFontEngine::SConfigFilePath()
{
  TDirectory SkinDir = gApplicationResourceDir();
  SkinDir.Descend("Skin");
  return SkinDir.Path() + TString("Fonts/Config.xml");
}

// -------------------------------------------------------------------------------------------------

TFontEngine::TFontEngine()
  : mConfigLoaded(false)
{
  mpScaleObserver = TPtr<TForwardingObserver<TFontEngine> >(
    new TForwardingObserver<TFontEngine>(this, &TFontEngine::OnScalePreferencesChanged));

  for (int i = 0; i < kNumberOfFonts; ++i)
  {
    mpFileSettings[i] = TPtr<TFontFileSettings>(new TFontFileSettings());
    AddChild(mpFileSettings[i].Object(), TString(kFontKeys[i]), kSave, -1);
  }
  UpdateXmlElementName();

  const TString Path = SConfigFilePath();
  if (gFileExists(Path))
  {
    try
    {
      LoadFromFile(Path);
      // Reached only after a complete load. A file that throws leaves the flag false, so
      // BuildStandardFonts takes the system family and not half-read settings.
      mConfigLoaded = true;
    }
    catch (const TReadableException&)
    {
      TSystem::ShowMessage(TStringTranslation::Translate(TString(
        "Failed to load the font preferences file. Maybe the config file '%s' is broken.\n\n"
        "Please reinstall the application..."), Path), TSystem::kError);
    }
  }
  else
  {
    SLog("GraphPort", "The font config file '%s' does not exist. Using system default fonts...",
      Path);
  }

  // Outside the try block on purpose of the contract: a configured font that cannot be loaded
  // throws out of the constructor.
  BuildStandardFonts();
}

TFontEngine::~TFontEngine()
{
  for (int i = 0; i < kNumberOfFonts; ++i)
  {
    mpFileSettings[i] = TPtr<TFontFileSettings>();
    mpFonts[i] = TPtr<TFont>();
  }
  mpScaleObserver = TPtr<TForwardingObserver<TFontEngine> >();
}

// -------------------------------------------------------------------------------------------------

TFont* TFontEngine::Font(int Index) const
{
  // The result is a plain pointer, and a rebuild drops the engine's reference to the font. A
  // caller that keeps it across scale changes needs a reference of its own.
  return Index >= 0 && Index < kNumberOfFonts ? mpFonts[Index].Object() : nullptr;
}

TFontFileSettings* TFontEngine::FileSettings(int Index) const
{
  return Index >= 0 && Index < kNumberOfFonts ? mpFileSettings[Index].Object() : nullptr;
}

void TFontEngine::ObserveScalePreference(TObservable* pValue)
{
  pValue->AddObserver(TObservable::TObserverCallback(mpScaleObserver.Object(),
    &TForwardingObserver<TFontEngine>::OnNotification), TObservable::kDeliverInObserverThread);
}

TFreetypeFont* TFontEngine::CreateNamedFont(const TFontDescription& Description,
  bool UsesUiScaleFactor)
{
  // The settings are needed only during this call: the TFreetypeFont constructor reads their
  // values and keeps no reference to them.
  TPtr<TFontSettings> pSettings(new TFontSettings());
  pSettings->mWidth.SetValue(Description.mWidth);
  pSettings->mHeight.SetValue(Description.mHeight);
  pSettings->mExtraHorizontalSpacing.SetValue(Description.mExtraHorizontalSpacing);
  pSettings->mExtraVerticalSpacing.SetValue(Description.mExtraVerticalSpacing);
  pSettings->mExtraBaselineOffset.SetValue(0.0f);
  pSettings->mFamilyName.SetValue(Description.mFamilyName);
  pSettings->mPostScriptName.SetValue(Description.mPostScriptName);
  pSettings->mAntiAlias.SetValue(Description.mAntiAlias);
  pSettings->mAutoHint.SetValue(false);
  pSettings->mBold.SetValue(Description.mBold);
  pSettings->mItalic.SetValue(Description.mItalic);
  return new TFreetypeFont(*pSettings, UsesUiScaleFactor);
}

TFreetypeFont* TFontEngine::CreateFileFont(const TString& FileName, const TPointT<int>& Size,
  bool AntiAlias, bool UsesUiScaleFactor)
{
  // These settings have no fields for spacing or style, so a file font gets no extra spacing and
  // reports neither bold nor italic.
  TPtr<TFontFileSettings> pSettings(new TFontFileSettings());
  pSettings->mFileName.SetValue(FileName);
  pSettings->mSize.SetValue(Size);
  pSettings->mAntiAlias.SetValue(AntiAlias);
  pSettings->mAutoHint.SetValue(false);
  pSettings->mBaselineOffset.SetValue(0);
  return new TFreetypeFont(*pSettings, UsesUiScaleFactor);
}

// -------------------------------------------------------------------------------------------------

void TFontEngine::BuildStandardFonts()
{
  if (mConfigLoaded)
  {
    // All five or none: a font that fails keeps the previous ones.
    TPtr<TFont> pFonts[kNumberOfFonts];
    // The constructor can throw at any index. Until all five fonts exist they sit in the local
    // array, and the loop after this one merely assigns pointers.
    for (int i = 0; i < kNumberOfFonts; ++i)
    {
      pFonts[i] = TPtr<TFont>(new TFreetypeFont(*mpFileSettings[i], true));
    }
    for (int i = 0; i < kNumberOfFonts; ++i)
    {
      mpFonts[i] = pFonts[i];
    }
    return;
  }

  // A failure in this branch is logged and not thrown, so the engine can come up without fonts and
  // Font then returns null. Fonts are replaced one by one here: if the third fails, the first two
  // are already new and the others stay as they were.
  for (int i = 0; i < kNumberOfFonts; ++i)
  {
    TPtr<TFontSettings> pSettings(new TFontSettings());
    const float Size = i == kStandardBig ? 12.0f : 11.0f;
    pSettings->mFamilyName.SetValue(TString(gDefaultFontFamilyName()));
    pSettings->mAntiAlias.SetValue(false);
    pSettings->mWidth.SetValue(Size);
    pSettings->mHeight.SetValue(Size);
    pSettings->mBold.SetValue(false);
    try
    {
      mpFonts[i] = TPtr<TFont>(new TFreetypeFont(*pSettings, true));
    }
    catch (const TReadableException& Exception)
    {
      SLog("GraphPort", "Failed to resolve system default fonts: '%s'", Exception.Message());
      return;
    }
  }
}

void TFontEngine::OnScalePreferencesChanged(TObservable* pSender, int Message)
{
  // A rebuild opens five faces anew and discards their cached glyphs, so other messages are passed
  // over.
  if (Message != kChangedMessage)
  {
    return;
  }

  // Nothing may pass into the notifying code: a font that fails to build
  // keeps the fonts it would have replaced.
  try
  {
    BuildStandardFonts();
  }
  catch (const TReadableException& Exception)
  {
    SLog("FontEngine", "Failed to rebuild the fonts: '%s'", Exception.Message());
  }
}
