// The exchange controller's steps on a box of their own: the partner kinds, the reply blocks and
// their counter, the infile search, the outfile's frame, and what a successful return marks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "base/q7fileio.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "exchange/q7zaehl.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "messages/dialog_fixture.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor {
namespace {

// Takes the exchange controller through its steps on a box with user 4. TauschVorbereiten finds
// the uploaded infile and opens LOG and outfile, TauschPacken puts the LOG into the outfile and
// closes it, and AbrufInfoEintragen marks what was handed out. The steps share global state such
// as AktUser, UmlautSatz and OutFileText, so an upload and the settings must be in place before
// the preparation, and packing comes after it.
TEST(Tausch, PartnerKindsAndReplyIds) {
  // The limits are tested on both sides: -1000 and below is a box, -999 a gate, and from 0 upwards
  // a user.
  const std::pair<std::int16_t, std::uint8_t> arten[] = {
      {-1003, kPartnerBox}, {-1000, kPartnerBox}, {-999, kPartnerGate}, {-3, kPartnerGate},
      {0, kPartnerUser},    {7, kPartnerUser}};
  for (auto [nr, art] : arten) EXPECT_EQ(PartnerArt(nr), art) << nr;
  // The id is the number in base 26 with A as 0, filled to four letters. 65535 = 3 * 17576 + 18 *
  // 676 + 24 * 26 + 15, which gives D, S, Y, P.
  const std::pair<std::uint16_t, const char*> ids[] = {
      {0, "AAAA"}, {27, "AABB"}, {26 * 26 * 26, "BAAA"}, {65535, "DSYP"}};
  for (auto [n, id] : ids) EXPECT_EQ(OutIdText(n), id) << n;
}

// The stored record of user 4 has 79 columns and 24 lines, while the current record has zeros for
// both. The difference lets a test see which of the two a step has used.
class TauschTest : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    tBen* b = GetULD(4);
    b->Zeilenlaenge = 79;
    b->Seitenlaenge = 24;
    b->UmlautSatz = 2;
    PutUL();
    *AktUser = *GetULD(4);
    AktUser->Zeilenlaenge = 0;
    AktUser->Seitenlaenge = 0;  // as the exchange login leaves it
    // Called before the hook is set, so the hook stays whatever the initialisation does. The
    // second call in TearDown keeps settings from reaching the next test.
    TauschInit();
    TauschHooks.anzeigeName = [] { return "Eva Strauß"_cp; };
  }
  void TearDown() override {
    ZaehlSchliessen(OutFileText);
    TauschInit();
    DialogTest::TearDown();
  }
  // Reads the file on disk, so it is complete once the outfile has been closed or packed.
  std::string Out() const { return box.Read("Tausch/IO/OutFile.txt"); }
  // A plain infile uploaded under the name given.
  void Upload(const std::string& name, const std::string& text = "#CMD\r\n:TS\r\n#\r\n") {
    box.Write("Tausch/" + name, text);
  }
};

TEST_F(TauschTest, AsynchronousFolderIsNumberAndInitials) {
  EXPECT_EQ(AsyncOrdner(123, "KARL", "BERG"), AsyncTauschPath + "123KB\\");
}

TEST_F(TauschTest, ReplyBlockCountsItsIdAndStoresTheCounter) {
  tBen* b = GetULD(4);
  // Stored and current record start from the same counter, the highest 16-bit value, so the first
  // block gets DSYP and the next one AAAA.
  b->OutZaehler = 65535;
  PutUL();
  AktUser->OutZaehler = 65535;
  AssignZaehl(OutFileText, TauschIOPath + "OutFile.txt", TauschPuffer2);
  ASSERT_TRUE(ZaehlOeffnen(OutFileText, 'w'));
  OutBlock("Gruppenliste");
  EXPECT_EQ(GetULD(4)->OutZaehler, 0) << "65535 wraps";
  OutBlock("Userliste");
  EXPECT_EQ(GetULD(4)->OutZaehler, 1);
  // The fixture had stored 79 here. OutBlock writes back the current record with its zeros, so
  // what AktUser holds at that moment replaces the stored values.
  EXPECT_EQ(GetULD(4)->Zeilenlaenge, 0) << "the whole current record is written";
  ASSERT_TRUE(ZaehlSchliessen(OutFileText));
  EXPECT_EQ(Out(), "#OUTDSYP\r\n:!Gruppenliste\r\n#OUTAAAA\r\n:!Userliste\r\n");
  EXPECT_NE(Sent().find("Gruppenliste -> #OUTDSYP"), std::string::npos);
}

TEST_F(TauschTest, InfileIsFoundByItsNameInAnyCase) {
  struct Case {
    std::vector<std::string> files;
    bool ok;
    const char* says;
  };
  // The content decides whether an infile is packed: plain text named .LZH is taken as unpacked.
  // Two files with the infile's name are refused, whatever their extensions.
  const Case cases[] = {
      {{"INFILE.LZH"}, true, "InFile.txt ist nicht gepackt ..."},
      {{"InFile.$$$"}, true, "InFile.txt ist nicht gepackt ..."},
      {{"InFile.$$$", "infile.zip"}, false, "Mehrere Infiles vorhanden!"},
      {{"Anderes.txt"}, false, "Kein Infile vorhanden!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // A file left from the case before would count as a second infile, and an old LOG or outfile
    // would spoil the checks for their absence.
    DirLeeren(TauschUpDownPath, "");
    DirLeeren(TauschIOPath, "");
    for (const std::string& f : c.files) Upload(f);
    // Otherwise a message from an earlier case could satisfy the search below.
    port->ClearSent();
    EXPECT_EQ(TauschVorbereiten(false, -1, ""), c.ok);
    EXPECT_NE(Sent().find(c.says), std::string::npos) << Sent();
    // A refused infile opens nothing: no LOG, no outfile.
    EXPECT_EQ(box.Exists("Tausch/IO/LOG"), c.ok);
    EXPECT_EQ(box.Exists("Tausch/IO/OutFile.txt"), c.ok);
    if (c.ok) {
      EXPECT_EQ(PackerExt, ".txt");
      EXPECT_TRUE(box.Exists("Tausch/IO/InFile.txt"));
      EXPECT_TRUE(TauschPacken());
      EXPECT_FALSE(box.Exists("Tausch/IO/InFile.txt"));
    }
    ZaehlSchliessen(OutFileText);
  }
}

TEST_F(TauschTest, OutfileFrameFollowsTheUmlautSetAndTheStoredRecord) {
  struct Case {
    std::uint8_t satz;
    std::string kopf;
  };
  // Set 0 has no :C line and spells the name out as Strauss; set 2 names its codes and keeps the
  // ß. Width and length are 79 and 24, from the stored record, although the current one has zeros.
  const Case cases[] = {
      {0, "#HEAD\r\n:T12.06.97\r\n:V7.96/dpmi/xv\r\n:BQUOR\r\n:ITESTBOX\r\n:D192612231000\r\n"
          ":UEva Strauss\r\n:W79\r\n:L24\r\n:SR\r\n"},
      {2, "#HEAD\r\n:T12.06.97\r\n:V7.96/dpmi/xv\r\n:BQUOR\r\n:ITESTBOX\r\n:D192612231000\r\n"
          ":UEva Strauß\r\n:C"_cp + UmlautCodes[2] + "\r\n:W79\r\n:L24\r\n:SR\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.satz});
    DirLeeren(TauschIOPath, "");
    Upload("InFile.$$$");
    // The global setting decides: the user's stored set is 2 in both cases.
    UmlautSatz = c.satz;
    ASSERT_TRUE(TauschVorbereiten(false, -1, ""));
    // Written between preparing and packing, the line goes to the LOG file first; packing moves it
    // into the outfile's #LOG block, converted to the same character set as the header.
    LogZeile("!Grüße"_cp);
    ASSERT_TRUE(TauschPacken());
    const std::string out = Out();
    EXPECT_EQ(out.substr(0, c.kopf.size()), c.kopf) << out;
    const std::string log = c.satz == 0 ? "#LOG\r\n:!Gruesse\r\n#\r\n" : "#LOG\r\n:!Grüße\r\n#\r\n"_cp;
    EXPECT_EQ(out.substr(c.kopf.size()), log);
    EXPECT_FALSE(box.Exists("Tausch/IO/LOG"));
    EXPECT_FALSE(box.Exists("Batch/CMD"));
  }
}

TEST_F(TauschTest, MergedResultKeepsItsBlocksAndIsCounted) {
  Upload("InFile.$$$");
  // The old result ends with a line holding a lone #. The new #HEAD takes its place, so that the
  // file has one end mark, after the last block.
  const std::string alt = "#HEAD\r\n:Ualt\r\n#LOG\r\n#\r\n";
  box.Write("AsyncTau/4ES/OutFile.txt", alt);
  ASSERT_TRUE(TauschVorbereiten(true, 0, AsyncTauschPath + "4ES\\OutFile.txt"));
  ASSERT_TRUE(TauschPacken());
  // The count must agree with the file after the old end line was dropped and the new blocks were
  // added.
  EXPECT_EQ(ZaehlerStand(), static_cast<std::int32_t>(Out().size())) << "the old bytes count too";
  EXPECT_EQ(Out().rfind("#HEAD\r\n:Ualt\r\n#LOG\r\n#HEAD\r\n", 0), 0u) << Out();
}

TEST_F(TauschTest, UnreadableStoredResultStartsAnEmptyOutfile) {
  Upload("InFile.$$$");
  // The stored result was not created here. The preparation still succeeds, notes the path in the
  // program's log and begins with a new header.
  ASSERT_TRUE(TauschVorbereiten(true, 0, AsyncTauschPath + "4ES\\OutFile.txt"));
  ASSERT_TRUE(TauschPacken());
  EXPECT_EQ(Out().rfind("#HEAD\r\n:T12.06.97", 0), 0u) << Out();
  EXPECT_NE(log.find("4ES\\OutFile.txt"), std::string::npos) << log;
}

TEST_F(TauschTest, OutfileWriteErrorFailsThePacking) {
  Upload("InFile.$$$");
  // The outfile's name leads to a device that can be opened but refuses writes, so the preparation
  // succeeds and the error comes to light at packing.
  ASSERT_EQ(symlink("/dev/full", box.Path("Tausch/IO/OutFile.txt").c_str()), 0);
  ASSERT_TRUE(TauschVorbereiten(false, -1, ""));
  for (int i = 0; i < 1000; ++i) TxWriteLn(OutFileText, std::string(99, 'x'));
  EXPECT_FALSE(TauschPacken());
  EXPECT_NE(log.find("I/O Error 101"), std::string::npos) << log;
}

// What a successful return marks: the personal messages handed out and the caller's marks.
TEST_F(TauschTest, FixRecordsMarkWhatWasHandedOut) {
  // Stores a personal message from user 1 to user 4 in state 'N' and returns the number that
  // MsgEintragen entered in the record.
  auto pm = [](const char* betreff) {
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = 1;
    rec.Empfaenger = 4;
    rec.Zustand = 'N';
    rec.Betreff = betreff;
    const std::string text = "Text\r";
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return static_cast<std::uint16_t>(rec.Nummer);
  };
  const std::uint16_t fetched = pm("a"), status = pm("b"), gone = pm("c"), other = pm("d"),
                      torn = pm("e");
  ResPar('P');
  tPar* s = GetPar('P', status);
  // This message needs an open notice, so that the record of kind 1 has something to clear.
  s->MeldungOffen = 1;
  PutPar(*s, 1);
  tPar g = *GetPar('P', gone);
  MsgAustragen('P', g);

  // A record has three bytes: the message number with its low byte first, then the kind. Number
  // 300 would be 44, 1 and the kind.
  auto fix = [](std::uint16_t n, std::uint8_t z) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(z)};
  };
  // Kind 0 marks a message as fetched, kind 1 its notice as delivered. The others must change
  // nothing: a message deleted since, the unknown kind 7, and a last record cut to two bytes.
  box.Write("Batch/FIX", fix(fetched, 0) + fix(status, 1) + fix(gone, 0) + fix(other, 7) +
                             fix(torn, 0).substr(0, 2));
  // The marks take their date and time from these globals, not from the clock at the moment of
  // marking.
  TauschDatum = 18000;
  TauschZeit = 600;
  LetzteAllgMsg = 77;
  RenBis.Tag = 3;
  RenBis.Sekunden = 4000;
  AbrufInfoEintragen();

  ResPar('P');
  const tPar a = *GetPar('P', fetched), b = *GetPar('P', status), d = *GetPar('P', other),
             e = *GetPar('P', torn);
  EXPECT_EQ(a.Zustand, 'T');
  EXPECT_EQ(a.ZustandTag, 18000);
  EXPECT_EQ(a.ZustandZeit, 600);
  // Fetching opens the notice, while reporting it, as for the next message, closes it and leaves
  // the state at 'N'.
  EXPECT_EQ(a.MeldungOffen, 1);
  EXPECT_EQ(b.MeldungOffen, 0);
  EXPECT_EQ(b.Zustand, 'N');
  EXPECT_EQ(GetPar('P', gone), nullptr);
  EXPECT_EQ(d.Zustand, 'N');
  EXPECT_EQ(e.Zustand, 'N') << "a torn last record is skipped";
  const tBen* u = GetULD(4);
  // The caller's marks go into the stored record as well as the current one.
  EXPECT_EQ(u->LetzteAllg, 77);
  EXPECT_EQ(u->RenTag, 3);
  EXPECT_EQ(u->RenSekunde, 4000);
  EXPECT_EQ(AktUser->LetzteAllg, 77);
  // The file is removed once it has been worked through, so the same marks are not made again
  // after a later exchange.
  EXPECT_FALSE(box.Exists("Batch/FIX"));
  EXPECT_NE(Sent().find("Ok, Abruf-Info wird eingetragen"), std::string::npos);
}

}  // namespace
}  // namespace quor
