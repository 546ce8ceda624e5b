/*
 * Checks how a typed address becomes a recipient: it is split into name and box part, the name is
 * looked up among users and group chefs, and the box part is routed through box names, aliases and
 * gateways. The fixture points the global paths at a temporary folder, writes the data files there
 * and then calls the loaders, in that order. Box names, gateways and the current user are globals
 * shared between tests, so they are reset before and after each one. The choice of a message's
 * distribution is tested separately, on records in memory.
 */
#include "store/q7netadr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

// A "%" separates the box only if there is no "@", so "a%b @ c.d" keeps A%B as its name. Two bare
// letters are read as initials: "hb" becomes H. and B. The size 9 leaves 8 characters for the box,
// which cuts "NORD-DEMO X" to "NORD-DEM".
TEST(SplitAdr, FirstWordRestAndBoxPart) {
  struct Case {
    const char* adresse;
    const char* first;
    const char* rest;
    const char* box;
  } cases[] = {
      {"jens meier@box1", "JENS", "MEIER", "BOX1"},
      {"hb", "H.", "B.", ""},
      {"h.meier", "H.", "MEIER", ""},
      {"sysop", "SYSOP", "", ""},
      {"eva_schulz%nord", "EVA", "SCHULZ", "NORD"},
      {"a%b @ c.d ", "A%B", "", "C.D"},
      {"  Jens \t  Peter Meier @ NORD-DEMO X", "JENS", "PETER MEIER", "NORD-DEM"},
      {"Eva Schulz @ abcdefghijk", "EVA", "SCHULZ", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    // The filler must vanish even where an address has no such part.
    Text first = "x", rest = "x", box = "x";
    SplitAdr(c.adresse, first, 10, rest, 20, box, 9);
    EXPECT_EQ(first, c.first) << c.adresse;
    EXPECT_EQ(rest, c.rest) << c.adresse;
    EXPECT_EQ(box, c.box) << c.adresse;
  }
}

// The position is an index from 0 and keeps counting past the buffer. From 1, "abc" leads to 4;
// "defgh" fills 4 to 7, loses its h and leads to 9; "z" writes nothing and leads to 10. A position
// above the buffer size therefore tells the caller that text was lost.
TEST(AppendStr, CopiesWithoutLengthAndStopsAtTheBufferEnd) {
  std::uint8_t buf[8] = {};
  std::uint16_t at = 1;
  AppendStr("abc", at, buf, sizeof buf);
  AppendStr("defgh", at, buf, sizeof buf);
  EXPECT_EQ(at, 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), std::string("\0abcdefg", 8));
  AppendStr("z", at, buf, sizeof buf);
  EXPECT_EQ(at, 10);
}

// A box folder with the net tool's files, a user file and a group file.
class NetAdr : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string log, screen;
  // Stands in as the current user; its group memberships decide whether a secret group's chef can
  // be found.
  tBen caller{};

  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    QuorPath = QuorNetPath = UserPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &screen);
    ResetNet();
    ClearExitProcs();
    FileRegCount = 0;
    NetAdrInit();
    AktUser = &caller;
  }
  void TearDown() override {
    // The pointer refers to a member of this fixture and would dangle once the test object is
    // gone.
    AktUser = nullptr;
    NetAdrExit(0, true);
    GrploExit(0, true);
    UsrDatExit(0, false);
    ResetNet();
    ClearExitProcs();
    FileRegCount = 0;
    // The devices write into the fixture's own strings, so they are detached before those are
    // destroyed.
    TxAssignClosed(CallLogText);
    TxAssignClosed(LocalText);
    platform::ResetPaths();
  }
  // Puts the globals back to a box without a net. It is also needed between two loads in one test,
  // where names from the first would otherwise still be there.
  static void ResetNet() {
    BoxNamen.fill(Text());
    BoxNamenDa = false;
    NetDefDa = false;
    OwnBoxNr = 0;
    OwnBoxName.clear();
    AtOwnBox.clear();
    GateTab.fill(tGate{});
  }
  // The net files from a description in the net tool's format, loaded as at start.
  void Net(const std::string& description) {
    std::string tool = test::BuiltProgram("qnetdef");
    // ASSERT_ macros need a function returning void and leave only this helper, so the calling
    // test carries on after a failure here.
    ASSERT_TRUE(std::filesystem::exists(tool)) << "qnetdef must be built for these tests";
    box.Write("net.txt", description);
    // The quotes keep paths with blanks in one piece for the shell.
    std::string cmd = "'" + tool + "' '" + box.Path("net.txt") + "' '" + box.dir + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    LoadNetz();
  }
  // A user's number is the position in the list, counted from 1. Names are converted because the
  // source is UTF-8 and the records hold code page 437, where an umlaut is a single byte.
  void Users(const std::vector<std::tuple<const char*, const char*, char>>& users) {
    std::vector<tBen> all;
    for (auto& [first, last, status] : users) {
      tBen& b = all.emplace_back();
      b.Status = status;
      b.Vorname = Utf8ToCp437(first);
      b.Nachname = Utf8ToCp437(last);
      b.PassSchema = 1;
    }
    test::StoreUsers(box, std::move(all));
  }
  // Groups are numbered by position from 1 as well. The file must be in place before GrploInit
  // runs.
  void Groups(const std::vector<tGrup>& groups) {
    std::string all;
    for (const tGrup& g : groups) all.append(reinterpret_cast<const char*>(&g), sizeof g);
    box.Write("QGRUPPEN.DAT", all);
    GrploInit();
  }
  static tGrup Group(const char* name, std::int16_t chef, bool geheim = false) {
    tGrup g{};
    g.Name = name;
    g.Chef = chef;
    g.Flags[gfGeheim] = geheim;
    return g;
  }
};

// Status 0 means found, 1 unknown, 2 ambiguous and 3 no such group. MEIER alone fits several users
// but goes to the sysop, number 3; the two SCHMIDTs have no sysop and stay ambiguous. A full name
// held twice goes to the lower number, and a deleted record is passed over, so OTTO LANGE is 9 and
// not 5. A secret group answers an outsider exactly as a missing one does.
TEST_F(NetAdr, FindEmpfaengerWalksTheIndexOnce) {
  Users({{"JENS", "MEIER", 'N'},    // 1
         {"HANS", "MEIER", 'N'},    // 2
         {"HEIKE", "MEIER", 'S'},   // 3: a sysop
         {"JENS", "MEIER", 'N'},    // 4: the same name again
         {"OTTO", "LANGE", 'X'},    // 5: deleted
         {"KARL", "SCHMIDT", 'N'},  // 6
         {"KLAUS", "SCHMIDT", 'N'}, // 7
         {"FRITZ", "MÜLLER", 'N'},  // 8
         {"OTTO", "LANGE", 'N'}});  // 9: the same name as the deleted one
  Groups({Group("Technik", 6), Group("Geheim", 2, true), Group("Ohne Chef", -1)});
  struct Case {
    const char* first;
    const char* rest;
    std::int16_t nr;
    std::uint8_t status;
  } cases[] = {
      {"POSTMASTER", "", -1, 0},  {"WEBMASTER", "", -1, 0},   {"SYSOP", "MEIER", -1, 0},
      {"MUELLER", "", 8, 0},      {"MEIER", "", 3, 0},        {"SCHMIDT", "", 0, 2},
      {"K.", "SCHMIDT", 0, 2},    {"JENS", "MEIER", 1, 0},    {"OTTO", "LANGE", 9, 0},
      {"H.", "MEIER", 3, 0},      {"FRITZ", "MÜLLER", 8, 0},  {"HUGO", "MEIER", 0, 1},
      {"AB", "", 0, 1},           {"A", "B", 0, 1},           {"CHEF", "TECHNIK", 6, 0},
      {"CHEF", "OHNE-CHEF", -1, 0}, {"CHEF", "GEHEIM", 0, 3}, {"CHEF", "NIRGENDS", 0, 3},
  };
  for (const Case& c : cases) {
    // 99 is no expected status, so a path that forgets to set it fails.
    std::uint8_t status = 99;
    EXPECT_EQ(FindEmpfaenger(Utf8ToCp437(c.first), Utf8ToCp437(c.rest), status), c.nr) << c.first << " " << c.rest;
    EXPECT_EQ(status, c.status) << c.first << " " << c.rest;
  }
  // A member of the secret group gets its chef.
  InclGrpSet(2, caller.Mitglied);
  std::uint8_t status = 99;
  EXPECT_EQ(FindEmpfaenger("CHEF", "GEHEIM", status), 2);
  EXPECT_EQ(status, 0);
}

// A positive gateway number is the box that takes the mail: X.AB goes to box 2. With -3 or -4 the
// mail stays at the own box 1 and the number comes back as the gate. With -2 the suffix is
// stripped and the rest looked up as a box, so NORD.QUOR.DE ends at box 2 with no gate.
constexpr const char* kNet =
    "eigen 1\n"
    "box 1 DEMO\n"
    "box 2 NORD partner\n"
    "box 3 SUED\n"
    "box 4 A.B\n"
    "gateway .AB 2\n"
    "gateway .CD.AB 3\n"
    "gateway .DUP 2\n"
    "gateway .DUP 3\n"
    "gateway .ZN -3\n"
    "gateway .X.ZN 3\n"
    "gateway @ZNETZ -3\n"
    "gateway FIDOGATE -4\n"
    "gateway .QUOR.DE -2\n"
    "gateway QUOR.XX -2\n"
    "alias 2 NORDEN.NET\n"
    "alias 4 A.B\n";

// Among box gateways the longest suffix wins, so X.CD.AB goes to 3 and not to 2; of two equal
// patterns the first counts. A gateway account beats even a longer box pattern, which is why
// Y.X.ZN gets -3. A trailing box name such as "-NORD" picks that box directly, but "-DEMO" names
// the own box and routing goes on from there.
TEST_F(NetAdr, RouteAdrThroughBoxesAliasesAndGateways) {
  Net(kNet);
  UseQuorAlias = true;
  LoadAlias();
  ASSERT_EQ(AliasCount(), 2u);
  struct Case {
    const char* typed;
    std::int16_t box;
    const char* left;      // the box part as routing left it
    std::int16_t gate;
    bool domain;
    const char* fehler;    // CheckNameFehler when refused
  } cases[] = {
      {"DEMO", 1, "", 0, false, ""},
      {"nord", 2, "NORD", 0, false, ""},
      {"NIX", 0, "NIX", 0, false, "QUOR \"NIX\" nicht gefunden"},
      {"FIDOGATE", 1, "FIDOGATE", -4, true, ""},
      {"ZNETZ-DEMO X", 1, "ZNETZ X", -3, true, ""},
      {"X.CD.AB-DEMO", 3, "X.CD.AB", 3, true, ""},
      {"X.AB-NORD", 2, "X.AB-NORD", 0, true, ""},
      {"X.AB-NIX", 0, "X.AB-NIX", 0, true, "QUOR \"NIX\" nicht gefunden"},
      {"NORDEN.NET", 2, "NORD", 0, false, ""},
      {"X.CD.AB", 3, "X.CD.AB", 3, true, ""},
      {"X.AB", 2, "X.AB", 2, true, ""},
      {"CD.AB", 3, "CD.AB", 3, true, ""},
      {"X.DUP", 2, "X.DUP", 2, true, ""},
      {"Y.X.ZN", 1, "Y.X.ZN", -3, true, ""},
      {"NORD.QUOR.DE", 2, "NORD", 0, false, ""},
      {"A.QUOR.XX", 0, "", 0, false, "QUOR \"\" nicht gefunden"},
      {"X.YY", 0, "X.YY", 0, true, "Gateway \".YY\" nicht gefunden"},
      {"A.B", 0, "A.B", 0, true, "QUOR \"A.B\" nicht gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The box part is both input and output: routing rewrites it, as in NORDEN.NET becoming NORD.
    Text part = UpCaseStr(c.typed);
    std::int16_t gate = 99;
    // The outputs start out wrong on purpose, so each must really be written.
    bool domain = !c.domain;
    CheckNameFehler = "vorher";
    EXPECT_EQ(RouteAdr(part, 40, gate, domain), c.box);
    EXPECT_EQ(part, c.left);
    EXPECT_EQ(gate, c.gate);
    EXPECT_EQ(domain, c.domain);
    // A successful call leaves an older message standing. Only a result of 0 says that the text is
    // current.
    if (c.box == 0) EXPECT_EQ(CheckNameFehler, c.fehler);
    else EXPECT_EQ(CheckNameFehler, "vorher");
  }

  // An address of the own net's domain passes a matching gateway account by for a longer pattern.
  NetzDomain = ".zn";
  Text part = "Y.X.ZN";
  std::int16_t gate = 0;
  bool domain = false;
  EXPECT_EQ(RouteAdr(part, 40, gate, domain), 3);
  EXPECT_EQ(gate, 3);

  // Without UseQuorAlias the alias is an unknown domain.
  UseQuorAlias = false;
  LoadAlias();
  part = "NORDEN.NET";
  EXPECT_EQ(RouteAdr(part, 40, gate, domain), 0);
  // The message names just the last label of the address, not all of it.
  EXPECT_EQ(CheckNameFehler, "Gateway \".NET\" nicht gefunden");
}

TEST_F(NetAdr, AliasesOfABoxRunningAloneLeadNowhere) {
  Net(kNet);
  // The alias file stays behind, so two aliases still load, but there is no box name left for them
  // to lead to.
  std::filesystem::remove(box.Path("NET-ALL.DAT"));
  ResetNet();
  LoadNetz();
  UseQuorAlias = true;
  LoadAlias();
  ASSERT_EQ(AliasCount(), 2u);
  EXPECT_EQ(AliasBox("norden.net"), 0);
  Text part = "NORDEN.NET";
  std::int16_t gate = 0;
  bool domain = false;
  EXPECT_EQ(RouteAdr(part, 40, gate, domain), 0);
}

// A missing file is normal and logs nothing, while an empty one is reported as damaged and
// deleted. A file that is too long is kept: 255 of its 300 entries are used and the other 45 are
// reported.
TEST_F(NetAdr, AliasFileEmptyMissingOrTooLong) {
  UseQuorAlias = true;
  LoadAlias();
  EXPECT_EQ(AliasCount(), 0u);
  EXPECT_EQ(log, "");

  box.Write("QN-ALIAS.DAT", "");
  LoadAlias();
  EXPECT_NE(log.find("QN-ALIAS.DAT ist defekt!\x07"), std::string::npos) << log;
  EXPECT_FALSE(box.Exists("QN-ALIAS.DAT"));

  log.clear();
  std::string recs;
  for (int i = 0; i < 300; ++i) {
    tAlias a{};
    // Runs from 1 to 255 and starts again at 1, so the number fits its byte and is never 0.
    a.AliasBoxNr = static_cast<std::uint8_t>(1 + i % 255);
    a.AliasName = "ALIAS" + std::to_string(i);
    recs.append(reinterpret_cast<const char*>(&a), sizeof a);
  }
  box.Write("QN-ALIAS.DAT", recs);
  LoadAlias();
  EXPECT_EQ(AliasCount(), 255u);
  EXPECT_NE(log.find("45 Aliase"), std::string::npos) << log;
  // One line for the whole surplus, not one per alias.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(box.Exists("QN-ALIAS.DAT"));
}

// The sources are tried in order: a distribution already set, a kludge in the last body line, one
// in the first, the parent of a reply, then the group. In the results 1 is local and 3 is net; the
// public group gives 1 and another group 3. The parent's 2 shows that its value is copied rather
// than worked out anew.
TEST(SetDistribution, KludgeLinesParentAndGroup) {
  // The public group is a global, so it is saved here and put back at the end. The checks in
  // between are all EXPECT_, which do not leave the test early.
  const std::int16_t oeff = OeffGrup;
  OeffGrup = 4;
  tPar parent{};
  parent.Art = 'A';
  parent.Zustand = 2;
  struct Case {
    const char* what;
    std::string text;
    char art;
    char zustand;
    bool withParent;
    std::uint16_t bezug;
    std::int16_t gruppe;
    char expect;
    int warnings;
  } cases[] = {
      {"(net) as the last body line", "Von: A\r\rHallo\r  (net) \r\r", 'A', 0, false, 0, 4, 3, 1},
      {"a lone kludge line is looked at twice, warned once", "Von: A\r\r(Lokal)\r", 'A', 0, false, 0, 9, 1, 1},
      {"LOKAL first, text after it", "Von: A\r\rLOKAL\rHallo\r", 'A', 0, false, 0, 9, 1, 1},
      {"the last line wins over the first", "Von: A\r\r(QuorNet)\rHallo\rnet\r", 'A', 0, false, 0, 4, 3, 1},
      {"a header line is no kludge", "Von: A\rNET\r\rHallo\r", 'A', 0, false, 0, 4, 1, 0},
      {"the parent's distribution", "Von: A\r\rHallo\r", 'A', 0, true, 5, 4, 2, 0},
      {"the public group", "Von: A\r\rHallo\r", 'A', 0, false, 0, 4, 1, 0},
      {"another group", "Von: A\r\rHallo\r", 'A', 0, false, 0, 9, 3, 0},
      {"a personal message is left alone", "Von: A\r\r(net)\r", 'P', 0, false, 0, 4, 0, 0},
      {"a distribution already set stays", "Von: A\r\r(net)\r", 'A', 2, false, 0, 4, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tPar rec{};
    rec.Art = c.art;
    rec.Zustand = c.zustand;
    rec.BezugId.Serial = c.bezug;
    rec.Empfaenger = c.gruppe;
    std::string buf = c.text + '\x1A';
    // Fresh for each case, so the warnings counted below belong to this call alone.
    std::string out;
    TextDev dev;
    TxOpenMemory(dev, &out);
    SetDistribution(&rec, c.withParent ? &parent : nullptr, buf.data(), &dev);
    EXPECT_EQ(rec.Zustand, c.expect);
    std::size_t n = 0;
    for (std::size_t p = out.find("Distributions-Kludges"); p != std::string::npos;
         p = out.find("Distributions-Kludges", p + 1))
      ++n;
    EXPECT_EQ(static_cast<int>(n), c.warnings) << out;
  }
  // A parent without a distribution of its own, for a reply: nothing to go by.
  tPar rec{};
  rec.Art = 'A';
  rec.BezugId.Serial = 5;
  tPar leer{};
  std::string buf = "Von: A\r\rHallo\r\x1A";
  // A reply whose parent has no distribution stays at 0 and does not fall back to the group. The
  // null device means there is nowhere to send a warning.
  SetDistribution(&rec, &leer, buf.data(), nullptr);
  EXPECT_EQ(rec.Zustand, 0);
  // A null record has nothing to check afterwards; the call only has to return.
  SetDistribution(nullptr, &leer, buf.data(), nullptr);
  OeffGrup = oeff;
}

}  // namespace
}  // namespace quor
