// The alias file at the real program's start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/harness.h"

namespace quor {
namespace {

// Uses the steady clock, so a change of the system time cannot stretch or shorten the deadline.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(AliasE2e, AnEmptyAliasFileIsReportedAndDeletedAtStart) {
  test::TempBox box;
  box.Write("quor.cfg", "QuorPath := '\\'\r\nUseQuorAlias := TRUE\r\n");
  ASSERT_TRUE(box.WriteBasics());
  box.Write("NET/QN-ALIAS.DAT", "");
  test::QuorProcess quor;
  ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}}));
  bool started = false;
  // The console request below needs quor.ctl, so its appearance is polled every 20 ms for up to 20
  // seconds.
  for (double end = Seconds() + 20; !started && Seconds() < end;) {
    started = box.Exists("quor.ctl");
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(started) << quor.output;
  ASSERT_TRUE(test::ConsoleRequest(box.Path("quor.ctl"), "exit\n"));
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 20)) << quor.output;
  EXPECT_EQ(code, 0) << quor.output;
  // Read after the process has ended, when its log can no longer grow. The start must have
  // survived the empty file, logged it with a bell and removed it.
  std::string log = box.Read("QCall.Log");
  EXPECT_NE(log.find("QN-ALIAS.DAT ist defekt!\x07"), std::string::npos) << log;
  EXPECT_FALSE(box.Exists("NET/QN-ALIAS.DAT"));
}

}  // namespace
}  // namespace quor
