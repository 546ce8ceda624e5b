/*
 * Tests the network definition data: the CRC routine, the box and gateway tables, the net groups,
 * and the groups ordered per box. The fixture builds the binary files by hand at absolute offsets,
 * so a change in a struct's layout fails here instead of passing unnoticed on both the writing and
 * the reading side. Loading fills module-wide tables, which SetUp returns to their start state
 * before each test. The last test goes the other way and lets the separate qnetdef program write
 * the files that the loaders then read.
 */
#include "store/qndef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

// Crc16Update changes the accumulator in place; returning it lets calls be nested, so that one
// result becomes the start of the next piece.
std::uint16_t Crc(std::string_view s, std::uint16_t start = 0) {
  Crc16Update(start, s.data(), s.size());
  return start;
}

TEST(Crc16, KnownValuesAndRunningAccumulator) {
  // These are the published check values of the CRC with polynomial 0x1021 for the text
  // "123456789", with start values 0 and 0xFFFF.
  EXPECT_EQ(Crc("123456789"), 0x31C3);
  EXPECT_EQ(Crc("123456789", 0xFFFF), 0x29B1);
  EXPECT_EQ(Crc("", 0x1234), 0x1234);
  EXPECT_EQ(Crc("6789", Crc("12345")), 0x31C3);
  // Every length and start against the plain bit-by-bit definition.
  std::string bytes;
  // Lengths from 0 to 40 cover short rests as well as longer runs, should the routine handle
  // several bytes at a time.
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i * 37 + 11);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::uint16_t want = 0xA55A;
    for (std::size_t i = 0; i < n; ++i) {
      // The byte enters the upper half of the value, which is then shifted left eight times;
      // whenever a 1 falls out at the top, 0x1021 is mixed in.
      want = static_cast<std::uint16_t>(want ^ (static_cast<std::uint8_t>(bytes[i]) << 8));
      for (int b = 0; b < 8; ++b)
        want = static_cast<std::uint16_t>(want & 0x8000 ? (want << 1) ^ 0x1021 : want << 1);
    }
    EXPECT_EQ(Crc(std::string_view(bytes).substr(0, n), 0xA55A), want) << n;
  }
}

class NetDef : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string log;

  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    QuorNetPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    // The module's start state without the configuration reader.
    FreeNetGrp();
    // LoadNetz fills these globals. Names left over from an earlier test would hide that a missing
    // file leaves the tables empty.
    BoxNamen.fill(Text());
    BoxNamenDa = false;
    NetDefDa = false;
    OwnBoxNr = 0;
    OwnBoxName.clear();
    AtOwnBox.clear();
    GateTab.fill(tGate{});
  }
  void TearDown() override {
    TxAssignClosed(CallLogText);
    platform::ResetPaths();
  }

  // NET-ALL.DAT with bytes placed at their absolute offsets.
  void WriteNetAll(int own, const std::vector<std::pair<int, std::string>>& boxes,
                   const std::vector<int>& partners = {}) {
    // Byte 1 is the own box number. Boxes follow in blocks of 96 bytes with the name's length at
    // +31 and its text from +32; box 7 starts 6 * 96 = 576 bytes into the table.
    std::string all(kNetAllSize, '\0');
    all[1] = static_cast<char>(own);
    for (auto& [n, name] : boxes) {
      std::size_t at = kNetBoxOfs + static_cast<std::size_t>(n - 1) * 96;
      all[at + 31] = static_cast<char>(name.size());
      all.replace(at + 32, name.size(), name);
    }
    for (int n : partners) {
      std::size_t at = kNetBoxOfs + static_cast<std::size_t>(n - 1) * 96;
      all[at + 64] = 1;
      all[at + 68] = 1;
    }
    // Gateway row 1: ".FIDO" with code 7.
    all[kNetGateOfs] = 5;
    all.replace(kNetGateOfs + 1, 5, ".FIDO");
    // The row begins with a length byte and the text, and the code stands at +21 however short the
    // name is.
    all[kNetGateOfs + 21] = 7;
    box.Write("NET-ALL.DAT", all);
  }
  void WriteNetGrp(std::vector<tNetGrp> recs) {
    std::string s;
    for (auto& g : recs) s.append(reinterpret_cast<const char*>(&g), sizeof g);
    box.Write("NET-GRP.DAT", s);
  }
  // The checksum is taken last because it covers the filled-in record. Whoever changes a group
  // afterwards must compute it again, or LoadNetGrp refuses the file.
  static tNetGrp Group(const char* name) {
    tNetGrp g{};
    g.Name = name;
    g.Crc = NetGrpCrc(g);
    return g;
  }
};

TEST_F(NetDef, LoadsNamesPartnersAndGatewaysFromTheirOffsets) {
  // Box 255 is the last row, 254 * 96 bytes into the table, and so catches a loop or an offset
  // that is one short. 0x81 is ü in the DOS code page.
  WriteNetAll(3, {{3, "DEMO"}, {7, "M\x81NCHEN"}, {255, "LETZTE"}}, {7});
  LoadNetz();
  EXPECT_TRUE(NetDefDa);
  EXPECT_EQ(OwnBoxNr, 3);
  EXPECT_EQ(OwnBoxName, "DEMO");
  EXPECT_EQ(AtOwnBox, " @ DEMO");
  EXPECT_EQ(BoxName(7), "M\x81NCHEN");
  EXPECT_EQ(BoxName(255), "LETZTE");
  EXPECT_EQ(BoxName(0), "#0");
  EXPECT_TRUE(BoxPartner[7]);
  EXPECT_FALSE(BoxPartner[3]);
  EXPECT_EQ(GateTab[0].Name.str(), ".FIDO");
  EXPECT_EQ(GateTab[0].Code, 7);
  EXPECT_EQ(GateTab[1].Code, 0);
  EXPECT_EQ(MsgKeyText(42, 7), "42@M\x81NCHEN");
  EXPECT_EQ(MsgKeyText(42, 0), "42@#0");
}

TEST_F(NetDef, WithoutNetFilesTheBoxRunsAlone) {
  LoadNetz();
  EXPECT_FALSE(NetDefDa);
  EXPECT_EQ(AtOwnBox, "");
  // Without a net definition the key is the bare number; once a table is loaded, the same call
  // appends the box name.
  EXPECT_EQ(MsgKeyText(42, 3), "42");
  EXPECT_EQ(BoxName(0), "#0");
  Text n = "DEMO";
  EXPECT_EQ(BoxNummer(n, 8), 0);
  try {
    // Box 0 has the fixed text "#0" and needs no table, whereas a real box number without one is
    // fatal error 95.
    BoxName(5);
    FAIL() << "no box table";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 95);
  }
}

TEST_F(NetDef, NoOwnBoxNumberIsAFailureNotASuccess) {
  // Box 3 is defined, but the own number in byte 1 is 0. Loading must end the program with a
  // non-zero code so that a calling script notices.
  WriteNetAll(0, {{3, "DEMO"}});
  try {
    LoadNetz();
    FAIL() << "must end the program";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 99);
  }
  EXPECT_NE(log.find("Bitte erst ZEZOVIRE ABC /X starten!"), std::string::npos);
}

TEST_F(NetDef, BoxNummerMatchesExactThenTransliterated) {
  WriteNetAll(3, {{3, "DEMO"}, {7, "M\x81NCHEN"}, {9, "NORD"}});
  LoadNetz();
  struct Case {
    const char* typed;
    int nr;
    const char* after;
  } cases[] = {
      {"NORD", 9, "NORD"},
      {"muenchen", 7, "M\x81NCHEN"},
      {"M\x81nchen", 7, "M\x81NCHEN"},
      {"demo", 3, ""},  // the own box: number, name emptied
      {"", 0, ""},
      {"SUED", 0, "SUED"},
  };
  for (const Case& c : cases) {
    // BoxNummer also rewrites its argument: a match becomes the stored spelling, the own box
    // empties it, and an unknown name stays as typed.
    Text n = c.typed;
    EXPECT_EQ(BoxNummer(n, 8), c.nr) << c.typed;
    EXPECT_EQ(n, c.after) << c.typed;
  }
}

TEST_F(NetDef, NetGroupsShortFileAndFreeRecords) {
  WriteNetAll(3, {{3, "DEMO"}});
  std::vector<tNetGrp> recs(300);
  // Free records get a matching checksum too, so they are skipped for having no name and not
  // refused as damaged.
  for (auto& g : recs) g.Crc = NetGrpCrc(g);
  recs[5] = Group("/Q/TECHNIK");
  recs[299] = Group("/Q/LETZTE");
  WriteNetGrp(recs);
  ASSERT_TRUE(LoadNetGrp());
  EXPECT_TRUE(NetGrpDa);
  ASSERT_TRUE(NetGrpTab[0]);  // record 0 is kept even when free
  ASSERT_TRUE(NetGrpTab[5]);
  EXPECT_EQ(NetGrpTab[5]->Name.str(), "/Q/TECHNIK");
  ASSERT_TRUE(NetGrpTab[299]);
  EXPECT_FALSE(NetGrpTab[6]);
  // The file ends after 300 records, so the places from 300 up to 511 must stay empty and not make
  // the load fail.
  EXPECT_FALSE(NetGrpTab[300]);
  EXPECT_FALSE(NetGrpTab[511]);
  FreeNetGrp();
  EXPECT_FALSE(NetGrpTab[5]);
}

TEST_F(NetDef, NetGroupWithAStaleCrcIsFatal91) {
  WriteNetAll(3, {{3, "DEMO"}});
  std::vector<tNetGrp> recs = {Group(""), Group("/Q/A"), Group("/Q/B")};
  recs[2].Beschreibung = "edited without a new CRC";
  WriteNetGrp(recs);
  try {
    LoadNetGrp();
    FAIL() << "must stop";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 91);
  }
  EXPECT_NE(log.find("File defekt: C:\\NET-GRP.DAT"), std::string::npos);
  // Group 1 had a correct checksum, yet it is gone as well: a failed load leaves no half-filled
  // table behind.
  EXPECT_FALSE(NetGrpTab[1]);
}

TEST_F(NetDef, BoxGroupsMissingFileReadsEmptyAndIsCreatedOnWrite) {
  tBoxGrp g;
  // The bit is set beforehand to show that reading from a missing file clears the caller's set
  // instead of leaving it as it was.
  g.Gruppen.set(100);
  ReadBoxGrp(4, g);
  EXPECT_TRUE(g.Gruppen.none());
  g.Gruppen.set(100);
  g.Gruppen.set(511);
  WriteBoxGrp(4, g);
  EXPECT_NE(log.find("BoxGrpFile fehlt - wird neu [leer] angelegt"), std::string::npos);
  std::string f = box.Read("BOX-GRP.DAT");
  ASSERT_EQ(f.size(), 255u * 64);
  // Group 100 is bit 4 of byte 12, so box 4 has the value 16 at 3 * 64 + 12 = 204. Comparing the
  // whole byte also rules out stray neighbouring bits.
  EXPECT_EQ(static_cast<unsigned char>(f[3 * 64 + 100 / 8]), 1u << (100 % 8));
  tBoxGrp back;
  ReadBoxGrp(4, back);
  EXPECT_EQ(back.Gruppen, g.Gruppen);
  ReadBoxGrp(5, back);
  EXPECT_TRUE(back.Gruppen.none());
}

TEST_F(NetDef, ToolWritesFilesTheBoxReads) {
  std::string tool = test::BuiltProgram("qnetdef");
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "qnetdef not built";
  box.Write("net.txt",
            "# test net\n"
            "eigen 2\n"
            "box 2 HIER\n"
            "box 5 S\xC3\x9C" "D partner\n"
            "gateway .* -1\n"
            "gruppe 3 /Q/TEST netz 1 sprache 2 boxen 2,5 text Ein Test\n"
            "bestellt 5 3 7\n"
            "alias 5 sued.quor.de\n");
  std::string cmd = "'" + tool + "' '" + box.Path("net.txt") + "' '" + box.dir + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(box.Read("NET-ALL.DAT").size(), static_cast<std::size_t>(kNetAllSize));
  std::string alias = box.Read("QN-ALIAS.DAT");
  ASSERT_EQ(alias.size(), 52u);
  // The single alias record starts with the box number, then the length 12 and the name in
  // capitals, although the text file has it in small letters.
  EXPECT_EQ(alias[0], 5);
  EXPECT_EQ(alias.substr(1, 13), "\x0CSUED.QUOR.DE");

  LoadNetz();
  EXPECT_EQ(OwnBoxNr, 2);
  // The text file is UTF-8, where Ü takes two bytes; the tool must store it as the single byte
  // 0x9A.
  EXPECT_EQ(BoxName(5), "S\x9A" "D");
  EXPECT_TRUE(BoxPartner[5]);
  EXPECT_EQ(GateTab[0].Code, -1);
  ASSERT_TRUE(LoadNetGrp());
  ASSERT_TRUE(NetGrpTab[3]);
  EXPECT_EQ(NetGrpTab[3]->Beschreibung.str(), "Ein Test");
  EXPECT_EQ(NetGrpTab[3]->Sprache, 2);
  EXPECT_TRUE(NetGrpTab[3]->Boxen.test(5));
  tBoxGrp g;
  ReadBoxGrp(5, g);
  EXPECT_TRUE(g.Gruppen.test(3));
  EXPECT_TRUE(g.Gruppen.test(7));

  // A description without an own box is refused.
  box.Write("bad.txt", "box 2 HIER\n");
  cmd = "'" + tool + "' '" + box.Path("bad.txt") + "' '" + box.dir + "' >/dev/null 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace quor
