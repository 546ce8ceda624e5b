// The host clock, the tick count and the fake clock.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quor::platform {
namespace {

constexpr int64_t kMsPerDay = 86400000;

// Local civil time as milliseconds since 01.01.1970 00:00 local (no zone, no summer time).
int64_t CivilMs(int year, int month, int day, int hour, int minute, int second, int ms) {
  using namespace std::chrono;
  auto days = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                       std::chrono::day(static_cast<unsigned>(day)))
                  .time_since_epoch()
                  .count();
  return static_cast<int64_t>(days) * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

LocalTime FromCivilMs(int64_t civil) {
  using namespace std::chrono;
  int64_t days = FloorDiv(civil, kMsPerDay);
  int64_t msOfDay = civil - days * kMsPerDay;
  sys_days sd{std::chrono::days(days)};
  year_month_day ymd{sd};
  LocalTime t{};
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.weekday = static_cast<int>(weekday(sd).c_encoding());
  t.hour = static_cast<int>(msOfDay / 3600000);
  t.minute = static_cast<int>(msOfDay / 60000 % 60);
  t.second = static_cast<int>(msOfDay / 1000 % 60);
  t.hundredths = static_cast<int>(msOfDay / 10 % 100);
  return t;
}

int64_t RealMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The system's local time now, as civil milliseconds.
int64_t RealCivilMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &lt);
  return CivilMs(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
                 static_cast<int>(ts.tv_nsec / 1000000));
}

enum class Mode { Real, Scaled, Fake };

struct ClockState {
  bool envRead = false;
  Mode mode = Mode::Real;
  double speed = 1.0;
  // Scaled: civil time = startCivil + (monotonic - startMono) * speed.
  int64_t startCivil = 0;
  int64_t startMono = 0;
  // Real: the tick count starts at the time of day of the first reading and then follows the
  // monotonic clock, so that it never jumps with a change of the system time.
  bool realTickBase = false;
  int64_t realBaseMsOfDay = 0;
  int64_t realBaseMono = 0;
  // Fake.
  int64_t fakeCivil = 0;
  FakeTimeHook hook = nullptr;
  void* hookContext = nullptr;
  uint32_t settings = 0;
};

ClockState g;

bool ParseFakeTime(const char* s, int64_t& civil) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  int n = std::sscanf(s, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
  if (n != 3 && n != 6) return false;
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      se < 0 || se > 59)
    return false;
  civil = CivilMs(y, mo, d, h, mi, se, 0);
  return true;
}

void EnsureEnv() {
  if (g.envRead) return;
  g.envRead = true;
  if (g.mode == Mode::Fake) return;
  const char* ft = std::getenv("QUOR_FAKE_TIME");
  const char* sp = std::getenv("QUOR_TIME_SPEED");
  int64_t start = 0;
  bool haveStart = ft && *ft && ParseFakeTime(ft, start);
  double speed = 1.0;
  if (sp && *sp) {
    char* end = nullptr;
    double v = std::strtod(sp, &end);
    if (end != sp && *end == 0 && v > 0 && v <= 1e6) speed = v;
  }
  if (!haveStart && speed == 1.0) {
    g.mode = Mode::Real;
    return;
  }
  g.mode = Mode::Scaled;
  g.speed = speed;
  g.startMono = RealMonotonicMs();
  g.startCivil = haveStart ? start : RealCivilMs();
}

int64_t NowCivil() {
  EnsureEnv();
  switch (g.mode) {
    case Mode::Fake: return g.fakeCivil;
    case Mode::Scaled:
      return g.startCivil + static_cast<int64_t>((RealMonotonicMs() - g.startMono) * g.speed);
    case Mode::Real: break;
  }
  return RealCivilMs();
}

uint32_t TicksOfMsOfDay(int64_t msOfDay) {
  return static_cast<uint32_t>(msOfDay * kBiosTicksPerDay / kMsPerDay);
}

}  // namespace

LocalTime LocalNow() { return FromCivilMs(NowCivil()); }

uint32_t BiosTickCount() {
  EnsureEnv();
  if (g.mode != Mode::Real) {
    int64_t c = NowCivil();
    return TicksOfMsOfDay(c - FloorDiv(c, kMsPerDay) * kMsPerDay);
  }
  int64_t mono = RealMonotonicMs();
  if (!g.realTickBase) {
    int64_t c = RealCivilMs();
    g.realBaseMsOfDay = c - FloorDiv(c, kMsPerDay) * kMsPerDay;
    g.realBaseMono = mono;
    g.realTickBase = true;
  }
  return TicksOfMsOfDay((g.realBaseMsOfDay + (mono - g.realBaseMono)) % kMsPerDay);
}

int64_t MonotonicMs() {
  EnsureEnv();
  switch (g.mode) {
    case Mode::Fake: return g.fakeCivil;
    case Mode::Scaled: return static_cast<int64_t>((RealMonotonicMs() - g.startMono) * g.speed);
    case Mode::Real: break;
  }
  return RealMonotonicMs();
}

double TimeSpeed() {
  EnsureEnv();
  return g.mode == Mode::Scaled ? g.speed : 1.0;
}

void SleepMsRaw(int64_t ms) {
  if (ms <= 0) return;
  EnsureEnv();
  if (g.mode == Mode::Fake) {
    AdvanceFakeClock(ms);
    return;
  }
  double real = static_cast<double>(ms) / TimeSpeed();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(real / 1000);
  ts.tv_nsec = static_cast<long>((real - ts.tv_sec * 1000.0) * 1e6);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void SetFakeClock(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  g.envRead = true;
  g.mode = Mode::Fake;
  g.fakeCivil = CivilMs(year, month, day, hour, minute, second, hundredths * 10);
  ++g.settings;
}

void AdvanceFakeClock(int64_t milliseconds) {
  if (g.mode != Mode::Fake || milliseconds <= 0) return;
  g.fakeCivil += milliseconds;
  if (g.hook) g.hook(g.hookContext);
}

// Back to the real clock, with nothing left of a test's fake (its hook included); the count of
// settings goes on, so that caches notice.
void UseRealClock() {
  std::uint32_t settings = g.settings + 1;
  g = ClockState{};
  g.envRead = true;
  g.settings = settings;
}

bool FakeClockActive() { return g.mode == Mode::Fake; }

void SetFakeTimeHook(FakeTimeHook hook, void* context) {
  g.hook = hook;
  g.hookContext = context;
}

uint32_t ClockSettingCount() { return g.settings; }

void ReadClockEnvironment() {
  g.envRead = false;
  g.mode = Mode::Real;
  g.realTickBase = false;
  ++g.settings;
  EnsureEnv();
}

}  // namespace quor::platform
