/*
 * Checks how DOS path texts become host paths below a temporary folder: names are looked up
 * without regard to case, dots resolved, drives given their roots and devices picked out. The box
 * folder, drive roots and current directory are state of the whole process, so the fixture resets
 * them around each test.
 */
#include "platform/dospath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/harness.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

struct DosPathTest : ::testing::Test {
  test::TempBox box;
  std::string root;
  void SetUp() override {
    ResetPaths();
    // Cuts the closing slash, so that root + "/X" has just one.
    root = box.dir.substr(0, box.dir.size() - 1);
    SetBoxFolder(root);
  }
  void TearDown() override { ResetPaths(); }
};

TEST_F(DosPathTest, ExistingNamesAreFoundWhateverTheirCase) {
  fs::create_directories(box.Path("Log"));
  box.Write("Log/QCall.Log", "x");
  for (const char* spelling : {"C:\\LOG\\QCall.Log", "C:\\log\\qcall.log", "\\Log\\QCALL.LOG", "log/QCall.LOG"})
    EXPECT_EQ(MapPath(spelling), root + "/Log/QCall.Log") << spelling;
}

TEST_F(DosPathTest, NewNamesKeepTheirSpellingBelowExistingFolders) {
  fs::create_directories(box.Path("Net"));
  // Net is spelled as on the disk, not as asked for; the parts that do not exist yet keep the
  // caller's spelling.
  EXPECT_EQ(MapPath("C:\\NET\\NeuDir\\Datei.TXT"), root + "/Net/NeuDir/Datei.TXT");
}

TEST_F(DosPathTest, DotsResolveInTheTextAndNeverLeaveTheRoot) {
  EXPECT_EQ(MapPath("C:\\A\\.\\B\\..\\C.DAT"), root + "/A/C.DAT");
  EXPECT_EQ(MapPath("C:\\A\\.."), root);
  std::string host = "unchanged";
  EXPECT_FALSE(MapDosPath("C:\\A\\..\\..\\etc\\passwd", host));
  // A refused path empties the result, so an old value cannot be taken for the answer.
  EXPECT_TRUE(host.empty());
  EXPECT_FALSE(MapDosPath("..\\x", host));
  EXPECT_FALSE(MapDosPath("C:\\...\\x", host));
  EXPECT_FALSE(MapDosPath("", host));
}

TEST_F(DosPathTest, DrivesMapToTheBoxFolderUnlessGivenARoot) {
  EXPECT_EQ(MapPath("D:\\X"), root + "/X");
  fs::create_directories(box.Path("e-drive"));
  SetDriveRoot('e', root + "/e-drive");
  EXPECT_EQ(MapPath("E:\\X"), root + "/e-drive/X");
  std::string host;
  // The drive's own root is the limit, even though the folder above it still lies inside the box.
  EXPECT_FALSE(MapDosPath("E:\\..\\X", host));
}

TEST_F(DosPathTest, RelativePathsFollowTheCurrentDirectory) {
  fs::create_directories(box.Path("Temp/Sub"));
  EXPECT_TRUE(ChangeDosDir("C:\\TEMP"));
  EXPECT_EQ(CurrentDosDir(), "C:\\TEMP");
  EXPECT_EQ(MapPath("sub\\f.txt"), root + "/Temp/Sub/f.txt");
  Text full;
  EXPECT_TRUE(ExpandDosPath("..\\X.DAT", full));
  EXPECT_EQ(full, "C:\\X.DAT");
  EXPECT_TRUE(ExpandDosPath("SUB\\", full));
  // The closing backslash is kept, and the capitals stay as typed although the folder on disk is
  // Sub.
  EXPECT_EQ(full, "C:\\TEMP\\SUB\\");
  EXPECT_FALSE(ChangeDosDir("C:\\MISSING"));
  EXPECT_EQ(CurrentDosDir(), "C:\\TEMP");
  EXPECT_TRUE(ChangeDosDir("\\"));
  EXPECT_EQ(CurrentDosDir(), "C:\\");
}

TEST_F(DosPathTest, DevicesAreRecognisedInAnyFolderAndWithAnyExtension) {
  int n = 0;
  EXPECT_EQ(DeviceOf("nul"), DosDevice::Nul);
  EXPECT_EQ(DeviceOf("C:\\TEMP\\NUL.TXT"), DosDevice::Nul);
  EXPECT_EQ(DeviceOf("Con"), DosDevice::Con);
  EXPECT_EQ(DeviceOf("COM2", &n), DosDevice::Com);
  EXPECT_EQ(n, 2);
  // The whole name must match, and COM needs its number.
  EXPECT_EQ(DeviceOf("NULL.TXT"), DosDevice::None);
  EXPECT_EQ(DeviceOf("COM"), DosDevice::None);
  EXPECT_EQ(MapPath("nul"), "/dev/null");
  EXPECT_EQ(MapPath("COM1"), "");
}

TEST(DosFileName, ComparesUmlautsWithoutCase) {
  EXPECT_TRUE(SameFileName("\x84rger.txt", "\x8ERGER.TXT"));  // ärger / ÄRGER
  // A trailing blank counts as part of the name.
  EXPECT_FALSE(SameFileName("a.txt", "a.txt "));
}

}  // namespace
}  // namespace quor::platform
