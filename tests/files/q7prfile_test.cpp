/*
 * Checks how one file entry becomes the lines of a list, how file ids, download rates and transfer
 * times are worked out, and how a user picks criteria. Much of the state sits in globals such as
 * Heute, ListeDirekt, AktPrgTeil and the list markers, so a test sets what it needs before the
 * call it checks. Output takes one of two ways: with ListeDirekt true the lines reach the port and
 * Sent() returns them; with false they go through a.ListText into LISTE.TXT, which is closed
 * before box.Read. MehrfachTest adds a second criteria group on top of the common fixture.
 */
#include "files/q7prfile.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "base/q7str.h"

#include "files/proneu_fixture.h"

namespace quor::test {
namespace {

// This day is what the expected texts show as 01.02.96 and as the 19960201 at the front of ids and
// dates.
const std::uint16_t kTag = DayNumber(1, 2, 96);

// The entry starts zeroed, and the tests rely on that: no recipients, no last download, no file id
// yet, and only the first criterion set. A test changes just the fields it is about.
tProgFile Eintrag(std::uint16_t nr, const Text& name, std::int32_t size, std::int16_t downloads) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = name;
  e.Groesse = size;
  e.Downloads = downloads;
  e.Tag = kTag;
  // Minute of the day, 605, which comes out as the 1005 in 199602011005.
  e.Minute = 10 * 60 + 5;
  e.Krit[0] = 1;
  e.AbsenderText = "Bert Test";
  e.Absender = 2;
  return e;
}

class PrFileTest : public ProneuTest {
 protected:
  tAuswahl a;
  TextFile list;

  void SetUp() override {
    ProneuTest::SetUp();
    AktPrgTeil = kAreaOeff;
    // Lines go straight to the port, so Sent() sees them; tests that need a file switch this off
    // themselves.
    ListeDirekt = true;
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early with the list still open, and one test leaves it open on
    // purpose, so it is closed here before the base fixture takes the box down.
    if (list.IsOpen()) CloseText(list);
    ProneuTest::TearDown();
  }
  // The lines written for the entries into a list file of the box, for the outfile.
  std::string Outfile(std::int16_t area, const std::vector<tProgFile>& entries) {
    a.Bereich = area;
    a.Slot = static_cast<std::uint8_t>(AOPD(area));
    a.ListArt = 'M';
    a.Zeigen = false;
    a.Maschinell = true;
    ListeDirekt = false;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns a string.
    EXPECT_TRUE(RewriteText(list, "C:\\LISTE.TXT"));
    a.ListText = &list;
    for (const tProgFile& e : entries) FileZeile(a, e);
    CloseText(list);
    return box.Read("LISTE.TXT");
  }
  // Writes entry and description into the open area of the slot.
  void Speichern(int slot, tProgFile& e, const std::vector<Text>& doku) {
    tProgDoku d;
    // Zeilen is filled from index 1, so the count is raised before it is used as the index: two
    // lines land in Zeilen[1] and Zeilen[2] with Anzahl 2.
    for (const Text& z : doku) d.Zeilen[++d.Anzahl] = z;
    // The description goes first and the entry after it, so that the entry on disk carries
    // whatever it needs to find its text. The caller's own e is passed by reference and is used
    // again for the listing.
    savedoku(slot, e, d);
    ASSERT_TRUE(WritePar(slot, e));
  }
};

TEST_F(PrFileTest, ShortLineOfAPublicEntryWithParenthesesAsMarkers) {
  Heute = static_cast<std::uint16_t>(kTag + 59);  // 3 downloads in 60 days: 1.50 a month
  ListMarkerAn = "(";
  ListMarkerAus = ")";
  a.ListArt = 'K';
  FileZeile(a, Eintrag(12, "TOOL.ZIP", 12345, 3));
  // The name is padded to 12 characters inside the markers, so the closing one stands in a fixed
  // column. The time is that of 2400 baud at 10.5 bits a byte: 12345 * 10.5 / 2400 gives 54
  // seconds.
  EXPECT_EQ(Sent(), "12   DOS      (TOOL.ZIP    )   12345   00:54    3     1.50  01.02.96\r\n");
}

TEST_F(PrFileTest, DetailedLineAddsCriteriaDescriptionSenderAndTheLock) {
  Heute = kTag;
  int slot = AOPD(0);
  tProgFile e = Eintrag(1, "SPIEL.ZIP", 100, 0);
  e.Krit[1] = 2;
  e.Status = 'G';
  Speichern(slot, e, {"Ein Spiel", "mit Zip"});
  a.Slot = static_cast<std::uint8_t>(slot);
  // The search text is in capitals but is also marked in "Zip", in the criteria line and in the
  // description, with the spelling found there kept.
  a.Such1 = "ZIP";
  ListeAusfuehrlich = true;
  ListeDirekt = false;  // into the list file, the highlight codes as they are
  ASSERT_TRUE(RewriteText(list, "C:\\LISTE.TXT"));
  a.ListText = &list;
  FileZeile(a, e);
  CloseText(list);
  const std::string an = "\x17", aus = "\x18";
  // The highlight codes do not count for the column width: SPIEL.ZIP has 9 visible characters, so
  // 3 blanks fill it to 12 before the size in 8 columns. The system has its own column and is not
  // repeated in the criteria line.
  EXPECT_EQ(box.Read("LISTE.TXT"), "1    DOS      SPIEL." + an + "ZIP" + aus + "        100   00:01    0     0.00  01.02.96\r\n"
                    "   " + an + "Zip" + aus + "\r\n"
                    "    Ein Spiel\r\n"
                    "    mit " + an + "Zip" + aus + "\r\n"
                    "    Von Bert Test\r\n" +
                    "    (für den Download momentan gesperrt)\r\n"_cp + "\r\n");
}

TEST_F(PrFileTest, PersonalAreaShowsRecipientsToTheSenderAndTheMarkToOthers) {
  AktPrgTeil = kAreaPers;
  a.ListArt = 'K';
  tProgFile e = Eintrag(3, "BRIEF.TXT", 10, 1);
  e.Absender = 1;
  // The top bit of a recipient word marks the file as fetched, the rest is the user number. 0x8002
  // does not fit a signed 16-bit value as a positive number, hence the cast.
  e.User[0] = static_cast<std::int16_t>(0x8000 | 2);  // Bert has fetched it
  e.User[1] = 3;
  FileZeile(a, e);  // Anna sent it
  std::string s = Sent();
  // Two recipient lines of 5 + 25 characters and a line end make 2 * 32, and the entry's own line
  // follows with 5 + 25 + 12 up to the end of the name. The star stands only behind Bert, who has
  // fetched the file.
  EXPECT_EQ(s.substr(0, 2 * 32 + 42), "     " + PadRight("An  Bert Test *", 25) + "\r\n" +
                                          "     " + PadRight("An  Carl Test", 25) + "\r\n" +
                                          "3    " + PadRight("Von Anna Test", 25) + "BRIEF.TXT   ")
      << s;
  EXPECT_EQ(s.find("0.0"), std::string::npos) << "no downloads per month in the personal area\n" << s;

  // A recipient gets no "An" lines. The star now tells the reader about his own copy, so Bert sees
  // it and Carl, below, does not.
  Login(2);  // Bert has fetched it
  port->ClearSent();
  FileZeile(a, e);
  EXPECT_EQ(Sent().substr(0, 30), "3    " + PadRight("Von Anna Test *", 25));
  Login(3);
  port->ClearSent();
  FileZeile(a, e);
  EXPECT_EQ(Sent().substr(0, 30), "3    " + PadRight("Von Anna Test", 25));
}

TEST_F(PrFileTest, MachineReadableLinesOfPublicEntries) {
  Heute = kTag;
  Area(0, {});
  int slot = AOPD(0);
  tProgFile geholt = Eintrag(1, "TOOL.ZIP", 12345, 3);
  // Only the day of the last download is kept, so its time is written as 0000. The second entry
  // has no last download and gets no :D line.
  geholt.LetzterDownload = DayNumber(3, 2, 96);
  geholt.Krit[1] = 2;
  geholt.Krit[3] = 9;  // a value the criteria do not know
  Speichern(slot, geholt, {"Das Werkzeug", "fuer alles"});
  tProgFile neu = Eintrag(2, "NEU.ZIP", 5, 0);
  Speichern(slot, neu, {});
  std::string out = Outfile(0, {geholt, neu});
  // Criteria with the value 0 write no :K line, which is why the third class is missing in the
  // first entry and three are missing in the second. An unknown value keeps its number and gets
  // *** as its name.
  EXPECT_EQ(out,
            ":#199602011005.f1@testbox.quornet\r\n:N1\r\n:FTOOL.ZIP\r\n:L12345\r\n:SBert Test\r\n"
            ":E199602011005\r\n:C3\r\n:D199602030000\r\n:P" + ProgDatPruef + "\r\n:KB1:(D)OS\r\n"
            ":KT2:Zip\r\n:KC9:***\r\n::Das Werkzeug\r\n::fuer alles\r\n"
            ":#199602011005.f2@testbox.quornet\r\n:N2\r\n:FNEU.ZIP\r\n:L5\r\n:SBert Test\r\n"
            ":E199602011005\r\n:C0\r\n:P" + ProgDatPruef + "\r\n:KB1:(D)OS\r\n");
  // The ids were given once and written back, the counter kept on disk at once.
  ParCacheCloseAll();
  // Outfile works on copies, so the id given to the entry has to be read back from the area file,
  // after the cache has been closed. The box name is stored in capitals although the id text shows
  // it in small letters.
  tProgFile back = RecordAt<tProgFile>(AreaFile(0), 0);
  EXPECT_EQ(back.FileId, 1);
  EXPECT_EQ(back.FileIdBox.str(), "TESTBOX");
  EXPECT_EQ(RecordAt<tQuorVar>(box.Read("QUORVAR.DAT")).FileIdZaehler, 2);
}

TEST_F(PrFileTest, MachineReadablePersonalEntriesOnlyForSenderAndRecipients) {
  Area(kAreaPers, {});
  int slot = AOPD(kAreaPers);
  tProgFile fremd = Eintrag(1, "FREMD.ZIP", 1, 0);
  // Anna is logged in and is neither sender nor recipient here, so nothing of this entry may reach
  // the outfile.
  fremd.User[0] = 3;  // from Bert to Carl
  tProgFile geholt = Eintrag(2, "MEINS.ZIP", 1, 1);
  geholt.User[0] = 5;
  // The fetched bit must not hide the recipient: Anna's number is compared without it.
  geholt.User[1] = static_cast<std::int16_t>(0x8000 | 1);  // Anna fetched it already
  Speichern(slot, fremd, {});
  Speichern(slot, geholt, {});
  std::string out = Outfile(kAreaPers, {fremd, geholt});
  EXPECT_EQ(out.find("FREMD"), std::string::npos) << out;
  EXPECT_NE(out.find(":#"), std::string::npos) << out;
  EXPECT_NE(out.find(":AAnna Test\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(":FMEINS.ZIP\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(":G"), std::string::npos) << out;
}

TEST_F(PrFileTest, AFailedWriteIsKeptForTheListGenerator) {
  ListeDirekt = false;
  a.ListText = &list;  // never opened
  ListeSchreibFehler = false;
  ListZeile("Kopf", a);
  EXPECT_TRUE(ListeSchreibFehler);
  // A write that succeeds does not take the error back; otherwise a list with a gap in the middle
  // would pass as complete.
  ASSERT_TRUE(RewriteText(list, "C:\\LISTE.TXT"));
  ListZeile("Kopf", a);
  EXPECT_TRUE(ListeSchreibFehler);  // until the generator clears it
}

// An entry with the same count as the one before gets blanks instead of a rank, and the next
// different count takes its true place: 9, 7, 7, 5 give 1, 2, blank, 4 and not 3.
TEST_F(PrFileTest, HitRanksOnlyWhereTheCountChanges) {
  ListeHit = true;
  const std::int16_t counts[] = {9, 7, 7, 5};
  for (int i = 1; i <= 4; ++i) HitListe[static_cast<std::size_t>(i)].Downloads = counts[i - 1];
  const char* expect[] = {" 1.  ", " 2.  ", "     ", " 4.  "};
  for (int i = 1; i <= 4; ++i) {
    // RangSpalte gets only the entry, so its place in the list has to be set here before the call.
    HitRang = i;
    EXPECT_EQ(RangSpalte(HitListe[static_cast<std::size_t>(i)]).substr(0, 5), expect[i - 1]) << i;
  }
}

TEST_F(PrFileTest, FileIdsAreGivenOnceAndTheCounterWrapsTo1) {
  // The counter is raised before it is handed out. After 65535 it goes on with 1 and skips 0, the
  // value of an entry that has no id yet.
  QuorVar.FileIdZaehler = 65534;
  EXPECT_EQ(NextFileId(), 65535);
  EXPECT_EQ(NextFileId(), 1);
  EXPECT_EQ(RecordAt<tQuorVar>(box.Read("QUORVAR.DAT")).FileIdZaehler, 1);

  tProgFile mit = Eintrag(1, "A.ZIP", 1, 0);
  mit.FileId = 77;
  mit.FileIdBox = "NORD";
  Area(0, {mit});
  int slot = AOPD(0);
  // Taken after the area is opened, so that the comparison below covers only what FileIdText does.
  // An entry with an id keeps it: no write to the area and no step of the counter.
  std::string vorher = AreaFile(0);
  EXPECT_EQ(FileIdText(mit, slot), "199602011005.f77@nord.quornet");
  EXPECT_EQ(AreaFile(0), vorher);
  EXPECT_EQ(QuorVar.FileIdZaehler, 1);
}

// The age counts the first day too and is at least 30 days: 20 downloads after 59 days are 20 * 30
// / 60 = 10.00, but 4 after 10 days stay 4.00. With ProgSaugQuot a last download 360 days ago
// halves the figure, and 800 days ago leaves nothing. Results stop at 99.99, the most the column
// holds.
TEST_F(PrFileTest, DownloadsPerMonth) {
  // High enough that 800 days back is still a valid day and does not meet 0, which stands for
  // never downloaded.
  Heute = 10000;
  struct Case {
    int alter;
    std::int32_t downloads;
    int letzterVor;  // days ago; -1 never
    bool saugQuot;
    double expect;
  } cases[] = {
      {10, 4, -1, false, 4.00},  {59, 20, -1, false, 10.00}, {59, 20, 360, true, 5.00},
      {59, 20, 800, true, 0.00}, {59, 20, -1, true, 10.00},  {5, 150, -1, false, 99.99},
      {100, 5000, -1, false, 99.99},
  };
  for (const Case& c : cases) {
    ProgSaugQuot = c.saugQuot;
    std::uint16_t l = c.letzterVor < 0 ? 0 : static_cast<std::uint16_t>(Heute - c.letzterVor);
    EXPECT_NEAR(DownloadsProMonat(c.downloads, static_cast<std::uint16_t>(Heute - c.alter), l), c.expect, 1e-9)
        << c.alter << " days, " << c.downloads;
  }
}

// The shortest time shown is one second, even for no bytes. Minutes run on to 60:59 before the
// form with hours takes over: 3659 seconds are 60:59, and 3725 are 1:02:05.
TEST_F(PrFileTest, TransferTimeText) {
  CurrentBaud = 2400;
  const double perSecond = 2400 / 10.5;
  struct Case {
    double bytes;
    const char* expect;
  } cases[] = {{0, "  00:01"}, {95 * perSecond, "  01:35"}, {3725 * perSecond, "1:02:05"},
               {3600 * perSecond, "  60:00"}, {3659 * perSecond, "  60:59"}};
  for (const Case& c : cases) EXPECT_EQ(SendeDauerText(c.bytes), c.expect) << c.bytes;
  EXPECT_EQ(DownloadMinuten(3725 * perSecond), 62);
}

TEST_F(PrFileTest, RecipientsAndTheRightToChange) {
  // EmpfaengerIndex counts from 1 and returns 0 for not found, so User[0] gives 1 and the first
  // free word, User[2], gives 3.
  tProgFile e{};
  e.User[0] = 5;
  e.User[1] = static_cast<std::int16_t>(0x8000 | 3);
  // The guest is found at the first free word; a fetched recipient only when not exact.
  EXPECT_EQ(EmpfaengerIndex(e, 0, true), 3);
  EXPECT_EQ(EmpfaengerIndex(e, 5, true), 1);
  EXPECT_EQ(EmpfaengerIndex(e, 3, true), 0);
  EXPECT_EQ(EmpfaengerIndex(e, 3, false), 2);
  EXPECT_FALSE(AlleAbgeholt(e));
  EXPECT_FALSE(EinEmpfaenger(e));
  e.User[0] = static_cast<std::int16_t>(0x8000 | 5);
  EXPECT_TRUE(AlleAbgeholt(e));
  // An entry without recipients counts as fetched by all, since nobody is left to wait for.
  EXPECT_TRUE(AlleAbgeholt(tProgFile{}));
  for (lei16& w : e.User) w = 0;
  // The single recipient may stand at any place; the free words in front of it do not matter.
  e.User[4] = 1;
  EXPECT_TRUE(EinEmpfaenger(e));

  // Anna (user 1) is the only recipient of Bert's file: she may change it in the personal area.
  e.Absender = 2;
  AktPrgTeil = kAreaPers;
  EXPECT_TRUE(DarfBearbeiten(e));
  // A second recipient takes the right away from Anna, as the file is no longer hers alone.
  // AlleBearbeiten gives it back, and as the sender she has it whatever the number of recipients.
  e.User[5] = 3;
  EXPECT_FALSE(DarfBearbeiten(e));
  AlleBearbeiten = true;
  EXPECT_TRUE(DarfBearbeiten(e));
  AlleBearbeiten = false;
  e.Absender = 1;
  EXPECT_TRUE(DarfBearbeiten(e));
  EXPECT_EQ(std::string() + BereichsBuchstabe(0) + BereichsBuchstabe(7) + BereichsBuchstabe(511), "OGP");
}

TEST_F(PrFileTest, CriteriaLineAndNames) {
  ListMarker(false);
  std::uint8_t none[4] = {1, 0, 0, 0};
  EXPECT_EQ(KriterienZeile(none), "");
  std::uint8_t some[4] = {1, 2, 0, 9};
  // Set after ListMarker, which sets both markers itself and would overwrite them.
  ListMarkerAn = "<";
  ListMarkerAus = ">";
  // One pair of markers encloses the whole line. The 0 is passed over, and the unknown 9 shrinks
  // to one star here, while KriteriumBezeichnung gives three.
  EXPECT_EQ(KriterienZeile(some), "   <Zip, *>");
  EXPECT_EQ(KriteriumBezeichnung(2, 255), "Egal");
  EXPECT_EQ(KriteriumBezeichnung(2, 9), "***");
  EXPECT_EQ(KriteriumVater(2, 3), 1);
  EXPECT_EQ(KriteriumVater(2, 9), 0);
  ListMarker(true);  // no emulation: the parentheses themselves
  EXPECT_EQ(ListMarkerAn + ListMarkerAus, "()");
}

TEST_F(PrFileTest, CriteriaListKeeps41ValuesAndLogsTheRest) {
  // Four values more than the list takes. The surplus ones, 42 to 45, are logged and dropped, not
  // written behind the end.
  for (int v = 1; v <= 45; ++v) {
    Kriterien[5][v].da = true;
    Kriterien[5][v].Name = "W" + std::to_string(v);
  }
  EXPECT_EQ(KriterienListe(5), 41);
  EXPECT_EQ(KriterienWerte[40], 41);
  EXPECT_NE(log.find("Error: KriteriumName[5,42]:"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: KriteriumName[5,45]:"), std::string::npos) << log;
  EXPECT_EQ(KriterienListe(3), 1);
  EXPECT_EQ(KriterienWerte[0], 1);
  // The long list before left a value at this index, so the 0 shows that a shorter list clears
  // what is behind it.
  EXPECT_EQ(KriterienWerte[1], 0);
}

// Class 2 with two groups: 1 (P)acker with 2 Zip and 3 Arj under it, 5 Grafik with 6 Viewer.
class MehrfachTest : public PrFileTest {
 protected:
  int k = 0;
  void SetUp() override {
    PrFileTest::SetUp();
    // The head of a group names itself as its parent; that is how Grafik differs from Viewer.
    for (auto [v, name, parent] : {std::tuple{5, "Grafik", 5}, std::tuple{6, "Viewer", 5}}) {
      tKriterium& c = Kriterien[2][v];
      c.da = true;
      c.Wert = static_cast<std::uint8_t>(v);
      c.Name = name;
      c.Eltern = static_cast<std::uint8_t>(parent);
    }
    k = KriterienListe(2);
    // The two items behind the real values are the 0 and Egal. KriterienListe does not add them,
    // so the fixture does; item 7 is then the value 0 and item 9 is beyond the end.
    KriterienWerte[static_cast<std::size_t>(k)] = 0;
    KriterienWerte[static_cast<std::size_t>(k + 1)] = 255;
  }
  std::set<int> Gewaehlt() const {
    std::set<int> s;
    // Runs up to 256, the bit behind the byte values, so that a flag set there by mistake shows up
    // too.
    for (int v = 0; v <= 256; ++v)
      if (a.Kategorien[2][static_cast<std::size_t>(v)]) s.insert(v);
    return s;
  }
};

// A group's number takes its members along, for adding and for removing: "1,-2" gives 1, 2, 3 and
// then drops 2. Only a first number without a sign clears the old choice; in "+1 -9 4" the 4 is
// added. A number too high is skipped and asks for another round, but the others still take
// effect.
TEST_F(MehrfachTest, NumbersReplaceSignsChangeEmptyAddsAll) {
  ASSERT_EQ(k, 6);
  const std::set<int> alle{0, 1, 2, 3, 4, 5, 6};
  struct Case {
    std::set<int> vorher;
    const char* input;
    std::set<int> nachher;
    bool nochmal;
  } cases[] = {
      {{4}, "5", {5, 6}, false},          {alle, "-5", {0, 1, 2, 3, 4}, false},
      {{1}, "+5", {1, 5, 6}, false},      {{4}, "3 -5", {3}, false},
      {{4}, "1,-2", {1, 3}, false},       {{4}, "", alle, false},
      {{4}, " ", {4}, false},             {{4}, "9", {}, true},
      {{4}, "7", {0}, false},             {{4}, "+0", {0, 4}, false},
      {{2}, "+1 -9 4", {1, 2, 3, 4}, true},
  };
  for (const Case& c : cases) {
    a.Kategorien[2].reset();
    for (int v : c.vorher) a.Kategorien[2].set(static_cast<std::size_t>(v));
    port->ClearSent();
    EXPECT_EQ(KriterienAntwort(a, 2, k, c.input), c.nochmal) << '"' << c.input << '"';
    EXPECT_EQ(Gewaehlt(), c.nachher) << '"' << c.input << '"';
  }
  // The output is cleared before each case, so this is the message of the last one.
  EXPECT_NE(Sent().find("Die Nummer 9 ist etwas zu hoch."), std::string::npos) << Sent();
}

TEST_F(MehrfachTest, TableCellsShowGroupingNumbersAndSelection) {
  ListMarker(false);
  a.Kategorien[2].reset();
  a.Kategorien[2].set(2);
  // The head of a group stands at the left and its members are indented. Choosing Zip marks only
  // Zip, not the Packer above it.
  EXPECT_EQ(KriteriumZelle(a, 2, 0, true), " 1 " + PadRight("Packer", 25) + std::string(9, ' '));
  EXPECT_EQ(KriteriumZelle(a, 2, 1, true), "    2 " + PadRight("Zip", 25) + "(*)   ");
  EXPECT_EQ(KriteriumZelle(a, 2, 6, false), " 0 " + PadRight("Sonstiges", 25) + std::string(9, ' '));
  EXPECT_EQ(KriteriumZelle(a, 2, 7, true), "CR " + PadRight("Egal", 30) + "   ");
}

TEST_F(PrFileTest, LetterQuestionEscAndEgal) {
  struct Case {
    const char* key;
    std::uint8_t expect;
    bool abandoned;
  } cases[] = {{"E", 255, false}, {"L", 2, false}, {"S", 0, false}, {"\x1b", 255, true}};
  // E is the letter of both Emacs-OS and Egal, and Egal wins. Esc returns 255 as well, so only the
  // flag tells a choice from a break.
  for (const Case& c : cases) {
    Keys(c.key);
    bool ab = false;
    EXPECT_EQ(KriteriumBuchstabenWahl(1, true, ab), c.expect) << c.key;
    EXPECT_EQ(ab, c.abandoned) << c.key;
  }
  EXPECT_NE(Sent().find("Betriebssystem: (D)OS, (L)inux, (E)macs-OS, (S)onstige, (E)gal"), std::string::npos)
      << Sent();

  std::uint8_t krit[4] = {1, 2, 0, 0};
  Keys("\x1b");
  // After Esc the old value must stay. Class 1 is kept in krit[0], so the index is one below the
  // class.
  EXPECT_FALSE(KriteriumWaehlen(a, krit, true, 1));
  EXPECT_EQ(krit[0], 1);
  Keys("L");
  EXPECT_TRUE(KriteriumWaehlen(a, krit, true, 1));
  EXPECT_EQ(krit[0], 2);
}

TEST_F(PrFileTest, NumberQuestionAsksAgainAboveTheItems) {
  std::uint8_t krit[4] = {1, 2, 0, 0};
  Keys("9\r3\r");  // 4 values, 0 and Egal: 9 is no item
  EXPECT_TRUE(KriteriumWaehlen(a, krit, true, 2));
  EXPECT_EQ(krit[1], 3);
  // Counted before the next questions, because their prompts add to the same output.
  EXPECT_EQ(Count(Sent(), "Bitte geben Sie die passende Kennzahl ein (?)"), 2) << Sent();
  Keys("\r");  // the default is Egal
  EXPECT_TRUE(KriteriumWaehlen(a, krit, true, 2));
  EXPECT_EQ(krit[1], 255);
  Keys("5\r0\r");  // without Egal 5 is no item, 0 the value 0
  EXPECT_TRUE(KriteriumWaehlen(a, krit, false, 2));
  EXPECT_EQ(krit[1], 0);
}

}  // namespace
}  // namespace quor::test
