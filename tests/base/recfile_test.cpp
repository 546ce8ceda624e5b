/*
 * Tests files made of fixed-size records, from the byte layout of one record to the replacement of
 * a whole file. Records are numbered from 0 and the record size is given at create or open. A
 * failed call returns false and leaves its code and file name in shared variables, which the tests
 * read before the next failure can overwrite them.
 */
#include "base/recfile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "base/q7fileio.h"
#include "base/records.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

// The fields must follow each other without padding, since the record goes to the file as it lies
// in memory. An ordinary 32-bit integer after w would be aligned to offset 4 instead of 2.
struct tSample {
  le16 w;
  lei32 l;
  PStr<5> name;
  Bool8 flag;
  Real48 r;
  Set256 set;
};
// The name takes 6 bytes, one for its length and five for its characters; the whole record is 51
// bytes.
QUOR_RECORD_SIZE(tSample, 2 + 4 + 6 + 1 + 6 + 32);
QUOR_FIELD_AT(tSample, l, 2);
QUOR_FIELD_AT(tSample, name, 6);
QUOR_FIELD_AT(tSample, r, 13);
QUOR_FIELD_AT(tSample, set, 19);

struct RecFileTest : ::testing::Test {
  test::TempBox box;
  void SetUp() override {
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    InitFileIo();
  }
  void TearDown() override { platform::ResetPaths(); }
};

TEST_F(RecFileTest, RecordFieldsReachTheFileAtTheirByteValues) {
  // The empty braces zero the unused bytes as well, which the last check of this test relies on.
  tSample s{};
  s.w = 0x1234;
  s.l = -2;
  s.name = "Quor";
  s.flag = true;
  s.r = 100.0;
  s.set.set(9);
  RecFile f;
  ASSERT_TRUE(CreateFile(f, "S.DAT", ModeReadWriteDenyWrite, sizeof s));
  ASSERT_TRUE(WriteRecord(f, 0, s));
  ASSERT_TRUE(CloseFile(f));
  std::string b = box.Read("S.DAT");
  ASSERT_EQ(b.size(), sizeof s);
  // Element 9 of the set is bit 1 of its second byte, hence the 02. The literal spells out 21
  // bytes; the 22nd is its own closing zero, which matches the third byte of the set.
  std::string want("\x34\x12\xFE\xFF\xFF\xFF\x04Quor\0\x01\x87\0\0\0\0\x48\0\x02", 22);
  EXPECT_EQ(b.substr(0, 22), want);
  EXPECT_EQ(b.find_first_not_of('\0', 22), std::string::npos);
}

TEST_F(RecFileTest, RecordsReadWriteAppendAndTruncate) {
  RecFile f;
  ASSERT_TRUE(CreateFile(f, "R.DAT", ModeReadWriteDenyWrite, 4));
  EXPECT_EQ(RecCount(f), 0);
  ASSERT_TRUE(WriteBlock(f, 0, "AAAABBBB", 2));
  ASSERT_TRUE(WriteRec(f, 2, "CCCC"));  // n == count appends
  ASSERT_TRUE(WriteRec(f, 1, "bbbb"));
  ASSERT_TRUE(Commit(f));
  EXPECT_EQ(RecCount(f), 3);
  // The fifth byte stays zero and ends the string, as a record fills just four.
  char rec[5] = {};
  ASSERT_TRUE(ReadRec(f, 1, rec));
  EXPECT_STREQ(rec, "bbbb");
  EXPECT_FALSE(ReadRec(f, 3, rec));
  EXPECT_EQ(IoErrCode, 100);
  EXPECT_EQ(IoFileName, "R.DAT");
  char block[12];
  std::int32_t got = 0;
  // Asking for three records from number 1 on meets the end after two. A block read still succeeds
  // and reports the number in got, whereas ReadRec fails when its record is not there.
  ASSERT_TRUE(ReadBlock(f, 1, block, 3, got));
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::string(block, 8), "bbbbCCCC");
  ASSERT_TRUE(TruncateRecs(f, 1));
  EXPECT_EQ(RecCount(f), 1);
  ASSERT_TRUE(CloseFile(f));
  EXPECT_FALSE(f.IsOpen());
  // Closing a file that is already closed reports failure.
  EXPECT_FALSE(CloseFile(f));
  EXPECT_EQ(box.Read("R.DAT"), "AAAA");
}

// A file cut off inside a record (a damaged file, a crash mid-write) has only its whole records.
TEST_F(RecFileTest, AShortLastRecordIsNoRecord) {
  box.Write("SHORT.DAT", std::string(250, 's'));
  RecFile f;
  ASSERT_TRUE(OpenFile(f, "short.dat", ModeReadDenyWrite, 100));
  // 250 bytes at 100 each are two records; the remaining 50 bytes are neither counted nor read.
  EXPECT_EQ(RecCount(f), 2);
  char block[300];
  std::int32_t got = 0;
  ASSERT_TRUE(ReadBlock(f, 0, block, 3, got));
  EXPECT_EQ(got, 2);
  ASSERT_TRUE(ReadBlock(f, 2, block, 1, got));
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(ReadRec(f, 2, block));
  EXPECT_EQ(IoErrCode, 100);
  CloseFile(f);
}

// A failed record operation names the record after the file; a failure of a whole file does not.
TEST_F(RecFileTest, TheErrorLineOfARecordOperationNamesTheRecord) {
  box.Write("USERS.DAT", std::string(300, 'u'));
  RecFile f;
  ASSERT_TRUE(OpenFile(f, "USERS.DAT", ModeReadDenyWrite, 100));
  char rec[100];
  EXPECT_FALSE(ReadRec(f, 7, rec));
  EXPECT_EQ(IoErrorLine(), "I/O Error 100 [30 11 4 2] File=USERS.DAT Rec=7");
  EXPECT_FALSE(WriteRec(f, 1, rec));  // opened for reading
  // Just the tail of the line is compared, so the error numbers before the bracket are left open
  // here.
  EXPECT_EQ(IoErrorLine().substr(IoErrorLine().find(']')), "] File=USERS.DAT Rec=1");
  CloseFile(f);
  EXPECT_FALSE(OpenFile(f, "GONE.DAT", ModeReadDenyWrite, 100));
  // The record number of the failed write before must not cling to this open error.
  EXPECT_EQ(IoErrorLine(), "I/O Error 2 [2 8 3 2] File=GONE.DAT");
}

TEST_F(RecFileTest, OpenFailuresKeepTheErrorAndTheName) {
  RecFile f;
  EXPECT_FALSE(OpenFile(f, "MISSING.DAT", ModeReadDenyWrite, 10));
  EXPECT_EQ(IoErrCode, 2);
  EXPECT_EQ(IoFileName, "MISSING.DAT");
  box.Write("LOCKED.DAT", "x");
  RecFile a, b;
  ASSERT_TRUE(OpenFile(a, "LOCKED.DAT", ModeReadWriteDenyWrite, 1));
  // The sharing rule holds between two handles of the same process too. The refusal shows as 5 in
  // the plain code and as 32 in the extended one.
  EXPECT_FALSE(OpenFile(b, "LOCKED.DAT", ModeReadWriteDenyWrite, 1));
  EXPECT_EQ(IoErrCode, 5);
  EXPECT_EQ(IoExtError.code, 32);
  CloseFile(a);
}

TEST_F(RecFileTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  box.Write("STATE.DAT", "old contents");
  ASSERT_TRUE(WriteFileAtomic("STATE.DAT", "new"));
  std::string back;
  ASSERT_TRUE(ReadWholeFile("state.dat", back));
  EXPECT_EQ(back, "new");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(box.dir)) files += e.is_regular_file();
  // One file left in the folder shows that the helper file of the replacement is gone.
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(WriteFileAtomic("NODIR\\STATE.DAT", "x"));
  EXPECT_EQ(IoErrCode, 3);
  EXPECT_FALSE(ReadWholeFile("NONE.DAT", back));
  EXPECT_EQ(IoErrCode, 2);
}

TEST_F(RecFileTest, AnAtomicWriteThatFailsMidwayKeepsTheOldFile) {
  const std::string old(1000, 'o');
  box.Write("STATE.DAT", old);
  // A file-size limit makes the write fail as a full disk would, after the first bytes.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  // By default this signal ends the process when the limit is passed; ignored, it lets the write
  // return an error instead.
  auto oldSig = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = WriteFileAtomic("STATE.DAT", std::string(10000, 'n'));
  // The limit and the signal handling apply to the whole process, so both are put back before the
  // result is checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldSig);
  EXPECT_FALSE(ok);
  EXPECT_EQ(IoErrCode, 101);
  // The new contents of 10000 bytes broke off at the 4096 limit, yet the old 1000 bytes are
  // untouched.
  EXPECT_EQ(box.Read("STATE.DAT"), old);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(box.dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace quor
