// The line editor on a fake line: editing keys, word wrap, the carry between lines, destructive
// backspace, hidden input and the "..P" text upload.
#include "line/q7edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Count;

// Fixture for one caller on a fake line, with paging switched off and an upload hook that does
// nothing, so a test that wants "..P" to succeed must install its own hook.
class LineEditor : public test::CallerLineTest {
 protected:
  char buf[300];

  void SetUp() override {
    // The base sets up the line first; the settings below then replace whatever it left in these
    // globals.
    CallerLineTest::SetUp();
    TextUploadHook = [] {};
    UserPageLength = 0;
  }

  // One line typed into the buffer; the stored line without its CR.
  std::string Edit(const std::string& keys, int maxlen, bool wrap) {
    // EditLine moves p past the CR it stores. For "hallo" the pointer ends at buf + 6, so p[-1] is
    // the CR and p - buf - 1 = 5 characters are the line itself.
    Keys({keys});
    char* p = buf;
    EditLine(p, maxlen, wrap);
    EXPECT_EQ(p[-1], ctl::CR);
    return std::string(buf, static_cast<std::size_t>(p - buf - 1));
  }
};

// Each row gives the keys, the stored line, what stays in CarryText and the number of bells.
// Insert at a full buffer, worked through: "abcde" and three BS leave the cursor behind "ab"; ^V
// and X would make "abXcde", six characters for five places, so "e" is lost; two ^U then step over
// "c" and "d", giving "abXcd". Without those ^U the rest would stay in the carry.
TEST_F(LineEditor, KeysAndTheCarry) {
  struct Case {
    const char* what;
    int maxlen;
    std::string keys;
    std::string stored;
    std::string carry;
    // Counts the BEL characters sent to the caller, one for each key that could not be carried
    // out.
    int bells;
    // Has a default so that only the last row, the overlong word, needs to set it.
    bool wrap = false;
  } cases[] = {
      {"plain", 10, "hallo\r", "hallo", "", 0},
      {"BS keeps the rest behind the cursor", 10, "abc\b\r", "ab", "c", 0},
      {"BS at the start", 10, "\ba\r", "a", "", 1},
      {"a full line", 3, "abcd\r", "abc", "", 1},
      {"^D removes the character at the cursor", 10, "abcd\b\b\b\x04\x15\x15\r", "acd", "", 0},
      {"^D at the end", 10, "ab\x04\r", "ab", "", 1},
      {"^U at the end", 10, "ab\x15\r", "ab", "", 1},
      {"insert at a full buffer drops the last", 5, "abcde\b\b\b\x16X\x15\x15\r", "abXcd", "", 0},
      {"insert with one place left keeps all", 5, "abcd\b\b\x16X\x15\x15\r", "abXcd", "", 0},
      {"^V twice is overwrite", 10, "abcd\b\b\x16\x16X\r", "abX", "d", 0},
      {"^W takes the word back", 10, "ab cd\x17\r", "ab", "cd", 0},
      {"^W at the start", 10, "\x17x\r", "x", "", 1},
      {"^X takes the line back", 10, "ab cd\x18\r", "", "ab cd", 0},
      {"TAB to the next word", 10, "ab cd\x18\t\r", "ab", "cd", 0},
      {"TAB at the end", 10, "ab\t\r", "ab", "", 1},
      {"blanks before the cursor are dropped", 10, "ab   \r", "ab", "", 0},
      {"other control keys ring", 10, "a\x01\x02" "b\r", "ab", "", 2},
      {"LF does not end the line", 10, "a\nb\r", "ab", "", 0},
      {"a word longer than the line is not split", 10, "abcdefghijkl\r", "abcdefghij", "", 2, true},
  };
  for (const auto& c : cases) {
    // The carry outlives a call of EditLine, so without this reset the rest of one case would turn
    // up in the next.
    EditLineReset();
    port->ClearSent();
    EXPECT_EQ(Edit(c.keys, c.maxlen, c.wrap), c.stored) << c.what;
    EXPECT_EQ(CarryText, c.carry) << c.what;
    EXPECT_EQ(Count(port->sent, "\a"), c.bells) << c.what;
  }
}

// No CR is typed: the tenth character fills the line and ends it. The cursor goes back over
// "defghi" and the blank before it, 6 + 1 = 7 backspaces, and the blank belongs to neither line.
// The next call echoes the carried word before the new keys, which is why "defghijk" is sent
// although only "jk" was typed.
TEST_F(LineEditor, WordWrapCarriesTheWordToTheNextLine) {
  EXPECT_EQ(Edit("abc defghi", 10, true), "abc");
  EXPECT_EQ(CarryText, "defghi");
  EXPECT_TRUE(CarryPending);
  EXPECT_EQ(port->sent, "abc defghi" + std::string(7, '\b') + "\r\n");
  port->ClearSent();
  EXPECT_EQ(Edit("jk\r", 10, true), "defghijk");
  EXPECT_EQ(port->sent, "defghijk\r\n");
  EXPECT_EQ(CarryText, "");
  EXPECT_FALSE(CarryPending);
}

// Unlike a wrapped word, characters left behind by backspace are not put into the next line by
// themselves. They appear only when a key such as ^U steps over them, and an empty line leaves
// them in the carry.
TEST_F(LineEditor, CarryWaitsUnseenBehindTheCursor) {
  EXPECT_EQ(Edit("abc\b\r", 10, false), "ab");
  port->ClearSent();
  EXPECT_EQ(Edit("\x15" "d\r", 10, false), "cd");  // ^U brings it back
  EXPECT_EQ(port->sent, "cd\r\n");
  EditLineReset();
  EXPECT_EQ(Edit("abc\b\r", 10, false), "ab");
  EXPECT_EQ(Edit("\r", 10, false), "");  // not shown, not stored
  EXPECT_EQ(CarryText, "c");
}

TEST_F(LineEditor, DestructiveBackspaceAsTheLoginHandsItDown) {
  // With this set a backspace is sent as back, blank, back, which wipes the character on a
  // terminal that otherwise only moves its cursor.
  UserBackspaceErases = true;
  EXPECT_EQ(Edit("ab\b\r", 10, false), "a");
  EXPECT_EQ(port->sent, "ab\b \b\r\n");
  // Word deletion with an emulation clears the rest of the line at once.
  SetEmulation(kEmuAnsi);
  port->ClearSent();
  EXPECT_EQ(Edit("ab cd\x17\r", 10, false), "ab");
  EXPECT_EQ(port->sent, "ab cd\b\b\x1b[K\x1b[K\r\n");
  // Without it backspace only moves.
  UserBackspaceErases = false;
  SetEmulation(0);
  port->ClearSent();
  EXPECT_EQ(Edit("ab\b\r", 10, false), "a");
  EXPECT_EQ(port->sent, "ab\b\r\n");
}

// The stored line must be complete even though most of its echo is missing. The echo is checked by
// bounds only: more than 0 shows that it comes back, fewer than 100 of 240 that it was held off.
TEST_F(LineEditor, NoEchoWhileTheCallerFloodsTheLine) {
  // A pasted burst fills the ring past the XOFF mark: no echo until it has drained.
  port->Feed(std::string(240, 'a') + "\r");
  char* p = buf;
  EditLine(p, 250, false);
  EXPECT_EQ(std::string(buf, 241), std::string(240, 'a') + "\r");
  const int echoed = Count(port->sent, "a");
  EXPECT_GT(echoed, 0);
  EXPECT_LT(echoed, 100);
}

// --- "..P" ---

const char* const kProtQuestion = "Wollen Sie die Eingaben per Protokoll übertragen? (J/N) ";

// Text that the next UploadOk hands to the editor; set it before the hook runs.
std::string uploaded;
// Plays a successful upload: it opens the received text for reading and sets ProtInput, which
// makes EditLine take its lines from there instead of the keyboard.
void UploadOk() {
  TxOpenMemory(ProtInputText, nullptr, uploaded);
  ProtInput = 1;
}

TEST_F(LineEditor, DotDotPAnsweredNoOrFailedGoesOnFromTheKeyboard) {
  // "J" ends like "N" here because the fixture's hook leaves ProtInput at 0, so the same EditLine
  // call goes on and returns the typed "hallo".
  for (const char* answer : {"N", "J"}) {
    port->ClearSent();
    Keys({"..p\r", answer, "hallo\r"});
    char* p = buf;
    EditLine(p, 20, false);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(p - buf)), "hallo\r") << answer;
    EXPECT_NE(port->sent.find(Utf8ToCp437(kProtQuestion) + answer), std::string::npos);
  }
}

TEST_F(LineEditor, UploadedLinesAreFiltered) {
  UmlautSatz = 1;  // ISO 646: "{" is ä
  // One line for each filter: a TAB becomes "?" and trailing blanks go, \x15 and \x14 pass, "{" is
  // translated by the umlaut set, and 30 characters are cut to the 20 allowed, with a message.
  uploaded = "Zeile\teins  \nmit \x15 und \x14\nK{se\n" + std::string(30, 'x') + "\n";
  TextUploadHook = UploadOk;
  Keys({"..P\r", "J"});
  std::vector<std::string> lines;
  // Only the first call sees the typed "..P" and its answer; the other three read on in the opened
  // text without any key.
  for (int i = 0; i < 4; ++i) {
    char* p = buf;
    EditLine(p, 20, false);
    lines.emplace_back(buf, static_cast<std::size_t>(p - buf - 1));
  }
  EXPECT_EQ(lines[0], "Zeile?eins");
  EXPECT_EQ(lines[1], "mit \x15 und \x14");
  EXPECT_EQ(lines[2], "Käse"_cp);
  EXPECT_EQ(lines[3], std::string(20, 'x'));
  EXPECT_NE(port->sent.find("..P-Zeile zu lang\a\r\n"), std::string::npos);
  // The end of the file gives the keyboard back.
  UmlautSatz = 2;
  port->ClearSent();
  Keys({"weiter\r"});
  char* p = buf;
  EditLine(p, 20, false);
  EXPECT_EQ(std::string(buf, 7), "weiter\r");
  EXPECT_EQ(ProtInput, 0);
  EXPECT_EQ(port->sent.substr(0, 35), "..P-Kein weiterer Text verfügbar\a\r\n"_cp);
}

TEST_F(LineEditor, UploadAbortedByTheCaller) {
  uploaded = "eins\nzwei\n";
  UploadOk();
  // Set before the first line is read, so not even "eins" is delivered. The one call reports the
  // abort, closes the text and still returns a line from the keyboard.
  AbortFlag = 1;
  Keys({"tippen\r"});
  char* p = buf;
  EditLine(p, 20, false);
  EXPECT_EQ(std::string(buf, 7), "tippen\r");
  EXPECT_EQ(ProtInput, 0);
  EXPECT_FALSE(ProtInputText.isOpen);
  EXPECT_EQ(port->sent.substr(0, 18), "..P-Abgebrochen\a\r\n");
}

// A password prompt must not swallow a line of the upload. Each typed character is echoed as "X",
// and ProtInput stays 1, so the text is still there for the next visible input.
TEST_F(LineEditor, HiddenInputNeverReadsTheUpload) {
  uploaded = "eins\n";
  UploadOk();
  HiddenInput = 1;
  Keys({"geheim\r"});
  char* p = buf;
  EditLine(p, 20, false);
  HiddenInput = 0;
  EXPECT_EQ(std::string(buf, 7), "geheim\r");
  EXPECT_EQ(port->sent, "XXXXXX\r\n");
  EXPECT_EQ(ProtInput, 1);
}

}  // namespace
}  // namespace quor
