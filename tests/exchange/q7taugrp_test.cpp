// The group command: its syntax, who may do what, the flag rules, and a box's order of a net group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/xgu_fixture.h"
#include "store/q7grpflag.h"
#include "store/q7netadr.h"
#include "store/qndef.h"

namespace quor {
namespace {

// Fixture for the group commands. A test picks the caller with Wie, sends one command line through
// Cmd and compares the reply text, then reads the stored records to see what the command left
// behind.
class GruppenKommandos : public test::KommandoTest {
 protected:
  enum Wer { kUser, kSysop, kBox, kGate };
  // User and sysop are both caller 4 and differ only in the second argument of Als, so a pair of
  // rows with kUser and kSysop varies the rights and not the person. Box and gateway are told
  // apart by their negative numbers.
  void Wie(Wer w) {
    if (w == kBox) Als(-1002, false);
    else if (w == kGate) Als(-3, false);
    else Als(4, w == kSysop);
  }
  // Loads the group into the shared AktGrup and hands back a copy. The copy is what lets a test
  // hold a before and an after state side by side, since the second call fills AktGrup again.
  // Changes made in AktGrup go through PutGrup before this is called.
  static tGrup Gruppe(std::int16_t g) {
    GetGrup(g);
    return AktGrup;
  }
};

// Checks only the reply text. The same line under two callers shows what a right changes:
// GZTECHNIK=O+ is an unknown command to a user, while the sysop gets as far as the check for the
// equals sign.
TEST_F(GruppenKommandos, SyntaxAndRights) {
  struct Case {
    std::string zeile;
    Wer wer;
    std::string log;
  };
  const Case cases[] = {
      {"G", kSysop, "<unbekannt>"},
      {"G+", kSysop, "<unbekannt>"},
      {"GX TECHNIK", kSysop, "<unbekannt>"},
      {"GANEU", kUser, "<unbekannt>"},
      {"GZTECHNIK=O+", kUser, "<unbekannt>"},
      {"GZTECHNIK", kSysop, "?\"=\" erwartet\r\n"},
      {"GANEU=x", kSysop, "?Parameter nicht erlaubt\r\n"},
      {"G+TECHNIK>x", kUser, "?Nicht erlaubte Variante: >\r\n"},
      {"G+TECHNIK=NORD", kUser, "?Nicht erlaubte Variante: =\r\n"},
      {"G+TECHNIK=NORD", kGate, "?Nicht erlaubte Variante: =\r\n"},
      {"GU JENS MEIER", kUser, "?\">\", \"<\" oder \"=\" erwartet\r\n"},
      {"ganeu", kSysop, "!Die Gruppe neu wurde erfolgreich eingerichtet.\r\n"},
      {"GATEXTE", kSysop, "?Gruppe existiert schon.\r\n"},
      {"g+ technik", kUser, "!TECHNIK wird jetzt angezeigt.\r\n"},
      {"G-TECHNIK", kGate, "!TECHNIK wird jetzt nicht mehr angezeigt.\r\n"},
      {"G+GEHEIM", kUser, "?Gruppe nicht gefunden: GEHEIM\r\n"},
      {"G+INTERN", kUser,
       "?Sie können diese Gruppe nicht an- oder abschalten.\r\n"
       "!Wenden Sie sich bitte an \"Chef INTERN\".\r\n"},
      {"GBTECHNIK=1:Hallo", kUser, "!Infozeile 1 geändert.\r\n"},
      {"GBTEXTE=1:Hallo", kUser, "?Sie sind nicht Chef dieser Gruppe!\r\n"},
      {"GBTEXTE=1:Hallo", kSysop, "!Infozeile 1 geändert.\r\n"},
      {"GBTECHNIK=6:x", kUser, "?Zeilennummer fehlt oder falsch [0-5]: 6:x\r\n"},
      {"GBTECHNIK=x", kUser, "?Zeilennummer fehlt oder falsch [0-5]: x\r\n"},
      {"GBTECHNIK=0:", kUser, "!Kurzinfo geändert.\r\n"},
      {"GBTECHNIK=1:" + std::string(71, 'x'), kUser, "?Infozeile zu lang [max. 70]\r\n"},
      {"GUJENS MEIER>TECHNIK", kUser, "!Mitglied wurde eingetragen.\r\n"},
      {"GUJENS MEIER>TEXTE", kUser, "?Sie sind nicht Chef dieser Gruppe!\r\n"},
      {"GUJENS MEIER>TEXTE", kSysop, "!Mitglied wurde eingetragen.\r\n"},
      {"GUJENS MEIER<TECHNIK", kUser, "?Die Frau war gar nicht in der Gruppe!\r\n"},
      {"GUNIEMAND DA>TECHNIK", kUser, "?Empfänger \"NIEMAND DA\" unbekannt\r\n"},
      {"GUJENS MEIER=TECHNIK", kUser, "?Nicht erlaubte Variante: =\r\n"},
      {"GUJENS MEIER=TECHNIK", kSysop,
       "!Neuer Chef wurde eingetragen.\r\n!Allerdings hat der keinen $!\r\n"},
      {"GCTECHNIK=SYSOP", kSysop, "!Neuer Chef wurde eingetragen.\r\n"},
      {"GUSYSOP>TECHNIK", kSysop, "?Diese Adresse ist hier nicht erlaubt.\r\n"},
      {"GM a=b", kSysop, "?Zur Zeit nicht implementiert.\r\n"},
      {"GHTECHNIK=7", kSysop, "?Unerlaubter Wert, muß in 0..6 sein.\r\n"},
      {"GHTECHNIK=abc", kSysop, "!Herkunftsnetz auf 0 geändert.\r\n"},
      {"GPTECHNIK=4", kSysop, "?Unerlaubter Wert, muß in 0..3 sein.\r\n"},
      {"GNTECHNIK=TECHNIK", kSysop, "!OK, Gruppe wird nicht umbenannt.\r\n"},
      {"GNTECHNIK=Technik", kSysop,
       "!Die Gruppe TECHNIK wurde erfolgreich umbenannt zu Technik.\r\n"},
      {"GNTECHNIK=TEXTE", kSysop, "?Eine Gruppe mit diesem Namen gibt's aber schon!\r\n"},
      {"GFTECHNIK=TECHNIK", kSysop, "?FollowUp-Schleifen bringen's nicht...\r\n"},
      {"GFTECHNIK=TEXTE", kSysop, "!FollowUp auf TEXTE gesetzt.\r\n"},
      {"GFTECHNIK=", kSysop, "!FollowUp wurde gelöscht.\r\n"},
      {"GLTEXTE", kSysop,
       "!Gruppenname in ex-TEXTE geändert,\r\n!FollowUps auf diese Gruppe gelöscht.\r\n"
       "!Restauration vor dem nächsten QuorPutz durch Namensänderung möglich.\r\n"},
      {"GQXTECHNIK", kUser, "?Unbekannter Listentyp \"X\"\r\n"},
      {"GQMGEHEIM", kUser, "?Gruppe nicht gefunden: GEHEIM\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    // Each row needs untouched records: one row enters a member in TECHNIK, and a later one
    // expects that the same user is not in it. Tearing down first and setting up last keeps the
    // calls paired with those gtest makes around the test body.
    TearDown();
    SetUp();
    Wie(c.wer);
    EXPECT_EQ(Cmd(c.zeile), c.log);
  }
}

// What the commands leave in the records.
TEST_F(GruppenKommandos, StoredEffects) {
  Cmd("G+TECHNIK");
  // The reader bit has to change in two places, the stored record of user 4 and the session copy
  // in AktUser. If only one were updated, the session and the file would disagree.
  EXPECT_TRUE(InGrpSet(1, GetULD(4)->Leser));
  EXPECT_TRUE(InGrpSet(1, AktUser->Leser));
  // Naming a chef with the equals sign is a sysop variant; a plain user gets it refused as not
  // allowed.
  Wie(kSysop);
  Cmd("GUJENS MEIER=TECHNIK");
  EXPECT_EQ(Gruppe(1).Chef, 1);
  // The new chef is made a member in the same step, which is why the next command, entering him by
  // hand, is answered with a refusal.
  EXPECT_TRUE(InGrpSet(1, GetULD(1)->Mitglied));
  EXPECT_EQ(Cmd("GUJENS MEIER>TECHNIK"), "?Jens Meier ist doch schon Mitglied!\r\n");
  EXPECT_EQ(Cmd("GUJENS MEIER<TECHNIK"), "!Mitglied wurde ausgetragen.\r\n");
  EXPECT_FALSE(InGrpSet(1, GetULD(1)->Mitglied));
  // Leaving the group takes the reader bit along with the membership, so he does not go on reading
  // a group he has left.
  EXPECT_FALSE(InGrpSet(1, GetULD(1)->Leser));
  // The follow-up must point at TEXTE before TEXTE is retired, otherwise the zero checked below
  // would prove nothing.
  Cmd("GFTECHNIK=TEXTE");
  Cmd("GLTEXTE");
  EXPECT_EQ(Gruppe(1).FolgeGruppe, 0) << "follow-ups to a retired group are cleared";
  EXPECT_EQ(Gruppe(3).Name.str(), "ex-TEXTE");
  Cmd("GBTECHNIK=2:Zweite Zeile");
  EXPECT_EQ(Gruppe(1).InfoZeile[1].str(), "Zweite Zeile");
}

// G-* hides every switchable group the caller reads, once.
TEST_F(GruppenKommandos, HideAllTwice) {
  Cmd("G+TECHNIK");
  Cmd("G+TEXTE");
  EXPECT_EQ(Cmd("G-*"),
            "!TECHNIK wird jetzt nicht mehr angezeigt.\r\n!TEXTE wird jetzt nicht mehr angezeigt.\r\n");
  // The first call has cleared the reader bits, so the second finds no group to hide and answers
  // with an empty text instead of an error.
  EXPECT_EQ(Cmd("G-*"), "");
  EXPECT_FALSE(InGrpSet(1, GetULD(4)->Leser));
  EXPECT_FALSE(InGrpSet(3, AktUser->Leser));
}

// Each row starts from a given set of flags, applies one argument and checks both the reply and
// whether the stored flags changed. A question mark in the reply does not by itself mean a
// refusal, so the two are checked apart.
TEST_F(GruppenKommandos, FlagRules) {
  struct Case {
    std::vector<int> vorher;
    std::string arg;
    std::string log;
    bool geschrieben;
  };
  // O- with O and W set would leave W without O and is refused; with !+ the same complaint becomes
  // a notice and the change is stored. R+Y+ complains too, yet is stored. A+R fails as a whole:
  // the valid A+ in front of the dangling R is not kept.
  const Case cases[] = {
      {{gfOefftl}, "W+", "!Die Flags sind jetzt: A-R-$-O+W+K-G-D-S-M-P-Y-\r\n", true},
      {{gfOefftl, gfWriteAcc}, "O-",
       "?Wenn \"(W)riteAcc\", dann auch \"(O)efftl\" einstellen!\r\n"
       "?Um diese Änderung trotzdem durchzuführen, !+ verwenden!\r\n",
       false},
      {{gfOefftl, gfWriteAcc}, "O-!+",
       "!Wenn \"(W)riteAcc\", dann auch \"(O)efftl\" einstellen!\r\n"
       "!Die Flags sind jetzt: A-R-$-O-W+K-G-D-S-M-P-Y-\r\n",
       true},
      {{gfOefftl}, "R+Y+",
       "?Wenn \"(R)eadOnly\", dann nicht auch \"Pa(Y)write\" einstellen!\r\n"
       "!Die Flags sind jetzt: A-R+$-O+W-K-G-D-S-M-P-Y+\r\n",
       true},
      {{gfOefftl}, "D+",
       "?Default-Einstellung ändern erfordert *+\r\n?(für alle NICHT-Mitglieder einschalten bzw.\r\n"
       "?für alle NICHT-Mitglieder ausschalten)\r\n?oder *- (nicht für alle umschalten)\r\n",
       false},
      {{gfOefftl}, "D+*-", "!Die Flags sind jetzt: A-R-$-O+W-K-G-D+S-M-P-Y-\r\n", true},
      {{gfOefftl}, "P+*+",
       "!Wird für alle NICHT-Mitglieder eingeschaltet.\r\n"
       "!Die Flags sind jetzt: A-R-$-O+W-K-G-D-S-M-P+Y-\r\n",
       true},
      {{gfOefftl}, "A+R", "?Unverständliches Gruppenflag: R\r\n", false},
      {{gfOefftl}, "X+", "?Unverständliches Gruppenflag: X+\r\n", false},
      {{gfOefftl}, "G+", "?Wenn \"(G)eheim\", dann nicht auch \"(O)efftl\" einstellen!\r\n"
                         "?Um diese Änderung trotzdem durchzuführen, !+ verwenden!\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    TearDown();
    SetUp();
    Wie(kSysop);
    GetGrup(1);
    // All flags are cleared before the listed ones are set, so the outcome of a row does not hang
    // on how the fixture fills TECHNIK.
    for (int f = 0; f < kGrupFlags; ++f) AktGrup.Flags[f] = false;
    for (int f : c.vorher) AktGrup.Flags[f] = true;
    PutGrup(1);
    const tGrup vorher = Gruppe(1);
    EXPECT_EQ(Cmd("GZTECHNIK=" + c.arg), c.log);
    const tGrup nachher = Gruppe(1);
    // Compares the stored flags before and after. This works because each row marked as written
    // really alters a flag, such as W+ on a group that has only O.
    EXPECT_EQ(std::memcmp(vorher.Flags, nachher.Flags, sizeof vorher.Flags) != 0, c.geschrieben);
  }
}

// D+ with *+ switches every non-member's reader bit on; *- switches nobody.
TEST_F(GruppenKommandos, DefaultForAllNonMembers) {
  Wie(kSysop);
  MitgliedMachen(2, 1);
  // The member starts without a reader bit, so a bit found later could only come from the command.
  // Edits made through the GetULD pointer are followed by PutUL.
  GetULD(2)->Leser.clear();
  PutUL();
  EXPECT_EQ(Cmd("GZTECHNIK=D+*-"), "!Die Flags sind jetzt: A-R-$-O+W-K-G-D+S-M-P-Y-\r\n");
  EXPECT_FALSE(InGrpSet(1, GetULD(1)->Leser));
  // The flag is already on from the command before, so it is switched off first; the D+ after it
  // is then a real change that reaches the non-members.
  Cmd("GZTECHNIK=D-*+");
  Cmd("GZTECHNIK=D+*+");
  EXPECT_TRUE(InGrpSet(1, GetULD(1)->Leser));
  EXPECT_TRUE(InGrpSet(1, AktUser->Leser));
  EXPECT_FALSE(InGrpSet(1, GetULD(2)->Leser)) << "a member keeps his own choice";
  EXPECT_FALSE(InGrpSet(1, GetULD(3)->Leser)) << "a deleted record stays";
}

// Member lists: who may ask for a secret group, and who is listed.
TEST_F(GruppenKommandos, MemberLists) {
  MitgliedMachen(1, 2);  // Jens is a member of GEHEIM
  GetULD(1)->Geschlecht = 'M';
  PutUL();
  MitgliedMachen(4, 1);
  tBen* eva = GetULD(4);
  eva->Geschlecht = 'W';
  eva->Versteckt = true;
  PutUL();
  *AktUser = *GetULD(4);
  // A stranger gets the same answer as for a group that does not exist, so the reply does not give
  // away that the secret group is there.
  EXPECT_EQ(Cmd("GQMGEHEIM"), "?Gruppe nicht gefunden: GEHEIM\r\n");
  Als(1, false);
  *AktUser = *GetULD(1);
  EXPECT_EQ(Cmd("GQMGEHEIM"), "") << "a member sees a secret group's list";
  EXPECT_EQ(Cmd("GQMTECHNIK"), "");
  *AktUser = *GetULD(4);
  Als(4, false);  // Eva is TECHNIK's chef
  Cmd("GQMTECHNIK");
  // The lists go to the output and not into the reply of Cmd, so all three are examined together
  // here. Two of them share the heading for TECHNIK, and each search therefore includes the text
  // that follows the heading.
  const std::string out = Out();
  EXPECT_NE(out.find(":!GQMGEHEIM\r\n:Jens Meier\r\n#OUT"), std::string::npos) << out;
  EXPECT_NE(out.find(":!GQMTECHNIK\r\n#OUT"), std::string::npos) << "hidden from a stranger: " << out;
  EXPECT_NE(out.find(":!GQMTECHNIK\r\n:Eva Strauss\r\n"), std::string::npos) << out;
  // A group without membership answers with an error, unlike a list whose members are merely
  // hidden, which comes out empty.
  GetGrup(1);
  AktGrup.Flags[gfKeineMitgl] = true;
  PutGrup(1);
  EXPECT_EQ(Cmd("GQMTECHNIK"), "?In der Gruppe TECHNIK gibt es keine Mitgliedschaft.\r\n");
}

// A partner box orders net groups; one without a local group is created for it.
class NetzBestellung : public GruppenKommandos {
 protected:
  void SetUp() override {
    GruppenKommandos::SetUp();
    std::string all(kNetAllSize, '\0');
    all[1] = 1;
    box.Write("NET/NET-ALL.DAT", all);
    // The file begins with one blank record, so the groups appended below get the numbers 1, 2 and
    // 3 and no group has number 0.
    std::string grp(sizeof(tNetGrp), '\0');
    for (auto [name, eigen] : {std::pair{"Z-NETZ", true}, {"VERBOTEN", false}, {"FREMD", false}}) {
      tNetGrp g{};
      g.Name = name;
      g.Beschreibung = "Netz";
      // Bit 2 stands for the ordering box NORD and bit 1 for this box. Z-NETZ gets both, FREMD
      // only bit 2, and VERBOTEN neither, which yields one orderable group and two different
      // refusals.
      g.Boxen.set(2);
      if (eigen) g.Boxen.set(1);
      if (std::string(name) == "VERBOTEN") g.Boxen.reset(2);
      // The CRC is taken after the last change to the record; a field altered after this point
      // would no longer be covered by it.
      g.Crc = NetGrpCrc(g);
      grp.append(reinterpret_cast<const char*>(&g), sizeof g);
    }
    box.Write("NET/NET-GRP.DAT", grp);
    BoxPartner[3] = true;
    Wie(kBox);
  }
  // Reads the order set of a box from the store on each call, so it shows what was saved. The set
  // starts out empty, and a box for which nothing is read counts as having ordered nothing.
  static bool Bestellt(int box, int ng) {
    tBoxGrp s{};
    ReadBoxGrp(box, s);
    return InGrpSet(static_cast<std::int16_t>(ng), s.Gruppen);
  }
};

TEST_F(NetzBestellung, CreatesNetworksAndOrders) {
  // Cancelling a net group that has no local group only reports this. It must not create the
  // group, as ordering does further down.
  EXPECT_EQ(Cmd("G-Z-NETZ"), "!Netzgruppe lokal nicht vorhanden: Z-NETZ\r\n");
  EXPECT_LT(FindGrup("Z-NETZ"), 0);
  // Counts the personal messages before the order, so that the test can show that creating the
  // group adds exactly one.
  const std::uint16_t pms = [] {
    ResPar('P');
    std::uint16_t n = 0;
    while (NextPar() != nullptr) ++n;
    return n;
  }();
  EXPECT_EQ(Cmd("G+Z-NETZ"),
            "!Netzgruppe lokal nicht vorhanden: Z-NETZ\r\n"
            "!Die Gruppe Z-NETZ wurde erfolgreich eingerichtet.\r\n"
            "!Z-NETZ mit Z-NETZ vernetzt.\r\n!Z-NETZ ist jetzt bestellt.\r\n");
  const std::int16_t g = FindGrup("Z-NETZ");
  // Stops the test if the group was not created, because the number is used as a record index
  // right after.
  ASSERT_GT(g, 0);
  EXPECT_EQ(Gruppe(g).NetzGruppe, 1);
  EXPECT_TRUE(Bestellt(2, 1));
  EXPECT_TRUE(Bestellt(1, 1)) << "this box carries it now";
  ResPar('P');
  std::uint16_t n = 0;
  tPar last{};
  while (const tPar* p = NextPar()) ++n, last = *p;
  EXPECT_EQ(n, pms + 1);
  EXPECT_EQ(last.Betreff.str(), "Gruppeneinrichtung");
  EXPECT_EQ(last.Empfaenger, -1);

  // Both net groups exist but fail on different bits: VERBOTEN may not go to NORD, and FREMD may
  // not be carried by this box. NIRGENDS, in contrast, is known neither locally nor in the net
  // list.
  EXPECT_EQ(Cmd("G+VERBOTEN"), "?Gruppe VERBOTEN für NORD nicht erlaubt.\r\n");
  EXPECT_EQ(Cmd("G+FREMD"), "?Server-QUOR darf FREMD nicht haben - sorry.\r\n");
  EXPECT_EQ(Cmd("G+Z-NETZ=SUED"), "?Illegale Box: SUED\r\n") << "only for itself";
  EXPECT_EQ(Cmd("G+Z-NETZ=WOANDERS"), "?Box nicht gefunden: WOANDERS\r\n");
  EXPECT_EQ(Cmd("G+NIRGENDS"), "?Gruppe nicht gefunden: NIRGENDS\r\n");
  Wie(kSysop);
  // NORD still has the group on order, so a plain delete is refused. The exclamation mark forces
  // it and also cancels the orders of this box and of NORD, so that neither keeps an order for a
  // retired group.
  EXPECT_EQ(Cmd("GLZ-NETZ"), "?Gruppe wird an Box NORD geroutet und daher nicht gelöscht.\r\n");
  EXPECT_EQ(Cmd("GLZ-NETZ=!"),
            "!Gruppenname in ex-Z-NETZ geändert,\r\n!FollowUps auf diese Gruppe gelöscht.\r\n"
            "!Restauration vor dem nächsten QuorPutz durch Namensänderung möglich.\r\n"
            "!Netzgruppe abbestellt.\r\n!Netzgruppe für Box NORD abbestellt.\r\n");
  EXPECT_FALSE(Bestellt(2, 1));
  EXPECT_FALSE(Bestellt(1, 1));
}

// The ordinary user may name another user, while the three refused names fail even with sysop
// rights. A refusal has to leave its reason in CheckNameFehler for the caller to report.
TEST_F(NetzBestellung, UserLookupForCommands) {
  struct Case {
    const char* name;
    bool sysop;
    bool ok;
  };
  const Case cases[] = {{"JENS MEIER", false, true}, {"SYSOP", true, false},
                        {"GAST", true, false},       {"KARL WEG", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Als(4, c.sysop);
    std::int16_t nr = 0;
    EXPECT_EQ(TauschUserPruefen(c.name, nr), c.ok) << nr;
    if (!c.ok) {
      EXPECT_FALSE(CheckNameFehler.empty());
    }
  }
}

}  // namespace
}  // namespace quor
