// The block check of the import: which tag sets make which message, references by internal
// numbers and temporary ids, the caller's rights, the stored header lines.
#include <gtest/gtest.h>

#include "exchange/import_fixture.h"
#include "messages/q7msgein.h"
#include "store/q7grplo.h"

namespace quor {
namespace {

class BlockTest : public test::ImportTest {
 protected:
  std::int16_t technik = 0;
  void SetUp() override {
    ImportTest::SetUp();
    technik = FindGrup("TECHNIK");
    InclGrpSet(technik, AktUser->Mitglied);
  }
  // A personal message stored directly, with the header lines an import gives.
  static std::uint16_t PM(std::int16_t von, std::int16_t an, const Text& betreff, char zustand = 'N',
                          const Text& kopf = "Von : Jens Meier @ TESTBOX (Di, 22.12.26 09:00)\rAn  : Eva Strauss @ TESTBOX\r") {
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = von;
    rec.Empfaenger = an;
    rec.Zustand = zustand;
    rec.Betreff = betreff;
    rec.Tag = Today();
    const std::string text = kopf + "\rText\r";
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return rec.Nummer;
  }
  static Text Nr(char kind, std::uint16_t n) { return Text(1, kind) + std::to_string(Kopf(kind, n).MsgId.Serial.get()) + "@TESTBOX"; }
};

TEST_F(BlockTest, TagSetsAndPartnerKindsGiveTheirKindOrTheRefusal) {
  struct Case {
    std::int16_t wer;
    std::vector<std::string> zeilen;  // behind "#<n>"
    char kind;                        // stored kind, or 0
    std::string meldung;              // a LOG line that must be there
  };
  const std::string e = "E" + TauschZeitText(Today(), 540);
  const Case cases[] = {
      {4, {"AJens Meier", "WHallo", ":t"}, 'P', "=P1@TESTBOX"},
      {4, {"AJens Meier", ":t"}, 'P', ""},
      {4, {"AJens Meier", "WHallo", ":t", "VOtto"}, 0, "? A W : V"},
      {4, {"AJens Meier", "WHallo"}, 0, "? A W, keine \":\"-Zeile(n)"},
      {4, {"AJens Meier", "WHallo", "IX", ":t"}, 0, "?I/O/N nicht erlaubt"},
      {4, {"AJens Meier", "WHallo", "YFIDO", ":t"}, 0, "?Y nicht erlaubt"},
      {4, {"AJens Meier", "WHallo", "DX", ":t"}, 0, "?\"DX\" illegal, nur L/Q/N erlaubt"},
      {4, {"AJens Meier", "BQ"}, 0, "?\"BQ\" illegal, nur Z/G/W/K/X erlaubt"},
      {4, {"AKeiner Da", "WHallo", ":t"}, 0, ""},
      {4, {"GTECHNIK", "WHallo", ":t"}, 'A', "=A1@TESTBOX"},
      {4, {"GTECHNIK", "WHallo", "DQ", "Xr-", ":t"}, 'A', "!X-Zeile: R-Flag nur für Gates erlaubt."_cp},
      {4, {"GNIX", "WHallo", ":t"}, 0, "?Gruppe \"NIX\" nicht gefunden"},
      {4, {"GTEXTE", "WHallo", ":t"}, 0, "?In dieser Gruppe dürfen nur Mitglieder schreiben."_cp},
      {4, {"GTECHNIK", ":t"}, 0, "? G :"},
      {-1002, {"AJens Meier", "WHallo", ":t", "VOtto @ NORD", e}, 'P', ""},
      {-1002, {"AJens Meier", "WHallo", ":t", "VOtto @ NORD"}, 0, "?Muß V- und E-Zeile haben"_cp},
      {-1002, {"AJens Meier", "WHallo", ":t", "VJens Meier @ TESTBOX", e}, 0, "?Absender dieser Box nicht erlaubt"},
      {-1002, {"AJens Meier", "BQ", e}, 0, "?\"BQ\" illegal, nur Z/A/T/Y/G/W/K/X erlaubt"},
      {-1002, {"GTECHNIK", "WHallo", ":t", "VOtto @ NORD", e, "YFIDO", "INr1@nord"}, 'A', "!=Nr1@nord"},
      {-3, {"AJens Meier", "WHallo", ":t", "VHans @ FIDO", e, "YFIDO"}, 0, "?Y nicht erlaubt"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wer) + " " + c.zeilen[0] + " " + c.meldung);
    Als(c.wer);
    std::vector<std::string> z = {"#b" + std::to_string(++n)};
    z.insert(z.end(), c.zeilen.begin(), c.zeilen.end());
    z.push_back("#");
    const std::uint16_t p = Anzahl('P'), a = Anzahl('A');
    const std::string log = Import(z);
    EXPECT_EQ(Anzahl('P'), p + (c.kind == 'P' ? 1 : 0)) << log;
    EXPECT_EQ(Anzahl('A'), a + (c.kind == 'A' ? 1 : 0)) << log;
    if (!c.meldung.empty()) EXPECT_NE(log.find(c.meldung + "\r\n"), std::string::npos) << log;
    if (c.kind == 0) EXPECT_NE(log.find("\r\n?"), std::string::npos) << log;
  }
  EXPECT_EQ(Body('P', 2), "t\r");
  EXPECT_EQ(Kopf('P', 2).Betreff.str(), "(nicht vorhanden)");
  EXPECT_EQ(Kopf('A', 2).Zustand, 2) << "the D line's distribution";
  EXPECT_EQ(Kopf('A', 2).RFlag, 0);
  EXPECT_EQ(TextVon('P', 3).rfind("Von : Otto @ NORD (Mi, 23.12.26 09:00)\rAn  : Jens Meier @ TESTBOX\r\r", 0), 0u)
      << TextVon('P', 3);
}

TEST_F(BlockTest, NewcomersWriteOnlyIntoThePublicGroup) {
  MsgEinHooks.neulingSperre = [] { return true; };
  const std::string log = Import({"#1", "GTECHNIK", "WHallo", ":t", "#"});
  EXPECT_TRUE(Hat(log, "?Schreibzugriff für Neulinge nicht gestattet"_cp)) << log;
}

TEST_F(BlockTest, StoredHeaderLinesComeInTheirOrder) {
  Als(-1002);
  const std::string w(40, 'w');
  const std::string log = Import({"#P17@NORD", "AJens Meier", "W" + w, ":Text", "VOtto @ NORD",
                                  "E" + TauschZeitText(Today(), 540), "NOtto Normal", "OBox Nord",
                                  "IP17@nord", "Rältere@nord"_cp, "YFIDO", "Mtext/plain", "Totto@nord",
                                  "Fde.talk", "Sotto@fido", "=xref", "#"});
  ASSERT_EQ(Anzahl('P'), 1) << log;
  EXPECT_EQ(TextVon('P', 1),
            "Von : Otto @ NORD (Mi, 23.12.26 09:00)\rName: Otto Normal\rBox : Box Nord\r"
            "An  : Jens Meier @ TESTBOX\rWg. : " + w + "\rMId : <P17@nord>\rRId : <ältere@nord>\r"_cp
            "Gate: FIDO\rMIME: text/plain\rAntw: otto@nord\r"
            "Abs.: otto@fido\rXRef: xref\r\rText\r");
  EXPECT_EQ(Kopf('P', 1).Betreff.str(), std::string(28, 'w') + "..");
  EXPECT_EQ(Kopf('P', 1).MsgId.Serial, 17) << "the declared id";
  EXPECT_EQ(Kopf('P', 1).MsgId.Box, 2);
  EXPECT_TRUE(Hat(log, "!FollowUp bei persönlicher Nachricht ignoriert."_cp)) << log;
  EXPECT_TRUE(Hat(log, "=P17@NORD")) << log;
  EXPECT_TRUE(Hat(log, "!=P17@nord")) << log;
}

}  // namespace
}  // namespace quor
