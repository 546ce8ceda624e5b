// The line character layer on fake ports and the fake clock: carrier supervision, deadlines,
// pacing, the local echo, console keys and macros, the control channel, the direct terminal.
#include "line/q7raw.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modem.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ctlchan.h"
#include "platform/fakeport.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace pf = platform;

// Modem on FOSSIL port 0, direct terminal on port 1, the fake clock at noon.
class LineLayer : public test::LineLayerTest {
 protected:
  pf::FakePort* direct = nullptr;

  void SetUp() override { Start(""); }

  // The extra configuration is appended after the fixed lines, so each piece of it must end in CR
  // LF like them. In the two macros ^J stands for character 10 and ^^ for a single ^, and
  // MacrosPlayLocallyOnly relies on both readings.
  void Start(const std::string& extraConfig) {
    StartLine("ModemDa := TRUE\r\nModemPort := 0\r\nComPort := 1\r\nDirectLogin := TRUE\r\n"
              "DirectPort := 1\r\nDirectComPort := 2\r\nConsoleKey.F5 := 'ATZ^J'\r\n"
              "ConsoleKey.F6 := 'a^^b'\r\n" +
              extraConfig);
    // The second port is installed between StartLine and InitLine, so it is already there when the
    // line layer starts up. Until then the pointer is null.
    direct = &pf::InstallFakePort(1);
    InitLine();
  }

  // A call on the modem port, with carrier.
  void InCallOnModem() {
    // ASSERT_TRUE leaves this helper only, not the test that called it. If the open fails, the
    // state below stays unset while the test runs on, so look at this failure first.
    ASSERT_TRUE(FossilOpen(0));
    LineActive = true;
    modem->dcd = true;
    OnLine = true;
    InCall = true;
    PortInUse = 0;
    CarrierOk = true;
  }

  // Takes raw key bytes. An extended key is two of them, a 0 followed by its scan code, which is
  // why the tests write {0, scan}.
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) pf::PushKey(static_cast<std::uint8_t>(k));
  }

  // Base for Elapsed, in milliseconds of the fake clock. A test sets it at the moment it measures
  // from; left at 0, Elapsed gives the plain clock value.
  std::int64_t ms0 = 0;
  std::int64_t Elapsed() const { return pf::MonotonicMs() - ms0; }
};

// --- Carrier ------------------------------------------------------------------------------------

TEST_F(LineLayer, CarrierDropPatterns) {
  // The two codes tell two kinds of loss apart: cl1 for one long gap, cl2 for a carrier that keeps
  // coming and going. A gap of 1000 ms is survived and one of 2500 ms is not. In the flicker
  // patterns each period of 1200 ms starts with 700 ms without carrier and then has 500 ms with
  // it. "Flickers twice" is gone at 0 to 699 and at 1200 to 1899 and stays from 1900 on, because
  // the first condition takes over at 2400.
  struct Case {
    const char* name;
    std::function<bool(std::int64_t)> carrierAt;  // ms after the drop
    const char* end;                              // "" = the call goes on
  } cases[] = {
      {"one second gone", [](std::int64_t t) { return t >= 1000; }, ""},
      {"never back", [](std::int64_t) { return false; }, "cl1"},
      {"back after 2.5 s", [](std::int64_t t) { return t >= 2500; }, "cl1"},
      {"flickers twice", [](std::int64_t t) { return t >= 2400 || t % 1200 >= 700; }, ""},
      {"flickers on and on", [](std::int64_t t) { return t % 1200 >= 700; }, "cl2"},
  };
  for (const Case& c : cases) {
    // Sets up the call again for each pattern, since the one before may have ended it and left
    // CarrierOk false.
    InCallOnModem();
    modem->dcd = false;
    ms0 = pf::MonotonicMs();
    // The carrier is recomputed from the clock whenever the hook runs, so the pattern plays while
    // CarrierCheck waits. Setting ms0 just before makes the pattern start at the drop.
    onTime = [&] { modem->dcd = c.carrierAt(Elapsed()); };
    reason.clear();
    // An ended call leaves CarrierCheck by exception. It is swallowed here so that the remaining
    // patterns still run; the reason string, emptied before, shows what happened.
    try {
      CarrierCheck(false);
    } catch (const RestartCall&) {
    }
    // The hook refers to this pass's case, so it is removed before the loop moves on.
    onTime = nullptr;
    EXPECT_EQ(reason, c.end) << c.name;
    if (*c.end == 0) {
      EXPECT_TRUE(CarrierOk) << c.name;
    }
  }
}

TEST_F(LineLayer, DirectPortCarrierEndsOnlyWhenNotIgnored) {
  Activate(false);
  OnLine = InCall = true;
  PortInUse = DirectPortNr;
  direct->dcd = false;
  CarrierCheck(false);  // DirectDCDignore is on by default
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(CarrierOk);

  // The ignored drop above left CarrierOk set, so the same call can still be ended now. The direct
  // port has its own reason code, cld. The end clears CarrierOk, and the further check then
  // returns without a throw or a second report.
  DirectDCDignore = false;
  EXPECT_THROW(CarrierCheck(false), RestartCall);
  EXPECT_EQ(reason, "cld");
  CarrierCheck(false);  // reported once per call
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(CarrierOk);
}

// --- Deadline -----------------------------------------------------------------------------------

TEST_F(LineLayer, DeadlineAcrossMidnight) {
  // Sixty seconds from 23:59:50 fall due at 00:00:50 on the next day. The checks at 00:00:49 and
  // 00:00:51 lie one second either side of it, so a deadline that is not carried over midnight
  // would show up in one of them.
  pf::SetFakeClock(1996, 5, 10, 23, 59, 50);
  SetTimeout(60);
  EXPECT_FALSE(TimedOut());
  pf::SetFakeClock(1996, 5, 10, 23, 59, 59);
  EXPECT_FALSE(TimedOut());
  pf::SetFakeClock(1996, 5, 11, 0, 0, 49);
  EXPECT_FALSE(TimedOut());
  pf::SetFakeClock(1996, 5, 11, 0, 0, 51);
  EXPECT_TRUE(TimedOut());
}

TEST_F(LineLayer, DeadlineEdges) {
  LineDeadline = -1;
  EXPECT_TRUE(TimedOut()) << "-1 has passed";
  // A timeout of zero has not passed within the tick in which it was set; the clock has to move on
  // first. At about 18.2 ticks a second a tick lasts roughly 55 ms. For ten seconds the checks lie
  // at 9900 ms and 10100 ms, close on both sides of the limit.
  SetTimeout(0);
  EXPECT_FALSE(TimedOut());
  pf::AdvanceFakeClock(150);  // three ticks
  EXPECT_TRUE(TimedOut());
  SetTimeout(10);  // 182 ticks
  pf::AdvanceFakeClock(9900);
  EXPECT_FALSE(TimedOut());
  pf::AdvanceFakeClock(200);
  EXPECT_TRUE(TimedOut());
}

// --- Output -------------------------------------------------------------------------------------

TEST_F(LineLayer, PacingWaitsForAnEmptyBufferEveryBaudDiv100) {
  InCallOnModem();
  PaceCount = 0;
  PaceLimit = 2400 / 100;
  std::vector<std::size_t> waitsAt;
  // Notes how much had been sent when a wait began, then empties the buffer so that the wait can
  // end. Each wait therefore leaves one entry.
  onTime = [&] {
    if (!modem->txEmpty) {
      waitsAt.push_back(modem->sent.size());
      modem->txEmpty = true;
    }
  };
  for (int i = 0; i < 60; ++i) {
    LinePutChar('x');
    modem->txEmpty = false;  // each character takes its time to go out
  }
  onTime = nullptr;
  EXPECT_EQ(modem->sent, std::string(60, 'x'));
  // The limit is 24, so the 25th character is the first to wait. The next wait comes after 25 more
  // characters, not 24: the character that waited is not counted towards the next run.
  EXPECT_EQ(waitsAt, (std::vector<std::size_t>{24, 49}));
}

// A block is paced as its bytes would be, the wait coming before the block that would pass the
// limit.
TEST_F(LineLayer, BlocksArePacedLikeTheirBytes) {
  // With blocks of 10, two make 20 and a third would pass 24, so the wait falls at 20. The block
  // that waited does count, so the third and fourth make the next 20 and the second wait falls at
  // 40. A block of exactly 24 goes out without waiting, and the single byte after it waits. An
  // empty block adds nothing, so the 5 bytes behind it go straight out.
  struct Case {
    std::vector<std::size_t> blocks;
    std::vector<std::size_t> waitsAt;
  } cases[] = {
      {{10, 10, 10, 10, 10, 10}, {20, 40}},
      {{24, 1}, {24}},
      {{0, 5}, {}},
  };
  InCallOnModem();
  PaceLimit = 2400 / 100;
  for (const auto& c : cases) {
    PaceCount = 0;
    modem->ClearSent();
    // The case before leaves the buffer marked as busy, which would count as a wait at the first
    // block.
    modem->txEmpty = true;
    std::vector<std::size_t> waitsAt;
    onTime = [&] {
      if (!modem->txEmpty) {
        waitsAt.push_back(modem->sent.size());
        modem->txEmpty = true;
      }
    };
    std::string all;
    for (std::size_t n : c.blocks) {
      std::string b;
      // The alphabet runs on across the blocks, so a lost, doubled or swapped byte changes the
      // text compared at the end.
      for (std::size_t i = 0; i < n; ++i) b += static_cast<char>('a' + (all.size() + i) % 26);
      LinePutBlock(reinterpret_cast<const unsigned char*>(b.data()), b.size());
      modem->txEmpty = false;
      all += b;
    }
    onTime = nullptr;
    EXPECT_EQ(modem->sent, all);
    EXPECT_EQ(waitsAt, c.waitsAt) << c.blocks.size();
  }
}

TEST_F(LineLayer, BlocksEchoLocallyAndWaitForRoom) {
  InCallOnModem();
  // A limit far above the text length keeps pacing out of this test, leaving the missing room in
  // the buffer as what holds the block back.
  PaceLimit = 1000;
  LocalEcho = true;
  // Keeps the first two bytes, ESC and [, off the local screen while the caller still receives
  // them. The bell at the end shows up as "#7" in the captured screen text.
  EchoSkip = 2;
  modem->txRoom = false;
  std::int64_t t0 = pf::MonotonicMs();
  onTime = [&] {
    if (pf::MonotonicMs() - t0 >= 3000) modem->txRoom = true;
  };
  const std::string b = "\x1b[Hallo\a";
  LinePutBlock(reinterpret_cast<const unsigned char*>(b.data()), b.size());
  onTime = nullptr;
  EXPECT_GE(pf::MonotonicMs() - t0, 3000);
  EXPECT_EQ(modem->sent, b);
  EXPECT_EQ(screen, "Hallo#7");

  OnLine = false;  // the local console takes it byte by byte
  screen.clear();
  LinePutBlock(reinterpret_cast<const unsigned char*>("lokal"), 5);
  EXPECT_EQ(screen, "lokal");
}

TEST_F(LineLayer, BlockedOutputWakesThePortThenStops) {
  InCallOnModem();
  ModemPortWakeup = true;
  // With count and limit both at 0 the limit is already reached, so the first character has to
  // wait for an empty buffer, and that buffer stays busy.
  PaceCount = PaceLimit = 0;
  modem->txEmpty = false;
  int opens = modem->opens;
  try {
    LinePutChar('x');
    FAIL() << "no end";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 81);
  }
  EXPECT_NE(log.find(" Wakeup(0,81) "), std::string::npos) << log;
  EXPECT_EQ(modem->opens, opens + 1);
  EXPECT_EQ(modem->sent, "") << "nothing went out";
}

TEST_F(LineLayer, BlockedOutputTimesTheWakeupAndTheEnd) {
  // The wait runs 1080 ticks, about 59 seconds, before the port is reopened. If the buffer then
  // stays full for another 1080, the program ends with 81, at 2160 in all. If the reopened driver
  // does not answer, it ends at once with 83, at 1080.
  struct Case {
    bool driverGone;  // the driver no longer answers when the port is reopened
    int code;
    std::uint32_t ticks;  // from the wait's start to the end
  } cases[] = {{false, 81, 2160}, {true, 83, 1080}};
  for (const Case& c : cases) {
    InCallOnModem();
    ModemPortWakeup = true;
    PaceCount = PaceLimit = 0;
    modem->txEmpty = false;
    std::uint32_t wokeAt = 0;
    const int opens = modem->opens;
    onTime = [&] {
      // Zero means no reopening seen yet, so the tick of the first one is kept. The clock stands
      // near noon, where the tick count is far from 0 and does not start over at midnight during
      // the wait.
      if (modem->opens > opens && wokeAt == 0) wokeAt = BiosTicks();
    };
    modem->openFails = c.driverGone;
    const std::uint32_t start = BiosTicks();
    int code = 0;
    try {
      WaitTxEmpty(false);
    } catch (const FatalError& e) {
      code = e.code;
    }
    onTime = nullptr;
    const std::uint32_t end = BiosTicks();
    // Left set, this would make the open in InCallOnModem fail for a case added behind this one.
    modem->openFails = false;
    EXPECT_EQ(code, c.code) << c.driverGone;
    EXPECT_NEAR(static_cast<double>(end - start), c.ticks, 2.0) << c.driverGone;
    if (!c.driverGone) {
      EXPECT_NEAR(static_cast<double>(wokeAt - start), 1080.0, 2.0);
    }
  }
}

TEST_F(LineLayer, LocalEchoShowsTheDialogueButNoSequences) {
  InCallOnModem();
  PaceLimit = 1000;
  LocalEcho = true;
  // What the caller device marks as a terminal sequence for the caller only.
  Text seq = "\x1b[1;33m";
  // Seven bytes here. The output counts EchoSkip down as they go by, so the echo starts with
  // "Hallo" and the counter ends at 0.
  EchoSkip = static_cast<std::uint16_t>(seq.size());
  LinePutString(seq + "Hallo\a");
  EXPECT_EQ(modem->sent, seq + "Hallo\a");
  EXPECT_EQ(screen, "Hallo#7");
  EXPECT_EQ(EchoSkip, 0);

  // Through the caller device with an ANSI emulation: the caller gets the sequence, the local
  // screen does not.
  screen.clear();
  modem->ClearSent();
  DevioUnitInit();
  TxOpenMemory(LocalText, &screen);
  SetEmulation(kEmuAnsi);
  // 17h and 18h are the codes 23 and 24, which the caller device expands to highlight on and off.
  // The checks below look for ESC on the two sides separately.
  TxWrite(CallerText, Text("\x17") + "Titel" + "\x18");
  TxFlush(CallerText);
  EXPECT_NE(modem->sent.find('\x1b'), std::string::npos) << "the caller gets the sequence";
  EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
  EXPECT_NE(screen.find("Titel"), std::string::npos);
  TxAssignClosed(CallerText);
}

TEST_F(LineLayer, LocalOutputGoesToScreenAndCapture) {
  OnLine = false;
  Keys({0, pf::scan::AltR});
  // The file name has to be waiting before the key is read, because ConsoleReadKey asks for it and
  // takes the answer within the same call, then returns 0.
  pf::FeedConsoleInput("cap.txt\r");
  EXPECT_EQ(ConsoleReadKey(), 0);
  EXPECT_TRUE(CaptureOpen);
  EXPECT_NE(screen.find("Log File: cap.txt"), std::string::npos);
  LinePutString("Hallo");
  Keys({0, pf::scan::AltC});
  ConsoleReadKey();
  EXPECT_FALSE(CaptureOpen);
  // Written after the capture was closed, so it must be missing from the file. The exact
  // comparison below also shows that the file name prompt was not captured.
  LinePutString("weg");
  EXPECT_EQ(box.Read("cap.txt"), "Hallo");
  EXPECT_NE(screen.find("Hallo"), std::string::npos);
}

TEST_F(LineLayer, PurgesDropWaitingInputButKeepConsoleRequests) {
  InCallOnModem();
  modem->Feed("abc");
  LinePurgeInput();
  EXPECT_FALSE(LineCharReady());
  EXPECT_EQ(modem->purgesIn, 1);

  OnLine = false;
  ClearConsoleRequests();
  // The request key sits between ordinary keys, so the purge has to look at each key it throws
  // away instead of just emptying the queue.
  Keys({'x', 'y', kKeyLegalExit, 'z'});
  LinePurgeInput();
  EXPECT_FALSE(ConsoleKeyWaiting());
  EXPECT_TRUE(LegalExitRequest) << "a request among the keys still acts";
  ClearConsoleRequests();

  Deactivate();
  Activate(false);
  // The counts are taken after Activate, so purges made while activating are not mistaken for
  // those of PurgeAllInputs.
  const int modemBefore = modem->purgesIn, directBefore = direct->purgesIn;
  PurgeAllInputs();
  EXPECT_EQ(modem->purgesIn, modemBefore + 1);
  EXPECT_EQ(direct->purgesIn, directBefore + 1);
}

// --- Console keys -------------------------------------------------------------------------------

TEST_F(LineLayer, MacrosPlayLocallyOnly) {
  // Alt-F1 plus 4 is Alt-F5, the key defined as ConsoleKey.F5. A key without a macro, or one
  // pressed while a caller is on line, reads as a single 0.
  struct Case {
    int key;
    bool online;
    std::vector<int> read;
  } cases[] = {
      {pf::scan::AltF1 + 4, false, {'A', 'T', 'Z', 10}},
      {pf::scan::AltF1 + 5, false, {'a', '^', 'b'}},
      {pf::scan::AltF1 + 6, false, {0}},  // Alt-F7: not defined
      {pf::scan::AltF1 + 4, true, {0}},
  };
  for (const Case& c : cases) {
    OnLine = c.online;
    Keys({0, c.key});
    std::vector<int> got;
    // Reads as many characters as the case expects. MacroIndex back at 0 and no key waiting then
    // prove that the macro had nothing more to give.
    for (std::size_t i = 0; i < c.read.size(); ++i) got.push_back(ConsoleReadKey());
    EXPECT_EQ(got, c.read) << c.key;
    EXPECT_EQ(MacroIndex, 0);
    EXPECT_FALSE(ConsoleKeyWaiting());
  }
  // Read through the line as a local caller does.
  OnLine = false;
  Keys({0, pf::scan::AltF1 + 4});
  std::string line;
  for (int i = 0; i < 4; ++i) line.push_back(static_cast<char>(LineGetChar()));
  EXPECT_EQ(line, "ATZ\n") << "the macro's first character comes at once";
}

// Two-byte keys are folded into single control codes, and several keys may share one, as Shift-Tab
// and Ctrl-Left do with 23. A key without an editing code, such as F1, reads as 0.
TEST_F(LineLayer, ExtendedKeysGiveEditingCodes) {
  namespace s = pf::scan;
  struct Case {
    int scan;
    int code;
  } cases[] = {{s::ShiftTab, 23}, {s::CtrlLeft, 23}, {s::Home, 24},  {s::Left, 8},
               {s::Right, 21},    {s::Ins, 22},      {s::Del, 4},    {s::CtrlRight, 9},
               {s::F1, 0}};
  for (const Case& c : cases) {
    Keys({0, c.scan});
    EXPECT_EQ(ConsoleReadKey(), c.code) << c.scan;
  }
  Keys({'x'});
  EXPECT_EQ(ConsoleReadKey(), 'x');
}

TEST_F(LineLayer, RequestsFromKeyboardChannelAndSignals) {
  std::string sock = box.dir + "quor.ctl";
  ASSERT_TRUE(pf::CtlChanIsOpen());
  // Four ways lead to the same flags: words on the control channel, with or without a line end,
  // extended keys, single-byte keys and signals. A new request belongs here once for each way it
  // can arrive.
  struct Case {
    std::function<void()> send;
    bool* flag;
  } cases[] = {
      {[&] { test::ConsoleRequest(sock, "chat\n"); }, &ChatRequest},
      {[&] { test::ConsoleRequest(sock, "login"); }, &LocalLoginRequest},
      {[&] { test::ConsoleRequest(sock, "shell\n"); }, &DosShellRequest},
      {[&] { test::ConsoleRequest(sock, "breakin\n"); }, &BreakInRequest},
      {[&] { test::ConsoleRequest(sock, "callcheck\n"); }, &CallCheckRequest},
      {[&] { Keys({0, pf::scan::AltX}); }, &LegalExitRequest},
      {[&] { Keys({0xDE}); }, &LocalLoginRequest},
      {[&] { Keys({0, pf::scan::AltL}); }, &LocalLoginRequest},
      {[&] { Keys({0, pf::scan::AltD}); }, &DosShellRequest},
      {[&] { Keys({0, pf::scan::AltB}); }, &BreakInRequest},
      {[&] { Keys({0, pf::scan::AltK}); }, &ChatRequest},
      {[&] { Keys({0xEA}); }, &LegalExitRequest},
      {[&] { Keys({0xF6}); }, &DosShellRequest},
      {[&] { Keys({0xE7}); }, &BreakInRequest},
      {[&] { Keys({0xF1}); }, &ChatRequest},
      {[&] { raise(SIGTERM); }, &LegalExitRequest},
      {[&] { raise(SIGINT); }, &LegalExitRequest},  // CheckBreak off
  };
  for (const Case& c : cases) {
    // Without this a flag left over from the case before could let the next one pass.
    ClearConsoleRequests();
    c.send();
    EXPECT_EQ(ConsoleReadKey(), 0);
    EXPECT_TRUE(*c.flag);
  }
  // A keyboard key after a request is an ordinary key.
  test::ConsoleRequest(sock, "hi\n");
  EXPECT_EQ(ConsoleReadKey(), 'h');
  EXPECT_EQ(ConsoleReadKey(), 'i');
  EXPECT_EQ(ConsoleReadKey(), '\r');
}

TEST_F(LineLayer, EmergencyStopAndBreakEndTheProgram) {
  test::ConsoleRequest(box.dir + "quor.ctl", "stop\n");
  try {
    ConsoleReadKey();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 199);
  }
  Keys({0, pf::scan::AltQ});
  try {
    ConsoleReadKey();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 199);
  }
  // With CheckBreak on, SIGINT ends the program with code 255 at the next poll. With it off, the
  // same signal is just a request for a legal exit, as in the table above.
  CheckBreak = true;
  raise(SIGINT);
  try {
    ConsolePoll();
    FAIL();
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 255);
  }
  CheckBreak = false;
}

TEST_F(LineLayer, EchoSwitches) {
  OnLine = false;
  EchoAllowed = true;
  // Alt-F1 switches the echo off, Alt-F2 on, and Alt-F3 on together with ImmerSpannenAktiv. Pause
  // and resume then bring back the state that was in force before.
  Keys({0, pf::scan::AltF1 + 1});
  ConsolePoll();
  EXPECT_TRUE(LocalEcho);
  Keys({0, pf::scan::AltF1});
  ConsolePoll();
  EXPECT_FALSE(LocalEcho);
  Keys({0, pf::scan::AltF1 + 2});
  ConsolePoll();
  EXPECT_TRUE(LocalEcho);
  EXPECT_TRUE(ImmerSpannenAktiv);
  LocalEchoPause();
  EXPECT_FALSE(LocalEcho);
  LocalEchoResume();
  EXPECT_TRUE(LocalEcho);

  EchoAllowed = false;
  // Both start as false, so the two keys that switch the echo on have something to change if they
  // were wrongly obeyed.
  LocalEcho = ImmerSpannenAktiv = false;
  Keys({0, pf::scan::AltF1 + 1, 0, pf::scan::AltF1 + 2});
  ConsolePoll();
  EXPECT_FALSE(LocalEcho) << "only where the call allows it";
}

// Switching the echo on during a call saves the screen, and switching it off puts it back. In row
// 10 "Sysop" is overwritten by "Anruf" and returns. ScreenSaved guards the restore, so a repeated
// switch-off finds nothing to put back.
TEST_F(LineLayer, EchoOnLineKeepsTheSysopScreen) {
  InCallOnModem();
  EchoAllowed = true;
  pf::PutString(10, 1, "Sysop", 7);
  Keys({0, pf::scan::AltF1 + 1});
  ConsolePoll();
  ASSERT_TRUE(LocalEcho);
  EXPECT_TRUE(ScreenSaved);
  pf::PutString(10, 1, "Anruf", 7);  // the caller's dialogue on the screen
  Keys({0, pf::scan::AltF1});
  ConsolePoll();
  EXPECT_FALSE(LocalEcho);
  EXPECT_FALSE(ScreenSaved);
  EXPECT_EQ(pf::RowText(10).substr(0, 5), "Sysop");
  Keys({0, pf::scan::AltF1});
  ConsolePoll();  // a second switch-off restores nothing
  EXPECT_EQ(pf::RowText(10).substr(0, 5), "Sysop");
}

// --- The direct terminal ------------------------------------------------------------------------

TEST_F(LineLayer, DirectTerminalTriggers) {
  // What counts is the end of the typed text, so "xx222" rings just like "222". With the modem
  // simulator the same digits answer CONNECT, or BUSY without a ring while a call is on. "howl8"
  // returns the time of the fake clock, and "a b" returns what row 3 of the local screen shows. In
  // all cases the buffer is empty afterwards, even where nothing was answered.
  struct Case {
    bool simulator;
    bool inCall;
    std::string typed;
    std::string answerHas;
    bool rings;
    bool chat;
  } cases[] = {
      {false, false, "xx222", "Ok, DirectRing erkannt\a", true, false},
      {false, false, "howl8", "\r\n12:00:00\r\n", false, false},
      {false, false, "753", "\r\nChat-Aufforderung erkannt\r\n", false, true},
      {false, false, "a b", "\r\nHallo Welt", false, false},
      {true, false, "222", "\r\nCONNECT 19200\r\n", true, false},
      {true, true, "222", "\r\nBUSY\r\n", false, false},
      {true, false, "atz\r", "atz\r\r\nOK\r\n", false, false},
      {false, false, "atz\r", "", false, false},
  };
  for (const Case& c : cases) {
    // The terminal is shut down before the simulator switch and the answer text change, and
    // Activate then starts it with the new values.
    Deactivate();
    DirectModemSim = c.simulator;
    DirectAnswer = c.simulator ? "\r\nCONNECT 19200\r\n" : "\r\nOk, DirectRing erkannt\a\r\n";
    Activate(false);
    pf::PutString(3, 1, "Hallo Welt   ", 7);
    InCall = c.inCall;
    DirectCall = ChatRequest = DirectChatRequest = false;
    // The call, if there is one, is on port 0. Input on a direct port that carries the call itself
    // belongs to the caller and triggers nothing, as ADirectCallKeepsItsInput shows.
    PortInUse = 0;
    direct->ClearSent();
    direct->Feed(c.typed);
    ConsolePoll();
    if (c.answerHas.empty())
      EXPECT_EQ(direct->sent, "") << c.typed;
    else
      EXPECT_NE(direct->sent.find(c.answerHas), std::string::npos) << c.typed << ": " << direct->sent;
    EXPECT_EQ(DirectCall, c.rings) << c.typed;
    EXPECT_EQ(ChatRequest && DirectChatRequest, c.chat) << c.typed;
    EXPECT_TRUE(DirectBuffer.empty()) << c.typed;
  }
}

TEST_F(LineLayer, DirectBufferKeepsTheLast40) {
  Activate(false);
  // Of these 62 characters the last 40 stay: 38 times q and "22". The third 2 arrives in a later
  // poll and still completes the trigger, so the buffer must keep its end, not its beginning.
  direct->Feed(std::string(60, 'q') + "22");
  ConsolePoll();
  EXPECT_EQ(DirectBuffer.size(), 40u);
  direct->Feed("2");
  ConsolePoll();
  EXPECT_TRUE(DirectCall);
}

// While the direct port carries the call, "222" is ordinary input. Both polls must leave the
// characters in place for LineGetChar, with none lost or taken as a ring.
TEST_F(LineLayer, ADirectCallKeepsItsInput) {
  Activate(false);
  OnLine = InCall = true;
  PortInUse = DirectPortNr;
  CarrierOk = true;
  direct->Feed("222x");
  ModemPoll();
  ConsolePoll();
  EXPECT_FALSE(DirectCall);
  std::string got;
  while (LineCharReady()) got.push_back(static_cast<char>(LineGetChar()));
  EXPECT_EQ(got, "222x");
}

TEST_F(LineLayer, ModemResponseLineOnTheLocalScreen) {
  SelectPort(1);
  // The column holds the last one written, so O lands in 79, the carriage return in 80 as 1Bh, and
  // the line feed wraps to column 1 as 19h. The mark 04h with attribute 8Fh stands one column
  // behind the newest character.
  ModemEchoColumn[1] = 78;
  ModemEchoChar('O', 0x70);
  ModemEchoChar('\r', 0x70);
  ModemEchoChar('\n', 0x07);
  EXPECT_EQ(pf::CharAt(2, 79), 'O');
  EXPECT_EQ(pf::AttrAt(2, 79), 0x70);
  EXPECT_EQ(pf::CharAt(2, 80), 0x1B);
  EXPECT_EQ(pf::CharAt(2, 1), 0x19) << "the column wraps";
  EXPECT_EQ(pf::CharAt(2, 2), 0x04);
  EXPECT_EQ(pf::AttrAt(2, 2), 0x8F);
}

}  // namespace
}  // namespace quor
