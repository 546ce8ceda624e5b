/*
 * Pins the date and time routines to exact values, above all around 1980, 2000, 2077 and midnight.
 * One calendar counts days from 1 for 01.01.1978 and turns them into text and back; a second
 * counts from 1 for 01.01.1970 and carries weekdays, Easter and the holidays. The clock,
 * stopwatch, tick and delay tests set a fake clock first and then move it, so their results do not
 * depend on the real time.
 */
#include "base/q7time.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/waiter.h"

namespace quor {
namespace {

class Q7Time : public ::testing::Test {
 protected:
  // The fake clock outlives a test, so a date left set here would leak into the next one.
  void TearDown() override {
    platform::SetFakeTimeHook(nullptr, nullptr);
    platform::UseRealClock();
  }
};

TEST_F(Q7Time, DayNumbers) {
  EXPECT_EQ(DayNumber(1, 1, 78), 1);
  EXPECT_EQ(DayNumber(1, 1, 80), 731);
  // Years count from 1900 and two-digit years below 78 move up a century, so 0 and 100 both mean
  // 2000.
  EXPECT_EQ(DayNumber(1, 1, 0), DayNumber(1, 1, 100));
  // 22 years of 365 days are 8030, the leap days of 1980 to 1996 add 5, and counting from 1 adds
  // the last.
  EXPECT_EQ(DayNumber(1, 1, 0), 8036);
  EXPECT_EQ(DayNumber(31, 2, 97), DayNumber(3, 3, 97));  // the day is not validated
  EXPECT_EQ(DayNumber(1, 1, 77), DayNumber(1, 1, 177));   // 77 is 2077
  EXPECT_EQ(DayNumber(1, 3, 100) - DayNumber(28, 2, 100), 2);  // 2000 is a leap year
  EXPECT_EQ(DayNumber(1, 3, 200) - DayNumber(28, 2, 200), 1);  // 2100 is none
  int d, m, y;
  DayToDate(0, d, m, y);
  EXPECT_EQ(d + m + y, 0);
  DayToDate(1, d, m, y);
  EXPECT_EQ(d * 10000 + m * 100 + y, 10178);
  // Every day from 1980 to 2077 (the years that two digits reach) goes there and back, also
  // when asked twice in a row (the last day is remembered).
  for (std::uint16_t n = DayNumber(1, 1, 80); n <= DayNumber(31, 12, 77); ++n) {
    for (int zweimal = 0; zweimal < 2; ++zweimal) {
      DayToDate(n, d, m, y);
      // DayToDate gives 100 for the year 2000; the remainder turns it into 0, so the two-digit
      // reading of the year is tested as well.
      ASSERT_EQ(DayNumber(d, m, y % 100), n) << d << "." << m << "." << y;
    }
  }
}

TEST_F(Q7Time, DatesComeBackUnchanged) {
  // Days before 1980 keep their true date in DayToDate; just the text form is raised to 01.01.80.
  for (const char* s : {"01.01.78", "31.12.78", "31.12.79"}) {  // shown as 01.01.80
    int d, m, y;
    DayToDate(ParseDate(s), d, m, y);
    EXPECT_EQ(ZeroPad2(d) + "." + ZeroPad2(m) + "." + ZeroPad2(y), s);
    EXPECT_EQ(DateText(ParseDate(s)), "01.01.80");
  }
  const char* dates[] = {"01.01.80", "29.02.80", "29.02.96", "01.03.96",
                         "28.02.97", "01.03.97", "31.12.99", "01.01.00", "29.02.00", "01.03.00",
                         "31.12.00", "28.02.01", "15.06.24", "31.12.77"};
  for (const char* s : dates) {
    uint16_t n = ParseDate(s);
    EXPECT_EQ(DateText(n), s);
    int d, m, y;
    DayToDate(n, d, m, y);
    EXPECT_EQ(DayNumber(d, m, y), n) << s;
  }
  EXPECT_EQ(ParseDate("01.03.97") - ParseDate("28.02.97"), 1);
  int d, m, y;
  DayToDate(ParseDate("29.02.00"), d, m, y);
  EXPECT_EQ(d * 10000 + m * 100 + y, 290300);  // year - 1900
  EXPECT_EQ(DateText(0), "01.01.80");
  // Day 730 is 31.12.79, the last one that DateText raises.
  EXPECT_EQ(DateText(730), "01.01.80");
  // An empty text does not give day 0: its fields read as 0 and land on 8035, the day before
  // 01.01.00.
  EXPECT_EQ(ParseDate(""), ParseDate("01.01.00") - 1);
  // An unreadable field counts as 0 without an error, so this is the day before 01.01.99.
  EXPECT_EQ(ParseDate("xx.01.99"), DayNumber(0, 1, 99));
  EXPECT_EQ(ParseDate("24.12.1996"), ParseDate("24.12.19"));  // only the first 8 characters
  EXPECT_EQ(ParseHHMM("09:05"), 545);
  EXPECT_EQ(ParseHHMM(" 9: 5"), 545);  // a field read as a number, blanks first
  EXPECT_EQ(ParseHHMM("9:05"), 5);  // "9:" is no number, and the minutes are at 4 and 5
}

TEST_F(Q7Time, TextsAndFields) {
  // Day 1, 01.01.1978, was a Sunday, which anchors the weekday names to the day count.
  EXPECT_EQ(WeekdayAbbr(1), "So");
  EXPECT_EQ(WeekdayAbbr(ParseDate("23.12.96")), "Mo");
  EXPECT_EQ(ZeroPad2(7), "07");
  EXPECT_EQ(ZeroPad2(42), "42");
  // Longer numbers keep their first two digits, not their last, and negative ones become 00.
  EXPECT_EQ(ZeroPad2(123), "12");
  EXPECT_EQ(ZeroPad2(-5), "00");
  EXPECT_EQ(ZeroPad2(0), "00");
  EXPECT_EQ(ZeroPad2(10), "10");
  EXPECT_EQ(ZeroPad2(99), "99");
  EXPECT_EQ(ZeroPad2(100), "10");
  EXPECT_EQ(ZeroPad2(2026), "20");
  EXPECT_EQ(MinSecText(18 * 60 + 5), "18:05");
  EXPECT_EQ(MinSecText(59), "00:59");
  EXPECT_EQ(SecsToClock(23 * 3600 + 59 * 60 + 8), "23:59:08");
  EXPECT_EQ(SecsToDuration(65), "00:01:05");
  EXPECT_EQ(ParseHHMM("18:30"), 18 * 60 + 30);
  EXPECT_EQ(ParseHHMMSS("01:02:03"), 3723);
  EXPECT_EQ(ParseHHMM("xx:30"), 30);
  // 24.12.1996 17:45:10 as a packed file time
  uint32_t packed = (16u << 25) | (12u << 21) | (24u << 16) | (17u << 11) | (45u << 5) | 5u;
  // The packed year counts from 1980, so 16 is 1996, and the low five bits hold seconds halved, so
  // 5 stands for 10 seconds.
  EXPECT_EQ(DosDateText(packed), "24.12.96");
  EXPECT_EQ(DosTimeText(packed), "17:45");
  EXPECT_EQ(DosDateText((20u << 25) | (1u << 21) | (2u << 16)), "02.01.00");
}

TEST_F(Q7Time, Calendar) {
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(1997));
  EXPECT_EQ(AbsDayNumber({1, 1, 1970}), 1);
  EXPECT_EQ(AbsDayNumber({1, 3, 2000}) - AbsDayNumber({28, 2, 2000}), 2);
  // Here Monday is 0 and Sunday 6, so a Thursday gives 3. DayOfWeek counts differently, with
  // Sunday as 0.
  EXPECT_EQ(WeekdayOf({1, 1, 1970}), 3);
  EXPECT_EQ(WeekdayOf({26, 12, 2026}), 5);
  EXPECT_TRUE(IsWeekend({27, 12, 2026}));
  EXPECT_FALSE(IsWeekend({28, 12, 2026}));

  // 22 March (1818) and 25 April (2038) are the earliest and latest dates Easter can take.
  struct {
    int year, day, month;
  } easter[] = {{1996, 7, 4}, {1997, 30, 3}, {2000, 23, 4}, {2008, 23, 3},
                {2038, 25, 4}, {1818, 22, 3}, {1243, 12, 4}};  // the last one Julian
  for (auto& e : easter) {
    tDatum d{};
    // The date comes back in d and its day number as the result; both must name the same day.
    int32_t abs = EasterSunday(e.year, d);
    EXPECT_EQ(d.day, e.day) << e.year;
    EXPECT_EQ(d.month, e.month) << e.year;
    EXPECT_EQ(d.year, e.year);
    EXPECT_EQ(abs, AbsDayNumber(d));
    if (e.year > 1582) {
      EXPECT_EQ(WeekdayOf(d), 6) << e.year;
    }
  }
}

TEST_F(Q7Time, Holidays) {
  // The movable days hang on Easter Sunday: for 30.03.1997 they are Good Friday at -2, Monday at
  // +1, Ascension at +39 and Whitsun at +49 and +50. 24 and 31 December count as holidays, 6
  // January does not.
  struct {
    uint16_t day, month, year;
    bool holiday;
  } cases[] = {
      {28, 3, 1997, true},  {27, 3, 1997, false}, {30, 3, 1997, true},  {31, 3, 1997, true},
      {8, 5, 1997, true},   {18, 5, 1997, true},  {19, 5, 1997, true},  {20, 5, 1997, false},
      {5, 4, 1996, true},   {8, 4, 1996, true},   {16, 5, 1996, true},  {27, 5, 1996, true},
      {21, 4, 2000, true},  {24, 4, 2000, true},  {1, 6, 2000, true},   {12, 6, 2000, true},
      {2, 6, 2000, false},  {1, 1, 2000, true},   {1, 5, 1996, true},   {3, 10, 1997, true},
      {24, 12, 1996, true}, {25, 12, 2000, true}, {26, 12, 1997, true}, {31, 12, 2000, true},
      {27, 12, 1996, false}, {6, 1, 1997, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(IsHoliday({c.day, c.month, c.year}), c.holiday) << c.day << "." << c.month << "." << c.year;
}

TEST_F(Q7Time, ClockReadingsFollowTheFakeClock) {
  platform::SetFakeClock(1996, 12, 24, 18, 5, 7, 42);
  EXPECT_EQ(TodayText(), "24.12.96");
  EXPECT_EQ(Today(), ParseDate("24.12.96"));
  EXPECT_EQ(NowText(), "18:05:07");
  EXPECT_EQ(MinutesNow(), 18 * 60 + 5);
  EXPECT_EQ(SecondsNow(), (18 * 60 + 5) * 60 + 7);
  EXPECT_EQ(SecondNow(), 7);
  EXPECT_EQ(HundredthsNow(), ((18 * 60 + 5) * 60 + 7) * 100 + 42);
  // 24.12.1996 was a Tuesday, which is 2 when Sunday is 0.
  EXPECT_EQ(DayOfWeek(), 2);
  EXPECT_EQ(WeekdayName(), "Dienstag");
  EXPECT_EQ(ClockNow().year, 96);
  // Another date at the same time of day: the cache must not hand out the old date.
  platform::SetFakeClock(2001, 1, 2, 18, 5, 7, 42);
  EXPECT_EQ(TodayText(), "02.01.01");
  EXPECT_EQ(ClockNow().year, 101);
  platform::SetFakeClock(2080, 3, 1, 0, 0, 0);
  // The year comes back less 1900 for 1996 and 2001, but in full for 2080, so a caller cannot
  // simply add 1900.
  EXPECT_EQ(ClockNow().year, 2080);
  EXPECT_EQ(TodayText(), "01.03.80");

  platform::SetFakeClock(1997, 3, 1, 9, 30, 0);
  // TimeUnitInit takes the call's date and time from the clock at this moment, so the fake clock
  // has to be set before it.
  TimeUnitInit();
  EXPECT_EQ(AnrufDatum, "01.03.97");
  EXPECT_EQ(AnrufZeit, "09:30:00");
  EXPECT_EQ(Heute, ParseDate("01.03.97"));
  EXPECT_EQ(MinDay, 731);
}

TEST_F(Q7Time, Stopwatch) {
  platform::SetFakeClock(1997, 1, 1, 23, 59, 30);
  SetStartTime();
  EXPECT_EQ(ElapsedText(), "00:00");
  // 30 seconds remain of the day, so 100 seconds end at 00:01:10; the elapsed time must still be
  // 01:40 and not turn negative.
  platform::AdvanceFakeClock(100 * 1000);  // 00:01:10 the next day
  EXPECT_EQ(NowText(), "00:01:10");
  EXPECT_EQ(ElapsedText(), "01:40");
  platform::SetFakeClock(1997, 1, 1, 10, 0, 0);
  SetStartTime();
  platform::AdvanceFakeClock((2 * 60 + 5) * 60 * 1000);
  // Minutes run on past 59 instead of turning into hours.
  EXPECT_EQ(ElapsedText(), "125:00");
}

TEST_F(Q7Time, TicksAcrossMidnight) {
  platform::SetFakeClock(1997, 1, 1, 23, 59, 59);
  uint32_t start = BiosTicks();
  EXPECT_EQ(start, kTicksPerDay - 19);  // 86399 s at 18.2 Hz
  platform::AdvanceFakeClock(2000);
  uint32_t after = BiosTicks();
  EXPECT_LT(after, start);
  EXPECT_EQ(after, 18u);
  // The count restarts at midnight: 19 ticks up to the wrap and 18 after it make 37, where a plain
  // subtraction would go wrong.
  EXPECT_EQ(TicksSince(start), 37u);
  EXPECT_EQ(TicksSince(BiosTicks()), 0u);
}

TEST_F(Q7Time, Delays) {
  platform::SetFakeClock(1997, 1, 1, 12, 0, 0);
  int64_t t0 = platform::MonotonicMs();
  uint32_t k0 = BiosTicks();
  TickDelay(50);  // the fine delay
  // Under the fake clock a delay moves the time on by itself, so the test does not really wait.
  EXPECT_EQ(platform::MonotonicMs() - t0, 50);
  k0 = BiosTicks();
  TickDelay(1000);
  EXPECT_EQ(TicksSince(k0), 18u);

  // Across midnight the remaining wait carries over the wrap.
  platform::SetFakeClock(1997, 1, 1, 23, 59, 59, 50);
  // Half a second before midnight, a wait of one second ends at 00:00:00.50 of the next day.
  k0 = BiosTicks();
  TickDelay(1000);
  EXPECT_EQ(TicksSince(k0), 18u);
  EXPECT_EQ(TodayText(), "02.01.97");

  // ReleaseSlice hands back one tick at most.
  t0 = platform::MonotonicMs();
  ReleaseSlice();
  EXPECT_EQ(platform::MonotonicMs() - t0, platform::kOneTickMs);
}

}  // namespace
}  // namespace quor
