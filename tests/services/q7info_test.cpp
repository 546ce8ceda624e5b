/*
 * Checks the list of external programs taken from the configuration, who may start which of them,
 * and the file of caller data written for them. Each test begins with Start, which fills a
 * temporary box and resets the modules on it; the test then sets the global caller state and asks
 * the functions. Complaints about the configuration land in screen during Start, while the verdict
 * on it comes later, from CloseConfig through Verdict. The fake clock is set in Start and moved by
 * hand, which makes the remaining time exact.
 */
#include "services/q7info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7main.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "services/q7chat.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// A box with the given configuration and two users, read as at start; the call log in memory.
struct Info : ::testing::Test {
  test::TempBox box;
  // The text devices write straight into these strings, so TearDown closes the devices before the
  // strings are destroyed.
  std::string screen, log;

  // May be called several times in one test, each time for a new configuration. ConfigScreen has
  // to be open before ResetModules, because the complaints are written while the configuration is
  // read.
  void Start(Keys keys = {}) {
    keys.insert(keys.begin(), {{"QuorPath", "'\\'"}, {"ConsoleSocket", "''"}});
    box.WriteConfig(keys);
    box.Write("QUSER.DAT", test::Bytes(test::Konto(1, "HANS", "MEIER", "X")) +
                               test::Bytes(test::Konto(2, "EVA", "O'BRIEN", "Y")));
    box.Write("QUORVAR.DAT", "");
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
    TxOpenMemory(ConfigScreen, &screen);
    // Drops the messages of an earlier Start, which would otherwise satisfy the search of a later
    // case.
    screen.clear();
    test::ResetModules(box);
    log.clear();
    TxOpenMemory(CallLogText, &log);
  }
  // CloseConfig's verdict: 0, or 99 for a fatally wrong configuration.
  int Verdict() {
    // A bad configuration leaves CloseConfig by an exception, and two types can carry the code.
    // Both are turned into a number, so that a test can compare it with 0 or 99.
    try {
      CloseConfig();
    } catch (const ProgramEnd& e) {
      return e.code;
    } catch (const FatalError& e) {
      return e.code;
    }
    return 0;
  }
  // AktUser is a pointer, so the record is allocated before its status is set. Number 0 is what
  // marks the caller as a guest.
  void Guest() {
    AllocAktUser();
    AktUser->Status = ' ';
    AktUserNr = 0;
  }
  void TearDown() override {
    TxAssignClosed(CallLogText);
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
    platform::UseRealClock();
  }
};

TEST_F(Info, GuestsFirstLinesAndTheUmlautSets) {
  Start();
  Guest();
  struct Case {
    std::uint8_t satz;
    std::string umlaute;
  };
  // Set 0 yields an empty value, set 4 is spelled out byte by byte, and set 2 is compared with the
  // module's own table.
  const Case cases[] = {{0, ""}, {4, "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"}, {2, std::string(UmlautCodes[2])}};
  for (const Case& c : cases) {
    UmlautSatz = c.satz;
    std::vector<Text> z = ExternCfgZeilen();
    ASSERT_EQ(z.size(), 23u);
    EXPECT_EQ(std::vector<Text>(z.begin(), z.begin() + 4),
              (std::vector<Text>{"UserName := 'Gast';", "Vorname := '';", "Nachname := 'Gast';",
                                 "Benutzernummer := '0';"}));
    EXPECT_EQ(z[4], "UserStatus := 'G';");
    EXPECT_EQ(z[7], "Umlaute := '" + c.umlaute + "';");
  }
}

TEST_F(Info, RegisteredCallerWholeFileWithQuotesDoubled) {
  Start({{"DefaultSysOpName", "'Chef'"}});
  AllocAktUser();
  tBen& u = *AktUser;
  u = test::Konto(2, "EVA", "O'BRIEN", "Y");
  // Three conversions meet here: the control character disappears, the capitals become "Sankt
  // Peter" and the quote is doubled. O'BRIEN likewise becomes O''brien, with a small b after the
  // quote.
  u.Ort = "SANKT\x07 PETER'S";
  u.Strasse = "HAUPTSTR. 1";
  u.Telefon = "0711/1234";
  u.PLZ = "70173";
  u.Alter = 33;
  u.Geschlecht = 'W';
  u.Anrufe = 12;
  u.Zahler = true;
  AktUserNr = 2;
  UmlautSatz = 0;
  SetEmulation(4);
  UserPageLength = 24;
  PagingReset();
  ZeitLimit = 150;
  SetStartTime();
  // 125 minutes and 30 seconds of 150 leave the 25 expected for RestZeit: the half minute begun is
  // not charged.
  platform::AdvanceFakeClock(125LL * 60 * 1000 + 30 * 1000);
  WriteExternCfg();
  const std::string want =
      "UserName := 'Eva O''brien';\r\n"
      "Vorname := 'Eva';\r\n"
      "Nachname := 'O''brien';\r\n"
      "Benutzernummer := '2';\r\n"
      "UserStatus := 'Z';\r\n"
      "SysOpName := 'Chef';\r\n"
      "ANSI := 'TRUE';\r\n"
      "Umlaute := '';\r\n"
      "Zeilenzahl := '24';\r\n"
      "Alter := '33';\r\n"
      "Geschlecht := 'W';\r\n"
      "PLZ := '70173';\r\n"
      "Ort := 'Sankt Peter''s';\r\n"
      "Strasse := 'Hauptstr. 1';\r\n"
      "Telefon := '0711/1234';\r\n"
      "RestZeit := '25';\r\n"
      "AnrufZahl := '12';\r\n"
      "Zahler := 'TRUE';\r\n"
      "BaudToUser := '" + std::to_string(CurrentBaud) + "';\r\n"
      "BaudToModem := '" + std::to_string(CurrentBaud) + "';\r\n"
      "FossilPort := '0';\r\n"
      "ComPort := '0';\r\n"
      "Spannen := 'TRUE';\r\n";
  EXPECT_EQ(box.Read("extern.cfg"), want);
  struct stat st{};
  ASSERT_EQ(stat(box.Path("extern.cfg").c_str(), &st), 0);
  // The file holds the caller's address and telephone number, so nobody but its owner may read or
  // write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ChatSysopName = "Hans Meier";
  EXPECT_EQ(ExternCfgZeilen()[5], "SysOpName := 'Hans Meier';");
}

TEST_F(Info, RestZeitCountsEveryDigitOfTheMinutes) {
  Start();
  ZeitLimit = 200;
  SetStartTime();
  for (auto [minutes, rest] : {std::pair{0, 200}, {9, 191}, {99, 101}, {125, 75}}) {
    SetStartTime();
    // The extra 59 seconds must not count as a minute: 125 minutes and 59 seconds of 200 leave 75.
    // The values 9, 99 and 125 cover one, two and three digits.
    platform::AdvanceFakeClock(minutes * 60LL * 1000 + 59 * 1000);
    EXPECT_EQ(RestZeit(), rest) << minutes;
  }
}

TEST_F(Info, ListOfProgramsAndItsConfigurationErrors) {
  struct Case {
    Keys keys;
    std::string message;  // empty: the configuration is sound
    int count;
  };
  // The cases walk along the limits: events 49 and 80 are refused and 79 is taken, and "(s)"
  // collides with "(S)" because case does not count. In the last case Extern2 is missing, so the
  // list ends after one program and Extern3 raises no message. The literal with \x81 is split
  // because the c after it would be read as another hex digit.
  const Case cases[] = {
      {{{"Extern1.Name", "'(S)piele'"}, {"Extern2.Name", "'Schach (S)'"}},
       "Extern2.* ignoriert, da kein oder doppeltes Select-Zeichen", 1},
      {{{"Extern1.Name", "'Ohne Klammer'"}}, "Extern1.* ignoriert, da kein oder doppeltes Select-Zeichen", 0},
      {{{"Extern1.Name", "'(Z)ur\x81" "ck'"}}, "Extern1.* ignoriert, da kein oder doppeltes Select-Zeichen", 0},
      {{{"Extern1.Name", "'(!)Knall'"}}, "Extern1.* ignoriert, da kein oder doppeltes Select-Zeichen", 0},
      {{{"Extern1.Name", "'(s)piel'"}, {"Extern2.Name", "'(S)chach'"}},
       "Extern2.* ignoriert, da kein oder doppeltes Select-Zeichen", 1},
      {{{"Extern1.Name", "'(D)oom'"}, {"Extern1.Event", "49"}}, "Extern1.* ignoriert, da Event-Nummer falsch", 0},
      {{{"Extern1.Name", "'(D)oom'"}, {"Extern1.Event", "80"}}, "Extern1.* ignoriert, da Event-Nummer falsch", 0},
      {{{"Extern1.Name", "'(D)oom'"}, {"Extern1.Acc", "4"}}, "Extern1.* ignoriert, da Acc-Wert falsch", 0},
      {{{"Extern1.Name", "'(D)oom'"}, {"Extern1.Event", "79"}, {"Extern3.Name", "'(X)'"}}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys[0].second + " " + c.message);
    Start(c.keys);
    EXPECT_EQ(ExternAnzahl, c.count);
    if (c.message.empty()) {
      EXPECT_EQ(Verdict(), 0) << screen;
    } else {
      EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
      // A bad entry is left out of the count, yet the configuration as a whole still fails with
      // 99.
      EXPECT_EQ(Verdict(), 99);
    }
  }
}

TEST_F(Info, TwoProgramsSwitchTheMenuOn) {
  Start({{"ExternMenue", "FALSE"}, {"Extern1.Name", "'(A)'"}});
  EXPECT_FALSE(ExternMenue);
  EXPECT_TRUE(ExternSichtbar());
  // With a second program the menu comes on in spite of FALSE, while a single one leaves the
  // setting alone. SelectZeichen collects the letters in the order of the entries.
  Start({{"ExternMenue", "FALSE"}, {"Extern1.Name", "'(A)'"}, {"Extern2.Name", "'(B)'"}});
  EXPECT_TRUE(ExternMenue);
  EXPECT_EQ(SelectZeichen, "AB");
  Start({{"ExternMenue", "FALSE"}, {"Extern1.Name", "'(C)hat'"}, {"ChatExtern", "TRUE"},
         {"ChatMenuePunkt", "1"}});
  EXPECT_FALSE(ExternSichtbar());  // the only program is the chat program
  Start();
  EXPECT_FALSE(ExternSichtbar());
}

TEST_F(Info, UndefinedChatProgramSwitchesTheExternalChatOff) {
  // One program is defined, so 0 lies below the range and 2 just above it; 300 would not fit into
  // a byte.
  for (const char* punkt : {"0", "2", "300"}) {
    Start({{"Extern1.Name", "'(A)'"}, {"ChatExtern", "TRUE"}, {"ChatMenuePunkt", punkt}});
    EXPECT_NE(screen.find("Undefinierter ChatMenuePunkt! Ext. Chatter wird deaktiviert."),
              std::string::npos) << punkt;
    EXPECT_FALSE(ChatExtern);
    EXPECT_EQ(ChatMenuePunkt, 0);
    // Unlike a bad program entry, this mistake is repaired by switching the external chat off, so
    // the configuration still passes.
    EXPECT_EQ(Verdict(), 0);
  }
}

TEST_F(Info, AccessByClass) {
  // Extern2 has no Acc and behaves as open to registered users, between 0 for everybody and 2 for
  // payers.
  Start({{"Extern1.Name", "'(A)lle'"}, {"Extern1.Acc", "0"}, {"Extern2.Name", "'(R)eg'"},
         {"Extern3.Name", "'(P)ay'"}, {"Extern3.Acc", "2"},
         {"Extern4.Name", "'(S)ysop'"}, {"Extern4.Acc", "3"}});
  Guest();
  EXPECT_EQ((std::vector<bool>{ExternErlaubt(1), ExternErlaubt(2), ExternErlaubt(3), ExternErlaubt(4)}),
            (std::vector<bool>{true, false, false, false}));
  // The guest's record is kept and just given a number, which is enough to open the second
  // program.
  AktUserNr = 1;
  AktUser->Nummer = 1;
  EXPECT_EQ((std::vector<bool>{ExternErlaubt(1), ExternErlaubt(2), ExternErlaubt(3), ExternErlaubt(4)}),
            (std::vector<bool>{true, true, false, false}));
  AktUser->Zahler = true;
  EXPECT_TRUE(ExternErlaubt(3));
  EXPECT_FALSE(ExternErlaubt(4));
  IstSysop = true;
  EXPECT_TRUE(ExternErlaubt(4));
  // IstSysop is global and would open Acc 3 to the callers of later tests.
  IstSysop = false;
}

}  // namespace
}  // namespace quor
