// The statistics' gathering: the user-file pass with its classes and the top list, the load files
// with their days, peaks and percentages, the access rule and the run.
#include "services/q7meter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/q7config.h"
#include "calls/q7ende.h"
#include "line/q7devio.h"
#include "services/q7bericht.h"
#include "services/services_fixture.h"

namespace quor {
namespace {

using test::ServicesTest;

class MeterTest : public ServicesTest {
 protected:
  tAuslastung ung{};
  tOfflineZeit off{};
  void WriteLoad() {
    box.Write("QUORLAST.UNG", std::string(reinterpret_cast<const char*>(&ung), sizeof ung));
    box.Write("QUORLAST.OFF", std::string(reinterpret_cast<const char*>(&off), sizeof off));
  }
  std::string out;
  TextDev dev;
  void SetUp() override {
    ServicesTest::SetUp();
    TxOpenMemory(dev, &out);
  }
};

// Five users counted (a program account and a deleted one are not), the caller with 25 calls.
TEST_F(MeterTest, TheUserPassCountsClassesRankSystemsAndTheTopList) {
  const std::int32_t t = Today();
  auto day = [&](std::int32_t back) { return static_cast<std::uint16_t>(t - back); };
  tBen jens = Ben(1, "JENS", "MEIER", 'M', 25);
  jens.ErsterAnruf = day(10);
  jens.LetzterAnruf = day(0);
  tBen anna = Ben(2, "ANNA", "A", 'W', 26);  // 26 calls in 182 days: one a week
  anna.ErsterAnruf = static_cast<std::uint16_t>(t + 1 - 182);
  anna.LetzterAnruf = day(1);
  anna.Rechner = "dos ";
  anna.Alter = 30;
  anna.Ort = "BONN";
  anna.PLZ = "53111";
  anna.Zahler = true;
  tBen bert = Ben(3, "BERT", "B", 'M', 26);  // 183 days: not active
  bert.ErsterAnruf = static_cast<std::uint16_t>(t + 1 - 183);
  bert.LetzterAnruf = day(7);
  bert.Rechner = "Dos";
  tBen prog = Ben(4, "CARL", "C", 'P', 500);
  tBen weg = Ben(5, "KARL", "WEG", 'M', 500);
  weg.Status = 'X';
  tBen dora = Ben(6, "DORA", "D", 'W', 26);
  dora.LetzterAnruf = day(14);
  dora.Rechner = "Unix/Linux";
  tBen emil = Ben(7, "EMIL", "E", 'M', 100);  // hidden
  emil.Versteckt = true;
  emil.ErsterAnruf = day(0);
  emil.LetzterAnruf = day(28);
  emil.Rechner = "OS/2";
  emil.Alter = 41;
  Users({jens, anna, bert, prog, weg, dora, emil});
  AktUser->Anrufe = 25;

  MeterStart(false);
  BenutzerZaehlen();
  ASSERT_TRUE(BenutzerGezaehlt());
  const tMeterZaehler& z = MeterZaehler;
  EXPECT_EQ(z.Benutzer, 5);
  EXPECT_EQ(z.Maenner, 3);
  EXPECT_EQ(z.Frauen, 2);
  EXPECT_EQ(z.Aktive, 2);  // Anna, and Emil with 100 calls since today
  EXPECT_EQ(z.Zahler, 1);
  EXPECT_DOUBLE_EQ(z.AlterSumme, 71);
  EXPECT_EQ(z.MitAlter, 2);
  const std::uint16_t klassen[kAnrufKlassen] = {0, 0, 4, 0, 1, 0};
  for (int i = 0; i < kAnrufKlassen; ++i) EXPECT_EQ(z.AnrufKlasse[i], klassen[i]) << i;
  // Yesterday counts in the classes below 2, 7 and 14 days and in the one of at most 27.
  const std::uint16_t letzte[kLetzteKlassen] = {2, 2, 3, 4, 1};
  for (int i = 0; i < kLetzteKlassen; ++i) EXPECT_EQ(z.LetzterAnruf[i], letzte[i]) << i;
  EXPECT_EQ(z.Rang, 4);  // Anna, Bert, Dora; the hidden Emil does not count
  EXPECT_EQ(z.Betriebssystem[0], 1);  // the caller's empty system
  EXPECT_EQ(z.Betriebssystem[1], 2);  // "dos " and "Dos"
  EXPECT_EQ(z.Betriebssystem[4], 1);
  EXPECT_EQ(z.Betriebssystem[5], 1);

  // Equal calls keep the order of the file; the hidden user is left out for a caller.
  ASSERT_EQ(z.HiScoreZahl, 5);
  const char* names[] = {"Anna A", "Bert B", "Dora D", "Jens Meier", ""};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(HiScore[i].Name.str(), names[i]) << i;
  EXPECT_EQ(HiScore[0].Ort.str(), "Bonn");
  EXPECT_EQ(HiScore[0].PLZ.str(), "53111");
  EXPECT_EQ(HiScore[0].Zahler, 1);
  EXPECT_EQ(HiScore[3].Nummer, 1);
  EXPECT_EQ(HiScore[4].Anrufe, 0);

  // A sysop sees the hidden user in the list, at his place.
  DienstHooks.istSysop = [] { return true; };
  MeterStart(false);
  BenutzerZaehlen();
  EXPECT_EQ(HiScore[0].Name.str(), "Emil E");
  EXPECT_EQ(HiScore[1].Name.str(), "Anna A");
  MeterExit();
  EXPECT_EQ(HiScore, nullptr);
}

TEST_F(MeterTest, TheUserPassRunsOncePerRunAndAgainAfterCtrlC) {
  Users({Ben(1, "JENS", "MEIER")});
  MeterStart(true);
  BreakFlag = 1;
  EXPECT_FALSE(BenutzerStatistik(dev));
  EXPECT_FALSE(BenutzerGezaehlt());
  EXPECT_EQ(out, "");
  BreakFlag = 0;
  BenutzerZaehlen();
  EXPECT_TRUE(BenutzerGezaehlt());
  EXPECT_EQ(MeterZaehler.Benutzer, 1);
  // Within the run the file is not read again.
  Users({Ben(1, "JENS", "MEIER"), Ben(2, "EVA", "STRAUSS")});
  BenutzerZaehlen();
  EXPECT_EQ(MeterZaehler.Benutzer, 1);
  MeterStart(true);
  BenutzerZaehlen();
  EXPECT_EQ(MeterZaehler.Benutzer, 2);
}

TEST_F(MeterTest, OnlyRow31GivesThirtyOneDays) {
  ung.Stunden[31][5] = 600;
  WriteLoad();
  MeterStart(false);
  ASSERT_TRUE(AuslastungLesen(dev));
  EXPECT_EQ(MeterTage, 31);
  EXPECT_EQ(OfflineTage, 0);
  EXPECT_EQ(MeterDaten->SpitzeStunde, 5);
  EXPECT_NEAR(BelegtProzent[5], 600.0 / (31 * 3600) * 100, 1e-9);
  EXPECT_EQ(OfflineProzent[5], 0);
}

TEST_F(MeterTest, DaysCallsPeaksAndPercentages) {
  // Day 1: 20 calls, busy at 3 and 5 alike (the later hour is the day's highest), off line
  // all day; day 2: 10% busy of its time on line, the counter falling.
  ung.Stunden[1][3] = 1800;
  ung.Stunden[1][5] = 1800;
  ung.Stunden[2][3] = 4320;
  ung.Stunden[2][4] = 4320 - 3600;
  ung.Summe[0] = 120.4;
  ung.Summe[1] = 100;
  ung.Summe[2] = 110;
  for (int h = 0; h < 24; ++h) off.Stunden[1][h] = 3600;
  WriteLoad();
  MeterStart(false);
  ASSERT_TRUE(AuslastungLesen(dev));
  EXPECT_EQ(MeterTage, 2);
  EXPECT_EQ(OfflineTage, 1);
  const tMeterDaten& m = *MeterDaten;
  EXPECT_EQ(m.TagAnrufe[0], 20);
  EXPECT_EQ(m.TagAnrufe[1], 0);  // a falling counter
  EXPECT_EQ(m.AnrufeSchnitt, 10);
  EXPECT_EQ(m.TagMaxStunde[0], 5);
  EXPECT_EQ(m.TagMax[1], 4320);
  EXPECT_EQ(m.SpitzeStunde, 3);  // 1800 + 4320
  EXPECT_EQ(m.SpitzeSumme, 6120);
  EXPECT_EQ(m.TagSpitze[0], 1800);
  // The day off line adds 0 to the busy sum, 100 to the offline sum.
  EXPECT_NEAR(BelegtSumme, 4320 * 100.0 / 86400 * 1.0 + 720 * 100.0 / 86400, 1e-9);
  EXPECT_NEAR(OfflineSumme, 100, 1e-9);
  EXPECT_NEAR(OfflineProzent[0], 100, 1e-9);

  EXPECT_EQ(TagAnrufeText(1), "20");
  EXPECT_EQ(TagBelegtText(1), "100.0");  // busy seconds of a day without time on line
  EXPECT_EQ(TagOfflineText(1), "100.0");
  EXPECT_EQ(TagDauerText(1), "    3");
  EXPECT_EQ(TagSpitzeStundeText(1), "5");
  EXPECT_EQ(TagSpitzeText(1), " 50.0");
  EXPECT_EQ(TagMaxStundeText(1), " 50.0");
  for (tTagText f : {TagOfflineText, TagBelegtText, TagAnrufeText, TagDauerText, TagSpitzeStundeText,
                     TagSpitzeText, TagMaxStundeText}) {
    EXPECT_EQ(f(2), "k.a");
    EXPECT_EQ(f(31), "k.a");
  }
}

TEST_F(MeterTest, NoPastDayIsReported) {
  ung.Stunden[0][10] = 3600;  // the running day only
  WriteLoad();
  MeterStart(false);
  EXPECT_FALSE(AuslastungLesen(dev));
  EXPECT_EQ(out, "Am ersten Tag gibt es noch keine Auslastung!\r\n");
  box.Write("QUORLAST.UNG", "short");
  out.clear();
  EXPECT_FALSE(AuslastungTabelle(dev));
  EXPECT_EQ(out, "Am ersten Tag gibt es noch keine Auslastung!\r\n");
}

TEST_F(MeterTest, AccessByClassAndAWrongLetterIsFatal) {
  struct Case {
    const char* letter;
    std::uint8_t klasse;
    bool erlaubt;
  } cases[] = {{"G", 0, true}, {"U", 1, false}, {"U", 2, true}, {"s", 3, false}, {"S", 5, true}};
  static std::uint8_t klasse = 0;
  DienstHooks.userKlasse = [] { return klasse; };
  for (const Case& c : cases) {
    box.Write("quor.cfg", std::string("QuorPath := '\\'\r\nQuorMeter.ZugangAb := '") + c.letter + "'\r\n");
    test::ResetModules(box);
    DienstHooks.userKlasse = [] { return klasse; };
    klasse = c.klasse;
    EXPECT_EQ(MeterErlaubt(), c.erlaubt) << c.letter << int(c.klasse);
  }
  std::string screen;
  box.Write("quor.cfg", "QuorPath := '\\'\r\nQuorMeter.ZugangAb := 'X'\r\n");
  test::ResetModules(box);
  TxOpenMemory(ConfigScreen, &screen);
  MeterInit();
  EXPECT_NE(screen.find("QuorMeter.ZugangAb nicht in [GNUZS]!"), std::string::npos) << screen;
  TxAssignClosed(ConfigScreen);
}

TEST_F(MeterTest, TheMenuOffersTheTopListToSysopsAndEndsTheRun) {
  Users({Ben(1, "JENS", "MEIER")});
  HartesLimit = 1000;
  ZeitLimit = 600;
  Keys("Z");
  QuorMeterMenue();
  std::string s = Sent();
  EXPECT_NE(s.find("Log(F)ile-Statistik"), std::string::npos) << s;
  EXPECT_EQ(s.find("(H)iScore-Liste"), std::string::npos);
  EXPECT_EQ(HiScore, nullptr);
  DienstHooks.istSysop = [] { return true; };
  Keys("BZ");
  QuorMeterMenue();
  s = Sent();
  EXPECT_NE(s.find("(H)iScore-Liste"), std::string::npos);
  EXPECT_NE(s.find("Die QUOR TESTBOX hat z.Zt. 1 eingetragene Benutzer,"), std::string::npos);
  EXPECT_NE(s.find("Benutzerliste: 0% ]"), std::string::npos) << "an interactive run shows the bar";
  EXPECT_EQ(HiScore, nullptr);
}

}  // namespace
}  // namespace quor
