/*
 * Checks byte for byte what showing a message sends to the line: wrapped text, public and personal
 * headers, status texts and name columns. Records are stored through the message base, read back
 * or altered as copies, and handed to the display procedures; the sent bytes are cleared just
 * before the call, so that the comparison covers that call alone. Where colour and cursor matter,
 * the bytes go through a screen emulation instead. The rights of the caller, user 4, decide
 * whether a message appears in full, in part or not at all.
 */
#include "messages/q7anzeig.h"

#include <gtest/gtest.h>

#include <string>

#include "line/q7term.h"
#include "messages/abruf_fixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

class Anzeige : public test::AbrufTest {
 protected:
  // Stores the text and shows it with the given length and line length. The length is changed only
  // in the copy of the record, so it can end the text before its stored end.
  std::string Zeigen(const std::string& text, std::uint16_t laenge, std::uint16_t zeile) {
    std::uint16_t n = test::MsgBox::Public(technik, "Text", text, 1, heute, 600);
    tPar rec = *GetPar('A', n);
    rec.TextLaenge = laenge;
    AktUser->Zeilenlaenge = zeile;
    port->ClearSent();
    MsgTextZeigen(rec);
    return Sent();
  }
  // A personal message from author to recipient.
  tPar Persoenlich(std::int16_t author, std::int16_t recipient, const std::string& text, char status) {
    // The record is returned after storing, when it carries its message number. The status dates
    // from two days ago at minute 75, which is shown as 21.12 01:15.
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = author;
    rec.Empfaenger = recipient;
    rec.Tag = heute;
    rec.Minuten = 600;
    rec.Betreff = "Hallo";
    rec.Zustand = status;
    rec.ZustandTag = heute - 2;
    rec.ZustandZeit = 75;
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return rec;
  }
};

// A line holds at most L - 1 characters: with L = 80, 200 letters give 79 + 79 + 42, and with L =
// 6 "ab cd" just fits. L = 0 turns wrapping off.
TEST_F(Anzeige, TheTextIsWrappedAtTheLineLength) {
  const std::string x79(79, 'x');
  struct Case {
    const char* name;
    std::string text;
    int length;  // -1: the whole text
    std::uint16_t L;
    std::string shown;
  };
  const Case cases[] = {
      {"a long word in pieces of L - 1", std::string(200, 'x'), -1, 80,
       x79 + "\r\n" + x79 + "\r\n" + std::string(42, 'x') + "\r\n"},
      {"broken at a blank, which is dropped", "ab cd ef", -1, 6, "ab cd\r\nef\r\n"},
      {"a line of exactly L - 1", "abcde fg", -1, 6, "abcde\r\nfg\r\n"},
      {"a CR always starts a line", "eins\rzwei\r\rdrei", -1, 80, "eins\r\nzwei\r\n\r\ndrei\r\n"},
      {"L = 0 as stored", std::string(100, 'y') + "\rz", -1, 0, std::string(100, 'y') + "\r\nz\r\n"},
      {"a TAB ends the output line", "ab\tcd", -1, 80, "ab\t\r\ncd\r\n"},
      {"a Ctrl-Z before the length ends the text", std::string("abc\x1a") + "def", -1, 80, "abc\r\n"},
      {"the stored length ends the text", "abcdef", 3, 80, "abc\r\n"},
      {"an empty text", "", -1, 80, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Zeigen(c.text, c.length < 0 ? c.text.size() : c.length, c.L), c.shown);
  }
  // The longest text allowed, first as one line, then wrapped. The + 1 counts the shorter last
  // piece, as 200 / 79 + 1 = 3 for 200 characters, and each line adds two bytes for CR LF.
  const std::string full(kMaxTextLaenge, 'q');
  EXPECT_EQ(Zeigen(full, kMaxTextLaenge, 0), full + "\r\n");
  const std::string wrapped = Zeigen(full, kMaxTextLaenge, 80);
  EXPECT_EQ(test::Count(wrapped, "\r\n"), kMaxTextLaenge / 79 + 1);
  EXPECT_EQ(wrapped.size(), kMaxTextLaenge + 2u * (kMaxTextLaenge / 79 + 1));
}

// The key waits in the input before the output starts. Of 40 + 1 + 3000 = 3041 characters fewer
// than 2000 bytes may arrive, and the break flag must be 0 again, or it would also cut later
// output.
TEST_F(Anzeige, CtrlCSkipsTheRestOfTheText) {
  port->Feed("\x03");
  std::string out = Zeigen(std::string(40, 'z') + "\r" + std::string(3000, 'w'), 3041, 80);
  EXPECT_LT(out.size(), 2000u);
  EXPECT_EQ(BreakFlag, 0);
}

// The result tells whether the text was shown, not whether anything was sent: for the paid-only
// message 8 the header and the refusal go out and the result is still false, while 9 sends
// nothing. The parent of 10 lies in box 2, so it is named with NORD and marked as not there.
TEST_F(Anzeige, PublicHeaders) {
  struct Case {
    std::uint16_t n;
    bool shown;
    const char* out;
  };
  const Case cases[] = {
      {2, true,
       "Gruppe: TECHNIK <A2@TESTBOX> L\r\n#2 (Di, 22.12.26 10:00) Frage\r\n\r\nWas tun mit OEL?\r\n"
       "\r\n- Hierzu gibt es 3 Kommentare -\r\n\r\n"},
      {3, true,
       "Gruppe: TECHNIK <A3@TESTBOX> L\r\n#3 (Di, 22.12.26 11:00) Antwort eins\r\n"
       "Kommentar zu #2 <A2@TESTBOX>\r\n\r\nErste\r\n\r\n"},
      {10, true,
       "Gruppe: TECHNIK <A10@TESTBOX> L\r\n#10 (Mi, 23.12.26 09:50) Verwaist\r\n"
       "Kommentar zu <A999@NORD> [nicht da]\r\n\r\nohne Frage\r\n\r\n"},
      {8, false,
       "Gruppe: BEZAHLT <A8@TESTBOX> L\r\n#8 (Mi, 23.12.26 09:30) Bezahlt\r\n\r\n"
       "Sie haben leider keinen $, vgl. (I) (Q)!\r\n"},
      {9, false, ""},  // a group he may not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    tPar rec = *GetParDir('A', 'N', c.n);
    port->ClearSent();
    EXPECT_EQ(AllgMsgAnzeigen(&rec, false), c.shown);
    EXPECT_EQ(Sent(), c.out);
  }
  tPar weg = *GetParDir('A', 'N', 6);
  // A deleted message and a null record are both refused with false.
  EXPECT_FALSE(AllgMsgAnzeigen(&weg, false));
  EXPECT_FALSE(AllgMsgAnzeigen(nullptr, false));
  // The same message 8 is shown with its text once the caller counts as paying.
  AktUser->Zahler = true;
  tPar bezahlt = *GetParDir('A', 'N', 8);
  port->ClearSent();
  EXPECT_TRUE(AllgMsgAnzeigen(&bezahlt, false));
  EXPECT_NE(Sent().find("teuer"), std::string::npos);
}

TEST_F(Anzeige, AnAnsiScreenShowsTheHeaderAndTheHighlightedRefusal) {
  SetEmulation(kEmuAnsi);
  test::VtScreen screen;
  tPar kommentar = *GetParDir('A', 'N', 5);
  AllgMsgAnzeigen(&kommentar, true);
  screen.Feed(Sent());
  EXPECT_EQ(screen.Row(1), "");
  EXPECT_EQ(screen.Row(2), "Gruppe: TECHNIK <A5@TESTBOX> L");
  EXPECT_EQ(screen.Row(3), "#5 (Mi, 23.12.26 08:00) Zweite zum Öl");
  EXPECT_EQ(screen.Row(4), "Kommentar zu #2 <A2@TESTBOX>");
  EXPECT_EQ(screen.Row(6), "Zweite");
  // The refusal is checked on a fresh screen, since the first one still holds the rows of message
  // 5.
  tPar bezahlt = *GetParDir('A', 'N', 8);
  port->ClearSent();
  AllgMsgAnzeigen(&bezahlt, true);
  test::VtScreen zweiter;  // an ANSI clear leaves the cursor where it was
  zweiter.Feed(Sent());
  EXPECT_EQ(zweiter.Row(2), "Gruppe: BEZAHLT <A8@TESTBOX> L");
  EXPECT_EQ(zweiter.Row(4), "");
  const std::string refusal = "Sie haben leider keinen $, vgl. (I) (Q)!";
  EXPECT_EQ(zweiter.Row(5), refusal);
  // Screen columns count from 1 and find from 0: the $ is at index 24, so in column 25. The text
  // is plain ASCII, so bytes and columns agree.
  const int dollar = static_cast<int>(refusal.find('$')) + 1;
  auto hervor = [&](int col) {
    test::VtCell c = zweiter.Cell(5, col);
    return c.bold || c.reverse || c.fg != -1;
  };
  // Only the $ stands out: two columns before it is the n of "keinen", one after it the comma.
  EXPECT_TRUE(hervor(dollar));
  EXPECT_FALSE(hervor(dollar - 2));
  EXPECT_FALSE(hervor(dollar + 1));
}

// The caller is user 4: he sees what 1 wrote to him, but nothing at all of a message from 1 to 2,
// not even a header.
TEST_F(Anzeige, PersonalMessagesOnlyToRecipientAndAuthor) {
  tPar an = Persoenlich(1, 4, "Hi\r", 'N');
  port->ClearSent();
  PmAnzeigen(&an, false);
  EXPECT_EQ(Sent(), "Wg. : Hallo\r\nHi\r\n\r\n");
  tPar fremd = Persoenlich(1, 2, "nicht fuer dich\r", 'N');
  port->ClearSent();
  PmAnzeigen(&fremd, true);
  EXPECT_EQ(Sent(), "");
  tPar antwort{};
  antwort = Persoenlich(4, 1, "Re\r", 'N');
  // The links are set in a copy only, which is enough because the hint depends on the record
  // passed in.
  tPar mitte = an;
  mitte.Vorgaenger = 1;
  mitte.LetzteAntwort = antwort.Nummer;
  port->ClearSent();
  PmAnzeigen(&mitte, false);
  EXPECT_EQ(Sent(), "Wg. : Hallo\r\nHi\r\n\r\n- Frage mit (-), Antwort mit (+) \b -\r\n\r\n");
  mitte.LetzteAntwort = 0;
  port->ClearSent();
  PmAnzeigen(&mitte, false);
  // With a question but no answer the backspace lets the following blank overwrite the comma, so
  // the screen reads "(-) -".
  EXPECT_EQ(Sent(), "Wg. : Hallo\r\nHi\r\n\r\n- Frage mit (-),\b -\r\n\r\n");
}

TEST_F(Anzeige, StatusTextsAndNameColumns) {
  struct Status {
    char letter;
    const char* text;
  };
  // Each known status fills 22 columns, so that lists stay aligned; an unknown letter sends
  // nothing.
  const Status status[] = {{'N', "Noch nicht gelesen    "}, {'G', "Gelesen am 21.12 01:15"},
                           {'Y', "Über Gate  21.12 01:15"}, {'Z', "Zurueckg.  21.12 01:15"},
                           {'?', ""}};
  for (const Status& s : status) {
    tPar rec{};
    rec.Zustand = s.letter;
    rec.ZustandTag = heute - 2;
    rec.ZustandZeit = 75;
    port->ClearSent();
    PmStatusText(rec);
    EXPECT_EQ(Sent(), Utf8ToCp437(s.text)) << s.letter;
  }
  // For the net user number the name is taken from the "Von:" or "An:" line of the text, not from
  // the user file.
  std::uint16_t netz = test::MsgBox::Public(technik, "Netz", "Von: Otto Normalverbraucher @ NORD\rText\r",
                                            kNetzNr, heute, 700);
  tPar pm = Persoenlich(1, kNetzNr, "Von: Jens Meier\rAn: Erika Mustermann @ SUED\r\rText\r", 'Q');
  struct Name {
    tPar rec;
    bool author;
    std::uint8_t width;
    const char* out;
  };
  // The output is the width plus one blank, so 21 characters for 20. An anonymous author leaves
  // the column empty. "Otto Normalverbraucher" has 22 characters and does not fit, so only the
  // surname is written.
  const Name names[] = {
      {*GetParDir('A', 'N', 7), true, 20, "                     "},
      {*GetParDir('A', 'N', 1), true, 20, "Jens Meier @ TESTBOX "},
      {*GetParDir('A', 'N', netz), true, 20, "Normalverbraucher    "},
  };
  for (const Name& n : names) {
    port->ClearSent();
    NamensSpalte(n.rec, n.author, n.width);
    EXPECT_EQ(Sent(), n.out);
  }
  // The text of a personal message comes from the open personal base, as in its lists.
  ResPar('P');
  port->ClearSent();
  // The same rule for a recipient: "Erika Mustermann" has 16 characters, too many for 12, so the
  // surname is padded to 12 and one blank follows.
  NamensSpalte(pm, false, 12);
  EXPECT_EQ(Sent(), "Mustermann   ");
}

}  // namespace
}  // namespace quor
