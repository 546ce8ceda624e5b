// The clock of the host: the local date and time from the system clock and time zone, and a
// BIOS-like tick count (1573040 a day) that starts at the time of day, advances monotonically and
// wraps at midnight. Tests set a fake clock that moves only when told or when the program waits;
// whole-program tests set QUOR_FAKE_TIME="YYYY-MM-DD HH:MM:SS" (start time) and QUOR_TIME_SPEED
// (factor) in the environment.
#pragma once

#include <cstdint>

namespace quor::platform {

inline constexpr uint32_t kBiosTicksPerDay = 1573040;

struct LocalTime {
  int year;        // full year
  int month;       // 1..12
  int day;         // 1..31
  int weekday;     // 0 = Sunday
  int hour, minute, second;
  int hundredths;  // 0..99
};

// The local date and time now.
LocalTime LocalNow();
// Ticks since midnight, 0..1573039.
uint32_t BiosTickCount();
// Milliseconds on a monotonic clock (fake or scaled when those are in force).
int64_t MonotonicMs();

// How much wall time one millisecond of the program's time takes: 1 normally, 1/speed with
// QUOR_TIME_SPEED. Waits divide their timeouts by the speed.
double TimeSpeed();

// Fine-grained sleep without serving inputs (short delays).
void SleepMsRaw(int64_t ms);

// The fake clock: while set, LocalNow and BiosTickCount follow it and waits advance it instead of
// sleeping. The tick count follows the fake time of day.
void SetFakeClock(int year, int month, int day, int hour, int minute, int second,
                  int hundredths = 0);
void AdvanceFakeClock(int64_t milliseconds);
void UseRealClock();
bool FakeClockActive();
// Called whenever a wait advances the fake clock (tests inject input at chosen times).
using FakeTimeHook = void (*)(void* context);
void SetFakeTimeHook(FakeTimeHook hook, void* context);

// Counts every setting of the clock (fake set, real again), so that caches keyed on the tick count
// notice a jump of the date.
uint32_t ClockSettingCount();

// Reads QUOR_FAKE_TIME and QUOR_TIME_SPEED again (done once on first use).
void ReadClockEnvironment();

}  // namespace quor::platform
