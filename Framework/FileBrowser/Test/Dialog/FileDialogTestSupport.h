#pragma once

// What the file dialog's window tests share: the toolkit's clock as the
// test's, the second connection that plays the user, and where views,
// rows and menu entries are on the screen.
//
// Included last: Xlib's macros clash with the toolkit's and the test
// framework's names.

#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/ListView.h"

#include <gtest/gtest.h>

#include "Framework/Views/Test/XWindows/XServerSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <ctime>
#include <string>

namespace FileDialogTest
{
// The toolkit's clock while a test runs: every read moves it on a little,
// so that the modal loop's frames come at once. It starts where the
// system's clock is and never goes back, so that stamps taken before it
// stay valid.
class TTestClock
{
public:
  static void SInstall()
  {
    timespec Now;
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    sNowMs = std::max(sNowMs, (double)Now.tv_sec * 1000.0 + (double)Now.tv_nsec / 1.0e6);
    TTimeStamp::SSetClock(&SRead);
  }
  static void SRemove() { TTimeStamp::SSetClock(nullptr); }

  static double NowMs() { return sNowMs; }

private:
  static void SRead(timespec* pNow)
  {
    sNowMs += 10.0;
    pNow->tv_sec = (time_t)(sNowMs / 1000.0);
    pNow->tv_nsec = (long)((sNowMs - (double)pNow->tv_sec * 1000.0) * 1000000.0);
  }
  static inline double sNowMs = 0.0;
};

// The second connection: the "user" at the keyboard and the mouse.
class TUser
{
public:
  TUser() : mpDisplay(XOpenDisplay(DisplayString(gXDisplay()))) { }
  ~TUser()
  {
    if (mpDisplay)
    {
      for (int Button = 1; Button <= 3; ++Button)
      {
        XTestFakeButtonEvent(mpDisplay, Button, False, 0);
      }
      for (const KeySym Key : { XK_Shift_L, XK_Return, XK_Escape, XK_Tab })
      {
        XTestFakeKeyEvent(mpDisplay, XKeysymToKeycode(mpDisplay, Key), False, 0);
      }
      XCloseDisplay(mpDisplay);
    }
  }

  Display* Connection() const { return mpDisplay; }

  void MoveTo(const TPointT<int>& Screen)
  {
    XTestFakeMotionEvent(mpDisplay, -1, Screen.X(), Screen.Y(), 0);
    XFlush(mpDisplay);
  }
  void Button(int Number, bool Down)
  {
    XTestFakeButtonEvent(mpDisplay, Number, Down ? True : False, 0);
    XFlush(mpDisplay);
  }
  void Click(const TPointT<int>& Screen, int Number = 1)
  {
    MoveTo(Screen);
    Button(Number, true);
    Button(Number, false);
  }
  void DoubleClick(const TPointT<int>& Screen)
  {
    Click(Screen);
    Click(Screen);
  }
  void Key(KeySym Key, bool Down)
  {
    XTestFakeKeyEvent(mpDisplay, XKeysymToKeycode(mpDisplay, Key), Down ? True : False, 0);
    XFlush(mpDisplay);
  }
  void Tap(KeySym Symbol)
  {
    Key(Symbol, true);
    Key(Symbol, false);
  }
  void Type(const std::string& Text)
  {
    for (const char Char : Text)
    {
      const bool Upper = Char >= 'A' && Char <= 'Z';
      if (Upper)
      {
        Key(XK_Shift_L, true);
      }
      Tap(Char == '.' ? XK_period : (KeySym)(Upper ? Char - 'A' + 'a' : Char));
      if (Upper)
      {
        Key(XK_Shift_L, false);
      }
    }
  }

private:
  Display* mpDisplay;
};

inline TPointT<int> SCentreOnScreen(TView* pView)
{
  const TRectT<int> Rect = pView->AbsoluteRect();
  return pView->MainFrameView()->Window()->ClientToScreen(
    TPointT<int>(Rect.Left() + Rect.Width() / 2, Rect.Top() + Rect.Height() / 2));
}

// The screen point in the middle of a shown row.
inline TPointT<int> SRowOnScreen(TListView* pList, int Row)
{
  const TRectT<int> Rect = pList->ItemRect(Row);
  return pList->MainFrameView()->Window()->ClientToScreen(
    TPointT<int>(Rect.Left() + 20, Rect.Top() + Rect.Height() / 2));
}

// The top level of the context menu open over the dialog, else null.
inline TContextMenuMainFrameView* SOpenMenuLevel(TWindow* pDialog)
{
  const TList<TPtr<TWindow> > Children = pDialog->ChildWindows();
  for (int i = 0; i < Children.Size(); ++i)
  {
    if (TContextMenu* pMenu = dynamic_cast<TContextMenu*>(Children[i].Object()))
    {
      if (pMenu->IsOpen() && pMenu->TopLevel())
      {
        return pMenu->TopLevel();
      }
    }
  }
  return nullptr;
}

// The screen point on the named entry of a menu level, or (-1, -1).
inline TPointT<int> SMenuEntryOnScreen(TContextMenuMainFrameView* pLevel, const std::string& Name)
{
  TContextMenuScrollableContentView* pContent = pLevel->ContentView();
  for (int Index = 0; Index < pContent->Entries().Size(); ++Index)
  {
    if (gUtf8(pContent->Entries()[Index]->Name()) == Name)
    {
      const TRectT<int> Entry = pContent->EntryRect(Index);
      return pLevel->Window()->ClientToScreen(TPointT<int>(
        pContent->AbsolutePosition().X() + 20,
        pContent->AbsolutePosition().Y() + Entry.Top() + Entry.Height() / 2));
    }
  }
  std::string Names;
  for (int Index = 0; Index < pContent->Entries().Size(); ++Index)
  {
    Names += " '" + gUtf8(pContent->Entries()[Index]->Name()) + "'";
  }
  ADD_FAILURE() << "no entry '" << Name << "' among" << Names;
  return TPointT<int>(-1, -1);
}
} // namespace FileDialogTest
