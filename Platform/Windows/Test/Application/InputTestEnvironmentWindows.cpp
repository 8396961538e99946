#include "Framework/CoreTypes/Source/CoreTypesInit.h"

#include <gtest/gtest.h>

namespace
{
  // The core start-up once for the whole run, on the test's
  // thread (the GUI thread of these tests).
  class TInputTestEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      CoreTypesInit();
    }

    void TearDown() override
    {
      CoreTypesExit();
    }
  };

  ::testing::Environment* const spInputTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new TInputTestEnvironment());
}
