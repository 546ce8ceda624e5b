// The duplicate check of the import: within one infile and against the caller's messages of the
// last seven days, with the ring's capacity and the stored body CRCs.
#include <gtest/gtest.h>

#include "exchange/import_fixture.h"
#include "exchange/q7taudup.h"
#include "store/q7grplo.h"

namespace quor {
namespace {

// Infiles are put together from blocks given as lists of lines, so a test can repeat a block or
// change a single line of it. The results are read from the message counts, the LOG and the stored
// heads.
class DupTest : public test::ImportTest {
 protected:
  void SetUp() override {
    // The base class goes first, since the next line needs its groups and its caller.
    ImportTest::SetUp();
    InclGrpSet(FindGrup("TECHNIK"), AktUser->Mitglied);
  }
  static std::vector<std::string> Pm(const std::string& name, const std::string& an, const std::string& w,
                                     const std::string& text) {
    // The leading characters are the infile's tags: # names the block, A the recipient, W the
    // subject and a colon begins a line of text.
    return {"#" + name, "A" + an, "W" + w, ":" + text};
  }
  static std::string Infile(const std::vector<std::vector<std::string>>& bloecke) {
    std::string s;
    for (const auto& b : bloecke) s += Zeilen(b);
    // The closing # without a name ends the last block.
    return s + "#\r\n";
  }
  // Counts how often the check was set up for one kind of message, judged by the notices sent to
  // the caller.
  int Inits(char kind) {
    const std::string s = Sent(), m = std::string("Dupecheck Init(") + kind + ")";
    int n = 0;
    for (std::size_t p = s.find(m); p != std::string::npos; p = s.find(m, p + 1)) ++n;
    return n;
  }
};

// Blocks 3, 4 and 5 differ from block 1 in recipient, subject and text, one each, and so are
// stored; 2 and 7 repeat 1 and 6. That leaves four personal messages and one public one.
TEST_F(DupTest, SameMessageTwiceInOneInfileIsStoredOnce) {
  const std::string log = Import(Infile({Pm("1", "Jens Meier", "Hallo", "Text"), Pm("2", "Jens Meier", "Hallo", "Text"),
                                         Pm("3", "Johann Meier", "Hallo", "Text"), Pm("4", "Jens Meier", "Anders", "Text"),
                                         Pm("5", "Jens Meier", "Hallo", "Text!"),
                                         {"#6", "GTECHNIK", "WHallo", ":Text"}, {"#7", "GTECHNIK", "WHallo", ":Text"}}));
  EXPECT_EQ(Anzahl('P'), 4) << log;
  EXPECT_EQ(Anzahl('A'), 1) << log;
  EXPECT_NE(log.find("#2\r\n?Dupe zu #P1@TESTBOX vom 23.12.26 10:00\r\n?=192612231000.p1@testbox.quornet\r\n#3\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("#7\r\n?Dupe zu #A1@TESTBOX vom 23.12.26 10:00\r\n"), std::string::npos) << log;
  // The setup is done once for each kind, however many messages of that kind the infile brings.
  EXPECT_EQ(Inits('P'), 1);
  EXPECT_EQ(Inits('A'), 1);
  const tPar p = Kopf('P', 1);
  std::uint16_t start = 0;
  const std::string t = TextVon('P', 1);
  // BodyCrc also reports where the body begins. The stored KopfLaenge must agree with it, because
  // a later check relies on both values from the head.
  EXPECT_EQ(p.TextCrc, BodyCrc(t.data(), t.size(), start));
  EXPECT_EQ(p.KopfLaenge, start);
  EXPECT_EQ(t.substr(start), "Text\r");
}

TEST_F(DupTest, RingOfOneRemembersTheLastMessageOnly) {
  // With room for one entry, storing b pushes a out, so a2 goes through as new and the first
  // import stores three messages.
  PersDupMax = 1;
  const auto a = Pm("a", "Jens Meier", "A", "eins"), b = Pm("b", "Jens Meier", "B", "zwei");
  // Takes the block by value and changes only its name, which plays no part in the comparison.
  auto nochmal = [](std::vector<std::string> v, const std::string& name) {
    v[0] = "#" + name;
    return v;
  };
  std::string log = Import(Infile({a, b, nochmal(a, "a2")}));
  EXPECT_EQ(Anzahl('P'), 3) << log;
  // A new import fills the ring again from the base. The newest message there is P3, which is a2,
  // so a3 is now caught.
  log = Import(Infile({nochmal(a, "a3")}));
  EXPECT_EQ(Anzahl('P'), 3) << "the fill keeps the newest of the base: " << log;
  EXPECT_TRUE(Hat(log, "?Dupe zu #P3@TESTBOX vom 23.12.26 10:00")) << log;
}

TEST_F(DupTest, OwnMessagesOfTheLastSevenDaysAreFoundAndGetTheirCrc) {
  const std::string in = Infile({Pm("1", "Jens Meier", "Hallo", "Text")});
  Import(in);
  ASSERT_EQ(Anzahl('P'), 1);
  tPar p = Kopf('P', 1);
  p.TextCrc = 0;  // as an older program left it
  PutPar(p, 0);
  struct Case {
    int tag;
    bool dupe;
  };
  // Days after the first import: 6 is inside the window, 8 outside. The order matters, since the
  // 8-day round stores a second copy with a later date. 23 + 8 = 31 keeps the clock within
  // December.
  for (const Case& c : {Case{6, true}, Case{8, false}}) {
    SCOPED_TRACE(c.tag);
    platform::SetFakeClock(2026, 12, 23 + c.tag, 10, 0, 0);
    // Counted before the import, as the base carries over from one round to the next.
    const std::uint16_t vorher = Anzahl('P');
    const std::string log = Import(in);
    EXPECT_EQ(Hat(log, "?Dupe zu #P1@TESTBOX vom 23.12.26 10:00"), c.dupe) << log;
    EXPECT_EQ(Anzahl('P'), vorher + (c.dupe ? 0 : 1));
    if (c.dupe) {
      EXPECT_NE(Kopf('P', 1).TextCrc, 0) << "the fill stores the missing CRC";
    }
  }
}

TEST_F(DupTest, RefusedReplyLeavesItsParentAlone) {
  tPar rec{};
  rec.Art = 'P';
  rec.Autor = 1;
  rec.Empfaenger = 4;
  rec.Zustand = 'N';
  rec.Betreff = "Frage";
  const std::string text = "Von : Jens Meier @ TESTBOX (Di, 22.12.26 09:00)\r\rFrage?\r";
  MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
  // The block carries only a reference and a text, with neither recipient nor subject.
  const std::string in = Zeilen({"#r", "-P1@TESTBOX", ":Antwort", "#"});
  Import(in);
  ASSERT_EQ(Anzahl('P'), 2);
  // A stored reply sets its parent to B.
  EXPECT_EQ(Kopf('P', 1).Zustand, 'B');
  tPar parent = Kopf('P', 1);
  // Set back to N, so that a second change by the refused reply would show.
  parent.Zustand = 'N';
  PutPar(parent, 0);
  const std::string log = Import(in);
  EXPECT_TRUE(Hat(log, "?Dupe zu #P2@TESTBOX vom 23.12.26 10:00")) << log;
  EXPECT_EQ(Kopf('P', 1).Zustand, 'N') << "a reply not stored answers nothing";
}

// The command-line exchange keeps the data files open: a switch between the kinds keeps both.
TEST_F(DupTest, KeptOpenBasesStoreAlternatingKinds) {
  KeepOpen = true;
  std::vector<std::vector<std::string>> bloecke;
  // Odd numbers become personal messages and even ones public, so the kind changes at every block:
  // P1 to P3 and A1 to A3.
  for (int i = 1; i <= 6; ++i)
    bloecke.push_back(i % 2 ? Pm(std::to_string(i), "Jens Meier", "P" + std::to_string(i), "p")
                            : std::vector<std::string>{"#" + std::to_string(i), "GTECHNIK", "WA" + std::to_string(i), ":a"});
  // The reference names block 2 of this infile, not message number 2. Block 2 was stored as A1, so
  // the reply becomes A4 with predecessor 1.
  bloecke.push_back({"#7", "-2", ":Antwort"});
  // Repeats block 1 after all the switching; the ring for personal messages must still know it.
  bloecke.push_back(Pm("8", "Jens Meier", "P1", "p"));
  const std::string log = Import(Infile(bloecke));
  EXPECT_EQ(Anzahl('P'), 3) << log;
  EXPECT_EQ(Anzahl('A'), 4) << log;
  EXPECT_EQ(Kopf('A', 4).Vorgaenger, 1) << log;
  EXPECT_EQ(Kopf('A', 1).Antworten, 1);
  EXPECT_TRUE(Hat(log, "?Dupe zu #P1@TESTBOX vom 23.12.26 10:00")) << log;
  // Reads each personal body back, to show that text written between the switches went to the
  // right base.
  for (std::uint16_t n = 1; n <= 3; ++n) EXPECT_EQ(Body('P', n), "p\r");
  // The switch is global and would otherwise stay on for the tests that follow.
  KeepOpen = false;
}

// Equal fingerprints are only a hint: the stored message's "An" line decides.
TEST_F(DupTest, TheAnLineConfirmsAMatch) {
  // The differing name must come first: once a message with the matching name is stored, the
  // import would be a duplicate in either round.
  for (const char* an : {"Jens Meyer", "Jens Meier"}) {
    SCOPED_TRACE(an);
    tPar rec{};
    rec.Art = 'P';
    // Author, recipient number, subject, date and body equal those of the import in both rounds.
    // Only the name in the text differs, so nothing but that line can tell the two apart.
    rec.Autor = 4;
    rec.Empfaenger = 1;
    rec.Zustand = 'N';
    rec.Betreff = "Hallo";
    rec.Tag = Today();
    const std::string text = "Von : Eva Strauß @ TESTBOX (Mi, 23.12.26 10:00)\rAn  : "_cp + an + " @ TESTBOX\r\rText\r";
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    // Counted after the planted message, so a growth of 1 can come only from the import.
    const std::uint16_t vorher = Anzahl('P');
    const std::string log = Import(Infile({Pm("1", "Jens Meier", "Hallo", "Text")}));
    EXPECT_EQ(Anzahl('P'), vorher + (std::string(an) == "Jens Meyer" ? 1 : 0)) << log;
  }
}

}  // namespace
}  // namespace quor
