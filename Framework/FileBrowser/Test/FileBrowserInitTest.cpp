/*
 * Checks that the toolkit can be started and stopped more than once in one process. One test
 * initialises the file browser twice in a row; the other runs two full rounds of start-up and
 * shut-down, and looks after each half at the objects the views share and at the document classes
 * that can be created by name. Shut-down runs in the reverse order of start-up.
 */
#include "Framework/FileBrowser/Source/FileBrowserInit.h"

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Views/Source/Dialog.h"
#include "Framework/Views/Source/GreyColors.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/ViewsInit.h"

#include <gtest/gtest.h>

TEST(FileBrowserInit, RegistersTwiceWithoutHarm)
{
  gFileBrowserInit();
  gFileBrowserInit();
  SUCCEED();
}

namespace
{
  // The toolkit's start-up as the plug-in runs it: the file browser's
  // classes, then the views.
  TEST(TViewsInitTest, StartUpRegistersThePresetClassesAndMakesTheSharedObjects)
  {
    // The second round starts from what the first shut-down left, so a shared object that is not
    // rebuilt shows up here.
    for (int Round = 0; Round < 2; ++Round)
    {
      gFileBrowserInit();
      ViewsInit();
      for (const char* pName : { "TNodeListPreset", "TDocumentList<TNodeListPreset>" })
      {
        TDocumentNode* pNode = TDocumentNode::SCreateInstanceByName(TString(pName));
        EXPECT_NE(pNode, nullptr) << pName;
        const TPtr<TDocumentNode> pHold(pNode);
      }
      EXPECT_TRUE(TLengthPolicy::SSharedDynamicLength());
      ASSERT_TRUE(TGreyColors::SExists());
      for (int i = 0; i < TGreyColors::kNumberOfGreys; ++i)
      {
        ASSERT_NE(TGreyColors::SGrey(i), nullptr) << i;
        // Neighbouring greys differ by 17 in each channel: index 1 is (17, 17, 17), and index 15
        // gives 255, the largest value.
        EXPECT_EQ(TGreyColors::SGrey(i)->Value(), TColor(17 * i, 17 * i, 17 * i)) << i;
      }
      // An index past the last grey gives null.
      EXPECT_EQ(TGreyColors::SGrey(16), nullptr);
      EXPECT_EQ(TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc, &gRunMessageDialog);

      ViewsExit();
      gFileBrowserExit();
      EXPECT_FALSE(TGreyColors::SExists());
      EXPECT_EQ(TGreyColors::SGrey(0), nullptr);
      EXPECT_EQ(TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc, nullptr);
      // The classes stay registered until the document library stops.
      TDocumentNode* pNode = TDocumentNode::SCreateInstanceByName(TString("TNodeListPreset"));
      EXPECT_NE(pNode, nullptr);
      const TPtr<TDocumentNode> pHold(pNode);
    }
  }
}
