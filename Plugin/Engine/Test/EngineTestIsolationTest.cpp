#include "Framework/CoreTypes/Test/TestIsolation.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

// Cases side by side must not change each other's files, nor the user's.
TEST(TEngineTestIsolationTest, EachProcessKeepsToFoldersOfItsOwn)
{
  TestIsolation::SExpectFoldersOfItsOwn();
}
