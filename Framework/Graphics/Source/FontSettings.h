#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Value.h"

// A font by family name and style.
class TFontSettings : public TDocumentNode
{
public:
  TFontSettings();
  ~TFontSettings() override;

  TObservableBaseType<TString> mFamilyName;
  // For installed fonts the font file's name without folder and extension.
  TObservableBaseType<TString> mPostScriptName;
  // Points.
  TObservableBaseType<float> mWidth;
  TObservableBaseType<float> mHeight;
  // Pixels.
  TObservableBaseType<float> mExtraHorizontalSpacing;
  TObservableBaseType<float> mExtraVerticalSpacing;
  TObservableBaseType<float> mExtraBaselineOffset;
  TObservableBaseType<bool> mAntiAlias;
  TObservableBaseType<bool> mAutoHint;
  TObservableBaseType<bool> mBold;
  TObservableBaseType<bool> mItalic;
};

// A font by file. One of these per standard font is what the skin's font
// configuration "Fonts/Config.xml" holds.
class TFontFileSettings : public TDocumentNode
{
public:
  TFontFileSettings();
  ~TFontFileSettings() override;

  // A relative path is taken under the resource folder's "Skin" folder.
  TObservableBaseType<TString> mFileName;
  // Width and height in points.
  TObservableBaseType<TPointT<int> > mSize;
  TObservableBaseType<bool> mAntiAlias;
  TObservableBaseType<bool> mAutoHint;
  // Pixels.
  TObservableBaseType<int> mBaselineOffset;
};
