/*
 * Compares fractions by their quotients in double precision, so 8/4 equals 2/1.
 */
#include "Framework/CoreTypes/Source/Fraction.h"

bool operator==(const TFraction& First, const TFraction& Second)
{
  // Identical pairs are equal without dividing; only different pairs, such as 1/2 and 2/4, need
  // the quotients.
  if (First.Numerator() == Second.Numerator() &&
      First.Denominator() == Second.Denominator())
  {
    return true;
  }

  return First.Quotient() == Second.Quotient();
}

bool operator!=(const TFraction& First, const TFraction& Second)
{
  return First.Quotient() != Second.Quotient();
}

bool operator<(const TFraction& First, const TFraction& Second)
{
  return First.Quotient() < Second.Quotient();
}

bool operator>(const TFraction& First, const TFraction& Second)
{
  return First.Quotient() > Second.Quotient();
}
