#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <ctime>

// The calendar time in the local time zone, safe on any thread; false when
// the time cannot be represented.
bool gLocalTime(time_t Time, tm& LocalTime);

// A calendar date; TDate() (all 0) stands for no date.
class TDate
{
public:
  TDate() : mYear(0), mMonth(0), mDay(0) { }
  // Day first.
  TDate(int Day, int Month, int Year) : mYear(Year), mMonth(Month), mDay(Day) { }

  // Today in local time.
  static TDate SCurrentDate();
  // The local date of a calendar time in seconds (as file status reports
  // it); today when the C library cannot convert it.
  static TDate SCreateFromStatTime(long Time);
  static TDate SCreateFromTmTime(const tm& TmTime);

  int Year() const { return mYear; }
  int Month() const { return mMonth; } // 1..12
  int Day() const { return mDay; }     // 1..31

  // As a C calendar structure at 00:00:00, normalised by mktime (days and
  // months out of range roll over); years before 1900 give 1900.
  tm TmDate() const;

private:
  int mYear;
  int mMonth;
  int mDay;
};

bool operator==(const TDate& First, const TDate& Second);
bool operator!=(const TDate& First, const TDate& Second);
bool operator<(const TDate& First, const TDate& Second);
bool operator>(const TDate& First, const TDate& Second);
bool operator>=(const TDate& First, const TDate& Second);

// A time of day.
class TDayTime
{
public:
  TDayTime() : mHours(0), mMinutes(0), mSeconds(0) { }
  TDayTime(int Hours, int Minutes, int Seconds)
    : mHours(Hours), mMinutes(Minutes), mSeconds(Seconds) { }

  // Now in local time.
  static TDayTime SCurrentDayTime();
  // 00:00:00 when the C library cannot convert the time.
  static TDayTime SCreateFromStatTime(long Time);
  static TDayTime SCreateFromTmTime(const tm& TmTime);

  int Hours() const { return mHours; }
  int Minutes() const { return mMinutes; }
  int Seconds() const { return mSeconds; } // 60 for a leap second

private:
  int mHours;
  int mMinutes;
  int mSeconds;
};

bool operator==(const TDayTime& First, const TDayTime& Second);
bool operator<(const TDayTime& First, const TDayTime& Second);
bool operator>(const TDayTime& First, const TDayTime& Second);

// "YYYY-MM-DD"; the empty string for TDate().
TString ToString(const TDate& Date);
// "HH:MM:SS"; the empty string for TDayTime(), so midnight is written empty.
TString ToString(const TDayTime& Time);

// The date in the user's own format (the locale's "%x"); "YYYY-MM-DD" when
// the locale gives none.
TString gLocalizedDateString(const TDate& Date);
