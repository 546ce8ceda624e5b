#include "calls/q7main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7gruss.h"
#include "calls/q7logzeit.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/waiter.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

// The local caller's keys: each piece is typed once the program waits with no key left. The
// sysop's Alt-L waits for the wait for a call ("Ring?" in the status line), the first answer
// comes at any wait, every other piece waits until a read of the caller's keys waits (keys typed
// while a text is shown may go into its pause check). When the script is used up the sysop asks
// for the legal exit; a run that outlasts its deadline on the fake clock ends with code 77.
enum class tWann { Lesen, Warten, Ring };
struct tPiece {
  std::string keys;
  tWann wann = tWann::Lesen;
};
std::vector<tPiece> script;
std::size_t scriptPos = 0;
std::int64_t hookCalls = 0;
bool InWfc() { return platform::RowText(1).find("Ring?") != std::string::npos; }
void TypeWhenIdle(void*) {
  if (++hookCalls > 200000) EndProgram(77);  // about three hours of fake time
  if (platform::KeyPressed()) return;
  if (scriptPos >= script.size()) {
    if (InWfc()) {
      platform::PushKey(0);
      platform::PushKey(platform::scan::AltX);
    }
    return;
  }
  const tPiece& p = script[scriptPos];
  if ((p.wann == tWann::Lesen && !WaitingForKey) || (p.wann == tWann::Ring && !InWfc())) return;
  for (char c : p.keys) platform::PushKey(static_cast<std::uint8_t>(c));
  ++scriptPos;
}
// A local call of a guest (not registered, no registration) who then types these keys.
void LocalCall(const std::vector<std::string>& keys) {
  script.push_back({std::string("\0", 1) + static_cast<char>(platform::scan::AltL), tWann::Ring});
  script.push_back({"n", tWann::Warten});
  script.push_back({"n"});
  for (const std::string& k : keys) script.push_back({k});
}

std::vector<int> chainRuns;
void Chain1() { chainRuns.push_back(1); }
void Chain2() { chainRuns.push_back(2); }
void Chain3() { chainRuns.push_back(3); }

// What the local screen showed (the caller's side of a local call and the call log).
std::string caller;
TxWriteProc screenWrite = nullptr;
bool TeeScreen(TextDev& d, std::string_view bytes) {
  caller.append(bytes);
  return screenWrite == nullptr || screenWrite(d, bytes);
}

// A box folder with every module started on it as the program does, on the fake console.
class MainTest : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;
  std::string oldCwd = std::filesystem::current_path();

  void SetUp() override {
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
    platform::FossilResetPorts();
    chainRuns.clear();
    caller.clear();
    script.clear();
    scriptPos = 0;
    hookCalls = 0;
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    box.Write("QTITEL.DAT", "Titelzeile\r\n");
    box.Write("QENDE.DAT", "Endezeile\r\n");
    ASSERT_TRUE(box.WriteBasics("eigen 12\nbox 12 TESTBOX\n"));
  }
  void TearDown() override {
    platform::SetFakeTimeHook(nullptr, nullptr);
    if (LocalText.write == TeeScreen) LocalText.write = screenWrite;
    RunExitProcs(0, true);
    TxAssignClosed(ConfigScreen);
    TxAssignClosed(CallLogText);
    platform::ClearWaits();
    platform::FossilResetPorts();
    platform::ClearKeys();
    platform::ResetPaths();
    platform::UseRealClock();
    std::filesystem::current_path(oldCwd);  // the program moves into the box folder
  }
  void Init(std::vector<std::string> args = {}) {
    TxOpenMemory(ConfigScreen, &screen);
    test::ResetModules(box, args);
    screenWrite = LocalText.write;
    LocalText.write = TeeScreen;
  }
  // The whole program on the script's calls; its exit code.
  int Run() {
    platform::SetFakeTimeHook(TypeWhenIdle, nullptr);
    int code = ProgrammRahmen([] { ProgrammLauf(); });
    platform::SetFakeTimeHook(nullptr, nullptr);
    return code;
  }
  // Runs one procedure of a call; the caller types each key once it waits.
  void WithKeys(const std::string& keys, void (*body)()) {
    script.clear();
    for (char c : keys) script.push_back({std::string(1, c)});
    scriptPos = 0;
    platform::SetFakeTimeHook(TypeWhenIdle, nullptr);
    struct Unhook {
      ~Unhook() { platform::SetFakeTimeHook(nullptr, nullptr); }
    } unhook;
    body();
  }
  static int Count(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  }
};

TEST_F(MainTest, SchlussEndsTheCallAndTheNextCallFollows) {
  Init();
  AddNachAnruf(Chain1);
  AddNachAnruf(Chain2);
  // A wrong key, the exchange refused to a guest, stay, leave; the second call leaves too, then
  // the sysop ends the program.
  LocalCall({"x", "t", "S", "N", "S", "J"});
  LocalCall({"s", "j"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(caller, "QUOR TESTBOX - Version 7.96/dpmi/xv, "), 2);
  EXPECT_EQ(Count(caller, "Titelzeile\r\n"), 2);
  EXPECT_EQ(Count(caller, "Das k\x94nnen nur eingetragene Benutzer."), 1);
  EXPECT_EQ(Count(caller, "Hauptmen\x81: "), 5);
  EXPECT_EQ(Count(caller, "Sind Sie eingetragener Benutzer? (J/N) N\r\n"), 2);
  EXPECT_EQ(Count(caller, "Wollen Sie wirklich aufh\x94ren? (J/N) N\r\n"), 1);
  EXPECT_EQ(Count(caller, "Wollen Sie wirklich aufh\x94ren? (J/N) J\r\n"), 2);
  EXPECT_EQ(Count(caller, "Endezeile\r\n\r\nIhr Anruf hat 00:00 Minuten gedauert.\r\n\r\n"
                          "Bis bald.\r\n\r\n"),
            2);
  EXPECT_NE(caller.find("Heute ist Montag, der 02.03.26, es ist 10:00:00 Uhr.\r\n"), std::string::npos);
  // The after-call chain ran after each of the two calls, in registration order.
  EXPECT_EQ(chainRuns, (std::vector<int>{1, 2, 1, 2}));
  // One start line however many calls; QANRUFER.DAT made at the first start.
  std::string log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, " - Start "), 1);
  EXPECT_NE(log.find("\r\nQUOR TESTBOX - V7.96/dpmi/xv, "), std::string::npos) << log;
  EXPECT_EQ(Count(log, " le "), 2);
  EXPECT_EQ(box.Read("QANRUFER.DAT"),
            "QUOR wurde am 02.03.26 um 10:00:00 zum ersten Mal gestartet.\r\n");
  EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
}

TEST_F(MainTest, ReLoginRunsTheLoginAgainWithinTheCallUpToItsLimit) {
  box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nMaxRelogins := 1\r\n");
  Init();
  AddNachAnruf(Chain1);
  // "Neu ein(L)oggen", yes; the login again (guest, no registration); then the item is gone.
  LocalCall({"l", "j"});
  script.push_back({"n", tWann::Warten});
  script.push_back({"n"});
  script.push_back({"l"});
  script.push_back({"s"});
  script.push_back({"j"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(caller, "Sind Sie eingetragener Benutzer? (J/N) N\r\n"), 2) << caller;
  EXPECT_EQ(Count(caller, "Neu einloggen? (J/N) J"), 1);
  EXPECT_EQ(Count(caller, "Neu ein(L)oggen\r\n"), 1);  // the second menu has it no more
  EXPECT_EQ(Count(caller, "QUOR TESTBOX - Version "), 1);  // one call
  EXPECT_EQ(chainRuns, (std::vector<int>{1, 1}));  // at the re-login and at the end
  std::string log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, " TAST "), 1) << log;
  EXPECT_EQ(Count(log, " le "), 1) << log;
}

TEST_F(MainTest, TheOwnBoxNameAppearsOnceTheNetIsKnown) {
  Init();
  LocalCall({"s", "j"});
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(caller.find("QUOR TESTBOX - Version 7.96/dpmi/xv, "), std::string::npos) << caller;
  EXPECT_NE(box.Read("QCall.Log").find("\r\nQUOR TESTBOX - V7.96/dpmi/xv, "), std::string::npos);
  EXPECT_TRUE(box.Exists("QANRUFER.DAT"));  // written before the net is loaded
  std::string var = box.Read("QUORVAR.DAT");
  ASSERT_EQ(var.size(), 100u);
  EXPECT_EQ(var[62], 12);
  EXPECT_EQ(var.substr(63, 8), "\x07TESTBOX");
}

TEST_F(MainTest, ACallCutOffByTheLastEndLeavesTheStartLineOnALineOfItsOwn) {
  box.Write("QCall.Log", "     7) 10:00:00 192 Hans Meier");
  Init();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(box.Read("QCall.Log").rfind("     7) 10:00:00 192 Hans Meier\r\n", 0), 0u)
      << box.Read("QCall.Log");
}

TEST_F(MainTest, ExistingFirstStartFileIsLeftAlone) {
  box.Write("QANRUFER.DAT", "alt\r\n");
  Init();
  CloseConfig();
  ErstStart();
  EXPECT_EQ(box.Read("QANRUFER.DAT"), "alt\r\n");
}

TEST_F(MainTest, EveryCallStartsFromTheSameState) {
  Init();
  AnrufReset();
  ASSERT_NE(AktUser, nullptr);
  auto* b = AktUserBytes();
  for (std::size_t i = 0; i < kBenSize; ++i) b[i] = 0x55;  // what a call left behind
  AktUserNr = 7;
  NeuePMs = 3;
  AnrufReset();
  EXPECT_EQ(b[0], ' ');
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[69], 1);  // menu help level
  EXPECT_EQ(b[67], 0);
  EXPECT_EQ(b[126], 0);
  EXPECT_EQ(b[500], 0);
  EXPECT_EQ(AktUserNr, 0);
  EXPECT_EQ(NeuePMs, 0);
  EXPECT_EQ(KeyTrail, "<nix>");
}

TEST_F(MainTest, SchlussFrageWithUnreadMessages) {
  Init();
  AnrufReset();
  UmlautSatz = 2;
  struct Case {
    int n;
    const char* text;
  };
  const Case cases[] = {{1, "Es gibt noch 1 pers\x94nliche Mitteilung an Sie!\r\n\r\n"},
                        {3, "Es gibt noch 3 pers\x94nliche Mitteilungen an Sie!\r\n\r\n"}};
  for (const Case& c : cases) {
    caller.clear();
    NeuePMs = static_cast<std::int16_t>(c.n);
    WithKeys("j", SchlussFrage);  // yes: the caller stays to read them
    EXPECT_NE(caller.find(std::string(c.text) + "Die wollen Sie sicher noch lesen? (J/N) J"),
              std::string::npos)
        << caller;
  }
  NeuePMs = 1;
  EXPECT_THROW(WithKeys("n", SchlussFrage), RestartCall);
  NeuePMs = 0;
  caller.clear();
  WithKeys("\x1bqn", SchlussFrage);  // ESC and other keys ask again
  EXPECT_EQ(Count(caller, "Wollen Sie wirklich aufh\x94ren? (J/N) "), 3);
}

TEST_F(MainTest, FarewellLine) {
  struct Case {
    const char* text;
    bool loggedIn;
    const char* want;
  };
  const Case cases[] = {
      {"Tsch\x81\xe1, $A $N.", true, "Tsch\x81\xe1, Herr Meier."},
      {"Auf Wiedersehen", true, "Auf Wiedersehen, Herr Meier."},
      {"Auf Wiedersehen!", true, "Auf Wiedersehen!"},
      {"Ciao $V", true, "Ciao Hans"},
      {"$N $N", true, "Meier $N"},
      {"Tsch\x81\xe1, $A $N.", false, "Bis bald."},
      {"Auf Wiedersehen!", false, "Auf Wiedersehen!"},
      {"Auf Wiedersehen", false, "Bis bald."},
      {"", false, "Bis bald."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AbschiedsZeile(c.text, c.loggedIn, "HANS", "MEIER", "Herr"), c.want) << c.text;
}

TEST_F(MainTest, FarewellOfALoggedInUserKeepsHisPageLength) {
  Init();
  AnrufReset();
  SetStartTime();
  AktUser->Nachname = "MEIER";
  AktUser->Vorname = "HANS";
  AktUser->Seitenlaenge = 23;
  AktUserNr = 5;
  Anrede = "Herr";
  UmlautSatz = 2;  // what the login of a local call sets
  platform::AdvanceFakeClock(75000);
  caller.clear();
  AnrufAbschied(false);
  EXPECT_EQ(caller, "\r\nIhr Anruf hat 01:15 Minuten gedauert.\r\n\r\nTsch\x81\xe1, Herr Meier.\r\n\r\n");
  EXPECT_EQ(AktUser->Seitenlaenge, 23);
}

TEST_F(MainTest, MainMenuItemsAndSeparators) {
  auto items = [](const tHauptMenueSicht& s) {
    std::string r;
    auto m = HauptMenue(s);
    EXPECT_EQ(m[0], "Hauptmen\x81");
    for (std::size_t i = 1; i < m.size(); ++i) {
      auto p = m[i].find('(');
      r += m[i] == "--" ? '-' : m[i][p + 1];
    }
    return r;
  };
  tHauptMenueSicht guest;
  EXPECT_EQ(items(guest), "IHK-AETG-P-LS");
  tHauptMenueSicht sysop;
  sysop.istSysop = true;
  EXPECT_EQ(items(sysop), "IHK-AETG-BQ-P-N-LS");
  tHauptMenueSicht s = guest;
  s.userListErlaubt = true;
  s.externSichtbar = true;
  s.garKeinChat = true;
  EXPECT_EQ(items(s), "IH-AETG-B-P-X-LS");
  s.trenner = false;
  EXPECT_EQ(items(s), "IHAETGBPXLS");
  s = guest;
  s.maxRelogins = 2;
  s.reloginZahl = 1;
  EXPECT_EQ(items(s), "IHK-AETG-P-LS");
  s.reloginZahl = 2;
  EXPECT_EQ(items(s), "IHK-AETG-P-S");
  EXPECT_EQ(HauptMenue(guest).back(), "(S)chlu\xe1");
  EXPECT_EQ(HauptMenue(sysop)[HauptMenue(sysop).size() - 4], "(N)ur f\x81r SysOps");
}

TEST_F(MainTest, AfterCallChainRunsInRegistrationOrderEveryTime) {
  Init();
  RunNachAnruf();  // empty: nothing
  AddNachAnruf(Chain1);
  AddNachAnruf(nullptr);
  AddNachAnruf(Chain2);
  AddNachAnruf(Chain3);
  RunNachAnruf();
  RunNachAnruf();
  EXPECT_EQ(chainRuns, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  ASSERT_NE(NachAnrufListe, nullptr);
  EXPECT_EQ(NachAnrufListe->proc, Chain3);
  EXPECT_EQ(NachAnrufListe->next, nullptr);
}

std::vector<std::string> exitLog;
void ExitA(int code, bool orderly) { exitLog.push_back("A" + std::to_string(code) + (orderly ? "o" : "f")); }
void ExitB(int code, bool orderly) { exitLog.push_back("B" + std::to_string(code) + (orderly ? "o" : "f")); }

TEST_F(MainTest, EveryKindOfEndGivesItsExitCode) {
  Init();
  struct Case {
    void (*body)();
    int code;
    bool orderly;
  };
  const Case cases[] = {
      {[] { EndProgram(0); }, 0, true},
      {[] { EndProgram(55); }, 55, true},
      {[] { EndProgram(255); }, 255, true},
      {[] { Fatal(91); }, 91, false},
      {[] { GotoRestart(); }, 88, false},
      {[] {
         ConfigFatal("kaputt");
         CloseConfig();
       },
       99, true},
  };
  for (const Case& c : cases) {
    ClearExitProcs();
    exitLog.clear();
    OpenConfig();
    AddExitProc(ExitA);
    AddExitProc(ExitB);
    EXPECT_EQ(ProgrammRahmen(c.body), c.code);
    std::string tail = std::to_string(c.code) + (c.orderly ? "o" : "f");
    EXPECT_EQ(exitLog, (std::vector<std::string>{"B" + tail, "A" + tail}));
  }
}

TEST_F(MainTest, CommandLineExchangeWritesNoStartLineAndEndsWithItsCode) {
  Init({"/T", "Hans", "Meier", "in.txt", "out.txt"});
  int code = ProgrammRahmen([] { ProgrammLauf(); });
  EXPECT_EQ(code, 98);  // no such user
  std::string log = box.Read("QCall.Log");
  EXPECT_EQ(log.find(" - Start "), std::string::npos);
  EXPECT_NE(log.find("BadAutoLogin"), std::string::npos);
  EXPECT_EQ(caller.find("QUOR - Version"), std::string::npos);  // no banner: no call was waited for
}

}  // namespace
}  // namespace quor
