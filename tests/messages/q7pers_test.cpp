/*
 * Tests the reading of personal messages through AbrufPers, and replying, forwarding and copying
 * from its menu. The first key of a string picks the mode; each key after it acts on the message
 * on screen, and U leaves that message unchanged and goes on. Status changes are written to the
 * store and last from one reading to the next within a test, so the order of the readings matters.
 * The last fixture enters the same reading and the deleting of messages from the sysop menu.
 */
#include "messages/q7pers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7glob.h"
#include "calls/q7utilg.h"
#include "line/q7term.h"
#include "messages/pers_fixture.h"
#include "messages/q7empf.h"
#include "messages/q7msgein.h"
#include "services/q7sysop.h"
#include "services/sysop_fixture.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

using Strings = std::vector<std::string>;

class Pers : public test::PersTest {};

TEST_F(Pers, EachKeySetsTheStatusAndItsDateOnlyOnAChange) {
  // The keys typed after the menu key: a reply cancelled by three empty lines, a forward and a
  // copy declined; then the message is left alone with U.
  struct Case {
    const char* keys;
    const char* after;  // the status after, for the statuses before "NGBZTW"
  };
  // Each letter of after belongs to the status at the same place in "NGBZTW". For the key N,
  // "GGBGGW" means that new, deferred and 'T' become 'G', while answered 'B' and forwarded 'W'
  // stay. B sets 'B' even though the reply is cancelled, and W sets 'W' even though the forward is
  // declined; K changes nothing.
  const Case cases[] = {
      {"N", "GGBGGW"},        {"Z", "ZZZZZZ"},   {"F", "ZGBZZW"},   {"L", "ZGBZZW"},
      {"B\r\r\r\rU", "BBBBBB"}, {"WNU", "WWWWWW"}, {"KNU", "NGBZTW"}, {"U", "NGBZTW"},
      {"IU", "NGBZTW"},
  };
  const std::string vorher = "NGBZTW";
  const std::uint16_t n = Pm(1, 4, "Frage", "Wie geht es?");
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < vorher.size(); ++i) {
      SCOPED_TRACE(std::string(c.keys) + " on " + vorher[i]);
      // Puts the status back for each round, with a date five days ago and the time 100, so that
      // an untouched stamp can be told from a fresh one.
      Setze(n, vorher[i]);
      Keys(std::string("A") + c.keys);
      AbrufPers();
      const tPar p = Kopf(n);
      EXPECT_EQ(p.Zustand, c.after[i]) << Sent();
      const bool changed = c.after[i] != vorher[i];
      EXPECT_EQ(p.ZustandTag, changed ? heute : heute - 5);
      if (changed) {
        // The stamp is compared with the running clock, and one minute of tolerance covers a
        // change of minute between the two readings.
        EXPECT_NEAR(p.ZustandZeit, MinutesNow(), 1);
      } else {
        EXPECT_EQ(p.ZustandZeit, 100);
      }
      EXPECT_EQ(p.MeldungOffen, changed ? 1 : 0) << "a change is a status report to export";
    }
  }
  EXPECT_EQ(Stored('P').size(), 1u) << "nothing was stored by the cancelled or declined actions";
}

// Three messages to Eva and one to somebody else.
class PersLesen : public test::PersTest {
 protected:
  void SetUp() override {
    PersTest::SetUp();
    // Message 3 goes to user 1 and must be passed over by the readings of user 4, so her messages
    // are 1, 2, 4 and 5. Together they cover read, new and deferred on three different days.
    Pm(1, 4, "Eins", "erste", 'G', heute - 2);     // 1
    Pm(2, 4, "Zwei", "zweite", 'N', heute - 1);    // 2
    Pm(4, 1, "Fremd", "an Jens", 'N', heute - 1);  // 3
    Pm(1, 4, "Drei", "dritte", 'Z', heute);        // 4
    Pm(2, 4, "Vier", "vierte", 'N', heute);        // 5
  }
  std::string Lesen(const std::string& keys) {
    Keys(keys);
    AbrufPers();
    return Sent();
  }
};

TEST_F(PersLesen, TheModesChooseTheMessages) {
  struct Case {
    const char* name;
    const char* keys;
    Strings shown;
  };
  // The rows run on the same store and build on each other. Up to the fifth row U changes nothing;
  // the sixth defers message 2, so the last row starts with message 5 as the one new message. From
  // there L goes back through 4, 2 and 1, whatever their status, and the fourth L finds nothing
  // earlier.
  const Case cases[] = {
      {"all", "AUUUU", {"Eins", "Zwei", "Drei", "Vier"}},
      {"new", "NUU", {"Zwei", "Vier"}},
      {"new and deferred", "ZUUU", {"Zwei", "Drei", "Vier"}},
      {"from a date", "D22.12.26\rUUU", {"Zwei", "Drei", "Vier"}},
      {"U left them new for the next reading", "NUU", {"Zwei", "Vier"}},
      {"F on a new message defers it and ends the reading", "NF", {"Zwei"}},
      {"L walks back over every earlier message", "NLLLL", {"Vier", "Drei", "Zwei", "Eins"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Gezeigt(Lesen(c.keys)), c.shown);
  }
  EXPECT_EQ(Kopf(2).Zustand, 'Z') << "F deferred it";
  EXPECT_EQ(Kopf(5).Zustand, 'Z') << "L deferred it";
  EXPECT_EQ(Kopf(1).Zustand, 'G') << "L leaves a message read before";
}

TEST_F(PersLesen, NothingToShowSaysSo) {
  // F defers one message and ends the reading, so two readings are needed until none is left as
  // new.
  Lesen("NF");
  Lesen("NF");  // 2 and 5 deferred
  std::string out = Lesen("N");
  EXPECT_NE(out.find("\r\nKeine neue pers\x94nliche Mitteilung.\r\n"), std::string::npos) << out;
  // A date in the future brings a remark and the prompt again; the second "\r" answers it with
  // nothing and ends the reading.
  out = Lesen("D24.12.26\r\r");
  EXPECT_NE(out.find("Rufen Sie doch morgen wieder an."), std::string::npos) << out;
  out = Lesen("D\r");
  EXPECT_EQ(out.find("Keine"), std::string::npos) << "no date, no reading";
  // A message of today for user 2, which must not appear in the reading of user 4.
  Pm(1, 2, "Heute", "an Johann");
  out = Lesen("D23.12.26\rUU");
  EXPECT_EQ(Gezeigt(out), (Strings{"Drei", "Vier"}));
  // The newest message for user 1 is from 22.12.26, so a reading from 23.12.26 finds nothing and
  // the answer names the date.
  AktUserNr = 1;
  out = Lesen("D23.12.26\r");
  EXPECT_NE(out.find("\r\nKeine pers\x94nliche Mitteilung seit Mi, dem 23.12.26.\r\n"), std::string::npos)
      << out;
}

TEST_F(PersLesen, AReadingCountsDownTheNewMessagesOfTheLogin) {
  // Messages 2 and 5 are the new ones. Showing them is what counts down, since U leaves their
  // status at 'N'.
  NeuePMs = 2;
  Lesen("AUUUU");
  EXPECT_EQ(NeuePMs, 0) << "two of the four shown were new";
}

TEST_F(PersLesen, TheContentsListThenTheReadingOfItsMessages) {
  std::string out = Lesen("ID22.12.26\rJUUU");
  EXPECT_EQ(Count(out, "Datum eingeben"), 1) << "the date of the list serves the reading";
  const std::string kopf = "Vom   um    von                   Betreff                Status\r\n\r\n";
  const std::size_t at = out.find(kopf);
  ASSERT_NE(at, std::string::npos) << out;
  // The sender column is 22 wide. The full name of user 2 with its box has exactly 22 characters
  // and would touch the subject, so the first name is cut to its initial, while the 20 of user 1
  // fit. Deferred messages show when that happened: five days ago at minute 100, which is 18.12
  // 01:40.
  EXPECT_NE(out.find(kopf +
                     "22.12 09:00 J. Meier @ TESTBOX    Zwei                   Noch nicht gelesen    \r\n"
                     "23.12 09:00 Jens Meier @ TESTBOX  Drei                   Zurueckg.  18.12 01:40\r\n"
                     "23.12 09:00 J. Meier @ TESTBOX    Vier                   Noch nicht gelesen    \r\n"
                     "\r\nDiese Mitteilungen lesen"),
            std::string::npos)
      << out;
  // The search starts at the list heading, so that just the messages read after the question
  // count.
  EXPECT_EQ(Gezeigt(out.substr(at)), (Strings{"Zwei", "Drei", "Vier"}));

  out = Lesen("INN");
  EXPECT_NE(out.find("Diese Mitteilungen lesen"), std::string::npos);
  EXPECT_TRUE(Gezeigt(out).empty()) << "N to the question reads nothing";
  EXPECT_EQ(out.find("Keine"), std::string::npos) << out;

  // User 2 has no messages, so the answer comes without the question whether to read them.
  AktUserNr = 2;
  out = Lesen("ID23.12.26\r");
  EXPECT_NE(out.find("\r\nKeine Mitteilung seit Mi, dem 23.12.26.\r\n\r\n"), std::string::npos) << out;
  out = Lesen("IN");
  EXPECT_NE(out.find("\r\nKeine neue Mitteilung.\r\n\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Diese Mitteilungen"), std::string::npos);
}

TEST_F(PersLesen, TheMenuOffersWhatTheAuthorAllows) {
  const std::string kMenue =
      "(N)icht antworten (L)etzte (Z)ur\x81""ckstellen (K)opieren (W)eitergeben (A)nsehen (-)Frage "
      "(+)Antwort (U)nbearbeitet lassen (F)ertig";
  Pm(0, 4, "Gast", "vom Gast", 'N', heute);                                // 6
  Pm(-1002, 4, "Netz", "vom Netz", 'N', heute, 540, "Hans Wurst @ NORD");  // 7
  // New and deferred messages are 2, 4, 5, 6 and 7, hence five U.
  std::string out = Lesen("ZUUUUU");
  // The menu is wrapped at the line length.
  for (std::size_t at; (at = out.find("\r\n        ")) != std::string::npos;) out.replace(at, 10, " ");
  // The menu line after the message with that subject.
  auto menue = [&](const std::string& betreff) {
    // Finds the subject line first and the menu behind it. If the subject is missing, the outer
    // search starts at npos and fails too, so the result is an empty string and the checks on the
    // menu's beginning fail.
    const std::size_t at = out.find("Wat nu: ", out.find("Wg. : " + betreff));
    return at == std::string::npos ? std::string() : out.substr(at, out.find("\r\n", at) - at);
  };
  // rfind with position 0 tests whether the line begins with the text, so further items behind it
  // do no harm.
  EXPECT_EQ(menue("Zwei").rfind("Wat nu: (B)eantworten " + kMenue + " (I)nfo", 0), 0u) << out;
  EXPECT_EQ(menue("Gast").rfind("Wat nu: " + kMenue, 0), 0u) << "no (B) for a guest";
  EXPECT_EQ(menue("Netz").rfind("Wat nu: (B)eantworten " + kMenue, 0), 0u);
  EXPECT_EQ(menue("Netz").find("(I)nfo"), std::string::npos) << "no (I) for the net";
}

TEST_F(PersLesen, TheThreadKeysMoveAndComeBack) {
  // 6 answers 4 and is answered by 7.
  const std::uint16_t sechs = Pm(4, 1, "Sechs", "meine Antwort");
  tPar p = Kopf(sechs);
  p.Vorgaenger = 4;
  // Message 7 does not exist yet; the next Pm creates it under this number.
  p.LetzteAntwort = 7;
  PutPar(p, 0);
  Pm(1, 4, "Sieben", "seine Antwort");
  p = Kopf(7);
  p.Vorgaenger = sechs;
  PutPar(p, 0);
  // The first four U pass 1, 2, 4 and 5, and the reading stops at 7. The thread keys change what
  // is shown but not the message being worked on: after "-" has led to 4, A shows 7 again and N
  // marks 7 as read, while 4 keeps its 'Z'.
  const std::string out = Lesen("A" "U" "U" "U" "U" "-" "+" "-" "-" "A" "N");
  // 7 shown by the walk, then its parent 6, back to 7, 6 again, then 6's parent 4 and on to "-".
  EXPECT_EQ(Gezeigt(out),
            (Strings{"Eins", "Zwei", "Drei", "Vier", "Sieben", "Sechs", "Sieben", "Sechs", "Drei", "Sieben"}))
      << out;
  EXPECT_EQ(Count(out, "Weiter geht's nicht!\a\r\n"), 0);
  EXPECT_EQ(Kopf(7).Zustand, 'G') << "the key acts on the message of the reading";
  EXPECT_EQ(Kopf(4).Zustand, 'Z');
  // Message 5 has neither a parent nor an answer, so "+" and "-" are each refused once.
  EXPECT_EQ(Count(Lesen("ZUU+-U"), "Weiter geht's nicht!\a\r\n"), 2);
}

TEST_F(PersLesen, ASysopNotOfTheWeekOnlySeesTheSysopsMessages) {
  Pm(1, -1, "An Sysop", "Hilfe", 'N', heute);
  Pm(2, -1, "Noch was", "Frage", 'N', heute);
  AktUserNr = -1;
  PersHooks.wochenSysop = [] { return false; };
  NeuePMs = 3;
  // With an emulation set, clearing the screen would appear as "\x1b[2J" in the output; that makes
  // its absence worth checking.
  SetEmulation(1);
  // One key is enough for two messages, because they are shown without a menu and no key is read
  // in between. Status and counter must stay as they were.
  std::string out = Lesen("N");
  EXPECT_EQ(Gezeigt(out), (Strings{"An Sysop", "Noch was"}));
  EXPECT_EQ(out.find("Wat nu"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "no clear screen";
  EXPECT_EQ(Kopf(6).Zustand, 'N');
  EXPECT_EQ(Kopf(7).Zustand, 'N');
  EXPECT_EQ(NeuePMs, 3);

  PersHooks.wochenSysop = [] { return true; };
  // N picks the new messages, the second N marks message 6 as read, and U leaves message 7.
  out = Lesen("NNU");
  EXPECT_EQ(Count(out, "Wat nu"), 2);
  EXPECT_EQ(Count(out, "\x1b[2J"), 2) << "the screen cleared for each";
  EXPECT_EQ(Kopf(6).Zustand, 'G');
  EXPECT_EQ(NeuePMs, 3) << "the sysop's messages are not the caller's own";
}

TEST_F(PersLesen, TheAuthorsData) {
  tBen* b = GetULD(1);
  b->Alter = 42;
  b->PLZ = "12345";
  b->Ort = "BAD MUENDER";
  b->Rechner = "Linux";
  // The caller does not see the payment mark in the first reading; it appears once IstSysop and
  // BeitragsLevel are set, as ($) for this user and as (-$) for user 2.
  b->Zahler = true;
  PutUL();
  std::string out = Lesen("AIU" "U" "U" "U");
  EXPECT_NE(out.find("Jens Meier:\r\nAlter: 42 - Wohnort: 12345 Bad Muender - OS:      Linux\r\n\r\n"),
            std::string::npos)
      << out;
  IstSysop = true;
  BeitragsLevel = 1;
  out = Lesen("AIU" "U" "U" "U");
  EXPECT_NE(out.find("OS:      Linux ($)\r\n\r\n"), std::string::npos) << out;
  out = Lesen("AUIUUU");
  EXPECT_NE(out.find("Johann Meier:\r\n (-$)\r\n\r\n"), std::string::npos) << out;
}

// --- Replies, forwards and copies ---

class PersWeiter : public test::PersTest {
 protected:
  void SetUp() override {
    PersTest::SetUp();
    Pm(1, 4, "Frage", "Wie geht es?", 'N', heute - 1);
  }
};

TEST_F(PersWeiter, AReplyGoesToTheAuthorInTheThread) {
  // The "\r" behind B keeps the subject. S stores the reply, after which the menu for the same
  // message returns and U leaves it without touching the new 'B'.
  Keys("AB\rGut, danke.\r.\rS" "U");
  AbrufPers();
  const std::string out = Sent();
  EXPECT_NE(out.find("Wird eingetragen als #2\r\n"), std::string::npos) << out;
  const auto pm = Stored('P');
  ASSERT_EQ(pm.size(), 2u);
  const tPar& frage = pm[0].first;
  const tPar& r = pm[1].first;
  EXPECT_EQ(frage.Zustand, 'B');
  // Question and reply point at each other: LetzteAntwort of the first and Vorgaenger of the
  // second, with BezugId carrying the message id as well.
  EXPECT_EQ(frage.LetzteAntwort, 2);
  EXPECT_EQ(r.Empfaenger, 1);
  EXPECT_EQ(r.Autor, 4);
  EXPECT_EQ(r.Zustand, 'N');
  EXPECT_EQ(r.Betreff.str(), "Frage");
  EXPECT_EQ(r.Vorgaenger, 1);
  EXPECT_EQ(r.BezugId, frage.MsgId);
  EXPECT_EQ(pm[1].second, "Von : Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r"
                          "An  : Jens Meier @ TESTBOX\r\rGut, danke.\r\x1A");
  EXPECT_EQ(EmpfaengerName, "");
}

TEST_F(PersWeiter, AReplyToTheNetGoesToTheAddressOfItsSender) {
  Pm(-2, 4, "Netz", "aus dem Netz", 'N', heute, 540, "Hans Wurst @ NORD");
  Keys("NU" "B\r\rHallo Hans\r.\rS" "U");
  AbrufPers();
  const auto pm = Stored('P');
  ASSERT_EQ(pm.size(), 3u) << Sent();
  // The recipient comes from the sender's text "@ NORD" and not from the stored author number -2.
  EXPECT_EQ(pm[2].first.Empfaenger, -1002) << "the box NORD";
  EXPECT_EQ(pm[2].first.Vorgaenger, 2);
  EXPECT_NE(pm[2].second.find("\rAn  : Hans Wurst @ NORD\r\r"), std::string::npos) << pm[2].second;
}

TEST_F(PersWeiter, ForwardKeepsTheAuthorAndCopyMakesTheCallerIt) {
  // J accepts the notice about who becomes the sender, then recipient and comment line follow. The
  // "\r" in the copy below gives an empty comment, which leaves no line in the text.
  Keys("A" "W" "J" "Johann Meier\r" "Zur Info\r" "U");
  AbrufPers();
  std::string out = Sent();
  EXPECT_NE(out.find("Beim Weitergeben wird Jens Meier @ TESTBOX zum Absender \r\n"
                     "und damit zum Empf\x84nger einer Antwort.\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Weitergeben an"), std::string::npos) << out;
  EXPECT_NE(out.find("Eine Kommentarzeile\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Wird eingetragen als #2\r\n"), std::string::npos) << out;
  Keys("A" "K" "J" "Jens Meier\r" "\r" "U");
  AbrufPers();
  out = Sent();
  EXPECT_NE(out.find("Beim Kopieren werden Sie zum Absender \r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Kopie schicken an"), std::string::npos) << out;

  const auto pm = Stored('P');
  ASSERT_EQ(pm.size(), 3u);
  // The later copy does not alter the status that the forward has set.
  EXPECT_EQ(pm[0].first.Zustand, 'W');
  const std::string quelle = pm[0].second;
  const tPar& w = pm[1].first;
  // A forward keeps user 1 as author, so a reply goes to him; in the copy below user 4 becomes the
  // author.
  EXPECT_EQ(w.Autor, 1);
  EXPECT_EQ(w.Empfaenger, 2);
  EXPECT_EQ(w.Betreff.str(), "Frage");
  EXPECT_EQ(w.Zustand, 'N');
  EXPECT_EQ(pm[1].second, "Weitergegeben von: Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r"
                          "An  : Johann Meier @ TESTBOX\rZur Info\r\r" + quelle);
  EXPECT_EQ(w.TextLaenge, pm[1].second.size());
  const tPar& k = pm[2].first;
  EXPECT_EQ(k.Autor, 4);
  EXPECT_EQ(k.Empfaenger, 1);
  EXPECT_EQ(pm[2].second, "Kopiert von: Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r"
                          "An  : Jens Meier @ TESTBOX\r\r" + quelle);
}

TEST_F(PersWeiter, DeclinedTheOtherWayIsSuggested) {
  Keys("AWNKNU");
  AbrufPers();
  const std::string out = Sent();
  EXPECT_NE(out.find("Dann benutzen Sie bitte Kopieren.\r\n\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Dann benutzen Sie bitte Weitergeben.\r\n\r\n"), std::string::npos) << out;
  EXPECT_EQ(Stored('P').size(), 1u);
  EXPECT_EQ(Kopf(1).Zustand, 'W') << "the forward's status stays";
}

TEST_F(PersWeiter, AForwardOfTheNetResolvesTheSenderAndLeavesTheSourceInTheBuffer) {
  Pm(-1003, 4, "Netz", "aus dem Netz", 'N', heute, 540, "Hans Wurst @ SUED");
  const tPar quelle = Kopf(2);
  const std::string text(GetData(quelle));
  // The sender text decides, not the box the source came from.
  const std::uint16_t n = MsgWeitergeben('W', quelle, 1, "Hans Wurst @ NORD", "", "");
  EXPECT_EQ(n, 3);
  // The buffer must hold the source again afterwards, because the reading goes on working with it.
  EXPECT_EQ(std::string(TextBuf, text.size()), text);
  EXPECT_EQ(AktText, TextBuf);
  const tPar w = Kopf(3);
  EXPECT_EQ(w.Autor, -1002);
  EXPECT_EQ(std::string(GetData(w)),
            "Weitergegeben von: Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r\r" + text);
}

TEST_F(PersWeiter, AForwardOfAFullTextIsCutBehindItsLastWholeLine) {
  std::string body;
  // Fills the body with numbered lines up to at least 16250 bytes, so that the lines added in
  // front of a copy push it over kMaxTextLaenge.
  for (int i = 0; body.size() < 16250; ++i) body += "Zeile " + std::to_string(i) + " mit etwas Text\r";
  Pm(2, 4, "Lang", body, 'N', heute);
  const tPar quelle = Kopf(2);
  const std::string text(GetData(quelle));
  ASSERT_GT(text.size(), 16250u);
  const std::uint16_t n = MsgWeitergeben('K', quelle, 1, "", "Jens Meier @ TESTBOX", "Kommentar");
  EXPECT_TRUE(std::string(TextBuf, text.size()) == text) << "the whole source in the buffer again";
  const tPar k = Kopf(n);
  const std::string kopie(GetData(k));
  const std::string vorne = "Kopiert von: Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r"
                            "An  : Jens Meier @ TESTBOX\rKommentar\r\r";
  EXPECT_LE(k.TextLaenge, kMaxTextLaenge);
  // Lines here are shorter than 40 bytes, so dropping the one that does not fit whole leaves less
  // than 40 bytes unused.
  EXPECT_GT(k.TextLaenge, kMaxTextLaenge - 40);
  EXPECT_EQ(kopie.size(), k.TextLaenge);
  ASSERT_EQ(kopie.rfind(vorne, 0), 0u);
  const std::string rest = kopie.substr(vorne.size());
  // The remainder must be a prefix of the source: the cut happens at the end, not at the front.
  EXPECT_EQ(text.rfind(rest, 0), 0u) << "the source's head, unchanged";
  EXPECT_EQ(rest.back(), '\r') << "its last line whole";
}

TEST_F(PersWeiter, TheCopyPromptOfTheEditorRepeatsUntilNoRecipient) {
  // K saves the message to user 1 and asks for a recipient. User 2 with an empty comment gives one
  // copy, and the last "\r" names nobody and ends the asking. With the message from SetUp that
  // makes three.
  Keys("Jens Meier\rHallo\rZeile eins\r.\rK" "Johann Meier\r\r" "\r");
  HintLas('P');
  const auto pm = Stored('P');
  ASSERT_EQ(pm.size(), 3u) << Sent();
  EXPECT_EQ(pm[1].first.Empfaenger, 1);
  EXPECT_EQ(pm[2].first.Empfaenger, 2);
  EXPECT_EQ(pm[2].first.Autor, 4);
  EXPECT_EQ(pm[2].second.rfind("Kopiert von: Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r"
                               "An  : Johann Meier @ TESTBOX\r\rVon : Eva Strauss",
                               0),
            0u)
      << pm[2].second;
}

// --- In the sysop part ---

class PersSysop : public test::SysopTest {
 protected:
  void SetUp() override {
    SysopTest::SetUp();
    UserPageLength = 0;
    PageLength = 0;
  }
};

TEST_F(PersSysop, TheSysopsMessagesAreWorkedOnByTheSysopOfTheWeekOnly) {
  Pm(2, kSysopNr, "Hilfe");
  QuorVar.WochenSysop = 2;
  // With user 2 as sysop of the week the message is shown without a menu, so no key for it is
  // queued and "z" leaves the sysop menu.
  Keys("a" "N" "z");
  Call(SysOpEingang);
  std::string out = Sent();
  EXPECT_NE(out.find("Wg. : Hilfe\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Wat nu"), std::string::npos) << out;
  EXPECT_EQ(GetParDir('P', 'N', 1)->Zustand, 'N');

  QuorVar.WochenSysop = 1;
  // With user 1 the menu appears, and the second N answers it and marks the message as read.
  Keys("a" "N" "N" "z");
  Call(SysOpEingang);
  out = Sent();
  EXPECT_NE(out.find("Wat nu"), std::string::npos) << out;
  EXPECT_EQ(GetParDir('P', 'N', 1)->Zustand, 'G');
}

TEST_F(PersSysop, TheDeleteMenuListsTheSysopsOwnMessages) {
  Pm(kSysopNr, 2, "Antwort");
  Pm(2, kSysopNr, "Frage");
  // A single J is enough, because message 2 was written to the sysop and not by him, so it is not
  // offered. Both "z" lead back out of the menus.
  Keys("l" "s" "P" "22.12.26\r" "J" "z" "z");
  Call(SysOpEingang);
  const std::string out = Sent();
  EXPECT_NE(out.find("L\x94schen: (P)ers\x94nliche oder (A)ndere Mitteilungen"), std::string::npos) << out;
  EXPECT_NE(out.find("Antwort"), std::string::npos) << out;
  EXPECT_EQ(GetParDir('P', 'N', 1)->Art, 'X');
  EXPECT_EQ(GetParDir('P', 'N', 2)->Art, 'P');
}

}  // namespace
}  // namespace quor
