#include "line/q7farben.h"

#include <gtest/gtest.h>

#include <string>

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7term.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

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
  static tFarben Cat(int back, int fore, int title, int select) {
    return tFarben{static_cast<std::uint8_t>(back), static_cast<std::uint8_t>(fore),
                   static_cast<std::uint8_t>(title), static_cast<std::uint8_t>(select)};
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
