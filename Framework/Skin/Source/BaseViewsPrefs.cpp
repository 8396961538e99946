/*
 * Gives the view toolkit's preferences their defaults, registers them for storage and repairs
 * loaded values that no longer fit the screen. The constructor sets each default, hands the
 * member's address and key to the document node, and finally fills the colour palette. After a
 * load, OnEndLoad checks stored dialog positions against the monitor lookup. That lookup is a
 * static pointer shared by all instances and has to be installed before the load for the check to
 * have any effect.
 */
#include "Framework/Skin/Source/BaseViewsPrefs.h"

TBaseViewsPrefs::TWorkAreaFunction TBaseViewsPrefs::spWorkAreaFunction = nullptr;

// The reference is taken before the pointer is handed out, so users who take and drop their own
// references cannot bring the count to zero while the singleton still holds the node.
TBaseViewsPrefs* TBaseViewsPrefs::SCreateCounted()
{
  TBaseViewsPrefs* pPrefs = new TBaseViewsPrefs();
  pPrefs->IncRef();
  return pPrefs;
}

// Gives up the singleton's reference and does not delete, because others may still hold the node.
// Call it once for each SCreateCounted, with a pointer that is not null.
void TBaseViewsPrefs::SReleaseCounted(TBaseViewsPrefs* pPrefs)
{
  pPrefs->DecRef();
}

// Applies from the next load on; positions loaded earlier are not checked again. Passing null
// switches the check off.
void TBaseViewsPrefs::SSetWorkAreaFunction(TWorkAreaFunction pFunction)
{
  spWorkAreaFunction = pFunction;
}

// A new setting needs two entries: a default in this list, which follows the declaration order of
// the header, and an AddMember call below. The two lists without an entry here start empty.
TBaseViewsPrefs::TBaseViewsPrefs()
  : mMappingFrameMode(kMappingNone),
    mMidiLearnModeAllowMultiAssignment(false),
    mMidiLearnModePreferSecondaryMappings(true),
    mShowTooltips(true),
    mLastShownPreferencePane(0),
    mWarpCursorOnDrag(true),
    mLockFocusToMiddleFrame(true),
    mRightMouseButtonRepeatRate(60),
    mLeftMouseButtonRepeatRate(20),
    mKeyboardRepeatRate(40),
    mFindAndReplaceCaseSensitive(false),
    mFindAndReplaceMatchWholeWord(false),
    mScriptingDialogMaximized(false),
    mScriptingDialogPosition(TPointT<int>(-1, -1)),
    mScriptingDialogSize(TPointT<int>(-1, -1)),
    mScriptingDialogSplitterSize(240),
    mScriptingToolBrowserMaximized(false),
    mScriptingToolBrowserPosition(TPointT<int>(-1, -1)),
    mScriptingToolBrowserSize(TPointT<int>(-1, -1)),
    mCreateEnvelopePointsWithSingleClicks(false),
    mEnvelopeEditorDialogMaximized(false),
    mEnvelopeEditorDialogPosition(TPointT<int>(-1, -1)),
    mEnvelopeEditorDialogSize(TPointT<int>(-1, -1)),
    mEnvelopeEditorViewDrawModeEnabled(false),
    mEnvelopeEditorViewSnapXEnabled(false),
    mEnvelopeEditorViewSnapXQuantum(16),
    mEnvelopeEditorViewSnapYEnabled(false),
    mEnvelopeEditorViewSnapYQuantum(24),
    mEnvelopeEditorIsDetached(false),
    mPresetChooserDialogAutoClose(true),
    mPresetChooserDialogSize(TPointT<int>(-1, -1)),
    mColorPickerApplyAll(false)
{
  PrepareMemberRegistration();

  // Each heading belongs to the members registered after it, so the order of these calls matters.
  // Keep a new member below its own heading.
  AddXmlComment(TString("MIDI Mapping"));
  // Runtime state only: never written.
  AddMember(&mMappingFrameMode, SMemberNameToKey("mMappingFrameMode"), 0);
  // The key is the name under which the value is stored. Changing the text would leave values in
  // existing files without a member to go to, even if the C++ member keeps its name.
  AddMember(&mMidiLearnModeAllowMultiAssignment,
    SMemberNameToKey("mMidiLearnModeAllowMultiAssignment"), kSave);
  AddMember(&mMidiLearnModePreferSecondaryMappings,
    SMemberNameToKey("mMidiLearnModePreferSecondaryMappings"), kSave);

  AddXmlComment(TString("Envelope Editing"));
  AddMember(&mCreateEnvelopePointsWithSingleClicks,
    SMemberNameToKey("mCreateEnvelopePointsWithSingleClicks"), kSave);
  AddMember(&mEnvelopeEditorDialogMaximized,
    SMemberNameToKey("mEnvelopeEditorDialogMaximized"), kSave);
  AddMember(&mEnvelopeEditorDialogPosition,
    SMemberNameToKey("mEnvelopeEditorDialogPosition"), kSave);
  AddMember(&mEnvelopeEditorDialogSize, SMemberNameToKey("mEnvelopeEditorDialogSize"), kSave);
  AddMember(&mEnvelopeEditorViewDrawModeEnabled,
    SMemberNameToKey("mEnvelopeEditorViewDrawModeEnabled"), kSave);
  AddMember(&mEnvelopeEditorViewSnapXEnabled,
    SMemberNameToKey("mEnvelopeEditorViewSnapXEnabled"), kSave);
  AddMember(&mEnvelopeEditorViewSnapXQuantum,
    SMemberNameToKey("mEnvelopeEditorViewSnapXQuantum"), kSave);
  AddMember(&mEnvelopeEditorViewSnapYEnabled,
    SMemberNameToKey("mEnvelopeEditorViewSnapYEnabled"), kSave);
  AddMember(&mEnvelopeEditorViewSnapYQuantum,
    SMemberNameToKey("mEnvelopeEditorViewSnapYQuantum"), kSave);
  AddMember(&mEnvelopeEditorIsDetached, SMemberNameToKey("mEnvelopeEditorIsDetached"), kSave);

  AddXmlComment(TString("Preset Chooser"));
  AddMember(&mPresetChooserDialogAutoClose,
    SMemberNameToKey("mPresetChooserDialogAutoClose"), kSave);
  AddMember(&mPresetChooserDialogSize, SMemberNameToKey("mPresetChooserDialogSize"), kSave);

  AddXmlComment(TString("GUI"));
  AddMember(&mShowTooltips, SMemberNameToKey("mShowTooltips"), kSave);
  AddMember(&mLastShownPreferencePane, SMemberNameToKey("mLastShownPreferencePane"), kSave);

  AddXmlComment(TString("Keyboard Focus"));
  AddMember(&mLockFocusToMiddleFrame, SMemberNameToKey("mLockFocusToMiddleFrame"), kSave);

  AddXmlComment(TString("Keyboard/Mouse"));
  AddMember(&mWarpCursorOnDrag, SMemberNameToKey("mWarpCursorOnDrag"), kSave);
  AddMember(&mRightMouseButtonRepeatRate,
    SMemberNameToKey("mRightMouseButtonRepeatRate"), kSave);
  AddMember(&mLeftMouseButtonRepeatRate, SMemberNameToKey("mLeftMouseButtonRepeatRate"), kSave);
  AddMember(&mKeyboardRepeatRate, SMemberNameToKey("mKeyboardRepeatRate"), kSave);

  AddXmlComment(TString("Find And Replace"));
  AddMember(&mFindAndReplaceCaseSensitive,
    SMemberNameToKey("mFindAndReplaceCaseSensitive"), kSave);
  AddMember(&mFindAndReplaceMatchWholeWord,
    SMemberNameToKey("mFindAndReplaceMatchWholeWord"), kSave);

  AddXmlComment(TString("Scripting Dialog"));
  AddMember(&mScriptingDialogMaximized, SMemberNameToKey("mScriptingDialogMaximized"), kSave);
  AddMember(&mScriptingDialogPosition, SMemberNameToKey("mScriptingDialogPosition"), kSave);
  AddMember(&mScriptingDialogSize, SMemberNameToKey("mScriptingDialogSize"), kSave);
  AddMember(&mScriptingDialogSplitterSize,
    SMemberNameToKey("mScriptingDialogSplitterSize"), kSave);

  AddXmlComment(TString("Scripting Editor"));
  AddMember(&mScriptTerminalHistory, SMemberNameToKey("mScriptTerminalHistory"), kSave);

  AddXmlComment(TString("Tool Browser"));
  AddMember(&mScriptingToolBrowserMaximized,
    SMemberNameToKey("mScriptingToolBrowserMaximized"), kSave);
  AddMember(&mScriptingToolBrowserPosition,
    SMemberNameToKey("mScriptingToolBrowserPosition"), kSave);
  AddMember(&mScriptingToolBrowserSize, SMemberNameToKey("mScriptingToolBrowserSize"), kSave);

  AddXmlComment(TString("Color Picker"));
  // Registered while still empty. AddMember receives the address of the list, so colours appended
  // later belong to the registered member.
  AddMember(&mColorPickerUserColors, SMemberNameToKey("mColorPickerUserColors"), kSave);
  AddMember(&mColorPickerApplyAll, SMemberNameToKey("mColorPickerApplyAll"), kSave);

  UpdateXmlElementName();

  // Without this call a new object would have an empty palette, as the initialiser list gives it
  // no colours.
  ResetColorPickerUserColors();
}

TBaseViewsPrefs::~TBaseViewsPrefs()
{
}

void TBaseViewsPrefs::ResetColorPickerUserColors()
{
  // Deletes from the end, so no remaining entry has to move up. An empty list skips the loop.
  while (mColorPickerUserColors.Count() > 0)
  {
    mColorPickerUserColors.Delete(mColorPickerUserColors.Count() - 1);
  }

  // 0, 30, 60, 130, 220, 273 and 320 degrees.
  const float kHues[] =
  {
    0.0f, 1.0f / 12.0f, 1.0f / 6.0f, 13.0f / 36.0f, 11.0f / 18.0f, 273.0f / 360.0f, 8.0f / 9.0f
  };
  // Hues are fractions of a full turn: 13/36 is 130 degrees. Each hue takes four consecutive
  // entries, so that one, at index 3, fills entries 12 to 15, and the greys follow from entry 28.
  for (const float Hue : kHues)
  {
    // The order within a hue is full colour, dark, dark and muted, then pale. Changing it moves
    // the default colours to other places in the list.
    mColorPickerUserColors.Append(TObservableBaseType<TColor>(TColor(THsvColor(Hue, 1.0f, 1.0f))));
    mColorPickerUserColors.Append(TObservableBaseType<TColor>(TColor(THsvColor(Hue, 1.0f, 0.6f))));
    mColorPickerUserColors.Append(
      TObservableBaseType<TColor>(TColor(THsvColor(Hue, 0.35f, 0.6f))));
    mColorPickerUserColors.Append(TObservableBaseType<TColor>(TColor(THsvColor(Hue, 0.5f, 1.0f))));
  }

  const float kGreys[] = { 0.0f, 0.33f, 0.66f, 1.0f };
  for (const float Value : kGreys)
  {
    // With saturation 0 the hue has no influence, and value alone sets the brightness.
    mColorPickerUserColors.Append(TObservableBaseType<TColor>(TColor(THsvColor(0.0f, 0.0f, Value))));
  }
}

// Success is not consulted, so the positions are checked after a failed load as well.
void TBaseViewsPrefs::OnEndLoad(bool Success)
{
  ValidatePosition(mScriptingDialogPosition);
  ValidatePosition(mScriptingToolBrowserPosition);
}

void TBaseViewsPrefs::ValidatePosition(TObservableBaseType<TPointT<int> >& rPosition)
{
  const TPointT<int> Position = rPosition.Value();
  // The marker has to be ruled out before the lookup, since -1,-1 could also be a real point on a
  // monitor to the upper left. A dialog stored at exactly that point therefore counts as having no
  // position.
  if (Position == TPointT<int>(-1, -1) || spWorkAreaFunction == nullptr)
  {
    return;
  }

  const TRectT<int> WorkArea = spWorkAreaFunction(Position);
  // The lookup also returns an area when no monitor contains the point, so the result must be
  // tested. Left and top belong to the area, right and bottom do not: in an area from 0 to 1920, x
  // = 1919 is inside and 1920 is outside.
  const bool Inside = WorkArea.Left() <= Position.X() && Position.X() < WorkArea.Right() &&
    WorkArea.Top() <= Position.Y() && Position.Y() < WorkArea.Bottom();
  if (!Inside)
  {
    // Resets both coordinates even if just one is out of range. A position inside the area is not
    // written at all.
    rPosition.SetValue(TPointT<int>(-1, -1));
  }
}
