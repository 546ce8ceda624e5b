#include "messages/q7utilt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/q7term.h"
#include "messages/dialog_fixture.h"
#include "messages/q7empf.h"

namespace quor {
namespace {

using test::Count;

class Utilt : public test::DialogTest {
 protected:
  // The personal messages stored, with their texts.
  std::vector<std::pair<tPar, std::string>> Personal() {
    std::vector<std::pair<tPar, std::string>> r;
    ResPar('P');
    for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
      tPar rec = *p;
      r.emplace_back(rec, std::string(GetData(rec)));
    }
    return r;
  }
};

TEST_F(Utilt, NotifyStoresAPersonalMessageFromTheSysops) {
  Notify("Quor", "Ein Betreff, der viel zu lang ist", {"Erste", "Zweite", "", "nach der Leerzeile"}, 3,
         "Sysop" + AtOwnBox);
  Notify("Quor", "HACK?", {"Eins", "Zwei", "Drei"}, 1, "Jens Meier");
  auto msgs = Personal();
  ASSERT_EQ(msgs.size(), 2u);
  const tPar& a = msgs[0].first;
  EXPECT_EQ(a.Art, 'P');
  EXPECT_EQ(a.Autor, -1);
  EXPECT_EQ(a.Empfaenger, -1);
  EXPECT_EQ(a.Zustand, 'N');
  EXPECT_EQ(a.Vorgaenger, 0);
  EXPECT_EQ(a.Tag, Today());
  EXPECT_EQ(a.Minuten, 600);
  EXPECT_EQ(a.Betreff.str(), "Ein Betreff, der viel zu lang ");
  EXPECT_EQ(msgs[0].second,
            "Von : Quor @ TESTBOX (Mi, 23.12.26 10:00)\rAn  : SysOp @ TESTBOX\r\rErste\rZweite\r");
  EXPECT_EQ(msgs[1].first.Empfaenger, 1);
  EXPECT_EQ(msgs[1].second,
            "Von : Quor @ TESTBOX (Mi, 23.12.26 10:00)\rAn  : Jens Meier @ TESTBOX\r\rEins\rZwei\r");
}

TEST_F(Utilt, NotifyToNobodyKnownOnlyWritesTheCallLog) {
  Notify("Quor", "HACK?", {"Zeile 1", "Zeile 2"}, 1, "Niemand Da");
  EXPECT_TRUE(Personal().empty());
  EXPECT_NE(log.find("\r\n\a### Fehler in Notify: Empf\x84nger \"Niemand Da\" unbekannt\r\n"
                     "    Von: Quor An: Niemand Da Wegen: HACK?\r\n"
                     "    Text: \r\n"
                     "Zeile 1\r\nZeile 2\r\n"),
            std::string::npos)
      << log;
}

TEST_F(Utilt, NotifyCutsALongTextAtAWholeLine) {
  std::vector<Text> lines(400, Text(80, 'x'));
  Notify("Quor", "Lang", lines, 399, "Sysop");
  auto msgs = Personal();
  ASSERT_EQ(msgs.size(), 1u);
  const std::string& t = msgs[0].second;
  EXPECT_LE(t.size(), static_cast<std::size_t>(kMaxTextLaenge));
  EXPECT_GT(t.size(), static_cast<std::size_t>(kMaxTextLaenge) - 82);
  EXPECT_EQ(t.back(), '\r');
  std::string body = t.substr(t.find("\r\r") + 2);
  EXPECT_EQ(body.size() % 81, 0u);  // whole lines of 80 and their CR
}

TEST_F(Utilt, DatumPruefenChecksAndNormalises) {
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {
      {"1.2.", true, "01.02.26"},     {"31.2.97", false, ""},       {"29.2.96", true, "29.02.96"},
      {"29.2.97", false, ""},         {"1.13", false, ""},          {"1.2.3.4", false, ""},
      {"5.5.75", true, "05.05.75"},   {"5.5.79", true, "01.01.80"}, {"", true, "23.12.26"},
      {" 7/3/05 ", true, "07.03.05"}, {"1.2.3..", true, "01.02.03"}, {"a.1", false, ""},
      {"100.1", false, ""},           {"0.1.", false, ""},          {"29.2.00", true, "29.02.00"},
      {"1..97", false, ""},
  };
  for (const Case& c : cases) {
    Text d = c.in;
    EXPECT_EQ(DatumPruefen(d), c.ok) << c.in;
    if (c.ok) { EXPECT_EQ(d, c.out) << c.in; }
  }
}

TEST_F(Utilt, DatumEingebenShortFormsAndTheFuture) {
  struct Case {
    const char* keys;
    bool allowFuture;
    const char* out;
    int bells;
    const char* said;
  } cases[] = {
      {"0\r", false, "23.12.26", 0, ""},
      {"-7\r", false, "16.12.26", 0, ""},
      {"MO\r", false, "21.12.26", 0, ""},  // a Wednesday: the Monday two days before
      {"mi\r", false, "16.12.26", 0, ""},  // the Wednesday a week before
      {"sa\r", false, "19.12.26", 0, ""},
      {"S\r\r", false, "", 1, ""},
      {"\r", false, "", 0, ""},
      {"24.12.26\r\r", false, "", 1, "\r\nRufen Sie doch morgen wieder an.\r\n\a"},
      {"5.5.75\r\r", false, "", 1, "Rufen Sie doch in 17665 Tagen wieder an."},
      {"24.12.26\r", true, "24.12.26", 0, ""},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    Text d = "x";
    DatumEingeben(d, c.allowFuture);
    std::string sent = Sent();
    EXPECT_EQ(d, c.out) << c.keys;
    EXPECT_EQ(Count(sent, "\a"), c.bells) << c.keys << sent;
    EXPECT_NE(sent.find(c.said), std::string::npos) << c.keys << sent;
    EXPECT_NE(sent.find("Datum eingeben: "), std::string::npos) << sent;
  }
}

TEST_F(Utilt, GruppeWaehlenExactPrefixHiddenAndLists) {
  InclGrpSet(3, AktUser->Leser);
  struct Case {
    const char* keys;
    bool ok;
    std::int16_t nr;
    const char* said;
    const char* never;
  } cases[] = {
      {"technik\r", true, 1, "", "? (J/N)"},
      {"te\rnj", true, 3, "TECHNIK? (J/N) N", ""},
      {"te\r\x1b", false, 0, "TECHNIK? (J/N) ", "TEXTE?"},
      {"ge\r\r", false, 0, "Diese Gruppe gibt's nicht.\r\n\r\n", "GEHEIM"},
      {"+:*\r\r", false, 0, "\r\nTEXTE\r\n", "TECHNIK"},
      {"l\r\r", false, 0, "\r\nINTERN\r\nTECHNIK\r\nTEXTE\r\n", "GEHEIM"},
      {"intern\r", false, 4, "Sie sind nicht in dieser Gruppe.\r\n", ""},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    std::int16_t nr = 0;
    EXPECT_EQ(GruppeWaehlen(nr, false), c.ok) << c.keys;
    std::string sent = Sent();
    EXPECT_EQ(nr, c.nr) << c.keys;
    if (c.ok) { EXPECT_EQ(AktGrup.Name.str(), GrupName(c.nr)); }
    EXPECT_NE(sent.find(c.said), std::string::npos) << c.keys << sent;
    if (*c.never) { EXPECT_EQ(sent.find(c.never), std::string::npos) << c.keys << sent; }
  }
  // A guest reading a group open to registered users only.
  AktUser->Nummer = 0;
  Keys("technik\r");
  std::int16_t nr = 0;
  EXPECT_FALSE(GruppeWaehlen(nr, false));
  EXPECT_NE(Sent().find("Sie sind kein eingetragener Benutzer.\r\n"), std::string::npos);
}

TEST_F(Utilt, TheBarForTotalZeroInBothSets) {
  const std::string start = "Pack: 0% ]...............:...............[ 100%\rPack: 0% ]";
  UmlautSatz = 0;
  BalkenStart("Pack", 0);
  BalkenSchritt(0);
  BalkenEnde();
  EXPECT_EQ(Sent(), start + std::string(31, '#') + "[ 100%\r\n");

  port->ClearSent();
  UmlautSatz = 2;
  BalkenStart("Pack", 0);
  BalkenEnde();
  std::string halves;
  for (int i = 0; i < 31; ++i) halves += "\xdd\b\xdb";
  EXPECT_EQ(Sent(), start + halves + "[ 100%\r\n");
}

TEST_F(Utilt, TheBarRoundsAndNeverMovesBack) {
  UmlautSatz = 0;
  BalkenStart("X", 10);
  port->ClearSent();
  BalkenSchritt(5);  // 15.5 marks
  EXPECT_EQ(Sent(), std::string(16, '#'));
  BalkenSchritt(3);
  BalkenSchritt(11);  // beyond the total
  EXPECT_EQ(Sent(), std::string(16, '#'));
}

TEST_F(Utilt, UmlautsInTheCallersSet) {
  UmlautSatz = 0;
  EXPECT_EQ(UmlautText("Grüße aus Österreich"_cp), "Gruesse aus Oesterreich");
  EXPECT_EQ(UmlautZeichen('x'), "x");
  for (std::uint8_t set = 1; set < kUmlautSatzCount; ++set) {
    UmlautSatz = set;
    EXPECT_EQ(UmlautText("äöüÄÖÜß"_cp), UmlautCodes[set]) << int(set);
  }
}

}  // namespace
}  // namespace quor
