/*
 * Runs the DOS file calls against real files in a temporary folder: opening, sharing, reading,
 * searching, attributes, times and renaming. The fixture maps that folder as the root for DOS
 * paths and resets the mapping around each test, since it is shared by the whole process. A failed
 * call leaves its details in LastDosError until a later failure replaces them, so they are checked
 * right after the call. Handles are host descriptors, which lets the tests look at them with
 * fcntl.
 */
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/dospath.h"
#include "support/harness.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

struct DosFileTest : ::testing::Test {
  // As a member of the fixture it is destroyed after TearDown, so the paths no longer point into
  // the folder when it goes.
  test::TempBox box;
  void SetUp() override {
    ResetPaths();
    SetBoxFolder(box.dir);
  }
  void TearDown() override { ResetPaths(); }
};

TEST_F(DosFileTest, MissingFileAndMissingFolderGiveTheirDosCodes) {
  EXPECT_LT(DosOpen("NOPE.DAT", 0xC0), 0);
  EXPECT_EQ(LastDosError().code, 2);
  EXPECT_EQ(LastDosError().ext, 2);
  EXPECT_EQ(LastDosError().cls, 8);  // not found
  // LastDosError can be read again and again, while DosResult clears its code as it hands it over.
  EXPECT_EQ(DosResult(), 2);
  EXPECT_EQ(DosResult(), 0);  // taken once
  EXPECT_LT(DosOpen("NODIR\\NOPE.DAT", 0xC0), 0);
  EXPECT_EQ(LastDosError().code, 3);
  // A path that would climb above the root gets the same code as a missing folder, not one of its
  // own.
  EXPECT_LT(DosOpen("..\\OUTSIDE.DAT", 0xC0), 0);
  EXPECT_EQ(LastDosError().code, 3);
  int h = DosCreateNew("NEW.DAT", 0x02);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(DosClose(h));
  EXPECT_LT(DosCreateNew("NEW.DAT", 0x02), 0);
  EXPECT_EQ(LastDosError().code, 80);
}

TEST_F(DosFileTest, HostErrorsBecomeTheirDosCodes) {
  // ENOENT alone does not tell a missing file from a missing folder. THERE exists, so THERE/X.DAT
  // gives 2, while GONE/X.DAT gives 3.
  fs::create_directories(box.Path("THERE"));
  struct Case {
    int err;
    std::string path;  // beside the file: its folder decides between 2 and 3
    std::uint16_t code;
  } cases[] = {
      {ENOENT, box.Path("THERE/X.DAT"), 2}, {ENOENT, box.Path("GONE/X.DAT"), 3},
      {ENOTDIR, "", 3},                     {EMFILE, "", 4},
      {EACCES, "", 5},                      {EPERM, "", 5},
      {EROFS, "", 5},                       {EEXIST, "", 80},
      {ENOSPC, "", 101},                    {EDQUOT, "", 101},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err, c.path).code, c.code) << c.err;
  EXPECT_EQ(DosErrorFromErrno(ENOSPC).ext, 39);  // disk full, for the error line
}

TEST_F(DosFileTest, TooManyOpenFilesIsCode4) {
  box.Write("ONE.DAT", "1");
  int h = DosOpen("ONE.DAT", 0x40);
  ASSERT_GE(h, 0);
  // The limit at the lowest free descriptor: the next open needs one more.
  int lowest = fcntl(h, F_DUPFD, 0);
  // The duplicate only served to find the number and must be free again. A limit of n allows
  // descriptors up to n - 1: if lowest is 7, the next open would need 7 and fails.
  close(lowest);
  struct rlimit saved {};
  getrlimit(RLIMIT_NOFILE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered; a lowered hard limit could not be raised again without
  // privileges.
  small.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
  int more = DosOpen("ONE.DAT", 0x40);
  // The limit holds for the whole process, so it is put back before anything is checked or another
  // file is opened.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_LT(more, 0);
  EXPECT_EQ(LastDosError().code, 4);
  if (more >= 0) DosClose(more);
  DosClose(h);
}

TEST_F(DosFileTest, SharingModesBetweenTwoOpensOfOneProcess) {
  box.Write("DATA.DAT", "12345");
  struct Case {
    // DOS open modes: the low bits give the access, 0 for reading and 2 for reading and writing;
    // bits 4 to 6 give the sharing, 1 deny all, 2 deny write, 3 deny read, 4 deny none, and 0 is
    // compatibility. So 0xA2 is 0x80 + 0x20 + 2: it reads and writes and denies other writers.
    std::uint8_t first, second;
    bool ok;
  } cases[] = {
      {0xA0, 0xA0, true},   // two readers denying writers
      {0xA0, 0xA2, false},  // a writer against a reader that denies writing
      {0xA2, 0xA2, false},
      {0xA2, 0xC0, true},   // a reader that denies nothing beside a writer that denies writing
      {0xC0, 0xA2, true},
      {0x02, 0xA0, false},  // compatibility writer, then deny-write
      {0xA0, 0x02, false},
      {0x02, 0x02, true},
      {0x12, 0xC0, false},  // deny all
      {0xC0, 0x30 | 0x02, false},  // deny read against an existing reader
  };
  // Each open is held against the other in both directions. 0xA0 then 0xA2 fails because the
  // second wants to write and the first denies it; 0xC0 then 0xA2 passes because the first only
  // reads and denies nothing.
  for (const auto& c : cases) {
    int a = DosOpen("DATA.DAT", c.first);
    ASSERT_GE(a, 0);
    // The other spelling shows that sharing is decided by the file and not by the text of its
    // name.
    int b = DosOpen("data.dat", c.second);
    EXPECT_EQ(b >= 0, c.ok) << std::hex << int(c.first) << " " << int(c.second);
    if (b < 0) {
      EXPECT_EQ(LastDosError().code, 5);
      EXPECT_EQ(LastDosError().ext, kErrSharing);
      EXPECT_EQ(LastDosError().cls, 10);  // locked
    } else {
      DosClose(b);
    }
    DosClose(a);
  }
  // Closing releases: the conflicting mode now opens.
  int a = DosOpen("DATA.DAT", 0xA2);
  ASSERT_GE(a, 0);
  DosClose(a);
  a = DosOpen("DATA.DAT", 0xA2);
  EXPECT_GE(a, 0);
  DosClose(a);
  // A handle left open by one of the cases above would be counted here.
  EXPECT_EQ(OpenHandleCount(), 0);
}

TEST_F(DosFileTest, SharingConflictBetweenTwoProcesses) {
  box.Write("SHARED.DAT", "x");
  // Two pipes keep the processes in step: the child reports on ready when its open is done, and
  // holds the file until a byte comes on done. Without them the parent might open first and see no
  // conflict.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int h = DosOpen("SHARED.DAT", 0xA2);
    char c = h >= 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // Leaves without running the test's own cleanup, which belongs to the parent, and without
    // DosClose, so that the end of the process has to release the locks.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_LT(DosOpen("SHARED.DAT", 0xA2), 0);
  EXPECT_EQ(LastDosError().code, 5);
  EXPECT_EQ(LastDosError().ext, kErrSharing);
  int r = DosOpen("SHARED.DAT", 0xC0);  // reading beside it is fine
  EXPECT_GE(r, 0);
  DosClose(r);
  (void)!write(done[1], "x", 1);
  int status = 0;
  // Only after this is the child surely gone, and its locks with it.
  waitpid(pid, &status, 0);
  int h = DosOpen("SHARED.DAT", 0xA2);  // the child's end released its locks
  EXPECT_GE(h, 0);
  DosClose(h);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(DosFileTest, HandlesAreCloseOnExecAndReadWriteSeek) {
  int h = DosCreate("F.DAT", 0x02);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(fcntl(h, F_GETFD) & FD_CLOEXEC);
  ASSERT_TRUE(DosWrite(h, "hello world", 11));
  EXPECT_TRUE(DosCommit(h));
  std::int64_t size = 0;
  EXPECT_TRUE(DosFileSize(h, size));
  EXPECT_EQ(size, 11);
  ASSERT_TRUE(DosSeek(h, 6));
  char buf[16];
  std::size_t got = 0;
  // A read that meets the end of the file still succeeds: it asks for 16 bytes, and got reports
  // the 5 that were left.
  EXPECT_TRUE(DosRead(h, buf, sizeof buf, got));
  EXPECT_EQ(std::string(buf, got), "world");
  EXPECT_TRUE(DosClose(h));
  EXPECT_FALSE(DosClose(h));
  EXPECT_EQ(LastDosError().code, 6);
  // Create empties an existing file.
  h = DosCreate("f.dat", 0x02);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(DosFileSize(h, size));
  EXPECT_EQ(size, 0);
  DosClose(h);
  EXPECT_FALSE(fs::exists(box.Path("f.dat")));  // found under its own spelling
}

TEST_F(DosFileTest, PositionalReadsAndWritesLeaveTheFilePosition) {
  int h = DosCreate("P.DAT", 0x02);
  ASSERT_GE(h, 0);
  ASSERT_TRUE(DosWrite(h, "abc", 3));
  ASSERT_TRUE(DosWriteAt(h, 6, "xyz", 3));  // beyond the end: the gap reads as zeros
  char buf[16];
  std::size_t got = 0;
  // The file is now 9 bytes long: abc, three zeros, xyz. From offset 2 that leaves 7, and the
  // expected text needs its length given because of the zeros in it.
  ASSERT_TRUE(DosReadAt(h, 2, buf, sizeof buf, got));
  EXPECT_EQ(std::string(buf, got), std::string("c\0\0\0xyz", 7));
  EXPECT_TRUE(DosReadAt(h, 100, buf, sizeof buf, got));
  EXPECT_EQ(got, 0u);
  std::int64_t pos = -1;
  EXPECT_TRUE(DosTell(h, pos));
  // Still where the DosWrite of three bytes left it.
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(DosReadAt(h, -1, buf, 1, got));
  EXPECT_EQ(LastDosError().code, 25);
  DosClose(h);
}

TEST_F(DosFileTest, TheNulDeviceTakesAnyNumberOfWriters) {
  // On a real file two opens with 0xA2 would conflict, as the sharing table shows. The second name
  // is the same device in spite of its folder and extension.
  int a = DosCreate("NUL", 0xA2);
  int b = DosCreate("C:\\TEMP\\nul.txt", 0xA2);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(DosWrite(a, "gone", 4));
  DosClose(a);
  DosClose(b);
}

TEST(DosMask, NameAndExtensionMatchApart) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},     {"*.*", "a.b.c", true},      {"*", "README", true},
      {"*", "READ.ME", false},     {"*.TXT", "notes.txt", true}, {"*.TXT", "notes.txt.bak", false},
      {"Q*.LOG", "QCall.Log", true}, {"Q*.LOG", "Call.Log", false}, {"FILE????.TXT", "FILE.TXT", true},
      {"FILE????.TXT", "FILE12345.TXT", false}, {"?.A", "x.a", true}, {"?.A", ".a", true},
      {"*.", "NOEXT", true},       {"*.", "X.E", false},        {"A*.*", "arc.zip", true},
      {"*.T?T", "a.TXT", true},    {"*.T?T", "a.TT", false},     {"*.T?T", "a.TAB", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchDosMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST_F(DosFileTest, FindFollowsMaskAndAttributes) {
  box.Write("B.TXT", "b");
  box.Write("a.txt", "a");
  box.Write("C.DAT", "c");
  fs::create_directories(box.Path("SUB.TXT"));
  box.Write("H.TXT", "h");
  ASSERT_TRUE(DosSetAttr("H.TXT", kAttrHidden | kAttrArchive));

  auto names = [](const Text& mask, std::uint8_t attr) {
    std::string all;
    DosSearch s;
    for (bool ok = DosFindFirst(mask, attr, s); ok; ok = DosFindNext(s)) all += s.name + " ";
    return all;
  };
  // Attribute 0 leaves out the hidden file and the folder; asking for them below adds them to the
  // plain files. Names come in byte order, capitals first, which is why B.TXT stands before a.txt.
  EXPECT_EQ(names("*.TXT", 0), "B.TXT a.txt ");
  EXPECT_EQ(LastDosError().code, kErrNoMoreFiles);
  EXPECT_EQ(names("C:\\*.txt", kAttrHidden | kAttrDirectory), "B.TXT H.TXT SUB.TXT a.txt ");
  EXPECT_EQ(names("*.ZIP", 0), "");
  // A search without a match ends with the same code as one that has run out, while a missing
  // folder gives 3.
  EXPECT_EQ(LastDosError().code, kErrNoMoreFiles);
  EXPECT_EQ(names("MISSING\\*.*", 0), "");
  EXPECT_EQ(LastDosError().code, 3);

  DosSearch s;
  ASSERT_TRUE(DosFindFirst("C.DAT", 0, s));
  EXPECT_EQ(s.size, 1);
  EXPECT_EQ(s.attr, kAttrArchive);
}

TEST_F(DosFileTest, ArchiveBitCountsChangesMadeAfterItWasCleared) {
  box.Write("A.DAT", "one");
  std::uint8_t a = 0;
  ASSERT_TRUE(DosGetAttr("A.DAT", a));
  EXPECT_EQ(a, kAttrArchive);  // a new file
  ASSERT_TRUE(DosSetAttr("A.DAT", 0));
  ASSERT_TRUE(DosGetAttr("a.dat", a));
  EXPECT_EQ(a, 0);
  {
    // A change by another program (the archiver, the shell) sets it again.
    std::ofstream(box.Path("A.DAT"), std::ios::app) << "two";
  }
  ASSERT_TRUE(DosGetAttr("A.DAT", a));
  EXPECT_EQ(a, kAttrArchive);

  ASSERT_TRUE(DosSetAttr("A.DAT", kAttrReadOnly | kAttrSystem));
  ASSERT_TRUE(DosGetAttr("A.DAT", a));
  EXPECT_EQ(a, kAttrReadOnly | kAttrSystem);
  // The new attributes replace the old set and are not added to it: read-only and system are gone
  // afterwards.
  ASSERT_TRUE(DosSetAttr("A.DAT", kAttrArchive));
  ASSERT_TRUE(DosGetAttr("A.DAT", a));
  EXPECT_EQ(a, kAttrArchive);
  EXPECT_FALSE(DosGetAttr("NONE.DAT", a));
  EXPECT_EQ(LastDosError().code, 2);
}

TEST_F(DosFileTest, PackedTimesKeepTheirBitLayout) {
  // 31.12.1999 23:59:58
  std::uint32_t packed = (19u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  // From the top: 7 bits for the years since 1980, 4 for the month, 5 for the day, 5 for the hour,
  // 6 for the minute and 5 for half the seconds. 19 is 1999 and 29 is 58 seconds; an odd second
  // has no place in this form.
  EXPECT_EQ(PackDosTime(UnpackDosTime(packed)), packed);
  int h = DosCreate("T.DAT", 0x02);
  ASSERT_GE(h, 0);
  ASSERT_TRUE(DosSetFTime(h, packed));
  std::uint32_t back = 0;
  ASSERT_TRUE(DosGetFTime(h, back));
  EXPECT_EQ(back, packed);
  DosClose(h);
}

TEST_F(DosFileTest, RenameRefusesAnExistingTargetButAllowsANewSpelling) {
  box.Write("A.DAT", "a");
  box.Write("B.DAT", "b");
  EXPECT_FALSE(DosRename("A.DAT", "B.DAT"));
  EXPECT_EQ(LastDosError().code, 5);
  EXPECT_TRUE(DosRename("A.DAT", "a2.dat"));
  EXPECT_EQ(box.Read("a2.dat"), "a");
  // Overwrites the existing target that DosRename refused above, and the old name is gone
  // afterwards.
  EXPECT_TRUE(DosReplace("a2.dat", "B.DAT"));
  EXPECT_EQ(box.Read("B.DAT"), "a");
  EXPECT_FALSE(DosErase("a2.dat"));
  EXPECT_EQ(LastDosError().code, 2);
  EXPECT_GT(DosFreeSpace("C:\\"), 0);
  EXPECT_TRUE(DosSameFile("b.dat", "C:\\B.DAT"));
}

}  // namespace
}  // namespace quor::platform
