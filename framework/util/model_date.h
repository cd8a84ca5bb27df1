// Model dates and clock time. The model calendar counts whole days in years of exactly
// 365 days (day 1 = 1 January of year 0), shown through the unit key of a date parameter.
// Gregorian day numbers (day 1 = 1 January of year 0, with leap years) serve climate data.
// Clock times are OLE dates: days since 30 December 1899, the fraction being the time of
// day.
#pragma once
#include <string>

/// Model: year x 365 + days before the month + day; a month above 12 goes on into the
/// following years (13 is January of year + 1). With gregorian, the Gregorian day number.
int MonthDayYearToDay(int month, int day, int year, bool gregorian);
/// The inverse of MonthDayYearToDay. Model day 0 is month 1, day 0 of year 0; the no-value
/// day throws an int of value 0 (callers test for no value first).
void DayToMonthDayYear(int day, int* month, int* dayOfMonth, int* year, bool gregorian);
/// Year -2000 or later, month 1 to 12, day 1 to the month's length (day 0 only on 1/0/0).
bool DateIsValid(int year, int month, int day);

/// Reads integers as "%d" (unsignedOnly: "%u" without a sign) would, separated by exactly
/// the character separator, into values; how many were read (one out of range ends it).
int ReadSeparatedInts(const char* text, char separator, int count, int* values, bool unsignedOnly);

/// The text of a day count by unit key, in the thread's scratch "DateIntToStr".
const char* DateIntToStr(int day, const char* unitKey);
/// "month + 12 x year/day" (months counted on across years); empty for no value.
const char* JulianIntToStr(int day);
/// The day count of a text by unit key; empty or "NaN" give the no value.
int DateStrToInt(const char* text, const char* unitKey);
/// "month/day/year" as a day count; one number alone is that count; "" or "NaN" no value.
int DateMDYStrToInt(const char* text);
/// A date text rewritten from one unit key's form to another's; null for a null text.
const char* DateStrConvert(const char* text, const char* fromKey, const char* toKey);
/// Day of year for "U_MMDD" and "U_JULIAN" (no value kept); the count itself otherwise.
int DayOfYearByUnit(int day, const char* unitKey);
/// The half-month period (0 to 23) of a day and its length; 0, 0 for days below 1. The
/// no-value day throws an int of value 0.
void DayToHalfMonth(int day, int* period, int* length);

/// The current local time as "%H:%M:%S %a %d-%b-%Y" (English names).
std::string LocalTimeStr();

/// The current local date and time as an OLE date, to the second.
double OleDateNow();
/// The text of an OLE date in the calling thread's scratch text: type 1 "%m/%d/%Y %I:%M:%S %p",
/// 2 "%Y-%m-%d %Hh%Mm%S", 3 "%Y-%m-%dT%H:%M:%S", any other "%Y-%m-%d %H:%M:%S"; empty outside
/// the years 100 to 9999.
const char* OleDateText(double ole, int type);
/// OleDateText of the current time.
const char* OleDateNowText(int type);
/// The OLE date of a text in one of the forms OleDateText writes, or of a date alone
/// ("year-month-day" or "month/day/year"); 0 when nothing matches or the text is null.
double OleDateParse(const char* text);
