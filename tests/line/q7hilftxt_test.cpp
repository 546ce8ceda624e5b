/*
 * Calls the help functions and compares the text they write for the caller, in code page 437, with
 * what is expected. Most tests catch the caller's output and the call log in two strings, so a
 * text can be checked byte by byte without a line. The guest information test needs the full line
 * fixture, because a file is sent over the port while the built-in text goes to the caller's text
 * device. The field input settings are globals that change how a help text begins and ends.
 */
#include "line/q7hilftxt.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/q7glob.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "support/linefixture.h"

namespace quor {
namespace {

// Captures what the help texts write to the caller.
struct HelpCapture : ::testing::Test {
  // Both strings are written through the open text devices, so TearDown closes these before the
  // strings go.
  std::string out, log;
  void SetUp() override {
    TxOpenMemory(CallerText, &out);
    TxOpenMemory(CallLogText, &log);
  }
  void TearDown() override {
    TxClose(CallerText);
    TxClose(CallLogText);
    // Left on, it would make later help texts start at a field position.
    FieldInputMode = false;
  }
};

TEST_F(HelpCapture, TextsStartOnAFreshLineAndEndWithAnEmptyLine) {
  HilfeName();
  EXPECT_EQ(out, "\r\n" +
                     Utf8ToCp437("Wenn Sie eingetragener QUOR-Benutzer sind, geben Sie\r\n"
                                 "hier bitte Ihren Vor- und Nachnamen durch ein Leerzeichen\r\n"
                                 "getrennt ein.\r\n\r\n"));
}

TEST_F(HelpCapture, NumberHelpByType) {
  struct Case {
    char type;
    const char* line;
  } cases[] = {
      {'I', "bis max. 32767 eingeben."},
      {'W', "bis max. 65535 eingeben."},
      {'L', "bis max. 999999 eingeben."},
      {'S', "max.+/- 32767 eingeben."},
  };
  for (const auto& c : cases) {
    // The capture only grows; without clearing, a line from an earlier type could satisfy the next
    // check.
    out.clear();
    HilfeZahlen(c.type);
    EXPECT_NE(out.find(c.line), std::string::npos) << c.type;
  }
  out.clear();
  // An unknown type gets the general text without a line about the limit.
  HilfeZahlen('X');
  EXPECT_EQ(out, "\r\nZahlen eingeben:\r\n\r\n"
                 "Wenn Sie nur <CR> tippen, wird immer ein Default angenommen,\r\n\r\n");
}

// Field mode starts with a cursor move to column 10, row 5 instead of a new line, and leaves out
// the empty line at the end.
TEST_F(HelpCapture, PasswordHelpInFieldModeSitsAtTheFieldWithoutClosingLine) {
  FieldInputMode = true;
  FieldCol = 10;
  FieldRow = 5;
  HilfeAltesPassword();
  EXPECT_EQ(out.rfind(CursorPosCode(10, 5) + "\x10", 0), 0u);
  EXPECT_EQ(out.substr(out.size() - 4), "m.\r\n");
  EXPECT_EQ(out.find("\r\n\r\n"), std::string::npos);
}

// The guest information file is optional: without it the built-in text serves and the call log
// stays silent.
struct GuestInfo : test::CallerLineTest {};

TEST_F(GuestInfo, TheFileReplacesTheBuiltInTextAndIsNotMissedWhenAbsent) {
  std::string out, log;
  TxOpenMemory(CallerText, &out);
  TxOpenMemory(CallLogText, &log);
  const Text oldInfo = InfoPath;
  InfoPath = "C:\\";
  GastInfo(false);
  EXPECT_EQ(out.rfind("Als Gast k\x94nnen Sie in QUOR nur einen Teil", 0), 0u);
  EXPECT_EQ(log, "");
  out.clear();
  {
    // Written in binary so that the CR LF reaches the file as it stands.
    std::FILE* f = std::fopen((box + "/GASTINFO.INF").c_str(), "wb");
    std::fputs("Eigene Gastinfo\r\n", f);
    std::fclose(f);
  }
  GastInfo(false);
  EXPECT_NE(Sent().find("Eigene Gastinfo"), std::string::npos);
  // Nothing in the string shows that the file replaced the built-in text and was not added to it.
  EXPECT_EQ(out, "");
  InfoPath = oldInfo;
}

TEST_F(HelpCapture, GroupHelpShowsTheStarMinusLineOnlyWhenAllowed) {
  HilfeGruppen(false);
  std::string without = out;
  out.clear();
  HilfeGruppen(true);
  EXPECT_EQ(without.find("*-"), std::string::npos);
  EXPECT_NE(out.find("S\x8EMTLICHE abbestellbaren"), std::string::npos);
  // The longer text may differ by this paragraph only. Its length is taken after conversion,
  // because "Ä" is two bytes in UTF-8 but one in code page 437.
  EXPECT_EQ(out.size(), without.size() +
                            Utf8ToCp437("Bei Eingabe von \"*-\" werden SÄMTLICHE abbestellbaren "
                                        "Gruppen abbestellt.\r\n\r\n")
                                .size());
}

}  // namespace
}  // namespace quor
