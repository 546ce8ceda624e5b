#include "calls/q7call.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "calls/q7event.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

struct Waiting : ::testing::Test {
  test::TempBox box;
  std::string log, screen;
  std::string oldCwd = std::filesystem::current_path();

  void SetUp() override {
    ASSERT_EQ(chdir(box.dir.c_str()), 0);
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    QuorPath = "\\";
    BatchExecPath = "\\";
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &screen);
  }
  void TearDown() override {
    TxClose(CallLogText);
    TxClose(LocalText);
    CallHooks = tCallHooks{};
    ClearExitProcs();
    platform::ResetPaths();
    platform::UseRealClock();
    (void)chdir(oldCwd.c_str());
  }
  // A call-check program that exits with `code` and writes `rc` to CallChk.RC.
  void CallChk(int code, const std::string& rc) {
    std::string script = "#!/bin/sh\n";
    if (!rc.empty()) script += "echo '" + rc + "' > CallChk.RC\n";
    script += "exit " + std::to_string(code) + "\n";
    box.Write("callchk", script);
    chmod(box.Path("callchk").c_str(), 0755);
  }
  int Check(int art) {
    try {
      CallCheck(art);
    } catch (const ProgramEnd& e) {
      return e.code;
    }
    return 0;
  }
};

TEST_F(Waiting, CallCheckCommandLine) {
  platform::SetFakeClock(1997, 9, 27, 8, 5, 9);
  EXPECT_EQ(CallCheckArgs(CallCheckC), "27 09 97 08 05 09 Sa C");
  EXPECT_EQ(CallCheckArgs(CallCheckM), "27 09 97 08 05 09 Sa M");
}

TEST_F(Waiting, CallCheckResultFromExitCodeOrResultFile) {
  platform::SetFakeClock(2025, 6, 2, 12, 0, 0);
  struct Case {
    int exitCode;
    std::string rc;
    int ends;
  } cases[] = {{0, "", 0}, {55, "", 55}, {0, "  55 rest", 55}, {1, "12", 0}, {3, "abc", 0}};
  for (const auto& c : cases) {
    log.clear();
    CallChk(c.exitCode, c.rc);
    EXPECT_EQ(Check(CallCheckC), c.ends) << c.exitCode << " " << c.rc;
    if (c.ends) {
      EXPECT_EQ(log.rfind("CallCheckEvent " + std::to_string(c.ends) + " um 12:00:00", 0), 0u) << log;
    }
  }
  std::filesystem::remove(box.Path("callchk"));
  EXPECT_EQ(Check(CallCheckI), 0) << "a missing program is result 0";
}

TEST_F(Waiting, LowMemoryOnlyWithALimit) {
  int code = 0;
  CallHooks.freeMemory = [] { return std::int64_t{1000}; };
  LowMemoryLimit = 0;
  EXPECT_FALSE(LowMemoryCheck(code));
  LowMemoryLimit = 5000;
  LowMemoryEvent = 203;
  EXPECT_TRUE(LowMemoryCheck(code));
  EXPECT_EQ(code, 203);
  LowMemoryLimit = 500;
  EXPECT_FALSE(LowMemoryCheck(code));
  LowMemoryLimit = 0;
}

TEST_F(Waiting, SummerTimeSwitchDays) {
  struct Case {
    int y, m, d;
    int switchDay, switchMonth;  // 0 = none ahead
    bool forward;
  } cases[] = {
      {2025, 3, 28, 30, 3, true},  {2025, 3, 30, 30, 3, true},   {2025, 3, 27, 0, 0, true},
      {2025, 10, 26, 26, 10, false}, {2025, 10, 24, 26, 10, false}, {2025, 6, 1, 0, 0, true},
      {1997, 3, 29, 30, 3, true},  {1997, 10, 25, 26, 10, false},
  };
  for (const auto& c : cases) {
    platform::SetFakeClock(c.y, c.m, c.d, 12, 0, 0);
    SommerzeitTag();
    if (c.switchDay == 0) {
      EXPECT_EQ(UmstellTag, 0) << c.y << "-" << c.m << "-" << c.d;
    } else {
      EXPECT_EQ(DateText(UmstellTag), ZeroPad2(c.switchDay) + "." + ZeroPad2(c.switchMonth) + "." +
                                          ZeroPad2(c.y % 100));
      EXPECT_EQ(UmstellVor, c.forward);
    }
  }
}

TEST_F(Waiting, SummerTimeNotesOnceADay) {
  static std::vector<Text> notes;
  notes.clear();
  CallHooks.notify = [](const Text&, const Text& subject, const Text&, const Text& line) {
    EXPECT_EQ(subject, "Sommerzeit-Umstellung");
    notes.push_back(line);
  };
  QuorVar = tQuorVar{};
  platform::SetFakeClock(2025, 3, 29, 10, 0, 0);
  SommerzeitTag();
  Zeitumstellung();
  Zeitumstellung();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "Morgen wird die QUOR automatisch um 02:00 die Uhr um eine Stunde vorstellen.");
  platform::SetFakeClock(2025, 3, 30, 1, 30, 0);
  SommerzeitTag();
  Zeitumstellung();
  EXPECT_EQ(notes.size(), 1u) << "before the switch time";
  platform::SetFakeClock(2025, 3, 30, 3, 0, 5);
  Zeitumstellung();
  Zeitumstellung();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1], "Eben wurde die Uhrzeit von 02:00:05 auf 03:00:05 umgestellt.");
  EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
}

}  // namespace
}  // namespace quor
