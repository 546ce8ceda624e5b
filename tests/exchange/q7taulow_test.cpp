// The exchange's settings, its timestamps and message ids, and the counting device the outfile is
// written through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "base/q7config.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/q7taulow.h"
#include "exchange/q7zaehl.h"
#include "messages/dialog_fixture.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"
#include "support/msgbox.h"

namespace quor {
namespace {

// Checks the exchange's small building blocks by their results: day and time turned into text and
// back, message ids built from such texts, duplicate capacities corrected while the configuration
// is read, and a text device that counts what passes through it. The id tests run on a message
// box, the others need just a temporary folder or none. The counting device is assigned, opened,
// written and closed in that order; its count, limit and error code are read without naming a
// device, so the tests share them as module state.
TEST(TauschZeit, TimestampsAreNineteenAndTheTwoDigitYear) {
  struct Case {
    int d, m, y;
    // Seconds of the day; 23 * 3600 = 82800 no longer fits 16 bits, while the minutes derived from
    // it do.
    std::int32_t sekunden;
    const char* kurz;
    const char* lang;
  };
  // Year 5 is written as 1905, because the century digits stay 19. A date before 1980 loses its
  // day but keeps its time: 31.12.78 23:00 becomes 198001012300.
  const Case cases[] = {
      {12, 6, 97, 15 * 3600 + 30 * 60 + 59, "199706121530", "19970612153059"},
      {3, 1, 5, 0, "190501030000", "19050103000000"},          // the new century
      {31, 12, 78, 23 * 3600, "198001012300", "19800101230000"},  // before 1980: 01.01.80
      {1, 7, 79, 60, "198001010001", "19800101000100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kurz);
    const std::uint16_t tag = DayNumber(c.d, c.m, c.y);
    // 55859 seconds / 60 gives minute 930, which is 15:30; the 59 seconds show up in the longer
    // form alone.
    EXPECT_EQ(TauschZeitText(tag, static_cast<std::uint16_t>(c.sekunden / 60)), c.kurz);
    EXPECT_EQ(TauschZeitSekText(tag, c.sekunden), c.lang);
  }
}

TEST(TauschZeit, OnlyTextsThatWriteBackTheSameAreValid) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The text is converted and written again for comparison, so 2097 fails (it would return as
  // 1997) and so does 1978 (it would return as 1980). Blanks around the text are no obstacle, and
  // 14 digits are as good as 12; 13 or 15 are not.
  const Case cases[] = {
      {"199706121530", true},    {"19970612153000", true}, {" 199706121530 ", true},
      {"1997061215301", false},  {"20970612153000", false}, {"199702301200", false},
      {"199706122400", false},   {"199706121560", false},   {"1997O6121530", false},
      {"197801011200", false},   {"199706121530000", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both start at 1, so an accepted text must really have filled them in. After a refusal their
    // contents are left unchecked.
    std::uint16_t tag = 1, minuten = 1;
    EXPECT_EQ(TauschZeitLesen(c.text, tag, minuten), c.valid);
    if (c.valid) {
      EXPECT_EQ(tag, DayNumber(12, 6, 97));
      EXPECT_EQ(minuten, 15 * 60 + 30);
    }
  }
}

TEST(TauschConfig, DuplicateCapacitiesOutsideTheirRangeAreCorrectedAndReported) {
  struct Case {
    const char* cfg;
    std::vector<std::string> args;
    std::int16_t pers, allg;
    int messages;
  };
  // 6000 comes down to 5040 with one message, and AllgDupMax keeps its 500. In the second case 0
  // goes up to 1 and 9999 down to 5040, one message for each line.
  const Case cases[] = {
      {"PersDupMax := 6000\r\n", {}, 5040, 500, 1},
      {"AllgDupMax := 0\r\nDupMaxDefaultUser := 9999\r\n", {}, 5040, 1, 2},
      {"", {"/T", "a", "b", "c", "d"}, 2000, 2000, 0},  // the command-line exchange's default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cfg);
    test::TempBox box;
    box.Write("quor.cfg", std::string("QuorPath := '\\'\r\n") + c.cfg);
    std::string screen;
    // The screen is captured before the modules start, since the messages come while the
    // configuration is read. It has to be assigned closed again before the string it writes into
    // goes out of scope.
    TxOpenMemory(ConfigScreen, &screen);
    test::ResetModules(box, c.args);
    EXPECT_EQ(PersDupMax, c.pers);
    EXPECT_EQ(AllgDupMax, c.allg);
    EXPECT_EQ(test::Count(screen, " nicht in 1..5040"), c.messages) << screen;
    EXPECT_TRUE(box.Exists("Tausch/IO")) << "the work folders are made at start";
    EXPECT_TRUE(box.Exists("AsyncTau"));
    TxAssignClosed(ConfigScreen);
  }
}

class MsgIdTest : public test::DialogTest {};

TEST_F(MsgIdTest, NumberTextsAndMadeUpIds) {
  // Box 3 gets a name and appears by it; box 0 has none here and appears as # and its number. In
  // the made-up id the name is lower-cased and its umlaut spelled out, SÜD becoming sued.
  BoxNamen[3] = "SÜD"_cp;
  tPar p{};
  p.Art = 'P';
  p.MsgId.Serial = 27;
  p.MsgId.Box = 3;
  p.BezugId.Serial = 9;
  p.BezugId.Box = 0;
  EXPECT_EQ(MsgNummerText(p, false), "P27@SÜD"_cp);
  EXPECT_EQ(MsgNummerText(p, true), "P9@#0");
  EXPECT_EQ(MsgIdBilden(DayNumber(12, 6, 97), 15 * 60 + 30, p), "199706121530.p27@sued.quornet");
}

TEST_F(MsgIdTest, StoredMessageGivesItsMidLineOrAnIdFromItsAuthorLine) {
  const std::int16_t g = test::MsgBox::Group("TEST", {});
  // The first message carries its own id in a MID line, which is returned without the angle
  // brackets. The second has just an author line, whose date and time become the front of the id.
  const std::uint16_t mit = test::MsgBox::Public(g, "a", "MID: <x1@nord.quornet>\rText\r", 4, 7000, 60);
  const std::uint16_t ohne =
      test::MsgBox::Public(g, "b", "VON: Eva Strauss @ NORD (Do, 12.06.97 15:30)\rText\r", 4, 7000, 60);
  ResPar('A');
  tPar a = *GetPar('A', mit), b = *GetPar('A', ohne);
  EXPECT_EQ(MsgIdText(a), "x1@nord.quornet");
  const Text id = MsgIdText(b);
  // Twelve digits and the dot make 13 characters; the rest depends on the number the message was
  // given, so it is compared with MsgNummerText.
  EXPECT_EQ(id.substr(0, 13), "199706121530.") << id;
  EXPECT_EQ(id.substr(13), LoCaseStr(MsgNummerText(b, false)) + ".quornet");
}

class ZaehlTest : public ::testing::Test {
 protected:
  std::string dir, puffer;
  TextDev t;
  void SetUp() override {
    dir = test::MakeBoxFolder();
    platform::SetBoxFolder(dir);
    ZaehlInit();
  }
  void TearDown() override {
    // The tests close the device themselves, so this close must also cope with one already closed;
    // it matters when a test stops early. It comes before the folder with the file is removed.
    ZaehlSchliessen(t);
    platform::ResetPaths();
    test::RemoveBoxFolder(dir);
  }
};

TEST_F(ZaehlTest, CountsEveryCharacterWhenWrittenLineEndsAsTwo) {
  AssignZaehl(t, "OUT.TXT", puffer);
  ASSERT_TRUE(ZaehlOeffnen(t, 'w'));
  TxWriteLn(t, "0123456789");
  EXPECT_EQ(ZaehlerStand(), 12);
  TxWrite(t, "abc");
  EXPECT_EQ(ZaehlerStand(), 15);
  // The limit counts as reached at equality: 15 of 16 is not full, the 16th character makes it so.
  OutFileMax = 16;
  EXPECT_FALSE(OutFileVoll());
  TxWrite(t, "d");
  EXPECT_TRUE(OutFileVoll());
  ASSERT_TRUE(ZaehlSchliessen(t));
  EXPECT_EQ(test::ReadHostFile(dir + "/OUT.TXT"), "0123456789\r\nabcd");

  // Appending counts what the file already holds.
  AssignZaehl(t, "OUT.TXT", puffer);
  // Assigning sets the count back to 0; opening for append then raises it to the 16 bytes in the
  // file, and "e" with its line end makes 19.
  EXPECT_EQ(ZaehlerStand(), 0);
  ASSERT_TRUE(ZaehlOeffnen(t, 'a'));
  EXPECT_EQ(ZaehlerStand(), 16);
  TxWriteLn(t, "e");
  EXPECT_EQ(ZaehlerStand(), 19);
  ASSERT_TRUE(ZaehlSchliessen(t));
  EXPECT_EQ(test::ReadHostFile(dir + "/OUT.TXT"), "0123456789\r\nabcde\r\n");
}

TEST_F(ZaehlTest, LargeOutputPassesTheBufferWhole) {
  AssignZaehl(t, "OUT.TXT", puffer);
  ASSERT_TRUE(ZaehlOeffnen(t, 'w'));
  const std::string zeile(99, 'x');
  for (int i = 0; i < 2000; ++i) TxWriteLn(t, zeile);
  // 99 characters and two for the line end, 2000 times, are 202000 bytes, more than a 16-bit count
  // could hold.
  EXPECT_EQ(ZaehlerStand(), 2000 * 101);
  ASSERT_TRUE(ZaehlSchliessen(t));
  EXPECT_EQ(test::ReadHostFile(dir + "/OUT.TXT").size(), 2000u * 101);
}

TEST_F(ZaehlTest, ReadingIsRefusedAndWriteErrorsAreKeptForTheClose) {
  AssignZaehl(t, "OUT.TXT", puffer);
  EXPECT_FALSE(ZaehlOeffnen(t, 'r'));
  EXPECT_EQ(ZaehlFehler(), 12);

  // A full disk: the output goes on without a fatal error, the close tells.
  ASSERT_EQ(symlink("/dev/full", (dir + "/FULL.TXT").c_str()), 0);
  AssignZaehl(t, "FULL.TXT", puffer);
  ASSERT_TRUE(ZaehlOeffnen(t, 'w'));
  for (int i = 0; i < 1000; ++i) TxWriteLn(t, std::string(99, 'x'));
  // The count follows what was handed to the device, not what reached the disk.
  EXPECT_EQ(ZaehlerStand(), 1000 * 101);
  EXPECT_FALSE(ZaehlSchliessen(t));
  EXPECT_EQ(ZaehlFehler(), 101);
}

}  // namespace
}  // namespace quor
