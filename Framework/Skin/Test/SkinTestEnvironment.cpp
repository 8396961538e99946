/*
 * Sets up one private resource tree for a whole test run and gives the tests helpers that fill and
 * clear it. A global gtest environment, registered during static initialisation, sets the shared
 * root and resource paths before the first test and removes the tree after the last. The helpers
 * append names to those paths, so they must not be called before that set-up has run.
 */
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Test/PrivateTestHome.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Source/Skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::string TSkinTestEnvironment::sRoot;
std::string TSkinTestEnvironment::sResources;
std::vector<std::string> TSkinTestEnvironment::sMessages;

namespace
{
  class TSkinGlobalEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      TSkinTestEnvironment::sRoot = TPrivateTestHome::SMake("MorvexSkinTest");
      // A failed ASSERT returns from SetUp at once, so the types are not started without a private
      // root.
      ASSERT_FALSE(TSkinTestEnvironment::sRoot.empty());
      TPrivateTestHome::SStartTypes();

      // The process's own resource folder; a program the build gave a
      // resource folder starts from a copy of it.
#ifdef MORVEX_TEST_SHIPPED_RESOURCES
      const std::string Shipped = MORVEX_TEST_SHIPPED_RESOURCES;
#else
      const std::string Shipped;
#endif
      const std::string Resources =
        TPrivateTestHome::SMakeResources(TSkinTestEnvironment::sRoot, Shipped);
      fs::create_directories(Resources + "Skin/Textures");

      TSkinTestEnvironment::sResources = gUtf8(gApplicationResourceDir().Path());
      // The helpers join paths by plain concatenation, so the folder the application reports must
      // equal the one just made, down to its trailing slash.
      ASSERT_EQ(TSkinTestEnvironment::sResources, Resources);

      TPrivateTestHome::SCaptureMessages(&TSkinTestEnvironment::sMessages);
    }

    void TearDown() override
    {
      // The types stop while their folders still exist; the root goes last.
      TPrivateTestHome::SStopTypes();
      TPrivateTestHome::SRemove(TSkinTestEnvironment::sRoot);
    }
  };

  ::testing::Environment* const spSkinGlobalEnvironment =
    ::testing::AddGlobalTestEnvironment(new TSkinGlobalEnvironment());
}

void TSkinTestEnvironment::SMakeTextureSet(const std::string& Name,
  const std::vector<std::string>& Variants, const std::vector<std::string>& Missing)
{
  const std::string Folder = sResources + "Skin/Textures/" + Name + "/";
  fs::create_directories(Folder);
  for (const char* pFile : TSkin::skTextureFileNames)
  {
    std::string File(pFile);
    std::string Variant(File);
    // The last four characters give way to the variant's ending: "PanelBlending.bmp" becomes
    // "PanelBlendingWin.bmp".
    Variant.replace(Variant.size() - 4, 4, "Win.bmp");
    std::error_code Ignored;
    // Both forms go first, so a set made again with other lists keeps no texture file of the
    // earlier call. The error code keeps an absent file from throwing.
    fs::remove(Folder + File, Ignored);
    fs::remove(Folder + Variant, Ignored);
    // Missing is looked at before the variants, so a name in both lists gets no file.
    if (std::find(Missing.begin(), Missing.end(), File) != Missing.end())
    {
      continue;
    }
    if (std::find(Variants.begin(), Variants.end(), File) != Variants.end())
    {
      File = Variant;
    }
    gWriteFile(Folder + File, "BM");
  }
}

void TSkinTestEnvironment::SRemoveTextureSet(const std::string& Name)
{
  std::error_code Ignored;
  fs::remove_all(sResources + "Skin/Textures/" + Name, Ignored);
}

void TSkinTestEnvironment::SWriteResource(const std::string& RelativePath,
  const std::string& Contents)
{
  const std::string Path = sResources + RelativePath;
  // gWriteFile makes no folders, and an ofstream cannot open a file in a folder that does not
  // exist.
  fs::create_directories(fs::path(Path).parent_path());
  gWriteFile(Path, Contents);
}

void TSkinTestEnvironment::SRemoveResource(const std::string& RelativePath)
{
  std::error_code Ignored;
  fs::remove(sResources + RelativePath, Ignored);
}

void TSkinTestEnvironment::SResetSkinColorResources()
{
  TSkinColors::SRegisterDocumentTranslator();
  TSkinColors::SSetCreateHook(nullptr);
  // With both lists empty this also undoes variants or gaps an earlier case left in "Default".
  SMakeTextureSet("Default");
  SRemoveResource("Skin/DefaultTheme.xml");
}

std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

void gWriteFile(const std::string& Path, const std::string& Contents)
{
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File << Contents;
}

std::string gColorText(const TColor& Color)
{
  return std::to_string(Color.Red()) + "," + std::to_string(Color.Green()) + "," +
    std::to_string(Color.Blue());
}

std::string gLoadTheme(TSkinColors* pColors, const std::string& Contents)
{
  const std::string Path = TSkinTestEnvironment::sRoot + "/tmp/Theme.xml";
  gWriteFile(Path, Contents);
  // Only a TReadableException becomes the returned text; an exception of another type passes on to
  // the calling test.
  try
  {
    pColors->LoadFromFile(TString(Path.c_str(), TString::kUtf8));
  }
  catch (const TReadableException& Exception)
  {
    return gUtf8(Exception.Message());
  }
  return std::string();
}
