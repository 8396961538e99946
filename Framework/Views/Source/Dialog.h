#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/ViewWindow.h"

class TDialogBackgroundView;
class TDialogMainFrameView;
class THorizontalAligner;
class TMultilineTextView;
class TWindow;
class TWindowCaption;
class TWindowResizeBorder;
template <class T> class TObservableBaseType;

// The toolkit's dialog window: it draws its own frame and caption when the
// window manager does not, keeps a content area for the caller's views and
// maps Escape, Return, Space and two mnemonics to a cancel and a default
// action. GUI thread only.
class TDialog : public TViewWindow
{
public:
  typedef TFunctionPtr<void> TAction;
  typedef TFunctionPtr<bool, const TKeyboardKey&, int, bool> TKeyHandler;

  // A null owner means SDefaultOwnerWindow. Caption buttons as in
  // TWindowCaption.
  TDialog(TWindow* pOwner, int WindowKind, int CaptionButtons, bool HasCaption);
  ~TDialog() override;

  // The owner of dialogs and menus that have none: the application's main
  // window (its modal child while it has one); null without an application
  // object, as in the plug-in.
  static TWindow* SDefaultOwnerWindow();

  void OnClose() override;
  void OnBeforeMinimize() override;
  void OnBeforeMaximize() override;
  virtual TFocusRootView* DefaultFocusView() { return nullptr; }
  virtual TList<TView*> EmptyListHook() { return TList<TView*>(); }

  void SetActions(const TAction& DefaultAction, TUnicodeChar DefaultMnemonic,
    const TAction& CancelAction, TUnicodeChar CancelMnemonic);
  void SetKeyHandler(const TKeyHandler& Handler) { mKeyHandler = Handler; }
  const TKeyHandler& KeyHandler() const { return mKeyHandler; }

  // Builds the frame around a content area of the size and answers the
  // window's client size, for ShowCentered.
  TPointT<int> SetTitleAndContentSize(const TString& Title, const TPointT<int>& ContentSize);
  TView* ContentView() const;
  TDialogMainFrameView* DialogMainFrameView() const;

  // A row of buttons with the margin on all sides.
  THorizontalAligner* NewButtonAligner(int Margin);

  // The default key handler: cancel keys first, then default keys.
  bool HandleKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  void RunCancelAction();
  void RunDefaultAction();

  // Optional values that receive the geometry when the dialog closes, and
  // before it is minimized or maximized.
  void SetGeometryValues(TObservableBaseType<TPointT<int> >* pPosition,
    TObservableBaseType<TPointT<int> >* pSize, TObservableBaseType<bool>* pMaximized);

private:
  void StorePositionAndSize();
  void CloseRequested();

  TAction mCancelAction;
  TAction mDefaultAction;
  TUnicodeChar mCancelMnemonic;
  TUnicodeChar mDefaultMnemonic;
  TKeyHandler mKeyHandler;
  TWeakPtr<TObservableBaseType<TPointT<int> > > mpPositionValue;
  TWeakPtr<TObservableBaseType<TPointT<int> > > mpSizeValue;
  TWeakPtr<TObservableBaseType<bool> > mpMaximizedValue;
};

// The root view of a dialog: frame, caption, resize border and content
// area.
class TDialogMainFrameView : public TMainFrameView
{
public:
  enum { kCaptionHeight = 22 };

  TDialogMainFrameView(TDialog* pDialog, int CaptionButtons, bool HasCaption);
  ~TDialogMainFrameView() override;

  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  TFocusRootView* DefaultFocusView() override;
  TList<TView*> EmptyListHook() override;

  // Resizable and drawn without the window manager's decorations.
  bool IsBordered() const;
  int BorderWidth() const { return IsBordered() ? 3 : 1; }
  TPointT<int> FrameSizeForContent(const TPointT<int>& ContentSize) const;
  TPointT<int> SetTitleAndContentSize(const TString& Title, const TPointT<int>& ContentSize);

  TDialogBackgroundView* ContentView() const { return mpContentView.Object(); }
  TWindowCaption* Caption() const { return mpCaption.Object(); }
  TWindowResizeBorder* ResizeBorder() const { return mpResizeBorder.Object(); }
  bool UsesSystemDecorations() const { return mUsesSystemDecorations; }

private:
  TDialog* Dialog() const { return mpDialog.Object(); }

  TWeakPtr<TDialog> mpDialog;
  TPtr<TWindowResizeBorder> mpResizeBorder;
  TPtr<TWindowCaption> mpCaption;
  bool mUsesSystemDecorations;
  bool mHasCaption;
  bool mWasResizable;
  int mLayoutDepth;
  TPtr<TDialogBackgroundView> mpContentView;
};

// The content area of a dialog.
class TDialogBackgroundView : public TBackgroundView
{
public:
  explicit TDialogBackgroundView(TDialogMainFrameView* pMainFrameView);
  ~TDialogBackgroundView() override;

private:
  TWeakPtr<TDialogMainFrameView> mpDialogMainFrameView;
};

// The toolkit's message box, built hidden; Open shows it.
class TMessageDialog : public TDialog
{
public:
  TMessageDialog(int MessageType, const TString& Text, const TString& Title,
    const TList<TString>& Buttons, const TString& IconPath);
  ~TMessageDialog() override;

  // Shows the built dialog centred on the screen.
  void Open();
  const TPointT<int>& FrameSize() const { return mFrameSize; }

  void SetResultAndClose(const TString& Text);
  const TString& Result() const { return mResult; }
  const TList<TString>& ButtonTexts() const { return mButtons; }
  TMultilineTextView* TextView() const { return mpTextView.Object(); }
  // The icon file found in the "Skin" folder, empty for none.
  const TString& IconFile() const { return mIconFile; }
  bool HasIconView() const { return mHasIconView; }

  // The icon file of a message type, or of the given path, that exists in
  // the "Skin" folder; empty for none.
  static TString SIconFile(int MessageType, const TString& IconPath);
  // Two thirds of the logical height of the work area at the origin.
  static int STextHeightLimit();

  bool HandleMessageKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);

private:
  void BuildButtons(const TList<TString>& Buttons);
  void OnButtonClicked(int Index);

  TString mResult;
  TList<TString> mButtons;
  TPtr<TMultilineTextView> mpTextView;
  TString mIconFile;
  bool mHasIconView;
  TPointT<int> mFrameSize;
  TList<TPtr<TView> > mButtonViews;
};

// The system message-box function (installed with
// TSystem::SetupDialogMessageHandlers): runs a message dialog modally and
// answers the text of the button that closed it, "Cancel" otherwise.
TString gRunMessageDialog(TString& PressedButton, int MessageType, const TString& Text,
  const TString& Title, const TList<TString>& Buttons, const TString& IconPath);
