// The group administration: the flag editor under its rules, the limit of groups with a file
// area, the switch for all non-members, renames with their directories, retiring a group, the
// numeric list and the creation of a group with its directories.
#include "services/q7grpadm.h"

#include <gtest/gtest.h>

#include <string>

#include "base/q7fileio.h"
#include "files/q7prodec.h"
#include "platform/dosfile.h"
#include "store/q7grpren.h"
#include "services/sysop_fixture.h"
#include "store/q7grplo.h"
#include "store/qndef.h"

namespace quor {
namespace {

// The functions under test work on two globals, AktGrup as the loaded record and GrpAdmin for the
// group in work. A test therefore loads a group, queues the caller's keys, runs the function
// inside Call and then looks at Sent(), AktGrup or the files.
class GrpAdminTest : public test::SysopTest {
 protected:
  // Group n in work, as the menu's picker leaves it.
  void InWork(std::int16_t n) {
    // Loading also discards flags that were changed in AktGrup but not stored with PutGrup, which
    // keeps one case from reaching into the next.
    GetGrup(n);
    GrpAdmin.gruppe = n;
  }
  // The keys are queued before the editor runs, because it reads them as it asks. Its result comes
  // out through the captured r, as the lambda itself returns nothing.
  bool Flags(const std::string& keys) {
    Keys(keys);
    bool r = false;
    Call([&] { r = FlagsBearbeiten(); });
    return r;
  }
};

const std::string kWO = "Wenn \"(W)riteAcc\", dann auch \"(O)efftl\" einstellen! \a";
const std::string kGO = "Wenn \"(G)eheim\", dann nicht auch \"(O)efftl\" einstellen! \a";
const std::string kRY = "Wenn \"(R)eadOnly\", dann nicht auch \"Pa(Y)write\" einstellen! \a";

TEST_F(GrpAdminTest, TheFlagEditorUnderItsRules) {
  // One key answers one prompt, so prompts equals the length of keys: "wff" sets W, is held by the
  // rule at the first F and ends at the second, which makes three. The members on and off are
  // indexes into AktGrup.Flags.
  struct Case {
    const char* keys;
    bool result;
    const char* text;  // a rule text shown once
    int prompts;       // questions asked
    int on, off;       // flags after
  } cases[] = {
      {"wff", true, kWO.c_str(), 3, gfWriteAcc, gfOefftl},  // F again ends with the rule broken
      {"wof", true, "", 3, gfWriteAcc, gfGeheim},
      {"ryf", true, kRY.c_str(), 3, gfPayWrite, gfOefftl},  // a warning only
      {"w\x1b", false, "", 2, gfWriteAcc, gfOefftl},        // ESC: false, the change in memory
      {"goff", true, kGO.c_str(), 4, gfGeheim, gfWriteAcc},  // broken: editing goes on
  };
  for (const Case& c : cases) {
    // Without this reload "ryf" would start with the O that "wof" switched on and fail its check
    // that gfOefftl is off.
    InWork(4);  // INTERN: no flags
    const bool r = Flags(c.keys);
    const std::string s = Sent();
    EXPECT_EQ(r, c.result) << c.keys;
    if (*c.text) {
      EXPECT_EQ(test::Count(s, c.text), 1) << c.keys << s;
    } else {
      // All three rule texts begin with Wenn and a quote, so this one search rules out each of
      // them.
      EXPECT_EQ(s.find("Wenn \""), std::string::npos) << c.keys << s;
    }
    EXPECT_EQ(test::Count(s, "(F)ertig"), c.prompts) << c.keys << s;
    EXPECT_TRUE(AktGrup.Flags[c.on]) << c.keys;
    EXPECT_FALSE(AktGrup.Flags[c.off]) << c.keys;
  }
}

TEST_F(GrpAdminTest, AtMostThirtyGroupsWithAFileArea) {
  std::vector<tGrup> groups;
  // Groups 1 to 30 have the file area and 31 has none, so the limit is exactly reached and one
  // more must be refused.
  for (int i = 1; i <= 31; ++i)
    groups.push_back(Group(("G" + std::to_string(i)).c_str(), -1, i <= 30 ? std::vector<int>{gfMitPrTeil} : std::vector<int>{}));
  Groups(groups);
  InWork(31);
  Flags("mf");
  EXPECT_NE(Sent().find("Mehr als 30 GPTs sind nicht m"), std::string::npos) << Sent();
  EXPECT_FALSE(AktGrup.Flags[gfMitPrTeil]);
  InWork(30);
  Flags("mf");
  EXPECT_FALSE(AktGrup.Flags[gfMitPrTeil]) << "switching off is allowed";
  // There is no InWork in between, so the flag is still off in AktGrup from the call before. The
  // 29 others and this group make 30, which is allowed; a count that took the group twice would
  // refuse it.
  Flags("mf");
  EXPECT_TRUE(AktGrup.Flags[gfMitPrTeil]) << "and on again: the group itself is one of the 30";
}

TEST_F(GrpAdminTest, ChangingTheDefaultAsksTwiceAndSwitchesNonMembers) {
  tBen eva = *GetULD(4);
  InclGrpSet(4, eva.Mitglied);
  // PutUL stores what lies in UserBuf, so the changed copy has to go there first. Eva is now a
  // member without being a reader, a state the switch below must leave alone.
  UserBuf = eva;
  PutUL();
  InWork(4);
  // After O, D and F come the answers: "n" refuses the new default itself, "jn" accepts it but
  // leaves the users as they are, and "jj" does both.
  Flags("odfn");
  EXPECT_FALSE(AktGrup.Flags[gfDefault]) << "no: the old value";
  InWork(4);
  Flags("odfjn");
  EXPECT_TRUE(AktGrup.Flags[gfDefault]) << "yes, then no: the new value, nobody switched";
  // Checked before the third run, so that the bit found in this record afterwards can come from
  // that run alone.
  EXPECT_FALSE(InGrpSet(4, Record(2).Leser));
  InWork(4);
  Flags("odfjj");
  EXPECT_NE(Sent().find("Moment bitte "), std::string::npos);
  EXPECT_TRUE(InGrpSet(4, Record(2).Leser));
  EXPECT_FALSE(InGrpSet(4, Record(3).Leser)) << "deleted";
  EXPECT_FALSE(InGrpSet(4, Record(4).Leser)) << "members are never changed";
  // This looks at the caller's record in memory, not at the file as the checks above do: the
  // loaded copy has to be switched as well.
  EXPECT_TRUE(InGrpSet(4, AktUser->Leser)) << "the caller is no member";
}

TEST_F(GrpAdminTest, RenamesRefusedAndDone) {
  // The keys are the group's name, the new name and, after a refusal, an empty line to give up.
  // "Intern" is accepted although it differs from the old name in case alone. It stands last
  // because the cases before it expect INTERN to be still in place.
  struct Case {
    const char* keys;
    const char* text;
    const char* name;
  } cases[] = {
      {"INTERN\rL\r\r", "Ach nee, besser nicht...", "INTERN"},
      {"INTERN\rTEXTE\r\r", "Eine Gruppe mit diesem Namen gibt's aber schon!", "INTERN"},
      {"INTERN\rINTERN\r", "OK, Gruppe wird nicht umbenannt.", "INTERN"},
      {"INTERN\rIntern\r", "Name    : Intern", "Intern"},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    Call([] { GruppeAendern('N'); });
    EXPECT_NE(Sent().find(c.text), std::string::npos) << c.keys << Sent();
    EXPECT_EQ(GrupName(4), c.name) << c.keys;
  }
  // All four attempts ran on the same box, so one record of 169 bytes means that the refusals and
  // the unchanged name left no entry.
  EXPECT_EQ(box.Read("QGRUPPEN.REN").size(), 169u) << "one rename";
}

TEST_F(GrpAdminTest, TheDirectoryMovesFirstAndARefusedMoveKeepsTheGroup) {
  InWork(1);
  AktGrup.Flags[gfMitPrTeil] = true;
  // GruppeAendern picks the group by the name typed, so the flag has to be in the stored record by
  // then and not just in AktGrup.
  PutGrup(1);
  ASSERT_TRUE(platform::DosIsDir("GRUPROG") || MakeDir("GRUPROG"));
  const Text alt = GruppenProgPath + GrupTab[1].FileName;
  const Text neu = GruppenProgPath + GrupFileName(1, "NEUTECH");
  ASSERT_TRUE(MakeDir(alt));
  // The occupied target makes the move fail. That the name and the rename log stay untouched shows
  // that the directory is moved before either of them is written.
  ASSERT_TRUE(MakeDir(neu));
  Keys("TECHNIK\rNEUTECH\r");
  Call([] { GruppeAendern('N'); });
  EXPECT_NE(Sent().find("Fehler beim Umbenennen des Directories."), std::string::npos) << Sent();
  EXPECT_EQ(GrupName(1), "TECHNIK");
  EXPECT_FALSE(box.Exists("QGRUPPEN.REN"));

  // With the target gone the same keys succeed, so the refusal left the group fit for another try.
  ASSERT_TRUE(RemoveDir(neu));
  Keys("TECHNIK\rNEUTECH\r");
  Call([] { GruppeAendern('N'); });
  EXPECT_EQ(GrupName(1), "NEUTECH") << Sent();
  EXPECT_TRUE(platform::DosIsDir(neu));
  EXPECT_FALSE(platform::DosIsDir(alt));
}

TEST_F(GrpAdminTest, RetiringAGroupClearsItsFollowUps) {
  InWork(2);
  // Group 2 names group 3, TEXTE, as its follow-up. Retiring 3 must set this to 0, or 2 would go
  // on pointing to a retired group.
  AktGrup.FolgeGruppe = 3;
  PutGrup(2);
  Keys("TEXTE\rj");
  Call(GruppeLoeschen);
  // The retired group keeps its number 3 and gets a prefix to its name; the groups behind it do
  // not move up.
  EXPECT_EQ(GrupName(3), "ex-TEXTE");
  EXPECT_EQ(GrupTab[2].FolgeGruppe, 0);
  EXPECT_EQ(Sent().find("Fremdboxen"), std::string::npos) << "no partner orders it";
  EXPECT_NE(Sent().find("Gruppenname in \"ex-TEXTE\" ge"), std::string::npos);
}

TEST_F(GrpAdminTest, TheNumericListMarksAGroupNumberedButNotNetworked) {
  InWork(2);
  // Group 2 gets a net number while Vernetzt stays off, which is the contradiction the list marks.
  // Group 3 has both and is listed as N without the mark.
  AktGrup.NetzGruppe = 7;
  PutGrup(2);
  InWork(3);
  AktGrup.NetzGruppe = 12;
  AktGrup.Vernetzt = true;
  PutGrup(3);
  Call(NumerischeListe);
  EXPECT_EQ(Sent(),
            "  1 (L)   0 TECHNIK\r\n"
            "  2 (L)   7  <- Oops!\aGEHEIM\r\n"
            "  3 (N)  12 TEXTE\r\n"
            "  4 (L)   0 INTERN\r\n\r\n");
}

TEST_F(GrpAdminTest, ImportWithoutNetDefinitionsDoesNothing) {
  NetDefDa = false;
  Keys("iz");
  Call(GruppenVerwaltung);
  EXPECT_EQ(Sent().find("Netzgruppenname"), std::string::npos) << Sent();
  EXPECT_EQ(Sent().find("Sorry"), std::string::npos) << Sent();
}

TEST_F(GrpAdminTest, ALocalGroupWithAFileAreaGetsItsDirectories) {
  // The last two keys answer the flag editor: M switches the file area on, which is why
  // directories are due, and F ends it.
  Keys("NEU\r\rj\rmf");
  Call([] { GruppeEinrichten(false); });
  const std::int16_t g = FindGrup("NEU");
  ASSERT_GT(g, 0) << Sent();
  EXPECT_NE(Sent().find("Die Gruppe NEU wurde erfolgreich eingerichtet."), std::string::npos);
  EXPECT_EQ(GrupTab[g].Chef, -1);
  // Kurzinfo is checked in AktGrup, so the new record has to be loaded first. The suffix _cp puts
  // the ß of the literal into the box's code page.
  GetGrup(g);
  EXPECT_EQ(AktGrup.Kurzinfo.str(), "Hier muß noch was eingetragen werden!"_cp);
  const Text dir = GruppenProgPath + GrupTab[g].FileName;
  EXPECT_TRUE(platform::DosIsDir(dir));
  EXPECT_TRUE(platform::DosIsDir(dir + "\\upload"));

  // Just the name is queued, since the refusal has to come before any further question.
  Keys("NEU\r");
  Call([] { GruppeEinrichten(false); });
  EXPECT_NE(Sent().find("Gruppe existiert schon.\a"), std::string::npos) << Sent();
}

TEST_F(GrpAdminTest, ChefOriginAndLanguageChanged) {
  // Eva Strauss is user 4. Making her chef also enters her as member and reader in her stored
  // record, while the caller who makes the change gains no membership.
  Keys("INTERN\rEva Strauss\r");
  Call([] { GruppeAendern('C'); });
  EXPECT_EQ(GrupTab[4].Chef, 4) << Sent();
  EXPECT_TRUE(InGrpSet(4, Record(4).Mitglied));
  EXPECT_TRUE(InGrpSet(4, Record(4).Leser));
  EXPECT_FALSE(InGrpSet(4, AktUser->Mitglied)) << "the caller is somebody else";

  Keys("INTERN\rf");
  Call([] { GruppeAendern('H'); });
  GetGrup(4);
  EXPECT_EQ(AktGrup.HerkunftsNetz, 3) << Sent();
  EXPECT_NE(Sent().find("Herkunft: FidoNet"), std::string::npos) << Sent();

  InWork(4);
  AktGrup.Vernetzt = true;
  PutGrup(4);
  Keys("INTERN\r");
  Call([] { GruppeAendern('P'); });
  EXPECT_NE(Sent().find("Das geht nur bei lokalen Gruppen."), std::string::npos) << Sent();
}

TEST_F(GrpAdminTest, TheStatusOfAGroup) {
  InWork(3);
  AktGrup.NetzGruppe = 5;
  // Nothing is stored here: GruppenStatus reports on AktGrup and GrpAdmin.bestellt as they stand
  // in memory. Net group 5 is ordered while Vernetzt is off, hence "noch nicht, aber bestellt".
  AktGrup.FolgeGruppe = 1;
  GrpAdmin.bestellt.Gruppen.set(5);
  Call(GruppenStatus);
  const std::string s = Sent();
  EXPECT_NE(s.find("Status  : Oefftl\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Vernetzt: Netzgruppe 5 (noch nicht, aber bestellt)\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("FollowUp: TECHNIK\r\n"), std::string::npos) << s;
  // The order for 5 is still set, but the freshly loaded group 4 has no net group, so the line
  // must say Nein.
  InWork(4);
  Call(GruppenStatus);
  EXPECT_NE(Sent().find("Status  : (geschlossen)\r\nVernetzt: Nein\r\nFollowUp: <keiner>"),
            std::string::npos) << Sent();
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Net groups of the net tool's description: /Q/TECH carried by this box and its partner NORD,
// which orders it; /Q/FREMD only by NORD.
class GrpImportTest : public GrpAdminTest {
 protected:
  void SetUp() override {
    GrpAdminTest::SetUp();
    // "eigen 1" makes box 1 our own, so Orders(1) gives our orders and Orders(2) those of NORD.
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TESTBOX\nbox 2 NORD partner\n"
                                "gruppe 5 /Q/TECH boxen 1,2 text Alles ueber Technik\n"
                                "gruppe 6 /Q/FREMD boxen 2 text Nicht fuer uns\nbestellt 2 5\n"));
    Users({{"JENS", "MEIER", 'S'}, {"JOHANN", "MEIER", 'N'}});
  }
  tBoxGrp Orders(int b) {
    tBoxGrp g{};
    ReadBoxGrp(b, g);
    return g;
  }
};

TEST_F(GrpImportTest, ImportOrdersAndRetiringCancelsEveryOrder) {
  // /Q/FREMD lists box 2 alone, so our box cannot get it. No local group may arise, which FindGrup
  // reports as a negative number.
  Keys("/Q/FR*\rj");
  Call([] { GruppeEinrichten(true); });
  EXPECT_NE(Sent().find("Die Gruppe ist nicht f"), std::string::npos) << Sent();
  EXPECT_LT(FindGrup("/Q/FREMD"), 0);

  Keys("/Q/T*\rj\rjf");
  Call([] { GruppeEinrichten(true); });
  const std::int16_t g = FindGrup("/Q/TECH");
  ASSERT_GT(g, 0) << Sent();
  EXPECT_NE(Sent().find("Userinfo: Alles ueber Technik"), std::string::npos);
  EXPECT_NE(Sent().find("Die Netzgruppe wurde bestellt."), std::string::npos);
  EXPECT_TRUE(Orders(1).Gruppen.test(5));
  // The number 5 and the Kurzinfo come from the net description, unlike the placeholder text a
  // local group starts with.
  GetGrup(g);
  EXPECT_EQ(AktGrup.NetzGruppe, 5);
  EXPECT_EQ(AktGrup.Kurzinfo.str(), "Alles ueber Technik");

  Keys("/Q/TECH\rn");
  Call([] { GruppeAendern('V'); });
  EXPECT_NE(Sent().find("Abbestellen"), std::string::npos) << Sent();
  EXPECT_TRUE(Orders(1).Gruppen.test(5)) << "no: still ordered";

  // The second j answers the warning that the group is routed to other boxes, which appears
  // because NORD orders it. After that both orders for net group 5 have to be gone, ours and
  // NORD's.
  Keys("/Q/TECH\rjj");
  Call(GruppeLoeschen);
  const std::string s = Sent();
  EXPECT_NE(s.find("Gruppe wird an Fremdboxen geroutet"), std::string::npos) << s;
  EXPECT_NE(s.find("Netzgruppe abbestellt."), std::string::npos) << s;
  EXPECT_NE(s.find("Netzgruppe für Box NORD abbestellt."_cp), std::string::npos) << s;
  EXPECT_FALSE(Orders(1).Gruppen.test(5));
  EXPECT_FALSE(Orders(2).Gruppen.test(5));
  EXPECT_EQ(GrupName(g), "ex-/Q/TECH");
}

}  // namespace
}  // namespace quor
