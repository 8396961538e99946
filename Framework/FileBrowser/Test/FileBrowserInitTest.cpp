#include "Framework/FileBrowser/Source/FileBrowserInit.h"

#include <gtest/gtest.h>

TEST(FileBrowserInit, RegistersTwiceWithoutHarm)
{
  gRegisterFileBrowserClasses();
  gRegisterFileBrowserClasses();
  SUCCEED();
}
