// The logo panel, the about box and a knob's pointer on the test's own X
// server: the box opens once, shows its lines, opens the update page and
// keeps the preferences on disk until "OK"; a dragged knob hides, wraps and
// returns the real pointer.

#include "Plugin/Editor/Source/MorvexAboutBox.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Editor/Source/RotaryEncoder.h"
#include "Plugin/Editor/Source/SwitchButton.h"

#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
  // Brings the client up to date with the server. The tests call it after each step, because
  // windows open, close and move through events that arrive later than the call that causes them.
  void gDrain()
  {
    // Waits until the server has handled all requests sent so far; False keeps the resulting
    // events in the queue for the loop below.
    XSync(gXDisplay(), False);
    // Handling one event can cause others, so the queue is asked again each time.
    while (XPending(gXDisplay()))
    {
      gProcessXEvents(1000);
    }
    // Commands posted to the communicator run last, so those posted by the events above are
    // included.
    if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
    {
      pCommunicator->ProcessCommands();
    }
  }

  // Reads the file byte for byte. A file that cannot be opened gives an empty string, so a missing
  // file shows up as a failed comparison in the caller.
  std::string gReadFile(const std::string& Path)
  {
    std::ifstream Stream(Path, std::ios::binary);
    std::stringstream Text;
    Text << Stream.rdbuf();
    return Text.str();
  }

  std::string gText(const TString& Text) { return Text.StdCString(TString::kUtf8); }

  // Every view of the tree, depth first.
  void gVisit(TView* pView, const std::function<void(TView*)>& Visit)
  {
    // A view comes before its subviews, and subviews in their own order. The tests index the about
    // box's three switches by this order.
    Visit(pView);
    for (const TPtr<TView>& pChild : pView->Subviews())
    {
      gVisit(pChild.Object(), Visit);
    }
  }

  // Collects the views of class T or of a class derived from it. The pointers do not own the
  // views, so they must be collected again once a box has been closed and reopened.
  template <class T>
  std::vector<T*> gFind(TView* pRoot)
  {
    std::vector<T*> Found;
    gVisit(pRoot, [&Found](TView* pView) {
      if (T* pMatch = dynamic_cast<T*>(pView))
      {
        Found.push_back(pMatch);
      }
    });
    return Found;
  }

  // The editor's window with the logo panel at its top left.
  class TAboutBoxWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      // Resources and hooks are set before ApplicationInit, so that a skin created from then on is
      // the plug-in's own.
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
      TSkin::SSetCreateHook(TMorvexSkin::SCreate);
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      // The logo, so that presses land on its bitmap view as in the plug-in.
      const std::string Logos = TSkinTestEnvironment::sResources + "Skin/Logos/";
      fs::create_directories(Logos);
      ASSERT_TRUE(GraphicsTest::gWriteSolidImageFile(Logos + "Logo.png", 150, 44, 0x336699));
      // Only when no cursor exists yet, so that a second one never replaces it.
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      ViewsInit();
      PluginInit();
      // At 100 % the coordinates used in the tests are the views' own units.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // A preferences file left by an earlier test would change the starting values: the test of
      // "OK" writes RandomizeOnLoad as false, and it expects true at its start. The file must go
      // before the preferences are created.
      fs::remove(gText(TApplicationPreferences::SFilePath()));
      TMorvexPrefs::SCreate();
      ASSERT_NE(TMorvexPrefs::SMorvexPrefs(), nullptr);

      mpFrame = new TMainFrameView();
      mpLogo = new TMorvexLogoPanelView(nullptr);
      // The panel covers the top left 170 × 80 of the 600 × 400 window. (85, 40) is its middle;
      // (300, 200) and (400, 300) are clear of it.
      mpLogo->SetSize(170, 80);
      mpFrame->AddSubview(mpLogo.Object());
      mpOwner = new TViewWindow(nullptr, TWindow::kNormal);
      mpOwner->SetMainFrameView(mpFrame.Object());
      mpOwner->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(600, 400));
      mpOwner->Show(false, true);
      gDrain();
    }

    void TearDown() override
    {
      // A test that stopped halfway through a press may have left a view holding the mouse; the
      // capture ends before that view goes.
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      // An about box still open is a child of the owner window and closes before it.
      mpOwner->CloseChildWindows();
      gDrain();
      mpOwner->SetMainFrameView(nullptr);
      mpOwner->Close();
      mpOwner = nullptr;
      mpLogo = nullptr;
      mpFrame = nullptr;
      // The events of the closing windows are handled while the toolkit is still up. From here on
      // the steps of SetUp are undone in reverse order, with the hooks last.
      gDrain();
      TMorvexPrefs::SDestroy();
      PluginExit();
      ViewsExit();
      gDestroyCursor();
      ApplicationExit();
      TSkin::SSetCreateHook(nullptr);
      TSkinColors::SSetCreateHook(nullptr);
    }

    // The pointer's position first, then the event, in the owner window.
    void Owner(int X, int Y, int Type, int Flags)
    {
      // Type 1 is the press, 0 a move and 4 the release; flag 0x20 goes with the events during
      // which the button is held.
      mpFrame->UpdateMouseOver(X, Y, Flags);
      mpFrame->HandleMouseEvent(X, Y, Type, Flags);
      gDrain();
    }
    // Press and release are each followed by a drain, so a box opened or closed by the click has
    // settled when this returns.
    void ClickOwner(int X, int Y)
    {
      Owner(X, Y, 1, 0x20);
      Owner(X, Y, 4, 0);
    }
    // A click on a view of the about box, through the box's own window.
    void ClickInBox(TView* pView)
    {
      // The box has a frame of its own, and AbsoluteRect is used in that frame's coordinates, not
      // in the owner's. The release is the last use of pRoot, since a click on "OK" closes the
      // box.
      TMainFrameView* pRoot = TMorvexAboutBox::SInstance()->MainFrameView();
      const TRectT<int> Rect = pView->AbsoluteRect();
      const int X = Rect.Left() + Rect.Width() / 2;
      const int Y = Rect.Top() + Rect.Height() / 2;
      pRoot->UpdateMouseOver(X, Y, 0);
      pRoot->HandleMouseEvent(X, Y, 1, 0x20);
      pRoot->HandleMouseEvent(X, Y, 4, 0);
      gDrain();
    }
    // Counts through the owner's child list and not through SInstance, which could only ever show
    // one box. A closed box that is still listed does not count.
    int OpenBoxes() const
    {
      int Count = 0;
      for (const TPtr<TWindow>& pChild : mpOwner->ChildWindows())
      {
        Count += dynamic_cast<TMorvexAboutBox*>(pChild.Object()) && pChild->IsOpen();
      }
      return Count;
    }
    // The instance may be gone or may still exist after closing; both mean that no box is open.
    bool BoxIsOpen() const
    {
      return TMorvexAboutBox::SInstance() && TMorvexAboutBox::SInstance()->IsOpen();
    }

    TPtr<TMainFrameView> mpFrame;
    TPtr<TMorvexLogoPanelView> mpLogo;
    TPtr<TViewWindow> mpOwner;
  };
}

TEST_F(TAboutBoxWindowTest, TheLogoOpensOneBoxAtATime)
{
  // The logo's bitmap of 150 × 44, set in from the panel's left and top.
  EXPECT_EQ(mpLogo->LogoView()->AbsoluteRect(), TRectT<int>(10, 13, 150, 44));
  ClickOwner(85, 40);
  ASSERT_TRUE(BoxIsOpen());
  EXPECT_EQ(OpenBoxes(), 1);
  TMorvexAboutBox* pFirst = TMorvexAboutBox::SInstance();
  EXPECT_EQ(pFirst->ParentWindow(), mpOwner.Object());
  EXPECT_EQ(gText(pFirst->Title()), "About Morvex2");
  EXPECT_FALSE(pFirst->IsResizable());
  EXPECT_TRUE(pFirst->ClosesOnOutsideClick());
  EXPECT_EQ(pFirst->AboutBoxView()->Width(), 450);

  // The logo's own rule: while the box is open its click is not handled.
  EXPECT_TRUE(mpLogo->OnLeftMouseDown(85, 40, 0x20));
  // Called on the panel directly, past the window, so that the closing on an outside click cannot
  // take part. The press is still accepted; it is the release that reports false and opens
  // nothing.
  EXPECT_FALSE(mpLogo->OnLeftMouseUp(85, 40, 0));
  EXPECT_EQ(OpenBoxes(), 1);
  EXPECT_EQ(TMorvexAboutBox::SInstance(), pFirst);
  // Through the window the click lies outside the box: it closes the box
  // and opens none.
  ClickOwner(85, 40);
  EXPECT_EQ(OpenBoxes(), 0);
  EXPECT_FALSE(BoxIsOpen());

  // The closed box may already be destroyed, so the pointer is given up and the new box is reached
  // through SInstance.
  pFirst = nullptr;
  ClickOwner(85, 40);
  EXPECT_TRUE(BoxIsOpen());
  EXPECT_EQ(OpenBoxes(), 1);
}

TEST_F(TAboutBoxWindowTest, APressThatLeavesTheLogoOpensNothing)
{
  // Press, drag out, release outside.
  Owner(85, 40, 1, 0x20);
  Owner(300, 200, 0, 0x20);
  Owner(300, 200, 4, 0);
  EXPECT_FALSE(BoxIsOpen());
  // Leaving the logo must also end its pressed state, or a later release over it could pass for a
  // click.
  EXPECT_FALSE(mpLogo->IsPressed());
  // Press, leave, come back, release on the logo.
  Owner(85, 40, 1, 0x20);
  EXPECT_TRUE(mpLogo->IsPressed());
  // Leaving cancels the press for good: coming back with the button still held does not arm it
  // again.
  Owner(300, 200, 0, 0x20);
  Owner(85, 40, 0, 0x20);
  Owner(85, 40, 4, 0);
  EXPECT_FALSE(BoxIsOpen());
  // A repeated release of a held button is not a click.
  Owner(85, 40, 1, 0x20);
  Owner(85, 40, 4, 0x10 | 0x20);
  EXPECT_FALSE(BoxIsOpen());
  // No new press comes before this release: the repeated one above, marked by 0x10, must have left
  // the press standing.
  Owner(85, 40, 4, 0);
  EXPECT_TRUE(BoxIsOpen());
}

TEST_F(TAboutBoxWindowTest, VersionBuildSwitchesCreditsAndButtons)
{
  ClickOwner(85, 40);
  ASSERT_TRUE(BoxIsOpen());
  TView* pView = TMorvexAboutBox::SInstance()->AboutBoxView();

  std::vector<std::string> Texts;
  for (TTextView* pText : gFind<TTextView>(pView))
  {
    Texts.push_back(gText(pText->SourceText()));
  }
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), "Version 2.1.3 (64-bit)"), Texts.end());
  // The date changes with each build, so the line is checked by its form: 6 characters of "Built
  // ", 3 of month, a blank, 2 of day, a blank and 4 of year make 17. The length is asserted first
  // because the checks below index into the string.
  const std::string Build = gText(TMorvexAboutBoxView::SBuildLine());
  // "Built Nov  1 2022": month, day padded with a blank, year.
  ASSERT_EQ(Build.size(), 17u) << Build;
  EXPECT_EQ(Build.substr(0, 6), "Built ");
  EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(Build.substr(6, 3)),
    std::string::npos) << Build;
  const std::string Digits = "0123456789";
  // The tens place of the day may be a blank, as in " 1"; the ones place must be a digit.
  EXPECT_NE((" " + Digits).find(Build[10]), std::string::npos) << Build;
  EXPECT_NE(Digits.find(Build[11]), std::string::npos) << Build;
  EXPECT_EQ(Build.find_first_not_of(Digits, 13), std::string::npos) << Build;
  EXPECT_EQ(Build[9], ' ');
  EXPECT_EQ(Build[12], ' ');
  EXPECT_NE(std::find(Texts.begin(), Texts.end(), Build), Texts.end());

  // The order of the pairs is that of the view tree, and the labels, tips and preferences below
  // are matched to it by index.
  const std::vector<TSwitchButtonViewPair<bool>*> Pairs =
    gFind<TSwitchButtonViewPair<bool> >(pView);
  ASSERT_EQ(Pairs.size(), 3u);
  const char* const kLabels[3] = { "Tool tips", "Mouse warping", "Randomize on load" };
  const char* const kTips[3] = {
    "Show tool tips when hovering over controls in the interface. (Hint: You're looking at "
    "one right now!)",
    "Enable mouse position warping when  adjusting rotary knobs, sliders, and other "
    "controls. Tablet users may need to disable this feature.",
    "Randomize all programs when a new instance of the plugin is loaded." };
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(gText(Pairs[i]->Label()->SourceText()), kLabels[i]);
    EXPECT_EQ(gText(Pairs[i]->CurrentToolTipText()), kTips[i]);
    EXPECT_EQ(Pairs[i]->Switch()->Style(), 5);
    EXPECT_EQ(Pairs[i]->Switch()->Size(), TPointT<int>(20, 20));
  }
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  // The switches are compared with the current preferences, not with fixed defaults, so that a box
  // built with its own starting values would fail.
  EXPECT_EQ(Pairs[0]->Switch()->Value(), pPrefs->ShowToolTips().Value());
  EXPECT_EQ(Pairs[1]->Switch()->Value(), pPrefs->WarpCursorOnDrag().Value());
  EXPECT_EQ(Pairs[2]->Switch()->Value(), pPrefs->RandomizeOnLoad().Value());

  const std::string Credits = gText(TMorvexAboutBoxView::SCreditsText());
  for (const char* pName : { "Anti-Grain Geometry", "FreeType", "FreeImage", "libpng",
    "libxml2", "Xlib", "Fontconfig", "Boost", "Bitstream Vera" })
  {
    EXPECT_NE(Credits.find(pName), std::string::npos) << pName;
  }

  TMorvexAboutBoxView* pAbout = TMorvexAboutBox::SInstance()->AboutBoxView();
  for (TButton* pButton : { pAbout->CheckForUpdatesButton(), pAbout->OkButton() })
  {
    EXPECT_EQ(pButton->Shape(), TButton::kRounded);
    EXPECT_EQ(pButton->ForegroundColor(), TColor(0, 0, 0));
  }
  EXPECT_EQ(pAbout->CheckForUpdatesButton()->Size(), TPointT<int>(140, 30));
  EXPECT_EQ(pAbout->OkButton()->Size(), TPointT<int>(60, 30));
  EXPECT_EQ(gText(pAbout->CheckForUpdatesButton()->Text()), "Check For Updates");
}

TEST_F(TAboutBoxWindowTest, EachButtonDrawsItsPaletteColourFromTheSharedGenerator)
{
  const TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  ASSERT_NE(pColors, nullptr);
  for (const int32_t Seed : { 1, 77, 123456789, 2147483000 })
  {
    // The state is set twice: first to work out the next two draws here, then to rewind the
    // generator so that the box draws the same two. Any further draw while the box opens, ahead of
    // the buttons' own, would shift the colours.
    gRandomState.store(Seed);
    // index = 1 + round(9 u) for the next two draws.
    const double U1 = gNextRandomValue();
    const double U2 = gNextRandomValue();
    // A draw of 0 gives index 1 and a draw of 1 gives index 10; 0.5 gives 4.5, which lround takes
    // to 5, so index 6. The update button takes the first draw and "OK" the second.
    const int Expected[2] = { 1 + (int)std::lround(9.0 * U1), 1 + (int)std::lround(9.0 * U2) };
    gRandomState.store(Seed);
    ClickOwner(85, 40);
    ASSERT_TRUE(BoxIsOpen());
    TMorvexAboutBoxView* pAbout = TMorvexAboutBox::SInstance()->AboutBoxView();
    EXPECT_EQ(pAbout->CheckForUpdatesButton()->BackgroundColor(),
      pColors->PaletteColor(Expected[0])) << Seed;
    EXPECT_EQ(pAbout->OkButton()->BackgroundColor(), pColors->PaletteColor(Expected[1]))
      << Seed;
    EXPECT_GE(Expected[0], TMorvexSkinColors::kPalette1);
    EXPECT_LE(Expected[0], TMorvexSkinColors::kPalette10);
    // With the box left open, the next seed's click on the logo would close it instead of opening
    // a new one.
    mpOwner->CloseChildWindows();
    gDrain();
  }
}

TEST_F(TAboutBoxWindowTest, CheckForUpdatesOpensTheVersionsPageInTheBrowser)
{
  const fs::path Folder = fs::path(TSkinTestEnvironment::sRoot) / "browser";
  fs::create_directories(Folder);
  const fs::path Output = Folder / "opened";
  // A result from an earlier run would end the wait below at once.
  fs::remove(Output);
  {
    // The inner block closes the stream, so the script is complete on disk before it is run.
    std::ofstream Script(Folder / "xdg-open");
    // The script writes to a second name and then moves the file. The output thus appears only
    // when it is whole, and the loop below cannot read half an address.
    Script << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (Folder / "opened.tmp").string()
           << "\"\nmv \"" << (Folder / "opened.tmp").string() << "\" \"" << Output.string()
           << "\"\n";
  }
  fs::permissions(Folder / "xdg-open", fs::perms::owner_all);
  // Copied into a string, because the pointer from getenv may not survive the setenv that follows.
  const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The folder goes in front so that this xdg-open is found first; the old path stays behind it
  // because the script needs mv.
  setenv("PATH", (Folder.string() + ":" + OldPath).c_str(), 1);

  EXPECT_EQ(gText(TMorvexAboutBoxView::SUpdateURL()),
    "https://www.morvex.audio/checkforupdates/morvex2/2.1.3/");
  ClickOwner(85, 40);
  ASSERT_TRUE(BoxIsOpen());
  ClickInBox(TMorvexAboutBox::SInstance()->AboutBoxView()->CheckForUpdatesButton());
  // The opener runs apart: a minute only against a hang.
  const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(Output) && std::chrono::steady_clock::now() < GiveUp)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setenv("PATH", OldPath.c_str(), 1);
  // If the wait ran out, the file is missing, gReadFile returns an empty string and this
  // comparison fails.
  EXPECT_EQ(gReadFile(Output.string()), "https://www.morvex.audio/checkforupdates/morvex2/2.1.3/");
  EXPECT_TRUE(BoxIsOpen());
}

TEST_F(TAboutBoxWindowTest, OnlyOkWritesTheSwitchedPreferenceToDisk)
{
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  // True because SetUp removed the file and the preferences started from their defaults.
  ASSERT_TRUE(pPrefs->RandomizeOnLoad().Value());
  const std::string File = gText(TApplicationPreferences::SFilePath());
  // Writes the starting state, so that there is a file to compare with after the box closes
  // without "OK".
  pPrefs->SaveToFile(TApplicationPreferences::SFilePath(), false);
  const std::string Saved = gReadFile(File);
  ASSERT_NE(Saved.find("<RandomizeOnLoad>true</RandomizeOnLoad>"), std::string::npos) << Saved;

  // Toggled through its label, then closed by a click outside the box.
  ClickOwner(85, 40);
  ASSERT_TRUE(BoxIsOpen());
  std::vector<TSwitchButtonViewPair<bool>*> Pairs =
    gFind<TSwitchButtonViewPair<bool> >(TMorvexAboutBox::SInstance()->AboutBoxView());
  ASSERT_EQ(Pairs.size(), 3u);
  // A click on the label counts as one on its switch.
  ClickInBox(Pairs[2]->Label());
  EXPECT_FALSE(pPrefs->RandomizeOnLoad().Value());
  ClickOwner(400, 300);
  EXPECT_FALSE(BoxIsOpen());
  // Closing by an outside click does not undo the change: the preference stays switched in memory
  // and only the file keeps the old value.
  EXPECT_FALSE(pPrefs->RandomizeOnLoad().Value());
  EXPECT_EQ(gReadFile(File), Saved);

  // Again, closed with "OK".
  ClickOwner(85, 40);
  ASSERT_TRUE(BoxIsOpen());
  // The earlier pointers belonged to the closed box. The new box must show the value in memory,
  // false, and not the one on disk.
  Pairs = gFind<TSwitchButtonViewPair<bool> >(TMorvexAboutBox::SInstance()->AboutBoxView());
  ASSERT_EQ(Pairs.size(), 3u);
  EXPECT_FALSE(Pairs[2]->Switch()->Value());
  ClickInBox(Pairs[2]->Switch());
  EXPECT_TRUE(pPrefs->RandomizeOnLoad().Value());
  // The click has just brought the value back to what the file holds. It is set to false again so
  // that a write by "OK" can be told from no write at all.
  pPrefs->RandomizeOnLoad().SetValue(false);
  ClickInBox(TMorvexAboutBox::SInstance()->AboutBoxView()->OkButton());
  EXPECT_FALSE(BoxIsOpen());
  const std::string Written = gReadFile(File);
  EXPECT_NE(Written.find("<RandomizeOnLoad>false</RandomizeOnLoad>"), std::string::npos)
    << Written;
}

namespace
{
  // A knob of 60 × 60 at (200, 100) of the editor's window, on a plain value.
  class TKnobWindowTest : public TAboutBoxWindowTest
  {
  protected:
    void SetUp() override
    {
      // The base class builds the frame and window that the knob is added to.
      TAboutBoxWindowTest::SetUp();
      // The knob works on mValue over 0..1; 0.5 is the value that a double click restores.
      mpKnob = new TRotaryEncoder<float>(&mValue, 0.0f, 1.0f, 0.5f, 0);
      mpKnob->SetPosition(200, 100);
      mpKnob->SetSize(60, 60);
      mpFrame->AddSubview(mpKnob.Object());
      gDrain();
    }

    void TearDown() override
    {
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      // Gives up the fixture's own reference first; the frame that contains the knob goes in the
      // base class's TearDown.
      mpKnob = nullptr;
      TAboutBoxWindowTest::TearDown();
    }

    // The server's pointer, in the window's coordinates.
    TPointT<int> Pointer() const
    {
      return mpOwner->ScreenToClient(TSingleton<TCursor>::SInstance()->MousePosition());
    }
    // The server's pointer moves there, then the event happens.
    void At(int X, int Y, int Type, int Flags)
    {
      // The real pointer must match the event's position, because a knob that warps moves the
      // pointer itself. The drain handles the motion this causes before the event under test is
      // sent.
      TSingleton<TCursor>::SInstance()->SetMousePosition(
        mpOwner->ClientToScreen(TPointT<int>(X, Y)));
      gDrain();
      Owner(X, Y, Type, Flags);
    }
    int Shape() const { return TSingleton<TCursor>::SInstance()->Shape(); }

    // Declared before the knob, which holds its address, so that it is destroyed after it.
    TObservableBaseType<float> mValue { 0.5f };
    TPtr<TRotaryEncoder<float> > mpKnob;
  };
}

TEST_F(TKnobWindowTest, WarpingHidesAndWrapsTheRealPointerAndReturnsIt)
{
  TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag.SetValue(true);
  At(230, 130, 1, 0x20);
  ASSERT_TRUE(mpKnob->HasMouseCapture());
  EXPECT_EQ(Shape(), TCursor::kEmpty);
  // Up past the top at 100: back in from the bottom.
  for (const int Y : { 120, 110, 98 })
  {
    At(230, Y, 0, 0x20);
  }
  // One knob height further down: 98 + 60 = 158.
  EXPECT_EQ(Pointer(), TPointT<int>(230, 158));
  // The pointer went up from 130 to 98, which is 32 pixels at 250 for the whole range: 0.5 + 0.128
  // = 0.628. The jump of 60 must not count as movement.
  EXPECT_FLOAT_EQ(mValue.Value(), 0.5f + 32.0f / 250.0f);
  EXPECT_EQ(Shape(), TCursor::kEmpty);
  At(230, 150, 0, 0x20);
  At(230, 150, 4, 0);
  EXPECT_FALSE(mpKnob->HasMouseCapture());
  // The pointer returns to where the press was, not to the release at 150.
  EXPECT_EQ(Pointer(), TPointT<int>(230, 130));
  EXPECT_NE(Shape(), TCursor::kEmpty);
}

TEST_F(TKnobWindowTest, WithoutWarpingTheRealPointerStaysWhereItWasReleased)
{
  TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag.SetValue(false);
  At(230, 130, 1, 0x20);
  EXPECT_NE(Shape(), TCursor::kEmpty);
  // Both moves lie above the knob's top at 100; they still reach it because the press captured the
  // mouse.
  At(230, 90, 0, 0x20);
  At(230, 60, 0, 0x20);
  EXPECT_EQ(Pointer(), TPointT<int>(230, 60));
  At(230, 60, 4, 0);
  EXPECT_EQ(Pointer(), TPointT<int>(230, 60));
  // 130 - 60 = 70 pixels upwards: 0.5 + 0.28 = 0.78, with no wrap on the way.
  EXPECT_FLOAT_EQ(mValue.Value(), 0.5f + 70.0f / 250.0f);
}

TEST_F(TKnobWindowTest, DoubleClickResetsWithoutMovingThePointer)
{
  // Moved away from 0.5, the value that the knob starts with and returns to; otherwise the reset
  // could not be seen.
  mValue.SetValue(0.9f);
  At(230, 130, 1, 0x20);
  At(230, 130, 4, 0);
  // The second press arrives as type 7, slightly off the first. The pointer must stay at this
  // place and not go back to (230, 130).
  At(232, 131, 7, 0x20);
  At(232, 131, 4, 0);
  // Compared exactly: the reset sets the stored default and does not reach it by adding steps.
  EXPECT_EQ(mValue.Value(), 0.5f);
  EXPECT_EQ(Pointer(), TPointT<int>(232, 131));
}
