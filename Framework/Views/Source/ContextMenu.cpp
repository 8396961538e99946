/*
 * Shows popup menus built from lists of entries, with one window for each open level. TContextMenu
 * is the top window; it places itself inside the work area and stays alive until it closes. Each
 * level pairs a frame view, which sizes the level and opens or closes the submenu beside it, with
 * a scrollable list that lays out, draws and picks the entries. Mouse moves select an entry and
 * start a hover clock that the timer reads, while clicks and keys act at once. Running an entry
 * closes the whole chain first, so the code holds references to objects it is still running in.
 */
#include "Framework/Views/Source/ContextMenu.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Dialog.h"
#include "Framework/Views/Source/FocusRootView.h"

#include <algorithm>

namespace
{
  const int kRowHeight = 18;

  // What gives the keyboard focus to the view under the pointer; a plain
  // click on Windows.
#if defined(_WIN32)
  constexpr const char16_t* kFocusShortcutText = u"Click";
#else
  constexpr const char16_t* kFocusShortcutText = u"Middle-Click";
#endif

  int STextWidth(const TString& Text, int FontIndex)
  {
    TFontEngine* pEngine = TFontEngine::SInstance();
    // Without a font engine or font the width is 0, and the layout falls back on its minimum text
    // width.
    TFont* pFont = pEngine ? pEngine->Font(FontIndex) : nullptr;
    return pFont ? pFont->TextWidth(Text) : 0;
  }

  TString SLabel(const TMenuEntry* pEntry)
  {
    const TString Suffix = pEntry->NameSuffix();
    return Suffix.IsEmpty() ? pEntry->Name() : pEntry->Name() + TString(u" ") + Suffix;
  }

  int SLabelFont(const TMenuEntry* pEntry)
  {
    // A checked entry with a submenu shows its state through the font, as Draw gives the check
    // mark only to entries without one. Measuring and drawing both ask here, so the width matches
    // the text.
    return pEntry->IsChecked() && pEntry->HasSubEntries() ? 2 : 0;
  }

  int SSeparatorBand(const TMenuEntry* pEntry)
  {
    if (!pEntry->HasSeparator())
    {
      return 0;
    }
    // The band lies above the entry's own row: 8 high for a bare line, 19 when a caption has to
    // fit over it.
    return pEntry->SeparatorCaption().IsEmpty() ? 8 : 19;
  }

  int SScaled(int Value, const TFraction& Scale)
  {
    // Multiplying before dividing keeps the fraction: 18 at 3/2 gives 27. The result is truncated.
    return Value * Scale.Numerator() / Scale.Denominator();
  }
}

// --- TMenuEntryView

TMenuEntryView::TMenuEntryView(TMenuEntry* pEntry)
  : mpEntry(pEntry)
{
  // A binding function takes precedence over the fixed key; the entry's own shortcut key is used
  // only when none is set.
  if (pEntry->KeyBindingFunction().IsSet())
  {
    SetShortcutCommand(pEntry->KeyBindingFunction());
  }
  else
  {
    SetShortcutKey(pEntry->ShortcutKey());
  }
}

TMenuEntryView::~TMenuEntryView() = default;

// --- TContextMenuScrollableContentView

TString TContextMenuScrollableContentView::SFocusEntryName()
{
  return TStringTranslation::Translate(TString(u"(Set Keyboard Focus Here)"));
}

TContextMenuScrollableContentView::TContextMenuScrollableContentView(
  const TList<TPtr<TMenuEntry> >& Entries, bool ShowIconColumn)
  : mEntries(Entries), mSelectedEntry(-1), mHoverEntry(-1), mShortcutColumnX(0),
    mShowsScrollBar(false), mShowIconColumn(ShowIconColumn)
{
  for (int i = 0; i < mEntries.Size(); ++i)
  {
    // One view per entry in the same order, so an index is valid for both lists.
    mEntryViews.Append(TPtr<TMenuEntryView>(new TMenuEntryView(mEntries[i].Object())));
  }
  mHoverTime.Start();
  // A missing icon leaves its place empty.
  mpSubMenuArrow = gLoadOptionalBitmap<TRecolorableBitmap>(u"Icons/ArrowRight.bmp", true);
  mpCheckMark = gLoadOptionalBitmap<TRecolorableBitmap>(u"Icons/SwitchOn.bmp", true);
  // The layout needs the entry views for the shortcut widths, so it runs after they are filled.
  UpdateLayout();
  StartTimer(100);
}

TContextMenuScrollableContentView::~TContextMenuScrollableContentView()
{
  StopTimer();
}

int TContextMenuScrollableContentView::EntryTop(int Index) const
{
  int Top = kRowHeight * Index;
  // The loop includes the entry itself because its separator band sits above its row. If entry 1
  // has a bare separator and entry 0 has none, entry 1 starts at 18 + 8 = 26.
  for (int i = 0; i <= Index && i < mEntries.Size(); ++i)
  {
    Top += SSeparatorBand(mEntries[i].Object());
  }
  return Top;
}

TRectT<int> TContextMenuScrollableContentView::EntryRect(int Index) const
{
  return TRectT<int>(0, EntryTop(Index), ContentWidth(), kRowHeight);
}

int TContextMenuScrollableContentView::EntryAt(const TPointT<int>& Point) const
{
  // Tops include the separator bands, so a point within a band belongs to no row. With rows
  // starting at 0 and 26, y = 22 gives -1, and so does a point below the last row. Where two rows
  // touch, the first match wins.
  for (int i = 0; i < mEntries.Size(); ++i)
  {
    const int Top = EntryTop(i);
    if (Top <= Point.Y() && Point.Y() <= Top + kRowHeight)
    {
      return i;
    }
  }
  return -1;
}

int TContextMenuScrollableContentView::ContentWidth() const
{
  // Rows stop short of the scroll bar, so selection, separators and submenu arrows stay clear of
  // it.
  return Width() - (mShowsScrollBar ? 18 : 0);
}

void TContextMenuScrollableContentView::UpdateLayout()
{
  const int IconColumn = mShowIconColumn ? 22 : 0;
  int MaxText = 20;
  int MaxModifiers = 0;
  int MaxKey = 0;
  const TString FocusName = SFocusEntryName();
  for (int i = 0; i < mEntries.Size(); ++i)
  {
    const TMenuEntry* pEntry = mEntries[i].Object();
    // The label is measured with its suffix and in the font Draw uses; any difference would let
    // long labels run into the shortcut column.
    MaxText = std::max(MaxText, STextWidth(SLabel(pEntry), SLabelFont(pEntry)));
    if (pEntry->HasSeparator() && !pEntry->SeparatorCaption().IsEmpty())
    {
      MaxText = std::max(MaxText, STextWidth(pEntry->SeparatorCaption(), 3));
    }
    const TMenuEntryView* pView = mEntryViews[i].Object();
    if (pEntry->HasShortcutKey() && pView->ShortcutKey().ScanCode() != TKeyboardKey::kNoKey)
    {
      MaxModifiers = std::max(MaxModifiers, pView->ShortcutIconsWidth());
      MaxKey = std::max(MaxKey, pView->ShortcutKeyNameWidth());
      // A real shortcut key wins over the focus entry's click text, in the same order as in Draw.
      continue;
    }
    if (pEntry->Name() == FocusName)
    {
      MaxKey = std::max(MaxKey, TControl::SLabelWidth(TString(kFocusShortcutText)));
    }
  }
  // This is the x where key names begin; modifier icons end there. With text 80, icon column 22,
  // modifiers 30 and key 25, the column is at 80 + 22 + 14 + 30 = 146 and the view is 80 + 22 + 30
  // + 25 + 22 = 179 wide, or 199 with a scroll bar.
  mShortcutColumnX = MaxText + IconColumn + 14 + MaxModifiers;
  const int ViewWidth = MaxText + IconColumn + MaxModifiers + MaxKey + 22 +
    (mShowsScrollBar ? 20 : 0);
  // The last entry's top already contains all separator bands, so one more row gives the full
  // height. An empty list has height 0.
  const int ViewHeight = mEntries.IsEmpty() ? 0 : EntryTop(mEntries.Size() - 1) + kRowHeight;
  SetSize(ViewWidth, ViewHeight);
}

void TContextMenuScrollableContentView::SetShowsScrollBar(bool Shows)
{
  if (Shows != mShowsScrollBar)
  {
    mShowsScrollBar = Shows;
    // The bar widens the view by 20, so a caller that copies the list's width must do so after
    // this call.
    UpdateLayout();
  }
}

TContextMenuMainFrameView* TContextMenuScrollableContentView::Level() const
{
  return mpLevel.Object();
}

bool TContextMenuScrollableContentView::ScrollBy(int Delta)
{
  // False tells the caller that the list is already at its end in that direction and did not move.
  if (!CanScrollVertically(Delta))
  {
    return false;
  }
  ScrollVerticallyBy(Delta);
  return true;
}

void TContextMenuScrollableContentView::SelectEntry(int Index, bool ByMouse)
{
  // The rectangle is one pixel larger on each side than the row. Indexes outside the list are
  // ignored, so the -1 of an empty selection can be passed in.
  auto InvalidateEntry = [this](int Entry) {
    if (Entry >= 0 && Entry < mEntries.Size())
    {
      const TRectT<int> Rect = EntryRect(Entry);
      InvalidateRect(TRectT<int>(Rect.Left() - 1, Rect.Top() - 1, Rect.Width() + 2,
        Rect.Height() + 2));
    }
  };
  // An index outside the list clears the selection and also the pending hover, so the timer will
  // not act on an entry the pointer has left.
  if (Index < 0 || Index >= mEntries.Size())
  {
    InvalidateEntry(mSelectedEntry);
    mHoverEntry = -1;
    mSelectedEntry = -1;
    return;
  }
  // Moves within the same row end here and leave the hover clock running; restarting it on each
  // move would keep a submenu from opening until the pointer rested.
  if (Index == mSelectedEntry)
  {
    return;
  }
  InvalidateEntry(mSelectedEntry);
  mSelectedEntry = Index;
  InvalidateEntry(Index);
  // Mouse selection arms the hover clock and never scrolls, since the row is already under the
  // pointer. Only selection by other means goes on to bring the row into view.
  if (ByMouse)
  {
    mHoverEntry = Index;
    mHoverTime.Start();
    return;
  }
  const TRectT<int> Visible = ScrollerVisibleRect();
  if (Scroller() && !Visible.IsEmpty())
  {
    const int Top = AbsolutePosition().Y() + EntryTop(Index);
    // A row that is even partly outside the visible area is scrolled to the top of the list; a
    // fully visible one leaves the scroll position alone.
    if (Top < Visible.Top() || Top + kRowHeight > Visible.Bottom())
    {
      ScrollTo(TPointT<int>(ScrollPosition().X(), EntryTop(Index)));
    }
  }
}

bool TContextMenuScrollableContentView::OnMouseMove(int X, int Y, int Flags)
{
  const int LocalX = X - AbsolutePosition().X();
  const int LocalY = Y - AbsolutePosition().Y();
  // While a view holds the mouse capture, the move counts as outside and clears the selection.
  if (LocalX >= 0 && LocalX < Width() && LocalY >= 0 && LocalY < Height() &&
    !SHasMouseCapture())
  {
    TContextMenuMainFrameView* pLevel = Level();
    TContextMenuMainFrameView* pParent = pLevel ? pLevel->ParentMenu() : nullptr;
    if (pParent && pParent->MenuWindow() && pParent->MenuWindow()->IsOpen())
    {
      // The pointer may have crossed other entries of the parent on its way here. Clearing the
      // parent's hover keeps its timer from closing this submenu, and the entry that owns this
      // level is highlighted again.
      pParent->ContentView()->ClearHoverEntry();
      pParent->ContentView()->SelectEntry(pLevel->ParentEntryIndex(), false);
    }
    SelectEntry(EntryAt(TPointT<int>(LocalX, LocalY)), true);
  }
  else
  {
    SelectEntry(-1, true);
  }
  return true;
}

void TContextMenuScrollableContentView::OnTimer()
{
  TContextMenuMainFrameView* pLevel = Level();
  // Nothing happens until the pointer has stayed on one entry for more than 200 ms, and only while
  // this level's window is open.
  if (!IsVisibleInTree() || !pLevel || !pLevel->MenuWindow() ||
    !pLevel->MenuWindow()->IsOpen() || mHoverEntry == -1 || mHoverTime.DiffInMs() <= 200.0f)
  {
    return;
  }
  // Opening or closing a submenu runs window code that may release this list or its level; both
  // must last until the hover entry is reset below.
  const TPtr<TContextMenuScrollableContentView> pHold(this);
  const TPtr<TContextMenuMainFrameView> pHoldLevel(pLevel);
  const TMenuEntry* pEntry = mEntries[mHoverEntry].Object();
  if (pEntry->HasSubEntries() && pEntry->IsEnabled())
  {
    pLevel->OpenSubMenu(mHoverEntry);
  }
  else
  {
    // Resting on a plain or disabled entry closes the submenu that another entry had opened.
    pLevel->CloseSubMenu();
  }
  // Resetting the hover makes the action happen once per selection instead of at every later tick.
  mHoverEntry = -1;
}

bool TContextMenuScrollableContentView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  const int LocalX = X - AbsolutePosition().X();
  const int LocalY = Y - AbsolutePosition().Y();
  // A release outside the list, or during a mouse capture, is consumed without running anything.
  if (LocalX < 0 || LocalX >= Width() || LocalY < 0 || LocalY >= Height() ||
    SHasMouseCapture())
  {
    return true;
  }
  const int Index = EntryAt(TPointT<int>(LocalX, LocalY));
  if (Index < 0)
  {
    return true;
  }
  const TMenuEntry* pEntry = mEntries[Index].Object();
  // An entry with a submenu opens it at once instead of waiting for the hover delay; its own
  // handler is not run by a click. A disabled one consumes the click and does nothing.
  if (pEntry->HasSubEntries())
  {
    if (pEntry->IsEnabled() && Level())
    {
      const TPtr<TContextMenuScrollableContentView> pHold(this);
      Level()->OpenSubMenu(Index);
      // The pending hover is dropped because the click has already done its work.
      mHoverEntry = -1;
    }
    return true;
  }
  if (pEntry->IsEnabled())
  {
    Execute(Index);
  }
  return true;
}

bool TContextMenuScrollableContentView::OnMouseWheelUp(int X, int Y, int Flags)
{
  return ScrollBy(-kRowHeight);
}

bool TContextMenuScrollableContentView::OnMouseWheelDown(int X, int Y, int Flags)
{
  return ScrollBy(kRowHeight);
}

void TContextMenuScrollableContentView::Execute(int Index)
{
  // Closing the chain releases this list, its level and their windows:
  // hold them until the handler returns.
  const TPtr<TContextMenuScrollableContentView> pHold(this);
  TContextMenuMainFrameView* pLevel = Level();
  const TPtr<TContextMenuMainFrameView> pHoldLevel(pLevel);
  // The window must outlive the handler as well: the focus entry's function is a method of the
  // TContextMenu, which is this very window when the top level runs it.
  const TPtr<TViewWindow> pHoldWindow(pLevel ? pLevel->MenuWindow() : nullptr);
  const TPtr<TMenuEntry> pEntry = mEntries[Index];
  // The document has to be read from the window before the chain closes. It is held weakly, so
  // this call does not keep it alive.
  const TWeakPtr<TDocumentRoot> pDocument(pHoldWindow ? pHoldWindow->Document() : nullptr);
  // The menus are closed before the entry runs, so a handler that opens a dialog or another menu
  // does not find this chain still open.
  CloseMenuChain(pLevel);
  const TDocumentRoot::TManeuverScope Scope(pDocument.Object(), true);
  pEntry->Execute();
}

void TContextMenuScrollableContentView::CloseLevel()
{
  if (!Level())
  {
    return;
  }
  // Closing releases this list and its level: hold them until it returns.
  const TPtr<TContextMenuScrollableContentView> pHold(this);
  const TPtr<TContextMenuMainFrameView> pHoldLevel(Level());
  const TPtr<TViewWindow> pHoldWindow(pHoldLevel->MenuWindow());
  // Only this level closes, and a parent menu stays open for further keys.
  pHoldLevel->Close();
}

bool TContextMenuScrollableContentView::HandleKey(const TKeyboardKey& Key, int KeyEventType,
  bool IsAutoRepeat)
{
  if (KeyEventType != 0)
  {
    return false;
  }
  const int Count = mEntries.Size();
  // The selection may be -1, so the key branches test it before using it as an index.
  auto Valid = [this, Count](int Index) { return Index >= 0 && Index < Count; };
  switch (Key.ScanCode())
  {
  case TKeyboardKey::kKeyReturn:
  case TKeyboardKey::kKeyNumpadEnter:
    // An auto-repeated Return does not run an entry, so holding the key down cannot trigger one.
    // The key is still consumed, as it is when nothing is selected or the entry is disabled.
    if (!IsAutoRepeat && Valid(mSelectedEntry) && mEntries[mSelectedEntry]->IsEnabled())
    {
      Execute(mSelectedEntry);
    }
    return true;
  case TKeyboardKey::kKeyEscape:
    if (!IsAutoRepeat)
    {
      CloseLevel();
    }
    return true;
  case TKeyboardKey::kKeyUp:
  case TKeyboardKey::kKeyDown:
    if (Count > 0)
    {
      const bool Up = Key.ScanCode() == TKeyboardKey::kKeyUp;
      int Index = mSelectedEntry;
      // The walk wraps around and passes over disabled entries, with at most one full round so
      // that a list of disabled entries still ends the loop. With entry 1 of 3 disabled, Down from
      // 0 goes through 1 and stops at 2. Without a selection, Down starts at the first entry and
      // Up at the last.
      for (int Step = 0; Step < Count; ++Step)
      {
        if (Up)
        {
          Index = Valid(Index) && Index > 0 ? Index - 1 : Count - 1;
        }
        else
        {
          Index = Valid(Index) && Index < Count - 1 ? Index + 1 : 0;
        }
        SelectEntry(Index, false);
        if (mEntries[Index]->IsEnabled())
        {
          break;
        }
      }
    }
    return true;
  case TKeyboardKey::kKeyLeft:
    // Left steps back to the parent menu; at the top level the key is consumed but the menu stays
    // open.
    if (Level() && Level()->ParentMenu())
    {
      CloseLevel();
    }
    return true;
  case TKeyboardKey::kKeyRight:
    if (Valid(mSelectedEntry) && mEntries[mSelectedEntry]->HasSubEntries() &&
      mEntries[mSelectedEntry]->IsEnabled() && Level())
    {
      Level()->OpenSubMenu(mSelectedEntry);
      // Dropping the hover keeps the timer from acting on an entry the mouse had selected before
      // the key was pressed.
      mHoverEntry = -1;
    }
    return true;
  default:
    return false;
  }
}

void TContextMenuScrollableContentView::Draw(TSurface* pSurface)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  if (!pSkin)
  {
    return;
  }
  const int Left = AbsolutePosition().X();
  const int Top = AbsolutePosition().Y();
  const int IconColumn = mShowIconColumn ? 22 : 0;
  const TString FocusName = SFocusEntryName();
  for (int i = 0; i < mEntries.Size(); ++i)
  {
    TMenuEntry* pEntry = mEntries[i].Object();
    const TMenuEntryView* pView = mEntryViews[i].Object();
    const int EntryY = Top + EntryTop(i);
    const TRectT<int> Rect(Left, EntryY, ContentWidth(), kRowHeight);
    TColor TextColor = gSkinColor(kStrongBodyFontColor);
    TColor BackColor = gSkinColor(kBodyBackColor);
    if (!pEntry->IsEnabled())
    {
      // The weights add up to 256, so the text keeps about 40 percent of its own colour and takes
      // the rest from the background. Text 255 on background 0 gives 26010 >> 8 = 101.
      auto Dim = [](int Text, int Back) { return std::clamp((Text * 102 + Back * 154) >> 8, 0, 255); };
      TextColor = TColor(Dim(TextColor.Red(), BackColor.Red()),
        Dim(TextColor.Green(), BackColor.Green()), Dim(TextColor.Blue(), BackColor.Blue()));
    }
    // A disabled entry can be selected while the keys pass over it, but it is not highlighted.
    if (i == mSelectedEntry && pEntry->IsEnabled())
    {
      pSkin->DrawSelection(pSurface, TRectT<int>(Rect.Left() + 4, Rect.Top(),
        Rect.Width() - 8, Rect.Height()), TString(), 2, 1.0f);
      // The label, icon, shortcut and arrow below use these two colours, so the whole row follows
      // the highlight.
      TextColor = gSkinColor(kSelectionFontColor);
      BackColor = gSkinColor(kSelectionBackColor);
    }
    if (pEntry->HasSeparator())
    {
      // The line starts 4 past the icon column and ends 4 before the content's right edge.
      const int Length = ContentWidth() - (IconColumn + 8);
      if (!pEntry->SeparatorCaption().IsEmpty())
      {
        const TColor Body = gSkinColor(kBodyFontColor);
        const TColor Back = gSkinColor(kBodyBackColor);
        // Three parts body colour to one part background soften the caption: 200 over 40 gives
        // (600 + 40) / 4 = 160. Its colour does not depend on whether the row is selected or
        // disabled.
        const TColor CaptionColor((3 * Body.Red() + Back.Red()) / 4,
          (3 * Body.Green() + Back.Green()) / 4, (3 * Body.Blue() + Back.Blue()) / 4);
        pSkin->DrawText(pSurface, TRectT<int>(Left + IconColumn + 2, EntryY - 16, Length, 11),
          pEntry->SeparatorCaption(), 0, CaptionColor, 3);
      }
      pSkin->DrawHorizontalSeparator(pSurface, TPointT<int>(Left + IconColumn + 4, EntryY - 4),
        Length);
    }
    if (mShowIconColumn)
    {
      TRecolorableBitmap* pIcon = nullptr;
      // The check mark takes the place of the entry's own icon; a checked entry with a submenu
      // keeps its icon.
      if (pEntry->IsChecked() && !pEntry->HasSubEntries())
      {
        pIcon = mpCheckMark.Object();
      }
      else if (pEntry->Icon())
      {
        pIcon = pEntry->Icon().Object();
      }
      if (pIcon)
      {
        // One check mark bitmap serves all rows, so the colours are set anew before each drawing.
        pIcon->SetColors(TextColor, BackColor);
        pIcon->Draw(pSurface, TPointT<int>(Left + 4,
          EntryY + (kRowHeight - pIcon->Size().Y()) / 2), 1.0f);
      }
    }
    const int Font = SLabelFont(pEntry);
    pSkin->DrawText(pSurface, TRectT<int>(Left + IconColumn + 4, EntryY, ContentWidth() - 8,
      kRowHeight), SLabel(pEntry), 0, TextColor, Font);
    const int FontHeight = pSurface->LineHeight(Font);
    // Centres the shortcut text in the row: a line height of 12 leaves 3 above it.
    const int U = (kRowHeight - FontHeight) / 2;
    if (pView->HasShortcut() && pView->ShortcutKey().ScanCode() != TKeyboardKey::kNoKey)
    {
      const int KeyX = Left + mShortcutColumnX;
      // Modifier icons end at the shared column and key names start there, so shortcuts line up
      // across rows whatever their modifiers.
      pView->DrawShortcut(pSurface, TPointT<int>(KeyX - pView->ShortcutIconsWidth(), EntryY + U),
        TPointT<int>(KeyX, EntryY + U), FontHeight, TextColor, BackColor);
    }
    else if (pEntry->Name() == FocusName)
    {
      TControl::SDrawModifierIconsAndText(pSurface, TPointT<int>(Left + mShortcutColumnX,
        EntryY + U), TPointT<int>(Left + mShortcutColumnX, EntryY + U), FontHeight, TextColor,
        BackColor, 0, TString(kFocusShortcutText));
    }
    if (pEntry->HasSubEntries() && mpSubMenuArrow)
    {
      mpSubMenuArrow->SetColors(TextColor, BackColor);
      const TPointT<int> ArrowSize = mpSubMenuArrow->Size();
      mpSubMenuArrow->Draw(pSurface, TPointT<int>(ContentWidth() + Left - ArrowSize.X() - 6,
        EntryY + (kRowHeight - ArrowSize.Y()) / 2), 1.0f);
    }
  }
}

// --- TContextMenuMainFrameView

TContextMenuMainFrameView::TContextMenuMainFrameView(const TList<TPtr<TMenuEntry> >& Entries,
  TContextMenuMainFrameView* pParentMenu, int ParentEntryIndex, const TPointT<int>& ScreenPoint,
  bool ShowIconColumn)
  : mEntries(Entries), mpParentMenu(pParentMenu), mParentEntryIndex(ParentEntryIndex),
    mSubMenuEntryIndex(-1), mShowIconColumn(ShowIconColumn)
{
  mpContentView = TPtr<TContextMenuScrollableContentView>(
    new TContextMenuScrollableContentView(mEntries, ShowIconColumn));
  // The list reaches its level through this link; without it, hovering and clicking could not open
  // submenus.
  mpContentView->SetMenuLevel(this);
  // No horizontal bar, a vertical one that hides while the list fits.
  mpScrollerView = TPtr<TScrollerView>(new TScrollerView(0, 2, 0, 0));
  mpScrollerView->SetBackgroundType(TBackgroundView::kNoBackground);
  // The list before the scroller, so that the wheel moves it by whole rows.
  mpScrollerView->SetEventOrder(0);
  AddSubview(mpScrollerView.Object());

  // The work area is looked up slightly inside the menu's corner, so a point right on a screen
  // edge still finds the screen the menu will cover.
  const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(
    TPointT<int>(ScreenPoint.X() + 8, ScreenPoint.Y() + 8));
  const TFraction Scale = TGraphPort::SUIScaleFactor();
  // The work area is in screen pixels and the list in unscaled units, so the list's height is
  // scaled before the comparison.
  if (WorkArea.Height() - 4 < SScaled(mpContentView->Height(), Scale))
  {
    // This comes before the sizes below because it widens the list to make room for the bar.
    mpContentView->SetShowsScrollBar(true);
    // Converts the work area back into view units: 1050 pixels at 3/2 give 700. The scroller is
    // then 688 high and the level 696, or 1044 pixels on screen.
    const int H = WorkArea.Height() * Scale.Denominator() / Scale.Numerator();
    mpScrollerView->SetPosition(0, 4);
    mpScrollerView->SetSize(mpContentView->Width(), H - 12);
    SetSize(mpScrollerView->Width() + 2, H - 4);
  }
  else
  {
    mpScrollerView->SetPosition(0, 4);
    mpScrollerView->SetSize(mpContentView->Size());
    // The extra 8 leaves a margin of 4 above and below the list.
    SetSize(mpScrollerView->Width(), mpScrollerView->Height() + 8);
  }
  // Given once the scroller has its size: a resize would hand a list without
  // entries (no height) the clipper's empty size.
  mpScrollerView->SetContentView(mpContentView.Object());
}

TContextMenuMainFrameView::~TContextMenuMainFrameView()
{
  // A submenu must not outlast the level that opened it. As this runs for each level, closing one
  // also takes down those opened from it.
  if (mpSubMenuWindow && mpSubMenuWindow->IsOpen())
  {
    mpSubMenuWindow->Close();
  }
}

TViewWindow* TContextMenuMainFrameView::MenuWindow() const
{
  TMainFrameWindowLink* pLink = Window();
  // The result is null as long as the level is not attached to a window, and also when that window
  // is not a TViewWindow; callers have to check.
  return pLink ? dynamic_cast<TViewWindow*>(pLink->LinkedWindow()) : nullptr;
}

void TContextMenuMainFrameView::OpenSubMenu(int EntryIndex)
{
  if (mpSubMenuWindow)
  {
    // Repeated requests for the entry whose submenu is already open, such as a click after the
    // hover opened it, leave that submenu as it is.
    if (mSubMenuEntryIndex == EntryIndex && mpSubMenuWindow->IsOpen())
    {
      return;
    }
    CloseSubMenu();
  }
  TViewWindow* pWindow = MenuWindow();
  if (!pWindow || EntryIndex < 0 || EntryIndex >= mEntries.Size())
  {
    return;
  }
  try
  {
    const TPointT<int> Client = pWindow->ClientPosition();
    TPtr<TContextMenuMainFrameView> pLevel(new TContextMenuMainFrameView(
      mEntries[EntryIndex]->SubEntries(), this, EntryIndex, Client, mShowIconColumn));
    const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(
      TPointT<int>(Client.X() + 8, Client.Y() + 8));
    TPtr<TViewWindow> pSubWindow(new TViewWindow(pWindow, TWindow::kPopup));
    // The button release that follows the opening click must not close the popup again.
    pSubWindow->SetClosesPopupsOnButtonRelease(false);
    // The window and its entry index are stored before the window is filled and shown, so the
    // level already knows its submenu during those calls. The catch block undoes both if one of
    // them throws.
    mpSubMenuWindow = pSubWindow;
    mSubMenuEntryIndex = EntryIndex;
    pSubWindow->SetMainFrameView(pLevel.Object());

    const TFraction Scale = pWindow->ScaleFactor();
    // The submenu starts one pixel inside this level's right edge, so the two frames overlap.
    int XOffset = SScaled(Position().X() + Width() - 1, Scale);
    // The scroll offset turns the entry's place in the list into its place on screen. The two 4s
    // are this level's top margin and the submenu's own, which cancel out, so the submenu's first
    // row lines up with its parent entry.
    int YOffset = SScaled(mpContentView->EntryTop(EntryIndex) - mpContentView->ScrollOffset() +
      Position().Y() + 4 - 4, Scale);
    const int PixelWidth = SScaled(pLevel->Width(), Scale);
    const int PixelHeight = SScaled(pLevel->Height(), Scale);
    const TPointT<int> P = pWindow->Position();
    // When there is no room on the right, the submenu flips to the left with the same one-pixel
    // overlap. For a menu at x 1700, 200 wide, and a submenu of 150 at scale 1, 1700 + 199 + 150
    // passes a right edge of 1920, so the offset becomes -149.
    if (P.X() + XOffset + PixelWidth >= WorkArea.Right() - 2)
    {
      XOffset = Position().X() - PixelWidth + 1;
    }
    // Near the bottom the submenu is moved up until it ends 2 pixels above the work area's edge.
    if (P.Y() + YOffset + PixelHeight >= WorkArea.Bottom() - 2)
    {
      YOffset = WorkArea.Bottom() - PixelHeight - P.Y() - 2;
    }
    pSubWindow->SetClientPositionAndSize(TPointT<int>(P.X() + XOffset, P.Y() + YOffset),
      pLevel->Size());
    pSubWindow->Show(false, true);
  }
  catch (const TReadableException& Exception)
  {
    // Dropping the half-built window lets a later attempt start fresh, and the parent menu stays
    // usable after the message.
    mpSubMenuWindow = TPtr<TViewWindow>();
    mSubMenuEntryIndex = -1;
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString(u"Failed to create a context menu window: '%s'."), Exception.Message()),
      TSystem::kError);
  }
}

void TContextMenuMainFrameView::CloseSubMenu()
{
  if (!mpSubMenuWindow)
  {
    return;
  }
  // The members are cleared before the window closes, so a call that comes back in during the
  // close finds no submenu. The local reference keeps the window alive until Close returns.
  const TPtr<TViewWindow> pWindow = mpSubMenuWindow;
  mpSubMenuWindow = TPtr<TViewWindow>();
  mSubMenuEntryIndex = -1;
  if (pWindow->IsOpen())
  {
    pWindow->Close();
  }
}

void TContextMenuMainFrameView::Close()
{
  const TPtr<TContextMenuMainFrameView> pHold(this);
  const TPtr<TViewWindow> pWindow(MenuWindow());
  if (TContextMenuMainFrameView* pParent = mpParentMenu.Object())
  {
    // The parent forgets this submenu first, so it can open another one and takes keys again. This
    // may release the last outside reference to the window, hence the local ones above.
    pParent->mpSubMenuWindow = TPtr<TViewWindow>();
    pParent->mSubMenuEntryIndex = -1;
  }
  if (pWindow && pWindow->IsOpen())
  {
    pWindow->Close();
  }
}

bool TContextMenuMainFrameView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // While a submenu is open, this level declines keys and leaves them to the deeper one.
  if (mpSubMenuWindow && mpSubMenuWindow->IsOpen())
  {
    return false;
  }
  // Escape, Left and Return can close this level from within HandleKey, so the level and its list
  // are held until it returns.
  const TPtr<TContextMenuMainFrameView> pHold(this);
  const TPtr<TContextMenuScrollableContentView> pContent = mpContentView;
  return pContent && pContent->HandleKey(Key, Type, IsAutoRepeat);
}

void TContextMenuMainFrameView::Draw(TSurface* pSurface)
{
  TMainFrameView::Draw(pSurface);
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  if (!pSkin)
  {
    return;
  }
  const TRectT<int> Rect = AbsoluteRect();
  pSkin->DrawFramedTexturedPanel(pSurface, Rect);
  if (mpContentView && mpContentView->ShowsScrollBar())
  {
    // The line stands 20 from the right edge, the width that UpdateLayout adds for the scroll bar.
    pSkin->DrawVerticalSeparator(pSurface, TPointT<int>(Rect.Left() + Rect.Width() - 20,
      Rect.Top() + 2), Rect.Height() - 4);
  }
  if (mShowIconColumn)
  {
    // The line runs along the right edge of the icon column, whose width of 22 also appears in
    // UpdateLayout and Draw; the three must change together.
    pSkin->DrawVerticalSeparator(pSurface, TPointT<int>(Rect.Left() + 22, Rect.Top() + 2),
      Rect.Height() - 4);
  }
}

void CloseMenuChain(TView* pMenuRootView)
{
  // A null view, or one that is not a menu level, is ignored.
  TContextMenuMainFrameView* pLevel = dynamic_cast<TContextMenuMainFrameView*>(pMenuRootView);
  if (!pLevel)
  {
    return;
  }
  // Any level may be passed in: the walk goes up to the top one and closes that, and the levels
  // below follow through their destructors.
  while (pLevel->ParentMenu())
  {
    pLevel = pLevel->ParentMenu();
  }
  pLevel->Close();
}

// --- TContextMenu

namespace
{
  TWindow* SOwnerWindowFor(TView* pView)
  {
    TView* pRoot = pView ? pView->RootView() : nullptr;
    if (pRoot && pRoot->IsMainFrameView())
    {
      TMainFrameWindowLink* pLink = static_cast<TMainFrameView*>(pRoot)->Window();
      TWindow* pWindow = pLink ? pLink->LinkedWindow() : nullptr;
      // Only a visible window can own the menu; otherwise the default dialog owner is used, which
      // may leave the menu without any owner.
      if (pWindow && pWindow->IsVisible())
      {
        return pWindow;
      }
    }
    return TDialog::SDefaultOwnerWindow();
  }

  TWindow* SAnchorWindowOf(TView* pView)
  {
    TView* pRoot = pView ? pView->RootView() : nullptr;
    if (pRoot && pRoot->IsMainFrameView())
    {
      TMainFrameWindowLink* pLink = static_cast<TMainFrameView*>(pRoot)->Window();
      // Unlike the owner, the anchor only serves to convert coordinates, so it need not be
      // visible. When it is null, the position is taken as screen coordinates.
      return pLink ? pLink->LinkedWindow() : nullptr;
    }
    return nullptr;
  }
}

TContextMenu::TContextMenu(TView* pView, const TString& Name,
  const TList<TPtr<TMenuEntry> >& Entries, const TPointT<int>& Position, bool OfferFocusEntry,
  bool ShowIconColumn)
  : TViewWindow(SOwnerWindowFor(pView), TWindow::kPopup), mpView(pView),
    mIsBeingConstructed(true)
{
  SetClosesPopupsOnButtonRelease(false);
  TList<TPtr<TMenuEntry> > MenuEntries = Entries;
  TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  // Without preferences, the focus is treated as locked and the focus entry can be offered.
  const bool LockFocus = pPrefs ? pPrefs->mLockFocusToMiddleFrame.Value() : true;
  TFocusRootView* pFocusView = FocusRootView();
  // The entry is offered only when it would change something: the view has a focus root of its own
  // that does not yet have the focus.
  if (OfferFocusEntry && LockFocus && pFocusView && !pFocusView->HasFocus())
  {
    if (!MenuEntries.IsEmpty())
    {
      // A separator is drawn above its own entry, so the line between the focus entry and the rest
      // belongs to the first of the given entries. It must be set before the insertion moves that
      // entry to index 1.
      MenuEntries[0]->SetSeparator(true, TString());
    }
    TPtr<TMenuEntry> pFocusEntry(new TMenuEntry(
      TFunctionPtr<void>(this, &TContextMenu::TakeFocusOfView)));
    pFocusEntry->SetName(TContextMenuScrollableContentView::SFocusEntryName());
    MenuEntries.Insert(pFocusEntry, 0);
  }

  TWindow* pAnchorWindow = SAnchorWindowOf(pView);
  const TPointT<int> Anchor = pAnchorWindow ? pAnchorWindow->ClientToScreen(Position) : Position;
  mpTopLevel = TPtr<TContextMenuMainFrameView>(new TContextMenuMainFrameView(MenuEntries,
    nullptr, -1, Anchor, ShowIconColumn));
  SetMainFrameView(mpTopLevel.Object());
  mpTopLevel->TakeFocus();

  const TFraction Scale = ScaleFactor();
  const int PixelWidth = SScaled(mpTopLevel->Width(), Scale);
  const int PixelHeight = SScaled(mpTopLevel->Height(), Scale);
  auto ToScreen = [pAnchorWindow](const TPointT<int>& Point) {
    return pAnchorWindow ? pAnchorWindow->ClientToScreen(Point) : Point;
  };
  // The menu opens one pixel away from the given point, and the work area is looked up one pixel
  // further in.
  const TPointT<int> P = ToScreen(TPointT<int>(Position.X() + 1, Position.Y() + 1));
  const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(
    ToScreen(TPointT<int>(Position.X() + 2, Position.Y() + 2)));
  int X = P.X();
  // Too far right, the menu is moved left to end 2 pixels before the edge: with the edge at 1920
  // and a width of 200, x 1800 becomes 1718.
  if (P.X() + PixelWidth > WorkArea.Right() - 2)
  {
    X = WorkArea.Right() - PixelWidth - 2;
  }
  else if (P.X() < WorkArea.Left() + 2)
  {
    X = WorkArea.Left() + 2;
  }
  int Y = P.Y();
  if (P.Y() + PixelHeight > WorkArea.Bottom() - 2)
  {
    // The top edge wins when the menu is about as high as the work area, so its first entries stay
    // reachable.
    Y = std::max(WorkArea.Top() + 2, WorkArea.Bottom() - 2 - PixelHeight);
  }
  else if (P.Y() < WorkArea.Top() + 2)
  {
    Y = WorkArea.Top() + 2;
  }
  // A menu without an owner window keeps itself until it closes.
  if (!ParentWindow())
  {
    // The reference is taken before the window is shown, because a parentless menu has no other
    // holder it can count on.
    mpSelf = TPtr<TContextMenu>(this);
  }
  SetClientPositionAndSize(TPointT<int>(X, Y), mpTopLevel->Size());
  Show(false, true);
  // Until here CanBeClosed refuses, so events raised while the window is being shown cannot close
  // a menu that is still under construction.
  mIsBeingConstructed = false;
}

TContextMenu::~TContextMenu() = default;

bool TContextMenu::CanBeClosed() const
{
  return !mIsBeingConstructed;
}

void TContextMenu::OnClose()
{
  TViewWindow::OnClose();
  // This may drop the last reference and destroy the menu, so it must stay the last statement
  // here.
  mpSelf = TPtr<TContextMenu>();
}

void TContextMenu::TakeFocusOfView()
{
  // The focus root is looked up again when the entry runs, as the view tree may have changed since
  // the menu opened.
  if (TFocusRootView* pView = FocusRootView())
  {
    pView->TakeFocus();
  }
}

TFocusRootView* TContextMenu::FocusRootView() const
{
  TView* pView = mpView.Object();
  TView* pRoot = pView ? pView->RootView() : nullptr;
  for (TView* pCurrent = pView; pCurrent; pCurrent = pCurrent->Parent())
  {
    if (TFocusRootView* pFocus = dynamic_cast<TFocusRootView*>(pCurrent))
    {
      // The nearest focus root counts, starting with the view itself. If that is the root of the
      // whole tree there is no separate area to focus, and the result is null as it is for a null
      // view.
      return pFocus == pRoot ? nullptr : pFocus;
    }
  }
  return nullptr;
}
