// File lists in the real program over its virtual modem: a caller with an ANSI terminal asks for
// the short list of a small public area with a number range and a search text and reads it with
// the text highlighted, then has the same list packed with the real zip and sent by ZModem to his
// own rz.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "base/q7time.h"
#include "files/q7parcache.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/vtscreen.h"
#include "support/zpeer.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

tProgFile Datei(std::uint16_t nr, const char* name) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = name;
  e.Tag = DayNumber(1, 2, 26);
  e.Groesse = 1000 * nr;
  e.Krit[0] = 1;
  e.Absender = 1;
  e.AbsenderText = "Jürgen Meier"_cp;
  e.DokuOffset = -1;
  return e;
}

class ListsE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 ABC\n"));
    tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    meier.ListZaehler = 12;
    meier.Terminal = 4;  // ANSI
    meier.Packer = 'Z';
    meier.Protokoll = 'Z';
    box.Write("QUSER.DAT", test::Bytes(meier));
    box.Write("QUORPROG/Quorprog.par", test::Bytes(Datei(1, "TOOL.ZIP")) + test::Bytes(Datei(2, "SPIEL.ZIP")) +
                                           test::Bytes(Datei(3, "EDITOR.ZIP")) + test::Bytes(Datei(4, "TOOLBOX.ZIP")) +
                                           test::Bytes(Datei(5, "README.TXT")));
    box.CopyShipped({"PACKER", "PROTBAT"});
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
  void Login() { LogIn("Jürgen Meier"_cp, "geheim", test::kMenue); }
  // Numbers 2..4 and the search text TOOL in the short list's dialog, which is left open.
  void Auswahl() {
    ASSERT_TRUE(Says("k", "Kurze Liste"));
    ASSERT_TRUE(Says("#", "Beginn ab welcher Nummer"));
    ASSERT_TRUE(Says("2\r", "Bis zu  welcher Nummer"));
    ASSERT_TRUE(Says("4\r", "Nummer:     2 - 4"));
    ASSERT_TRUE(Says("s", "Wonach soll gesucht werden"));
    ASSERT_TRUE(Says("tool\r", "Wonach noch (nur im Text)"));
    ASSERT_TRUE(Says("\r", "\"TOOL\",\"\""));
  }
};

TEST_F(ListsE2e, AShortListWithRangeAndSearchTextShownAndDownloaded) {
  Login();
  ASSERT_TRUE(Says("p", test::kProgMenue));
  Auswahl();
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("l", test::kProgMenue));
  // The list as it stands before the menu clears the screen.
  std::size_t menu = C().received.rfind("\x1b[2J", C().received.find(test::kProgMenue, from));
  ASSERT_NE(menu, std::string::npos);
  ASSERT_GT(menu, from);
  test::VtScreen screen(test::VtKind::Ansi, 60);
  screen.Feed(C().received.substr(from, menu - from));
  std::string rows;
  int toolbox = 0;
  for (int r = 1; r <= 60; ++r) {
    std::string row = screen.Row(r);
    rows += row + "\n";
    if (row.find("TOOLBOX.ZIP") != std::string::npos) toolbox = r;
  }
  for (const char* text : {"Fileliste der QUOR ABC vom 02.03.26:", "Anfangsnummer: 2", "Endnummer:     4",
                           "SuchString:    TOOL", "Nr.  System   Filename       Bytes   Dauer  Abruf   DpM   Datum"})
    EXPECT_NE(rows.find(text), std::string::npos) << text << "\n" << rows;
  for (const char* name : {"TOOL.ZIP", "SPIEL.ZIP", "EDITOR.ZIP", "README.TXT"})
    EXPECT_EQ(rows.find(name), std::string::npos) << name << "\n" << rows;
  ASSERT_GT(toolbox, 0) << rows;
  EXPECT_EQ(screen.Row(toolbox).substr(0, 18), "4    DOS      TOOL");
  test::VtCell t = screen.Cell(toolbox, 15), b = screen.Cell(toolbox, 19);
  EXPECT_EQ(t.ch, "T");
  EXPECT_EQ(b.ch, "B");
  EXPECT_TRUE(t.bold != b.bold || t.reverse != b.reverse || t.fg != b.fg) << "TOOL is highlighted, BOX not";

  // The same selection once more, now as a file.
  Auswahl();
  ASSERT_TRUE(Says("o", "nochmal?"));
  from = C().received.size();
  C().Send("j");
  ASSERT_TRUE(C().WaitFor("B00", 30, from)) << Cp437ToUtf8(C().received.substr(from)) << Log();
  std::size_t z = C().received.find("**", from);
  ASSERT_NE(z, std::string::npos);
  std::string empfang = box.Path("empfang");
  fs::create_directories(empfang);
  EXPECT_TRUE(test::RunOnLine(C(), {"rz", "-q", "-y"}, empfang, z, 60)) << Log();
  ASSERT_TRUE(fs::exists(empfang + "/ABC-13.ZIP")) << Log();
  std::string cmd = "unzip -p '" + empfang + "/ABC-13.ZIP' > '" + empfang + "/liste.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string liste = box.Read("empfang/liste.txt");
  EXPECT_NE(liste.find("TOOLBOX.ZIP"), std::string::npos) << liste;
  EXPECT_NE(liste.find("Fileliste der QUOR ABC vom 02.03.26:"), std::string::npos) << liste;
  EXPECT_EQ(liste.find("SPIEL.ZIP"), std::string::npos) << liste;
  ASSERT_TRUE(C().WaitFor(test::kProgMenue, 30, z)) << Cp437ToUtf8(C().received.substr(z)) << Log();
  EXPECT_NE(Log().find("L:"), std::string::npos) << Log();
  line->Close();
  ASSERT_TRUE(ConsoleExit());
}

}  // namespace
}  // namespace quor
