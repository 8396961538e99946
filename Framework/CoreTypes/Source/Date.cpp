#include "Framework/CoreTypes/Source/Date.h"

#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include <clocale>
#include <cstring>
#include <cwchar>

// -------------------------------------------------------------------------------------------------

TDate TDate::SCurrentDate()
{
  return SCreateFromStatTime((long)std::time(nullptr));
}

TDate TDate::SCreateFromStatTime(long Time)
{
  const time_t TimeValue = (time_t)Time;
  tm LocalTime;

  if (!gLocalTime(TimeValue, LocalTime))
  {
    const time_t Now = std::time(nullptr);
    if (!gLocalTime(Now, LocalTime))
    {
      return TDate();
    }
  }

  return SCreateFromTmTime(LocalTime);
}

TDate TDate::SCreateFromTmTime(const tm& TmTime)
{
  return TDate(TmTime.tm_mday, TmTime.tm_mon + 1, TmTime.tm_year + 1900);
}

tm TDate::TmDate() const
{
  tm Result;
  std::memset(&Result, 0, sizeof(Result));

  Result.tm_mday = mDay;
  Result.tm_mon = mMonth - 1;
  Result.tm_year = (mYear - 1900 < 0) ? 0 : mYear - 1900;

  // normalises in place; the calendar time it returns is not needed
  std::mktime(&Result);
  return Result;
}

bool operator==(const TDate& First, const TDate& Second)
{
  return First.Year() == Second.Year() && First.Month() == Second.Month() &&
    First.Day() == Second.Day();
}

bool operator!=(const TDate& First, const TDate& Second)
{
  return !(First == Second);
}

bool operator<(const TDate& First, const TDate& Second)
{
  if (First.Year() != Second.Year())
  {
    return First.Year() < Second.Year();
  }
  if (First.Month() != Second.Month())
  {
    return First.Month() < Second.Month();
  }
  return First.Day() < Second.Day();
}

bool operator>(const TDate& First, const TDate& Second)
{
  return !(First < Second) && !(First == Second);
}

bool operator>=(const TDate& First, const TDate& Second)
{
  return First > Second || First == Second;
}

// -------------------------------------------------------------------------------------------------

TDayTime TDayTime::SCurrentDayTime()
{
  return SCreateFromStatTime((long)std::time(nullptr));
}

TDayTime TDayTime::SCreateFromStatTime(long Time)
{
  const time_t TimeValue = (time_t)Time;
  tm LocalTime;

  if (!gLocalTime(TimeValue, LocalTime))
  {
    return TDayTime();
  }

  return SCreateFromTmTime(LocalTime);
}

TDayTime TDayTime::SCreateFromTmTime(const tm& TmTime)
{
  return TDayTime(TmTime.tm_hour, TmTime.tm_min, TmTime.tm_sec);
}

bool operator==(const TDayTime& First, const TDayTime& Second)
{
  return First.Hours() == Second.Hours() && First.Minutes() == Second.Minutes() &&
    First.Seconds() == Second.Seconds();
}

bool operator<(const TDayTime& First, const TDayTime& Second)
{
  if (First.Hours() != Second.Hours())
  {
    return First.Hours() < Second.Hours();
  }
  if (First.Minutes() != Second.Minutes())
  {
    return First.Minutes() < Second.Minutes();
  }
  return First.Seconds() < Second.Seconds();
}

bool operator>(const TDayTime& First, const TDayTime& Second)
{
  return !(First < Second) && !(First == Second);
}

// -------------------------------------------------------------------------------------------------

TString ToString(const TDate& Date)
{
  if (Date == TDate())
  {
    return TString();
  }

  const TString Separator("-");
  return ToString(Date.Year(), TString("%04d")) + Separator +
    ToString(Date.Month(), TString("%02d")) + Separator +
    ToString(Date.Day(), TString("%02d"));
}

TString ToString(const TDayTime& Time)
{
  if (Time == TDayTime())
  {
    return TString();
  }

  const TString Format("%02d");
  const TString Separator(":");
  return ToString(Time.Hours(), Format) + Separator + ToString(Time.Minutes(), Format) +
    Separator + ToString(Time.Seconds(), Format);
}

TString gLocalizedDateString(const TDate& Date)
{
  // the user's own date format, not the "C" locale the process runs in
  const TSystem::TSetAndRestoreLocale TimeLocale(LC_TIME, "");

  const tm TmDate = Date.TmDate();

  wchar_t Buffer[256];
  std::wmemset(Buffer, 0, 256);

  if (std::wcsftime(Buffer, 256, L"%x", &TmDate) > 0 && Buffer[0] != 0)
  {
    return TString(Buffer);
  }

  return ToString(Date);
}
