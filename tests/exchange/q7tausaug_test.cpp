// The file command F: requests into the download list with their entry in a reply block, lists of
// an area with the command's selection, and the bookings once the outfile was returned.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/q7fileio.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/import_fixture.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7tausaug.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "messages/q7empf.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "platform/dospath.h"
#include "store/q7grplo.h"

namespace quor {
namespace {

// Runs the file command F against two small areas, one public and one personal, whose records are
// written as raw files. A command goes through F(), which returns the LOG text and leaves the
// reply block in outBuf; a request also appends to DownListe. SaugBuchen then carries the requests
// into the area files, which Gelesen reads back from disk. A list command ends in a hook that
// keeps its selection in gListe. For a booking the order is request, Uebertragen,
// SaugBuchen(true).
std::uint8_t gKlasse = 2;
// The hooks set in SetUp read these variables at the moment they are called, so a test can change
// the caller's role between two commands. They outlive a test and are reset in SetUp.
bool gZahler = false, gSysop = false, gGast = false, gGeiz = false;
tAuswahl gListe;
std::uint8_t gListeErgebnis = 0;

// A record with one size, 1000 bytes, so that sums are easy to follow, and with its User words at
// zero, which means no recipient.
tProgFile Eintrag(std::uint16_t nr, const Text& name, char status = 'V') {
  tProgFile e{};
  e.Status = status;
  e.Nummer = nr;
  e.Name = name;
  e.Groesse = 1000;
  e.Krit[0] = 1;
  return e;
}

class SaugTest : public test::ImportTest {
 protected:
  std::string outBuf;

  void SetUp() override {
    // The base set-up runs first, so that the hooks and settings below have the last word.
    ImportTest::SetUp();
    gKlasse = 2;
    gZahler = gSysop = gGast = gGeiz = false;
    gListe = tAuswahl{};
    gListeErgebnis = 0;
    SaugHooks.userKlasse = [] { return gKlasse; };
    SaugHooks.istZahler = [] { return gZahler; };
    DialogHooks.istSysop = [] { return gSysop; };
    DialogHooks.aktUserNr = [] { return std::int16_t{4}; };
    KommandoHooks.gastTausch = [] { return gGast; };
    TauschHooks.istGeizhals = [] { return gGeiz; };
    // Takes the place of the real lister: it keeps the selection for the test and writes one line
    // when the result is 0. With another result the outfile gets no line from here, and the
    // command has to turn the result into a LOG message.
    ProgTeilHooks.listeStarten = [](tAuswahl& a) {
      gListe = a;
      if (gListeErgebnis == 0) ListZeile("eine Zeile", a);
      return gListeErgebnis;
    };
    SaugTauschAb = 'U';
    Protokolle[1] = tProtokoll{};
    Protokolle[1].Name = "(Z)modem";
    Protokolle[1].HotKey = 'Z';
    Protokolle[1].MultiOk = true;
    Protokolle[1].ZeitFaktor = 1;
    // The second protocol is a copy that differs in name, key and MultiOk; without MultiOk it
    // cannot carry several files and is refused for this command.
    Protokolle[2] = Protokolle[1];
    Protokolle[2].Name = "(X)modem";
    Protokolle[2].HotKey = 'X';
    Protokolle[2].MultiOk = false;
    TauschProt = 'Z';
    ZeitLimit = 60;
    DownListeNeu();
    // One place is taken before the first request, which therefore lands in Eintrag[2]. That place
    // also counts towards the limit of 100.
    DownListe->Anzahl = 1;
    // Number and position in the file must agree, because Gelesen finds a record by its number:
    // eleven files first, then 12 to 14. Status 'X' is treated as not there, 'G' as not released.
    std::vector<tProgFile> oeff;
    for (std::uint16_t i = 1; i <= 11; ++i) oeff.push_back(Eintrag(i, "F" + IntToStr(i) + ".ZIP"));
    oeff.push_back(Eintrag(12, "README.TXT"));
    oeff.push_back(Eintrag(13, "WEG.ZIP", 'X'));
    oeff.push_back(Eintrag(14, "GESPERRT.ZIP", 'G'));
    Bereich(kAreaOeff, oeff);
    tProgFile p = Eintrag(1, "FUER.EVA");
    p.User[0] = 4;
    tProgFile q = Eintrag(2, "SCHON.DA");
    // The top bit on the recipient's number marks the file as fetched: 0x8004 is user 4 who has it
    // already. The file is then reported as not found.
    q.User[0] = static_cast<std::int16_t>(0x8004);
    Bereich(kAreaPers, {p, q});
  }
  void TearDown() override {
    // The outfile device writes into outBuf, a member of this fixture, so it is closed before the
    // fixture goes away.
    TxClose(OutFileText);
    DownListeFrei();
    ImportTest::TearDown();
  }
  // Replaces the area's record file as a whole with the bytes of the given records, without going
  // through the program's own store.
  static void Bereich(std::int16_t area, const std::vector<tProgFile>& v) {
    MakeDir(BereichsPfad(area));
    std::ofstream f(platform::MapPath(ParName(area) + ".par"), std::ios::binary | std::ios::trunc);
    for (const tProgFile& e : v) f.write(reinterpret_cast<const char*>(&e), sizeof e);
  }
  // Reads the stored bytes, so it shows what was really written and not what the program holds in
  // memory. nr counts from 1: record 12 starts at 11 * sizeof e. If the file is too short the
  // result is a zeroed record, which looks like one with no downloads.
  static tProgFile Gelesen(std::int16_t area, std::uint16_t nr) {
    std::ifstream f(platform::MapPath(ParName(area) + ".par"), std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(f)), {});
    tProgFile e{};
    if (s.size() >= nr * sizeof e) std::memcpy(&e, s.data() + (nr - 1) * sizeof e, sizeof e);
    return e;
  }
  // The download list as a successful batch leaves it: every file found and sent.
  static void Uebertragen() {
    // Entries count from 1 up to and including Anzahl.
    for (int i = 1; i <= DownListe->Anzahl; ++i) DownListe->Eintrag[i].Da = DownListe->Eintrag[i].Gesendet = true;
  }
  // The LOG of the command; the outfile in outBuf.
  std::string F(const std::string& zeile, bool* verstanden = nullptr) {
    // Both buffers start empty and both devices are opened anew, so the text returned belongs to
    // this one command. A test that needs the outfile must look at outBuf before the next call.
    logBuf.clear();
    outBuf.clear();
    TxClose(LogText);
    TxClose(OutFileText);
    TxOpenMemory(LogText, &logBuf);
    TxOpenMemory(OutFileText, &outBuf);
    const bool v = SaugTausch(zeile);
    if (verstanden) *verstanden = v;
    return logBuf;
  }
};

TEST_F(SaugTest, RequestsAndTheirRefusals) {
  struct Case {
    const char* zeile;
    const char* log;  // empty: the file is added
    bool verstanden;
  };
  // The cases share one download list, and the two that succeed add up in it. A refused request
  // still counts as understood; false is kept for a line whose form is wrong. The file name is
  // compared without regard to case, and a group that exists gets the same answer here as an
  // unknown one.
  const Case cases[] = {
      {"FDO:12=readme.txt", "", true},
      {"FDO:12=OTHER.TXT", "?Dateiname paßt nicht zu Dateinummer!", true},
      {"FDO:12", "?Dateiname fehlt.", true},
      {"FDO:0=X.ZIP", "?Dateinummer fehlt.", true},
      {"FDO:x=X.ZIP", "?Dateinummer fehlt.", true},
      {"FDX:1=X.ZIP", "?Falsche Syntax", false},
      {"FDO:15=X.ZIP", "?Datei nicht gefunden.", true},
      {"FDO:13=WEG.ZIP", "?Datei nicht gefunden.", true},
      {"FDO:14=GESPERRT.ZIP", "?Datei nicht zum Download freigegeben.", true},
      {"FDGNIX:1=X.ZIP", "?Gruppenprogrammteil NIX nicht gefunden.", true},
      {"FDGTECHNIK:1=X.ZIP", "?Gruppenprogrammteil TECHNIK nicht gefunden.", true},
      {"FDP:1=fuer.eva", "", true},
      {"FDP:2=SCHON.DA", "?Datei nicht gefunden.", true},
      {"FX", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zeile);
    const int vorher = DownListe->Anzahl;
    bool v = false;
    const std::string log = F(c.zeile, &v);
    EXPECT_EQ(v, c.verstanden);
    // An empty log stands for success, except with "FX", which adds nothing and also says nothing.
    if (*c.log != 0 || std::string(c.zeile) == "FX") {
      EXPECT_EQ(log, *c.log ? Utf8ToCp437(c.log) + "\r\n" : Text());
      EXPECT_EQ(DownListe->Anzahl, vorher);
      EXPECT_EQ(outBuf, "");
    } else {
      ASSERT_EQ(DownListe->Anzahl, vorher + 1);
      const tDownEintrag& d = DownListe->Eintrag[DownListe->Anzahl];
      EXPECT_EQ(log, "!Sende " + d.Pfad + d.Name + "\r\n");
      EXPECT_EQ(outBuf.rfind("#OUT", 0), 0u) << outBuf;
      // The command is repeated in the block just as it was typed, lower case included, and the
      // entry's first line follows directly.
      EXPECT_NE(outBuf.find("\r\n:!" + std::string(c.zeile) + "\r\n:#"), std::string::npos) << outBuf;
    }
  }
  const tDownEintrag& d = DownListe->Eintrag[2];
  EXPECT_EQ(d.Name, "README.TXT");
  EXPECT_EQ(d.Nummer, 12);
  // README.TXT and FUER.EVA at 1000 bytes each; the refused requests added nothing.
  EXPECT_EQ(DownListe->Summe, 2000);
}

TEST_F(SaugTest, TheEntryGoesIntoTheReplyBlockInTheMachineForm) {
  F("FDO:12=README.TXT");
  // Each line is searched for by itself, so their order in the block is not fixed by this test.
  for (const char* z : {":N12\r\n", ":FREADME.TXT\r\n", ":L1000\r\n", ":C0\r\n"})
    EXPECT_NE(outBuf.find(z), std::string::npos) << z << " in " << outBuf;
}

TEST_F(SaugTest, BookedOnlyWhenTheOutfileWasReturned) {
  F("FDO:12=README.TXT");
  F("FDP:1=FUER.EVA");
  EXPECT_EQ(Gelesen(kAreaOeff, 12).Downloads, 0) << "nothing booked before the return";
  // An outfile that was not returned books nothing and also drops the waiting requests: the same
  // files are requested again below, and the count still ends at 1, not 2.
  SaugBuchen(false);
  EXPECT_EQ(Gelesen(kAreaOeff, 12).Downloads, 0);
  EXPECT_EQ(Gelesen(kAreaPers, 1).User[0], 4);

  F("FDO:12=README.TXT");
  F("FDP:1=FUER.EVA");
  Uebertragen();
  SaugBuchen(true);
  const tProgFile o = Gelesen(kAreaOeff, 12);
  EXPECT_EQ(o.Downloads, 1);
  EXPECT_EQ(o.LetzterDownload, Today());
  // For a public file the caller's number goes into the User words, and RingPos moves on by one.
  EXPECT_EQ(o.RingPos, 1);
  EXPECT_EQ(o.User[0], 4);
  const tProgFile p = Gelesen(kAreaPers, 1);
  EXPECT_EQ(p.Downloads, 1);
  // For a personal file the recipient's word gets its top bit, 4 becoming 0x8004. As a signed
  // 16-bit value that is -32764, hence the cast before comparing.
  EXPECT_EQ(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.User[0])), 0x8004);
  SaugBuchen(true);
  EXPECT_EQ(Gelesen(kAreaOeff, 12).Downloads, 1) << "each request is booked once";
  EXPECT_EQ(F("FDP:1=FUER.EVA"), "?Datei nicht gefunden.\r\n") << "the recipient has fetched it";
  // User number 0 equals the unused User words of the record, so a plain comparison would let a
  // guest fetch the file. The high class keeps the level from being the reason for the refusal.
  AktUser->Nummer = 0;
  gKlasse = 5;
  EXPECT_EQ(F("FDP:1=FUER.EVA"), "?Datei nicht gefunden.\r\n") << "a guest matches no free recipient word";
}

TEST_F(SaugTest, AFileTheBatchDidNotFindIsNotBooked) {
  F("FDO:12=README.TXT");
  F("FDO:1=F1.ZIP");
  Uebertragen();
  // README.TXT is entry 2 and F1.ZIP entry 3. Its Gesendet stays true, so a missing Da is enough
  // to keep the file from being booked.
  DownListe->Eintrag[3].Da = false;
  SaugBuchen(true);
  EXPECT_EQ(Gelesen(kAreaOeff, 12).Downloads, 1);
  EXPECT_EQ(Gelesen(kAreaOeff, 1).Downloads, 0);
  EXPECT_EQ(Gelesen(kAreaOeff, 1).RingPos, 0);
}

TEST_F(SaugTest, AtMostAHundredFilesAndTheTimeLeft) {
  // With 99 places taken one more request fits and fills the hundredth; the next is refused and
  // leaves the count alone.
  DownListe->Anzahl = 99;
  EXPECT_EQ(F("FDO:12=README.TXT").rfind("!Sende ", 0), 0u);
  EXPECT_EQ(F("FDO:12=README.TXT"), "?Sie können nicht mehr als 100 Dateien pro Anruf anfordern.\r\n"_cp);
  EXPECT_EQ(DownListe->Anzahl, 100);

  DownListe->Anzahl = 1;
  // The count is back at 1, so the refusal can come just from the sum: a gigabyte is already
  // waiting, far too much for the time left.
  DownListe->Summe = 1 << 30;
  EXPECT_EQ(F("FDO:12=README.TXT"), "?Damit würden Sie Ihre Onlinezeit überschreiten.\r\n"_cp);
}

TEST_F(SaugTest, WhoMayUseTheCommand) {
  struct Case {
    char modus;
    bool gast, geiz, zahler, sysop;
    const char* log;  // empty: the request runs
  };
  // 'G' lets everyone in, 'U' shuts out guests and Geizhälse, 'Z' asks for a payer, 'S' for a
  // sysop, and 'N' refuses even the sysop. A refusal by role is still an understood command.
  const Case cases[] = {
      {'G', true, true, false, false, ""},
      {'U', false, false, false, false, ""},
      {'U', true, false, false, false, "?SaugTausch für Gäste und Geizhälse nicht erlaubt!"},
      {'U', false, true, false, false, "?SaugTausch für Gäste und Geizhälse nicht erlaubt!"},
      {'Z', false, false, false, false, "?SaugTausch für Nicht-Zahler nicht erlaubt!"},
      {'Z', false, false, true, false, ""},
      {'S', false, false, true, false, "?SaugTausch für Nicht-Sysops nicht erlaubt!"},
      {'S', false, false, false, true, ""},
      {'N', false, false, false, true, "?SaugTausch ist deaktiviert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.modus) + " " + c.log);
    SaugTauschAb = c.modus;
    gGast = c.gast;
    gGeiz = c.geiz;
    gZahler = c.zahler;
    gSysop = c.sysop;
    bool v = false;
    const std::string log = F("FDO:12=README.TXT", &v);
    EXPECT_TRUE(v);
    if (*c.log)
      EXPECT_EQ(log, Utf8ToCp437(c.log) + "\r\n");
    else
      EXPECT_EQ(log.rfind("!Sende ", 0), 0u) << log;
  }
  // Mode 'G' removes the refusals by role, so what remains is the protocol: 'X' lacks MultiOk, and
  // '\0' is the key of neither protocol.
  SaugTauschAb = 'G';
  for (char prot : {'X', '\0'}) {
    TauschProt = prot;
    EXPECT_EQ(F("FDO:12=README.TXT"), "?Das gewählte Übertragungsprotokoll ist für SaugTausch ungeeignet.\r\n"_cp);
  }
}

TEST_F(SaugTest, AccessToTheAreas) {
  const std::int16_t technik = FindGrup("TECHNIK"), intern = FindGrup("INTERN");
  ProgLevel = tProgLevel{};
  // Three different levels, so that using the level of the wrong area would show.
  ProgLevel.OeffDownload = 1;
  ProgLevel.PersDownload = 2;
  ProgLevel.GrpDownload = 3;
  struct Case {
    const char* what;
    std::int16_t area;
    std::uint8_t klasse;
    bool zahler, sysop, mitglied, paid;
    bool ok;
  };
  // The level comes first: a sysop of class 2 is refused where the group needs 3. In the closed
  // group a member or the sysop gets in. With the paid flag a payer needs no membership; without
  // the flag paying does not help.
  const Case cases[] = {
      {"public, below the level", kAreaOeff, 0, false, false, false, false, false},
      {"public, at the level", kAreaOeff, 1, false, false, false, false, true},
      {"personal, below", kAreaPers, 1, false, false, false, false, false},
      {"personal, at", kAreaPers, 2, false, false, false, false, true},
      {"group, below", technik, 2, false, true, false, false, false},
      {"group with flag O", technik, 3, false, false, false, false, true},
      {"closed group", intern, 3, false, false, false, false, false},
      {"closed group, member", intern, 3, false, false, true, false, true},
      {"closed group, sysop", intern, 3, false, true, false, false, true},
      {"$ group, payer", intern, 3, true, false, false, true, true},
      {"$ group, no payer", intern, 3, false, false, false, true, false},
      {"closed group, a payer is no member", intern, 3, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gKlasse = c.klasse;
    gZahler = c.zahler;
    gSysop = c.sysop;
    AktUser->Mitglied.set(static_cast<std::size_t>(intern), c.mitglied);
    // The flag is changed in the group record and stored, since the access check is given just the
    // area number. Writing it in each case also clears what the case before had set.
    GetGrup(intern);
    AktGrup.Flags[gfPaidOnly] = c.paid;
    PutGrup(intern);
    logBuf.clear();
    TxClose(LogText);
    TxOpenMemory(LogText, &logBuf);
    EXPECT_EQ(ProgZugriff(c.area), c.ok);
    EXPECT_EQ(logBuf, c.ok ? "" : "?Zugriff nicht erlaubt\r\n");
  }
}

TEST_F(SaugTest, ListCommandsCarryTheirSelection) {
  bool v = false;
  // The parts between colons are kind, number and date range, sorting, mask with two search words,
  // and categories. Empty numbers and dates give 0 for Bis and EndTag but 1 for Von and StartTag,
  // and an empty category list selects all categories.
  EXPECT_EQ(F("FLO:K:1,,,:A:*.zip,,:;;;;", &v), "");
  EXPECT_TRUE(v);
  EXPECT_EQ(gListe.Bereich, kAreaOeff);
  EXPECT_EQ(gListe.ListArt, 'K');
  EXPECT_EQ(gListe.Von, 1);
  EXPECT_EQ(gListe.Bis, 0);
  EXPECT_EQ(gListe.StartTag, 1);
  EXPECT_EQ(gListe.EndTag, 0);
  EXPECT_EQ(gListe.Sortierung, 8);
  EXPECT_EQ(gListe.Maske, "*.ZIP");
  EXPECT_EQ(gListe.Such1, "");
  EXPECT_EQ(gListe.Such2, "");
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(gListe.Kategorien[static_cast<std::size_t>(k)].all()) << k;
  EXPECT_EQ(outBuf, "#OUTAAAA\r\n:!FLO:K:1,,,:A:*.zip,,:;;;;\r\n:eine Zeile\r\n");

  // Without a ';' just the first category list exists, and being empty it selects all. The other
  // three were not begun and select nothing.
  F("FLO:K:1,,,:A:*.ZIP,,:");
  EXPECT_TRUE(gListe.Kategorien[1].all());
  for (int k = 2; k <= 4; ++k) EXPECT_TRUE(gListe.Kategorien[static_cast<std::size_t>(k)].none()) << k;

  // The sorting letters add up: b, t, d, a and r together give 143. In the first category list 300
  // is too high and x is no number; both are dropped, while 1, 7 and 256 stay.
  F("FLP:m:5,9,01.02.1995,31.12.99:btdar:A*,Foo,bar:1,7,300,x,256;;2;");
  EXPECT_EQ(gListe.Bereich, kAreaPers);
  EXPECT_EQ(gListe.ListArt, 'M');
  EXPECT_EQ(gListe.Von, 5);
  EXPECT_EQ(gListe.Bis, 9);
  EXPECT_EQ(gListe.StartTag, DayNumber(1, 2, 95));
  EXPECT_EQ(gListe.EndTag, DayNumber(1, 1, 80)) << "a two-digit year";
  EXPECT_EQ(gListe.Sortierung, 1 + 2 + 4 + 8 + 128);
  EXPECT_EQ(gListe.Such1, "FOO");
  EXPECT_EQ(gListe.Such2, "BAR");
  EXPECT_EQ(gListe.Kategorien[1].count(), 3u);
  EXPECT_TRUE(gListe.Kategorien[1][256]);
  EXPECT_TRUE(gListe.Kategorien[2].all());
  EXPECT_EQ(gListe.Kategorien[3].count(), 1u);
  EXPECT_TRUE(gListe.Kategorien[4].all()) << "an empty list before the closing ';'";

  EXPECT_EQ(F("FLGNIX:K:"), "?Gruppenprogrammteil NIX nicht gefunden.\r\n");
  // A wrong form and an unknown area letter are silent in the LOG; the caller learns of them
  // through the false result.
  EXPECT_EQ(F("FLO:KX", &v), "");
  EXPECT_FALSE(v) << "a kind not followed by ':'";
  EXPECT_EQ(F("FLQ:K:", &v), "");
  EXPECT_FALSE(v);
  // From here on the hook's result decides the LOG text: an empty list and a refused area are
  // reported, 253 ends without a message.
  gListeErgebnis = kListeLeer;
  EXPECT_EQ(F("FLO:K:"), "?Fileliste ist leer.\r\n");
  gListeErgebnis = 255;
  EXPECT_EQ(F("FLO:K:"), "?Zugriff auf diesen Programmteil nicht erlaubt.\r\n");
  gListeErgebnis = 253;
  EXPECT_EQ(F("FLO:K:"), "");
}

TEST(DatumParsen, DayMonthAndFourDigitYear) {
  // The year must have four digits and be 1980 or later; the other texts tried here fall back to
  // 01.01.80. DayNumber counts years from 1900, so 2026 is 126.
  EXPECT_EQ(DatumParsen("24.12.1999"), DayNumber(24, 12, 99));
  EXPECT_EQ(DatumParsen("01.03.2026"), DayNumber(1, 3, 126));
  EXPECT_EQ(DatumParsen("24.12.99"), DayNumber(1, 1, 80));
  EXPECT_EQ(DatumParsen("31.12.1979"), DayNumber(1, 1, 80));
  EXPECT_EQ(DatumParsen(""), DayNumber(1, 1, 80));
}

}  // namespace
}  // namespace quor
