/*
 * Writes QGRUPPEN.DAT files into a temporary box, starts the group module on them and checks what
 * it makes of them. Results are read from the module's globals (the current record AktGrup, the
 * table GrupTab, the name order GrupSort), from the bytes of the file and from the call log kept
 * in memory. Because that state is global, the fixture ends the module both before and after a
 * test, and a test writes its file before it calls Init. The later tests cover free numbers, the
 * bit sets of groups, the access rule and the walk through the file.
 */
#include "store/q7grplo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor::test {
namespace {

// The record starts zeroed, so flags not listed are off. The default chef is -1 rather than 0,
// because a zeroed guest record has the number 0.
tGrup Group(const std::string& name, std::initializer_list<tGrupFlag> flags = {}, std::int16_t chef = -1) {
  tGrup g{};
  g.Name = name;
  g.Chef = chef;
  for (tGrupFlag f : flags) g.Flags[f] = true;
  return g;
}

// The memory image of a record is also its form on disk, so tGrup must stay at exactly 512 bytes.
std::string Bytes(const tGrup& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof g); }

class Groups : public ::testing::Test {
 protected:
  TempBox box;
  std::string log;

  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    QuorPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    FileRegCount = 0;
    GrploExit(0, true);
  }
  void TearDown() override {
    GrploExit(0, true);
    ClearExitProcs();
    FileRegCount = 0;
    // The device writes into the member log, so it is detached before the fixture and its string
    // go away.
    TxAssignClosed(CallLogText);
    platform::ResetPaths();
  }
  // The file has no header: the first element becomes group 1, at offset 0, and group n starts at
  // (n - 1) * 512.
  void WriteGroups(const std::vector<tGrup>& groups) {
    std::string all;
    for (const tGrup& g : groups) all += Bytes(g);
    box.Write("QGRUPPEN.DAT", all);
  }
  // Can run several times in one test; the registrations of the start before are dropped first, so
  // they do not pile up.
  void Init() {
    FileRegCount = 0;
    ClearExitProcs();
    GrploInit();
  }
};

TEST_F(Groups, RecordKeepsEveryByteThroughReadAndWrite) {
  std::string golden(512, '\0');
  // The pattern repeats only after 256 bytes, so a field that is off by one byte shows up.
  for (int i = 0; i < 512; ++i) golden[i] = static_cast<char>(i * 7 + 3);
  golden[464] = 6;  // name length
  std::memcpy(&golden[465], "Golden", 6);
  box.Write("QGRUPPEN.DAT", golden);
  Init();
  GetGrup(1);
  EXPECT_EQ(AktGrup.Name.str(), "Golden");
  // The masks stop a signed char from spreading its sign into the high byte. Here the bytes are
  // 0x50 and 0x57, low byte first, which gives 22352.
  EXPECT_EQ(AktGrup.Chef, static_cast<std::int16_t>((golden[11] & 0xFF) | (golden[12] & 0xFF) << 8));
  // This byte is 103, neither 0 nor 1: a flag has to keep its raw value for the rewrite to match.
  EXPECT_EQ(AktGrup.Flags[gfPflicht].v, static_cast<std::uint8_t>(golden[380]));
  EXPECT_EQ(AktGrup.FolgeGruppe, static_cast<std::int16_t>((golden[507] & 0xFF) | (golden[508] & 0xFF) << 8));
  PutGrup(1);
  EXPECT_EQ(box.Read("QGRUPPEN.DAT"), golden);
}

TEST_F(Groups, WithoutAFileOnlyThePublicGroupExists) {
  Init();
  EXPECT_EQ(MaxGrup, 0);
  EXPECT_EQ(GrupName(0), "ÖFFENTLICH"_cp);
  EXPECT_TRUE(GrupTab[0].Oefftl && GrupTab[0].WriteAcc && GrupTab[0].SogGaeste && GrupTab[0].Pflicht);
  EXPECT_EQ(OeffGrup, 0);
  tBen guest{}, sysop{};
  sysop.Nummer = -1;
  sysop.Status = 'S';
  EXPECT_TRUE(GrupAccess(guest, 0, 2));
  EXPECT_TRUE(GrupAccess(guest, 0, 3));
  EXPECT_FALSE(GrupAccess(guest, 0, 1));
  EXPECT_FALSE(GrupAccess(sysop, 0, 1));  // compulsory for everybody
  EXPECT_EQ(FindGrup("öffentlich"_cp), 0);
}

TEST_F(Groups, NamedPublicGroupReplacesGroupZero) {
  WriteGroups({Group("Technik", {gfOefftl}), Group("OEFFENTLICH", {gfOefftl, gfPflicht})});
  Init();
  EXPECT_EQ(OeffGrup, 2);
  EXPECT_EQ(GrupName(0), "");
  tBen sysop{};
  sysop.Nummer = -1;
  sysop.Status = 'S';
  // Once a stored group takes the public role, group 0 is closed in all four modes, even to the
  // sysop.
  for (std::uint8_t mode = 0; mode <= 3; ++mode) EXPECT_FALSE(GrupAccess(sysop, 0, mode)) << int(mode);
  EXPECT_EQ(FindGrup("Öffentlich"_cp), 2);
  // The stored name raised the duplicate warning against group 0 while loading.
  EXPECT_NE(log.find("Argh! Gruppenname doppelt: OEFFENTLICH\a"), std::string::npos) << log;
}

TEST_F(Groups, TableIsSortedByNormalisedNameAndFindsByName) {
  WriteGroups({Group("Zebra"), Group(""), Group("äpfel"_cp), Group("Birnen"), Group("ex-Zebra"),
               Group("zebra"), Group("Apfel")});
  Init();
  ASSERT_EQ(MaxGrup, 7);
  std::vector<std::int16_t> sorted(GrupSort + 1, GrupSort + 8);
  std::vector<std::int16_t> all = sorted;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7}));  // a permutation
  EXPECT_EQ(sorted[0], 2);                                            // the empty name first
  // Equal neighbours are allowed, since "Zebra" and "zebra" normalise to the same name.
  for (int i = 1; i < 7; ++i)
    EXPECT_LE(GrupTab[sorted[i - 1]].NormName, GrupTab[sorted[i]].NormName) << i;
  EXPECT_EQ(GrupSort[0], 0);

  EXPECT_EQ(FindGrup("ZEBRA"), 1);  // duplicates: the lower number
  EXPECT_EQ(FindGrup("Äpfel"_cp), 3);
  EXPECT_EQ(FindGrup("aepfel"), 3);
  EXPECT_EQ(FindGrup("Kirschen"), -1);
  // Record 2 has an empty name, yet a search for the empty name must not return it.
  EXPECT_EQ(FindGrup(""), -1);
  // One warning: "zebra"; neither the retired "ex-Zebra" nor the empty slot.
  EXPECT_NE(log.find("doppelt: zebra"), std::string::npos);
  EXPECT_EQ(log.find("doppelt: ex-Zebra"), std::string::npos);
  // A warning ends in a bell character, so counting bells counts warnings.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\a'), 1);
}

TEST_F(Groups, PutGrupGrowsTheFileAndResortsOnlyOnChange) {
  WriteGroups({Group("Mitte"), Group("Anfang")});
  Init();
  AktGrup = Group("Zuletzt");
  // The file holds two records, so writing number 5 must also create 3 and 4 as zeroed, empty
  // slots.
  PutGrup(5);
  std::string file = box.Read("QGRUPPEN.DAT");
  ASSERT_EQ(file.size(), 5u * 512);
  EXPECT_EQ(file.substr(2 * 512, 2 * 512), std::string(2 * 512, '\0'));
  EXPECT_EQ(MaxGrup, 5);
  EXPECT_EQ(GrupSort[5], 5);
  EXPECT_EQ(GrupName(5), "Zuletzt");

  // An unchanged name leaves the order as it is; a new name sorts again.
  std::int16_t marked[6] = {0, 5, 4, 3, 2, 1};
  // A deliberately wrong order is planted; any new sort would replace it, so its survival proves
  // that none took place.
  std::copy(marked, marked + 6, GrupSort);
  GetGrup(1);
  AktGrup.Kurzinfo = "neu";
  PutGrup(1);
  EXPECT_TRUE(std::equal(marked, marked + 6, GrupSort));
  GetGrup(1);
  AktGrup.Name = "Aaa";
  PutGrup(1);
  EXPECT_EQ(GrupSort[3], 1);  // two empty slots, then "Aaa"
  GetGrup(4);
  EXPECT_EQ(AktGrup.Name.str(), "");
  GetGrup(9);  // beyond the end: a free slot
  EXPECT_EQ(Bytes(AktGrup), std::string(512, '\0'));
}

TEST_F(Groups, FreeNumbers) {
  struct Case {
    // A gap is used before the file grows: with 3 records, an empty second one gives 2, and none
    // empty gives 4. Numbers end at 511, so a full file gives 0.
    int records;
    int emptyAt;  // 0: all full
    int expect;
  } cases[] = {{3, 2, 2}, {3, 0, 4}, {511, 0, 0}, {511, 511, 511}, {0, 0, 1}};
  for (const Case& c : cases) {
    std::vector<tGrup> groups;
    for (int i = 1; i <= c.records; ++i) groups.push_back(Group(i == c.emptyAt ? "" : "G" + std::to_string(i)));
    WriteGroups(groups);
    GrploExit(0, true);
    Init();
    EXPECT_EQ(FreeGrupNr(), c.expect) << c.records << "/" << c.emptyAt;
  }
}

TEST_F(Groups, SetBits) {
  struct Case {
    int g, byte, bit;
  } cases[] = {{0, 0, 0}, {7, 0, 7}, {8, 1, 0}, {9, 1, 1}, {511, 63, 7}};
  for (const Case& c : cases) {
    Set512 s;
    GrpSetClear(s);
    EXPECT_TRUE(GrpSetEmpty(s));
    InclGrpSet(static_cast<std::int16_t>(c.g), s);
    // Group g is bit g % 8 of byte g / 8: 9 sets the value 2 in byte 1, and 511 sets 128 in byte
    // 63.
    EXPECT_EQ(s.b[c.byte], 1 << c.bit) << c.g;
    EXPECT_TRUE(InGrpSet(static_cast<std::int16_t>(c.g), s));
    EXPECT_FALSE(GrpSetEmpty(s));
    ExclGrpSet(static_cast<std::int16_t>(c.g), s);
    EXPECT_TRUE(GrpSetEmpty(s));
  }
  Set512 s;
  // 512 would lie in byte 64, just past the set, so numbers outside 0 to 511 must be answered
  // without touching it.
  EXPECT_FALSE(InGrpSet(512, s));
  EXPECT_FALSE(InGrpSet(-1, s));
}

TEST_F(Groups, AccessRuleOverUsersAndFlags) {
  WriteGroups({Group("Zu"), Group("Offen", {gfOefftl}), Group("Gaeste", {gfOefftl, gfSogGaeste}),
               Group("Geheim", {gfGeheim}), Group("Pflicht", {gfOefftl, gfPflicht}),
               Group("Nurlesen", {gfReadOnly, gfWriteAcc}, 7), Group("Zahler", {gfPayWrite}),
               Group("Schreiben", {gfWriteAcc}), Group("EX-Alt", {gfOefftl})});
  Init();
  tBen guest{}, member{}, reader{}, payer{}, sysop{};
  member.Nummer = 5;
  reader.Nummer = 6;
  payer.Nummer = 7;  // also the chef of "Nurlesen"
  payer.Zahler = true;
  sysop.Nummer = -1;
  sysop.Status = 'S';
  // Member and reader belong to all nine groups, so their differing results come from the kind of
  // entry and the group's flags.
  for (int g = 1; g <= 9; ++g) {
    InclGrpSet(static_cast<std::int16_t>(g), member.Mitglied);
    InclGrpSet(static_cast<std::int16_t>(g), reader.Leser);
  }
  const tBen* users[] = {&guest, &member, &reader, &payer, &sysop};
  // Per group and mode 0..3: guest, member, reader, payer, sysop.
  struct Row {
    const char* name;
    // In mode 3 "Zahler" has "01011": member, payer and sysop pass, guest and reader do not.
    // "Nurlesen" has "00011", so read-only outweighs its write flag, and the payer passes as chef.
    const char* modes[4];
  } rows[] = {
      {"Zu", {"11111", "01001", "01001", "01001"}},
      {"Offen", {"11111", "01111", "01111", "01001"}},
      {"Gaeste", {"11111", "11111", "11111", "01001"}},
      {"Geheim", {"01001", "01001", "01001", "01001"}},
      {"Pflicht", {"11111", "00000", "01111", "01001"}},
      {"Nurlesen", {"11111", "01001", "01001", "00011"}},
      {"Zahler", {"11111", "01001", "01001", "01011"}},
      {"Schreiben", {"11111", "01001", "01001", "11111"}},
      {"EX-Alt", {"00001", "00000", "01111", "00000"}},
  };
  for (const Row& r : rows) {
    std::int16_t g = FindGrup(r.name);
    // A missed name gives -1, which must not go on as a group number.
    ASSERT_GT(g, 0) << r.name;
    for (std::uint8_t mode = 0; mode <= 3; ++mode)
      for (int u = 0; u < 5; ++u)
        EXPECT_EQ(GrupAccess(*users[u], g, mode), r.modes[mode][u] == '1')
            << r.name << " mode " << int(mode) << " user " << u;
  }

  struct Msg {
    const char* group;
    const tBen* user;
    // An empty text does not mean access: "EX-Alt" refuses even the sysop in mode 3 and gives no
    // reason.
    Text text;
  } msgs[] = {
      {"Nurlesen", &guest, "Diese Gruppe ist Read-Only!"},
      {"Nurlesen", &member, "Diese Gruppe ist Read-Only!"},
      {"Zahler", &reader, "In dieser Gruppe dürfen nur Mitglieder und Zahler schreiben."_cp},
      {"Zu", &guest, "In dieser Gruppe dürfen nur Mitglieder schreiben."_cp},
      {"EX-Alt", &sysop, ""},
      {"Schreiben", &guest, ""},
  };
  for (const Msg& m : msgs) {
    GrupAccess(*m.user, FindGrup(m.group), 3);
    EXPECT_EQ(GrupAccessMsg, m.text) << m.group;
  }
  GrupAccess(guest, 1, 3);
  // Mode 2 refuses the guest as well, but must not leave the text of the mode 3 call behind.
  GrupAccess(guest, 1, 2);
  EXPECT_EQ(GrupAccessMsg, "");  // emptied by every call
  EXPECT_FALSE(GrupAccess(sysop, 10, 0));  // a free slot
  try {
    // Modes end at 3; a higher one is a fatal error, not a refusal.
    GrupAccess(guest, 1, 4);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 255);
  }
}

TEST_F(Groups, WalkingTheFile) {
  WriteGroups({Group("Eins"), Group("Zwei")});
  Init();
  ResetGrup();
  std::vector<std::string> names;
  // The end is tested before each read, and the name is copied at once because the next read
  // overwrites AktGrup.
  while (!GrupEof()) {
    ReadNextGrup();
    names.push_back(AktGrup.Name.str());
  }
  CloseGrup();
  EXPECT_EQ(names, (std::vector<std::string>{"Eins", "Zwei"}));
}

}  // namespace
}  // namespace quor::test
