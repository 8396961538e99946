#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <stdlib.h>

// Runs a body in a child process of its own, inside a new storage context
// and with the home, configuration and temporary folders in a fresh root,
// for cases that start process-wide services (the core, the log, the audio
// side). The child's exit runs the leak check.
namespace AudioTestProcess
{
  class TChecks
  {
  public:
    void Expect(bool Condition, const std::string& What)
    {
      if (!Condition)
      {
        mFailures += "FAILED: " + What + "\n";
      }
    }

    const std::string& Failures() const { return mFailures; }

  private:
    std::string mFailures;
  };

  inline void SRunInFreshProcess(
    const std::function<void(const std::string& Root, TChecks& Checks)>& Body)
  {
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_EXIT(
      {
        TChecks Checks;

        char Template[] = "/tmp/MorvexAudioTest-XXXXXX";
        const std::string Root = ::mkdtemp(Template) ? Template : "";
        Checks.Expect(!Root.empty(), "made a test root");

        if (!Root.empty())
        {
          std::filesystem::create_directories(Root + "/tmp");
          ::setenv("HOME", (Root + "/home").c_str(), 1);
          ::setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
          ::setenv("TMPDIR", (Root + "/tmp").c_str(), 1);

          const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
          {
            const TGlobalStorage::TContextSwitch Switch(Context);
            Body(Root, Checks);
          }
          TGlobalStorage::SDestroyContext(Context);
        }

        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);

        std::fputs(Checks.Failures().c_str(), stderr);
        std::fflush(stderr);
        std::exit(Checks.Failures().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  }
}
