/*
 * Drives whole runs through the public messages as a caller would and checks what reached the
 * line. Each test queues its keys first, because Abrufe reads them while it runs and returns only
 * when the run is over; the output is then compared by the message numbers in the headers and by
 * the closing or refusal texts. The second result is the last-read number, which a run may move in
 * AktUser and in the stored user record. The expected numbers all rest on the ten messages of the
 * fixture.
 */
#include "messages/q7abruf.h"

#include <gtest/gtest.h>

#include "messages/abruf_fixture.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

class Abruf : public test::AbrufTest {};

TEST_F(Abruf, RunsShowTheirMessagesAndMoveTheLastReadNumber) {
  struct Case {
    const char* name;
    char mode;
    bool dialog;
    std::uint16_t last;
    const char* keys;
    std::vector<int> shown;
    const char* endText;  // "" when none is written
    std::uint16_t lastAfter;
  };
  // With no last-read number the start is yesterday at minute 630: message 2 (minute 600) is too
  // old and 3 (minute 660) is the first shown. 4 and 9 are in groups he does not read and 6 is
  // deleted, which leaves 3, 5, 7, 8, 10. The runs by group or keyword leave the last-read number
  // alone.
  const Case cases[] = {
      {"new since the last call", 'N', false, 0, "", {3, 5, 7, 8, 10}, "", 10},
      {"new from last-read + 1", 'N', false, 4, "", {5, 7, 8, 10}, "", 10},
      {"nothing new", 'N', false, 10, "", {}, "Keine neue Mitteilung.", 10},
      {"last-read beyond the base", 'N', false, 40, "", {3, 5, 7, 8, 10}, "", 10},
      {"all", 'A', false, 0, "", {1, 2, 3, 5, 7, 8, 10}, "", 10},
      {"all in dialog to the end", 'A', true, 0, "NNNNNN", {1, 2, 3, 5, 7, 8, 10},
       "Keine nächste Mitteilung.", 10},
      {"from a number, its group unread", '#', false, 0, "4\r", {4, 5, 7, 8, 10}, "", 10},
      {"from a number beyond the base", '#', false, 0, "99\r", {}, "Keine Mitteilung nach #10.", 0},
      {"back to the first in dialog", '#', true, 0, "3\rLLL", {3, 2, 1},
       "Keine frühere Mitteilung vor #1.", 3},
      {"from a date", 'D', false, 0, "22.12.26\r", {2, 3, 5, 7, 8, 10}, "", 10},
      {"today", 'D', false, 0, "23.12.26\r", {5, 7, 8, 10}, "", 10},
      {"a group outside the reader set", 'G', false, 0, "FREMD\rA", {4}, "", 0},
      {"new in a group", 'G', false, 0, "TECHNIK\rN", {3, 5, 10}, "", 0},
      {"keyword with OE finds the umlaut", 'S', false, 0, "oel\r", {5}, "", 0},
      {"a word of the body only", 'S', false, 0, "tun\r", {},
       "Keine Mitteilung mit dem Stichwort TUN.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in memory only, and the cases share one caller and one base, so each case has to give
    // its own start value.
    AktUser->LetzteAllg = c.last;
    Keys(c.keys);
    log.clear();
    Abrufe(c.mode, c.dialog);
    const std::string out = Sent();
    EXPECT_EQ(Gezeigt(out), c.shown) << out;
    const std::string end = Utf8ToCp437(c.endText);
    if (end.empty()) {
      // The end texts in the table start with this word, so its absence shows that none was
      // written.
      EXPECT_EQ(out.find("Keine "), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find(end + "\r\n"), std::string::npos) << out;
    }
    EXPECT_EQ(AktUser->LetzteAllg, c.lastAfter);
    tBen* stored = GetULD(4);
    ASSERT_NE(stored, nullptr);
    // When the number does not move, the stored record may still hold the result of an earlier
    // case, so it is compared only after a change.
    if (c.lastAfter != c.last) {
      EXPECT_EQ(stored->LetzteAllg, c.lastAfter);
    }
    // 40 + 1 = 41 lies beyond message 10, so the number falls back to 0 and the run starts from
    // the date of the last call.
    if (c.last == 40) {
      EXPECT_NE(log.find("<Last 41 -> 0>"), std::string::npos) << log;
    }
  }
}

// From 3 the keys go to its question 2 (-), back to the entry 3 (0), get the explanation as he is
// already there (0), find no earlier answer (<), go on to 5 (>), find no answer to it (+) and
// finish (F).
TEST_F(Abruf, TheDialogFollowsTheCommentChain) {
  Keys("3\r-00<>+F");
  Abrufe('#', true);
  const std::string out = Sent();
  EXPECT_EQ(Gezeigt(out), (std::vector<int>{3, 2, 3, 5}));
  const char* texts[] = {"Nach \"Rumhangeln\" im Dialog kommen sie mit (0) wieder zu\r\n"
                         "der Msg zurück, die Ihr Einstieg in den Dialog war.",
                         "\r\nWeitere Antworten gibt's nicht.\r\n",
                         "\r\nZu dieser Mitteilung gibt's keine Antwort.\r\n"};
  // Each search starts where the last text was found, so the texts must also come in this order.
  std::size_t at = 0;
  for (const char* t : texts) {
    std::size_t found = out.find(Utf8ToCp437(t), at);
    ASSERT_NE(found, std::string::npos) << t << "\n" << out;
    at = found;
  }
  // The three are 3, 5 and 9; the one in INTERN counts although he may not read it.
  EXPECT_NE(out.find("- Hierzu gibt es 3 Kommentare -"), std::string::npos);
  EXPECT_NE(out.find("- Weitere Antwort(en) mit (>) -"), std::string::npos);
  EXPECT_NE(out.find("- Weitere Antwort(en) mit (<) und (>) -"), std::string::npos);
  EXPECT_NE(out.find(Utf8ToCp437("Dialog : (K)ommentieren (N)ächste (L)etzte (A)nsehen (-)Frage "
                                 "(+)Antwort")),
            std::string::npos);
  EXPECT_EQ(out.find("Keine "), std::string::npos) << "F ends the run without an end text";
  // Message 5 was reached along the chain, and that does not move the number past the entry.
  EXPECT_EQ(AktUser->LetzteAllg, 3);
}

// The parent of 10 is not in the base, 2 is no comment, and the comment after 5 is 9 in INTERN.
TEST_F(Abruf, DialogRefusalsForMissingAndForbiddenMessages) {
  struct Case {
    const char* keys;
    const char* text;
  };
  const Case cases[] = {
      {"10\r-F", "\r\nDie kommentierte Mitteilung ist leider nicht da.\r\n"},
      {"2\r-F", "\r\nDiese Mitteilung ist keine Antwort.\r\n"},
      {"5\r>F", "\r\nZugriff auf die Kommentar-Gruppe nicht möglich\r\n"},
      // The comment is refused by the group's write rule.
      {"5\rKF", "In dieser Gruppe dürfen nur Mitglieder schreiben.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    Abrufe('#', true);
    const std::string out = Sent();
    EXPECT_NE(out.find(Utf8ToCp437(c.text)), std::string::npos) << out;
    // After a refused comment the message is shown again, hence two headers; in these keys only
    // that case has K at index 2.
    EXPECT_EQ(Gezeigt(out).size(), c.keys[2] == 'K' ? 2u : 1u) << out;
  }
  // User number 0 stands for a caller who is not registered, and he is turned away with a
  // different text.
  AktUserNr = 0;
  Keys("5\rKF");
  Abrufe('#', true);
  EXPECT_NE(Sent().find(Utf8ToCp437("Das können nur eingetragene Benutzer.")), std::string::npos);
}

// Unlike a last-read number beyond a filled base, which is reset, the 5 is kept here. The base is
// closed before its files are replaced, and the index is cleared because it still describes the
// ten messages.
TEST_F(Abruf, AnEmptyBaseWithAStartNumberIsItsEnd) {
  CloseMsgBase();
  box.Write("MSG-ALLG.PAR", "");
  box.Write("MSG-ALLG.DAT", "");
  MsgIdxClear();
  MsgIndex();
  AktUser->LetzteAllg = 5;
  Abrufe('N', false);
  EXPECT_NE(Sent().find("Keine neue Mitteilung.\r\n"), std::string::npos);
  EXPECT_EQ(AktUser->LetzteAllg, 5);
}

}  // namespace
}  // namespace quor
