// The infos of the exchange on a box of their own: the requests and what the export makes of
// them, the CRC of an info text, the wrap writer and the CRC cache across starts.
#include <gtest/gtest.h>

#include <string>

#include "base/q7config.h"
#include "base/q7fileio.h"
#include "calls/q7utilg.h"
#include "files/q7prot.h"
#include "exchange/infos_fixture.h"
#include "exchange/q7tauinf.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "exchange/q7zaehl.h"
#include "platform/dosfile.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

using test::InfosTest;

// Follows a request from InfoAnfordern to the block in the outfile. The partner sends the CRC of
// the copy he has, and the text goes out only if it differs from the current one.
TEST_F(InfosTest, RequestsAndWhatTheExportSends) {
  box.Write("qbedi.inf", "Die Anleitung\r\n");
  lokal[0] = {"ILOKA.TXT", "(A)ktuelles", 2};
  box.Write("ILOKA.TXT", "Heute neu\r\n");
  // The files have to exist before this call, because an info whose file is missing or empty at
  // the start is switched off.
  Start();
  const std::string crc = std::to_string(InfoCrc(InfoPath + "qbedi.inf"));
  // The rows send 0 as an outdated CRC. If the text really had the CRC 0, the request would count
  // as unchanged and no block would follow.
  ASSERT_NE(crc, "0");
  struct Case {
    std::string zeile;
    bool sysop;
    std::uint8_t klasse;
    // False means that the line is no info request for this caller. A request with a missing CRC
    // or an unknown local info returns true and fails later, with a line in the LOG.
    bool verstanden;
    std::string log;    // in the LOG
    std::string block;  // the block sent, empty: none
  };
  // The local info ILOKA is registered with class 2, so class 2 receives it and class 1 is told
  // that it is unknown. JQB is generated on request and needs no CRC.
  const Case cases[] = {
      {"IIB0", false, 2, true, "$IIB=" + crc + " (CRC geändert)"_cp, "#IIB\r\n:Die Anleitung\r\n"},
      {"iib" + crc, false, 2, true, "$IIB=" + crc + " (CRC unverändert)"_cp, ""},
      {"IIB", false, 2, true, "?CRC erwartet", ""},
      {"IIB 1x", false, 2, true, "?CRC erwartet", ""},
      {"JQB", false, 2, true, "$JQB (generiert)", "#JQB\r\n:Statistik JQB\r\n"},
      {"IUU0", false, 0, false, "", ""},
      {"INS0", false, 2, false, "", ""},
      {"ILOKA0", false, 2, true, "$ILOKA=", "#ILOKA\r\n:Heute neu\r\n"},
      {"ILOKA0", false, 1, true, "?Unbekanntes lokales Infofile", ""},
      {"ILOKB0", true, 5, true, "?Unbekanntes lokales Infofile", ""},
      {"ILOKZ", true, 5, true, "?Unbekanntes lokales Infofile", ""},
      {"ILOK", true, 5, true, "?Unbekanntes lokales Infofile", ""},
      {"ILOKA", false, 2, true, "?CRC erwartet", ""},
      {"XYZ", true, 5, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    sysop = c.sysop;
    klasse = c.klasse;
    OpenExport();
    // Requests are collected until the export runs, so those of the row before have to be dropped
    // first.
    InfoAnfragenLoeschen();
    EXPECT_EQ(InfoAnfordern(c.zeile), c.verstanden);
    ExportInfos();
    const std::string out = CloseExport();
    // An empty text is found in any LOG, so rows without a log text check nothing here.
    EXPECT_NE(logText.find(c.log), std::string::npos) << logText;
    if (c.block.empty())
      EXPECT_EQ(out.find('#'), std::string::npos) << out;
    else
      EXPECT_EQ(out, c.block);
  }
}

TEST_F(InfosTest, ExportWalksTheCatalogueInOrderAndReportsFailedLists) {
  box.Write("qbedi.inf", "Anleitung\r\n");
  Start();
  sysop = true;
  OpenExport();
  // Requested in mixed order on purpose of the check below: the outfile follows the catalogue, not
  // the requests.
  for (const char* z : {"JQC", "ITI0", "IIB0", "IGK0"}) EXPECT_TRUE(InfoAnfordern(z)) << z;
  box.Write("QCall.Log", "12:00 Anruf\r\n");
  ExportInfos();
  const std::string out = CloseExport();
  const auto iib = out.find("#IIB"), iti = out.find("#ITI"), jqc = out.find("#JQC");
  // Only JQC needs this check. A block that is not found yields npos, the largest position, so the
  // two comparisons below would fail for a missing IIB or ITI.
  ASSERT_NE(jqc, std::string::npos) << out;
  EXPECT_LT(iib, iti);
  EXPECT_LT(iti, jqc);
  // The search starts with a line break, because the text of ITI mentions the name behind a colon
  // and would match otherwise.
  EXPECT_EQ(out.find("\n#IGK"), std::string::npos) << "ITI names it, as \":#IGK\"";
  EXPECT_NE(logText.find("!Infofile IGK konnte nicht erzeugt werden"), std::string::npos) << logText;
  EXPECT_FALSE(FileExists(BatchWorkPath + "temp.inf"));
  EXPECT_NE(Sent().find("IIB* ITI* JQC* "), std::string::npos) << Sent();
}

TEST_F(InfosTest, FullOutfileStopsTheWalk) {
  box.Write("qbedi.inf", "Anleitung\r\n");
  Start();
  OpenExport();
  InfoAnfordern("IIB0");
  InfoAnfordern("ITI0");
  // The limit of 1 is already passed by the x and its line end, so neither requested info may be
  // added and the outfile closes with just that line.
  OutFileMax = 1;
  TxWriteLn(OutFileText, "x");
  ExportInfos();
  EXPECT_EQ(CloseExport(), "x\r\n");
}

// The CRC must not depend on how the file was saved, or partners would be sent a text they already
// have. CR LF, LF and a missing last line end give the same value; a file that is not there gives
// 0.
TEST_F(InfosTest, OneCrcWhateverTheLineEnds) {
  box.Write("a.inf", "Zeile eins\r\nZeile zwei\r\n");
  box.Write("b.inf", "Zeile eins\nZeile zwei\n");
  box.Write("c.inf", "Zeile eins\nZeile zwei");
  box.Write("d.inf", "Zeile eins\nZeile drei\n");
  const std::uint16_t a = InfoCrc(InfoPath + "a.inf");
  EXPECT_EQ(InfoCrc(InfoPath + "b.inf"), a);
  EXPECT_EQ(InfoCrc(InfoPath + "c.inf"), a);
  EXPECT_NE(InfoCrc(InfoPath + "d.inf"), a);
  EXPECT_EQ(InfoCrc(InfoPath + "fehlt.inf"), 0);
}

TEST_F(InfosTest, WrapWriter) {
  struct Case {
    std::uint16_t breite;
    std::vector<std::string> zeilen;
    std::string aus;
  };
  const std::string lang(300, 'x');
  // Width 0 turns wrapping off. Otherwise the line breaks behind the last blank that fits, and
  // that blank stays at its end. A word of 25 letters is cut into 10, 10 and 5, and the text after
  // it continues on the rest. The leading colon does not count towards the width.
  const Case cases[] = {
      {0, {lang + " ende"}, ":" + lang + " ende\r\n"},
      {10, {"aaa bbb ccc"}, ":aaa bbb \r\n:ccc\r\n"},
      {10, {"0123456789"}, ":0123456789\r\n"},
      {10, {"ab abcdefghijklmnopqrstuvwxy z"},
       ":ab \r\n:abcdefghij\r\n:klmnopqrst\r\n:uvwxy z\r\n"},
      {10, {"eins", "", "zwei"}, ":eins\r\n:\r\n:zwei\r\n"},
  };
  for (const Case& c : cases) {
    std::string aus;
    TextDev d;
    TxOpenMemory(d, &aus);
    // The writer keeps its state between calls: WrapStart sets device and width, WrapZeilenende
    // ends one source line, and WrapEnde closes the info.
    WrapStart(d, c.breite);
    for (const std::string& z : c.zeilen) {
      WrapText(z);
      WrapZeilenende();
    }
    WrapEnde();
    EXPECT_EQ(aus, c.aus) << c.breite << " " << c.zeilen[0];
  }
  // The end of the info ends a line that has text, and only then.
  std::string aus;
  TextDev d;
  TxOpenMemory(d, &aus);
  WrapStart(d, 5);
  WrapText("ab");
  WrapEnde();
  WrapEnde();
  EXPECT_EQ(aus, ":ab\r\n");
}

TEST_F(InfosTest, WrappedInfoFollowsTheStoredLineLengthAndUmlautSet) {
  box.Write("qbedi.inf", "Grüße an alle Leser\r\n"_cp);
  tBen* b = GetULD(4);
  b->Zeilenlaenge = 12;
  PutUL();
  // The session copy is set to 0 while the stored record says 12, so the wrapped result proves
  // that the stored length is used. The first line has 11 characters including its blank, and the
  // next word would not fit.
  AktUser->Zeilenlaenge = 0;
  UmlautSatz = 0;
  Start();
  OpenExport();
  InfoAnfordern("IIB0");
  ExportInfos();
  EXPECT_EQ(CloseExport(), "#IIB\r\n:Gruesse an \r\n:alle Leser\r\n");
}

// Covers the states a file can have at the start, which are present, empty and missing, and then
// the life of the CRC cache over several starts.
TEST_F(InfosTest, StartChecksTheFilesAndKeepsTheCache) {
  box.Write("qbedi.inf", "Anleitung\r\n");
  box.Write("qtech.inf", "");
  Start();
  EXPECT_NE(log.find(">>>Info-File IIE [" + InfoPath + "quorkurz.inf] nicht da."),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("IIH"), std::string::npos) << "no warning for the hardware info";
  EXPECT_EQ(log.find("IIB ["), std::string::npos);
  EXPECT_EQ(InfoTab[2].Sicht, 0);
  EXPECT_EQ(InfoTab[5].Sicht, 4) << "a missing file is off";
  EXPECT_EQ(InfoTab[6].Sicht, 4) << "an empty file is off";
  // An info that was switched off at the start is not even recognised as a request.
  EXPECT_FALSE(InfoAnfordern("IIH0"));

  EXPECT_NE(log.find(">>> Infofile-CRC-Cache wird erstellt."), std::string::npos) << log;
  EXPECT_NE(log.find(">>> CRC-Cache: geändertes File: "_cp + InfoPath + "qbedi.inf"), std::string::npos);
  const std::string cache = box.Read("Q7INFO.CRC");
  // The cache has a fixed size of 69 entries of 15 bytes. Entry 2 begins at byte 30 with a length
  // byte and the name, and ends with the CRC, low byte first.
  ASSERT_EQ(cache.size(), 1035u);
  const std::uint16_t crc = InfoCrc(InfoPath + "qbedi.inf");
  EXPECT_EQ(cache.substr(2 * 15, 4), std::string("\x03IIB", 4));
  EXPECT_EQ(static_cast<unsigned char>(cache[2 * 15 + 13]) | static_cast<unsigned char>(cache[2 * 15 + 14]) << 8, crc);

  // Unchanged: no line; the CRC of the start holds for the run.
  Start();
  EXPECT_EQ(log.find("geändertes"_cp), std::string::npos) << log;
  std::uint16_t c = 0;
  ASSERT_TRUE(CrcCacheSuchen("IIB", c));
  EXPECT_EQ(c, crc);
  box.Write("qbedi.inf", "Andere Anleitung\r\n");
  // The set time keeps the result from depending on how much clock time passes between the two
  // writes.
  SetTime(InfoPath + "qbedi.inf", 0x5A214000);
  ASSERT_TRUE(CrcCacheSuchen("IIB", c));
  // The text has changed, yet the cached CRC stands until the next start, which notices the change
  // and computes the new value.
  EXPECT_EQ(c, crc);
  Start();
  EXPECT_NE(log.find(">>> CRC-Cache: geändertes File: "_cp + InfoPath + "qbedi.inf"), std::string::npos) << log;
  ASSERT_TRUE(CrcCacheSuchen("IIB", c));
  EXPECT_EQ(c, InfoCrc(InfoPath + "qbedi.inf"));

  box.Write("Q7INFO.CRC", std::string(100, 'x'));
  Start();
  EXPECT_NE(log.find(">>> Defekter CRC-Cache wird repariert."), std::string::npos) << log;
  // A cache of 100 bytes has the wrong size; it is reported and rebuilt to full length instead of
  // being read.
  EXPECT_EQ(box.Read("Q7INFO.CRC").size(), 1035u);
}

TEST_F(InfosTest, CacheOffComputesTheCrc) {
  box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nInfofileCRCcache := FALSE\r\n");
  box.Write("qbedi.inf", "Anleitung\r\n");
  // The configuration is read again before the start, which decides whether a cache is set up at
  // all.
  OpenConfig();
  Start();
  EXPECT_EQ(InfoCrcCache, nullptr);
  EXPECT_FALSE(box.Exists("Q7INFO.CRC"));
  OpenExport();
  // Without a cache the CRC comes from the file itself. The request carries the current value, so
  // no block may be sent and the LOG has to call the info unchanged.
  InfoAnfordern("IIB" + std::to_string(InfoCrc(InfoPath + "qbedi.inf")));
  ExportInfos();
  EXPECT_EQ(CloseExport(), "");
  EXPECT_NE(logText.find("(CRC unverändert)"_cp), std::string::npos);
}

// Through the exchange frame: the infos after the commands, before the LOG block.
TEST_F(InfosTest, FrameCarriesTheInfoBlocks) {
  box.Write("qbedi.inf", "Anleitung\r\n");
  box.Write("NET/NET-GRP.DAT", "");
  Start();
  UmlautSatz = 0;
  std::string crc;
  // The first run asks with CRC 0, receives the text and notes its real CRC; the second asks with
  // that value and must get only the LOG line.
  for (int lauf = 0; lauf < 2; ++lauf) {
    TauschAnfang();
    box.Write("Tausch/InFile.$$$", "#CMD\r\n:IIB0\r\n#\r\n");
    ASSERT_TRUE(TauschVorbereiten(false, -1, ""));
    OutFileMax = 1 << 30;  // as the command block sets it
    InfoAnfordern(lauf == 0 ? "IIB0" : "IIB" + crc);
    InfoAnfordern("ITK0");
    InfoAnfordern("ITG0");
    TauschHooks.exportInfos();
    ASSERT_TRUE(TauschPacken());
    const std::string out = box.Read("Tausch/IO/OutFile.txt");
    const auto itg = out.find("#ITG\r\n"), itk = out.find("#ITK\r\n"), logb = out.find("#LOG\r\n");
    ASSERT_NE(logb, std::string::npos) << out;
    // ITK was requested before ITG but comes after it. As the LOG block is known to be there, the
    // two comparisons also prove that both infos were found.
    EXPECT_LT(itg, itk);
    EXPECT_LT(itk, logb);
    if (lauf == 0) {
      crc = std::to_string(InfoCrc(InfoPath + "qbedi.inf"));
      EXPECT_LT(out.find("#IIB\r\n:Anleitung\r\n"), itg) << out;
      // Inside the outfile the LOG text is converted to the umlaut set of the partner, so set 0
      // turns the umlaut into ae.
      EXPECT_NE(out.find(":$IIB=" + crc + " (CRC geaendert)"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("#IIB"), std::string::npos) << out;
      EXPECT_NE(out.find(":$IIB=" + crc + " (CRC unveraendert)"), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace quor
