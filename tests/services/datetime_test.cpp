/*
 * Checks the date and time services: packing into a 32-bit value with the date in the high half
 * and the time in the low, range checks, parsing of typed text, formatting, the clock and the
 * Windows date picture. Constant tables drive the bulk of it, and one table of moments serves
 * packing, ordering and the round trip through text. Packed results are compared with a second
 * packer rather than with literal bit patterns. Parsing and the short text form depend on the
 * global DateOrder, so tests set it before each call and the fixture restores it afterwards.
 */
#include "services/datetime.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>

#ifndef _WIN32
#include "support/trees.h"
#endif

namespace {

// Every test leaves the date order as it found it.
class DateTimeTest : public testing::Test {
 protected:
  // DateOrder is a global that the parser and the short formatter read, so a value left over from
  // one test would change the results of the next.
  void SetUp() override { savedOrder_ = DateOrder; }
  void TearDown() override { DateOrder = savedOrder_; }

 private:
  std::uint16_t savedOrder_ = 0;
};

// The platform's own packer, as a second opinion on the bit layout; Linux
// has none, so there the tests' own is asked.
PackedDateTime PlatformPack(int year, int month, int day, int hours,
                            int minutes, int seconds) {
#ifndef _WIN32
  // This six-argument PackDate is a different overload from the two-argument one tested below,
  // which changes a value in place.
  return PackDate(year, month, day, hours, minutes, seconds);
#else
  // Zeroing clears the milliseconds and the day of the week; the conversion ignores the latter, so
  // it need not be worked out.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hours);
  st.wMinute = static_cast<WORD>(minutes);
  st.wSecond = static_cast<WORD>(seconds);
  FILETIME ft;
  WORD dosDate = 0, dosTime = 0;
  // Neither call shifts between time zones, so the fields come through as given. The first refuses
  // impossible dates such as 30 February, the second years outside 1980 to 2107.
  if (!SystemTimeToFileTime(&st, &ft) ||
      !FileTimeToDosDateTime(&ft, &dosDate, &dosTime)) {
    ADD_FAILURE() << "the platform cannot pack " << year << "-" << month
                  << "-" << day;
    // A function that returns a value cannot use the fatal ASSERT macros, so the failure is
    // recorded above and the caller goes on with 0.
    return 0;
  }
  // The cast must come before the shift. From 2044 on the year field, counted from 1980, reaches
  // 64 and sets the top bit of dosDate, which a shift done in int would push into the sign bit.
  return static_cast<PackedDateTime>(dosDate) << 16 | dosTime;
#endif
}

// Local time, with tm_year counted from 1900. ParseDate results for texts without a year are
// compared with this.
int ThisYear() {
  std::time_t now = std::time(nullptr);
  return std::localtime(&now)->tm_year + 1900;
}

// Takes day, month, year, the reverse of the field order in DateTimeCase, so callers name each
// field. The casts are needed because braces refuse a narrowing from int; a value beyond 16 bits
// would already be cut here.
DateRecord Date(int day, int month, int year) {
  return {static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
          static_cast<std::int16_t>(year)};
}

// The arguments run hours first but the record is filled seconds first, so the list is
// deliberately reversed. Swapping it to match the parameters would exchange hours and seconds
// without a compile error.
TimeRecord Time(int hours, int minutes, int seconds) {
  return {static_cast<std::int16_t>(seconds),
          static_cast<std::int16_t>(minutes),
          static_cast<std::int16_t>(hours)};
}

// ---- packing ----

struct DateTimeCase {
  int year, month, day, hours, minutes, seconds;
};

// Shared by three tests, so a new row must suit all of them. The rows include both ends of the
// packed range, a leap day, odd seconds, and 2044, the first year that sets the top bit of the
// packed value.
constexpr DateTimeCase PackCases[] = {
    {1980, 1, 1, 0, 0, 0},     {1996, 1, 5, 9, 7, 4},
    {1999, 12, 31, 23, 59, 58}, {2000, 2, 29, 12, 30, 1},
    {2038, 1, 19, 3, 14, 7},    {2099, 12, 31, 23, 59, 59},
    {2107, 12, 31, 23, 59, 58}, {2044, 6, 15, 0, 1, 59},
};

// For 1996-01-05 09:07:04 the date half is 16 << 9 | 1 << 5 | 5 = 0x2025 and the time half 9 << 11
// | 7 << 5 | 2 = 0x48E2, together 0x202548E2. Seconds are stored halved, so 59 is kept as 29 and
// unpacks as 58.
TEST_F(DateTimeTest, PackingAgreesWithThePlatformAndUnpacksToTheSameFields) {
  for (const auto& c : PackCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-"
                                    << c.day << " " << c.hours << ":"
                                    << c.minutes << ":" << c.seconds);
    PackedDateTime value = PackDateTime(Date(c.day, c.month, c.year),
                                        Time(c.hours, c.minutes, c.seconds));
    EXPECT_EQ(value, PlatformPack(c.year, c.month, c.day, c.hours, c.minutes,
                                  c.seconds));
    DateRecord date;
    TimeRecord time;
    UnpackDate(value, &date);
    UnpackTime(value, &time);
    EXPECT_EQ(date.Day, c.day);
    EXPECT_EQ(date.Month, c.month);
    EXPECT_EQ(date.Year, c.year);
    EXPECT_EQ(time.Hours, c.hours);
    EXPECT_EQ(time.Minutes, c.minutes);
    EXPECT_EQ(time.Seconds, c.seconds / 2 * 2);  // odd seconds round down
  }
}

TEST_F(DateTimeTest, PackedValuesCompareInTimeOrder) {
  auto key = [](const DateTimeCase& c) {
    // The seconds are halved as in the packed form. Otherwise two moments such as 23:59:58 and
    // 23:59:59 would differ here while their packed values are equal.
    return std::make_tuple(c.year, c.month, c.day, c.hours, c.minutes,
                           c.seconds / 2);
  };
  // The full cross product tries each pair both ways round and each row against itself, where
  // neither side may be less. Pairs across 2044 also show that the comparison is unsigned: a
  // signed one would put the later years first.
  for (const auto& a : PackCases) {
    for (const auto& b : PackCases) {
      PackedDateTime pa = PackDateTime(Date(a.day, a.month, a.year),
                                       Time(a.hours, a.minutes, a.seconds));
      PackedDateTime pb = PackDateTime(Date(b.day, b.month, b.year),
                                       Time(b.hours, b.minutes, b.seconds));
      EXPECT_EQ(pa < pb, key(a) < key(b)) << a.year << " vs " << b.year;
    }
  }
}

TEST_F(DateTimeTest, PackDateAndPackTimeReplaceOnlyTheirOwnHalf) {
  PackedDateTime value =
      PackDateTime(Date(5, 1, 1996), Time(9, 7, 4));
  // Only the high half may change, so 09:07:04 must survive the new date. The PackTime call after
  // it does the reverse, and its 59 seconds come back as 58.
  PackDate(Date(31, 12, 2099), &value);
  EXPECT_EQ(value, PlatformPack(2099, 12, 31, 9, 7, 4));
  PackTime(Time(23, 59, 59), &value);
  EXPECT_EQ(value, PlatformPack(2099, 12, 31, 23, 59, 58));
}

// Without the clamp 2108 would give a year field of 128, one more than its seven bits hold, and
// 1979 would give -1. The input is mid-June at 12:30:30, so a match shows that month, day and time
// are replaced along with the year.
TEST_F(DateTimeTest, DatesOutsideThePackedRangeAreClampedToItsEnds) {
  EXPECT_EQ(EarliestDateTime, PlatformPack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(LatestDateTime, PlatformPack(2107, 12, 31, 23, 59, 58));
  struct {
    int year;
    PackedDateTime expected;
  } const cases[] = {
      {1601, EarliestDateTime}, {1970, EarliestDateTime},
      {1979, EarliestDateTime}, {2108, LatestDateTime},
      {3000, LatestDateTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    PackedDateTime value =
        PackDateTime(Date(15, 6, c.year), Time(12, 30, 30));
    EXPECT_EQ(value, c.expected);
    // A clamped old file still has a date; 0 would read as "no file".
    EXPECT_NE(value, NoDateTime);
    // The date half alone clamps too, and leaves the time half alone.
    PackedDateTime halves = 0x1234u;
    // The marker 0x1234 differs from the time halves of both limits, 0 for the earliest and 0xBF7D
    // for the latest, so copying a whole limit into the value would show.
    PackDate(Date(15, 6, c.year), &halves);
    EXPECT_EQ(halves >> 16, c.expected >> 16);
    EXPECT_EQ(halves & 0xFFFFu, 0x1234u);
  }
}

// ---- checks ----

TEST_F(DateTimeTest, LeapYearsFollowTheGregorianRule) {
  struct {
    int year;
    bool leap;
  } const cases[] = {{1900, false}, {1980, true},  {1996, true},
                     {1999, false}, {2000, true},  {2004, true},
                     {2100, false}, {2400, true}};
  for (const auto& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
  // The platform's calendar (natively the C++ library's): a leap year is
  // 366 days long.
#ifndef _WIN32
  constexpr unsigned long long TicksPerDay = 1;
  // sys_days counts whole days, so the difference between two New Years is already the length of
  // the year and one tick is one day.
  auto newYear = [](int year) {
    return static_cast<unsigned long long>(
        std::chrono::sys_days{std::chrono::year{year} / 1 / 1}.time_since_epoch().count());
  };
#else
  auto newYear = [](int year) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = 1;
    st.wDay = 1;
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    // FILETIME holds a 64-bit count in two halves; the union joins them, low half first, so that
    // two dates can be subtracted.
    return ULARGE_INTEGER{{ft.dwLowDateTime, ft.dwHighDateTime}}.QuadPart;
  };
  // FILETIME ticks are 100 ns long, 10,000,000 to the second. The ull suffix keeps the product,
  // 864,000,000,000, from overflowing an int.
  constexpr unsigned long long TicksPerDay = 24ull * 60 * 60 * 10000000;
#endif
  // Covers every year that can be packed, including 2100, the one century year in the range that
  // is not a leap year. The last round also needs the New Year of 2108.
  for (int year = 1980; year <= 2107; ++year) {
    EXPECT_EQ(IsLeapYear(year),
              (newYear(year + 1) - newYear(year)) / TicksPerDay == 366)
        << year;
  }
}

// The accepted range ends in 2099 although packed values reach 2107, so a value can be packed and
// formatted and still be refused as a date.
TEST_F(DateTimeTest, ValidDateAcceptsRealDaysFrom1980To2099) {
  struct {
    int day, month, year;
    bool valid;
  } const cases[] = {
      {1, 1, 1980, true},    {31, 12, 1979, false}, {31, 12, 2099, true},
      {1, 1, 2100, false},   {29, 2, 2000, true},   {29, 2, 2100, false},
      {29, 2, 1999, false},  {28, 2, 1999, true},   {30, 2, 2000, false},
      {31, 4, 1996, false},  {30, 4, 1996, true},   {31, 1, 1996, true},
      {32, 1, 1996, false},  {0, 1, 1996, false},   {1, 0, 1996, false},
      {1, 13, 1996, false},  {-1, 1, 1996, false},  {1, -1, 1996, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidDate(Date(c.day, c.month, c.year)), c.valid)
        << c.day << "/" << c.month << "/" << c.year;
  }
}

// Each field is tried at its first value past the top and at -1. Neither 24:00:00 nor a leap
// second of 60 is accepted.
TEST_F(DateTimeTest, ValidTimeAcceptsTheHoursMinutesAndSecondsOfADay) {
  struct {
    int hours, minutes, seconds;
    bool valid;
  } const cases[] = {
      {0, 0, 0, true},     {23, 59, 59, true},  {24, 0, 0, false},
      {12, 60, 0, false},  {12, 0, 60, false},  {-1, 0, 0, false},
      {0, -1, 0, false},   {0, 0, -1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValidTime(Time(c.hours, c.minutes, c.seconds)), c.valid)
        << c.hours << ":" << c.minutes << ":" << c.seconds;
  }
}

// ---- parsing ----

TEST_F(DateTimeTest, MonthFromNameReadsTheFirstThreeLettersInAnyCase) {
  // A month of 0 marks a text that must be refused. Letters after the third do not matter, so
  // "Sept" is 9, but leading blanks or digits are not skipped.
  struct {
    const char* text;
    int month;
  } const cases[] = {
      {"JANUARY", 1}, {"jan", 1},   {"Jan.", 1},    {"feb", 2},
      {"mAr", 3},     {"Sept", 9},  {"December", 12},
      {"Ja", 0},      {"Jn", 0},    {"Foo", 0},     {"", 0},
      {" Jan", 0},    {"1Jan", 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so the check below also proves that a refused text sets
    // the month to 0 rather than leaving it untouched.
    int month = -5;
    EXPECT_EQ(MonthFromName(c.text, &month), c.month != 0) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
  }
}

// The table is constexpr and cannot ask the clock, so the test swaps this marker for ThisYear().
// Refused rows hold 0 as well, but their year is not compared.
constexpr int CurrentYear = 0;  // stands for this year in the table below

struct ParseDateCase {
  std::uint16_t order;
  const char* text;
  bool valid;
  int day = 0, month = 0, year = 0;
};

// Two-digit years split at 80: 79 is read as 2079 and 80 as 1980. A month given by name overrides
// the order, so "1996 Jan 5" and "05 Jan 1996" mean the same day. Runs of separators count as one,
// and those at either end are ignored, but a text with none at all is refused.
constexpr ParseDateCase ParseDateCases[] = {
    // Day first.
    {OrderDayMonthYear, "25/12/95", true, 25, 12, 1995},
    {OrderDayMonthYear, "25-12", true, 25, 12, CurrentYear},
    {OrderDayMonthYear, "5 jan 2001", true, 5, 1, 2001},
    {OrderDayMonthYear, "12/25/95", false},
    {OrderDayMonthYear, "29/2/1900", false},
    {OrderDayMonthYear, "29/2/2000", true, 29, 2, 2000},
    {OrderDayMonthYear, "29/2/2001", false},
    {OrderDayMonthYear, "31/4/96", false},
    {OrderDayMonthYear, "1.2.79", true, 1, 2, 2079},
    {OrderDayMonthYear, "1.2.80", true, 1, 2, 1980},
    {OrderDayMonthYear, "1 2 00", true, 1, 2, 2000},
    {OrderDayMonthYear, "05 Jan 1996", true, 5, 1, 1996},
    {OrderDayMonthYear, "5;Jan.;1996", true, 5, 1, 1996},
    {OrderDayMonthYear, "//5//1//1996//", true, 5, 1, 1996},
    {OrderDayMonthYear, "5 xyz 1996", false},
    // Month first.
    {OrderMonthDayYear, "1/2/03", true, 2, 1, 2003},
    {OrderMonthDayYear, "12/25/95", true, 25, 12, 1995},
    {OrderMonthDayYear, "25/12/95", false},
    {OrderMonthDayYear, "1996 Jan 5", true, 5, 1, 1996},
    {OrderMonthDayYear, "5 jan 2001", true, 5, 1, 2001},
    {OrderMonthDayYear, "12=31", true, 31, 12, CurrentYear},
    // Year first.
    {OrderYearMonthDay, "96-1-2", true, 2, 1, 1996},
    {OrderYearMonthDay, "2001:12:31", true, 31, 12, 2001},
    {OrderYearMonthDay, "1996 Jan 5", true, 5, 1, 1996},
    {OrderYearMonthDay, "05 Jan 1996", true, 5, 1, 1996},
    // Nothing to split at, or nothing sensible.
    {OrderDayMonthYear, "251295", false},
    {OrderMonthDayYear, "19960105", false},
    {OrderDayMonthYear, "", false},
    {OrderDayMonthYear, "   ", false},
    // Numbers too large for a field must not wrap round into a valid one
    // (67516 and 65536 + 2 leave 1980 and 2 in 16 bits).
    {OrderDayMonthYear, "1/1/67516", false},
    {OrderDayMonthYear, "1/65538/1996", false},
    {OrderDayMonthYear, "1/1/99999999999999999999", false},
    // A negative year is no year of this century.
    {OrderDayMonthYear, "1/2/-3", false},
};

TEST_F(DateTimeTest, ParseDateReadsTheNumbersInTheDateOrder) {
  for (const auto& c : ParseDateCases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ": \"" << c.text
                                    << "\"");
    DateOrder = c.order;
    // A valid date that no row expects, so an untouched record can be told from a parsed one.
    DateRecord date = Date(7, 7, 2077);
    // Fatal on a mismatch, because the checks below assume that the record was filled in, or left
    // alone, as the row says.
    ASSERT_EQ(ParseDate(c.text, &date), c.valid);
    if (c.valid) {
      EXPECT_EQ(date.Day, c.day);
      EXPECT_EQ(date.Month, c.month);
      EXPECT_EQ(date.Year, c.year == CurrentYear ? ThisYear() : c.year);
    } else {
      EXPECT_EQ(date.Day, 7);  // a refused text leaves the record alone
      EXPECT_EQ(date.Month, 7);
      EXPECT_EQ(date.Year, 2077);
    }
  }
}

struct ParseTimeCase {
  const char* text;
  bool valid;
  int hours = 0, minutes = 0, seconds = 0;
};

// At least two parts are needed, so "9" and "9pm" are refused, while in "12 pm" the suffix counts
// as the second part and gives 0 minutes. A p adds 12 only to hours below 12: 9.07 pm becomes
// 21:07 and 12:30 pm stays 12:30.
constexpr ParseTimeCase ParseTimeCases[] = {
    {"9:07", true, 9, 7, 0},
    {"9.07 pm", true, 21, 7, 0},
    {"12:30 pm", true, 12, 30, 0},
    {"12:30 am", true, 12, 30, 0},  // am is not read
    {"11,59,59 P", true, 23, 59, 59},
    {"0-0-0", true, 0, 0, 0},
    {"23:59:59", true, 23, 59, 59},
    {"9 07", true, 9, 7, 0},
    {"24:00", false},
    {"12:60", false},
    {"12:00:60", false},
    {"12 pm", true, 12, 0, 0},
    {"9", false},
    {"9pm", false},
    {"", false},
    {"65545:00", false},  // 65545 leaves 9 in 16 bits
    {"9:65543", false},
};

TEST_F(DateTimeTest, ParseTimeReadsHoursMinutesAndSeconds) {
  for (const auto& c : ParseTimeCases) {
    SCOPED_TRACE(c.text);
    // ParseTime leaves the seconds alone when the text has none, so the rows without seconds get
    // their expected 0 from here.
    TimeRecord time = Time(0, 0, 0);
    ASSERT_EQ(ParseTime(c.text, &time), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(time.Hours, c.hours);
    EXPECT_EQ(time.Minutes, c.minutes);
    EXPECT_EQ(time.Seconds, c.seconds);
  }
}

// The record is both input and output: it supplies defaults for the parts the text leaves out, so
// callers must fill it before the call.
TEST_F(DateTimeTest, ParseTimeKeepsTheFieldsTheTextDoesNotGive) {
  TimeRecord time = Time(1, 2, 30);
  ASSERT_TRUE(ParseTime("9:07", &time));
  EXPECT_EQ(time.Hours, 9);
  EXPECT_EQ(time.Minutes, 7);
  EXPECT_EQ(time.Seconds, 30);

  // The minutes start at 45 so that the expected 0 can only have been written by the parser. The
  // hour is 3 + 12 = 15.
  time = Time(1, 45, 30);
  ASSERT_TRUE(ParseTime("3: pm", &time));
  EXPECT_EQ(time.Hours, 15);
  EXPECT_EQ(time.Minutes, 0);  // " pm" is a second part that reads as 0
  EXPECT_EQ(time.Seconds, 30);

  // The hour 25 is refused, and none of the three fields may have been stored by then.
  time = Time(1, 2, 3);
  EXPECT_FALSE(ParseTime("25:00", &time));
  EXPECT_EQ(time.Hours, 1);
  EXPECT_EQ(time.Minutes, 2);
  EXPECT_EQ(time.Seconds, 3);
}

// ---- text forms ----

TEST_F(DateTimeTest, TextFormsOfAPackedValue) {
  // The combined form joins the date with hyphens, the date alone with blanks. Odd seconds show
  // the rounding of the packed value, 59 as 58, and the 2107 row shows that formatting is not
  // bound by the limit of ValidDate.
  struct {
    DateTimeCase when;
    const char* dateTime;
    const char* date;
    const char* time;
  } const cases[] = {
      {{1996, 1, 5, 9, 7, 4}, "05-Jan-1996 09:07:04", "05 Jan 1996",
       "09:07:04"},
      {{2099, 12, 31, 23, 59, 59}, "31-Dec-2099 23:59:58", "31 Dec 2099",
       "23:59:58"},
      {{1980, 1, 1, 0, 0, 0}, "01-Jan-1980 00:00:00", "01 Jan 1980",
       "00:00:00"},
      {{2107, 12, 31, 23, 59, 58}, "31-Dec-2107 23:59:58", "31 Dec 2107",
       "23:59:58"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dateTime);
    const auto& w = c.when;
    PackedDateTime value = PackDateTime(Date(w.day, w.month, w.year),
                                        Time(w.hours, w.minutes, w.seconds));
    char text[DateTimeTextSize];
    FormatDateTime(text, sizeof text, value);
    EXPECT_STREQ(text, c.dateTime);
    FormatDate(text, sizeof text, value);
    EXPECT_STREQ(text, c.date);
    FormatTime(text, sizeof text, value);
    EXPECT_STREQ(text, c.time);
  }
}

TEST_F(DateTimeTest, DialogFormsReadBackToTheSameValueInEveryOrder) {
  for (std::uint16_t order :
       {OrderMonthDayYear, OrderDayMonthYear, OrderYearMonthDay}) {
    DateOrder = order;
    for (const auto& c : PackCases) {
      // ParseDate refuses years above the valid range, so the 2107 row would fail here even though
      // it packs and formats correctly.
      if (c.year > LastValidYear) continue;  // not a date the user may type
      PackedDateTime value = PackDateTime(
          Date(c.day, c.month, c.year), Time(c.hours, c.minutes, c.seconds));
      char dateText[DateTimeTextSize], timeText[DateTimeTextSize];
      FormatDate(dateText, sizeof dateText, value);
      FormatTime(timeText, sizeof timeText, value);
      SCOPED_TRACE(testing::Message() << "order " << order << ": " << dateText
                                      << " " << timeText);
      DateRecord date{};
      TimeRecord time{};
      ASSERT_TRUE(ParseDate(dateText, &date));
      ASSERT_TRUE(ParseTime(timeText, &time));
      // Packed values are compared, not fields: the text already carries the rounded seconds, so
      // 23:59:59 is written as 23:59:58 and packs to the same value again. The named month makes
      // the text independent of DateOrder.
      EXPECT_EQ(PackDateTime(date, time), value);
    }
  }
}

// The short form has no seconds and only the last two digits of the year, so 2000 appears as 00.
// NoDateTime appends nothing, not even a blank.
TEST_F(DateTimeTest, FormatShortDateTimeAppendsTheNumbersInTheDateOrder) {
  PackedDateTime value = PackDateTime(Date(5, 1, 1996), Time(9, 7, 4));
  PackedDateTime y2k = PackDateTime(Date(31, 12, 2000), Time(23, 59, 59));
  struct {
    std::uint16_t order;
    PackedDateTime value;
    const char* appended;
  } const cases[] = {
      {OrderDayMonthYear, value, "05/01/96 09:07"},
      {OrderMonthDayYear, value, "01/05/96 09:07"},
      {OrderYearMonthDay, value, "96/01/05 09:07"},
      {OrderDayMonthYear, y2k, "31/12/00 23:59"},
      {OrderDayMonthYear, NoDateTime, ""},
      {OrderMonthDayYear, NoDateTime, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ": "
                                    << c.appended);
    DateOrder = c.order;
    // The formatter adds to text already in the buffer, unlike the three others, which start
    // afresh. The size passed is that of the whole buffer, not of the space left.
    char text[DateTimeTextSize] = "File: ";
    FormatShortDateTime(text, sizeof text, c.value);
    EXPECT_EQ(std::string(text), std::string("File: ") + c.appended);
  }
}

TEST_F(DateTimeTest, FormattingNeverWritesPastTheDestination) {
  PackedDateTime value = PackDateTime(Date(5, 1, 1996), Time(9, 7, 4));
  using Formatter = void (*)(char*, std::size_t, PackedDateTime);
  for (Formatter format : {&FormatDateTime, &FormatDate, &FormatTime}) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // With size 5 there is room for four characters and the terminator at index 4, so the text is
    // cut but still ended. Index 5 is the first byte outside and must keep its filler.
    format(buffer, 5, value);
    EXPECT_EQ(std::strlen(buffer), 4u);
    EXPECT_EQ(buffer[5], '#');
  }
  // A short-form text that would not fit whole is not appended at all.
  char buffer[16] = "0123456789";
  // The short form takes 14 characters, so with the 10 already there and a terminator it would
  // need 25 bytes. Size 12 leaves room for one character.
  FormatShortDateTime(buffer, 12, value);
  EXPECT_STREQ(buffer, "0123456789");
  // The ten digits fill the stated size and their terminator lies at index 10, just outside it.
  // The call must cope with finding no end within the size and change nothing.
  FormatShortDateTime(buffer, 10, value);  // not even terminated within size
  EXPECT_STREQ(buffer, "0123456789");
}

// ---- the clock ----

TEST_F(DateTimeTest, TodayAndNowAreTheLocalDateAndTime) {
  std::time_t before = std::time(nullptr);
  DateRecord today;
  GetToday(&today);
  std::tm now = GetNow();
  // Copied because localtime returns a pointer to shared storage that a later call may overwrite.
  // It is built from the time taken before the calls under test, so the clock can only have moved
  // forward since.
  std::tm expected = *std::localtime(&before);
  // A day that changed between the two readings makes the comparison meaningless, so the test is
  // skipped rather than failed.
  if (expected.tm_mday != today.Day) GTEST_SKIP() << "midnight passed";
  EXPECT_EQ(today.Year, expected.tm_year + 1900);
  EXPECT_EQ(today.Month, expected.tm_mon + 1);
  EXPECT_EQ(now.tm_year, expected.tm_year);
  EXPECT_EQ(now.tm_mon, expected.tm_mon);
  EXPECT_EQ(now.tm_mday, expected.tm_mday);
  // Compared as minutes since midnight, with the seconds left out because they may advance between
  // the readings.
  EXPECT_EQ(now.tm_hour * 60 + now.tm_min,
            expected.tm_hour * 60 + expected.tm_min)
      << "unless a minute just turned";
}

// ---- international settings ----

// They are read from the Windows build's win.ini.
#ifdef _WIN32
class IntlSettingsTest : public DateTimeTest {
 protected:
  // The picture lives in the user's own profile, outside the process, so it is saved here as well
  // as the DateOrder kept by the base class. The returned character count tells whether there was
  // an entry to put back.
  void SetUp() override {
    DateTimeTest::SetUp();
    hadPicture_ = GetProfileStringA("intl", "sShortDate", "", saved_,
                                    sizeof saved_) > 0;
  }
  void TearDown() override {
    // Passing nullptr removes the key, which restores a profile that had no entry at the start.
    WriteProfileStringA("intl", "sShortDate", hadPicture_ ? saved_ : nullptr);
    DateTimeTest::TearDown();
  }

 private:
  bool hadPicture_ = false;
  char saved_[64] = {};
};

TEST_F(IntlSettingsTest, TheShortDatePictureSetsTheDateOrder) {
  // In the rows that expect a change, before differs from after, so a reader that did nothing
  // would fail. The last two rows start with letters that are not recognised, x and a capital D,
  // and must leave the order as it was.
  struct {
    const char* picture;  // nullptr: no sShortDate at all
    std::uint16_t before;
    std::uint16_t after;
  } const cases[] = {
      {"dd/MM/yyyy", OrderMonthDayYear, OrderDayMonthYear},
      {"d.M.yy", OrderYearMonthDay, OrderDayMonthYear},
      {"yyyy-MM-dd", OrderMonthDayYear, OrderYearMonthDay},
      {"M/d/yy", OrderDayMonthYear, OrderMonthDayYear},
      {nullptr, OrderDayMonthYear, OrderMonthDayYear},  // "M/d/yy"
      {"xx/yy", OrderDayMonthYear, OrderDayMonthYear},
      {"Dd/MM/yy", OrderYearMonthDay, OrderYearMonthDay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture ? c.picture : "(none)");
    // For the nullptr row this deletes the key, so ReadIntlSettings has to fall back on its
    // default picture, which is month first.
    ASSERT_TRUE(WriteProfileStringA("intl", "sShortDate", c.picture));
    DateOrder = c.before;
    ReadIntlSettings();
    EXPECT_EQ(DateOrder, c.after);
  }
}

#endif

}  // namespace
