// The information menus: the manuals offered by their files once per run, the local info files
// of the configuration with their key letters and classes, and the menus over them.
#include "services/q7locinf.h"

#include <gtest/gtest.h>

#include "base/q7config.h"
#include "services/services_fixture.h"

namespace quor {
namespace {

using test::ServicesTest;

// Config() writes the text files before it returns the settings, so they exist when an entry is
// checked. FEHLT.TXT is left out on purpose, because entry D stands for the missing file. The
// letter in parentheses inside a Desc is the key that selects the entry, and G has none.
class LocInfTest : public ServicesTest {
 protected:
  std::string Config() const override {
    box.Write("KLUB.TXT", "Die Regeln des Klubs.\r\n");
    box.Write("KLUB2.TXT", "Noch mehr.\r\n");
    box.Write("ZEIT.TXT", "Zeitung.\r\n");
    box.Write("MEHR.TXT", "Mehr.\r\n");
    box.Write("PAY.TXT", "Nur Zahler.\r\n");
    return "LocalInfoA.Desc := '(K)lubregeln'\r\nLocalInfoA.File := 'KLUB.TXT'\r\n"
           "LocalInfoB.Desc := 'Mehr (K)lub'\r\nLocalInfoB.File := 'KLUB2.TXT'\r\n"
           "LocalInfoC.Desc := '(Z)eitung'\r\nLocalInfoC.File := 'ZEIT.TXT'\r\n"
           "LocalInfoD.Desc := '(M)issing'\r\nLocalInfoD.File := 'FEHLT.TXT'\r\n"
           "LocalInfoE.Desc := '(m)ehr'\r\nLocalInfoE.File := 'MEHR.TXT'\r\n"
           "LocalInfoF.Desc := '(P)ayer'\r\nLocalInfoF.File := 'PAY.TXT'\r\nLocalInfoF.Access := 'Z'\r\n"
           "LocalInfoG.Desc := 'ohne Taste'\r\nLocalInfoG.File := 'KLUB.TXT'\r\n"
           "LocalInfoU.Desc := 'S(y)sop'\r\nLocalInfoU.File := 'PAY.TXT'\r\nLocalInfoU.Access := 'S'\r\n";
  }
};

TEST_F(LocInfTest, LocalInfosFromTheConfiguration) {
  std::string screen;
  // The messages of LocInfInit go to ConfigScreen, so the screen is bound to a string before the
  // call and closed after it, while the string stays readable for the checks below.
  TxOpenMemory(ConfigScreen, &screen);
  LocInfInit();
  TxAssignClosed(ConfigScreen);
  // The index is the distance of the entry's letter from A: LocalInfoF is 5 and LocalInfoU is 20.
  // A rejected entry shows as Select 0 with empty Menue and Datei. Access 'Z' becomes class 3 and
  // 'S' class 5, and no Access gives 0.
  struct Case {
    int i;
    char select;
    const char* menue;
    std::uint8_t zugang;
  } cases[] = {
      {0, 'K', "(K)lubregeln", 0}, {1, 0, "", 0},  // the second K is ignored
      {2, 0, "", 0},                             // Z is the menu's own key
      {3, 0, "", 0},                             // its file is missing ...
      {4, 0, "", 0},                             // ... and its letter stays taken
      {5, 'P', "(P)ayer", 3},      {6, 0, "", 0}, {7, 0, "", 0}, {20, 'Y', "S(y)sop", 5},
  };
  for (const Case& c : cases) {
    const tLocInfo& e = LocalInfos[c.i];
    EXPECT_EQ(e.Select, c.select) << c.i;
    EXPECT_EQ(e.Menue, c.menue) << c.i;
    EXPECT_EQ(e.Datei.empty(), c.select == 0) << c.i;
    if (c.select != 0) {
      EXPECT_EQ(e.Zugang, c.zugang) << c.i;
    }
  }
  // D gets its own message, since its key is good and its file is what fails. E is reported as a
  // double because "(m)" and D's "(M)" count as the same key, whatever their case.
  for (const char* m : {"LocalInfoB.* ignoriert, da kein oder doppelter Select-Char",
                        "LocalInfoC.* ignoriert, da kein oder doppelter Select-Char",
                        "Lokales Infofile \"FEHLT.TXT\" namenlos oder nicht da.",
                        "LocalInfoE.* ignoriert, da kein oder doppelter Select-Char",
                        "LocalInfoG.* ignoriert, da kein oder doppelter Select-Char"})
    EXPECT_NE(screen.find(m), std::string::npos) << m << "\n" << screen;
  EXPECT_EQ(screen.find("LocalInfoA.*"), std::string::npos);
  LocInfExit(0, true);
  EXPECT_EQ(LocalInfos[0].Select, 0);
}

TEST_F(LocInfTest, LocalInfosByClass) {
  // Being static, the variable can be read by a lambda without captures, and each later assignment
  // changes the class that the hook reports.
  static std::uint8_t klasse = 0;
  DienstHooks.userKlasse = [] { return klasse; };
  EXPECT_TRUE(LokaleInfosDa());
  // Entry 0 is the last one open to class 0 here. With it raised to 2 the classes left are 2, 3
  // and 5, so a guest finds nothing, while class 2 itself is enough for an entry of class 2.
  LocalInfos[0].Zugang = 2;
  EXPECT_FALSE(LokaleInfosDa());  // a guest: every entry needs at least a user
  klasse = 2;
  EXPECT_TRUE(LokaleInfosDa());
  // A payer sees the payers' entry; the sysops' entry stays hidden.
  klasse = 3;
  // P opens the payers' entry and Z leaves the menu.
  Keys("PZ");
  LokaleInfoMenue();
  std::string s = Sent();
  EXPECT_NE(s.find("(P)ayer"), std::string::npos) << s;
  EXPECT_EQ(s.find("S(y)sop"), std::string::npos);
  EXPECT_NE(s.find("Nur Zahler."), std::string::npos);
  klasse = 0;
}

// An empty file counts as absent. The first answer for a number is kept: 7 stays false even after
// its file has gained text, while 6 is asked for the first time and finds its file.
TEST_F(LocInfTest, ManualsAreLookedAtOncePerRun) {
  box.Write("QHARD.INF", "");
  box.Write("QNUTZUNG.INF", "Die Regeln.\r\n");
  EXPECT_FALSE(InfoVorhanden(7));
  box.Write("QHARD.INF", "Jetzt mit Text.\r\n");
  EXPECT_FALSE(InfoVorhanden(7));
  EXPECT_TRUE(InfoVorhanden(6));
  EXPECT_FALSE(InfoVorhanden(1));
}

TEST_F(LocInfTest, TheInfoMenu) {
  box.Write("QNUTZUNG.INF", "Die Nutzungsregeln.\r\n");
  box.Write("QHARD.INF", "");
  NetDefDa = false;
  // U shows the terms of use, O opens the local menu, K shows the club's rules there, and the two
  // Z leave first the local and then the outer menu.
  Keys("UOKZZ");
  InfoMenue();
  std::string s = Sent();
  EXPECT_NE(s.find("N(U)tzungsbedingungen"), std::string::npos) << s;
  EXPECT_EQ(s.find("(H)ardware der QUOR"), std::string::npos);
  EXPECT_EQ(s.find("Quor(N)et"), std::string::npos);
  // The position is kept because the next checks are about order: the local line has to stand
  // between the log-in times and the way back.
  const std::size_t lokal = s.find("L(O)kale Infos dieser Box");
  ASSERT_NE(lokal, std::string::npos);
  EXPECT_LT(s.find("(L)ogIn-Zeiten"), lokal);
  // The literal is split after \x81 because the following c is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  EXPECT_LT(lokal, s.find("(Z)ur\x81" "ck zum Hauptmen\x81"));
  EXPECT_NE(s.find("Die Nutzungsregeln."), std::string::npos);
  EXPECT_NE(s.find("Die Regeln des Klubs."), std::string::npos);
  EXPECT_NE(log.find(" Nutzung "), std::string::npos) << log;

  NetDefDa = true;
  // N leads to a menu of its own, so two Z are needed to get out again.
  Keys("NZZ");
  InfoMenue();
  s = Sent();
  EXPECT_NE(s.find("Quor(N)et-Informationen"), std::string::npos);
  EXPECT_NE(s.find("Netz(G)ruppen-Liste"), std::string::npos);
}

}  // namespace
}  // namespace quor
