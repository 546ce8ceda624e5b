// The block check of the import: which tag sets make which message, references by internal
// numbers and temporary ids, the caller's rights, the stored header lines.
#include <gtest/gtest.h>

#include "exchange/import_fixture.h"
#include "messages/q7msgein.h"
#include "store/q7grplo.h"

namespace quor {
namespace {

// Feeds whole infiles to the import and checks what the block check makes of them: the stored
// messages, their header lines and the LOG. Als() of the fixture chooses the caller, PM() puts
// messages into the store without the import, and Nr() gives their internal numbers for the blocks
// that refer to them. In the LOG a "?" line stands for a refused block, while a "!" line reports
// something and lets the block go on. Messages pile up within a test, so the expected numbers
// depend on the order of the blocks.
class BlockTest : public test::ImportTest {
 protected:
  std::int16_t technik = 0;
  void SetUp() override {
    ImportTest::SetUp();
    technik = FindGrup("TECHNIK");
    // TECHNIK has to take the caller's messages; a group without this membership, like TEXTE
    // below, refuses them. Als() changes just the number and the partner kind, so the membership
    // outlasts a change of caller.
    InclGrpSet(technik, AktUser->Mitglied);
  }
  // A personal message stored directly, with the header lines an import gives.
  static std::uint16_t PM(std::int16_t von, std::int16_t an, const Text& betreff, char zustand = 'N',
                          const Text& kopf = "Von : Jens Meier @ TESTBOX (Di, 22.12.26 09:00)\rAn  : Eva Strauss @ TESTBOX\r") {
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = von;
    rec.Empfaenger = an;
    rec.Zustand = zustand;
    rec.Betreff = betreff;
    rec.Tag = Today();
    // kopf ends with CR, and the CR added here makes the empty line that Body() looks for as the
    // end of the header.
    const std::string text = kopf + "\rText\r";
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return rec.Nummer;
  }
  // Built from the serial in the stored MsgId and not from n, so the message must already be in
  // the store.
  static Text Nr(char kind, std::uint16_t n) { return Text(1, kind) + std::to_string(Kopf(kind, n).MsgId.Serial.get()) + "@TESTBOX"; }
};

TEST_F(BlockTest, TagSetsAndPartnerKindsGiveTheirKindOrTheRefusal) {
  struct Case {
    std::int16_t wer;
    std::vector<std::string> zeilen;  // behind "#<n>"
    char kind;                        // stored kind, or 0
    std::string meldung;              // a LOG line that must be there
  };
  // 540 minutes are 09:00, the time that shows up in the author line of message 3 below.
  const std::string e = "E" + TauschZeitText(Today(), 540);
  const Case cases[] = {
      {4, {"AJens Meier", "WHallo", ":t"}, 'P', "=P1@TESTBOX"},
      {4, {"AJens Meier", ":t"}, 'P', ""},
      {4, {"AJens Meier", "WHallo", ":t", "VOtto"}, 0, "? A W : V"},
      {4, {"AJens Meier", "WHallo"}, 0, "? A W, keine \":\"-Zeile(n)"},
      {4, {"AJens Meier", "WHallo", "IX", ":t"}, 0, "?I/O/N nicht erlaubt"},
      {4, {"AJens Meier", "WHallo", "YFIDO", ":t"}, 0, "?Y nicht erlaubt"},
      {4, {"AJens Meier", "WHallo", "DX", ":t"}, 0, "?\"DX\" illegal, nur L/Q/N erlaubt"},
      {4, {"AJens Meier", "BQ"}, 0, "?\"BQ\" illegal, nur Z/G/W/K/X erlaubt"},
      {4, {"AKeiner Da", "WHallo", ":t"}, 0, ""},
      {4, {"GTECHNIK", "WHallo", ":t"}, 'A', "=A1@TESTBOX"},
      {4, {"GTECHNIK", "WHallo", "DQ", "Xr-", ":t2"}, 'A', "!X-Zeile: R-Flag nur für Gates erlaubt."_cp},
      {4, {"GNIX", "WHallo", ":t"}, 0, "?Gruppe \"NIX\" nicht gefunden"},
      {4, {"GTEXTE", "WHallo", ":t"}, 0, "?In dieser Gruppe dürfen nur Mitglieder schreiben."_cp},
      {4, {"GTECHNIK", ":t"}, 0, "? G :"},
      {-1002, {"AJens Meier", "WHallo", ":t", "VOtto @ NORD", e}, 'P', ""},
      {-1002, {"AJens Meier", "WHallo", ":t", "VOtto @ NORD"}, 0, "?Muß V- und E-Zeile haben"_cp},
      {-1002, {"AJens Meier", "WHallo", ":t", "VJens Meier @ TESTBOX", e}, 0, "?Absender dieser Box nicht erlaubt"},
      {-1002, {"AJens Meier", "BQ", e}, 0, "?\"BQ\" illegal, nur Z/A/T/Y/G/W/K/X erlaubt"},
      {-1002, {"GTECHNIK", "WHallo", ":t", "VOtto @ NORD", e, "YFIDO", "INr1@nord"}, 'A', "!=Nr1@nord"},
      {-3, {"AJens Meier", "WHallo", ":t", "VHans @ FIDO", e, "YFIDO"}, 0, "?Y nicht erlaubt"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wer) + " " + c.zeilen[0] + " " + c.meldung);
    Als(c.wer);
    std::vector<std::string> z = {"#b" + std::to_string(++n)};
    z.insert(z.end(), c.zeilen.begin(), c.zeilen.end());
    z.push_back("#");
    // Counted anew for each case, because the earlier cases have left their messages in the store.
    const std::uint16_t p = Anzahl('P'), a = Anzahl('A');
    const std::string log = Import(z);
    EXPECT_EQ(Anzahl('P'), p + (c.kind == 'P' ? 1 : 0)) << log;
    EXPECT_EQ(Anzahl('A'), a + (c.kind == 'A' ? 1 : 0)) << log;
    if (!c.meldung.empty()) {
      EXPECT_NE(log.find(c.meldung + "\r\n"), std::string::npos) << log;
    }
    if (c.kind == 0) {
      // A refusal is asked for even where the case names no text, as with the unknown recipient:
      // some LOG line must begin with "?".
      EXPECT_NE(log.find("\r\n?"), std::string::npos) << log;
    }
  }
  // Of the personal cases just the first, the second and the first one of the box are stored, as
  // P1, P2 and P3. P2 is the one without a W line, hence the substitute subject.
  EXPECT_EQ(Body('P', 2), "t\r");
  EXPECT_EQ(Kopf('P', 2).Betreff.str(), "(nicht vorhanden)");
  EXPECT_EQ(Kopf('A', 2).Zustand, 2) << "the D line's distribution";
  EXPECT_EQ(Kopf('A', 2).RFlag, 0);
  // rfind() from position 0 tests the beginning of the text. The empty line follows the An line
  // directly: a short subject like "Hallo" gets no header line of its own.
  EXPECT_EQ(TextVon('P', 3).rfind("Von : Otto @ NORD (Mi, 23.12.26 09:00)\rAn  : Jens Meier @ TESTBOX\r\r", 0), 0u)
      << TextVon('P', 3);
}

TEST_F(BlockTest, NewcomersWriteOnlyIntoThePublicGroup) {
  MsgEinHooks.neulingSperre = [] { return true; };
  // In the test above the same block from the same caller is stored, so the refusal comes from the
  // hook alone.
  const std::string log = Import({"#1", "GTECHNIK", "WHallo", ":t", "#"});
  EXPECT_TRUE(Hat(log, "?Schreibzugriff für Neulinge nicht gestattet"_cp)) << log;
}

TEST_F(BlockTest, StoredHeaderLinesComeInTheirOrder) {
  Als(-1002);
  // Forty characters do not fit the subject field: it keeps 28 and "..", 30 in all, and the full
  // subject goes into a "Wg." line of the text.
  const std::string w(40, 'w');
  // The tags deliberately come in another order than the stored lines: R is stored before Y, and N
  // and O go between the author and the recipient although A stands first here.
  const std::string log = Import({"#P17@NORD", "AJens Meier", "W" + w, ":Text", "VOtto @ NORD",
                                  "E" + TauschZeitText(Today(), 540), "NOtto Normal", "OBox Nord",
                                  "IP17@nord", "Rältere@nord"_cp, "YFIDO", "Mtext/plain", "Totto@nord",
                                  "Fde.talk", "Sotto@fido", "=xref", "#"});
  ASSERT_EQ(Anzahl('P'), 1) << log;
  EXPECT_EQ(TextVon('P', 1),
            "Von : Otto @ NORD (Mi, 23.12.26 09:00)\rName: Otto Normal\rBox : Box Nord\r"
            "An  : Jens Meier @ TESTBOX\rWg. : " + w + "\rMId : <P17@nord>\rRId : <ältere@nord>\r"_cp
            "Gate: FIDO\rMIME: text/plain\rAntw: otto@nord\r"
            "Abs.: otto@fido\rXRef: xref\r\rText\r");
  EXPECT_EQ(Kopf('P', 1).Betreff.str(), std::string(28, 'w') + "..");
  // The serial 17 and box 2 come from "#P17@NORD"; a box may bring the number of its message
  // along, while a user is held to temporary ids.
  EXPECT_EQ(Kopf('P', 1).MsgId.Serial, 17) << "the declared id";
  EXPECT_EQ(Kopf('P', 1).MsgId.Box, 2);
  EXPECT_TRUE(Hat(log, "!FollowUp bei persönlicher Nachricht ignoriert."_cp)) << log;
  EXPECT_TRUE(Hat(log, "=P17@NORD")) << log;
  EXPECT_TRUE(Hat(log, "!=P17@nord")) << log;
}

TEST_F(BlockTest, RepliesFindTheirMessageByNumberOrTemporaryId) {
  const std::uint16_t pm = PM(1, 4, "Frage");
  // Block 1 has neither A nor W line, so recipient and subject come from the message it answers.
  // Block 2 addresses Jens, and block 3 finds it by the temporary id "2" but is refused.
  const std::string log = Import({"#1", "-" + Nr('P', pm), ":Antwort", "#2", "AJens Meier", "WNeu", ":t",
                                  "#3", "-2", ":zur eigenen", "#"});
  ASSERT_EQ(Anzahl('P'), 3) << log;
  const tPar r = Kopf('P', pm + 1);
  EXPECT_EQ(r.Vorgaenger, pm);
  EXPECT_EQ(r.Empfaenger, 1);
  EXPECT_EQ(r.Autor, 4);
  EXPECT_EQ(r.Betreff.str(), "Frage") << "the subject is inherited";
  EXPECT_TRUE(r.BezugId == Kopf('P', pm).MsgId);
  // The reply also changes the message answered: its state goes from 'N' to 'B' and its count of
  // answers to 1.
  EXPECT_EQ(Kopf('P', pm).Zustand, 'B');
  EXPECT_EQ(Kopf('P', pm).Antworten, 1);
  EXPECT_NE(TextVon('P', pm + 1).find("\rAn  : Jens Meier @ TESTBOX\r"), std::string::npos)
      << "without A line the author line of the message answered: " << TextVon('P', pm + 1);
  // The digits 12220900 come from the author line that PM() wrote, 22.12.26 09:00, and not from
  // the day of storage, which is the 23rd.
  EXPECT_NE(TextVon('P', pm + 1).find("\rRId : <192612220900.p1@testbox.quornet>\r"), std::string::npos)
      << TextVon('P', pm + 1);
  // The temporary id "2" names the message block 2 stored; a reply to one's own message is
  // no reply to the caller.
  EXPECT_TRUE(Hat(log, "?Diese Mitteilung ist nicht an Sie")) << log;
}

TEST_F(BlockTest, ReferenceFaults) {
  // Neither from nor to user 4. For this caller the import reports it as not found although it
  // exists, in a reference as well as in a deletion.
  const std::uint16_t fremd = PM(1, 2, "Nicht an Eva", 'N', "Von : Jens Meier\rAn  : Johann Meier\r");
  const std::uint16_t an = PM(1, 4, "An Eva");
  struct Case {
    std::int16_t wer;
    std::vector<std::string> zeilen;
    std::string meldung;
    bool gespeichert;
  };
  // A bad reference costs the block only if nothing else says where it goes: "-P99@TESTBOX" alone
  // is refused, but with A and W lines the message is stored without the chain. The message an can
  // be answered by Eva but not deleted, since she is its recipient and not its author. For box 2 a
  // new number of TESTBOX is illegal, and one that exists already is reported as such.
  const Case cases[] = {
      {4, {"#x", "-nix", ":t"}, "?\"nix\" ist nicht definiert", false},
      {4, {"#x", "-Q5@TESTBOX", ":t"}, "?\"Q5@TESTBOX\" ist keine legale QUOR-interne Nummer", false},
      {4, {"#x", "-P0@TESTBOX", ":t"}, "?\"P0@TESTBOX\" ist keine legale QUOR-interne Nummer", false},
      {4, {"#x", "-P5@NIRGENDS", ":t"}, "?\"P5@NIRGENDS\" ist keine legale QUOR-interne Nummer", false},
      {4, {"#x", "-P99@TESTBOX", ":t"}, "?Mitteilung \"P99@TESTBOX\" nicht gefunden.", false},
      {4, {"#x", "AJens Meier", "WB", "-P99@TESTBOX", ":t"},
       "!Mitteilung \"P99@TESTBOX\" nicht gefunden, Verkettung wird ignoriert.", true},
      {4, {"#x", "-" + Nr('P', fremd), ":t"}, "?Mitteilung \"" + Nr('P', fremd) + "\" nicht gefunden", false},
      {4, {"#y", "AJens Meier", "WB", "-A1@TESTBOX", ":t"},
       "!\"A1@TESTBOX\" ist keine legale persönliche QUOR-interne Nummer"_cp, true},
      {4, {"#y", ":t", "AJens Meier"}, "?Mitteilung \"y\" schon eingegeben", false},
      {4, {"#P17@NORD", "AJens Meier", "WB", ":t"}, "?keine legale temporäre MsgId"_cp, false},
      {-1002, {"#P17@TESTBOX", "AJens Meier", "WB", ":t", "VOtto @ NORD", "E" + TauschZeitText(Today(), 540)},
       "?keine legale temporäre MsgId"_cp, false},
      {-1002, {"#" + Nr('P', an), "AJens Meier", "WB", ":t", "VOtto @ NORD", "E" + TauschZeitText(Today(), 540)},
       "?Mitteilung \"" + Nr('P', an) + "\" schon da", false},
      {4, {"#" + Nr('P', fremd), "BX"}, "?Mitteilung \"" + Nr('P', fremd) + "\" nicht gefunden", false},
      {4, {"#" + Nr('P', an), "BX"}, "?Diese Mitteilung ist nicht von Ihnen", false},
      {4, {"#w", "AJens Meier", "WAndere", "-" + Nr('P', an), ":t"}, "", true},
      {4, {"#z", "AJohann Meier", "-" + Nr('P', an), ":t"},
       "!Adressat widerspricht Verkettung: Verkettung ignoriert", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeilen[0] + " " + c.meldung);
    Als(c.wer);
    std::vector<std::string> z = c.zeilen;
    z.push_back("#");
    const std::uint16_t vorher = Anzahl('P');
    // The case with the id used twice needs both blocks in one infile, so a good block "#y" is put
    // in front. It has no closing "#", as the next "#y" line ends it.
    const std::string log = Import(c.wer == 4 && c.zeilen[0] == "#y" && c.zeilen[1] == ":t"
                                       ? Zeilen({"#y", "AJens Meier", "WB", ":eins"}) + Zeilen(z)
                                       : Zeilen(z));
    if (!c.meldung.empty()) {
      EXPECT_TRUE(Hat(log, c.meldung)) << log;
    }
    // A refused block adds nothing, except in the case with the doubled "#y", where the block in
    // front is stored and makes the difference 1.
    EXPECT_EQ(Anzahl('P') - vorher, c.gespeichert ? 1 + (c.zeilen[1] == ":t" ? 1 : 0) : (c.zeilen[0] == "#y" ? 1 : 0))
        << log;
  }
  // The chain lost to another addressee: a new message with the inherited subject.
  const tPar neu = Kopf('P', Anzahl('P'));
  EXPECT_EQ(neu.Vorgaenger, 0);
  EXPECT_EQ(neu.Empfaenger, 2);
  EXPECT_EQ(neu.Betreff.str(), "An Eva");
}

TEST_F(BlockTest, StatusDeletionForwardAndCopy) {
  const std::uint16_t neu = PM(1, 4, "Neu"), beantwortet = PM(1, 4, "Beantwortet", 'B'),
                      eigene = PM(4, 1, "Eigene"), weiter = PM(1, 4, "Weiter");
  // Taken before the import, which deletes the message and with it the serial that Nr() reads.
  const Text eigeneNr = Nr('P', eigene);
  struct Kopie {
    char kind;
    std::uint16_t quelle;
    std::int16_t an;
    Text anText, kommentar;
  };
  // Static so that the lambda can reach it without a capture. It outlives the test body, hence the
  // clear() before use.
  static std::vector<Kopie> kopien;
  kopien.clear();
  ImportHooks.msgWeitergeben = [](char kind, const tPar& q, std::int16_t an, const Text&, const Text& anText,
                                  const Text& komm) -> std::uint16_t {
    kopien.push_back({kind, q.Nummer, an, anText, komm});
    return PM(4, an, "Kopie");
  };
  // The first four blocks change the state of stored messages: read, read, deleted and forwarded.
  // The last one, "#k", is a new message with two copies, and a ">" line is the comment for the K
  // line before it.
  const std::string log = Import({"#" + Nr('P', neu), "BG", "#" + Nr('P', beantwortet), "BG",
                                  "#" + eigeneNr, "BX", "#" + Nr('P', weiter), "BW", "KJohann Meier",
                                  ">Zur Kenntnis", "E" + TauschZeitText(Today(), 500),
                                  "#k", "AJens Meier", "WMit Kopien", ":t", "KJohann Meier", ">lies", "KEva Strauss",
                                  "#"});
  EXPECT_EQ(Kopf('P', neu).Zustand, 'G');
  EXPECT_EQ(Kopf('P', neu).MeldungOffen, 1) << "the status goes back to the author";
  EXPECT_EQ(Kopf('P', beantwortet).Zustand, 'B') << "read does not undo answered";
  EXPECT_EQ(Kopf('P', eigene).Art, 0) << "deleted";
  EXPECT_TRUE(Hat(log, "!Mitteilung " + eigeneNr + " wird gelöscht."_cp)) << log;
  EXPECT_EQ(Kopf('P', weiter).Zustand, 'W');
  EXPECT_TRUE(Hat(log, "!E-Zeile in Bx-Block wurde ignoriert")) << log;
  // One forward of kind 'W' and two copies of kind 'K'. The copy to Eva herself earns a remark in
  // the LOG but is still made.
  ASSERT_EQ(kopien.size(), 3u) << log;
  EXPECT_EQ(kopien[0].kind, 'W');
  EXPECT_EQ(kopien[0].quelle, weiter);
  EXPECT_EQ(kopien[0].an, 2);
  EXPECT_EQ(kopien[0].kommentar, "Zur Kenntnis");
  EXPECT_EQ(kopien[1].kind, 'K');
  EXPECT_EQ(kopien[1].an, 2);
  EXPECT_EQ(kopien[1].anText, "Johann Meier @ TESTBOX");
  EXPECT_EQ(kopien[1].kommentar, "lies");
  EXPECT_EQ(kopien[2].an, 4);
  EXPECT_TRUE(Hat(log, "!Selbstgespräche sind ein Zeichen psychischer Labilität!"_cp)) << log;
}

TEST_F(BlockTest, HeaderAndTextLimitsRefuseTheBlock) {
  Als(-1002);
  const std::string e = "E" + TauschZeitText(Today(), 540);
  const std::string lang(250, 'v');
  // Each of the four values takes 250 characters, 6 for its label and a CR, which makes 1028 and
  // passes 1024 even before the author and recipient lines are counted.
  std::string log = Import({"#1", "AJens Meier", "WB", ":t", "VOtto @ NORD", e, "M" + lang, "T" + lang,
                            "S" + lang, "=" + lang, "#"});
  EXPECT_TRUE(Hat(log, "?Kopfzeilen zu lang, maximal 1024 Zeichen!")) << log;
  // header lines and text beyond what a read gives back
  log = Import({"#2", "AJens Meier", "WB", ":" + std::string(15990, 't'), "VOtto @ NORD", e, "M" + lang,
                "T" + lang, "#"});
  // The header comes to 39 + 27 + 257 + 257 + 1 = 581 characters, so 16383 - 581 = 15802 are left
  // for the text, and 15990 are too many.
  const std::size_t kopf =
      ("Von : Otto @ NORD (Mi, 23.12.26 09:00)\rAn  : Jens Meier @ TESTBOX\rMIME: " + lang + "\rAntw: " + lang + "\r\r")
          .size();
  EXPECT_TRUE(Hat(log, "?Text zu lang, maximal " + std::to_string(16383 - kopf) + " Zeichen!")) << log;
  // With the short M line alone the header shrinks to 114. The text and its CR add 15991, together
  // 16105, which fits.
  log = Import({"#3", "AJens Meier", "WB", ":" + std::string(15990, 't'), "VOtto @ NORD", e, "M" + lang.substr(0, 40), "#"});
  ASSERT_EQ(Anzahl('P'), 1) << log;
  ResPar('P');
  EXPECT_EQ(GetData(*GetPar('P', 1)).size(), Kopf('P', 1).TextLaenge) << "read back whole";
}

TEST_F(BlockTest, RefusedBlockBetweenTwoGoodOnesStoresNothing) {
  // The Z line spoils block 2 after its valid lines have been read, so nothing may be stored
  // before the block is complete. Block 3 goes to a group, which shows that the refused block
  // leaves no recipient behind.
  const std::string log = Import({"#1", "AJens Meier", "WEins", ":a", "#2", "AJens Meier", "WZwei", ":b", "Zfalsch",
                                  "#3", "GTECHNIK", "WDrei", ":c", "#"});
  EXPECT_EQ(Anzahl('P'), 1) << log;
  EXPECT_EQ(Anzahl('A'), 1) << log;
  EXPECT_EQ(Body('P', 1), "a\r");
  EXPECT_EQ(Body('A', 1), "c\r");
  EXPECT_NE(Sent().find("#2 - Fehler"), std::string::npos);
  EXPECT_EQ(Sent().find("#1 - Fehler"), std::string::npos);
  EXPECT_EQ(Sent().find("#3 - Fehler"), std::string::npos);
}

TEST_F(BlockTest, FachtitelOfRecipientsAndGateways) {
  tBen* u = GetULD(1);
  u->Fachtitel = "Kfz-Meister";
  PutUL();
  // The title is reported for each block and not once per exchange; the line stands between the
  // block's id and the number given to it.
  std::string log = Import({"#1", "AJens Meier", "WB", ":t", "#2", "AJens Meier", "WC", ":t", "#"});
  EXPECT_NE(log.find("#1\r\n!Jens Meier : Kfz-Meister\r\n=P1"), std::string::npos) << log;
  EXPECT_NE(log.find("#2\r\n!Jens Meier : Kfz-Meister\r\n=P2"), std::string::npos) << log;
  // The gateway's account is a raw tBen record in a file of its own, named after its number -3. It
  // has to be there before the import runs, for the Gate line takes its Fachtitel from it.
  tBen gate{};
  gate.Nummer = -3;
  gate.Status = 'N';
  gate.Fachtitel = "Fido-Gate";
  box.Write("QU-3.DAT", std::string(reinterpret_cast<const char*>(&gate), sizeof gate));
  Als(-3);
  log = Import({"#3", "AJens Meier", "WB", ":t", "VHans @ FIDO", "E" + TauschZeitText(Today(), 540), "#"});
  // Two messages went to Jens above, so the gateway's is number 3. It gets its Gate line without a
  // Y line, which a gateway may not send.
  EXPECT_NE(TextVon('P', 3).find("\rGate: Fido-Gate @ TESTBOX\r\r"), std::string::npos) << TextVon('P', 3) << log;
}

}  // namespace
}  // namespace quor
