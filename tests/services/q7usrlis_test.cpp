/*
 * Checks the user list from the single line up to the menu. UserListZeile formats an entry,
 * UserListSuche and UserListSortiert run the same filters in file order and in name order, and the
 * dialog and menu are driven by typed keys. The list functions write to a text device that fills a
 * string, so lines can be compared character by character. Day, fee level and the switches for the
 * marks are globals that the tests set before a call; the last suite loads the settings from a
 * configuration file instead.
 */
#include "services/q7usrlis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7time.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "base/q7config.h"
#include "platform/dospath.h"
#include "services/usred_fixture.h"
#include "support/configbox.h"

namespace quor {
namespace {

using test::Count;

class UsrLis : public test::UserServicesTest {
 protected:
  // The device appends to this string, so a test that lists more than once must clear it in
  // between. It has to outlive the use of dev.
  std::string out;
  TextDev dev;
  void SetUp() override {
    UserServicesTest::SetUp();
    TxOpenMemory(dev, &out);
  }
  // The first line of one user's entry (no header).
  std::string Zeile1(tBen b, bool extended = false) {
    out.clear();
    // A count of 0 would make UserListZeile print the header first; starting at 1 suppresses it.
    std::int32_t count = 1;
    UserListZeile(dev, extended, b, count);
    return out.substr(0, out.find("\r\n"));
  }
  // An entry's first line is 78 characters wide and its last four are the marks, in the order call
  // count, speed, payment, inactivity.
  std::string Marks(const tBen& b) { return Zeile1(b).substr(74); }
  // The user numbers listed, in order, from the lines of a list.
  static std::vector<int> Numbers(const std::string& s) {
    std::vector<int> r;
    std::size_t p = 0, e;
    while ((e = s.find("\r\n", p)) != std::string::npos) {
      const std::string line = s.substr(p, e - p);
      p = e + 2;
      // Keeps the first lines of entries: they are 78 wide, while the second line of an extended
      // entry starts with a blank and the header with "Name". The user number stands right-aligned
      // in columns 69 to 72, counted from 0. Text without a closing line break is ignored.
      if (line.size() == 78 && line[0] != ' ' && line.compare(0, 4, "Name") != 0)
        r.push_back(std::stoi(line.substr(69, 4)));
    }
    return r;
  }
};

TEST_F(UsrLis, ALineIsWrittenColumnByColumn) {
  tBen b = Rec(1, "JENS", "MEIER");
  b.PLZ = "D-12345";
  b.Ort = "BAD AIBLING";
  b.Alter = 7;
  b.Rechner = "Unix/Linux";
  b.Anrufe = 12;
  b.Baud = 14400;
  b.Zahler = true;
  b.ZahlTag = DayNumber(24, 12, 96);
  b.ErsterAnruf = DayNumber(1, 2, 96);
  b.Strasse = "HAUPTSTR. 1";
  b.Telefon = "089-123";
  b.Promi = 2;
  b.Status = 'S';
  Store({b});
  BeitragsLevel = 1;
  // With 0 the header is due, and the call raises the count to 1. The second call below passes
  // that 1 on and so gets no header.
  std::int32_t count = 0;
  UserListZeile(dev, true, b, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Cp437ToUtf8(out),
            "Name                      PLZ      Ort               Alter Betr.syst. Nr.\r\n"
            " GSP $Datum   seit zuletzt Anrufe  Straße               Telefon\r\n"
            "\r\n"
            "Jens Meier                D-12345  Bad Aibling           7 Unix/Linux   1 +4$ \r\n"
            " MSZ $241296 010296 231226 #   12  Hauptstr. 1          089-123\r\n");
  out.clear();
  b.Zahler = false;
  // Age 0 is printed as blanks, not as a number, and an unpaid account loses both the dollar marks
  // and the payment date, while the columns stay in place.
  b.Alter = 0;
  b.Status = 'N';
  b.Promi = 0;
  UserListZeile(dev, true, b, count);
  EXPECT_EQ(out,
            "Jens Meier                D-12345  Bad Aibling             Unix/Linux   1 +4  \r\n"
            " M           010296 231226 #   12  Hauptstr. 1          089-123\r\n");
}

TEST_F(UsrLis, MarksForCallsSpeedPaymentAndInactivity) {
  // Each row varies what one of the first three marks depends on. Twelve calls give "-" when the
  // last was 30 days ago but "+" after 3 days. A nonzero SpeedAlt of 1200 wins over 64000 and
  // gives "1". Payment shows "$" at level 1 but not at level 0, and 30 unpaid calls bring "/" at
  // level 4 but not at level 3.
  struct Case {
    const char* what;
    int calls, sinceLast, speed, speedAlt, level;
    bool paid;
    const char* marks;
  } cases[] = {
      {"12 calls, last 30 days ago", 12, 30, 0, 0, 0, false, "-T  "},
      {"12 calls, last 3 days ago", 12, 3, 9600, 0, 0, false, "+9  "},
      {"5 calls", 5, 0, 2400, 0, 0, false, " 2  "},
      {"26 calls", 26, 0, 300, 0, 0, false, "#3  "},
      {"200 calls", 200, 0, 64000, 0, 0, false, "*I  "},
      {"57600", 3, 0, 57600, 0, 0, false, " H  "},
      {"older speed field wins", 3, 0, 64000, 1200, 0, false, " 1  "},
      {"paid at level 1", 3, 0, 0, 0, 1, true, " T$ "},
      {"paid at level 0", 3, 0, 0, 0, 0, true, " T  "},
      {"unpaid, 30 calls, level 4", 30, 0, 0, 0, 4, false, "#T/ "},
      {"unpaid, 30 calls, level 3", 30, 0, 0, 0, 3, false, "#T  "},
  };
  for (const Case& c : cases) {
    tBen b = Rec(1, "A", "B");
    b.Anrufe = static_cast<std::uint16_t>(c.calls);
    b.LetzterAnruf = static_cast<std::uint16_t>(Heute - c.sinceLast);
    // A first call 2000 days back keeps the average interval long: 12 calls make over 160 days
    // each, so 30 days of silence are far from the inactivity mark.
    b.ErsterAnruf = static_cast<std::uint16_t>(Heute - 2000);
    b.Baud = c.speed;
    b.SpeedAlt = static_cast<std::uint16_t>(c.speedAlt);
    b.Zahler = c.paid;
    BeitragsLevel = static_cast<std::uint16_t>(c.level);
    EXPECT_EQ(Marks(b), c.marks) << c.what;
  }
  // Away for ten times the average interval: 20 calls between day 1000 and 1099.
  tBen b = Rec(1, "A", "B");
  b.Anrufe = 20;
  b.ErsterAnruf = 1000;
  b.LetzterAnruf = 1099;
  // The 20 calls are about 5 days apart, which puts the limit at 50 days. Day 1148 is 49 days
  // after the last call and stays blank; day 1149 is the 50th and gets the mark.
  Heute = 1148;
  EXPECT_EQ(Marks(b)[3], ' ');
  Heute = 1149;
  EXPECT_EQ(Marks(b)[3], '?');
  b.ErsterAnruf = 1100;  // first call after the last: no interval, no mark
  EXPECT_EQ(Marks(b)[3], ' ');
  UserlisteAnrufzaehler = UserlisteBaudrate = UserlisteInaktivitaet = false;
  // Brings back the first call that earned "?", so the blank columns now come from the switches
  // and not from the dates.
  b.ErsterAnruf = 1000;
  EXPECT_EQ(Marks(b), "    ");
}

TEST_F(UsrLis, PostcodeAreasAndShortDates) {
  struct Case {
    const char *stored, *area;
    // An area without a country prefix also matches a stored code that has one, but an area with a
    // prefix needs the same prefix in the record. A stored code shorter than the area, or an empty
    // one, does not match.
    bool match;
  } cases[] = {{"12345", "123", true},   {"D-12345", "123", true}, {"D-12345", "D-1", true},
               {"12345", "D-1", false},  {"A-1234", "D-1", false}, {"123", "1234", false},
               {"", "1", false}};
  for (const Case& c : cases) EXPECT_EQ(PlzPasst(c.stored, c.area), c.match) << c.stored << " " << c.area;
  EXPECT_EQ(DatumKurz(DayNumber(24, 12, 96)), "241296");
  // A very small day number still yields a date, not blanks.
  EXPECT_EQ(DatumKurz(5), "010180");
}

TEST_F(UsrLis, FiltersAndPrivacyInBothOrders) {
  // Numbers follow the order in Store: 1 Anna, 2 the hidden user, 3 the one with sex P, 4 the
  // deleted one, 5 Bernd, 6 Carl.
  tBen a = Rec(0, "ANNA", "ZANDER");
  a.Rechner = "Amiga OS  ";
  a.PLZ = "D-80331";
  tBen versteckt = Rec(0, "HANS", "HEIMLICH");
  versteckt.Versteckt = true;
  tBen prog = Rec(0, "PROG", "RAMM");
  prog.Geschlecht = 'P';
  tBen weg = Rec(0, "WEG", "GEGANGEN");
  weg.Status = 'X';
  tBen b = Rec(0, "BERND", "BÄCKER");
  b.Zahler = true;
  b.ErsterAnruf = static_cast<std::uint16_t>(Heute - 100);
  b.PLZ = "80999";
  tBen c = Rec(0, "CARL", "BAECKER");
  c.ErsterAnruf = static_cast<std::uint16_t>(Heute - 100);
  Store({a, versteckt, prog, weg, b, c});
  struct Case {
    tUserListArgs args;
    bool extended;
    // Users 2 and 3 appear in extended lists only, and 4 in neither. Sorting treats Ä as AE, so 5
    // and 6 share a surname and the first name decides: 5, 6, then 1. The postcode area "80" finds
    // both D-80331 and 80999, an empty area lets everyone through, and "AMIGA" matches "Amiga OS"
    // regardless of case.
    std::vector<int> file, sorted;
  } cases[] = {
      {{'A', "", "", "", 1, 0, ""}, false, {1, 5, 6}, {5, 6, 1}},
      {{'A', "", "", "", 1, 0, ""}, true, {1, 2, 3, 5, 6}, {5, 6, 2, 3, 1}},
      {{'#', "", "", "", 5, 0, ""}, false, {5, 6}, {5, 6}},
      {{'N', "BAECKER", "BERND", "", 1, 0, ""}, false, {5}, {5}},
      {{'N', "HEIMLICH", "HANS", "", 1, 0, ""}, false, {}, {}},
      {{'N', "HEIMLICH", "HANS", "", 1, 0, ""}, true, {2}, {2}},
      {{'D', "", "", "", 1, static_cast<std::uint16_t>(Heute - 50), ""}, false, {1}, {1}},
      {{'P', "", "", "", 1, 0, "80"}, false, {1, 5}, {5, 1}},
      {{'P', "", "", "", 1, 0, ""}, false, {1, 5, 6}, {5, 6, 1}},
      {{'R', "", "", "AMIGA", 1, 0, ""}, false, {1}, {1}},
      {{'L', "", "", "", 1, 0, ""}, false, {5}, {5}},
  };
  for (const Case& k : cases) {
    out.clear();
    const std::int32_t n = UserListSuche(dev, k.extended, true, k.args);
    EXPECT_EQ(Numbers(out), k.file) << k.args.mode << k.extended << "\n" << out;
    EXPECT_EQ(n, static_cast<std::int32_t>(k.file.size()));
    out.clear();
    EXPECT_EQ(UserListSortiert(dev, k.extended, true, k.args), static_cast<std::int32_t>(k.sorted.size()));
    EXPECT_EQ(Numbers(out), k.sorted) << k.args.mode << k.extended << "\n" << out;
    // The legend closes a list that has entries; an empty result must not print it.
    EXPECT_EQ(Count(out, "Anrufzahl: - +#*"), k.sorted.empty() ? 0 : 1);
  }
}

TEST_F(UsrLis, LegendFollowsTheSwitchesAndTheFeeLevel) {
  BeitragsLevel = 4;
  ListenLegende(dev);
  EXPECT_EQ(Cp437ToUtf8(out),
            "\r\nAnrufzahl: - +#*\r\n\r\nBeitrag bezahlt: $, muß noch zahlen: /\r\n"
            "? scheint z.Z. inaktiv zu sein\r\n\r\n\r\n");
  out.clear();
  BeitragsLevel = 0;
  // Baudrate stays switched on, which shows that it has no line in the legend. With fee level 0
  // nothing but the line breaks is left.
  UserlisteAnrufzaehler = UserlisteInaktivitaet = false;
  ListenLegende(dev);
  EXPECT_EQ(out, "\r\n\r\n");
}

TEST_F(UsrLis, DialogAnswersForNumbersAndNames) {
  Store({Rec(0, "ANNA", "ZANDER"), Rec(0, "BERND", "BECK"), Rec(0, "CARL", "CORN")});
  Keys("9\r");
  UserListDialog('#', false);
  EXPECT_NE(Sent().find("Es gibt nur 3 Benutzer."), std::string::npos) << Sent();
  // A number that is too high gets its own answer, so the general "nobody found" must not follow
  // it.
  EXPECT_EQ(Sent().find("Niemanden"), std::string::npos);
  // The single word is refused and the prompt comes again, which takes the second, complete name.
  Keys("BECK\rBERND BECK\r");
  UserListDialog('N', true);
  EXPECT_NE(Sent().find("Bitte \"Vorname Nachname\" eingeben!!!\a"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Bernd Beck "), std::string::npos) << Sent();
  Keys("HANS HUBER\r");
  UserListDialog('N', false);
  EXPECT_NE(Sent().find("Niemanden gefunden."), std::string::npos) << Sent();
}

TEST_F(UsrLis, ThePayerListIsOfferedFromFeeLevelTwo) {
  Store({Rec(0, "ANNA", "ZANDER")});
  for (int level : {1, 2}) {
    BeitragsLevel = static_cast<std::uint16_t>(level);
    Keys("z");
    UserListMenue();
    EXPECT_EQ(Count(Sent(), "Beitragszahler-"), level == 2 ? 1 : 0) << level;
  }
  // The fee level is still 2 from the last pass, so z is accepted; s before it switches to the
  // sorted list.
  Keys("sz");
  UserListMenue();
  EXPECT_NE(Sent().find("alphabetisch sortiert ausgegeben."), std::string::npos);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The settings from a configuration of the test's, as the program starts them.
class UsrLisConfig : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;
  void Start(const std::string& cfg) {
    test::ConfigInBox(box, screen);
    box.Write("quor.cfg", cfg);
    OpenConfig();
    // Must come after OpenConfig, since it takes the list settings from the configuration just
    // read.
    UsrLisInit();
  }
  void TearDown() override {
    // ConfigScreen writes into the member screen, so it is detached before the fixture is
    // destroyed.
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
  }
};

TEST_F(UsrLisConfig, TheClassLetterAndTheSwitchesInTheirOrder) {
  Start("Userliste.ZugangAb := 'u'\r\nUserliste.Baudrate := FALSE\r\nUserliste.SortiereIUS := FALSE\r\n");
  // The small letter is accepted, and the value is its place in "GNUZS" counted from 0: G is 0, N
  // is 1, U is 2.
  EXPECT_EQ(UserlisteZugangAb, 2);
  EXPECT_FALSE(UserlisteBaudrate);
  EXPECT_FALSE(UserlisteSortiereIUS);
  // The file does not name these three switches, so they show the defaults.
  EXPECT_TRUE(UserlisteSortiereIUU && GruppenlisteOeffentlich && UserlisteInaktivitaet);
  const std::string req = box.Read("prog/quor.Req");
  // Start of a moving lower bound: each key must stand behind the one before it, the first behind
  // the section title. This fixes the order in the file as well as the presence of each key.
  std::size_t at = req.find("Benutzerliste");
  for (const char* key : {"Userliste.ZugangAb", "Userliste.Anrufzaehler", "Userliste.Baudrate",
                          "Userliste.ZahlerStatus", "Userliste.Inaktivitaet", "Gruppenliste.Oeffentlich",
                          "Userliste.SortiereIUU", "Userliste.SortiereIUS"}) {
    const std::size_t p = req.find(key);
    EXPECT_NE(p, std::string::npos) << key << "\n" << req;
    EXPECT_GT(p, at) << key;
    EXPECT_EQ(Count(req, key), 1) << key;
    at = p;
  }
  EXPECT_EQ(screen.find("nicht in"), std::string::npos) << screen;
  // A letter outside the set is reported on the configuration screen together with the letters
  // allowed.
  Start("Userliste.ZugangAb := 'Q'\r\n");
  EXPECT_NE(screen.find("Userliste.ZugangAb nicht in [GNUZS]!"), std::string::npos) << screen;
}

}  // namespace
}  // namespace quor
