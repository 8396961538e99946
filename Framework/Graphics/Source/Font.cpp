#include "Framework/Graphics/Source/Font.h"

namespace
{
  TFraction SDefaultScaleFactor()
  {
    return TFraction(4, 4);
  }

  TFontScaleFactorFunc spScaleFactorFunc = SDefaultScaleFactor;
}

TFont::~TFont()
{
}

TFontScaleFactorFunc gSetFontScaleFactorFunc(TFontScaleFactorFunc pFunc)
{
  const TFontScaleFactorFunc pPrevious = spScaleFactorFunc;
  spScaleFactorFunc = pFunc ? pFunc : SDefaultScaleFactor;
  return pPrevious;
}

TFraction gFontUIScaleFactor()
{
  return spScaleFactorFunc();
}
