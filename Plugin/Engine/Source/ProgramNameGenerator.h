#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

// Invents program names of two or three words: an adverb and an adjective,
// an adjective and a noun, or an adverb or adjective, an adjective and a
// noun. Neighbouring words never start with the same two letters. Draws
// from the shared edit generator gRandomState.
class TMorvexProgramNameGenerator : public TReferenceCountable
{
public:
  TMorvexProgramNameGenerator();
  ~TMorvexProgramNameGenerator() override;

  TString Generate() const;

  // A random word of the list whose first two characters differ from those
  // of Previous; any word when Previous is empty.
  TString PickWord(const TList<TString>& List, const TString& Previous) const;

  const TList<TString>& Adverbs() const { return mAdverbs; }
  const TList<TString>& Adjectives() const { return mAdjectives; }
  const TList<TString>& Nouns() const { return mNouns; }

private:
  TList<TString> mAdverbs;
  TList<TString> mAdjectives;
  TList<TString> mNouns;
};
