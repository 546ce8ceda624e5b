#include "line/q7farben.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7term.h"
#include "store/q7usrdat.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

static_assert(offsetof(tBen, Farben) == 321);

class Q7Farben : public ::testing::Test {
 protected:
  tBen user{};
  std::string sent;

  void SetUp() override {
    DefaultColours[kColFore] = 7;
    DefaultColours[kColBack] = 0;
    DefaultColours[kColTitle] = 1;
    DefaultColours[kColSelect] = 1;
    TxOpenMemory(CallerText, &sent);
  }
  void TearDown() override {
    TxClose(CallerText);
    AktUser = nullptr;
  }
  static tFarben Cat(int back, int fore, int title, int select) {
    return tFarben{static_cast<std::uint8_t>(back), static_cast<std::uint8_t>(fore),
                   static_cast<std::uint8_t>(title), static_cast<std::uint8_t>(select)};
  }
};

TEST_F(Q7Farben, ColourWordPacksFourFields) {
  FarbenSchreiben(user, Cat(4, 7, 3, 2));
  EXPECT_EQ(user.Farben.get(), 0x4732);
  tFarben f{};
  FarbenLesen(user, f);
  EXPECT_EQ(f, Cat(4, 7, 3, 2));
  // The bytes around the word are left alone.
  const auto* b = reinterpret_cast<const std::uint8_t*>(&user);
  EXPECT_EQ(b[320] + b[323], 0);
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
  AktUser = &user;
  FarbenSchreiben(user, Cat(4, 3, 6, 2));  // yellow on blue
  FarbenAnwenden();
  EXPECT_EQ(sent, "\x18");  // highlight off, translated by the caller device
  EXPECT_EQ(user.Farben.get(), 0x4362);
  test::VtScreen s;
  s.Feed(TermCode(kEmuAnsiFarbe, 24) + "x" + TermCode(kEmuAnsiFarbe, 28) + "T" +
         TermCode(kEmuAnsiFarbe, 23) + "S");
  EXPECT_EQ(s.Cell(1, 1).fg, 3);
  EXPECT_EQ(s.Cell(1, 1).bg, 4);
  EXPECT_EQ(s.Cell(1, 2).fg, 6);
  EXPECT_EQ(s.Cell(1, 3).fg, 2);

  // A new user's record (all black) gets the box's defaults; the record stays as it was.
  user.Farben = 0;
  FarbenAnwenden();
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), "\x1b[0;37;40m");
  EXPECT_EQ(user.Farben.get(), 0);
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
