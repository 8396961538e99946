#pragma once

#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"

// The skin of the view toolkit, one per instance context: the types its
// drawing shares and the texture sets it draws from. Its colours, bevel
// amounts, contrast and the name of its texture set are the skin colours'
// (TSkinColors).
//
// Texture sets live in "Skin/Textures/<set name>/" of the resource folder,
// twelve bitmap files each; a file named "...Win.bmp" in place of "....bmp"
// is preferred when present. The set "None" means flat colours.
class TSkin : public TSingleton<TSkin>
{
public:
  // The shade of a texture triple and of several colour operations.
  enum TColorType
  {
    kNormalColor = 0,
    kLightColor = 1,
    kDarkColor = 2
  };

  // Which corners of an outline or a textured face are rounded.
  enum TCornerStyle
  {
    kCornersSmall = 0,
    kCornersAll = 1,
    kCornersLeft = 2,
    kCornersRight = 3,
    kCornersTop = 4,
    kCornersBottom = 5
  };

  enum TButtonState
  {
    // Selected face.
    kButtonOn = 0,
    // Normal face.
    kButtonOff = 1,
    kButtonOffHot = 2,
    kButtonOnHot = 3
  };

  enum { kNumberOfTextureFiles = 12 };

  // The twelve files of a texture set, in the order they are checked.
  static const char* const skTextureFileNames[kNumberOfTextureFiles];

  // The path of a file of a set: its "Win.bmp" variant when that exists,
  // else the plain path (which need not exist).
  static TString STextureFilePath(const TString& SetName, const TString& FileName);

  // "None", or a set whose twelve files all exist (in either form). A name
  // from a theme file becomes a folder name: anything but a single folder
  // name (empty, ".", "..", a separator or a control character in it) is no
  // set.
  static bool SIsValidTextureSet(const TString& SetName);
  static bool SIsTextureSetFolderName(const TString& SetName);
};
