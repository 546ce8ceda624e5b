/*
 * Runs the user data editor as a caller or sysop would. Apart from the tests of the password
 * generator and the field table, each test queues a key script, lets BenutzerDatenEditor run to
 * its end, and checks the text sent; many also check the record in the user file or the caller's
 * copy in AktUser. The keys go to whichever prompt is open, so one key too many or too few shifts
 * everything after it. Sent text and stored names are CP437, hence the hex escapes; with ANSI
 * emulation the output is replayed on a VtScreen to check positions.
 */
#include "services/q7usred.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/q7fatal.h"
#include "base/q7time.h"
#include "calls/q7user.h"
#include "line/q7term.h"
#include "services/usred_fixture.h"
#include "support/calltest.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

using test::Count;

// The three accounts get the numbers 1 to 3 in the order stored, so a user created by a test is
// number 4. Only Hans Schueler, number 2, has an age, street and town here, which is why the tests
// about emptying or keeping a value use him.
class UsrEd : public test::UserServicesTest {
 protected:
  void SetUp() override {
    UserServicesTest::SetUp();
    tBen schueler = Rec(0, "HANS", "SCHUELER");
    schueler.Alter = 30;
    schueler.Strasse = "AM BACH 1";
    schueler.Ort = "KIEL";
    Store({Rec(0, "JENS", "MEIER"), schueler, Rec(0, "EVA", "PROMI")});
  }
  // The editor for the caller's own data (user n) with the keys typed.
  std::string Own(std::int16_t n, const std::string& keys) {
    // A guest has no record to load, so with n = 0 the AktUser fields set by the test stay as they
    // are.
    if (n > 0) CallerIs(n);
    Keys(keys);
    BenutzerDatenEditor(false);
    return Sent();
  }
  // Here self is only the caller's number, not the user to edit; that one is chosen by the keys,
  // by name or number. With -1 the caller matches none of the stored accounts, with 1 he is Jens
  // Meier. The rest of AktUser is left untouched.
  std::string Sysop(std::int16_t self, const std::string& keys) {
    AktUser->Nummer = self;
    Keys(keys);
    BenutzerDatenEditor(true);
    return Sent();
  }
};

TEST_F(UsrEd, AGuestSeesTheTerminalFieldsAndKeepsChangesForTheCallOnly) {
  AktUser->Nummer = 0;
  AktUser->Seitenlaenge = 20;
  // The "o" must have no effect, since a guest has no town field. Then z sets 30 rows, the empty
  // answer ends editing and j keeps the change.
  const std::string s = Own(0, "oz30\r\rj");
  EXPECT_NE(s.find("Gast"), std::string::npos) << s;
  for (const char* shown : {"(U)mlaute:", "(M)en\x81-Hilfe:", "(T)erminal:", "Z(E)itanzeige:", "(Z)eilenzahl:",
                            "Tel.(K)osten:", "Zeilen(L)\x84nge:", "(<) Backspace:", "P(R)ogrammteil"})
    EXPECT_NE(s.find(shown), std::string::npos) << shown;
  for (const char* hidden : {"Ort:", "Alter:", "User-Nummer:", "Password:", "Fachtitel", "Gruppenauswahl"})
    EXPECT_EQ(s.find(hidden), std::string::npos) << hidden;
  EXPECT_EQ(s.find("abspeichern"), std::string::npos);
  EXPECT_EQ(Count(s, "beibehalten"), 1);
  EXPECT_EQ(AktUser->Seitenlaenge, 30);
  // The 30 rows live in AktUser alone; no file for account 0 may appear.
  EXPECT_FALSE(box.Exists("QU0.DAT"));
}

TEST_F(UsrEd, ThePromiFieldIsShownOnlyWithThePromiByteAndNeverEditable) {
  for (int promi : {0, 1}) {
    tBen b = Stored(3);
    b.Promi = static_cast<std::uint8_t>(promi);
    // Replaces the third record in place: the first two are kept byte for byte, the changed one
    // follows, and the file keeps its length.
    box.Write("QUSER.DAT", box.Read("QUSER.DAT").substr(0, 2 * sizeof b) + test::Bytes(b));
    const std::string s = Own(3, "+\r");
    // The flag doubles as the expected count: 0 means no such field, 1 means it is shown once. The
    // typed "+" must change nothing in either pass, so no save question comes.
    EXPECT_EQ(Count(s, "Promi:"), promi) << promi;
    EXPECT_EQ(s.find("(+)"), std::string::npos);
    EXPECT_EQ(s.find("abspeichern"), std::string::npos) << "nothing changed";
  }
  // The last pass ran with the byte set to 1, so its output is the one that has the field.
  EXPECT_NE(Sent().find("+ Promi:         wie User"), std::string::npos) << Sent();
}

TEST_F(UsrEd, FieldRulesOfOwnData) {
  // Age 5 is asked again, 0 shows "--"; a blank empties the street; an empty answer keeps the
  // town; the umlaut spelling of the name may change, the name may not; "A" is DOS.
  const std::string s = Own(2, "a5\r0\rs \ro\rnSCH\x9aLER\rnMUELLER\r\rba\rj");
  EXPECT_NE(s.find("Unzul\x84ssige Eingabe! Nochmal: "), std::string::npos) << s;
  EXPECT_NE(s.find("Alter: --"), std::string::npos) << s;
  EXPECT_EQ(Count(s, "Sie k\x94nnen nur die Umlaut-Schreibweise \x84ndern."), 1) << s;
  EXPECT_NE(s.find("Wird abgespeichert..."), std::string::npos) << s;
  const tBen b = Stored(2);
  EXPECT_EQ(b.Alter, 0);
  EXPECT_EQ(b.Strasse.str(), "");
  EXPECT_EQ(b.Ort.str(), "KIEL");
  EXPECT_EQ(b.Nachname.str(), "SCH\x9aLER");
  // The choices of the list are stored padded to ten characters; a freely typed computer name is
  // not, as the "b0Atari" case further down shows.
  EXPECT_EQ(b.Rechner.str(), "DOS       ");
  EXPECT_EQ(b.Geaendert, Today());
  EXPECT_EQ(AktUser->Nachname.str(), "SCH\x9aLER") << "own record taken over";
}

TEST_F(UsrEd, ANewUserMustBeChangedAndIsDeletedWhenNotSaved) {
  // Two empty answers, for name and number, lead to the offer of a new user, which j accepts. The
  // Enter after n tries to leave without a change and brings the warning; the blank is the key it
  // waits for. Then the age becomes 20, Enter ends editing and n refuses to save.
  const std::string s = Sysop(-1, "\r\rjn\r a20\r\rn");
  EXPECT_NE(s.find("Hi SysOp, willkommen bei DEZA"), std::string::npos);
  EXPECT_EQ(Count(s, "Neue Usereintr\x84ge *m\x81ssen* ge\x84ndert werden! <Taste>"), 1) << s;
  EXPECT_NE(s.find("Der neue User wird sofort wieder gel\x94scht..."), std::string::npos) << s;
  EXPECT_EQ(s.find("beibehalten"), std::string::npos);
  const tBen b = Stored(4);
  // Refusing to save does not remove the record: place 4 stays in the file with the edited age 20,
  // but its status X marks it as deleted.
  EXPECT_EQ(b.Status, 'X');
  EXPECT_EQ(b.Vorname.str(), "NEUER");
  EXPECT_EQ(b.Nachname.str(), "USER");
  EXPECT_EQ(b.Alter, 20);
  EXPECT_EQ(b.Seitenlaenge, 24);
  EXPECT_EQ(b.Zeilenlaenge, 80);
  EXPECT_EQ(b.PassSchema, 1);
}

TEST_F(UsrEd, NoNewUserWithoutJ) {
  const std::string s = Sysop(-1, "\r\rn");
  EXPECT_NE(s.find("Na gut, dann eben nicht. Selbst Schuld :-)."), std::string::npos);
  // Three records long means that no place was appended before the question was answered.
  EXPECT_EQ(box.Read("QUSER.DAT").size(), 3 * sizeof(tBen));
}

TEST_F(UsrEd, TheTakeOverIsOnlyForTheCallersOwnRecord) {
  struct Case {
    // The first two scripts answer two questions: n to saving, then n or j to keeping the data for
    // this call. The last two have a single answer, because for another user's record the second
    // question must not come. The fourth saves BONN for Hans while the caller's own town stays
    // empty.
    std::int16_t self;
    const char* keys;
    int asked;
    const char* town;
  } cases[] = {
      {1, "Jens Meier\roBONN\r\rnn", 1, ""},  // own record, not saved: asked
      {1, "Jens Meier\roBONN\r\rnj", 1, "BONN"},
      {1, "Hans Schueler\roBONN\r\rn", 0, ""},  // another user: never his record
      {1, "Hans Schueler\roBONN\r\rj", 0, ""},
  };
  for (const Case& c : cases) {
    // The second case leaves BONN in AktUser. Loading the caller again stops that from reaching
    // the third case, which expects an empty town.
    CallerIs(1);
    const std::string s = Sysop(c.self, c.keys);
    EXPECT_EQ(Count(s, "beibehalten"), c.asked) << c.keys << s;
    EXPECT_EQ(AktUser->Nummer, 1) << c.keys;
    EXPECT_EQ(AktUser->Ort.str(), c.town) << c.keys;
  }
  // Judged after all four cases: the last one saved Hans's town, and no case saved record 1.
  EXPECT_EQ(Stored(2).Ort.str(), "BONN");
  EXPECT_EQ(Stored(1).Ort.str(), "");
}

TEST_F(UsrEd, PasswordsChangeOnlyWithTheOldOneAndTwiceTheSameNewOne) {
  tBen b = Stored(1);
  PasswordSetzen(b, "GEHEIM");
  // PutUL takes no argument; the record to write is handed over in the global UserBuf.
  UserBuf = b;
  PutUL();
  const tBen vorher = Stored(1);
  std::string s = Own(1, "*falsch\r \rnn");
  EXPECT_NE(s.find("Falsches Password!\a"), std::string::npos) << s;
  EXPECT_EQ(s.find("Neues PassWord"), std::string::npos);
  const tBen gleich = Stored(1);
  // Comparing whole records also catches side effects of a refused password, such as a new change
  // date.
  EXPECT_EQ(std::memcmp(&vorher, &gleich, sizeof vorher), 0);

  // The old password is accepted in small letters although it was set as GEHEIM, and neu1 is
  // checked below as NEU1, so case does not count when typing. The pair abc and abd differs and is
  // asked for again; the second pair matches, and j saves it.
  s = Own(1, "*geheim\rabc\rabd\r neu1\rneu1\r\rj");
  EXPECT_EQ(Count(s, "Bitte geben Sie zweimal das GLEICHE Password ein. "), 1) << s;
  tBen nachher = Stored(1);
  EXPECT_EQ(nachher.PassSchema, 1);
  // A new salt must be drawn with each change, so both salt and hash differ from the earlier
  // record.
  EXPECT_NE(std::memcmp(nachher.PassSalt, vorher.PassSalt, sizeof vorher.PassSalt), 0);
  EXPECT_NE(std::memcmp(nachher.PassHash, vorher.PassHash, sizeof vorher.PassHash), 0);
  EXPECT_EQ(nachher.Password.len, 0);
  EXPECT_TRUE(PasswordPruefen(nachher, "NEU1"));
  EXPECT_FALSE(PasswordPruefen(nachher, "GEHEIM"));
  EXPECT_EQ(s.find("NEU1"), std::string::npos) << "typed hidden";
}

TEST_F(UsrEd, TheGeneratedPasswordIsShownOnceAndKeptNowhere) {
  // The password field is opened twice, each time with an empty answer for the new password. The
  // first visit shows the generated one, the second must not repeat it, and the account still ends
  // up with it.
  const std::string s = Sysop(-1, "\r\rjn*\r *\r \rj");
  std::smatch m;
  const std::regex shown("Altes PassWord: ([0-9A-Z]{8})");
  ASSERT_TRUE(std::regex_search(s, m, shown)) << s;
  const std::string pw = m[1];
  EXPECT_EQ(Count(s, "Altes PassWord"), 1);
  EXPECT_EQ(Count(s, pw), 1);
  tBen b = Stored(4);
  EXPECT_EQ(b.Status, 'N');
  EXPECT_TRUE(PasswordPruefen(b, pw));
  // The user file may hold the salted hash but not the readable password; the call log is checked
  // for the same reason.
  EXPECT_EQ(box.Read("QUSER.DAT").find(pw), std::string::npos);
  EXPECT_EQ(log.find(pw), std::string::npos);
}

TEST_F(UsrEd, ZufallsPasswordDrawsFromDigitsAndCapitals) {
  const std::regex form("[0-9A-Z]{8}");
  std::string all;
  for (int i = 0; i < 50; ++i) {
    const Text p = ZufallsPassword();
    EXPECT_TRUE(std::regex_match(p, form)) << p;
    all += p;
  }
  // Eight places with 36 characters each give about 2.8 million million passwords, so two equal
  // draws in a row point to a generator that repeats itself.
  EXPECT_NE(ZufallsPassword(), ZufallsPassword());
  // Fifty passwords make 400 characters. With digits in the pool, a sample that long practically
  // cannot be without one.
  EXPECT_NE(all.find_first_of("0123456789"), std::string::npos);
}

TEST_F(UsrEd, LineModeLaysTheFormOutRowByRow) {
  const std::string s = Own(1, "\r");
  EXPECT_NE(s.find("\r\n\r\n*** D.E.Z.A. (Nihilistischer User-Daten-Editor) V 1.5 ***\r\n(N)"), std::string::npos)
      << s;
  // The columns match those of the screen form: "(N)achname:" is 11 characters and 4 blanks bring
  // the value to offset 15, "Meier" and 21 blanks bring the next label to 41, and its 12
  // characters and 5 blanks bring the number to 58.
  EXPECT_NE(s.find("\r\n(N)achname:    Meier" + std::string(21, ' ') + "User-Nummer:     1\r\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("\r\n(*) Password:  XXXXXXXX"), std::string::npos) << s;
  EXPECT_NE(s.find("(#) gelesen:     0     von 0"), std::string::npos) << s;
}

TEST_F(UsrEd, TheFormPlacesFieldsAndMarksOnlyEditableHotKeys) {
  SetEmulation(kEmuAnsi);
  const std::string s = Own(1, "\r");
  test::VtScreen vt;
  // Cutting before the first prompt leaves the bare form, so nothing drawn later can overwrite the
  // rows checked.
  vt.Feed(s.substr(0, s.find("Welches Feld")));
  EXPECT_EQ(vt.Row(1).substr(0, 13), "*** D.E.Z.A. ") << vt.Row(1);
  const std::string r3 = vt.Row(3);
  EXPECT_EQ(r3.substr(0, 9), "Nachname:") << r3;
  EXPECT_EQ(r3.substr(15, 5), "Meier");
  EXPECT_EQ(r3.substr(41, 12), "User-Nummer:");
  EXPECT_EQ(r3.substr(58, 1), "1");
  EXPECT_EQ(vt.Row(12).substr(15, 8), "XXXXXXXX");
  // Cells count columns from 1 while substr counts from 0, so column 42 is the U of "User-Nummer:"
  // found at offset 41. That field cannot be edited and its first letter must look like ordinary
  // label text.
  const test::VtCell hot = vt.Cell(3, 1), plain = vt.Cell(3, 2), locked = vt.Cell(3, 42);
  EXPECT_TRUE(hot.bold != plain.bold || hot.fg != plain.fg || hot.reverse != plain.reverse);
  EXPECT_TRUE(locked.bold == plain.bold && locked.fg == plain.fg && locked.reverse == plain.reverse);
  test::VtScreen end;
  // The search text is 11 characters long, so the replay stops right behind the prompt.
  end.Feed(s.substr(0, s.find("anzeigen)? ") + 11));
  EXPECT_EQ(end.Row(20).substr(0, 22), "Welches Feld editieren") << end.Row(20);
}

TEST_F(UsrEd, HelpTextsComeAfterHForTheNextKey) {
  const std::string s = Own(1, "hs \r");
  EXPECT_NE(s.find("Hilfe f\x81r welches Feld?"), std::string::npos);
  EXPECT_NE(s.find("in Klammern gesetzten\r\nBuchstaben an."), std::string::npos) << s;
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_NE(s.find("Geben Sie hier Ihre Stra\xe1" "e und Hausnummer an.\r\n- Weiter mit Leertaste -"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("abspeichern"), std::string::npos);
}

TEST_F(UsrEd, ABrokenFieldTableEndsTheProgram) {
  struct Case {
    const char* label;
    const char* text;
  } cases[] = {{"Ges(", "Illegales ("}, {"(N)ochmal:", "Doppelter SelChar"}};
  for (const Case& c : cases) {
    // Restores the labels before each pass, so that the one broken label is the only cause of the
    // error.
    UsrEdInit();
    // "Ges(" opens a bracket without a key and a closing bracket; "(N)ochmal:" claims N, which the
    // surname field already has.
    EdFelder[5].Label = c.label;
    std::string local;
    TxOpenMemory(LocalText, &local);
    try {
      UsrEdTabelle();
      ADD_FAILURE() << c.label;
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.code, 255) << c.label;
    }
    // LocalText writes into the string local, so it must be detached before that string goes out
    // of scope at the end of the pass.
    TxAssignClosed(LocalText);
    EXPECT_EQ(local, "\r\nUserDatenEditor-Fataler Fehler: " + std::string(c.text) + "\r\n\r\n");
  }
  // Leaves an intact table for later tests and checks what is derived from it: the key is the
  // character in brackets, or 0 for a label without one.
  UsrEdInit();
  EXPECT_EQ(EdFelder[5].SelChar, 'C');
  EXPECT_EQ(EdFelder[20].SelChar, '*');
  EXPECT_EQ(EdFelder[2].SelChar, 0);
  EXPECT_EQ(FieldRow, 20);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Adds nothing to the fixture; GoogleTest takes the suite name from the class, so these tests get
// a suite of their own.
class UsrEdSysop : public UsrEd {};

TEST_F(UsrEdSysop, OneKeyFieldsPaidDateAndReadMark) {
  // The keys follow the user's name, and the loop adds Enter and j to finish and save. Escape at
  // the status prompt leaves N standing. The "in" case reads the other way round: answering no
  // sets Versteckt.
  struct Case {
    const char* keys;
    const char* shows;
    bool (*check)(const tBen&);
  } cases[] = {
      {"=x ", "Mitteilungen bleiben erhalten!", [](const tBen& b) { return b.Status == 'X'; }},
      {"=\x1b", "", [](const tBen& b) { return b.Status == 'N'; }},
      {"cw", "Weiblein", [](const tBen& b) { return b.Geschlecht == 'W'; }},
      {"+z", "wie Zahler", [](const tBen& b) { return b.Promi == 2; }},
      {"mn", "keine Hilfe", [](const tBen& b) { return b.MenueHilfe == 2; }},
      {"ml", "ausf\x81hrlich", [](const tBen& b) { return b.MenueHilfe == 1; }},
      {"ta", "", [](const tBen& b) { return b.Terminal == kEmuAnsi; }},
      {"er", "Restzeit", [](const tBen& b) { return bool(b.RestzeitAnzeigen); }},
      {"kj", "anzeigen", [](const tBen& b) { return bool(b.GebuehrAnzeigen); }},
      {"<d", "Deleting", [](const tBen& b) { return b.BackspaceLoescht.v == 1; }},
      {"yj", "Ja", [](const tBen& b) { return bool(b.AsyncTausch); }},
      {"in", "Nein", [](const tBen& b) { return bool(b.Versteckt); }},
      {"b0Atari\r", "Atari", [](const tBen& b) { return b.Rechner.str() == "Atari"; }},
      {"l0\r", "kein Umbruch", [](const tBen& b) { return b.Zeilenlaenge == 0; }},
      {"z?\r\r", "zwischen 0 und 99 ein,", [](const tBen& b) { return b.Seitenlaenge == 0; }},
      {"$24.12.26\r", "24.12.26",
       [](const tBen& b) { return b.Zahler && b.ZahlTag == DayNumber(24, 12, 26) && b.Mahnungen == 0; }},
      {"##5\r #\r", "Z.Zt. h\x94" "chste vorhandene MsgNum = 0", [](const tBen& b) { return b.LetzteAllg == 0; }},
      {":\rj", "Fachtitel l\x94schen", [](const tBen& b) { return b.Fachtitel.empty(); }},
  };
  for (const Case& c : cases) {
    tBen b = Stored(3);
    // The first case leaves the account with status X, so it is made active again each time. The
    // other values are set to something the cases must change: a payment date takes Mahnungen from
    // 2 to 0, and ":" followed by j empties the title.
    b.Status = 'N';
    b.Mahnungen = 2;
    b.LetzteAllg = 9;
    b.Fachtitel = "Dr.";
    UserBuf = b;
    PutUL();
    std::string s;
    try {
      s = Sysop(-1, std::string("Eva Promi\r") + c.keys + "\rj");
    } catch (const RestartCall&) {
      // Records the failure and goes on, so one script that ends the call does not hide the
      // results of the others.
      ADD_FAILURE() << c.keys << Cp437ToUtf8(Sent());
      continue;
    }
    EXPECT_NE(s.find(c.shows), std::string::npos) << c.keys << "\n" << s;
    EXPECT_TRUE(c.check(Stored(3))) << c.keys;
  }
}

TEST_F(UsrEdSysop, ANewTownAndPasswordForAUser) {
  // The first entry after "*" is already the new password, typed twice. The town typed in small
  // letters is stored in capitals.
  const std::string s = Sysop(1, "Hans Schueler\rooldenburg\r*neu\rneu\r\rj");
  EXPECT_EQ(s.find("Altes Password"), std::string::npos) << "a sysop is not asked for it";
  tBen b = Stored(2);
  EXPECT_EQ(b.Ort.str(), "OLDENBURG");
  EXPECT_TRUE(PasswordPruefen(b, "NEU"));
  EXPECT_EQ(AktUser->Nummer, 1);
  // The user logs in with it.
  Keys("Hans Schueler\rneu\r");
  EXPECT_TRUE(CheckEinloggen(false)) << Sent();
  EXPECT_EQ(LoginZustand.konto.Nummer, 2);
}

TEST_F(UsrEdSysop, ControlCAtThePromptEndsWithoutSaving) {
  // Control-C comes at the field prompt, after the new town was entered, and must drop that change
  // without asking.
  const std::string s = Sysop(-1, "Hans Schueler\rooldenburg\r\x03");
  EXPECT_EQ(s.find("abspeichern"), std::string::npos);
  EXPECT_EQ(Stored(2).Ort.str(), "KIEL");
}

TEST_F(UsrEdSysop, SpecialAccountsByNumberAndTheGroupsOfANewUser) {
  Groups({Group("NEU", -1, {gfOefftl, gfDefault}), Group("PFLICHT", -1, {gfPflicht}), Group("ANDERE", -1, {gfOefftl})});
  // An empty name leads to the number prompt, where -3 picks a special account. It is kept in a
  // file of its own, so the next new user still becomes number 4.
  std::string s = Sysop(-1, "\r-3\rnQUOR.GATE@X\r\rj");
  EXPECT_NE(s.find("Wird abgespeichert..."), std::string::npos) << s;
  EXPECT_NE(box.Read("QU-3.DAT").find("QUOR.GATE@X"), std::string::npos);
  s = Sysop(-1, "\r\rjjo \r\rj");
  const tBen b = Stored(4);
  // Groups are numbered by their order in the list above: the new user reads group 1 through
  // gfDefault and group 2 through gfPflicht. Being public, as group 3 is, does not add him.
  EXPECT_TRUE(InGrpSet(1, b.Leser) && InGrpSet(2, b.Leser));
  EXPECT_FALSE(InGrpSet(3, b.Leser));
  EXPECT_EQ(b.Status, 'N');
}

TEST_F(UsrEd, LineModeCountsUmlautsAsTwoLettersForSetZero) {
  for (int set : {0, 2}) {
    UmlautSatz = static_cast<std::uint8_t>(set);
    const std::string s = Own(2, "\r");
    const std::size_t v = s.find("Am Bach 1");
    ASSERT_NE(v, std::string::npos) << s;
    // Finds the start of the line holding the street. When a letter before the value goes out as
    // two, the padding must shrink by one, so the value begins at offset 15 for both sets.
    const std::size_t start = s.rfind("\r\n", v) + 2;
    EXPECT_EQ(v - start, 15u) << set << ": " << s.substr(start, v - start + 9);
  }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

TEST_F(UsrEd, TheFormEditsAFieldInPlaceAndAsksOnTheStatusRow) {
  SetEmulation(kEmuAnsi);
  const std::string s = Own(2, "oBONN\rc\rnn");
  test::VtScreen vt;
  // Cutting before the last prompt shows the form after the edit, with the new town already in its
  // place.
  vt.Feed(s.substr(0, s.rfind("Welches Feld")));
  EXPECT_EQ(vt.Row(8).substr(0, 20), "Ort:           Bonn ") << vt.Row(8);
  // The length 24 counts UTF-8 bytes: 15 for label and blanks, then 9 for the eight letters, as ä
  // takes two.
  EXPECT_EQ(vt.Row(5).substr(0, 24), "GesChlecht:    Männlein") << "not editable: C is no key";
  test::VtScreen end;
  end.Feed(s);
  EXPECT_NE(s.find("abspeichern"), std::string::npos);
  EXPECT_NE(end.Row(20).find("Geänderte Daten für diesen Anruf beibehalten"), std::string::npos) << end.Row(20);
  EXPECT_EQ(Stored(2).Ort.str(), "KIEL") << "not saved";
}

}  // namespace
}  // namespace quor
