/*
 * Runs the user-record store against a temporary box folder and checks both what the calls return
 * and the bytes they leave on disk. The fixture writes QUSER.DAT as raw 1024-byte records and
 * catches call-log and screen text in two strings, so messages can be asserted as well. The store
 * works on global state (UserBuf, the index, the open file), so a UsrDatExit on either side of a
 * test keeps one case from leaking into the next. Within a test, UsrDatExit followed by UserIndex
 * stands for ending the program and starting it again.
 */
#include "store/q7usrdat.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// The record is zeroed first, so PassSchema starts at 0, Password is empty, and two calls with
// equal arguments compare equal byte for byte. Status 'N' gives an account that UserOk accepts,
// 'X' one that it rejects.
tBen MakeUser(std::int16_t nr, const char* first, const char* last, char status = 'N') {
  tBen b{};
  b.Status = status;
  b.Nummer = nr;
  b.Vorname = first;
  b.Nachname = last;
  return b;
}

// Copies the raw memory of the record, so comparing two results also covers reserved ranges that
// field-by-field checks would miss. This depends on tBen having exactly the on-disk layout.
std::string Bytes(const tBen& b) { return std::string(reinterpret_cast<const char*>(&b), sizeof b); }

// rec counts from 0 while user numbers count from 1: user 2 is rec 1, at byte 1024. The string
// must hold at least (rec + 1) * sizeof b bytes.
tBen FromBytes(const std::string& s, std::size_t rec = 0) {
  tBen b{};
  std::memcpy(&b, s.data() + rec * sizeof b, sizeof b);
  return b;
}

class UserFile : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string log, screen;

  void SetUp() override {
    // sodium_init gives 0 the first time and 1 when the library is already set up, which happens
    // from the second test of a run on; a negative value means failure.
    ASSERT_GE(sodium_init(), 0);
    platform::SetBoxFolder(box.dir);
    UserPath = "C:\\";
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &screen);
    UsrDatExit(0, false);  // a clean module: no index, no open file
    KeepOpen = false;
    // The index-file tests depend on this switch; it is a global, so it is set afresh here instead
    // of being taken over from whatever ran before.
    UseUsrIdxFile = true;
    UserBuf = tBen{};
  }
  void TearDown() override {
    UsrDatExit(0, false);
    // The two devices write into log and screen, so they are detached before those strings are
    // destroyed with the fixture.
    TxAssignClosed(CallLogText);
    TxAssignClosed(LocalText);
    platform::ResetPaths();
  }

  // QUSER.DAT with users 1..n named Vorname<i> Name<i>.
  void WriteUsers(int n) {
    // Place and number agree here: WriteUsers(3) gives 3072 bytes with user 3 at byte 2048. Tests
    // that need a disagreement patch one record afterwards.
    std::string all;
    for (int i = 1; i <= n; ++i) {
      std::string f = "Vor" + std::to_string(i), l = "Name" + std::to_string(i);
      all += Bytes(MakeUser(static_cast<std::int16_t>(i), f.c_str(), l.c_str()));
    }
    box.Write("QUSER.DAT", all);
  }
  // Moves a file's time by the given seconds (file times are kept to 2 seconds).
  void Age(const std::string& rel, int seconds) {
    // Positive seconds make a file newer. Moving QUSER.IDX forward makes it count as current,
    // moving QUSER.DAT forward makes the index file out of date; the steps used are well above the
    // 2-second resolution, so there is no tie.
    auto p = box.Path(rel);
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
  }
};

TEST_F(UserFile, RecordRoundTripKeepsEveryUnnamedByte) {
  // A golden record: every byte set, so reserved ranges and +72 must come back as they were.
  std::string golden(1024, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a field
  // shifted by a byte shows up. Byte 72, for example, is (72 * 7 + 3) & 0xFF = 251.
  for (std::size_t i = 0; i < golden.size(); ++i) golden[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  tBen g = FromBytes(golden);
  // The number must match place 1, because reading a record with another number repairs it, and
  // the final byte comparison would then fail for a reason this test is not about.
  g.Nummer = 1;
  g.Nachname = "Meier";
  g.Vorname = "Jens";
  g.Status = 'N';
  // The expected image is taken back from the struct, so it includes whatever the string
  // assignments above did to their fields.
  golden = Bytes(g);
  box.Write("QUSER.DAT", golden);

  tBen* b = GetULD(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Nachname.str(), "Meier");
  EXPECT_EQ(b->res72[0], static_cast<std::uint8_t>(golden[72]));
  // The field is a little-endian word at +856: golden holds 107 and 114 there, which gives 107 +
  // 114 * 256 = 29291.
  EXPECT_EQ(b->GeizAnrufe, static_cast<std::uint16_t>(static_cast<std::uint8_t>(golden[856]) |
                                                      static_cast<std::uint8_t>(golden[857]) << 8));
  b->Anrufe = 77;
  PutUL();
  std::string after = box.Read("QUSER.DAT");
  ASSERT_EQ(after.size(), 1024u);
  // Anrufe is a little-endian word at +139, so 77 is stored as the bytes 77 and 0. Patching just
  // these two and comparing the whole image shows that PutUL altered nothing else.
  golden[139] = 77;
  golden[140] = 0;
  EXPECT_EQ(after, golden);
}

TEST_F(UserFile, SpecialAccountFileNames) {
  // Numbers from 0 downwards live outside QUSER.DAT in a file of their own, named after the
  // decimal number including its minus sign.
  const std::pair<std::int16_t, const char*> cases[] = {{0, "QU0.DAT"}, {-1, "QU-1.DAT"}, {-1003, "QU-1003.DAT"}};
  for (auto [n, name] : cases) EXPECT_EQ(UserFileName(n), name);
}

TEST_F(UserFile, SpecialAccountIsCreatedFreeOnFirstRead) {
  // QU0.DAT does not exist yet. GetULD writes a full record for it and returns that, so a caller
  // gets a usable pointer but must still ask UserOk, which rejects the 'X' placeholder.
  tBen* b = GetULD(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Status, 'X');
  EXPECT_EQ(b->Nummer, 0);
  EXPECT_EQ(b->Nachname.str(), "?");
  EXPECT_EQ(b->Vorname.str(), "?");
  EXPECT_FALSE(UserOk(b));
  EXPECT_EQ(box.Read("QU0.DAT").size(), 1024u);
}

TEST_F(UserFile, ReadsByNumberAndStopsAtTheEnd) {
  WriteUsers(3);
  ASSERT_NE(GetULD(2), nullptr);
  EXPECT_EQ(UserBuf.Nachname.str(), "Name2");
  // NextUser goes on from the record that GetULD read: after 2 comes 3, then null at the end of
  // the file. A number past the end gives null too, not an exception.
  ASSERT_NE(NextUser(), nullptr);
  EXPECT_EQ(UserBuf.Nummer, 3);
  EXPECT_EQ(NextUser(), nullptr);
  EXPECT_EQ(GetULD(4), nullptr);
}

TEST_F(UserFile, MissingUserFileIsFatal) {
  // EXPECT_THROW could not look at the code inside the exception, so the error is caught by hand;
  // FAIL covers the case where nothing is thrown.
  try {
    ResetUser();
    FAIL() << "must stop";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 2);  // file not found
  }
  EXPECT_NE(log.find("ResetUser: Kann QUSER.DAT nicht "), std::string::npos);
}

TEST_F(UserFile, PutWritesIntoTheFileOfTheRecordsOwnNumber) {
  WriteUsers(2);
  std::string users = box.Read("QUSER.DAT");
  ASSERT_NE(GetULD(-1), nullptr);  // the sysop account
  UserBuf.Status = 'S';
  UserBuf.Nachname = "Sysop";
  // Something else reopens QUSER.DAT meanwhile (a name lookup, a user list).
  ResetUser();
  // PutUL has to choose the file by UserBuf.Nummer, not by what happens to be open. With QUSER.DAT
  // open again, writing to the current file would put the sysop's record among the ordinary users.
  PutUL();
  EXPECT_EQ(box.Read("QUSER.DAT"), users);
  tBen s = FromBytes(box.Read("QU-1.DAT"));
  EXPECT_EQ(s.Status, 'S');
  EXPECT_EQ(s.Nachname.str(), "Sysop");
}

TEST_F(UserFile, LookupWithoutIndexLeavesTheBufferAlone) {
  WriteUsers(3);
  ASSERT_NE(GetULD(-1003), nullptr);
  // UserIndex has not run, so GetUserIdx must fetch the entry from QUSER.DAT. A caller may be
  // halfway through editing UserBuf at that moment, hence the byte comparison below.
  tBen before = UserBuf;
  const tBenIdx* e = GetUserIdx(2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Nachname.str(), "Name2");
  EXPECT_EQ(GetUserIdx(4), nullptr);
  EXPECT_EQ(Bytes(UserBuf), Bytes(before));
  PutUL();  // still lands in QU-1003.DAT
  EXPECT_EQ(FromBytes(box.Read("QUSER.DAT"), 0).Nachname.str(), "Name1");
  // Past the end, as with 4 above, the answer is null; 0 is no place in QUSER.DAT and counts as a
  // fatal error.
  EXPECT_THROW(GetUserIdx(0), FatalError);
}

TEST_F(UserFile, AppendNumbersAfterTheLastRecordAndIndexesAtOnce) {
  WriteUsers(10);
  UserIndex();
  // The 0 is a placeholder: AppendUser takes the record by reference and writes the assigned
  // number back into it. Ten records exist, so the new one becomes number 11 at rec 10.
  tBen n = MakeUser(0, "Neu", "Ling");
  EXPECT_EQ(AppendUser(n), 11);
  EXPECT_EQ(n.Nummer, 11);
  const tBenIdx* e = GetUserIdx(11);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Nachname.str(), "Ling");
  EXPECT_EQ(FromBytes(box.Read("QUSER.DAT"), 10).Nummer, 11);
}

TEST_F(UserFile, FindByName) {
  // Users 1, 3 and 4 share a name, with 1 deleted. 0x94 and 0x9A are ö and Ü in the DOS code page,
  // so "Joerg Mueller" matches only if umlauts are spelled out and case is ignored.
  box.Write("QUSER.DAT", Bytes(MakeUser(1, "JENS", "MEIER", 'X')) + Bytes(MakeUser(2, "J\x94RG", "M\x9aLLER")) +
                             Bytes(MakeUser(3, "JENS", "MEIER")) + Bytes(MakeUser(4, "JENS", "MEIER")));
  // The first pass searches without an index, the second with one; both must give the same
  // answers. The streamed flag tells which pass failed.
  for (bool indexed : {false, true}) {
    if (indexed) UserIndex();
    EXPECT_EQ(UserNummer("jens", "meier"), 3) << indexed;   // the deleted one is passed over
    EXPECT_EQ(UserNummer("Joerg", "Mueller"), 2) << indexed;
    // Names must match in full: "Mei" does not find MEIER.
    EXPECT_EQ(UserNummer("Jens", "Mei"), 0) << indexed;
  }
  // A rename moves the user to the new name at once.
  ASSERT_NE(GetULD(3), nullptr);
  // The index is still loaded from the second pass, so PutUL has to update its names too. With 3
  // renamed, the lowest live MEIER is 4.
  UserBuf.Nachname = "SCHULZE";
  PutUL();
  EXPECT_EQ(UserNummer("JENS", "MEIER"), 4);
  EXPECT_EQ(UserNummer("JENS", "SCHULZE"), 3);
  // The lowest live number wins, so appending 5 does not change the answer. Only when 4 becomes
  // 'X' does the lookup move on to 5.
  tBen n = MakeUser(0, "JENS", "MEIER");
  EXPECT_EQ(AppendUser(n), 5);
  EXPECT_EQ(UserNummer("JENS", "MEIER"), 4);
  ASSERT_NE(GetULD(4), nullptr);
  UserBuf.Status = 'X';
  PutUL();
  EXPECT_EQ(UserNummer("JENS", "MEIER"), 5);
}

TEST_F(UserFile, DeletedUserIsFoundButNotOk) {
  box.Write("QUSER.DAT", Bytes(MakeUser(1, "A", "Weg", 'X')) + Bytes(MakeUser(2, "B", "Da")));
  UserIndex();
  EXPECT_TRUE(UserIdxValid());
  EXPECT_EQ(UserIdxHighest(), 2);
  // A deleted user keeps an entry, so a non-null result does not mean a live account; null stands
  // for a number beyond the last record.
  const tBenIdx* e = GetUserIdx(1);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(UserOk(e));
  EXPECT_TRUE(UserOk(GetUserIdx(2)));
  EXPECT_EQ(GetUserIdx(3), nullptr);
}

TEST_F(UserFile, IndexFileIsWrittenAfterAnOrderlyEndOnlyAndUsedWhileCurrent) {
  WriteUsers(5);
  UserIndex();
  // With no QUSER.IDX present the index is built from the records, so the message about reading
  // the index file must not appear.
  EXPECT_EQ(screen.find("wird eingelesen"), std::string::npos);
  UsrDatExit(201, false);  // a crash leaves no index file
  EXPECT_FALSE(box.Exists("QUSER.IDX"));

  UserIndex();
  UsrDatExit(0, true);
  std::string idx = box.Read("QUSER.IDX");
  // Two leading bytes, the first holding the count here, are followed by 43 bytes per user: 2 + 5
  // * 43 = 217.
  ASSERT_EQ(idx.size(), 43u * 5 + 2);
  EXPECT_EQ(idx[0], 5);

  // Both files were written within moments of each other and could carry the same time; ten
  // seconds make the index file clearly the newer one.
  Age("QUSER.IDX", 10);
  screen.clear();
  UserIndex();
  EXPECT_NE(screen.find("wird eingelesen..."), std::string::npos);
  EXPECT_EQ(log.find("passt nicht"), std::string::npos) << log;
  UsrDatExit(0, false);

  // A current file that disagrees with the records (user 3's last name) is not trusted.
  idx[2 + 43 * 2 + 1 + 1] = 'Z';
  // The changed byte is at 2 + 86 + 2 = 90: behind the head and two entries, then one leading byte
  // and the name's length byte. It turns Name3 into Zame3 without changing the file's size.
  box.Write("QUSER.IDX", idx);
  Age("QUSER.IDX", 10);
  screen.clear();
  UserIndex();
  // The message still appears, because the file is read before it is compared with the records.
  // The rebuild shows in the log line and in the correct name.
  EXPECT_NE(screen.find("wird eingelesen..."), std::string::npos);
  EXPECT_EQ(GetUserIdx(3)->Nachname.str(), "Name3");
  EXPECT_EQ(UserNummer("Vor3", "Zame3"), 0);
  EXPECT_NE(log.find("UserIndex: QUSER.IDX passt nicht zu QUSER.DAT, neu aufgebaut"), std::string::npos) << log;
  UsrDatExit(0, false);

  // Older than QUSER.DAT: rebuilt.
  Age("QUSER.DAT", 20);
  // QUSER.IDX was moved ten seconds ahead above, so twenty on QUSER.DAT makes the data file the
  // newer of the two.
  UserIndex();
  EXPECT_EQ(GetUserIdx(3)->Nachname.str(), "Name3");
  UsrDatExit(0, false);

  // Wrong size: rebuilt as well.
  box.Write("QUSER.IDX", idx + "x");
  // Sixty seconds put the index file ahead again, so its age is no reason to refuse it; the extra
  // byte makes it 218 long instead of 217.
  Age("QUSER.IDX", 60);
  UserIndex();
  EXPECT_EQ(GetUserIdx(3)->Nachname.str(), "Name3");
}

TEST_F(UserFile, OverflowFallsBackToTheFile) {
  WriteUsers(1);
  UserIndex();  // room for 26
  // One existing user plus 26 new ones makes 27, so the last append is the one that no longer
  // fits. That user, "Nr25", has number 27.
  for (int i = 0; i < 26; ++i) {
    tBen n = MakeUser(0, "Neu", ("Nr" + std::to_string(i)).c_str());
    AppendUser(n);
  }
  EXPECT_NE(log.find("UserIdx-Buffer "), std::string::npos);
  // An overflow invalidates the whole index instead of leaving it one entry short. Lookups then go
  // to the file, and even an orderly end writes no QUSER.IDX.
  EXPECT_FALSE(UserIdxValid());
  const tBenIdx* e = GetUserIdx(27);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Nachname.str(), "Nr25");
  UsrDatExit(0, true);
  EXPECT_FALSE(box.Exists("QUSER.IDX"));
}

TEST_F(UserFile, PasswordsSetAndChecked) {
  tBen b = MakeUser(1, "A", "B");
  // The characters are placed directly so that there is old clear text to wipe. Setting len to 0
  // alone would leave "ALT" readable in the record on disk.
  std::strcpy(b.Password.s, "ALT");
  b.Password.len = 3;
  PasswordSetzen(b, "GEHEIM");
  EXPECT_EQ(b.PassSchema, 1);
  EXPECT_EQ(b.Password.len, 0);
  EXPECT_EQ(std::memcmp(b.Password.s, "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_TRUE(PasswordPruefen(b, "GEHEIM"));
  EXPECT_FALSE(PasswordPruefen(b, "geheim"));
  EXPECT_FALSE(PasswordPruefen(b, ""));

  tBen c = MakeUser(2, "C", "D");
  PasswordSetzen(c, "GEHEIM");
  // The salt is new for each of the two calls, so the same password gives different hashes and
  // equal passwords cannot be recognised by comparing records.
  EXPECT_NE(std::memcmp(b.PassSalt, c.PassSalt, 16), 0);
  EXPECT_NE(std::memcmp(b.PassHash, c.PassHash, 32), 0);
}

TEST_F(UserFile, EmptyPasswordNeverMatches) {
  tBen hashed = MakeUser(1, "A", "B");
  PasswordSetzen(hashed, "");
  EXPECT_FALSE(PasswordPruefen(hashed, ""));
  // Comparing the empty entry with the empty stored field would succeed, so an account without a
  // password would be open to anyone; the check has to refuse it.
  tBen old = MakeUser(1, "A", "B");  // schema 0, nothing at +46
  EXPECT_FALSE(PasswordPruefen(old, ""));
  EXPECT_FALSE(PasswordPruefen(old, "X"));
}

TEST_F(UserFile, OldClearTextPasswordIsConvertedOnTheRightLogin) {
  tBen u = MakeUser(1, "A", "Alt");
  u.Password = "OFFEN";
  box.Write("QUSER.DAT", Bytes(MakeUser(1, "x", "y")) + Bytes(MakeUser(2, "x", "y")));
  // The record goes into place 2, so a conversion written to the wrong place would damage user 1,
  // which is compared at the end.
  u.Nummer = 2;
  {
    std::string f = box.Read("QUSER.DAT");
    f.replace(1024, 1024, Bytes(u));
    box.Write("QUSER.DAT", f);
  }
  ASSERT_NE(GetULD(-1), nullptr);  // another file open and UserBuf busy
  tBen sysop = UserBuf;

  // PasswordPruefen may change the record it is given, so the wrong and the right attempt each get
  // their own copy. A wrong entry must leave memory and disk untouched.
  tBen wrong = u;
  EXPECT_FALSE(PasswordPruefen(wrong, "FALSCH"));
  EXPECT_EQ(Bytes(wrong), Bytes(u));
  EXPECT_EQ(Bytes(FromBytes(box.Read("QUSER.DAT"), 1)), Bytes(u));

  tBen right = u;
  // A match against clear text sets the hash, empties Password and stores the record at its own
  // place. It does so without going through UserBuf, which still has to hold the sysop account.
  EXPECT_TRUE(PasswordPruefen(right, "OFFEN"));
  tBen disk = FromBytes(box.Read("QUSER.DAT"), 1);
  EXPECT_EQ(disk.PassSchema, 1);
  EXPECT_EQ(disk.Password.len, 0);
  EXPECT_EQ(Bytes(disk), Bytes(right));
  EXPECT_EQ(Bytes(UserBuf), Bytes(sysop));
  EXPECT_EQ(box.Read("QUSER.DAT").substr(0, 1024), Bytes(MakeUser(1, "x", "y")));
  EXPECT_TRUE(PasswordPruefen(disk, "OFFEN"));
  EXPECT_FALSE(PasswordPruefen(disk, "FALSCH"));
}

TEST_F(UserFile, IndexBuildConvertsEveryClearTextPassword) {
  tBen a = MakeUser(1, "A", "Alt");
  a.Password = "EINS";
  tBen b = MakeUser(2, "B", "Neu");
  PasswordSetzen(b, "ZWEI");
  tBen c = MakeUser(3, "C", "Ohne");
  box.Write("QUSER.DAT", Bytes(a) + Bytes(b) + Bytes(c));
  UserIndex();
  std::string f = box.Read("QUSER.DAT");
  tBen a2 = FromBytes(f, 0), b2 = FromBytes(f, 1), c2 = FromBytes(f, 2);
  EXPECT_EQ(a2.PassSchema, 1);
  EXPECT_EQ(a2.Password.len, 0);
  EXPECT_EQ(f.find("EINS"), std::string::npos);
  EXPECT_TRUE(PasswordPruefen(a2, "EINS"));
  // A second hashing would bring a new salt, so identical bytes prove that the already hashed
  // record was skipped.
  EXPECT_EQ(Bytes(b2), Bytes(b));
  EXPECT_EQ(Bytes(c2), Bytes(c));
  EXPECT_EQ(GetUserIdx(1)->Nachname.str(), "Alt");
}

TEST_F(UserFile, IndexFromACurrentIndexFileStillConvertsClearTextPasswords) {
  WriteUsers(3);
  UserIndex();
  UsrDatExit(0, true);
  // A record of an older version slipped in without changing the file's size.
  std::string f = box.Read("QUSER.DAT");
  tBen old = FromBytes(f, 1);
  old.Password = "ZWEI";
  f.replace(1024, 1024, Bytes(old));
  box.Write("QUSER.DAT", f);
  // Names and file size are unchanged and the index file is newer again, so nothing about the
  // index gives the clear-text record away; the build has to look at the records themselves.
  Age("QUSER.IDX", 10);
  screen.clear();
  UserIndex();
  ASSERT_NE(screen.find("wird eingelesen..."), std::string::npos);
  std::string after = box.Read("QUSER.DAT");
  EXPECT_EQ(after.find("ZWEI"), std::string::npos);
  tBen conv = FromBytes(after, 1);
  EXPECT_EQ(conv.PassSchema, 1);
  EXPECT_TRUE(PasswordPruefen(conv, "ZWEI"));
  EXPECT_EQ(after.substr(0, 1024), f.substr(0, 1024));
  EXPECT_EQ(after.substr(2048), f.substr(2048));
}

TEST_F(UserFile, IndexBuildConvertsTheSpecialAccountsToo) {
  WriteUsers(1);
  tBen box3 = MakeUser(-1003, "", "BOX3", 'N');
  box3.Password = "TAUSCH";
  box.Write("QU-1003.DAT", Bytes(box3));
  tBen gast = MakeUser(0, "?", "?", 'X');
  box.Write("QU0.DAT", Bytes(gast));
  // The name begins like a special account's but has no number after QU, and the content is not a
  // record. The search for special accounts must leave it alone.
  box.Write("QUNSINN.DAT", "kein Benutzer");
  UserIndex();
  tBen b = FromBytes(box.Read("QU-1003.DAT"));
  EXPECT_EQ(b.PassSchema, 1);
  EXPECT_EQ(b.Password.len, 0);
  EXPECT_TRUE(PasswordPruefen(b, "TAUSCH"));
  EXPECT_EQ(box.Read("QU0.DAT"), Bytes(gast));
  EXPECT_EQ(box.Read("QUNSINN.DAT"), "kein Benutzer");
}

// A number field that disagrees with the record's place: the index build sets it to the place,
// with a call-log line, and changes no other byte of the file; a current index file is rebuilt.
TEST_F(UserFile, NumberFieldsAreRepairedToTheirPlace) {
  std::string noise(1024, '\0');
  std::uint32_t x = 12345;
  // A fixed-seed generator gives the same noise in every run. Unsigned arithmetic wraps by
  // definition, and the byte comes from bits 16 to 23 because the low bits of such a generator
  // repeat quickly.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  tBen random = FromBytes(noise);
  random.PassSchema = 1;  // no clear-text password to convert: only the number may change
  struct Case {
    const char* what;
    tBen rec;
  } cases[] = {{"zero", MakeUser(0, "Vor2", "Name2")},
               {"negative", MakeUser(-1, "Vor2", "Name2")},
               {"far beyond", MakeUser(300, "Vor2", "Name2")},
               {"another's", MakeUser(1, "Vor2", "Name2")},
               {"random", random}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUsers(3);
    UserIndex();
    UsrDatExit(0, true);  // a current QUSER.IDX
    std::string f = box.Read("QUSER.DAT");
    f.replace(1024, 1024, Bytes(c.rec));
    box.Write("QUSER.DAT", f);
    Age("QUSER.IDX", 10);
    log.clear();
    UserIndex();
    std::string after = box.Read("QUSER.DAT");
    ASSERT_EQ(after.size(), f.size());
    EXPECT_EQ(after.substr(0, 1024), f.substr(0, 1024));
    EXPECT_EQ(after.substr(2048), f.substr(2048));
    EXPECT_EQ(FromBytes(after, 1).Nummer, 2);
    // The number occupies bytes 1 and 2 of the record, here 1025 and 1026. Byte 1024 and the 1021
    // bytes from 1027 on are the other 1022, which must be unchanged.
    EXPECT_EQ(after.substr(1024, 1) + after.substr(1027, 1021), f.substr(1024, 1) + f.substr(1027, 1021));
    EXPECT_NE(log.find("QUSER.DAT: Satz 2 trug die Nummer " + std::to_string(c.rec.Nummer) +
                       ", berichtigt auf 2"), std::string::npos) << log;
    EXPECT_EQ(GetUserIdx(2)->Nachname.str(), c.rec.Nachname.str());
    EXPECT_EQ(GetUserIdx(1)->Nachname.str(), "Name1");
    UsrDatExit(0, false);
    // An empty file has the wrong size, so the next case cannot take over this one's index.
    box.Write("QUSER.IDX", "");
  }
}

// Damage that appears while the box runs: a record is still written only where it was read.
TEST_F(UserFile, RecordsAreWrittenOnlyWhereTheyWereRead) {
  WriteUsers(2);
  std::string f = box.Read("QUSER.DAT");
  f.replace(1024, 1024, Bytes(MakeUser(1, "Vor2", "Name2")));
  box.Write("QUSER.DAT", f);
  // Reading puts the place, 2, into Nummer. PutUL goes by that field, so with the 1 left in it the
  // changed record would land on user 1.
  tBen* b = GetULD(2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Nummer, 2);
  b->Anrufe = 9;
  PutUL();
  std::string after = box.Read("QUSER.DAT");
  EXPECT_EQ(after.substr(0, 1024), f.substr(0, 1024));
  EXPECT_EQ(FromBytes(after, 1).Anrufe, 9);
  EXPECT_EQ(FromBytes(after, 1).Nummer, 2);
  EXPECT_NE(log.find("QUSER.DAT: Satz 2 trug die Nummer 1"), std::string::npos) << log;

  // A special account whose file names another number stays in its own file.
  box.Write("QU-1.DAT", Bytes(MakeUser(2, "", "SYSOP", 'S')));
  ASSERT_NE(GetULD(-1), nullptr);
  EXPECT_EQ(UserBuf.Nummer, -1);
  PutUL();
  EXPECT_EQ(box.Read("QUSER.DAT"), after);
  EXPECT_EQ(FromBytes(box.Read("QU-1.DAT")).Nummer, -1);

  // A number beyond the end (a record made up by a caller) never grows the file.
  UserBuf = MakeUser(300, "X", "Y");
  // Place 300 would start at 299 * 1024 = 306176, but the file is only 2048 bytes long. Writing
  // there would leave a long gap of empty records, so PutUL drops the record and logs it.
  PutUL();
  EXPECT_EQ(box.Read("QUSER.DAT"), after);
  EXPECT_NE(log.find("QUSER.DAT: Satz 300 liegt hinter dem Dateiende"), std::string::npos) << log;
}

// Many clear-text passwords: hashed on several threads, each back in its own record, with the
// progress shown.
TEST_F(UserFile, ManyClearTextPasswordsAreConvertedInTheirRecords) {
  std::string all;
  constexpr int kUsers = 24;
  for (int i = 1; i <= kUsers; ++i) {
    std::string l = "Name" + std::to_string(i);
    tBen b = MakeUser(static_cast<std::int16_t>(i), "V", l.c_str());
    // Every third user has no password, which leaves 24 - 8 = 16 to convert. The passwords differ
    // from user to user, so a hash returned to the wrong record fails its check below.
    if (i % 3 != 0) b.Password = "PW" + std::to_string(i);
    all += Bytes(b);
  }
  box.Write("QUSER.DAT", all);
  UserIndex();
  std::string f = box.Read("QUSER.DAT");
  int converted = 0;
  for (int i = 1; i <= kUsers; ++i) {
    tBen b = FromBytes(f, static_cast<std::size_t>(i - 1));
    EXPECT_EQ(b.Nummer, i);
    EXPECT_EQ(b.Nachname.str(), "Name" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_EQ(Bytes(b), all.substr(static_cast<std::size_t>(i - 1) * 1024, 1024));
      continue;
    }
    ++converted;
    EXPECT_EQ(b.PassSchema, 1) << i;
    EXPECT_TRUE(PasswordPruefen(b, "PW" + std::to_string(i))) << i;
  }
  EXPECT_NE(screen.find("Passwörter umstellen 16/16"_cp), std::string::npos) << screen;
  EXPECT_NE(log.find("UserIndex: 16 Passwörter umgestellt"_cp), std::string::npos) << log;
  EXPECT_EQ(converted, 16);
}

}  // namespace
}  // namespace quor
