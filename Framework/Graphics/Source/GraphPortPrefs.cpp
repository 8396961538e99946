/*
 * Gives the preferences their defaults, registers them as saved members of a document node and
 * fits loaded window metrics to the monitors present now. Construction fills in the defaults
 * first, so a later load replaces only what it finds and then ends in OnEndLoad, which corrects
 * position and size before handing them to the main window. Saving passes through OnBeginSave. The
 * position (-1, -1) means that none is stored.
 */
#include "Framework/Graphics/Source/GraphPortPrefs.h"

// The reference taken here is the one SReleaseCounted gives back, so both functions belong in the
// same SCreate call.
TGraphPortPrefs* TGraphPortPrefs::SCreateCounted()
{
  TGraphPortPrefs* pPrefs = new TGraphPortPrefs();
  pPrefs->IncRef();
  return pPrefs;
}

void TGraphPortPrefs::SReleaseCounted(TGraphPortPrefs* pPrefs)
{
  pPrefs->DecRef();
}

TPointT<int> TGraphPortPrefs::SDefaultWindowedModeSize()
{
  const TGraphPort::TScaleFactor Choice =
    TGraphPort::SScaleFactorForDpi(TGraphPort::SDpiAt(TPointT<int>(1, 1)));
  const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(TPointT<int>(0, 0));
  const TFraction Factor = TGraphPort::SUIScaleFactorFor(Choice);

  // Multiplying before dividing keeps the integer arithmetic from collapsing, as 19 / 20 alone
  // would be 0. The factor is applied inverted to turn pixels into logical units: a work area 1920
  // wide at 3/2 gives 1824 pixels, then 1824 * 2 / 3 = 1216.
  const int Width = ((WorkArea.Width() * 19) / 20) * Factor.Denominator() / Factor.Numerator();
  const int Height = ((WorkArea.Height() * 18) / 20) * Factor.Denominator() / Factor.Numerator();
  return TPointT<int>(Width, Height);
}

// The default window size already asks for the monitor's work area and resolution. GraphicsInit
// creates the preferences before the graph port, so these static queries must work without an
// instance.
TGraphPortPrefs::TGraphPortPrefs()
  : mEnableHiDPIDisplay(true),
    mUIScaleFactor(TGraphPort::kScaleFactorAuto),
    mWindowedMode(true),
    mWindowedModePosition(TPointT<int>(-1, -1)),
    mWindowedModeSize(SDefaultWindowedModeSize()),
    mWindowedModeIsMaximized(false),
    mFullScreenMonitorMatchPos(TPointT<int>(0, 0)),
    mVisualEffects(true),
    mEnableExternEditorKeyboardAccess(false),
    mApplyFrameRate(true),
    mMaxFrameRate(60),
    mForceUsingSystemWindowDecorations(false),
#if defined(_WIN32)
    mCompatibilityBlitMode(true),
#endif
    mEnableSharedMemorySurfaces(true),
    mWarnWhenRunningInXcompmgr(true),
    mOverrideSystemShortcuts(false),
    mUseRightSideModifiersAsMappableKeys(false),
    mCapsLockKeyWorkaround(false),
    mApplyMouseWheelAcceleration(true),
    mWarnAboutUnsavedDocumentChanges(true),
    mQuitAndSaveBackupOnFatalError(true),
    mShowScriptingDevelopmentTools(false),
    mApplicationStartsFirstTime(true)
{
  PrepareMemberRegistration();

  AddXmlComment(TString("DPI scaling"));
  // The key is derived from the member's name, so changing the string changes the name in the
  // saved file and values stored under the former name are no longer found.
  AddMember(&mEnableHiDPIDisplay, SMemberNameToKey("mEnableHiDPIDisplay"), kSave);
  AddMember(&mUIScaleFactor, SMemberNameToKey("mUIScaleFactor"), kSave);

  // A category comment heads the members registered after it, so the order of these calls is the
  // layout of the file. A new member goes into the block of its category.
  AddXmlComment(TString("Window Metrics"));
  AddMember(&mWindowedMode, SMemberNameToKey("mWindowedMode"), kSave);
  AddMember(&mWindowedModePosition, SMemberNameToKey("mWindowedModePosition"), kSave);
  AddMember(&mWindowedModeSize, SMemberNameToKey("mWindowedModeSize"), kSave);
  AddMember(&mWindowedModeIsMaximized, SMemberNameToKey("mWindowedModeIsMaximized"), kSave);
  AddMember(&mFullScreenMonitorMatchPos, SMemberNameToKey("mFullScreenMonitorMatchPos"), kSave);

  AddXmlComment(TString("Window Performance"));
  AddMember(&mVisualEffects, SMemberNameToKey("mVisualEffects"), kSave);
  AddMember(&mEnableExternEditorKeyboardAccess,
    SMemberNameToKey("mEnableExternEditorKeyboardAccess"), kSave);
  AddMember(&mApplyFrameRate, SMemberNameToKey("mApplyFrameRate"), kSave);
  AddMember(&mMaxFrameRate, SMemberNameToKey("mMaxFrameRate"), kSave);
  AddMember(&mForceUsingSystemWindowDecorations,
    SMemberNameToKey("mForceUsingSystemWindowDecorations"), kSave);
#if defined(_WIN32)
  // The guard has to match those around the declaration and the initialiser, as the member exists
  // on Windows only.
  AddMember(&mCompatibilityBlitMode, SMemberNameToKey("mCompatibilityBlitMode"), kSave);
#endif
  AddMember(&mEnableSharedMemorySurfaces, SMemberNameToKey("mEnableSharedMemorySurfaces"), kSave);
  AddMember(&mWarnWhenRunningInXcompmgr, SMemberNameToKey("mWarnWhenRunningInXcompmgr"), kSave);

  AddXmlComment(TString("Keyboard Handling"));
  AddMember(&mOverrideSystemShortcuts, SMemberNameToKey("mOverrideSystemShortcuts"), kSave);
  AddMember(&mUseRightSideModifiersAsMappableKeys,
    SMemberNameToKey("mUseRightSideModifiersAsMappableKeys"), kSave);
  AddMember(&mCapsLockKeyWorkaround, SMemberNameToKey("mCapsLockKeyWorkaround"), kSave);

  AddXmlComment(TString("Mouse Handling"));
  AddMember(&mApplyMouseWheelAcceleration,
    SMemberNameToKey("mApplyMouseWheelAcceleration"), kSave);

  AddXmlComment(TString("Application Prefs"));
  // The four lists are missing from the initialiser list because they start out
  // default-constructed.
  AddMember(&mRecentFiles, SMemberNameToKey("mRecentFiles"), kSave);
  AddMember(&mRecentLoadedFiles, SMemberNameToKey("mRecentLoadedFiles"), kSave);
  AddMember(&mRecentSavedFiles, SMemberNameToKey("mRecentSavedFiles"), kSave);
  AddMember(&mDisabledScriptingTools, SMemberNameToKey("mDisabledScriptingTools"), kSave);
  AddMember(&mWarnAboutUnsavedDocumentChanges,
    SMemberNameToKey("mWarnAboutUnsavedDocumentChanges"), kSave);
  AddMember(&mQuitAndSaveBackupOnFatalError,
    SMemberNameToKey("mQuitAndSaveBackupOnFatalError"), kSave);
  AddMember(&mShowScriptingDevelopmentTools,
    SMemberNameToKey("mShowScriptingDevelopmentTools"), kSave);
  AddMember(&mApplicationStartsFirstTime, SMemberNameToKey("mApplicationStartsFirstTime"), kSave);

  UpdateXmlElementName();
}

TGraphPortPrefs::~TGraphPortPrefs()
{
}

void TGraphPortPrefs::OnEndLoad(bool Success)
{
  // Success is passed on but not tested, so the corrections below also run after a failed load.
  TDocumentNode::OnEndLoad(Success);

  const TPointT<int> Position = mWindowedModePosition.Value();
  // The marker for no position is let through first, as it would otherwise be looked up like a
  // real point. A window stored at (2500, 100) on a monitor since removed lies outside the work
  // area found for it and loses its position.
  if (Position != TPointT<int>(-1, -1) &&
      !TGraphPort::SRectContains(TGraphPort::SWorkAreaAt(Position), Position))
  {
    mWindowedModePosition.SetValue(TPointT<int>(-1, -1));
  }

  const TRectT<int> Desktop = TGraphPort::SDesktopWorkArea();
  // Each axis is cut on its own and takes the other from the current value, so the second step
  // keeps the result of the first. With a desktop of 1920 x 1040, a stored 2400 x 900 becomes 1920
  // x 900.
  if (mWindowedModeSize.Value().X() > Desktop.Width())
  {
    mWindowedModeSize.SetValue(TPointT<int>(Desktop.Width(), mWindowedModeSize.Value().Y()));
  }
  if (mWindowedModeSize.Value().Y() > Desktop.Height())
  {
    mWindowedModeSize.SetValue(TPointT<int>(mWindowedModeSize.Value().X(), Desktop.Height()));
  }

  // An application's main window takes the loaded metrics at once.
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  // This comes last so that the window sees the corrected values. Without an initialised graph
  // port the metrics just stay stored.
  if (pGraphPort && pGraphPort->IsInitialized())
  {
    TGraphPort::ApplyWindowMetrics();
  }
}

void TGraphPortPrefs::OnBeginSave()
{
  TDocumentNode::OnBeginSave();
  // The flag changes in the live object, not only in the file, so code that asks after the first
  // save of a session already reads false.
  mApplicationStartsFirstTime.SetValue(false);
}
