// The group and user commands of the real program: "quor /T" runs them from the infile's command
// block and answers in the outfile's LOG and reply blocks; a sysop's new password for a user holds
// at that user's next login over the virtual modem.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/infile.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::Konto;
using test::MsgBox;

// Runs commands through an exchange and checks three things: the exit code, the outfile's text and
// the records the program left on disk. Fuellen builds the groups and users, Tausch writes the
// infile and runs the program to its end, and Out and UserRecord read the results, so they are of
// use only after Tausch. The password test then starts the program a second time on the same
// files, now waiting for a call.
const std::string kZeit = "2026-03-02 10:00:00";

// Record numbers start at 1: user 3 lies at offset 2 * sizeof(tBen). If the file is too short, the
// result is a zeroed record, so a test fails on its values and nothing is read past the end. n
// must be at least 1.
tBen UserRecord(const test::TempBox& box, int n) {
  const std::string bytes = box.Read("QUSER.DAT");
  tBen b{};
  if (bytes.size() >= static_cast<std::size_t>(n) * sizeof b)
    std::memcpy(&b, bytes.data() + (n - 1) * sizeof b, sizeof b);
  return b;
}

// Jürgen Meier (user 1) reads TECHNIK (a member) and TEXTE; Hans Sysop (user 2) is a sysop.
void Fuellen(const test::TempBox& box) {
  // The partner test calls Fuellen again after SetUp, so the user file is emptied first.
  box.Write("QUSER.DAT", "");
  test::ResetModules(box);
  // The groups come before the users because their numbers go into Jürgen's record. The tests look
  // them up as 1 (TECHNIK) and 2 (TEXTE), so this order matters.
  const std::int16_t technik = MsgBox::Group("TECHNIK", {gfOefftl});
  const std::int16_t texte = MsgBox::Group("TEXTE", {gfOefftl});
  tBen juergen = Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
  MsgBox::Reads(juergen, {technik, texte});
  InclGrpSet(technik, juergen.Mitglied);
  MsgBox::User(juergen);
  MsgBox::User(Konto(2, "HANS", "SYSOP", "CHEF", 'S'));
  MsgBox::Close();
}

class XguE2e : public test::BoxCallTest {
 protected:
  int lastCode = -1;
  std::string output;

  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
    Fuellen(box);
    std::filesystem::create_directories(box.Path("in"));
    std::filesystem::create_directories(box.Path("out"));
  }
  // True means that the program ended within 60 seconds, not that it succeeded; the exit code is
  // left in lastCode for the test to check. An infile that can't be written or a failed start
  // gives false.
  bool Tausch(const std::string& vor, const std::string& nach, const std::vector<std::string>& cmds) {
    if (!test::InFileBuilder().Commands(cmds).Write(box.Path("in/InFile.txt"))) return false;
    test::QuorProcess q;
    if (!q.Start(box.dir, {"/T", vor, nach, "in\\InFile.txt", "out\\OutFile.txt"},
                 {{"QUOR_FAKE_TIME", kZeit}, {"QUOR_TIME_SPEED", "10"}}))
      return false;
    bool ended = q.WaitExit(lastCode, 60);
    output = q.output;
    return ended;
  }
  // Converted to UTF-8 so that the umlauts in the expected texts match as they are written in this
  // source.
  std::string Out() { return Cp437ToUtf8(box.Read("out/OutFile.txt")); }
};

TEST_F(XguE2e, HideAllTwiceAndMemberGroups) {
  ASSERT_TRUE(Tausch("Jürgen", "Meier", {"G-*", "G-*", "UQM"})) << output;
  ASSERT_EQ(lastCode, 0) << output << box.Read("QCall.Log");
  const std::string out = Out();
  // The second "G-*" leaves just its echo, with no message, since both groups are already hidden.
  EXPECT_NE(out.find(":\"G-*\"\r\n:!TECHNIK wird jetzt nicht mehr angezeigt.\r\n"
                     ":!TEXTE wird jetzt nicht mehr angezeigt.\r\n:\"G-*\"\r\n:\"UQM\"\r\n"),
            std::string::npos)
      << out;
  const std::size_t block = out.find("\r\n#OUT");
  ASSERT_NE(block, std::string::npos) << out;
  // The search starts at the reply block, so the LOG above it can't match. The "#" straight after
  // TECHNIK shows that the list ends there, without TEXTE.
  EXPECT_NE(out.find(":!\r\n:TECHNIK\r\n#", block), std::string::npos) << out;
  const tBen u = UserRecord(box, 1);
  // Hiding a group clears the reader's bit but leaves the membership alone.
  EXPECT_FALSE(InGrpSet(1, u.Leser));
  EXPECT_FALSE(InGrpSet(2, u.Leser));
  EXPECT_TRUE(InGrpSet(1, u.Mitglied));
}

// A sysop's UA makes the user; the sysop goes on as himself.
TEST_F(XguE2e, SysopCreatesUser) {
  // "UT=Chef" names no user and so sets the sysop's own title, in record 2; the form with a name
  // sets that of the new user, in record 3.
  ASSERT_TRUE(Tausch("Hans", "Sysop", {"UAHANS MUSTER", "UT=Chef", "UTHANS MUSTER=Neu hier"})) << output;
  ASSERT_EQ(lastCode, 0) << output << box.Read("QCall.Log");
  const std::string out = Out();
  const std::string kopf = ":!Neuer Benutzer unter dem Namen 'Hans Muster' angelegt.\r\n:!Passwort: '";
  const std::size_t p = out.find(kopf);
  ASSERT_NE(p, std::string::npos) << out;
  // The password isn't known beforehand, so eight characters are cut from the LOG. The next check
  // expects the closing quote right behind them, which a longer password would fail.
  const std::string pw = out.substr(p + kopf.size(), 8);
  EXPECT_NE(out.find(pw + "'\r\n:\"UT=Chef\"\r\n:!Neuer Fachtitel: Chef\r\n"), std::string::npos)
      << out;
  EXPECT_EQ(box.Read("QCall.Log").find(pw), std::string::npos) << "the password only in the LOG";
  tBen u = UserRecord(box, 3);
  EXPECT_EQ(u.Vorname.str(), "HANS");
  EXPECT_EQ(u.Nachname.str(), "MUSTER");
  EXPECT_EQ(u.Fachtitel.str(), "Neu hier");
  EXPECT_TRUE(u.Versteckt);
  EXPECT_EQ(u.Seitenlaenge, 24);
  // Ties the password shown in the LOG to the one stored in the new record.
  EXPECT_TRUE(PasswordPruefen(u, pw));
  EXPECT_EQ(UserRecord(box, 2).Fachtitel.str(), "Chef");
}

TEST_F(XguE2e, SysopsNewPasswordHoldsAtTheNextLogin) {
  ASSERT_TRUE(Tausch("Hans", "Sysop", {"UPJÜRGEN MEIER=NEUPW"})) << output;
  ASSERT_EQ(lastCode, 0) << output << box.Read("QCall.Log");
  const std::string out = Out();
  // The echo of the command shows asterisks in place of the password; the two checks below look
  // for the plain word in the whole outfile and in the call log.
  EXPECT_NE(out.find(":\"UPJÜRGEN MEIER=********\"\r\n:!Neues Paßwort gesetzt.\r\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("NEUPW"), std::string::npos);
  EXPECT_EQ(box.Read("QCall.Log").find("NEUPW"), std::string::npos);

  ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", kZeit}, {"QUOR_TIME_SPEED", "10"}}));
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line) << quor.output;
  std::size_t m = C().received.size();
  C().Send("j");
  ASSERT_TRUE(C().WaitFor("Ihr Name      : ", 20, m)) << C().received;
  m = C().received.size();
  // The caller's line carries CP437, so the ü has to go out as a single byte.
  C().Send(Utf8ToCp437("Jürgen Meier\r"));
  ASSERT_TRUE(C().WaitFor("Ihr Password  : ", 20, m)) << C().received;
  m = C().received.size();
  // Set as "NEUPW" and typed in small letters: the login has to accept it regardless of case.
  C().Send("neupw\r");
  EXPECT_TRUE(C().WaitFor("Hauptmen", 30, m)) << C().received;
}

// A partner box orders a net group that has no local group: the group is created, networked and
// ordered, and the sysops get a message about it.
TEST_F(XguE2e, BoxOrdersNetGroupWithoutLocalGroup) {
  // Replaces the basics from SetUp: box 3 is now a partner and net group 1 is open to boxes 1 and
  // 3, but no local group carries its name.
  ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\nbox 3 NACHBAR partner\n"
                              "gruppe 1 /Q/DEMO netz 1 sprache 1 boxen 1,3 text Demo-Gruppe\n"));
  box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
  Fuellen(box);
  // The partner box logs in with an account of its own, number -1003, whose record lies in a
  // separate file and not in QUSER.DAT.
  box.Write("QU-1003.DAT", test::Bytes(Konto(-1003, "QUOR", "NACHBAR", "BOXPW")));
  ASSERT_TRUE(Tausch("QUOR", "NACHBAR", {"G+/Q/DEMO"})) << output;
  ASSERT_EQ(lastCode, 0) << output << box.Read("QCall.Log");
  const std::string out = Out();
  EXPECT_NE(out.find(":\"G+/Q/DEMO\"\r\n:!Netzgruppe lokal nicht vorhanden: /Q/DEMO\r\n"
                     ":!Die Gruppe /Q/DEMO wurde erfolgreich eingerichtet.\r\n"
                     ":!/Q/DEMO mit /Q/DEMO vernetzt.\r\n:!/Q/DEMO ist jetzt bestellt.\r\n"),
            std::string::npos)
      << out;
  const std::string grp = box.Read("QGRUPPEN.DAT");
  tGrup g{};
  // Walks the fixed-size records and ignores an incomplete one at the end. Without a match g keeps
  // the last record read, or stays zeroed, so the name has to be asserted before the other fields
  // mean anything.
  for (std::size_t at = 0; at + sizeof g <= grp.size(); at += sizeof g) {
    std::memcpy(&g, grp.data() + at, sizeof g);
    if (g.Name.str() == "/Q/DEMO") break;
  }
  ASSERT_EQ(g.Name.str(), "/Q/DEMO");
  EXPECT_EQ(g.NetzGruppe, 1);
  EXPECT_EQ(g.Kurzinfo.str(), "Demo-Gruppe");
  const std::string bestellt = box.Read("NET/BOX-GRP.DAT");
  // One set per box, in box order from 1, so box 3 starts at 2 * sizeof(tBoxGrp). The size check
  // covers the reads below.
  ASSERT_GE(bestellt.size(), 3 * sizeof(tBoxGrp));
  // Net group n is bit n of the set, so group 1 is the mask 1 << 1 = 2 in the first byte.
  EXPECT_EQ(bestellt[0] & 2, 2) << "this box carries net group 1";
  EXPECT_EQ(bestellt[2 * sizeof(tBoxGrp)] & 2, 2) << "box 3 orders it";
  EXPECT_NE(box.Read("MSG-PERS.DAT").find("Netzgruppe /Q/DEMO wurde soeben"), std::string::npos);
}

}  // namespace
}  // namespace quor
