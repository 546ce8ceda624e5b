#include "line/q7farben.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7term.h"
#include "line/q7devio.h"
#include "support/linefixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

tFarben Cat(int back, int fore, int title, int select) {
  return tFarben{static_cast<std::uint8_t>(back), static_cast<std::uint8_t>(fore),
                 static_cast<std::uint8_t>(title), static_cast<std::uint8_t>(select)};
}

class Q7Farben : public ::testing::Test {
 protected:
  std::string sent;

  void SetUp() override {
    TermUnitInit();  // white on black, red titles and select characters
    FarbenUnitInit();
    TxOpenMemory(CallerText, &sent);
  }
  void TearDown() override {
    TxClose(CallerText);
    FarbenSpeichernHook = [](std::uint16_t) {};
  }
};

TEST_F(Q7Farben, ColourWordPacksFourFields) {
  std::uint16_t word = 0;
  FarbenSchreiben(word, Cat(4, 7, 3, 2));
  EXPECT_EQ(word, 0x4732);
  tFarben f{};
  FarbenLesen(word, f);
  EXPECT_EQ(f, Cat(4, 7, 3, 2));
}

TEST_F(Q7Farben, FallbackToTheDefaults) {
  const tFarben defaults = Cat(0, 7, 1, 1);
  const std::pair<tFarben, tFarben> cases[] = {
      {Cat(0, 0, 0, 0), defaults},   // a new user: all black
      {Cat(4, 4, 1, 2), defaults},   // background = foreground
      {Cat(4, 7, 4, 2), defaults},   // background = title
      {Cat(4, 7, 1, 4), defaults},   // background = selection
      {Cat(4, 7, 7, 7), Cat(4, 7, 7, 7)},  // foreground = title is allowed
      {Cat(4, 9, 1, 2), defaults},   // a damaged record
      {Cat(6, 0, 1, 2), Cat(6, 0, 1, 2)},
  };
  for (const auto& [in, out] : cases) {
    tFarben f = in;
    FarbenPruefen(f);
    EXPECT_EQ(f, out);
  }
}

TEST_F(Q7Farben, AppliedAtLoginAndSentToTheTerminal) {
  FarbenSchreiben(UserColours, Cat(4, 3, 6, 2));  // yellow on blue, as the login hands it down
  FarbenAnwenden();
  EXPECT_EQ(sent, "\x18");  // highlight off, translated by the caller device
  EXPECT_EQ(UserColours, 0x4362);
  test::VtScreen s;
  s.Feed(TermCode(kEmuAnsiFarbe, 24) + "x" + TermCode(kEmuAnsiFarbe, 28) + "T" +
         TermCode(kEmuAnsiFarbe, 23) + "S");
  EXPECT_EQ(s.Cell(1, 1).fg, 3);
  EXPECT_EQ(s.Cell(1, 1).bg, 4);
  EXPECT_EQ(s.Cell(1, 2).fg, 6);
  EXPECT_EQ(s.Cell(1, 3).fg, 2);

  // A new user's record (all black) gets the box's defaults; his word stays as it was.
  UserColours = 0;
  FarbenAnwenden();
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), "\x1b[0;37;40m");
  EXPECT_EQ(UserColours, 0);
}

TEST_F(Q7Farben, AStoredChoiceGoesUpThroughTheHook) {
  static std::uint16_t stored;
  static int calls;
  stored = 0;
  calls = 0;
  FarbenSpeichernHook = [](std::uint16_t w) {
    stored = w;
    ++calls;
  };
  FarbenSpeichern(Cat(4, 7, 7, 2));  // foreground = title is allowed
  EXPECT_EQ(UserColours, 0x4772);
  EXPECT_EQ(stored, 0x4772);
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 28), "\x1b[37m");
  // Background = foreground stores the box's defaults, not the choice.
  FarbenSpeichern(Cat(5, 5, 1, 2));
  EXPECT_EQ(stored, 0x0711);
  EXPECT_EQ(calls, 2);
}

TEST_F(Q7Farben, GermanNames) {
  EXPECT_EQ(FarbName(2, true), "(g)r\x81n");
  EXPECT_EQ(FarbName(7, true), "(w)ei\x9E");
  EXPECT_EQ(FarbName(7, false), "wei\x9E");
  EXPECT_EQ(FarbName(3, true), "g(e)lb");
  EXPECT_EQ(FarbName(8, false), "");
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The menu on a caller's ANSI colour terminal, white on black with red titles and selections.
class FarbMenue : public test::CallerLineTest {
 protected:
  static inline std::uint16_t stored;
  static inline int stores;

  void SetUp() override {
    test::CallerLineTest::SetUp();
    SetEmulation(kEmuAnsiFarbe);
    UserColours = 0;  // a new user's record: all black
    stored = 0;
    stores = 0;
    FarbenSpeichernHook = [](std::uint16_t w) {
      stored = w;
      ++stores;
    };
  }
  void TearDown() override {
    FarbenSpeichernHook = [](std::uint16_t) {};
    test::CallerLineTest::TearDown();
  }
  // Runs the menu with the keys arriving while it waits; the screen from the last clear.
  void Menue(const std::vector<std::string>& keys) {
    Keys(keys);
    TerminalFarben();
    TxFlush(CallerText);
  }
  void Screen(test::VtScreen& s) { s.Feed(Sent()); }
};

TEST_F(FarbMenue, LayoutAndTheHighlightedColumn) {
  Menue({"v", "\x1b"});
  test::VtScreen s;
  Screen(s);
  EXPECT_EQ(s.Row(2), "Terminalfarben einstellen");
  EXPECT_EQ(s.Cell(2, 1).fg, 1);  // the title colour
  EXPECT_EQ(s.Row(4),
            "Hintergrund       Vordergrund       MenüTitel         Auswahlzeichen");
  // Black in every column; the other colours without the mark.
  EXPECT_EQ(s.Row(6), " (*) schwarz       (*) schwarz       (*) schwarz       (*) schwarz");
  // The last letter of white is 9Eh, which code page 437 shows as a peseta sign.
  EXPECT_EQ(s.Row(13), " ( ) wei₧          ( ) wei₧          ( ) wei₧          ( ) wei₧");
  EXPECT_EQ(s.Cell(6, 3).fg, 1) << "the mark in the title colour";
  EXPECT_EQ(s.Row(15), "Zurück, Kategorie oder Farbe wählen (<esc>=Abbruch, <Leertaste>=anzeigen)");
  // After V only the foreground column shows its keys highlighted.
  EXPECT_FALSE(s.Cell(7, 6).bold);       // "r" of rot, background column
  EXPECT_TRUE(s.Cell(7, 24).bold);       // foreground column
  EXPECT_EQ(s.Cell(7, 24).fg, 1);
  EXPECT_FALSE(s.Cell(7, 25).bold);
  EXPECT_TRUE(s.Cell(9, 25).bold) << "the e of g(e)lb";
  EXPECT_EQ(stores, 0) << "ESC stores nothing";
}

TEST_F(FarbMenue, ColourKeysMoveTheMarkAndTheStoreTakesTheWord) {
  // Blue background, yellow text, cyan titles, green selections; Z stores.
  Menue({"b", "v", "e", "t", "c", "a", "g", "x", "z"});
  test::VtScreen s;
  Screen(s);
  EXPECT_EQ(s.Cell(10, 3).ch, "*");   // blau in the background column
  EXPECT_EQ(s.Cell(6, 3).ch, " ");
  EXPECT_EQ(s.Cell(9, 21).ch, "*");   // gelb in the foreground column
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(stored, 0x4362);
  EXPECT_EQ(UserColours, 0x4362);
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), "\x1b[0;33;44m");

  // Background = foreground stores the defaults; foreground = title as chosen (CR stores too).
  Reset();
  SetUp();
  Menue({"b", "v", "b", "z"});
  EXPECT_EQ(stored, 0x0711);
  Reset();
  SetUp();
  Menue({"b", "v", "w", "t", "w", "a", "r", "\r"});
  EXPECT_EQ(stored, 0x4771);
}

TEST_F(FarbMenue, PreviewShowsTheColoursAndEscRestores) {
  FarbenSchreiben(UserColours, Cat(0, 2, 3, 5));
  FarbenAnwenden();
  const Text before = TermCode(kEmuAnsiFarbe, 24);
  port->ClearSent();
  Keys({"b", "v", "w", " "});
  // The preview's redraw, then ESC.
  port->FeedAfter(40, "\x1b");
  TerminalFarben();
  TxFlush(CallerText);
  test::VtScreen s;
  std::string all = Sent();
  std::size_t last = all.rfind("\x1b[2J");
  ASSERT_NE(last, std::string::npos);
  s.Feed(all.substr(last > 20 ? last - 20 : 0));
  EXPECT_EQ(s.Cell(15, 40).bg, 4) << "the preview in the new colours";
  EXPECT_EQ(s.Cell(15, 40).fg, 7);
  EXPECT_EQ(stores, 0);
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), before);
  EXPECT_EQ(UserColours, 0x0235);
}

TEST_F(FarbMenue, BreakWhileDrawingEndsAfterTheNextKey) {
  port->Feed("\x18");  // arrives while the screen is written
  Menue({"b", " ", "z"});
  EXPECT_EQ(stores, 0);
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), "\x1b[0;37;40m");
  EXPECT_EQ(AbortFlag, 0);

  // A ^X typed while the menu waits is a key like any other the menu ignores.
  Reset();
  SetUp();
  Menue({"b", "\x18", "z"});
  EXPECT_EQ(stores, 1);
  EXPECT_EQ(stored, 0x4000);
}

TEST_F(FarbMenue, TheSharpSArrivesUnchangedInEverySet) {
  UmlautSatz = 4;  // ISO 8859-1
  Menue({"\x1b"});
  EXPECT_NE(Sent().find("wei\x9E"), std::string::npos);
  EXPECT_EQ(Sent().find("wei\xDF"), std::string::npos);
  EXPECT_NE(Sent().find("ur\xFC" "ck"), std::string::npos) << "a real umlaut is translated";
}

}  // namespace
}  // namespace quor
