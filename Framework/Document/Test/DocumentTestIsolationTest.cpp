#include "Framework/CoreTypes/Test/TestIsolation.h"
#include "Framework/Document/Test/DocumentTestSupport.h"

// The programs on the document tests' folders (documents, the plug-in shell,
// the X11 graphics) write preferences, logs and temporary files: never into
// the user's home, whose old folders the folder functions would move.
TEST(TDocumentTestIsolationTest, TheUsersHomeStaysAsItWas)
{
  if (TestIsolation::SInChild())
  {
    TDocumentTestCore Core(TDocumentTestCore::kAllCoreTypes);
    TestIsolation::SWriteUserFolders();
    return;
  }
  TestIsolation::SRunInChild();
}
