/*
 * Feeds literal messages to the header parser and compares the fields it fills, and where its
 * cursor stops, with fixed results. Lines end in a carriage return and the text in character 26;
 * the parser moves the cursor past the header and leaves it on the body. Shortening an address to
 * a column width is checked by a table of its own. The sender lookup needs stored data, so its
 * fixture writes two user records, indexes them and saves real messages whose author number and
 * Von line can disagree.
 */
#include "store/q7kopf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/q7time.h"
#include "store/msgbase_fixture.h"

namespace quor {
namespace {

// An empty string or a 0 is an expectation too: that field must come out blank when the header
// does not supply it.
struct KopfCase {
  const char* what;
  std::string text;   // without the end mark
  std::string body;   // what stands from the cursor on
  const char* von;
  const char* an;
  const char* mid;
  std::uint16_t tag;
  std::uint16_t minuten;
};

// A forwarder such as X supplies only the date. The sender's name comes from a later Von line,
// whose own date is then ignored because the first one stays.
TEST(ParseKopf, TableOfHeaders) {
  // Minutes count from midnight: 12:34 gives 12 * 60 + 34 = 754, and 08:15 gives 495.
  const std::uint16_t d010293 = DayNumber(1, 2, 93), d020393 = DayNumber(2, 3, 93);
  const KopfCase cases[] = {
      {"the usual header", "Von : Jens Meier (Mo, 01.02.93 12:34)\rAn : Eva Schulz\rMID : <A17.BOXA>\r\rHallo Eva\r",
       "Hallo Eva\r", "Jens Meier", "Eva Schulz", "A17.BOXA", d010293, 754},
      {"no header: the cursor stays", "Hallo Welt\rZeit: 12:00\r", "Hallo Welt\rZeit: 12:00\r", "", "", "", 0, 0},
      {"a body line with a colon right after the header is a header line",
       "An: Eva\rHinweis: wichtig\rText\r", "Text\r", "", "Eva", "", 0, 0},
      {"a forward drops the two lines after its recipient",
       "Weitergegeben von: X (Di, 02.03.93 08:15)\rAn: Y\rvon Hand\rzweite\rText\r", "Text\r", "", "Y", "",
       d020393, 495},
      {"a forward drops one empty line only",
       "Weitergegeben von: X (Di, 02.03.93 08:15)\rAn: Y\r\rText\r", "Text\r", "", "Y", "", d020393, 495},
      {"a later sender after a forward, the first date stays",
       "Weitergegeben von: X (Di, 02.03.93 08:15)\rAn: Y\ra\rb\rVon: Z (Mo, 01.02.93 12:34)\r\rText\r", "Text\r",
       "Z", "Y", "", d020393, 495},
      {"two recipients: the first stays", "An: Eva\rAN: Otto\rVon: Jens\r\rText\r", "Text\r", "Jens", "Eva", "", 0, 0},
      {"a copy's sender; an id without brackets as it is", "Kopiert von: Anna\rVon: Bert\rMID: 17@BOXA\r\rText\r",
       "Text\r", "Anna", "", "17@BOXA", 0, 0},
      {"a leading 26 that does not end the text", "\x1AVon: Jens\r\rText\r", "Text\r", "Jens", "", "", 0, 0},
      {"a header up to the end of the text", "Von: Jens\rAn: Eva\r", "", "Jens", "Eva", "", 0, 0},
      {"the empty text", "", "", "", "", "", 0, 0},
      {"a key is cut to 20 characters before the colon counts",
       "Irgendwas sehr langes VON: Jens (Mo, 01.02.93 12:34)\r\rText\r", "Text\r", "", "", "", 0, 0},
  };
  for (const KopfCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The end pointer passed below stands on this mark, not behind it. A 26 at the start of the
    // text must not be taken for the end.
    std::string buf = c.text + '\x1A';
    const char* cursor = buf.data();
    tKopf k;
    // A leftover value shows that the parser clears the record even when it finds no header.
    k.Von = "stale";
    ParseKopf(cursor, buf.data() + c.text.size(), k);
    EXPECT_EQ(k.Von, c.von);
    EXPECT_EQ(k.An, c.an);
    EXPECT_EQ(k.MID, c.mid);
    EXPECT_EQ(k.KopfTag, c.tag);
    EXPECT_EQ(k.KopfMinuten, c.minuten);
    const char* end = buf.data() + c.text.size();
    EXPECT_EQ(std::string(cursor, end), c.body);
  }
}

// Repeated keys differ: the second BOX replaces the first, while the table above keeps the first
// An. Brackets and the blanks inside them go only as a pair, so "<halb" stays as it is. An unknown
// key is skipped without ending the header.
TEST(ParseKopf, SlotsBracketsAndLaterLinesOfAKey) {
  std::string buf =
      "RID:  < 12@NORD >  \rBOX: NORD\rBOX: SUED\rGate: ZNETZ\rName: N\rWg.: W\rMIME: 1.0\rAbs.: A\r"
      "F-Up: F\rAntw: J\rXref: X\rUnbekannt: weg\rMID: <halb\r\rText\x1A";
  const char* cursor = buf.data();
  tKopf k;
  ParseKopf(cursor, buf.data() + buf.size() - 1, k);
  EXPECT_EQ(k.RID, "12@NORD");
  EXPECT_EQ(k.MID, "<halb");
  EXPECT_EQ(k.Box, "SUED");
  EXPECT_EQ(k.Gate, "ZNETZ");
  EXPECT_EQ(k.Name, "N");
  EXPECT_EQ(k.Wg, "W");
  EXPECT_EQ(k.Mime, "1.0");
  EXPECT_EQ(k.Abs, "A");
  EXPECT_EQ(k.FUp, "F");
  EXPECT_EQ(k.Antw, "J");
  EXPECT_EQ(k.Xref, "X");
  EXPECT_STREQ(cursor, "Text\x1A");

  Text von, an;
  std::string vonan = "Von: Jens Meier (Mo, 01.02.93 12:34)\rAn: Eva Schulz\r\rText\x1A";
  cursor = vonan.data();
  // The limits apply per name: 4 cuts "Jens Meier" to "Jens", 30 leaves the recipient whole, and
  // the cursor still passes the entire header.
  GetVonAn(cursor, vonan.data() + vonan.size() - 1, von, 4, an, 30);
  EXPECT_EQ(von, "Jens");
  EXPECT_EQ(an, "Eva Schulz");
  EXPECT_STREQ(cursor, "Text\x1A");
}

// Parts are given up in steps until the result fits. The 17 characters of "Jens Meier @ BOXA"
// shrink to an initial (15), the surname (12), no blanks around the @ (10), then no box at all.
// With a SysOp title the first name goes before the title does, and it does not return: at 15 "J.
// Meier @ BOXA" would fit, yet "Meier @ BOXA" is expected.
TEST(KurzAdresse, FitsTheColumn) {
  struct Case {
    const char* adresse;
    int n;
    const char* kurz;
  } cases[] = {
      {"Jens Meier @ BOXA", 17, "Jens Meier @ BOXA"},
      {"Jens Meier @ BOXA", 15, "J. Meier @ BOXA"},
      {"Jens Meier @ BOXA", 12, "Meier @ BOXA"},
      {"Jens Meier @ BOXA", 10, "Meier@BOXA"},
      {"Jens Meier @ BOXA", 8, "Meier"},
      {"Gast @ BOXA", 8, "Gast"},
      {"Gastzugang @ BOXA", 8, "Gastzuga"},
      {"Jens Meier aus Kiel", 10, "Jens Meier"},
      {"Jens Meier @ BOXA (via Gate)", 17, "Jens Meier @ BOXA"},
      {"SysOp Jens Meier @ BOXA", 21, "SysOp J. Meier @ BOXA"},
      {"SysOp Jens Meier @ BOXA", 20, "SysOp Meier @ BOXA"},
      {"SysOp Jens Meier @ BOXA", 15, "Meier @ BOXA"},
      {"SYSOP Eva @ BOXA", 10, "Eva @ BOXA"},
      {"SysOp Jens Meier @ SUEDHAFEN.QUOR.DE", 20, "Meier"},
  };
  for (const Case& c : cases) EXPECT_EQ(KurzAdresse(c.adresse, c.n), c.kurz) << c.adresse << " / " << c.n;
}

class Absender : public test::MsgBase {
 protected:
  void SetUp() override {
    test::MsgBase::SetUp();
    UserPath = "C:\\";
    UsrDatExit(0, false);
    UseUsrIdxFile = false;
    std::string all;
    const char* names[][2] = {{"JENS", "MEIER"}, {"EVA", "SCHULZ"}};
    for (int i = 0; i < 2; ++i) {
      tBen b{};
      b.Status = 'N';
      // Numbers follow the position in the file from 1, so author 1 is Jens Meier and recipient 2
      // is Eva Schulz.
      b.Nummer = static_cast<std::int16_t>(i + 1);
      b.Vorname = names[i][0];
      b.Nachname = names[i][1];
      b.PassSchema = 1;
      all.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    box.Write("QUSER.DAT", all);
    // Has to follow the write, since the index is to cover the two records just stored.
    UserIndex();
    AtOwnBox = " @ BOXA";
  }
  void TearDown() override {
    AtOwnBox.clear();
    UsrDatExit(0, false);
    test::MsgBase::TearDown();
  }
  std::uint16_t Personal(std::int16_t autor, const std::string& text) {
    tPar p{};
    p.Autor = autor;
    p.Empfaenger = 2;
    p.Tag = 100;
    return Store('P', p, text);
  }
};

// A registered author's name wins over a differing Von line and gets the own box appended. Authors
// 0 and -2 have only the text to go by, and a lower-case "von:" yields no name.
TEST_F(Absender, RegisteredAuthorsByNameGuestsByTheirVonLine) {
  std::uint16_t reg = Personal(1, "Von: Jemand Anders (Mo, 01.02.93 12:34)\r\rText\r");
  // The 200 extra characters make the text far longer than its header, so a length cut down to the
  // header would show when the text is read back.
  std::string lang = "Von: Hans Gast (Mo, 01.02.93 12:34)\rAn: Eva Schulz\r\r" + std::string(200, 'x') + "\r";
  std::uint16_t gast = Personal(0, lang);
  std::uint16_t ohne = Personal(-2, "von: klein geschrieben\r\rText\r");

  EXPECT_EQ(AbsenderName(Read('P', reg)), "Jens Meier @ BOXA");
  EXPECT_EQ(AbsenderName(Read('P', ohne)), "");

  // The record the base hands out (its cache) keeps its length: written back, the text is whole.
  tPar* cached = GetPar('P', gast);
  ASSERT_NE(cached, nullptr);
  std::string vorher = Bytes(*cached);
  EXPECT_EQ(AbsenderName(*cached), "Hans Gast");
  EXPECT_EQ(Bytes(*cached), vorher);
  PutPar(*cached, 0);
  EXPECT_EQ(GetData(Read('P', gast)), lang);
}

}  // namespace
}  // namespace quor
