// The folder dialogs as windows on the test's own X server.

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Framework/FileBrowser/Source/FileBrowserInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"

namespace fs = std::filesystem;

namespace
{
  TString SText(const std::string& Utf8)
  {
    return TString(Utf8.c_str(), TString::kUtf8);
  }

  // Starts the toolkit's layers before each test and shuts them down in the reverse order, with an
  // emptied folder for each test.
  class TFolderDialogsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Without a display this fatal failure leaves SetUp at once, and the test body does not run.
      ASSERT_NE(gXDisplay(), nullptr);
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      // Creates a cursor only if ApplicationInit has left the slot empty.
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      gFileBrowserInit();
      ViewsInit();
      // A fixed scale keeps the pixel widths that the tests compare independent of the monitor.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      TWindow::SSetDialogsUseSystemDecorations(false);
      // The running test's name is the last part of the path, so tests do not see each other's
      // files.
      mFolder = fs::path(TSkinTestEnvironment::sRoot) / "Dialogs" /
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
      // Clears what an interrupted run may have left; a folder that does not exist is no error for
      // remove_all.
      fs::remove_all(mFolder);
      fs::create_directories(mFolder);
      gDrainXEvents();
    }

    void TearDown() override
    {
      gDrainXEvents();
      // The setting is static and outlives the fixture, so it is set to true again for whatever
      // runs next.
      TWindow::SSetDialogsUseSystemDecorations(true);
      ViewsExit();
      gFileBrowserExit();
      gDestroyCursor();
      ApplicationExit();
      fs::remove_all(mFolder);
    }

    TDirectory Folder() const { return TDirectory(SText(mFolder.string())); }

    static void SType(TTextField* pField, const char* pText)
    {
      // With everything selected, the inserted text replaces the whole content instead of adding
      // to it.
      pField->SelectAll();
      pField->InsertText(TString(pText), false);
    }

    fs::path mFolder;
  };
}

TEST_F(TFolderDialogsTest, RenameSelectsTheNameWithoutItsExtension)
{
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // dialog opens.
  std::ofstream(mFolder / "song.qvprg") << "song";
  TPtr<TRenameDirOrFileDialog> pDialog(new TRenameDirOrFileDialog(nullptr, Folder(),
    TString("song.qvprg")));
  gDrainXEvents();
  EXPECT_TRUE(pDialog->IsOpen());
  ASSERT_TRUE(pDialog->NameField()->IsEditing());
  EXPECT_EQ(pDialog->NameField()->SelectedText(), TString("song"));
  EXPECT_GE(pDialog->ClientSize().X(), 200);
  EXPECT_LE(pDialog->ClientSize().X(), 500 + 40);

  // SType replaces the whole name, not just the selected "song", so the extension has to be given
  // again.
  SType(pDialog->NameField(), "tune.qvprg");
  pDialog->OnRename();
  gDrainXEvents();
  EXPECT_FALSE(pDialog->IsOpen());
  // Both checks are needed: the new name alone would also exist after a copy.
  EXPECT_TRUE(fs::exists(mFolder / "tune.qvprg"));
  EXPECT_FALSE(fs::exists(mFolder / "song.qvprg"));
}

TEST_F(TFolderDialogsTest, NewFolderWithAndWithoutAName)
{
  TPtr<TNewDirectoryDialog> pEmpty(new TNewDirectoryDialog(nullptr, Folder()));
  gDrainXEvents();
  ASSERT_TRUE(pEmpty->NameField()->IsEditing());
  // The name field is still empty here: the dialog closes as usual but creates no folder.
  pEmpty->OnCreate();
  gDrainXEvents();
  EXPECT_FALSE(pEmpty->IsOpen());
  EXPECT_TRUE(fs::is_empty(mFolder));

  TPtr<TNewDirectoryDialog> pNamed(new TNewDirectoryDialog(nullptr, Folder()));
  gDrainXEvents();
  SType(pNamed->NameField(), "made");
  pNamed->OnCreate();
  gDrainXEvents();
  EXPECT_FALSE(pNamed->IsOpen());
  EXPECT_TRUE(fs::is_directory(mFolder / "made"));
}
