/*
 * Includes the file browser's headers together in one source and checks with type traits which
 * classes derive from which.
 */
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/FileBrowser/Source/DrivesToolbarView.h"
#include "Framework/FileBrowser/Source/FileBrowserInit.h"
#include "Framework/FileBrowser/Source/FileListView.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/FileBrowser/Source/NodeListPreset.h"
#include "Framework/FileBrowser/Source/NodeListView.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(FileBrowserHeaders, ClassesDeriveAsTheBrowserExpects)
{
  // The inner parentheses keep the comma between the template arguments from splitting the macro's
  // argument in two.
  EXPECT_TRUE((std::is_base_of_v<TNodeListView, TDirectoryListView>));
  EXPECT_TRUE((std::is_base_of_v<TNodeListView, TFileListView>));
  EXPECT_TRUE((std::is_base_of_v<TDirectoryNode, TDirectoryRootNode>));
  EXPECT_TRUE((std::is_base_of_v<TFocusRootView, TDiskBrowserView>));
  // The browser view cannot be created itself; a derived class has to supply the missing
  // overrides.
  EXPECT_TRUE((std::is_abstract_v<TDiskBrowserView>));
  EXPECT_TRUE((std::is_base_of_v<TDialog, TNewDirectoryDialog>));
  EXPECT_TRUE((std::is_base_of_v<TDialog, TRenameDirOrFileDialog>));
}
