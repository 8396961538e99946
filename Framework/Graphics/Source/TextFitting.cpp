/*
 * Shortens texts to a width by guessing from an average character width how many characters fit,
 * then correcting the guess one character at a time with real measurements. The guess only saves
 * measurements, while the correcting loops settle the length. The variants taking a font index
 * look the font up and pass it to those taking a pointer. With a null font any positive width
 * leaves a text unshortened.
 */
#include "Framework/Graphics/Source/TextFitting.h"

#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"

#include <algorithm>

namespace
{
  // The standard font of an index, null when there is none.
  TFont* sFontAt(int Index)
  {
    TFontEngine* pEngine = TFontEngine::SInstance();
    return pEngine ? pEngine->Font(Index) : nullptr;
  }

  int STextWidth(TFont* pFont, const TString& Text)
  {
    return pFont ? pFont->TextWidth(Text) : 0;
  }

  bool SFits(TFont* pFont, const TString& Text, int Width)
  {
    return STextWidth(pFont, Text) < Width;
  }

  // Grows the kept part while it fits, then shrinks it until it fits.
  void SGrowAndShrink(TFont* pFont, const TString& Text, int Offset, int Width,
    TString& rResult)
  {
    // rResult must already equal the characters of Text from Offset on, because its size gives the
    // next one to add. Growing may overshoot by one character, which the second loop removes. At
    // the end the result fits or is empty.
    while (SFits(pFont, rResult, Width) && Offset + rResult.Size() < Text.Size())
    {
      rResult.AppendChar(Text[Offset + rResult.Size()]);
    }
    while (!SFits(pFont, rResult, Width) && rResult.IsNotEmpty())
    {
      rResult.DeleteChar(rResult.Size() - 1);
    }
  }

  TString SLastChars(const TString& Text, int Count)
  {
    if (Count <= 0)
    {
      return TString();
    }
    // A count above the size gives the whole text.
    return Text.SubString(std::max(0, Text.Size() - Count));
  }

  TString SShortenLineAtEnd(const TString& Text, int Width, TFont* pFont, int DotCount)
  {
    if (Text.IsEmpty() || SFits(pFont, Text, Width))
    {
      return Text;
    }

    // A text narrower in pixels than it has characters averages 0.
    const int Average = std::max(1, STextWidth(pFont, Text) / Text.Size());
    // With 100 characters 700 wide and a width of 210, the average is 7 and the guess 30. The
    // guess is capped one below the full size, since the whole text is known not to fit.
    const int Estimate = Width / Average;
    TString Result = Text.SubString(0, std::min(std::max(Estimate, 0), Text.Size() - 1));
    SGrowAndShrink(pFont, Text, 0, Width, Result);

    if (DotCount == -1)
    {
      // The full stops overwrite kept characters: "Hello" becomes "Hel..", "Hell" becomes "Hel.",
      // and one or two characters stay as they are.
      if (Result.Size() > 4)
      {
        Result.SetChar(Result.Size() - 1, u'.');
        Result.SetChar(Result.Size() - 2, u'.');
      }
      else if (Result.Size() > 2)
      {
        Result.SetChar(Result.Size() - 1, u'.');
      }
    }
    else
    {
      // Index 2 is the lowest touched. With a DotCount of 3, "Hello" becomes "He..." and "Hell"
      // becomes "He..".
      for (int i = Result.Size() - 1; i >= std::max(2, Result.Size() - DotCount); --i)
      {
        Result.SetChar(i, u'.');
      }
    }
    return Result;
  }
}

TString gFitTextFromIndex(const TString& Text, int StartIndex, int Width, TFont* pFont)
{
  if (Text.IsEmpty())
  {
    return Text;
  }
  StartIndex = std::min(std::max(StartIndex, 0), Text.Size());

  const TString Part = Text.SubString(StartIndex);
  if (SFits(pFont, Part, Width))
  {
    return Part;
  }

  const float Average = (float)STextWidth(pFont, Part) / (float)Text.Size();
  const int Estimate = Average > 0.0f ? (int)((float)Width / Average) : Part.Size() - 1;

  TString Result = Part.SubString(0, std::min(std::max(Estimate, 0), Part.Size() - 1));
  SGrowAndShrink(pFont, Text, StartIndex, Width, Result);
  return Result;
}

TString gShortenTextInMiddle(const TString& Text, int Width, TFont* pFont)
{
  if (Text.IsEmpty() || SFits(pFont, Text, Width))
  {
    return Text;
  }

  const TString Prefix = Text.SubString(0, 1) + TString("...");
  const TString Rest = Text.SubString(1);

  // Takes "s" as the typical character and subtracts the prefix's four: a width of 100 with an "s"
  // of 6 gives 16 - 4 = 12. Narrow widths make it negative.
  int n = Width / std::max(1, STextWidth(pFont, TString("s"))) - 4;
  TString Result = Prefix + SLastChars(Rest, n);

  while (SFits(pFont, Result, Width) && n <= Rest.Size())
  {
    ++n;
    Result = Prefix + SLastChars(Rest, n);
  }
  while (n > 0 && !SFits(pFont, Result, Width))
  {
    --n;
    Result = Prefix + SLastChars(Rest, n);
  }

  // Still negative only when the prefix alone does not fit, since the first loop would otherwise
  // have raised it. Then -1 keeps three characters of the prefix, and -4 or less keeps none.
  if (n < 0)
  {
    Result = Prefix.SubString(0, std::max(0, 4 + n));
  }
  return Result;
}

TString gShortenTextAtEnd(const TString& Text, int Width, TFont* pFont, int DotCount)
{
  if (Text.NumberOfParagraphs() >= 2)
  {
    TList<TString> Lines = Text.Paragraphs();
    for (TString& rLine : Lines)
    {
      rLine = SShortenLineAtEnd(rLine, Width, pFont, DotCount);
    }
    TString Result;
    Result.SetFromParagraphs(Lines, TString("\n"));
    return Result;
  }
  return SShortenLineAtEnd(Text, Width, pFont, DotCount);
}

TString gFitTextFromIndex(const TString& Text, int StartIndex, int Width, int FontIndex)
{
  return gFitTextFromIndex(Text, StartIndex, Width, sFontAt(FontIndex));
}

TString gShortenTextInMiddle(const TString& Text, int Width, int FontIndex)
{
  return gShortenTextInMiddle(Text, Width, sFontAt(FontIndex));
}

TString gShortenTextAtEnd(const TString& Text, int Width, int FontIndex, int DotCount)
{
  return gShortenTextAtEnd(Text, Width, sFontAt(FontIndex), DotCount);
}
