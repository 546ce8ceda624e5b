/*
 * Runs the tagging browser on queued keys and feeds what it sent to a terminal emulation, so the
 * tests can look at screen rows instead of escape sequences. Files builds and opens an area, Run
 * plays one session and keeps its last screen, and Tagged reads the files left in the global
 * download list. The browser's result is true when it ends with files tagged.
 */
#include "files/q7prtagg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7str.h"
#include "files/proneu_fixture.h"
#include "line/q7term.h"
#include "support/vtscreen.h"

namespace quor::test {
namespace {

class TaggTest : public ProneuTest {
 protected:
  void SetUp() override {
    ProneuTest::SetUp();
    SetEmulation(kEmuAnsi);
    ProgTeilHooks.auswahlDialog = [](tAuswahl&, int, const Text&) { return 0; };
  }
  // An area of n files named F1.ZIP .. (or by the names given), chosen as the menu does.
  void Files(int n, std::vector<Text> names = {}) {
    std::vector<tProgFile> all;
    for (int i = 1; i <= n; ++i) {
      tProgFile e = Entry(static_cast<std::uint16_t>(i), names.empty() ? "F" + IntToStr(i) + ".ZIP" : names[i - 1]);
      e.Groesse = 1000;
      e.Tag = 1;
      all.push_back(e);
    }
    Area(0, all);
    NeuFilesLaden();
    a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(0));
    AuswahlReset(a);
  }
  // Runs the browser on these keys; the screen as it stood before the final clear.
  bool Run(const std::string& keys, std::uint8_t pageLength = 24) {
    UserPageLength = pageLength;
    Keys(keys);
    bool r = ProgTagg(a, false);
    std::string s = Sent();
    // The browser clears the screen when it ends, which would leave nothing to look at, so the
    // text is cut before the last clear. Without any clear all of it is used.
    std::size_t last = s.rfind('\x1b' + std::string("[2J"));
    shown = s.substr(0, last == std::string::npos ? s.size() : last);
    vt = std::make_unique<VtScreen>(VtKind::Ansi, 25, 90);
    vt->Feed(shown);
    return r;
  }
  std::string Row(int r) { return vt->Row(r); }
  // Gives the names in the order they were tagged. The entries count from 1, and without a list
  // the result is empty.
  std::vector<Text> Tagged() {
    std::vector<Text> r;
    for (int i = 1; DownListe != nullptr && i <= DownListe->Anzahl; ++i) r.push_back(DownListe->Eintrag[i].Name);
    return r;
  }

  tAuswahl a;
  std::string shown;
  std::unique_ptr<VtScreen> vt;
};

// The title takes row 1 and the ten files rows 2 to 11, so file n is on row n + 1; the totals
// follow on row 13 and the help from row 20. A row starts with the arrow, then the tag star, then
// the number.
TEST_F(TaggTest, ThePageOfTwentyFourLinesHoldsTenFilesWithTheRowsAroundThem) {
  Files(12);
  EXPECT_TRUE(Run("0+F"));
  EXPECT_EQ(Row(1).find("Files Taggen"), 29u) << Row(1);  // column 30
  EXPECT_EQ(Row(2).rfind("  *1", 0), 0u) << Row(2);
  EXPECT_EQ(Row(3).rfind("->*2", 0), 0u) << Row(3);
  EXPECT_NE(Row(11).find("F10.ZIP"), std::string::npos);
  EXPECT_EQ(Row(12).find("F11.ZIP"), std::string::npos) << Row(12);
  EXPECT_EQ(Row(12).find(" - Ende - "), std::string::npos);
  EXPECT_EQ(Row(13).rfind("Files: 2, 0 Bytes, das entspricht einer Übertragungszeit von", 0), 0u) << Row(13);
  EXPECT_NE(Row(20).find("1. File"), std::string::npos) << Row(20);
  EXPECT_NE(Row(20).find("abwählen"), std::string::npos) << Row(20);
  EXPECT_NE(Row(23).find("Fertig, Zurück, ArchivInhalt, Selektion ändern."), std::string::npos) << Row(23);
  EXPECT_EQ(Tagged(), (std::vector<Text>{"F1.ZIP", "F2.ZIP"}));
}

TEST_F(TaggTest, WithoutAPageLengthNineRowsAndTheEndOfTheList) {
  Files(12);
  // Page length 0 stands for no fixed page; the result is false because nothing was tagged.
  EXPECT_FALSE(Run("12F", 0));  // the last file, then 2 there stays
  // The last file stands on the last row but one.
  EXPECT_NE(Row(9).find("F12.ZIP"), std::string::npos) << shown;
  EXPECT_EQ(Row(9).rfind("->", 0), 0u) << Row(9);
  EXPECT_EQ(Row(10), "");
  EXPECT_NE(Row(11).find(" - Ende -"), std::string::npos) << Row(11);
  EXPECT_NE(Row(12).find("Files: 0"), std::string::npos) << Row(12);
  EXPECT_NE(Row(19).find("1. File"), std::string::npos) << Row(19);
}

TEST_F(TaggTest, EightOnTheFirstFileStays) {
  Files(12);
  Run("88+F");
  EXPECT_EQ(Tagged(), (std::vector<Text>{"F1.ZIP"}));
  EXPECT_NE(Row(2).find("F1.ZIP"), std::string::npos);
}

// The download list holds a hundred entries, so tagging all 120 files ends there without failing.
TEST_F(TaggTest, TagAllStopsAtAHundred) {
  Files(120);
  EXPECT_TRUE(Run("*F"));
  EXPECT_EQ(DownListe->Anzahl, 100);
}

// N returns to the browser, which then needs the F to end; J drops the tags and ends at once with
// false.
TEST_F(TaggTest, ZWithTagsAsksAndNKeepsThem) {
  Files(3);
  EXPECT_TRUE(Run("+ZNF"));
  EXPECT_NE(shown.find("Da sind aber Files getaggt - verwerfen?"), std::string::npos);
  EXPECT_EQ(Tagged().size(), 1u);
  EXPECT_FALSE(Run("+ZJ"));
  EXPECT_TRUE(Tagged().empty());
}

TEST_F(TaggTest, ArchiveContentsOfTheFileUnderTheCursorKeepTheTags) {
  Files(3);
  // The blank answers the wait after the archive listing; F then ends the browser.
  EXPECT_TRUE(Run("+I F"));
  EXPECT_NE(shown.find("Moment bitte ..."), std::string::npos);
  EXPECT_NE(shown.find(" kein Archiv."), std::string::npos);  // F2.ZIP is not on disk
  EXPECT_EQ(Tagged(), (std::vector<Text>{"F1.ZIP"}));
}

// Sorted, the files stand as AA, AB, BA, BB, CA. Tab goes from AA to BA, and the next one to CA;
// byte 17 twice goes back over BB to AB.
TEST_F(TaggTest, TabWithTheNameGroupMovesToTheNextInitial) {
  Files(5, {"BB.ZIP", "CA.ZIP", "AB.ZIP", "BA.ZIP", "AA.ZIP"});  // the list sorts them
  a.Sortierung = 8;
  ProgTeilHooks.auswahlDialog = [](tAuswahl& x, int, const Text&) {
    x.Sortierung = 8;
    return 0;
  };
  // Backwards each step lands on the last file of the group before.
  Run("\t+\t+\x17\x17+F");
  EXPECT_EQ(Tagged(), (std::vector<Text>{"BA.ZIP", "CA.ZIP", "AB.ZIP"}));
}

TEST_F(TaggTest, ShownFilesRaiseTheNewFileMark) {
  Files(30);
  NeuFiles[NeuFilesSlotNr].Nummer = 4;
  // With ten files a page, the second one ends at 20. The mark rises to the highest number shown,
  // not to the 30 of the area.
  Run("3Z");  // the second page: files up to 20
  EXPECT_EQ(NeuFiles[NeuFilesSlotNr].Nummer, 20);
}

TEST_F(TaggTest, NoBrowserWithoutAnEmulationOrABatchProtocol) {
  Files(3);
  SetEmulation(0);
  EXPECT_FALSE(Run(""));
  EXPECT_NE(shown.find("Ohne Terminalemulation tut's das Taggen leider nicht.\r\n\r\n"), std::string::npos);
  SetEmulation(kEmuAnsi);
  // X sends one file per transfer, so it is no use for a batch of tagged files.
  AktProt = 'X';
  Keys("");
  EXPECT_FALSE(ProgTagg(a, true));
  EXPECT_NE(Sent().find("Ohne 'vern\x81nftiges' Protokoll funktioniert das Taggen leider nicht."), std::string::npos);
}

}  // namespace
}  // namespace quor::test
