// RunCommand on the real /bin/sh with a caller on a fake line: where the child's handles go, what
// is reported where, the exit code kept, the local cursor put back; quoting for the interpreter.
#include "line/q7exec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/q7glob.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/childline.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "support/linefixture.h"

namespace quor {
namespace {

class ExecTest : public test::CallerLineTest {
 protected:
  // A member because ModemRecs[1] points at it while a case runs; TearDown clears that pointer
  // before the fixture is destroyed.
  tModem modem;
  void SetUp() override {
    CallerLineTest::SetUp();
    ExecInit();
    ComSpec = "C:\\COMMAND.COM";
    // Commands in these tests use relative file names, so the working directory must be the box
    // before anything runs.
    ASSERT_TRUE(platform::ChangeDosDir("C:\\"));
  }
  void TearDown() override {
    ModemNr = 0;
    ModemRecs[1] = nullptr;
    std::filesystem::current_path("/tmp");  // the box folder goes
    ExecInit();
    CallerLineTest::TearDown();
  }
  std::string Log() {
    // The log is buffered; without the flush the file could lack the lines just written.
    TxFlush(CallLogText);
    return test::ReadHostFile(box + "/QCall.Log");
  }
};

// Output and report take separate ways. With redirection refused by the port, "hi" is lost but the
// report still reaches the caller; without redirection the report goes to the call log, and with
// nobody on line to neither. Exit code 0 is not reported, and quiet also hides a code such as 3,
// but a failed start (DosError 2) is logged even when quiet. A missing program is no failed start:
// the shell itself ran and returned 127.
TEST_F(ExecTest, DeviceReportAndExitCodeByCase) {
  struct Case {
    const char* what;
    bool redirect, redirectOk, onLine, quiet;
    // An empty comSpec means the default interpreter; feed is what the caller has typed before the
    // child starts.
    Text comSpec, command, feed;
    std::string sent;    // what the caller got
    std::string logged;  // the report in the call log, "" for none
    int exitCode, dosError;
  } cases[] = {
      {"nowhere", false, true, true, false, "", "printf hi; exit 3", "", "",
       "/c printf hi; exit 3\r\nDosError: 0  DosExitCode: 3\r\n", 3, 0},
      {"the caller's line", true, true, true, false, "", "printf hi; exit 3", "",
       "hiDosError: 0  DosExitCode: 3", "", 3, 0},
      {"port forbids it", true, false, true, false, "", "printf hi; exit 3", "", "",
       "DosError: 0  DosExitCode: 3", 3, 0},
      {"console, nobody on line", true, true, false, false, "", "printf hi; exit 3", "", "", "",
       3, 0},
      {"quiet exit code", false, true, true, true, "", "exit 3", "", "", "", 3, 0},
      {"missing program", false, true, true, false, "", "nosuchprogram_q7", "", "",
       "DosError: 0  DosExitCode: 127", 127, 0},
      {"no interpreter, quiet", false, true, true, true, "C:\\NOSUCH.EXE", "exit 0", "", "",
       "/c exit 0\r\nDosError: 2  DosExitCode: 0\r\n", 0, 2},
      {"the caller's keys to the child", true, true, true, false, "", "head -c 5", "hello",
       "hello", "", 0, 0},
      {"nothing from nul", false, true, true, false, "", "cat", "hello", "", "", 0, 0},
  };
  for (const auto& c : cases) {
    // Line, exec state, directory and modem record are made new for each case, since all of them
    // are shared globals or reused members.
    Reset();
    ExecInit();
    platform::ChangeDosDir("C:\\");
    ComSpec = c.comSpec.empty() ? Text("\\command.com") : c.comSpec;
    modem = tModem{};
    modem.RedirectOk = c.redirectOk;
    ModemRecs[1] = &modem;
    ModemNr = 1;
    OnLine = c.onLine;
    port->Feed(c.feed);
    // An arbitrary place away from the corner, so that a cursor that was not put back shows up.
    platform::GotoXY(7, 12);
    RunCommand(c.command, c.redirect, c.quiet);
    EXPECT_EQ(LastExitCode, c.exitCode) << c.what;
    EXPECT_EQ(DosError, c.dosError) << c.what;
    // An empty expectation means that nothing at all was sent; otherwise only the beginning is
    // compared, because more may follow the report.
    if (c.sent.empty())
      EXPECT_EQ(Sent(), "") << c.what;
    else
      EXPECT_EQ(Sent().substr(0, c.sent.size()), c.sent) << c.what;
    if (c.logged.empty()) {
      EXPECT_EQ(Log().find("DosError"), std::string::npos) << c.what;
      EXPECT_EQ(platform::WhereX(), 7) << c.what;
      EXPECT_EQ(platform::WhereY(), 12) << c.what;
    } else {
      EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << ": " << Log();
    }
    // The child's handles are the box's own again.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(platform::ChildHandleDevice(k), platform::ChildDevice::Inherit) << c.what;
  }
}

// The table compares only the beginning of what was sent, so the bell behind the exit code is
// checked here.
TEST_F(ExecTest, ReportToTheCallerEndsInABell) {
  RunCommand("exit 4", true, false);
  EXPECT_NE(Sent().find("DosError: 0  DosExitCode: 4\a"), std::string::npos) << Sent();
}

// A shell would cut the first argument at ";" and run touch, and would run the "$(...)" of the
// second. The overload with an argument list passes both as plain words; the one-string form does
// go through the shell and relies on ShellQuote. A file whose name begins with x or y would show
// that either was executed.
TEST_F(ExecTest, ArgumentsNeverReachAShell) {
  const std::string evil = "a;touch x$$.txt";
  RunCommand("/bin/echo", {evil, "$(touch y.txt)"}, false, false);
  EXPECT_EQ(LastExitCode, 0);
  RunCommand("printf %s " + ShellQuote(evil) + " > out.txt", false, false);
  EXPECT_EQ(test::ReadHostFile(box + "/out.txt"), evil);
  for (const auto& e : std::filesystem::directory_iterator(box)) {
    std::string n = e.path().filename().string();
    EXPECT_TRUE(n[0] != 'x' && n[0] != 'y') << n << " was made";
  }
}

TEST_F(ExecTest, ShellQuoteCarriesEveryByteThroughSh) {
  std::string all;
  // Starts at 1 because a NUL byte would end the argument. The quotes and the backslash added
  // below test neighbouring quotes, the hard case inside single quotes.
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  all += "''\\'";
  RunCommand("printf %s " + ShellQuote(all) + " > bytes.bin", false, false);
  EXPECT_EQ(DosError, 0);
  EXPECT_EQ(test::ReadHostFile(box + "/bytes.bin"), all);
}

// The child appends to the log while the box has it open. The order before, child, after holds
// only if the first line is written out before the child starts and the last one goes to the new
// end of the file. The child's line ends in a bare LF, the box's own in CR LF.
TEST_F(ExecTest, ExecComSpecSplitsOtherParametersAndKeepsTheCallLogAppending) {
  TxWriteLn(CallLogText, "before");
  ExecComSpec("/bin/sh", "-c true");  // parameters without "/c " are words
  EXPECT_EQ(DosError, 0);
  ExecComSpec("\\command.com", "/c echo child >> QCall.Log");
  EXPECT_EQ(DosError, 0);
  TxWriteLn(CallLogText, "after");
  TxFlush(CallLogText);
  std::string log = Log();
  EXPECT_NE(log.find("before\r\nchild\nafter"), std::string::npos) << log;
}

// An empty setting and COMMAND.COM, in any directory or case shown here, give /bin/sh; a host path
// is kept, and another DOS path is looked up in the box.
TEST_F(ExecTest, InterpreterOfTheComSpecSetting) {
  EXPECT_EQ(InterpreterPath(""), "/bin/sh");
  EXPECT_EQ(InterpreterPath("C:\\DOS\\Command.Com"), "/bin/sh");
  EXPECT_EQ(InterpreterPath("/bin/bash"), "/bin/bash");
  EXPECT_EQ(InterpreterPath("\\TOOLS\\4DOS.COM"), box + "/TOOLS/4DOS.COM");
}

}  // namespace
}  // namespace quor
