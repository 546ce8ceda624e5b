#include "platform/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/waiter.h"

namespace quor::platform {
namespace {

class Clock : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearWaits();
    SetFakeTimeHook(nullptr, nullptr);
    unsetenv("QUOR_FAKE_TIME");
    unsetenv("QUOR_TIME_SPEED");
    UseRealClock();
  }
};

TEST_F(Clock, FakeClockDateTimeAndTicks) {
  SetFakeClock(2000, 2, 28, 23, 59, 59, 50);
  LocalTime t = LocalNow();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.weekday, 1);  // Monday
  EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 235959);
  EXPECT_EQ(t.hundredths, 50);
  EXPECT_EQ(BiosTickCount(), kBiosTicksPerDay - 10);
  AdvanceFakeClock(500);  // over midnight into the leap day
  t = LocalNow();
  EXPECT_EQ(t.month * 100 + t.day, 229);
  EXPECT_EQ(BiosTickCount(), 0u);
  AdvanceFakeClock(12 * 3600 * 1000);
  EXPECT_EQ(BiosTickCount(), kBiosTicksPerDay / 2);
  SetFakeClock(1999, 12, 31, 23, 59, 59);
  AdvanceFakeClock(1000);
  t = LocalNow();
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20000101);
  EXPECT_EQ(t.weekday, 6);
  EXPECT_TRUE(FakeClockActive());
}

TEST_F(Clock, RealTicksFollowTheTimeOfDayAndNeverGoBack) {
  UseRealClock();
  LocalTime t = LocalNow();
  int secs = (t.hour * 60 + t.minute) * 60 + t.second;
  if (secs < 5 || secs > 86395) GTEST_SKIP() << "too close to midnight";
  uint32_t ticks = BiosTickCount();
  double expect = secs * 18.2065;
  EXPECT_NEAR(static_cast<double>(ticks), expect, 40.0);
  int64_t m0 = MonotonicMs();
  SleepMsRaw(60);
  EXPECT_GE(MonotonicMs() - m0, 60);
  EXPECT_GE(BiosTickCount(), ticks + 1);
}

TEST_F(Clock, EnvironmentSetsStartAndSpeed) {
  setenv("QUOR_FAKE_TIME", "2026-12-24 23:59:58", 1);
  setenv("QUOR_TIME_SPEED", "1000", 1);
  ReadClockEnvironment();
  EXPECT_FALSE(FakeClockActive());
  EXPECT_EQ(TimeSpeed(), 1000.0);
  LocalTime t = LocalNow();
  EXPECT_EQ(t.day, 24);
  EXPECT_EQ(t.hour * 100 + t.minute, 2359);
  SleepMsRaw(3000);  // three seconds of the box's time, three milliseconds of ours
  t = LocalNow();
  EXPECT_EQ(t.month * 100 + t.day, 1225);
  EXPECT_LT(BiosTickCount(), 1000u);

  setenv("QUOR_FAKE_TIME", "gestern", 1);
  unsetenv("QUOR_TIME_SPEED");
  ReadClockEnvironment();
  EXPECT_EQ(TimeSpeed(), 1.0);
  EXPECT_GE(LocalNow().year, 2024);
}

struct PipeFixture {
  int fds[2] = {-1, -1};
  int calls = 0;
  int lastEvents = 0;
  bool drain = true;
  PipeFixture() { EXPECT_EQ(pipe(fds), 0); }
  ~PipeFixture() {
    close(fds[0]);
    close(fds[1]);
  }
  void Put(const char* s) { EXPECT_GT(write(fds[1], s, 1), 0); }
  static void Handler(int fd, int events, void* ctx) {
    auto* p = static_cast<PipeFixture*>(ctx);
    ++p->calls;
    p->lastEvents = events;
    char buf[64];
    if (p->drain) {
      EXPECT_GT(read(fd, buf, sizeof buf), 0);
    }
  }
};

TEST_F(Clock, FakeWaitsAdvanceTheClockByAtMostOneTick) {
  SetFakeClock(1997, 1, 1, 12, 0, 0);
  PipeFixture p;
  RegisterWait(p.fds[0], kWaitRead, PipeFixture::Handler, &p);
  int64_t t0 = MonotonicMs();
  EXPECT_EQ(WaitInputs(1000), 0);
  EXPECT_EQ(MonotonicMs() - t0, kOneTickMs);
  EXPECT_EQ(WaitInputs(10), 0);
  EXPECT_EQ(MonotonicMs() - t0, kOneTickMs + 10);

  p.Put("x");
  t0 = MonotonicMs();
  EXPECT_EQ(WaitInputs(1000), 1);
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(p.lastEvents & kWaitRead, kWaitRead);
  EXPECT_LE(MonotonicMs() - t0, 1);

  // A pending source ends the wait at once, but time still moves.
  static bool pending = true;
  auto probe = [](void*) { return pending; };
  RegisterPending(probe, nullptr);
  t0 = MonotonicMs();
  EXPECT_EQ(WaitInputs(1000), 1);
  EXPECT_EQ(MonotonicMs() - t0, 1);
  // ... but never shortens a sleep.
  SleepMs(500);
  EXPECT_EQ(MonotonicMs() - t0, 501);
  UnregisterPending(probe, nullptr);
  UnregisterWait(p.fds[0]);
  p.Put("y");
  EXPECT_EQ(WaitInputs(20), 0);
  EXPECT_EQ(p.calls, 1);
}

TEST_F(Clock, InputArrivesAtAChosenFakeTime) {
  SetFakeClock(1997, 1, 1, 12, 0, 0);
  PipeFixture p;
  RegisterWait(p.fds[0], kWaitRead, PipeFixture::Handler, &p);
  struct Script {
    PipeFixture* p;
    int64_t at;
    bool sent = false;
  } script{&p, MonotonicMs() + 2000};
  SetFakeTimeHook(
      [](void* ctx) {
        auto* s = static_cast<Script*>(ctx);
        if (!s->sent && MonotonicMs() >= s->at) {
          s->p->Put("k");
          s->sent = true;
        }
      },
      &script);
  int64_t t0 = MonotonicMs();
  int waits = 0;
  while (p.calls == 0 && waits < 1000) {
    WaitInputs(kOneTickMs);
    ++waits;
  }
  EXPECT_EQ(p.calls, 1);
  EXPECT_GE(MonotonicMs() - t0, 2000);
  EXPECT_LE(MonotonicMs() - t0, 2000 + 2 * kOneTickMs);
}

TEST_F(Clock, RealWaitsEndOnInputOrAfterOneTick) {
  UseRealClock();
  PipeFixture p;
  RegisterWait(p.fds[0], kWaitRead, PipeFixture::Handler, &p);
  int64_t t0 = MonotonicMs();
  EXPECT_EQ(WaitInputs(5000), 0);
  int64_t took = MonotonicMs() - t0;
  EXPECT_GE(took, kOneTickMs - 1);
  EXPECT_LT(took, 1000);

  p.Put("x");
  t0 = MonotonicMs();
  EXPECT_EQ(WaitInputs(5000), 1);
  EXPECT_LT(MonotonicMs() - t0, 500);
  EXPECT_EQ(p.calls, 1);

  // A sleep serves inputs and still lasts its time, even with a descriptor that stays ready.
  p.drain = false;
  p.Put("y");
  t0 = MonotonicMs();
  SleepMs(120);
  took = MonotonicMs() - t0;
  EXPECT_GE(took, 120);
  EXPECT_LT(took, 1000);
  EXPECT_GT(p.calls, 1);
  EXPECT_LT(p.calls, 200);  // no spin
}

TEST_F(Clock, HandlersMayUnregisterDuringAWait) {
  SetFakeClock(1997, 1, 1, 12, 0, 0);
  PipeFixture a, b;
  struct Pair {
    PipeFixture* a;
    PipeFixture* b;
  } pair{&a, &b};
  auto first = [](int fd, int ev, void* ctx) {
    auto* pr = static_cast<Pair*>(ctx);
    PipeFixture::Handler(fd, ev, pr->a);
    UnregisterWait(pr->b->fds[0]);
  };
  RegisterWait(a.fds[0], kWaitRead, first, &pair);
  RegisterWait(b.fds[0], kWaitRead, PipeFixture::Handler, &b);
  a.Put("1");
  b.Put("2");
  WaitInputs(10);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
}

}  // namespace
}  // namespace quor::platform
