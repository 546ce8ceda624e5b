// The real program on a temporary box, driven at its console through the control channel:
// start-up, local calls, the ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "support/harness.h"

namespace quor {
namespace {

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Runs quor in the box to its end (no console requests); the exit code, the output in out.
int RunToEnd(const test::TempBox& box, std::string& out, const std::string& args = "") {
  std::string cmd = "cd '" + box.dir + "' && QUOR_FAKE_TIME='2026-03-02 10:00:00' timeout 30 '" +
                    test::BuiltProgram("quor") + "' " + args + " < /dev/null > out.txt 2>&1";
  int st = std::system(cmd.c_str());
  out = box.Read("out.txt");
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

class FrameE2e : public ::testing::Test {
 protected:
  test::TempBox box;
  test::QuorProcess quor;
  void SetUp() override {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nQuorHeader := 'Testbox'\r\n");
    box.Write("QTITEL.DAT", Utf8ToCp437("Willkommen in der Box!\r\n"));
    ASSERT_TRUE(box.WriteBasics());
  }
  // Starts the box and waits for its control channel.
  bool Start() {
    if (!quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}})) return false;
    return box.WaitUntil([&] { return box.Exists("quor.ctl"); }, 20);
  }
  // Without a terminal the local screen is drawn nowhere: the call log shows how far a call got.
  bool WaitLog(const std::string& text, int count, double seconds = 20) {
    return box.WaitText("QCall.Log", text, seconds, count);
  }
  bool Console(const std::string& request) {
    return test::ConsoleRequest(box.Path("quor.ctl"), request);
  }
  // A local call's keys: keys that reach the box before it has taken the local login are the
  // waiting sysop's and go unused, so they are typed again until the call shows its end.
  bool CallKeys(const std::string& keys, const std::string& end, int count) {
    for (int mal = 0; mal < 10; ++mal)
      if (Console(keys) && WaitLog(end, count, 2)) return true;
    return false;
  }
  std::string Log() const { return box.Read("QCall.Log"); }
};

TEST_F(FrameE2e, LocalCallsAtTheConsoleAndTheLegalExit) {
  ASSERT_TRUE(Start()) << quor.output;
  ASSERT_TRUE(WaitLog(" - Start 02.03.26 10:00:00", 1)) << quor.output;
  // Two local calls of a guest (not registered, no registration): the first leaves at once, the
  // second stays once and then leaves. The keys wait at the console until they are asked for.
  const char* keys[] = {"nnsj", "nnsnsj"};
  for (int call = 1; call <= 2; ++call) {
    ASSERT_TRUE(Console("login\n"));
    ASSERT_TRUE(CallKeys(keys[call - 1], " le ", call)) << Log();
  }
  ASSERT_TRUE(Console("exit\n"));
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 20)) << quor.output;
  EXPECT_EQ(code, 0) << quor.output;
  std::string log = Log();
  EXPECT_EQ(Count(log, " - Start "), 1) << log;
  EXPECT_NE(log.find("     1) 10:00:0"), std::string::npos) << log;  // the box's call counter
  EXPECT_NE(log.find("     2) 10:00:0"), std::string::npos) << log;
  EXPECT_EQ(Count(log, " TAST "), 2) << log;
  EXPECT_EQ(Count(log, " Gast"), 2) << log;
  EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
  EXPECT_TRUE(box.Exists("QANRUFER.DAT"));
  EXPECT_TRUE(box.Exists("NET"));
  EXPECT_FALSE(box.Exists("quor.ctl"));  // the channel is gone with the program
}

TEST_F(FrameE2e, SigtermWhileWaitingEndsInOrder) {
  ASSERT_TRUE(Start()) << quor.output;
  ASSERT_TRUE(WaitLog(" - Start ", 1)) << quor.output;
  ASSERT_EQ(kill(quor.pid, SIGTERM), 0);
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 20)) << quor.output;
  EXPECT_EQ(code, 0) << quor.output;
  EXPECT_EQ(Log().find(" TAST "), std::string::npos);  // no call was taken
  EXPECT_FALSE(box.Exists("quor.ctl"));
}

TEST_F(FrameE2e, WrongConfigurationStopsWithCode99) {
  box.Write("quor.cfg", "QuorPath := '\\'\r\nMenueTrenner := vielleicht\r\n");
  std::string out;
  EXPECT_EQ(RunToEnd(box, out), 99) << out;
  EXPECT_NE(out.find(">>> q7Config: <MenueTrenner>: Typ BOOLEAN angefordert."), std::string::npos) << out;
  EXPECT_NE(out.find("Fataler Fehler im .CFG-File aufgetreten. Programm bricht ab."), std::string::npos);
  EXPECT_EQ(out.find("Hauptmenü"), std::string::npos);
}

TEST_F(FrameE2e, CommandLineExchangeEndsWithoutACall) {
  std::string out;
  // No such user: the exchange ends with its own code, without a call.
  EXPECT_EQ(RunToEnd(box, out, "/t Hans Meier in.txt out.txt"), 98) << out;
  EXPECT_EQ(out.find("Hauptmenü"), std::string::npos) << out;
  EXPECT_EQ(box.Read("QCall.Log").find(" - Start "), std::string::npos);
}

}  // namespace
}  // namespace quor
