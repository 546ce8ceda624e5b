// Date and time.
#include "base/q7time.h"

#include <array>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "platform/clock.h"
#include "platform/waiter.h"

namespace quor {

namespace {

// All of the module's changing state except the last result that DayToDate remembers. The
// references below are bound to its fields, so TimeUnitInit can assign a fresh TimeState and every
// name stays valid.
struct TimeState {
  Text anrufDatum;
  Text anrufZeit;
  uint16_t heute = 0;
  // 731 is 01.01.80: two years of 365 days lie before it and day 1 is 01.01.78.
  uint16_t minDay = 731;
  tClockCache cache{};
  bool cacheValid = false;
  uint32_t cacheSetting = 0;
  struct {
    int hour, minute, second;
  } stopwatch{};
};

TimeState g;
tClockCache& cache = g.cache;

}  // namespace

Text& AnrufDatum = g.anrufDatum;
Text& AnrufZeit = g.anrufZeit;
uint16_t& Heute = g.heute;
uint16_t& MinDay = g.minDay;

namespace {

constexpr std::array<int, 13> kDaysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

const char* const kWeekdayNames[7] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                      "Donnerstag", "Freitag", "Samstag"};

// Pairs of day and month, in that order.
constexpr uint16_t kFixedHolidays[][2] = {{1, 1}, {1, 5}, {3, 10}, {24, 12}, {25, 12}, {26, 12}, {31, 12}};
// Days from Easter Sunday: Good Friday, Easter Sunday and Monday, Ascension, Whit Sunday and Whit
// Monday.
constexpr int kEasterOffsets[] = {-2, 0, 1, 39, 49, 50};

void Refresh() {
  // Both counts are taken before the clock is read. If a tick passes in between, the reading is
  // filed under the older count and the next call simply reads again.
  uint32_t ticks = platform::BiosTickCount();
  uint32_t setting = platform::ClockSettingCount();
  if (g.cacheValid && ticks == cache.ticks && setting == g.cacheSetting) return;
  // One reading gives date and time together, so no midnight can fall between them.
  platform::LocalTime t = platform::LocalNow();
  // 1996 is kept as 96, 2024 as 124 and 2078 as 2078. FullYear turns all three back into the full
  // year.
  cache.year = t.year < 2078 ? t.year - 1900 : t.year;
  cache.month = t.month;
  cache.day = t.day;
  cache.weekday = t.weekday;
  cache.hour = t.hour;
  cache.minute = t.minute;
  cache.second = t.second;
  cache.hundredths = t.hundredths;
  cache.ticks = ticks;
  g.cacheSetting = setting;
  g.cacheValid = true;
}

// Takes two-digit years as well as cached ones: 24 gives 2024, 96 gives 1996, 124 gives 2024, and
// from 1900 on the value is already full.
int FullYear(int y) { return y < 78 ? 2000 + y : y >= 1900 ? y : 1900 + y; }

int YearLength(int fullYear) { return IsLeapYear(fullYear) ? 366 : 365; }

// A field of a date or time text: a number, or 0.
int Field(const Text& s, int pos) {
  // Two digits, as nearly every stamp has them, are read in place.
  const std::size_t i = static_cast<std::size_t>(pos - 1);
  const auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
  // Testing pos first matters, because i is unsigned and would wrap for pos 0.
  if (pos >= 1 && i + 2 <= s.size() && ziffer(s[i]) && ziffer(s[i + 1])) return (s[i] - '0') * 10 + (s[i + 1] - '0');
  int32_t v = 0;
  // The slow path cuts out at most two characters from pos and leaves them to ParseNumber, so " 7"
  // or a single last digit still counts.
  return ParseNumber(MidStr(LeftStr(s, pos + 1), pos), v) ? v : 0;
}

// Unlike ZeroPad2 it never shortens: 7 gives "07", 123 stays "123", and a negative number keeps
// its sign.
Text Pad2OrMore(int32_t n) { return n < 10 && n >= 0 ? "0" + IntToStr(n) : IntToStr(n); }

// Two digits of n into out, as ZeroPad2 has them.
void TwoDigits(int n, char* out) {
  // Negative numbers become "00". The loop below brings 123 down to 12, so exactly two characters
  // are written.
  if (n < 0) n = 0;
  while (n >= 100) n /= 10;  // a longer number gives its first two
  out[0] = static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
}

// Every exported message and every time stamp asks for one: made in one piece.
Text DateOf(int day, int month, int fullYear) {
  char s[8] = {0, 0, '.', 0, 0, '.', 0, 0};
  TwoDigits(day, s);
  TwoDigits(month, s + 3);
  // The double remainder keeps the year within 0..99 even for a negative one.
  TwoDigits(((fullYear % 100) + 100) % 100, s + 6);
  return Text(s, sizeof s);
}

}  // namespace

void SetAnrufStart() {
  AnrufDatum = TodayText();
  AnrufZeit = NowText();
  // Derived from the text just stored, so Heute and AnrufDatum name the same day.
  Heute = ParseDate(AnrufDatum);
}

void TimeUnitInit() {
  InitModule("q7time");
  // The reset has to precede the calls below, since they store their results in g.
  g = TimeState{};
  SetAnrufStart();
  MinDay = ParseDate("01.01.80");
  SetStartTime();
}

uint32_t BiosTicks() { return platform::BiosTickCount(); }

const tClockCache& ClockNow() {
  Refresh();
  return cache;
}

uint16_t Today() {
  Refresh();
  return DayNumber(cache.day, cache.month, FullYear(cache.year) - 1900);
}

Text TodayText() {
  Refresh();
  return DateOf(cache.day, cache.month, FullYear(cache.year));
}

Text NowText() {
  Refresh();
  return ZeroPad2(cache.hour) + ":" + ZeroPad2(cache.minute) + ":" + ZeroPad2(cache.second);
}

uint16_t MinutesNow() {
  Refresh();
  return static_cast<uint16_t>(cache.hour * 60 + cache.minute);
}

int32_t SecondsNow() {
  Refresh();
  return (cache.hour * 60 + cache.minute) * 60 + cache.second;
}

int SecondNow() {
  Refresh();
  return cache.second;
}

int32_t HundredthsNow() {
  Refresh();
  return SecondsNow() * 100 + cache.hundredths;
}

int DayOfWeek() {
  Refresh();
  return cache.weekday;
}

Text WeekdayName() { return WeekdayNameOf(DayOfWeek()); }

// The double remainder maps any number onto the table: 7 is Sunday again and -1 is Saturday.
Text WeekdayNameOf(int weekday) { return kWeekdayNames[((weekday % 7) + 7) % 7]; }

uint16_t DayNumber(int day, int month, int year) {
  int y = year;
  int full;
  // Both forms are worked out here: y becomes the year - 1900 for the day count, full the calendar
  // year for the leap rule. 24 gives y = 124 and full = 2024.
  if (y >= 1900) {  // a full year is taken as well
    full = y;
    y -= 1900;
  } else if (y < 78) {
    full = 2000 + y;
    y += 100;
  } else {
    full = 1900 + y;
  }
  // 28470 is 78 * 365, which makes 01.01.78 day 1. For 24.12.96 this line gives 6594, the four
  // leap years 1980 to 1992 make it 6598, the leap day of 1996 gives 6599, and the 334 days before
  // December lead to 6933.
  int32_t n = day + y * 365 - 28470;
  // The leap years from 1980 up to the year before.
  const auto leapsUpTo = [](int32_t x) { return x / 4 - x / 100 + x / 400; };
  if (full > 1980) n += leapsUpTo(full - 1) - leapsUpTo(1979);
  if (month > 2 && IsLeapYear(full)) ++n;
  // A month outside 1..12 adds nothing and does not reach the table.
  if (month >= 2 && month <= 12) n += kDaysBefore[month - 1];
  return static_cast<uint16_t>(n);
}

void DayToDate(uint16_t number, int& day, int& month, int& year) {
  if (number == 0) {
    day = month = year = 0;
    return;
  }
  // Runs of records share their day: the last one is remembered.
  static uint16_t lastNumber = 0;
  static int lastDay = 0, lastMonth = 0, lastYear = 0;
  // 0 has returned above, so the initial lastNumber of 0 can never match.
  if (number == lastNumber) {
    day = lastDay;
    month = lastMonth;
    year = lastYear;
    return;
  }
  int32_t n = number;
  int full = 1978;
  // Strictly greater, so the last day of a year stays in it and n ends between 1 and 366.
  while (n > YearLength(full)) {
    n -= YearLength(full);
    ++full;
  }
  bool lowered = false;
  // The table knows only common years, so from 29 February on a leap year is moved back by one
  // day. Day 60 becomes 59 and comes out as 28 February, which the lowered flag turns into the
  // 29th; day 61 becomes 60, 1 March.
  if (IsLeapYear(full) && n >= 60) {
    --n;
    lowered = true;
  }
  int m = 1;
  while (m < 12 && kDaysBefore[m] < n) ++m;
  day = n - kDaysBefore[m - 1];
  month = m;
  if (lowered && month == 2 && day == 28) day = 29;
  year = full - 1900;
  lastNumber = number;
  lastDay = day;
  lastMonth = month;
  lastYear = year;
}

uint16_t ParseDate(const Text& s) {
  // Only the first eight characters count, so the year is always read from two digits.
  Text t = LeftStr(s, 8);
  return DayNumber(Field(t, 1), Field(t, 4), Field(t, 7));
}

Text DateText(uint16_t n) {
  if (n < MinDay) n = MinDay;
  int d, m, y;
  DayToDate(n, d, m, y);
  return DateOf(d, m, y + 1900);
}

// Day 1 was a Sunday: (1 + 6) % 7 is 0, the first name.
Text WeekdayAbbr(uint16_t n) { return LeftStr(kWeekdayNames[(n + 6) % 7], 2); }

Text DosDateText(uint32_t packed) {
  // The DOS layout: the upper word holds the day in 5 bits, the month in 4 and the years since
  // 1980 in 7. The lower word holds the time, whose seconds DosTimeText drops.
  int day = static_cast<int>((packed >> 16) & 31);
  int month = static_cast<int>((packed >> 21) & 15);
  int year = 1980 + static_cast<int>(packed >> 25);
  return DateOf(day, month, year);
}

Text DosTimeText(uint32_t packed) {
  return ZeroPad2(static_cast<int>((packed >> 11) & 31)) + ":" + ZeroPad2(static_cast<int>((packed >> 5) & 63));
}

uint16_t ParseHHMM(const Text& s) { return static_cast<uint16_t>(Field(s, 1) * 60 + Field(s, 4)); }

int32_t ParseHHMMSS(const Text& s) { return (Field(s, 1) * 60 + Field(s, 4)) * 60 + Field(s, 7); }

Text SecsToClock(int32_t seconds) {
  return Pad2OrMore(seconds / 3600) + ":" + Pad2OrMore(seconds / 60 % 60) + ":" + Pad2OrMore(seconds % 60);
}

Text SecsToDuration(int32_t seconds) { return SecsToClock(seconds); }

Text MinSecText(int32_t n) { return Pad2OrMore(n / 60) + ":" + Pad2OrMore(n % 60); }

Text ZeroPad2(int n) {
  char s[2];
  TwoDigits(n, s);
  return Text(s, 2);
}

void SetStartTime() {
  Refresh();
  g.stopwatch = {cache.hour, cache.minute, cache.second};
}

Text ElapsedText() {
  Refresh();
  int h = cache.hour - g.stopwatch.hour;
  int m = cache.minute - g.stopwatch.minute;
  int s = cache.second - g.stopwatch.second;
  // Borrows run from seconds to minutes to hours, in that order. From 23:59:50 to 00:01:05 the
  // differences are -23, -58 and -45; they become 0, 1 and 15, shown as "01:15". Only times of day
  // are compared, so whole days are lost.
  if (s < 0) {
    s += 60;
    --m;
  }
  if (m < 0) {
    m += 60;
    --h;
  }
  if (h < 0) h += 24;  // one midnight may lie between
  return Pad2OrMore(h * 60 + m) + ":" + Pad2OrMore(s);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t AbsDayNumber(const tDatum& d) {
  int32_t y = d.year;
  int m = d.month >= 1 && d.month <= 12 ? d.month : 1;
  int32_t n = kDaysBefore[m - 1] + d.day + (y - 1970) * 365 + (y - 1968) / 4 + (y - 1600) / 400 -
              (y - 1900) / 100;
  // The sum above already counts the leap day of the year itself, which January and February have
  // not reached yet.
  if (m <= 2 && IsLeapYear(y)) --n;
  return n;
}

// 01.01.1970 is number 1 and a Thursday: (1 + 2) % 7 is 3 with Monday as 0.
int WeekdayOf(const tDatum& d) { return static_cast<int>(((AbsDayNumber(d) + 2) % 7 + 7) % 7); }

bool IsWeekend(const tDatum& d) { return WeekdayOf(d) >= 5; }

int32_t EasterSunday(int year, tDatum& d) {
  int month, day;
  if (year > 1582) {
    int a = year % 19, b = year / 100, c = year % 100;
    int dd = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    int h = (19 * a + b - dd - g + 15) % 30;
    int i = c / 4, k = c % 4;
    // The 32 keeps the sum from going negative, as h is at most 29 and k at most 3. For 1996, h is
    // 13, l is 3 and mm is 0, so the sum 130 gives month 4 and day 7.
    int l = (32 + 2 * e + 2 * i - h - k) % 7;
    int mm = (a + 11 * h + 22 * l) / 451;
    month = (h + l - 7 * mm + 114) / 31;
    day = (h + l - 7 * mm + 114) % 31 + 1;
  } else {
    int a = year % 4, b = year % 7, c = year % 19;
    int dd = (19 * c + 15) % 30;
    int e = (2 * a + 4 * b - dd + 34) % 7;
    month = (dd + e + 114) / 31;
    day = (dd + e + 114) % 31 + 1;
  }
  d = tDatum{static_cast<uint16_t>(day), static_cast<uint16_t>(month), static_cast<uint16_t>(year)};
  return AbsDayNumber(d);
}

bool IsHoliday(const tDatum& d) {
  for (const auto& h : kFixedHolidays)
    if (d.day == h[0] && d.month == h[1]) return true;
  tDatum easter{};
  int32_t e = EasterSunday(d.year, easter);
  // Comparing day numbers lets the movable feasts cross month ends: 39 days after 07.04.96 is
  // 16.05.96.
  int32_t n = AbsDayNumber(d);
  for (int off : kEasterOffsets)
    if (n == e + off) return true;
  return false;
}

uint32_t TicksSince(uint32_t start) {
  uint32_t now = BiosTicks();
  // The count restarts at midnight: from 1573000 to 100 makes 140 ticks. This holds for spans
  // shorter than a day.
  return now >= start ? now - start : now + kTicksPerDay - start;
}

void TickDelay(uint16_t milliseconds) {
  // Below two ticks of about 55 ms the tick count is too coarse to measure the wait.
  if (milliseconds < 110) {
    platform::SleepMs(milliseconds);
    return;
  }
  uint32_t last = BiosTicks();
  // Rounded to the nearest tick, so 1000 ms make 18 ticks. The end is signed and 64 bits wide
  // because it may pass the day's last tick and is lowered again at midnight.
  int64_t end = static_cast<int64_t>(last) + (milliseconds + 27) / 55;
  for (;;) {
    uint32_t now = BiosTicks();
    if (now < last) end -= kTicksPerDay;  // midnight: the rest of the wait carries over
    last = now;
    if (static_cast<int64_t>(now) >= end) return;
    // A sleep, not ReleaseSlice: pending input must not cut the delay short.
    int64_t ms = (end - now) * 86400000LL / kTicksPerDay + 1;
    // Sleeping no longer than one tick at a time lets the loop notice the restart at midnight.
    platform::SleepMs(ms < platform::kOneTickMs ? ms : platform::kOneTickMs);
  }
}

void ReleaseSlice() { platform::WaitInputs(platform::kOneTickMs); }

std::int32_t DauerSekunden(const Text& mmss) {
  // Without a colon all digits are minutes, so "12" gives 720. Other characters are skipped, and
  // "3:25" gives 205.
  std::size_t colon = mmss.find(':');
  std::int32_t minutes = 0, seconds = 0;
  for (std::size_t i = 0; i < mmss.size() && i < colon; ++i)
    if (IsDigit(static_cast<unsigned char>(mmss[i]))) minutes = minutes * 10 + (mmss[i] - '0');
  if (colon != Text::npos)
    for (std::size_t i = colon + 1; i < mmss.size(); ++i)
      if (IsDigit(static_cast<unsigned char>(mmss[i]))) seconds = seconds * 10 + (mmss[i] - '0');
  return minutes * 60 + seconds;
}

}  // namespace quor
