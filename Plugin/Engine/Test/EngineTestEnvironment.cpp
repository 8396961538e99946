/*
 * Starts the plugin's types once for the whole test program and takes them down after the last
 * test, through a GoogleTest global environment that is registered during static initialization.
 * It also holds the conversions between text and byte arrays.
 */
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Test/PrivateTestHome.h"

#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include <gtest/gtest.h>

#include <string>

std::string TEngineTestEnvironment::sRoot;
std::vector<std::string> TEngineTestEnvironment::sMessages;

namespace
{
  class TEngineGlobalEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      TEngineTestEnvironment::sRoot = TPrivateTestHome::SMake("MorvexEngineTest");
      // Without a root nothing further is started: the failed assertion leaves SetUp here.
      ASSERT_FALSE(TEngineTestEnvironment::sRoot.empty());
      TPrivateTestHome::SStartTypes();
      TPrivateTestHome::SMakeResources(TEngineTestEnvironment::sRoot);
      PluginInit();
      TPrivateTestHome::SCaptureMessages(&TEngineTestEnvironment::sMessages);
    }

    void TearDown() override
    {
      TPrivateTestHome::SStopTypes([] { PluginExit(); });
      TPrivateTestHome::SRemove(TEngineTestEnvironment::sRoot);
    }
  };

  ::testing::Environment* const spEngineGlobalEnvironment =
    ::testing::AddGlobalTestEnvironment(new TEngineGlobalEnvironment());
}

std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

TArray<char> gBytes(const std::string& Text)
{
  TArray<char> Bytes;
  Bytes.SetSize((int)Text.size());
  for (size_t i = 0; i < Text.size(); ++i)
  {
    Bytes[(int)i] = Text[i];
  }
  return Bytes;
}

std::string gText(const TArray<char>& Bytes)
{
  // The size is passed along, so zero bytes inside the data survive and no terminator is needed.
  return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
}
