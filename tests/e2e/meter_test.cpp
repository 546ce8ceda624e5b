// The statistics, the help functions and the information menus in the real program over its
// virtual modem: a sysop looks at the statistics, the local infos and his fees at "(S)chluß"; a
// user saves her umlauts and deletes herself, after which her name no longer logs in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/q7time.h"
#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"
#include "support/msgbox.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

using test::MsgBox;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
const std::string kHilfe = "Hilfsfunktionen: ";
// The end of every menu's prompt, also in an emulation.
const std::string kEingabe = "Eingabe: (Schnell-Logout mit ";

// Reads a file's bytes as an array of records. memcpy copies each one out because the string's
// buffer need not be aligned for T, so T must be trivially copyable. A trailing partial record is
// dropped: two and a half records give two elements, and an empty file gives an empty vector, so
// check the size before indexing.
template <typename T>
std::vector<T> Records(const std::string& bytes) {
  std::vector<T> r;
  for (std::size_t at = 0; at + sizeof(T) <= bytes.size(); at += sizeof(T)) {
    T t;
    std::memcpy(&t, bytes.data() + at, sizeof t);
    r.push_back(t);
  }
  return r;
}

// Each test gets its own box directory with two users and two public messages, and the program
// already running on it. The tests look at the result from two sides: the bytes received on the
// line and the data files, which they read back as raw records.
class MeterE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    // The user file starts empty, so Jens becomes record 0 and Eva record 1; the tests index the
    // file by these positions.
    box.Write("QUSER.DAT", "");
    box.Write("KLUB.TXT", "Die Regeln des Klubs.\r\n");
    // LocalInfoA puts "(K)lubregeln" on the local info menu and ties it to KLUB.TXT, which the
    // first test opens with "k".
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n"
                          "LocalInfoA.Desc := '(K)lubregeln'\r\nLocalInfoA.File := 'KLUB.TXT'\r\n" +
                              test::ModemSettings(port));
    test::ResetModules(box);
    // The same day as QUOR_FAKE_TIME below, so messages dated heute - 1 are from the day before
    // the call.
    const std::uint16_t heute = DayNumber(2, 3, 26);
    tBen jens = test::Konto(1, "JENS", "MEIER", "GEHEIM", 'S');
    // The first test ends on the fee table, which is shown to a user with this flag.
    jens.GebuehrAnzeigen = true;
    MsgBox::User(jens);
    tBen eva = test::Konto(2, "EVA", "STRAUSS", "EVA");
    eva.Geschlecht = 'W';
    // 50 calls put Eva above Jens, so the high score test has a fixed order to check.
    eva.Anrufe = 50;
    // Differs from the 2 expected after the umlaut test, so that check can only pass if the record
    // was really rewritten.
    eva.UmlautSatz = 3;
    MsgBox::User(eva);
    const std::int16_t technik = MsgBox::Group("TECHNIK", {gfOefftl});
    // One message by each user, Eva's first: the deletion test expects header 0 to be marked and
    // header 1 to stay as it is.
    MsgBox::Public(technik, "Von Eva", "Hallo\r", 2, heute - 1, 600);
    MsgBox::Public(technik, "Von Jens", "Hallo\r", 1, heute - 1, 610);
    MsgBox::Close();
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // What came since the last Mark.
  std::size_t mark = 0;
  // Remembers how much has been received so far. The position belongs to the current line and is
  // not reset when a new call replaces it, so call Mark again before using Since on another call.
  void Mark() { mark = C().received.size(); }
  std::string Since() const { return line->received.substr(mark); }
  void Login(const std::string& name, const std::string& password, const std::string& menu = test::kMenue) {
    LogIn(name, password, menu);
  }
  // Keeps pumping the line in steps of 0.1 seconds until the box closes it or the time runs out;
  // false means it was still open at the end. If the line is closed already it returns at once.
  bool HungUp(double seconds = 20) {
    for (double end = test::Seconds() + seconds; !C().closed && test::Seconds() < end;) C().Pump(0.1);
    return C().closed;
  }
};

TEST_F(MeterE2e, StatisticsLocalInfosAndTheFeesAtTheEnd) {
  // An ASSERT inside a helper only leaves the helper. This wrapper ends the test too, so that the
  // steps below don't run without a login.
  ASSERT_NO_FATAL_FAILURE(Login("Jens Meier", "geheim"));
  ASSERT_TRUE(Says("q", "QuorMeter: "));
  Mark();
  ASSERT_TRUE(Says("b", "QuorMeter: "));
  // The text is compared as raw code page 437 bytes and converted to UTF-8 only for the failure
  // message. Eva's 'W' makes the one "Weiblein", Jens the one "M\x84nnlein".
  EXPECT_NE(Since().find("Die QUOR TEST hat z.Zt. 2 eingetragene Benutzer,\r\n"
                         "davon 1 Weiblein und 1 M\x84nnlein.\r\n"),
            std::string::npos)
      << Cp437ToUtf8(Since());
  Mark();
  ASSERT_TRUE(Says("h", "QuorMeter: "));
  const std::string top = Since();
  // Sorted by calls, 50 before 3, with the arrow on the line of the user who is logged in. The
  // column widths are part of the check.
  EXPECT_NE(top.find("QUOR TEST HiScore Liste\r\n\r\n"
                     "  1.   Eva Strauss                   " + std::string(30, ' ') + "    50\r\n"
                     "  2.   Jens Meier                    " + std::string(30, ' ') + "     3<--\r\n"),
            std::string::npos)
      << Cp437ToUtf8(top);
  ASSERT_TRUE(Says("z", test::kMenue));

  ASSERT_TRUE(Says("i", "Informationen: "));
  ASSERT_TRUE(Says("o", "Lokale Infofiles dieser Box: "));
  ASSERT_TRUE(Says("k", "Die Regeln des Klubs."));
  ASSERT_TRUE(Says("z", "Informationen: "));
  ASSERT_TRUE(Says("z", test::kMenue));

  ASSERT_TRUE(Says("s", "Wollen Sie wirklich aufh\x94ren? (J/N) "));
  Mark();
  // Waits for the end of a fee line first, because the searches below look only at what has
  // already arrived.
  ASSERT_TRUE(Says("j", " DM\r\n"));
  // The clock starts at 10:00, hence the morning tariff. The text stops before the duration, and
  // the amount below after "0.", since both depend on how long the call really takes.
  EXPECT_NE(Since().find("Minuten gedauert.\r\n\r\n\r\nGeb\x81hren f\x81r diesen Anruf: (Vormittagstarif, Anrufdauer: "),
            std::string::npos)
      << Cp437ToUtf8(Since());
  EXPECT_NE(Since().find("  City     R50    R200    Fern\r\n\r\n  0."), std::string::npos);
  EXPECT_TRUE(HungUp());
  quor.Kill();
}

TEST_F(MeterE2e, AUserSavesHerUmlautsAndDeletesHerself) {
  ASSERT_NO_FATAL_FAILURE(Login("Eva Strauss", "eva"));
  ASSERT_TRUE(Says("h", kHilfe));
  ASSERT_TRUE(Says("u", "ohne Leerzeichen dazwischen!\r\n\r\n: "));
  // One code page 437 byte for each character, with nothing between them, as the prompt demands.
  ASSERT_TRUE(Says("\x84\x94\x81\x8e\x99\x9a\xe1\r", "Stimmen die Umlaute"));
  EXPECT_NE(C().received.find("Ok, das scheint "), std::string::npos);
  ASSERT_TRUE(Says("j", "So abspeichern"));
  ASSERT_TRUE(Says("j", kHilfe));
  {
    // Read back from disk while she is still online: the new set has to be in the file once the
    // help menu returns.
    auto users = Records<tBen>(box.Read("QUSER.DAT"));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].UmlautSatz, 2);
  }

  // A wrong password changes nothing.
  ASSERT_TRUE(Says("l", "Wollen Sie Ihre Daten jetzt l\x94schen"));
  ASSERT_TRUE(Says("j", "Sind Sie wirklich 100% absolut total sicher"));
  ASSERT_TRUE(Says("j", "Bitte geben Sie Ihr Password ein "));
  Mark();
  ASSERT_TRUE(Says("falsch\r", kHilfe));
  EXPECT_NE(Since().find("Falsches Password.\r\n"), std::string::npos) << Cp437ToUtf8(Since());
  // 'N' is her status before the deletion; below it becomes 'X'.
  EXPECT_EQ(Records<tBen>(box.Read("QUSER.DAT"))[1].Status, 'N');

  ASSERT_TRUE(Says("l", "Wollen Sie Ihre Daten jetzt l\x94schen"));
  ASSERT_TRUE(Says("j", "Sind Sie wirklich 100% absolut total sicher"));
  ASSERT_TRUE(Says("j", "Bitte geben Sie Ihr Password ein "));
  ASSERT_TRUE(Says("eva\r", "OK, das war's. Leben Sie wohl."));
  ASSERT_TRUE(HungUp());
  // The files are read just once below, so the test first waits for the deletion's entry in the
  // call log.
  ASSERT_TRUE(box.WaitText("QCall.Log", " del ", 20)) << Log();

  auto users = Records<tBen>(box.Read("QUSER.DAT"));
  // Deleting keeps the record and marks it 'X', so the file still holds two records and Jens keeps
  // his place.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[1].Status, 'X');
  EXPECT_EQ(users[0].Status, 'S');
  auto pub = Records<tPar>(box.Read("MSG-ALLG.PAR"));
  ASSERT_EQ(pub.size(), 2u);
  EXPECT_EQ(pub[0].Art, 'X');  // hers
  EXPECT_EQ(pub[1].Art, 'A');
  bool notiz = false;
  const std::string dat = box.Read("MSG-PERS.DAT");
  // Looks for the note about the deletion among the personal messages. Without the flag the test
  // would also pass if no message matched, as the checks in the loop would then never run.
  for (const tPar& p : Records<tPar>(box.Read("MSG-PERS.PAR"))) {
    if (p.Art != 'P' || p.Betreff.str() != "Suizid") continue;
    notiz = true;
    // -1 addresses the SysOp instead of a numbered user.
    EXPECT_EQ(p.Empfaenger, -1);
    EXPECT_NE(dat.substr(p.TextPos, p.TextLaenge).find("Eva Strauss hat sich soeben selbst gel\x94scht."),
              std::string::npos);
  }
  EXPECT_TRUE(notiz);

  // Her name logs in no more.
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line != nullptr);
  ASSERT_TRUE(Says("j", kName));
  ASSERT_TRUE(Says("Eva Strauss\r", "Sie sind kein QUOR-Benutzer, Eva Strauss!"));
  C().Close();
  quor.Kill();
}

// A caller with the ANSI colour emulation picks blue on yellow; his next call is in his colours.
TEST_F(MeterE2e, TerminalColoursAreStoredAndShownAtTheNextLogin) {
  {
    // Changes the file while the program runs but before Eva logs in, so that her login finds the
    // new terminal type. Both records are written back, as Write gets the whole content.
    auto users = Records<tBen>(box.Read("QUSER.DAT"));
    users[1].Terminal = 5;
    box.Write("QUSER.DAT", test::Bytes(users[0]) + test::Bytes(users[1]));
  }
  ASSERT_NO_FATAL_FAILURE(Login("Eva Strauss", "eva", kEingabe));
  ASSERT_TRUE(Says("h", kEingabe));
  ASSERT_TRUE(Says("t", "Kategorie oder Farbe"));
  C().Send("b");
  C().Send("v");
  // The word "gelb" arrives with colour sequences around its second letter, so a search for the
  // plain word would not find it.
  ASSERT_TRUE(Says("e", "g\x1b[31;1me\x1b[0;37;40mlb"));  // the mark moved to yellow
  ASSERT_TRUE(Says("z", kEingabe));
  ASSERT_TRUE(Says("z", kEingabe));
  ASSERT_TRUE(Says("s", "Wollen Sie wirklich"));
  C().Send("j");
  ASSERT_TRUE(HungUp());
  // The high byte holds the background in its upper and the foreground in its lower half: 0x43 is
  // background 4 and foreground 3, the values checked on the screen below. Polling lets the
  // program finish writing before the next login reads the record.
  ASSERT_TRUE(box.WaitUntil([&] { return (Records<tBen>(box.Read("QUSER.DAT"))[1].Farben >> 8) == 0x43; }, 20))
      << std::hex << Records<tBen>(box.Read("QUSER.DAT"))[1].Farben;

  ASSERT_NO_FATAL_FAILURE(Login("Eva Strauss", "eva", kEingabe));
  // The login returns at the prompt's text; this gives the rest of the screen time to arrive.
  C().Pump(0.5);
  test::VtScreen screen;
  screen.Feed(C().received);
  int row = 0;
  // Rows count from 1, so 0 can stand for "not found"; the loop ends at the first hit.
  for (int r = 1; r <= 25 && row == 0; ++r)
    if (screen.Row(r).find("Mitteilungen") != std::string::npos) row = r;
  ASSERT_NE(row, 0);
  // find counts from 0 and the screen's columns from 1: a match at index 4 is column 5.
  const int col = static_cast<int>(screen.Row(row).find("Mitteilungen")) + 1;
  EXPECT_EQ(screen.Cell(row, col).bg, 4) << screen.Row(row);
  EXPECT_EQ(screen.Cell(row, col).fg, 3);
  C().Close();
  quor.Kill();
}

}  // namespace
}  // namespace quor
