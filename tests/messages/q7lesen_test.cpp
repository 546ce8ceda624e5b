/*
 * Drives the reading and writing menus, the sayings, the mailbox title, the keyword list and the
 * caller's own messages with typed keys, and checks the text sent back and the records left
 * behind. Run queues a whole key string before it calls the menu function, so the string has to
 * answer the prompts in their order, down to the key that leaves the menu. The fixtures store
 * messages in a fixed order and the tests name them by the numbers that order yields. Days count
 * from heute, which is 23.12.26, so heute - 1 is the 22.12.26 typed as a date.
 */
#include "messages/q7lesen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "line/q7text.h"
#include "messages/pers_fixture.h"
#include "messages/q7msgein.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/msgbox.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

using Strings = std::vector<std::string>;
using test::MsgBox;

// Texts go out in code page 437, so umlauts stand as bytes such as \x94. Where a letter from a to
// f follows such a byte the literal is split, as in "\x99""ffentliche", because a hex escape takes
// in the hex digits behind it.
const std::string kNurEingetragene = "Das k\x94nnen nur eingetragene Benutzer.";

class Lesen : public test::PersTest {
 protected:
  void SetUp() override {
    PersTest::SetUp();
    MenueHilfe = 1;
  }
  // Sent hands over what was sent since its last call, so one test can call Run repeatedly and
  // judge each output alone. As f is a plain function pointer, a function with a parameter has to
  // be wrapped in a lambda without captures, as MittStat is.
  std::string Run(const std::string& keys, void (*f)()) {
    Keys(keys);
    f();
    return Sent();
  }
};

TEST_F(Lesen, TheMenusWithAndWithoutSeparators) {
  for (const bool trenner : {true, false}) {
    SCOPED_TRACE(trenner ? "separators" : "none");
    MenueTrenner = trenner;
    const std::string abruf = Run("Z", MittAbruf);
    // Comparing the search result with trenner covers both rounds in one check: the heading must
    // be there with separators and missing without them.
    EXPECT_EQ(abruf.find("--- \x99""ffentliche Mitt.: --") != std::string::npos, trenner) << abruf;
    for (const char* item : {"(P)ers\x94nliche Mitteilungen", "mit (K)ommentarverkettung", "ab (#)Nummer lesen (nonstop)",
                             "Stichw\x94rter (S)uchen", "(B)l\x94""de Spr\x81""che", "(Z)ur\x81""ck zum Hauptmen\x81"})
      EXPECT_NE(abruf.find(item), std::string::npos) << item;
    const std::string hinterl = Run("Z", MittHinterl);
    EXPECT_NE(hinterl.find("(G)ruppen-Mitteilung"), std::string::npos) << hinterl;
    EXPECT_NE(hinterl.find("Fach(T)itel ansehen/\x84ndern"), std::string::npos) << hinterl;
    EXPECT_EQ(hinterl.find("\r\n--") != std::string::npos, trenner) << hinterl;
  }
}

TEST_F(Lesen, ANewcomerUnderTheLockWritesPubliclyButNotIntoAGroup) {
  MsgEinHooks.neulingSperre = [] { return true; };
  // G is typed although the menu does not offer it, and it must not swallow the keys behind it. O
  // then takes the keyword, the text up to the dot and S to save; Z leaves the menu.
  const std::string out = Run("G" "O" "Thema\r" "Hallo alle\r.\r" "S" "Z", MittHinterl);
  EXPECT_EQ(out.find("(G)ruppen-Mitteilung"), std::string::npos) << out;
  EXPECT_NE(out.find("Wird eingetragen als #1\r\n"), std::string::npos) << out;
  const auto pub = Stored('A');
  // ASSERT ends the test when nothing was stored, since pub[0] would then read from an empty
  // vector.
  ASSERT_EQ(pub.size(), 1u);
  EXPECT_EQ(pub[0].first.Empfaenger, OeffGrup);
  EXPECT_EQ(pub[0].first.Betreff.str(), "Thema");
}

TEST_F(Lesen, AGuestIsRefusedTheItemsOfRegisteredCallers) {
  // The guest has number 0, and it is set in both the global and the loaded user record so that
  // the two agree.
  AktUserNr = 0;
  AktUser->Nummer = 0;
  std::string out = Run("LITGZ", MittHinterl);
  // L, I, T and G bring one refusal each, which makes 4; Z is not refused and ends the menu.
  EXPECT_EQ(Count(out, kNurEingetragene), 4) << out;
  out = Run("PZ", MittAbruf);
  EXPECT_EQ(Count(out, kNurEingetragene), 1) << out;
  EXPECT_EQ(out.find("Lesen: "), std::string::npos);
}

TEST_F(Lesen, TheMessageMenuReadsThePersonalMessages) {
  Pm(1, 4, "Frage", "Wie geht es?");
  // P opens the personal messages, the first N picks the new ones, the second N marks the shown
  // message as read ('G'), and Z leaves the message menu.
  const std::string out = Run("P" "N" "N" "Z", MittAbruf);
  EXPECT_EQ(Gezeigt(out), Strings{"Frage"});
  EXPECT_EQ(Kopf(1).Zustand, 'G');
}

// --- Sayings ---

std::uint32_t gZug = 0;

TEST_F(Lesen, ASayingIsDrawnFromTheCountOfTheStateFile) {
  box.Write("FORTUNES.TXT", "Eins a\r\nEins b\r\n#\r\nZwei\r\n#\r\n");
  // The lambda captures nothing and takes the draw from the global gZug, which the loop sets for
  // each case. A draw at or above the bound n falls back to 0, so a wrong bound shows up as the
  // first entry.
  LesenHooks.zufall = [](std::uint32_t n) { return gZug < n ? gZug : 0u; };
  struct Case {
    const char* name;
    std::uint16_t anzahl;
    std::uint32_t zug;
    const char* shown;
  };
  // The order of the rows matters, because SpruchZaehler is not reset between them. The row
  // without a count is counted too, so the last row is the fifth call and is refused, although its
  // draw 0 would give the first entry. In the third row the count 5 lets draw 4 pass although the
  // file holds two entries, and just a line break is sent.
  const Case cases[] = {
      {"the first entry", 2, 0, "\r\nEins a\r\nEins b\r\n"},
      {"the last entry", 2, 1, "\r\nZwei\r\n"},
      {"a draw beyond the last entry", 5, 4, "\r\n"},
      {"no count set: nothing to draw", 0, 0, "\r\nHeute gibts keinen Spruch.\r\n"},
      {"the fifth in a call", 2, 0, "\r\nZuviel dummes Zeug ist f\x81r die geistig-moralische Entwicklung sch\x84""dlich!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuorVar.SpruchAnzahl = c.anzahl;
    gZug = c.zug;
    EXPECT_EQ(Run("", BloedeSprueche), c.shown);
  }
  SpruchZaehler = 0;
  // With the counter back at 0, the missing file gives the same answer as a count of 0, and the
  // attempt is still counted.
  std::remove(box.Path("FORTUNES.TXT").c_str());
  EXPECT_EQ(Run("", BloedeSprueche), "\r\nHeute gibts keinen Spruch.\r\n");
  EXPECT_EQ(SpruchZaehler, 1) << "the counter is that of the call";
}

// --- The mailbox title ---

TEST_F(Lesen, TheFachTitleIsShownAndChanged) {
  // J agrees to a change and the first title is typed; N rejects it at the confirmation, which
  // asks for a title again; the second one is accepted with J. The rejected title is thus shown
  // but never stored.
  std::string out = Run("J" "Der Titel\r" "N" "Mein Fach\r" "J", FachTitel);
  EXPECT_NE(out.find("\r\nIhr Fach hat z.Z. keinen Titel.\r\n\r\nWollen Sie den Titel \x84ndern"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Bitte Titel eingeben, <cr> falls keiner gew\x81nscht)\r\nEva Strauss : Der Titel"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Dies ist Ihr neuer Fach-Titel : \r\nEva Strauss : Mein Fach\r\n\r\nEinverstanden"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\nWird eingetragen ...\r\n"), std::string::npos) << out;
  // The title has to reach the stored record of user 4 as well as AktUser, the record in use
  // during the call.
  EXPECT_EQ(GetULD(4)->Fachtitel.str(), "Mein Fach");
  EXPECT_EQ(AktUser->Fachtitel.str(), "Mein Fach");

  // An empty entry, once confirmed, removes the title instead of keeping the old one.
  out = Run("J" "\r" "J", FachTitel);
  EXPECT_NE(out.find("Ihr Fach hat z.Z. diesen Titel:\r\nEva Strauss : Mein Fach\r\n\r\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Ihr Fach hat ab jetzt keinen Titel.\r\n\r\n"), std::string::npos) << out;
  EXPECT_EQ(GetULD(4)->Fachtitel.str(), "");
  out = Run("N", FachTitel);
  EXPECT_EQ(out.find("Bitte Titel"), std::string::npos);
}

// --- The keyword list ---

class Stichworte : public Lesen {
 protected:
  void SetUp() override {
    Lesen::SetUp();
    // Group 1 is in the caller's reader set, group 3 is readable but outside it, and the message
    // in group 2 must not turn up in a list. The last argument of message 4 makes it a comment on
    // message 2.
    MsgBox::Public(1, "Alt", "alt\r", 1, heute - 3, 600);            // 1
    MsgBox::Public(1, "Gestern", "gestern\r", 2, heute - 1, 600);    // 2
    MsgBox::Public(3, "Texte", "texte\r", 1, heute - 1, 700);        // 3
    MsgBox::Public(1, "Heute eins", "eins\r", 1, heute, 480, 2);     // 4
    MsgBox::Public(1, "Heute zwei", "zwei\r", 2, heute, 500);        // 5
    MsgBox::Public(2, "Geheim", "geheim\r", 1, heute, 510);          // 6
    // The highest number with an old date: choosing by number finds it, choosing by date does not,
    // so the two ways can be told apart.
    MsgBox::Public(1, "Nachzuegler", "spaet\r", 1, heute - 3, 520);  // 7
    MsgBox::Reads(*AktUser, {1});
    NeuSeitTag = static_cast<std::int16_t>(heute - 1);
  }
  // The subjects of the listed messages, from the second line of each pair.
  static Strings Gelistet(const std::string& out) {
    // Returns an empty list when the heading is missing, which a test sees as "nothing listed".
    Strings r;
    const std::size_t kopf = out.find("Komm.\r\n");
    if (kopf == std::string::npos) return r;
    // Skips the 7 characters of "Komm." and its line end, so at stands on the first line of the
    // first pair.
    std::size_t at = kopf + 7;
    for (;;) {
      const std::size_t e1 = out.find("\r\n", at);
      if (e1 == std::string::npos) break;
      const std::size_t e2 = out.find("\r\n", e1 + 2);
      if (e2 == std::string::npos) break;
      const std::string zwei = out.substr(e1 + 2, e2 - e1 - 2);
      // The text behind the list ends the loop: a second line starts with seven blanks in place of
      // the date and reaches column 45. The length check also keeps substr(45) below from throwing
      // on a short line.
      if (zwei.size() < 45 || zwei.compare(0, 7, "       ") != 0) break;
      // The subject starts at column 45, and its 31 columns end before the comment count, so a
      // message with comments gives the bare subject too.
      r.push_back(Trim(zwei.substr(45, 31)));
      at = e2 + 2;
    }
    return r;
  }
};

TEST_F(Stichworte, TheModesChooseFromTheGroupsTheCallerReads) {
  struct Case {
    const char* name;
    std::uint16_t letzte;
    const char* keys;
    Strings listed;
  };
  // The first key picks the mode and the last one answers whether to go beyond the reader set: N
  // stays inside it, J adds the other readable groups, here TEXTE. A group named with G needs no
  // such answer. In the fourth row messages 5, 6 and 7 lie behind number 4, but 6 is in the closed
  // group and 7 is older than NeuSeitTag, which leaves message 5.
  const Case cases[] = {
      {"all of the reader set", 0, "AN", {"Alt", "Gestern", "Heute eins", "Heute zwei", "Nachzuegler"}},
      {"all the caller may read", 0, "AJ", {"Alt", "Gestern", "Texte", "Heute eins", "Heute zwei", "Nachzuegler"}},
      {"new since the previous call", 0, "NN", {"Gestern", "Heute eins", "Heute zwei"}},
      {"new behind the last-read number, not before the previous call", 4, "NN", {"Heute zwei"}},
      {"from a number", 0, "#4\rN", {"Heute eins", "Heute zwei", "Nachzuegler"}},
      {"from a date", 0, "D22.12.26\rN", {"Gestern", "Heute eins", "Heute zwei"}},
      {"a group outside the reader set", 0, "GTEXTE\rA", {"Texte"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AktUser->LetzteAllg = c.letzte;
    EXPECT_EQ(Gelistet(Run(c.keys, Stichwortliste)), c.listed);
  }
  // The one message in TEXTE is from 22.12.26, a day before the date asked for, so the answer
  // names that date instead of printing a list.
  const std::string out = Run("GTEXTE\rD23.12.26\r", Stichwortliste);
  EXPECT_NE(out.find("Keine Mitteilungen seit Mi, dem 23.12.26\r\n"), std::string::npos) << out;
  // ESC at the first prompt ends the list before its heading is sent.
  EXPECT_EQ(Run("\x1b", Stichwortliste).find("Vom"), std::string::npos);
}

TEST_F(Stichworte, TwoLinesPerMessageTheDateOnlyWhenTheDayChanges) {
  const std::string out = Run("D22.12.26\rN", Stichwortliste);
  const std::size_t kopf = out.find("Vom    Msg-Id      in Gruppe\r\n");
  ASSERT_NE(kopf, std::string::npos) << out;
  // Feeding the output from the heading on into an emulated screen puts the heading on row 1, so
  // the columns are compared as the caller sees them.
  test::VtScreen vt(test::VtKind::Ansi, 25, 80);
  vt.Feed(out.substr(kopf));
  // The Msg-Id is built from the stored header, since the test does not fix the serial number
  // itself.
  auto id = [](std::uint16_t n) { return "A" + MsgKeyText(Kopf('A', n).MsgId.Serial, Kopf('A', n).MsgId.Box); };
  const Strings rows = {
      "Vom    Msg-Id      in Gruppe",
      "       Absender                              Betreff                      Komm.",
      "22.12. " + PadRight(id(2), 12) + "TECHNIK",
      "       Johann Meier @ TESTBOX                Gestern                         1",
      "23.12. " + PadRight(id(4), 12) + "TECHNIK",
      "       Jens Meier @ TESTBOX                  Heute eins",
      "       " + PadRight(id(5), 12) + "TECHNIK",
      "       Johann Meier @ TESTBOX                Heute zwei",
  };
  // Screen rows count from 1 and the vector from 0. Messages 4 and 5 share a day, so the date
  // stands before 4 and seven blanks before 5.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(vt.Row(static_cast<int>(i) + 1), rows[i]) << i;
}

// --- The own messages ---

class EigeneMitt : public Lesen {
 protected:
  void SetUp() override {
    Lesen::SetUp();
    // Three messages come from user 4, the caller; message 3 is addressed to her and must be
    // neither counted nor offered for deletion.
    Pm(4, 1, "An Jens", "hallo Jens", 'G', heute - 2);  // 1
    Pm(4, -1, "An Sysop", "hallo Sysop", 'N', heute - 1);  // 2
    Pm(1, 4, "Fremd", "an Eva", 'N', heute - 1);        // 3
    Pm(4, 3, "An Karl", "hallo Karl", 'N', heute);      // 4
    tBen* jens = GetULD(1);
    jens->LetzterAnruf = heute - 1;
    // Minutes since midnight: 1234 is 20 * 60 + 34, shown as 20:34 in the information about this
    // user.
    jens->LetzteMinute = 1234;
    PutUL();
  }
};

TEST_F(EigeneMitt, TheInformationCountsTheCallersMessagesSinceTheDate) {
  std::string out = Run("P23.12.26\r", [] { MittStat(1); });
  EXPECT_NE(out.find("Vom   um    an                    Betreff             Status\r\n\r\n23.12 09:00 "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("An Karl             Noch nicht gelesen    \r\n"
                     "\r\nEs gibt 1 pers\x94nliche Mitteilung von Ihnen.\r\n"),
            std::string::npos)
      << out;
  // One day earlier takes in message 2 as well, and the noun changes to the plural.
  out = Run("P22.12.26\r", [] { MittStat(1); });
  EXPECT_NE(out.find("\r\nEs gibt 2 pers\x94nliche Mitteilungen von Ihnen.\r\n"), std::string::npos) << out;
  MsgBox::Public(1, "Oeffentlich", "fuer alle\r", 4, heute, 600);
  // The comment comes from user 1, so it does not add to the caller's total of 1, but it gives her
  // message the 1 under Komm.
  MsgBox::Public(1, "Antwort", "von Jens\r", 1, heute, 610, 1);
  out = Run("A23.12.26\r", [] { MittStat(1); });
  EXPECT_NE(out.find("Vom   um    Gruppe     Stichwort                      Komm.\r\n\r\n"
                     "23.12 10:00 TECHNIK    Oeffentlich                        1\r\n"
                     "\r\nEs gibt 1 \x94""ffentliche Mitteilung von Ihnen.\r\n"),
            std::string::npos)
      << out;
}

TEST_F(EigeneMitt, DeletingAsksForEachMessage) {
  const std::string out = Run("P21.12.26\r" "IxN" "IJ" "IAJ", [] { MittStat(0); });
  EXPECT_NE(out.find("Ihre Mitteilungen - L\x94schen: (J)a (N)ein (A)nsehen (I)nfo (F)ertig?\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("? I\r\nJens Meier hat am 22.12.26 um 20:34 Uhr zuletzt angerufen.\r\n"
                     "Mitteilung l\x94schen: (J)(N)(A)(F)(I)? \aN\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Die SysOps rufen so t\x84glich wie m\x94glich an!\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Dieser Benutzer ist gel\x94scht!\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("hallo Karl\r\n"), std::string::npos) << "A shows the text";
  // Stored still returns deleted messages, with 'X' in Art, so index i remains message i + 1.
  const auto pm = Stored('P');
  EXPECT_EQ(pm[0].first.Art, 'P');
  EXPECT_EQ(pm[1].first.Art, 'X');
  EXPECT_EQ(pm[2].first.Art, 'P');
  EXPECT_EQ(pm[3].first.Art, 'X');
  EXPECT_EQ(out.find("Es gibt"), std::string::npos);
}

TEST_F(EigeneMitt, DeletingAPublicMessageUnlinksItsComments) {
  MsgBox::Public(1, "Oeffentlich", "fuer alle\r", 4, heute, 600);   // 1
  MsgBox::Public(1, "Zweite", "noch was\r", 4, heute, 605);         // 2
  MsgBox::Public(1, "Antwort", "von Jens\r", 1, heute, 610, 1);     // 3
  // J deletes message 1 and F stops before message 2. Message 3 commented on message 1, so its
  // Vorgaenger has to drop to 0 and not point at a deleted message.
  std::string out = Run("A23.12.26\r" "IJ" "F", [] { MittStat(0); });
  EXPECT_NE(out.find("\x99""ffentliche Mitteilungen gehen an alle!\r\n"), std::string::npos) << out;
  EXPECT_EQ(Kopf('A', 1).Art, 'X');
  EXPECT_EQ(Kopf('A', 2).Art, 'A') << "F ended the walk";
  EXPECT_EQ(Kopf('A', 3).Vorgaenger, 0);
}

}  // namespace
}  // namespace quor
