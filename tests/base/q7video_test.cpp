/*
 * Tests the status line in row 1, the stack of status texts shown in it, the saving and restoring
 * of the screen, and the guard on texts in memory. Each test runs on a fake console with its files
 * in a temporary box, and InitVideo runs last in the set-up, after the call log and the local
 * screen are in place. Saving notes the length of the call log, so that a later restore can replay
 * what was logged in between.
 */
#include "base/q7video.h"

#include <gtest/gtest.h>

#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace pf = quor::platform;

// Stands in as the write routine of LocalText, so that text replayed to the local screen lands in
// the fake console, where the tests can read it.
bool ConsoleDevWrite(TextDev&, std::string_view b) {
  pf::ConsoleWrite(b);
  return true;
}

struct VideoTest : ::testing::Test {
  test::TempBox box;
  void SetUp() override {
    pf::ResetPaths();
    pf::SetBoxFolder(box.dir);
    pf::UseFakeConsole(false);
    InitFileIo();
    QuorPath = "C:\\";
    LogPath = "C:\\";
    ASSERT_TRUE(TxOpenAppend(CallLogText, "C:\\QCall.Log"));
    TxAssignClosed(LocalText);
    LocalText.isOpen = true;
    LocalText.kind = "screen";
    LocalText.write = ConsoleDevWrite;
    // InitVideo already pushes the outermost status text, so each test starts with a stack depth
    // of 1.
    InitVideo();
  }
  void TearDown() override {
    TxClose(CallLogText);
    TxAssignClosed(LocalText);
    ClearExitProcs();
    pf::UseRealClock();
    pf::ResetPaths();
  }
  static void AddFields() {
    for (auto [c, w] : {std::pair{'<', 1}, {'>', 1}, {'T', 1}, {'C', 2}, {'M', 1}}) AddStatusField(c, w);
    DrawStatusLine();
  }
  // Columns count from 1 and both ends belong to the range: 41 to 66 are the 26 characters of the
  // status text.
  static Text Cols(int from, int to) { return pf::RowText(1).substr(from - 1, to - from + 1); }
  std::string Log() {
    TxFlush(CallLogText);
    return box.Read("QCall.Log");
  }
};

TEST_F(VideoTest, FieldsTakeTheirPlacesAndTheLineIsDrawnInverse) {
  int cols[5];
  int i = 0;
  for (auto [c, w] : {std::pair{'<', 1}, {'>', 1}, {'T', 1}, {'C', 2}, {'M', 1}}) cols[i++] = AddStatusField(c, w);
  // A field takes its letter, a blank, its width and a bar, and the column returned is where its
  // value starts. Width 1 at column 3 puts the next value at 7; the width of 2 at 15 puts the one
  // after it at 20.
  EXPECT_EQ(std::vector<int>(cols, cols + 5), (std::vector<int>{3, 7, 11, 15, 20}));
  DrawStatusLine();
  EXPECT_EQ(Cols(1, 22), "<  \xB3>  \xB3T  \xB3" "C   \xB3M  \xB3 ");
  EXPECT_EQ(pf::AttrAt(1, 1), 0x70);
  EXPECT_EQ(pf::AttrAt(1, 80), 0x70);
  // The window starts below the status line, so scrolling and clearing leave row 1 alone.
  EXPECT_EQ(pf::WindowTopRow(), 2);
  EXPECT_EQ(pf::WhereY(), 2);
  EXPECT_EQ(pf::WhereX(), 1);
  EXPECT_EQ(VideoPtr, pf::ScreenMemory());
}

TEST_F(VideoTest, StatusStackHoldsElevenAndCutsTo26) {
  AddFields();
  EXPECT_EQ(StatusDepth, 1);
  EXPECT_EQ(StatusStack[0], "** ganz außen **"_cp);
  // With the outermost text already there, S2 to S11 fill the stack to 11, and the next push
  // raises code 201 without changing the depth.
  for (int i = 2; i <= 11; ++i) PushStatus("S" + std::to_string(i));
  EXPECT_EQ(StatusDepth, 11);
  try {
    PushStatus("zwoelf");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
  EXPECT_EQ(StatusDepth, 11);

  ResetStatus();
  Text forty(40, 'x');
  for (int i = 0; i < 40; ++i) forty[i] = static_cast<char>('A' + i % 26);
  PushStatus(forty);
  // ResetStatus keeps the outermost text, so this push takes index 1.
  EXPECT_EQ(StatusStack[1], forty.substr(0, 26));
  EXPECT_EQ(Cols(41, 66), forty.substr(0, 26));
  EXPECT_EQ(Cols(67, 67), " ");
  PopStatus();
  // The text is 16 bytes in code page 437, where ß is one byte, so 10 blanks fill the 26 columns.
  EXPECT_EQ(Cols(41, 66), ("** ganz außen **"_cp + Text(10, ' ')));
  PopStatus();
  EXPECT_EQ(StatusDepth, 0);
  EXPECT_EQ(Cols(41, 66), Text(26, ' '));
  // Popping an empty stack does nothing; the depth does not go below 0.
  PopStatus();
  EXPECT_EQ(StatusDepth, 0);
}

TEST_F(VideoTest, StatusTextsStayOffTheScreenWithoutFieldsOrWhenSwitchedOff) {
  PushStatus("ohne Felder");
  EXPECT_EQ(Cols(41, 66), Text(26, ' '));
  AddFields();
  StatusZeileMitFlimmern = false;
  PushStatus("aus");
  // Texts that are not drawn are still stacked, so pushes and pops stay paired whatever the
  // display shows.
  EXPECT_EQ(StatusDepth, 3);
  EXPECT_EQ(Cols(41, 66), Text(26, ' '));
  pf::SetFakeClock(2026, 12, 26, 9, 5, 7);
  StatusTick();
  EXPECT_EQ(Cols(72, 79), "09:05:07");  // the clock still runs
  EXPECT_EQ(Cols(25, 39), Text(15, ' '));
}

TEST_F(VideoTest, StatusTickRefreshesAboutOnceASecondAndAcrossMidnight) {
  AddFields();
  pf::SetFakeClock(2026, 12, 26, 12, 0, 0, 50);
  StatusTick();
  EXPECT_EQ(Cols(72, 79), "12:00:00");
  Text mem = Cols(25, 31);
  EXPECT_EQ(mem.size(), 7u);
  EXPECT_NE(mem.find_last_not_of(' '), Text::npos);
  EXPECT_LE(MinFreeMem, 0x00FFFFFF);
  // 600 ms after the last refresh the clock stays as it is; the further 500 ms make 1.1 s, and the
  // tick after that redraws it.
  pf::AdvanceFakeClock(600);
  StatusTick();
  EXPECT_EQ(Cols(72, 79), "12:00:00");  // not yet due
  pf::AdvanceFakeClock(500);
  StatusTick();
  EXPECT_EQ(Cols(72, 79), "12:00:01");
  pf::SetFakeClock(2026, 12, 26, 23, 59, 59, 90);
  StatusTick();
  pf::SetFakeClock(2026, 12, 27, 0, 0, 0, 10);  // the tick count restarts
  // Just 0.2 s have passed since the last refresh, so the drop in the tick count alone must make
  // this one due. Otherwise the clock would stand still after midnight.
  StatusTick();
  EXPECT_EQ(Cols(72, 79), "00:00:00");
}

TEST_F(VideoTest, StatusStackGoesToTheCallLog) {
  PushStatus("Login");
  PushStatus("Mail");
  WriteStatusStack();
  EXPECT_EQ(Log(), "** ganz außen ** Login Mail \r\n"_cp);
}

TEST_F(VideoTest, ScreenFileIsTheSaveRecordByteForByte) {
  AddFields();
  std::uint8_t* v = pf::ScreenMemory();
  for (int i = 0; i < 4000; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  pf::GotoXY(17, 9);
  TxWrite(CallLogText, "0123456789");
  SaveScreenFile();
  EXPECT_TRUE(ScreenSaved);
  std::string golden;
  for (int i = 0; i < 4000; ++i) golden += static_cast<char>(static_cast<std::uint8_t>(i * 7 + i / 256));
  // After the 4000 screen bytes come the cursor, counted from 0 (17 and 9 become 16 and 8), and
  // the log length of 10 as four bytes, low byte first.
  golden += std::string("\x10\x08\x0A\x00\x00\x00", 6);
  std::string file = box.Read("qVideo.Dat");
  ASSERT_EQ(file.size(), 4006u);
  EXPECT_EQ(file, golden);

  // The next run: a fresh screen with its own status line; what was logged meanwhile appears.
  TxWrite(CallLogText, "\r\nneu");
  TxFlush(CallLogText);
  pf::UseFakeConsole(false);
  // The globals survive within this process, so they are set back by hand to imitate a new run.
  StatusLine.assign(80, ' ');
  StatusFill = 1;
  InitVideo();
  AddFields();
  Text row1 = pf::RowText(1);
  LoadScreenFile();
  EXPECT_FALSE(ScreenSaved);
  // Row 1 belongs to the new run and is not taken from the file.
  EXPECT_EQ(pf::RowText(1), row1);
  EXPECT_EQ(std::memcmp(pf::ScreenMemory() + 160, golden.data() + 160, 160 * 8), 0);  // rows 2-9
  // The cursor returns to row 9, the logged line end moves it to row 10, and the new text covers
  // the first three cells there. That is why row 10 is left out of the comparisons.
  EXPECT_EQ(pf::RowText(10).substr(0, 3), "neu");
  EXPECT_EQ(std::memcmp(pf::ScreenMemory() + 1600, golden.data() + 1600, 2400), 0);  // rows 11-25
  EXPECT_EQ(pf::WhereY(), 10);
  EXPECT_EQ(pf::WhereX(), 4);
}

TEST_F(VideoTest, SaveAndRestoreAroundAChildProgram) {
  AddFields();
  pf::ConsoleWrite("vorher");
  SaveScreen();
  tScreenSave first = ScreenSave;
  pf::ClrScr();
  pf::ConsoleWrite("das Kind");
  // The child's output is on the screen by now; saving again would lose the picture from before it
  // started.
  SaveScreen();  // a second save before the restore changes nothing
  EXPECT_EQ(std::memcmp(&first, &ScreenSave, sizeof first), 0);
  TxWriteLn(CallLogText, " geloggt");
  RestoreScreen();  // the first restore of this run: rows 2-25
  EXPECT_EQ(pf::RowText(2).substr(0, 14), "vorher geloggt");
  EXPECT_FALSE(ScreenSaved);
  // Later restores bring back row 1 as well, then draw the status line over it.
  pf::PutString(1, 41, "STATUS");
  SaveScreen();
  pf::PutString(1, 41, "xxxxxx");
  RestoreScreen();
  // The restored row 1 held STATUS, but the status line drawn over it is blank here, so neither
  // text remains.
  EXPECT_EQ(Cols(41, 46), "      ");
}

TEST_F(VideoTest, WithoutAScreenFileTheWholeCallLogIsReplayed) {
  AddFields();
  TxWrite(CallLogText, "Zeile 1\r\nZeile 2\r\n");
  TxFlush(CallLogText);
  pf::PutString(5, 1, "alter Inhalt");
  LoadScreenFile();
  EXPECT_EQ(pf::RowText(2).substr(0, 8), "Zeile 1 ");
  EXPECT_EQ(pf::RowText(3).substr(0, 8), "Zeile 2 ");
  // The old contents are cleared before the replay, which starts in row 2.
  EXPECT_EQ(pf::RowText(5), Text(80, ' '));
  EXPECT_EQ(pf::AttrAt(1, 1), 0x70);
  EXPECT_FALSE(ScreenSaved);
}

TEST_F(VideoTest, PutScreenTextWritesFromTheColumnAfterTheOffset) {
  pf::PutCell(7, 11, 'a', 0x1E);
  // The offset counts from 0, so 10 is column 11; the colour already in the cell stays.
  PutScreenText(7, 10, "Hallo");
  EXPECT_EQ(pf::RowText(7).substr(10, 5), "Hallo");
  EXPECT_EQ(pf::AttrAt(7, 11), 0x1E);
}

TEST_F(VideoTest, AChangedGuardedTextEndsTheProgram) {
  Text guarded = "C:\\QUOR\\PROT.BAT";
  HeapGuardAdd(guarded);
  HeapGuardCheck();
  // The guard watches the text itself and compares it with the contents noted when it was added,
  // so a guarded text has to live as long as its entry.
  guarded[3] = 'X';
  try {
    HeapGuardCheck();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 204);
  }
  // The log shows the present contents first, then those noted.
  EXPECT_EQ(Log(), "\r\nHeap zerstört: C:\\XUOR\\PROT.BAT <> C:\\QUOR\\PROT.BAT\r\n"_cp);
  HeapGuardRemove(guarded);
  HeapGuardCheck();
  Text more[9];
  for (auto& t : more) HeapGuardAdd(t);  // entries are not reused: this is the tenth
  try {
    // Removing an entry does not free its place: the removed one and the nine above use up ten, so
    // this add raises code 201.
    HeapGuardAdd(guarded);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
  VideoExit(0, true);
}

}  // namespace
}  // namespace quor
