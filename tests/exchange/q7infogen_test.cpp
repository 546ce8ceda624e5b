// The generated infos on small fixtures: the box list as each kind of caller sees it, the group
// list from NET-GRP.DAT and the group file, the info list, the criteria list and the call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/infos_fixture.h"
#include "exchange/q7infogen.h"
#include "files/q7prodec.h"
#include "store/q7grplo.h"
#include "store/qndef.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

using test::InfosTest;

// Runs the generators of the exchange's infos into a string and compares the text. SetUp() starts
// the info module through the fixture and then clears the call log, so what a test finds there
// comes from its own calls. Gen() returns the text made and Lines() builds the text expected, with
// CR LF behind each line, the last one included. The generators learn who is calling from globals
// and hooks such as TauschPartnerArt, OwnBoxName, AktUser and sysop, so a test sets these before
// it calls Gen().
class InfoGenTest : public InfosTest {
 protected:
  void SetUp() override {
    InfosTest::SetUp();
    Start();
    log.clear();
  }
  // The text comes back even when the return value is not the expected one, so the comparison that
  // follows can still show what was written.
  std::string Gen(tInfoGen gen, bool erwartet = true) {
    std::string aus;
    TextDev d;
    TxOpenMemory(d, &aus);
    EXPECT_EQ(gen(d), erwartet);
    return aus;
  }
  static std::string Lines(const std::vector<std::string>& z) {
    std::string s;
    for (const std::string& l : z) s += l + "\r\n";
    return s;
  }
};

TEST_F(InfoGenTest, BoxListPerCaller) {
  box.Write("NET/TBoxList.Inf", Lines({"; Kommentar", "  #-Boxen im Netz\t", "", "GZENTRALE,Text,*",
                                       "GNORD,Text,BOXA,BOXB", "gklein,Text,*", "SServer",
                                       "%Prozent", "tTelefon", "pPost", "UUser", "Normal"}));
  struct Case {
    const char* wer;
    std::uint8_t art;
    bool sysop;
    const char* eigene;
    tInfoGen gen;
    std::vector<std::string> aus;
  };
  // A box gets the whole list with comments, empty lines and fields; just the blanks and the tab
  // around the second line are gone.
  const std::vector<std::string> ganz = {"; Kommentar", "#-Boxen im Netz", "", "GZENTRALE,Text,*",
                                         "GNORD,Text,BOXA,BOXB", "gklein,Text,*", "SServer",
                                         "%Prozent", "tTelefon", "pPost", "UUser", "Normal"};
  // The other callers lose comments, empty lines, the "-" behind "#" and what follows the first
  // comma: "GZENTRALE,Text,*" becomes "GZENTRALE". Neighbouring cases differ in one condition.
  // GNORD turns up once the own box is BOXB, the t and p lines need a sysop, the lines gklein,
  // SServer and %Prozent need a sysop and ITS, and the gateway loses the U line as well.
  const Case cases[] = {
      {"user ITB", kPartnerUser, false, "TESTBOX", GenITB,
       {"#Boxen im Netz", "GZENTRALE", "UUser", "Normal"}},
      {"user ITB at BOXB", kPartnerUser, false, "BOXB", GenITB,
       {"#Boxen im Netz", "GZENTRALE", "GNORD", "UUser", "Normal"}},
      {"sysop ITB", kPartnerUser, true, "TESTBOX", GenITB,
       {"#Boxen im Netz", "GZENTRALE", "tTelefon", "pPost", "UUser", "Normal"}},
      {"sysop ITS", kPartnerUser, true, "TESTBOX", GenITS,
       {"#Boxen im Netz", "GZENTRALE", "gklein", "SServer", "%Prozent", "tTelefon", "pPost",
        "UUser", "Normal"}},
      {"gateway ITB", kPartnerGate, false, "TESTBOX", GenITB,
       {"#Boxen im Netz", "GZENTRALE", "Normal"}},
      {"box ITB", kPartnerBox, false, "TESTBOX", GenITB, ganz},
      {"box ITS", kPartnerBox, false, "TESTBOX", GenITS, ganz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wer);
    TauschPartnerArt = c.art;
    sysop = c.sysop;
    OwnBoxName = c.eigene;
    EXPECT_EQ(Gen(c.gen), Lines(c.aus));
  }
  box.Write("NET/TBoxList.Inf", "");
  platform::DosErase(QuorNetPath + "TBoxList.Inf");
  // A missing file counts as an empty list: Gen() expects true here, whereas GenITG and GenJQC
  // return false without their files.
  EXPECT_EQ(Gen(GenITB), "");
}

TEST_F(InfoGenTest, BoxLineFields) {
  OwnBoxName = "BOXA";
  // The boxes a line is meant for stand behind the second comma. The own box may come anywhere
  // among them, "*" admits it too, and an empty entry as in "GZ,Text,,*" does not end the search.
  const std::pair<const char*, bool> cases[] = {
      {"GZ,Text,*", true},  {"GZ,Text,BOXB,BOXA", true}, {"GZ,Text,BOXB", false},
      {"GZ,BOXA", true},  // no second comma: nothing more is cut off   {"GZ", false},               {"GZ,Text,boxa", false},
      {"GZ,Text,,*", true},
  };
  for (auto [zeile, ok] : cases) EXPECT_EQ(BoxZeileOk(zeile), ok) << zeile;
}

// Sets five local groups against the net records so that they pair differently: NETZ is linked by
// number, FERN shares just a name, NAH exists in the net alone, LOKAL here alone, and VERLOREN
// points to a record that is not there.
class GruppenListeTest : public InfoGenTest {
 protected:
  void SetUp() override {
    InfoGenTest::SetUp();
    tGrup netz = Group("NETZ", 4, {gfOefftl, gfMitPrTeil});
    netz.Vernetzt = true;
    // A record number in NET-GRP.DAT, counted from 0. The empty record leer takes place 0, so NETZ
    // is record 1; without leer every link would be off by one. The file ends with record 4, so
    // the 9 of VERLOREN finds nothing.
    netz.NetzGruppe = 1;
    netz.Kurzinfo = "Vernetzt";
    netz.HerkunftsNetz = 1;
    netz.Sprache = 1;
    tGrup lokal = Group("LOKAL", -1, {gfOefftl, gfReadOnly, gfPaidOnly});
    lokal.Kurzinfo = "Nur hier";
    lokal.FolgeGruppe = 1;
    tGrup ohne = Group("VERLOREN", 1, {gfOefftl});
    ohne.Vernetzt = true;
    ohne.NetzGruppe = 9;
    tGrup alt = Group("ex-Alt", 1, {gfOefftl});
    tGrup fern = Group("FERN", 1, {gfOefftl});  // local, with a net record of that name
    Groups({netz, lokal, ohne, alt, fern});
    // Group 2 is LOKAL. AktUser holds a copy of the user record, so it is filled again after
    // PutUL(); otherwise the caller would still have the old Leser set.
    tBen* u = GetULD(4);
    InclGrpSet(2, u->Leser);
    PutUL();
    *AktUser = *GetULD(4);
    // Gives one record as raw bytes. eigene sets bit 1 of Boxen, which decides between "V=" (NAH)
    // and "V!" (FERN) in the flag line. Netz and Sprache 2 come out as UseNet and Englisch, but
    // NETZ shows QuorNet and Deutsch, the values of its local group.
    auto rec = [](const char* name, bool eigene, const char* text2) {
      tNetGrp g{};
      g.Name = name;
      g.Beschreibung = std::string("Netz ") + name;
      g.Text2 = text2;
      if (eigene) g.Boxen.set(1);
      g.Boxen.set(2);
      g.Tag = 17000;
      g.Zeit = 600;
      g.Netz = 2;
      g.Sprache = 2;
      return std::string(reinterpret_cast<const char*>(&g), sizeof g);
    };
    tNetGrp leer{};
    tNetGrp versteckt{};
    versteckt.Name = "VERSTECKT";
    versteckt.Versteckt = 1;
    box.Write("NET/NET-GRP.DAT",
              std::string(reinterpret_cast<const char*>(&leer), sizeof leer) +
                  rec("NETZ", true, "Zweittext") + rec("FERN", false, "") + rec("NAH", true, "Nahtext") +
                  std::string(reinterpret_cast<const char*>(&versteckt), sizeof versteckt));
  }
  const std::string pseudo = Lines({"GÖFFENTLICH"_cp, "UPseudogruppe \"Öffentlich\""_cp, "FLPS+V-G-P-$-",
                                    "MOKP", "H1:QuorNet", "P1:Deutsch"});
};

TEST_F(GruppenListeTest, UserSeesLocalNetAndPseudoGroups) {
  const std::string itg = Gen(GenITG);
  // The net records come first, in file order, then the pseudo group, then the local groups not
  // yet listed. FERN appears twice, its local block right behind the net block. NAH has a second
  // text too, but its S line is missing because this caller is not its chef.
  const std::string erwartet =
      // NETZ: networked, the caller is chef; no S line for... the chef sees it.
      Lines({"GNETZ", "UVernetzt", "SZweittext", "CBenutzer 4", "FLBSCV+G*P+$-", "MOM",
             "H1:QuorNet", "P1:Deutsch"}) +
      // FERN: a local group of a net name: the net block first, then the local one.
      Lines({"GFERN", "UNetz FERN", "FLSSSV!G-P-$-", "H2:UseNet", "P2:Englisch"}) +
      Lines({"GFERN", "U", "CBenutzer 1", "FLBSCV-G-P-$-", "MO", "H0:Unbekannt", "P0:Unbekannt"}) +
      Lines({"GNAH", "UNetz NAH", "FLSSSV=G-P-$-", "H2:UseNet", "P2:Englisch"}) + pseudo +
      Lines({"GLOKAL", "UNur hier", "CBenutzer -1", "RNETZ", "FL+S-V-G-P-$+", "MR$O",
             "H0:Unbekannt", "P0:Unbekannt"}) +
      Lines({"GVERLOREN", "U", "CBenutzer 1", "FLBSCV-G-P-$-", "MO", "H0:Unbekannt",
             "P0:Unbekannt"});
  EXPECT_EQ(itg, erwartet);
  EXPECT_EQ(log, "doITG_ITE: Vernetzung von VERLOREN prüfen!\a\r\n"_cp);
  // With dates: the E lines alone differ.
  log.clear();
  std::string ite = Gen(GenITE);
  const std::string e = "E" + TauschZeitText(17000, 600) + "\r\n";
  std::size_t n = 0;
  // Each E line found is cut out, so the search can start from the front again and ends when none
  // is left. What remains must equal the list without dates.
  for (std::size_t p = ite.find(e); p != std::string::npos; p = ite.find(e)) {
    ite.erase(p, e.size());
    ++n;
  }
  EXPECT_EQ(n, 3u) << "NETZ, FERN and NAH";
  EXPECT_EQ(ite, erwartet);
}

TEST_F(GruppenListeTest, SysopSeesSecondTextsAndHiddenNetGroups) {
  sysop = true;
  AktUser->Nummer = 2;
  AktUser->Status = 'S';
  const std::string itg = Gen(GenITG);
  EXPECT_NE(itg.find("GNAH\r\nUNetz NAH\r\nSNahtext\r\nFLSSSV=G-P-$-\r\n"), std::string::npos) << itg;
  EXPECT_NE(itg.find("GVERSTECKT\r\n"), std::string::npos);
  EXPECT_NE(itg.find("GLOKAL\r\nUNur hier\r\nCBenutzer -1\r\nRNETZ\r\nFL+S-V-G*"), std::string::npos)
      << "no chef: the sysop counts as one; read-only holds for him too" << itg;
  EXPECT_EQ(itg.find("ex-Alt"), std::string::npos);
}

TEST_F(GruppenListeTest, UnreadableNetGroupsFailTheList) {
  platform::DosErase(QuorNetPath + "NET-GRP.DAT");
  EXPECT_EQ(Gen(GenITG, false), "");
  // log is the box's call log with the DOS error for a file not found; logText below is the LOG of
  // the exchange.
  EXPECT_NE(log.find("I/O Error 2"), std::string::npos) << log;
  OpenExport();
  InfoAnfordern("ITG0");
  ExportInfos();
  EXPECT_EQ(CloseExport(), "");
  EXPECT_NE(logText.find("!Infofile ITG konnte nicht erzeugt werden"), std::string::npos);
}

TEST_F(InfoGenTest, InfoListShowsWhatTheCallerMaySee) {
  lokal[0] = {"A.TXT", "(A)ktuelles", 0};
  // Access 5 is above the class 2 of the first caller, so ILOKC stays hidden until klasse is 5.
  // lokal[1] has no menu text, and its hook returns false.
  lokal[2] = {"C.TXT", "(C)hefsache", 5};
  box.Write("qbedi.inf", "x\r\n");
  // The start has to run again, because SetUp() ran it before the local infos and qbedi.inf
  // existed.
  Start();
  std::string iti = Gen(GenITI);
  EXPECT_NE(iti.find("#IIB\r\n:Bedienungsanleitung\r\nFC+ILW+\r\n"), std::string::npos) << iti;
  EXPECT_NE(iti.find("#ITG\r\n:Maschinenlesbare Gruppenliste\r\nFC+IUW-\r\n"), std::string::npos);
  EXPECT_NE(iti.find("#JQO\r\n:Betriebssystemstatistik\r\nFC-IUW+\r\n"), std::string::npos);
  EXPECT_TRUE(iti.ends_with("#JQP\r\n:Gruppenstatistik\r\nFC-IUW-\r\n#ILOKA\r\n:Aktuelles\r\nFC+ILW-\r\n"))
      << iti;
  for (const char* weg : {"#IIE", "#INS", "#ITS", "#IUU", "#JQC", "#JQH", "#ILOKC"})
    EXPECT_EQ(iti.find(weg), std::string::npos) << weg;
  sysop = true;
  klasse = 5;
  iti = Gen(GenITI);
  for (const char* da : {"#ITS", "#IUU", "#IUS", "#JQC", "#JQH", "#ILOKC"})
    EXPECT_NE(iti.find(da), std::string::npos) << da;
  EXPECT_EQ(iti.find("#IIE"), std::string::npos) << "switched off";
}

TEST_F(InfoGenTest, CriteriaList) {
  for (auto& klasse : Kriterien)
    for (tKriterium& k : klasse) k = tKriterium{};
  // Entered out of order on purpose: the list goes by class and then by number, so 1,0 comes
  // before 1,5. Entries left at their default give no lines, and the brackets around the menu
  // letter are dropped.
  Kriterien[1][5] = {true, 5, "(P)rogramme", 5};
  Kriterien[1][0] = {true, 0, "Alles", 7};
  Kriterien[8][255] = {true, 255, "Letzte (X)", 2};
  ProgDatPruef = "4711";
  EXPECT_EQ(Gen(GenITP), Lines({"*4711", "#1,0", "-7", ":Alles", "#1,5", ":Programme", "#8,255",
                                "-2", ":Letzte X"}));
}

TEST_F(InfoGenTest, CallLogCopy) {
  box.Write("QCall.Log", "12:00 Anruf\r\n\tweiter\x01\r\n");
  // Control characters turn into "?", here the tab and \x01, while the line ends stay. One more CR
  // LF closes the copy.
  EXPECT_EQ(Gen(GenJQC), "12:00 Anruf\r\n?weiter?\r\n\r\n");
  platform::DosErase(LogPath + "QCall.Log");
  EXPECT_EQ(Gen(GenJQC, false), "");
  EXPECT_NE(log.find("I/O Error 2"), std::string::npos) << log;
}

}  // namespace
}  // namespace quor
