/*
 * Checks the statistics menu of the file area, first its two helpers for number format and
 * frequency class, then the screens themselves. The screen tests build areas and disk files with
 * known sizes, queue the menu keys and search the sent text for complete table rows. SetUp has
 * already chosen the public area.
 */
#include "files/q7prstat.h"

#include <gtest/gtest.h>

#include "base/q7str.h"
#include "files/proneu_fixture.h"

namespace quor::test {
namespace {

// The width includes the points: 1234 needs five columns, 12345 would need six and gives stars.
// 123 in three columns gives stars as well.
TEST(PrStat, NumbersWithPointsOrStars) {
  struct Case {
    std::int64_t n;
    int width;
    const char* expect;
  } cases[] = {{12345, 5, "*****"}, {1234, 5, "1.234"}, {1234, 7, "  1.234"}, {0, 5, "    0"},
               {1234567, 13, "    1.234.567"}, {123, 3, "***"}, {123456, 8, " 123.456"}};
  for (const Case& c : cases) EXPECT_EQ(PunktZahl(c.n, c.width), c.expect) << c.n << " in " << c.width;
}

// Class 1 is for no downloads at all; then the steps are 0.1 wide, upper bound included, so 30.0 /
// 300 is still class 2 and 1 is class 11. Above 50 comes class 20.
TEST(PrStat, DownloadsPerMonthClasses) {
  struct Case {
    double dpm;
    int klasse;
  } cases[] = {{0, 1}, {0.05, 2}, {0.1, 2}, {30.0 / 300, 2}, {0.11, 3}, {1, 11}, {7.5, 16},
               {50, 19}, {50.01, 20}, {99.99, 20}};
  for (const Case& c : cases) EXPECT_EQ(DpmKlasse(c.dpm), c.klasse) << c.dpm;
}

class PrStatTest : public ProneuTest {
 protected:
  void SetUp() override {
    ProneuTest::SetUp();
    NeuFilesLaden();
    // Choosing an area sends text of its own, hence the clearing after it.
    PrgTeilWaehlen(0);
    port->ClearSent();
  }
};

TEST_F(PrStatTest, VersionAndDiskUsageOfThePublicArea) {
  Text dos;
  // Looks up the folder of the part with value 1, so the test files land where the usage count
  // looks.
  for (int i = 1; i <= ProgTeile.Anzahl; ++i)
    if (ProgTeile.Teil[i].Wert == 1) dos = ProgTeile.Teil[i].Pfad;
  ASSERT_FALSE(dos.empty());
  WriteHostFile(platform::MapPath(dos + "A.ZIP"), std::string(1000, 'a'));
  WriteHostFile(platform::MapPath(dos + "B.ZIP"), std::string(234, 'b'));
  Keys("VPZ");
  ProgStatistik();
  std::string s = Sent();
  EXPECT_NE(s.find("ProgrammTeil  Version 3\r\n              Release 36\r\n              vom     9.4.96\r\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("  Rechner/Programmteil               Files        Bytes\r\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("frei"), std::string::npos) << "no free-space column for a user\n" << s;
  EXPECT_NE(s.find(" " + PadRight("DOS", 35) + "     2          1.234\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Öffentlicher Programmteil"_cp), std::string::npos) << s;
}

// A rate is downloads * 30 / (age + 1): file 2 has 1 * 30 / 300 = 0.1 and file 3 about 658, above
// 50. File 4 has status X and is left out, hence 3 files.
TEST_F(PrStatTest, DownloadsPerMonthDistribution) {
  auto Datei = [](std::uint16_t nr, std::int16_t downloads, int alter, std::int32_t size, char status = 'V') {
    tProgFile e = Entry(nr);
    e.Status = status;
    e.Downloads = downloads;
    e.Tag = static_cast<std::uint16_t>(Today() - alter);
    e.Groesse = size;
    return e;
  };
  // SetUp has opened area 0 already, so the cache is closed before the area is written anew.
  ParCacheCloseAll();
  Area(0, {Datei(1, 0, 100, 2048), Datei(2, 1, 299, 1024), Datei(3, 900, 40, 4096),
           Datei(4, 5, 40, 1024, 'X')});
  PrgTeilWaehlen(0);
  Keys("D\rE Z");  // a page break in the table
  ProgStatistik();
  std::string s = Sent();
  EXPECT_NE(s.find("Download pro Monat - Statistik über 3 Files bis zum 02.03.26\r\n"_cp), std::string::npos) << s;
  EXPECT_NE(s.find("    DpM    Anzahl Files       KBytes      GesamtKBytes\r\n"), std::string::npos) << s;
  // The last column is a running total: 2, then 3, still 3 for an empty class, and 7 at the end.
  auto Zeile = [](const char* grenze, int n, int kb, int summe) {
    return std::string(grenze) + "     " + PunktZahl(n, 5) + "     " + PunktZahl(kb, 15) + "     " +
           PunktZahl(summe, 15)+ "\r\n";
  };
  EXPECT_NE(s.find(Zeile(" -  0.00", 1, 2, 2)), std::string::npos) << s;
  EXPECT_NE(s.find(Zeile(" -  0.10", 1, 1, 3)), std::string::npos) << s;
  EXPECT_NE(s.find(Zeile(" -  0.20", 0, 0, 3)), std::string::npos) << s;
  EXPECT_NE(s.find(Zeile(" > 50.00", 1, 4, 7)), std::string::npos) << s;
}

TEST_F(PrStatTest, NoStatisticsOfThePersonalAreaForUsers) {
  PrgTeilWaehlen(kAreaPers);
  port->ClearSent();
  Keys("PDZ");
  ProgStatistik();
  EXPECT_NE(Sent().find("Hier gibts keine Statistik!\r\n\r\n"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Sorry, nicht bei den persönlichen Programmen!"_cp), std::string::npos) << Sent();
}

}  // namespace
}  // namespace quor::test
