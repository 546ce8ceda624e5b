/*
 * Runs the file routines against real files in a temporary box folder that is mapped as drive C:,
 * so DOS paths and DOS error codes meet an actual file system. A call reports success as a bool,
 * and a failure leaves its code and file name in shared variables such as IoErrCode and
 * IoFileName, which the tests read straight afterwards. Lines sent to the caller and to the log
 * arrive through two callbacks and are collected in globals. Because paths, error state and
 * collected lines outlive a single test, the fixture sets them up anew before each one.
 */
#include "base/q7fileio.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/q7fatal.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Collected in globals because the two functions below receive nothing but the line; SetUp empties
// both lists, or lines from an earlier test would spoil the exact comparisons.
std::vector<Text> g_callerLines, g_logLines;
void CallerLine(const Text& l) { g_callerLines.push_back(l); }
void LogLine(const Text& l) { g_logLines.push_back(l); }

struct FileIoTest : ::testing::Test {
  test::TempBox box;
  void SetUp() override {
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    InitFileIo();
    g_callerLines.clear();
    g_logLines.clear();
    SetIoTexts(CallerLine, LogLine);
  }
  void TearDown() override { platform::ResetPaths(); }
  // A failed stat leaves the zeroed structure untouched, so a missing file yields 0 instead of a
  // random number.
  ino_t Inode(const std::string& rel) {
    struct stat st {};
    stat(box.Path(rel).c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(FileIoTest, AMissingFileLeavesCode2AndTheErrorLine) {
  EXPECT_FALSE(FileExists("C:\\QUOR\\NOPE.DAT"));
  EXPECT_EQ(IoErrCode, 3);
  EXPECT_EQ(IoFileName, "C:\\QUOR\\NOPE.DAT");
  EXPECT_EQ(IoErrorLine(), "I/O Error 3 [3 8 3 2] File=C:\\QUOR\\NOPE.DAT");  // no such folder
  // The bare name is looked up in the current folder, which exists, so only the file is missing:
  // code 2 replaces the 3 of the lookup before.
  EXPECT_FALSE(FileExists("NOPE.DAT"));
  EXPECT_EQ(IoErrorLine(), "I/O Error 2 [2 8 3 2] File=NOPE.DAT");
  // Nothing is written unless asked for.
  EXPECT_TRUE(g_logLines.empty());
  // Each routine hands its argument back and writes only when that is false. IoLog and the first
  // IoBoth make two log lines, IoCaller and the same IoBoth two caller lines, and IoBoth(true)
  // adds none.
  EXPECT_FALSE(IoLog(false));
  EXPECT_FALSE(IoCaller(false));
  EXPECT_FALSE(IoBoth(false));
  EXPECT_TRUE(IoBoth(true));
  EXPECT_EQ(g_logLines, (std::vector<Text>{IoErrorLine(), IoErrorLine()}));
  EXPECT_EQ(g_callerLines, (std::vector<Text>{IoErrorLine(), IoErrorLine()}));
  // A success keeps the last failure.
  box.Write("THERE.DAT", "12345");
  EXPECT_TRUE(FileExists("there.dat"));
  EXPECT_EQ(FileSizeOf("THERE.DAT"), 5);
  // A missing file gives 0, just as an empty one does, so the size alone cannot tell them apart.
  EXPECT_EQ(FileSizeOf("NOPE.DAT"), 0);
  EXPECT_EQ(IoErrCode, 2);
}

TEST_F(FileIoTest, IoFatalLogsAndEndsWithTheErrorCode) {
  // A true argument passes through without throwing or logging, which is why the log below holds
  // one line only.
  EXPECT_TRUE(IoFatal(true));
  EXPECT_FALSE(EraseFile("GONE.DAT"));
  try {
    IoFatal(false);
    FAIL();
  } catch (const FatalError& e) {
    // The exception carries the code of the failed erase, not a general one.
    EXPECT_EQ(e.code, 2);
  }
  EXPECT_EQ(g_logLines, (std::vector<Text>{"I/O Error 2 [2 8 3 2] File=GONE.DAT"}));
}

TEST_F(FileIoTest, RangeErrorsKeepValueAndBounds) {
  EXPECT_GT(RangeErrInfo.lower, RangeErrInfo.upper);  // nothing recorded yet
  // A value inside its bounds returns quietly; the record checked below comes from the second
  // call, with upper bound 11 and not 10.
  RangeCheck(5, 1, 10);
  try {
    RangeCheck(12, 1, 11);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
  EXPECT_EQ(RangeErrInfo.value, 12);
  EXPECT_EQ(RangeErrInfo.lower, 1);
  EXPECT_EQ(RangeErrInfo.upper, 11);
}

TEST_F(FileIoTest, CopyKeepsDateAndRefusesToCopyAFileOntoItself) {
  // More than 64 KiB, so a length kept in 16 bits would show: 70000 would shrink to 4464.
  box.Write("SRC.DAT", std::string(70000, 'q'));
  // Two days old, so a target that merely got the time of copying would miss by 48 hours.
  fs::last_write_time(box.Path("SRC.DAT"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_TRUE(CopyFile("SRC.DAT", "DST.DAT"));
  EXPECT_EQ(box.Read("DST.DAT"), box.Read("SRC.DAT"));
  auto t1 = fs::last_write_time(box.Path("SRC.DAT"));
  auto t2 = fs::last_write_time(box.Path("DST.DAT"));
  // DOS file times count in steps of two seconds, so an exact match cannot be asked for.
  EXPECT_LE(std::chrono::abs(t1 - t2), std::chrono::seconds(2));
  // The same file under another spelling would be emptied by the copy.
  EXPECT_FALSE(CopyFile("SRC.DAT", "src.dat"));
  EXPECT_EQ(box.Read("SRC.DAT").size(), 70000u);
  // ... or under another name altogether.
  fs::create_hard_link(box.Path("SRC.DAT"), box.Path("LINK.DAT"));
  // The two names share one inode, so comparing paths is not enough to notice that source and
  // target are the same file.
  EXPECT_FALSE(CopyFile("SRC.DAT", "LINK.DAT"));
  EXPECT_EQ(box.Read("SRC.DAT").size(), 70000u);
  // A source that cannot be opened creates no target.
  EXPECT_FALSE(CopyFile("NONE.DAT", "NEW.DAT"));
  EXPECT_EQ(IoErrCode, 2);
  EXPECT_FALSE(box.Exists("NEW.DAT"));
}

TEST_F(FileIoTest, ACopyThatFailsMidwayLeavesNoTarget) {
  box.Write("BIG.DAT", std::string(200000, 'b'));
  // A file-size limit makes the second block's write fail as a full disk would.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // afterwards.
  small.rlim_cur = 50000;
  // By default this signal ends the process. Ignored, it lets the write return an error that
  // CopyFile can handle.
  auto oldSig = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = CopyFile("BIG.DAT", "PART.DAT");
  // Limit and signal handling go back before the first check, so that neither reaches test output
  // or later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSig);
  EXPECT_FALSE(ok);
  EXPECT_EQ(IoErrCode, 101);
  // The failure is booked on the target, since it was the write that failed and not the read.
  EXPECT_EQ(IoFileName, "PART.DAT");
  EXPECT_FALSE(box.Exists("PART.DAT"));
  EXPECT_EQ(platform::OpenHandleCount(), 0);
}

TEST_F(FileIoTest, MoveRenamesWithinADriveAndCopiesAcrossFileSystems) {
  fs::create_directories(box.Path("A"));
  box.Write("A/ONE.DAT", "one");
  ino_t ino = Inode("A/ONE.DAT");
  ASSERT_TRUE(MoveFile("C:\\A\\ONE.DAT", "C:\\A\\TWO.DAT"));
  // The same inode under the new name proves a rename; a copy followed by an erase would have made
  // a new one.
  EXPECT_EQ(Inode("A/TWO.DAT"), ino);
  EXPECT_FALSE(box.Exists("A/ONE.DAT"));
  // Same drive, target exists: the rename fails, the copy replaces the target.
  box.Write("A/THREE.DAT", "old");
  ASSERT_TRUE(MoveFile("C:\\A\\TWO.DAT", "C:\\A\\THREE.DAT"));
  EXPECT_EQ(box.Read("A/THREE.DAT"), "one");
  EXPECT_FALSE(box.Exists("A/TWO.DAT"));

  // The process number keeps test runs going on at the same time out of each other's folder.
  std::string other = "/dev/shm/quor-move-" + std::to_string(getpid());
  struct stat a {}, b {};
  // A rename fails only between different devices, so without a second one the copying branch
  // cannot be reached. The checks above have already run by then.
  if (stat("/dev/shm", &b) != 0 || stat(box.dir.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  fs::create_directories(other);
  platform::SetDriveRoot('E', other);
  bool moved = MoveFile("C:\\A\\THREE.DAT", "E:\\THREE.DAT");
  std::string there;
  bool read = ReadWholeFile("E:\\THREE.DAT", there);
  // This folder lies outside the box, so it is removed here, after the results are stored and
  // before they are checked.
  fs::remove_all(other);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(read);
  EXPECT_EQ(there, "one");
  EXPECT_FALSE(box.Exists("A/THREE.DAT"));
}

TEST_F(FileIoTest, CopyFilesCopiesEveryMatchOrFailsOnNone) {
  fs::create_directories(box.Path("IN"));
  fs::create_directories(box.Path("OUT"));
  EXPECT_FALSE(CopyFiles("C:\\IN\\*.TXT", "C:\\OUT"));
  EXPECT_EQ(IoErrCode, 18);
  // Each file holds its own name, so contents that end up under another name are noticed.
  for (const char* n : {"a.txt", "B.TXT", "c.Txt", "d.dat"}) box.Write(std::string("IN/") + n, n);
  // A folder whose name fits the mask must not be taken for a file.
  fs::create_directories(box.Path("IN/SUB.TXT"));
  ASSERT_TRUE(CopyFiles("C:\\IN\\*.TXT", "C:\\OUT"));
  std::set<std::string> out;
  for (auto& e : fs::directory_iterator(box.Path("OUT"))) out.insert(e.path().filename());
  // A set, because the order of a directory listing is not fixed. Matching ignores case, yet the
  // names keep their spelling.
  EXPECT_EQ(out, (std::set<std::string>{"a.txt", "B.TXT", "c.Txt"}));
  EXPECT_EQ(box.Read("OUT/B.TXT"), "B.TXT");
  // Into the folder they come from: nothing may be emptied.
  CopyFiles("C:\\IN\\*.TXT", "C:\\in");
  EXPECT_EQ(box.Read("IN/B.TXT"), "B.TXT");
  EXPECT_EQ(box.Read("IN/a.txt"), "a.txt");
}

TEST_F(FileIoTest, AttributesFindFilesChangedSinceTheyWereCleared) {
  fs::create_directories(box.Path("WORK"));
  box.Write("WORK/OLD.TXT", "o");
  box.Write("WORK/KEEP.TXT", "k");
  ASSERT_TRUE(ClearAttrs("C:\\WORK\\"));
  EXPECT_EQ(FindWithAttr("C:\\WORK", "*.*", 0x20), "");
  // With 0 no attribute is demanded, so cleared files match too. KEEP.TXT is returned although
  // OLD.TXT was written first.
  EXPECT_EQ(FindWithAttr("C:\\WORK", "*.*", 0), "KEEP.TXT");
  box.Write("WORK/NEW.TXT", "n");  // a child program's file
  EXPECT_EQ(FindWithAttr("C:\\WORK", "*.*", 0x20), "NEW.TXT");
  box.Write("WORK/NEW.TXT", "again");
  ASSERT_TRUE(ClearAttrs("C:\\WORK"));
  // A file that appeared after the first clearing has to be cleared as well, even when rewritten
  // in between.
  EXPECT_EQ(FindWithAttr("C:\\WORK", "*.*", 0x20), "");
  ASSERT_TRUE(SetArchiveAttr("C:\\WORK", "O*.*"));
  EXPECT_EQ(FindWithAttr("C:\\WORK", "O*.*", 0x20), "OLD.TXT");
  EXPECT_EQ(FindWithAttr("C:\\WORK", "K*.*", 0x20), "");
}

TEST_F(FileIoTest, TempNamesAreCreatedExclusively) {
  fs::create_directories(box.Path("TMP"));
  Text a = "C:\\TMP", b = "C:\\TMP\\";
  ASSERT_TRUE(TempName(a, 80));
  ASSERT_TRUE(TempName(b, 80));
  // Seven characters of folder with its backslash plus eight letters; the backslash is added when
  // the folder came without one.
  ASSERT_EQ(a.size(), 15u);
  EXPECT_EQ(a.substr(0, 7), "C:\\TMP\\");
  for (char c : a.substr(7)) EXPECT_TRUE(c >= 'A' && c <= 'Z') << a;
  EXPECT_NE(a, b);
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(FileSizeOf(a), 0);
  Text c = "C:\\TMP";
  // One less than the 15 characters needed, so the call must refuse instead of returning a
  // shortened name.
  EXPECT_FALSE(TempName(c, 14));
  Text d = "C:\\NODIR";
  EXPECT_FALSE(TempName(d, 80));
  EXPECT_EQ(IoErrCode, 3);
}

TEST_F(FileIoTest, ChangeDirDropsATrailingBackslashButKeepsRoots) {
  fs::create_directories(box.Path("Sub/Deep"));
  ASSERT_TRUE(ChangeDir("C:\\SUB\\"));
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\SUB");
  ASSERT_TRUE(ChangeDir("deep"));
  // The folder on disk is "Deep", but the current path keeps the spelling that was passed in.
  EXPECT_EQ(FExpand("X.DAT"), "C:\\SUB\\deep\\X.DAT");
  // The backslash has to stay here: in DOS a bare "C:" means the current folder of that drive, not
  // its root.
  ASSERT_TRUE(ChangeDir("C:\\"));
  EXPECT_EQ(platform::CurrentDosDir(), "C:\\");
  EXPECT_FALSE(ChangeDir("C:\\NONE\\"));
  EXPECT_EQ(IoErrCode, 3);
  EXPECT_EQ(IoFileName, "C:\\NONE\\");
  EXPECT_TRUE(MakeDir("NEU"));
  EXPECT_TRUE(ChangeDir("NEU"));
  // Leaves the folder first, since the current folder is not one to remove.
  EXPECT_TRUE(ChangeDir(".."));
  EXPECT_TRUE(RemoveDir("NEU"));
}

TEST_F(FileIoTest, DriveFoldersComeFromOneSetting) {
  fs::create_directories(box.Path("cd"));
  box.Write("cd/README.TXT", "cd");
  Text bad;
  // Entries are split at semicolons, blanks around them do not matter and the drive letter may be
  // lower case. Only the first bad entry is reported, and the valid one before it still takes
  // effect, as the read from D: shows.
  EXPECT_FALSE(SetDriveRoots(" d=" + box.dir + "cd ; 7=/x;E", bad));
  EXPECT_EQ(bad, "7=/x");
  std::string back;
  ASSERT_TRUE(ReadWholeFile("D:\\readme.txt", back));
  EXPECT_EQ(back, "cd");
  // On the host this path would lead back to an existing file, but ".." must not climb above the
  // root of a drive.
  EXPECT_FALSE(FileExists("D:\\..\\cd\\README.TXT"));
  EXPECT_TRUE(FileExists("C:\\CD\\README.TXT"));
}

TEST_F(FileIoTest, AppendedTextsHonourTheModeAndEndBeforeCharacter26) {
  box.Write("LIST.TXT", "eins\r\nzwei\r\n\x1A");
  TextFile t;
  ASSERT_TRUE(AppendText(t, "LIST.TXT", ModeReadWriteDenyWrite));
  RecFile other;
  EXPECT_FALSE(OpenFile(other, "LIST.TXT", ModeReadWriteDenyWrite, 1));
  EXPECT_EQ(IoExtError.code, 32);
  // The new line has to take the place of the end character; written behind it, "drei" would not
  // be seen by the reading loop below.
  ASSERT_TRUE(WriteLnText(t, "drei"));
  ASSERT_TRUE(CloseText(t));
  ASSERT_TRUE(AppendText(t, "NEU.TXT", ModeReadWriteDenyWrite));  // created when missing
  ASSERT_TRUE(WriteText(t, "x"));
  ASSERT_TRUE(CloseText(t));
  EXPECT_EQ(box.Read("NEU.TXT"), "x");

  // One line for each kind of ending: CR LF, LF alone, CR alone and the end character, behind
  // which nothing is read.
  box.Write("MIXED.TXT", "a\r\nb\nc\rd\x1Aignored");
  ASSERT_TRUE(ResetText(t, "LIST.TXT"));
  std::vector<Text> lines;
  Text l;
  while (ReadLnText(t, l)) lines.push_back(l);
  CloseText(t);
  EXPECT_EQ(lines, (std::vector<Text>{"eins", "zwei", "drei"}));
  lines.clear();
  ASSERT_TRUE(ResetText(t, "MIXED.TXT"));
  while (ReadLnText(t, l)) lines.push_back(l);
  EXPECT_TRUE(EofText(t));
  CloseText(t);
  EXPECT_EQ(lines, (std::vector<Text>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace quor
