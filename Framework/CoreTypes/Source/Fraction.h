#pragma once

// A ratio of two integers compared by value, so 1/2 equals 2/4 (the user
// interface scale factor is one: 4/4 at 100 %, 8/4 at 200 %).
class TFraction
{
public:
  TFraction() : mNumerator(1), mDenominator(1) { }
  TFraction(int Numerator, int Denominator)
    : mNumerator(Numerator), mDenominator(Denominator) { }

  int Numerator() const { return mNumerator; }
  int Denominator() const { return mDenominator; }

  // the quotient in double precision, which all comparisons use
  double Quotient() const { return (double)mNumerator / (double)mDenominator; }

private:
  int mNumerator;
  int mDenominator; // never 0
};

bool operator==(const TFraction& First, const TFraction& Second);
bool operator!=(const TFraction& First, const TFraction& Second);
bool operator<(const TFraction& First, const TFraction& Second);
bool operator>(const TFraction& First, const TFraction& Second);
