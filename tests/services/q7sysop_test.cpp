// The sysop part: who gets in, the SysOp ID challenge and its outside judge, the rights tested
// again inside, what the part keeps and restores, and its dialogues.
#include "services/q7sysop.h"

#include <gtest/gtest.h>

#include <string>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "files/q7prodec.h"
#include "line/q7exec.h"
#include "platform/memfree.h"
#include "services/q7sysdel.h"
#include "services/q7sysdos.h"
#include "services/q7syslst.h"
#include "store/q7grplo.h"
#include "services/sysop_fixture.h"

namespace quor {
namespace {

using test::SysopTest;

const std::string kRefusal = "Betreten der Baustelle f";

// The refusal comes before anything is written: neither the record of the last sysop nor the log
// of wrong answers may appear. The z in the keys would leave the part if it opened by mistake.
TEST_F(SysopTest, AnotherStatusIsRefusedWithoutTrace) {
  AktUser->Status = 'N';
  Keys("z");
  Call(SysOpEingang);
  EXPECT_NE(Sent().find(kRefusal), std::string::npos);
  EXPECT_NE(Sent().find("gez. die SysOps\a"), std::string::npos);
  EXPECT_EQ(Sent().find("SysOp-Teil"), std::string::npos);
  EXPECT_FALSE(box.Exists("QSYSOP.DAT"));
  EXPECT_FALSE(box.Exists("WrongID.DAT"));
}

// The same caller comes in twice and just the port differs. The first call uses the port set up by
// the fixture and meets no challenge, the second is asked for the ID.
TEST_F(SysopTest, NoChallengeOnTheDirectPortOneOnTheModemPort) {
  Keys("z");
  Call(SysOpEingang);
  EXPECT_EQ(Sent().find("SysOp ID"), std::string::npos);
  EXPECT_NE(Sent().find("SysOp-Teil"), std::string::npos);

  FossilPort = 0;  // the modem's port: the caller's
  // The command ends with status 1, which counts as a refusal whatever was typed. The keys
  // therefore need no z, as no menu opens.
  FormelProgramm = "exit 1";
  Keys("4711\r");
  Call(SysOpEingang);
  EXPECT_NE(Sent().find(" SysOp ID "), std::string::npos);
  EXPECT_EQ(Sent().find("SysOp-Teil"), std::string::npos);
  // The typed digits must not appear anywhere in the output, while the failed attempt itself has
  // to be logged.
  EXPECT_EQ(Sent().find("4711"), std::string::npos) << "the answer is echoed hidden";
  EXPECT_NE(box.Read("WrongID.DAT").find("Falsche ID: Jens Meier, 23.12.26, 10:00:"),
            std::string::npos);
}

// The judge would refuse any answer, so the first entry succeeds just because nobody is asked.
// With SysOpImmerMitFormel set, the same port asks and the refusal takes effect.
TEST_F(SysopTest, OnTheDirectPortOnlyWithTheSettingForEveryEntry) {
  FormelProgramm = "exit 1";
  Keys("z");
  Call(SysOpEingang);
  EXPECT_EQ(Sent().find("SysOp ID"), std::string::npos);
  SysOpImmerMitFormel = true;
  Keys("1\r");
  Call(SysOpEingang);
  EXPECT_NE(Sent().find("SysOp ID"), std::string::npos);
  EXPECT_EQ(Sent().find("SysOp-Teil"), std::string::npos);
}

TEST_F(SysopTest, AnOutsideJudgeAcceptsRefusesAndItsMarkRefusesEveryLaterAnswer) {
  FossilPort = 0;
  // The script gets the answer as its second argument and accepts by ending with status 0. MapPath
  // is needed since the shell wants the host's path, not the name inside the box.
  box.Write("formel.sh", "[ \"$2\" = 4711 ]\n");
  FormelProgramm = "sh " + platform::MapPath("formel.sh");
  // The third case repeats the right answer of the first. With SysopID.err present it is refused
  // all the same, so the mark outweighs the judge's status.
  struct Case {
    const char* answer;
    bool errFile;
    bool in;
  } cases[] = {{"4711", false, true}, {"4712", false, false}, {"4711", true, false}};
  for (const Case& c : cases) {
    if (c.errFile) box.Write("SysopID.err", "");
    // When the answer is accepted the menu opens, and a further z is needed to leave it.
    Keys(std::string(c.answer) + (c.in ? "\rz" : "\r"));
    Call(SysOpEingang);
    EXPECT_EQ(Sent().find("SysOp-Teil") != std::string::npos, c.in) << c.answer << c.errFile;
  }
  EXPECT_TRUE(box.Exists("SysopID.err")) << "never removed by the box";
  // The two log entries are the wrong 4712 and the 4711 given while the mark was there.
  EXPECT_EQ(test::Count(box.Read("WrongID.DAT"), "Falsche ID"), 2);
}

TEST_F(SysopTest, TheBuiltInFormulaAnswersOnlyInsideTheWordRange) {
  EXPECT_EQ(SysopFormel(1), 0);
  // The counter is wider than the argument on purpose. After 65476 the next step is 65573, which
  // ends the loop; in 16 bits it would wrap to 37 and the loop would never end.
  for (std::uint32_t c = 1; c <= 65535; c += 97) {
    const double v = SysopFormel(static_cast<std::uint16_t>(c));
    EXPECT_GE(v, 0) << c;
    EXPECT_LE(v, 65535) << c;
  }
  // SysopFormel returns a double, so a result above 65535 stays visible instead of wrapping to a
  // number that could be typed.
  SysOpIdFaktor = 1000;  // a constant that puts most answers out of reach
  EXPECT_GT(SysopFormel(60000), 65535);
}

// The stored record is changed while the caller in memory still holds his rights. He therefore
// passes the entrance, and the check made before the item f is the one that stops him.
TEST_F(SysopTest, ASysopDemotedMeanwhileLosesThePartAtTheNextItem) {
  SetStatus(1, 'N');
  Keys("f");
  Call(SysOpEingang);
  const std::string s = Sent();
  const std::size_t menu = s.find("SysOp-Teil");
  ASSERT_NE(menu, std::string::npos) << s;
  // The search starts at the menu's position, so a refusal at the entrance would not satisfy it.
  EXPECT_NE(s.find(kRefusal, menu), std::string::npos) << s;
  EXPECT_EQ(s.find("Sperre ist"), std::string::npos) << "the item never ran";
  // Inside the part the caller runs under the number -1. Being thrown out must give back his own
  // number and name, just as a normal exit does.
  EXPECT_EQ(AktUserNr, 1);
  EXPECT_EQ(AktUserName, "Jens Meier");
  EXPECT_FALSE(SysopRechtOk());
}

// What the part's items see of the caller, recorded by a stand-in item.
std::int16_t gNrInside;
Text gNameInside;

// The name inside is the caller's with "SysOp " put in front. The long first name makes a
// shortened or overwritten copy show up once the caller is given back.
TEST_F(SysopTest, ItActsAsTheSysopAccountAndGivesTheCallerBackWhole) {
  AktUser->Vorname = "FRIEDRICHWILHEL";  // 15 characters
  AktUserName = "Friedrichwilhel Meier";
  SysopHooks.abrufPers = [] {
    gNrInside = AktUserNr;
    gNameInside = AktUserName;
  };
  Keys("az");
  Call(SysOpEingang);
  // This greeting appears as long as there is no QSYSOP.DAT. The first visit writes the file, and
  // the second, below, reads its line back to the sysop.
  EXPECT_NE(Sent().find("Du bist der erste SysOp hier."), std::string::npos);
  EXPECT_EQ(gNrInside, -1);
  EXPECT_EQ(gNameInside, "SysOp Friedrichwilhel Meier");
  EXPECT_EQ(AktUserNr, 1);
  EXPECT_EQ(AktUser->Vorname.str(), "FRIEDRICHWILHEL");
  EXPECT_EQ(AktUserName, "Friedrichwilhel Meier");
  EXPECT_EQ(box.Read("QSYSOP.DAT"),
            "Letzter SysOp war SysOp Friedrichwilhel Meier am 23.12.26 um " + NowText() + " Uhr.\r\n");
  Keys("z");
  Call(SysOpEingang);
  EXPECT_NE(Sent().find("Letzter SysOp war SysOp Friedrichwilhel Meier am 23.12.26"),
            std::string::npos);
}

// Three visits build on one another through qSperr.Inf, whose existence is the lock. The state
// shown is the one found on entering the item, so the first visit still says inactive although it
// sets the lock.
TEST_F(SysopTest, TheLockWithAnEmptyTextAndItsRemoval) {
  // The dot on a line of its own ends the text. Here it comes at once, and a lock without text
  // gets the default line instead of an empty file.
  Keys("fjj.\rz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("Sperre ist zur Zeit inaktiv!"), std::string::npos);
  EXPECT_EQ(box.Read("qSperr.Inf"), "Wartungsarbeiten!\r\n");
  Keys("fjjWegen Umbau\r.\rz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("Sperre ist zur Zeit aktiv!"), std::string::npos);
  EXPECT_EQ(box.Read("qSperr.Inf"), "Wegen Umbau\r\n");
  // With the lock in place, n at the second question removes the file.
  Keys("fjnz");
  Call(SysopMenue);
  EXPECT_FALSE(box.Exists("qSperr.Inf"));
}

// The first round takes the caller himself, account 1. In the second a name is typed instead;
// account 4 is no sysop, which brings a warning but no refusal, and the final j stores it.
TEST_F(SysopTest, TheSysopOfTheWeekIsStored) {
  Keys("wjjz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("SysOp der Woche ist"), std::string::npos);
  EXPECT_EQ(QuorVar.WochenSysop, 1);
  Keys("wjnEva Strauss\rjz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("Das ist aber kein SysOp"), std::string::npos);
  EXPECT_EQ(QuorVar.WochenSysop, 4);
}

// The manual event: the call ends while the program keeps running, then the event fires.
Text gEndReason;
std::uint8_t gEndKeep;
int gFired;

// The three rounds try a number out of range, a valid one declined and a valid one confirmed. 80
// is dropped before the question is asked, so its keys hold no answer to it.
TEST_F(SysopTest, AManualEventEndsTheCallAndFiresOnlyInItsRange) {
  AnrufEndeProc = [](const Text& r, std::uint8_t keep) {
    gEndReason = r;
    gEndKeep = keep;
  };
  SysopHooks.eventExit = [](int n) { gFired = n; };
  // Just event 55 has a note, which is why its name can appear in the question.
  SysopHooks.eventHinweis = [](int n) { return n == 55 ? Text("Putzen") : Text(); };
  // The recorder is a global and has to start at 0, since the first two rounds prove by it that
  // nothing fired.
  gFired = 0;
  Keys("vj80\rz");
  Call(SysopMenue);
  EXPECT_EQ(gFired, 0);
  EXPECT_EQ(Sent().find("Wirklich Event"), std::string::npos);
  Keys("vj55\rnz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("Wirklich Event 55 (Putzen) ausl"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("OK, dann eben nicht"), std::string::npos);
  EXPECT_EQ(gFired, 0);
  Keys("vj55\rjz");
  Call(SysopMenue);
  // The event's number is part of the reason under which the call ends, and a keep value of 1 goes
  // with it.
  EXPECT_EQ(gEndReason, "ManualEvent:55");
  EXPECT_EQ(gEndKeep, 1);
  EXPECT_EQ(gFired, 55);
}

TEST_F(SysopTest, TheTitleIsRewrittenFromTypedLines) {
  box.Write("QTITEL.DAT", "Alter Titel\r\n");
  // After t, t and j each typed line is stored with CR LF. The dot ends the input and is not
  // stored itself, and the old title is replaced as a whole.
  Keys("ttjNeuer Titel\rZweite Zeile\r.\rz");
  Call(SysopMenue);
  EXPECT_NE(Sent().find("Der momentane Titel :"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Alter Titel"), std::string::npos);
  EXPECT_EQ(box.Read("QTITEL.DAT"), "Neuer Titel\r\nZweite Zeile\r\n");
}

TEST_F(SysopTest, SystemInformationOnAnEmptyBaseAndAKnownDrive) {
  // The free bytes come first, then the total: 256 KB of 1024 KB gives the 25.0% expected below.
  platform::SetDriveFreeBytes(256 * 1024, 1024 * 1024);
  Partitions = "C";
  Call(SystemInfos);
  // The fixed figures are dropped as soon as the output exists, so that they do not stay set after
  // this test.
  platform::UseHostFigures();
  const std::string s = Sent();
  EXPECT_NE(s.find("C: Gesamt =   1024.0 KB, Frei =    256.0 KB =  25.0%"), std::string::npos) << s;
  EXPECT_NE(s.find("Es gibt 0 pers"), std::string::npos) << s;
  EXPECT_NE(s.find(" und 0 "), std::string::npos) << s;
}

TEST_F(SysopTest, TheGatewayListNamesEachAccountOnce) {
  GateTab[1].Name = "FIDO2";
  GateTab[1].Code = -3;
  GateTab[2].Name = "UUCP";
  GateTab[2].Code = -4;
  Keys("g");
  Call(UserListen);
  // Counting is needed here, because a plain search would also succeed if an account were listed
  // twice.
  EXPECT_EQ(test::Count(Sent(), "X   -3 ? ?"), 1) << Sent();
  EXPECT_EQ(test::Count(Sent(), "X   -4 ? ?"), 1) << Sent();
}

// --- Deletions -------------------------------------------------------------------------------

TEST(SysopFilter, WhichPersonalMessagesEachFilterTakes) {
  // Number 0 is a guest and -1 the sysop account. G looks at the author alone, so a message from 0
  // to 4 passes and one from 4 to 0 does not. S accepts -1 on either side, P takes each personal
  // message, and A takes Art 'A' even when a guest wrote it.
  struct Case {
    char art;
    std::int16_t autor, empfaenger;
    const char* filters;  // the filters that take it
  } cases[] = {
      {'P', 0, 4, "PG"}, {'P', 4, 0, "P"}, {'P', -1, 4, "PS"}, {'P', 4, -1, "PS"},
      {'A', 0, 1, "A"},  {'X', 0, 4, ""},
  };
  for (const Case& c : cases) {
    tPar p{};
    p.Art = c.art;
    p.Autor = c.autor;
    p.Empfaenger = c.empfaenger;
    // Each record meets all four filters, so a filter that takes too much fails as well as one
    // that takes too little.
    for (char f : std::string("PSAG"))
      EXPECT_EQ(FilterPasst(f, p), std::string(c.filters).find(f) != std::string::npos)
          << c.art << c.autor << "->" << c.empfaenger << " filter " << f;
  }
}

// The search starts at number 1 with the filter g. Message 1 has a user as author and is passed
// over without a question, so the j deletes message 2 and the n keeps message 3.
TEST_F(SysopTest, TheGuestFilterShowsOnlyGuestsMessagesAndDeletesTheOneSaidYes) {
  Pm(4, 1, "VonEva");
  Pm(0, 1, "VomGast");
  Pm(0, 4, "NochGast");
  Keys("g#1\rjn");
  Call(MsgLoeschen);
  const std::string s = Sent();
  EXPECT_EQ(s.find("Stichwort: VonEva"), std::string::npos) << s;
  EXPECT_NE(s.find("Stichwort: VomGast"), std::string::npos) << s;
  EXPECT_NE(s.find("Stichwort: NochGast"), std::string::npos) << s;
  EXPECT_NE(s.find("Status: P, Nummer: 2"), std::string::npos) << s;
  EXPECT_EQ(GetPar('P', 2), nullptr);
  EXPECT_NE(GetPar('P', 1), nullptr);
  EXPECT_NE(GetPar('P', 3), nullptr);
}

TEST_F(SysopTest, ANumberBeyondTheBaseFindsNothing) {
  // No message has been entered, so number 1 is already past the end.
  Keys("p#1\r");
  Call(MsgLoeschen);
  EXPECT_NE(Sent().find("Mitteilung nicht gefunden."), std::string::npos) << Sent();
}

// Account 2 wrote the first message and received the second; both go with him, which makes the 2
// in the report. The third is between other accounts and has to stay.
TEST_F(SysopTest, DeletingAGroupOwnerGivesHisGroupsToTheSysopAccount) {
  Pm(2, 4, "VonJohann");
  Pm(4, 2, "AnJohann");
  Pm(4, 1, "Fremd");
  Keys("2\rjn");
  Call(UserLoeschen);
  const std::string s = Sent();
  EXPECT_NE(s.find("Status: Normalbenutzer"), std::string::npos) << s;
  EXPECT_NE(s.find("# 2 : Johann Meier Geschl.: "), std::string::npos) << s;
  EXPECT_NE(s.find(" Pwd : XXXXXXXX"), std::string::npos) << s;
  EXPECT_EQ(s.find("Gruppe(n)"), std::string::npos) << "no memberships, no group lines";
  EXPECT_NE(s.find("SysOp ist jetzt Chef von GEHEIM!"), std::string::npos) << s;
  EXPECT_NE(s.find("Benutzer und 2 Mitteilungen gel"), std::string::npos) << s;
  // The record is not removed but marked with X. That is how the second attempt below can still
  // find the number and say that it is already deleted.
  EXPECT_EQ(Record(2).Status, 'X');
  EXPECT_EQ(GrupTab[2].Chef, -1);
  EXPECT_NE(GetPar('P', 3), nullptr);

  Keys("2\rjn");
  Call(UserLoeschen);
  EXPECT_NE(Sent().find("Ist bereits gel"), std::string::npos);
}

TEST_F(SysopTest, TheUserCardNamesGroupsAndReaders) {
  // This is a copy, so the memberships added here reach UserKarte without changing the stored
  // user.
  tBen b = *GetULD(4);
  InclGrpSet(1, b.Mitglied);
  InclGrpSet(3, b.Mitglied);
  InclGrpSet(1, b.Leser);
  UserKarte(b);
  const std::string s = Sent();
  // Each name is written with a comma and a blank after it. The two backspaces go back to the last
  // comma and the following blank covers it. TEXTE is missing from the second line because group 3
  // is set in Mitglied but not in Leser.
  EXPECT_NE(s.find("Gruppe(n): TECHNIK, TEXTE, \b\b \r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Mitteilungen von TECHNIK, \b\b werden mit den"), std::string::npos) << s;
}

TEST_F(SysopTest, TheLastReadResetTouchesOnlyValidRecordsWithANumber) {
  for (std::int16_t n : {1, 3}) {
    tBen b = *GetULD(n);
    b.LetzteAllg = 900;
    // PutUL takes no argument, so the changed copy must be put into UserBuf before the call.
    UserBuf = b;
    PutUL();
  }
  Keys("jj");
  Call(LetzteGeleseneZuruecksetzen);
  EXPECT_NE(Sent().find(" fertig."), std::string::npos);
  // The valid record falls from 900 to 1. Record 2 had no mark and stays at 0, while the deleted
  // record 3 keeps its 900.
  EXPECT_EQ(Record(1).LetzteAllg, 1);
  EXPECT_EQ(Record(2).LetzteAllg, 0);
  EXPECT_EQ(Record(3).LetzteAllg, 900) << "deleted";
}

// --- Lists -----------------------------------------------------------------------------------

TEST_F(SysopTest, TheListLines) {
  tBen b = *GetULD(4);
  b.LetzterAnruf = DayNumber(1, 12, 26);
  b.Anrufe = 17;
  b.Zahler = true;
  b.ZahlTag = DayNumber(2, 12, 26);
  b.Promi = 1;
  EXPECT_EQ(UserListenZeile(b),
            "N    4 Eva Strauss                               01.12.26   17 02.12.26 $ U");
  b.Nummer = 1234;
  b.Vorname = "ANNA-LENA MARIA";
  b.Nachname = "VON UND ZU HOHENSTEIN-WEI";
  // Without Zahler the mark turns from $ to -, but the day of payment is still printed. Promi
  // decides between U and K at the end.
  b.Zahler = false;
  b.Promi = 0;
  EXPECT_EQ(UserListenZeile(b),
            "N 1234 Anna-Lena Maria Von Und Zu Hohenstein-Wei 01.12.26   17 02.12.26 - K");
}

// The values just outside the range, 0 and 1001, end the item before its heading. An empty entry
// is not taken as 0 but as one month.
TEST_F(SysopTest, ListNWithZeroOrMoreThanAThousandMonthsPrintsNothing) {
  for (const char* m : {"0\r", "1001\r"}) {
    Keys(std::string("n") + m);
    Call(UserListen);
    EXPECT_EQ(Sent().find("Liste aller"), std::string::npos) << Sent();
    EXPECT_EQ(Sent().find("Nicht-Anrufer der"), std::string::npos) << m;
  }
  Keys("n\r");
  Call(UserListen);
  EXPECT_NE(Sent().find("Liste aller Nicht-Anrufer der letzten 1 Monate (ohne Promis)"),
            std::string::npos);
  EXPECT_NE(Sent().find("N    2 Johann Meier"), std::string::npos) << Sent();
}

// The status letter starts each line. Asking for the deleted users must leave exactly one column
// heading in the output.
TEST_F(SysopTest, TheSysopAndDeletedLists) {
  Keys("s");
  Call(UserListen);
  EXPECT_NE(Sent().find("S    1 Jens Meier"), std::string::npos) << Sent();
  EXPECT_EQ(Sent().find("Johann"), std::string::npos);
  Keys("l");
  Call(UserListen);
  EXPECT_NE(Sent().find("X    3 Karl Weg"), std::string::npos) << Sent();
  EXPECT_EQ(test::Count(Sent(), "S Nr.  Name"), 1);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

TEST(SysopShell, WhereACdLineLeads) {
  struct Case {
    const char* dir;
    const char* line;
    const char* ziel;
  } cases[] = {
      {"C:\\", "cd GRUPROG", "C:\\GRUPROG"}, {"C:\\A\\B", "CD ..", "C:\\A"},
      {"C:\\A", "cd \\X\\Y", "C:\\X\\Y"},     {"C:\\A", "cd D:\\Z", "D:\\Z"},
      {"C:\\", "cd ..\\..", ""},             {"C:\\A", "cd", "C:\\A"},
  };
  for (const Case& c : cases) EXPECT_EQ(CdZiel(c.dir, c.line), c.ziel) << c.dir << " " << c.line;
}

}  // namespace
}  // namespace quor
