// Questions, line inputs, numbers, message numbers, text files and the line check, driven by key
// scripts on a fake line with the fake clock.
#include "line/q7text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7farben.h"
#include "line/q7menu.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Count;

// A caller on a fake line with the fake clock; the box folder holds the call log and text files.
class Questions : public test::CallerLineTest {
 protected:
  // Written in binary mode so that line ends and the closing 1Ah reach the disk exactly as the
  // test spells them.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(box + "/" + name, std::ios::binary) << bytes;
  }
  // The log is buffered. Without the flush the newest entries could still be missing from the
  // file.
  std::string CallLog() {
    TxFlush(CallLogText);
    return test::ReadHostFile(box + "/QCall.Log");
  }
};

// --- J/N ---

TEST_F(Questions, FrageJNAnswersAndRepeats) {
  // A wrong key rings and then ends the line, while ESC and Ctrl-C end the line first and ring
  // afterwards; in both cases the question comes again. The trail records the aborts as *esc* but
  // leaves out wrong keys, so "x" followed by "n" gives just "<nix>N".
  struct Case {
    std::vector<std::string> keys;
    bool result;
    std::string sent;
    std::string trail;
  } cases[] = {
      {{"j"}, true, "Weiter? (J/N) J\r\n", "<nix>J"},
      {{"N"}, false, "Weiter? (J/N) N\r\n", "<nix>N"},
      {{"\r", "J"}, true, "Weiter? (J/N) \a\r\nWeiter? (J/N) J\r\n", "<nix>J"},
      {{"x", "n"}, false, "Weiter? (J/N) \a\r\nWeiter? (J/N) N\r\n", "<nix>N"},
      {{"\x01", "J"}, true, "Weiter? (J/N) J\r\n", "<nix>J"},  // control keys are ignored
      {{"\x1b", "J"}, true, "Weiter? (J/N) \r\n\aWeiter? (J/N) J\r\n", "<nix>*esc*J"},
      {{"\x03", "J"}, true, "Weiter? (J/N) \r\n\aWeiter? (J/N) J\r\n", "<nix>*esc*J"},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    KeyTrail = "<nix>";
    Keys(c.keys);
    EXPECT_EQ(FrageJN("Weiter"), c.result) << c.keys[0];
    EXPECT_EQ(Sent(), c.sent) << c.keys[0];
    EXPECT_EQ(KeyTrail, c.trail) << c.keys[0];
  }
}

TEST_F(Questions, FrageJNEscReturnsEscAndMarksHotkeysWithAnEmulation) {
  // Here ESC is an answer and is returned, where FrageJN would ask again. The trail still notes it
  // as *esc*.
  Keys({"\x1b"});
  EXPECT_EQ(FrageJNEsc("Weiter"), ctl::ESC);
  EXPECT_EQ(KeyTrail, "<nix>*esc*");
  SetEmulation(kEmuAnsi);
  port->ClearSent();
  Keys({"J"});
  EXPECT_EQ(FrageJNEsc("Weiter"), 'J');
  // With an emulation the hot keys stand between highlight on and off in place of the parentheses.
  // A further highlight off goes out before the answer is echoed.
  EXPECT_EQ(Sent(), "Weiter? \x1b[1mJ/N\x1b[0m \x1b[0mJ\r\n");
}

TEST_F(Questions, KeyTrailIsCutAt255) {
  // 254 characters plus the five of "*esc*" would make 259, so just the first * still fits.
  KeyTrail = std::string(254, 'k');
  AppendKeyTrail("*esc*");
  EXPECT_EQ(KeyTrail.size(), 255u);
  EXPECT_EQ(KeyTrail.back(), '*');
}

// --- Choice questions ---

const Text kAb = "Ab: (#)Nummer oder (D)atum";

TEST_F(Questions, AuswahlfrageShortFormAcceptsOnlyItsKeys) {
  // Help level 0 replaces the options by their bare keys and adds "?" for the full list.
  MenueHilfe = 0;
  struct Case {
    std::vector<std::string> keys;
    char result;
    std::string sent;
  } cases[] = {
      {{"#"}, '#', "Ab: #,D,?: #\r\n"},
      {{"d"}, 'D', "Ab: #,D,?: D\r\n"},
      {{"\x1b"}, ctl::ESC, "Ab: #,D,?: \r\n"},
      {{"N", "D"}, 'D', "Ab: #,D,?: \a\r\nAb: #,D,?: D\r\n"},
      {{"\r", "#"}, '#', "Ab: #,D,?: \a\r\nAb: #,D,?: #\r\n"},
      // "?" lists the options and waits for the next key without the question again.
      {{"?", "D"}, 'D', "Ab: #,D,?: ?\r\nAb: (#)Nummer oder (D)atum: D\r\n"},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    KeyTrail = "<nix>";
    Keys(c.keys);
    EXPECT_EQ(Auswahlfrage(kAb), c.result) << c.keys[0];
    EXPECT_EQ(Sent(), c.sent) << c.keys[0];
    // The trail gets the final key alone; rejected keys and "?" do not appear. ESC goes in as the
    // character itself here, not as the word *esc* that FrageJN uses.
    EXPECT_EQ(KeyTrail, "<nix>" + Text(1, c.result)) << c.keys[0];
  }
}

TEST_F(Questions, AuswahlfrageByHelpLevel) {
  // Level 2 shows nothing but the part before the colon, level 1 the full text. The hint about ESC
  // comes in addition, and then a blank stands before the colon.
  struct Case {
    std::uint8_t level;
    bool escPrompt;
    std::string shown;
  } cases[] = {
      {2, false, "Ab: "},
      {1, false, "Ab: (#)Nummer oder (D)atum: "},
      {1, true, "Ab: (#)Nummer oder (D)atum <ESC=Abbruch> : "},
  };
  for (const auto& c : cases) {
    MenueHilfe = c.level;
    PromptsMitESC = c.escPrompt;
    port->ClearSent();
    Keys({"#"});
    EXPECT_EQ(Auswahlfrage(kAb), '#');
    EXPECT_EQ(Sent(), c.shown + "#\r\n") << int(c.level);
  }
}

TEST_F(Questions, LongOptionListIsWrappedUnderTheOptions) {
  MenueHilfe = 1;
  const Text text =
      "Sortieren: (N)ame, (D)atum, (G)roesse, (A)nzahl der Downloads, (E)ndung, (U)ploader, "
      "(B)eschreibung oder (K)eine";
  ASSERT_EQ(text.size(), 112u);  // with ": " and the words the list runs past 79 columns
  Keys({"K"});
  EXPECT_EQ(Auswahlfrage(text), 'K');
  const std::string lines = Sent();
  const auto first = lines.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(lines.substr(0, first),
            "Sortieren: (N)ame, (D)atum, (G)roesse, (A)nzahl der Downloads, (E)ndung,");
  // The continuation is indented by 11, the length of "Sortieren: ", so the options stand below
  // each other.
  EXPECT_EQ(lines.substr(first + 2), std::string(11, ' ') + "(U)ploader, (B)eschreibung oder (K)eine: K\r\n");

  // 120 characters in one wrap: every line within 79 columns, nothing lost.
  Text wide = "Wahl: ";
  // Six characters of lead and twelve options of nine make 114, where the loop stops. The resize
  // then fills up to 120.
  for (char k = 'A'; wide.size() < 114; ++k) wide += "(" + Text(1, k) + ")ption ";
  wide.resize(120);
  port->ClearSent();
  Keys({"A"});
  EXPECT_EQ(Auswahlfrage(wide), 'A');
  std::string joined;
  std::size_t at = 0;
  for (std::size_t e; (e = Sent().find("\r\n", at)) != std::string::npos; at = e + 2) {
    const std::string line = Sent().substr(at, e - at);
    EXPECT_LE(line.size(), 79u) << line;
    // Undoes the wrap: the six columns of indent, the length of "Wahl: ", are taken off and the
    // blank lost at the split is put back. The result must then equal the unwrapped text.
    joined += (joined.empty() ? line : " " + line.substr(6));
  }
  EXPECT_EQ(joined, wide + ": A");

  // No blank to split at beyond the indent: cut at column 78 rather than looping.
  port->ClearSent();
  Keys({"A"});
  EXPECT_EQ(Auswahlfrage("Wahl: (A)" + Text(150, 'x')), 'A');
  // The first line holds the nine characters of "Wahl: (A)" and 69 of the x, which makes 78. The
  // other 81 need two more indented lines, and the line end after the answer is the third.
  EXPECT_EQ(Count(Sent(), "\r\n"), 3);
  EXPECT_EQ(Sent().substr(0, 80), "Wahl: (A)" + Text(69, 'x') + "\r\n");
}

// --- Lines ---

TEST_F(Questions, PromptInputsTrimAndCase) {
  Keys({" \tmeier  \r"});
  // Blanks and tabs are removed at both ends and the result is put in capitals. InputPromptCase
  // leaves the letters as typed.
  EXPECT_EQ(InputPrompt("Name", 30), "MEIER");
  EXPECT_EQ(Sent().substr(0, 6), "Name: ");
  Keys({"Meier\r"});
  EXPECT_EQ(InputPromptCase("Name", 30), "Meier");
  port->ClearSent();
  Keys({"abc\r"});
  EXPECT_EQ(InputPromptMax("Betreff", 40), "ABC");
  // The prompt with its added limit takes 27 characters. The two after it are still small letters:
  // the echo shows what was typed, the capitals come with the result.
  EXPECT_EQ(Sent().substr(0, 29), "Betreff (max. 40 Zeichen): ab");
}

TEST_F(Questions, InputLineIsAtMost80) {
  // The caller asks for 200, but 80 is the ceiling. Each of the ten characters beyond it is
  // answered with a bell.
  Keys({std::string(90, 'a') + "\r"});
  EXPECT_EQ(InputLine(200), std::string(80, 'a'));
  EXPECT_EQ(Count(Sent(), "\a"), 10);
}

TEST_F(Questions, HiddenInputEchoesXAndKeepsNothing) {
  CarryText = "rest";
  // The two backspaces leave just the g, so the input is "gxyz", returned in capitals. On the line
  // an X stands for each character, and the backspaces go out as typed.
  Keys({"geh\b\bxyz\r"});
  EXPECT_EQ(InputHidden(40), "GXYZ");
  EXPECT_EQ(Sent(), ": XXX\b\bXXX\r\n");
  EXPECT_EQ(HiddenInput, 0);
  EXPECT_EQ(CarryText, "rest");  // neither loaded nor replaced
  EXPECT_EQ(KeyTrail, "<nix>");
  Keys({std::string(20, 'p') + "\r"});
  // A hidden input ends at 15 characters, whatever larger length was asked for.
  EXPECT_EQ(InputHidden(40).size(), 15u);
}

// --- Checks ---

TEST_F(Questions, NameCharacters) {
  struct Case {
    Text name;
    bool dotAt;
    bool ok;
  } cases[] = {
      {"MÜLLER-LÜDENSCHEIDT"_cp, false, true}, {"GROß"_cp, false, true}, {"", false, true},
      {"meier", false, false},                 {"O'NEIL", false, false}, {"A.B@C", false, false},
      {"A.B@C", true, true},                   {"A B", true, false},     {"ä"_cp, false, false},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    EXPECT_EQ(CheckNameChars(c.name, c.dotAt), c.ok) << Cp437ToUtf8(c.name);
    EXPECT_EQ(Sent(), c.ok ? "" : "Nur A-Z, Umlaute und \"-\"!\a\r\n") << Cp437ToUtf8(c.name);
  }
  EXPECT_TRUE(CheckNotEmpty("x"));
  port->ClearSent();
  EXPECT_FALSE(CheckNotEmpty(""));
  EXPECT_EQ(Sent(), "Keine Leereingabe!\a\r\n");
}

TEST_F(Questions, WriteUntilKeyStopsWhenTheCallerTypes) {
  WriteUntilKey("Hallo");
  EXPECT_EQ(Sent(), "Hallo");
  port->ClearSent();
  port->Feed("x");
  // A tick lasts about 55 ms, so 60 ms reach the next one for sure. Within the same tick the key
  // would not yet be noticed and the text would go out.
  platform::AdvanceFakeClock(60);  // the next poll of the line comes a tick later
  WriteUntilKey("Hallo");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(MarkHotkeys("(S)chluß"_cp), "(S)chluß"_cp);
  SetEmulation(kEmuVt100);
  // The literals are split because a hex escape runs on over following hex digits: "\x17A" would
  // be read as one character. The parentheses are replaced by the codes for highlight on and off.
  EXPECT_EQ(MarkHotkeys("(A)b (B)"), "\x17" "A\x18" "b \x17" "B\x18");
}

// A key that arrives while a code goes out stops the text only after the code: the caller's next
// bytes must not become a cursor position's column and row or the rest of a sequence.
TEST_F(Questions, WriteUntilKeyNeverStopsInsideACode) {
  struct Case {
    const char* why;
    std::uint8_t emulation;
    Text unit;          // written after a line end; the key comes while its first byte goes out
    std::string sent;   // what the unit sends
  } cases[] = {
      {"cursor position, ANSI", kEmuAnsi, CursorPosCode(76, 20), "\x1b[20;76H"},
      {"cursor position, VT52", kEmuVt52, CursorPosCode(10, 5), "\x1bY%*"},
      {"cursor position, Basis 108", kEmuBasis108, CursorPosCode(10, 5), "\x1b=%*"},
      {"cursor position, no emulation", kEmuKeine, CursorPosCode(10, 5), ""},
      {"clear screen", kEmuAnsi, "\x12", "\x1b[2J"},
      {"delete line (ESC)", kEmuVt52, "\x1b", "\x1bl"},
      {"plain character", kEmuAnsi, "A", "A"},
  };
  LineDelay = 100;  // the wait after the line end lets the key arrive during the unit
  // Paging is off, so no prompt can get between the text and the comparison.
  UserPageLength = 0;
  PagingReset();
  for (const Case& c : cases) {
    SetEmulation(c.emulation);
    // Ties the last poll to the current tick, so that the key is first seen while the unit goes
    // out and not before.
    WriteUntilKey("");  // the line was polled at this tick
    port->ClearSent();
    port->FeedAfter(1, "k");
    WriteUntilKey("\n" + c.unit + "more");
    const std::string off = TermCode(c.emulation, 24);
    // "more" must be missing, and the unit must be complete. After stopping, highlight off is sent
    // so that the cut text leaves no attribute switched on.
    EXPECT_EQ(Sent(), "\n" + c.sent + off) << c.why;
    port->ClearSent();
    // If half of a code were still pending in the output, this letter would be swallowed as its
    // column or row.
    TxWrite(CallerText, "L");
    EXPECT_EQ(Sent(), "L") << c.why << ": the next text is text again";
    // Removes the key, which was noticed but not read. It would otherwise stop the next case at
    // its start.
    InputPurge();
  }
}

TEST_F(Questions, FieldModePlacesQuestionsAndMessagesAtTheField) {
  SetEmulation(kEmuAnsi);
  FieldInputMode = true;
  FieldCol = 10;
  FieldRow = 5;
  const std::string field = "\x1b[5;10H";
  Keys({"n"});
  EXPECT_EQ(FrageJNEsc("Weiter"), 'N');
  // The question is written at the field after clearing from there to the end of the line: three
  // characters for the clear and six for "Weiter".
  EXPECT_EQ(Sent().substr(0, field.size() + 9), field + "\x1b[KWeiter");
  port->ClearSent();
  EXPECT_FALSE(CheckNameChars("1", false));
  EXPECT_EQ(Sent().substr(0, field.size() + 3), field + "Nur");
  // A message-number error stays in the field: no line ends around it, clear below instead.
  port->ClearSent();
  Keys({"5@NIRGENDS\r", "\r"});
  EXPECT_EQ(InputMsgNumber('P'), 0);
  EXPECT_NE(Sent().find("5@NIRGENDS\r\nBox \"NIRGENDS\" nicht gefunden.\r\n\x1b[J\a" + field),
            std::string::npos);
}

// --- Numbers ---

TEST_F(Questions, NumbersWithDefaultsAndRanges) {
  // InputWord takes 0 to 65535, InputInt 0 to 32767, and InputShort goes down to -32766, so -32767
  // is refused. Empty input gives the default, even a negative one. For "1234567" the seventh
  // digit rings while typing, and the remaining 123456 is out of range and rings again. Each
  // refusal asks again, so the scripts end with an input that is accepted.
  struct Case {
    char type;
    std::vector<std::string> keys;
    int def;
    int result;
    int bells;
  } cases[] = {
      {'W', {"\r"}, 77, 77, 0},
      {'W', {"65535\r"}, 0, 65535, 0},
      {'W', {"65536\r", "\r"}, 5, 5, 1},
      {'W', {"999999\r", "12\r"}, 0, 12, 1},
      {'W', {"1234567\r", "\r"}, 3, 3, 2},  // the seventh digit rings too
      {'I', {"32767\r"}, 0, 32767, 0},
      {'I', {"32768\r", "-1\r", "0\r"}, 9, 0, 2},
      {'S', {"-32766\r"}, 0, -32766, 0},
      {'S', {"-32767\r", "-5\r"}, 0, -5, 1},
      {'S', {"abc\r", "1x\r", "\r"}, -3, -3, 2},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    Keys(c.keys);
    int got = 0;
    if (c.type == 'W') got = InputWord("Zahl", static_cast<std::uint16_t>(c.def));
    if (c.type == 'I') got = InputInt("Zahl", static_cast<std::int16_t>(c.def));
    if (c.type == 'S') got = InputShort("Zahl", static_cast<std::int16_t>(c.def));
    EXPECT_EQ(got, c.result) << c.type << " " << c.keys[0];
    EXPECT_EQ(Count(Sent(), "\a"), c.bells) << c.type << " " << c.keys[0];
  }
}

TEST_F(Questions, NumberHelpAndHiddenNumber) {
  // The question mark is not an error: it shows the permitted range and the question comes again.
  Keys({"?\r", "7\r"});
  EXPECT_EQ(InputInt("Zahl", 0), 7);
  EXPECT_NE(Sent().find("32767"), std::string::npos);
  port->ClearSent();
  Keys({"4711\r"});
  EXPECT_EQ(InputWordHidden("PIN", 0), 4711);
  EXPECT_EQ(Sent(), "PIN: XXXX\r\n");
  EXPECT_EQ(HiddenInput, 0);
}

// --- Message numbers ---

struct NetFixture {
  // The name is passed by reference and may be changed. Clearing it marks the own box, and 0 means
  // unknown. The comparison is with capitals, so the caller must have converted "kiste" before
  // asking.
  static int Box(Text& name, std::size_t) {
    if (name == "KISTE") return 7;
    if (name == "HEIM") {
      name.clear();  // the own box
      return 3;
    }
    return 0;
  }
  // Exactly one message exists: kind A, number 12 in box 7, stored locally as 345. Everything else
  // gives 0, not found.
  static std::uint16_t Find(char kind, std::uint16_t serial, std::uint8_t box) {
    return kind == 'A' && serial == 12 && box == 7 ? 345 : 0;
  }
  static Text Own() { return "HEIM"; }
};

TEST_F(Questions, MessageNumbersAndNetIds) {
  MsgNumberHooks.boxNummer = NetFixture::Box;
  MsgNumberHooks.findMsgId = NetFixture::Find;
  MsgNumberHooks.ownBoxName = NetFixture::Own;
  const Text q = "Welche Mitteilung: ";
  // A plain number is returned as it is, and one with @ goes through both hooks, so 12@kiste
  // becomes 345. A # in front and a blank before the @ are accepted. Zero, 70000 and a number that
  // is none get just a bell, while an unknown box or message is named first. For 99@heim the box
  // hook has cleared the name, so the HEIM in the error comes from ownBoxName.
  struct Case {
    std::vector<std::string> keys;
    int result;
    std::string error;  // the message between the two tries, "" for none
    int bells;
  } cases[] = {
      {{"17\r"}, 17, "", 0},
      {{"\r"}, 0, "", 0},
      {{"0\r", "\r"}, 0, "", 1},
      {{"70000\r", "5\r"}, 5, "", 1},
      {{"12@kiste\r"}, 345, "", 0},
      {{"#12 @KISTE\r"}, 345, "", 0},
      {{"x@KISTE\r", "\r"}, 0, "", 1},
      {{"5@NIRGENDS\r", "\r"}, 0, "\r\nBox \"NIRGENDS\" nicht gefunden.\r\n\r\n", 1},
      {{"99@heim\r", "\r"}, 0, "\r\nNetz-Mitteilung \"99@HEIM\" nicht gefunden.\r\n\r\n", 1},
      {{"13@kiste\r", "\r"}, 0, "\r\nNetz-Mitteilung \"13@KISTE\" nicht gefunden.\r\n\r\n", 1},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    Keys(c.keys);
    EXPECT_EQ(InputMsgNumber('A'), c.result) << c.keys[0];
    EXPECT_EQ(Count(Sent(), "\a"), c.bells) << c.keys[0];
    if (!c.error.empty()) {
      // The error follows the echo of the input and precedes the bell and the question again.
      EXPECT_NE(Sent().find(c.error + "\a" + q), std::string::npos) << c.keys[0];
    }
  }
  // Without net definitions no box is known.
  MsgNumberHooks = tMsgNumberHooks{};
  port->ClearSent();
  Keys({"12@KISTE\r", "\r"});
  EXPECT_EQ(InputMsgNumber('A'), 0);
  EXPECT_NE(Sent().find("Box \"KISTE\" nicht gefunden."), std::string::npos);
}

// --- Text files ---

const std::string kText =
    "Erster Absatz\r\nnoch erster\r\n\r\nZweiter\tAbsatz\a\r\n\x1a";

TEST_F(Questions, TextFileShownWithControlsReplaced) {
  WriteFile("INFO.TXT", kText);
  EXPECT_TRUE(ShowTextFile("C:\\INFO.TXT"));
  // The tab is replaced by a question mark while the bell and the line ends pass. The 1Ah ends the
  // file and is not sent.
  EXPECT_EQ(Sent(), "Erster Absatz\r\nnoch erster\r\n\r\nZweiter?Absatz\a\r\n");
}

TEST_F(Questions, TextFileCtrlCSkipsToTheNextParagraph) {
  WriteFile("INFO.TXT", kText);
  port->Feed("\x03");  // arrives with the first character
  EXPECT_TRUE(ShowTextFile("C:\\INFO.TXT"));
  // One character is out when the break is noticed. The rest of the paragraph, its second line
  // included, is skipped up to the blank line, and the text goes on behind it. The flag is
  // cleared, so the break does not act twice.
  EXPECT_EQ(Sent(), "E\r\nZweiter?Absatz\a\r\n");
  EXPECT_EQ(BreakFlag, 0);
}

TEST_F(Questions, TextFileCtrlXAtThePagingPromptEndsIt) {
  std::string many;
  for (int i = 1; i <= 10; ++i) many += "Zeile " + std::to_string(i) + "\r\n";
  WriteFile("LANG.TXT", many);
  // With five lines to a page, four lines of text are followed by the prompt in the fifth. Ctrl-X
  // there ends the file, yet the result is still true because the file was found.
  PageLength = 5;
  Keys({"\x18"});
  EXPECT_TRUE(ShowTextFile("C:\\LANG.TXT"));
  EXPECT_NE(Sent().find("Zeile 4\r\n- Weiter mit Leertaste -"), std::string::npos);
  EXPECT_EQ(Sent().find("Zeile 5"), std::string::npos);
  EXPECT_EQ(AbortFlag, 0);
  EXPECT_EQ(BreakFlag, 0);
}

// The input module's start also starts the dialogues built on it afresh: line editor, menu driver
// and colour menu, and what the login handed down to them.
TEST_F(Questions, InitStartsTheDialoguesFromScratch) {
  // These values all differ from the starting ones, so a variable that the start forgets to reset
  // is noticed.
  KeyTrail = "<nix>;L;Z";
  MenueHilfe = 0;
  FieldInputMode = true;
  CarryText = "rest";
  UserBackspaceErases = true;
  RestzeitZeigen = 1;
  AnrufDauer = "12:00";
  // A farewell left in place would write to the line and be seen in Sent at the end.
  MenuAbschiedHook = [](bool) { TxWrite(CallerText, "Tschuess"); };
  UserColours = 0x4732;
  FarbKategorie = 3;
  TextUnitInit();
  EXPECT_EQ(KeyTrail, "<nix>");
  EXPECT_EQ(MenueHilfe, 1);
  EXPECT_FALSE(FieldInputMode);
  EXPECT_EQ(CarryText, "");
  EXPECT_FALSE(UserBackspaceErases);
  EXPECT_EQ(RestzeitZeigen, 0);
  EXPECT_EQ(AnrufDauer, "");
  EXPECT_EQ(UserColours, 0);
  EXPECT_EQ(FarbKategorie, 0);
  MenuAbschiedHook(true);  // the stand-in again, until the call loop installs its farewell
  EXPECT_EQ(Sent(), "");
}

TEST_F(Questions, MissingTextFileIsNotedInTheCallLogOnly) {
  EXPECT_FALSE(ShowTextFile("C:\\FEHLT.TXT"));
  EXPECT_EQ(Sent(), "");
  EXPECT_NE(CallLog().find("!C:\\FEHLT.TXT fehlt! "), std::string::npos);
}

// --- Line check and chat ---

TEST_F(Questions, ManyBellsEndTheCallAsDefectiveModem) {
  // A thousand bells are still accepted, and one more ends the call. The caller is told why before
  // the exception leaves, and the reason goes to the log text.
  BellCount = 1000;
  CheckLineAndChat();
  EXPECT_EQ(Sent(), "");
  BellCount = 1001;
  EXPECT_THROW(CheckLineAndChat(), RestartCall);
  EXPECT_EQ(reason, " Modem-Defekt ");
  EXPECT_EQ(Sent(), "Sorry, Ihr Modem scheint defekt oder falsch eingestellt zu sein\r\n");
}

TEST_F(Questions, ChatRequestIsAnswered) {
  for (const char* answer : {"J", "N"}) {
    // Set before each answer, so that J must clear it and N must leave it. The request itself is
    // cleared and SysopRief set to 1 with either answer; the pointer to the main menu is sent
    // after J alone.
    GarKeinChat = true;
    ChatRequest = true;
    SysopRief = 0;
    port->ClearSent();
    Keys({answer});
    CheckLineAndChat();
    EXPECT_FALSE(ChatRequest);
    EXPECT_EQ(SysopRief, 1);
    const bool ja = answer[0] == 'J';
    EXPECT_EQ(GarKeinChat, !ja);
    Text expect = "\r\n\a\a\aDer SysOp möchte mit Ihnen sprechen.\r\n"
                  "Möchten Sie das Gespräch annehmen? (J/N) "_cp + answer + "\r\n";
    if (ja) expect += "Wählen Sie dann bitte \"(K)ommunikation\" im Hauptmenü!\r\n"_cp;
    EXPECT_EQ(Sent(), expect + "\r\n");
  }
}

}  // namespace
}  // namespace quor
