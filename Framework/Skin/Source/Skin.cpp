#include "Framework/Skin/Source/Skin.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"

const char* const TSkin::skTextureFileNames[TSkin::kNumberOfTextureFiles] =
{
  "ButtonBlending.bmp",
  "RoundButtonBlending.bmp",
  "PressedRoundButtonBlending.bmp",
  "PressedButtonBlending.bmp",
  "HScrollBarBlending.bmp",
  "VScrollBarBlending.bmp",
  "HSliderBlending.bmp",
  "VSliderBlending.bmp",
  "PanelBlending.bmp",
  "ControlBarBlending.bmp",
  "InnerBodyTexture.bmp",
  "BodyTexture.bmp"
};

TString TSkin::STextureFilePath(const TString& SetName, const TString& FileName)
{
  TDirectory SetFolder = gApplicationResourceDir();
  SetFolder.Descend("Skin");
  SetFolder.Descend("Textures");
  SetFolder.Descend(SetName);
  const TString FolderPath = SetFolder.Path();

  TString VariantName(FileName);
  VariantName.Replace(".bmp", "Win.bmp");
  if (gFileExists(FolderPath + VariantName))
  {
    return FolderPath + VariantName;
  }
  return FolderPath + FileName;
}

bool TSkin::SIsTextureSetFolderName(const TString& SetName)
{
  if (SetName.IsEmpty() || SetName == TString(".") || SetName == TString(".."))
  {
    return false;
  }
  for (int i = 0; i < SetName.Size(); ++i)
  {
    const char16_t Char = SetName[i];
    if (Char == u'/' || Char == u'\\' || Char < 0x20 || Char == 0x7F)
    {
      return false;
    }
  }
  return true;
}

bool TSkin::SIsValidTextureSet(const TString& SetName)
{
  if (SetName == TString("None"))
  {
    return true;
  }
  if (!SIsTextureSetFolderName(SetName))
  {
    return false;
  }
  for (const char* pFileName : skTextureFileNames)
  {
    const TFile File(STextureFilePath(SetName, TString(pFileName)), TByteOrder::kSystemByteOrder);
    if (!File.ExistsIgnoreCase())
    {
      return false;
    }
  }
  return true;
}
