#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Enum.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Graphics/Source/GraphPort.h"

// The toolkit's display, window, keyboard, mouse and application
// preferences, one per storage context. The application preferences hold
// it as their child "GraphPortPrefs"; each member is saved under its name
// without the leading "m", after an XML comment that names its category.
class TGraphPortPrefs : public TSingleton<TGraphPortPrefs>, public TDocumentNode
{
public:
  // Create and delete functions for TSingleton::SCreate: the singleton holds
  // one reference to the counted node, the application preferences another;
  // the delete function drops the singleton's, so the node ends with the
  // last one.
  static TGraphPortPrefs* SCreateCounted();
  static void SReleaseCounted(TGraphPortPrefs* pPrefs);

  TGraphPortPrefs();
  ~TGraphPortPrefs() override;

  // Notified (will change, changed) when the resolution behind the "Auto"
  // scale factor changed. Not saved.
  TObservableBang& AutoScaleChangedBang() { return mAutoScaleChangedBang; }

  // "DPI scaling"
  TObservableBaseType<bool> mEnableHiDPIDisplay;
  TObservableEnum<TGraphPort::TScaleFactor> mUIScaleFactor;

  // "Window Metrics"
  TObservableBaseType<bool> mWindowedMode;
  TObservableBaseType<TPointT<int> > mWindowedModePosition;
  TObservableBaseType<TPointT<int> > mWindowedModeSize;
  TObservableBaseType<bool> mWindowedModeIsMaximized;
  TObservableBaseType<TPointT<int> > mFullScreenMonitorMatchPos;

  // "Window Performance"
  TObservableBaseType<bool> mVisualEffects;
  TObservableBaseType<bool> mEnableExternEditorKeyboardAccess;
  TObservableBaseType<bool> mApplyFrameRate;
  TObservableBaseType<int> mMaxFrameRate;
  TObservableBaseType<bool> mForceUsingSystemWindowDecorations;
#if defined(_WIN32)
  // Presents window back buffers through GDI instead of DirectDraw blits.
  TObservableBaseType<bool> mCompatibilityBlitMode;
#endif
  TObservableBaseType<bool> mEnableSharedMemorySurfaces;
  TObservableBaseType<bool> mWarnWhenRunningInXcompmgr;

  // "Keyboard Handling"
  TObservableBaseType<bool> mOverrideSystemShortcuts;
  TObservableBaseType<bool> mUseRightSideModifiersAsMappableKeys;
  TObservableBaseType<bool> mCapsLockKeyWorkaround;

  // "Mouse Handling"
  TObservableBaseType<bool> mApplyMouseWheelAcceleration;

  // "Application Prefs"
  TObservableList<TObservableBaseType<TString> > mRecentFiles;
  TObservableList<TObservableBaseType<TString> > mRecentLoadedFiles;
  TObservableList<TObservableBaseType<TString> > mRecentSavedFiles;
  TObservableList<TObservableBaseType<TString> > mDisabledScriptingTools;
  TObservableBaseType<bool> mWarnAboutUnsavedDocumentChanges;
  TObservableBaseType<bool> mQuitAndSaveBackupOnFatalError;
  TObservableBaseType<bool> mShowScriptingDevelopmentTools;
  TObservableBaseType<bool> mApplicationStartsFirstTime;

  // 95 % of the width and 90 % of the height of the work area at (0, 0),
  // in logical units of the scale factor its resolution would give.
  static TPointT<int> SDefaultWindowedModeSize();

protected:
  // Forgets a stored position that lies in no work area and shrinks a
  // stored size to the desktop work area.
  void OnEndLoad(bool Success) override;
  // A saved file has seen its first start.
  void OnBeginSave() override;

private:
  TObservableBang mAutoScaleChangedBang;
};
