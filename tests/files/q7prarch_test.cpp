// Archive contents, deleting, the rights to handle all files, recipients, moves and the edit loop,
// on a caller's line in a box with file areas.
#include "files/q7prarch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/q7str.h"
#include "files/proneu_fixture.h"
#include "files/q7packer.h"
#include "line/q7devio.h"
#include "line/q7exec.h"

namespace quor::test {
namespace {

namespace fs = std::filesystem;

// Puts file areas with real files on disk under a caller. The member `a` is the selection the
// functions under test work on; it belongs to the area opened last.
class ArchTest : public ProneuTest {
 protected:
  tAuswahl a;
  void SetUp() override {
    ProneuTest::SetUp();
    PageLength = UserPageLength = 0;
    LogLevel = 15;
  }
  std::string Host(const Text& dos) { return platform::MapPath(dos); }
  // The area with these entries, each file on disk with its name as content; it becomes current.
  void Put(std::int16_t area, const std::vector<tProgFile>& entries) {
    Area(area, entries);
    for (const tProgFile& e : entries) {
      fs::create_directories(Host(DateiVerzeichnis(area, e.Krit[0])));
      // Each file holds its own name, in the directory of its program part. The tests can thus
      // tell by OnDisk whether deleting or moving also reached the file and not just the record.
      WriteHostFile(Host(DateiVerzeichnis(area, e.Krit[0]) + e.Name.str()), e.Name.str());
    }
    // A test that fills two areas must put the one it starts from last, because this changes the
    // current area.
    Open(area);
  }
  void Open(std::int16_t area) {
    a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(area));
    // Clears the selection, so that limits such as a first number from an earlier step do not
    // carry over into the new area.
    AuswahlReset(a);
  }
  tProgFile At(std::int16_t area, std::size_t nr) {
    // Entry numbers count from 1, records in the file from 0. The record is read from the stored
    // area each time, so it shows what was written and not what a test still holds in memory.
    return RecordAt<tProgFile>(AreaFile(area), nr - 1);
  }
  bool OnDisk(std::int16_t area, const tProgFile& e) {
    return fs::exists(Host(DateiVerzeichnis(area, e.Krit[0]) + e.Name.str()));
  }
  static tProgFile From(std::uint16_t nr, const Text& name, std::int16_t sender) {
    tProgFile e = Entry(nr, name);
    // The sender decides whose upload an entry is, and with that whether a plain caller may delete
    // or edit it.
    e.Absender = sender;
    e.Tag = 1;
    return e;
  }
};

// --- Archive listings ------------------------------------------------------------------------

class ListingTest : public ArchTest {
 protected:
  // Listing an archive runs PACKER as a batch file, so the command interpreter and its paths have
  // to be ready before the first call. The current drive directory is moved to the root of the
  // box, where PACKER is placed.
  void SetUp() override {
    ArchTest::SetUp();
    ExecInit();
    ComSpec = "\\command.com";
    BatchExecPath = "C:\\";
    ASSERT_TRUE(platform::ChangeDosDir("C:\\"));
    fs::create_directories(box.Path("ARC"));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Zeile " + std::to_string(i) + " einer Beschreibung\r\n";
    box.Write("ARC/README.TXT", text);
  }
  void TearDown() override {
    // The process must leave the box before the base class clears it away.
    fs::current_path("/tmp");
    ArchTest::TearDown();
  }
  void Sh(const std::string& c) {
    ASSERT_EQ(std::system(("cd '" + box.Path("ARC") + "' && { " + c + "; } >/dev/null 2>&1").c_str()), 0) << c;
  }
  void ShippedPacker() { fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/PACKER", box.Path("PACKER")); }
  // A PACKER that writes this listing (or nothing).
  void FakePacker(const std::string& listing, bool writes = true) {
    box.Write("listing.txt", listing);
    // The script finds the prepared listing in the folder passed as its third argument and copies
    // it to the fifth, the file that is read afterwards. The other form ends with success but
    // writes nothing, so an exit code alone can't reveal the failure.
    box.Write("PACKER", writes ? "#!/bin/sh\ncat \"$3/listing.txt\" > \"$5\"\n" : "#!/bin/sh\nexit 0\n");
    // The host runs the script as a program, so it needs the execute bit.
    fs::permissions(box.Path("PACKER"), fs::perms::owner_all);
  }
  std::string List(const Text& name) {
    // Empties the sent text first, so the result holds only this listing. The check for inhalt.$$$
    // applies to every call, also to those that fail: the temporary listing must be gone in each
    // case.
    port->ClearSent();
    ArchivAuflisten("C:\\ARC\\", name);
    EXPECT_FALSE(box.Exists("inhalt.$$$"));
    return Sent();
  }
};

TEST_F(ListingTest, RealArchivesShowHeaderRuleAndEntries) {
  ShippedPacker();
  Sh("zip -q t.zip README.TXT && arj a -y t.arj README.TXT && arc a t.arc README.TXT && jlha a t.lzh README.TXT");
  for (const char* n : {"T.ZIP", "T.ARJ", "T.ARC", "T.LZH"}) {
    SCOPED_TRACE(n);
    log.clear();
    std::string s = List(n);
    std::size_t at = s.find(std::string(n) + ":\r\n\r\n");
    ASSERT_NE(at, std::string::npos) << s;
    std::size_t rule = s.find("-----", at);
    ASSERT_NE(rule, std::string::npos) << s;
    // The search starts at the rule, so the file must be found among the entries and not in the
    // text above them. Capitals are used because the archivers may write names differently.
    EXPECT_NE(UpCaseStr(s.substr(rule)).find("README.TXT"), std::string::npos) << s;
    EXPECT_EQ(s.find("kein Archiv"), std::string::npos);
    // n + 2 skips "T." and leaves the extension, so T.ZIP is expected in the log as "<List .ZIP
    // T.ZIP>".
    EXPECT_NE(log.find(std::string("<List .") + (n + 2) + " " + n + ">"), std::string::npos) << log;
  }
}

TEST_F(ListingTest, ListingsThatShowNoArchiveAndAPackerThatWritesNothing) {
  Sh("zip -q t.zip README.TXT");
  // The two lengths sit on either side of the limit: an entry line of 41 characters is taken as
  // one, a line of 40 is not, and the listing then counts as no archive.
  const std::string entry(41, 'x'), shortEntry(40, 'x');
  struct Case {
    const char* what;
    std::string listing;
    bool writes;
    std::string expect;
  } cases[] = {
      {"no rule", "Kopf\r\n" + entry + "\r\n", true, "T.ZIP:\r\n kein Archiv.\r\n"},
      {"short entry", "Kopf\r\n-----\r\n" + shortEntry + "\r\n", true, "T.ZIP:\r\n kein Archiv.\r\n"},
      {"long entry", "Kopf\r\n------ --\r\n" + entry + "\r\nRest\r\n", true,
       "T.ZIP:\r\n\r\nKopf\r\n------ --\r\n" + entry + "\r\nRest\r\n"},
      {"nothing", "", false, "Sorry. Zur Zeit nicht möglich.\r\n"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePacker(c.listing, c.writes);
    log.clear();
    std::string s = List("T.ZIP");
    EXPECT_NE(s.find(std::string("Moment bitte ...\r\n")), std::string::npos);
    // The size is compared first, because the subtraction of two unsigned sizes would wrap if the
    // reply were shorter than the expected ending. Only the ending is compared, as the waiting
    // message comes before it.
    EXPECT_TRUE(s.size() >= c.expect.size() &&
                s.compare(s.size() - c.expect.size(), std::string::npos, c.expect) == 0)
        << s;
    EXPECT_EQ(log.find("läuft NICHT"_cp) != std::string::npos, !c.writes) << log;
  }
  // The PACKER still in place writes nothing and would lead to the "Sorry" reply. The answer
  // without a name line shows that a file with no known signature is turned away before that.
  box.Write("ARC/PLAIN.TXT", "Hallo");
  EXPECT_EQ(List("PLAIN.TXT"), "Moment bitte ...\r\n kein Archiv.\r\n");
}

// --- Rights ----------------------------------------------------------------------------------

TEST_F(ArchTest, WhoMayHandleAllFiles) {
  // Makes user 2 the head of group 1, loaded and stored again so that the rights check finds it in
  // the group's record.
  GetGrup(1);
  AktGrup.Chef = 2;
  PutGrup(1);
  // `result` is what PtWart returns and `alle` whether all files may be handled. The two differ:
  // No still lets the caller go on with his own uploads, while Escape ends the action. A role of
  // nullptr means that no question may appear.
  struct Case {
    const char* what;
    std::int16_t user, area;
    bool sysop;
    char status;
    std::uint8_t option;
    const char* keys;
    bool result, alle;
    const char* role;
  } cases[] = {
      {"sysop yes", 1, 0, true, 'N', 0, "J", true, true, "Sysop"},
      {"sysop no", 1, 0, true, 'N', 0, "N", true, false, "Sysop"},
      {"sysop escape", 1, 0, true, 'N', 0, "\x1b", false, false, "Sysop"},
      {"sysop never asked", 1, 0, true, 'N', kOptionNieAlle, "", true, true, nullptr},
      {"keeper public", 1, 0, false, 'P', 0, "J", true, true, "PT-Wart"},
      {"keeper in a group", 1, 1, false, 'P', 0, "", true, false, nullptr},
      {"chef", 2, 1, false, 'N', 0, "J", true, true, "Gruppenchef"},
      {"chef elsewhere", 2, 3, false, 'N', 0, "", true, false, nullptr},
      {"plain caller", 3, 0, false, 'N', 0, "", true, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Login comes first, since AktUser stands for the caller logged in, whose status and option
    // are then set for this case. The area is opened last, because the same caller may have the
    // right in one area and not in another.
    Login(c.user);
    IstSysop = c.sysop;
    AktUser->Status = c.status;
    AktUser->Schalter = c.option;
    Open(c.area);
    Keys(c.keys);
    EXPECT_EQ(PtWart(true), c.result);
    EXPECT_EQ(AlleBearbeiten, c.alle);
    std::string s = Sent();
    if (c.role == nullptr) {
      EXPECT_EQ(s.find("Willst Du"), std::string::npos) << s;
    } else {
      EXPECT_NE(s.find("Für "_cp + std::string(c.role) + ": Willst Du alle Programme löschen"_cp + " können?"_cp),
                std::string::npos) << "[" << s << "]";
      EXPECT_NE(s.find("Bei Nein werden nur eigene Uploads angezeigt"), std::string::npos);
    }
  }
}

TEST_F(ArchTest, ASysopWhoEscapesGetsNeitherDeletingNorEditing) {
  Put(0, {From(1, "A.ZIP", 2)});
  IstSysop = true;
  // Each of the two calls asks anew, so each needs its own Escape.
  Keys("\x1b");
  ProgLoeschen(a);
  Keys("\x1b");
  ProgEdit(a);
  EXPECT_EQ(Sent().find("Ändern"_cp), std::string::npos);
  // The entry keeps its status, and the log below holds no deletion, so nothing was done before
  // the question was answered.
  EXPECT_EQ(At(0, 1).Status, 'V');
  EXPECT_EQ(log.find("Del["), std::string::npos);
}

// --- Deleting --------------------------------------------------------------------------------

TEST_F(ArchTest, AllFurtherAtTheFirstQuestionDeletesTheRestOfTheCallWithoutAsking) {
  Put(0, {From(1, "A.ZIP", 1), From(2, "B.ZIP", 1), From(3, "C.ZIP", 1)});
  tProgFile e = At(0, 1);
  // A plain no leaves the entry as it is and also leaves the question switched on for the next
  // file.
  Keys("n");
  ProgLoeschenEin(a.Slot, e);
  EXPECT_EQ(At(0, 1).Status, 'V');
  // The answer for all further files deletes this one and clears LoeschFrage, a global flag that
  // stays cleared for later deletions in the call.
  Keys("a");
  ProgLoeschenEin(a.Slot, e);
  EXPECT_FALSE(LoeschFrage);
  EXPECT_EQ(At(0, 1).Status, 'X');
  EXPECT_FALSE(OnDisk(0, e));
  EXPECT_NE(Sent().find(" gelöscht\r\n"_cp), std::string::npos);
  EXPECT_NE(log.find("\r\n  Del[O]        A.ZIP ->0"), std::string::npos) << log;
  // The edit loop's deletion, later in the call, does not ask.
  Keys("lf");
  ProgEdit(a);
  EXPECT_EQ(At(0, 2).Status, 'X');
  EXPECT_EQ(Sent().find("Wirklich"), std::string::npos);
  EXPECT_FALSE(OnDisk(0, At(0, 2)));
}

TEST_F(ArchTest, APlainCallerDeletesOnlyHisOwnUploads) {
  Put(0, {From(1, "MINE.ZIP", 1), From(2, "THEIRS.ZIP", 2)});
  // Number 2 belongs to another sender, so this choice must do nothing. The second call names the
  // caller's own file, confirms with j and ends with an empty input.
  Keys("2\r");
  ProgLoeschen(a);
  Keys("MINE.ZIP\rj\r");
  ProgLoeschen(a);
  EXPECT_EQ(At(0, 2).Status, 'V');
  EXPECT_EQ(At(0, 1).Status, 'X');
  // Confirming a single file with j does not switch the question off, unlike the answer for all
  // further files.
  EXPECT_TRUE(LoeschFrage);
}

TEST_F(ArchTest, ARecipientOfAPersonalFileAloneMayDeleteIt) {
  // Both files come from user 2, so caller 1 can have the right only as a recipient. In the shared
  // one user 3 is a recipient too, and deleting it would take the file away from him.
  tProgFile alone = From(1, "ALONE.ZIP", 2), shared = From(2, "SHARED.ZIP", 2);
  alone.User[0] = 1;
  shared.User[0] = 1;
  shared.User[1] = 3;
  Put(kAreaPers, {alone, shared});
  Keys("SHARED.ZIP\r");
  ProgLoeschen(a);
  Keys("ALONE.ZIP\rj\r");
  ProgLoeschen(a);
  EXPECT_EQ(At(kAreaPers, 1).Status, 'X');
  EXPECT_EQ(At(kAreaPers, 2).Status, 'V');
  EXPECT_NE(log.find("Del[P]"), std::string::npos);
}

// --- Recipients and moves --------------------------------------------------------------------

TEST_F(ArchTest, FetchedRecipientsAreStarredWhateverTheirNumber) {
  tProgFile e = Entry(1);
  // Bit 0x8000 marks a recipient who has fetched the file; the rest is the user number, so 0x8003
  // is user 3. Stored in a signed field the value is negative and must be masked before the name
  // is looked up.
  e.User[0] = static_cast<std::int16_t>(0x8000 | 3);
  e.User[2] = 2;
  e.User[5] = static_cast<std::int16_t>(0x8000 | 1);
  // The places used are 0, 2 and 5, but the list numbers them 1 to 3 without gaps. The result is
  // the next free number, 4 here and 1 for an entry without recipients.
  EXPECT_EQ(EmpfaengerZeigen(e), 4);
  EXPECT_EQ(Sent(), " *  1. Empfänger :Carl Test\r\n    2. Empfänger :Bert Test\r\n"
                    " *  3. Empfänger :Anna Test\r\n\r\n"_cp);
  port->ClearSent();
  EXPECT_EQ(EmpfaengerZeigen(Entry(1)), 1);
  EXPECT_EQ(Sent(), "Keiner\r\n\r\n");
}

// Static, so that the hooks, which capture nothing, can write to it. It lives on between tests,
// and SetUp has to empty it.
struct Notices {
  static inline std::vector<std::string> got;
};

class MoveTest : public ArchTest {
 protected:
  void SetUp() override {
    ArchTest::SetUp();
    Notices::got.clear();
    // Writes down the group and the new number of the entry, so a test can tell whether the notice
    // was made before or after the record got its place in the target area.
    ProgEditHooks.grupNotiz = [](int, tProgFile& e, const tProgDoku&, std::int16_t g) {
      Notices::got.push_back("G" + std::to_string(g) + " " + e.Name.str() + " #" + std::to_string(e.Nummer));
    };
    // `first` is the place of the first recipient to be told, counted from 1: "P2" means that the
    // one already there gets no second notice.
    ProgEditHooks.persNotizen = [](int, tProgFile& e, const tProgDoku&, int first) {
      Notices::got.push_back("P" + std::to_string(first) + " " + e.Name.str());
    };
    // Stands for the question to the caller: it enters user 3 in the first free place and gives
    // false when all places are taken.
    ProgEditHooks.empfaengerFragen = [](tProgFile& e) {
      for (lei16& w : e.User)
        if (w == 0) {
          w = 3;
          return true;
        }
      return false;
    };
  }
  tEditStand Stand(std::int16_t area, std::uint16_t nr) {
    tEditStand st;
    // Points at the shared selection, so the area must already be the current one when this is
    // called.
    st.a = &a;
    st.e = At(area, nr);
    return st;
  }
};

TEST_F(MoveTest, IntoGroupAreaOneLikeAnyGroup) {
  // The caller has to be a member before he can choose the group as a target.
  InclGrpSet(1, AktUser->Mitglied);
  // OLD.ZIP takes number 1 in the group, so the moved file must get 2. This shows that the number
  // is given anew and not kept from the public area, where it was 1.
  Put(1, {Entry(1, "OLD.ZIP")});
  Put(0, {From(1, "GAME.ZIP", 1), From(2, "X.ZIP", 1)});
  tEditStand st = Stand(0, 1);
  // g chooses a group area, then comes the name of the group.
  Keys("gTECHNIK\r");
  EXPECT_TRUE(NeuerProgrammTeil(st)) << Sent();
  EXPECT_EQ(Notices::got, (std::vector<std::string>{"G1 GAME.ZIP #2"}));
  // A move leaves the old record in place, marked as deleted, so the numbers of the entries behind
  // it do not change.
  EXPECT_EQ(At(0, 1).Status, 'X');
  tProgFile moved = At(1, 2);
  EXPECT_EQ(moved.Name.str(), "GAME.ZIP");
  EXPECT_EQ(moved.Nummer, 2);
  EXPECT_TRUE(OnDisk(1, moved));
  EXPECT_FALSE(OnDisk(0, At(0, 1)));
  EXPECT_NE(log.find("  Ver[O->G:TECHNIK]     GAME.ZIP"), std::string::npos) << log;
}

TEST_F(MoveTest, ANameConflictLeavesBothAreasAsTheyWere) {
  InclGrpSet(3, AktUser->Mitglied);
  Put(3, {Entry(1, "GAME.ZIP")});
  Put(0, {From(1, "GAME.ZIP", 1)});
  // Both area files are kept whole and compared byte by byte afterwards, so even a record that was
  // written and taken back differently would show.
  const std::string pub = AreaFile(0), grp = AreaFile(3);
  tEditStand st = Stand(0, 1);
  Keys("gSPIELE\r");
  EXPECT_FALSE(NeuerProgrammTeil(st));
  EXPECT_NE(Sent().find("Wegen Namenskonflikt nicht möglich"_cp), std::string::npos);
  EXPECT_EQ(AreaFile(0), pub);
  EXPECT_EQ(AreaFile(3), grp);
  EXPECT_TRUE(OnDisk(0, At(0, 1)));
  EXPECT_TRUE(Notices::got.empty());
}

TEST_F(MoveTest, AFailedMoveRestoresTheEntry) {
  Put(0, {From(1, "GAME.ZIP", 1)});
  // The record stays but its file is gone, so the move gets past the choice of the area and fails
  // at the file itself.
  fs::remove(Host(DateiVerzeichnis(0, 1) + "GAME.ZIP"));
  tEditStand st = Stand(0, 1);
  const tProgFile before = st.e;
  Keys("p");
  EXPECT_FALSE(NeuerProgrammTeil(st));
  EXPECT_NE(Sent().find("Das geht leider nicht, ist das File nicht da?"), std::string::npos) << Sent();
  // Compared over all bytes, since the move may already have changed the entry in memory for its
  // new area. The empty personal area shows that no record was left there.
  EXPECT_EQ(EntryBytes(st.e), EntryBytes(before));
  EXPECT_EQ(At(0, 1).Status, 'V');
  EXPECT_EQ(AreaFile(kAreaPers).size(), 0u);
}

TEST_F(MoveTest, KeptRecipientsAndOneMoreNotifyTheNewOneOnly) {
  tProgFile e = From(1, "PERS.ZIP", 1);
  e.User[0] = 2;
  Put(kAreaPers, {e});
  tEditStand st = Stand(kAreaPers, 1);
  // p keeps the file in the personal area and n keeps its recipients; the hook then adds user 3
  // behind user 2. The result is false because the file did not move to another area.
  Keys("pn");
  EXPECT_FALSE(NeuerProgrammTeil(st));
  EXPECT_EQ(Notices::got, (std::vector<std::string>{"P2 PERS.ZIP"}));
  tProgFile now = At(kAreaPers, 1);
  EXPECT_EQ(now.User[0], 2);
  EXPECT_EQ(now.User[1], 3);
  Notices::got.clear();
  // The entry has to be read again, because the step before changed its stored recipients.
  st = Stand(kAreaPers, 1);
  // With j the old recipients are dropped first, so user 3 lands in the first place and the
  // notices start from 1.
  Keys("pj");
  NeuerProgrammTeil(st);
  EXPECT_EQ(Notices::got, (std::vector<std::string>{"P1 PERS.ZIP"}));
  EXPECT_EQ(At(kAreaPers, 1).User[0], 3);
  EXPECT_EQ(At(kAreaPers, 1).User[1], 0);
}

// --- The edit loop ---------------------------------------------------------------------------

TEST_F(ArchTest, EditRenamesLocksAndLogsEveryChange) {
  Put(0, {From(1, "OTHER.ZIP", 2), From(2, "MINE.ZIP", 1), From(3, "TAKEN.ZIP", 1)});
  box.Write("dummy", "");
  // Record mode: the other's file is passed over; a name in use is refused, a free one taken.
  Keys("aTAKEN.ZIP\raNEW.ZIP\rrf");
  ProgEdit(a);
  std::string s = Sent();
  EXPECT_NE(s.find("Namenkollision: Änderung nicht möglich!"_cp), std::string::npos) << s;
  EXPECT_NE(s.find("Nur für Sysops und Programmteilwarte!"_cp), std::string::npos);
  EXPECT_EQ(s.find("OTHER.ZIP"), std::string::npos);
  tProgFile e = At(0, 2);
  EXPECT_EQ(e.Name.str(), "NEW.ZIP");
  EXPECT_TRUE(OnDisk(0, e));
  EXPECT_NE(log.find("\r\n  Änd[O,A]      NEW.ZIP"_cp), std::string::npos) << log;

  AktUser->Status = 'P';
  Keys("\x1b");  // a keeper who escapes the question about all files
  ProgEdit(a);
  EXPECT_EQ(Sent().find("Ändern"_cp), std::string::npos);
  // The option lets the keeper reach every file without a question, so no key for an answer is
  // queued. The loop therefore begins at entry 1, which belongs to user 2, and r with j locks it.
  AktUser->Schalter = kOptionNieAlle;  // never asked
  Keys("rjf");
  ProgEdit(a);
  EXPECT_EQ(At(0, 1).Status, 'G');  // every file of the area
}

// The names of the files whose edit question came, in order.
std::vector<std::string> Shown(const std::string& sent, const std::vector<std::string>& names) {
  // Each round looks for the earliest place where any of the names occurs from `at` on. A name not
  // found gives npos, the largest value, and so never wins the comparison. The search goes on one
  // character behind the last hit, so a name shown twice is listed twice.
  std::vector<std::string> order;
  for (std::size_t at = 0;; ++at) {
    std::size_t next = std::string::npos;
    std::string which;
    for (const std::string& n : names) {
      std::size_t p = sent.find(n, at);
      if (p < next) next = p, which = n;
    }
    if (next == std::string::npos) return order;
    order.push_back(which);
    at = next;
  }
}

TEST_F(ArchTest, TheEditLoopWalksTheLoadedListAndPassesOverOthersFilesInTheDirectionOfTheStep) {
  Put(0, {From(1, "AAA.ZIP", 2), From(2, "BBB.ZIP", 1), From(3, "CCC.ZIP", 1)});
  ProgEditHooks.auswahlLaden = [](tAuswahl&) { return true; };
  ProgEditHooks.geladenAnzahl = [] { return 3; };
  // Positions 1, 2 and 3 give the entries 3, 1 and 2, so the list runs CCC, AAA, BBB. With the
  // other caller's file in the middle, both directions have to step over it.
  ProgEditHooks.geladenNummer = [](int pos) { return static_cast<std::uint16_t>(pos == 1 ? 3 : pos - 1); };
  Keys("nvf");  // CCC, (AAA passed over), BBB back, (AAA passed over), CCC
  ProgEdit(a);
  EXPECT_EQ(Shown(Sent(), {"AAA.ZIP", "BBB.ZIP", "CCC.ZIP"}),
            (std::vector<std::string>{"CCC.ZIP", "BBB.ZIP", "CCC.ZIP"}));

  ProgEditHooks.auswahlLaden = nullptr;  // record mode from the context's first number
  // The selection now starts at BBB. n goes on to CCC and the first v back to BBB; the second v
  // has nothing before it within the selection and shows BBB once more.
  a.Von = 2;
  Keys("nvvf");  // V at the first file of the selection shows it again
  ProgEdit(a);
  EXPECT_EQ(Shown(Sent(), {"AAA.ZIP", "BBB.ZIP", "CCC.ZIP"}),
            (std::vector<std::string>{"BBB.ZIP", "CCC.ZIP", "BBB.ZIP", "BBB.ZIP"}));
}

}  // namespace
}  // namespace quor::test
