/*
 * Plays a new caller through the registration dialogue and compares what he reads, what the box
 * logs and what lands in QUSER.DAT. The fixture writes a small user file, fixes the clock at ten
 * o'clock and opens a fake line. Keys spreads the answers over time, Run carries the dialogue
 * through and turns an ended call into false, and Record reads the stored account back from disk.
 * Larger tests build their script with Rest, which appends the answers that follow the names,
 * while some tests call a single step of the dialogue directly.
 */
#include "calls/q7neulog.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "line/q7devio.h"
#include "line/q7farben.h"
#include "line/q7modem.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Bytes;
using test::Count;
using test::Konto;

// A guest on a fake line in a box with three users (one deleted) and three groups.
class NeuLog : public ::testing::Test {
 protected:
  // Static, so the capture-free lambda in AnrufEndeProc can reach it; as it outlives a fixture,
  // SetUp empties it.
  static inline Text reason;
  test::TempBox box;
  platform::FakePort* port = nullptr;
  std::string log;

  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    box.Write("QUORVAR.DAT", "");
    // A record's place matches its number, which Record relies on: account n starts at (n - 1) *
    // sizeof(tBen). Status 'X' marks number 2 as deleted.
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "SCHÜLER"_cp, "A")) +
                               Bytes(Konto(2, "KARL", "WEG", "B", 'X')) +
                               Bytes(Konto(3, "EVA", "MEIER", "C")) +
                               Bytes(Konto(4, "OTTO", "MUELLER", "D")));
    // Ten o'clock makes the stored minute 600 (10 * 60) and selects entry 10 of LoginZeiten.
    platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
    test::ResetModules(box);
    SetStartTime();
    port = test::OpenCallerLine();
    ASSERT_NE(port, nullptr);
    TxOpenMemory(CallLogText, &log);
    // Ending a call must not return to the dialogue: the hook keeps the reason, then GotoRestart
    // unwinds to the catch in Run.
    AnrufEndeProc = [](const Text& r, std::uint8_t) {
      reason = r;
      GotoRestart();
    };
    reason.clear();
    AllocAktUser();  // the guest
    // The index is built from the user file, so the file has to be written before this.
    UserIndex();
    OwnBoxName = "TESTBOX";
    port->ClearSent();
  }
  void TearDown() override {
    CloseGrup();
    test::CloseTestBox();
  }
  // Gives the next round of a table test fresh modules and a fresh line. The box folder stays the
  // same object; SetUp rewrites just quor.cfg, QUORVAR.DAT and QUSER.DAT, so a test has to write
  // its other files again itself.
  void Reset() {
    TearDown();
    SetUp();
  }

  // Each answer arrives while the box waits for it.
  void Keys(const std::vector<std::string>& keys) {
    // The delays grow by two ticks per answer: three keys arrive at ticks 2, 4 and 6. Fed at once
    // they would count as typed ahead and could cut a question short.
    int tick = 2;
    for (const auto& k : keys) {
      port->FeedAfter(tick, k);
      tick += 2;
    }
  }
  // Runs the registration; false when the call was ended.
  bool Run(const std::vector<std::string>& keys) {
    Keys(keys);
    bool ok = true;
    try {
      NeuLogin(false);
    } catch (const RestartCall&) {
      ok = false;
    }
    // Needed after both outcomes, because text still buffered in CallerText would be missing from
    // Sent().
    TxFlush(CallerText);
    return ok;
  }
  const std::string& Sent() const { return port->sent; }
  // Derived from the file size, so the deleted record counts too: the box starts with 4, and a
  // successful registration makes it 5.
  int Users() { return static_cast<int>(box.Read("QUSER.DAT").size() / sizeof(tBen)); }
  tBen Record(int n) {
    tBen b{};
    std::string all = box.Read("QUSER.DAT");
    // n counts from 1. Record 5 needs five full records in the file and is copied from offset 4 *
    // sizeof b; if the file is shorter, the zeroed record is returned.
    if (all.size() >= n * sizeof b) std::memcpy(&b, all.data() + (n - 1) * sizeof b, sizeof b);
    return b;
  }
};

// From the name's confirmation to the end, with the data of the record test.
std::vector<std::string> Rest(std::vector<std::string> head) {
  // The order is that of the dialogue: name confirmed, sex, password twice, operating system, age,
  // country, postal code, town, street, telephone, then the closing questions. The text is
  // converted here because the line carries code page 437; heads passed in must already hold line
  // bytes.
  for (const char* k : {"j", "w", "Geheim\r", "geheim\r", "5\r", "33\r", "ch\r", "8001\r",
                        "zürich\r", "bahnhofstr 1\r", "01 234\r", "n", "f", "j", "n"})
    head.push_back(Utf8ToCp437(k));
  return head;
}

TEST_F(NeuLog, TheStoredRecordFollowsTheFieldTable) {
  box.Write("QGRUPPEN.DAT", "");
  const std::pair<const char*, tGrupFlag> groups[] = {
      {"ALLE", gfDefault}, {"OFFEN", gfOefftl}, {"PFLICHT", gfPflicht}};
  for (const auto& [name, flag] : groups) {
    // Cleared for each group, or the flag of the one before would stay set.
    AktGrup = tGrup{};
    AktGrup.Name = name;
    AktGrup.Flags[flag] = true;
    PutGrup(FreeGrupNr());
  }
  // The connect text has five characters, which goes with a name field of 33 - 5 = 28.
  ConnectText = "19200";
  NamensBreite = 28;
  CurrentBaud = 19200;
  ASSERT_TRUE(Run(Rest({"j", "Erika\r", "Neumann\r"}))) << Sent();
  ASSERT_EQ(Users(), 5);
  tBen got = Record(5);

  // Starts zeroed and is compared as raw bytes, so a field the dialogue fills without being listed
  // here makes the test fail, as does a stray byte in a string's unused tail.
  tBen want{};
  want.Status = 'N';
  want.Nummer = 5;
  want.Nachname = "NEUMANN";
  want.Vorname = "ERIKA";
  want.Geschlecht = 'W';
  want.Rechner = "Unix/Linux";
  want.MenueHilfe = 1;
  want.Alter = 33;
  want.Ort = "ZÜRICH"_cp;
  want.XmodemCrc = true;
  want.Terminal = kEmuAnsiFarbe;
  want.Seitenlaenge = 24;
  want.ErsterAnruf = Today();
  want.LetzterAnruf = Today();
  want.LetzteMinute = 600;
  want.LetzteSekunde = got.LetzteSekunde;  // the dialogue's answers take a few seconds
  EXPECT_EQ(got.LetzteSekunde, ErstLogin.Sekunde);
  want.Anrufe = 1;
  want.Baud = 19200;
  want.Strasse = "BAHNHOFSTR 1";
  want.Telefon = "01 234";
  want.Zeilenlaenge = 80;
  want.ListSortierung = 128;
  // Country and code are typed separately and stored as one text: "ch" and "8001" become
  // "CH-8001".
  want.PLZ = "CH-8001";
  want.Versteckt = true;
  // The new user reads groups 1 and 3. Group 2, which merely carries gfOefftl, is not entered in
  // his set.
  InclGrpSet(1, want.Leser);  // (D)efault
  InclGrpSet(3, want.Leser);  // (P)flicht
  want.PassSchema = 1;
  // Salt and hash can't be predicted, so they are taken over from the stored record; the
  // PasswordPruefen calls below check them instead, with the right word, one a letter short and an
  // empty one.
  std::memcpy(want.PassSalt, got.PassSalt, sizeof want.PassSalt);
  std::memcpy(want.PassHash, got.PassHash, sizeof want.PassHash);
  EXPECT_EQ(Bytes(got), Bytes(want));
  EXPECT_EQ(got.Password.len, 0);
  EXPECT_TRUE(PasswordPruefen(got, "GEHEIM"));
  EXPECT_FALSE(PasswordPruefen(got, "GEHEI"));
  EXPECT_FALSE(PasswordPruefen(got, ""));

  // Registering also logs the caller in: the guest record has become that of account 5.
  EXPECT_EQ(AktUser->Nummer, 5);
  EXPECT_EQ(AktUserName, "Erika Neumann");
  EXPECT_EQ(Anrede, "Frau");
  // The dialogue's own limits: the hour's user minutes, at least NeuLoginZeit.
  EXPECT_EQ(ZeitLimit, std::max<int>(LoginZeiten[10].User, 5));
  EXPECT_EQ(HartesLimit, ZeitLimit + 5);
  EXPECT_NE(log.find("Erika Neumann"), std::string::npos) << log;
  // The index knows the new account although the test never calls UserIndex again after the
  // registration.
  EXPECT_EQ(GetUserIdx(5)->Vorname.str(), "ERIKA");
  // The summary and the welcome.
  EXPECT_NE(Sent().find("Frau Erika Neumann\r\nOS:           Unix/Linux\r\nAlter :       33\r\n"
                        "Wohnort:      CH-8001 Zuerich\r\n"),
            std::string::npos)
      << Sent();
  EXPECT_NE(Sent().find("Herzlich willkommen in der QUOR TESTBOX!"), std::string::npos);
  // The password is nowhere to be read.
  EXPECT_EQ(Sent().find("GEHEIM"), std::string::npos);
  EXPECT_EQ(box.Read("QUSER.DAT").find("GEHEIM"), std::string::npos);
}

// Refusing at the first question is a normal return, not an ended call: nothing is written and the
// first name is never asked for.
TEST_F(NeuLog, DecliningTheRealNameLeavesAGuest) {
  ASSERT_TRUE(Run({"n"}));
  EXPECT_EQ(Users(), 4);
  EXPECT_EQ(AktUser->Nummer, 0);
  EXPECT_EQ(Count(Sent(), "Ihr Vorname"), 0);
}

// A pattern line holds first and last name, with "*" and "?" as wildcards, and has to fit the
// whole name: "JENS* MEIER" takes JENSJOERG MEIER but not MEIERS. The key after the colon picks
// the "#" section of NONGRATA.TXT that is shown; without that file a standard text appears. The
// rows with empty files show names refused without a list entry, such as MEIER MEIER.
TEST_F(NeuLog, NameFilter) {
  struct Case {
    const char* dat;   // NONGRATA.DAT, empty: none
    const char* txt;   // NONGRATA.TXT, empty: none
    const char* mist;  // MISTUSER.DAT
    const char *vor, *nach;
    bool refused;
    const char* shown;  // a text the caller reads ("" when nothing)
  } cases[] = {
      {"JENS* MEIER:spass ; test\r\n", "#ANDERS\r\nNein.\r\n#spass\r\nKein Spass!\r\n#X\r\nz\r\n", "",
       "JENSJOERG", "MEIER", true, "Kein Spass!\r\n"},
      {"JENS* MEIER:spass ; test\r\n", "", "", "JENSJOERG", "MEIER", true,
       "\r\nEin Eintrag unter diesem Namen ist nicht erw\x81nscht.\r\n"
       "Bitte setzen Sie sich ggf. mit den Sysops in Verbindung.\r\n"},
      {"JENS* MEIER\r\n", "", "", "JENS", "MEIERS", false, ""},
      {"JENSMEIER\r\n", "", "", "JENS", "MEIER", false, ""},
      // Blanks before a comment or key belong to no pattern.
      {"HANS WURST ;Kommentar\r\n", "", "", "HANS", "WURST", true, "nicht erw"},
      {"HANS WURST :k\r\n", "", "", "HANS", "WURST", true, "nicht erw"},
      {"", "", "", "PETER", "X", true, "\r\nWas soll der Mist?\r\nWir wollen WIRKLICH nur"},
      {"", "", "", "MEIER", "MEIER", true, "Was soll der Mist?"},
      {"", "", "DONALD DUCK ; Ente\r\n", "DONALD", "DUCK", true, "Was soll der Mist?"},
      {"", "", "D?NALD *\r\n", "DONALD", "TRUMPF", true, "Was soll der Mist?"},
      {"", "", "DONALD DUCK\r\n", "DONALD", "DUCKE", false, ""},
  };
  for (const Case& c : cases) {
    // The quiet run must reach the same verdict while sending nothing.
    for (bool quiet : {false, true}) {
      Reset();
      box.Write("NONGRATA.DAT", c.dat);  // an empty file reads as none
      box.Write("NONGRATA.TXT", c.txt);
      box.Write("MISTUSER.DAT", c.mist);
      EXPECT_EQ(CheckNonGrata(c.vor, c.nach, quiet), c.refused) << c.dat << c.vor << c.nach;
      TxFlush(CallerText);
      if (quiet || !*c.shown) {
        EXPECT_EQ(Sent(), "") << c.vor << " " << c.nach;
      } else {
        EXPECT_NE(Sent().find(c.shown), std::string::npos) << c.vor << "\n" << Sent();
        // The chosen section ends at the next "#", so neither the section before it nor the one
        // after it may show up.
        EXPECT_EQ(Sent().find("Nein."), std::string::npos);
        EXPECT_EQ(Sent().find("z\r\n"), std::string::npos);
      }
    }
  }
}

// The script stops once the name is confirmed, so the refusal must come before the remaining
// questions and before a record is written.
TEST_F(NeuLog, AnUnwantedNameEndsTheCall) {
  box.Write("NONGRATA.DAT", "HANS WURST\r\n");
  EXPECT_FALSE(Run({"j", "Hans\r", "Wurst\r", "j"}));
  EXPECT_EQ(reason, "Mist-Name: HANS WURST");
  EXPECT_EQ(Users(), 4);
}

// The ages sit on the limits: 9 and 99 are refused, 10 and 98 accepted, while 0 or an empty answer
// stores 0. A code with letters needs a confirmation: "n" asks for it again, "j" keeps it.
TEST_F(NeuLog, AgeAndPostalCode) {
  struct Case {
    std::vector<std::string> keys;  // age, country, code and the answers between
    int alter;
    const char* plz;
    int refusals;
    // The stored text has room for 8 characters including country and dash: "CH-" leaves 5, "D-"
    // leaves 6, no country leaves 8. With a country but no code, the country stands alone without
    // a dash.
    const char* prompt;  // the postal code's prompt
  } cases[] = {
      {{"9\r", "99\r", "0\r", "\r", "\r"}, 0, "", 2, "Postleitzahl (max. 8 Zeichen)"},
      {{"10\r", "ch\r", "12345\r"}, 10, "CH-12345", 0, "Postleitzahl (max. 5 Zeichen)"},
      {{"98\r", "d\r", "w1\r", "n", "1000\r"}, 98, "D-1000", 0, "Postleitzahl (max. 6 Zeichen)"},
      {{"\r", "gb\r", "sw1a\r", "j"}, 0, "GB-SW1A", 0, "Postleitzahl (max. 5 Zeichen)"},
      {{"20\r", "\r", "abc12\r", "j"}, 20, "ABC12", 0, "Postleitzahl (max. 8 Zeichen)"},
      {{"20\r", "a\r", "\r"}, 20, "A", 0, "Postleitzahl (max. 6 Zeichen)"},
  };
  for (const Case& c : cases) {
    Reset();
    std::vector<std::string> keys = c.keys;
    // The town is followed by empty answers for street and telephone, which are accepted.
    for (const char* k : {"ort\r", "\r", "\r"}) keys.push_back(k);
    Keys(keys);
    tBen r{};
    PersDatenFragen(r);
    TxFlush(CallerText);
    EXPECT_EQ(r.Alter, c.alter) << c.plz;
    EXPECT_EQ(r.PLZ.str(), c.plz) << Sent();
    EXPECT_EQ(r.Ort.str(), "ORT");
    EXPECT_EQ(Count(Sent(), "Na, na, jetzt mal Ernst!\r\n"), c.refusals) << c.plz;
    EXPECT_NE(Sent().find(c.prompt), std::string::npos) << c.plz << "\n" << Sent();
  }
}

TEST_F(NeuLog, OperatingSystems) {
  // 11 lies beyond the ten entries, so the question comes a second time and 2 is taken.
  Keys({"11\r", "2\r"});
  tBen r{};
  BetriebssystemWahl(r);
  TxFlush(CallerText);
  EXPECT_EQ(r.Rechner.str(), "Win 3.1/95");
  const std::string gap(5, ' ');
  EXPECT_NE(Sent().find("\r\n  1: DOS       " + gap + "  2: Win 3.1/95\r\n"), std::string::npos)
      << Sent();
  EXPECT_NE(Sent().find("  9: Amiga OS  " + gap + " 10: RiscOS    \r\n\r\n"), std::string::npos);
  EXPECT_EQ(Count(Sent(), "Ihr Betriebssystem"), 2);

  Reset();
  // An empty choice leads to a free entry, stored in capitals and cut to ten characters: "plan 9
  // from bell" becomes "PLAN 9 FRO".
  Keys({"\r", "plan 9 from bell\r"});
  BetriebssystemWahl(r);
  EXPECT_EQ(r.Rechner.str(), "PLAN 9 FRO");
}

TEST_F(NeuLog, UmlautSetOfTheName) {
  // 81h is an ü in the IBM and the Atari set alike: one question for each.
  ASSERT_TRUE(Run(Rest({"j", "J\x81rgen\r", "n", "n", "Hans\r", "Neu\r"})));
  EXPECT_EQ(Count(Sent(), "Verwenden Sie IBM PC Umlaute"), 1) << Sent();
  EXPECT_EQ(Count(Sent(), "Verwenden Sie Atari ST Umlaute"), 1);
  EXPECT_NE(Sent().find("Sorry - andere Umlaute kennt die QUOR nicht."), std::string::npos);
  // Declining both sets discards the typed name, so the first name is asked for a second time.
  EXPECT_EQ(Count(Sent(), "Ihr Vorname (max. 15 Zeichen): "), 2);
  EXPECT_EQ(Record(5).Vorname.str(), "HANS");

  // "J" to the Atari set: the last name is read in that set, no question of its own.
  Reset();
  ASSERT_TRUE(Run(Rest({"j", "J\x81rgen\r", "n", "j", "m\x81ller\r"})));
  EXPECT_EQ(Count(Sent(), "Ihr Nachname (max. 25 Zeichen): "), 1) << Sent();
  EXPECT_EQ(Record(5).Vorname.str(), "JÜRGEN"_cp);
  EXPECT_EQ(Record(5).Nachname.str(), "MÜLLER"_cp);
  // One question for the IBM set, declined, and one for the Atari set, accepted; the last name
  // adds none.
  EXPECT_EQ(Count(Sent(), "Verwenden Sie"), 2);

  // Characters no set reads, a blank, a digit, nothing: asked again.
  Reset();
  ASSERT_TRUE(Run(Rest({"j", "Hans Peter\r", "H4ns\r", "\r", "Hans\r", "Neu\r"})));
  EXPECT_EQ(Count(Sent(), "Nur A-Z, Umlaute und \"-\"!"), 2) << Sent();
  EXPECT_EQ(Count(Sent(), "Keine Leereingabe!"), 1);
  // The blank, the digit and the empty answer cost one prompt each, and the fourth prompt gets
  // "Hans".
  EXPECT_EQ(Count(Sent(), "Ihr Vorname (max. 15 Zeichen): "), 4);
}

TEST_F(NeuLog, DuplicateNames) {
  struct Case {
    std::vector<std::string> name;  // the names and the answers between
    bool duplicate;
  } cases[] = {
      {{"Jens\r", "Schueler\r"}, true},
      {{"Otto\r", "M\x81ller\r", "j"}, true},  // typed ü, stored UE
      {{"Eva\r", "Meier\r"}, true},
      {{"Karl\r", "Weg\r"}, false},  // a deleted account
      {{"Jens\r", "Schulz\r"}, false},
  };
  for (const Case& c : cases) {
    Reset();
    std::vector<std::string> keys = {"j"};
    keys.insert(keys.end(), c.name.begin(), c.name.end());
    // After the duplicate message the dialogue wants one more "j" and a new pair of names; without
    // these the rest of the script would answer the wrong questions.
    if (c.duplicate)
      for (const char* k : {"j", "Paul\r", "Neu\r"}) keys.push_back(k);
    ASSERT_TRUE(Run(Rest(keys))) << c.name[1];
    EXPECT_EQ(Count(Sent(), "Es gibt schon einen Benutzer mit diesem Namen"), c.duplicate ? 1 : 0)
        << c.name[1] << "\n" << Sent();
    // Karl Weg gets a new record 5; the deleted record 2 is not filled again.
    EXPECT_EQ(Users(), 5);
    // The last character of the typed name is its carriage return and is dropped before comparing:
    // "Karl\r" gives "KARL".
    EXPECT_EQ(Record(5).Vorname.str(), c.duplicate ? "PAUL" : UpCaseStr(c.name[0].substr(0, c.name[0].size() - 1)));
  }
}

TEST_F(NeuLog, PasswordTwiceAlikeWithHelpAtBoth) {
  std::vector<std::string> keys = {"j", "Hans\r", "Neu\r", "j", "m", "?\r", "\r", "eins\r", "?\r",
                                   "zwei\r", "drei\r", "drei\r"};
  for (const char* k : {"\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "n", "k", "j", "j"})
    keys.push_back(k);
  ASSERT_TRUE(Run(keys)) << Sent();
  // First prompt: help, empty, "eins", "drei", four times. Control prompt: help, "zwei", "drei",
  // three times. The mismatch of "eins" and "zwei" goes back to the first prompt, not to the
  // control.
  EXPECT_EQ(Count(Sent(), "Ihr gewuenschtes Password: "), 4) << Sent();
  EXPECT_EQ(Count(Sent(), "Zur Kontrolle noch einmal: "), 3);
  EXPECT_EQ(Count(Sent(), "Keine Leereingabe!"), 1);
  EXPECT_EQ(Count(Sent(), "Ihr persoenliches Fach"), 2) << "the help at both questions";
  tBen r = Record(5);
  EXPECT_TRUE(PasswordPruefen(r, "DREI"));
  EXPECT_FALSE(PasswordPruefen(r, "EINS"));
  EXPECT_FALSE(PasswordPruefen(r, "ZWEI"));
  EXPECT_EQ(Sent().find("DREI"), std::string::npos);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The colour menu's store as the call handling installs it: into the user file for a user, for
// the call only for a guest.
TEST_F(NeuLog, StoredColoursReachTheUserFileOfUsersOnly) {
  SetEmulation(kEmuAnsiFarbe);
  *AktUser = Record(3);
  AktUser->Anrufe = 9;  // changed during the call: written with the colours
  Keys({"b", "z"});
  TerminalFarben();
  // Read back from disk, so this proves the write; the call count below shows that the record in
  // memory is written along with the colours.
  EXPECT_EQ(Record(3).Farben, 0x4000);
  EXPECT_EQ(Record(3).Anrufe, 9);

  Reset();
  SetEmulation(kEmuAnsiFarbe);
  const std::string before = box.Read("QUSER.DAT");
  Keys({"b", "z"});
  TerminalFarben();
  EXPECT_EQ(AktUser->Farben, 0x4000);
  // The colours take effect on the guest's line at once, here black on blue, though nothing is
  // stored.
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), "\x1b[0;30;44m");
  EXPECT_EQ(box.Read("QUSER.DAT"), before);
  // The guest has number 0, and storing must not create a record file under that number either.
  EXPECT_FALSE(box.Exists("QU0.DAT"));
}

}  // namespace
}  // namespace quor
