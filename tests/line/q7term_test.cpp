/*
 * Checks the tables and texts that adapt output to the caller's terminal, and the comparison of
 * names across character sets. Each test gets its own empty box folder; the configuration is
 * opened there before TermUnitInit derives the default colours and prompts from it. The colour
 * tests then change the shared colours and read the resulting sequences back through TermCode, and
 * one of them feeds the sequences to a small screen model to see what a terminal would show. The
 * name tests go from raw input to its variants in each character set, and from there to matching
 * against patterns.
 */
#include "line/q7term.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/q7config.h"
#include "platform/dospath.h"

#include "support/linefixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

const Text kEsc(1, ctl::ESC);

// Every test starts from an empty configuration: one read by an earlier test would otherwise
// set the colours TermUnitInit finds.
class Q7Term : public ::testing::Test {
 protected:
  std::string box;

  void SetUp() override {
    box = test::MakeBoxFolder();
    OpenConfig();
    TermUnitInit();
    test::ResetTerminal();
  }
  // The paths are reset before the folder goes, so they do not point into a deleted folder when
  // the next test starts.
  void TearDown() override {
    platform::ResetPaths();
    test::RemoveBoxFolder(box);
  }
};

TEST_F(Q7Term, KeysFindEmulationsAndSets) {
  // Keys are case sensitive: 'A' finds emulation 4, 'a' finds nothing. The start value 99 lies
  // outside both tables, so a number that was found but not stored would be noticed. The number is
  // compared only when something was found.
  struct Case {
    char key;
    bool emulation;
    bool found;
    int n;
  } cases[] = {
      {'K', true, true, 0},  {'1', true, true, 1},  {'5', true, true, 2},  {'B', true, true, 3},
      {'A', true, true, 4},  {'F', true, true, 5},  {'a', true, false, 0}, {'N', false, true, 0},
      {'D', false, true, 1}, {'I', false, true, 2}, {'S', false, true, 3}, {'8', false, true, 4},
      {'M', false, true, 5}, {'Q', false, true, 6}, {'X', false, true, 7}, {'Z', false, false, 0},
  };
  for (const auto& c : cases) {
    std::uint8_t n = 99;
    const bool found = c.emulation ? EmulationSuchen(c.key, n) : UmlautSatzSuchen(c.key, n);
    EXPECT_EQ(found, c.found) << c.key;
    if (c.found) {
      EXPECT_EQ(n, c.n) << c.key;
    }
  }
  EXPECT_EQ(UmlautSatzName(1), "ISO 646-DE");
  EXPECT_EQ(EmulationName(5), "ANSI mit Farbe");
  EXPECT_EQ(EmulationName(6), "");
}

TEST_F(Q7Term, PromptsListEveryNameWithOderBeforeTheLast) {
  // SetUp has already run this once. The exact comparison below shows that a second start builds
  // the prompts afresh and does not append to them.
  TermUnitInit();
  EXPECT_EQ(UmlautPrompt,
            "Umlaute: (N)icht, ISO 646-(D)E, (I)BM PC, Atari (S)T, ISO (8)859-1, (M)acintosh, "
            "Sinclair (Q)L oder Ne(X)T");
  EXPECT_EQ(EmulationPrompt,
            "Terminal-Emulation: (K)eine Emulation, VT (1)00, VT (5)2, (B)asis 108, (A)NSI oder "
            "ANSI mit (F)arbe");
  // Without a configuration: white on black, red titles and select characters.
  EXPECT_EQ(DefaultColours[kColFore], 7);
  EXPECT_EQ(DefaultColours[kColBack], 0);
  EXPECT_EQ(DefaultColours[kColTitle], 1);
  EXPECT_EQ(DefaultColours[kColSelect], 1);
  EXPECT_TRUE(ColourMenuAllowed);
}

TEST_F(Q7Term, ColoursFromTheConfiguration) {
  // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/q7term-XXXXXX";
  const std::string box = mkdtemp(tmpl);
  platform::ResetPaths();
  platform::SetBoxFolder(box);
  // The stream is a temporary and closes at the end of the statement, so the text is completely in
  // the file when OpenConfig reads it.
  std::ofstream(box + "/quor.cfg") << "TermColor.Foreground := 'Yellow'\r\n"
                                      "TermColor.Background := 'blue'\r\n"
                                      "TermColor.Selectchar := 'pink'\r\n"
                                      "TermColor.Menu := FALSE\r\n";
  OpenConfig();
  TermUnitInit();
  std::ofstream(box + "/quor.cfg", std::ios::trunc).flush();
  OpenConfig();  // an empty configuration for the tests after this one
  platform::ResetPaths();
  std::filesystem::remove_all(box);
  EXPECT_EQ(DefaultColours[kColFore], 3);
  // Names are read without regard to case. The title colour is not set in the file and keeps its
  // default 1.
  EXPECT_EQ(DefaultColours[kColBack], 4);
  EXPECT_EQ(DefaultColours[kColTitle], 1);
  EXPECT_EQ(DefaultColours[kColSelect], 7);  // an unknown name is white
  EXPECT_FALSE(ColourMenuAllowed);
  // Code 24 resets and then sets 30 plus the foreground and 40 plus the background: 3 and 4 give
  // 33 and 44. Code 23 uses the select colour, here 7, and adds bold.
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), kEsc + "[0;33;44m");
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 23), kEsc + "[37;1m");
}

TEST_F(Q7Term, ColourNames) {
  const std::pair<const char*, int> cases[] = {
      {"black", 0}, {"RED", 1},   {"Green", 2},  {"yellow", 3}, {"blue", 4},
      {"magenta", 5}, {"cyan", 6}, {"white", 7}, {"grey", 7},    {"", 7},
  };
  for (const auto& [name, n] : cases) EXPECT_EQ(ColourNumber(name), n) << name;
}

TEST_F(Q7Term, ColourEntriesFollowTheColours) {
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 23), kEsc + "[31;1m");
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), kEsc + "[0;37;40m");
  // The arguments are foreground, background, title and select colour. They turn up as 33, 44, 36
  // and 32 in the codes below, so two swapped arguments would be noticed.
  SetAnsiColours(3, 4, 6, 2);
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 23), kEsc + "[32;1m");
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 24), kEsc + "[0;33;44m");
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 28), kEsc + "[36m");
  EXPECT_EQ(TermCode(kEmuAnsiFarbe, 29), kEsc + "[33m");
  // The longest colour entry, ESC [0;33;44m, has exactly 10 characters, so there is no room in it
  // for another parameter.
  for (int e = 0; e < kEmulationCount; ++e)
    for (int c = kFirstTermCode; c <= kLastTermCode; ++c) EXPECT_LE(TermCode(e, c).size(), 10u);
}

// Highlight off must leave the chosen background in force; a reset behind the colours (as in
// ESC [37;44;0m) takes it away again.
TEST_F(Q7Term, HighlightOffKeepsTheChosenBackgroundOnAnAnsiTerminal) {
  SetAnsiColours(7, 4, 1, 1);
  test::VtScreen fixed;
  fixed.Feed(TermCode(kEmuAnsiFarbe, 24) + "x");
  EXPECT_EQ(fixed.Cell(1, 1).bg, 4);
  EXPECT_EQ(fixed.Cell(1, 1).fg, 7);

  test::VtScreen old;
  // A terminal applies the parameters from left to right. The 0 at the end therefore wipes the
  // colours set just before it, and the model reports -1, its default background. With the 0 in
  // front, the colours survive.
  old.Feed(kEsc + "[1m" + kEsc + "[37;44;0mx");
  EXPECT_EQ(old.Cell(1, 1).bg, -1);
  EXPECT_FALSE(old.Cell(1, 1).bold);
  // The reset first also ends a highlight.
  test::VtScreen bold;
  bold.Feed(kEsc + "[1m" + TermCode(kEmuAnsiFarbe, 24) + "x");
  EXPECT_FALSE(bold.Cell(1, 1).bold);
}

TEST_F(Q7Term, CursorSequencePerEmulation) {
  // The arguments are column 10, row 5, but the sequences name the row first. VT52 and Basis 108
  // send each value plus 20h: 5 becomes 25h and 10 becomes 2Ah. The internal code checked last is
  // the other way round: 19h, then the column, then the row.
  const std::pair<std::uint8_t, Text> cases[] = {
      {kEmuKeine, ""},
      {kEmuVt100, kEsc + "[5;10H"},
      {kEmuVt52, kEsc + "Y\x25\x2A"},
      {kEmuBasis108, kEsc + "=\x25\x2A"},
      {kEmuAnsi, kEsc + "[5;10H"},
      {kEmuAnsiFarbe, kEsc + "[5;10H"},
  };
  for (const auto& [e, seq] : cases) {
    SetEmulation(e);
    EXPECT_EQ(CursorSequence(10, 5), seq) << int(e);
    EXPECT_EQ(EmulationAktiv, e != 0);
  }
  EXPECT_EQ(CursorPosCode(10, 5), Text("\x19\x0A\x05"));
}

TEST_F(Q7Term, NameVariants) {
  // The variants go into one slot per character set, and the return value counts them. Variants
  // that read the same are merged unless strict is on, so 81h gives one "JÜRGEN" loosely and two
  // strictly. Strict also refuses digits and the full stop, while a control character is refused
  // either way. An empty name counts as one variant although all slots are empty.
  struct Case {
    Text name;
    bool strict;
    int count;
    Text first;  // the first non-empty variant
  } cases[] = {
      {"Juergen Mueller", false, 1, "JUERGEN MUELLER"},
      {"J}rgen", false, 1, "JÜRGEN"_cp},
      {"J\x81rgen", false, 1, "JÜRGEN"_cp},
      {"J\x81rgen", true, 2, "JÜRGEN"_cp},
      {"Stra~e", false, 1, "STRAßE"_cp},
      {"R2D2", true, 0, ""},
      {"R2D2", false, 1, "R2D2"},
      {"Mr. X", true, 0, ""},
      {"Jo\x01hn", false, 0, ""},
      {"", true, 1, ""},
  };
  for (const auto& c : cases) {
    Text v[kUmlautSatzCount];
    EXPECT_EQ(NamensVarianten(c.name, c.strict, v), c.count) << c.name;
    Text first;
    for (const auto& x : v)
      if (!x.empty()) {
        first = x;
        break;
      }
    EXPECT_EQ(first, c.first) << c.name;
  }
  // Sets 2 and 3 both read 81h as ü; strict keeps both, each under its own set.
  Text v[kUmlautSatzCount];
  NamensVarianten("J\x81rgen", true, v);
  EXPECT_EQ(v[2], "JÜRGEN"_cp);
  EXPECT_EQ(v[3], "JÜRGEN"_cp);
  EXPECT_EQ(v[0], "");
  // A name longer than 50 characters is cut.
  NamensVarianten(Text(60, 'a'), false, v);
  // Sixty characters go in and fifty come out, already in capitals.
  EXPECT_EQ(v[0], Text(50, 'A'));
}

TEST_F(Q7Term, NamesMatchAcrossUmlautsAndAbbreviations) {
  // A pattern ending in a full stop matches a name that begins with the part before it; without
  // one the whole name must match. Umlauts equal their two-letter spelling in both directions, so
  // "JUER." finds "JÜRGEN" and "Ä." finds "AERGER". A U alone does not equal Ü, which is why
  // "JUXGEN" fails. A lone full stop matches even an empty name, but an empty pattern matches
  // nothing else.
  struct Case {
    Text name, pattern;
    bool match;
  } cases[] = {
      {"JUERGEN", "JÜRGEN"_cp, true}, {"JÜRGEN"_cp, "JUERGEN", true},
      {"JÜRGEN"_cp, "JÜR."_cp, true}, {"JÜRGEN"_cp, "JUER.", true},
      {"JÜRGEN"_cp, "JÜR"_cp, false}, {"STRAUSS", "STRAUß"_cp, true},
      {"STRAUß"_cp, "STRAUSS", true}, {"JÜR"_cp, "JÜR."_cp, true},
      {"MEIER", "MEIER", true},       {"MEIER", "MEYER", false},
      {"MEIER", "MEIERS", false},     {"MEIERS", "MEIER", false},
      {"JUXGEN", "JÜRGEN"_cp, false}, {"", "", true},
      {"", ".", true},                {"A", "", false},
      {"ÄRGER"_cp, "AERGER", true},   {"AERGER", "Ä."_cp, true},
      {"AERGER", "ÄRGERN"_cp, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameMatches(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

}  // namespace
}  // namespace quor
