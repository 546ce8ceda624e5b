/*
 * Checks the transfer layer from the bottom up: file names and masks, time estimates, the download
 * list, the upload lock, and finally whole transfers. Those run a shell script in place of
 * PROTBAT, which records its arguments and working folder in the box, and the tests read these
 * files back. The protocol key picks the script's behaviour, so failures can be produced at will.
 * Events and sysop rights come in through ProtHooks.
 */
#include "files/q7prot.h"

#include <gtest/gtest.h>

#include "base/q7glob.h"
#include "files/q7prodec.h"
#include "line/q7devio.h"
#include "line/q7modem.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/linefixture.h"

#include <filesystem>
#include <functional>

namespace quor::test {
namespace {

using ProtTest = CallerLineTest;

// A name passes with one to eight characters, at most one dot and an extension of up to three.
// Lower case, blanks, a leading dot and a name of digits alone are refused.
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

// 2400 bit/s at 10.5 bits a byte is about 228.6 bytes a second, so the sizes are written as
// seconds times that rate. Nothing to send still shows one second, and two blanks replace the hour
// below one hour. 3725 seconds are 1:02:05, or 62 minutes.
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

// Without an event hook only the time limit counts: 40 minutes, or 60 for the first file. A
// protocol that is not known gives -1. An event in 30 minutes caps even the longer time of the
// first file.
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
  // The same file may be listed again by its path, so one file of 5 bytes is enough to reach the
  // limit: 100 * 5 = 500.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(DownListeDatei("C:\\A.DAT"));
  EXPECT_FALSE(DownListeDatei("C:\\A.DAT"));
  EXPECT_EQ(DownListe->Anzahl, 100);
  EXPECT_EQ(DownListe->Summe, 500);
  DownListeNeu();
  // By path a file has to exist; as a record without the check, below, it is taken with size 0.
  EXPECT_FALSE(DownListeDatei("C:\\NONE.DAT"));
  EXPECT_EQ(DownListe->Anzahl, 0);
  tProgFile e;
  e.Nummer = 7;
  e.Name = "NONE.DAT";
  // Starts as true so that the first, successful add has to clear it.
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

// Ten minutes are the border: 9 locks the upload, 10 lets it through with a warning. A sysop at 9
// minutes is warned but not locked out.
TEST_F(ProtTest, UploadLockBeforeEvents) {
  struct Case {
    int minutes;
    bool sysop, allowed;
    const char* log;
  } cases[] = {{9, false, false, " upSperr "}, {10, false, true, " upWarn "},
               {60, false, true, ""},         {9, true, true, " upWarn "}};
  for (const Case& c : cases) {
    // The hook lambdas capture nothing, so the values of each row reach them through these
    // statics, which are set anew in each round.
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
    // The notice with the minutes must be sent exactly in those rows whose log text is not empty.
    EXPECT_EQ(Sent().find("In " + std::to_string(c.minutes) + " Minuten") != std::string::npos,
              *c.log != 0)
        << c.minutes;
  }
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// Both conditions have to hold at 2400: more than 24000 bytes and less than 160 cps. At 24000
// bytes even 1 cps is not called slow.
TEST(ProtTime, SlowDownloadNeedsMoreThanTenTimesTheRateInBytes) {
  struct Case {
    std::int64_t bytes;
    double cps;
    bool slow;
  } cases[] = {{24000, 1, false}, {24001, 159.9, true}, {24001, 160, false},
               {1000000, 159, true}, {1000000, 230, false}};
  CurrentBaud = 2400;
  for (const Case& c : cases)
    EXPECT_EQ(ProtLangsamBei(c.bytes, c.cps), c.slow) << c.bytes << " " << c.cps;
}

// A PROTBAT that records its arguments and folder, leaves DSZ.ERR for the key f and dies of a
// signal for the key k.
const char kRecorder[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$6/ARGS\"\n"
    "pwd > \"$6/DIR\"\n"
    "[ \"$3\" = f ] && : > \"$6/DSZ.ERR\"\n"
    "[ \"$3\" = k ] && kill -9 $$\n"
    "exit 0\n";

// Sets the line values that turn up as script arguments; they come after the base SetUp, which
// would otherwise have the last word.
class ProtBatTest : public CallerLineTest {
 protected:
  void SetUp() override {
    CallerLineTest::SetUp();
    DelayVorProt = 0;
    ModemNr = 1;
    FossilPort = 0;
    ComNr = 2;
    CurrentBaud = 14400;
    MaxBaud = 38400;
    FixedBaudRate = true;
  }
  // The script must be executable, or it could not be started like a real PROTBAT.
  void Recorder() {
    WriteHostFile(box + "/PROTBAT", kRecorder);
    std::filesystem::permissions(box + "/PROTBAT", std::filesystem::perms::owner_all);
  }
  std::string Args() { return ReadHostFile(box + "/ARGS"); }
  std::string Q() { return platform::MapPath(QuorPath); }
};

TEST_F(ProtBatTest, ArgumentsAndTheFolderOfAReceive) {
  Recorder();
  WriteHostFile(box + "/A.DAT", "x");
  std::filesystem::create_directories(box + "/UP");
  EXPECT_EQ(ProtBat(true, 'Z', "C:\\A.DAT", false), 0);
  // The order is port, direction, protocol in lower case, port speed, line speed, Quor folder and
  // file. With a fixed rate the port speed is MaxBaud; without it, further down, both speeds are
  // 14400.
  EXPECT_EQ(Args(), "2\ns\nz\n38400\n14400\n" + Q() + "\n" + box + "/A.DAT\n");
  EXPECT_EQ(ProtBat(true, 'Y', "C:\\BATCH\\DOWNLIST.OK", true), 0);
  EXPECT_NE(Args().find("\ny\n"), std::string::npos);
  // An @ before the path marks a file that holds a list of files.
  EXPECT_NE(Args().find("\n@" + platform::MapPath("C:\\BATCH\\DOWNLIST.OK") + "\n"),
            std::string::npos)
      << Args();
  FixedBaudRate = false;
  EXPECT_EQ(ProtBat(false, 'X', "C:\\UP\\NEU.TXT", false), 0);
  EXPECT_EQ(Args(), "2\nr\nx\n14400\n14400\n" + Q() + "\nNEU.TXT\n");
  EXPECT_EQ(ReadHostFile(box + "/DIR"), box + "/UP\n");
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\");
  EXPECT_EQ(ProtBat(false, 'Z', "C:\\MISSING\\", false), 3);
}

// An old DSZ.ERR must not spoil a good run, neither one laid down by hand nor the one left by the
// F run. A missing script and one killed by a signal give the same -3 as a reported error.
TEST_F(ProtBatTest, DszErrFailsOnlyTheRunThatLeavesIt) {
  WriteHostFile(box + "/A.DAT", "x");
  EXPECT_EQ(ProtBat(true, 'Z', "C:\\A.DAT", false), -3);  // no PROTBAT
  Recorder();
  WriteHostFile(box + "/DSZ.ERR", "");  // left by an earlier failure
  EXPECT_EQ(ProtBat(true, 'Z', "C:\\A.DAT", false), 0);
  EXPECT_EQ(ProtBat(true, 'F', "C:\\A.DAT", false), -3);
  EXPECT_EQ(ProtBat(true, 'Z', "C:\\A.DAT", false), 0);
  EXPECT_EQ(ProtBat(true, 'K', "C:\\A.DAT", false), -3);  // no DSZ.ERR, but killed
}

// The sizes round up: 300 bytes make 3 records of 128, 200 make 2, and 300 and 100 together 4; in
// KB, 1025 bytes make 2. The name is lined up at its dot, with eight columns before it. A mask
// logs DM instead of DL.
TEST_F(ProtBatTest, CallLogPartsOfDownloadsAndUploads) {
  struct Case {
    std::function<bool()> run;
    bool kb;
    const char* log;
  } cases[] = {
      {[] { return ProtDownload('Z', "C:\\A.DAT", false); }, false,
       "DL:Z        A.DAT      0 cps    3 Recs ->  0 "},
      {[] { return ProtDownload('Z', "C:\\LANGNAME.TX", false); }, true,
       "DL:Z LANGNAME.TX       0 cps    2 KB   ->  0 "},
      {[] { return ProtDownload('Z', "C:\\DL\\*.DAT", false); }, false,
       "DM:Z        *.DAT      0 cps    4 Recs ->  0 "},
      {[] { return ProtUpload('Z', "C:\\UP\\", ""); }, false,
       "UL:Z      0 cps    2 Recs ->  0 "},
      {[] { return ProtDownload('F', "C:\\A.DAT", false); }, false,
       "DL:F        A.DAT      0 cps    3 Recs -> -3 "},
  };
  for (const Case& c : cases) {
    Reset();
    Recorder();
    WriteHostFile(box + "/A.DAT", std::string(300, 'a'));
    std::filesystem::create_directories(box + "/DL");
    WriteHostFile(box + "/DL/A.DAT", std::string(300, 'a'));
    WriteHostFile(box + "/DL/B.DAT", std::string(100, 'd'));
    WriteHostFile(box + "/LANGNAME.TX", std::string(1025, 'b'));
    std::filesystem::create_directories(box + "/UP");
    WriteHostFile(box + "/UP/X.DAT", std::string(200, 'c'));
    platform::DosSetAttr("C:\\UP\\X.DAT", platform::kAttrArchive);
    DelayVorProt = 0;
    KByteStattRecs = c.kb;
    // The log is buffered, so it has to be flushed before its length is taken and again before it
    // is read; otherwise text of an earlier row could count for this one.
    TxFlush(CallLogText);
    const std::size_t before = ReadHostFile(box + "/QCall.Log").size();
    const bool ok = c.run();
    TxFlush(CallLogText);
    const std::string log = ReadHostFile(box + "/QCall.Log").substr(before);
    EXPECT_NE(log.find(c.log), std::string::npos) << c.log << "\n" << log;
    EXPECT_EQ(ok, std::string(c.log).find("-> -3") == std::string::npos) << c.log;
  }
}

}  // namespace
}  // namespace quor::test
