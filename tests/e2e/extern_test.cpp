// The real program over its virtual modem: an external program from the main menu on the caller's
// line (the demo box's EXTERN with a game of bsdgames), an event program that ends the box, the
// sysop chat with the sysop on the control channel, and the crash report of a run-time error and
// of a fatal signal during a call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
const std::string kExternMenue = "Externe Programme: ";

// Reads a file of the source tree byte for byte. One that cannot be opened gives an empty string
// and no error.
std::string SourceFile(const std::string& rel) {
  std::ifstream in(std::string(QUOR_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// SetUp leaves the program unstarted, so that a test can add its own files and settings before it
// calls Start. The helpers then play the two people involved: Login and Says the caller, Sysop the
// console.
class ExternE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QUSER.DAT", Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                               Bytes(Konto(2, "HANS", "SYSOP", "CHEF", 'S')));
    box.Write("EXTERN", SourceFile("box/EXTERN"));
    // Writing the content does not carry over the file mode, so the execute permission is set
    // separately.
    chmod(box.Path("EXTERN").c_str(), 0755);
  }
  // extra is appended to the config as it is, so its lines must bring their own line ends. A test
  // may start the box again in the same directory once the earlier process is gone.
  void Start(const std::string& extra = "", const std::string& speed = "20") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" +
                              test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", speed}}));
  }
  // Sends keys and waits for the text, looking behind what the last wait found.
  std::size_t mark = 0;
  ::testing::AssertionResult Says(const std::string& keys, const std::string& expect,
                                  double seconds = 20) {
    // The search resumes at mark and not at the buffer's end, so text that has already arrived
    // behind the last match still counts; calls with empty keys rely on this. The clamp keeps the
    // position inside a new, shorter buffer, where substr below would otherwise throw.
    std::size_t from = std::min(mark, C().received.size());
    if (!keys.empty()) C().Send(keys);
    if (C().WaitFor(expect, seconds, from)) {
      // The mark moves behind the match: a text of 6 bytes found at 120 leaves it at 126, so the
      // same occurrence is not matched twice. After a failed wait it stays where it was.
      mark = C().received.find(expect, from) + expect.size();
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no \"" << Cp437ToUtf8(expect) << "\" after \""
                                         << Cp437ToUtf8(keys) << "\":\n"
                                         << Cp437ToUtf8(C().received.substr(from));
  }
  // A new caller has an empty buffer, so the mark goes back to 0. The ASSERT macros need a
  // function returning void, and a failure in here returns to the test instead of ending it.
  void Login(const std::string& name = "Jürgen Meier"_cp, const std::string& password = "geheim") {
    line = test::Ring(port, test::kErsteFrage, 60);
    mark = 0;
    ASSERT_TRUE(line) << quor.output << Log();
    ASSERT_TRUE(Says("j", kName));
    ASSERT_TRUE(Says(name + "\r", kPassword));
    ASSERT_TRUE(Says(password + "\r", test::kMenue));
  }
  // The sysop at the console: keys through the control channel.
  bool Sysop(const std::string& keys) { return test::ConsoleRequest(box.Path("quor.ctl"), keys); }
  bool LogHas(const std::string& text, double seconds = 20) {
    return box.WaitUntil(
        [&] {
          // The caller's line is read between looks at the log, so that the box's output does not
          // pile up unread.
          if (line && !C().closed) C().Pump(0);
          return Log().find(text) != std::string::npos;
        },
        seconds);
  }
};

// The letter in parentheses is the key of the entry. Program 3 asks for an access that user 1
// lacks; program 4 ends the box with exit code 61 instead of returning to the menu.
const std::string kProgramme =
    "Extern1.Name := '(W)umpus'\r\nExtern1.Acc := 0\r\n"
    "Extern2.Name := '(N)umber'\r\n"
    "Extern3.Name := '(G)eheim'\r\nExtern3.Acc := 3\r\n"
    "Extern4.Name := '(E)ventspiel'\r\nExtern4.Event := 61\r\n";

// The game spells out numbers, so 42 coming back in words shows that input and output both pass
// through the caller's line. Ctrl-D ends its input, and the menu prompt after it proves the return
// to the box.
TEST_F(ExternE2e, DoorOnTheCallersLineAndBackToTheMenu) {
  Start(kProgramme);
  Login();
  ASSERT_TRUE(Says("x", kExternMenue));
  std::string menu = C().received;
  EXPECT_NE(menu.find("(N)umber"), std::string::npos);
  EXPECT_NE(menu.find("(W)umpus"), std::string::npos);
  EXPECT_EQ(menu.find("(G)eheim"), std::string::npos);  // for sysops only
  // Its key is no key of this menu: the caller stays in it.
  std::size_t from = C().received.size();
  C().Send("g");
  C().Pump(1);
  EXPECT_EQ(C().received.find("Extern: ", from), std::string::npos);
  C().Send("n");
  // No text is awaited here; the program just gets a moment to start before the number is typed.
  C().Pump(1);
  ASSERT_TRUE(Says("42\r", "forty-two.")) << Log();
  ASSERT_TRUE(Says("\x04", kExternMenue)) << Log();
  ASSERT_TRUE(Says("z", test::kMenue));
  EXPECT_NE(Log().find("Extern: (N)umber "), std::string::npos) << Log();
  EXPECT_EQ(Log().find("DosError"), std::string::npos) << Log();
  std::string cfg = box.Read("extern.cfg");
  // rfind from position 0 can match only at the beginning, so this compares the first two lines of
  // the file.
  EXPECT_EQ(cfg.rfind("UserName := 'Jürgen Meier';\r\nVorname := 'Jürgen';\r\n"_cp, 0), 0u) << cfg;
}

TEST_F(ExternE2e, OneProgramWithoutMenuStartsAtOnce) {
  // With the menu off and one program configured, x leads straight into it and Ctrl-D straight
  // back to the main menu.
  Start("ExternMenue := FALSE\r\nExtern1.Name := '(N)umber'\r\n");
  Login();
  C().Send("x");
  C().Pump(1);
  ASSERT_TRUE(Says("12\r", "twelve."));
  ASSERT_TRUE(Says("\x04", test::kMenue));
  EXPECT_EQ(C().received.find(kExternMenue), std::string::npos);
}

TEST_F(ExternE2e, HangingUpInADoorEndsItAndTheCall) {
  Start(kProgramme);
  Login();
  ASSERT_TRUE(Says("x", kExternMenue));
  C().Send("n");
  C().Pump(1);
  ASSERT_TRUE(Says("7\r", "seven."));
  // The line drops while the game still waits for input, without a Ctrl-D. If the box went on
  // waiting for the game, the next call would never get its first question.
  C().Close();
  // The call ends and the box takes the next one.
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line) << quor.output << Log();
  EXPECT_NE(Log().find("Extern: (N)umber "), std::string::npos);
}

TEST_F(ExternE2e, EventProgramEndsTheBoxWithItsCode) {
  // The content does not matter; it is compared after the exit to show that the event of an
  // external program leaves this file alone.
  box.Write("qEvent.Dat", std::string(64, '\x07'));
  const std::string events = box.Read("qEvent.Dat");
  Start(kProgramme);
  Login();
  ASSERT_TRUE(Says("x", kExternMenue));
  ASSERT_TRUE(Says("e", "Wollen Sie das externe Programm wirklich starten"));
  EXPECT_NE(C().received.find("Eine Rückkehr zur QUOR ist in diesem Anruf *NICHT* möglich!"_cp),
            std::string::npos);
  C().Send("j");
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
  EXPECT_EQ(code, 61) << quor.output;
  EXPECT_NE(Log().find("\r\nExternEvent: (E)ventspiel\r\n"), std::string::npos) << Log();
  EXPECT_EQ(box.Read("qEvent.Dat"), events);
  EXPECT_TRUE(box.Exists("extern.cfg"));
}

// --- The chat -----------------------------------------------------------------------------------

const std::string kChat = "UserDarfChatten := TRUE\r\nLogChat := TRUE\r\n";

// The turn passes with Return: caller, sysop, caller again, who then ends the chat. Waits with
// empty keys are for text set off by the console or still unread from the last step.
TEST_F(ExternE2e, ChatTurnsBothWaysUntilCtrlZ) {
  Start(kChat + "SysopSprechstunde := '08:00-22:00'\r\n");
  Login();
  ASSERT_TRUE(Says("k", "Wollen Sie den SysOp rufen"));
  ASSERT_TRUE(Says("j", "Moment ."));
  ASSERT_TRUE(Sysop("h"));
  ASSERT_TRUE(Says("", "SysOp Hans ist da! Kommunikation beenden mit Ctrl-Z."));
  ASSERT_TRUE(Says("", "Jürgen: "_cp));
  ASSERT_TRUE(Says("Hallo Chef\r", "Hans: "));
  // Hex 81 is the ü of CP437; the r after it is no hex digit and so ends the escape.
  ASSERT_TRUE(Sysop("Hallo J\x81rgen\r"));
  ASSERT_TRUE(Says("", "Jürgen: "_cp));
  EXPECT_NE(C().received.find("Hallo Jürgen"_cp), std::string::npos);
  ASSERT_TRUE(Says("\x1a", "- Kommunikation beendet -"));
  ASSERT_TRUE(Says("", test::kMenue));
  // A finished line is logged with the Return that was typed and then a line end, hence two CRs.
  // The last turn ended with Ctrl-Z and has the line end alone.
  EXPECT_EQ(box.Read("CHAT.LOG"),
            "Jürgen: Hallo Chef\r\r\nHans: Hallo Jürgen\r\r\nJürgen: \r\n"_cp);
  EXPECT_TRUE(LogHas(" Chat+ "));
}

TEST_F(ExternE2e, ChatRefusedOutsideTheHoursByEscAndBySilence) {
  struct Case {
    const char* what;
    std::string config, sysopKeys, expect, log;
  };
  // The fake clock starts at 10:00, eight hours before 18:00, so the first case is refused without
  // a question. In the other two the sysop is called; empty sysopKeys mean that nobody reacts.
  const Case cases[] = {
      {"outside the hours", "SysopSprechstunde := '18:00-20:00'\r\n", "",
       "SysOp-Sprechstunde ist von 18:00 bis 20:00.", " !Chat "},
      {"ESC", "", "\x1b", "Der SysOp hat leider keine Zeit.", " Chat- "},
      {"silence", "", "", "Es ist mal wieder keiner da!", " Chat- "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(kChat + c.config, "40");
    Login();
    if (c.log == " !Chat ") {
      ASSERT_TRUE(Says("k", c.expect));
      ASSERT_TRUE(Says("", "Schreiben Sie doch dem SysOp per (E)ingeben (S)ysOp eine Mitteilung!"));
    } else {
      ASSERT_TRUE(Says("k", "Wollen Sie den SysOp rufen"));
      ASSERT_TRUE(Says("j", "Moment ."));
      if (!c.sysopKeys.empty()) {
        ASSERT_TRUE(Sysop(c.sysopKeys));
      }
      // Silence shows only once the box has given up waiting, hence 30 seconds instead of the
      // default 20.
      ASSERT_TRUE(Says("", c.expect, 30));
    }
    ASSERT_TRUE(Says("", test::kMenue));
    EXPECT_TRUE(LogHas(c.log)) << Log();
    // The next case starts a new process from the same objects, so caller, process and pipe are
    // given up first, and the output is emptied to keep this run's text out of later failure
    // messages.
    line.reset();
    quor.Kill();
    close(quor.outFd);
    quor.outFd = -1;
    quor.output.clear();
  }
}

// A sysop is told the hours too, but is then asked whether to try anyway, where an ordinary caller
// is turned away.
TEST_F(ExternE2e, SysopMayTryOutsideTheHours) {
  Start(kChat + "SysopSprechstunde := '18:00-20:00'\r\n");
  Login("Hans Sysop", "chef");
  ASSERT_TRUE(Says("k", "SysOp-Sprechstunde ist von 18:00 bis 20:00."));
  ASSERT_TRUE(Says("", "Eigentlich ist Chatten z.Zt. nicht erlaubt, trotzdem versuchen"));
  ASSERT_TRUE(Says("n", "Schreiben Sie doch dem SysOp per (E)ingeben (S)ysOp eine Mitteilung!"));
  ASSERT_TRUE(Says("", test::kMenue));
}

TEST_F(ExternE2e, TwoSysopsOfOneInitialAreAskedInTurn) {
  // This replaces the user file of SetUp and must come before Start. Users 2 and 3 are both sysops
  // with the initial H, so h alone does not decide who answers.
  box.Write("QUSER.DAT", Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                             Bytes(Konto(2, "HANS", "SYSOP", "CHEF", 'S')) +
                             Bytes(Konto(3, "HEINZ", "ZWEI", "CHEF", 'S')));
  Start(kChat + "SysopSprechstunde := '08:00-22:00'\r\n");
  Login();
  ASSERT_TRUE(Says("k", "Wollen Sie den SysOp rufen"));
  ASSERT_TRUE(Says("j", "Moment ."));
  ASSERT_TRUE(Sysop("h"));
  ASSERT_TRUE(Says("", "\r\n"));  // the console's answer came: the choice is the console's now
  // n turns down the first of the two and j accepts for the second, which is why user 3 is
  // announced next.
  ASSERT_TRUE(Sysop("nj"));
  ASSERT_TRUE(Says("", "SysOp Heinz ist da!"));
  ASSERT_TRUE(Says("", "Jürgen: "_cp));
  ASSERT_TRUE(Says("\x1a", test::kMenue));
}

TEST_F(ExternE2e, AfterTheConsolesInvitationTheSysopWritesFirst) {
  Start("GarKeinChat := TRUE\r\n");
  Login();
  EXPECT_EQ(C().received.find("(K)ommunikation"), std::string::npos);
  ASSERT_TRUE(Sysop("chat\n"));
  // x is sent as a menu key, but the text awaited is the console's invitation, not the menu of
  // external programs.
  ASSERT_TRUE(Says("x", "Möchten Sie das Gespräch annehmen"_cp));
  ASSERT_TRUE(Says("j", test::kMenue));
  ASSERT_TRUE(Says("i", "Informationen: "));
  ASSERT_TRUE(Says("z", test::kMenue));  // the main menu comes anew, now with the item
  ASSERT_TRUE(Says("k", "Moment ."));  // no questions
  ASSERT_TRUE(Sysop("h"));
  ASSERT_TRUE(Says("", "Hans: "));
  // Taken before the sysop writes, so that older output cannot satisfy the check for his greeting.
  std::size_t at = C().received.size();
  ASSERT_TRUE(Sysop("Hallo\r"));
  ASSERT_TRUE(Says("", "Jürgen: "_cp));
  EXPECT_NE(C().received.find("Hallo", at), std::string::npos);
  ASSERT_TRUE(Says("\x1a", test::kMenue));
}

// --- Crashes during a call ----------------------------------------------------------------------

TEST_F(ExternE2e, FullPersonalBaseCrashesWithItsReport) {
  // The zeroed headers bring the base to its limit before the start, so the next message stored
  // meets the error under test.
  box.Write("MSG-PERS.PAR", std::string(65534 * sizeof(tPar), '\0'));
  box.Write("MSG-PERS.DAT", "");
  Start();
  // The index of so many messages is built at start, with its progress on standard output.
  for (double end = test::Seconds() + 90; !line && test::Seconds() < end;) {
    quor.DrainOutput();
    line = test::Ring(port, test::kErsteFrage, 2);
  }
  // Login cannot be used here, since it expects the password to be accepted, so the mark is reset
  // by hand.
  mark = 0;
  ASSERT_TRUE(line) << quor.output << Log();
  ASSERT_TRUE(Says("j", kName));
  ASSERT_TRUE(Says("Jürgen Meier\r"_cp, kPassword));
  for (int i = 1; i < 5; ++i) ASSERT_TRUE(Says("tipp\r", kPassword));
  // The fifth wrong password files a note as a personal message: there is no room for it.
  ASSERT_TRUE(Says("tipp\r", "Die QUOR ist leider abgestürzt!"_cp)) << Log();
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
  EXPECT_EQ(code, 94);
  std::string log = Log();
  EXPECT_NE(log.find("** Grober Schnitzer - QUOR 7.96/dpmi/xv **"), std::string::npos) << log;
  EXPECT_NE(log.find("QUOR-Fehler #94 bei "), std::string::npos) << log;
  EXPECT_NE(log.find(" - mehr als 64K Mitteilungen\r\n\r\nTraceback:\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nProgramm beendet!\r\n"), std::string::npos) << log;
}

TEST_F(ExternE2e, FatalSignalDuringACall) {
  Start();
  Login();
  // The signal comes from outside while the caller sits in the main menu. The box still ends with
  // an exit code of its own, 216, and the log names both that number and the menu.
  ASSERT_EQ(kill(quor.pid, SIGSEGV), 0);
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
  EXPECT_EQ(code, 216);
  // The process is gone, but the caller notices the closed line only by reading from it.
  C().Pump(2);
  EXPECT_TRUE(C().closed);
  std::string log = Log();
  EXPECT_NE(log.find("** Grober Schnitzer - QUOR 7.96/dpmi/xv **"), std::string::npos) << log;
  EXPECT_NE(log.find("Hauptmenü **"_cp), std::string::npos) << log;
  EXPECT_NE(log.find("Benutzereingaben:\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Vakel-Fehler #216 bei "), std::string::npos) << log;
}

TEST_F(ExternE2e, SecondCallAfterTheCloseOutOfTheFirst) {
  Start("CloseAllHandles := TRUE\r\n");
  // One process serves both calls. The second Login is the real check, as it needs the modem, the
  // user file and the main menu again after the first call has been closed out.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    Login();
    ASSERT_TRUE(Says("s", "Wollen Sie wirklich aufhören"_cp));
    C().Send("j");
    C().Pump(1);
    line.reset();
  }
  EXPECT_EQ(Log().find("Grober Schnitzer"), std::string::npos) << Log();
}

// --- The heap debugger -------------------------------------------------------------------------

TEST_F(ExternE2e, HeapDebuggerReportsAtAnOrderlyEndOnly) {
  // A null request means that a caller connects instead of the console typing something.
  struct Case {
    const char* request;
    int code;
    bool report;
  };
  // An event on connect ends the box with 55: an orderly end, but not with 0.
  for (const Case& c : {Case{"exit\n", 0, true}, Case{"stop\n", 199, false}, Case{nullptr, 55, false}}) {
    SCOPED_TRACE(c.request ? c.request : "connect");
    // The first case leaves a report in the shared directory; once removed, it cannot be taken for
    // one of a later run.
    std::remove(box.Path("heapdeb.log").c_str());
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConnectEvent4 := 55\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2003-01-05 10:00:00"}, {"QUOR_TIME_SPEED", "20"},
                            {"HEAPDEBUG", "1"}}));
    ASSERT_TRUE(box.WaitUntil([&] { return box.Exists("quor.ctl"); }, 20)) << quor.output;
    if (c.request) {
      ASSERT_TRUE(Sysop(c.request));
    } else {
      line = std::make_unique<test::Caller>();
      // Connect is enough here: the event ends the program, so waiting for a first question would
      // be in vain.
      ASSERT_TRUE(C().Connect(port, 10));
    }
    int code = -1;
    ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
    EXPECT_EQ(code, c.code);
    // Two truth values are compared, so the message must be there with 55 and must be missing with
    // 0 and 199.
    EXPECT_EQ(quor.output.find("Programm mit HALT(55) abgebrochen.\n") != std::string::npos,
              c.code == 55) << quor.output;
    EXPECT_EQ(quor.output.find("freeing"), std::string::npos) << quor.output;
    std::string report = box.Read("heapdeb.log");
    if (c.report) {
      // The fake clock starts at 10:00:00 and runs on, so the match stops before the seconds.
      EXPECT_EQ(report.rfind("05.01.03 10:00:", 0), 0u) << report;
      EXPECT_NE(report.find(" beendet.\r\n"), std::string::npos) << report;
      EXPECT_NE(report.find(" Pointer wurden insgesamt verwaltet.\r\n"), std::string::npos) << report;
      // The closing line has 9 characters, 7 of text plus CR and LF; a report that breaks off
      // early fails here.
      EXPECT_EQ(report.substr(report.size() - 9), "-- Ende\r\n") << report;
    } else {
      EXPECT_EQ(report, "");
    }
    line.reset();
    close(quor.outFd);
    quor.outFd = -1;
    quor.output.clear();
  }
}

}  // namespace
}  // namespace quor
