// Writing a comment from the comment-chain menu of the public reading: over the virtual modem in
// the line editor, and in a local call at the console quoting in the sysop's external editor.
// Afterwards the base holds the comment linked to its source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7time.h"
#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::MsgBox;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
const std::string kDialog = "ertig: ";
const std::string kQuelle = "Von : Karl Weg @ TEST (So, 01.03.26 11:00)\rName: Karl Weg\r\rWer weiss es?\r";

// The public base as the box left it: every header with its text.
std::vector<std::pair<tPar, std::string>> Base(const test::TempBox& box) {
  const std::string par = box.Read("MSG-ALLG.PAR"), dat = box.Read("MSG-ALLG.DAT");
  std::vector<std::pair<tPar, std::string>> r;
  for (std::size_t at = 0; at + sizeof(tPar) <= par.size(); at += sizeof(tPar)) {
    tPar p;
    std::memcpy(&p, par.data() + at, sizeof p);
    r.emplace_back(p, dat.substr(p.TextPos, p.TextLaenge));
  }
  return r;
}

// A box with Jens Meier, member of TECHNIK, and one new question there by Karl Weg.
class KommentarE2e : public test::BoxCallTest {
 protected:
  std::int16_t technik = 0;

  void MakeBox(const std::string& config) {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    box.Write("QUSER.DAT", "");
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + config);
    test::ResetModules(box);
    const std::uint16_t heute = DayNumber(2, 3, 26);
    technik = MsgBox::Group("TECHNIK", {gfOefftl});
    tBen jens = test::Konto(1, "JENS", "MEIER", "GEHEIM");
    jens.LetzterAnruf = heute - 2;
    jens.LetzteMinute = 600;
    MsgBox::Reads(jens, {technik});
    InclGrpSet(technik, jens.Mitglied);
    MsgBox::User(jens);
    MsgBox::User(test::Konto(2, "KARL", "WEG", "ANDERS"));
    MsgBox::Public(technik, "Frage", kQuelle, 2, heute - 1, 660);  // 1
    MsgBox::Close();
  }
  // The comment's links and texts, checked against the source.
  void ExpectComment(const std::vector<std::pair<tPar, std::string>>& base) {
    ASSERT_EQ(base.size(), 2u);
    const tPar& frage = base[0].first;
    const tPar& k = base[1].first;
    EXPECT_EQ(k.Art, 'A');
    EXPECT_EQ(k.Nummer, 2);
    EXPECT_EQ(k.Autor, 1);
    EXPECT_EQ(k.Empfaenger, technik);
    EXPECT_EQ(k.Vorgaenger, 1);
    EXPECT_EQ(k.BezugId, frage.MsgId);
    EXPECT_FALSE(k.MsgId.IsZero());
    EXPECT_EQ(k.Betreff.str(), "Frage") << "the empty keyword keeps the source's";
    EXPECT_EQ(frage.ErsteAntwort, 2);
    EXPECT_EQ(frage.LetzteAntwort, 2);
    EXPECT_EQ(frage.Antworten, 1);
  }
};

class KommentarOnLine : public KommentarE2e {
 protected:
  void SetUp() override {
    // An editor is set, but quoting is for the local console only.
    MakeBox(test::ModemSettings(port) + "EditorName := 'true'\r\n");
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(Utf8ToCp437(expect), 20, from);
  }
  std::string Since(std::size_t m) { return C().received.substr(m); }
};

TEST_F(KommentarOnLine, ACommentWithKIsStoredAndReachedWithPlus) {
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line != nullptr) << quor.output << Log();
  quor.DrainOutput();
  ASSERT_TRUE(Sends("j", kName, Mark()));
  ASSERT_TRUE(Sends("Jens Meier\r", kPassword, Mark()));
  ASSERT_TRUE(Sends("geheim\r", "Hauptmen", Mark())) << C().received;
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("a", "Mitteilungen abrufen", m) && Sends("k", "Wo beginnen", m) &&
              Sends("n", kDialog, m))
      << C().received;
  EXPECT_NE(Since(m).find("#1 (So, 01.03.26 11:00) Frage"), std::string::npos) << Since(m);
  EXPECT_EQ(Since(m).find("(Q)uote"), std::string::npos) << Since(m);
  ASSERT_TRUE(Sends("k", "Stichwort [Frage]: ", Mark())) << C().received;
  m = Mark();
  ASSERT_TRUE(Sends("\r", "Mitteilung eingeben:", m)) << Since(m);
  ASSERT_TRUE(Sends("Ich weiss es.\r", "Ich weiss es.\r\n", m));
  ASSERT_TRUE(Sends("Zweite Zeile\r", "Zweite Zeile\r\n", m));
  ASSERT_TRUE(Sends("Dritte Zeile\r", "Dritte Zeile\r\n", m));
  ASSERT_TRUE(Sends(".\r", "Und nun: ", m)) << Since(m);
  EXPECT_EQ(Since(m).find("Speichern+"), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("s", kDialog, m)) << Since(m);
  EXPECT_NE(Since(m).find("Wird eingetragen als #2\r\n"), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("+", kDialog, m)) << Since(m);
  EXPECT_NE(Since(m).find("#2 (Mo, 02.03.26 10:0"), std::string::npos) << Since(m);
  EXPECT_NE(Since(m).find("Ich weiss es.\r\nZweite Zeile\r\nDritte Zeile\r\n"), std::string::npos)
      << Since(m);
  ASSERT_TRUE(Sends("f", "Mitteilungen abrufen", Mark()));
  C().Close();
  ASSERT_TRUE(ConsoleExit());

  const auto base = Base(box);
  ExpectComment(base);
  ASSERT_EQ(base.size(), 2u);
  const std::string& text = base[1].second;
  EXPECT_EQ(text.rfind("Von : Jens Meier @ TEST (Mo, 02.03.26 10:0", 0), 0u) << text;
  EXPECT_NE(text.find(")\r\rIch weiss es.\rZweite Zeile\rDritte Zeile\r\x1A"), std::string::npos) << text;
}

// A local call at the console. Without a terminal the local screen is drawn nowhere: the call log
// and the base show what the call did.
class KommentarLokal : public KommentarE2e {
 protected:
  // A call of Jens Meier who comments the first message with Q and an empty keyword, then leaves;
  // the program ended afterwards.
  void QuoteCall(const std::string& editor) {
    MakeBox("EditorName := '" + editor + "'\r\n");
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}}));
    ASSERT_TRUE(box.WaitUntil([&] { return box.Exists("quor.ctl"); }, 20)) << quor.output;
    ASSERT_TRUE(box.WaitText("QCall.Log", " - Start ", 20)) << quor.output;
    ASSERT_TRUE(Console("login\n"));
    // Keys that reach the box before it has taken the local login are the waiting sysop's and go
    // unused: typed again until the call shows its end.
    bool ended = false;
    for (int mal = 0; mal < 10 && !ended; ++mal)
      ended = Console("jJens Meier\rgeheim\raknq\rfzsj") && box.WaitText("QCall.Log", " le ", 3);
    ASSERT_TRUE(ended) << box.Read("QCall.Log");
    ASSERT_TRUE(ConsoleExit());
  }
  bool Console(const std::string& s) { return test::ConsoleRequest(box.Path("quor.ctl"), s); }
};

TEST_F(KommentarLokal, QuotingInTheExternalEditorStoresWhatItWrote) {
  QuoteCall("sed -i -e ''$a Neue Zeile''");
  const auto base = Base(box);
  ExpectComment(base);
  ASSERT_EQ(base.size(), 2u);
  const std::string& text = base[1].second;
  EXPECT_EQ(text.rfind("Von : Jens Meier @ TEST (Mo, 02.03.26 10:0", 0), 0u) << text;
  EXPECT_NE(text.find(")\r\rKarl Weg @ TEST (Karl Weg) schreibt:\rKW> Wer weiss es?\rNeue Zeile\r"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.back(), '\r') << "a quoted text is stored without the 26";
  EXPECT_EQ(box.Read("QUOTE.TMP"),
            "Karl Weg @ TEST (Karl Weg) schreibt:\r\nKW> Wer weiss es?\r\nNeue Zeile\n");
}

TEST_F(KommentarLokal, AnEditorThatLeavesTheFileAloneStoresNothing) {
  QuoteCall("true");
  EXPECT_EQ(Base(box).size(), 1u);
  EXPECT_NE(box.Read("QUOTE.TMP").find("KW> Wer weiss es?"), std::string::npos);
}

}  // namespace
}  // namespace quor
