// Dates and times: the packed MS-DOS form files are compared by, the checks
// and parsers for what the user types, the text forms shown in dialogs, lists,
// scripts and the log, and the date order from the international settings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/packeddate.h"

struct DateRecord {
  std::int16_t Day;
  std::int16_t Month;  // 1 = January
  std::int16_t Year;   // four digits
};

struct TimeRecord {
  std::int16_t Seconds;
  std::int16_t Minutes;
  std::int16_t Hours;
};

// How the three numbers of a typed or listed date are ordered.
enum DateOrderKind : std::uint16_t {
  OrderMonthDayYear = 0,
  OrderDayMonthYear = 1,
  OrderYearMonthDay = 2,
};

// Read from the short date picture by ReadIntlSettings; 0 until then.
extern std::uint16_t DateOrder;

// 0 stands for "no date" (a file missing on one side).
inline constexpr PackedDateTime NoDateTime = 0;
// 01-Jan-1980 00:00:00 and 31-Dec-2107 23:59:58, the ends of the packed
// range; dates outside it are clamped to them.
inline constexpr PackedDateTime EarliestDateTime = 0x00210000u;
inline constexpr PackedDateTime LatestDateTime = 0xFF9FBF7Du;

// Years a user may type or a script may hold.
inline constexpr int FirstValidYear = 1980;
inline constexpr int LastValidYear = 2099;

// Room for any of the formatted texts below, terminator included.
inline constexpr std::size_t DateTimeTextSize = 32;

// Replaces the date half (high 16 bits) of *value; the time half stays.
// A year before 1980 packs as 1 January 1980, one after 2107 as 31 December
// 2107.
void PackDate(const DateRecord& date, PackedDateTime* value);
// Replaces the time half (low 16 bits) of *value, seconds halved rounding
// down; the date half stays.
void PackTime(const TimeRecord& time, PackedDateTime* value);
// The whole value; a date-time outside the packed range is clamped to
// EarliestDateTime or LatestDateTime.
PackedDateTime PackDateTime(const DateRecord& date, const TimeRecord& time);

void UnpackDate(PackedDateTime value, DateRecord* date);
void UnpackTime(PackedDateTime value, TimeRecord* time);

// Years 1980 to 2099, a real day of the month.
bool ValidDate(const DateRecord& date);
bool ValidTime(const TimeRecord& time);
bool IsLeapYear(int year);

// Reads a typed date: numbers and a month name split by the first of
// " /:;-=." found, the numbers taken in DateOrder, a missing year being this
// year's and a two-digit one 1980-2079. True (and *date filled) when the
// text gives a valid date.
bool ParseDate(const char* text, DateRecord* date);
// True and the month (1 to 12) when the text begins with a month name's
// three letters, in any case; else false and month 0.
bool MonthFromName(const char* text, int* month);
// Reads a typed time: hours, then minutes and seconds if given, split by the
// first of " /:;-=.,"; a p anywhere means afternoon. Fields the text does not
// give keep what the caller put there. True when the time is valid.
bool ParseTime(const char* text, TimeRecord* time);

// Month m's name from the string table's list ("Jan" for 1), as the list
// spells it; "" for a number that is no month.
const char* MonthName(int month);
// The month (1 to 12) whose whole name the text is, in any case; 0 for none.
int MonthNumber(const char* name);

// "4 May 2026  14:06" for a local time: the log's stamps and the status
// bar's clock.
void FormatTimeStamp(const std::tm& now, char* dest, std::size_t destSize);

// "05-Jan-1996 09:07:04", the form of scripts and the settings file.
void FormatDateTime(char* dest, std::size_t destSize, PackedDateTime value);
// "05 Jan 1996" and "09:07:04", the forms of the task dialog's fields.
void FormatDate(char* dest, std::size_t destSize, PackedDateTime value);
void FormatTime(char* dest, std::size_t destSize, PackedDateTime value);
// Appends the file list's "05/01/96 09:07" (numbers in DateOrder) to dest;
// appends nothing for 0, or when the whole text would not fit.
void FormatShortDateTime(char* dest, std::size_t destSize,
                         PackedDateTime value);

// Today's local date.
void GetToday(DateRecord* date);
// The current local time broken down as the C library does (tm_mon 0 for
// January, tm_year years since 1900).
std::tm GetNow();

// Sets DateOrder from the first letter of [intl] sShortDate in WIN.INI.
void ReadIntlSettings();
