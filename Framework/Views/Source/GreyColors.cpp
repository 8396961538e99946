/*
 * Keeps one heap table of observable greys that exists between SInit and SExit.
 */
#include "Framework/Views/Source/GreyColors.h"

namespace
{
  struct TGreyTable
  {
    TObservableBaseType<TColor> mGreys[TGreyColors::kNumberOfGreys];
  };

  TGreyTable* spGreyTable = nullptr;
}

void TGreyColors::SInit()
{
  // A repeated call keeps the table, so pointers from SGrey stay valid.
  if (spGreyTable)
  {
    return;
  }
  spGreyTable = new TGreyTable;
  for (int i = 0; i < kNumberOfGreys; ++i)
  {
    // (int)(i / 15.0 * 255) in exact integers.
    const int Level = i * 255 / (kNumberOfGreys - 1);
    spGreyTable->mGreys[i].SetValue(TColor(Level, Level, Level));
  }
}

void TGreyColors::SExit()
{
  // Pointers from SGrey lead into this table and dangle from here on.
  delete spGreyTable;
  spGreyTable = nullptr;
}

bool TGreyColors::SExists()
{
  return spGreyTable != nullptr;
}

TObservableBaseType<TColor>* TGreyColors::SGrey(int Index)
{
  if (!spGreyTable || Index < 0 || Index >= kNumberOfGreys)
  {
    return nullptr;
  }
  return &spGreyTable->mGreys[Index];
}
