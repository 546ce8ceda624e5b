#include "messages/q7quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace quor {
namespace {

std::string Rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// A stored text as GetData leaves it: the character 26 behind the view.
std::vector<Text> Quote(const std::string& text, bool publicSource, int width = 80) {
  const std::string buf = text + "\x1A";
  return QuoteLines(std::string_view(buf.data(), text.size()), publicSource, width);
}

const std::string kKopf = "Von : Jens Meier @ TESTBOX (Mi, 23.12.26 10:00)\r\r";

TEST(QuoteLines, TheBodyIsQuotedWithTheAuthorsInitialsAndCarried) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> lines;
    int width = 80;
  };
  const std::string a59 = Rep('a', 59), b40 = Rep('b', 40);
  const Case cases[] = {
      {"a blank at 60 of 100: the rest carried, written before an empty line",
       a59 + " " + b40 + "\r\rEnde\r",
       {"JM> " + a59, "JM> " + b40 + " ", "JM> ", "JM> Ende"}},
      {"the carry goes behind the next line's leading blanks",
       a59 + " " + b40 + "\r  weiter\r",
       {"JM> " + a59, "JM>   " + b40 + " weiter"}},
      {"already quoted with initials: kept as it is", "AB> alt\rJM>auch\r",
       {"AB> alt", "JM>auch"}},
      {"a quote mark alone gets the prefix", ">alt\r", {"JM> >alt"}},
      {"a carry is written before a quoted line", a59 + " " + b40 + "\rXY> dazu\r",
       {"JM> " + a59, "JM> " + b40 + " ", "XY> dazu"}},
      {"two blanks in a row: cut at W - 1", "x  " + Rep('y', 90) + "\r",
       {("JM> x  " + Rep('y', 90)).substr(0, 79)}},
      {"a break behind a hyphen", Rep('a', 50) + "-" + Rep('b', 49) + "\r",
       {"JM> " + Rep('a', 50) + "-", "JM> " + Rep('b', 49) + " "}},
      {"no blank above W div 2: a hard break at W", Rep('z', 100) + "\r",
       {"JM> " + Rep('z', 76), "JM> " + Rep('z', 24) + " "}},
      {"a line of exactly W without a blank leaves no carry", Rep('z', 76) + "\r",
       {"JM> " + Rep('z', 76)}},
      {"width 0 counts as 80", Rep('z', 100) + "\r",
       {"JM> " + Rep('z', 76), "JM> " + Rep('z', 24) + " "}, 0},
      {"a narrow line: a long carry is written before the next line", "eins zwei drei vier\r",
       {"JM> eins", "JM> zwei", "JM> drei", "JM> vier "}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> want(c.lines.begin(), c.lines.end());
    EXPECT_EQ(Quote(kKopf + c.body, false, c.width), want);
  }
}

TEST(QuoteLines, ThePrefixAndTheSchreibtLineComeFromNameOrVon) {
  struct Case {
    const char* name;
    std::string text;
    bool publicSource;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"public, VON only", kKopf + "Hallo\r", true,
       {"Jens Meier @ TESTBOX schreibt:", "JM> Hallo"}},
      {"public, NAME gives the initials", "VON: jm@nord.quor\rNAME: Karl Weg\r\rHallo\r", true,
       {"jm@nord.quor (Karl Weg) schreibt:", "KW> Hallo"}},
      {"a name of one part", "VON: sysop@nord\r\rHallo\r", true,
       {"sysop@nord schreibt:", ">Hallo"}},
      {"personal: no schreibt line", kKopf + "Hallo\r", false, {"JM> Hallo"}},
      {"public without a sender", "Hallo\r", true, {">Hallo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> want(c.lines.begin(), c.lines.end());
    EXPECT_EQ(Quote(c.text, c.publicSource), want);
  }
}

}  // namespace
}  // namespace quor
