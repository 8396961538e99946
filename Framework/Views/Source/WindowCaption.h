#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Views/Source/View.h"

class TBackgroundView;
class TBitmapView;
class TButton;
class TMenuEntry;
class TObservable;
class TWindow;
class TWindowDragBar;

// The title bar of a window that the window manager does not decorate: an
// optional window icon that opens the window menu, the title, up to three
// buttons and a drag bar over the free part. GUI thread only.
class TWindowCaption : public TView
{
public:
  enum
  {
    kCaptionClose = 1,
    kCaptionMaximize = 2,
    kCaptionMinimize = 4
  };

  enum { kButtonHeight = 18, kSmallButtonWidth = 22, kCloseButtonWidth = 36 };

  TWindowCaption(TWindow* pWindow, int Buttons, bool ShowIcon);
  ~TWindowCaption() override;

  void Resized() override;

  int Buttons() const { return mButtons; }

  TView* Title() const;
  TView* DragBar() const;
  TButton* CloseButton() const { return mpCloseButton.Object(); }
  TButton* MaximizeButton() const { return mpMaximizeButton.Object(); }
  TButton* MinimizeButton() const { return mpMinimizeButton.Object(); }
  TView* Icon() const;

  // The title text: the file name of FilePath, " - " when both are there,
  // then Title.
  static TString STitleText(const TString& FilePath, const TString& Title);

  // The window menu: "Restore", "Minimize", "Maximize", "Close".
  TList<TPtr<TMenuEntry> > WindowMenuEntries();
  // Opens the window menu below the caption.
  void OpenWindowMenu();

private:
  void UpdateTitle();
  void UpdateMaximizeButton();
  void UpdateFocusLook();
  void OnFocusChanged(TObservable* pSender, int Message);
  void OnTitleChanged(TObservable* pSender, int Message);
  void OnClose();
  void OnMaximize();
  void OnMinimize();
  void OnRestoreEntry();
  void OnMinimizeEntry();
  void OnMaximizeEntry();
  bool IsMaximized() const;
  bool IsNotMaximized() const;

  TPtr<TBackgroundView> mpBackground;
  TPtr<TTextView> mpTitle;
  TPtr<TBitmapView> mpIcon;
  TPtr<TWindowDragBar> mpDragBar;
  TPtr<TButton> mpMinimizeButton;
  TPtr<TButton> mpMaximizeButton;
  TPtr<TButton> mpCloseButton;
  bool mShowDragBar;
  int mButtons;
  TWeakPtr<TWindow> mpWindow;
  TPtr<TForwardingObserver<TWindowCaption> > mpFocusObserver;
  TPtr<TForwardingObserver<TWindowCaption> > mpTitleObserver;
};
