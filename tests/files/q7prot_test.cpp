#include "files/q7prot.h"

#include <gtest/gtest.h>

#include "base/q7glob.h"
#include "files/q7prodec.h"
#include "line/q7devio.h"
#include "line/q7modem.h"
#include "support/linefixture.h"

namespace quor::test {
namespace {

using ProtTest = CallerLineTest;

TEST(ProtNames, DosNameCheck) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"README.DOC", true}, {"A", true},          {"12345", false},
               {"A.B.C", false},     {".PROFILE", false},  {"ABCDEFGHI.TXT", false},
               {"ABC.DEFG", false},  {"readme.doc", false}, {"", false},
               {"A_B-C!#.$%", true}, {"A B", false}};
  for (const Case& c : cases) EXPECT_EQ(DosNameOk(c.name, false), c.ok) << c.name;
}

TEST(ProtNames, WildcardCompletion) {
  struct Case {
    const char *vorlage, *eingabe, *want;
  } cases[] = {{"README.DOC", "A*", "AEADME."},
               {"README.DOC", "*.TXT", "README.TXT"},
               {"README.DOC", "???????????", "README."},
               {"README.DOC", "X?.D?C", "XE.DOC"},
               {"AB.C", "A???.*", "AB.C"}};
  for (const Case& c : cases) EXPECT_EQ(NamenMaske(c.vorlage, c.eingabe), c.want) << c.eingabe;
}

TEST(ProtTime, SendDurationText) {
  CurrentBaud = 2400;
  EXPECT_EQ(SendeDauerText(0), "  00:01");
  EXPECT_EQ(SendeDauerText(95 * 2400 / 10.5), "  01:35");
  EXPECT_EQ(SendeDauerText(3725 * 2400 / 10.5), "1:02:05");
  EXPECT_EQ(DownloadMinuten(3725 * 2400 / 10.5), 62);
}

std::int16_t Event30(Text& h) {
  h = "Netztausch";
  return 30;
}

TEST_F(ProtTest, RemainingTransferMinutes) {
  ZeitLimit = 40;
  ProtHooks.minutenBisEvent = nullptr;
  EXPECT_EQ(ProtRestZeit('Z', false), 40);
  EXPECT_EQ(ProtRestZeit('Z', true), 60);  // the first file: 1.5 times
  EXPECT_EQ(ProtRestZeit('?', false), -1);
  ProtHooks.minutenBisEvent = Event30;
  EXPECT_EQ(ProtRestZeit('Z', true), 30);
}

TEST_F(ProtTest, ProtocolLineSharesOneModemSuffix) {
  ModemNr = 1;
  EXPECT_EQ(ProtokollText('D'), "Protokoll: (X), (Y), (Z)-Modem, (Q)Pt/Puma, Ymodem(G), (H)S/Link");
  EXPECT_EQ(ProtokollText('N'),
            "Protokoll: (X), (Y), (Z)-Modem, (Q)Pt/Puma, Ymodem(G), (H)S/Link, (K)ein Protokoll");
}

TEST_F(ProtTest, ListTakesAHundredFilesAndAMissingOneWithoutCheck) {
  WriteHostFile(box + "/A.DAT", "12345");
  DownListeNeu();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(DownListeDatei("C:\\A.DAT"));
  EXPECT_FALSE(DownListeDatei("C:\\A.DAT"));
  EXPECT_EQ(DownListe->Anzahl, 100);
  EXPECT_EQ(DownListe->Summe, 500);
  DownListeNeu();
  EXPECT_FALSE(DownListeDatei("C:\\NONE.DAT"));
  EXPECT_EQ(DownListe->Anzahl, 0);
  tProgFile e;
  e.Nummer = 7;
  e.Name = "NONE.DAT";
  bool refused = true;
  EXPECT_TRUE(DownListeAdd(e, false, refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(DownListe->Eintrag[1].Groesse, 0);
  EXPECT_FALSE(DownListeAdd(e, false, refused));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(DownListeWeg(e));
  EXPECT_EQ(DownListe->Anzahl, 0);
  DownListeFrei();
}

TEST_F(ProtTest, UploadLockBeforeEvents) {
  struct Case {
    int minutes;
    bool sysop, allowed;
    const char* log;
  } cases[] = {{9, false, false, " upSperr "}, {10, false, true, " upWarn "},
               {60, false, true, ""},         {9, true, true, " upWarn "}};
  for (const Case& c : cases) {
    static int minutes;
    static bool sysop;
    minutes = c.minutes;
    sysop = c.sysop;
    ProtHooks.minutenBisEvent = [](Text& h) {
      h = "Netztausch";
      return static_cast<std::int16_t>(minutes);
    };
    ProtHooks.istSysop = [] { return sysop; };
    port->ClearSent();
    EXPECT_EQ(UploadSperre(), c.allowed) << c.minutes;
    EXPECT_EQ(Sent().find("In " + std::to_string(c.minutes) + " Minuten") != std::string::npos,
              *c.log != 0)
        << c.minutes;
  }
}

}  // namespace
}  // namespace quor::test
