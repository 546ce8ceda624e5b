// The group menu over the virtual modem: the chef of a group chooses it, lists its members, enters
// a new member and edits the Kurzinfo; the user file then holds the member's two bits and the group
// file the new Kurzinfo with the rest of the record as it was. The statistics draw their progress
// bar in the caller's IBM set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

class GrpVrwE2e : public test::BoxCallTest {
 protected:
  tGrup technik{};
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    tBen jens = Konto(1, "JENS", "MEIER", "GEHEIM");
    InclGrpSet(1, jens.Mitglied);
    InclGrpSet(1, jens.Leser);
    box.Write("QUSER.DAT", Bytes(jens) + Bytes(Konto(2, "HANS", "NEU", "X")));
    technik.Name = "Technik";
    technik.Chef = 1;
    technik.Kurzinfo = "Alte Info";
    technik.InfoZeile[0] = "Eine Zeile";
    technik.Angelegt = 1234;
    technik.NetzGruppe = 7;
    technik.res453[3] = 0x5a;  // a byte nobody knows survives
    box.Write("QGRUPPEN.DAT", Bytes(technik));
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  std::size_t Mark() { return C().received.size(); }
  void Step(const std::string& keys, const std::string& expect) {
    const std::size_t m = Mark();
    C().Send(keys);
    ASSERT_TRUE(C().WaitFor(expect, 20, m)) << "keys " << keys << " waiting for " << expect << "\n"
                                            << C().received.substr(m);
  }
};

TEST_F(GrpVrwE2e, TheChefEntersAMemberAndEditsTheKurzinfo) {
  line = test::Ring(port, test::kErsteFrage, 60);
  quor.DrainOutput();
  ASSERT_TRUE(line != nullptr) << quor.output << box.Read("QCall.Log");
  Step("j", "Ihr Name      : ");
  Step("Jens Meier\r", "Ihr Password  : ");
  Step("geheim\r", "Hauptmen");
  Step("g", "(Z)ur");
  Step("g", "Gruppe (");
  Step("technik\r", "Gruppe Technik");
  Step("m", "Liste der Leser der Gruppe anzeigen");
  EXPECT_NE(C().received.find("Mitglieder der Gruppe Technik"), std::string::npos);
  Step("n", "Gruppe Technik");
  Step("n", "Neues Mitglied");
  Step("hans neu\r", "Mitglied wurde eingetragen.");
  Step("i", "(F)ertig");
  EXPECT_NE(C().received.find("K: Alte Info"), std::string::npos);
  Step("k", "K : ");
  Step("Neue Info\r", "(F)ertig");
  Step("f", "Gruppe Technik");
  const std::size_t m = Mark();
  Step("s", "Aktiv  : wieviele davon lesen auch wirklich");
  const std::string stat = C().received.substr(m);
  EXPECT_NE(stat.find("Benutzer: 0% ]"), std::string::npos) << stat;
  EXPECT_NE(stat.find("\xdb[ 100%"), std::string::npos) << stat;
  Step("z", "Hauptmen");
  C().Close();

  const std::string users = box.Read("QUSER.DAT");
  ASSERT_EQ(users.size(), 2 * sizeof(tBen));
  tBen hans{};
  std::memcpy(&hans, users.data() + sizeof(tBen), sizeof hans);
  EXPECT_TRUE(InGrpSet(1, hans.Mitglied));
  EXPECT_TRUE(InGrpSet(1, hans.Leser));
  const std::string groups = box.Read("QGRUPPEN.DAT");
  ASSERT_EQ(groups.size(), sizeof(tGrup));
  tGrup want = technik;
  want.Kurzinfo = "Neue Info";
  EXPECT_EQ(groups, Bytes(want));
}

}  // namespace
}  // namespace quor
