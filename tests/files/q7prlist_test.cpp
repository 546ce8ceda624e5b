/*
 * Covers the file lists from the single entry to the finished output: whether an entry passes the
 * selection, loading and sorting the entries that do, and printing them with head, boxes and
 * result code. The tests fill an area, set the selection in a and the globals for user, break and
 * output, then call one stage or ListeStarten, which runs the whole way. These calls write back
 * into a, for instance a.Sortierung or a.Von, so a second run in the same test sets such fields
 * again. Results are read from the port, from the loaded list or from the log.
 */
#include "files/q7prlist.h"

#include <gtest/gtest.h>

#include "files/lists_fixture.h"
#include "line/q7term.h"
#include "messages/q7empf.h"
#include "platform/memfree.h"
#include "support/vtscreen.h"

namespace quor::test {
namespace {

using ListTest = ListsTest;

// A mask without a dot leaves the extension open, so README also finds README.TXT. A dot with
// nothing behind it demands a name without extension, while *.* takes those as well.
TEST(MaskeTest, BaseAndExtensionPatterns) {
  struct {
    const char *mask, *name;
    bool match;
  } cases[] = {
      {"README", "README.TXT", true}, {"README", "README", true},     {"README", "README1.TXT", false},
      {"*.", "README", true},         {"*.", "README.TXT", false},   {"ABC*", "ABCDEF.ZIP", true},
      {"ABC*", "ABC", true},          {"ABC*", "XABC.ZIP", false},   {"*.ZIP", "TOOL.ZIP", true},
      {"*.ZIP", "TOOL.ARJ", false},   {"T?OL.*", "TOOL.ARJ", true},  {"*.*", "ANY", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskeTest(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

// Kategorien holds a set of flags for each class, with the value as the index. An entry passes if
// the flag of its value or of its parent is set; a value that is not known is judged by flag 0.
TEST_F(ListTest, CriteriaMatchByValueOrParentAndUnknownValuesByTheFlagOf0) {
  Fill(kAreaOeff, {ListEntry(1)});
  tProgFile unbekannt = ListEntry(1, "", 9);   // system 9 is not in qprog.dat
  tProgFile zip = ListEntry(1, "", 1, 2);      // Zip, grouped under Packer (1)
  EXPECT_TRUE(FileAuswahlTest(a, unbekannt));
  EXPECT_TRUE(FileAuswahlTest(a, zip));
  a.Kategorien[2].reset(2);
  EXPECT_TRUE(FileAuswahlTest(a, zip)) << "the parent's flag lets it through";
  // With the flags of both Zip and its parent gone, nothing is left that lets the entry through.
  a.Kategorien[2].reset(1);
  EXPECT_FALSE(FileAuswahlTest(a, zip));
  a.Kategorien[1].reset(0);
  EXPECT_FALSE(FileAuswahlTest(a, unbekannt));
}

TEST_F(ListTest, DaysNumbersMaskAndSearchTexts) {
  Fill(kAreaOeff, {ListEntry(1, "TOOL.ZIP"), ListEntry(2, "SPIEL.ARJ", 2, 4), ListEntry(3, "X.ZIP")},
       {{2, {"Ein schoenes Spiel", "mit Grafik"}}});
  // These entries are built anew and not read from the area, so the place of the description has
  // to be entered by hand.
  tProgFile tool = ListEntry(1, "TOOL.ZIP"), spiel = ListEntry(2, "SPIEL.ARJ", 2, 4);
  spiel.DokuOffset = 14;  // behind ".$SPIEL.ARJ,1" CR LF
  // Captures by reference, so each call sees the selection as it stands at that moment.
  auto Passt = [&](const tProgFile& e) { return FileAuswahlTest(a, e); };
  // The first and last day belong to the range: one day later as the start shuts the entry out,
  // the same day lets it in.
  a.StartTag = static_cast<std::int16_t>(tool.Tag + 1);
  EXPECT_FALSE(Passt(tool));
  a.StartTag = static_cast<std::int16_t>(tool.Tag);
  a.EndTag = static_cast<std::int16_t>(tool.Tag - 1);
  EXPECT_FALSE(Passt(tool));
  a.EndTag = 0;  // no end
  EXPECT_TRUE(Passt(tool));
  a.Von = 2;
  EXPECT_FALSE(Passt(tool));
  a.Von = 1;
  a.Maske = "*.ARJ";
  EXPECT_FALSE(Passt(tool));
  EXPECT_TRUE(Passt(spiel));
  a.Maske = "*.*";

  // Both texts have to be found if both are given, and an empty one asks for nothing. Such1 looks
  // at name, sender, criteria and description. Such2 looks at the description alone, so LINUX
  // fails although the entry's system is Linux.
  struct {
    const char *such1, *such2;
    bool tool, spiel;
  } cases[] = {
      {"TOOL", "", true, false},      // the name
      {"BERT", "", true, true},       // the sender, upper-cased
      {"SPIELE", "", false, true},    // a criterion's name
      {"GRAFIK", "", false, true},    // the description
      {"", "SPIEL", false, true},     // the second text only in the description
      {"", "LINUX", false, false},
      {"SPIEL", "GRAFIK", false, true},
  };
  for (const auto& c : cases) {
    a.Such1 = c.such1;
    a.Such2 = c.such2;
    EXPECT_EQ(Passt(tool), c.tool) << c.such1 << "/" << c.such2;
    EXPECT_EQ(Passt(spiel), c.spiel) << c.such1 << "/" << c.such2;
  }
}

TEST_F(ListTest, PersonalFilesOnlyForSenderRecipientsAndASysopHandlingAll) {
  Fill(kAreaPers, {ListEntry(1)});
  tProgFile e = ListEntry(1);
  e.Absender = 3;
  // Having fetched the file does not end Bert's right to see it; the top bit is ignored in the
  // comparison.
  e.User[0] = static_cast<std::int16_t>(0x8002);  // Bert has fetched it
  // User 1 has no part in the file. Being sysop is not enough for him; AlleBearbeiten has to be on
  // as well.
  struct {
    std::int16_t user;
    bool sysop, alle, match;
  } cases[] = {
      {3, false, false, true}, {2, false, false, true}, {1, false, false, false},
      {1, true, false, false}, {1, true, true, true},
  };
  for (const auto& c : cases) {
    Login(c.user);
    IstSysop = c.sysop;
    AlleBearbeiten = c.alle;
    EXPECT_EQ(FileAuswahlTest(a, e), c.match) << c.user << c.sysop << c.alle;
  }
}

TEST_F(ListTest, LoadingKeepsFileOrderTheManageableAndFailsBeyondTheMemory) {
  std::vector<tProgFile> es;
  for (int i = 1; i <= 20; ++i) es.push_back(ListEntry(static_cast<std::uint16_t>(i)));
  // The index is one below the number: this deletes file 5, and the next line gives file 7 to
  // Anna.
  es[4].Status = 'X';
  es[6].Absender = 1;  // Anna's own
  Fill(kAreaOeff, es);
  a.Von = 3;
  a.Bis = 9;
  ASSERT_TRUE(ListeLaden(a, false));
  EXPECT_EQ(Loaded(), (std::vector<int>{3, 4, 6, 7, 8, 9}));
  // The second argument keeps only what the user may manage, which leaves Anna with her own file.
  ASSERT_TRUE(ListeLaden(a, true));
  EXPECT_EQ(Loaded(), std::vector<int>{7});
  a.Von = 21;
  EXPECT_FALSE(ListeLaden(a, false));

  a.Von = 1;
  a.Bis = 20;
  platform::SetLargestFreeBlock(32000 + 4 * 12);  // room for 10
  // There are 19 files to load and room for 10. Loading fails as a whole and leaves the list
  // empty, so that no cut list is taken for a complete one.
  EXPECT_FALSE(ListeLaden(a, false));
  EXPECT_EQ(ListeAnzahl, 0);
  a.Bis = 11;  // 10 of them, the deleted one left out
  EXPECT_TRUE(ListeLaden(a, false));
  EXPECT_EQ(ListeAnzahl, 10);
}

// Each result follows from the five entries above it. By system and name, DOS gives GAMMA, MU,
// then Linux BETA, ZETA, and ALPHA without a system comes last.
TEST_F(ListTest, SortOrders) {
  // Downloads per month over 100 days: 3 -> 0.89, 6 -> 1.78.
  Fill(kAreaOeff, {ListEntry(1, "ZETA.ZIP", 2, 0, 3), ListEntry(2, "ALPHA.ZIP", 0, 0, 6), ListEntry(3, "MU.ZIP", 1, 0, 3),
                   ListEntry(4, "BETA.ZIP", 2, 0, 6), ListEntry(5, "GAMMA.ZIP", 1, 0, 0)});
  struct {
    std::uint8_t flags;
    std::vector<int> order;
  } cases[] = {
      {kSortSystem | kSortName, {5, 3, 4, 1, 2}},  // DOS, Linux, then the 0 system; names inside
      {kSortDpm | kSortRueck, {2, 4, 1, 3, 5}},    // descending, equal figures by ascending number
      {kSortRueck, {5, 4, 3, 2, 1}},
      {kSortDpm, {5, 1, 3, 2, 4}},
      {kSortName | kSortRueck, {2, 4, 5, 3, 1}},   // the reverse flag leaves names alone
      {kSortSystem | kSortRueck, {5, 3, 4, 1, 2}},
  };
  for (const auto& c : cases) {
    a.Sortierung = c.flags;
    ASSERT_TRUE(ListeSortieren(a, false)) << int(c.flags);
    EXPECT_EQ(Loaded(), c.order) << int(c.flags);
  }
  EXPECT_NE(Sent().find("Sortierung nach Betriebssystem Alphabet.\r\n"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Sortierung nach DownLoad/Monat Nummer.\r\n"), std::string::npos) << Sent();
}

TEST_F(ListTest, SortRefusalsForMemoryAndTooManyFiles) {
  FillN(kAreaOeff, 300);
  a.Sortierung = kSortName;
  // One byte below what sorting needs. The refusal clears a.Sortierung, so the caller can go on
  // with an unsorted list.
  platform::SetLargestFreeBlock(34047);
  EXPECT_FALSE(ListeSortieren(a, false));
  EXPECT_EQ(a.Sortierung, 0);
  EXPECT_NE(Sent().find("Zur Zeit herrscht Hauptspeicherknappheit (Was ist da nur wieder los?)\r\n"
                        "Deshalb kann leider keine Sortierung vorgenommen werden\r\n"),
            std::string::npos)
      << Sent();
  EXPECT_NE(log.find("nur 34047/34047 Bytes Platz auf dem Heap!"), std::string::npos) << log;

  platform::SetLargestFreeBlock(34048);  // the reserve leaves room for 254 names
  // Set again because the first refusal cleared it. Now the memory check passes, but 300 names do
  // not fit into 254 places, so a different message follows and nothing stays loaded.
  a.Sortierung = kSortName;
  port->ClearSent();
  EXPECT_FALSE(ListeSortieren(a, false));
  EXPECT_EQ(a.Sortierung, 0);
  EXPECT_EQ(ListeAnzahl, 0);
  EXPECT_NE(Sent().find("Das ging schief - Zuviele Files selektiert.\r\nEntweder auf die alphabetische Sortierung "
                        "verzichten\r\n oder weniger Dateien auswählen. \r\n\r\n"_cp),
            std::string::npos)
      << Sent();
}

TEST_F(ListTest, AnUnrestrictedAreaBeyondTheLimitIsNotSorted) {
  FillN(kAreaOeff, kListeMax + 1);
  // Flag 256 says that the class is not restricted. With it set in the four classes the selection
  // covers the whole area, which is one file above the limit.
  for (int c = 1; c <= 4; ++c) a.Kategorien[static_cast<std::size_t>(c)].set(256);
  a.Sortierung = kSortName | kSortSystem;
  EXPECT_FALSE(ListeSortieren(a, false));
  EXPECT_EQ(a.Sortierung, 0);
  EXPECT_NE(Sent().find("Alphabetische Sortierung nicht möglich, zuviele Files!\r\n"
                        "Es sind zu viele Files, keine Sortierung möglich!\r\n"_cp),
            std::string::npos)
      << Sent();
}

// The counts 0, 3, 9, 3 give the order 3, 2, 4: equal counts stay in file order, and file 1
// without a download does not appear.
TEST_F(ListTest, HitListPlacesEqualCountsBehindAndNever0) {
  Fill(kAreaOeff, {ListEntry(1, "", 1, 0, 0), ListEntry(2, "", 1, 0, 3), ListEntry(3, "", 1, 0, 9),
                   ListEntry(4, "", 1, 0, 3)});
  a.ListArt = 'H';
  port->ClearSent();
  ASSERT_EQ(ListeStarten(a), kListeOk);
  EXPECT_EQ(Numbers(Sent(), true), (std::vector<int>{3, 2, 4})) << Sent();
  EXPECT_NE(Sent().find("Hitliste der QUOR TESTBOX vom 02.03.26:\r\n"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("     Nr.  System   Filename"), std::string::npos) << Sent();
}

TEST_F(ListTest, SortedListGroupsBySystemUnderABoxEach) {
  Fill(kAreaOeff, {ListEntry(1, "ZETA.ZIP", 2), ListEntry(2, "ALPHA.ZIP", 0), ListEntry(3, "MU.ZIP", 1),
                   ListEntry(4, "BETA.ZIP", 2), ListEntry(5, "GAMMA.ZIP", 1)});
  a.ListArt = 'K';
  a.Sortierung = kSortSystem | kSortName;
  ASSERT_EQ(ListeStarten(a), kListeOk);
  std::string s = Sent();
  EXPECT_EQ(Numbers(s), (std::vector<int>{5, 3, 4, 1, 2})) << s;
  // 74 dashes and the two corners make the box 76 columns wide.
  const std::string rand = "+" + std::string(74, '-') + "+\r\n";
  // Positions in the output are compared, so each box must come before its first file and behind
  // the last file of the group above.
  std::size_t dos = s.find(rand + "!   Betriebssystem: DOS   "), linux = s.find("!   Betriebssystem: Linux"),
              sonst = s.find("!   Betriebssystem: Sonstige");
  // npos is the largest value, so a missing second or third box fails the comparison with the file
  // that should follow it.
  ASSERT_NE(dos, std::string::npos) << s;
  EXPECT_LT(dos, s.find("GAMMA.ZIP"));
  EXPECT_LT(s.find("MU.ZIP"), linux);
  EXPECT_LT(linux, s.find("BETA.ZIP"));
  EXPECT_LT(s.find("ZETA.ZIP"), sonst);
  EXPECT_LT(sonst, s.find("ALPHA.ZIP"));
  EXPECT_EQ(s.find("ProgrammTyp"), std::string::npos) << "only the tracked keys";
}

TEST_F(ListTest, FromBelow1StartsBehindTheNewFileNumberOrAtTheNewsDay) {
  FillN(kAreaOeff, 60);
  a.ListArt = 'K';
  // Below 1 means from the new files on: behind number 57 the list starts at 58, and that start is
  // written back into a.
  a.Von = 0;
  NeuFiles[1].Nummer = 57;
  ASSERT_EQ(ListeStarten(a), kListeOk);
  EXPECT_EQ(a.Von, 58);
  EXPECT_EQ(Numbers(Sent()), (std::vector<int>{58, 59, 60}));
  EXPECT_EQ(HoechsteNummer, 60);

  // Without a remembered number the hook supplies a day instead. It answers through its
  // references, and its day replaces the 1 put into StartTag below.
  DialogHooks.neuSeit = [](std::int16_t& tag, std::int16_t& m) {
    tag = static_cast<std::int16_t>(DayNumber(2, 3, 26) - 100);
    m = 0;
  };
  NeuFiles[1].Nummer = 0;
  a.Von = 0;
  // 0 stands for no upper end and is replaced by the highest number, 60.
  a.Bis = 0;
  a.StartTag = 1;
  ASSERT_EQ(ListeStarten(a), kListeOk);
  EXPECT_EQ(a.Von, 1);
  EXPECT_EQ(a.Bis, 60);
  EXPECT_EQ(a.StartTag, DayNumber(2, 3, 26) - 100);
}

TEST_F(ListTest, ResultsOfBreakWriteErrorAndNothingToList) {
  FillN(kAreaPers, 5);  // Bert's files, none for Anna
  a.ListArt = 'K';
  port->ClearSent();
  EXPECT_EQ(ListeStarten(a), kListeLeer);
  // The head is sent even if no entry follows, so an empty list still says what it was made from.
  EXPECT_NE(Sent().find("Fileliste der QUOR TESTBOX vom 02.03.26:\r\n\r\nPersönlicher Programmteil\r\n\r\n"_cp),
            std::string::npos)
      << Sent();

  Login(2);
  port->ClearSent();
  EXPECT_EQ(ListeStarten(a), kListeOk);
  EXPECT_EQ(Numbers(Sent()).size(), 5u);
  EXPECT_NE(Sent().find("Nr.  Von/An "), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("'*' hinter dem Namen  ==>  Programm ist angekommen\r\n"), std::string::npos);

  // The break is looked at only after an entry has gone out, and the flag is used up, so the next
  // list does not stop as well.
  BreakFlag = 1;
  port->ClearSent();
  EXPECT_EQ(ListeStarten(a), kListeAbbruch);
  EXPECT_EQ(Numbers(Sent()).size(), 1u) << "the first entry is written before the break is seen";
  EXPECT_EQ(BreakFlag, 0);

  // Comes last in the test, since from here on nothing reaches the port.
  ListeDirekt = false;  // into the context's file, which is missing
  a.ListText = nullptr;
  EXPECT_EQ(ListeStarten(a), kListeSchreibfehler);
  // ListeStarten reports the failure by its result and clears the flag, which ListZeile by itself
  // leaves standing.
  EXPECT_FALSE(ListeSchreibFehler);
}

TEST_F(ListTest, HeaderNamesWhatIsSelected) {
  FillN(3, 10);  // SPIELE's area
  a.ListArt = 'K';
  a.Von = 2;
  a.Bis = 9;
  a.StartTag = static_cast<std::int16_t>(DayNumber(1, 1, 26));
  a.Maske = "F*";
  a.Such1 = "F";
  // Cleared first, so that Linux is the only system left to be named. The other classes carry flag
  // 256 and get no line in the head, just as the missing end date gets none.
  a.Kategorien[1].reset();
  a.Kategorien[1].set(2);
  for (int c = 2; c <= 4; ++c) a.Kategorien[static_cast<std::size_t>(c)].set(256);
  port->ClearSent();
  ListenKopf(a);
  EXPECT_EQ(Sent(),
            "Fileliste der QUOR TESTBOX vom 02.03.26:\r\n\r\n"
            "Gruppenprogrammteil SPIELE\r\n\r\n"
            "Startdatum:    01.01.26\r\nAnfangsnummer: 2\r\nEndnummer:     9\r\n\r\n"
            "Programmname:  F*\r\nSuchString:    F\r\n\r\n"
            "Betriebssystem: Linux\r\n\r\n");
}

TEST_F(ListTest, CriteriaBoxBorderStandsInColumn76) {
  // Adds a value whose name has an umlaut to the box's criteria; KriterienLaden must run
  // afterwards to bring it into memory.
  box.Write("qprog.dat", ProneuQprog() + KritRec(2, 5, "(Ü)bersetzer", 5));
  KriterienLaden();
  // The emulation is set before ListMarker, which chooses the markers by it and falls back to
  // parentheses without one.
  SetEmulation(kEmuAnsi);
  ListMarker(true);
  for (std::uint8_t set : {0, 2}) {
    UmlautSatz = set;
    port->ClearSent();
    KriterienKasten(a, 1, 5);
    KriterienKasten(a, 255, 5);
    // The raw text holds control sequences that take no column, so its length says nothing about
    // where the border stands. The screen carries them out, and the cell can be checked.
    VtScreen screen;
    screen.Feed(Sent());
    int boxes = 0;
    for (int r = 1; r <= 25; ++r) {
      std::string row = screen.Row(r);
      // With position 0, rfind finds the text only at the start of the row, which picks the lines
      // inside a box.
      if (row.rfind("!   ", 0) != 0) continue;
      ++boxes;
      EXPECT_EQ(screen.Cell(r, 76).ch, "!") << int(set) << " " << row;
      EXPECT_EQ(screen.Cell(r, 77).ch, "") << int(set) << " " << row;
    }
    // Without this count the test would also pass if no box had been drawn.
    EXPECT_EQ(boxes, 2) << Sent();
  }
}

// The name uses the next counter in two digits, 7 giving 08 and 99 going round to 01. It is cut at
// 8 characters, so SECHS6-08 loses its last digit and SIEBEN7-08 both. Without a box name, Liste
// takes its place and no dash is set.
TEST(ListenDateiNameTest, BoxNameCounterAndCut) {
  struct {
    const char* box;
    std::uint8_t counter;
    const char* name;
  } cases[] = {
      {"ABC", 7, "ABC-08"},   {"ABC", 99, "ABC-01"},   {"SECHS6", 7, "SECHS6-0"},
      {"SIEBEN7", 7, "SIEBEN7-"}, {"", 7, "Liste08"},
  };
  for (const auto& c : cases) {
    OwnBoxName = c.box;
    ListenZaehler = c.counter;
    EXPECT_EQ(ListenDateiName(), c.name) << c.box;
  }
  // No fixture stands behind this test, so the global name is emptied here for those that run
  // after it.
  OwnBoxName.clear();
}

}  // namespace
}  // namespace quor::test
