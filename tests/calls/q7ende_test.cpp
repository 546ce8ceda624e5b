/*
 * Checks how a call ends and what is booked for it: the line in the call log, the seconds per hour
 * in QUORLAST.UNG, the off time in QUORLAST.OFF and the weekly sysop change. The first fixture
 * calls the booking procedures directly, while the second plays whole calls over a fake port, from
 * ring and login to the hang-up. Both depend on the same order: set the clock, reset the modules,
 * mark the start of the call, advance the clock, then end the call. The end shows itself as a
 * RestartCall or ProgramEnd exception, and the files are then read back and compared with the
 * globals.
 */
#include "calls/q7ende.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sodium.h>

#include <cstring>
#include <string>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "base/q7config.h"
#include "base/q7str.h"
#include "calls/q7call.h"
#include "calls/q7gruss.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

// The raw memory of a record is its file format here, so a record can be laid down on disk without
// calling the program's own writer.
std::string Bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

tBen Konto(std::int16_t nr, const Text& vor, const Text& nach, char status) {
  // Value initialisation matters because the whole record is written out byte by byte; fields not
  // set below go to the file as zeros.
  tBen b{};
  b.Status = status;
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.Geschlecht = 'M';
  return b;
}

// How a run of the end of a call came out.
enum class Ausgang { Zurueck, Neustart, Programmende };

// Stands at 13:58:30 on 2 March 2026 with a call just begun, 90 seconds before a full hour, so
// that a call of a few minutes falls into two hours.
class Ende : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string log;
  // Stays at -1 until Beenden catches a ProgramEnd.
  int endCode = -1;

  void SetUp() override {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nSysopSprechstunde := ''\r\n");
    box.Write("QUORVAR.DAT", "");
    platform::SetFakeClock(2026, 3, 2, 13, 58, 30);
    test::ResetModules(box);
    TxOpenMemory(CallLogText, &log);
    // These three steps mark the start of a call. SetAnrufStart comes first because AnrufStart is
    // copied from AnrufZeit; a test that moves the clock to another start repeats them.
    SetAnrufStart();
    AnrufStart = AnrufZeit;
    SetStartTime();
  }
  void TearDown() override {
    UsrDatExit(0, false);
    TxAssignClosed(CallLogText);
    platform::UseRealClock();
    platform::ResetPaths();
  }

  static void Advance(int seconds) { platform::AdvanceFakeClock(std::int64_t{seconds} * 1000); }
  // Half a second more: the end's pause of about two seconds then lands well inside a second.
  static void AdvanceBeforePause(int seconds) {
    platform::AdvanceFakeClock(std::int64_t{seconds} * 1000 + 500);
  }

  // Translates the three ways out of AnrufEndeAblauf into a value: a plain return, RestartCall for
  // the next call, or ProgramEnd, whose code is kept in endCode.
  Ausgang Beenden(const Text& reason, bool keepRunning = false) {
    try {
      AnrufEndeAblauf(reason, keepRunning);
    } catch (const RestartCall&) {
      return Ausgang::Neustart;
    } catch (const ProgramEnd& e) {
      endCode = e.code;
      return Ausgang::Programmende;
    }
    return Ausgang::Zurueck;
  }

  tAuslastung Ung() {
    tAuslastung a;
    std::string bytes = box.Read("QUORLAST.UNG");
    EXPECT_EQ(bytes.size(), sizeof a);
    // Cleared first and filled with no more bytes than the file has, so a short file fails the
    // size check above but still gives defined values.
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    std::memcpy(static_cast<void*>(&a), bytes.data(), bytes.size() < sizeof a ? bytes.size() : sizeof a);
    return a;
  }
  // Works as Ung does, for the off-time file.
  tOfflineZeit Off() {
    tOfflineZeit z;
    std::string bytes = box.Read("QUORLAST.OFF");
    EXPECT_EQ(bytes.size(), sizeof z);
    std::memset(static_cast<void*>(&z), 0, sizeof z);
    std::memcpy(static_cast<void*>(&z), bytes.data(), bytes.size() < sizeof z ? bytes.size() : sizeof z);
    return z;
  }
  // The stamp of a stop at the given day and second of the day, as the program leaves it.
  void Stempel(int year, int month, int day, int h, int m, int s) {
    // The clock stays at the moment of the stop, so the caller must move it on before booking the
    // off time.
    platform::SetFakeClock(year, month, day, h, m, s);
    OfflineStempel(0);
  }
};

// From 13:58:30, 225 seconds split into 90 up to 14:00 and 135 after it. From 23:59, 120 seconds
// give 60 to hour 23 and 60 to hour 0. With 3500 already there, 3000 more stop at 3600, and a
// duration of 0 changes nothing.
TEST_F(Ende, HoursOfACall) {
  struct Case {
    std::int32_t start, dauer;
    std::int16_t vorher;  // already in every hour
    int stunde1;
    std::int16_t wert1;
    int stunde2;
    std::int16_t wert2;
  } cases[] = {
      {13 * 3600 + 58 * 60 + 30, 225, 0, 13, 90, 14, 135},
      {23 * 3600 + 59 * 60, 120, 0, 23, 60, 0, 60},
      {10 * 3600, 3000, 3500, 10, 3600, 11, 3500},   // an hour never passes 3600
      {10 * 3600, 0, 7, 10, 7, 11, 7},
      {22 * 3600 + 1800, 2 * 3600, 0, 22, 1800, 0, 1800},
  };
  for (const auto& c : cases) {
    lei16 row[24];
    for (auto& v : row) v = c.vorher;
    StundenBuchen(row, c.start, c.dauer);
    EXPECT_EQ(row[c.stunde1], c.wert1) << c.start << "+" << c.dauer;
    EXPECT_EQ(row[c.stunde2], c.wert2) << c.start << "+" << c.dauer;
  }
  lei16 row[24] = {};
  StundenBuchen(row, 22 * 3600 + 1800, 2 * 3600);
  // The hour in the middle of 22:30 to 00:30 is filled completely; the table above looks at the
  // first and last hour only.
  EXPECT_EQ(row[23], 3600);
}

TEST_F(Ende, DurationsReadEveryMinuteDigit) {
  EXPECT_EQ(DauerSekunden("03:45"), 225);
  EXPECT_EQ(DauerSekunden("00:00"), 0);
  EXPECT_EQ(DauerSekunden("99:59"), 5999);
  // Minutes may have more than two digits: 125 * 60 + 7 is 7507.
  EXPECT_EQ(DauerSekunden("125:07"), 125 * 60 + 7);
}

// 223 seconds plus the pause of about two make 225, logged as 03:45. They start at 13:58:30, so 90
// belong to hour 13 and 135 to hour 14.
TEST_F(Ende, CallLineRestartAndBookedSeconds) {
  AdvanceBeforePause(223);  // with the pause of a local call's end: 03:45
  EXPECT_EQ(Beenden("le"), Ausgang::Neustart);
  EXPECT_EQ(log, " le  03:45\r\n");
  EXPECT_EQ(AnrufDauer, "03:45");
  tAuslastung a = Ung();
  EXPECT_EQ(a.Stunden[0][13], 90);
  EXPECT_EQ(a.Stunden[0][14], 135);
  // The call is booked in row 0; row 1 has to stay untouched.
  EXPECT_EQ(a.Stunden[1][13], 0);
  EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
}

// What is left of a damaged file is kept aside under a name of its own; the call goes to a fresh one.
TEST_F(Ende, ShortLoadFileIsKeptAsideAndAFreshOneStarted) {
  // Files of 1000, 1855 and 0 bytes are shorter than the record. If QUORLAST.U01 is taken, the
  // remains go to QUORLAST.U02 and the older file keeps its content.
  struct Case {
    std::size_t size;
    bool u01There;  // an earlier one kept aside already
    const char* kept;
  } cases[] = {{1000, false, "QUORLAST.U01"}, {1855, true, "QUORLAST.U02"}, {0, false, "QUORLAST.U01"}};
  for (const Case& c : cases) {
    // Run by hand so that clock, modules and log start afresh within the loop. The box folder
    // itself survives this, which is why the kept files are deleted at the end of the pass.
    TearDown();
    SetUp();
    std::string rest(c.size, '\x55');
    box.Write("QUORLAST.UNG", rest);
    if (c.u01There) box.Write("QUORLAST.U01", "alt");
    AdvanceBeforePause(58);
    EXPECT_EQ(Beenden("le"), Ausgang::Neustart);
    EXPECT_EQ(box.Read(c.kept), rest) << c.size;
    if (c.u01There) {
      EXPECT_EQ(box.Read("QUORLAST.U01"), "alt");
    }
    EXPECT_NE(log.find("C:\\QUORLAST.UNG kaputt (" + std::to_string(c.size) +
                       " Bytes), aufgehoben als C:\\" + c.kept),
              std::string::npos)
        << log;
    tAuslastung a = Ung();
    // 58 seconds and the pause make 60, from 13:58:30 to 13:59:30, so hour 14 gets nothing.
    EXPECT_EQ(a.Stunden[0][13], 60) << "the call booked into the fresh file";
    EXPECT_EQ(a.Stunden[0][14], 0);
    std::filesystem::remove(box.Path("QUORLAST.U01"));
    std::filesystem::remove(box.Path("QUORLAST.U02"));
  }
}

TEST_F(Ende, BookingKeepsTheRestOfTheFile) {
  tAuslastung a;
  // Zeroed as raw memory because the whole object, with whatever padding it has, is written to the
  // file next.
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  a.Stunden[0][13] = 100;
  a.Stunden[5][13] = 55;
  a.Summe[3] = 1234.0;
  // A recognisable pattern in the reserved bytes shows whether booking rewrites the record with
  // its unknown parts intact.
  std::memset(a.res1728, 0xAB, sizeof a.res1728);
  box.Write("QUORLAST.UNG", Bytes(&a, sizeof a));
  AdvanceBeforePause(58);  // 01:00 with the pause
  EXPECT_EQ(Beenden("TO"), Ausgang::Neustart);
  tAuslastung b = Ung();
  EXPECT_EQ(b.Stunden[0][13], 160);
  EXPECT_EQ(b.Stunden[5][13], 55);
  EXPECT_EQ(b.Summe[3].get(), 1234.0);
  EXPECT_EQ(std::memcmp(a.res1728, b.res1728, sizeof a.res1728), 0);
}

// The first part runs from 10:00 to 10:30, the second from 10:30 to 11:10. Hour 10 collects 1800 +
// 1800 and hour 11 gets 600, while the log line shows the 40 minutes of the second part alone.
TEST_F(Ende, EachPartOfACallIsBookedInItsOwnHours) {
  platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
  SetAnrufStart();
  AnrufStart = AnrufZeit;
  SetStartTime();
  Advance(30 * 60);  // a re-login after 30 minutes
  // The finished part is booked before SetStartTime moves the start; in the other order its 30
  // minutes would be lost.
  SegmentBuchen();
  SetStartTime();
  AdvanceBeforePause(40 * 60 - 2);  // then 40 minutes more, across 11:00
  EXPECT_EQ(Beenden("le"), Ausgang::Neustart);
  EXPECT_EQ(log, " le  40:00\r\n");
  tAuslastung a = Ung();
  EXPECT_EQ(a.Stunden[0][10], 3600);
  EXPECT_EQ(a.Stunden[0][11], 600);
  // -1 means that no part is open, so these seconds are not booked a second time.
  EXPECT_EQ(SegmentBeginn, -1);
}

// With keepRunning set, control comes back to the caller. Without it, the pending ExitEvent wins
// over the next call and its number becomes the exit code.
TEST_F(Ende, KeepRunningReturnsAndAPendingEventEndsTheProgram) {
  EXPECT_EQ(Beenden("ManualEvent:55", true), Ausgang::Zurueck);
  EXPECT_EQ(log.rfind(" ManualEvent:55 ", 0), 0u) << log;
  ExitEvent = 60;
  EXPECT_EQ(Beenden("le"), Ausgang::Programmende);
  EXPECT_EQ(endCode, 60);
}

TEST_F(Ende, CommandLineExchangeTouchesNoStatistics) {
  TauschModus = true;
  Advance(100);
  EXPECT_EQ(Beenden("Tausch-Ok"), Ausgang::Neustart);
  EXPECT_EQ(log, " Tausch-Ok  01:40\r\n");  // no pause without a line in this mode
  // Called directly as well, since the mode has to keep both of them from creating files.
  OfflineStempel(0);
  OfflineZeitBuchen();
  EXPECT_FALSE(box.Exists("QUORLAST.UNG"));
  EXPECT_FALSE(box.Exists("QUORLAST.OFF"));
  EXPECT_FALSE(box.Exists("QOFFLINE.TIM"));
}

// 23:30 to 00:15 gives 1800 seconds to hour 23 and 900 to hour 0. The stamp is used up by the
// booking, so the same off time cannot count twice.
TEST_F(Ende, OffTimeAcrossMidnight) {
  Stempel(2026, 3, 2, 23, 30, 0);
  EXPECT_EQ(box.Read("QOFFLINE.TIM").size(), 6u);
  platform::SetFakeClock(2026, 3, 3, 0, 15, 0);
  OfflineZeitBuchen();
  tOfflineZeit z = Off();
  EXPECT_EQ(z.Stunden[0][23], 1800);
  EXPECT_EQ(z.Stunden[0][0], 900);
  EXPECT_FALSE(box.Exists("QOFFLINE.TIM"));
  EXPECT_EQ(log, "");
}

// 8:50 to 9:20 gives 600 seconds to hour 8 and 1200 to hour 9, where 3000 + 1200 stops at 3600.
// Row 2 is left alone.
TEST_F(Ende, OffTimeOfTheSameDayAddsToWhatIsThere) {
  tOfflineZeit z0{};
  z0.Stunden[0][9] = 3000;
  z0.Stunden[2][9] = 11;
  box.Write("QUORLAST.OFF", Bytes(&z0, sizeof z0));
  Stempel(2026, 3, 2, 8, 50, 0);
  platform::SetFakeClock(2026, 3, 2, 9, 20, 0);
  OfflineZeitBuchen();
  tOfflineZeit z = Off();
  EXPECT_EQ(z.Stunden[0][8], 600);
  EXPECT_EQ(z.Stunden[0][9], 3600);
  EXPECT_EQ(z.Stunden[2][9], 11);
}

// With two midnights between stamp and start the time is dropped, not shared out; the log names
// the stamp and the file is still removed.
TEST_F(Ende, OffTimeOverMoreThanOneMidnightBooksNothing) {
  Stempel(2026, 3, 2, 23, 30, 0);
  platform::SetFakeClock(2026, 3, 4, 0, 15, 0);
  OfflineZeitBuchen();
  tOfflineZeit z = Off();
  for (int h = 0; h < 24; ++h) EXPECT_EQ(z.Stunden[0][h], 0) << h;
  EXPECT_FALSE(box.Exists("QOFFLINE.TIM"));
  EXPECT_EQ(log, "\r\n00:15:00: C:\\QOFFLINE.TIM vom 02.03.26 23:30:00: Offline-Zeit nicht gebucht\r\n");
}

// A clock set back by five seconds would give a negative duration, so nothing is booked.
TEST_F(Ende, OffTimeEndingBeforeItsStampBooksNothing) {
  Stempel(2026, 3, 2, 10, 0, 5);
  platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
  OfflineZeitBuchen();
  EXPECT_EQ(Off().Stunden[0][10], 0);
  EXPECT_NE(log.find("Offline-Zeit nicht gebucht"), std::string::npos) << log;
}

TEST_F(Ende, MissingOrBrokenStampIsLoggedAndRemoved) {
  // The empty string stands for no file at all; 5 and 7 bytes lie on either side of the valid 6.
  for (std::string stamp : {std::string(), std::string("12345"), std::string(7, '\0')}) {
    log.clear();
    if (!stamp.empty()) box.Write("QOFFLINE.TIM", stamp);
    OfflineZeitBuchen();
    EXPECT_EQ(log, "\r\n13:58:30: C:\\QOFFLINE.TIM nicht da oder kaputt\r\n") << stamp.size();
    EXPECT_FALSE(box.Exists("QOFFLINE.TIM"));
    // Even without a usable stamp the off-time file is created, filled with zeros. Comparing
    // inside EXPECT_TRUE keeps 1536 bytes out of a failure message.
    EXPECT_TRUE(box.Read("QUORLAST.OFF") == std::string(1536, '\0'));
  }
}

TEST_F(Ende, StampAtEveryEndOfTheProgram) {
  platform::SetFakeClock(2026, 3, 2, 1, 2, 3);
  // OfflineStempel is not called here: the stamp has to come from the exit procedures, with the
  // exit code they were given.
  RunExitProcs(60, true);
  tOfflineStempel s;
  std::string bytes = box.Read("QOFFLINE.TIM");
  ASSERT_EQ(bytes.size(), sizeof s);
  std::memcpy(&s, bytes.data(), sizeof s);
  // 01:02:03 is 3600 + 120 + 3.
  EXPECT_EQ(s.Sekunden, 3723);
  EXPECT_EQ(s.ExitCode, 60);
}

// An account is chosen by "#" and its number or by its name in either case, and must have status
// S. Account 1 has status N and 17 does not exist, so both requests are logged as ignored and the
// earlier choice stays. WOSY.CHG is deleted in either event.
TEST_F(Ende, WeeklySysopChange) {
  tBen s1 = Konto(1, "ERIKA", "MUSTER", 'N');
  std::string users = Bytes(&s1, sizeof s1);
  tBen s2 = Konto(2, "HANS", "CHEF", 'S');
  tBen s3 = Konto(3, "OTTO", "ALT", 'S');
  users += Bytes(&s2, sizeof s2) + Bytes(&s3, sizeof s3);
  box.Write("QUSER.DAT", users);
  struct Case {
    std::string datei;
    std::string zeile;
    std::int16_t wochenSysop;
  } cases[] = {
      {"#2\r\n", "WochenSysop-Wechsel auf: Hans Chef\r\n", 2},
      {"#1\r\n", "WochenSysop-Wechsel auf: \"#1\" ignoriert.\r\n", 2},
      {"#17\r\n", "WochenSysop-Wechsel auf: \"#17\" ignoriert.\r\n", 2},
      {"otto alt\r\n", "WochenSysop-Wechsel auf: Otto Alt\r\n", 3},
      {"Erika Muster\r\n", "WochenSysop-Wechsel auf: \"Erika Muster\" ignoriert.\r\n", 3},
  };
  for (const auto& c : cases) {
    log.clear();
    box.Write("WOSY.CHG", c.datei);
    WochenSysopWechsel();
    EXPECT_EQ(log, c.zeile) << c.datei;
    EXPECT_EQ(QuorVar.WochenSysop, c.wochenSysop) << c.datei;
    EXPECT_FALSE(box.Exists("WOSY.CHG"));
  }
  // Reads the record back from disk, which shows that the change was saved and not just held in
  // memory.
  ASSERT_TRUE(ReadQuorVar());
  EXPECT_EQ(QuorVar.WochenSysop, 3);
  log.clear();
  WochenSysopWechsel();  // no file: nothing
  EXPECT_EQ(log, "");
}

TEST_F(Ende, NameFieldEndsInColumn51) {
  // 33 less the 5 characters of the connect text leaves 28, so the 4 letters of Gast get 24 blanks
  // in front.
  NamensBreite = 33 - 5;
  LogUserName(0);
  EXPECT_EQ(log, std::string(24, ' ') + "Gast");
}

// A whole call on a fake line: the login of a registered user, his greeting and minutes, and the
// ends of the call through the end-of-call procedure; then the call log and the data files.
class WholeCall : public ::testing::Test {
 protected:
  test::TempBox box;
  platform::FakePort* port = nullptr;
  std::string log, screen;
  int calls = 0;

  void SetUp() override {
    // libsodium returns 1 when it is already initialised, so a negative value alone is a failure.
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nSysopSprechstunde := ''\r\n");
    box.Write("QUORVAR.DAT", "");
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
    TxOpenMemory(ConfigScreen, &screen);
    test::ResetModules(box);
    port = test::OpenCallerLine(false);  // the carrier comes with the ring
    ASSERT_NE(port, nullptr);
    // Erika's 60 minutes come from this table; the 30 in the first column does not apply to her.
    for (auto& z : LoginZeiten) z = tLoginZeit{30, 60, 60, 60, 0, {}};
    TxOpenMemory(CallLogText, &log);
    AllocAktUser();
    OwnBoxNr = 1;
    BoxNamen = {};
    BoxNamen[1] = "TEST";
    BoxNamenDa = true;

    tBen b{};
    b.Status = 'N';
    b.Nummer = 1;
    b.Vorname = "ERIKA";
    b.Nachname = "MUSTERMANN";
    b.Geschlecht = 'W';
    b.MenueHilfe = 1;
    b.Anrufe = 7;
    // Yesterday at minute 600 is what the greeting later reads out as "gestern um 10:00 Uhr".
    b.LetzterAnruf = static_cast<std::uint16_t>(Today() - 1);
    b.LetzteMinute = 600;
    PasswordSetzen(b, "DEMO");
    box.Write("QUSER.DAT", std::string(reinterpret_cast<const char*>(&b), sizeof b));
    // Follows the writing of QUSER.DAT, because the login finds the account by name.
    UserIndex();
  }
  void TearDown() override { test::CloseTestBox(); }

  // What the waiting for a call leaves: the connection and the call's first entries in the log.
  void Klingeln() {
    port->dcd = true;
    // Drops the output of the previous call, so a search in port->sent sees this call alone.
    port->ClearSent();
    OnLine = true;
    CarrierOk = true;
    InCall = true;
    Aufgelegt = false;
    ConnectText = "14400";
    SetAnrufStart();
    AnrufStart = AnrufZeit;
    SetStartTime();
    ExitEvent = 0;
    TauschLogin = 0;
    AktUserNr = 0;
    // Without this the account of the previous call would still be loaded when the next login
    // begins.
    std::memset(static_cast<void*>(AktUser), 0, sizeof(tBen));
    AktUser->Status = ' ';
    AktUser->MenueHilfe = 1;
    // The total is raised later, during the login, so the log line already shows it plus one: 0
    // becomes "     1) ".
    TxWrite(CallLogText, PadLeft(IntToStr(static_cast<std::int32_t>(QuorVar.AnrufeGesamt.get() + 1)), 6) +
                             ") " + AnrufZeit + " " + ConnectText + " ");
  }
  // Logs Erika in: true when she reached the end of the login.
  bool Login() {
    // The whole input is queued before the dialogue starts. The password was set as DEMO and is
    // typed in small letters, which has to be accepted too.
    port->Feed("j" + std::string("Erika Mustermann\r") + "demo\r");
    LoginDialog(false);
    // Output may still sit in the text buffer; after the flush port->sent is complete.
    TxFlush(CallerText);
    return AktUserNr == 1;
  }
  // Runs what ends the call; true when it went back for the next call.
  template <typename F>
  bool Ende(F f) {
    try {
      // The RestartCall thrown by the end of a call would otherwise leave the test.
      f();
    } catch (const RestartCall&) {
      return true;
    }
    return false;
  }
  tBen Record() {
    tBen b{};
    std::string all = box.Read("QUSER.DAT");
    EXPECT_EQ(all.size(), sizeof b);
    std::memcpy(&b, all.data(), all.size() < sizeof b ? all.size() : sizeof b);
    return b;
  }
  tAuslastung Ung() {
    tAuslastung a{};
    std::string bytes = box.Read("QUORLAST.UNG");
    EXPECT_EQ(bytes.size(), sizeof a);
    std::memcpy(static_cast<void*>(&a), bytes.data(), bytes.size() < sizeof a ? bytes.size() : sizeof a);
    return a;
  }
};

// The first call lasts 190 seconds from 10:00, all in hour 10. The second starts at 10:59 and runs
// two minutes, which adds 60 to hour 10 and puts the rest into hour 11. Erika's own count goes
// from 7 to 8 and then 9.
TEST_F(WholeCall, LoginGreetingLogoutAndTheNextCall) {
  Klingeln();
  ASSERT_TRUE(Login()) << port->sent;
  EXPECT_NE(port->sent.find("Guten Morgen, Frau Mustermann!\r\n"), std::string::npos) << port->sent;
  EXPECT_NE(port->sent.find("Ihr letzter Anruf war gestern um 10:00 Uhr.\r\n"), std::string::npos);
  EXPECT_NE(port->sent.find("Ihnen stehen 60 Minuten zur Verfuegung.\r\n"), std::string::npos)
      << "in the account's umlaut set";
  platform::AdvanceFakeClock(3 * 60 * 1000 + 10 * 1000);
  EXPECT_TRUE(Ende([] { AnrufAbbruch("le"); }));
  // The call's line, byte for byte: the name ends in column 51.
  EXPECT_EQ(log, "     1) 10:00:00 14400 " + std::string(12, ' ') +
                     "Erika Mustermann C:   8  T:60  le  03:10\r\n");
  // Index 35 with 16 characters covers columns 36 to 51.
  EXPECT_EQ(std::string(log, 35, 16), "Erika Mustermann");
  EXPECT_FALSE(OnLine);
  tBen b = Record();
  EXPECT_EQ(b.Anrufe, 8);
  EXPECT_EQ(b.LetzterAnruf, Today());
  EXPECT_EQ(b.LetzteMinute, 600);
  ASSERT_TRUE(ReadQuorVar());
  EXPECT_EQ(QuorVar.AnrufeGesamt.get(), 1.0);
  EXPECT_EQ(Ung().Stunden[0][10], 190);

  // The next call in the same run starts clean and counts on.
  log.clear();
  platform::SetFakeClock(2026, 3, 2, 10, 59, 0);
  Klingeln();
  ASSERT_TRUE(Login());
  // The first call stored its login time, minute 600, so at 10:59 the gap is 59 minutes.
  EXPECT_NE(port->sent.find("Ihr letzter Anruf war vor 59 Minuten."), std::string::npos) << port->sent;
  platform::AdvanceFakeClock(2 * 60 * 1000);
  EXPECT_TRUE(Ende([] { AnrufAbbruch("le"); }));
  EXPECT_EQ(log.substr(0, 8), "     2) ");
  EXPECT_NE(log.find(" C:   9  T:60  le  02:0"), std::string::npos) << log;
  EXPECT_EQ(Record().Anrufe, 9);
  tAuslastung a = Ung();
  EXPECT_EQ(a.Stunden[0][10], 190 + 60);
  // Checked as a lower bound, because the second call may run a few seconds past its two minutes.
  EXPECT_GE(a.Stunden[0][11], 60);
}

TEST_F(WholeCall, DroppedLineIdleCallerAndLimitEndTheCall) {
  struct Case {
    const char* grund;
    // A plain function pointer takes lambdas without captures, so the port is passed as an
    // argument.
    void (*ende)(platform::FakePort& port);
  } cases[] = {
      {"cl1",
       [](platform::FakePort& p) {
         p.dcd = false;
         CallerReadKey();
       }},
      {"to", [](platform::FakePort&) { CallerReadKey(); }},
      {"TO",
       [](platform::FakePort&) {
         // 61 minutes go past the limit of 60 granted at login, and the menu is where this is
         // noticed.
         platform::AdvanceFakeClock(61 * 60 * 1000);
         MenueAuswahl(tMenu{"Hauptmen\x81", "(S)chlu\xe1"});
       }},
  };
  for (const auto& c : cases) {
    log.clear();
    Klingeln();
    ASSERT_TRUE(Login()) << c.grund;
    // Taken after the login, which has already counted the call in the account; the abnormal end
    // must not change the record again.
    std::string vorher = box.Read("QUSER.DAT");
    EXPECT_TRUE(Ende([&] { c.ende(*port); })) << c.grund;
    EXPECT_NE(log.find(std::string("  ") + c.grund + "  "), std::string::npos) << c.grund << ": " << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_EQ(box.Read("QUSER.DAT"), vorher) << c.grund;
    EXPECT_EQ(box.Read("QUORLAST.UNG").size(), sizeof(tAuslastung));
    EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
  }
  ASSERT_TRUE(ReadQuorVar());
  EXPECT_EQ(QuorVar.AnrufeGesamt.get(), 3.0);
}

}  // namespace
}  // namespace quor
