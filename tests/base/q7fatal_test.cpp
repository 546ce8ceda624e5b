/*
 * Raises fatal errors on purpose and checks what the crash report leaves behind: the text in the
 * call log, the lines for the caller, the closed files and the actions on the modem line. A fatal
 * error is thrown as FatalError, caught by the test and handed to CrashReport, whose hooks the
 * fixture points at its own texts and at the counters in gSeen. Uncaught exceptions and signals
 * end the process, so those tests run in a child whose log the parent reads afterwards.
 */
#include "base/q7fatal.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace pf = quor::platform;

// Addresses depend on the build: every ssss:oooo becomes one mark.
std::string Masked(const std::string& s) {
  return std::regex_replace(s, std::regex("[0-9a-f]{4,}:[0-9a-f]{4}"), "@");
}

// What the report did beside writing: the line layer's actions, recorded.
struct Seen {
  int hangUps = 0, offHooks = 0, tones = 0, offLines = 0, aufgelegt = 0;
};
Seen gSeen;

struct CrashTest : ::testing::Test {
  test::TempBox box;
  std::string caller;
  // CrashHooks keeps pointers to these texts, so they are members and live until TearDown has
  // cleared the hooks.
  Text kennung = "QUOR 7.96/dpmi/xv";
  Text keys = "<nix>J;A\x1bN";
  Text startDir;

  void SetUp() override {
    pf::ResetPaths();
    pf::SetBoxFolder(box.dir);
    InitFileIo();
    ClearExitProcs();
    RangeErrInfo = tRangeErrInfo{};
    CloseAllHandles = CloseFilesDebug = false;
    FileRegCount = TextRegCount = 0;
    ASSERT_TRUE(TxOpenAppend(CallLogText, "C:\\QCall.Log"));
    caller.clear();
    TxOpenMemory(CallerText, &caller);
    ResetStatus();
    gSeen = Seen{};
    CrashHooks = tCrashHooks{};
    CrashHooks.programmKennung = &kennung;
    CrashHooks.keyTrail = &keys;
    CrashHooks.startVerzeichnis = &startDir;
    CrashHooks.anruferLiest = [] { return true; };
    CrashHooks.aufgelegt = [] { ++gSeen.aufgelegt; };
    CrashHooks.offLine = [] { ++gSeen.offLines; };
    CrashHooks.ton = [](int, int) { ++gSeen.tones; };
    CrashHooks.modemNr = [] { return 2; };
    CrashHooks.modemCount = [] { return 1; };
    CrashHooks.hangUpAll = [] { ++gSeen.hangUps; };
    CrashHooks.offHookAll = [] { ++gSeen.offHooks; };
  }
  void TearDown() override {
    TxClose(CallLogText);
    TxAssignClosed(CallerText);
    CrashHooks = tCrashHooks{};
    FileRegCount = TextRegCount = 0;
    ClearExitProcs();
    pf::ResetPaths();
  }
  std::string Log() {
    TxFlush(CallLogText);
    return box.Read("QCall.Log");
  }
  // The report of a fatal error raised here.
  std::string ReportOf(int code) {
    try {
      Fatal(code);
    } catch (const FatalError& e) {
      CrashReport(e.code, false);
    }
    return Log();
  }
};

TEST_F(CrashTest, GoldenReportOfARangeError) {
  PushStatus("** Hauptmenü **"_cp);
  PushStatus("Abrufe");
  RecFile f;
  RegisterFile(f, true);
  ASSERT_TRUE(CreateFile(f, "C:\\MSG.DAT", ModeReadWriteDenyWrite, 1));
  try {
    // 300 lies outside 1..255, which raises code 201 and leaves the three numbers for the report.
    RangeError(300, 1, 255);
  } catch (const FatalError& e) {
    ASSERT_EQ(e.code, 201);
    CrashReport(e.code, false);
  }
  EXPECT_FALSE(f.IsOpen());
  std::string log = Masked(Log());
  // The number of frames depends on the build and the test runner, so the trace is taken out of
  // the log and put into the expected text. It must still have 1 to 20 frames and one of the two
  // end marks.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex("Traceback:\r\n((@ ){1,20})(\\* DOS \\*|\\.\\.\\.)\r\n")))
      << log;
  std::string trace = m[1].str() + m[3].str();
  const std::string expect =
      "\r\n** Grober Schnitzer - QUOR 7.96/dpmi/xv **\r\n\r\n" +
      "** ganz außen ** ** Hauptmenü ** Abrufe \r\n"_cp +
      "\r\nBenutzereingaben:\r\n<nix>J;A<esc>N\r\n"
      "\r\nVakel-Fehler #201 bei @ - Range check: 300 <> 1..255\r\n"
      "\r\nTraceback:\r\n" + trace + "\r\n"
      "\r\nProgramm beendet!\r\n\r\n";
  EXPECT_EQ(log, expect);
  EXPECT_EQ(caller,
            "\r\nDie QUOR ist leider abgestürzt!\r\n"
            "Bitte teilen Sie uns bei Gelegenheit die näheren Umstände mit.\r\n\r\n"_cp);
  EXPECT_EQ(gSeen.tones, 2);
  EXPECT_EQ(gSeen.hangUps, 1);
  EXPECT_EQ(gSeen.offHooks, 1);
  EXPECT_EQ(gSeen.offLines, 1);
}

TEST_F(CrashTest, ClassLineByCode) {
  struct Case {
    int code;
    std::string line;  // the class line, address masked
    bool callerLines, lineDown;
  };
  const Case cases[] = {
      {2, "DOS-Fehler #2 bei @ - File nicht gefunden - I/O Error 2 ", true, true},
      {83, "Modem-Fehler #83 bei @ - X00.SYS nicht installiert\r\n", false, false},
      {94, "QUOR-Fehler #94 bei @ - mehr als 64K Mitteilungen\r\n", true, true},
      {199, "DOS-Fehler #199 bei @\r\n", true, true},
      {201, "Vakel-Fehler #201 bei @ - Range check: 0 <> 1..-1\r\n", true, true},
      {203, "Vakel-Fehler #203 bei @ - nicht genug Speicher frei\r\n", true, true},
      {250, "Error in Error: 250 bei @\r\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Gives each case fresh counters, caller text and range values; hence 201 shows 0 <> 1..-1, as
    // no RangeError has filled them in. The box folder stays the same, so the class line is
    // searched for and the log is not compared as a whole.
    TearDown();
    SetUp();
    std::string log = Masked(ReportOf(c.code));
    EXPECT_NE(log.find("\r\n" + c.line), std::string::npos) << log;
    EXPECT_EQ(!caller.empty(), c.callerLines);
    EXPECT_EQ(gSeen.hangUps, c.lineDown ? 1 : 0);
    EXPECT_EQ(gSeen.offHooks, c.lineDown ? 1 : 0);
  }
}

TEST_F(CrashTest, ModemErrorNamesItsPortWhenThereAreSeveral) {
  // With more than one modem the class line names the port, and the 2 comes from modemNr.
  CrashHooks.modemCount = [] { return 3; };
  EXPECT_NE(Masked(ReportOf(81)).find("Modem-Fehler #81 an Modem 2 bei @ - Modem antwortet nicht"),
            std::string::npos);
}

TEST_F(CrashTest, OrderlyEndOnlyClosesOut) {
  RecFile f;
  RegisterFile(f, true);
  ASSERT_TRUE(CreateFile(f, "C:\\A.DAT", ModeReadWriteDenyWrite, 1));
  CrashReport(0, true);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(caller, "");
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(gSeen.offLines, 1);
  EXPECT_EQ(gSeen.aufgelegt, 1);
  // The counters only go up, so a sum of 0 means that none of the three was called.
  EXPECT_EQ(gSeen.hangUps + gSeen.offHooks + gSeen.tones, 0);
}

// A chain of frames n deep that ends in a fatal error.
volatile bool gWirf = true;
__attribute__((noinline)) int Tiefe(int n) {
  if (n == 0) {
    // gWirf is volatile, so the compiler cannot take the throw for granted and drop the code
    // behind it.
    if (gWirf) Fatal(99);
    return 0;
  }
  int r = Tiefe(n - 1);
  asm volatile("" ::: "memory");  // no tail call: every level keeps its frame
  return r + 1;
}

TEST_F(CrashTest, TracebackShowsTwentyFramesAndTheRestAsDots) {
  // Tiefe(30) stacks 31 frames, more than the 20 shown. The trace is recorded when the error is
  // raised, so it can still be read after the stack has been unwound.
  try {
    Tiefe(30);
  } catch (const FatalError&) {
  }
  Text line = TracebackZeile(FatalFrames, FatalFramesComplete);
  EXPECT_EQ(Masked(line), "@ @ @ @ @ @ @ @ @ @ @ @ @ @ @ @ @ @ @ @ ...");
  // The raising frame comes first: Tiefe(0), then the levels above it, all the same function.
  EXPECT_EQ(FatalFrames[1], FatalFrames[2]);
  EXPECT_EQ(TracebackZeile({0x10, 0x12345}, true), "0000:0010 0001:2345 * DOS *");
  EXPECT_EQ(TracebackZeile({0x10}, false), "0000:0010 ...");
}

// The low 16 bits are the offset, the rest is the segment with at least four digits: 0x1abcdef
// gives 01ab and cdef. 0x123456789 needs five, which is why Masked accepts four or more.
TEST(CodeAddr, SegmentAndOffsetInHex) {
  EXPECT_EQ(CodeAddrText(0), "0000:0000");
  EXPECT_EQ(CodeAddrText(0x1abcdef), "01ab:cdef");
  EXPECT_EQ(CodeAddrText(0x123456789), "12345:6789");
}

TEST_F(CrashTest, CloseOutSweepsStrayFileHandlesAndListsThem) {
  RecFile kept, closed;
  RegisterFile(kept, false);
  RegisterFile(closed, true);
  ASSERT_TRUE(CreateFile(kept, "C:\\KEEP.DAT", ModeReadWriteDenyWrite, 1));
  ASSERT_TRUE(CreateFile(closed, "C:\\GONE.DAT", ModeReadWriteDenyWrite, 1));
  std::vector<int> stray;
  for (int i = 0; i < 6; ++i) {
    stray.push_back(pf::DosCreate("C:\\S" + std::to_string(i) + ".TMP", 0x02));
    ASSERT_GE(stray.back(), 0);
  }
  CloseFilesDebug = CloseAllHandles = true;
  // Kept now, because the expected text needs the number after the file has been closed.
  const int goneHandle = closed.handle;
  CloseTrackedFiles();
  EXPECT_TRUE(kept.IsOpen());
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(pf::OpenHandles(), std::vector<int>{kept.handle});
  auto w = [](int h) { return std::string(4 - std::to_string(h).size(), ' ') + std::to_string(h); };
  std::string expect = "Closing file var C:\\GONE.DAT 1:" + std::to_string(goneHandle) +
                       ":55219\r\nThe files       ";
  for (int i = 0; i < 6; ++i) expect += w(stray[i]) + (i == 3 ? "\r\n" : "");
  expect += " were opened!\r\n";
  EXPECT_EQ(Log(), expect);
  // Registered with false, this file has survived the close-out and is closed here by hand.
  CloseFile(kept);
}

TEST_F(CrashTest, CloseOutWithoutListingWritesNothing) {
  ASSERT_GE(pf::DosCreate("C:\\S.TMP", 0x02), 0);
  // Both flags are false after SetUp and the stray handle is closed all the same, so the sweep
  // does not depend on them.
  CloseTrackedFiles();
  EXPECT_EQ(pf::OpenHandleCount(), 0);
  EXPECT_EQ(Log(), "");
}

// --- The last resort, in a child process of its own -----------------------------------------

__attribute__((noinline)) void WirftLaufzeitfehler() {
  asm volatile("" ::: "memory");
  throw std::runtime_error("kaputt");
}

std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// gtest catches what a test throws: the throw happens on a thread of its own, where nothing
// catches and nothing is unwound.
void OhneFaenger(void* (*body)(void*)) {
  pthread_t t;
  pthread_create(&t, nullptr, body, nullptr);
  pthread_join(t, nullptr);
}

using CrashDeathTest = CrashTest;

// The child of EXPECT_EXIT writes the report into the box folder, where the parent reads it. The
// suite name ends in DeathTest, which makes googletest run it before the other suites.
TEST_F(CrashDeathTest, UncaughtExceptionReportsWhereItWasThrown) {
  EXPECT_EXIT(
      {
        AddExitProc(CrashReport);
        InstallCrashHandlers(box.Path("QCall.Log"));
        OhneFaenger([](void*) -> void* {
          WirftLaufzeitfehler();
          return nullptr;
        });
      },
      ::testing::ExitedWithCode(kUncaughtCode), "nicht abgefangene Ausnahme");
  std::string log = Log();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex("Vakel-Fehler #217 bei ([0-9a-f]+):([0-9a-f]{4})")))
      << log;
  // Joins segment and offset into one number again, so 01ab:cdef becomes 0x01abcdef. The child
  // runs the same program file as this process, so the address can be looked up here.
  std::string where = Shell("addr2line -f -C -e /proc/" + std::to_string(getpid()) + "/exe 0x" +
                          m[1].str() + m[2].str());
  EXPECT_NE(where.find("WirftLaufzeitfehler"), std::string::npos) << where;
  EXPECT_NE(log.find("Programm beendet!"), std::string::npos);
}

// An allocation failure that nobody catches gets code 203, the one for lack of memory in the table
// above, rather than kUncaughtCode.
TEST_F(CrashDeathTest, BadAllocEndsWith203) {
  EXPECT_EXIT(
      {
        InstallCrashHandlers(box.Path("QCall.Log"));
        OhneFaenger([](void*) -> void* { throw std::bad_alloc(); });
      },
      ::testing::ExitedWithCode(203), "");
}

TEST_F(CrashDeathTest, FatalSignalWritesWhatWasKeptReady) {
  PushStatus("Extern");
  EXPECT_EXIT(
      {
        InstallCrashHandlers(box.Path("QCall.Log"));
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(216), "");
  std::string log = Masked(box.Read("QCall.Log"));
  // The comparison stops after the first frame, because the rest of the trace varies; the closing
  // lines are checked on their own.
  const std::string head = "\r\n** Grober Schnitzer - QUOR 7.96/dpmi/xv **\r\n\r\n" +
                           "** ganz außen ** Extern \r\n"_cp +
                           "\r\nBenutzereingaben:\r\n<nix>J;A<esc>N\r\n"
                           "\r\nVakel-Fehler #216 bei @ - kaputter Pointer\r\n\r\nTraceback:\r\n@ ";
  EXPECT_NE(log.find(head), std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n\r\nProgramm beendet!\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quor
