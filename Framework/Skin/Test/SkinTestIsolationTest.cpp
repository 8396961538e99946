#include "Framework/CoreTypes/Test/TestIsolation.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

// The programs on the skin's test set-up write texture sets, themes, icons
// and logos into their resource folder: cases side by side must not change
// each other's, nor the user's files.
TEST(TSkinTestIsolationTest, EachProcessKeepsToFoldersOfItsOwn)
{
  TestIsolation::SExpectFoldersOfItsOwn();
}
