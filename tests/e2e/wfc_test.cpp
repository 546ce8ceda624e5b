// The real program waiting for calls on its virtual modem: a ring is answered and greeted with the
// banner, the legal exit and a connect event end the program with their codes, and the loop
// around the program starts it again after an event.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

using test::Count;
using test::Seconds;

const std::string& kFrage = test::kErsteFrage;

class WfcE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QTITEL.DAT", Utf8ToCp437("Willkommen in der Box!\r\nZweite Titelzeile\r\n"));
  }
  void Config(const std::string& extra = "") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nQuorHeader := 'Die Testbox'\r\n" +
                              test::ModemSettings(port) + extra);
  }
  void Start(const std::string& extra = "") {
    Config(extra);
    // The box's time runs five times as fast: its waits for the modem pass sooner.
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "5"}}));
  }
  // Rings until the box answers (it may still be starting or hanging up the last call).
  bool Ring(const std::string& expect = kFrage) {
    line = test::Ring(port, expect, 60);
    return line != nullptr;
  }
  bool WaitFile(const std::string& rel, const std::string& text, double seconds = 20) {
    return box.WaitText(rel, text, seconds);
  }
  bool WaitSocket(double seconds = 20) {
    return box.WaitUntil([&] { return box.Exists("quor.ctl"); }, seconds);
  }
  int ExitCode(double seconds = 20) {
    int code = -1;
    EXPECT_TRUE(quor.WaitExit(code, seconds)) << quor.output;
    return code;
  }
};

// An event that comes due while the box waits ends the program with its number after the
// close-down of an orderly end: the state file and the event file written, the event in the log.
TEST_F(WfcE2e, AnEventAtItsTimeEndsTheProgramWithItsCodeAfterTheCloseDown) {
  Config("Event55VonZeit := '10:01'\r\nEvent55BisZeit := '10:30'\r\nEvent55Hinweis := 'Pflege'\r\n");
  ASSERT_FALSE(box.Exists("QUORVAR.DAT"));
  ASSERT_TRUE(quor.Start(box.dir, {},
                         {{"QUOR_FAKE_TIME", "2026-03-02 10:00:30"}, {"QUOR_TIME_SPEED", "20"}}));
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 30)) << Log();
  EXPECT_EQ(code, 55) << quor.output;
  std::string log = Log();
  EXPECT_NE(log.find(">>> Event 55, Pflege, 10:01:0"), std::string::npos) << log;
  EXPECT_NE(log.find(">>> Limits: 10:01 - 10:30, hartes Limit um 10:30"), std::string::npos) << log;
  std::string var = box.Read("QUORVAR.DAT");
  ASSERT_EQ(var.size(), 100u);
  EXPECT_EQ(var.substr(11, 11), "\x0a" "7.96/dpmi/");
  std::string last = box.Read("qEvent.Dat");
  ASSERT_EQ(last.size(), 540u);
  EXPECT_NE(last.substr(5 * 18 + 16, 2), std::string(2, '\0')) << "the event's day stored";
  EXPECT_TRUE(box.Exists("QOFFLINE.TIM")) << "the exit procedures ran";
}

TEST_F(WfcE2e, ARingIsAnsweredWithTheBannerAndTheLegalExitEndsWithZero) {
  Start();
  ASSERT_TRUE(Ring()) << quor.output << Log();
  const std::string& got = C().received;
  // The banner in its order, then the first question of the login.
  std::size_t version = got.find("QUOR TEST - Version 7.96/dpmi/xv, ");
  std::size_t header = got.find("\r\nDie Testbox\r\n");
  std::size_t date = got.find("Heute ist Montag, der 02.03.26, es ist 10:0");
  std::size_t title = got.find("Willkommen in der Box!\r\nZweite Titelzeile\r\n");
  std::size_t frage = got.find(kFrage);
  ASSERT_NE(version, std::string::npos) << got;
  EXPECT_LT(version, header);
  EXPECT_LT(header, date);
  EXPECT_LT(date, title);
  EXPECT_LT(title, frage) << got;
  EXPECT_NE(got.find(" Uhr.\r\n"), std::string::npos);
  // What the caller's terminal shows.
  test::VtScreen screen;
  screen.Feed(got);
  bool seen = false;
  for (int row = 1; row <= 25; ++row)
    seen = seen || screen.Row(row).rfind("Heute ist Montag, der 02.03.26, es ist 10:0", 0) == 0;
  EXPECT_TRUE(seen);
  EXPECT_EQ(screen.Row(screen.CursorRow()), kFrage.substr(0, kFrage.size() - 1));

  // The caller hangs up; the box goes back to waiting and takes the next call.
  C().Close();
  ASSERT_TRUE(Ring()) << Log();
  C().Close();
  ASSERT_TRUE(WaitSocket());
  box.WaitText("QCall.Log", " cl", 20, 2);
  ASSERT_TRUE(test::ConsoleRequest(box.Path("quor.ctl"), "exit\n"));
  EXPECT_EQ(ExitCode(), 0) << Log();
  std::string log = Log();
  // Two calls that hung up before the login (a lost carrier, "cl"); neither counts as a call of
  // the box's total.
  EXPECT_EQ(Count(log, "     1) 10:0"), 2) << log;
  EXPECT_EQ(Count(log, " 192  cl"), 2) << log;  // CONNECT 19200, shortened
  EXPECT_EQ(log.find("Kein Carrier"), std::string::npos) << log;
  EXPECT_FALSE(box.Exists("quor.ctl"));
}

TEST_F(WfcE2e, SigtermWhileWaitingOnTheModemEndsWithZero) {
  Start();
  ASSERT_TRUE(WaitSocket()) << quor.output;
  ASSERT_TRUE(WaitFile("QCall.Log", " - Start ")) << quor.output;
  ASSERT_EQ(kill(quor.pid, SIGTERM), 0);
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(Log().find(") 10:"), std::string::npos) << Log();  // no call was taken
}

TEST_F(WfcE2e, AConnectStringWithAnEventEndsTheProgramWithItsCode) {
  Start("ConnectEvent4 := 55\r\n");
  line = std::make_unique<test::Caller>();
  ASSERT_TRUE(C().Connect(port, 10));
  EXPECT_EQ(ExitCode(30), 55) << quor.output << Log();
  std::string log = Log();
  EXPECT_NE(log.find(" 192 \r\n>>> ConnectEvent 55 auf Modem "), std::string::npos) << log;
  EXPECT_NE(log.find("ausgel\x94st.\r\n"), std::string::npos) << log;
  EXPECT_EQ(C().received.find(kFrage), std::string::npos);  // no banner, no login
}

TEST_F(WfcE2e, TheBoxLoopRunsTheEventProgramAndStartsTheBoxAgain) {
  Config("ConnectEvent4 := 55\r\n");
  box.Write("events/55", "#!/bin/sh\necho event55 > event.done\n");
  ASSERT_EQ(std::system(("chmod 755 '" + box.Path("events/55") + "'").c_str()), 0);
  std::string cmd = "QUOR_RESTART_PAUSE=0 QUOR_FAKE_TIME='2026-03-02 10:00:00' timeout 90 bash " +
                    std::string(QUOR_SOURCE_DIR) + "/scripts/box '" + box.dir + "' '" +
                    test::BuiltProgram("quor") + "' > /dev/null 2>&1";
  auto loop = std::async(std::launch::async, [cmd] { return std::system(cmd.c_str()); });
  // The call with the event ends the first run; the loop runs events/55 and starts it again.
  line = std::make_unique<test::Caller>();
  ASSERT_TRUE(C().Connect(port, 20));
  ASSERT_TRUE(WaitFile("box.log", "events/55 ended", 30)) << box.Read("box.log");
  C().Close();
  ASSERT_TRUE(WaitFile("QCall.Log", "QUOR TEST - V7.96/dpmi/xv", 10));
  // The second run is up when it has written its start line after the event's line.
  box.WaitText("QCall.Log", " - Start ", 20, 2);
  ASSERT_EQ(Count(Log(), " - Start "), 2) << Log();
  ASSERT_TRUE(WaitSocket());
  ASSERT_TRUE(test::ConsoleRequest(box.Path("quor.ctl"), "exit\n"));
  ASSERT_EQ(loop.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(loop.get(), 0);
  EXPECT_EQ(box.Read("event.done"), "event55\n");
  std::string boxLog = box.Read("box.log");
  for (const char* text : {"quor ended with exit code 55", "running events/55",
                           "quor ended with exit code 0"})
    EXPECT_NE(boxLog.find(text), std::string::npos) << text << "\n" << boxLog;
}

}  // namespace
}  // namespace quor
