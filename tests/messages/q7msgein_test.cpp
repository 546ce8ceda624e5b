/*
 * Tests how messages are written: the line editor EditMSG with its end menu, the dialogue HintLas
 * that asks for recipient or group first, and Kommentieren, which answers a stored message. Keys
 * are queued before each call, and the results are read from the output and from the message
 * store. A finished text uses "\r" as its line end and "\x1A" as its last byte, and that byte
 * counts in the length. User, text buffer, hooks and upload input are globals, so a test that
 * changes one has to set it again before later steps rely on it.
 */
#include "messages/q7msgein.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7glob.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "line/q7devio.h"
#include "messages/dialog_fixture.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

// The first line the editor puts into a text of the caller, with the date and time the tests run
// under. Texts in anonymous groups go without it.
const std::string kVon = "Von : Eva Strauss @ TESTBOX (Mi, 23.12.26 10:00)\r";

class MsgEin : public test::DialogTest {
 protected:
  // Group numbers are positions in the Groups call of SetUp, counted from 1. Inserting a group
  // there shifts the numbers behind it, and these constants must follow.
  std::int16_t technik = 1, texte = 3, anonym = 5, zahler = 6, nurLesen = 7;

  void SetUp() override {
    DialogTest::SetUp();
    Groups({Group("TECHNIK", 4, {gfOefftl}), Group("GEHEIM", 2, {gfGeheim}),
            Group("TEXTE", 1, {gfOefftl}), Group("INTERN", 1, {}),
            Group("ANONYM", 1, {gfOefftl, gfAnon}), Group("ZAHLER", 1, {gfOefftl, gfPayWrite}),
            Group("NURLESEN", 1, {gfOefftl, gfReadOnly})});
    // The caller joins just these two groups. TEXTE, ZAHLER and NURLESEN stay without membership,
    // which is what the refusal tests rely on.
    InclGrpSet(technik, AktUser->Mitglied);
    InclGrpSet(anonym, AktUser->Mitglied);
    AktUserNr = 4;
    AktUserName = "Eva Strauss";
    PageLength = UserPageLength = 0;
  }
  // The limit test switches the input over to an uploaded text. Both globals are put back here, so
  // that the next test reads its typed keys again.
  void TearDown() override {
    TxClose(ProtInputText);
    ProtInput = 0;
    DialogTest::TearDown();
  }

  // The messages of a kind, with their texts.
  static std::vector<std::pair<tPar, std::string>> Stored(char kind) {
    // The pairs hold copies of header and text, so a result stays valid while later calls store
    // messages or walk through the store again.
    std::vector<std::pair<tPar, std::string>> r;
    ResPar(kind);
    for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
      tPar rec = *p;
      r.emplace_back(rec, std::string(GetData(rec)));
    }
    return r;
  }
  // Fields not set here are zero, so author, number and links count as empty until the message is
  // stored.
  static tPar Public(std::int16_t g) {
    tPar h{};
    h.Art = 'A';
    h.Empfaenger = g;
    h.Betreff = "Thema";
    return h;
  }
  // EditMSG on an empty text; the text it left, its length counted.
  std::string Edit(tPar& h, const std::string& keys, bool& cancelled, bool& copy) {
    Keys(keys);
    // The text buffer is global and still holds the text of the case before; it is emptied and
    // AktText set to its start, so that the editor begins with nothing.
    ClearTextBuf();
    AktText = TextBuf;
    const std::uint16_t n = EditMSG(h, cancelled, copy);
    // The end menu can move through the text, as A shows it from its start, yet AktText must be
    // back at the beginning on return, or the length n would count from the wrong place.
    EXPECT_EQ(AktText, TextBuf);
    return std::string(AktText, n);
  }
};

TEST_F(MsgEin, TheEditorClosesTheTextAndRunsItsEndMenu) {
  struct Case {
    const char* name;
    std::string keys;
    std::string body;  // behind the header lines, "" when cancelled
    bool menu;
    std::string shown;  // a text the caller got
  };
  // The editor writes the sender line and an empty line before the typed body, so a comparison of
  // the whole text has to start with both.
  const std::string kHead = kVon + "\r";
  // In each row the keys hold the text, then what closes it (a dot alone or three empty lines),
  // then the answers to the end menu. In "alt\r.\rNjneu\r.\rS" the N asks for a fresh start, j
  // confirms it, "neu" replaces the body behind the header, and S saves. An empty body stands for
  // a cancelled text, either by a dot on the first line or by L confirmed with j.
  const Case cases[] = {
      {"a dot first: nothing, no menu", ".\r", "", false, ""},
      {"three empty lines close the text", "eins\r\r\r\rS", "eins\r", true, ""},
      {"empty lines at the end go", "eins\r\rzwei\r\r.\rS", "eins\r\rzwei\r", true, ""},
      {"the dot in quotes is dropped with a hint", "\".\"\rzwei\r.\rS", "zwei\r", true,
       "Sie sollten einen PUNKT eingeben und ENTER/RETURN drücken!\r\n"},
      {"a spelled-out enter key", "<enter>\rzwei\r.\rS", "zwei\r", true,
       "Sie sollten die ENTER- oder RETURN-TASTE drücken!\r\n"},
      {"N starts at the body again", "alt\r.\rNjneu\r.\rS", "neu\r", true,
       "Mitteilung neu eingeben:\r\n\r\n"},
      {"N answered no returns to the menu", "alt\r.\rNnS", "alt\r", true, ""},
      {"F goes on behind the last line", "eins\r\r\r\rFzwei\r.\rS", "eins\rzwei\r", true,
       "Mitteilung fortsetzen:\r\n\r\n"},
      {"A shows the text from its start", "eins\r.\rAS", "eins\r", true,
       "Gruppe: TECHNIK\r\nStichwort: Thema\r\n" + kVon.substr(0, kVon.size() - 1) +
           "\r\n\r\neins\r\n"},
      {"L asks first", "eins\r.\rLnLj", "", true, "Mitteilung wirklich löschen"},
      {"ESC counts as L", "eins\r.\r\x1bj", "", true, "Mitteilung wirklich löschen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tPar h = Public(technik);
    // copy starts as true, so the check below fails unless EditMSG itself sets it to false when no
    // copy is asked for.
    bool cancelled = false, copy = true;
    const std::string text = Edit(h, c.keys, cancelled, copy);
    const std::string out = Sent();
    EXPECT_FALSE(copy);
    EXPECT_EQ(cancelled, c.body.empty()) << out;
    if (!c.body.empty()) {
      EXPECT_EQ(text, kHead + c.body + "\x1A");
    }
    EXPECT_EQ(out.find("Und nun:") != std::string::npos, c.menu) << out;
    EXPECT_EQ(out.find("Speichern+"), std::string::npos) << "only for personal messages";
    // The expected texts stand in UTF-8 in the table, while the output is in code page 437, so
    // they are converted before the search.
    if (!c.shown.empty()) {
      EXPECT_NE(out.find(Utf8ToCp437(c.shown)), std::string::npos) << out;
    }
    EXPECT_NE(out.find("Mitteilung eingeben:\r\nEnde mit Punkt (\".\") und <Enter>, Hilfe mit "
                       "Fragezeichen (\"?\") und <Enter>\r\n\r\n"),
              std::string::npos);
  }
  // EditMSG leaves its text in the buffer; storing is left to its callers.
  EXPECT_TRUE(Stored('A').empty());
}

TEST_F(MsgEin, TheLimitIsAnnouncedAndClosesTheText) {
  // The body comes as an uploaded text: 198 lines of 80 bytes and one of 10 leave 150 of 16000.
  std::string upload;
  // Each "\r\n" of the upload becomes a single "\r" in the text, so 79 characters make 80 bytes:
  // 198 * 80 + 10 = 15850.
  for (int i = 0; i < 198; ++i) upload += std::string(79, 'x') + "\r\n";
  upload += "neun Zchn\r\n" + std::string(79, 'y') + "\r\n" + std::string(59, 'z') + "\r\n";
  std::string sink;
  TxOpenMemory(ProtInputText, &sink, upload);
  ProtInput = 1;
  // An anonymous group gets no header lines, so the uploaded bytes alone count towards the limit
  // and the sums come out exactly.
  tPar h = Public(anonym);
  bool cancelled = false, copy = false;
  const std::string text = Edit(h, "S", cancelled, copy);
  const std::string out = Sent();
  EXPECT_FALSE(cancelled);
  // The line of y takes 80 bytes, so the rest falls from 150 to 70. The line of z takes 60 and
  // leaves 10, which is no longer announced: the editor closes the text and offers no way to
  // continue it.
  EXPECT_NE(out.find("\r\nNur noch 150 Zeichen!!!\a\r\n" + std::string(79, 'y')), std::string::npos);
  EXPECT_NE(out.find("\r\nNur noch 70 Zeichen!!!\a\r\n" + std::string(59, 'z')), std::string::npos);
  EXPECT_EQ(out.find("Nur noch 10 "), std::string::npos);
  EXPECT_NE(out.find("Und nun:"), std::string::npos);
  EXPECT_EQ(out.find("ortsetzen"), std::string::npos) << "the limit closed the text";
  // 15850 + 80 + 60 = 15990 bytes of text and one for the closing "\x1A".
  ASSERT_EQ(text.size(), 15991u);
  EXPECT_EQ(text.substr(text.size() - 61), std::string(59, 'z') + "\r\x1A");
}

TEST_F(MsgEin, StoredTextsOfAPersonalAndOfAnAnonymousGroupMessage) {
  // The counter is static because the lambda below has no captures and can reach it that way; it
  // is set to 0 separately so that a repeated run of the test starts afresh.
  static int copies = 0;
  copies = 0;
  // Stands in for the copy dialogue. It returns true for the first two calls and false for the
  // third, and false ends the repetition, so 3 calls are expected.
  MsgWeitergebenAn = [](char kind, const tPar& h, const Text& sender) {
    EXPECT_EQ(kind, 'K');
    EXPECT_EQ(h.Nummer, 1);
    EXPECT_EQ(sender, "");
    return ++copies < 3;
  };
  // Recipient, keyword, one line of text, the dot, then K, which saves the message and goes on to
  // the copies.
  Keys("Jens Meier\rHallo\rZeile eins\r.\rK");
  HintLas('P');
  std::string out = Sent();
  EXPECT_NE(out.find("Speichern+(K)opieren "), std::string::npos) << out;
  EXPECT_NE(out.find("Wird eingetragen als #1\r\n"), std::string::npos) << out;
  EXPECT_EQ(copies, 3) << "the copy prompt repeats until no recipient is named";
  EXPECT_EQ(EmpfaengerName, "");
  auto pm = Stored('P');
  ASSERT_EQ(pm.size(), 1u);
  const std::string pmText = kVon + "An  : Jens Meier @ TESTBOX\r\rZeile eins\r\x1A";
  EXPECT_EQ(pm[0].second, pmText);
  // The length in the header includes the closing "\x1A".
  EXPECT_EQ(pm[0].first.TextLaenge, pmText.size());
  EXPECT_EQ(pm[0].first.Empfaenger, 1);
  EXPECT_EQ(pm[0].first.Autor, 4);
  EXPECT_EQ(pm[0].first.Zustand, 'N');
  EXPECT_EQ(pm[0].first.Betreff.str(), "Hallo");

  // A guest writes to the sysop of the week.
  AktUserNr = 0;
  // The user of the week is named to the guest, but the message is addressed to kSysopNr and not
  // to user 1, so it stays with the office when the week changes.
  QuorVar.WochenSysop = 1;
  Keys("Frage\rHilfe!\r.\rS");
  HintLas('S');
  out = Sent();
  EXPECT_NE(out.find("SysOp der Woche ist Jens Meier.\r\n\r\n"), std::string::npos) << out;
  pm = Stored('P');
  ASSERT_EQ(pm.size(), 2u);
  EXPECT_EQ(pm[1].second, "Von : Gast @ TESTBOX (Mi, 23.12.26 10:00)\rAn  : SysOp @ TESTBOX\r\rHilfe!\r\x1A");
  EXPECT_EQ(pm[1].first.Empfaenger, kSysopNr);
  EXPECT_EQ(pm[1].first.Autor, 0);
  AktUserNr = 4;

  Keys("ANONYM\rGeheimes\rniemand weiss es\r.\rS");
  HintLas('G');
  out = Sent();
  EXPECT_NE(out.find("Wird eingetragen als #1\r\n"), std::string::npos) << out;
  auto pub = Stored('A');
  ASSERT_EQ(pub.size(), 1u);
  EXPECT_EQ(pub[0].second, "niemand weiss es\r\x1A");
  // "niemand weiss es" has 16 characters; "\r" and "\x1A" make it 18.
  EXPECT_EQ(pub[0].first.TextLaenge, 18);
  EXPECT_EQ(pub[0].first.Art, 'A');
  EXPECT_EQ(pub[0].first.Autor, 4) << "the author stays in the header";
  EXPECT_EQ(pub[0].first.Empfaenger, anonym);
  EXPECT_EQ(pub[0].first.Zustand, kVerteilNetz);
  EXPECT_EQ(pub[0].first.Betreff.str(), "Geheimes");
}

// Each key string ends at the refusal, and the missing prompt "Mitteilung eingeben:" shows that
// the editor was not reached.
TEST_F(MsgEin, RefusalsStoreNothing) {
  struct Case {
    const char* name;
    char kind;
    std::int16_t user;
    std::string keys;
    std::string shown;
    std::string notShown;
  };
  const std::string chef = "\r\n\r\nWenn Sie Mitglied in dieser Gruppe werden wollen, schreiben Sie doch\r\n"
                           "eine (P)ersönliche Mitteilung an \"CHEF ";
  const std::string zahlerZeile =
      "Als Beitragszahler (siehe (I)(Q)) hätten Sie automatisch Schreibzugriff.\r\n";
  // All three groups lack the caller's membership. ZAHLER adds the line about paying users because
  // of gfPayWrite, TEXTE gives the advice without it, and NURLESEN omits the advice since
  // membership would not open it. The guest's row checks that the notice comes although no
  // recipient is named afterwards.
  const Case cases[] = {
      {"a group with Y", 'G', 4, "ZAHLER\r", chef + "ZAHLER\".\r\n" + zahlerZeile, ""},
      {"a group without Y", 'G', 4, "TEXTE\r", chef + "TEXTE\".\r\n", zahlerZeile},
      {"a read-only group", 'G', 4, "NURLESEN\r", "", "Wenn Sie Mitglied"},
      {"no group", 'G', 4, "\r", "", ""},
      {"an empty keyword", 'O', 4, "\r", "Stichwort: ", ""},
      {"no recipient", 'P', 4, "\r", "Mitteilung an", "Als Gast"},
      {"a guest told first", 'P', 0, "\r",
       "Als Gast können Sie zwar Mitteilungen schreiben, aber darauf keine Antworten\r\n"
       "erhalten. Dazu müssen Sie sich erst als Benutzer eintragen, oder aber Ihre\r\n"
       "eMail-Adresse angeben.\r\n\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AktUserNr = c.user;
    Keys(c.keys);
    HintLas(c.kind);
    const std::string out = Sent();
    if (!c.shown.empty()) {
      EXPECT_NE(out.find(Utf8ToCp437(c.shown)), std::string::npos) << out;
    }
    if (!c.notShown.empty()) {
      EXPECT_EQ(out.find(Utf8ToCp437(c.notShown)), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("Mitteilung eingeben:"), std::string::npos) << out;
  }
  EXPECT_TRUE(Stored('A').empty());
  EXPECT_TRUE(Stored('P').empty());
}

TEST_F(MsgEin, ACommentIsLinkedToItsSourceAndRefusedWhereTheCallerMayNotWrite) {
  // The source is stored first and becomes #1, the number the comment has to point back to.
  tPar quelle = Public(technik);
  quelle.Autor = 1;
  quelle.Zustand = kVerteilQuorNet;
  const std::string text = "Von : Jens Meier @ TESTBOX (Mi, 23.12.26 09:00)\r\rFrage?\r\x1A";
  MsgEintragen('A', quelle, text.data(), static_cast<std::uint16_t>(text.size()));

  // The first "\r" answers the keyword prompt with nothing and so takes over "Thema" from the
  // source.
  Keys("\rAntwort\r.\rS");
  Kommentieren(quelle, false);
  std::string out = Sent();
  EXPECT_NE(out.find("Stichwort [Thema]: "), std::string::npos) << out;
  EXPECT_NE(out.find("Wird eingetragen als #2\r\n"), std::string::npos) << out;
  auto pub = Stored('A');
  ASSERT_EQ(pub.size(), 2u);
  const tPar& k = pub[1].first;
  EXPECT_EQ(k.Vorgaenger, 1);
  EXPECT_EQ(k.BezugId, quelle.MsgId);
  EXPECT_EQ(k.Betreff.str(), "Thema") << "an empty keyword keeps the source's";
  EXPECT_EQ(k.Empfaenger, technik);
  EXPECT_EQ(k.Zustand, kVerteilQuorNet) << "the distribution of the source";
  EXPECT_EQ(pub[1].second, kVon + "\rAntwort\r\x1A");
  // The link runs both ways: storing the comment also changes the header of the source.
  EXPECT_EQ(pub[0].first.ErsteAntwort, 2);

  struct Refusal {
    const char* name;
    std::int16_t group;
    bool lock;
    std::string shown;
  };
  const Refusal refusals[] = {
      {"the newcomers' lock", technik, true, "Für \"Neulinge\" ist keine Schreibzugriff erlaubt.\r\n"},
      {"no write access", texte, false, ""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The unary plus turns each lambda into a plain function pointer, which gives both branches of
    // the conditional the same type.
    MsgEinHooks.neulingSperre = r.lock ? +[] { return true; } : +[] { return false; };
    tPar q = pub[0].first;
    q.Empfaenger = r.group;
    // No keys are queued, because the refusal has to come before the first prompt.
    Keys("");
    Kommentieren(q, false);
    out = Sent();
    if (!r.shown.empty()) {
      EXPECT_NE(out.find(Utf8ToCp437(r.shown)), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("Stichwort"), std::string::npos) << out;
  }
  // The public group is not checked.
  MsgEinHooks.neulingSperre = [] { return true; };
  // The lock is on and still the editor opens, as the source lies in the public group. "\r" keeps
  // the keyword and the dot on the first line cancels, so the count of stored messages stays at 2.
  tPar q = pub[0].first;
  q.Empfaenger = 0;
  Keys("\r.\r");
  Kommentieren(q, false);
  EXPECT_NE(Sent().find("Mitteilung eingeben:"), std::string::npos);
  EXPECT_EQ(Stored('A').size(), 2u);
}

}  // namespace
}  // namespace quor
