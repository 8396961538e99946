#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Enum.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Value.h"

// The view toolkit's preferences, one per instance context. Not stored in a
// file of its own: the application's preferences register the values they
// keep for the toolkit as their own members.
class TBaseViewsPrefs : public TSingleton<TBaseViewsPrefs>, public TDocumentNode,
  public TBaseViewsPrefsEnums
{
public:
  // The monitor work area that contains a point (the first monitor's when
  // none does), in screen coordinates.
  typedef TRectT<int> (*TWorkAreaFunction)(const TPointT<int>& Point);

  // Create and delete functions for TSingleton::SCreate: the singleton holds
  // one reference to the counted node, its users hold others.
  static TBaseViewsPrefs* SCreateCounted();
  static void SReleaseCounted(TBaseViewsPrefs* pPrefs);

  // Installed by the graphics start-up (the graph port's work areas); while
  // none is installed, loaded dialog positions are kept as they are.
  static void SSetWorkAreaFunction(TWorkAreaFunction pFunction);

  TBaseViewsPrefs();
  ~TBaseViewsPrefs() override;

  // Empties the colour picker's user colours and fills in the 32 defaults:
  // seven hues in four shades each, then four greys from black to white.
  void ResetColorPickerUserColors();

  // Forgets stored dialog positions that lie on no monitor any more.
  void OnEndLoad(bool Success) override;

  // MIDI Mapping
  TObservableEnum<TMappingMode> mMappingFrameMode;
  TObservableBaseType<bool> mMidiLearnModeAllowMultiAssignment;
  TObservableBaseType<bool> mMidiLearnModePreferSecondaryMappings;

  // GUI: tool tips are shown.
  TObservableBaseType<bool> mShowTooltips;
  TObservableBaseType<int> mLastShownPreferencePane;

  // The mouse cursor is warped back while a control is dragged.
  TObservableBaseType<bool> mWarpCursorOnDrag;
  // The context menu and the file browser keep the focus in the middle frame.
  TObservableBaseType<bool> mLockFocusToMiddleFrame;
  // Repeat intervals of held mouse buttons and keys in milliseconds.
  TObservableBaseType<int> mRightMouseButtonRepeatRate;
  TObservableBaseType<int> mLeftMouseButtonRepeatRate;
  TObservableBaseType<int> mKeyboardRepeatRate;

  // Find And Replace
  TObservableBaseType<bool> mFindAndReplaceCaseSensitive;
  TObservableBaseType<bool> mFindAndReplaceMatchWholeWord;

  // Scripting Dialog; a point of -1,-1 is no stored position or size.
  TObservableBaseType<bool> mScriptingDialogMaximized;
  TObservableBaseType<TPointT<int> > mScriptingDialogPosition;
  TObservableBaseType<TPointT<int> > mScriptingDialogSize;
  TObservableBaseType<int> mScriptingDialogSplitterSize;

  // Scripting Editor
  TObservableList<TObservableBaseType<TString> > mScriptTerminalHistory;

  // Tool Browser
  TObservableBaseType<bool> mScriptingToolBrowserMaximized;
  TObservableBaseType<TPointT<int> > mScriptingToolBrowserPosition;
  TObservableBaseType<TPointT<int> > mScriptingToolBrowserSize;

  // Envelope Editing
  TObservableBaseType<bool> mCreateEnvelopePointsWithSingleClicks;
  TObservableBaseType<bool> mEnvelopeEditorDialogMaximized;
  TObservableBaseType<TPointT<int> > mEnvelopeEditorDialogPosition;
  TObservableBaseType<TPointT<int> > mEnvelopeEditorDialogSize;
  TObservableBaseType<bool> mEnvelopeEditorViewDrawModeEnabled;
  TObservableBaseType<bool> mEnvelopeEditorViewSnapXEnabled;
  TObservableBaseType<int> mEnvelopeEditorViewSnapXQuantum;
  TObservableBaseType<bool> mEnvelopeEditorViewSnapYEnabled;
  TObservableBaseType<int> mEnvelopeEditorViewSnapYQuantum;
  TObservableBaseType<bool> mEnvelopeEditorIsDetached;

  // Preset Chooser
  TObservableBaseType<bool> mPresetChooserDialogAutoClose;
  TObservableBaseType<TPointT<int> > mPresetChooserDialogSize;

  // Color Picker
  TObservableList<TObservableBaseType<TColor> > mColorPickerUserColors;
  TObservableBaseType<bool> mColorPickerApplyAll;

private:
  void ValidatePosition(TObservableBaseType<TPointT<int> >& rPosition);

  static TWorkAreaFunction spWorkAreaFunction;
};
