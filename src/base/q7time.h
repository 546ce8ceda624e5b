// Date and time: the day numbers the data files store (01.01.1978 is day 1), German date and time
// texts and their parsing, weekday names, the German holidays with Easter, the tick counter for
// time-outs and delays that hand idle time back, and the stopwatch for the duration of a call.
// The clock is read through platform/ and cached per tick.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

inline constexpr uint32_t kTicksPerDay = 1573040;  // 18.2 ticks a second

// A calendar date with the full year (the calendar functions).
struct tDatum {
  uint16_t day;
  uint16_t month;
  uint16_t year;
};

// The last reading of the clock. year is the year - 1900 for years below 2078, else the full year.
struct tClockCache {
  int year, month, day, weekday;  // weekday 0 = Sunday
  int hour, minute, second, hundredths;
  uint32_t ticks;  // the tick count of the reading
};

// Call start values: set at start and again at each call.
extern Text& AnrufDatum;  // DD.MM.YY
extern Text& AnrufZeit;   // HH:MM:SS
extern uint16_t& Heute;   // the day number of AnrufDatum
extern uint16_t& MinDay;  // 01.01.80, the smallest date that date texts show

// Announces the module, sets the call start values and MinDay, starts the stopwatch.
void TimeUnitInit();
// Sets AnrufDatum, AnrufZeit and Heute from the clock (start of a call).
void SetAnrufStart();

// Clock and cache.
uint32_t BiosTicks();
const tClockCache& ClockNow();  // refreshed unless the tick count is that of the last reading
uint16_t Today();
Text TodayText();  // DD.MM.YY
Text NowText();    // HH:MM:SS
uint16_t MinutesNow();
int32_t SecondsNow();
int SecondNow();
int32_t HundredthsNow();
int DayOfWeek();  // 0 = Sunday
Text WeekdayName();
Text WeekdayNameOf(int weekday);  // 0 = Sunday .. 6 = Saturday

// Day numbers and texts. year: two digits (78..99 19xx, 0..77 20xx) or the year - 1900.
uint16_t DayNumber(int day, int month, int year);
void DayToDate(uint16_t n, int& day, int& month, int& year);  // year - 1900; 0 gives 0,0,0
uint16_t ParseDate(const Text& s);                             // DD.MM.YY
Text DateText(uint16_t n);                                     // DD.MM.YY, at least 01.01.80
Text WeekdayAbbr(uint16_t n);                                  // "So" for day 1
Text DosDateText(uint32_t packed);                             // DD.MM.YY of a packed file time
Text DosTimeText(uint32_t packed);                             // HH:MM

// Times of day.
uint16_t ParseHHMM(const Text& s);     // minutes
int32_t ParseHHMMSS(const Text& s);    // seconds
Text SecsToClock(int32_t seconds);     // HH:MM:SS
Text SecsToDuration(int32_t seconds);  // HH:MM:SS
Text MinSecText(int32_t n);            // n div 60 ":" n mod 60, two digits each
Text ZeroPad2(int n);                  // "07"; from 100 on the first two digits
void SetStartTime();
Text ElapsedText();  // MM:SS since SetStartTime; minutes may pass 99
// The seconds of a duration "M...M:SS" (all digits before the colon are minutes).
std::int32_t DauerSekunden(const Text& mmss);

// Calendar.
bool IsLeapYear(int year);
int32_t AbsDayNumber(const tDatum& d);  // 01.01.1970 = 1
int WeekdayOf(const tDatum& d);         // 0 = Monday .. 6 = Sunday
bool IsWeekend(const tDatum& d);
int32_t EasterSunday(int year, tDatum& d);  // Gregorian after 1582, Julian before
bool IsHoliday(const tDatum& d);

// Ticks and waiting.
uint32_t TicksSince(uint32_t start);
void TickDelay(uint16_t milliseconds);
void ReleaseSlice();

}  // namespace quor
