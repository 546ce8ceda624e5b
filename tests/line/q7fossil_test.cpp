// The FOSSIL calls of the line layer on the fake port, and the ISDN rejection calls.
#include "line/q7fossil.h"

#include <gtest/gtest.h>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7reject.h"
#include "platform/clock.h"
#include "platform/fakeport.h"
#include "platform/isdnreject.h"
#include "platform/waiter.h"

namespace quor {
namespace {

namespace pf = quor::platform;

// Puts a fake port on number 1 under a fake clock, so waits of minutes pass without real time.
class Q7Fossil : public ::testing::Test {
 protected:
  // Not owned by the fixture; SetUp installs a new one for each test.
  pf::FakePort* port = nullptr;
  void SetUp() override {
    pf::SetFakeClock(2026, 12, 26, 12, 0, 0);
    pf::FossilResetPorts();
    // The line format is a global that goes into the setting codes, so every test starts from the
    // default.
    LineFormat = tLineFormat{};
    port = &pf::InstallFakePort(1);
  }
  void TearDown() override {
    // The hook may still point at a variable on the finished test's stack, so it goes before
    // anything else can move the clock.
    pf::SetFakeTimeHook(nullptr, nullptr);
    pf::FossilResetPorts();
    pf::ClearWaits();
    pf::UseRealClock();
  }
};

// The top three bits hold the rate, the rest the format. 300 baud is code 2: 2 * 32 + 3 = 0x43,
// where the 3 means eight data bits. Rates without a code of their own, such as 14400 or 115200,
// share that of 38400. The last check builds the other fields: parity 3 in bits 3 and 4, two stop
// bits as 4, seven data bits as 2.
TEST_F(Q7Fossil, LineSettingCodes) {
  struct Case {
    std::int32_t baud;
    std::uint8_t al;
  } cases[] = {{300, 0x43},   {600, 0x63},   {1200, 0x83},  {2400, 0xA3}, {4800, 0xC3},
               {9600, 0xE3},  {19200, 0x03}, {38400, 0x23}, {57600, 0x23}, {14400, 0x23},
               {115200, 0x23}};
  for (const auto& c : cases) EXPECT_EQ(FossilLineCode(c.baud, LineFormat), c.al) << c.baud;
  EXPECT_EQ(FossilLineCode(2400, tLineFormat{3, 2, 7}), 5 * 32 + 3 * 8 + 4 + 2);
}

// The four flags fill the low bits and the high four are set, so the second flag alone gives 0xF2.
// The port itself receives only the low part, 0x02.
TEST_F(Q7Fossil, FlowControlCodes) {
  EXPECT_EQ(FossilFlowCode(false, true, false, false), 0xF2);
  EXPECT_EQ(FossilFlowCode(false, false, false, false), 0xF0);
  EXPECT_EQ(FossilFlowCode(true, true, true, true), 0xFF);
  ASSERT_TRUE(FossilOpen(1));
  FossilFlowCtl(1, false, true, false, false);
  EXPECT_EQ(port->flow, 0x02);
}

TEST_F(Q7Fossil, OpenKnowsTheDriverOrFails) {
  EXPECT_TRUE(FossilOpen(1));
  EXPECT_TRUE(FossilDriver[1].open);
  EXPECT_EQ(FossilDriver[1].revision, 5);
  EXPECT_GE(FossilDriver[1].maxFunction, 0x14);
  FossilClose(1);
  EXPECT_FALSE(FossilDriver[1].open);
  EXPECT_EQ(port->closes, 1);
  EXPECT_FALSE(FossilOpen(0));  // no device on that port
  port->openFails = true;
  std::string log;
  // The reason for a refused open is reported in the call log, not through the return value. The
  // log writes into a local string here and is detached again before that string goes.
  TxOpenMemory(CallLogText, &log);
  EXPECT_FALSE(FossilOpen(1));
  TxAssignClosed(CallLogText);
  EXPECT_EQ(log, "FossilPort1: fake port refuses to open\r\n");
}

TEST_F(Q7Fossil, StatusFlagsRateDtrAndData) {
  ASSERT_TRUE(FossilOpen(1));
  // FossilStatus copies the port's state into the global flags. They do not follow the port by
  // themselves, so it is called again after the changes below.
  FossilStatus(1);
  EXPECT_FALSE(DataReady);
  EXPECT_FALSE(Dcd);
  EXPECT_TRUE(TxRoom);
  EXPECT_TRUE(TxEmpty);
  port->dcd = true;
  port->txEmpty = false;
  port->Feed("\xE1");
  FossilStatus(1);
  EXPECT_TRUE(DataReady);
  EXPECT_TRUE(Dcd);
  EXPECT_FALSE(TxEmpty);
  // Plain char may be signed; without the cast 0xE1 could compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(FossilReceive(1)), 0xE1);
  // 57600 and 38400 share one setting code, so a rate passed on through that code alone would
  // arrive wrong.
  FossilSetLine(1, 57600);  // the full rate reaches the port
  EXPECT_EQ(port->baud, 57600);
  FossilSetLine(1, 2400);
  EXPECT_EQ(port->baud, 2400);
  EXPECT_EQ(port->dataBits, 8);
  FossilDtr(1, false);
  FossilDtr(1, true);
  EXPECT_EQ(port->dtrLog, (std::vector<bool>{true, false, true}));  // the open raises it first
  FossilSend(1, '\xFF');
  EXPECT_EQ(port->sent, "\xFF");
  port->Feed("zz");
  FossilPurgeIn(1);
  FossilPurgeOut(1);
  EXPECT_EQ(port->Pending(), 0u);
  EXPECT_EQ(port->purgesOut, 1);
  FossilWatchdog(1, true);
  EXPECT_TRUE(port->watchdog);
  EXPECT_EQ(FossilCtrlCK(1, false, false), 0);
}

// Tells the time hook which port gets room again and when, in monotonic milliseconds.
struct RoomLater {
  pf::FakePort* port;
  std::int64_t at;
};
// Called as the fake time moves; this is how the port changes while FossilSend is still waiting.
void GiveRoom(void* p) {
  auto* r = static_cast<RoomLater*>(p);
  if (pf::MonotonicMs() >= r->at) r->port->txRoom = true;
}

// The character must go out after the minute of blocking, and within one more second, so the wait
// has to look at the port again often enough.
TEST_F(Q7Fossil, SendWaitsForRoom) {
  ASSERT_TRUE(FossilOpen(1));
  port->txRoom = false;
  std::int64_t t0 = pf::MonotonicMs();
  RoomLater later{port, t0 + 60000};
  pf::SetFakeTimeHook(&GiveRoom, &later);
  FossilSend(1, 'a');
  EXPECT_EQ(port->sent, "a");
  EXPECT_GE(pf::MonotonicMs() - t0, 60000);
  EXPECT_LT(pf::MonotonicMs() - t0, 61000);
}

// The second case starts five minutes before midnight, where a BIOS tick count begins again at
// zero; the measured wait must come out the same. The code stays 0 if no FatalError is thrown,
// which fails the check.
TEST_F(Q7Fossil, BlockedOutputIsFatal81AfterTheLimitAlsoAcrossMidnight) {
  struct Case {
    int hour, minute;
  } cases[] = {{12, 0}, {23, 55}};
  for (const auto& c : cases) {
    pf::SetFakeClock(2026, 12, 26, c.hour, c.minute, 0);
    ASSERT_TRUE(FossilOpen(1));
    port->txRoom = false;
    std::int64_t t0 = pf::MonotonicMs();
    int code = 0;
    try {
      FossilSend(1, 'a');
    } catch (const FatalError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 81) << c.hour;
    // The day's milliseconds divided by its ticks give the length of one tick, about 55 ms, so the
    // waited time can be compared with the limit in ticks.
    double ticks = (pf::MonotonicMs() - t0) / (86400000.0 / pf::kBiosTicksPerDay);
    EXPECT_NEAR(ticks, kSendWaitTicks, 2) << c.hour;
    EXPECT_EQ(port->sent, "");
  }
}

// Digit d sets bit d: "13" gives 2 + 8 = 0x000A, and a repeated digit changes nothing. One wrong
// character, even after a valid digit, makes the whole mask 0.
TEST(Q7Reject, EazMask) {
  struct Case {
    const char* eazs;
    bool ok;
    std::uint16_t mask;
  } cases[] = {{"13", true, 0x000A},  {"", true, 0},          {"0123456789", true, 0x03FF},
               {"99", true, 0x0200},  {"1a", false, 0},       {" 1", false, 0}};
  for (const auto& c : cases) {
    // Starts with all bits set, so a mask that was never written cannot pass for 0.
    std::uint16_t m = 0xFFFF;
    EXPECT_EQ(EAZMaskOf(c.eazs, m), c.ok) << c.eazs;
    EXPECT_EQ(m, c.mask) << c.eazs;
  }
}

TEST(Q7Reject, CallsReachTheRejectionProgramOnlyWhenSwitchedOn) {
  pf::RejectFake fake;
  pf::UseRejectFake(&fake);
  ISDNCallReject = false;
  ISDNRejectOn();
  ISDNRejectOff();
  EXPECT_TRUE(fake.calls.empty());
  ISDNCallReject = true;
  // The mask for the digits 1 and 3; it must arrive unchanged in DX.
  EAZMask = 0x000A;
  ISDNRejectOn();
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].ax, 0xE702);
  EXPECT_EQ(fake.calls[0].bx, 0);
  EXPECT_EQ(fake.calls[0].cx, 0x80);
  EXPECT_EQ(fake.calls[0].dx, 0x000A);
  EXPECT_TRUE(fake.on);
  ISDNRejectOff();
  EXPECT_EQ(fake.calls.back().ax, 0xE701);
  EXPECT_FALSE(fake.on);
  EXPECT_TRUE(RejectInstalled());
  fake.installed = false;
  EXPECT_FALSE(RejectInstalled());
  // The fake is a local object, so it is taken out before the test ends.
  pf::UseRejectFake(nullptr);
  pf::FossilResetPorts();
  EXPECT_FALSE(RejectInstalled());  // the stand-in: no virtual modem, no rejection program
  ISDNCallReject = false;
}

}  // namespace
}  // namespace quor
