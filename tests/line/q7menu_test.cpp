// The menu driver on a fake line with the fake clock: layouts by help level, keys, the quick
// logout, the time limit and its warning, the time field, the list's row and the key trail.
#include "line/q7menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Count;

// The first entry is the title and the items follow it. "-" is a separator without a key of its
// own, so the short layout lists L and Z, and pressing "-" counts as a wrong key.
const tMenu kLesen = {"Test", "(L)esen", "-", "(Z)urück"_cp};

// Each test queues the caller's keys, runs MenueAuswahl on the fake line and compares the returned
// key and the bytes in Sent(). When the driver ends the call instead, it throws RestartCall, and
// the test then reads the global reason.
class MenuDriver : public test::CallerLineTest {
 protected:
  // Static because the hook set in SetUp is a lambda without captures. It outlives a single test,
  // so SetUp sets it back to 0.
  static inline int farewells = 0;

  void SetUp() override {
    CallerLineTest::SetUp();
    XonPause = 0;  // the clock jumps; no XON on an idle line
    // One counter holds two facts: a farewell with showEnd adds 100, one without it adds 1. A
    // total of 1 therefore means exactly one farewell, and that without showEnd.
    MenuAbschiedHook = [](bool showEnd) { farewells += showEnd ? 100 : 1; };
    farewells = 0;
    // Both limits lie far above the call times used here, so a test meets the time limit just
    // where it lowers ZeitLimit itself.
    HartesLimit = 1000;
    ZeitLimit = 600;
    RestzeitZeigen = 0;
    UserPageLength = 0;
  }

  // The call started at 10:00:00; the clock now stands minutes:seconds later.
  static void StartAt(int minutes, int seconds) {
    platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
    SetStartTime();
    platform::SetFakeClock(2026, 12, 26, 10 + minutes / 60, minutes % 60, seconds);
  }
};

TEST_F(MenuDriver, ShortLayoutWithAndWithoutBangLogout) {
  MenueHilfe = 0;
  Keys({"l"});
  EXPECT_EQ(MenueAuswahl(kLesen), 'L');
  EXPECT_EQ(Sent(), "\r\n<00:00> Test: L,Z,?,!: L\r\n");
  EXPECT_EQ(KeyTrail, "<nix>;L");

  BangLogout = false;
  // Sent() is emptied between the passes but KeyTrail is not. The trail grows from L to L;Z, and
  // the refused "!" leaves no entry in it.
  port->ClearSent();
  Keys({"!", "Z"});  // "!" is an unknown key now: bell and the menu again
  EXPECT_EQ(MenueAuswahl(kLesen), 'Z');
  EXPECT_EQ(Sent(), "\r\n<00:00> Test: L,Z,?: \a\r\n<00:00> Test: L,Z,?: Z\r\n");
  EXPECT_EQ(KeyTrail, "<nix>;L;Z");
}

TEST_F(MenuDriver, KeysOfAPass) {
  MenueHilfe = 2;
  // Bells and prompts tell the reactions apart: a wrong key rings once and prints the prompt a
  // second time, while an ignored control key does neither.
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    char result;
    int bells;
    int prompts;
  } cases[] = {
      {"a wrong key", {"x", "L"}, 'L', 1, 2},
      {"control keys are ignored", {"\x01", "L"}, 'L', 0, 1},
      {"CR shows the list, then a key", {"\r", "Z"}, 'Z', 0, 1},
      {"the separator is no item", {"-", "L"}, 'L', 1, 2},
  };
  for (const auto& c : cases) {
    port->ClearSent();
    Keys(c.keys);
    EXPECT_EQ(MenueAuswahl(kLesen), c.result) << c.what;
    EXPECT_EQ(Count(Sent(), "\a"), c.bells) << c.what;
    EXPECT_EQ(Count(Sent(), "Test: "), c.prompts) << c.what;
  }
}

TEST_F(MenuDriver, FullListWithoutEmulation) {
  MenueHilfe = 2;
  Keys({"\r", "L"});  // CR shows the full list even at level 2
  EXPECT_EQ(MenueAuswahl(kLesen), 'L');
  // The separator becomes a rule as wide as the longest item, eight dashes for "(Z)urück". With an
  // emulation the brackets give way to highlighting, so the next test expects six.
  EXPECT_EQ(Sent(), "\r\n<00:00> Test: \r\n\r\n\r\n(L)esen\r\n--------\r\n(Z)urück\r\n\r\n"
                    "Eingabe: (Schnell-Logout mit (!)) L\r\n"_cp);
}

TEST_F(MenuDriver, FullListPlacedWithAnEmulation) {
  MenueHilfe = 1;
  SetEmulation(kEmuAnsi);
  UserPageLength = 25;
  PagingReset();
  Keys({"Z"});
  EXPECT_EQ(MenueAuswahl(kLesen), 'Z');
  EXPECT_EQ(MenuTop, 9);  // (25 - 3 - 4) / 2
  const std::string on = "\x1b[1m", off = "\x1b[0m";
  // The rows follow from MenuTop = 9: the prompt stands there, the three items begin two rows
  // lower at 11, and the input line is at 15, with row 14 left free.
  EXPECT_EQ(Sent(), "\r\n" + off + "\x1b[2J\x1b[9;20H<00:00> Test: " + off +  // prompt line
                        "\x1b[11;20H" + on + "L" + off + "esen" + off +        // items
                        "\x1b[12;20H------" + off +                            // padded to 6
                        "\x1b[13;20H" + on + "Z" + off + "urück"_cp + off +
                        "\x1b[15;20HEingabe: (Schnell-Logout mit " + on + "!" + off + ") " + off +
                        "Z\r\n");
}

TEST_F(MenuDriver, MenuTopFromThePageLength) {
  // The top row is (page length - items - 4) / 2, rounded down and at least 1. 25 lines with 14
  // items give 7 / 2 = 3, and 20 lines with 20 items would be negative, so 1. The 40-line page
  // still gives 9, the value for 25 lines, and not 16.
  struct Case {
    std::uint8_t pageLength;
    int items;
    int top;
  } cases[] = {{25, 14, 3}, {0, 14, 1}, {25, 3, 9}, {40, 3, 9}, {20, 20, 1}};
  for (const auto& c : cases) {
    tMenu m{"Viele"};
    int n = 0;
    // MenuItemAdd raises n itself, and MenueAuswahl is then told this count. Twenty items reach
    // the letter T, so each has a different key.
    for (int i = 0; i < c.items; ++i) MenuItemAdd(m, n, "(" + Text(1, static_cast<char>('A' + i)) + ")");
    UserPageLength = c.pageLength;
    PagingReset();
    MenueHilfe = 2;
    Keys({"A"});
    EXPECT_EQ(MenueAuswahl(m, n), 'A');
    EXPECT_EQ(MenuTop, c.top) << int(c.pageLength) << "/" << c.items;
  }
}

TEST_F(MenuDriver, QuickLogout) {
  MenueHilfe = 0;
  Keys({"!", "N", "L"});
  EXPECT_EQ(MenueAuswahl(kLesen), 'L');
  // After N the menu has to come back with a new prompt, and the waiting L is then taken as a
  // normal choice.
  EXPECT_NE(Sent().find("\r\nSofort ausloggen? (J/N) N\r\n\r\n<00:00> Test: "), std::string::npos);
  EXPECT_EQ(farewells, 0);
  Keys({"!", "J"});
  EXPECT_THROW(MenueAuswahl(kLesen), RestartCall);
  EXPECT_EQ(reason, "le");
  EXPECT_EQ(farewells, 1);  // the farewell without the farewell file
}

TEST_F(MenuDriver, TimeLimitWarningOnceThenTheEnd) {
  MenueHilfe = 0;
  ZeitLimit = 60;
  // At 59:10 of 60 minutes 50 seconds are left, which the warning rounds up to one minute.
  // TimeWarned then keeps the second pass from repeating it.
  StartAt(59, 10);
  Keys({"L"});
  EXPECT_EQ(MenueAuswahl(kLesen), 'L');
  EXPECT_EQ(Sent(), "\r\nIhnen steht noch 1 Minute Onlinezeit zur Verfügung!\a\r\n"
                    "<59:10> Test: L,Z,?,!: L\r\n"_cp);
  EXPECT_EQ(TimeWarned, 1);
  port->ClearSent();
  Keys({"L"});
  EXPECT_EQ(MenueAuswahl(kLesen), 'L');
  EXPECT_EQ(Sent().find("Onlinezeit"), std::string::npos);

  // Reaching the limit exactly is enough to end the call. No key is queued, since the check comes
  // before any input is read.
  StartAt(60, 0);
  port->ClearSent();
  EXPECT_THROW(MenueAuswahl(kLesen), RestartCall);
  EXPECT_EQ(reason, "TO");
  EXPECT_EQ(Sent(), "\r\n\r\nSie benutzen die QUOR schon über 60 Minuten!\r\n"
                    "Damit ist Ihr Zeitlimit überschritten. Dieser Anruf\r\n"
                    "wird daher jetzt abgebrochen.\r\n\r\n"_cp);
}

TEST_F(MenuDriver, TimeField) {
  MenueHilfe = 0;
  // With restzeit the field shows the limit minus the elapsed time, in reversed brackets: 30:00 -
  // 12:30 = 17:30. Without it the field shows the elapsed time, with three digits from 100 minutes
  // on.
  struct Case {
    int m, s, limit;
    bool restzeit;
    std::string field;
  } cases[] = {
      {105, 7, 120, false, "<105:07>"},
      {12, 0, 30, true, ">18:00<"},
      {12, 30, 30, true, ">17:30<"},
      {3, 5, 30, false, "<03:05>"},
  };
  for (const auto& c : cases) {
    StartAt(c.m, c.s);
    ZeitLimit = static_cast<std::int16_t>(c.limit);
    RestzeitZeigen = c.restzeit;
    port->ClearSent();
    Keys({"L"});
    EXPECT_EQ(MenueAuswahl(kLesen), 'L');
    EXPECT_EQ(Sent().substr(0, 2 + c.field.size()), "\r\n" + c.field) << c.field;
    // AnrufDauer holds the elapsed time even when the field shows the remaining time: the >18:00<
    // case still expects 12.
    EXPECT_EQ(AnrufDauer.substr(0, AnrufDauer.find(':')), std::to_string(c.m).size() < 2
                                                             ? "0" + std::to_string(c.m)
                                                             : std::to_string(c.m));
    EXPECT_EQ(reason, "");
  }
}

TEST_F(MenuDriver, SysopBreakIn) {
  BreakInRequest = true;
  EXPECT_THROW(MenueAuswahl(kLesen), RestartCall);
  EXPECT_EQ(reason, "BRK");
  // The request must be used up by the call it ends, or the next call would be broken off as well.
  EXPECT_FALSE(BreakInRequest);
  EXPECT_EQ(Sent(), "\r\nEs tut uns leid, aber wir müssen DRINGEND an den Rechner.\r\nTschüß ...\r\n"_cp);
}

TEST_F(MenuDriver, MarkKeyOnlyAndItemAdd) {
  EXPECT_EQ(MarkKeyOnly("(L)esen"), "(L)esen");
  SetEmulation(kEmuVt100);
  // Brackets around a single character become highlight marks, while "(ab)" stays as text. The
  // literal is split after \x18 because the "e" that follows would be read as another hex digit.
  EXPECT_EQ(MarkKeyOnly("(L)esen (ab) (!)"), "\x17L\x18" "esen (ab) \x17!\x18");
  tMenu m{"Titel"};
  int n = 0;
  // Items are cut to 45 characters. n counts the items, and the first goes to m[1] because m[0]
  // holds the title.
  MenuItemAdd(m, n, Text(50, 'x'));
  MenuItemAdd(m, n, "(B)");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(m[1], Text(45, 'x'));
  EXPECT_EQ(m[2], "(B)");
}

}  // namespace
}  // namespace quor
