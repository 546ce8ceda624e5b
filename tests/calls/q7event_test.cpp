/*
 * Checks when timed events fall due, how firing one ends the program with its number, and what is
 * remembered afterwards. Each test writes event keys into a configuration, lets the modules read
 * it and moves the fake clock. Due looks at the windows without changing their fired marks, while
 * Fire marks a window, so the order of the two decides what is due next. The marks are kept in
 * qEvent.Dat and have to survive a new start of the unit.
 */
#include "calls/q7event.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

// A box folder with a configuration of event keys, read as at start.
struct Events : ::testing::Test {
  test::TempBox box;
  std::string log, screen;
  std::string oldCwd = std::filesystem::current_path();

  void Start(std::vector<std::pair<std::string, std::string>> keys) {
    // The two base settings go in front of the event keys, so a test lists only what it is about.
    keys.insert(keys.begin(), {{"QuorPath", "'\\'"}, {"ConsoleSocket", "''"}});
    box.WriteConfig(keys);
    ASSERT_EQ(chdir(box.dir.c_str()), 0);
    TxOpenMemory(ConfigScreen, &screen);
    screen.clear();
    // The configuration has to be on disk and the screen text open by now, since the reset reads
    // the settings.
    test::ResetModules(box);
    log.clear();
    TxOpenMemory(CallLogText, &log);
  }
  void At(int hour, int minute, int day = 15) { platform::SetFakeClock(2025, 5, day, hour, minute, 0); }
  // Fires an event the way the due test does; the end of the program is caught.
  int Fire(int n, bool withLog = true) {
    try {
      EventAusloesen(n, withLog);
    } catch (const ProgramEnd& e) {
      return e.code;
    }
    // -1 says that EventAusloesen returned without ending the program.
    return -1;
  }
  int Due() {
    int n = 0;
    // 0 stands for no event due. The call also sets EventFenster to the window that matched.
    return EventFaellig(n) ? n : 0;
  }
  void TearDown() override {
    TxClose(CallLogText);
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
    platform::UseRealClock();
    (void)chdir(oldCwd.c_str());
  }
};

// Without a WurfZeit the limit is 04:00: 90 minutes from 02:30 and 180 from 01:00. At 04:01,
// minute 241 of the day, the window is over and the result is 2880 - 241.
TEST_F(Events, HardLimitDefaultsToTheClosingTime) {
  Start({{"Event55VonZeit", "'02:00'"}, {"Event55BisZeit", "'04:00'"}});
  Text hint;
  At(2, 30);
  EXPECT_EQ(MinutenBisEvent(hint), 90);
  EXPECT_EQ(hint, "Event 55");
  At(1, 0);
  EXPECT_EQ(MinutenBisEvent(hint), 180);
  At(4, 1);
  EXPECT_EQ(MinutenBisEvent(hint), 2880 - 241);
}

// 04:00 still counts and 04:01 does not. Event 56 has no closing time and stays due until the end
// of the day.
TEST_F(Events, DueInsideTheWindowIncludingTheClosingMinute) {
  Start({{"Event55VonZeit", "'02:00'"}, {"Event55BisZeit", "'04:00'"}, {"Event56VonZeit", "'22:00'"}});
  struct Case {
    int h, m, due;
  } cases[] = {{1, 59, 0}, {2, 0, 55}, {4, 0, 55}, {4, 1, 0}, {22, 0, 56}, {23, 59, 56}};
  for (const auto& c : cases) {
    At(c.h, c.m);
    EXPECT_EQ(Due(), c.due) << c.h << ":" << c.m;
  }
  Text hint;
  At(22, 30);
  EXPECT_EQ(MinutenBisEvent(hint), 2880 - 22 * 60 - 30) << "a window without hard limit never counts";
}

TEST_F(Events, HighestNumberFiresFirstAndTheOtherStaysDue) {
  Start({{"Event52VonZeit", "'03:00'"}, {"Event52BisZeit", "'03:30'"},
         {"Event71VonZeit", "'03:00'"}, {"Event71BisZeit", "'03:30'"}, {"Event71Hinweis", "'Packen'"}});
  At(3, 10);
  EXPECT_EQ(Due(), 71);
  EXPECT_EQ(Fire(71), 71);
  EXPECT_NE(log.find(">>> Event 71, Packen, 03:10:00, zuletzt am 01.01.80"), std::string::npos) << log;
  EXPECT_NE(log.find(">>> Limits: 03:00 - 03:30, hartes Limit um 03:30"), std::string::npos);
  EXPECT_EQ(Due(), 52);
  // What was fired is kept across a restart of the program.
  EventUnitInit();
  EXPECT_EQ(Due(), 52);
  // The mark holds for the day, so on the 16th event 71 is due again and comes before 52.
  At(3, 10, 16);
  EXPECT_EQ(Due(), 71);
}

TEST_F(Events, MultiplexWindowsAndTheLogLineNamesTheWindow) {
  Start({{"Event60Multiplex", "2"},
         {"Event60VonZeit.1", "'01:00'"}, {"Event60BisZeit.1", "'01:30'"},
         {"Event60VonZeit.2", "'05:00'"}, {"Event60BisZeit.2", "'05:30'"}, {"Event60WurfZeit.2", "'05:20'"}});
  At(5, 10);
  EXPECT_EQ(Due(), 60);
  EXPECT_EQ(EventFenster, 2);
  Text hint;
  // Counted to the WurfZeit of window 2 at 05:20, not to its closing time at 05:30.
  EXPECT_EQ(MinutenBisEvent(hint), 10);
  Fire(60);
  EXPECT_NE(log.find(">>> Event 60.2, "), std::string::npos) << log;
  EXPECT_EQ(Due(), 0);
}

// Fired at 07:00, outside both windows, event 61 loses the 08:00 window but still runs in the one
// at 10:00.
TEST_F(Events, ManualFiringMarksWindowOneOnly) {
  Start({{"Event61Multiplex", "2"},
         {"Event61VonZeit.1", "'08:00'"}, {"Event61BisZeit.1", "'09:00'"},
         {"Event61VonZeit.2", "'10:00'"}, {"Event61BisZeit.2", "'11:00'"}});
  At(7, 0);
  EXPECT_EQ(Due(), 0);
  Fire(61);  // by hand, before the window
  At(8, 30);
  EXPECT_EQ(Due(), 0);
  At(10, 30);
  EXPECT_EQ(Due(), 61);
}

TEST_F(Events, CodesOutsideTheTableEndWithoutTouchingIt) {
  Start({});
  At(12, 0);
  // 203 has no place in the event table: the program ends with it, but no marks are saved. Event
  // 55 does write the file.
  EXPECT_EQ(Fire(203), 203);
  EXPECT_FALSE(box.Exists("qEvent.Dat"));
  EXPECT_EQ(Fire(55), 55);
  EXPECT_EQ(box.Read("qEvent.Dat").size(), 540u);
}

TEST_F(Events, CommandLineExchangeHasNoEvents) {
  Start({{"Event55VonZeit", "'02:00'"}, {"Event55BisZeit", "'04:00'"}});
  TauschModus = true;
  At(3, 0);
  Text hint = "x";
  EXPECT_EQ(Due(), 0);
  EXPECT_EQ(MinutenBisEvent(hint), 2880);
  // The hint must be left as the caller had it.
  EXPECT_EQ(hint, "x");
}

// The three faults are too many windows, a closing time before the opening time, and a WurfZeit of
// 04:30 after the close at 04:00.
TEST_F(Events, InvertedOrTooManyWindowsStopTheStart) {
  for (auto keys : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"Event60Multiplex", "9"}},
           {{"Event57VonZeit", "'05:00'"}, {"Event57BisZeit", "'04:00'"}},
           {{"Event57VonZeit", "'03:00'"}, {"Event57BisZeit", "'04:00'"}, {"Event57WurfZeit", "'04:30'"}}}) {
    Start(keys);
    int code = -1;
    try {
      // Start reads the keys without ending the program; the refusal with code 99 is raised here.
      CloseConfig();
    } catch (const ProgramEnd& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 99) << keys[0].first;
  }
}

TEST_F(Events, InactiveEventIsListedForTheSysopOnly) {
  Start({{"Event58Aktiv", "FALSE"}, {"Event58Hinweis", "'Backup'"}, {"Event58VonZeit", "'02:00'"},
         {"Event59VonZeit", "'01:00'"}, {"Event59BisZeit", "'01:30'"}, {"Event59Dauer", "15"}});
  // Static for the lambdas without captures, and therefore emptied before use.
  static std::vector<Text> lines;
  lines.clear();
  EventListe([](const Text& l) { lines.push_back(l); }, true);
  ASSERT_EQ(lines.size(), 3u);
  // The sysop's list shows the inactive event 58 with its time columns left blank, even though an
  // opening time is configured.
  EXPECT_EQ(lines[1], "58    01.01.80                      0  Backup");
  EXPECT_EQ(lines[2], "59    01.01.80 01:00 01:30 01:30   15  ");
  lines.clear();
  EventListe([](const Text& l) { lines.push_back(l); }, false);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "01:00 - 01:30     15   ");
}

}  // namespace
}  // namespace quor
