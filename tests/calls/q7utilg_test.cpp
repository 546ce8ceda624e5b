/*
 * Runs the caller rights, net and language names, user names and configuration keys against known
 * inputs. These routines work on global state, so the fixtures set the globals first and restore
 * shared tables, paths and streams afterwards. The caller and call log streams are opened on
 * strings in memory, which lets the tests compare refusals byte for byte, code page and bell
 * included. Table-driven tests in the Rights fixture start a row by calling SetUp again, then set
 * up the caller, then override single values; changing that order would lose the overrides.
 */
#include "calls/q7utilg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7main.h"
#include "platform/dospath.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

// Day number standing for today. Rows subtract up to 100 days from it, so it has to stay well
// above zero and below the 16-bit end, which has a test of its own.
constexpr std::uint16_t kHeute = 17000;

// A current caller of the given kind, with the keys at their defaults.
class Rights : public ::testing::Test {
 protected:
  // Targets of the two memory streams. TearDown closes the streams while these strings still
  // exist.
  std::string caller, log;

  // Also called by hand inside the table loops, so a global that a row changes must be reset here,
  // or its value leaks into the next row.
  void SetUp() override {
    // Has to come first: the next statement writes through AktUser.
    AllocAktUser();
    *AktUser = tBen{};
    AktUserNr = 0;
    IstSysop = false;
    Heute = kHeute;
    BeitragsLevel = 0;
    NeulingFrist = 0;
    NeulingSchreibSperre = false;
    GeizhalsNach = 40;
    GeizhalsSchonfrist = 0;
    caller.clear();
    log.clear();
    TxOpenMemory(CallerText, &caller);
    TxOpenMemory(CallLogText, &log);
  }
  void TearDown() override {
    TxAssignClosed(CallerText);
    TxAssignClosed(CallLogText);
  }
  tBen& U() { return *AktUser; }
  // Keeps the global number and the number in the record equal. The first call is put 100 days
  // back, beyond the newcomer periods used here, so a test that wants a newcomer must set
  // ErsterAnruf after this call.
  void User(std::int16_t nr, char status = 'N') {
    AktUserNr = nr;
    U().Nummer = nr;
    U().Status = status;
    U().ErsterAnruf = kHeute - 100;
  }
};

// The rows fix the precedence: payment beats newcomer, and a negative box number or Promi 2 counts
// as payer, while Promi 1 does not. Frist 3 covers the day of the first call and the two after it:
// first call on 16998 is still a newcomer on 17000, first call on 16997 is a user.
TEST_F(Rights, ClassOfEachKindOfCaller) {
  struct Case {
    const char* what;
    std::int16_t nr;
    char status;
    bool zahler;
    std::uint8_t promi;
    int ersterVorTagen;
    bool sysop;
    std::uint16_t frist;
    tUserKlasse klasse;
  } cases[] = {
      {"guest", 0, 'N', false, 0, 0, false, 3, kKlasseGast},
      {"registered today, Frist 3", 5, 'N', false, 0, 0, false, 3, kKlasseNeuling},
      {"third day, Frist 3", 5, 'N', false, 0, 2, false, 3, kKlasseNeuling},
      {"fourth day, Frist 3", 5, 'N', false, 0, 3, false, 3, kKlasseUser},
      {"registered today, Frist 0", 5, 'N', false, 0, 0, false, 0, kKlasseUser},
      {"user", 5, 'N', false, 0, 100, false, 3, kKlasseUser},
      {"payer, new", 5, 'N', true, 0, 0, false, 3, kKlasseZahler},
      {"promi 2", 5, 'N', false, 2, 100, false, 3, kKlasseZahler},
      {"promi 1", 5, 'N', false, 1, 100, false, 3, kKlasseUser},
      {"box account", -1003, 'N', false, 0, 0, false, 3, kKlasseZahler},
      {"sysop without paid flag", 1, 'S', false, 0, 100, true, 3, kKlasseSysop},
      {"program account", 7, 'P', false, 0, 0, false, 3, kKlasseSysop},
  };
  for (const Case& c : cases) {
    SetUp();
    User(c.nr, c.status);
    U().Zahler = c.zahler;
    U().Promi = c.promi;
    // The subtraction is done in int, hence the cast back to the 16-bit day number.
    U().ErsterAnruf = static_cast<std::uint16_t>(kHeute - c.ersterVorTagen);
    IstSysop = c.sysop;
    NeulingFrist = c.frist;
    EXPECT_EQ(UserKlasse(), c.klasse) << c.what;
  }
}

TEST_F(Rights, ClassLetters) {
  const std::pair<char, tUserKlasse> known[] = {{'G', 0}, {'N', 1}, {'U', 2}, {'Z', 3}, {'M', 4}, {'S', 5}};
  for (auto [l, k] : known) {
    // 99 is no class, so a result that was never written would be noticed.
    tUserKlasse got = 99;
    EXPECT_TRUE(KlassenNummer(l, got)) << l;
    EXPECT_EQ(got, k) << l;
  }
  // An unknown letter returns false and still stores the sysop class. Starting from 0 proves that
  // the value is written, so a caller ignoring the result gets the highest class as its limit.
  for (char l : {'X', '1', '\0'}) {
    tUserKlasse got = 0;
    EXPECT_FALSE(KlassenNummer(l, got)) << l;
    EXPECT_EQ(got, kKlasseSysop);
  }
}

TEST_F(Rights, RefusalTexts) {
  struct Case {
    const char* what;
    std::int16_t nr;
    std::uint16_t frist;
    // Lowest class that is still admitted; the caller in the row lies below it.
    tUserKlasse lowest;
    const char* text;  // UTF-8
  } cases[] = {
      {"guest, payers only", 0, 0, kKlasseZahler, "Sorry, für Nicht-Zahler ist Chat gesperrt."},
      {"newcomer, users only", 5, 3, kKlasseUser, "Sorry, für Neulinge und Gäste ist Chat gesperrt."},
      {"guest, users only", 0, 3, kKlasseUser, "Sorry, für Gäste ist Chat gesperrt."},
      {"guest, newcomers on", 0, 3, kKlasseNeuling, "Sorry, für Gäste ist Chat gesperrt."},
      {"user, sysops only", 5, 0, kKlasseSysop, "Sorry, für alle Benutzer ist Chat gesperrt."},
  };
  for (const Case& c : cases) {
    SetUp();
    User(c.nr);
    // With the first call today, the row's Frist alone decides: 3 makes user 5 a newcomer, 0 makes
    // him a plain user.
    U().ErsterAnruf = kHeute;
    NeulingFrist = c.frist;
    EXPECT_FALSE(KlassenSperre(c.lowest, "Chat", "noChat ")) << c.what;
    // The expected text is kept in UTF-8, but the caller receives code page 437, so it is
    // converted before comparing.
    EXPECT_EQ(caller, "\r\n" + Utf8ToCp437(c.text) + "\a\r\n") << c.what;
    EXPECT_EQ(log, "noChat ") << c.what;
  }
  // An admitted caller must cause no output on either stream.
  SetUp();
  User(5);
  EXPECT_TRUE(KlassenSperre(kKlasseUser, "Chat", "noChat "));
  EXPECT_EQ(caller + log, "");
}

TEST_F(Rights, OnlyRegisteredAndOnlyPayers) {
  // SetUp leaves the number at 0, which is a guest.
  EXPECT_FALSE(NurEingetragene());
  EXPECT_EQ(caller, "\r\n" + Utf8ToCp437("Das können nur eingetragene Benutzer.") + "\a\r\n");
  caller.clear();
  User(5);
  EXPECT_TRUE(NurEingetragene());

  // With the default level nobody is refused.
  EXPECT_TRUE(NurZahler(8));
  // At level 8 the argument 9 passes and 8 is refused, so the limit itself belongs to the paid
  // functions.
  BeitragsLevel = 8;
  EXPECT_TRUE(NurZahler(9));
  EXPECT_EQ(caller, "");
  EXPECT_FALSE(NurZahler(8));
  EXPECT_EQ(caller, Utf8ToCp437("\r\nDas können nur die Leute, die ihren Beitrag gezahlt haben.\a\r\n"
                                "Näheres erfahren Sie unter (I)(Q) vom Hauptmenü aus.\r\n"));
  EXPECT_EQ(log, "no$ ");
  U().Zahler = true;
  EXPECT_TRUE(NurZahler(8));
}

TEST_F(Rights, NewcomerWriteLock) {
  User(5);
  U().ErsterAnruf = kHeute;
  // A period of 1 covers just the day of the first call. The write lock needs both the newcomer
  // and the switch, and ends the next day with the switch still on.
  NeulingFrist = 1;
  EXPECT_TRUE(IstNeuling());
  EXPECT_FALSE(NeulingSperre());
  NeulingSchreibSperre = true;
  EXPECT_TRUE(NeulingSperre());
  Heute = kHeute + 1;
  EXPECT_FALSE(NeulingSperre());
}

// The limit is 40 from SetUp and must be exceeded. Calls count from the base: 100 - 70 = 30
// passes, 111 - 70 = 41 does not. With 5 calls and base 300 the difference is negative and must
// not turn into a large unsigned number. Unlike the newcomer period, the grace period includes its
// last day: 10 days after the first call is inside, 11 is outside.
TEST_F(Rights, Geizhals) {
  struct Case {
    const char* what;
    std::uint16_t anrufe, basis, schonfrist;
    int ersterVorTagen;
    bool zahler;
    std::uint8_t promi;
    bool geiz;
  } cases[] = {
      {"41 calls", 41, 0, 0, 0, false, 0, true},
      {"40 calls", 40, 0, 0, 0, false, 0, false},
      {"counted from +856", 100, 70, 0, 0, false, 0, false},
      {"counted from +856, over", 111, 70, 0, 0, false, 0, true},
      {"base above the calls", 5, 300, 0, 0, false, 0, false},
      {"paid", 41, 0, 0, 0, true, 0, false},
      {"promi 2", 41, 0, 0, 0, false, 2, false},
      {"inside the grace period", 41, 0, 10, 10, false, 0, false},
      {"after the grace period", 41, 0, 10, 11, false, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    User(5);
    U().Anrufe = c.anrufe;
    U().GeizAnrufe = c.basis;
    GeizhalsSchonfrist = c.schonfrist;
    U().ErsterAnruf = static_cast<std::uint16_t>(kHeute - c.ersterVorTagen);
    U().Zahler = c.zahler;
    U().Promi = c.promi;
    EXPECT_EQ(IstGeizhals(), c.geiz) << c.what;
  }
}

TEST_F(Rights, PeriodsNearTheLastDayNumberDoNotWrap) {
  // First call two days before day 65535: the newcomer period and the grace period reach past
  // the end of the 16-bit day numbers.
  User(5);
  // In 16 bits 65533 + 3 would become 0 and 65533 + 10 would become 7, making both periods look
  // long over.
  Heute = 65535;
  U().ErsterAnruf = 65533;
  U().Anrufe = 41;
  NeulingFrist = 3;
  EXPECT_TRUE(IstNeuling());
  EXPECT_EQ(UserKlasse(), kKlasseNeuling);
  GeizhalsSchonfrist = 10;
  EXPECT_FALSE(IstGeizhals());
  // Now 11 days back, one past the grace period of 10, so both periods have really ended.
  U().ErsterAnruf = 65524;
  EXPECT_TRUE(IstGeizhals());
  EXPECT_FALSE(IstNeuling());
}

// Numbers without a name give a text containing the number instead of an empty string.
TEST(NetNames, TypesAndLanguages) {
  EXPECT_EQ(NetzName(1), "QuorNet");
  EXPECT_EQ(NetzName(5), "MailingListe");
  EXPECT_EQ(NetzName(9), "Netz #9");
  EXPECT_EQ(SprachName(3), Utf8ToCp437("Französisch"));
  EXPECT_EQ(SprachName(4), "Sprache #4");
}

class UserNames : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string log;
  void SetUp() override {
    platform::SetBoxFolder(box.dir);
    UserPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    UsrDatExit(0, false);
    std::string all;
    // Appends one record and derives its number from the bytes so far, which relies on a record
    // size of 1024: 0 bytes give number 1, 1024 bytes give 2.
    auto add = [&](char status, const char* vor, const char* nach) {
      tBen b{};
      b.Status = status;
      b.Nummer = static_cast<std::int16_t>(all.size() / 1024 + 1);
      b.Vorname = vor;
      b.Nachname = nach;
      all.append(reinterpret_cast<const char*>(&b), sizeof b);
    };
    add('N', "JENS", "MEIER");
    add('X', "WEG", "WEG");
    add('N', "MAXIMILIAN", "MUSTERMANN-SCHULZE");
    add('N', "HANS", "ABCDEFGHIJKLMNOP");
    add('N', "KURT", "ABCDEFGHIJKLMNOPQRSTUVWXY");
    box.Write("QUSER.DAT", all);
    // Runs after QUSER.DAT is written, since the index is built from that file.
    UserIndex();
    BoxNamen.fill(Text());
    BoxNamen[5] = "FUENF";
    BoxNamenDa = true;
    GateTab.fill(tGate{});
    // Slot 2 stays empty and ends the table, so code -4 in slot 3 must not be found.
    GateTab[0].Name = ".FIDO";
    GateTab[0].Code = 7;
    GateTab[1].Name = "ZNETZ";
    GateTab[1].Code = -3;
    GateTab[3].Name = "HINTER";  // behind the end of the table
    GateTab[3].Code = -4;
  }
  void TearDown() override {
    UsrDatExit(0, false);
    BoxNamenDa = false;
    GateTab.fill(tGate{});
    TxAssignClosed(CallLogText);
    platform::ResetPaths();
  }
};

// Small numbers, box numbers and gate codes are told apart by range: -1005 is box 5. A name too
// long for max is shortened in steps: "Hans" becomes "H." (19 characters fit in 20), "M.
// Mustermann-Schulze" would need 21 and loses the first name, and a surname of 25 letters is cut
// to 20.
TEST_F(UserNames, DisplayNameOfEveryKindOfNumber) {
  struct Case {
    std::int32_t nr;
    std::size_t max;
    const char* name;
  } cases[] = {
      {-2, 80, "QuorNet"},
      {-1, 80, "SysOp"},
      {0, 80, "Gast"},
      {-1005, 80, "QUOR FUENF"},
      {-3, 80, "GATE ZNETZ"},
      {-4, 80, "User #-4"},
      {1, 80, "Jens Meier"},
      {2, 80, "Gel. Benutzer"},
      {99, 80, "User #99"},
      {3, 20, "Mustermann-Schulze"},
      {4, 20, "H. Abcdefghijklmnop"},
      {5, 20, "Abcdefghijklmnopqrst"},
      {1, 5, "Meier"},
  };
  for (const Case& c : cases) EXPECT_EQ(BenutzerName(c.nr, c.max), c.name) << c.nr << " max " << c.max;
}

class UtilgKeys : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;
  void SetUp() override {
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    test::ProgramInBox(box, "quor");
    TxOpenMemory(ConfigScreen, &screen);
    ConfigStrict(true);
  }
  void TearDown() override {
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
  }
};

TEST_F(UtilgKeys, DefaultsAndLimits) {
  box.Write("quor.cfg", "ConfigRequestFile := FALSE\r\n");
  OpenConfig();
  // Set to other values on purpose, to show that InitUtilg resets them.
  OwnBoxNr = 9;
  AtOwnBox = " @ X";
  InitUtilg();
  EXPECT_EQ(BeitragsLevel, 0);
  EXPECT_EQ(NeulingFrist, 0);
  EXPECT_EQ(GeizhalsNach, 40);
  EXPECT_TRUE(GeizhalsTauschOk);
  EXPECT_TRUE(GastTauschErlaubt);
  EXPECT_EQ(EditorName, "");
  EXPECT_EQ(OwnBoxNr, 0);
  EXPECT_EQ(AtOwnBox, "");

  box.Write("quor.cfg",
            "ConfigRequestFile := FALSE\r\nNeulingFrist := 7\r\nGeizhalsNach := 12\r\n"
            "BeitragsLevel := 8\r\nEditorName := 'joe'\r\nGeizhalsTauschLimit := 50000\r\n");
  // The changed file must be opened again before InitUtilg can see the new keys.
  OpenConfig();
  InitUtilg();
  // The configured 7 is limited to 3.
  EXPECT_EQ(NeulingFrist, 3);
  EXPECT_EQ(GeizhalsNach, 12);
  EXPECT_EQ(BeitragsLevel, 8);
  EXPECT_EQ(EditorName, "joe");
  // 50000 does not fit a signed 16-bit value, so the key must be held in a wider or unsigned type.
  EXPECT_EQ(GeizhalsTauschLimit, 50000);
}

}  // namespace
}  // namespace quor
