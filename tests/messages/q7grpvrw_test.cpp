// The group menu's lists and functions: the group list's marks, filters and both forms byte for
// byte, the statistics' counting rules, who sees a member list, the member line's columns, and
// the chef's functions with what they write into the user and group files.
#include "messages/q7grpvrw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7time.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "messages/dialog_fixture.h"
#include "store/q7grpflag.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

using test::Count;

// n must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string Sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Fixture for the group tests: the caller is user 4 without sysop rights unless a test changes
// that. The helpers build user and group records in memory, Write and Groups store them, and Liste
// and Statistik catch the output in a string so that it can be compared byte for byte.
class GrpVrw : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    IstSysop = false;
    BeitragsLevel = 0;
    UserPageLength = PageLength = 0;
  }

  // Builds a record in memory without storing it. The tests pass names in capitals and expect
  // "Jens Meier" in the output, so the change of case belongs to the code under test. The sex 'P'
  // makes a program account, which the counts and lists treat differently from a person.
  static tBen Ben(const char* vor, const char* nach, char sex = 'M') {
    tBen b{};
    b.Status = 'N';
    b.Vorname = Utf8ToCp437(vor);
    b.Nachname = Utf8ToCp437(nach);
    b.Geschlecht = sex;
    b.PassSchema = 1;
    return b;
  }
  // Membership and reading are separate sets, so a test can build a member who does not read, as
  // {1, 4} with {1} does for group 4, or a reader who is not a member.
  static void In(tBen& b, std::initializer_list<std::int16_t> mitglied, std::initializer_list<std::int16_t> leser) {
    for (std::int16_t g : mitglied) InclGrpSet(g, b.Mitglied);
    for (std::int16_t g : leser) InclGrpSet(g, b.Leser);
  }
  // QUSER.DAT from the records (numbers set to the places), the index built; the caller (user
  // 4, when there is one) gets his stored sets.
  void Write(const std::vector<tBen>& users) {
    test::StoreUsers(box, users);
    // users[3] is user 4, since numbers follow the places. The caller's sets live in AktUser apart
    // from the file, so without this copy the lists would mark groups by stale sets. With fewer
    // than four records AktUser keeps what it had.
    if (users.size() >= 4) {
      AktUser->Mitglied = users[3].Mitglied;
      AktUser->Leser = users[3].Leser;
    }
  }
  static tGrup G(const char* name, std::int16_t chef, std::vector<int> flags, const char* kurz) {
    tGrup g = Group(name, chef, flags);
    g.Kurzinfo = Utf8ToCp437(kurz);
    return g;
  }
  // The last argument is false, so the list runs as not interactive and keys waiting on the
  // caller's line do not stop it.
  std::string Liste(bool lang) {
    std::string s;
    TextDev d;
    TxOpenMemory(d, &s);
    GruppenListe(d, lang, false);
    return s;
  }
  std::string Statistik() {
    std::string s;
    TextDev d;
    TxOpenMemory(d, &s);
    ResetGrup();
    GruppenStatistik(d, false);
    return s;
  }
  // Returns the record by value, so a later load of another user cannot change what the test
  // holds.
  tBen Stored(std::int16_t n) { return *GetULD(n); }
  // "Zusammenfassungen" sorts last of the four, which lets a test tell from its absence that a
  // list was cut short.
  void SomeGroups() {
    Groups({Group("Technik", 4, {gfOefftl}), Group("ernst", 2, {}), Group("Geheim", 1, {gfGeheim}),
            Group("Zusammenfassungen", 1, {})});
  }
};

// The legend lines below a group list. The expected texts hold a legend just when its mark occurs
// in the list above, so a list without marks ends after its blank line.
const std::string kPlus = "     +   Diese Gruppe lesen Sie automatisch.\r\n";
const std::string kMinus = "     -   Sie sind Mitglied, lesen die Gruppe aber nicht.\r\n";
const std::string kStern = "     *   Sie sind Chef der Gruppe.\r\n";
const std::string kFrage = "     ?   Die Gruppe ist geheim.\r\n";

// Group numbers follow the places: Technik is 1, Geheim 4, Versteck 5. The list itself is sorted
// without regard to case, and leaves out both the "ex-" group and the empty record, for the sysop
// too. The "?" counts towards the name field: "?Geheim" plus 5 blanks fills 12 places just as
// "ernst" plus 7 does. The longer "Zusammenfassungen" is not cut but followed by one blank.
TEST_F(GrpVrw, ShortListMarksFiltersAndLegends) {
  Groups({G("Technik", 4, {gfOefftl}, "Alles Technische"), G("ernst", 2, {}, "Ernstes"),
          G("ex-Alt", 4, {}, "weg"), G("Geheim", 1, {gfGeheim}, "Psst"),
          G("Versteck", 1, {gfGeheim}, "Niemand"), tGrup{}, G("Zusammenfassungen", 1, {}, "Kurz")});
  tBen me = Ben("EVA", "STRAUSS", 'W');
  // Member and reader of Technik gives "+", and as user 4 is also its chef the line starts "+*".
  // Member but not reader of Geheim gives "-", and the membership is what makes that secret group
  // visible, while Versteck stays hidden.
  In(me, {1, 4}, {1});
  Write({Ben("JENS", "MEIER"), Ben("JOHANN", "MEIER"), Ben("KARL", "WEG"), me});
  struct Case {
    const char* who;
    bool sysop;
    std::int16_t nr;
    std::string list;
  } cases[] = {
      {"member", false, 4,
       "  ernst" + Sp(7) + "Ernstes\r\n" + "- ?Geheim" + Sp(5) + "Psst\r\n" + "+*Technik" + Sp(5) +
           "Alles Technische\r\n" + "  Zusammenfassungen Kurz\r\n\r\n" + kPlus + kMinus + kStern + kFrage},
      {"sysop", true, 9,
       "  ernst" + Sp(7) + "Ernstes\r\n" + "  ?Geheim" + Sp(5) + "Psst\r\n" + "  Technik" + Sp(5) +
           "Alles Technische\r\n" + "  ?Versteck" + Sp(3) + "Niemand\r\n" + "  Zusammenfassungen Kurz\r\n\r\n" +
           kFrage},
      {"stranger", false, 9,
       "  ernst" + Sp(7) + "Ernstes\r\n" + "  Technik" + Sp(5) + "Alles Technische\r\n" +
           "  Zusammenfassungen Kurz\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    IstSysop = c.sysop;
    AktUser->Nummer = c.nr;
    // Number 9 is chef of nothing here, and the sets must be emptied or user 4's marks would show
    // up for him. They are not restored afterwards, so the member's case has to come first.
    if (c.nr != 4) {
      GrpSetClear(AktUser->Mitglied);
      GrpSetClear(AktUser->Leser);
    }
    EXPECT_EQ(Liste(false), c.list);
  }
}

// Technik is group 1 and Lokal group 2, but Lokal is listed first because of the sorting. The flag
// letters are packed to the left, "OD" plus 9 blanks making 11 places, so a letter has no column
// of its own here.
TEST_F(GrpVrw, LongListByteForByte) {
  tGrup t = G("Technik", 2, {gfOefftl, gfDefault}, "Alles Technische");
  // The network mark is padded to a common width: "[vernetzt]" takes 2 blanks and "[lokal]" 5, 12
  // places each.
  t.Vernetzt = true;
  t.InfoZeile[0] = "Zeile eins";
  t.InfoZeile[2] = "Zeile drei";
  // The chef number -1 has no personal name and is printed as SysOp.
  Groups({t, G("Lokal", -1, {}, "Hier")});
  tBen me = Ben("EVA", "STRAUSS", 'W');
  In(me, {2}, {});
  Write({Ben("JENS", "MEIER"), Ben("JOHANN", "MEIER"), Ben("KARL", "WEG"), me});
  std::string legend;
  for (const char* l : {"     (A)nonym      - Absendername wird nicht angezeigt",
                        "     (R)eadOnly    - Nur der Chef darf schreiben",
                        "     ($)PaidOnly   - Nur Beitragszahler haben Zugriff",
                        "     (O)effentlich - Nicht-Mitglieder dürfen lesen",
                        "     (W)riteAccess - Nicht-Mitglieder dürfen schreiben",
                        "     (K)eineMitgl. - Es wird keine Mitgliederliste geführt",
                        "     (G)eheim      - Gruppe bleibt Nicht-Mitgliedern verborgen",
                        "     (D)efault     - Mitteilungen werden allen angezeigt",
                        "     (S)ogarGäste  - Gruppe darf von Gästen gelesen werden",
                        "     (M)itPrgTeil  - Diese Gruppe hat einen Programmteil",
                        "     (P)flicht     - Diese Gruppe kann nicht abbestellt werden",
                        "     Pa(Y)Write    - Mitglieder u. Zahler dürfen schreiben"})
    legend += Utf8ToCp437(l) + "\r\n";
  // The "-" legend stands here because the caller is a member of Lokal (group 2) without reading
  // it. The flag legend follows whether or not a flag occurs in the list, and is converted to
  // CP437 so that an umlaut is one byte.
  const std::string expected =
      "- Lokal" + Sp(36) + " [lokal]" + Sp(5) + " " + Sp(11) + "\r\n" + "   Chef: SysOp\r\n" + "   Hier\r\n\r\n" +
      "  Technik" + Sp(34) + " [vernetzt]  " + " OD" + Sp(9) + "\r\n" + "   Chef: Johann Meier\r\n" +
      "   Alles Technische\r\n" + "   Zeile eins\r\n" + "   Zeile drei\r\n\r\n" + "\r\n" + kMinus + "\r\n" + legend;
  EXPECT_EQ(Liste(true), expected);
}

TEST_F(GrpVrw, CtrlCEndsTheListWithoutLegends) {
  SomeGroups();
  port->Feed("\x03");
  GruppenListe(CallerText, false, true);
  const std::string s = Sent();
  EXPECT_EQ(s.find("Diese Gruppe"), std::string::npos) << s;
  // This is the last name in sorted order, so the check holds even if some groups were sent before
  // the break was noticed.
  EXPECT_EQ(s.find("Zusammenfassungen"), std::string::npos) << s;
  // The list has to use up the break itself: both flags must be down again when it returns.
  EXPECT_EQ(BreakFlag, 0);
  EXPECT_EQ(AbortFlag, 0);
  // Not interactive: the caller's keys do not matter.
  port->Feed("\x03");
  EXPECT_NE(Liste(false).find("Zusammenfassungen"), std::string::npos);
}

// Technik for a normal caller: only Jens counts as a member, Jens, the program account and Eva
// count as readers, and Jens alone as active, giving 1, 3, 1. The sysop's figures add the gateway
// account -3 once, giving 2, 4, 1. Keine has a blank member column although Kurt's set holds the
// group, and ex-Alt has no row.
TEST_F(GrpVrw, StatisticsCountingRules) {
  Groups({G("Technik", 4, {gfOefftl, gfMitPrTeil}, ""), G("Keine", 4, {gfKeineMitgl, gfOefftl}, ""),
          G("ex-Alt", 4, {}, ""), G("ernst", 4, {gfWriteAcc, gfPayWrite, gfPaidOnly, gfSogGaeste}, "")});
  tBen a = Ben("JENS", "MEIER"), p = Ben("PROG", "RAMM", 'P'), x = Ben("KARL", "WEG"),
       w = Ben("EVA", "STRAUSS", 'W'), k = Ben("KURT", "KEIN");
  a.LetzteAllg = 5;
  In(a, {1, 3}, {1, 3});  // a member reading, active; counted nowhere in the retired group
  p.LetzteAllg = 9;
  In(p, {1}, {1});        // a program account: a reader only
  x.Status = 'X';
  In(x, {1}, {1});        // deleted: not at all
  w.LetzteAllg = 1;
  In(w, {}, {1});         // reads, but +719 is not above 1
  k.LetzteAllg = 2;
  In(k, {2}, {2});
  Write({a, p, x, w, k});
  // Gateway accounts: -3 twice in the table, -2 no gateway, -4 after the end row.
  GateTab[1].Code = -3;
  GateTab[2].Code = -2;
  GateTab[3].Code = 0;
  GateTab[4].Code = -4;
  for (std::int16_t code : {-3, -4}) {
    // b points to the loaded record, and PutUL is not told which one to store, so it must follow
    // before another user is loaded.
    tBen* b = GetULD(code);
    InclGrpSet(1, b->Mitglied);
    InclGrpSet(1, b->Leser);
    PutUL();
  }
  // Builds one expected row. The name fills 40 places, so it may not be longer than that. Unlike
  // in the long list, each flag letter has a fixed column within 14 places, and the blanks in the
  // flags argument therefore matter.
  auto row = [](const char* name, const char* flags, const char* m, const char* l, const char* ak) {
    return Text(name) + Sp(40 - static_cast<int>(std::string(name).size())) + " " + flags + "  " + m + "    " + l +
           "   " + ak + "\r\n";
  };
  const std::string head = "\r\nGruppe                                    Flags         Mitgl. Leser Aktiv\r\n\r\n";
  const std::string rows = row("ernst", "   S Y $   G  ", "  0", "  0", "  0") +
                           row("Keine", " L       K    ", "   ", "  1", "  1");
  const std::string user = head + rows + row("Technik", " L           P", "  1", "  3", "  1");
  const std::string sysop = head + rows + row("Technik", " L           P", "  2", "  4", "  1");
  std::string s = Statistik();
  EXPECT_EQ(s.substr(0, user.size()), user);
  EXPECT_EQ(s.substr(user.size(), 10), "\r\nFlags:\r\n");
  // The line ends add up as 3 in the heading, 3 group rows, 2 around "Flags:" and 10 legend lines,
  // so an extra row for the retired group would be noticed.
  EXPECT_EQ(Count(s, "\r\n"), 3 + 3 + 2 + 10);
  IstSysop = true;
  s = Statistik();
  EXPECT_EQ(s.substr(0, sysop.size()), sysop);
}

TEST_F(GrpVrw, StatisticsProgressBarForTheCaller) {
  SomeGroups();
  UmlautSatz = 2;
  GruppenStatistik(CallerText, true);
  const std::string s = Sent();
  // Position 0 means that nothing may be sent before the bar. The bar ends with its own line
  // before the table starts.
  EXPECT_EQ(s.find("Benutzer: 0% ]"), 0u) << s;
  EXPECT_NE(s.find("\xdb[ 100%\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Mitgl. Leser Aktiv"), std::string::npos);
}

// The cases fix the order of the rules. Sysop and chef see the list even in an anonymous group.
// Next, anonymity refuses everybody else, even a member with the open key on. After that the key
// admits strangers, and without it membership decides.
TEST_F(GrpVrw, WhoSeesTheMemberList) {
  struct Case {
    const char* who;
    bool sysop, chef, member, anon, oeffentlich, sees;
  } cases[] = {
      {"sysop of an anonymous group", true, false, false, true, false, true},
      {"chef of an anonymous group", false, true, false, true, false, true},
      {"member of an anonymous group, key on", false, false, true, true, true, false},
      {"stranger, key on", false, false, false, false, true, true},
      {"member, key off", false, false, true, false, false, true},
      {"stranger, key off", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    IstSysop = c.sysop;
    GruppenlisteOeffentlich = c.oeffentlich;
    // The caller is user 4, so chef 4 makes him the chef and 2 makes it somebody else. The group
    // is set in memory, and the number 1 passed below serves for the membership set.
    AktGrup = Group("Technik", c.chef ? 4 : 2, c.anon ? std::vector<int>{gfAnon} : std::vector<int>{});
    GrpSetClear(AktUser->Mitglied);
    if (c.member) InclGrpSet(1, AktUser->Mitglied);
    EXPECT_EQ(MitgliederSichtbar(1), c.sees);
  }
}

// The three leading marks stand for chef, reader and active. After the number comes the call mark:
// 27 days away is still harmless but 28 gives "-", 9 calls give a blank, 10 "+", 26 "#" and 200
// "*". No calls at all also gives "*". The payer mark is next to it: "$" for a payer, or "/" for
// many calls without payment at level 4 but not at level 3.
TEST_F(GrpVrw, MemberLineColumns) {
  const std::uint16_t heute = Heute;
  struct Case {
    const char* what;
    int calls, daysAgo, level;
    bool paid, anzahl, zahler;
    const char* plz;
    std::string line;
  } cases[] = {
      {"away 28 days", 5, 28, 0, false, true, true, "", "C++    7 -  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"few calls", 9, 27, 0, false, true, true, "", "C++    7    Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"10 calls", 10, 0, 0, false, true, true, "", "C++    7 +  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"26 calls", 26, 0, 0, false, true, true, "", "C++    7 #  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"200 calls", 200, 0, 0, false, true, true, "", "C++    7 *  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"no calls", 0, 0, 0, false, true, true, "", "C++    7 *  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"call mark off", 200, 40, 0, false, false, true, "", "C++    7    Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"paid", 5, 0, 1, true, true, true, "", "C++    7  $ Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"many calls, level 4", 30, 0, 4, false, true, true, "", "C++    7 #/ Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"many calls, level 3", 30, 0, 3, false, true, true, "", "C++    7 #  Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"payer mark off", 5, 0, 4, true, true, false, "", "C++    7    Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33"},
      {"with PLZ", 5, 0, 0, false, true, true, "12345",
       "C++    7    Jens Meier" + Sp(14) + " Linux" + Sp(6) + "33    12345 Bad Sonstwo-Am-Lang"},
  };
  AktGrup = Group("Technik", 7, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tBen b = Ben("JENS", "MEIER");
    b.Nummer = 7;
    In(b, {1}, {1});
    b.LetzteAllg = 2;
    b.Anrufe = static_cast<std::uint16_t>(c.calls);
    // Dates are day numbers, so subtracting gives the date so many days back.
    b.LetzterAnruf = static_cast<std::uint16_t>(heute - c.daysAgo);
    b.Zahler = c.paid;
    b.Rechner = "Linux";
    b.Alter = 33;
    b.PLZ = c.plz;
    // The town is set in each case but printed just when there is a PLZ. It is cut to 19
    // characters, "Bad Sonstwo-Am-Lang", with a capital after each hyphen.
    b.Ort = "BAD SONSTWO-AM-LANGEN-SEE";
    BeitragsLevel = static_cast<std::uint16_t>(c.level);
    UserlisteAnrufzaehler = c.anzahl;
    UserlisteZahlerStatus = c.zahler;
    EXPECT_EQ(MitgliedZeile(1, b), c.line);
  }
  // Neither chef nor reader nor active, no age, a number of five digits.
  tBen b = Ben("EVA", "STRAUSS", 'W');
  // The number field is 4 places wide and grows when needed: 7 ends in column 8 but 12345 in
  // column 9, so the name and all that follows move one column to the right.
  b.Nummer = 12345;
  b.Anrufe = 3;
  b.LetzterAnruf = heute;
  EXPECT_EQ(MitgliedZeile(1, b), " -- 12345    Eva Strauss" + Sp(13) + " " + Sp(11) + "  ");
  // As a terminal shows it, under the heading.
  b.PLZ = "D-1234";
  b.Ort = "HAMBURG";
  test::VtScreen vt;
  vt.Feed("CAL  Nr.    Name                     OS      Alter PLZ      Ort\r\n" + MitgliedZeile(1, b) + "\r\n");
  EXPECT_EQ(vt.Row(1), "CAL  Nr.    Name                     OS      Alter PLZ      Ort");
  EXPECT_EQ(vt.Row(2), " -- 12345    Eva Strauss" + Sp(30) + "D-1234 Hamburg");
}

// The caller, user 4, is chef of groups 1, 2, 3 and 5 but not of Fremd (4). Technik is open to
// non-members and Intern closed, which decides what happens to the reader bit on removal. Jens (1)
// and the caller belong to and read groups 1 and 2; users 2 and 3 belong to none.
class GrpVrwMembers : public GrpVrw {
 protected:
  void SetUp() override {
    GrpVrw::SetUp();
    tGrup netz = G("Netz", 4, {}, "Von draussen");
    netz.Vernetzt = true;
    Groups({G("Technik", 4, {gfOefftl}, "Alles"), G("Intern", 4, {}, "Wir"), G("Keine", 4, {gfKeineMitgl}, ""),
            G("Fremd", 1, {}, ""), netz});
    tBen jens = Ben("JENS", "MEIER"), me = Ben("EVA", "STRAUSS", 'W');
    In(jens, {1, 2}, {1, 2});
    In(me, {1, 2}, {1, 2});
    Write({jens, Ben("JOHANN", "MEIER"), Ben("KARL", "WEG"), me});
  }
  // The functions get just a number, so the group record is loaded first, and the keys must be
  // waiting before f asks for them. Sent hands over what came since its last call, so each result
  // holds the output of one run and can be compared whole.
  std::string Run(void (*f)(std::int16_t), std::int16_t g, const std::string& keys) {
    GetGrup(g);
    Keys(keys);
    f(g);
    return Sent();
  }
};

TEST_F(GrpVrwMembers, EnterAndRemove) {
  std::string s = Run(MitgliedEintragen, 2, "jens meier\r");
  EXPECT_NE(s.find("Jens Meier war bereits als Mitglied eingetragen.\r\n"), std::string::npos) << s;
  s = Run(MitgliedEintragen, 2, "johann meier\r");
  EXPECT_NE(s.find("Mitglied wurde eingetragen.\r\n"), std::string::npos) << s;
  EXPECT_TRUE(InGrpSet(2, Stored(2).Mitglied));
  EXPECT_TRUE(InGrpSet(2, Stored(2).Leser));
  s = Run(MitgliedAustragen, 1, "johann meier\r");
  EXPECT_NE(s.find("Johann Meier war nicht als Mitglied eingetragen!\r\n"), std::string::npos) << s;
  // From an open group the stored reader bit stays; from a closed one both go.
  s = Run(MitgliedAustragen, 1, "jens meier\r");
  EXPECT_NE(s.find("Mitglied wurde ausgetragen.\r\n"), std::string::npos) << s;
  EXPECT_FALSE(InGrpSet(1, Stored(1).Mitglied));
  EXPECT_TRUE(InGrpSet(1, Stored(1).Leser));
  Run(MitgliedAustragen, 2, "jens meier\r");
  EXPECT_FALSE(InGrpSet(2, Stored(1).Mitglied));
  EXPECT_FALSE(InGrpSet(2, Stored(1).Leser));
  // No name: nothing.
  s = Run(MitgliedEintragen, 2, "\r");
  EXPECT_EQ(s.find("Mitglied wurde"), std::string::npos);
}

TEST_F(GrpVrwMembers, TheCallersOwnRecordTakesExactlyTheStoredChange) {
  for (std::int16_t g : {1, 2}) {
    SCOPED_TRACE(g);
    Run(MitgliedAustragen, g, "eva strauss\r");
    const tBen stored = Stored(4);
    EXPECT_FALSE(InGrpSet(g, stored.Mitglied));
    // Group 1 is open, so the reader bit outlives the membership; group 2 is closed, so it goes
    // too.
    EXPECT_EQ(InGrpSet(g, stored.Leser), g == 1);
    // Both sets as stored: member at +145 and reader at +209.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(AktUser) + 145, 128),
              std::string(reinterpret_cast<const char*>(&stored) + 145, 128));
  }
  Run(MitgliedEintragen, 2, "eva strauss\r");
  EXPECT_TRUE(InGrpSet(2, AktUser->Mitglied));
  EXPECT_TRUE(InGrpSet(2, AktUser->Leser));
}

TEST_F(GrpVrwMembers, ChefFunctionsRefused) {
  // Not the chef: a bell, no question.
  for (auto f : {MitgliedEintragen, MitgliedAustragen, GruppenInfoAendern}) {
    // No keys are supplied and the whole output is compared, so a question asked before the
    // refusal would fail the test.
    const std::string s = Run(f, 4, "");
    EXPECT_EQ(s, "Sie sind nicht Chef dieser Gruppe!\a\r\n");
  }
  // A group without members: the reason, nothing asked.
  for (auto f : {MitgliedEintragen, MitgliedAustragen}) {
    // The caller is chef of group 3, so the check for the chef is passed and the refusal comes
    // from the group's flag.
    const std::string s = Run(f, 3, "");
    EXPECT_EQ(s, "In der Gruppe Keine gibt es keine Mitgliedschaft.\r\n\r\n");
  }
  // A sysop may.
  IstSysop = true;
  const std::string s = Run(MitgliedEintragen, 4, "johann meier\r");
  EXPECT_NE(s.find("Mitglied wurde eingetragen."), std::string::npos) << s;
}

TEST_F(GrpVrwMembers, InfoLinesEditedTheNetKurzinfoRefused) {
  std::string s = Run(GruppenInfoAendern, 5, "k1Erste Zeile\r3\ra4\rf");
  EXPECT_NE(s.find("Bei Netzgruppen kann diese Info nicht ge\x84ndert werden.\a\r\n"), std::string::npos) << s;
  EXPECT_EQ(Count(s, "K: Von draussen\r\n\r\n1: \r\n"), 1) << s;  // shown at start, then with line 1
  EXPECT_EQ(Count(s, "1: Erste Zeile\r\n"), 1) << s;
  std::string before = box.Read("QGRUPPEN.DAT");
  GetGrup(1);
  s = Run(GruppenInfoAendern, 1, "kNeue Kurzinfo\r2Zwei\rf");
  const std::string after = box.Read("QGRUPPEN.DAT");
  // Records are changed in place, so the file may not grow or shrink. The offsets used below rely
  // on that: group 5 starts after 4 records, and InfoZeile[0] is the line the menu calls 1.
  ASSERT_EQ(after.size(), before.size());
  tGrup g{};
  std::memcpy(&g, after.data(), sizeof g);
  EXPECT_EQ(g.Kurzinfo.str(), "Neue Kurzinfo");
  EXPECT_EQ(g.InfoZeile[1].str(), "Zwei");
  tGrup n{};
  std::memcpy(&n, after.data() + 4 * sizeof(tGrup), sizeof n);
  EXPECT_EQ(n.Kurzinfo.str(), "Von draussen");
  EXPECT_EQ(n.InfoZeile[0].str(), "Erste Zeile");
  EXPECT_EQ(n.InfoZeile[3].str(), "");
}

TEST_F(GrpVrwMembers, MemberListShownOrRefused) {
  // A stranger without the open key: refused, no reader list offered.
  AktUser->Nummer = 2;
  GrpSetClear(AktUser->Mitglied);
  GruppenlisteOeffentlich = false;
  std::string s = Run(MitgliederListe, 2, "");
  EXPECT_EQ(s, "Die Mitgliederliste ist nur f\x81r die Gruppenmitglieder abrufbar.\r\n");
  // The chef sees the members, then the readers on request.
  AktUser->Nummer = 4;
  s = Run(MitgliederListe, 2, "j");
  const std::string head = "\r\nCAL  Nr.    Name                     OS      Alter PLZ      Ort\r\n\r\n";
  // Jens is not the chef, reads the group and has not been active, hence " +-". His last call date
  // is 0, which is far more than 28 days ago, hence the "-" after the number.
  EXPECT_EQ(s.find("Mitglieder der Gruppe Intern\r\n\r\n" + head + " +-    1 -  Jens Meier"), 0u) << s;
  EXPECT_EQ(Count(s, head), 2) << s;
  EXPECT_NE(s.find("Leser der Gruppe Intern\r\n" + head), std::string::npos) << s;
  EXPECT_EQ(Count(s, "Eva Strauss"), 2);
  // Two entries bring no count line, while the lists of six and eight in the next test do.
  EXPECT_EQ(s.find("gefunden"), std::string::npos);
  // A group without members: the reason, and the reader list still for the chef.
  s = Run(MitgliederListe, 3, "n");
  EXPECT_EQ(s.find("In der Gruppe Keine gibt es keine Mitgliedschaft.\r\n\r\n"), 0u) << s;
  EXPECT_NE(s.find("Liste der Leser"), std::string::npos);
}

// Eight users all belong to and read group 2; the first is a program account and the second is
// hidden. A normal caller gets 8 - 2 = 6 lines and the count says 6 as well, so it does not give
// away the two left out. The sysop gets 8 members and 8 readers, 16 lines.
TEST_F(GrpVrwMembers, MemberListFiltersAndCounts) {
  std::vector<tBen> users;
  for (int i = 0; i < 8; ++i) {
    tBen b = Ben("USER", ("NR" + std::to_string(i)).c_str(), i == 0 ? 'P' : 'M');
    In(b, {2}, {2});
    b.Versteckt = i == 1;
    users.push_back(b);
  }
  Write(users);
  AktUser->Nummer = 20;
  GruppenlisteOeffentlich = true;
  std::string s = Run(MitgliederListe, 2, "");
  EXPECT_EQ(Count(s, "User Nr"), 6) << s;  // neither the program account nor the hidden one
  EXPECT_NE(s.find("\r\n6 Mitglieder gefunden.\r\n"), std::string::npos) << s;
  IstSysop = true;
  s = Run(MitgliederListe, 2, "j");
  EXPECT_EQ(Count(s, "User Nr"), 16) << s;  // members, then readers without a filter
  EXPECT_NE(s.find("\r\n8 Mitglieder gefunden.\r\n"), std::string::npos) << s;
  // The 30 blanks are 16 after "User Nr7" to fill 24 places, 12 for the empty computer column and
  // 2 for the missing age. The count follows without a blank line.
  EXPECT_NE(s.find("Nr7" + Sp(30) + "\r\n8 Leser gefunden.\r\n"), std::string::npos) << s;
}

TEST_F(GrpVrwMembers, TheMenuKeepsItsGroupAcrossTheLists) {
  HartesLimit = 1000;
  ZeitLimit = 600;
  SetStartTime();
  // M without a group asks for one, none given; then Intern chosen, the long list shown, and
  // the info edited is Intern's, not the last group listed.
  const std::string before = box.Read("QGRUPPEN.DAT");
  Keys("m\rgintern\rlikNeu\rfz");
  GruppenMenue();
  const std::string s = Sent();
  // The question appears once for "m", which has no group yet, and once for "g". A third would
  // mean that the choice was lost on the way.
  EXPECT_EQ(Count(s, "Gruppe (\"L\" = Liste"), 2) << s;
  EXPECT_NE(s.find("Gruppe Intern"), std::string::npos) << s;
  EXPECT_NE(s.find("K: Wir"), std::string::npos) << s;
  const std::string after = box.Read("QGRUPPEN.DAT");
  ASSERT_EQ(after.size(), before.size());
  tGrup g{};
  std::memcpy(&g, after.data() + sizeof(tGrup), sizeof g);
  EXPECT_EQ(g.Name.str(), "Intern");
  EXPECT_EQ(g.Kurzinfo.str(), "Neu");
  // Every other record must be unchanged byte for byte. Technik, record 1, is the last one in
  // sorted order, so the check of the first record would catch an edit that went to the group
  // listed last.
  EXPECT_EQ(after.substr(2 * sizeof(tGrup)), before.substr(2 * sizeof(tGrup)));
  EXPECT_EQ(after.substr(0, sizeof(tGrup)), before.substr(0, sizeof(tGrup)));
}

}  // namespace
}  // namespace quor
