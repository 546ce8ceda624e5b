// The statistics reports byte for byte on small fixtures: the user file, the load files, the
// message base and the call log's day files.
#include "services/q7bericht.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/q7glob.h"
#include "calls/q7ende.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "services/q7meter.h"
#include "services/services_fixture.h"

namespace quor {
namespace {

using test::Rep;
using test::ServicesTest;

const std::string kCrLf = "\r\n";

class BerichtTest : public ServicesTest {
 protected:
  // The device writes into this string, so a test that runs several reports clears it between
  // them.
  std::string out;
  TextDev dev;
  // Load data by day and hour, in seconds. Day 1 is yesterday. Summe is a running call total with
  // the newest value first, so the calls of day d are Summe[d-1] minus Summe[d].
  tAuslastung ung{};
  tOfflineZeit off{};
  void SetUp() override {
    ServicesTest::SetUp();
    TxOpenMemory(dev, &out);
    QuorVar.AnrufeGesamt = 1234;
  }
  // Writes the records as raw memory images. Whatever a test leaves unset goes out as zero, which
  // the reports take as a day without a record.
  void WriteLoad() {
    box.Write("QUORLAST.UNG", std::string(reinterpret_cast<const char*>(&ung), sizeof ung));
    box.Write("QUORLAST.OFF", std::string(reinterpret_cast<const char*>(&off), sizeof off));
  }
  // A message header as the base stores it.
  static std::string Par(char art, std::uint16_t nr, std::int16_t empf, std::uint16_t tag, std::uint16_t len) {
    // Starts from an all-zero record, so fields not passed in have a known value in the file.
    tPar p{};
    p.Art = art;
    p.Nummer = nr;
    p.Empfaenger = empf;
    p.Tag = tag;
    p.TextLaenge = len;
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
};

// Only users with an age enter the average: (30 + 41) / 2 = 35.5, with Eva counted among the three
// users but not here. In the second part nobody has an age, and the report must print 0 rather
// than divide by zero. Without the net definition the box name is just QUOR.
TEST_F(BerichtTest, UserStatistics) {
  tBen jens = Ben(1, "JENS", "MEIER", 'M', 10);
  jens.Alter = 30;
  tBen karl = Ben(3, "KARL", "WEG", 'M', 3);
  karl.Alter = 41;
  Users({jens, Ben(2, "EVA", "STRAUSS", 'W', 5), karl});
  MeterStart(false);
  ASSERT_TRUE(BenutzerStatistik(dev));
  EXPECT_EQ(out,
            "Die QUOR TESTBOX hat z.Zt. 3 eingetragene Benutzer,\r\n"
            "davon 1 Weiblein und 2 M\x84nnlein.\r\n"
            "\r\n"
            "Durchschnittsalter: 35.5\r\n"
            "\r\n"
            "Bis jetzt gab es 1234 Anrufe bei der QUOR TESTBOX.\r\n");
  out.clear();
  Users({Ben(1, "JENS", "MEIER")});
  NetDefDa = false;
  MeterStart(false);
  ASSERT_TRUE(BenutzerStatistik(dev));
  EXPECT_NE(out.find("Die QUOR hat z.Zt. 1 eingetragene"), std::string::npos) << out;
  EXPECT_NE(out.find("Durchschnittsalter: 0\r\n"), std::string::npos) << out;
}

// 48 active users, 12 of them payers; the caller (user 1) leads the list.
TEST_F(BerichtTest, CallStatisticsShowThePaymentShareToSysopsOnly) {
  std::vector<tBen> users;
  for (int i = 1; i <= 48; ++i) {
    tBen b = Ben(static_cast<std::int16_t>(i), "USER", "NR", 'M', 30);
    b.ErsterAnruf = Today();
    b.LetzterAnruf = Today();
    // Every fourth user pays: 12 of 48, the 25.0% expected below. All have 30 calls, so they fall
    // together into the 10-49 class.
    b.Zahler = i % 4 == 0;
    users.push_back(b);
  }
  Users(users);
  const std::string kopf =
      "Anrufe Benutzer\r\n\r\n"
      "1-4   :   0\r\n5-9   :   0\r\n10-49 :  48\r\n50-99 :   0\r\n100-  :   0\r\n1000- :   0\r\n\r\n"
      "D.h. 0 Benutzer haben zwischen 1 und 4 mal die QUOR TESTBOX angerufen usw.\r\n"
      "Der eifrigste Anrufer sind Sie mit 30 Anrufen!\x07\r\n\r\n"
      "Aktive Benutzer (>= 1 Anruf/Woche):  48\r\n";
  const std::string fuss =
      "\r\n"
      "Letzter Anruf:          Benutzer\r\n\r\n"
      "gestern und heute       :  48\r\nIn den letzten 7 Tagen  :  48\r\n"
      "In den letzten 14 Tagen :  48\r\nIn den letzten 4 Wochen :  48\r\n"
      "4 lange Wochen nicht    :   0\r\n\r\n"
      "D.h. gestern und heute haben 48 Benutzer angerufen usw.\r\n\r\n"
      "Bis jetzt gab es insgesamt 1234 Anrufe bei der QUOR TESTBOX.\r\n";
  // Static because the hooks are lambdas without captures; the loop below changes what they return
  // from case to case.
  static bool sysop;
  static std::uint16_t level;
  DienstHooks.istSysop = [] { return sysop; };
  DienstHooks.beitragsLevel = [] { return level; };
  // At level 3 everybody sees the number of payers and only a sysop the percentage as well. At
  // level 2 even the sysop sees neither.
  struct Case {
    bool sysop;
    std::uint16_t level;
    std::string mitte;
  } cases[] = {
      {true, 3, "Den Beitrag bezahlt haben:   12\r\nZahlungsmoral: 25.0%\r\n"},
      {false, 3, "Den Beitrag bezahlt haben:   12\r\n"},
      {true, 2, ""},
  };
  for (const Case& c : cases) {
    sysop = c.sysop;
    level = c.level;
    out.clear();
    MeterStart(true);
    ASSERT_TRUE(AnrufStatistik(dev));
    EXPECT_EQ(out, kopf + c.mitte + fuss) << c.sysop << c.level;
  }
  // Another caller; in a batch run no bell.
  caller = 2;
  out.clear();
  // All users have 30 calls and user 1 stays the leader, so caller 2 gets the impersonal sentence
  // instead of being addressed himself.
  MeterStart(false);
  AnrufStatistik(dev);
  EXPECT_NE(out.find("Der eifrigste Anrufer hat es auf 30 Anrufe gebracht.\r\n"), std::string::npos) << out;
}

// Names match without regard to case, so riscos counts as RiscOS. A system not in the table, here
// CP/M, goes to the last entry.
TEST_F(BerichtTest, OperatingSystems) {
  tBen a = Ben(1, "A", "A"), b = Ben(2, "B", "B"), c = Ben(3, "C", "C");
  a.Rechner = "DOS";
  b.Rechner = "riscos";
  c.Rechner = "CP/M";
  Users({a, b, c});
  MeterStart(false);
  ASSERT_TRUE(BetriebssystemStatistik(dev));
  EXPECT_EQ(out,
            "DOS       :   1     Win 3.1/95:   0\r\n"
            "Windows NT:   0     OS/2      :   0\r\n"
            "Unix/Linux:   0     Mac OS    :   0\r\n"
            "BeOS      :   0     TOS/MagiC :   0\r\n"
            "Amiga OS  :   0     RiscOS    :   1\r\n"
            "Sonstige  :   1\r\n\r\n");
}

// Equal counts share a place. Anna and Bert both have 20 calls and stand first, Bert with his
// number left blank, and Jens follows as 3, not 2. The dollar sign marks a payer, the arrow the
// caller. One payer among four entries gives the 25%.
TEST_F(BerichtTest, TopListPlacesTiesPayersAndTheShare) {
  tBen anna = Ben(2, "ANNA", "A", 'W', 20);
  anna.Zahler = true;
  anna.PLZ = "53111";
  anna.Ort = "BONN";
  Users({Ben(1, "JENS", "MEIER", 'M', 10), anna, Ben(3, "BERT", "B", 'M', 20), Ben(4, "CARL", "C", 'M', 5)});
  // The caller's logged-in record is separate from the user file, so it is given the same count as
  // his entry there.
  AktUser->Anrufe = 10;
  DienstHooks.beitragsLevel = [] { return std::uint16_t{1}; };
  MeterStart(false);
  ASSERT_TRUE(HiScoreListe(dev));
  // Takes the place of postcode and town for users who have none, so the call counts stay aligned.
  const std::string leer(30, ' ');
  EXPECT_EQ(out, "QUOR TESTBOX HiScore Liste\r\n\r\n"
                 "  1. $ Anna A                         53111    Bonn                    20\r\n"
                 "       Bert B                        " + leer + "    20\r\n"
                 "  3.   Jens Meier                    " + leer + "    10<--\r\n"
                 "  4.   Carl C                        " + leer + "     5\r\n"
                 "\r\n"
                 "Von den 4 aktivsten Benutzern haben 1 bezahlt, das sind 25%\r\n");
}

// ^C after the pass: the entries are still counted for the share line, but no more printed.
TEST_F(BerichtTest, CtrlCStopsTheTopListButNotItsCount) {
  tBen anna = Ben(2, "ANNA", "A", 'W', 20);
  anna.Zahler = true;
  Users({Ben(1, "JENS", "MEIER", 'M', 10), anna});
  DienstHooks.beitragsLevel = [] { return std::uint16_t{1}; };
  MeterStart(true);
  // Counting ahead of the break flag lets the pass over the users finish; the flag then meets only
  // the printing. Both users are still counted, hence one of two, 50%.
  BenutzerZaehlen();
  BreakFlag = 1;
  ASSERT_TRUE(HiScoreListe(dev));
  // The flag is global and would stop the output of whatever runs next.
  BreakFlag = 0;
  EXPECT_EQ(out, "QUOR TESTBOX HiScore Liste\r\n\r\n"
                 "\r\n"
                 "Von den 2 aktivsten Benutzern haben 1 bezahlt, das sind 50%\r\n");
}

TEST_F(BerichtTest, TheCallerBelowAFullListGetsHisOwnLine) {
  std::vector<tBen> users;
  // Calls fall from 100 for user 1 to 60 for user 41, so entry 30, the last one printed, has 101 -
  // 30 = 71.
  for (int i = 1; i <= 41; ++i) users.push_back(Ben(static_cast<std::int16_t>(i), "USER", "X", 'M', 101 - i));
  // Seven calls put him behind all 41 others, which gives the 42 in his own line.
  users.push_back(Ben(42, "JENS", "MEIER", 'M', 7));
  Users(users);
  caller = 42;
  DienstHooks.aktUserName = [] { return Text("Jens Meier"); };
  AktUser->Nummer = 42;
  AktUser->Anrufe = 7;
  AktUser->PLZ = "50667";
  // The town is stored in capitals and printed in mixed case; the umlaut has to change too, from
  // 0x99 to 0x94 in the DOS code page.
  AktUser->Ort = "K\x99LN";
  MeterStart(false);
  ASSERT_TRUE(HiScoreListe(dev));
  // Two heading lines, thirty entries, then the blank line and the caller's own line.
  EXPECT_EQ(test::Count(out, kCrLf), 2 + 30 + 2);
  EXPECT_NE(out.find(" 30.   User X"), std::string::npos);
  const std::string eigene = "\r\n 42.   Jens Meier                     50667    K\x94ln                     7\r\n";
  ASSERT_GE(out.size(), eigene.size());
  EXPECT_EQ(out.substr(out.size() - eigene.size()), eigene);
  // The arrow belongs to a caller inside the list; one with a line of his own does not get it.
  EXPECT_EQ(out.find("<--"), std::string::npos);

  // With one call, no own line.
  AktUser->Anrufe = 1;
  out.clear();
  MeterStart(false);
  HiScoreListe(dev);
  // With no own line the report ends at the thirtieth entry, 71 calls, and a blank line.
  EXPECT_EQ(out.substr(out.size() - 10), "    71\r\n\r\n");
  EXPECT_EQ(out.find(" 42. "), std::string::npos);
}

TEST_F(BerichtTest, MessagesPerGroup) {
  Groups({Group("TECHNIK", {gfOefftl}), Group("DATEIEN", {gfOefftl, gfMitPrTeil}), Group("GEHEIM", {gfGeheim}),
          Group("LEER", {gfOefftl})});
  const std::uint16_t h = Heute;
  // Recipient 1 is TECHNIK. Its two messages make 512 + 1024 bytes, 1.5 KB. The one from seven
  // days ago is outside the week and the one from six days ago inside, hence 1 and 1.0. Type X is
  // skipped. The public total of 4 also includes the message to recipient 0 and the one to the
  // secret group, though neither gets a row.
  box.Write("MSG-ALLG.PAR", Par('A', 1, 1, static_cast<std::uint16_t>(h - 7), 512) +
                                Par('A', 2, 1, static_cast<std::uint16_t>(h - 6), 1024) +
                                Par('A', 3, 0, h, 100) + Par('X', 4, 1, h, 100) + Par('A', 5, 3, h, 2048));
  // The text files can stay empty because the sizes are taken from the headers.
  box.Write("MSG-ALLG.DAT", "");
  box.Write("MSG-PERS.PAR", Par('P', 1, 1, h, 10) + Par('X', 2, 1, h, 10));
  box.Write("MSG-PERS.DAT", "");
  MeterStart(false);
  ASSERT_TRUE(MitteilungsStatistik(dev));
  EXPECT_EQ(out, "\r\n"
                 "Es gibt 1 pers\x94nliche und 4 \x94" "ffentliche Mitteilungen.\r\n"
                 "\r\n"
                 "                                          Mitteilungen   KB\r\n"
                 "Gruppe                                    gesamt/7 Tage  gesamt/7 Tage\r\n"
                 "LEER                                           0      0     0.0    0.0\r\n"
                 "TECHNIK                                        2      1     1.5    1.0\r\n");
}

TEST_F(BerichtTest, HourlyTableWithHour23Alone) {
  // 1000 of 3600 seconds make 27.8% for the hour, but of a whole day only 1.2%. The 16 minutes 40
  // seconds are cut to 0:16, not rounded up. The totals 110 and 100 give the 10 calls.
  ung.Stunden[1][23] = 1000;
  ung.Summe[0] = 110;
  ung.Summe[1] = 100;
  WriteLoad();
  MeterStart(false);
  // The example sentence is about a drawn hour. Fixing the draw makes it repeatable, and hour 23
  // is the only one with callers to choose.
  MeterZufall = [](std::uint32_t) { return std::uint32_t{0}; };
  ASSERT_TRUE(AuslastungTabelle(dev));
  const std::string nichts = "     0.0%      0.0%  100.0%";
  std::string tabelle;
  for (int h = 0; h < 12; ++h) {
    // Builds a five-character hour label: 0 gives a blank, 0-1 and a blank, 9 a blank and 9-10, 12
    // just 12-13.
    auto feld = [](int s) { return (s < 10 ? " " : "") + std::to_string(s) + "-" + std::to_string(s + 1) + (s + 1 < 10 ? " " : ""); };
    tabelle += feld(h) + nichts + "    " + feld(h + 12) + (h == 11 ? std::string("    27.8%      0.0%   72.2%") : nichts) + kCrLf;
  }
  EXPECT_EQ(out, "Auslastung der QUOR TESTBOX in den letzten 1 Tagen:\r\n\r\n"
                 "Stunde  Auslastung durch    Frei    Stunde  Auslastung durch    Frei\r\n"
                 "          User    System                      User    System\r\n" +
                     tabelle +
                     "\r\n"
                     "D.h. zwischen 23 und 24 Uhr ist die QUOR TESTBOX im Schnitt zu 27.8% besetzt,\r\n"
                     "ist f\x81r 0.0% offline und wartet zu 72.2% der Zeit auf Anrufe.\r\n"
                     "\r\n"
                     "Im Durchschnitt \x81" "ber die letzten 1 Tage ist die QUOR TESTBOX jeden Tag f\x81r\r\n"
                     "24:00 Stunden online, das sind 100.0% des Tages. F\x81r 10 Anrufe am Tag\r\n"
                     "werden davon 1.2% (0:16 Stunden) ben\x94tigt.\r\n");
  // These two check against literal text, so a mistake in the label helper above cannot hide the
  // same mistake in the report.
  EXPECT_NE(out.find(" 0-1      0.0%"), std::string::npos);
  EXPECT_NE(out.find("    12-13    "), std::string::npos);
}

// Negative values that cancel leave no hour with callers: the table ends without its example.
TEST_F(BerichtTest, ACancellingLoadFileEndsTheTable) {
  // Hour 0 sums to 100 - 100 and hour 1 to -50 + 50, so both end at zero. Each day alone still has
  // a sum other than zero, so the average speaks of 2 days.
  ung.Stunden[1][0] = 100;
  ung.Stunden[1][1] = -50;
  ung.Stunden[2][0] = -100;
  ung.Stunden[2][1] = 50;
  WriteLoad();
  MeterStart(false);
  MeterZufall = [](std::uint32_t n) { return n; };
  ASSERT_TRUE(AuslastungTabelle(dev));
  EXPECT_EQ(out.find("D.h. zwischen"), std::string::npos);
  EXPECT_NE(out.find("Im Durchschnitt \x81" "ber die letzten 2 Tage"), std::string::npos) << out;
}

// Ten equal days, each 37.5% off line and busy a tenth of its time on line.
TEST_F(BerichtTest, DailyAverageAsTimesOfDay) {
  for (int d = 1; d <= 10; ++d) {
    // Nine full hours are 37.5% of the day and leave 15:00 on line. The 3600 + 1800 busy seconds
    // set below are 1:30, a tenth of those 15 hours and not of 24.
    for (int h = 0; h < 9; ++h) off.Stunden[d][h] = 3600;
    ung.Stunden[d][12] = 3600;
    ung.Stunden[d][13] = 1800;
    // Runs from 1000 down to 100, and the zero after the loop closes the row, so each of the ten
    // days has a difference of 100 calls.
    ung.Summe[d - 1] = 100.0 * (11 - d);
  }
  ung.Summe[10] = 0;
  WriteLoad();
  MeterStart(false);
  // The average works on what this call has loaded, so it must come first.
  ASSERT_TRUE(AuslastungLesen(dev));
  AuslastungSchnitt(dev);
  EXPECT_EQ(out, "Im Durchschnitt \x81" "ber die letzten 10 Tage ist die QUOR TESTBOX jeden Tag f\x81r\r\n"
                 "15:00 Stunden online, das sind 62.5% des Tages. F\x81r 100 Anrufe am Tag\r\n"
                 "werden davon 10.0% (1:30 Stunden) ben\x94tigt.\r\n");
}

// Hour 23 alone is busy at 27.8%, near the 27% of the top row. The drawing is built here column by
// column, so changes to its smoothing or scale show up in this test.
TEST_F(BerichtTest, LoadGraph) {
  ung.Stunden[1][23] = 1000;
  ung.Summe[0] = 110;
  ung.Summe[1] = 100;
  WriteLoad();
  MeterStart(false);
  ASSERT_TRUE(AuslastungLesen(dev));
  AuslastungGraph(dev);
  std::string label = "     ";
  for (int h = 0; h < 24; ++h) label += (h < 10 ? "0" : "") + std::to_string(h) + "-";
  label += "00";
  // The block of hour 23 stands at columns 71..73, its shoulders reach into the neighbours' blocks.
  const int skala[20] = {0, 1, 2, 4, 5, 7, 8, 9, 11, 12, 14, 15, 17, 18, 19, 21, 22, 24, 25, 27};
  std::string rows;
  for (int r = 19; r >= 1; --r) {
    // Up to row 7 the curve also touches its neighbours: a star at column 70, the end of hour 22,
    // and one at column 2, the start of hour 0, because the curve wraps around midnight. Up to row
    // 13 the hour's block is three wide; above that only its middle column is left.
    std::string row = r <= 7 ? " *" + std::string(67, ' ') + "*###" : r <= 13 ? std::string(70, ' ') + "###"
                                                                              : std::string(71, ' ') + "#";
    rows += ">" + std::string(skala[r] < 10 ? " " : "") + std::to_string(skala[r]) + "% " + row + kCrLf;
  }
  EXPECT_EQ(out, kCrLf + label + kCrLf + rows + label + kCrLf);
  // That is 79 columns, one less than an 80-column screen, so the line does not wrap.
  EXPECT_EQ(label.size(), 5u + 24 * 3 + 2);
}

TEST_F(BerichtTest, WeekCalendarsWithKa) {
  ung.Stunden[1][9] = 1800;
  ung.Summe[0] = 105;
  ung.Summe[1] = 100;
  WriteLoad();
  MeterStart(false);
  ASSERT_TRUE(AuslastungLesen(dev));
  // With 0 as the last argument the newest day falls under Sunday. The rows then hold 3 + 21 + 7 =
  // 31 days, oldest first, with blanks before the first one. The newest shows 105 - 100 = 5 calls
  // on the left and 1800 of 86400 seconds, 2.1%, on the right.
  WochenKalender(dev, "Links", "Rechts", TagAnrufeText, TagBelegtText, 0);
  const std::string ka = "  k.a", b5(5, ' '), tage = "  Mo   Di   Mi   Do   Fr   Sa   So";
  EXPECT_EQ(out, "Links" + std::string(35, ' ') + "Rechts\r\n" + tage + "      " + tage + kCrLf +
                     Rep(b5, 4) + Rep(ka, 3) + b5 + Rep(b5, 4) + Rep(ka, 3) + kCrLf +
                     Rep(Rep(ka, 7) + b5 + Rep(ka, 7) + kCrLf, 3) +
                     Rep(ka, 6) + "    5" + b5 + Rep(ka, 6) + "  2.1" + kCrLf + kCrLf);
  out.clear();
  // Without a second text function only the left calendar is printed, its title still padded to 40
  // columns: 17 characters and 23 blanks.
  WochenKalender(dev, "Offline-Zeit in %", "", TagOfflineText, nullptr, 0);
  EXPECT_EQ(out.substr(0, 42), "Offline-Zeit in %" + std::string(23, ' ') + kCrLf);
  EXPECT_EQ(out.find("        Mo"), std::string::npos);
  // A recorded day without off-line time shows 0.0; k.a is kept for days that have no record.
  EXPECT_NE(out.find(Rep(ka, 6) + "  0.0" + b5 + kCrLf + kCrLf), std::string::npos) << out;
}

TEST_F(BerichtTest, DailyLoadNamesThePeakHours) {
  // Half an hour of calls between 9 and 10 makes that hour 50.0% busy, the peak named below, while
  // the same 1800 seconds are only 2.1% of the day in the calendar.
  ung.Stunden[1][9] = 1800;
  ung.Summe[0] = 105;
  ung.Summe[1] = 100;
  WriteLoad();
  MeterStart(false);
  ASSERT_TRUE(TagesAuslastung(dev));
  EXPECT_NE(out.find("Auslastung in % (Peak):" + std::string(17, ' ') + "Auslastung in % ( 9-10) Uhr:\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Im Durchschnitt der letzten 1 Tage hatte die QUOR TESTBOX von  9 bis 10 Uhr \r\n"
                     "mit 50.0% die h\x94" "chste Auslastung. \r\n\r\n"),
            std::string::npos);
  // Day 1 is yesterday, Tuesday 22.12.2026: the fourth line holds the days up to Sunday 20.12.
  EXPECT_NE(out.find("  Mo   Di   Mi   Do   Fr   Sa   So\r\n" + Rep(std::string(5, ' '), 4)), std::string::npos);
  // Monday has no record, Tuesday has the figure, and the days after it stay blank because they
  // are not over yet.
  EXPECT_NE(out.find("  k.a  2.1     "), std::string::npos) << out;
}

TEST_F(BerichtTest, CallLogStatistics) {
  // Of the seven lines in both files four are calls: 101, 102, 105 and 106. The AUTO line is mail
  // exchange with another box, the start line has no caller, and the last line lacks a call
  // number. A dollar sign after the call count makes Hans a payer, but the guest stays a guest in
  // spite of his.
  box.Write("QCALL.Mo",
            "   101) 10:00:00 144ARQ           Jens Meier C:  12  T:60 le 10:30\r\n"
            "   102) 11:00:00 TAST                   Gast C:   0$ T:10 le\r\n"
            "   103) 12:00:00 AUTO              Box Nord C:   5  T:60 Tausch-Ok\r\n"
            "   105) 14:00:00 9600                     X C:   1\r\n");
  box.Write("QCALL.DiB",
            "QUOR TESTBOX - V7.96 - Start 21.12.26 08:00:00\r\n"
            "   106) 15:00:00 FAST            Hans Zahler C:  50$ T:60 le\r\n"
            "                             Gast Meier C:  13  T:60 le\r\n");
  MeterStart(false);
  UmlautSatz = 0;  // the caller device writes the umlaut as two letters
  ASSERT_TRUE(LogFileStatistik(dev));
  // A column without calls, as it stands in a row that has some.
  const std::string null0 = "    0  0.0";
  EXPECT_EQ(out, "\r\nLog-File Statistik \x81" "ber die letzten 14 Tage\r\n\r\n"
                 "\r\n"
                 "   2 Tage (Log-Files) analysiert.\r\n"
                 "   7 Zeilen gelesen.\r\n"
                 "   4 Anrufe registriert.\r\n"
                 "\r\n"
                 "          Gesamt    <=2400    96-144    168-192   216-336   ISDN      Tast.\r\n"
                 "Anrufer  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %\r\n"
                 "\r\n"
                 "G\x84ste  " "   1  25.0" + Rep(null0, 5) + "    1 100.0\r\n" +
                     "User    " "   2  50.0" + null0 + "    1 50.0" + "    1 50.0" + Rep(null0, 3) + kCrLf +
                     "Zahler  " "   1  25.0" + null0 + null0 + "    1 100.0" + Rep(null0, 3) + kCrLf +
                     kCrLf +
                     "Gesamt  " "   4 100.0" + null0 + "    1 25.0" + "    2 50.0" + null0 + null0 +
                     "    1 25.0" + kCrLf + kCrLf);
  // A caller with umlauts gets one blank more; without calls a row is its label alone.
  UmlautSatz = 2;
  box.Write("QCALL.Mo", "");
  box.Write("QCALL.DiB", "");
  out.clear();
  LogFileStatistik(dev);
  EXPECT_NE(out.find("\r\nG\x84ste   \r\nUser    \r\nZahler  \r\n\r\nGesamt  \r\n\r\n"), std::string::npos) << out;
}

TEST_F(BerichtTest, SpeedsIntoColumns) {
  // Column 0 holds the total, so real columns start at 1. A number is read up to the first other
  // character, so 24K counts like 24. The limits are tested from both sides: 144 is still column 3
  // and 145 already 4. Text without a number, even an empty one, goes to column 2, except for the
  // words with a column of their own and AUTO, which is not counted at all.
  struct Case {
    const char* speed;
    int spalte;  // 0: not counted
  } cases[] = {{"TAST", 1}, {"DIR", 1}, {"FAST", 4}, {"AUTO", 0}, {"24", 2}, {"24K", 2}, {"144AR", 3},
               {"145", 4}, {"192", 4}, {"288", 5}, {"600", 5}, {"64000", 6}, {"", 2}, {"X", 2}};
  for (const Case& c : cases) {
    // The counters are global and add up, so they are cleared before each case.
    std::memset(LogZaehler, 0, sizeof LogZaehler);
    LogAnrufZaehlen(c.speed, LogUser);
    EXPECT_EQ(LogZaehler[LogAlle][0], c.spalte == 0 ? 0 : 1) << c.speed;
    if (c.spalte != 0) {
      // A call is booked twice, once for its own group and once for all callers together.
      EXPECT_EQ(LogZaehler[LogAlle][c.spalte], 1) << c.speed;
      EXPECT_EQ(LogZaehler[LogUser][c.spalte], 1) << c.speed;
    }
  }
}

TEST_F(BerichtTest, InfoRowsRunOneBatchReport) {
  Users({Ben(1, "JENS", "MEIER")});
  // The third letter chooses the report, in either case, but is not always the key itself: O
  // stands for R. An unknown letter gives a NUL.
  EXPECT_EQ(MeterInfoTaste("JQO"), 'R');
  EXPECT_EQ(MeterInfoTaste("jqb"), 'B');
  EXPECT_EQ(MeterInfoTaste("JQX"), '\0');
  // Needs no MeterStart from the caller, unlike the reports called directly in the other tests.
  EXPECT_TRUE(MeterInfo("JQB", dev));
  EXPECT_EQ(out.rfind("Die QUOR TESTBOX hat z.Zt. 1 eingetragene Benutzer,", 0), 0u) << out;
  // The list a report may build must be gone after the run, or the next one would start with old
  // entries.
  EXPECT_EQ(HiScore, nullptr);
  EXPECT_EQ(Sent(), "");  // no progress bar in a batch run
  EXPECT_FALSE(MeterInfo("JQT", dev));  // no load files
}

}  // namespace
}  // namespace quor
