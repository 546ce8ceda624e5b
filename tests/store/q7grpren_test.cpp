#include "store/q7grpren.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "store/q7grplo.h"
#include "support/harness.h"

namespace quor::test {
namespace {

class GroupNames : public ::testing::Test {
 protected:
  TempBox box;

  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    platform::SetFakeClock(2026, 10, 25, 2, 30, 0);
    QuorPath = "C:\\";
    FileRegCount = 0;
    GrploExit(0, true);
    RenFile = RecFile{};
  }
  void TearDown() override {
    GrploExit(0, true);
    RenFile = RecFile{};
    FileRegCount = 0;
    platform::UseRealClock();
    platform::ResetPaths();
  }
  void WriteGroups(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) {
      tGrup g{};
      g.Name = n;
      all += std::string(reinterpret_cast<const char*>(&g), sizeof g);
    }
    box.Write("QGRUPPEN.DAT", all);
  }
  void Init() {
    ClearExitProcs();
    FileRegCount = 0;
    GrploInit();
  }
  static tRenStamp Stamp(int day, int seconds) {
    tRenStamp s;
    s.Tag = static_cast<std::uint16_t>(day);
    s.Sekunden = seconds;
    return s;
  }
  // The new names of every record newer than the stamp that the caller may see.
  static std::vector<std::string> Since(const tRenStamp& s, bool sysop) {
    std::vector<std::string> out;
    for (auto r = FirstRenSince(s, sysop); r; r = NextRen())
      if (!r->NurSysop || sysop) out.push_back(r->NeuerName.str());
    return out;
  }
};

TEST_F(GroupNames, JournalSinceAStampAcrossAClockSetBack) {
  EXPECT_FALSE(FirstRenSince(Stamp(0, 0), true));  // no journal yet
  RenEintragen("Alt1", "Neu1", false);
  platform::AdvanceFakeClock(20 * 60 * 1000);      // 02:50
  RenEintragen("Alt2", "Neu2", true);
  tRenStamp seen = Stamp(Today(), 2 * 3600 + 50 * 60);

  // The end of summer time: 03:00 becomes 02:00 again.
  platform::SetFakeClock(2026, 10, 25, 2, 5, 0);
  RenEintragen("Alt3", "Neu3", false);
  platform::AdvanceFakeClock(1000);
  RenEintragen("Alt4", "Neu4", false);

  std::string raw = box.Read("QGRUPPEN.REN");
  ASSERT_EQ(raw.size(), 4u * 169);
  std::vector<tGrupRen> recs(4);
  std::memcpy(recs.data(), raw.data(), raw.size());
  for (int i = 1; i < 4; ++i) EXPECT_GT(RenStampCompare(recs[i].Stamp(), recs[i - 1].Stamp()), 0) << i;
  EXPECT_EQ(recs[0].Sekunden, 2 * 3600 + 30 * 60);
  EXPECT_EQ(recs[0].AlterName.str(), "Alt1");
  EXPECT_TRUE(recs[1].NurSysop);

  // A caller who saw the second rename gets the two written after the set-back.
  EXPECT_EQ(Since(seen, false), (std::vector<std::string>{"Neu3", "Neu4"}));
  EXPECT_EQ(Since(Stamp(0, 0), false), (std::vector<std::string>{"Neu1", "Neu3", "Neu4"}));
  EXPECT_EQ(Since(Stamp(0, 0), true), (std::vector<std::string>{"Neu1", "Neu2", "Neu3", "Neu4"}));
  EXPECT_EQ(Since(recs[3].Stamp(), true), std::vector<std::string>{});
}

TEST_F(GroupNames, TwoRenamesInOneSecondAreBothSeen) {
  RenEintragen("A", "B", false);
  auto first = FirstRenSince(Stamp(0, 0), false);
  ASSERT_TRUE(first);
  EXPECT_FALSE(NextRen());
  RenEintragen("B", "C", false);  // same second
  EXPECT_EQ(Since(first->Stamp(), false), std::vector<std::string>{"C"});
}

TEST_F(GroupNames, SecretRenamesOnlyForSysops) {
  RenEintragen("A", "B", true);
  RenEintragen("C", "D", true);
  EXPECT_FALSE(FirstRenSince(Stamp(0, 0), false));
  EXPECT_FALSE(RenFile.IsOpen());
  EXPECT_EQ(Since(Stamp(0, 0), true), (std::vector<std::string>{"B", "D"}));
}

TEST_F(GroupNames, StampsCompareDaysAsSignedNumbers) {
  struct Case {
    int dayA, secA, dayB, secB, sign;
  } cases[] = {{100, 5, 100, 5, 0}, {101, 0, 100, 86399, 1}, {100, 10, 100, 20, -1},
               {0x8000, 0, 0x7FFF, 0, -1}, {0xFFFF, 0, 1, 0, -1}};
  for (const Case& c : cases) {
    std::int32_t r = RenStampCompare(Stamp(c.dayA, c.secA), Stamp(c.dayB, c.secB));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.dayA << " " << c.dayB;
  }
}

TEST_F(GroupNames, NameRule) {
  const Text other = "Nur Buchstaben, Ziffern und +-./_& erlaubt!";
  const Text idea = "Dieser Name ist keine gute Idee.";
  struct Case {
    Text name;
    bool ok;
    Text message;
  } cases[] = {
      {"Linux-Forum", true, ""},
      {"Bäcker&Söhne"_cp, true, ""},
      {"A.b/c_d+e", true, ""},
      {"", true, ""},
      {"Zwei Worte", false, other},
      {"Tab\tName", false, other},
      {"Back\\slash", false, other},
      {"l", false, idea},
      {"L", false, idea},
      {"L:xyz", false, idea},
      {"l:xyz", false, idea},
      {"+:abc", false, idea},
      {"-:x", false, idea},
      {"Lx", true, ""},
  };
  for (const Case& c : cases) {
    Text msg;
    EXPECT_EQ(CheckGrupName(c.name, msg, 255), c.ok) << c.name;
    EXPECT_EQ(msg, c.message) << c.name;
  }
  Text msg;
  CheckGrupName("a b", msg, 8);
  EXPECT_EQ(msg, "Nur Buch");
}

TEST_F(GroupNames, ShortAndDirectoryNames) {
  struct Case {
    Text name, kurz, file;
  } cases[] = {
      {"Computer-Allgemein", "CMPTRLLGMN", "CMPTRLLG.MN"},
      {"Öffentlich"_cp, "FFNTLCH", "FFNTLCH"},
      {"Test", "TEST", "TEST"},
      {"ABCDEFGH X", "ABCDEFGH X", "ABCDEFGH.X"},
      {"Bäcker Süd"_cp, "BCKR SD", "BCKR_SD"},
      {"C:\\DOS*", "C:\\DOS*", "C__DOS_"},
      {"A\\B\x01" "C", "A\\B\x01" "C", "A_B_C"},
      {"Quatsch (Talk)", "QTSCH(TLK)", "QTSCH_TL.K"},
      {"Überlange-Gruppe-mit-vielen-Wörtern"_cp, "BRLNGWRTRN", "BRLNGWRT.RN"},
      // Nothing left after compressing: still a name of its own, never the parent folder.
      {"AEIOUAEIOUA", "", "_"},
      {"()", "()", "_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KurzName(c.name), c.kurz) << c.name;
    EXPECT_EQ(GrupFileName(c.name), c.file) << c.name;
  }
}

// Names whose plain forms collide, stored together (a file written elsewhere): the lowest group
// keeps the plain form, the others get their numbers; names of no group keep the plain form.
TEST_F(GroupNames, GroupsOfOneDirectoryNameKeepApart) {
  WriteGroups({"Computer-Allgemein", "Computar-Allgemein", "Technik", "Computer\\Allgemein",
               "Computer Allgemein"});
  Init();
  EXPECT_EQ(GrupFileName("Computer-Allgemein"), "CMPTRLLG.MN");
  EXPECT_EQ(GrupFileName("Computar-Allgemein"), "CMPTRLLG.002");
  EXPECT_EQ(GrupFileName("Computer\\Allgemein"), "CMPTRLLG.004");
  EXPECT_EQ(GrupFileName("Computer Allgemein"), "CMPTRLLG.005");
  EXPECT_EQ(GrupFileName("Technik"), "TECHNIK");
  EXPECT_EQ(GrupFileName("Computer_Allgemein"), "CMPTRLLG.MN");  // no group's name
}

// A group's directory name changes only with its own name: a rename of another group into the
// plain form, or out of it, moves nothing, across restarts too; a new name's directory is known
// before the name is stored.
TEST_F(GroupNames, RenamesMoveOnlyTheRenamedGroupsDirectory) {
  WriteGroups({"Technik", "Computer-Allgemein", "Musik"});
  Init();
  auto rename = [](std::int16_t n, const Text& name) {
    Text before = GrupFileName(n, name);
    GetGrup(n);
    AktGrup.Name = name;
    PutGrup(n);
    CloseGrup();
    EXPECT_EQ(GrupFileName(name), before) << name;
  };
  auto names = [] {
    std::vector<std::string> out;
    for (std::int16_t g = 1; g <= MaxGrup; ++g) out.push_back(GrupTab[g].FileName);
    return out;
  };
  using V = std::vector<std::string>;
  rename(1, "Computer Allgemein");  // takes the plain form group 2 holds
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "CMPTRLLG.MN", "MUSIK"}));
  Init();
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "CMPTRLLG.MN", "MUSIK"}));

  rename(2, "Zeitung");             // the holder leaves: the other keeps its number
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "ZEITUNG", "MUSIK"}));
  Init();
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "ZEITUNG", "MUSIK"}));

  rename(3, "Computer/Allgemein");  // the plain form is free again
  rename(2, "Computer.Allgemein");  // and taken again
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "CMPTRLLG.002", "CMPTRLLG.MN"}));
  rename(2, "Zeitung");
  rename(1, "Computer+Allgemein");  // a second rename of group 1: still taken by group 3
  Init();
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "ZEITUNG", "CMPTRLLG.MN"}));

  // A new group, and a record rewritten without a change of name, keep to the same rule.
  std::int16_t n = FreeGrupNr();
  ASSERT_EQ(n, 4);
  AktGrup = tGrup{};
  AktGrup.Name = "Computer-Allgemein";
  PutGrup(n);
  CloseGrup();
  GetGrup(3);
  AktGrup.DirNummer = true;  // a caller's stale copy of the flag
  PutGrup(3);
  CloseGrup();
  Init();
  EXPECT_EQ(names(), (V{"CMPTRLLG.001", "ZEITUNG", "CMPTRLLG.MN", "CMPTRLLG.004"}));
  std::vector<std::string> all = names();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
}  // namespace quor::test
