// How the real program ends, with its virtual modem listening: the exit code that the loop around
// it acts on, and nothing reported on the way out (a sanitized build reports misuse of memory at
// exit there, and its exit code would be that of the report).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Seconds;

class ExitE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
  }
  void Start(const std::string& extra) {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "5"}}));
    for (double end = Seconds() + 20; Seconds() < end && !box.Exists("quor.ctl");)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(box.Exists("quor.ctl")) << quor.output;
  }
};

TEST_F(ExitE2e, EveryKindOfEndGivesItsExitCode) {
  struct Case {
    const char* what;
    const char* request;  // at the console; none: a caller connects
    int code;
  };
  const Case cases[] = {
      {"the legal exit", "exit\n", 0},
      {"an event on connect", nullptr, 55},
      {"the emergency stop", "stop\n", 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start("ConnectEvent4 := 55\r\n");
    if (c.request) {
      ASSERT_TRUE(test::ConsoleRequest(box.Path("quor.ctl"), c.request));
    } else {
      line = std::make_unique<test::Caller>();
      ASSERT_TRUE(C().Connect(port, 10));
    }
    int code = -1;
    ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
    EXPECT_EQ(code, c.code) << quor.output;
    EXPECT_EQ(quor.output.find("runtime error"), std::string::npos) << quor.output;
    EXPECT_EQ(quor.output.find("Sanitizer"), std::string::npos) << quor.output;
    EXPECT_FALSE(box.Exists("quor.ctl"));
    line.reset();
    close(quor.outFd);  // the next run gets a pipe of its own
    quor.outFd = -1;
    quor.output.clear();
  }
}

}  // namespace
}  // namespace quor
