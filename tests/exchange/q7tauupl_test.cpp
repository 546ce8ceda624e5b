// The upload announcements of an infile: each announced file handed to the installer with its
// area, recipients, criteria, description and sender, and every refusal in the LOG.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "base/q7fileio.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/import_fixture.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tauupl.h"
#include "platform/dospath.h"

namespace quor {
namespace {

// Imports infiles that hold one UPL block and checks both the LOG text and what reached the
// installer. The installer hook is replaced by one that stores its arguments in a global list and
// answers with a global flag. SetUp empties the list and sets the flag for each test; within a
// test the list keeps growing, so a test with several imports clears it or counts on from the
// entries already there.
struct Eingespielt {
  std::int16_t area;
  tProgFile entry;
  tProgDoku doku;
  Text source;
};
std::vector<Eingespielt> gEingespielt;
bool gEinspielenOk = true;

class UplTest : public test::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    gEingespielt.clear();
    gEinspielenOk = true;
    // Entry and description arrive by reference, so they are copied as they stand at the moment of
    // the call. The message is filled on success too; the LOG shows it just for a failure, after a
    // "?".
    UplHooks.fileEinspielen = [](std::int16_t area, int, tProgFile& e, tProgDoku& d, const Text& src,
                                 Text& msg, std::size_t) {
      gEingespielt.push_back({area, e, d, src});
      msg = "Datei existiert bereits.";
      return gEinspielenOk;
    };
    MakeDir(TauschUpDownPath);
    for (const char* n : {"TEST.ZIP", "A.ZIP", "B.ZIP", "X.ZIP"}) Datei(n);
  }
  static void Datei(const std::string& name) {
    std::ofstream(platform::MapPath(TauschUpDownPath + name), std::ios::binary) << "PK";
  }
  // The LOG of an infile of one UPL block with these lines.
  std::string Upl(const std::vector<std::string>& zeilen) {
    std::vector<std::string> z = {"#UPL"};
    z.insert(z.end(), zeilen.begin(), zeilen.end());
    z.push_back("#");
    return Import(z);
  }
};

TEST_F(UplTest, AnnouncedFileGoesToThePublicAreaWithTheCallerAsSender) {
  EXPECT_EQ(Upl({":FTEST.ZIP", ":KB1", "::Ein Test"}), "#UPL\r\n!Datei TEST.ZIP einsortiert.\r\n#\r\n");
  ASSERT_EQ(gEingespielt.size(), 1u);
  const Eingespielt& e = gEingespielt[0];
  EXPECT_EQ(e.area, 0);
  EXPECT_EQ(e.source, TauschUpDownPath + "TEST.ZIP");
  EXPECT_EQ(e.entry.Name.str(), "TEST.ZIP");
  EXPECT_EQ(e.entry.Krit[0], 1);
  EXPECT_EQ(e.entry.Absender, 4);
  // " @ TESTBOX" has 10 characters, so its first match must lie right at the end: in a text of 21
  // characters, at position 11.
  EXPECT_EQ(e.entry.AbsenderText.str().find(" @ TESTBOX"), e.entry.AbsenderText.str().size() - 10)
      << e.entry.AbsenderText.str();
  EXPECT_EQ(e.entry.Tag, Today());
  ASSERT_EQ(e.doku.Anzahl, 1);
  EXPECT_EQ(e.doku.Zeilen[1], "Ein Test");

  // The list is not cleared before this import, so its call is entry 1. A file without "::" lines
  // still gets one description line, the placeholder.
  Upl({":FTEST.ZIP"});
  ASSERT_EQ(gEingespielt.size(), 2u);
  EXPECT_EQ(gEingespielt[1].doku.Anzahl, 1);
  EXPECT_EQ(gEingespielt[1].doku.Zeilen[1], "<Beschreibung fehlt>");
  EXPECT_EQ(gEingespielt[1].entry.Krit[0], 0) << "the state is reset between blocks";
}

TEST_F(UplTest, FilesAreInstalledAtTheirEndLineAndAtTheBlocksEnd) {
  // ":#" closes A.ZIP and passes its text on to the LOG; B.ZIP has no such line and is installed
  // when the block ends. The sixth "::" line brings the message, and the first five stay.
  EXPECT_EQ(Upl({":FA.ZIP", ":#Zweite Datei", ":FB.ZIP", "::1", "::2", "::3", "::4", "::5", "::6"}),
            "#UPL\r\n!Datei A.ZIP einsortiert.\r\n#Zweite Datei\r\n"
            "!Zu viele :-Zeilen angegeben (max. 5)\r\n!Datei B.ZIP einsortiert.\r\n#\r\n");
  ASSERT_EQ(gEingespielt.size(), 2u);
  EXPECT_EQ(gEingespielt[0].entry.Name.str(), "A.ZIP");
  EXPECT_EQ(gEingespielt[1].doku.Anzahl, 5);
  EXPECT_EQ(gEingespielt[1].doku.Zeilen[5], "5");

  gEingespielt.clear();
  gEinspielenOk = false;
  // The first three lines open no file and leave one message between them. The missing file does
  // not stop the block: X.ZIP still gets to the installer, whose refusal follows.
  EXPECT_EQ(Upl({":#", ":f", "Fx", ":FNOTHERE.ZIP", ":#", ":FX.ZIP"}),
            "#UPL\r\n!\"F\"-Zeile ignoriert\r\n?Datei " + TauschUpDownPath +
                "NOTHERE.ZIP nicht gefunden.\r\n?Datei existiert bereits.\r\n#\r\n");
  EXPECT_EQ(gEingespielt.size(), 1u) << "only X.ZIP reached the installer";
}

TEST_F(UplTest, RecipientsAndGroupsChooseTheArea) {
  struct Case {
    const char* what;
    std::vector<std::string> zeilen;
    std::string log;
    int area;  // -1: nothing installed
  };
  // With a person as recipient the area is 511. A refused recipient gives a "!" line, and a "?"
  // line follows if the file has none left; a refused group gives just its own "?" line.
  const Case cases[] = {
      {"a local recipient", {":AEva Strauss", ":FX.ZIP"}, "!Datei X.ZIP einsortiert.\r\n", 511},
      {"another box only",
       {":AJens Meier @ NORD", ":FX.ZIP"},
       "!Empfänger außerhalb dieser Box nicht erlaubt.\r\n?Kein gültiger Empfänger angegeben.\r\n"_cp, -1},
      {"nobody of that name",
       {":AOtto Nix", ":FX.ZIP"},
       "!Empfänger OTTO NIX nicht gefunden.\r\n?Kein gültiger Empfänger angegeben.\r\n"_cp, -1},
      {"no such group", {":GNOSUCHGROUP", ":FX.ZIP"}, "?Gruppe NOSUCHGROUP nicht gefunden.\r\n", -1},
      {"no such group, then a recipient",
       {":GNOSUCHGROUP", ":AEva Strauss", ":FX.ZIP"},
       "?Gruppe NOSUCHGROUP nicht gefunden.\r\n!Datei X.ZIP einsortiert.\r\n", 511},
      {"the name before a refused group is dropped",
       {":FX.ZIP", ":GNOSUCHGROUP"}, "?Gruppe NOSUCHGROUP nicht gefunden.\r\n", -1},
      {"no upload right in the group",
       {":GTECHNIK", ":FX.ZIP"}, "?In die Gruppe TECHNIK dürfen Sie nichts hochladen.\r\n"_cp, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gEingespielt.clear();
    EXPECT_EQ(Upl(c.zeilen), "#UPL\r\n" + c.log + "#\r\n");
    ASSERT_EQ(gEingespielt.size(), c.area < 0 ? 0u : 1u);
    if (c.area >= 0) {
      EXPECT_EQ(gEingespielt[0].area, c.area);
    }
  }
  EXPECT_EQ(gEingespielt[0].entry.User[0], 4);

  // The ninth recipient is refused with a message, but the file still goes out with the eight
  // before it, User[7] being the last.
  std::vector<std::string> neun(9, ":AEva Strauss");
  neun.push_back(":FX.ZIP");
  gEingespielt.clear();
  EXPECT_EQ(Upl(neun), "#UPL\r\n!Zu viele Empfänger angegeben (max. 8).\r\n!Datei X.ZIP einsortiert.\r\n#\r\n"_cp);
  ASSERT_EQ(gEingespielt.size(), 1u);
  EXPECT_EQ(gEingespielt[0].entry.User[7], 4) << "the same user may be named twice";

  // The upload right alone is not enough: the same refusal comes until the group's MitPrTeil is
  // set as well. The area then lies between 1 and 510, apart from the public 0 and the personal
  // 511.
  UplHooks.uploadErlaubt = [](std::int16_t) { return true; };
  gEingespielt.clear();
  EXPECT_EQ(Upl({":GTECHNIK", ":FX.ZIP"}),
            "#UPL\r\n?In die Gruppe TECHNIK dürfen Sie nichts hochladen.\r\n#\r\n"_cp)
      << "a group without a file area takes no file";
  GrupTab[FindGrup("TECHNIK")].MitPrTeil = true;
  EXPECT_EQ(Upl({":GTECHNIK", ":FX.ZIP"}), "#UPL\r\n!Datei X.ZIP einsortiert.\r\n#\r\n");
  ASSERT_EQ(gEingespielt.size(), 1u);
  EXPECT_GT(gEingespielt[0].area, 0);
  EXPECT_LT(gEingespielt[0].area, 511);
}

TEST_F(UplTest, CriterionLines) {
  struct Case {
    const char* zeile;
    int klasse;  // 1..4, 0: none changed
    int wert;
    const char* log;
  };
  // B, T, S and C fill Krit[0] to Krit[3]. "$10" is hexadecimal, giving 16, and a blank before the
  // number is allowed. A small class letter is reported, while an unreadable value or one outside
  // 0 to 255 is ignored without a message.
  const Case cases[] = {
      {":KB3", 1, 3, ""},   {":KT12", 2, 12, ""}, {":KS$10", 3, 16, ""}, {":KC 7", 4, 7, ""},
      {":Kb3", 0, 0, "!Unbekannter K-Zeilentyp: b\r\n"}, {":KBx", 0, 0, ""},
      {":KB256", 0, 0, ""}, {":KB-1", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    gEingespielt.clear();
    EXPECT_EQ(Upl({c.zeile, ":FX.ZIP"}), std::string("#UPL\r\n") + c.log + "!Datei X.ZIP einsortiert.\r\n#\r\n");
    ASSERT_EQ(gEingespielt.size(), 1u);
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(gEingespielt[0].entry.Krit[k - 1], k == c.klasse ? c.wert : 0) << "class " << k;
  }
}

TEST_F(UplTest, PrivilegedLinesAreForBoxesGatewaysAndTheSysop) {
  const std::vector<std::string> zeilen = {":FX.ZIP", ":SOtto @ NORD", ":E199901021030", ":I$1F", ":BNORDBOX12"};
  EXPECT_EQ(Upl(zeilen),
            "#UPL\r\n!Sie dürfen keine S-Zeile angeben.\r\n!Sie dürfen keine E-Zeile angeben.\r\n"
            "!Sie dürfen keine I-Zeile angeben.\r\n!Sie dürfen keine B-Zeile angeben.\r\n"
            "!Datei X.ZIP einsortiert.\r\n#\r\n"_cp);
  ASSERT_EQ(gEingespielt.size(), 1u);
  EXPECT_EQ(gEingespielt[0].entry.FileId, 0);
  EXPECT_EQ(gEingespielt[0].entry.Absender, 4);

  Als(-1002);
  gEingespielt.clear();
  EXPECT_EQ(Upl(zeilen), "#UPL\r\n!Datei X.ZIP einsortiert.\r\n#\r\n");
  ASSERT_EQ(gEingespielt.size(), 1u);
  const tProgFile& e = gEingespielt[0].entry;
  EXPECT_EQ(e.AbsenderText.str(), "Otto @ NORD");
  EXPECT_EQ(e.Absender, 0);
  // The E line reads as year, month, day, hour and minute: 199901021030 is 2 January 1999, 10:30,
  // stored as minute 630.
  EXPECT_EQ(e.Tag, DayNumber(2, 1, 99));
  EXPECT_EQ(e.Minute, 10 * 60 + 30);
  EXPECT_EQ(e.FileId, 31);
  // The box name is cut to eight characters, so the 2 of NORDBOX12 is lost.
  EXPECT_EQ(e.FileIdBox.str(), "NORDBOX1");

  gEingespielt.clear();
  // Still as caller -1002: an unreadable date or number is passed over silently. "12x" gives
  // FileId 0, not 12.
  EXPECT_EQ(Upl({":FX.ZIP", ":Eheute", ":I12x"}), "#UPL\r\n!Datei X.ZIP einsortiert.\r\n#\r\n");
  ASSERT_EQ(gEingespielt.size(), 1u);
  EXPECT_EQ(gEingespielt[0].entry.Tag, Today());
  EXPECT_EQ(gEingespielt[0].entry.FileId, 0);
}

// Only a plain name of the upload directory is moved into an area.
TEST_F(UplTest, AnnouncedNamesMustBeOneDosName) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Refused are path signs, a drive, a wildcard, a name over eight or an extension over three
  // characters, and "..". Blanks at the end and small letters are accepted.
  const Case cases[] = {
      {"..\\QUSER.DAT", false}, {"A\\B", false},     {"A/B", false},   {"C:X", false},
      {"*.ZIP", false},         {"NAME.TOOLONG", false}, {"NAMETOOLONG.Z", false},
      {"TEST.ZIP  ", true},     {"test.zip", true}, {"..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEingespielt.clear();
    const std::string log = Upl({std::string(":F") + c.name});
    EXPECT_EQ(gEingespielt.size(), c.ok ? 1u : 0u) << log;
    if (!c.ok) {
      EXPECT_TRUE(Hat(log, "?Ungültiger Dateiname: "_cp + TrimRight(c.name))) << log;
    }
  }
}

}  // namespace
}  // namespace quor
