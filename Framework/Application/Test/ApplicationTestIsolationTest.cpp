#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/CoreTypes/Test/TestIsolation.h"

// Cases side by side must not change each other's files (the key binding
// cases' stylesheet, the cursor cases' skin), nor the user's.
TEST(TApplicationTestIsolationTest, EachProcessKeepsToFoldersOfItsOwn)
{
  TestIsolation::SExpectFoldersOfItsOwn();
}
