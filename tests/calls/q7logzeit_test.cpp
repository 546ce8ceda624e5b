/*
 * Tests how login-time keys in the configuration become a 24-hour table, how that table is
 * printed, and when the sysop's hours apply. Read writes a configuration into a temporary box
 * folder, opens it and has LoginZeitenLesen fill the global LoginZeiten, which the tests then
 * inspect. Complaints about bad keys arrive in log through an in-memory device. Globals such as
 * BeitragsLevel steer the parsing, so a test sets them before it calls Read. The sysop-hours test
 * needs no fixture and runs on a fake clock instead.
 */
#include "calls/q7logzeit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "calls/q7utilg.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "store/qndef.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

// Expected minutes of one hour, in the order guest, user, payer, Geizhals; the braces in the tests
// rely on this order.
struct Hour {
  int g, u, z, k;
};

class LoginTimes : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen, log;

  void SetUp() override {
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    test::ProgramInBox(box, "quor");
    TxOpenMemory(ConfigScreen, &screen);
    TxOpenMemory(CallLogText, &log);
    ConfigStrict(true);
    // These globals outlive a test, and some tests change them, so each test starts again from the
    // state without a fee level.
    BeitragsLevel = 0;
    NeulingFrist = 0;
    GeizhalsNach = 40;
    GeizhalsSchonfrist = 0;
    NetDefDa = false;
  }
  void TearDown() override {
    // The devices write into screen and log, so they are closed before those members are
    // destroyed.
    TxAssignClosed(ConfigScreen);
    TxAssignClosed(CallLogText);
    platform::ResetPaths();
    platform::UseRealClock();
  }
  // Builds the table from "key := value" lines (CP437).
  void Read(const std::string& lines) {
    // Emptied so that log holds only the complaints of the latest table, even when a test calls
    // Read several times.
    log.clear();
    box.Write("quor.cfg", "ConfigRequestFile := FALSE\r\n" + lines);
    OpenConfig();
    LoginZeitenLesen();
  }
  static Hour At(int h) {
    const tLoginZeit& z = LoginZeiten[h];
    return {z.Gast, z.User, z.Zahler, z.Geiz};
  }
  // Both ends are included and the range may cross midnight: 20 to 5 checks 20 to 23, then 0 to 5.
  // The end test follows the check, so equal ends check one hour; to must lie in 0 to 23 or the
  // loop never stops.
  static void ExpectHours(int from, int to, Hour want, const std::string& what) {
    for (int h = from;; h = (h + 1) % 24) {
      Hour got = At(h);
      EXPECT_TRUE(got.g == want.g && got.u == want.u && got.z == want.z && got.k == want.k)
          << what << ": hour " << h << " has " << got.g << "/" << got.u << "/" << got.z << "/" << got.k;
      if (h == to) break;
    }
  }
};

TEST_F(LoginTimes, BuiltInTableWithoutKeys) {
  Read("");
  ExpectHours(0, 2, {45, 45, 45, 45}, "night");
  ExpectHours(3, 12, {60, 60, 60, 60}, "morning");
  ExpectHours(13, 17, {45, 45, 45, 45}, "afternoon");
  ExpectHours(18, 23, {20, 20, 30, 20}, "evening");
  for (int h = 0; h < 24; ++h) EXPECT_EQ(LoginZeiten[h].Prog, kKlasseGast);
}

TEST_F(LoginTimes, KeysFillForwardAroundTheClock) {
  Read("LogInZeitA := '8:60:90'\r\n");
  // A single key covers the whole day, and without a fee level payers and Geizhals get the user's
  // 90 minutes.
  ExpectHours(0, 23, {60, 90, 90, 90}, "one key");

  Read("LogInZeitA := '20:10:20'\r\nLogInZeitB := '6,30,60'\r\n");
  ExpectHours(20, 5, {10, 20, 20, 20}, "A across midnight");
  ExpectHours(6, 19, {30, 60, 60, 60}, "B");

  // The hour decides where an entry applies, not its letter, so swapping A and B gives the same
  // table.
  Read("LogInZeitA := '6:30:60'\r\nLogInZeitB := '20:10:20'\r\n");
  ExpectHours(20, 5, {10, 20, 20, 20}, "letters swapped");
  ExpectHours(6, 19, {30, 60, 60, 60}, "letters swapped");
}

// The fourth and fifth values are optional. A missing or unusable one falls back to the user's
// minutes, and an unusable fourth also discards the fifth: "abc:30" leaves both at 90.
TEST_F(LoginTimes, PayerAndGeizhalsMinutesOnlyWithAFeeLevel) {
  struct Case {
    std::uint16_t level;
    const char* value;
    Hour want;
  } cases[] = {
      {2, "8:60:90:120", {60, 90, 120, 90}},
      {2, "8:60:90", {60, 90, 90, 90}},
      {2, "8:60:90:120:30", {60, 90, 120, 30}},
      {2, "8:60:90:abc:30", {60, 90, 90, 90}},
      {2, "8:60:90:200:250", {60, 90, 200, 250}},
      {2, "8:60:90:120:256", {60, 90, 120, 90}},
      {0, "8:60:90:120:30", {60, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    BeitragsLevel = c.level;
    Read(std::string("LogInZeitA := '") + c.value + "'\r\n");
    ExpectHours(8, 8, c.want, c.value);
    // Unlike a bad hour or bad guest or user minutes, a bad optional value is not reported.
    EXPECT_EQ(log, "") << c.value;
  }
}

TEST_F(LoginTimes, WrongValuesAreReportedAndIgnored) {
  for (const char* v : {"24:10:20", "8:10:200", "-1:10:20", "8:10", "x:1:2", "12345678901:1:2"}) {
    // Key D is valid and fills all 24 hours, which shows that the rejected key C leaves no trace
    // in the table.
    Read(std::string("LogInZeitC := '") + v + "'\r\nLogInZeitD := '8:5:6'\r\n");
    EXPECT_EQ(log, "Config-Var LogInZeitC falsch definiert!\a\r\n") << v;
    ExpectHours(0, 23, {5, 6, 6, 6}, v);
  }
  Read("LogInZeitA := '25:1:1'\r\n");
  ExpectHours(18, 23, {20, 20, 30, 20}, "only a wrong key: built-in table");
}

TEST_F(LoginTimes, ClassLettersAndHintsFollowTheirHours) {
  Read("LogInZeitA := '8:60:90'\r\nLogInProgA := 'Z'\r\nLogInHinweisA := 'Tagsüber'\r\n"_cp
       "LogInZeitB := '22:10:10'\r\nLogInProgB := 'Q'\r\n");
  // The unknown letter Q is reported, but the times of B still apply: 22 to 7 keep the guest
  // class, while A holds 8 to 21.
  EXPECT_EQ(log, "Config-Var LogInProgB falsch definiert!\a\r\n");
  EXPECT_EQ(LoginZeiten[8].Prog, kKlasseZahler);
  EXPECT_EQ(LoginZeiten[21].Prog, kKlasseZahler);
  EXPECT_EQ(LoginZeiten[21].Hinweis, "Tagsüber"_cp);
  EXPECT_EQ(LoginZeiten[23].Prog, kKlasseGast);
  EXPECT_EQ(LoginZeiten[7].Prog, kKlasseGast);
  EXPECT_EQ(LoginZeiten[7].Hinweis, "");
}

TEST_F(LoginTimes, RowsBreakWhereMinutesOrClassChange) {
  Read("LogInZeitA := '8:60:90'\r\nLogInZeitB := '12:60:90'\r\nLogInProgB := 'U'\r\n"
       "LogInZeitC := '18:60:90'\r\n");
  // GleicheStunde returns true when the two hours differ, so true means a new row starts.
  EXPECT_FALSE(GleicheStunde(8, 9));
  EXPECT_FALSE(GleicheStunde(18, 8));  // the hint is no difference
  EXPECT_TRUE(GleicheStunde(11, 12));  // class
  // Hours 2 and 3 both come from key C; changing one minute value is enough to separate them.
  LoginZeiten[3].Geiz = 1;
  EXPECT_TRUE(GleicheStunde(2, 3));
}

TEST_F(LoginTimes, PrintedTable) {
  Read("LogInZeitA := '8:60:90'\r\n");
  std::string out;
  TextDev d;
  TxOpenMemory(d, &out);
  ASSERT_TRUE(LogInZeitenListe(d));
  // Equal hours collapse into one row, and without a fee level the payer and Geizhals columns are
  // absent.
  std::string expectStart =
      "\r\nLogIn-Zeiten der QUOR pro Anruf (in Minuten)\r\n\r\n"
      "Uhrzeit        G\x84ste   User  Hinweise\r\n"
      "-------------------------------------\r\n"
      "00:00 - 23:59     60     90  G \r\n"
      "\r\nProgrammteilzugang ab:  (G)ast, (U)ser, (Z)ahler, (S)ysop\r\n\r\n\r\n\r\n";
  EXPECT_EQ(out.substr(0, expectStart.size()), expectStart);

  // Set before Read, because the fourth and fifth values of key A count only with a fee level.
  BeitragsLevel = 1;
  NeulingFrist = 2;
  GeizhalsSchonfrist = 14;
  NetDefDa = true;
  OwnBoxName = "LANGERNAME";
  Read("LogInZeitA := '8:60:90:100:30'\r\nLogInZeitB := '20:10:20'\r\nLogInHinweisB := 'Abends'\r\n");
  out.clear();
  LogInZeitenListe(d);
  // Two keys give three rows, since the listing starts at midnight and splits B's 20 to 7 there.
  // The box name is cut to five letters, and the 40 calls come from SetUp.
  std::string expectFull =
      "\r\nLogIn-Zeiten der QUOR LANGE pro Anruf (in Minuten)\r\n\r\n"
      "Uhrzeit        G\x84ste   User Zahler Geizh.  Hinweise\r\n"
      "---------------------------------------------------\r\n"
      "00:00 - 07:59     10     20     20     20  G Abends\r\n"
      "08:00 - 19:59     60     90    100     30  G \r\n"
      "20:00 - 23:59     10     20     20     20  G Abends\r\n"
      "\r\nProgrammteilzugang ab:  (G)ast, (N)euling, (U)ser, (Z)ahler, (S)ysop\r\n"
      "\r\n\"Geizh\x84lse\": Benutzer, die nach mehr als 40 Anrufen\r\n"
      "in 14 Tagen noch keinen Beitrag bezahlt haben.\r\n"
      "\r\n\"Neulinge\": Benutzer, die noch keine 2 Tage eingetragen sind.\r\n\r\n\r\n";
  EXPECT_EQ(out.substr(0, expectFull.size()), expectFull);
  // SetUp does not reset the box name, so it is cleared here for later tests.
  OwnBoxName.clear();
  NetDefDa = false;
}

TEST(SysopHours, InsideOrNot) {
  // A span within one day includes both end minutes, while one across midnight excludes them:
  // 22:00 is inside 08:00-22:00 but outside 22:00-06:00.
  struct Case {
    const char* value;
    int h, m;
    bool inside;
  } cases[] = {
      {"08:00-22:00", 8, 0, true},   {"08:00-22:00", 22, 0, true},  {"08:00-22:00", 7, 59, false},
      {"08:00-22:00", 22, 1, false}, {"22:00-06:00", 23, 30, true}, {"22:00-06:00", 5, 59, true},
      {"22:00-06:00", 22, 0, false}, {"22:00-06:00", 6, 0, false},  {"22:00-06:00", 12, 0, false},
      {"00:00-00:00", 0, 0, false},  {"00:00-00:00", 12, 0, false}, {"immer", 0, 0, true},
      {"immer", 23, 59, true},       {"", 12, 0, false},
  };
  for (const Case& c : cases) {
    // The 30 seconds show that only whole minutes count: 22:00:30 is still inside 08:00-22:00.
    platform::SetFakeClock(2026, 6, 15, c.h, c.m, 30);
    SprechstundeSetzen(c.value);
    EXPECT_EQ(InSprechstunde(), c.inside) << c.value << " at " << c.h << ":" << c.m;
  }
  SprechstundeSetzen("00:00-23:59");
  // Start and end are kept as minutes since midnight, so 23:59 becomes 1439.
  EXPECT_EQ(SprechStart, 0);
  EXPECT_EQ(SprechEnde, 23 * 60 + 59);
  platform::UseRealClock();
}

}  // namespace
}  // namespace quor
