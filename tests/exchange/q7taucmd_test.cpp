// The command file: what each command line puts into the LOG, which export it selects and how it
// sets the outfile's limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7time.h"
#include "exchange/export_fixture.h"
#include "files/q7packer.h"
#include "line/q7devio.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "messages/q7empf.h"
#include "base/q7str.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::MsgBox;

// Run joins three stages: it writes the command lines, lets ReadBatch carry them out and reads the
// LOG back. The source literals are UTF-8 while the CMD file and the LOG hold CP437, so both the
// lines written and the expected texts are converted before they are compared.
class Kommandos : public test::ExportTest {
 protected:
  // The command lines in the CMD file, then the file run; the LOG behind the limit's line.
  std::string Run(const std::vector<std::string>& zeilen) {
    for (const std::string& z : zeilen) TxWriteLn(CmdText, Utf8ToCp437(z));
    ReadBatch();
    const std::string log = Log();
    const std::size_t e = log.find("\r\n");
    // The limit is logged before the first command, so this must hold even for an empty list of
    // lines. It is an EXPECT because a failing ASSERT returns without a value and cannot stand in
    // a function that returns a string.
    EXPECT_EQ(log.rfind("!Vorgegebene Maximalgröße QUOR: "_cp, 0), 0u) << log;
    return e == std::string::npos ? log : log.substr(e + 2);
  }
};

// In command-line mode an hour at MaxBaud: 3600 s at 960 cps.
constexpr std::int32_t kStunde = 3456000;

TEST_F(Kommandos, LinesToLogBitsAndLimit) {
  struct Case {
    std::vector<std::string> zeilen;
    std::string log;
    std::uint8_t bits;
    std::int32_t limit;
    // Rows that leave this out run as an ordinary caller, which is what separates the refused BV55
    // from the bv55 that reaches the exit hook.
    bool sysop = false;
  };
  // Taken from Today() so that the row stays valid on whatever day the clock shows: TD refuses the
  // current day just as it refuses the next one.
  const std::string heute = TauschZeitText(Today(), 0), morgen = TauschZeitText(Today() + 1, 0);
  // Rows with several lines show how commands add up. Selection bits are ORed, but a limit can
  // only fall: after M1000 the m5000 leaves 1000, and after tz600 (600 * 960 = 576000) the TZ3600
  // leaves 576000. A wrong line logs its reason and changes neither bits nor limit. Blank lines
  // leave no trace, and the echo keeps the case as typed. What follows UP is masked from the
  // equals sign on, or at once if there is none.
  const Case cases[] = {
      {{"on"}, "\"on\"\r\n", kExpON, kStunde},
      {{"On"}, "\"On\"\r\n", kExpON, kStunde},
      {{"ON  ", "", "   "}, "\"ON\"\r\n", kExpON, kStunde},
      {{"ONX"}, "\"ONX\"\r\n?unbekanntes Kommando\r\n", 0, kStunde},
      {{"oe", "PN", "psa", "PSN", "pa", "pe"},
       "\"oe\"\r\n\"PN\"\r\n\"psa\"\r\n\"PSN\"\r\n\"pa\"\r\n\"pe\"\r\n",
       kExpOE | kExpPN | kExpPSA | kExpPSN | kExpPA | kExpPE, kStunde},
      {{"PNX", "P"}, "\"PNX\"\r\n?unbekanntes Kommando\r\n\"P\"\r\n?unbekanntes Kommando\r\n", 0, kStunde},
      {{"M0"}, "\"M0\"\r\n!Vorgegebene Maximalgröße User: 0 Bytes\r\n", 0, 0},
      {{"M1000", "m5000"},
       "\"M1000\"\r\n!Vorgegebene Maximalgröße User: 1000 Bytes\r\n"
       "\"m5000\"\r\n!Vorgegebene Maximalgröße User: 1000 Bytes\r\n",
       0, 1000},
      {{"Mx", "M-5"},
       "\"Mx\"\r\n?Maximalgröße in Bytes erwartet\r\n!Vorgegebene Maximalgröße User: 3456000 Bytes\r\n"
       "\"M-5\"\r\n?Maximalgröße in Bytes erwartet\r\n!Vorgegebene Maximalgröße User: 3456000 Bytes\r\n",
       0, kStunde},
      {{"REN1997061", "REN19103020101000", "RENx"},
       "\"REN1997061\"\r\n?merkwürdiges Datum\r\n\"REN19103020101000\"\r\n?merkwürdiges Datum\r\n"
       "\"RENx\"\r\n?merkwürdiges Datum\r\n",
       0, kStunde},
      {{"RE"}, "\"RE\"\r\n?unbekanntes Kommando\r\n", 0, kStunde},
      {{"BV80"}, "\"BV80\"\r\n?Nur Events von 50 bis 79 zugelassen\r\n", 0, kStunde, true},
      {{"BV", "bvx"},
       "\"BV\"\r\n?Eventnummer fehlt oder Format falsch\r\n\"bvx\"\r\n?Eventnummer fehlt oder Format falsch\r\n",
       0, kStunde, true},
      {{"BX"}, "\"BX\"\r\n?unbekanntes Kommando\r\n", 0, kStunde, true},
      {{"BV55"}, "\"BV55\"\r\n?Das dürfen nur Sysops!\r\n", 0, kStunde},
      {{"bv55"}, "\"bv55\"\r\n!Die QUOR wird für Event 55 beendet\r\n", 0, kStunde, true},
      {{"TZ0", "TZ65535", "TZ"},
       "\"TZ0\"\r\n?Maximaldauer in Sekunden erwartet\r\n\"TZ65535\"\r\n?Maximaldauer in Sekunden "
       "erwartet\r\n\"TZ\"\r\n?Maximaldauer in Sekunden erwartet\r\n",
       0, kStunde},
      {{"TZ3601"}, "\"TZ3601\"\r\n?Maximaldauer darf nicht größer als Restzeit sein.\r\n", 0, kStunde},
      {{"tz600", "TZ3600"},
       "\"tz600\"\r\n!Vorgegebene Maximalzeit: 600 Sekunden bei 960 cps -> 576000 Bytes\r\n"
       "\"TZ3600\"\r\n!Vorgegebene Maximalzeit: 3600 Sekunden bei 960 cps -> 576000 Bytes\r\n",
       0, 576000},
      {{"TD" + heute, "TD" + morgen},
       "\"TD" + heute + "\"\r\n?Datum bei TD muß in der Vergangenheit liegen.\r\n\"TD" + morgen +
           "\"\r\n?Datum bei TD muß in der Vergangenheit liegen.\r\n",
       0, kStunde},
      {{"TDgestern"}, "\"TDgestern\"\r\n?Unverständliches Datum bei \"TD\": gestern\r\n", 0, kStunde},
      {{"UP=geheim", "upJens Meier=abc", "UPkarl"},
       "\"UP=********\"\r\n?unbekanntes Kommando\r\n\"upJens Meier=********\"\r\n?unbekanntes "
       "Kommando\r\n\"UP********\"\r\n?unbekanntes Kommando\r\n",
       0, kStunde},
      {{"GL", "F*.*", "I1", "J1", "X"},
       "\"GL\"\r\n?unbekanntes Kommando\r\n\"F*.*\"\r\n?unbekanntes Kommando\r\n\"I1\"\r\n"
       "?unbekanntes Kommando\r\n\"J1\"\r\n?unbekanntes Kommando\r\n\"X\"\r\n?unbekanntes Kommando\r\n",
       0, kStunde},
  };
  TauschModus = true;
  MaxBaud = 9600;
  // Static, so that the hook's lambda can write to it without a capture. It outlives each round
  // and is therefore set back to 0 for every case.
  static std::int16_t event;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeilen.front());
    Frisch();
    event = 0;
    KommandoHooks.exitEvent = [](std::int16_t n) { event = n; };
    // The plus turns each lambda into a plain function pointer, giving both branches the same
    // type.
    DialogHooks.istSysop = c.sysop ? +[] { return true; } : +[] { return false; };
    EXPECT_EQ(Run(c.zeilen), Utf8ToCp437(c.log));
    EXPECT_EQ(ExportAuswahl, c.bits);
    EXPECT_EQ(OutFileMax, c.limit);
    // Only the success line contains "Event 55"; the refused BV55 and the range error for BV80 do
    // not, so for them the hook must not have been called.
    EXPECT_EQ(event, c.log.find("Event 55") != std::string::npos ? 55 : 0);
  }
  // TS has no column in the table: it sets a mode of its own instead of a selection bit or a
  // limit.
  Frisch();
  Run({"ts"});
  EXPECT_TRUE(TsModus);
}

// Each handler notes a letter for itself and the line it was given, then returns whether it took
// the command. The comma operator does both in one expression: append first, then yield the
// result.
TEST_F(Kommandos, OtherModulesCommandsGoToTheirHandlers) {
  static std::string gesehen;
  gesehen.clear();
  KommandoHooks.gruppenKommando = [](const Text& z) { return gesehen += "G:" + z + ";", true; };
  KommandoHooks.userKommando = [](const Text& z) { return gesehen += "U:" + z + ";", true; };
  KommandoHooks.saugTausch = [](const Text& z) { return gesehen += "F:" + z + ";", true; };
  // The one handler that declines: the line still reaches it, but false makes the LOG report an
  // unknown command.
  KommandoHooks.infoAnfordern = [](const Text& z) { return gesehen += "I:" + z + ";", false; };
  EXPECT_EQ(Run({"gl", "  UT?  ", "F*.ZIP", "j5"}),
            "\"gl\"\r\n\"UT?\"\r\n\"F*.ZIP\"\r\n\"j5\"\r\n?unbekanntes Kommando\r\n");
  // The handlers get the whole line, command letters included, with outer blanks removed and the
  // case unchanged; the order is that of the CMD file.
  EXPECT_EQ(gesehen, "G:gl;U:UT?;F:F*.ZIP;I:j5;");
}

// REN takes the caller's mark, everything, or a stamp with its seconds.
TEST_F(Kommandos, RenameMark) {
  struct Case {
    std::string zeile;
    std::uint16_t tag;
    std::int32_t sekunden;
  };
  // DayNumber takes day, month, year, so this is 12 June 1997.
  const std::uint16_t t97 = DayNumber(12, 6, 97);
  const Case cases[] = {
      {"REN", 5000, 77},
      {"ren -1", 0, 0},
      {"REN1997061200", t97, 0},
      {"REN 19970612153007 ", t97, 15 * 3600 + 30 * 60 + 7},
  };
  // A mark that matches no other row, so 5000 and 77 can only come from the caller's record. With
  // -1 the mark becomes 0/0, which lies before every rename.
  AktUser->RenTag = 5000;
  AktUser->RenSekunde = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    Frisch();
    // A leftover end mark, planted so that the 0 expected below proves that the command run clears
    // it.
    RenBis.Tag = 9;
    EXPECT_EQ(Run({c.zeile}), "\"" + Trim(c.zeile) + "\"\r\n");
    EXPECT_EQ(ExportAuswahl, kExpREN);
    EXPECT_EQ(RenSeit.Tag, c.tag);
    EXPECT_EQ(RenSeit.Sekunden, c.sekunden);
    EXPECT_EQ(RenBis.Tag, 0);
  }
}

// TD sets the caller's mark on the first message of the day; the export starts behind it.
TEST_F(Kommandos, DayCommandSetsTheLastExportedMessage) {
  // Message 1 lies a day before the mark, 2 is on the day but deleted, 3 is the first live one on
  // it and 4 follows a day later. The mark must skip 2 and land on 3.
  const std::uint16_t tag = DayNumber(20, 12, 26);
  MsgBox::Public(0, "a", "a\r", 1, tag - 1, 0);
  MsgBox::Delete(MsgBox::Public(0, "b", "b\r", 1, tag, 0));
  MsgBox::Public(0, "c", "c\r", 1, tag, 10);
  MsgBox::Public(0, "d", "d\r", 1, tag + 1, 10);
  // TauschZeitText gives twelve digits down to the minute; the appended 59 supplies seconds, which
  // TD accepts too.
  EXPECT_EQ(Run({"TD" + TauschZeitText(tag, 0) + "59", "ON"}),
            "\"TD192612200000" "59\"\r\n!Letzte gelesene Msg auf A3@TESTBOX gesetzt.\r\n\"ON\"\r\n");
  EXPECT_EQ(AktUser->LetzteAllg, 3);
  // The mark has to be in the stored user record as well as in AktUser, or it would be lost with
  // the session.
  EXPECT_EQ(GetULD(4)->LetzteAllg, 3);
  // Set after Run, because running the command file computes the limit anew.
  OutFileMax = 100000;
  const std::string out = Export();
  EXPECT_EQ(out.rfind("#A4@TESTBOX\r\n", 0), 0u) << out;
  EXPECT_EQ(out.find("#A3"), std::string::npos) << out;

  Frisch();
  // Two days on is later than message 4, so there is nothing to set the mark on and it stays at 3.
  EXPECT_EQ(Run({"TD" + TauschZeitText(tag + 2, 0)}),
            "\"TD" + TauschZeitText(tag + 2, 0) + "\"\r\n?Keine Mitteilung ab diesem Datum\r\n");
  EXPECT_EQ(GetULD(4)->LetzteAllg, 3) << "the mark stays";
}

// The limit before the commands: the transfer time at the line's rate, the packer's rate, the
// non-payers' limit.
TEST_F(Kommandos, LimitFromTimeRatePackerAndClass) {
  CurrentBaud = 9600;
  EXPECT_EQ(SekundenInBytes(600), 576000);
  PackerNr = 1;
  // A packer that halves the data lets twice as much through in the same time: 576000 / 0.5 =
  // 1152000.
  Packers[1].PackRate = 0.5;
  EXPECT_EQ(SekundenInBytes(600), 1152000);
  Packers[1].PackRate = 0.001;
  // About 214 million cps for 65534 s, divided by 0.001, is far beyond 32 bits; the result must be
  // capped, not wrap round.
  CurrentBaud = 0x7FFFFFFF;
  EXPECT_EQ(SekundenInBytes(65534), 0x7FFFFFFF) << "below 2^31 whatever the rate";
  // Back to no packer and the normal rate, or the limits below would carry the packer's factor.
  PackerNr = 0;
  CurrentBaud = 9600;

  // 400 minutes left, the first file of a transfer gets half as much again.
  ZeitLimit = 400;
  // 400 minutes are 24000 s, and half as much again makes 36000 s, at 960 cps 34560000 bytes.
  TauschProt = 'X';
  Run({});
  EXPECT_EQ(TransferSekunden, 36000);
  EXPECT_EQ(OutFileMax, 36000 * 960);
  EXPECT_FALSE(NichtzahlerLimit);

  Frisch();
  KommandoHooks.gastTausch = [] { return true; };
  // The hook counts in units of 1024 bytes: 100 becomes 102400, and M200000 cannot lift it.
  KommandoHooks.geizhalsTauschLimit = [] { return std::int32_t{100}; };
  EXPECT_EQ(Run({"M200000"}), "\"M200000\"\r\n!Vorgegebene Maximalgröße User: 102400 Bytes\r\n"_cp);
  EXPECT_TRUE(NichtzahlerLimit);
  Frisch();
  // Zero means no special limit, not a limit of nothing: the flag stays off and the time alone
  // decides.
  KommandoHooks.geizhalsTauschLimit = [] { return std::int32_t{0}; };
  Run({});
  EXPECT_FALSE(NichtzahlerLimit);
  EXPECT_EQ(OutFileMax, 36000 * 960);
}

}  // namespace
}  // namespace quor
