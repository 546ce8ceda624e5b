// The help functions: the tariff periods and the fees, the umlaut detection with its answers, the
// menu's items for guests, users and emulations, the self-deletion's refusal and the deletion of
// a user's messages.
#include "services/q7hilfe.h"

#include <gtest/gtest.h>

#include "base/q7time.h"
#include "line/q7menu.h"
#include "line/q7term.h"
#include "services/services_fixture.h"

namespace quor {
namespace {

using test::ServicesTest;

class HilfeTest : public ServicesTest {
 protected:
  // The caller in memory starts as a copy of record 1, so a test can tell a change of *AktUser
  // from one that was also saved by comparing it with Record(1).
  void SetUp() override {
    ServicesTest::SetUp();
    tBen jens = Ben(1, "JENS", "MEIER");
    PasswordSetzen(jens, "GEHEIM");
    jens.UmlautSatz = 1;
    Users({jens, Ben(2, "EVA", "STRAUSS")});
    *AktUser = jens;
    AktUser->Nummer = 1;
  }
  // Reads the record from the file's bytes, past any copy in memory. Numbers start at 1, so record
  // 2 begins one sizeof(tBen) into the file, which must hold at least n records.
  tBen Record(std::int16_t n) {
    tBen b{};
    std::string all = box.Read("QUSER.DAT");
    std::memcpy(&b, all.data() + (n - 1) * sizeof(tBen), sizeof b);
    return b;
  }
};

TEST_F(HilfeTest, TariffPeriods) {
  // 23.12.26 is a Wednesday, 19.12.26 a Saturday and 20.12.26 a Sunday, so hour 2 is kNacht on the
  // first and kMondschein on the second. The last case fixes the century for year 99: 3 May is a
  // Monday in 1999 and gets the morning tariff, but would be a Sunday in 2099.
  struct Case {
    int hour;
    const char* date;
    int period;
  } cases[] = {
      {10, "23.12.26", kVormittags},  {10, "01.05.26", kFreizeit},   // 1 May is a holiday
      {1, "23.12.26", kMondschein},   {2, "23.12.26", kNacht},       {4, "23.12.26", kNacht},
      {5, "23.12.26", kFreizeit},     {12, "23.12.26", kNachmittags}, {17, "23.12.26", kNachmittags},
      {18, "23.12.26", kFreizeit},    {21, "23.12.26", kMondschein},  {0, "23.12.26", kMondschein},
      {10, "19.12.26", kFreizeit},    {2, "19.12.26", kMondschein},   {21, "20.12.26", kMondschein},
      {10, "01.05.99", kFreizeit},    {10, "03.05.99", kVormittags},
  };
  for (const Case& c : cases) EXPECT_EQ(TarifZeit(c.hour, c.date), c.period) << c.hour << " " << c.date;
}

TEST_F(HilfeTest, FeesForTheCallSoFar) {
  std::string out;
  TxOpenMemory(CallerText, &out);
  AnrufDatum = "23.12.26";
  AnrufZeit = "10:30:00";
  // 1 minute 35 makes the 95 seconds in the text. The four amounts are whole multiples of 0.12:
  // two, four, eight and eight times.
  AnrufDauer = "01:35";
  GebuehrenRechner("Telefongebühren bisher:"_cp, 0);
  EXPECT_EQ(out, "\r\nTelefongeb\x81hren bisher: (Vormittagstarif, Anrufdauer: 95 Sekunden)\r\n\r\n"
                 "  City     R50    R200    Fern\r\n\r\n"
                 "  0.24    0.48    0.96    0.96  DM\r\n");
  // Every minute digit counts, and the extra seconds of the hang-up.
  out.clear();
  // 105 * 60 + 7 = 6307 seconds, and the 3 passed as second argument makes 6310. Reading just two
  // minute digits would lose the hundred minutes.
  AnrufDauer = "105:07";
  GebuehrenRechner("X", 3);
  EXPECT_NE(out.find("(Vormittagstarif, Anrufdauer: 6310 Sekunden)"), std::string::npos) << out;
  EXPECT_NE(out.find(" 8.52   29.16   58.32   63.12  DM"), std::string::npos) << out;
}

TEST_F(HilfeTest, UmlautDetection) {
  struct Case {
    std::string typed;
    std::uint8_t set;
  } cases[] = {{"\x84\x94\x81\x8e\x99\x9a\xe1", 2}, {"\x84\x94\x81\x8e\x99\x9a\x9e", 3}, {"{|}[\\]~", 1}};
  for (const Case& c : cases) {
    // Set to 0 before each case, so that the value found afterwards must come from the detection.
    // It has to arrive in the global, in the caller's record and in the file.
    UmlautSatz = 0;
    Keys(c.typed + "\rjj");
    UmlEinst();
    EXPECT_EQ(UmlautSatz, c.set);
    EXPECT_EQ(AktUser->UmlautSatz, c.set);
    EXPECT_EQ(Record(1).UmlautSatz, c.set);
    EXPECT_NE(Sent().find("Wird abgespeichert..."), std::string::npos);
  }
  // Another length changes nothing.
  UmlautSatz = 0;
  // Three characters instead of seven. The 1 expected next is the set stored by the last case
  // above, which replaces the 0 just assigned.
  Keys("abc\r");
  UmlEinst();
  EXPECT_EQ(UmlautSatz, 1);
  EXPECT_NE(Sent().find("Nun gut, dann eben nicht..."), std::string::npos);
}

TEST_F(HilfeTest, UnknownUmlautsOfferTheSetWithout) {
  // Changed in memory alone; the file keeps set 1, which lets the checks below tell whether
  // something was saved.
  AktUser->UmlautSatz = 4;
  Keys("1234567\rn");
  UmlEinst();
  EXPECT_EQ(UmlautSatz, 4);  // declined: the stored set again
  EXPECT_NE(Sent().find("Tut mir leid, aber diese Umlaute erkenne ich nicht."), std::string::npos);
  // Seven characters, but no known set: the first j takes the set without umlauts, and the final n
  // declines to save it.
  Keys("1234567\rjjn");
  UmlEinst();
  EXPECT_EQ(UmlautSatz, 0);
  EXPECT_EQ(Record(1).UmlautSatz, 1);  // not saved
  // A guest is not asked to save.
  caller = 0;
  UmlautSatz = 0;
  Keys("\x84\x94\x81\x8e\x99\x9a\xe1\rj");
  UmlEinst();
  EXPECT_EQ(UmlautSatz, 2);
  EXPECT_EQ(Sent().find("So abspeichern"), std::string::npos);
  EXPECT_EQ(Record(1).UmlautSatz, 1);
}

TEST_F(HilfeTest, MenuItemsForGuestsUsersAndEmulations) {
  // The colour item is allowed here, so what differs further down comes from the caller and the
  // emulation.
  ColourMenuAllowed = true;
  Keys("Z");
  HilfsFunktionen();
  std::string s = Sent();
  EXPECT_NE(s.find("(L)\x94schen Ihrer Userdaten"), std::string::npos) << s;
  EXPECT_NE(s.find("Terminalfarben einstellen"), std::string::npos);
  // The bracketed spelling breaks the word, so this search and the one before it cannot match the
  // same text.
  EXPECT_EQ(s.find("(T)erminalfarben"), std::string::npos);
  EXPECT_EQ(s.find("(F)rontend"), std::string::npos);
  caller = 0;
  Keys("Z");
  HilfsFunktionen();
  s = Sent();
  EXPECT_EQ(s.find("schen Ihrer Userdaten"), std::string::npos) << s;
  EXPECT_NE(s.find("Halbautomatische (U)mlauterkennung"), std::string::npos);
  // Emulation 3: the colour item has no key, T opens nothing.
  SetEmulation(kEmuBasis108);
  // If T opened the colour dialogue, the Z would go there instead of ending the menu.
  Keys("TZ");
  HilfsFunktionen();
  s = Sent();
  EXPECT_NE(s.find("Terminalfarben einstellen"), std::string::npos);
  EXPECT_EQ(s.find("Kategorie oder Farbe"), std::string::npos);
  // The emulation is global and would otherwise stay set for the tests that follow.
  SetEmulation(kEmuKeine);
}

TEST_F(HilfeTest, AWrongPasswordDeletesNothing) {
  // Both questions are answered with yes, so nothing but the password, stored as GEHEIM in SetUp,
  // stops the deletion.
  Keys("jjFALSCH\r");
  SelbstLoeschen();
  EXPECT_NE(Sent().find("Falsches Password."), std::string::npos);
  EXPECT_EQ(Record(1).Status, 'N');
  Keys("n");
  SelbstLoeschen();
  EXPECT_EQ(Sent().find("Bitte geben Sie Ihr Password"), std::string::npos);
}

TEST_F(HilfeTest, DeletingAUsersMessages) {
  // Builds a raw record as it lies in the .PAR file, zeroed except for the four fields that matter
  // here.
  auto par = [](char art, std::uint16_t nr, std::int16_t autor, std::int16_t empf) {
    tPar p{};
    p.Art = art;
    p.Nummer = nr;
    p.Autor = autor;
    p.Empfaenger = empf;
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  };
  // User 1 is the author of the first message and the recipient of the second, so both become X;
  // the third runs from 2 to 3 and stays.
  box.Write("MSG-PERS.PAR", par('P', 1, 1, 2) + par('P', 2, 2, 1) + par('P', 3, 2, 3));
  box.Write("MSG-PERS.DAT", "");
  box.Write("MSG-ALLG.PAR", par('A', 1, 1, 5) + par('A', 2, 2, 1));
  box.Write("MSG-ALLG.DAT", "");
  MsgAustragenAlle('P', 1);
  MsgAustragenAlle('A', 1);
  // The message base is closed before the files are read back, so that the changes are in them.
  CloseMsgBase();
  // Collects the first byte of each whole record, which works because Art lies at the start of
  // tPar.
  auto arten = [&](const char* name) {
    std::string all = box.Read(name), r;
    for (std::size_t at = 0; at + sizeof(tPar) <= all.size(); at += sizeof(tPar)) r += all[at];
    return r;
  };
  EXPECT_EQ(arten("MSG-PERS.PAR"), "XXP");
  EXPECT_EQ(arten("MSG-ALLG.PAR"), "XA");  // group 1 is no recipient
}

}  // namespace
}  // namespace quor
