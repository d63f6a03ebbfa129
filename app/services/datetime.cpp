// Dates and times in the packed MS-DOS form and their text forms.
#include "services/datetime.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "resources/resource.h"
#include "services/messages.h"
#include "services/namecase.h"
#include "services/profile.h"

std::uint16_t DateOrder = OrderMonthDayYear;

namespace {

// Field layout of the packed value.
constexpr int YearShift = 25, MonthShift = 21, DayShift = 16;
constexpr int HoursShift = 11, MinutesShift = 5;
constexpr PackedDateTime YearMask = 0x7F, MonthMask = 0x0F, DayMask = 0x1F;
constexpr PackedDateTime HoursMask = 0x1F, MinutesMask = 0x3F,
                         HalfSecondsMask = 0x1F;
constexpr PackedDateTime TimeHalf = 0x0000FFFFu;
constexpr PackedDateTime DateHalf = 0xFFFF0000u;
constexpr int PackedFirstYear = 1980;
constexpr int PackedLastYear = PackedFirstYear + static_cast<int>(YearMask);

constexpr int DaysInMonth[12] = {31, 29, 31, 30, 31, 30,
                                 31, 31, 30, 31, 30, 31};

constexpr char DateSeparators[] = " /:;-=.";
constexpr char TimeSeparators[] = " /:;-=.,";
constexpr char ShortDateDefault[] = "M/d/yy";

// The twelve names of string 1, January first, each zero-terminated, the
// list ended by an empty item.
constexpr std::size_t MonthNameLetters = 3;
constexpr int MonthCount = 12;
struct MonthNames {
  char Items[MonthCount * (MonthNameLetters + 1) + 1];
  // Month m's name; empty for a number that is no month.
  const char* Name(int month) const {
    if (month < 1 || month > MonthCount) return "";
    const char* item = Items;
    for (int m = 1; m < month && *item; ++m) item += std::strlen(item) + 1;
    return item;
  }
};

MonthNames LoadMonthNames(bool upper) {
  MonthNames names{};
  LoadTextList(IDS_MONTH_NAMES, names.Items, sizeof names.Items, upper);
  return names;
}

// A piece of a typed text between separators; not zero-terminated.
struct TextPart {
  const char* Start;
  std::size_t Length;
};

// Splits text at runs of `separator`, empty parts not counting; gives at
// most `maxParts` parts and their number.
std::size_t SplitText(const char* text, char separator, TextPart* parts,
                      std::size_t maxParts) {
  std::size_t count = 0;
  const char* p = text;
  while (*p && count < maxParts) {
    while (*p == separator) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != separator) ++p;
    parts[count++] = {start, static_cast<std::size_t>(p - start)};
  }
  return count;
}

// The part's number as atoi reads it (blanks, a sign, digits), held at a
// bound far outside every field so that a long run of digits cannot wrap
// round into a valid value.
int ReadNumber(const TextPart& part) {
  constexpr int Bound = 1000000;
  std::size_t i = 0;
  while (i < part.Length &&
         (part.Start[i] == ' ' || part.Start[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < part.Length && (part.Start[i] == '-' || part.Start[i] == '+')) {
    negative = part.Start[i] == '-';
    ++i;
  }
  int value = 0;
  for (; i < part.Length && part.Start[i] >= '0' && part.Start[i] <= '9';
       ++i) {
    if (value < Bound) value = value * 10 + (part.Start[i] - '0');
  }
  return negative ? -value : value;
}

std::int16_t ToField(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// In UTF-8 a byte outside ASCII is never a letter by itself.
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void PackDate(const DateRecord& date, PackedDateTime* value) {
  PackedDateTime year, month, day;
  if (date.Year < PackedFirstYear) {
    year = 0, month = 1, day = 1;
  } else if (date.Year > PackedLastYear) {
    year = YearMask, month = 12, day = 31;
  } else {
    year = static_cast<PackedDateTime>(date.Year - PackedFirstYear);
    month = static_cast<PackedDateTime>(date.Month) & MonthMask;
    day = static_cast<PackedDateTime>(date.Day) & DayMask;
  }
  *value = (*value & TimeHalf) | year << YearShift | month << MonthShift |
           day << DayShift;
}

void PackTime(const TimeRecord& time, PackedDateTime* value) {
  PackedDateTime hours = static_cast<PackedDateTime>(time.Hours) & HoursMask;
  PackedDateTime minutes =
      static_cast<PackedDateTime>(time.Minutes) & MinutesMask;
  PackedDateTime halves =
      static_cast<PackedDateTime>(time.Seconds / 2) & HalfSecondsMask;
  *value = (*value & DateHalf) | hours << HoursShift |
           minutes << MinutesShift | halves;
}

PackedDateTime PackDateTime(const DateRecord& date, const TimeRecord& time) {
  if (date.Year < PackedFirstYear) return EarliestDateTime;
  if (date.Year > PackedLastYear) return LatestDateTime;
  PackedDateTime value = 0;
  PackDate(date, &value);
  PackTime(time, &value);
  return value;
}

void UnpackDate(PackedDateTime value, DateRecord* date) {
  date->Day = static_cast<std::int16_t>(value >> DayShift & DayMask);
  date->Month = static_cast<std::int16_t>(value >> MonthShift & MonthMask);
  date->Year = static_cast<std::int16_t>((value >> YearShift & YearMask) +
                                         PackedFirstYear);
}

void UnpackTime(PackedDateTime value, TimeRecord* time) {
  time->Seconds = static_cast<std::int16_t>((value & HalfSecondsMask) * 2);
  time->Minutes =
      static_cast<std::int16_t>(value >> MinutesShift & MinutesMask);
  time->Hours = static_cast<std::int16_t>(value >> HoursShift & HoursMask);
}

bool IsLeapYear(int year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

bool ValidDate(const DateRecord& date) {
  if (date.Year < FirstValidYear || date.Year > LastValidYear) return false;
  if (date.Month < 1 || date.Month > 12) return false;
  if (date.Day < 1 || date.Day > DaysInMonth[date.Month - 1]) return false;
  if (date.Month == 2 && date.Day == 29 && !IsLeapYear(date.Year))
    return false;
  return true;
}

bool ValidTime(const TimeRecord& time) {
  return time.Hours >= 0 && time.Hours <= 23 && time.Minutes >= 0 &&
         time.Minutes <= 59 && time.Seconds >= 0 && time.Seconds <= 59;
}

bool MonthFromName(const char* text, int* month) {
  *month = 0;
  char start[MonthNameLetters + 1] = {};
  for (std::size_t i = 0; i + 1 < sizeof start && text[i]; ++i)
    start[i] = text[i];
  UpperCaseChars(start, std::strlen(start));
  MonthNames names = LoadMonthNames(true);
  for (int m = 1; m <= MonthCount; ++m) {
    const char* name = names.Name(m);
    if (*name && std::strncmp(start, name, MonthNameLetters) == 0) {
      *month = m;
      return true;
    }
  }
  return false;
}

bool ParseDate(const char* text, DateRecord* date) {
  const char* found = std::strpbrk(text, DateSeparators);
  if (!found) return false;
  TextPart parts[3];
  std::size_t count = SplitText(text, *found, parts, 3);

  enum { Day, Month, Year, FieldCount };
  int fields[FieldCount] = {-1, -1, -1};
  bool used[3] = {};

  for (std::size_t k = 0; k < count; ++k) {
    if (!IsLetter(parts[k].Start[0])) continue;
    int month = 0;
    if (!MonthFromName(parts[k].Start, &month)) return false;
    fields[Month] = month;
    used[k] = true;
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (used[k]) continue;
    int number = ReadNumber(parts[k]);
    if (number > 100) {
      fields[Year] = number;
      used[k] = true;
    }
  }

  static constexpr int ByOrder[3][3] = {
      {Month, Day, Year},  // month-day-year
      {Day, Month, Year},  // day-month-year
      {Year, Month, Day},  // year-month-day
  };
  const int* order = ByOrder[DateOrder < std::size(ByOrder) ? DateOrder : 0];
  for (std::size_t k = 0; k < count; ++k) {
    if (used[k]) continue;
    int number = ReadNumber(parts[k]);
    int field = order[k];
    if (fields[field] != -1) {
      field = -1;
      for (int f = Day; f < FieldCount; ++f) {
        if (fields[f] == -1) {
          field = f;
          break;
        }
      }
    }
    if (field != -1) fields[field] = number;
  }

  if (fields[Year] == -1) {
    DateRecord today;
    GetToday(&today);
    fields[Year] = today.Year;
  } else if (fields[Year] >= 0 && fields[Year] < 80) {
    fields[Year] += 2000;
  } else if (fields[Year] >= 80 && fields[Year] <= 99) {
    fields[Year] += 1900;
  }

  DateRecord result = {ToField(fields[Day]), ToField(fields[Month]),
                       ToField(fields[Year])};
  if (!ValidDate(result)) return false;
  *date = result;
  return true;
}

bool ParseTime(const char* text, TimeRecord* time) {
  const char* found = std::strpbrk(text, TimeSeparators);
  if (!found) return false;
  TextPart parts[3];
  std::size_t count = SplitText(text, *found, parts, 3);
  bool afternoon = std::strpbrk(text, "pP") != nullptr;

  TimeRecord result = *time;
  if (count > 0) {
    int hours = ReadNumber(parts[0]);
    if (afternoon && hours < 12) hours += 12;
    result.Hours = ToField(hours);
  }
  if (count > 1) result.Minutes = ToField(ReadNumber(parts[1]));
  if (count > 2) result.Seconds = ToField(ReadNumber(parts[2]));
  if (!ValidTime(result)) return false;
  *time = result;
  return true;
}

const char* MonthName(int month) {
  // The string table does not change while the program runs.
  static const MonthNames names = LoadMonthNames(false);
  return names.Name(month);
}

int MonthNumber(const char* name) {
  for (int month = 1; month <= MonthCount; ++month) {
    const char* item = MonthName(month);
    if (*item != '\0' && CompareNames(item, name) == 0) return month;
  }
  return 0;
}

void FormatTimeStamp(const std::tm& now, char* dest, std::size_t destSize) {
  if (dest == nullptr || destSize == 0) return;
  // The calendar year: a count from 1900 would read 126 for 2026.
  std::snprintf(dest, destSize, LoadText(IDS_FMT_TIME_STAMP), now.tm_mday,
                MonthName(now.tm_mon + 1), now.tm_year + 1900, now.tm_hour,
                now.tm_min);
}

void FormatDateTime(char* dest, std::size_t destSize, PackedDateTime value) {
  DateRecord date;
  TimeRecord time;
  UnpackDate(value, &date);
  UnpackTime(value, &time);
  MonthNames names = LoadMonthNames(false);
  std::snprintf(dest, destSize, LoadText(IDS_FMT_DATE_TIME), date.Day,
                names.Name(date.Month), date.Year, time.Hours, time.Minutes,
                time.Seconds);
}

void FormatDate(char* dest, std::size_t destSize, PackedDateTime value) {
  DateRecord date;
  UnpackDate(value, &date);
  MonthNames names = LoadMonthNames(false);
  std::snprintf(dest, destSize, "%02d %s %d", date.Day,
                names.Name(date.Month), date.Year);
}

void FormatTime(char* dest, std::size_t destSize, PackedDateTime value) {
  TimeRecord time;
  UnpackTime(value, &time);
  std::snprintf(dest, destSize, "%02d:%02d:%02d", time.Hours, time.Minutes,
                time.Seconds);
}

void FormatShortDateTime(char* dest, std::size_t destSize,
                         PackedDateTime value) {
  if (value == NoDateTime) return;
  DateRecord date;
  TimeRecord time;
  UnpackDate(value, &date);
  UnpackTime(value, &time);
  int year = date.Year % 100;
  int first = date.Month, second = date.Day, third = year;
  if (DateOrder == OrderDayMonthYear) {
    first = date.Day, second = date.Month;
  } else if (DateOrder == OrderYearMonthDay) {
    first = year, second = date.Month, third = date.Day;
  }
  char text[DateTimeTextSize];
  int length =
      std::snprintf(text, sizeof text, LoadText(IDS_FMT_SHORT_DATE_TIME),
                    first, second, third, time.Hours, time.Minutes);
  std::size_t used = strnlen(dest, destSize);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text ||
      used + static_cast<std::size_t>(length) >= destSize)
    return;
  std::memcpy(dest + used, text, static_cast<std::size_t>(length) + 1);
}

void GetToday(DateRecord* date) {
  const std::tm now = GetNow();
  date->Day = static_cast<std::int16_t>(now.tm_mday);
  date->Month = static_cast<std::int16_t>(now.tm_mon + 1);
  date->Year = static_cast<std::int16_t>(now.tm_year + 1900);
}

std::tm GetNow() {
  std::time_t now = std::time(nullptr);
  std::tm broken{};
  if (const std::tm* local = std::localtime(&now)) broken = *local;
  return broken;
}

void ReadIntlSettings() {
  char picture[11];  // the picture is at most 10 characters
  ReadWinIniText("intl", "sShortDate", ShortDateDefault, picture,
                 sizeof picture);
  switch (picture[0]) {
    case 'M':
      DateOrder = OrderMonthDayYear;
      break;
    case 'd':
      DateOrder = OrderDayMonthYear;
      break;
    case 'y':
      DateOrder = OrderYearMonthDay;
      break;
    default:
      break;  // an unknown picture leaves the order as it was
  }
}
