/*
 * Checks the console from both ends. Cells and text written through its calls are read back from
 * the screen image, or rendered to terminal bytes and fed to a libvterm terminal that shows what a
 * user would see; key sequences go the other way and must come out of ReadKey as DOS key codes.
 * Screen, window and key queue are shared by the console calls, so the fixture selects the fake
 * console before each of its tests. The last test runs the real console in a child process on a
 * pty, because that path changes terminal modes.
 */
#include "platform/console.h"

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include "platform/waiter.h"
#include "support/ptychild.h"

#include <cstdint>
#include <vector>

namespace quor::platform {
namespace {

// What a real terminal shows for the renderer's bytes.
struct Term {
  VTerm* vt = vterm_new(kScreenRows, kScreenCols);
  VTermScreen* screen;
  Term() {
    // Without UTF-8 mode each multi-byte character would be read as several single ones, and
    // checks such as U+2554 would fail.
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  // The screen belongs to vt and is freed with it, so it needs no call of its own.
  ~Term() { vterm_free(vt); }
  void Feed(const std::string& s) { vterm_input_write(vt, s.data(), s.size()); }
  // Rows and columns count from 1 as in the console calls, while libvterm counts from 0: Cell(3,
  // 80) reads row 2, column 79.
  VTermScreenCell Cell(int row, int col) {
    VTermScreenCell c;
    vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  char32_t Char(int row, int col) { return Cell(row, col).chars[0]; }
  // Gives the palette index, or -1 when the colour is held as RGB, so a colour sent in another
  // form fails the comparison.
  int Fg(int row, int col) {
    VTermScreenCell c = Cell(row, col);
    return VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : -1;
  }
  int Bg(int row, int col) {
    VTermScreenCell c = Cell(row, col);
    return VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -1;
  }
};

struct ConsoleTest : ::testing::Test {
  void SetUp() override { UseFakeConsole(); }
};

TEST_F(ConsoleTest, CellsLieInTheLayoutOfVideoMemory) {
  // One full row and two cells lie before row 2, column 3: (80 + 2) * 2 puts the character at byte
  // 164 and its attribute at 165.
  PutCell(2, 3, 'X', 0x1F);
  PutString(25, 79, "abc", 0x70);  // cut at the end of the row
  std::uint8_t img[kScreenBytes];
  SaveScreenImage(img);
  EXPECT_EQ(img[(1 * 80 + 2) * 2], 'X');
  EXPECT_EQ(img[(1 * 80 + 2) * 2 + 1], 0x1F);
  EXPECT_EQ(img[kScreenBytes - 2], 'b');
  EXPECT_EQ(img[kScreenBytes - 1], 0x70);
  img[0] = 'Q';
  RestoreScreenImage(img);
  EXPECT_EQ(CharAt(1, 1), 'Q');
  EXPECT_EQ(ConsoleKeyFd(), -1);
  EXPECT_TRUE(ConsoleHeadless());
}

TEST_F(ConsoleTest, TerminalShowsCp437CharactersInTheirColours) {
  // The literal is split because a hex escape takes all hex digits that follow, and the letter e
  // is one.
  PutString(1, 1, "Gr\x81\xE1" "e \xC9\xCD\xBB", 0x1E);  // Grüße ╔═╗, yellow on blue
  PutCell(3, 80, 0x03, 0x4F);                             // ♥ white on red, last column
  Term t;
  t.Feed(RenderChanges());
  EXPECT_EQ(t.Char(1, 3), U'\u00FC');
  EXPECT_EQ(t.Char(1, 4), U'\u00DF');
  EXPECT_EQ(t.Char(1, 7), U'\u2554');
  EXPECT_EQ(t.Char(3, 80), U'\u2665');
  // DOS and terminal palettes swap the bits for red and blue: 14 (1110) from the attribute's low
  // half becomes 11 (1011), and background 1 becomes 4.
  EXPECT_EQ(t.Fg(1, 1), 11);  // bright yellow
  EXPECT_EQ(t.Bg(1, 1), 4);   // blue
  EXPECT_EQ(t.Fg(3, 80), 15);
  EXPECT_EQ(t.Bg(3, 80), 1);  // red
  // Only what changed goes out the second time.
  PutChar(10, 10, 'Z');
  // A render holds only the differences from the one before, so it must go to the same terminal,
  // and the older text has to be still there afterwards.
  std::string again = RenderChanges();
  EXPECT_LT(again.size(), 40u);
  t.Feed(again);
  EXPECT_EQ(t.Char(10, 10), U'Z');
  EXPECT_EQ(t.Char(1, 3), U'\u00FC');
  EXPECT_EQ(RenderChanges(), "");
}

TEST_F(ConsoleTest, TeletypeScrollsOnlyItsWindow) {
  PutString(1, 1, "status", 0x70);
  SetWindow(2, 25);
  for (int i = 0; i < 30; ++i) ConsoleWrite("line " + std::to_string(i) + "\r\n");
  ConsoleWrite("abc\bX");
  EXPECT_EQ(RowText(1).substr(0, 6), "status");
  EXPECT_EQ(RowText(24).substr(0, 7), "line 29");
  EXPECT_EQ(RowText(25).substr(0, 3), "abX");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 25);
  // Starts in column 4: 77 letters fill the row to column 80, the wrap scrolls the window, and the
  // last 3 leave the cursor in column 4 again.
  ConsoleWrite(std::string(80, 'w'));  // wraps and scrolls again
  EXPECT_EQ(RowText(24).substr(0, 4), "abXw");
  EXPECT_EQ(RowText(25).substr(0, 4), "www ");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(RowText(1).substr(0, 6), "status");
}

TEST_F(ConsoleTest, SequencesWrittenToTheScreenAreDrawnAsCharacters) {
  PutString(1, 1, "Sysop", 0x07);
  SetWindow(2, 25);
  GotoXY(1, 3);
  // Each ESC takes one cell as CP437's left arrow and the BEL takes none, which puts the arrows in
  // columns 1, 5 and 14 and the exclamation mark in column 20.
  ConsoleWrite("\x1b[2J\x1b]0;boese\x07\x1b[1;1H!");  // what a caller may send
  Term t;
  t.Feed(RenderChanges());
  EXPECT_EQ(t.Char(1, 1), U'S');  // neither cleared nor overwritten
  EXPECT_EQ(t.Char(3, 1), U'\u2190');
  EXPECT_EQ(t.Char(3, 2), U'[');
  EXPECT_EQ(t.Char(3, 5), U'\u2190');
  EXPECT_EQ(t.Char(3, 6), U']');
  EXPECT_EQ(t.Char(3, 14), U'\u2190');
  EXPECT_EQ(t.Char(3, 20), U'!');
}

// An extended key comes as two reads, 0 and then the scan code. Other characters are turned from
// UTF-8 into CP437; one with no CP437 form, or whose code is a request, gives no key, but the keys
// after it still arrive.
TEST_F(ConsoleTest, TerminalKeysBecomeDosKeys) {
  struct Case {
    const char* bytes;
    std::vector<int> keys;
  } cases[] = {
      {"a\r", {'a', 13}},
      {"\x7f", {8}},
      {"\x1b", {27}},
      {"\x1b[A", {0, scan::Up}},
      {"\x1b[D", {0, scan::Left}},
      {"\x1bOH", {0, scan::Home}},
      {"\x1b[1~", {0, scan::Home}},
      {"\x1b[2~\x1b[3~", {0, scan::Ins, 0, scan::Del}},
      {"\x1b[Z", {0, scan::ShiftTab}},
      {"\x1b[1;5D", {0, scan::CtrlLeft}},
      {"\x1b[1;5C", {0, scan::CtrlRight}},
      {"\x1bOP", {0, scan::F1}},
      {"\x1b[21~", {0, scan::F10}},
      {"\x1b[1;3P", {0, scan::AltF1}},
      {"\x1b[15;3~", {0, scan::AltF1 + 4}},
      {"\x1br", {0, scan::AltR}},
      {"\x1b" "C", {0, scan::AltC}},
      {"\xC3\xA4\xE2\x94\x80", {0x84, 0xC4}},  // ä ─
      {"\xE2\x82\xAC", {}},                    // € has no CP437 form
      {"\xCE\xB5\xC2\xB1\xC3\xB7\xCE\xA9", {}},  // ε ± ÷ Ω: the codes of requests
      {"\xE2\x96\x90\xCF\x84" "a", {'a'}},            // ▐ τ
  };
  for (const auto& c : cases) {
    ClearKeys();
    FeedConsoleInput(c.bytes);
    std::vector<int> got;
    while (KeyPressed()) got.push_back(ReadKey());
    EXPECT_EQ(got, c.keys) << c.bytes + 1;
  }
  EXPECT_EQ(ReadKey(), -1);
  // PushKey accepts a code that typing cannot produce: 0xDE is CP437's ▐, which gave no key in the
  // table above.
  PushKey(0xDE);
  EXPECT_EQ(ReadKey(), 0xDE);
}

TEST_F(ConsoleTest, AWaitingKeyEndsTheProgramsWaitAtOnce) {
  PushKey('x');
  EXPECT_GE(WaitInputs(10000), 1);
  EXPECT_EQ(ReadKey(), 'x');
}

// The real terminal path: raw keys, the alternate screen, the drawn cells, and the terminal's
// modes back at the end.
TEST(ConsoleTerminal, DrawsIntoAPtyAndReadsItsKeys) {
  // A failed EXPECT in the child would not reach the parent's results, so the checks are gathered
  // in ok and leave as the exit status.
  test::PtyChild child([] {
    UseRealConsole();
    ConsoleStart();
    bool ok = !ConsoleHeadless() && ConsoleKeyFd() >= 0;
    PutString(2, 5, "Gr\x81\xE1" "e", 0x1E);
    ConsoleFlush();
    while (!KeyPressed()) WaitInputs(kOneTickMs);
    ok = ok && ReadKey() == 0 && ReadKey() == scan::Up;
    ConsoleStop();
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    ok = ok && (t.c_lflag & ICANON);
    return ok ? 0 : 1;
  });
  ASSERT_TRUE(child.Started());
  Term term;
  child.onOutput = [&](const std::string& piece) { term.Feed(piece); };
  // The e is the last cell of the text, which fills columns 5 to 9. Once it shows, the child has
  // started its console, so the key sent below meets raw mode.
  child.PumpUntil([&] { return term.Char(2, 9) == U'e'; });
  const std::string& seen = child.Seen();
  EXPECT_NE(seen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(term.Char(2, 7), U'\u00FC');
  EXPECT_EQ(term.Bg(2, 5), 4);
  ASSERT_EQ(write(child.Master(), "\x1b[A", 3), 3);
  bool inTime = false;
  int status = child.Wait(inTime);
  ASSERT_TRUE(inTime) << "the child did not end in time";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(seen.find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
}  // namespace quor::platform
