/*
 * Checks the download and upload side of the file areas, from single steps such as booking a
 * download, installing a received file, cleaning the upload folder and writing notices up to the
 * complete commands. The fixture supplies a shell script as the transfer program, plus helpers
 * that choose an area, queue keys and read back records and messages. A test prepares area records
 * or host files, sets the globals describing caller, protocol and settings, and calls the routine.
 * It then compares what is left in the area file, the folders, the message base, the log and the
 * text sent to the caller.
 */
#include "files/q7prload.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/q7str.h"
#include "files/proneu_fixture.h"
#include "store/q7disk.h"

namespace quor::test {
namespace {

namespace fs = std::filesystem;

// The transfer program of these tests: a receive makes as many files as RECV.N says in the
// folder it runs in, a send notes what it was given in SENT.LOG.
const char* const kProtBat =
    "#!/bin/sh\n"
    "if [ \"$2\" = r ]; then\n"
    "  n=$(cat \"$6/RECV.N\" 2>/dev/null || echo 1); i=1\n"
    "  while [ $i -le $n ]; do echo \"Inhalt $i\" > F$i.DAT; i=$((i+1)); done\n"
    "else echo \"$7\" >> \"$6/SENT.LOG\"; fi\n";

// GoogleTest builds a new object of this class for each test, so the choice in a starts afresh.
// The helpers accept DOS paths and map them to the host, because the routines under test work with
// DOS paths while the checks look at the real file system.
class LadeTest : public ProneuTest {
 protected:
  void SetUp() override {
    // The base goes first because the box it prepares is where the script is written next.
    ProneuTest::SetUp();
    box.Write("PROTBAT", kProtBat);
    // Writing the text alone is not enough: the script is started as a program and needs the
    // owner's execute right.
    fs::permissions(box.Path("PROTBAT"), fs::perms::owner_all);
    UseXmodemExtern = true;
  }

  std::string Host(const Text& dos) { return platform::MapPath(dos); }
  void Dir(const Text& dos) { fs::create_directories(Host(dos)); }
  void HostFile(const Text& dos, const std::string& bytes) { WriteHostFile(Host(dos), bytes); }

  // The area chosen as the menu does, the caller's slot in a.
  tAuswahl& Waehle(std::int16_t area) {
    // The order matters: the area is chosen after the loading step, and the folder is made last
    // because AktPrgPfad then names the chosen area's folder. Tests that put files below UPLOAD
    // rely on that path.
    NeuFilesLaden();
    a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(area));
    Dir(AktPrgPfad);
    return a;
  }
  // Reads the record from the area file, not from a variable the test handed in, so it shows what
  // was really written. The index counts from 0, while file numbers count from 1.
  tProgFile Stored(std::int16_t area, std::size_t i) { return RecordAt<tProgFile>(AreaFile(area), i); }

  std::vector<std::pair<tPar, std::string>> Msgs(char kind) {
    std::vector<std::pair<tPar, std::string>> r;
    // Starts a new scan over the messages of one kind and collects each record with its text. The
    // vector holds copies, so a test can compare them after the scan has moved on or ended.
    ResPar(kind);
    for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
      tPar rec = *p;
      r.emplace_back(rec, std::string(GetData(rec)));
    }
    return r;
  }

  // Keys that arrive only after the transfer has started and purged the line.
  void KeysLater(const std::string& keys) { TypeKeys(port, keys, 100); }
  // The upload as the menu runs it; a call ended early shows what the caller saw.
  void Upload() {
    // An exception becomes a test failure that prints everything sent so far, which shows the
    // prompt where the dialogue ran out of keys or stopped. The checks after Upload still run.
    try {
      UploadHaupt(a);
    } catch (...) {
      ADD_FAILURE() << "the call ended:\n" << Sent();
    }
  }

  // Waehle fills in the slot. The commands get this same object, and the tests close a.Slot
  // themselves afterwards.
  tAuswahl a;
};

// --- Booking a download -------------------------------------------------------------------------

TEST_F(LadeTest, ADownloadAdvancesTheRingOrMarksTheRecipient) {
  // Outside the personal area the caller is written at the ring position, which then moves on.
  // With ring 3, caller 2 lands in word 3 and the position becomes 4; with ring 8 all eight words
  // are used, so caller 2 overwrites word 0 and the position becomes 1. In the personal area the
  // ring stays at 0 and the caller's own entry gets the high bit, 3 becoming 0x8003. A caller who
  // is no recipient changes no word, yet the download still counts.
  struct Case {
    std::int16_t area;
    std::uint8_t ring;
    std::vector<std::int16_t> users;
    std::int16_t caller;
    std::uint8_t ringAfter;
    std::vector<std::int16_t> usersAfter;
  } cases[] = {
      {0, 8, {5, 5, 5, 5, 5, 5, 5, 5}, 2, 1, {2, 5, 5, 5, 5, 5, 5, 5}},
      {0, 0, {}, 3, 1, {3}},
      {0, 3, {1, 1, 1}, 2, 4, {1, 1, 1, 2}},
      {kAreaPers, 0, {2, 3}, 3, 0, {2, static_cast<std::int16_t>(0x8003)}},
      {kAreaPers, 0, {2, 3}, 1, 0, {2, 3}},
  };
  for (const Case& c : cases) {
    tProgFile e = Entry(1);
    e.RingPos = c.ring;
    for (std::size_t i = 0; i < c.users.size(); ++i) e.User[i] = c.users[i];
    Area(c.area, {e});
    Login(c.caller);
    int slot = AOPD(c.area);
    tProgFile f = e;
    DownloadZaehlen(slot, f);
    // The slot is closed before the record is read back through the file.
    ParClose(slot);
    tProgFile s = Stored(c.area, 0);
    EXPECT_EQ(s.Downloads, 1) << c.area;
    EXPECT_EQ(s.LetzterDownload, Today());
    EXPECT_EQ(s.RingPos, c.ringAfter) << c.area << "/" << int(c.ring);
    // All eight words are compared. Those beyond the expected list must be 0, so a stray entry is
    // noticed as well.
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(static_cast<std::int16_t>(s.User[i]), i < c.usersAfter.size() ? c.usersAfter[i] : 0)
          << c.area << "/" << int(c.ring) << " word " << i;
  }
}

// --- Installing a received file -----------------------------------------------------------------

TEST_F(LadeTest, TheDownloadLockJudgesTheUploader) {
  // Under lock '$' a file is open at once, status V, if the uploader pays, has status S or P, or
  // is marked Promi; an ordinary caller or a guest gets G. Lock 'N' holds back only what the
  // newcomer hook reports, and 'D' holds back nothing, not even from a newcomer. The last row
  // shows that the personal area ignores the lock: the same caller who gets G in area 1 gets V
  // there.
  struct Case {
    char sperre;
    std::int16_t caller;  // 0 a guest
    char status;
    bool zahler, promi, neuling;
    std::int16_t area;
    char expected;
  } cases[] = {
      {'$', 1, 'N', true, false, false, 1, 'V'},  {'$', 1, 'N', false, false, false, 1, 'G'},
      {'$', 1, 'S', false, false, false, 1, 'V'}, {'$', 1, 'P', false, false, false, 1, 'V'},
      {'$', 1, 'N', false, true, false, 1, 'V'},  {'$', 0, 'N', false, false, false, 1, 'G'},
      {'N', 1, 'N', false, false, true, 1, 'G'},  {'N', 1, 'N', false, false, false, 1, 'V'},
      {'D', 1, 'N', false, false, true, 1, 'V'},  {'$', 1, 'N', false, false, false, kAreaPers, 'V'},
  };
  int n = 0;
  for (const Case& c : cases) {
    Login(c.caller);
    AktUser->Status = c.status;
    AktUser->Zahler = c.zahler;
    AktUser->Promi = c.promi ? 1 : 0;
    // Static, so the lambda can read it without a capture. The hook sees the value of the current
    // row because it is read when the hook is called.
    static bool neuling;
    neuling = c.neuling;
    LadeHooks.neulingSperre = [] { return neuling; };
    DownLoadSperre = c.sperre;
    Waehle(c.area);
    // Nine rows share area 1, whose files stay from row to row, so each row needs a new name. A
    // repeated one would be refused as already existing.
    Text name = "F" + IntToStr(++n) + ".ZIP";
    Text src = AktPrgPfad + "UPLOAD\\" + name;
    Dir(AktPrgPfad + "UPLOAD");
    HostFile(src, "12345");
    tProgFile e{};
    e.Name = name;
    // The entry starts as V, so a row expecting G proves that the installation itself changed the
    // status.
    e.Status = 'V';
    e.User[0] = 2;
    tProgDoku d;
    Text msg;
    ASSERT_TRUE(FileEinspielen(c.area, a.Slot, e, d, src, msg, 255)) << msg;
    EXPECT_EQ(e.Status, c.expected) << n;
    EXPECT_EQ(static_cast<std::int32_t>(e.Groesse), 5);
    EXPECT_FALSE(FileExists(src));
    EXPECT_TRUE(FileExists(AktPrgPfad + name));
    // Nummer is filled in by the installation and counts from 1, hence the minus 1 for the record
    // index.
    tProgFile s = RecordAt<tProgFile>(AreaFile(c.area), static_cast<std::size_t>(e.Nummer - 1));
    EXPECT_EQ(s.Name.str(), name);
    EXPECT_EQ(s.Status, c.expected);
    ParClose(a.Slot);
  }
}

TEST_F(LadeTest, FileEinspielenTakesOnlyAPlainDosNameAndAPlainFile) {
  Waehle(1);
  Dir(AktPrgPfad + "UPLOAD");
  Text src = AktPrgPfad + "UPLOAD\\GOOD.ZIP";
  HostFile(src, "abc");
  HostFile("QUSER.BAK", "users");
  // One name for each way to fail: path parts with either slash, a space, nine characters before
  // the dot, small letters, nothing at all, dots only, and two dots. A refusal for the name must
  // leave the received file where it is.
  for (const char* name : {"..\\QUSER.DAT", "../X", "A B", "ABCDEFGHI.ZIP", "x.zip", "", "..", "A.B.C"}) {
    tProgFile e{};
    e.Name = name;
    tProgDoku d;
    Text msg;
    EXPECT_FALSE(FileEinspielen(1, a.Slot, e, d, src, msg, 255)) << name;
    EXPECT_EQ(msg, "Das ist kein gültiger DOS - Dateiname..."_cp) << name;
    EXPECT_TRUE(FileExists(src)) << name;
  }
  EXPECT_EQ(ParAnzahl(a.Slot), 0);
  EXPECT_EQ(box.Read("QUSER.BAK"), "users");

  // The name is a valid DOS name here, so the refusal can only come from the thing being a folder.
  Dir(AktPrgPfad + "UPLOAD\\SUB.ZIP");
  tProgFile e{};
  e.Name = "SUB.ZIP";
  tProgDoku d;
  Text msg;
  EXPECT_FALSE(FileEinspielen(1, a.Slot, e, d, AktPrgPfad + "UPLOAD\\SUB.ZIP", msg, 255));
  EXPECT_TRUE(fs::is_directory(Host(AktPrgPfad + "UPLOAD\\SUB.ZIP")));
  // The link points to an existing plain file, so a test that followed links would accept it. The
  // target must keep its contents.
  fs::create_symlink(box.Path("QUSER.BAK"), Host(AktPrgPfad + "UPLOAD\\LINK.ZIP"));
  e.Name = "LINK.ZIP";
  EXPECT_FALSE(FileEinspielen(1, a.Slot, e, d, AktPrgPfad + "UPLOAD\\LINK.ZIP", msg, 255));
  EXPECT_EQ(box.Read("QUSER.BAK"), "users");

  // A name already in the area: the received file goes.
  HostFile(AktPrgPfad + "OLD.ZIP", "old");
  e.Name = "OLD.ZIP";
  // GOOD.ZIP is still there because every refusal above left it alone. This refusal differs: the
  // received file is deleted and the one already in the area keeps its contents.
  EXPECT_FALSE(FileEinspielen(1, a.Slot, e, d, src, msg, 255));
  EXPECT_EQ(msg, AktPrgPfad + "OLD.ZIP existiert bereits.");
  EXPECT_FALSE(FileExists(src));
  EXPECT_EQ(ReadHostFile(Host(AktPrgPfad + "OLD.ZIP")), "old");
  EXPECT_EQ(ParAnzahl(a.Slot), 0);
}

TEST_F(LadeTest, TheUploadFolderKeepsOnlyPlainFilesWithDosNames) {
  Waehle(0);
  Text up = AktPrgPfad + "UPLOAD\\";
  Dir(up);
  std::string h = Host(up);
  // Small letters alone do not cost a file its place: it stays under the name in capitals, X.ZIP.
  // The names with a space, with nine characters before the dot or made of digits only are
  // deleted, and the caller is told so.
  WriteHostFile(h + "/x.zip", "x");
  WriteHostFile(h + "/GOOD.ZIP", "g");
  WriteHostFile(h + "/a b", "ab");
  WriteHostFile(h + "/ABCDEFGHI.ZIP", "13");
  WriteHostFile(h + "/12345", "digits");
  // The folder is nested and filled, so removing it takes more than deleting an empty directory.
  fs::create_directories(h + "/SUB/DEEP");
  WriteHostFile(h + "/SUB/DEEP/IN.ZIP", "in");
  WriteHostFile(box.Path("OUTSIDE.DAT"), "keep");
  fs::create_symlink(box.Path("OUTSIDE.DAT"), h + "/LINK.ZIP");
  // This link leads back to the box itself. Clearing the folder must remove the link and not
  // descend through it, or the box's own files would go; QUSER.DAT is checked below for that.
  fs::create_symlink(box.Path(""), h + "/LINKDIR");
  port->ClearSent();
  UploadOrdnerPruefen(up);
  std::vector<std::string> left;
  for (const auto& f : fs::directory_iterator(h)) left.push_back(f.path().filename().string());
  // The directory iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"GOOD.ZIP", "X.ZIP"}));
  EXPECT_EQ(ReadHostFile(h + "/X.ZIP"), "x");
  EXPECT_EQ(box.Read("OUTSIDE.DAT"), "keep");
  EXPECT_TRUE(fs::exists(box.Path("QUSER.DAT")));
  std::string s = Sent();
  for (const char* n : {"a b", "ABCDEFGHI.ZIP", "12345"})
    EXPECT_NE(s.find(std::string(n) + " gel\x94scht"), std::string::npos) << n << s;
  struct stat st {};
  ASSERT_EQ(::stat(h.c_str(), &st), 0);
  // Only the owner may enter, read or change the folder after the check.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// --- The archive test -------------------------------------------------------------------------

TEST_F(LadeTest, TheArchiveTestRunsTheShippedCheckWithTheRealUnzip) {
  fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/ArcCheck", box.Path("ArcCheck"));
  ASSERT_TRUE(platform::ChangeDosDir(QuorPath));
  box.Write("IN.TXT", std::string(2000, 'q'));
  ASSERT_EQ(std::system(("cd '" + box.dir + "' && zip -q GUT.ZIP IN.TXT").c_str()), 0);
  std::string zip = box.Read("GUT.ZIP");
  std::string kaputt = zip;
  kaputt[30 + 6 + 2] ^= 0x55;  // behind the local header and the name: the packed data
  box.Write("KAPUTT.ZIP", kaputt);
  box.Write("TEXT.TXT", "kein Archiv");

  tProgFile e;
  EXPECT_TRUE(ArcCheck(e, QuorPath + "GUT.ZIP"));
  EXPECT_EQ(e.Status, 'v');
  EXPECT_NE(Sent().find("Das Archiv scheint in Ordnung zu sein."), std::string::npos) << Sent();
  EXPECT_NE(log.find(" OK "), std::string::npos);

  // The caller's answer decides the return value, N giving false and J true. The status becomes V
  // in both passes, so going ahead does not turn a failed test into a passed one.
  for (const char* answer : {"N", "J"}) {
    Keys(answer);
    log.clear();
    EXPECT_EQ(ArcCheck(e, QuorPath + "KAPUTT.ZIP"), *answer == 'J');
    EXPECT_EQ(e.Status, 'V');
    std::string s = Sent();
    EXPECT_NE(s.find("Das Archiv scheint defekt zu sein, oder ist mit einem der QUOR\r\n"
                     "unbekannten Packer erstellt worden.\r\n(Zum Test wurde "),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("Immer noch einspielen?"), std::string::npos);
    EXPECT_NE(log.find(" defekt! "), std::string::npos);
    EXPECT_FALSE(box.Exists("Check.err"));
  }

  // Set back to v so that the V below must come from this call. The plain text file is accepted
  // without an answer being queued, but does not get the v of a tested archive.
  e.Status = 'v';
  EXPECT_TRUE(ArcCheck(e, QuorPath + "TEXT.TXT"));
  EXPECT_EQ(e.Status, 'V');
}

// --- Notices ------------------------------------------------------------------------------------

tProgFile Neu() {
  // The values reappear in the expected notice text, such as number 4 and size 1234, so changing
  // one here means changing the comparisons below.
  tProgFile e = Entry(4, "NEU.ZIP");
  e.Groesse = 1234;
  e.Absender = 1;
  e.AbsenderText = "Anna Test @ TESTBOX";
  e.FileId = 9;
  e.FileIdBox = "TESTBOX";
  e.Tag = Today();
  e.Minute = 600;
  return e;
}

// The lines count from 1 and Anzahl says how many are valid; element 0 stays unused.
tProgDoku Doku() {
  tProgDoku d;
  d.Anzahl = 2;
  d.Zeilen[1] = "Erste Zeile";
  d.Zeilen[2] = "Zweite";
  return d;
}

TEST_F(LadeTest, PersonalNoticesGoToEveryRecipientFromTheSender) {
  AtOwnBox = " @ TESTBOX";
  tProgFile e = Neu();
  e.User[0] = 2;
  // The high bit is the mark for a recipient who has fetched the file. The notice must go to
  // number 3 all the same, so the bit has to be masked off.
  e.User[1] = static_cast<std::int16_t>(0x8003);
  PersNotizen(kSlotPers, e, Doku(), 1);
  auto m = Msgs('P');
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].first.Empfaenger, 2);
  EXPECT_EQ(m[1].first.Empfaenger, 3);
  EXPECT_EQ(m[0].first.Autor, 1);
  EXPECT_EQ(m[0].first.Zustand, 'N');
  EXPECT_EQ(m[0].first.Betreff.str(), "NEU.ZIP");
  const std::string& t = m[0].second;
  EXPECT_EQ(t.substr(0, t.find('\r')).rfind("Von : Anna Test @ TESTBOX (", 0), 0u) << t;
  // Lines end in CR alone, so the first double CR is the empty line between the header and the
  // body.
  std::string body = t.substr(t.find("\r\r") + 2);
  // The literal is split after \xe1 because a hex escape takes in every hex digit that follows,
  // and the e of the next word would become part of it.
  EXPECT_EQ(body, "Im pers\x94nlichen Programmteil finden Sie eine neue Datei:\r\r"
                  "File-ID:  " + FileIdText(e, kSlotPers) + "\r"
                  "Nummer:   4\rName:     NEU.ZIP\rGr\x94\xe1" "e:    1234\r"
                  "Absender: Anna Test @ TESTBOX\r\rBeschreibung:\r Erste Zeile\r Zweite\r\r"
                  "Diese Nachricht wurde automatisch erstellt.\r");
  EXPECT_NE(t.find("\rAn  : Bert Test @ TESTBOX\r"), std::string::npos) << t;
}

TEST_F(LadeTest, AGuestsNoticeComesFromTheGuestNotTheWeeklySysop) {
  tProgFile e = Neu();
  e.Absender = 1;  // the weekly sysop's number the guest's upload carries
  e.AbsenderText = "Gast Gast";
  e.User[0] = 2;
  // This flag makes the difference: Absender still holds 1, yet the message gets author 0 and its
  // sender line uses AbsenderText.
  GastUpload = true;
  PersNotizen(kSlotPers, e, Doku(), 1);
  auto m = Msgs('P');
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].first.Autor, 0);
  EXPECT_EQ(m[0].second.rfind("Von : Gast Gast (", 0), 0u) << m[0].second;
}

TEST_F(LadeTest, GroupNoticesFollowTheAreasSettings) {
  ASSERT_GE(GrpProgTab.Anzahl, 1);
  tGrpProg& g = GrpProgTab.Eintrag[1];
  std::int16_t grp = g.Gruppe;
  tProgFile e = Neu();
  // Setting 0 sends nothing, 1 sends a notice marked (lokal) and 2 one without the mark. Three
  // calls therefore leave two messages, whose Zustand equals the setting.
  for (std::uint8_t notiz : {0, 1, 2}) {
    g.Notiz = notiz;
    GrupNotiz(kSlotOeff, e, Doku(), grp);
  }
  auto m = Msgs('A');
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].first.Empfaenger, grp);
  EXPECT_EQ(m[0].first.Zustand, 1);
  EXPECT_EQ(m[1].first.Zustand, 2);
  EXPECT_NE(m[0].second.find("Im Gruppenprogrammteil gibt's ein neues File:\r"), std::string::npos);
  EXPECT_NE(m[0].second.find("erstellt.\r(lokal)\r"), std::string::npos) << m[0].second;
  EXPECT_EQ(m[1].second.find("(lokal)"), std::string::npos);
  EXPECT_EQ(m[0].second.find("An  :"), std::string::npos);

  port->ClearSent();
  GrupNotiz(kSlotOeff, e, Doku(), 2);  // PLAUDER has no file area
  EXPECT_NE(Sent().find("OOPS! GPT-Pfad-Zuordnung im Eimer?!?"), std::string::npos);
  EXPECT_EQ(Msgs('A').size(), 2u);
}

TEST_F(LadeTest, ANoticeDropsLinesThatWouldReachTheLimit) {
  tProgFile e = Neu();
  tProgDoku d;
  d.Anzahl = 6;
  for (int i = 1; i <= 6; ++i) d.Zeilen[i] = Text(82, 'x');
  Text t = NotizText(kSlotOeff, e, d, true, true);
  EXPECT_LT(t.size(), 10000u);
  EXPECT_EQ(t.substr(t.size() - 8), "(lokal)\r");
}

// --- Dialogues ----------------------------------------------------------------------------------

TEST_F(LadeTest, TheDescriptionNeedsARealFirstLineAndEndsAfterFive) {
  // In the first row a lone "." as the first line brings the reminder, and the empty line after
  // "Eins" is skipped. The second row needs no closing "." because the fifth line ends the entry.
  // A single blank asks whether to stop: N carries on and keeps line A, J makes the function
  // return false.
  struct Case {
    const char* keys;
    bool ok;
    std::vector<Text> lines;
    bool nochmal;
  } cases[] = {
      {".\rEins\r\rZwei\r.\r", true, {"Eins", "Zwei"}, true},
      {"1\r2\r3\r4\r5\r", true, {"1", "2", "3", "4", "5"}, false},
      {"A\r \rNB\r.\r", true, {"A", "B"}, false},
      {"A\r \rJ", false, {}, false},
  };
  for (const Case& c : cases) {
    Keys(c.keys);
    tProgDoku d;
    EXPECT_EQ(BeschreibungEingeben("NEU.ZIP", d), c.ok) << c.keys;
    std::string s = Sent();
    EXPECT_NE(s.find("Bitte jetzt eine Kurzbeschreibung zu NEU.ZIP eingeben\r\n"
                     "Maximal 5 Zeilen, Ende mit \".\"<CR>, \" \"<CR> f\x81r Abbruch\r\n"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("Etwas wird Ihnen ja wohl einfallen, oder?") != std::string::npos, c.nochmal) << c.keys;
    if (!c.ok) continue;
    ASSERT_EQ(d.Anzahl, static_cast<std::int16_t>(c.lines.size())) << c.keys;
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(d.Zeilen[i + 1], c.lines[i]);
  }
}

TEST_F(LadeTest, RecipientsAreAskedUntilAnEmptyAnswerAndOnlyOnce) {
  // The repeated name is turned down and takes no place, so the third answer fills User[1]. The
  // last CR is the empty answer that ends the list.
  Keys("BERT TEST\rBERT TEST\rCARL TEST\r\r");
  tProgFile e{};
  EXPECT_TRUE(EmpfaengerFragen(e));
  EXPECT_EQ(e.User[0], 2);
  EXPECT_EQ(e.User[1], 3);
  EXPECT_EQ(e.User[2], 0);
  std::string s = Sent();
  EXPECT_NE(s.find("1. Empf\x84nger"), std::string::npos) << s;
  EXPECT_NE(s.find("2. Empf\x84nger oder Leereingabe"), std::string::npos) << s;
  EXPECT_NE(s.find("Einmal ist genug...\r\n\r\n"), std::string::npos) << s;

  // With no recipient yet, an empty answer does not end the list but leads to the question whether
  // to stop; J then returns false.
  Keys("\rJ");
  tProgFile f{};
  EXPECT_FALSE(EmpfaengerFragen(f));
  EXPECT_NE(Sent().find("Wollen Sie wirklich abbrechen"), std::string::npos);
}

// --- Rights -------------------------------------------------------------------------------------

TEST_F(LadeTest, GroupAreasAdmitByTheGroupsFlags) {
  // Each flag opens one direction: oeff lets outsiders download, paid lets payers download, write
  // lets outsiders upload and payWrite lets payers upload. Membership opens both. readOnly
  // outranks write and membership for uploads, so in the last two rows only the chief gets
  // through.
  struct Case {
    bool oeff, paid, readOnly, write, payWrite, member, zahler, chef;
    bool down, up;
    const char* text;
  } cases[] = {
      {true, false, false, false, false, false, false, false, true, false,
       "In diesen Gruppenprogrammteil d\x81rfen nur Mitglieder der Gruppe\r\nTECHNIK hochladen."},
      {false, false, false, false, false, false, false, false, false, false,
       "Auf diesen Gruppenprogrammteil haben nur Mitglieder der Gruppe\r\nTECHNIK Zugriff."},
      {false, true, false, false, false, false, true, false, true, false, ""},
      {false, true, false, false, false, false, false, false, false, false,
       "Auf diesen Gruppenprogrammteil haben nur Zahler und Mitglieder der Gruppe\r\n"},
      {false, false, false, false, false, true, false, false, true, true, ""},
      {false, false, false, true, false, false, false, false, false, true, ""},
      {false, false, false, false, true, false, true, false, false, true, ""},
      {false, false, false, false, true, false, false, false, false, false,
       "In diesen Gruppenprogrammteil d\x81rfen nur Zahler und Mitglieder der Gruppe\r\n"},
      {false, false, true, true, false, true, false, false, true, false,
       "Uploads in diesen Gruppenprogrammteil macht nur der Chef pers\x94nlich.\r\nChef der Gruppe TECHNIK ist "},
      {false, false, true, true, false, true, false, true, true, true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    tGrupIdx& g = GrupTab[1];
    g.Oefftl = c.oeff;
    g.PaidOnly = c.paid;
    g.ReadOnly = c.readOnly;
    g.WriteAcc = c.write;
    g.PayWrite = c.payWrite;
    // The caller is user 1, so 1 makes him the chief and 3 makes it somebody else.
    g.Chef = c.chef ? 1 : 3;
    AktUser->Mitglied.clear();
    if (c.member) InclGrpSet(1, AktUser->Mitglied);
    AktUser->Zahler = c.zahler;
    port->ClearSent();
    EXPECT_EQ(DownloadErlaubt(1), c.down) << n;
    EXPECT_EQ(UploadErlaubt(1), c.up) << n;
    // Both checks have run by now, so the text may come from either. An empty text in the row
    // means the output is not compared.
    if (*c.text) {
      EXPECT_NE(Sent().find(c.text), std::string::npos) << n << Sent();
    }
  }
}

// --- The commands -------------------------------------------------------------------------------

// The picker of these tests takes the files whose numbers are listed.
std::vector<std::int16_t> gWahl;
bool TestPicker(tAuswahl& a, bool multi) {
  for (std::int16_t nr : gWahl) {
    // Without multi the list stops at one file, however many numbers are given.
    if (!multi && DownListe->Anzahl >= 1) break;
    // The numbers count from 1, the positions in the slot from 0.
    SeekPar(a.Slot, nr - 1);
    tProgFile e;
    ReadPar(a.Slot, e);
    bool refused = false;
    DownListeAdd(e, false, refused);
  }
  // Tells whether the list holds anything, not whether every listed number was accepted.
  return DownListe->Anzahl > 0;
}

TEST_F(LadeTest, ADownloadFromAnEmptyAreaStops) {
  Area(0, {});
  Waehle(0);
  port->ClearSent();
  DownloadHaupt(a, 0);
  EXPECT_NE(Sent().find("Hier sind noch keine Programme gespeichert!"), std::string::npos);
}

TEST_F(LadeTest, ARestrictedProtocolDownloadsOnlyThePackerTypeAndNeverUploadsPublicly) {
  ProgTypDFUE = 1;
  ProgTypPacker = 9;
  LogLevel = 1;
  // The restriction sits in the protocol's table entry, so it takes effect only because the caller
  // is given the same protocol on the next line.
  Protokolle[ProtIndex('X')].Restricted = true;
  AktUser->Protokoll = 'X';
  tProgFile zip = Entry(1, "ZIP.ZIP"), spiel = Entry(2, "SPIEL.ZIP"), packer = Entry(3, "P.ZIP");
  zip.Krit[1] = 2;     // Zip, under (P)acker
  spiel.Krit[1] = 4;   // Spiele
  packer.Krit[1] = 9;  // the packer type itself
  Area(0, {zip, spiel, packer});
  Dir(BereichsPfad(0));
  LadeHooks.programmWaehlen = TestPicker;
  // The area is chosen again in every pass because the slot is closed at the end of the previous
  // one. Only file 2 is refused and logged; file 1 passes through its type's parent and file 3 as
  // the packer type itself.
  for (std::int16_t nr : {1, 2, 3}) {
    Waehle(0);
    gWahl = {nr};
    log.clear();
    port->ClearSent();
    DownloadHaupt(a, 0);
    bool refused = Sent().find("Mit diesem Protokoll gibt's leider nur beschr\x84nkte Downloads.") != std::string::npos;
    EXPECT_EQ(refused, nr == 2) << nr;
    EXPECT_EQ(log.find(" ProtXD- ") != std::string::npos, nr == 2) << log;
    ParClose(a.Slot);
  }
  EXPECT_EQ(Stored(0, 0).Downloads, 1);
  EXPECT_EQ(Stored(0, 1).Downloads, 0);
  EXPECT_EQ(Stored(0, 2).Downloads, 1);
  // The command must have given up its list by the time it returns, after a refusal too.
  EXPECT_EQ(DownListe, nullptr);

  Waehle(0);
  port->ClearSent();
  UploadHaupt(a);
  EXPECT_NE(Sent().find("Mit diesem Protokoll sind keine Uploads erlaubt."), std::string::npos) << Sent();
}

TEST_F(LadeTest, ABatchDownloadBooksTheSentFilesAndLogsThem) {
  KByteStattRecs = true;
  AktUser->Protokoll = 'Z';
  tProgFile e1 = Entry(1, "EINS.ZIP"), e2 = Entry(2, "ZWEI");
  e1.Groesse = 3000;
  e2.Groesse = 10;
  Area(0, {e1, e2});
  Waehle(0);
  Dir(FilePfad(0, e1));
  HostFile(FilePfad(0, e1) + "EINS.ZIP", std::string(3000, 'e'));
  HostFile(FilePfad(0, e2) + "ZWEI", "zwei");
  LadeHooks.programmWaehlen = TestPicker;
  gWahl = {1, 2};
  DownloadHaupt(a, 0);
  // Sizes are rounded up to whole KB: 3000 bytes show as 3 and 10 bytes as 1. The size starts 23
  // characters after the start of the name, 8 plus 15 here and 4 plus 19 in the next line.
  EXPECT_NE(log.find("\r\n             =     EINS.ZIP" + std::string(15, ' ') + "3 KB   -> 0"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n             =     ZWEI" + std::string(19, ' ') + "1 KB   -> 0"), std::string::npos) << log;
  ParClose(a.Slot);
  EXPECT_EQ(Stored(0, 0).Downloads, 1);
  EXPECT_EQ(Stored(0, 1).Downloads, 1);
  // The script notes its seventh argument, so this shows that a batch passes a list file and not a
  // single name.
  EXPECT_NE(box.Read("SENT.LOG").find("DownList.ok"), std::string::npos) << box.Read("SENT.LOG");
}

// A batch upload into the personal area: every received file gets a recipient and a description.
TEST_F(LadeTest, ABatchUploadHandlesAtMost101Files) {
  AktUser->Protokoll = 'Z';
  // The script reads this number and creates F1.DAT to F120.DAT, more than one batch may handle.
  box.Write("RECV.N", "120");
  Waehle(kAreaPers);
  std::string keys;
  // One set of keys per file: the recipient, an empty answer to end the recipients, one line of
  // description and the closing ".".
  for (int i = 0; i < 101; ++i) keys += "BERT TEST\r\rx\r.\r";
  KeysLater(keys);
  Upload();
  ParClose(a.Slot);
  EXPECT_EQ(AreaFile(kAreaPers).size(), 101 * sizeof(tProgFile));
  std::size_t left = 0;
  for (const auto& f : fs::directory_iterator(Host(BereichsPfad(kAreaPers) + "UPLOAD"))) left += f.is_regular_file();
  // 120 received minus 101 handled leaves 19 files in the upload folder.
  EXPECT_EQ(left, 19u);
  EXPECT_EQ(Msgs('P').size(), 101u);
}

TEST_F(LadeTest, AGuestsUploadCarriesTheWeeklySysopAndTheNoticeIsTheGuests) {
  QuorVar.WochenSysop = 3;
  // Level 0 admits guests; without it the upload would be refused before any transfer.
  ProgLevel.PersUpload = 0;
  Login(0);
  AktUser->Protokoll = 'Z';
  Waehle(kAreaPers);
  KeysLater("BERT TEST\r\rVon einem Gast\r.\r");
  Upload();
  ParClose(a.Slot);
  ASSERT_EQ(AreaFile(kAreaPers).size(), sizeof(tProgFile)) << Sent();
  tProgFile s = Stored(kAreaPers, 0);
  // The record carries the weekly sysop, number 3, while the notice below has author 0 and the
  // guest's sender text. No RECV.N exists here, so the script falls back to one file, F1.DAT.
  EXPECT_EQ(s.Absender, 3);
  EXPECT_EQ(s.Name.str(), "F1.DAT");
  EXPECT_EQ(s.User[0], 2);
  auto m = Msgs('P');
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].first.Autor, 0);
  EXPECT_EQ(m[0].first.Empfaenger, 2);
  EXPECT_EQ(m[0].second.find("Von : " + s.AbsenderText.str()), 0u) << m[0].second;
}

}  // namespace
}  // namespace quor::test
