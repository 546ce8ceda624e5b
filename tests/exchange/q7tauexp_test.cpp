// The export into the outfile: which personal and public messages go out to whom, their blocks
// line by line, the text in the caller's set and line length, the renames, and the size limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/q7time.h"
#include "exchange/export_fixture.h"
#include "messages/q7empf.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/q7netadr.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::MsgBox;

// Adds nothing to the export fixture; it gives these tests a suite name of their own.
class TauExport : public test::ExportTest {};

// What one personal message becomes, by the selection, its status, its author and its date.
TEST_F(TauExport, PersonalSelectionDecidesBlockAndFix) {
  struct Case {
    const char* was;
    std::uint8_t bits;
    std::int16_t von, an;
    char zustand;
    bool heute;     // dated as this exchange
    bool meldung;   // a status report is pending
    char block;     // 'M' message block, 'S' status block, 0 nothing
    int fix;        // the FIX state written, -1 none
  };
  // The caller is user 4. A message new to him goes out with FIX state 0, a status block with 1,
  // and a message sent again leaves no FIX entry. PE alone covers only what he wrote in this
  // exchange; PA lifts that restriction. PSA reports on all of his, PSN only on those with a
  // report pending. With PE and PSA together an older message of his gives the status block, not
  // the text.
  const Case cases[] = {
      {"PN new to me", kExpPN, 1, 4, 'N', false, false, 'M', 0},
      {"PN read to me", kExpPN, 1, 4, 'G', false, false, 0, -1},
      {"PA read to me goes again", kExpPA, 1, 4, 'G', false, false, 'M', -1},
      {"PA new to me", kExpPA, 1, 4, 'N', false, false, 'M', 0},
      {"PN to another", kExpPN, 1, 2, 'N', false, false, 0, -1},
      {"PE mine from this exchange", kExpPE, 4, 1, 'N', true, false, 'M', -1},
      {"PE mine from before", kExpPE, 4, 1, 'N', false, false, 0, -1},
      {"PA PE mine from before", kExpPA | kExpPE, 4, 1, 'G', false, false, 'M', -1},
      {"PSA mine", kExpPSA, 4, 1, 'G', false, false, 'S', 1},
      {"PSN mine reported", kExpPSN, 4, 1, 'G', false, false, 0, -1},
      {"PSN mine pending", kExpPSN, 4, 1, 'G', false, true, 'S', 1},
      {"PE PSA mine from before", kExpPE | kExpPSA, 4, 1, 'N', false, false, 'S', 1},
      {"nothing selected", kExpON, 1, 4, 'N', false, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    Frisch();
    // A message counts as part of this exchange when it bears the exchange's own date and time;
    // the others are put three days back.
    const std::uint16_t tag = c.heute ? TauschDatum : static_cast<std::uint16_t>(TauschDatum - 3);
    const std::uint16_t zeit = c.heute ? TauschZeit : 500;
    const std::uint16_t nr = Pm(c.von, c.an, c.zustand, "Text\r", tag, zeit);
    ResPar('P');
    tPar* p = GetPar('P', nr);
    // Set on the stored head, because the helper that creates the message has no argument for it.
    p->MeldungOffen = c.meldung ? 1 : 0;
    PutPar(*p, 0);
    ExportAuswahl = c.bits;
    const std::string out = Export();
    // Only a message block has a subject line, so a W at the start of a line tells it from a
    // status block.
    const char block = out.empty() ? 0 : out.find("\r\nW") != std::string::npos ? 'M' : 'S';
    EXPECT_EQ(block, c.block) << out;
    EXPECT_EQ(FixBytes(), c.fix < 0 ? "" : Fix(nr, static_cast<std::uint8_t>(c.fix)));
    ResPar('P');
    // The message is removed after its case, as the base survives Frisch and the next case would
    // export it too. It is handed over as a copy, not through the pointer into the base.
    tPar gone = *GetPar('P', nr);
    MsgAustragen('P', gone);
  }
}

TEST_F(TauExport, WeeklySysopGetsTheSysopsMail) {
  const std::uint16_t nr = Pm(1, kSysopNr, 'N', "An den Sysop\r", 9000, 600);
  Pm(1, kSysopNr, 'N', "Auch\r", 9000, 601);
  // Mail to the sysop goes to the user entered for the week. With 2 entered, caller 4 gets nothing
  // and no FIX entry is written; with 4 both messages go out as new ones.
  QuorVar.WochenSysop = 2;
  ExportAuswahl = kExpPN;
  EXPECT_EQ(Export(), "") << "another week's";
  Frisch();
  QuorVar.WochenSysop = 4;
  ExportAuswahl = kExpPN;
  const std::string out = Export();
  EXPECT_EQ(out.rfind("#P1@TESTBOX\r\n", 0), 0u) << out;
  // One entry for each message, in the order of the export.
  EXPECT_EQ(FixBytes(), Fix(nr, 0) + Fix(static_cast<std::uint16_t>(nr + 1), 0));
  EXPECT_NE(Sent().find("2 Mitteilungen..."), std::string::npos) << Sent();
}

// A personal message block in the order of its lines, the stored header part as ">" lines.
TEST_F(TauExport, PersonalBlockGolden) {
  QuorPMRealName = true;
  const std::string text =
      "VON: Jens Meier @ NORD (Mi, 23.12.26 09:30)\rAN: Eva Strauss @ TESTBOX\rMID: <x1@nord>\r"
      "BOX: NORD\rGATE: fido\rABS.: jm@nord\r\rHallo Eva,\r\rGrüße\r"_cp;
  const std::uint16_t nr = Pm(-1002, 4, 'B', text, 9000, 600, "Frage");
  ResPar('P');
  tPar* p = GetPar('P', nr);
  p->ZustandTag = DayNumber(20, 12, 26);
  // Minutes since midnight: 61 is 01:01, which ends the B line as 0101. That line is the tag B,
  // then the state B, then the stamp.
  p->ZustandZeit = 61;
  // Serial and box number together make the reference; box 2 is NORD, hence -P17@NORD.
  p->BezugId.Serial = 17;
  p->BezugId.Box = 2;
  PutPar(*p, 0);
  // PA is needed here, since PN would pass over a message in a state other than new.
  ExportAuswahl = kExpPA;
  EXPECT_EQ(Export(),
            "#P1@TESTBOX\r\nIx1@nord\r\nONORD\r\nVJens Meier @ NORD\r\nNJens Meier\r\n"
            "AEva Strauss @ TESTBOX\r\nWFrage\r\nE192612230930\r\nBB192612200101\r\n"
            "-P17@NORD\r\nYfido\r\nSjm@nord\r\n"
            ">VON: Jens Meier @ NORD (Mi, 23.12.26 09:30)\r\n>AN: Eva Strauss @ TESTBOX\r\n"
            ">MID: <x1@nord>\r\n>BOX: NORD\r\n>GATE: fido\r\n>ABS.: jm@nord\r\n>\r\n"
            ":Hallo Eva,\r\n:\r\n:Grüße\r\n"_cp);
}

TEST_F(TauExport, StatusBlockCarriesTheIdInTsMode) {
  // The minutes 75 and 80 come out as 0115 and 0120. In these twelve-digit stamps the year is
  // always 19 and two digits, so 2026 is written 1926.
  const std::uint16_t nr = Pm(4, 1, 'G', "Text\r", DayNumber(1, 12, 26), 75);
  ResPar('P');
  tPar* p = GetPar('P', nr);
  p->ZustandTag = DayNumber(2, 12, 26);
  p->ZustandZeit = 80;
  PutPar(*p, 1);
  ExportAuswahl = kExpPSN;
  TsModus = true;
  EXPECT_EQ(Export(), "#P1@TESTBOX\r\nE192612010115\r\nBG192612020120\r\n"
                      "I198001010000.p1@testbox" + NetzDomain + "\r\n");
}

// Public messages: the text lines in the caller's set and line length.
TEST_F(TauExport, PublicTextGoldens) {
  struct Case {
    const char* was;
    std::uint8_t satz;
    std::uint16_t breite;
    bool ohneText;
    std::string text;
    std::string zeilen;  // what follows the tag lines
  };
  const std::string lang(30, 'x');
  // The width counts the tag: at 20 a line holds the colon and 19 characters, so the 30 x break
  // into 19 and 11. A width of 0 breaks nothing. Set 0 spells umlauts out, set 1 puts them on the
  // brackets and braces of 7-bit German ASCII, and set 4 gives Latin-1 bytes. The character 0x1A
  // ends the text, and line feeds vanish without leaving a blank. A MIME text ignores both
  // settings: it stays in CP437 and unbroken although set 0 and width 10 are chosen.
  const Case cases[] = {
      {"width 20 at the last blank and hard", 2, 20, false, "Dies ist ein langer Satz\r" + lang + "\r",
       ":Dies ist ein langer\r\n:Satz\r\n:" + lang.substr(0, 19) + "\r\n:" + lang.substr(19) + "\r\n"},
      {"no width", 2, 0, false, "Dies ist ein langer Satz\r", ":Dies ist ein langer Satz\r\n"},
      {"set 0", 0, 0, false, "Bär\r\rEnde\x1aRest"_cp, ":Baer\r\n:\r\n:Ende\r\n"},
      {"set 4 in and between runs of plain characters", 4, 0, false,
       "Grüße aus Köln, München und Übersee\r"_cp,
       ":Gr\xFC\xDF" "e aus K\xF6ln, M\xFCnchen und \xDC" "bersee\r\n"},
      {"a line feed goes, also behind plain characters", 4, 0, false,
       "Zeile mit\nLF und ü\n drin und lang genug\n\r"_cp, ":Zeile mitLF und \xFC drin und lang genug\r\n"},
      {"set 1 to plain characters", 1, 0, false, "Bär und Öl, süß und länger\r"_cp,
       ":B{r und \\l, s}~ und l{nger\r\n"},
      {"MIME unchanged", 0, 10, false, "MIME: text/plain\r\rBär und Bärin\r"_cp,
       ">MIME: text/plain\r\n>\r\n:Bär und Bärin\r\n"_cp},
      {"without text", 2, 0, true, "Hallo\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    Frisch();
    tBen* b = GetULD(4);
    b->Zeilenlaenge = c.breite;
    PutUL();
    UmlautSatz = c.satz;
    ExportOhneText = c.ohneText;
    MsgBox::Public(0, "Thema", c.text, 1, TauschDatum, 100);
    // The messages of earlier cases are still in the base; a mark one below the newest lets only
    // this case's message out.
    AktUser->LetzteAllg = static_cast<std::uint16_t>(LastPar('A')->Nummer - 1);
    ExportAuswahl = kExpON;
    const std::string out = Export();
    // The E line stands behind the subject, so a search from there cannot mistake a tag line for
    // text.
    const std::size_t e = out.find("\r\nE19");
    ASSERT_NE(e, std::string::npos) << out;
    // npos is the largest value of its type, so min picks whichever start was found and stays npos
    // only when there is no text at all.
    const std::size_t t = std::min(out.find("\r\n:", e), out.find("\r\n>", e));
    EXPECT_EQ(t == std::string::npos ? "" : out.substr(t + 2), c.zeilen) << out;
    // The type from the MIME line also goes out as a tag of its own.
    if (c.satz == 0 && c.text.find("MIME") != std::string::npos) {
      EXPECT_NE(out.find("\r\nMtext/plain\r\n"), std::string::npos) << out;
    }
  }
  // Global like the other settings; left on, it would strip the text from later exports.
  ExportOhneText = false;
}

TEST_F(TauExport, GroupFlagsShapeThePublicBlock) {
  const std::int16_t bezahlt = MsgBox::Group("BEZAHLT", {gfOefftl, gfPaidOnly});
  const std::int16_t anonym = MsgBox::Group("ANONYM", {gfOefftl, gfAnon});
  MsgBox::Reads(*AktUser, {bezahlt, anonym});
  // The same text goes to both groups. In the paid group its head supplies author and date, but
  // one notice replaces head and body. In the anonymous group the V line is missing, ID and date
  // come from the record (minute 100 is 01:40), and the VON line is passed on as ordinary text.
  const std::string text = "VON: Jens Meier @ TESTBOX (Mo, 21.12.26 08:00)\r\rGeheimnis\r";
  MsgBox::Public(bezahlt, "Geld", text, 1, DayNumber(22, 12, 26), 100);
  MsgBox::Public(anonym, "Wer", text, 1, DayNumber(22, 12, 26), 100);
  // Without a last exported message the start comes from the neuSeit hook.
  AktUser->LetzteAllg = 0;
  DialogHooks.neuSeit = [](std::int16_t& tag, std::int16_t& m) {
    tag = static_cast<std::int16_t>(DayNumber(20, 12, 26));
    m = 0;
  };
  ExportAuswahl = kExpON;
  EXPECT_EQ(Export(),
            "#A1@TESTBOX\r\nDL\r\nI192612210800.a1@testbox" + NetzDomain +
                "\r\nVJens Meier @ TESTBOX\r\nWGeld\r\nE192612210800\r\nGBEZAHLT\r\n"
                ">Sie haben leider keinen $\r\n"
                "#A2@TESTBOX\r\nDL\r\nI192612220140.a2@testbox" + NetzDomain +
                "\r\nWWer\r\nE192612220140\r\nGANONYM\r\n"
                ":VON: Jens Meier @ TESTBOX (Mo, 21.12.26 08:00)\r\n:\r\n:Geheimnis\r\n");
  // The message whose text was withheld counts as delivered: the mark moves past both.
  EXPECT_EQ(LetzteAllgMsg, 2);
}

// Which public messages a caller gets: his groups, not his own unless OE, the distribution for
// boxes and gateways, from the last exported one or from his last call on.
TEST_F(TauExport, PublicSelection) {
  MsgBox::Reads(*AktUser, {1, 2, 3});  // TECHNIK (public), GEHEIM (may not read), TEXTE
  const std::uint16_t tag = DayNumber(20, 12, 26);
  // For a public message Zustand holds the distribution: 1 stays local, 2 goes to the QuorNet, 3
  // to the whole net.
  auto msg = [&](std::int16_t g, std::int16_t autor, char verteiler, std::uint16_t t, std::uint16_t m) {
    const std::uint16_t nr = MsgBox::Public(g, "x", "t\r", autor, t, m);
    ResPar('A');
    tPar* p = GetPar('A', nr);
    p->Zustand = verteiler;
    PutPar(*p, 0);
    return nr;
  };
  msg(0, 1, 1, static_cast<std::uint16_t>(tag - 2), 0);      // 1: before the start day
  msg(0, 1, 1, static_cast<std::uint16_t>(tag - 1), 500);    // 2: the start day, too early
  msg(0, 1, 1, static_cast<std::uint16_t>(tag - 1), 600);    // 3: from here
  msg(1, 1, 2, tag, 0);                                      // 4: QuorNet, TECHNIK
  msg(2, 1, 3, tag, 0);                                      // 5: GEHEIM, not readable
  msg(4, 1, 3, tag, 0);                                      // 6: INTERN, not in the set
  msg(3, 4, 3, tag, 0);                                      // 7: own
  msg(3, 1, 3, tag, 0);                                      // 8: net, TEXTE
  MsgBox::Delete(msg(0, 1, 3, tag, 0));                      // 9: deleted
  // The hook names the 20th at minute 600, yet message 3 from the 19th at that minute is the first
  // to go out: the selection starts one day before the day it is given.
  DialogHooks.neuSeit = [](std::int16_t& t, std::int16_t& m) {
    t = static_cast<std::int16_t>(DayNumber(20, 12, 26));
    m = 600;
  };
  // The first block stands at the very start and the others behind a line break, hence the offsets
  // 2 and 4. It reads a single digit, so the test must stay below ten messages.
  auto nummern = [](const std::string& out) {
    std::string n;
    for (std::size_t p = out.find("#A"); p != std::string::npos; p = out.find("\r\n#A", p + 1))
      n += out.substr(out[p] == '#' ? p + 2 : p + 4, 1);
    return n;
  };
  struct Case {
    const char* was;
    std::int16_t nr;
    bool boxName;
    std::uint8_t bits;
    std::uint16_t letzte;
    const char* nummern;
  };
  // A user gets 3, 4 and 8; OE adds his own 7. Behind mark 4 only 8 is left, as 5 and 6 are in
  // groups closed to him and 7 is his. Boxes lose the local 3 but get 7, since its author is not
  // the box. A gateway without a box name also loses 4, which has distribution 2.
  const Case cases[] = {
      {"user from his last call", 4, false, kExpON, 0, "348"},
      {"user with OE", 4, false, kExpON | kExpOE, 0, "3478"},
      {"user behind the last exported", 4, false, kExpON, 4, "8"},
      {"box: no local ones", -1003, false, kExpON, 0, "478"},
      {"gateway with a box name", -3, true, kExpON, 0, "478"},
      {"gateway without: net only", -3, false, kExpON, 0, "78"},
  };
  // Number and mark are overwritten in every case, so each one starts from this copy.
  const tBen caller = *AktUser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    Frisch();
    *AktUser = caller;
    AktUser->Nummer = c.nr;
    AktUser->LetzteAllg = c.letzte;
    // Derived from the number just set; the two have to change together.
    TauschPartnerArt = PartnerArt(c.nr);
    BoxNameOk = c.boxName;
    ExportAuswahl = c.bits;
    const std::string out = Export();
    EXPECT_EQ(nummern(out), c.nummern) << out;
    // Boxes and gateways have negative numbers, and only their export contains XR.
    EXPECT_EQ(out.find("XR") != std::string::npos, c.nr < 0) << out;
    // The new mark is the last number exported, not the last one looked at: messages passed over
    // at the end do not move it.
    EXPECT_EQ(LetzteAllgMsg, std::string(c.nummern).empty() ? c.letzte : std::string(c.nummern).back() - '0');
  }
}

TEST_F(TauExport, LimitLetsTheLastBlockCrossItAndKeepsTheNext) {
  for (int i = 0; i < 3; ++i) MsgBox::Public(0, "x", std::string(200, 'a') + "\r", 1, TauschDatum, 100);
  const std::uint16_t nr = Pm(1, 4, 'N', "p\r", TauschDatum, 100);
  AktUser->LetzteAllg = 0;
  // Room for 200 bytes beyond kopf. The small personal block leaves some of it free, so A1 may
  // still begin and runs over with its 200 characters of text; A2 finds the limit exceeded and is
  // not begun.
  OutFileMax = static_cast<std::int32_t>(kopf) + 200;
  ExportAuswahl = kExpON | kExpPN;
  const std::string out = Export();
  EXPECT_EQ(out.rfind("#P1@TESTBOX\r\n", 0), 0u) << "the personal one first";
  EXPECT_NE(out.find("\r\n#A1@TESTBOX\r\n"), std::string::npos) << "it crosses the limit";
  EXPECT_EQ(out.find("#A2@"), std::string::npos) << out;
  // The mark stops at the last message written, so A2 and A3 remain for the next exchange.
  EXPECT_EQ(LetzteAllgMsg, 1);
  EXPECT_EQ(FixBytes(), Fix(nr, 0));
  EXPECT_NE(Log().find("!Maximalgröße überschritten\r\n"_cp), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Nichtzahler"), std::string::npos);

  Frisch();
  // No room at all: not even the first block begins, and neither mark nor FIX may claim a
  // delivery.
  OutFileMax = static_cast<std::int32_t>(kopf);
  // Changes only the wording in the LOG: the line for non-payers names the limit in bytes instead
  // of the general notice.
  NichtzahlerLimit = true;
  AktUser->LetzteAllg = 1;
  ExportAuswahl = kExpON | kExpPN;
  EXPECT_EQ(Export(), "");
  EXPECT_EQ(LetzteAllgMsg, 1) << "nothing written, nothing advanced";
  EXPECT_EQ(FixBytes(), "");
  EXPECT_NE(Log().find("!Für Nichtzahler ist die Outfile-Größe auf "_cp + std::to_string(kopf) +
                       " Byte beschränkt"_cp),
            std::string::npos)
      << Log();
}

// The rename block: renames newer than the mark, secret ones for sysops, the stamp's form.
TEST_F(TauExport, RenameBlock) {
  // Gives the bytes of one record just as they lie in the file; the initialiser zeroes it first,
  // so nothing undefined is written.
  auto ren = [](const char* alt, const char* neu, bool geheim, std::uint16_t tag, std::int32_t s) {
    tGrupRen r{};
    r.AlterName = Utf8ToCp437(alt);
    r.NeuerName = Utf8ToCp437(neu);
    r.NurSysop = geheim;
    r.Tag = tag;
    r.Sekunden = s;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  };
  // Year 3 means 2003. Its stamp has a three-digit year after the 19, that is 103, and so 15
  // digits instead of 14: 19 103 0201 010000.
  const std::uint16_t t97 = DayNumber(12, 6, 97), t03 = DayNumber(1, 2, 3);
  // The first record bears exactly the mark set below and must stay out, since only later renames
  // count. The third is marked for sysops and appears in the second case alone.
  box.Write("QGRUPPEN.REN", ren("ALT", "NEU", false, t97 - 1, 0) +
                                ren("TECHNIK", "TECHNIK.ALT", false, t97, 15 * 3600 + 30 * 60 + 7) +
                                ren("INTERN", "VERSTECKT", true, t97 + 1, 0) +
                                ren("Bäume", "Wälder", false, t03, 3600));
  struct Case {
    bool sysop;
    std::string block;
  };
  const Case cases[] = {
      {false, "#REN\r\n:OTECHNIK\r\n:NTECHNIK.ALT\r\n:D19970612153007\r\n"
              ":OBäume\r\n:NWälder\r\n:D191030201010000\r\n"_cp},
      {true, "#REN\r\n:OTECHNIK\r\n:NTECHNIK.ALT\r\n:D19970612153007\r\n:OINTERN\r\n:NVERSTECKT\r\n"
             ":D19970613000000\r\n:OBäume\r\n:NWälder\r\n:D191030201010000\r\n"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysop);
    Frisch();
    DialogHooks.istSysop = c.sysop ? +[] { return true; } : +[] { return false; };
    // Equal to the first record's stamp to the second, which tests the boundary itself.
    RenSeit.Tag = static_cast<std::uint16_t>(t97 - 1);
    RenSeit.Sekunden = 0;
    RenBis = tRenStamp{};
    ExportAuswahl = kExpREN;
    EXPECT_EQ(Export(), c.block);
    // The newest rename dates from 2003, yet the mark moves up to the present day.
    EXPECT_EQ(RenBis.Tag, Today()) << "at least now";
  }
  Frisch();
  // A mark lying in the future: no rename is later, so there is no block, not even an empty one
  // with its #REN line.
  RenSeit.Tag = static_cast<std::uint16_t>(Today() + 1);
  RenBis = tRenStamp{};
  ExportAuswahl = kExpREN;
  EXPECT_EQ(Export(), "");
  EXPECT_EQ(RenBis.Tag, 0) << "nothing newer: the mark stays";
}

}  // namespace
}  // namespace quor
