#pragma once

// Strings, the out-of-memory text and the crash guard need their start-up
// before any test of the core types runs; the full core start-up is not
// linked into every test. Registered once for the whole test program,
// however many files include this.

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

class TCoreTypesTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    TString::SInit();
    TOutOfMemoryException::SInit();
    TStructuredExceptionHandler::SInit();
  }

  void TearDown() override
  {
    TStructuredExceptionHandler::SExit();
    TOutOfMemoryException::SExit();
    TString::SExit();
  }
};

inline ::testing::Environment* const gpCoreTypesTestEnvironment =
  ::testing::AddGlobalTestEnvironment(new TCoreTypesTestEnvironment());
