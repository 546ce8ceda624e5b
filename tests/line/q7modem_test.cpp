// Modem control against a scripted fake modem on the fake clock, and against the virtual modem
// over loopback with a caller in the place of the telephone line.
#include "line/q7modem.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7time.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/vmodem.h"
#include "platform/waiter.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace pf = platform;

// Start brings up the line layer on a fake modem, whose rules hold its replies and which records
// commands, DTR changes and bytes sent. Lines skips the port and feeds the response parser
// directly, while Answer plays a whole incoming call. The onTime hook lets a test change the
// carrier or take samples while the code under test waits on the fake clock.
class ModemControl : public test::LineLayerTest {
 protected:
  void SetUp() override { Start(""); }

  // SetUp has already called this once, and a test that needs other settings calls it again. The
  // extra lines come last, so they can override the ones given here, as "ModemDa := FALSE" does.
  void Start(const std::string& extraConfig, int year = 1996, int month = 5, int day = 10) {
    StartLine("ModemDa := TRUE\r\nModemPort := 0\r\nComPort := 1\r\n"
              "ConnectString4 := 'CONNECT 14400*'\r\nConnectBaud4 := 14400\r\n"
              "ConnectString5 := 'CONNECT 19200'\r\nConnectBaud5 := 19200\r\n"
              "ConsoleSocket := ''\r\n" +
                  extraConfig,
              year, month, day);
    modem->modem = true;
    InitLine();
  }

  // The cast keeps bytes from 0x80 up positive where char is signed.
  void Lines(const std::string& s) {
    for (char c : s) ParseResponse(static_cast<unsigned char>(c));
  }

  // Compares the whole command including its AT, so "ATA" does not count "ATA1". The replies in
  // the rules are named without the AT.
  int Count(const std::string& cmd) const {
    int n = 0;
    for (const auto& c : modem->commands) n += c == cmd;
    return n;
  }

  // Rings and answers; the carrier comes dcdAfterMs after the answer command (-1: never).
  bool Answer(const std::string& connectLine, int dcdAfterMs, std::uint16_t& event) {
    Activate(true);
    // Drops the reply to "A" left by an earlier call, as some tests answer several times.
    modem->rules.clear();
    modem->Reply("A", "\r\n" + connectLine + "\r\n");
    modem->Feed("\r\nRING\r\n");
    ModemPoll();
    EXPECT_TRUE(AnrufWartet());
    std::int64_t answeredAt = -1;
    // The time runs from the first moment ATA is seen, not from the RING, so dcdAfterMs is the
    // delay the code under test experiences after its own answer command.
    onTime = [&, dcdAfterMs] {
      if (answeredAt < 0 && Count("ATA") > 0) answeredAt = pf::MonotonicMs();
      if (answeredAt >= 0 && dcdAfterMs >= 0 && pf::MonotonicMs() - answeredAt >= dcdAfterMs)
        modem->dcd = true;
    };
    bool ok = AnrufAnnehmen(event);
    // The hook refers to local variables of this method, so it must be gone before the method
    // returns.
    onTime = nullptr;
    return ok;
  }
};

// --- Responses ----------------------------------------------------------------------------------

TEST_F(ModemControl, ResponseLinesGiveResultConnectTextAndRate) {
  // The same connect line gives three results: rConnect with carrier and a matching entry,
  // rNoMatch with carrier but no entry, and rNoCarrier without either. The text is the rate
  // without its last two digits, followed by the rest without slashes: 14400/ARQ/V32 becomes
  // 144ARQV32. withPort adds "/1", and withoutArq drops ARQ.
  struct Case {
    const char* lines;
    bool carrier;
    bool withoutArq, withPort, pattern;
    int result;
    const char* text;  // after ConnectAuswerten, "" = not a connect
    std::int32_t baud;
  } cases[] = {
      {"OK", false, false, false, true, rOk, "", 0},
      {"CONNECT 14400/ARQ/V32", true, false, false, true, rConnect, "144ARQV32", 14400},
      {"CONNECT 14400/ARQ/V32", true, true, false, true, rConnect, "144V32", 14400},
      {"CONNECT 14400/ARQ/V32", true, false, true, true, rConnect, "144ARQV32/1", 14400},
      {"CONNECT 14400/ARQ/V32", false, false, false, false, rNoCarrier, "", 0},
      {"CONNECT 14400/ARQ/V32", true, false, false, false, rNoMatch, "", 0},
      {"CONNECT", true, false, false, true, rConnect, "3", 300},
      {"CONNECT 2400", true, false, false, true, rConnect, "24", 2400},
      {"NO CARRIER", false, false, false, true, rNoCarrier, "", 0},
      {"BUSY", false, false, false, true, rBusy, "", 0},
      {"NO DIALTONE", false, false, false, true, rNoDialtone, "", 0},
      {"ERROR", false, false, false, true, rError, "", 0},
      {"xq#!", false, false, false, true, rNoCarrier, "", 0},
      {"RINGING", false, false, false, true, rNothing, "", 0},
      {"ID=0815", false, false, false, true, rNothing, "", 0},
  };
  Activate(false);
  for (const Case& c : cases) {
    ConnectOhneARQ = c.withoutArq;
    ConnectMitPort = c.withPort;
    ConnectTab[4].used = c.pattern;
    modem->dcd = c.carrier;
    ClearResult();
    Lines(std::string("\r\n") + c.lines + "\r\n");
    EXPECT_EQ(LastResult, c.result) << c.lines;
    EXPECT_EQ(LastResponse, c.lines);
    if (*c.text != 0) {
      // Preset to a value that cannot be the result, so the 0 below proves that ConnectAuswerten
      // wrote it.
      std::uint16_t event = 99;
      ConnectAuswerten(event);
      EXPECT_EQ(ConnectText, c.text) << c.lines;
      EXPECT_EQ(CurrentBaud, c.baud) << c.lines;
      EXPECT_EQ(event, 0);
    }
  }
}

TEST_F(ModemControl, NumbersEchoAndRings) {
  Activate(false);
  ClearResult();
  // The leading zero does not make the number octal: 043 is stored as 43.
  Lines("\r\n043\r\n");
  EXPECT_EQ(LastResult, rNumeric);
  EXPECT_EQ(NumericResults[0], 43);
  EXPECT_EQ(NumIndex, 1);
  // The values form a ring of 16: the 17th overwrites the first.
  for (int v = 101; v <= 116; ++v) Lines("\r\n" + std::to_string(v) + "\r\n");
  // The 43 had used slot 0, so 101 to 115 fill slots 1 to 15 and 116 goes back to slot 0. NumIndex
  // names the next slot to be written.
  EXPECT_EQ(NumIndex, 1);
  EXPECT_EQ(NumericResults[0], 116);
  EXPECT_EQ(NumericResults[1], 101);
  EXPECT_EQ(NumericResults[15], 115);

  // The modem's echo of the command is no result; the OK after it is.
  LastCommand = "ATS2?";
  ClearResult();
  Lines("ATS2?\r");
  EXPECT_EQ(LastResult, rNothing);
  Lines("\r\nOK\r\n");
  EXPECT_EQ(LastResult, rOk);

  // RingCount 2: the first RING is no result, the second is.
  CurModem->RingCount = 2;
  ClearResult();
  Lines("\r\nRING\r\n");
  EXPECT_EQ(LastResult, rNothing);
  EXPECT_FALSE(AnrufWartet());
  Lines("\r\nRING\r\n");
  EXPECT_EQ(LastResult, rRing);
  // The counter starts again after the ring that counted, so the next call needs its full number
  // of rings too.
  EXPECT_EQ(RingCounter, 0);

  // SingleRing: one RING is remembered until answered, whatever follows.
  SingleRing = true;
  CurModem->RingCount = 0;
  // The OK after the RING replaces LastResult, so the call can be noticed just through the
  // remembered ring. The first AnrufWartet uses it up, which is why the second one says false.
  Lines("\r\nRING\r\n\r\nOK\r\n");
  EXPECT_TRUE(AnrufWartet());
  EXPECT_FALSE(AnrufWartet());
}

// --- Commands -----------------------------------------------------------------------------------

TEST_F(ModemControl, ActivateInitialisesThePort) {
  Activate(true);
  EXPECT_TRUE(LineActive);
  // Reset, then setting the escape character, then reading it back: the order matters, because a
  // reset afterwards could undo the setting.
  EXPECT_EQ(modem->commands, (std::vector<std::string>{"ATZ", "ATS2=0", "ATS2?"}));
  EXPECT_EQ(modem->flow & 2, 2) << "CTS/RTS on the modem port";
  EXPECT_FALSE(modem->watchdog);
  EXPECT_TRUE(modem->dtr);
  EXPECT_EQ(PaceLimit, 192);
}

TEST_F(ModemControl, FourSilentAttemptsAreFatal80) {
  Activate(true);
  // Silence is repeated and then fatal: four attempts end with code 80. An ERROR, as in the next
  // test, is an answer and is not repeated for kCmdAnyResult.
  modem->modem = false;  // the modem says nothing any more
  modem->commands.clear();
  try {
    SendCommand("I4", kCmdAnyResult);
    FAIL() << "no end";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 80);
  }
  EXPECT_EQ(Count("ATI4"), 4);
}

TEST_F(ModemControl, AnErrorIsLoggedAndCountsAsAnswer) {
  Activate(true);
  modem->Reply("X9", "\r\nERROR\r\n");
  SendCommand("X9", kCmdAnyResult);
  EXPECT_EQ(LastResult, rError);
  EXPECT_NE(log.find("Command \"X9\": ERROR\a\a\a"), std::string::npos) << log;
  EXPECT_EQ(Count("ATX9"), 1);
}

TEST_F(ModemControl, WithoutModemEverythingPasses) {
  Start("ModemDa := FALSE\r\n");
  Activate(true);
  // Without a modem a command reports rOk at once, so callers need no special case. The port must
  // stay unopened throughout.
  SendCommand("Z", kCmdOk);
  EXPECT_EQ(LastResult, rOk);
  HangUpAll();
  OffHookAll();
  ModemCheckAll();
  EXPECT_TRUE(modem->commands.empty());
  EXPECT_EQ(modem->opens, 0);
}

// --- Answering ----------------------------------------------------------------------------------

TEST_F(ModemControl, AnswerSequenceWaitsForTheCarrier) {
  std::uint16_t event = 7;
  // The carrier comes after 150 ms, within the wait of five times 50 ms that follows the CONNECT,
  // so no complaint about a missing DCD may appear in the log.
  ASSERT_TRUE(Answer("CONNECT 14400/ARQ/V32", 150, event));
  EXPECT_EQ(event, 0);
  EXPECT_TRUE(CarrierOk);
  EXPECT_TRUE(InCall);
  EXPECT_EQ(ConnectText, "144ARQV32");
  EXPECT_EQ(CurrentBaud, 14400);
  EXPECT_EQ(PaceLimit, 144);
  // The states seen in these tests are 1 for hung up, 2 for off hook and 3 for a call in progress.
  EXPECT_EQ(CurModem->state, 3);
  EXPECT_EQ(Count("ATA"), 1);
  EXPECT_EQ(log.find("ohne DCD"), std::string::npos);
}

TEST_F(ModemControl, AConnectWithoutCarrierOrRateTakesNoCall) {
  struct Case {
    const char* line;
    int dcdAfterMs;
    // An empty text is found in any log, so those cases make no demand on it.
    const char* logHas;
    bool pattern = true;  // the CONNECT 14400* entry is configured
  } cases[] = {
      {"CONNECT 14400/ARQ/V32", 400, " [CONNECT ohne DCD!?!] "},  // more than 5 x 50 ms
      {"CONNECT 14400/ARQ/V32", -1, " [CONNECT ohne DCD!?!] "},
      {"BUSY", 0, ""},
      // Only the default connect strings: the line matches none of them, carrier or not.
      {"CONNECT 14400/ARQ/V32", 0, "", false},
  };
  for (const Case& c : cases) {
    // A case may leave the port active and the carrier up. Both are taken back, so that the next
    // Answer begins with an idle line.
    Deactivate();
    modem->dcd = false;
    ConnectTab[4].used = c.pattern;
    log.clear();
    std::uint16_t event = 0;
    EXPECT_FALSE(Answer(c.line, c.dcdAfterMs, event)) << c.line;
    EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
    EXPECT_FALSE(InCall) << c.line;
    EXPECT_EQ(CurModem->state, 1) << "hung up";
  }
  ConnectTab[4].used = true;
}

TEST_F(ModemControl, AnswerWaitShowsDotsAndIgnoresEarlyRings) {
  Activate(true);
  // The answer command gets no immediate reply, so the wait really runs. The CONNECT comes at 63,
  // three and a half times 18, and three dots have been shown by then.
  modem->Reply("A", "");
  modem->FeedAfter(18, "\r\nRING\r\n");             // within RingAllowedSec: ignored
  modem->FeedAfter(3 * 18 + 9, "\r\nCONNECT 19200\r\n");
  // The carrier is up from the start, so the length of the wait depends on the CONNECT alone.
  modem->dcd = true;
  std::uint16_t event = 0;
  ASSERT_TRUE(AnrufAnnehmen(event));
  EXPECT_EQ(CurrentBaud, 19200);
  EXPECT_EQ(ConnectText, "192");
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '.'), 3) << screen;
}

TEST_F(ModemControl, ConnectEventAndTimeout) {
  // The event belongs to entry 5, the one for CONNECT 19200, and is handed on when that line is
  // recognised. The short MaxConnectWait makes the first, unanswered attempt end soon.
  Start("ConnectEvent5 := 55\r\nMaxConnectWait := 2\r\n");
  Activate(true);
  modem->Reply("A", "");
  std::uint16_t event = 0;
  std::int64_t t0 = pf::MonotonicMs();
  EXPECT_FALSE(AnrufAnnehmen(event)) << "nothing answers";
  EXPECT_LT(pf::MonotonicMs() - t0, 10000);
  modem->rules.clear();
  modem->Reply("A", "\r\nCONNECT 19200\r\n");
  modem->dcd = true;
  ASSERT_TRUE(AnrufAnnehmen(event));
  EXPECT_EQ(event, 55);
}

// --- Hanging up ---------------------------------------------------------------------------------

// The default escape: three NULs, the escape character the initialisation sets with S2=0.
const std::string kEscape(3, '\0');

struct Sample {
  std::int64_t ms;
  std::size_t sent;
};

TEST_F(ModemControl, HangUpByDtr) {
  std::uint16_t event;
  ASSERT_TRUE(Answer("CONNECT 19200", 0, event));
  OnLine = true;
  // Forgets the initialisation and the answering, so the comparisons below see nothing but the
  // hanging up.
  modem->dtrLog.clear();
  modem->commands.clear();
  // The modem drops the line when DTR goes low.
  onTime = [&] {
    if (!modem->dtr && modem->dcd) modem->DropCarrier();
  };
  HangUpAll();
  EXPECT_EQ(modem->dtrLog, (std::vector<bool>{false, true})) << "one drop of DTR";
  // The command is sent even though dropping DTR has already ended the connection. The escape is
  // left out, since without a carrier there is no data mode to leave.
  EXPECT_EQ(modem->commands, (std::vector<std::string>{"ATM1 H"}));
  EXPECT_EQ(modem->sent.find(kEscape), std::string::npos) << "no escape needed";
  EXPECT_FALSE(InCall);
  EXPECT_TRUE(Aufgelegt);
  EXPECT_EQ(CurModem->state, 1);
  EXPECT_EQ(CurrentBaud, MaxBaud);
}

TEST_F(ModemControl, HangUpByCommandWithGuardTimes) {
  // With UseDtrH off DTR must not move at all. The code has to get the modem out of data mode with
  // the escape before it can send the hang-up command.
  Start("UseDtrH := FALSE\r\n");
  std::uint16_t event;
  ASSERT_TRUE(Answer("CONNECT 19200", 0, event));
  OnLine = true;
  modem->dtrLog.clear();
  modem->commands.clear();
  modem->ClearSent();
  std::vector<Sample> samples;
  // A sample is taken when the number of bytes sent has changed. The first one marks the start of
  // the measurement, so the pauses can be worked out afterwards.
  onTime = [&] {
    if (samples.empty() || samples.back().sent != modem->sent.size())
      samples.push_back({pf::MonotonicMs(), modem->sent.size()});
  };
  modem->Reply("M1 H", "\r\nOK\r\n");
  HangUpAll();
  onTime = nullptr;
  EXPECT_TRUE(modem->dtrLog.empty());
  ASSERT_GE(modem->commands.size(), 1u);
  EXPECT_EQ(modem->commands[0], "ATM1 H");
  std::size_t esc = modem->sent.find(kEscape);
  ASSERT_NE(esc, std::string::npos);
  // Three NULs occupy esc to esc + 2, the CR is at esc + 3, and the AT begins at esc + 4.
  EXPECT_EQ(modem->sent.find("AT"), esc + 4) << "escape, then CR and the command";
  // Silence before and after the escape.
  auto timeOf = [&](std::size_t bytes) {
    for (const Sample& s : samples)
      if (s.sent >= bytes) return s.ms;
    return std::int64_t{-1};
  };
  std::int64_t start = samples.empty() ? 0 : samples.front().ms;
  // esc + 1 bytes means that the first NUL is out, and esc + 3 that the last one is. The CR is
  // byte esc + 4, so both checks measure the silence right next to the escape.
  EXPECT_GE(timeOf(esc + 1) - start, 1000);
  EXPECT_GE(timeOf(esc + 4) - timeOf(esc + 3), 1000);
  EXPECT_FALSE(InCall);
}

TEST_F(ModemControl, OffHookAndChecks) {
  Activate(true);
  modem->commands.clear();
  OffHookAll();
  // After all modems have been taken off hook none is the current one, and ModemCheckAll makes
  // port 1 current again.
  EXPECT_EQ(ModemNr, 0);
  EXPECT_EQ(ModemRecs[1]->state, 2);
  OffHookAll();  // already off hook
  EXPECT_EQ(modem->commands, (std::vector<std::string>{"ATM0 H1"}));
  ModemCheckAll();
  EXPECT_EQ(ModemNr, 1);
  modem->Reply("B", "\r\nERROR\r\n");
  try {
    ModemCheckAll();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 82);
  }
  // One command came from the successful check. The failing check tries five times before it ends
  // with code 82, so an ERROR is repeated here.
  EXPECT_EQ(Count("ATB"), 1 + 5);
}

// --- Logs and reports ---------------------------------------------------------------------------

TEST_F(ModemControl, ModemLogBeginsAnewEachDay) {
  Start("ModemLog := TRUE\r\n");
  Activate(false);
  SendModemString("ATZ\r");
  Lines("\r\nOK\r\n");
  // Bytes that are not printable appear as # and their decimal value: 0x01 as #1 and 0xE1 as #225.
  // The explicit length fixes the string at two bytes.
  ModemLogWrite('<', std::string("\x01\xE1", 2));
  std::string day1 = box.Read("MODEM.LOG");
  EXPECT_NE(day1.find("12:00:00 1> ATZ<cr>\r\n"), std::string::npos) << day1;
  EXPECT_NE(day1.find("12:00:00 1< OK\r\n"), std::string::npos) << day1;
  EXPECT_NE(day1.find("1< #1#225\r\n"), std::string::npos) << day1;

  pf::SetFakeClock(1996, 5, 11, 0, 0, 5);
  ModemLogWrite('>', "ATA\r");
  // Compares the whole file: the first write after midnight has removed the lines of the day
  // before, although the log was open all the time.
  EXPECT_EQ(box.Read("MODEM.LOG"), "00:00:05 1> ATA<cr>\r\n");
}

TEST_F(ModemControl, ModemLogContinuesOnTheSameDay) {
  // The file system stamps the log with the real date, so the line layer is started on today's
  // date and not on the fixed day of the other tests.
  pf::UseRealClock();
  pf::LocalTime now = pf::LocalNow();
  Start("ModemLog := TRUE\r\n", now.year, now.month, now.day);
  ModemLogWrite('>', "eins");
  ModemLogClose();
  ModemLogOpen();  // a restart of the program on the same day
  ModemLogWrite('>', "zwei");
  std::string text = box.Read("MODEM.LOG");
  EXPECT_NE(text.find("eins"), std::string::npos) << text;
  EXPECT_NE(text.find("zwei"), std::string::npos) << text;
}

TEST_F(ModemControl, StatusReportGoesToModemSta) {
  Start("ModemStatus := 'I4'\r\n");
  Activate(true);
  // The report holds every line up to and including the OK, but the empty line before the OK is
  // left out.
  modem->Reply("I4", "\r\nFirmware 1.0\r\nS0=0 S2=043\r\n\r\nOK\r\n");
  ModemStatusReport();
  std::string sta = box.Read("MODEM.STA");
  // The last digit of the seconds is left open, because the initialisation has already moved the
  // fake clock on.
  EXPECT_NE(sta.find("ModemStatus Port 1, 10.05.96 12:00:0"), std::string::npos) << sta;
  EXPECT_NE(sta.find("ModemStatus: AT I4 ->\r\nFirmware 1.0\r\nS0=0 S2=043\r\nOK\r\n"),
            std::string::npos)
      << sta;
}

// --- The virtual modem over loopback ------------------------------------------------------------

class VirtualModem : public ModemControl {
 protected:
  int tcp = 0;
  void SetUp() override {
    // Writing to a socket the caller has closed would otherwise end the test program with a
    // signal.
    signal(SIGPIPE, SIG_IGN);
    // Start works on the fake modem, so it has to run before port 0 is given its new device and
    // the pointer is cleared.
    Start("");
    pf::PortSpec spec;
    spec.kind = pf::PortKind::Telnet;
    spec.host = "127.0.0.1";
    // Port 0 lets the system choose a free one, so the tests have to ask for the bound port before
    // they can call.
    spec.tcpPort = 0;
    pf::VModemOptions o;
    // Fits the CONNECT 19200 entry that Start configures. A rate without an entry would give no
    // match, and the call would be refused.
    o.connectBaud = 19200;
    std::string err;
    ASSERT_TRUE(pf::FossilSetupPort(0, spec, o, err)) << err;
    modem = nullptr;
    Activate(true);
    tcp = pf::VModemBoundPort(pf::FossilBackend(0));
    ASSERT_GT(tcp, 0);
  }
  // Serves the box side while the caller waits for a text.
  bool CallerSees(test::Caller& caller, const std::string& text) {
    // The limit is 20 seconds of wall time, because the sockets do not follow the fake clock.
    for (double end = test::WallSeconds() + 20; test::WallSeconds() < end;) {
      FossilStatus(0);
      pf::WaitInputs(0);
      if (caller.WaitFor(text, 0.01)) return true;
    }
    return false;
  }
  bool CallerGone(test::Caller& caller) {
    for (double end = test::WallSeconds() + 20; test::WallSeconds() < end && !caller.closed;) {
      FossilStatus(0);
      caller.Pump(0.01);
    }
    return caller.closed;
  }
  // Returns void because the fatal assertions of gtest demand it; they leave this method when a
  // step fails.
  void Call(test::Caller& caller) {
    ASSERT_TRUE(caller.Connect(tcp, 2));
    bool rang = false;
    // ModemPoll has to be called in the loop so that the RING gets from the socket to the parser.
    // AnrufWartet uses up a remembered ring, so its answer is kept in rang.
    for (double end = test::WallSeconds() + 20; test::WallSeconds() < end && !rang;) {
      ModemPoll();
      rang = AnrufWartet();
      if (!rang) {
        caller.Pump(0.002);
        ReleaseSlice();
      }
    }
    ASSERT_TRUE(rang);
    std::uint16_t event = 0;
    ASSERT_TRUE(AnrufAnnehmen(event));
    EXPECT_EQ(CurrentBaud, 19200);
    OnLine = true;
    LinePutString("Hallo Anrufer");
    ASSERT_TRUE(CallerSees(caller, "Hallo Anrufer"));
    caller.Send("x");
    // Zero means that nothing has arrived yet, so the character sent must not be NUL. Up to 300
    // short rounds give it time to cross the loopback.
    unsigned char got = 0;
    for (int i = 0; i < 300 && !got; ++i) {
      caller.Pump(0.002);
      if (LineCharReady()) got = LineGetChar();
    }
    EXPECT_EQ(got, 'x');
  }
};

TEST_F(VirtualModem, AnswerAndHangUpByDtr) {
  test::Caller caller;
  Call(caller);
  HangUpAll();
  EXPECT_TRUE(CallerGone(caller));
  EXPECT_FALSE(InCall);
  EXPECT_EQ(CurModem->state, 1);
}

TEST_F(VirtualModem, AnswerAndHangUpByCommand) {
  // Set directly, since SetUp has already read the configuration with its default.
  UseDtrH = false;
  test::Caller caller;
  Call(caller);
  HangUpAll();
  EXPECT_TRUE(CallerGone(caller));
  EXPECT_FALSE(InCall);
  // The next call is taken on the same port.
  test::Caller second;
  // Shows that hanging up by command leaves the port ready again: it must accept a new connection,
  // ring, and carry data in both directions.
  Call(second);
  HangUpAll();
  EXPECT_TRUE(CallerGone(second));
}

}  // namespace
}  // namespace quor
