/*
 * Drives the caller's text device over a fake line and checks the bytes sent, the flags left
 * behind and the keys handed back. A test feeds keys to the port, writes or reads through the
 * device and compares port->sent. Waits run on the fake clock, so a time-out of two minutes can be
 * measured exactly. The device keeps its state in globals, so loops over cases start each row with
 * Reset() or, in CursorMoves, with ClearSent(). OnlineTime adds a clock set by minutes into the
 * call, and Terminal replays the sent bytes on a screen model for several emulations.
 */
#include "line/q7devio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "support/linefixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

const Text kEsc(1, ctl::ESC);
// The prompt without the ESC hint. With PagingMitESC set the text goes on differently after
// "Leertaste", so counting kPrompt would then find nothing.
const std::string kPrompt = "- Weiter mit Leertaste -";

// One control character as text; the device takes these as commands. As the tests below use them,
// 16 clears to the end of the screen, 17 to the end of the line and 18 the whole screen; 19 to 22
// move the cursor up, down, left and right; 23 and 24 switch highlighting on and off; 26 and 27
// insert and delete a line; 28 and 29 begin and end a title.
Text Code(int c) { return Text(1, static_cast<char>(c)); }

using test::Count;

// A caller on a fake line, the fake clock, a temporary box folder for the call log.
class CallerDevice : public test::CallerLineTest {
 protected:
  void Write(const Text& s) { TxWrite(CallerText, s); }
  void Lines(int n, const Text& text = "x") {
    for (int i = 0; i < n; ++i) TxWriteLn(CallerText, text);
  }
  // Keys that arrive while the box waits (after the output that is written at once).
  void KeysLater(const std::string& keys, int ticks = 2) { port->FeedAfter(ticks, keys); }
  // Meaningful only when part was sent: if find() returns npos, substr() takes the whole output
  // and every line feed is counted. Callers therefore check first that a prompt is expected.
  int LineFeedsBefore(const std::string& part) {
    return Count(port->sent.substr(0, port->sent.find(part)), "\n");
  }
};

// A second start leaves nothing of the first: the whole state afresh, the call log written once.
TEST_F(CallerDevice, InitStartsFromScratch) {
  UserPageLength = 12;
  PagingReset();
  BellCount = 5;
  HartesLimit = 7;
  EventText = "Tausch";
  port->Feed("abc");
  // 60 ms is more than one timer tick of about 55 ms, so CallerKeyPressed() polls the line and
  // moves "abc" into the ring. Without that the ring would be empty before the second start and
  // the check below would prove nothing.
  platform::AdvanceFakeClock(60);
  EXPECT_TRUE(CallerKeyPressed());
  // Not flushed here on purpose of the check: the text must survive the second start and stand in
  // the file once, ahead of "zwei".
  TxWrite(CallLogText, "eins ");
  DevioUnitInit();
  EXPECT_EQ(UserPageLength, 25);
  EXPECT_EQ(PageLength, 25);
  EXPECT_EQ(BellCount, 0);
  EXPECT_EQ(HartesLimit, 100);
  EXPECT_EQ(EventText, "");
  EXPECT_EQ(AnrufEndeProc, &DefaultAnrufEnde);
  EXPECT_EQ(TypeAhead.rd, TypeAhead.wr) << "the ring is empty";
  TxWrite(CallLogText, "zwei");
  TxFlush(CallLogText);
  EXPECT_EQ(test::ReadHostFile(box + "/QCall.Log"), "eins zwei");
}

// --- Paging ----------------------------------------------------------------------------------

TEST_F(CallerDevice, PagingCountsLinesWithText) {
  // The prompt takes the last line of the page, so a length of 25 prompts after 24 line feeds and
  // 23 lines stay below it. With 10 blank lines in front the prompt comes after 10 + 24 = 34
  // feeds. A length of 10 prompts after 9 and again after 18 of the 20 lines; feedsBeforePrompt
  // looks at the first prompt only. Length 0 turns paging off.
  struct Case {
    int pageLength;
    int blankLines;  // before the text lines
    int textLines;
    bool protInput;
    int prompts;
    int feedsBeforePrompt;
  } cases[] = {
      {25, 0, 30, false, 1, 24},
      {25, 0, 24, false, 1, 24},
      {25, 0, 23, false, 0, 0},
      {0, 0, 80, false, 0, 0},
      {25, 10, 24, false, 1, 34},  // blank lines at the start do not count
      {25, 0, 30, true, 0, 0},     // a text upload runs: no prompt
      {10, 0, 20, false, 2, 9},
  };
  for (const auto& c : cases) {
    Reset();
    PageLength = static_cast<std::uint8_t>(c.pageLength);
    ProtInput = c.protInput;
    // Two spaces, because the last row stops at two prompts and each needs a key to go on.
    KeysLater("  ");
    Lines(c.blankLines, "");
    Lines(c.textLines);
    EXPECT_EQ(Count(port->sent, kPrompt), c.prompts) << c.pageLength << "/" << c.textLines;
    if (c.prompts > 0) {
      EXPECT_EQ(LineFeedsBefore(kPrompt), c.feedsBeforePrompt);
    }
    ProtInput = 0;
  }
}

TEST_F(CallerDevice, PagingPromptKeys) {
  // Space, n, N and Return just go on. ^C sets BreakFlag alone, while ^X and ESC set AbortFlag as
  // well. A key the prompt does not know rings the bell and leaves it waiting.
  struct Case {
    std::string keys;
    bool abort, brk;
    int bells;
  } cases[] = {
      {" ", false, false, 0},  {"n", false, false, 0}, {"N", false, false, 0},
      {"\r", false, false, 0}, {"\x03", false, true, 0}, {"\x18", true, true, 0},
      {"\x1b", true, true, 0}, {"x", false, false, 1},
  };
  for (const auto& c : cases) {
    Reset();
    PageLength = 5;
    KeysLater(c.keys);
    if (c.bells) KeysLater(" ", 40);  // after the bell the prompt waits on
    // Four lines fill a page of 5 up to its prompt line, so exactly one prompt appears.
    Lines(4);
    EXPECT_EQ(Count(port->sent, kPrompt), 1) << c.keys;
    EXPECT_EQ(AbortFlag, c.abort) << c.keys;
    EXPECT_EQ(BreakFlag, c.brk) << c.keys;
    EXPECT_EQ(Count(port->sent, "\a"), c.bells) << c.keys;
    // Without emulation the prompt line is ended, not erased.
    EXPECT_EQ(port->sent.substr(port->sent.size() - 2), "\r\n");
  }
}

TEST_F(CallerDevice, PromptWithEscAndErasedWithAnEmulation) {
  PagingMitESC = true;
  SetEmulation(kEmuAnsi);
  PageLength = 3;
  KeysLater(" ");
  Lines(2);
  PagingMitESC = false;
  // The prompt is wiped by a carriage return and the erase sequence, with no line feed, so the
  // next text starts on the same row.
  EXPECT_EQ(port->sent, "x\r\nx\r\n- Weiter mit Leertaste <ESC=Abbruch> -\r" + kEsc + "[K");
}

TEST_F(CallerDevice, ClearScreenPagesFirstOnlyAfterCountedLines) {
  SetEmulation(kEmuVt100);
  PageLength = 25;
  // No line has been counted yet, so the screen is cleared at once; after the two lines further
  // down the same code must prompt first, or the caller would lose text he has not read.
  Write(Code(18));
  EXPECT_EQ(port->sent, kEsc + "[2J");
  port->ClearSent();
  KeysLater(" ");
  Lines(2);
  Write(Code(18));
  EXPECT_EQ(Count(port->sent, kPrompt), 1);
  EXPECT_LT(port->sent.find(kPrompt), port->sent.find(kEsc + "[2J"));
}

TEST_F(CallerDevice, PageLengthIsTheOneTheLoginHandsDown) {
  PagingReset();
  EXPECT_EQ(PageLength, 25) << "no user yet";
  UserPageLength = 12;
  LineCount = 7;
  PagingReset();
  EXPECT_EQ(PageLength, 12);
  EXPECT_EQ(LineCount, 0);
  // Reading a user record is not the line layer's business: a record in place changes nothing.
  AllocAktUser();
  UserPageLength = 30;
  PagingReset();
  EXPECT_EQ(PageLength, 30);
  ::operator delete(AktUser);
  // AktUser is a global, and left as it was it would point at freed memory for whatever runs next.
  AktUser = nullptr;
}

TEST_F(CallerDevice, NeedLinesPagesWhenThePageIsTooShort) {
  // With 20 lines on a page of 25, a block of 5 just fits (20 + 5 = 25) and one of 6 does not, so
  // it prompts. A block of 30 is longer than the page itself and gets no prompt.
  const std::pair<int, int> cases[] = {{6, 1}, {5, 0}, {30, 0}};  // n, prompts after 20 lines
  for (const auto& [n, prompts] : cases) {
    Reset();
    PageLength = 25;
    KeysLater(" ");
    Lines(20);
    NeedLines(n);
    EXPECT_EQ(Count(port->sent, kPrompt), prompts) << n;
  }
}

TEST_F(CallerDevice, LineDelayAfterLineFeedsAndTwiceAfterBells) {
  // The delay is paid before the next character, not after the line feed. "a\r\nb" therefore waits
  // 100 ms ahead of the b, the bell doubles that to 200 ms, and a text that ends in the line feed
  // has waited 0 ms when Write() returns.
  const struct {
    std::string text;
    int ms, bells;
  } cases[] = {{"a\r\nb", 100, 0}, {"a\ab", 200, 1}, {"a\r\n", 0, 0}};  // owed, not yet waited
  for (const auto& c : cases) {
    Reset();
    LineDelay = 100;
    const auto start = platform::MonotonicMs();
    Write(c.text);
    EXPECT_NEAR(static_cast<double>(platform::MonotonicMs() - start), c.ms, 30.0) << c.ms;
    EXPECT_EQ(BellCount, c.bells);
  }
  LineDelay = 0;
}

// --- Flow control ----------------------------------------------------------------------------

TEST_F(CallerDevice, BurstIsThrottledByXoffAndReleasedByXon) {
  // Writing is what takes the waiting burst off the line: the XOFF goes out ahead of the "!"
  // because the ring is filled before the character is sent.
  port->Feed(std::string(230, 'a'));
  Write("!");
  EXPECT_EQ(Count(port->sent, "\x13"), 1);
  EXPECT_EQ(port->sent, "\x13!");
  // The indexes wrap at 256, so the difference cut to eight bits is the number of keys held, even
  // when wr has wrapped past rd.
  EXPECT_EQ(static_cast<std::uint8_t>(TypeAhead.wr - TypeAhead.rd), 230);
  int xonAfter = 0;
  for (int taken = 1; taken <= 230; ++taken) {
    // Stops at the first wrong key. The loop takes exactly the 230 keys held; one read more would
    // wait for input until the time-out.
    ASSERT_EQ(CallerReadKey(), 'a');
    if (xonAfter == 0 && Count(port->sent, "\x11") == 1) xonAfter = taken;
  }
  // 230 - 180 = 50, so the XON comes with the read that brings the ring down to 50 keys and not
  // with any earlier one.
  EXPECT_EQ(xonAfter, 180);  // the ring has drained to 50
  EXPECT_EQ(Count(port->sent, "\x11"), 1);
}

TEST_F(CallerDevice, XoffOnlyWhenFiftyOrFewerPlacesAreFree) {
  // Counted over 256 places, 205 keys leave 51 free and no XOFF is sent, while 206 leave 50 and
  // bring one.
  const std::pair<int, int> cases[] = {{204, 0}, {205, 0}, {206, 1}};  // burst, XOFFs
  for (const auto& [burst, xoffs] : cases) {
    Reset();
    port->Feed(std::string(static_cast<std::size_t>(burst), 'a'));
    Write("!");
    EXPECT_EQ(Count(port->sent, "\x13"), xoffs) << burst;
    EXPECT_EQ(static_cast<std::uint8_t>(TypeAhead.wr - TypeAhead.rd), burst) << burst;
  }
}

TEST_F(CallerDevice, FullRingDropsCharacters) {
  port->Feed(std::string(300, 'b'));
  Write("!");
  // The ring holds at most 255 keys, since with 256 both indexes would be equal and a full ring
  // would look empty. Of the 300 fed, 45 stay at the port.
  EXPECT_EQ(static_cast<std::uint8_t>(TypeAhead.wr - TypeAhead.rd), 255);
  EXPECT_EQ(port->Pending(), 45u);  // left at the line while the ring is full
}

TEST_F(CallerDevice, IdleXonEveryXonPauseTicks) {
  const std::pair<int, int> cases[] = {{200, 3}, {0, 0}};
  for (const auto& [pause, xons] : cases) {
    Reset();
    XonPause = static_cast<std::uint16_t>(pause);
    // 637 ticks contain three full pauses of 200 (at 200, 400 and 600), which gives three XONs; a
    // pause of 0 switches them off.
    KeysLater("k", 637);  // 35 seconds
    EXPECT_EQ(CallerReadKey(), 'k');
    EXPECT_EQ(Count(port->sent, "\x11"), xons) << pause;
  }
  XonPause = 200;
}

// --- Output keys -----------------------------------------------------------------------------

TEST_F(CallerDevice, OutputKeysDuringOutput) {
  // What is typed while output runs is acted on at once instead of being queued: ^S holds the
  // output, ^Q releases it, and ^C or ^X also end the hold. Ordinary keys go into the ring unless
  // they arrive during a hold, and held is the number left there afterwards.
  struct Case {
    std::string typed;
    std::string sent;
    bool abort, brk;
    std::size_t held;
  } cases[] = {
      {"\x13x\x11", "\aabc", false, false, 0},  // ^S, a key (bell), ^Q: nothing enters the ring
      {"\x13\x18", "abc", true, true, 0},
      {"\x13\x03", "abc", false, true, 0},
      {"\x03", "abc", false, true, 0},
      {"\x18yz", "abc", true, true, 0},  // ^X purges what came with it
      {"ab", "abc", false, false, 2},    // type-ahead
  };
  for (const auto& c : cases) {
    Reset();
    port->Feed(c.typed);
    Write("abc");
    EXPECT_EQ(port->sent, c.sent) << c.typed;
    EXPECT_EQ(AbortFlag, c.abort) << c.typed;
    EXPECT_EQ(BreakFlag, c.brk) << c.typed;
    EXPECT_EQ(static_cast<std::uint8_t>(TypeAhead.wr - TypeAhead.rd), c.held) << c.typed;
  }
}

TEST_F(CallerDevice, ControlKeysAreKeysWhileAKeyIsAwaited) {
  // The same bytes that set flags during output come back as plain keys here, because the program
  // is waiting for input when they arrive.
  KeysLater("\x03\x18\x7f");
  EXPECT_EQ(CallerReadKey(), 3);
  EXPECT_EQ(CallerReadKey(), 24);
  EXPECT_EQ(CallerReadKey(), 8);  // DEL is backspace
  EXPECT_EQ(AbortFlag + BreakFlag, 0);
}

TEST_F(CallerDevice, KeyPressedTakesTheLineButNotItsOutputKeys) {
  struct Case {
    std::string typed;
    bool pressed, brk;
  } cases[] = {{"", false, false}, {"a", true, false}, {"\x03", false, true}, {"\x18", false, true}};
  for (const auto& c : cases) {
    Reset();
    port->Feed(c.typed);
    platform::AdvanceFakeClock(60);  // a new tick: the line is polled again
    EXPECT_EQ(CallerKeyPressed(), c.pressed) << c.typed;
    EXPECT_EQ(BreakFlag != 0, c.brk) << c.typed;
    EXPECT_EQ(port->Pending(), 0u) << c.typed;
  }
  port->Feed("b");
  // The clock has not moved since the last poll, so "b" is still at the port and is not seen until
  // the next tick.
  EXPECT_FALSE(CallerKeyPressed()) << "polled once per tick";
  platform::AdvanceFakeClock(60);
  EXPECT_TRUE(CallerKeyPressed());
  EXPECT_EQ(CallerReadKey(), 'b');
}

// --- Umlauts -----------------------------------------------------------------------------------

TEST_F(CallerDevice, UmlautsOutPerSet) {
  // Set 0 spells the umlauts with two letters, so "Größe" goes out as "Groesse"; the other sets
  // swap one byte for one. The literals are split before an e because it is a hex digit and would
  // otherwise be read as part of the escape.
  const std::pair<int, std::string> cases[] = {
      {0, "Groesse AeOeUe"},       {1, "Gr|~e [\\]"},          {2, "Gr\x94\xE1" "e \x8E\x99\x9A"},
      {3, "Gr\x94\x9E" "e \x8E\x99\x9A"}, {4, "Gr\xF6\xDF" "e \xC4\xD6\xDC"}, {5, "Gr\x9A\xA7" "e \x80\x85\x86"},
      {6, "Gr\x84\x9C" "e \xA0\xA4\xA7"}, {7, "Gr\xF0\xFB" "e \x85\x96\x9A"},
  };
  for (const auto& [set, bytes] : cases) {
    Reset();
    UmlautSatz = static_cast<std::uint8_t>(set);
    Write("Größe ÄÖÜ"_cp);
    EXPECT_EQ(port->sent, bytes) << set;
  }
}

TEST_F(CallerDevice, UmlautsInPerSet) {
  // Translation depends on the set chosen: "{" is an umlaut under set 1 but stays "{" under sets 0
  // and 4.
  struct Case {
    int set;
    char typed;
    Text key;
  } cases[] = {
      {1, '{', "ä"_cp},     {1, '~', "ß"_cp},     {1, '[', "Ä"_cp}, {0, '{', "{"},
      {0, 'a', "a"},        {2, '\x81', "ü"_cp},  {3, '\x9E', "ß"_cp}, {4, '\xE4', "ä"_cp},
      {4, '{', "{"},        {5, '\x9A', "ö"_cp},  {7, '\xFB', "ß"_cp},
  };
  for (const auto& c : cases) {
    Reset();
    UmlautSatz = static_cast<std::uint8_t>(c.set);
    KeysLater(std::string(1, c.typed));
    EXPECT_EQ(Text(1, static_cast<char>(CallerReadKey())), c.key) << c.set << " " << c.typed;
  }
}

// --- Time-out and on-line time ------------------------------------------------------------------

TEST_F(CallerDevice, InputTimeOutWarnsThenEndsTheCall) {
  // Two minutes are about 2185 ticks, so idle XONs would mix into port->sent and break the exact
  // comparison below.
  XonPause = 0;
  const auto start = platform::MonotonicMs();
  EXPECT_THROW(CallerReadKey(), RestartCall);
  const auto waited = platform::MonotonicMs() - start;
  EXPECT_EQ(reason, "to");
  EXPECT_EQ(port->sent, "\a\a\a\r\n\r\nTime-Out\r\n\r\n");
  EXPECT_NEAR(static_cast<double>(waited), 120000.0, 500.0);
  EXPECT_EQ(LineDeadline, -1);
  EXPECT_FALSE(CarrierOk);
}

TEST_F(CallerDevice, KeyInTheGraceTimeKeepsTheCall) {
  XonPause = 0;
  // The key falls between the warning bells and the end at 120 seconds, so the bells have been
  // sent but the time-out text has not.
  KeysLater("j", 2100);  // about 115 seconds: after the bells
  EXPECT_EQ(CallerReadKey(), 'j');
  EXPECT_EQ(port->sent, "\a\a\a");
  EXPECT_EQ(ends, 0);
}

class OnlineTime : public CallerDevice {
 protected:
  // The check at m minutes into the call; the text it wrote.
  std::string CheckAt(int minutes, int seconds = 0) {
    // Minutes count from 10:00, so 95 gives 10 + 1 = 11 hours and 35 minutes, 11:35.
    platform::SetFakeClock(2026, 12, 26, 10 + minutes / 60, minutes % 60, seconds);
    // Clears first, so the result holds the text of this check alone. When the check throws,
    // nothing is returned and the test reads port->sent itself.
    port->ClearSent();
    OnlineTimeCheck();
    return port->sent;
  }
};

TEST_F(OnlineTime, WarningsThenTheForcedEnd) {
  HartesLimit = 100;
  ZeitLimit = 90;
  EventText = "Netzanruf";
  EXPECT_EQ(CheckAt(94), "");
  // At minute 95 the caller is 95 - 90 = 5 minutes over ZeitLimit and has 100 - 95 = 5 left to
  // HartesLimit. The next warning comes at 99 with 9 over and 1 left; the minutes between, and a
  // second check within minute 99, stay silent.
  EXPECT_EQ(CheckAt(95), "\r\nSie haben Ihre Onlinezeit bereits um 5 Minuten überzogen!\r\n"
                         "Spätestens in 5 Minuten wird Ihr Anruf beendet.\a\r\n"_cp);
  EXPECT_EQ(CheckAt(96), "");
  EXPECT_EQ(CheckAt(99), "\r\nSie haben Ihre Onlinezeit bereits um 9 Minuten überzogen!\r\n"
                         "Spätestens in 1 Minute wird Ihr Anruf beendet.\a\r\n"_cp);
  EXPECT_EQ(CheckAt(99, 30), "");
  EXPECT_THROW(CheckAt(100), RestartCall);
  EXPECT_EQ(reason, "Wurf");
  EXPECT_EQ(port->sent, "\r\nSie benutzen die QUOR schon über 100 Minuten!\r\n"
                        "Folgendes muß jetzt dringend erledigt werden: Netzanruf.\r\n"
                        "Ihr Anruf wird daher jetzt abgebrochen. Sorry.\r\n\r\n"_cp);
}

TEST_F(OnlineTime, WarningTexts) {
  // m is the minute of the check, e the hard limit and l the caller's own limit. With m at 95, l =
  // 98 leaves 3 minutes, l = 95 is overdrawn without a number, and l = 94 is overdrawn by 1, which
  // needs the singular.
  struct Case {
    int m, e, l;
    std::string first;  // the line after the line end
    bool timeWarned;
  } cases[] = {
      {95, 100, 96, "Ihnen steht noch 1 Minute zur Verfügung!", true},
      {95, 100, 98, "Ihnen stehen noch 3 Minuten zur Verfügung!", true},
      {95, 100, 95, "Sie haben Ihre Onlinezeit überzogen!", false},
      {95, 100, 94, "Sie haben Ihre Onlinezeit bereits um 1 Minute überzogen!", false},
  };
  for (const auto& c : cases) {
    Reset();
    HartesLimit = static_cast<std::int16_t>(c.e);
    ZeitLimit = static_cast<std::int16_t>(c.l);
    TimeWarned = 0;
    const std::string text = CheckAt(c.m);
    // Compares only the first sentence. Where no "Spät" follows, find() gives npos and the whole
    // text is compared.
    EXPECT_EQ(text.substr(0, text.find("Spät"_cp)), "\r\n" + Utf8ToCp437(c.first) + "\r\n");
    EXPECT_EQ(TimeWarned, c.timeWarned) << c.first;
  }
}

TEST_F(OnlineTime, ALaterLimitArmsTheWarningsAgain) {
  HartesLimit = 100;
  ZeitLimit = 100;
  EXPECT_NE(CheckAt(95), "");
  HartesLimit = 130;  // a credited chat moved the limit
  // With the limit at 130 there are 34 minutes left at 96, so nothing is sent; at 125 there are 5
  // left again and the warning returns.
  EXPECT_EQ(CheckAt(96), "");
  EXPECT_NE(CheckAt(125), "");
}

TEST_F(OnlineTime, NoCheckDuringAnExchangeOrACreditedChat) {
  HartesLimit = 10;
  // Half an hour into a call with a hard limit of 10 minutes, an ordinary wait for a key would end
  // the call. The two waits below must still return their key.
  platform::SetFakeClock(2026, 12, 26, 10, 30, 0);
  TauschModus = true;
  KeysLater("k");
  EXPECT_EQ(CallerReadKey(), 'k');
  TauschModus = false;
  ChatLaeuft = 1;
  ChatZeitAnrechnen = true;
  KeysLater("k");
  EXPECT_EQ(CallerReadKey(), 'k');
  ChatLaeuft = 0;
  ChatZeitAnrechnen = false;
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(port->sent.find("Sie"), std::string::npos);
}

// --- End of a call and the call log ------------------------------------------------------------

TEST_F(CallerDevice, EndOfCallBeforeTheCallHandlingIsFatal88) {
  // With this handler a call cannot be ended by the jump to the restart point, so AnrufAbbruch()
  // reports on standard output and raises the fatal error.
  AnrufEndeProc = DefaultAnrufEnde;
  ::testing::internal::CaptureStdout();
  try {
    AnrufAbbruch("cl1");
    ADD_FAILURE() << "returned";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 88);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Fehler bei der QUOR-Initialisierung: cl1. Hilfe!!\n");
  EXPECT_EQ(LineDeadline, -1);
  EXPECT_FALSE(CarrierOk);
  EXPECT_FALSE(Dcd);
}

TEST_F(CallerDevice, EndOfCallWithKeepRunningReturns) {
  // The second argument makes AnrufAbbruch() come back instead of throwing; the call still counts
  // as ended, so TimedOut() is true.
  AnrufAbbruch("event", 1);
  EXPECT_EQ(reason, "event");
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(TimedOut());
}

TEST_F(CallerDevice, CallLogAppendsToQCallLog) {
  // Leaves only the upper-case name in the folder. The host may tell the two spellings apart, so
  // the log must find the existing file by its DOS name and append rather than create a second
  // one.
  std::filesystem::remove(box + "/QCall.Log");
  TxClose(CallLogText);
  { std::FILE* f = std::fopen((box + "/QCALL.LOG").c_str(), "wb"); std::fputs("alt\r\n", f); std::fclose(f); }
  DevioUnitInit();
  TxWriteLn(CallLogText, "Anruf 10:00");
  TxClose(CallLogText);
  std::FILE* f = std::fopen((box + "/QCALL.LOG").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "alt\r\nAnruf 10:00\r\n");
}

TEST_F(CallerDevice, CallLogIsCreatedAndReopened) {
  TxWriteLn(CallLogText, "eins");
  TxClose(CallLogFile);  // closed around a child program
  // Written without opening the log again: the device has to reopen it by itself and append after
  // "eins".
  TxWriteLn(CallLogText, "zwei");
  // The file is read below through a separate handle, which sees only what has been flushed.
  TxFlush(CallLogText);
  std::FILE* f = std::fopen(platform::MapPath("C:\\QCall.Log").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "eins\r\nzwei\r\n");
}

// --- What the caller's terminal shows -----------------------------------------------------------

struct EmuCase {
  // The emulation the box is set to and the terminal model that has to understand its sequences;
  // several emulations share the Ansi model.
  std::uint8_t emulation;
  test::VtKind kind;
};

class Terminal : public CallerDevice, public ::testing::WithParamInterface<EmuCase> {
 protected:
  void SetUp() override {
    CallerDevice::SetUp();
    SetEmulation(GetParam().emulation);
    // Paging off, so that no prompt gets between the sequences under test. The three lines leave
    // the cursor on row 3.
    PageLength = 0;
    Write("Zeile1\r\nZeile2\r\nZeile3");
  }
  // Everything sent so far, on a fresh terminal of the emulation.
  std::unique_ptr<test::VtScreen> Screen() {
    auto s = std::make_unique<test::VtScreen>(GetParam().kind);
    // Starts from a blank terminal each time, so a test that called ClearSent() sees only what was
    // sent after it, without the three lines of SetUp().
    s->Feed(port->sent);
    return s;
  }
  // Takes column before row, while Cell() and the expected pairs in CursorMoves put the row first.
  void At(int col, int row) { Write(CursorPosCode(col, row)); }
};

TEST_P(Terminal, CursorPosition) {
  At(10, 5);
  Write("X");
  auto s = Screen();
  EXPECT_EQ(s->Cell(5, 10).ch, "X");
  EXPECT_EQ(s->CursorRow(), 5);
  EXPECT_EQ(s->CursorCol(), 11);
}

TEST_P(Terminal, ClearScreen) {
  Write(Code(18) + "neu");
  auto s = Screen();
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(s->Row(row).find("Zeile"), std::string::npos);
  // Looks for "neu" in the bytes only; where it lands on the screen is not checked.
  EXPECT_NE(port->sent.find("neu"), std::string::npos);
}

TEST_P(Terminal, ClearToEndOfLineAndScreen) {
  At(3, 1);
  Write(Code(17));
  // Column 4 is the first one cleared, so "Zei" is left of "Zeile2", and row 3 below it goes
  // entirely.
  At(4, 2);
  Write(Code(16));
  auto s = Screen();
  EXPECT_EQ(s->Row(1), "Ze");
  EXPECT_EQ(s->Row(2), "Zei");
  EXPECT_EQ(s->Row(3), "");
}

TEST_P(Terminal, CursorMoves) {
  // Expected row and column after one move from row 5, column 10.
  const std::pair<int, std::pair<int, int>> cases[] = {
      {19, {4, 10}}, {20, {6, 10}}, {21, {5, 9}}, {22, {5, 11}}};
  for (const auto& [code, pos] : cases) {
    port->ClearSent();
    At(10, 5);
    Write(Code(code));
    auto s = Screen();
    EXPECT_EQ(s->CursorRow(), pos.first) << code;
    EXPECT_EQ(s->CursorCol(), pos.second) << code;
  }
}

TEST_P(Terminal, InsertAndDeleteLine) {
  At(1, 2);
  Write(Code(26));
  auto s = Screen();
  EXPECT_EQ(s->Row(2), "");
  EXPECT_EQ(s->Row(3), "Zeile2");
  At(1, 1);
  // After the insertion the rows are Zeile1, blank, Zeile2, Zeile3; deleting the first moves the
  // blank to row 1 and Zeile2 back to row 2.
  Write(Code(27));
  s = Screen();
  EXPECT_EQ(s->Row(1), "");
  EXPECT_EQ(s->Row(2), "Zeile2");
}

TEST_P(Terminal, Highlight) {
  // The line end puts the two letters on row 4, below the text of SetUp().
  Write("\r\n" + Code(23) + "A" + Code(24) + "B");
  auto s = Screen();
  const auto a = s->Cell(4, 1), b = s->Cell(4, 2);
  if (GetParam().kind == test::VtKind::Vt52) {
    EXPECT_TRUE(a.reverse);
    EXPECT_FALSE(b.reverse);
  } else {
    EXPECT_TRUE(a.bold);
    EXPECT_FALSE(b.bold);
  }
}

// Test names are built from the emulation number, since the terminal kind repeats and names within
// a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Emulations, Terminal,
                         ::testing::Values(EmuCase{kEmuVt100, test::VtKind::Ansi},
                                           EmuCase{kEmuVt52, test::VtKind::Vt52},
                                           EmuCase{kEmuBasis108, test::VtKind::Basis108},
                                           EmuCase{kEmuAnsi, test::VtKind::Ansi},
                                           EmuCase{kEmuAnsiFarbe, test::VtKind::Ansi}),
                         [](const auto& info) { return "Emulation" + std::to_string(info.param.emulation); });

TEST_F(CallerDevice, ColoursOfTheAnsiColourEmulation) {
  SetEmulation(kEmuAnsiFarbe);
  SetAnsiColours(3, 4, 6, 2);  // yellow on blue, cyan titles, green select characters
  // The five letters land in columns 1 to 5. T, between codes 28 and 29, has the title colour; x
  // shows that 29 restores the normal one; S is bold in the select colour and y is normal again.
  Write(Code(24) + "t" + Code(28) + "T" + Code(29) + "x" + Code(23) + "S" + Code(24) + "y");
  test::VtScreen s;
  s.Feed(port->sent);
  const struct {
    int col, fg, bg;
    bool bold;
  } cells[] = {{1, 3, 4, false}, {2, 6, 4, false}, {3, 3, 4, false}, {4, 2, 4, true}, {5, 3, 4, false}};
  for (const auto& c : cells) {
    const auto cell = s.Cell(1, c.col);
    EXPECT_EQ(cell.fg, c.fg) << c.col;
    EXPECT_EQ(cell.bg, c.bg) << c.col;
    EXPECT_EQ(cell.bold, c.bold) << c.col;
  }
}

TEST_F(CallerDevice, NoEmulationSendsNoSequences) {
  Write("a" + Code(18) + Code(17) + CursorPosCode(10, 5) + Code(23) + "b");
  // Without an emulation every control code is swallowed, cursor positioning included, and only
  // the two letters reach the line.
  EXPECT_EQ(port->sent, "ab");
}

TEST_F(CallerDevice, LocalCallWithEmulationActsOnTheLocalScreen) {
  OnLine = false;
  SetEmulation(kEmuAnsi);
  // The window starts at screen row 2, so its row 5 is screen row 2 + 5 - 1 = 6, and clearing it
  // puts the cursor on row 2.
  platform::SetWindow(2, 25);
  Write(CursorPosCode(10, 5));
  EXPECT_EQ(platform::WhereX(), 10);
  EXPECT_EQ(platform::WhereY(), 6);  // row 5 of the window below the status line
  Write(Code(18));
  EXPECT_EQ(port->sent, "");
  EXPECT_EQ(platform::WhereY(), 2);
  OnLine = true;
}

TEST_F(CallerDevice, LocalEchoSkipsTheSequences) {
  SetEmulation(kEmuVt100);
  LocalEcho = true;
  Write(Code(17) + CursorPosCode(10, 5));
  // Back at 0 after two whole sequences, so neither leaves a skip pending for the text that
  // follows.
  EXPECT_EQ(EchoSkip, 0);
  EXPECT_EQ(port->sent, kEsc + "[K" + kEsc + "[5;10H");
  LocalEcho = false;
}

// The beep's wait is its tone's: the sysop's console (here the fake one) waits it out, a console
// without a terminal has no speaker and goes on at once.
TEST_F(CallerDevice, BeepWaitsOnlyWhereItCanBeHeard) {
  const std::int64_t vorher = platform::MonotonicMs();
  LocalBeep(500, 100);
  EXPECT_GE(platform::MonotonicMs() - vorher, 100);
  platform::UseRealConsole();
  // The short bound below means something only for a console without a speaker; one that can sound
  // the tone would wait it out.
  ASSERT_TRUE(platform::ConsoleWithoutSpeaker());
  const std::int64_t dann = platform::MonotonicMs();
  LocalBeep(500, 100);
  // Less than one timer tick, against 100 ms for the tone.
  EXPECT_LT(platform::MonotonicMs() - dann, 55);
  platform::UseFakeConsole();
}

}  // namespace
}  // namespace quor
