/*
 * Runs dialog windows: their frame and layout, their keyboard handling, their stored geometry, and
 * a ready-made message box. A dialog owns a main frame view that holds caption, resize border and
 * content, and converts between content size and window size in both directions. Keys reach the
 * main frame view first, which offers them to the focused view, then to the dialog's key handler.
 * The message dialog builds its text, icon and buttons in its constructor, is shown by a separate
 * Open(), and reports the text of the pressed button once the modal loop ends.
 */
#include "Framework/Views/Source/Dialog.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/WindowCaption.h"
#include "Framework/Views/Source/WindowResizeBorder.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
  enum
  {
    kMessageWrapWidth = 400,
    kIconColumnWidth = 64,
    kIconGap = 8,
    kButtonRowHeight = 38
  };

  // Gives 0 without a graph port or font, in which case the sizes below fall back to their fixed
  // minimums and margins.
  int gTextWidth(const TString& Text, int FontIndex)
  {
    TGraphPort* pGraphPort = TGraphPort::SInstance();
    TFont* pFont = pGraphPort ? pGraphPort->Font(FontIndex) : nullptr;
    return pFont ? pFont->TextWidth(Text) : 0;
  }

  bool gSkinFileExists(const TString& RelativePath)
  {
    TDirectory Skin = gApplicationResourceDir();
    Skin.Descend("Skin");
    return gFileExists(Skin.Path() + RelativePath);
  }

  TUnicodeChar gLower(TUnicodeChar Character)
  {
    const char16_t Chars[2] = { (char16_t)Character, 0 };
    TString Text(Chars);
    Text.ToLower();
    return Text.IsEmpty() ? Character : (TUnicodeChar)Text[0];
  }

  // Accepts the key alone or with exactly Control. Shift+Escape or Control+Shift+Return doesn't
  // match.
  bool gIsKey(const TKeyboardKey& Key, int ScanCode)
  {
    return Key.ScanCode() == ScanCode &&
      (Key.Modifiers() == 0 || Key.Modifiers() == TKeyboardKey::kControl);
  }

  // Zero means that no mnemonic is set, and a key without a character matches nothing. Both sides
  // are lowered, so "s" matches a mnemonic "S".
  bool gMatchesMnemonic(const TKeyboardKey& Key, TUnicodeChar Mnemonic)
  {
    if (Mnemonic == 0)
    {
      return false;
    }
    const TUnicodeChar Character = Key.Character(true);
    return Character != 0 && gLower(Character) == gLower(Mnemonic);
  }

  bool gIsCancelKey(const TKeyboardKey& Key)
  {
    return gIsKey(Key, TKeyboardKey::kKeyEscape);
  }

  bool gIsDefaultKey(const TKeyboardKey& Key)
  {
    return gIsKey(Key, TKeyboardKey::kKeyReturn) || gIsKey(Key, TKeyboardKey::kKeySpace);
  }

  // Separates the event that triggers an action from releases and auto-repeats, which the handlers
  // still swallow for keys they recognise.
  bool gIsPress(int Type, bool IsAutoRepeat)
  {
    return Type == 0 && !IsAutoRepeat;
  }

  // One button of a message dialog: closes it with the button's text.
  class TMessageButtonAction : public TView
  {
  public:
    // Derives from TView so that it can be added to its button as a subview and share the button's
    // lifetime.
    TMessageButtonAction(TMessageDialog* pDialog, const TString& Text)
      : mpDialog(pDialog), mText(Text) { }

    void Run()
    {
      // The dialog is held weakly, because the dialog holds the button and the button holds this
      // action; a strong pointer would close a cycle. Once the dialog is gone, a click does
      // nothing.
      if (TMessageDialog* pDialog = mpDialog)
      {
        pDialog->SetResultAndClose(mText);
      }
    }

  private:
    TWeakPtr<TMessageDialog> mpDialog;
    TString mText;
  };
}

// -------------------------------------------------------------------------------------------------

TWindow* TDialog::SDefaultOwnerWindow()
{
  TApplication* pApplication = TSingleton<TApplication>::SInstance();
  // Without an application (in a plug-in) dialogs belong to the editor
  // window, so that they close with it and stay above the host's window.
  TWindow* pMainWindow = pApplication && pApplication->MainWindow() ?
    pApplication->MainWindow() : TWindow::SApplicationWindow();
  if (!pMainWindow)
  {
    return nullptr;
  }
  // With a modal dialog already open, a new one belongs to that dialog instead of the main window,
  // so that it stacks above it.
  if (TWindow* pModal = pMainWindow->ModalChildWindow())
  {
    return pModal;
  }
  return pMainWindow;
}

// Without an owner the default one is looked up. Until SetActions() is called, cancelling requests
// a close and the default action is unset, so Return is swallowed without effect.
TDialog::TDialog(TWindow* pOwner, int WindowKind, int CaptionButtons, bool HasCaption)
  : TViewWindow(pOwner ? pOwner : SDefaultOwnerWindow(), WindowKind),
    mCancelAction(this, &TDialog::CloseRequested),
    mCancelMnemonic(0),
    mDefaultMnemonic(0),
    mKeyHandler(this, &TDialog::HandleKey)
{
  SetMainFrameView(new TDialogMainFrameView(this, CaptionButtons, HasCaption));
  SetResizable(false);
}

TDialog::~TDialog() = default;

void TDialog::CloseRequested()
{
  RequestClose();
}

// Replaces both actions and both mnemonics together. An unset cancel action also removes the
// initial closing behaviour: Escape is then consumed but does nothing.
void TDialog::SetActions(const TAction& DefaultAction, TUnicodeChar DefaultMnemonic,
  const TAction& CancelAction, TUnicodeChar CancelMnemonic)
{
  mDefaultAction = DefaultAction;
  mDefaultMnemonic = DefaultMnemonic;
  mCancelAction = CancelAction;
  mCancelMnemonic = CancelMnemonic;
}

// Each value may be null; it is tested before every write and the matching part of the geometry is
// then not stored.
void TDialog::SetGeometryValues(TObservableBaseType<TPointT<int> >* pPosition,
  TObservableBaseType<TPointT<int> >* pSize, TObservableBaseType<bool>* pMaximized)
{
  mpPositionValue = pPosition;
  mpSizeValue = pSize;
  mpMaximizedValue = pMaximized;
}

void TDialog::StorePositionAndSize()
{
  // A minimized or maximized window has no normal geometry to remember, so the values stored
  // before the change of state are kept.
  if (IsMinimized() || IsMaximized())
  {
    return;
  }
  if (TObservableBaseType<TPointT<int> >* pPosition = mpPositionValue)
  {
    pPosition->SetValue(ClientPosition());
  }
  if (TObservableBaseType<TPointT<int> >* pSize = mpSizeValue)
  {
    pSize->SetValue(ClientSize());
  }
}

void TDialog::OnClose()
{
  TViewWindow::OnClose();
  // The maximized state is stored in any case, position and size only for a normal window. A
  // dialog closed while maximized thus keeps the geometry saved by OnBeforeMaximize().
  if (TObservableBaseType<bool>* pMaximized = mpMaximizedValue)
  {
    pMaximized->SetValue(IsMaximized());
  }
  StorePositionAndSize();
}

void TDialog::OnBeforeMinimize()
{
  // Must run before the window changes, while its normal position and size can still be read.
  StorePositionAndSize();
}

void TDialog::OnBeforeMaximize()
{
  StorePositionAndSize();
}

TDialogMainFrameView* TDialog::DialogMainFrameView() const
{
  return dynamic_cast<TDialogMainFrameView*>(MainFrameView());
}

TPointT<int> TDialog::SetTitleAndContentSize(const TString& Title,
  const TPointT<int>& ContentSize)
{
  TDialogMainFrameView* pView = DialogMainFrameView();
  // If the main frame view is of another type, the content size is returned unchanged and no title
  // is set.
  return pView ? pView->SetTitleAndContentSize(Title, ContentSize) : ContentSize;
}

TView* TDialog::ContentView() const
{
  TDialogMainFrameView* pView = DialogMainFrameView();
  return pView ? pView->ContentView() : nullptr;
}

// Returns a new object that the caller has to take over. The side of the window controls on the
// platform decides whether the buttons are spread out or packed at the end in reverse order.
THorizontalAligner* TDialog::NewButtonAligner(int Margin)
{
  THorizontalAligner* pAligner = new THorizontalAligner(TSystem::WindowControlsAreLeft() ?
    TAlignerRack::kAlignEndReversed : TAlignerRack::kAlignSpread);
  pAligner->SetMargins(Margin, Margin, Margin, Margin);
  return pAligner;
}

void TDialog::RunCancelAction()
{
  if (mCancelAction.IsSet())
  {
    mCancelAction();
  }
}

void TDialog::RunDefaultAction()
{
  if (mDefaultAction.IsSet())
  {
    mDefaultAction();
  }
}

bool TDialog::HandleKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // Cancel is tested first, so it wins if both actions share a mnemonic. A matching key counts as
  // handled for its release and repeats too; this keeps them from being processed elsewhere, while
  // the action runs just once per press.
  if (gIsCancelKey(Key) || gMatchesMnemonic(Key, mCancelMnemonic))
  {
    if (gIsPress(Type, IsAutoRepeat))
    {
      RunCancelAction();
    }
    return true;
  }
  if (gIsDefaultKey(Key) || gMatchesMnemonic(Key, mDefaultMnemonic))
  {
    if (gIsPress(Type, IsAutoRepeat))
    {
      RunDefaultAction();
    }
    return true;
  }
  return false;
}

// -------------------------------------------------------------------------------------------------

TDialogMainFrameView::TDialogMainFrameView(TDialog* pDialog, int CaptionButtons,
  bool HasCaption)
  : mpDialog(pDialog),
    mUsesSystemDecorations(true),
    mHasCaption(HasCaption),
    mWasResizable(false),
    mLayoutDepth(0)
{
  // Caption and border are created hidden and outside the view tree. SetTitleAndContentSize() adds
  // what is needed once it knows who draws the decorations.
  mpCaption = new TWindowCaption(pDialog, CaptionButtons, false);
  mpCaption->SetVisible(false);
  mpContentView = new TDialogBackgroundView(this);
  mpResizeBorder = new TWindowResizeBorder(pDialog);
  mpResizeBorder->SetVisible(false);
}

TDialogMainFrameView::~TDialogMainFrameView() = default;

bool TDialogMainFrameView::IsBordered() const
{
  // The thick, draggable border exists only for a resizable dialog that draws its own frame.
  TDialog* pDialog = Dialog();
  return pDialog && pDialog->IsResizable() && !mUsesSystemDecorations;
}

TPointT<int> TDialogMainFrameView::FrameSizeForContent(const TPointT<int>& ContentSize) const
{
  if (mUsesSystemDecorations)
  {
    return ContentSize;
  }
  const int Border = BorderWidth();
  // The top inset replaces the upper border if there is a caption. Content of 200 x 100 with a
  // border of 3 becomes 206 x 106 without a caption; with one, the height is 100 + kCaptionHeight
  // + 3 + 3.
  const int Top = mHasCaption ? kCaptionHeight + (IsBordered() ? 3 : 1) : Border;
  return TPointT<int>(ContentSize.X() + 2 * Border, ContentSize.Y() + Top + Border);
}

TPointT<int> TDialogMainFrameView::SetTitleAndContentSize(const TString& Title,
  const TPointT<int>& ContentSize)
{
  TDialog* pDialog = Dialog();
  if (!pDialog)
  {
    return ContentSize;
  }
  // Only a request. The window's answer is read back below, and the layout follows that answer, so
  // the dialog never leaves out its own frame on the strength of the wish alone.
  const bool Wanted = TWindow::SDialogsUseSystemDecorations() &&
    !TGraphPort::SIsRunningFullscreen();
  pDialog->SetTitle(Title);
  pDialog->SetUsesSystemDecorations(Wanted);
  pDialog->SetCloseButtonEnabled(mpCaption->Buttons() & TWindowCaption::kCaptionClose);
  mUsesSystemDecorations = pDialog->UsesSystemDecorations();

  TPointT<int> Size = FrameSizeForContent(ContentSize);
  // While the depth is above zero, OnSubviewResized() ignores the size changes made here. Without
  // it, laying out the content would resize the window from inside the layout. A counter, unlike a
  // flag, also survives nested layouts.
  ++mLayoutDepth;
  if (mUsesSystemDecorations)
  {
    // Widens the dialog for a long title: a title 300 wide gives at least 380, whatever the
    // content needs.
    Size = TPointT<int>(std::max(Size.X(), gTextWidth(Title, 2) + 80), Size.Y());
    mpContentView->SetSize(Size);
  }
  else
  {
    const int Border = BorderWidth();
    if (mHasCaption)
    {
      Size = TPointT<int>(std::max(Size.X(), gTextWidth(Title, 2) + 60), Size.Y());
      mpCaption->SetPosition(Border, Border);
      mpCaption->SetSize(Size.X(), kCaptionHeight);
      mpCaption->SetVisible(true);
      AddSubview(mpCaption);
    }
    // Added even for a dialog of fixed size, but still hidden; Resized() shows it if the dialog is
    // resizable.
    mpResizeBorder->SetSize(Size);
    AddSubview(mpResizeBorder);
    mpContentView->SetPosition(Border, mHasCaption ? kCaptionHeight + Border : Border);
    mpContentView->SetSize(Size.X(), Size.Y() - (mHasCaption ? kCaptionHeight : 0));
  }
  AddSubview(mpContentView);
  --mLayoutDepth;
  // The returned size includes the frame and any widening for the title, so callers should show
  // the window with it and not with the size they passed in.
  return Size;
}

void TDialogMainFrameView::Resized()
{
  ++mLayoutDepth;
  const int W = Width();
  const int H = Height();
  // The system draws the frame, so the content fills the whole client area.
  if (mUsesSystemDecorations)
  {
    mpCaption->SetVisible(false);
    mpResizeBorder->SetVisible(false);
    mpContentView->SetPosition(0, 0);
    mpContentView->SetSize(W, H);
  }
  else
  {
    const bool Bordered = IsBordered();
    const int Border = BorderWidth();
    mpResizeBorder->SetVisible(Bordered);
    mpResizeBorder->SetPosition(0, 0);
    mpResizeBorder->SetSize(W, H);
    if (mHasCaption)
    {
      mpCaption->SetVisible(true);
      mpCaption->SetPosition(Border, Border);
      mpCaption->SetSize(W - 2 * Border, kCaptionHeight);
      // A window too low for its caption and borders hides the content instead of laying it out.
      // The content returns as soon as the height suffices.
      if (H < (Bordered ? 29 : 25))
      {
        mpContentView->SetVisible(false);
      }
      else
      {
        mpContentView->SetVisible(true);
        mpContentView->SetPosition(Border, kCaptionHeight + Border);
        mpContentView->SetSize(W - 2 * Border, H - kCaptionHeight - 2 * Border);
      }
    }
    else
    {
      mpCaption->SetVisible(false);
      // With a border of 3 the content shows from a height of 7, where it is 1 high; below that it
      // would have no height left.
      if (H < 2 * Border + 1)
      {
        mpContentView->SetVisible(false);
      }
      else
      {
        mpContentView->SetVisible(true);
        mpContentView->SetPosition(Border, Border);
        mpContentView->SetSize(W - 2 * Border, H - 2 * Border);
      }
    }
  }
  --mLayoutDepth;
}

void TDialogMainFrameView::OnSubviewResized(TView* pChild)
{
  TDialog* pDialog = Dialog();
  // Content that resizes itself takes the window along. Changes that come from this view's own
  // layout have a depth above zero and are skipped.
  if (mLayoutDepth == 0 && pDialog && pChild == mpContentView.Object())
  {
    pDialog->SetClientSize(FrameSizeForContent(mpContentView->Size()));
  }
}

void TDialogMainFrameView::Draw(TSurface* pSurface)
{
  TMainFrameView::Draw(pSurface);
  if (mUsesSystemDecorations)
  {
    return;
  }
  TSkin* pSkin = TSkin::SInstance();
  if (!pSkin)
  {
    return;
  }
  const TFraction Scale = pSurface->ScaleFactor();
  const float Factor = (float)Scale.Numerator() / (float)Scale.Denominator();
  // Scaled and rounded up so that the line never gets thinner than intended. At a scale of 5/4 the
  // thin frame is 2 wide (from 1.25) and the thick one 4 (from 3.75).
  const float LineWidth = std::ceil((IsBordered() ? 3.0f : 1.0f) * Factor);
  pSurface->StrokeRoundedRect(AbsoluteRect(), pSkin->BodyFrameColor(), 1.0f, LineWidth,
    0.0f, 0.0f, 0.0f, 0.0f);
}

bool TDialogMainFrameView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  TFocusRootView* pFocused = FocusedView();
  // The focused view goes first, so a text field can use Return or Space itself. The comparison
  // with this is needed because this view may hold the focus itself, and the call would then
  // recurse without end.
  if (pFocused && pFocused != this && pFocused->OnKey(Key, Type, IsAutoRepeat))
  {
    return true;
  }
  TDialog* pDialog = Dialog();
  if (!pDialog)
  {
    return false;
  }
  // A set handler has the final word: if it returns false, the fallback below isn't tried.
  if (pDialog->KeyHandler().IsSet())
  {
    return pDialog->KeyHandler()(Key, Type, IsAutoRepeat);
  }
  if (!gIsPress(Type, IsAutoRepeat))
  {
    return false;
  }
  // This fallback compares scan codes only, so modifiers don't matter here, unlike in HandleKey().
  if (Key.ScanCode() == TKeyboardKey::kKeyEscape)
  {
    pDialog->RunCancelAction();
    return true;
  }
  if (Key.ScanCode() == TKeyboardKey::kKeyReturn || Key.ScanCode() == TKeyboardKey::kKeySpace)
  {
    pDialog->RunDefaultAction();
    return true;
  }
  return false;
}

TFocusRootView* TDialogMainFrameView::DefaultFocusView()
{
  TDialog* pDialog = Dialog();
  return pDialog ? pDialog->DefaultFocusView() : nullptr;
}

TList<TView*> TDialogMainFrameView::EmptyListHook()
{
  TDialog* pDialog = Dialog();
  return pDialog ? pDialog->EmptyListHook() : TList<TView*>();
}

// -------------------------------------------------------------------------------------------------

TDialogBackgroundView::TDialogBackgroundView(TDialogMainFrameView* pMainFrameView)
  : TBackgroundView(kBodyPanel), mpDialogMainFrameView(pMainFrameView)
{
}

TDialogBackgroundView::~TDialogBackgroundView() = default;

// -------------------------------------------------------------------------------------------------

TString TMessageDialog::SIconFile(int MessageType, const TString& IconPath)
{
  // A given icon is used or dropped; if it doesn't exist, the dialog has no icon and the standard
  // ones aren't tried.
  if (IconPath.IsNotEmpty())
  {
    return gSkinFileExists(IconPath) ? IconPath : TString();
  }
  // Each type other than kInfo gets the alert icon.
  const TString Name = TString(MessageType == TSystem::kInfo ? "Icons/Dialog_Standard" :
    "Icons/Dialog_Alert") + ".png";
  return gSkinFileExists(Name) ? Name : TString();
}

int TMessageDialog::STextHeightLimit()
{
  const TRectT<int> Area = TGraphPort::SWorkAreaAt(TPointT<int>(0, 0));
  const TFraction Scale = TGraphPort::SUIScaleFactor();
  // Converts the work area's height to unscaled units and takes two thirds of it, in integer
  // steps. A height of 1200 at scale 3/2 gives 800, then 533.
  return (Area.Height() * Scale.Denominator() / Scale.Numerator()) * 2 / 3;
}

// Builds and measures the whole dialog but doesn't show it. The initial result "Cancel" stands if
// the window is closed without a button.
TMessageDialog::TMessageDialog(int MessageType, const TString& Text, const TString& Title,
  const TList<TString>& Buttons, const TString& IconPath)
  : TDialog(SDefaultOwnerWindow(), kModalDialog, TWindowCaption::kCaptionClose, true),
    mResult("Cancel"),
    mHasIconView(false)
{
  mIconFile = SIconFile(MessageType, IconPath);

  TPtr<TRowRack> pRow(new TRowRack(0, 0));
  pRow->SetMargins(8);
  pRow->SetSpacing(8, 0);

  mpTextView = new TMultilineTextView(TList<TString>());
  mpTextView->SetBackgroundType(TBackgroundView::kStrongBodyLabel);
  // Wrapping fixes the height, so it has to come before the comparison with the limit.
  mpTextView->SetText(Text, kMessageWrapWidth);
  const int Limit = STextHeightLimit();
  if (mpTextView->Height() > Limit)
  {
    // Room for the scroll bar.
    mpTextView->SetSize(mpTextView->Width() + 20, Limit);
  }

  // Depends on the file being found, not on its loading. The room stays reserved if the bitmap
  // turns out to be unreadable.
  const int IconWidth = mIconFile.IsNotEmpty() ? kIconColumnWidth : 0;
  const int IconGap = mIconFile.IsNotEmpty() ? kIconGap : 0;
  if (mIconFile.IsNotEmpty())
  {
    try
    {
      TPtr<TBitmap> pBitmap(new TBitmap(mIconFile));
      // The result isn't used. The call sits inside the try block so that a read error it raises
      // is caught before an icon view is added.
      pBitmap->GetSize();
      pRow->AddSubview(new TBitmapView(pBitmap));
      mHasIconView = true;
    }
    catch (const TReadableException&)
    {
      mHasIconView = false;
    }
  }
  if (mHasIconView && mpTextView->Height() < kIconColumnWidth)
  {
    // The text's middle lines up with the icon's.
    TPtr<TColumnRack> pColumn(new TColumnRack(0, 0));
    pColumn->SetMargins(0);
    pColumn->SetSpacing(0, 0);
    // A text 20 high gets a spacer of (64 - 20) / 2 = 22 above it.
    pColumn->AddSpacer(TPointT<int>(mpTextView->Width(),
      (kIconColumnWidth - mpTextView->Height()) / 2));
    pColumn->AddSubview(mpTextView);
    pRow->AddSubview(pColumn);
  }
  else
  {
    pRow->AddSubview(mpTextView);
  }
  // Text 300 wide with an icon asks for 312 + 64 + 16 = 392, and the row's own width wins if it is
  // larger. Very short texts count as 100.
  const int RowWidth = std::max(pRow->Width(),
    std::max(mpTextView->Width() + 12, 100) + IconWidth + 2 * IconGap);

  // The buttons must exist before their widths can be added up and the dialog's width chosen.
  BuildButtons(Buttons);
  int ButtonsWidth = 16;
  for (const TPtr<TView>& pButton : mButtonViews)
  {
    ButtonsWidth += pButton->Width();
  }

  // The wider of button row and text row decides. Two buttons of 80 make 16 + 160 = 176, or 248
  // with the icon column and its gap.
  const TPointT<int> ContentSize(std::max(ButtonsWidth + IconWidth + IconGap, RowWidth),
    pRow->Height() + 30);
  const TPointT<int> FrameSize = SetTitleAndContentSize(Title, ContentSize);

  THorizontalAligner* pAligner = NewButtonAligner(8);
  // Holds the aligner while it is filled, until the content view has it as a subview.
  const TPtr<TView> pHoldAligner(pAligner);
  for (const TPtr<TView>& pButton : mButtonViews)
  {
    pAligner->AddSubview(pButton);
  }
  // Spread buttons use the full width, while packed ones start to the right of the icon, at 64 + 8
  // = 72.
  const int AlignerX = pAligner->Alignment() == TAlignerRack::kAlignSpread ? 0 :
    IconWidth + IconGap;
  // The content is the row's height plus 30 and the button row is 38 high, so the buttons begin 8
  // above the row's lower edge, inside its margin of 8.
  pAligner->SetPosition(AlignerX, ContentSize.Y() - kButtonRowHeight);
  pAligner->SetSize(ContentSize.X() - AlignerX, kButtonRowHeight);
  ContentView()->AddSubview(pRow);
  ContentView()->AddSubview(pAligner);
  // Kept for Open(), which centres the window with the full frame size.
  mFrameSize = FrameSize;
}

void TMessageDialog::Open()
{
  // Showing waits for the server and dispatches its events, which take and
  // drop references: the dialog must already be held by its caller.
  ShowCentered(mFrameSize, false, true);
}

TMessageDialog::~TMessageDialog() = default;

void TMessageDialog::BuildButtons(const TList<TString>& Buttons)
{
  mButtons = Buttons;
  mResult = "Cancel";
  // Takes the place of HandleKey() as the dialog's handler; HandleMessageKey() passes on to it
  // whatever it doesn't use.
  SetKeyHandler(TKeyHandler(this, &TMessageDialog::HandleMessageKey));
  for (int i = 0; i < Buttons.Size(); ++i)
  {
    TMessageButtonAction* pAction = new TMessageButtonAction(this, Buttons[i]);
    TPtr<TButton> pButton(new TButton());
    // Text 100 wide gives a button of 120; anything up to 60 gives the minimum of 80.
    pButton->SetSize(std::max(gTextWidth(Buttons[i], 0) + 20, 80), 22);
    pButton->SetText(Buttons[i]);
    pButton->SetClickedFunction(TFunctionPtr<void>(pAction, &TMessageButtonAction::Run));
    // The action lives as long as its button.
    pButton->AddSubview(pAction);
    mButtonViews.Append(pButton);
  }
}

void TMessageDialog::SetResultAndClose(const TString& Text)
{
  // Set before the close is requested, so that whoever reacts to the closing already reads the
  // right result.
  mResult = Text;
  RequestClose();
}

bool TMessageDialog::HandleMessageKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  const bool Press = gIsPress(Type, IsAutoRepeat);
  // Comes before the mnemonics, so that Control+C copies the message even if a button starts with
  // C.
  if (mpTextView && Key.Modifiers() == TKeyboardKey::kControl)
  {
    if (Key.ScanCode() == TKeyboardKey::kKeyC)
    {
      if (Press)
      {
        mpTextView->CopySelection();
        mpTextView->ClearSelection();
      }
      return true;
    }
    if (Key.ScanCode() == TKeyboardKey::kKeyA)
    {
      if (Press)
      {
        mpTextView->SelectAll();
      }
      return true;
    }
  }
  // The first letter of each button is its mnemonic. If two buttons share a letter, the earlier
  // one is pressed: "S" picks "Save" from "Save" and "Skip".
  for (const TString& Button : mButtons)
  {
    if (Button.IsNotEmpty() && gMatchesMnemonic(Key, Button[0]))
    {
      if (Press)
      {
        SetResultAndClose(Button);
      }
      return true;
    }
  }
  // A single button answers to both the cancel and the default keys, as there is nothing to
  // choose.
  if (mButtons.Size() == 1 && (gIsCancelKey(Key) || gIsDefaultKey(Key)))
  {
    if (Press)
    {
      SetResultAndClose(mButtons[0]);
    }
    return true;
  }
  // Of two buttons, the first is the default and the second cancels, so callers must pass them in
  // that order. With "Yes" and "No", Return gives "Yes" and Escape gives "No".
  if (mButtons.Size() == 2 && (gIsCancelKey(Key) || gIsDefaultKey(Key)))
  {
    if (Press)
    {
      SetResultAndClose(gIsCancelKey(Key) ? mButtons[1] : mButtons[0]);
    }
    return true;
  }
  // With three or more buttons Escape reaches the cancel action, by default a close that leaves
  // the result at "Cancel". Return is swallowed unless a default action was set.
  return HandleKey(Key, Type, IsAutoRepeat);
}

// -------------------------------------------------------------------------------------------------

TString gRunMessageDialog(TString& PressedButton, int MessageType, const TString& Text,
  const TString& Title, const TList<TString>& Buttons, const TString& IconPath)
{
  // Set before anything can throw, so a dialog that fails to open reads as cancelled to the
  // caller.
  PressedButton = "Cancel";
  try
  {
    TPtr<TMessageDialog> pDialog(new TMessageDialog(MessageType, Text, Title, Buttons,
      IconPath));
    pDialog->Open();
    pDialog->RunModal();
    // Read while pDialog still holds the dialog, after the modal loop has ended and the result is
    // final.
    PressedButton = pDialog->Result();
  }
  catch (const std::exception& Exception)
  {
    // A message box that cannot open (no display) must not end the caller.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Exception", "Showing a message box failed: %s", Exception.what());
    }
  }
  catch (...)
  {
    // Also catches what doesn't derive from std::exception, so that nothing thrown here leaves the
    // function.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Exception", "Showing a message box failed");
    }
  }
  return PressedButton;
}
