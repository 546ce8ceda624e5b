/*
 * Exercises what the box does between calls: running the external call-check program, watching
 * free memory, following the daylight-saving switch and opening the Alt-D shell. Tests on the
 * shared fixture work on global state, so the modules are reset against a fresh box folder first
 * and the call log is then opened in memory. A test sets the fake clock before it calls code that
 * reads the time. An end of the program arrives as a ProgramEnd exception, which is turned into a
 * number to compare. The shell test uses a child process instead.
 */
#include "calls/q7call.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "calls/q7event.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "line/q7raw.h"
#include "calls/q7utilg.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/ptychild.h"

namespace quor {
namespace {

struct Waiting : ::testing::Test {
  test::TempBox box;
  std::string log, screen;
  std::string oldCwd = std::filesystem::current_path();

  void SetUp() override {
    // The script from CallChk writes CallChk.RC by a relative name, so the process has to stand in
    // the box folder; TearDown goes back to oldCwd.
    ASSERT_EQ(chdir(box.dir.c_str()), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    box.Write("QUORVAR.DAT", "");
    test::ResetModules(box);
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &screen);
  }
  void TearDown() override {
    TxClose(CallLogText);
    TxClose(LocalText);
    platform::ResetPaths();
    platform::UseRealClock();
    (void)chdir(oldCwd.c_str());
  }
  // A call-check program that exits with `code` and writes `rc` to CallChk.RC.
  void CallChk(int code, const std::string& rc) {
    std::string script = "#!/bin/sh\n";
    // An empty rc writes no result file at all, which is a different case from a file without a
    // number.
    if (!rc.empty()) script += "echo '" + rc + "' > CallChk.RC\n";
    script += "exit " + std::to_string(code) + "\n";
    box.Write("callchk", script);
    chmod(box.Path("callchk").c_str(), 0755);
  }
  // Gives the code carried by ProgramEnd, or 0 when CallCheck simply returned.
  int Check(int art) {
    try {
      CallCheck(art);
    } catch (const ProgramEnd& e) {
      return e.code;
    }
    return 0;
  }
};

// The arguments are day, month, two-digit year, hour, minute, second, weekday and the letter of
// the occasion; 27 September 1997 was a Saturday, hence Sa.
TEST_F(Waiting, CallCheckCommandLine) {
  platform::SetFakeClock(1997, 9, 27, 8, 5, 9);
  EXPECT_EQ(CallCheckArgs(CallCheckC), "27 09 97 08 05 09 Sa C");
  EXPECT_EQ(CallCheckArgs(CallCheckM), "27 09 97 08 05 09 Sa M");
}

// Exit code 55 ends the program by itself. With "  55 rest" in the file the exit code is 0, and
// the 55 is read past the leading blanks and up to the next word. Results such as 12 or abc let
// the wait go on. The two cases without a file come first, before a CallChk.RC has been written.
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
  // Free memory is pinned at 1000: a limit of 0 switches the check off, 5000 is undercut and hands
  // out event 203, and 500 is not reached.
  CallHooks.freeMemory = [] { return std::int64_t{1000}; };
  LowMemoryLimit = 0;
  EXPECT_FALSE(LowMemoryCheck(code));
  LowMemoryLimit = 5000;
  LowMemoryEvent = 203;
  EXPECT_TRUE(LowMemoryCheck(code));
  EXPECT_EQ(code, 203);
  LowMemoryLimit = 500;
  EXPECT_FALSE(LowMemoryCheck(code));
  // The limit is a global that outlives this test, so it goes back to off.
  LowMemoryLimit = 0;
}

// The switch is seen from two days ahead up to the day itself: for 30 March 2025 the 28th finds
// it, the 27th does not. Rows with switchDay 0 leave their forward value unchecked.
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

// Alt-D runs the ComSpec setting on the terminal (a box path here), $SHELL only without it.
TEST(DosShell, RunsTheConfiguredCommandInterpreter) {
  test::TempBox box;
  box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nComSpec := '\\BIN\\MYSH'\r\n");
  // Both scripts write to the same file, so the word in it tells which one was run.
  box.Write("BIN/MYSH", "#!/bin/sh\necho comspec > " + box.Path("ran") + "\nexit 0\n");
  box.Write("shell", "#!/bin/sh\necho shell > " + box.Path("ran") + "\nexit 0\n");
  chmod(box.Path("BIN/MYSH").c_str(), 0755);
  chmod(box.Path("shell").c_str(), 0755);
  test::PtyChild child([&] {
    setenv("SHELL", box.Path("shell").c_str(), 1);
    test::ResetModules(box);
    platform::UseRealConsole();
    platform::ConsoleStart();
    DosShellRequest = true;
    RingPruefen();
    platform::ConsoleStop();
    // Globals set in the child do not reach the parent, so the verdict travels as the exit status:
    // 0 if the setting was read unchanged and the request was cleared.
    return ComSpec == "\\BIN\\MYSH" && !DosShellRequest ? 0 : 1;
  });
  ASSERT_TRUE(child.Started());
  bool inTime = false;
  int status = child.Wait(inTime);
  ASSERT_TRUE(inTime) << "the child still ran after a minute";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(box.Read("ran"), "comspec\n");
}

// The host's zone moves the clock: the fake clock shows what it shows, one reading per poll.
TEST_F(Waiting, SummerTimeNotesNameTheSwitchWhenItHappens) {
  // Static, because the hook's lambda has no capture and could not reach a local vector otherwise.
  static std::vector<Text> notes;
  CallHooks.notify = [](const Text&, const Text& subject, const Text&, const Text& line) {
    EXPECT_EQ(subject, "Sommerzeit-Umstellung");
    notes.push_back(line);
  };
  struct Poll {
    // Notes counted since the start of the case, so an unchanged number means that this poll added
    // none.
    int h, m, s;
    std::size_t notesAfter;
  };
  struct Case {
    const char* what;
    int y, mo, d;
    std::vector<Poll> polls;
    const char* note;  // the last note
  } cases[] = {
      {"day before March", 2025, 3, 29, {{10, 0, 0, 1}, {10, 0, 1, 1}},
       "Morgen wird die QUOR automatisch um 02:00 die Uhr um eine Stunde vorstellen."},
      {"March: 01:59:59 then 03:00:00", 2025, 3, 30, {{1, 30, 0, 0}, {1, 59, 59, 0}, {3, 0, 0, 1}, {3, 0, 1, 1}},
       "Eben wurde die Uhrzeit von 02:00:00 auf 03:00:00 umgestellt."},
      {"day before October", 2026, 10, 24, {{23, 0, 0, 1}},
       "Morgen wird die QUOR automatisch um 03:00 die Uhr um eine Stunde zur\x81" "ckstellen."},
      {"October: 02:59:59 then 02:00:00", 2026, 10, 25,
       {{2, 30, 0, 0}, {2, 59, 59, 0}, {2, 0, 0, 1}, {2, 30, 0, 1}, {3, 0, 5, 1}},
       "Eben wurde die Uhrzeit von 03:00:00 auf 02:00:00 umgestellt."},
      {"October, first look after the switch at 03:00:05", 2026, 10, 25, {{3, 0, 5, 1}},
       "Eben wurde die Uhrzeit von 03:00:00 auf 02:00:00 umgestellt."},
  };
  for (const Case& c : cases) {
    notes.clear();
    log.clear();
    // UmstellungsTag remembers the day already reported; a value left from the previous case could
    // hold back the note expected here.
    QuorVar = tQuorVar{};
    platform::SetFakeClock(c.y, c.mo, c.d, c.polls[0].h, c.polls[0].m, c.polls[0].s);
    SommerzeitTag();
    for (const Poll& p : c.polls) {
      platform::SetFakeClock(c.y, c.mo, c.d, p.h, p.m, p.s);
      Zeitumstellung();
      EXPECT_EQ(notes.size(), p.notesAfter) << c.what << " at " << p.h << ":" << p.m << ":" << p.s;
    }
    ASSERT_FALSE(notes.empty()) << c.what;
    EXPECT_EQ(notes.back(), c.note) << c.what;
    EXPECT_EQ(QuorVar.UmstellungsTag, Today()) << c.what;
    EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
  }
}

}  // namespace
}  // namespace quor
