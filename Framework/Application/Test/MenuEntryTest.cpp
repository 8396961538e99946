/*
 * Checks what a menu entry runs and reports, and how mouse events classify their types. The
 * functions given to the entries append a line to the shared list sCalls, and the tests compare
 * that list to see what Execute called and with which arguments. The fixture empties the list
 * before each test. The mouse event test needs no such record and reads the event's own methods.
 */
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
  // At namespace scope because the plain functions below have no object through which they could
  // reach a test's data.
  std::vector<std::string> sCalls;

  void SAction() { sCalls.push_back("action"); }
  // Writes both arguments into the text, the bool as 0 or 1, so type 0 without auto-repeat reads
  // "command:0:0".
  void SCommand(int Type, bool AutoRepeat)
  {
    sCalls.push_back("command:" + std::to_string(Type) + ":" + std::to_string(AutoRepeat));
  }
  bool SNo() { return false; }
  bool SYes() { return true; }
  TString SSuffix() { return TString(" (3)"); }

  class TMenuEntryTest : public ::testing::Test
  {
  protected:
    void SetUp() override { sCalls.clear(); }
  };
}

TEST_F(TMenuEntryTest, ExecuteRunsTheActionBeforeTheCommand)
{
  struct TCase
  {
    bool mAction;
    bool mCommand;
    std::vector<std::string> mCalls;
    bool mHasShortcut;
  };
  // With both functions set only the action runs, hence no "command" text in the first row. The
  // shortcut depends on the command alone: that same row still reports one, the action-only row
  // does not.
  const TCase kCases[] =
  {
    {true, true, {"action"}, true},
    {true, false, {"action"}, false},
    {false, true, {"command:0:0"}, true},
    {false, false, {}, false},
  };
  for (const TCase& Case : kCases)
  {
    // SetUp clears the list once per test, not once per row.
    sCalls.clear();
    const TPtr<TMenuEntry> pEntry(new TMenuEntry(
      Case.mAction ? TFunctionPtr<void>(SAction) : TFunctionPtr<void>()));
    if (Case.mCommand)
    {
      pEntry->SetKeyBindingFunction(SCommand);
    }
    pEntry->Execute();
    EXPECT_EQ(sCalls, Case.mCalls);
    // A command's key comes from the bindings: the entry's own stays -1.
    EXPECT_EQ(pEntry->HasShortcutKey(), Case.mHasShortcut);
    EXPECT_EQ(pEntry->ShortcutKey().ScanCode(), TKeyboardKey::kNoKey);
  }

  const TPtr<TMenuEntry> pCommandEntry(new TMenuEntry(SCommand));
  EXPECT_TRUE(pCommandEntry->KeyBindingFunction() ==
    (TFunctionPtr<void, int, bool>(SCommand)));
  // A key set explicitly on the entry is returned even though the entry has a command.
  pCommandEntry->SetShortcutKey(TKeyboardKey(TKeyboardKey::kKeyF2));
  EXPECT_EQ(pCommandEntry->ShortcutKey().ScanCode(), TKeyboardKey::kKeyF2);
}

TEST_F(TMenuEntryTest, StateFunctionsWinOverStoredState)
{
  const TPtr<TMenuEntry> pEntry(new TMenuEntry(TFunctionPtr<void>(SAction)));
  EXPECT_TRUE(pEntry->IsEnabled());
  EXPECT_FALSE(pEntry->IsChecked());
  EXPECT_TRUE(pEntry->Name().IsEmpty());
  EXPECT_TRUE(pEntry->NameSuffix().IsEmpty());
  EXPECT_FALSE(pEntry->HasSeparator());
  EXPECT_EQ(pEntry->Icon().Object(), nullptr);
  EXPECT_FALSE(pEntry->HasSubEntries());

  // Each stored value is set after its function and to the opposite, so the getter shows which of
  // the two it follows: SNo beats the stored true, SYes the stored false.
  pEntry->SetEnabledFunction(TFunctionPtr<bool>(SNo));
  pEntry->SetEnabled(true);
  EXPECT_FALSE(pEntry->IsEnabled());
  pEntry->SetCheckedFunction(TFunctionPtr<bool>(SYes));
  pEntry->SetChecked(false);
  EXPECT_TRUE(pEntry->IsChecked());

  pEntry->SetName(TString("Load"));
  pEntry->SetNameSuffixFunction(TFunctionPtr<TString>(SSuffix));
  EXPECT_EQ(gUtf8(pEntry->Name() + pEntry->NameSuffix()), "Load (3)");
  pEntry->SetSeparator(true, TString("Files"));
  EXPECT_TRUE(pEntry->HasSeparator());
  EXPECT_EQ(gUtf8(pEntry->SeparatorCaption()), "Files");
}

TEST_F(TMenuEntryTest, SubMenuKeepsACopyOfItsEntries)
{
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(TPtr<TMenuEntry>(new TMenuEntry(TFunctionPtr<void>(SAction))));
  const TPtr<TMenuEntry> pSubMenu(new TMenuEntry(Entries));
  // Appended after the sub menu was built. If the sub menu shared this list, its size would be 2
  // instead of 1.
  Entries.Append(TPtr<TMenuEntry>(new TMenuEntry(SCommand)));

  ASSERT_TRUE(pSubMenu->HasSubEntries());
  EXPECT_EQ(pSubMenu->SubEntries().Size(), 1);
  // Only the list is copied; both lists point to the same entry object.
  EXPECT_EQ(pSubMenu->SubEntries()[0].Object(), Entries[0].Object());
  EXPECT_FALSE(pSubMenu->HasShortcutKey());
  // Executing a sub menu must not run the actions of the entries in it.
  pSubMenu->Execute();
  EXPECT_TRUE(sCalls.empty());
}

TEST_F(TMenuEntryTest, MouseEventTypes)
{
  struct TCase
  {
    int mType;
    bool mMove;
    bool mButtonUp;
    bool mWheel;
  };
  // Button-down and double-click types belong to none of the three groups, so all their flags are
  // false.
  const TCase kCases[] =
  {
    {TMouseEvent::kMoved, true, false, false},
    {TMouseEvent::kLeftButtonDown, false, false, false},
    {TMouseEvent::kMiddleButtonDown, false, false, false},
    {TMouseEvent::kLeftButtonUp, false, true, false},
    {TMouseEvent::kMiddleButtonUp, false, true, false},
    {TMouseEvent::kRightButtonDoubleClick, false, false, false},
    {TMouseEvent::kWheelUp, false, false, true},
    {TMouseEvent::kWheelRight, false, false, true},
  };
  for (const TCase& Case : kCases)
  {
    const TPtr<TMouseEvent> pEvent(new TMouseEvent(Case.mType, TPointT<int>(-1, -1), true,
      TWeakPtr<TWindow>()));
    EXPECT_EQ(pEvent->Kind(), TApplicationEvent::kMouseEvent);
    EXPECT_EQ(pEvent->Type(), Case.mType);
    EXPECT_EQ(pEvent->IsMoveEvent(), Case.mMove) << Case.mType;
    EXPECT_EQ(pEvent->IsButtonUpEvent(), Case.mButtonUp) << Case.mType;
    EXPECT_EQ(pEvent->IsWheelEvent(), Case.mWheel) << Case.mType;
    EXPECT_TRUE(pEvent->Position() == TPointT<int>(-1, -1));
    EXPECT_TRUE(pEvent->IsSynthesized());
    // The event was built with an empty weak pointer, which reads back as a null window.
    EXPECT_EQ(pEvent->Window(), nullptr);
  }
}
