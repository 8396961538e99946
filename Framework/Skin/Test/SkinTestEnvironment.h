#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/String.h"

#include <string>
#include <vector>

// What the skin tests share: one core and document start-up per run inside
// a temporary HOME and XDG tree, the system's messages captured, and a
// resource folder of the process's own in that tree (a copy of the one the
// build made when MORVEX_TEST_SHIPPED_RESOURCES names it) whose texture sets
// the tests make and remove.
class TSkinTestEnvironment
{
public:
  static std::string sRoot;
  // The resource folder, ending with "/".
  static std::string sResources;
  // Every text handed to TSystem::ShowMessage, in order.
  static std::vector<std::string> sMessages;

  // A texture set "Skin/Textures/<name>" with the twelve files, each in its
  // plain form unless listed as a variant ("...Win.bmp") or as missing.
  // Other files of the folder stay.
  static void SMakeTextureSet(const std::string& Name,
    const std::vector<std::string>& Variants = {},
    const std::vector<std::string>& Missing = {});
  static void SRemoveTextureSet(const std::string& Name);

  // A file below the resource folder, its folders made.
  static void SWriteResource(const std::string& RelativePath, const std::string& Contents);
  static void SRemoveResource(const std::string& RelativePath);

  // What every skin-colour case starts from: the theme translator
  // registered, no create hook, the texture set "Default" and no default
  // theme file.
  static void SResetSkinColorResources();
};

class TSkinColors;

std::string gUtf8(const TString& Text);
void gWriteFile(const std::string& Path, const std::string& Contents);
// "r,g,b".
std::string gColorText(const TColor& Color);
// Writes the text into a theme file of the temporary folder and loads the
// skin colours from it: the load's message, empty when it succeeded.
std::string gLoadTheme(TSkinColors* pColors, const std::string& Contents);
