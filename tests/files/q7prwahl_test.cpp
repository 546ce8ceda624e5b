/*
 * Checks how a caller picks files and sets list criteria. The picker takes one line of numbers,
 * ranges and masks, asks about mask hits one at a time and fills the global download list, which
 * the tests compare by file number and order. The dialog tests go through the menus by key and
 * look at the tAuswahl left behind. Sort defaults are also followed into the user record.
 */
#include "files/q7prwahl.h"

#include <gtest/gtest.h>

#include "files/lists_fixture.h"
#include "files/q7prot.h"

namespace quor::test {
namespace {

class WahlTest : public ListsTest {
 protected:
  // Twenty public files, README.TXT as 3 and README.DOC as 7.
  void Zwanzig() {
    // Index i holds file number i + 1, so the two renamed entries are 3 and 7.
    std::vector<tProgFile> es;
    for (int i = 1; i <= 20; ++i) es.push_back(ListEntry(static_cast<std::uint16_t>(i)));
    es[2].Name = "README.TXT";
    es[6].Name = "README.DOC";
    Fill(kAreaOeff, es);
    for (const tProgFile& e : es) Datei(e);
  }
  // Puts a file of the recorded size on disk, as the picker also needs the file itself.
  void Datei(const tProgFile& e) {
    WriteHostFile(platform::MapPath(FilePfad(kAreaOeff, e) + e.Name.str()),
                  std::string(static_cast<std::size_t>(static_cast<std::int32_t>(e.Groesse)), 'x'));
  }
  std::vector<int> Gewaehlt() const {
    std::vector<int> out;
    for (int i = 1; DownListe != nullptr && i <= DownListe->Anzahl; ++i) out.push_back(DownListe->Eintrag[i].Nummer);
    return out;
  }
  // Runs one pick and turns an exception into a test failure that shows the transcript and log, so
  // one bad row does not hide why it stopped.
  bool Waehlen(const std::string& keys, bool batch, std::uint16_t nr = 0) {
    Keys(keys);
    tProgFile e;
    try {
      return ProgrammWaehlen(a, e, nr, false, true, batch);
    } catch (...) {
      ADD_FAILURE() << Sent() << log;
      return false;
    }
  }
  tBen Record(std::int16_t nr) { return RecordAt<tBen>(box.Read("QUSER.DAT"), static_cast<std::size_t>(nr - 1)); }
};

TEST_F(WahlTest, NumbersRangesAndMasksNewestFirst) {
  Zwanzig();
  EXPECT_TRUE(Waehlen("12,15..18, readme*\ruu", true));
  // Ranges run from the higher number down and masks give the newest file first: 18 before 15,
  // README.DOC (7) before README.TXT (3).
  EXPECT_EQ(Gewaehlt(), (std::vector<int>{12, 18, 17, 16, 15, 7, 3}));
  std::string s = Sent();
  EXPECT_NE(s.find("Welche(s) Programm(e) wünschen Sie (?=Hilfe):\r\n:"_cp), std::string::npos) << s;
  std::size_t frage = s.find("Und nun: (D)ieses, (N)ächstes, dieses (U)nd noch mehr, schon (F)ertig"_cp);
  // Without the question there is no position to compare with, so the test stops here.
  ASSERT_NE(frage, std::string::npos) << s;
  EXPECT_LT(s.find("README.DOC"), frage);
  // At the first question the file 12 and the four of the range are in, at 1000 bytes each.
  EXPECT_NE(s.find("Bis jetzt: 5 Files selektiert, 5000 Bytes."), std::string::npos) << s;
  EXPECT_NE(s.find("README*: Keine weiteren Programme!"), std::string::npos) << s;
}

TEST_F(WahlTest, ItemsOfOneAnswer) {
  Zwanzig();
  struct {
    const char* keys;
    bool batch;
    std::vector<int> taken;
  } cases[] = {
      {"20..10\r", true, {10}},        // walked from the second number down to the first
      {"150\r", true, {}},             // beyond the count: the last record is not 150
      {"#5\r", true, {5}},
      {"3;4\r", false, {3}},           // without batch only the first item
      {"F1*\ru", false, {19}},         // and (U) ends after one file
      {"F1*\rnd", true, {18}},
      {"readme\r", true, {7}},         // six characters: a name, the newest taken
      {"+F1?.ZIP\r", true, {19, 18, 17, 16, 15, 14, 13, 12, 11, 10}},
      {"F2.ZIP..X\r", true, {}},
  };
  for (const auto& c : cases) {
    // Each call starts a new list, so a row sees just its own files. In "F1*" plus n and d, 19 is
    // passed over and 18 ends the pick. A leading + takes all hits unasked, and F1?.ZIP needs one
    // character more than F1.ZIP has.
    Waehlen(c.keys, c.batch);
    EXPECT_EQ(Gewaehlt(), c.taken) << c.keys;
  }
  Waehlen("150\r", true);
  EXPECT_NE(Sent().find("Öffentlicher Programmteil: Das Programm 150 steht leider nicht\r\n zur Verfügung!\r\n"_cp),
            std::string::npos)
      << Sent();
  EXPECT_FALSE(Waehlen("F1*\r\x1b", true)) << "ESC ends the picker";
  EXPECT_FALSE(Waehlen("\r", true));
  tProgFile e;
  // A number given in the call is taken directly, without any key, and the record comes back in e.
  EXPECT_TRUE(ProgrammWaehlen(a, e, 9, false, true, true));
  EXPECT_EQ(Gewaehlt(), std::vector<int>{9});
  EXPECT_EQ(e.Nummer, 9);
}

TEST_F(WahlTest, AnotherCallersPersonalFileIsNeverFound) {
  tProgFile fuerAnna = ListEntry(1), fuerCarl = ListEntry(2);
  fuerAnna.User[0] = 1;
  fuerCarl.User[0] = 3;
  Fill(kAreaPers, {fuerAnna, fuerCarl});
  // File 2 is for user 3 and must stay hidden both by its number and behind a mask. The single n
  // answers for file 1, the only one offered.
  EXPECT_FALSE(Waehlen("2\r", true));
  EXPECT_FALSE(Waehlen("F*.ZIP\rn", true));
  EXPECT_TRUE(Waehlen("1\r", true));
  EXPECT_EQ(Gewaehlt(), std::vector<int>{1});
}

TEST_F(WahlTest, DownloadStopsWhenTheTimeIsUsedUp) {
  std::vector<tProgFile> es;
  for (int i = 1; i <= 12; ++i) es.push_back(ListEntry(static_cast<std::uint16_t>(i)));
  // Indexes 10 and 11 are files 11 and 12. At about 228 bytes a second each needs some 131
  // seconds. File 12 is still taken although the limit is 2 minutes, then picking ends, so even
  // the small file 10 is not added.
  es[10].Groesse = es[11].Groesse = 30000;  // about two minutes each at 2400 bit/s
  Fill(kAreaOeff, es);
  for (const tProgFile& e : es) Datei(e);
  Protokolle[1].Name = "(X)modem";
  Protokolle[1].HotKey = 'X';
  Protokolle[1].ZeitFaktor = 1;
  AktProt = 'X';
  ZeitLimit = 2;
  Keys("12,11,10\r");
  tProgFile e;
  EXPECT_TRUE(ProgrammWaehlen(a, e, 0, false, false, true));
  EXPECT_NE(Sent().find("Tut uns leid, Sie können nicht mehr mehr selektieren!\r\n"
                        "Ihre Downloadzeit ist jetzt schon überschritten!"_cp),
            std::string::npos)
      << Sent();
  EXPECT_EQ(Gewaehlt(), std::vector<int>{12});
}

TEST_F(WahlTest, DialogNumbersCountFromTheEndNamesSearchesAndNewFiles) {
  FillN(kAreaOeff, 100);
  // A negative number counts back from the last of the 100 files: -5 is 100 - 5 + 1 = 96, and -2
  // further down is 99. An empty end means the last file.
  Keys("#-5\r\rz");
  EXPECT_EQ(AuswahlDialog(a, kDialogListe, "Programmteil"), 17);
  EXPECT_EQ(a.Von, 96);
  EXPECT_EQ(a.Bis, 100);
  EXPECT_NE(Sent().find("(Z)urück zum Programmteil"_cp), std::string::npos) << Sent();
  Keys("#3\r-2\rz");
  AuswahlDialog(a, kDialogListe, "");
  EXPECT_EQ(a.Von, 3);
  EXPECT_EQ(a.Bis, 99);

  Keys("preadme\rsabc\rdef\rl");
  EXPECT_EQ(AuswahlDialog(a, kDialogListe, ""), kDialogAktion);
  EXPECT_EQ(a.Maske, "README");
  EXPECT_EQ(a.Such1, "ABC");
  EXPECT_EQ(a.Such2, "DEF");
  Keys("p\raz");
  AuswahlDialog(a, kDialogAendern, "");
  EXPECT_EQ(a.Maske, "*.*");
  EXPECT_TRUE(a.Such1.empty());

  // The two marks differ so that the source shows: the first N starts after the slot's 57, the
  // second after the 40 kept in the user's copy.
  NeuFiles[1].Nummer = 57;
  AktUser->Bereiche[0].LetzteDatei = 40;
  Keys("nz");
  EXPECT_EQ(AuswahlDialog(a, kDialogLoeschen, ""), 16);
  EXPECT_EQ(a.Von, 58);
  EXPECT_EQ(a.StartTag, 0);
  Keys("nz");  // again: from the number stored at the call's start
  AuswahlDialog(a, kDialogListe, "");
  EXPECT_EQ(a.Von, 41);
  EXPECT_EQ(MenueHilfe, 1);
}

TEST_F(WahlTest, SortMenuTogglesAndKeepsTheDefaultInTheUserRecord) {
  FillN(kAreaOeff, 3);
  MenueHilfe = 0;
  a.Sortierung = 0;
  // R opens the sort menu, B and A switch system and name on, S stores this as the default. K
  // later clears the sort without touching the stored value, and L brings it back.
  Keys("rbaszz");
  AuswahlDialog(a, kDialogListe, "");
  EXPECT_EQ(a.Sortierung, kSortSystem | kSortName);
  EXPECT_EQ(Record(1).ListSortierung, kSortSystem | kSortName);
  EXPECT_EQ(MenueHilfe, 0);
  EXPECT_NE(Sent().find("nach (A)lphabet       : Ja"), std::string::npos) << Sent();
  Keys("rkzz");
  AuswahlDialog(a, kDialogListe, "");
  EXPECT_EQ(a.Sortierung, 0);
  Keys("rlrzz");
  AuswahlDialog(a, kDialogListe, "");
  EXPECT_EQ(a.Sortierung, kSortSystem | kSortName | kSortRueck);
  // Reverse was switched on after loading, without S, so the record stays as it was.
  EXPECT_EQ(Record(1).ListSortierung, kSortSystem | kSortName);
}

TEST_F(WahlTest, Summaries) {
  // The default is set to a mix that no other row uses; the same flags would otherwise read
  // "verschiedene".
  AktUser->ListSortierung = kSortTyp | kSortDpm;
  struct {
    std::uint8_t flags;
    const char* text;
  } sorts[] = {
      {0, "Keine"},
      {kSortSystem, "Betriebssystem"},
      {kSortRueck, "Rückwärts"},
      {kSortSystem | kSortTyp | kSortName | kSortRueck, "Komplett"},
      {kSortSystem | kSortTyp | kSortDpm | kSortName | kSortRueck, "verschiedene"},
      {kSortSystem | kSortName, "verschiedene"},
      {kSortTyp | kSortDpm, "Default"},
  };
  for (const auto& c : sorts) EXPECT_EQ(SortierText(c.flags), Utf8ToCp437(c.text)) << int(c.flags);

  FillN(kAreaOeff, 1);
  EXPECT_EQ(KriterienText(a, 1), "komplett");  // Sonstige, DOS, Linux, Emacs-OS
  // Bit 256 follows the summary: it is set when all offered values are chosen and cleared once one
  // of them is missing.
  EXPECT_TRUE(a.Kategorien[1][256]);
  a.Kategorien[1].reset(0);
  EXPECT_EQ(KriterienText(a, 1), "mehrere");
  EXPECT_FALSE(a.Kategorien[1][256]);
  a.Kategorien[1].reset();
  a.Kategorien[1].set(2);
  EXPECT_EQ(KriterienText(a, 1), "Linux");
  a.Kategorien[1].reset();
  EXPECT_EQ(KriterienText(a, 1), "Nichts");
  a.Kategorien[1].set();
  EXPECT_EQ(KriterienText(a, 1), "Fehler");
  box.Write("qprog.dat", KritRec(1, 1, "(D)OS") + KritRec(1, 2, "(L)inux"));  // no value 0
  // The new table has to be loaded before the reset, which fills the selection with the values
  // offered.
  KriterienLaden();
  AuswahlReset(a);
  EXPECT_EQ(KriterienText(a, 1), "komplett") << "the value 0 is offered all the same";

  EXPECT_EQ(PrgTeilTitel(kAreaOeff), "Öffentlicher Programmteil"_cp);
  EXPECT_EQ(PrgTeilTitel(kAreaPers), "Persönlicher Programmteil"_cp);
  EXPECT_EQ(PrgTeilTitel(3), "Gruppen-PT SPIELE");
}

}  // namespace
}  // namespace quor::test
