#include "Framework/CoreTypes/Test/TestIsolation.h"
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

// The font cases copy fonts into the resource folder: cases side by side
// must not change each other's, nor the user's files.
TEST(TGraphicsTestIsolationTest, EachProcessKeepsToFoldersOfItsOwn)
{
  TestIsolation::SExpectFoldersOfItsOwn();
}
