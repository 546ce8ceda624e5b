// The archivers: the table from the configuration, recognition by signature (real archives and
// made-up DOS programs), the caller's choice, and the shipped PACKER and ArcCheck run with the
// real archivers on a caller's line.
#include "files/q7packer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "line/q7exec.h"
#include "line/q7raw.h"
#include "platform/dospath.h"
#include "store/q7usrdat.h"
#include "support/configbox.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are created first, because an ofstream does not create them and would
// fail without a word. Binary mode keeps CR LF and NUL bytes as given, and the temporary stream is
// closed at the end of the statement, so the whole file is on disk when the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The CRC-32 that ZIP headers carry, computed bit by bit: it starts from all ones and is inverted
// at the end. An unpacker compares this value with the data, so made-up members need a correct one
// to be unpacked at all.
std::uint32_t Crc32(const std::string& s) {
  std::uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : s) {
    c ^= b;
    // The term 0 - (c & 1) is all ones when the bit shifted out is 1 and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
  }
  return ~c;
}

// Gives the n low bytes of v, lowest first, whatever the byte order of the host: Le(0x031E, 2)
// yields 1E 03. The range for n is 0 to 4, since a shift by 32 or more is undefined for this type.
std::string Le(std::uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// A ZIP of stored members, as a hostile sender might make it; a mode of 0120777 is a link.
struct ZipMember {
  std::string name, data;
  // Octal Unix mode: a regular file with rw-r--r--. MakeZip passes it on unchanged, so the file
  // type bits count too.
  std::uint32_t mode = 0100644;
};
// Builds the archive in two strings, the local headers with their data and the central directory,
// and joins them behind the loop. Names go in as given, including "..", leading slashes and
// leading hyphens, which an ordinary zip command would alter or refuse.
std::string MakeZip(const std::vector<ZipMember>& members) {
  std::string out, central;
  for (const auto& m : members) {
    // This run of fields is the same in the local and the central header: version 1.0, no flags,
    // method 0 (stored), no time, the CRC, both sizes, the name length and no extra field. Stored
    // data makes the packed and the unpacked size equal.
    std::string common = Le(10, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(Crc32(m.data), 4) +
                         Le(static_cast<std::uint32_t>(m.data.size()), 4) +
                         Le(static_cast<std::uint32_t>(m.data.size()), 4) +
                         Le(static_cast<std::uint32_t>(m.name.size()), 2) + Le(0, 2);
    // Must come before `out` grows, because out.size() is here the offset of this member's local
    // header, 0 for the first one. The high byte 3 in 0x031E marks the entry as made on Unix, so
    // the upper half of the attributes is read as a mode and 0120777 becomes a symbolic link.
    central += "PK\x01\x02" + Le(0x031E, 2) + common + Le(0, 2) + Le(0, 2) + Le(0, 2) +
               Le(m.mode << 16, 4) + Le(static_cast<std::uint32_t>(out.size()), 4) + m.name;
    out += "PK\x03\x04" + common + m.name + m.data;
  }
  std::uint32_t n = static_cast<std::uint32_t>(members.size());
  // The end record names the member count twice, for this disk and in total, then the size of the
  // central directory and its offset. That offset is out.size(), because the directory follows the
  // members directly.
  return out + central + "PK\x05\x06" + Le(0, 4) + Le(n, 2) + Le(n, 2) +
         Le(static_cast<std::uint32_t>(central.size()), 4) +
         Le(static_cast<std::uint32_t>(out.size()), 4) + Le(0, 2);
}

// A DOS program header: last-page byte count and page count, then `tail` at `at`.
std::string DosProgram(int lastPage, int pages, std::size_t at, const std::string& tail) {
  // `at` must be at least 6, or the header written over the start of s would push the tail away
  // from its place.
  std::string s(at, '\0');
  // DOS counts pages of 512 bytes, and a last-page count of 0 means a full page. So (0x10, 2)
  // describes an image of 512 + 16 = 528 bytes and (0, 2) one of 1024; a tail placed there lies
  // directly behind the program image.
  s.replace(0, 6, "MZ" + Le(static_cast<std::uint32_t>(lastPage), 2) +
                      Le(static_cast<std::uint32_t>(pages), 2));
  return s + tail + std::string(600, '\0');
}

class PackerTest : public test::CallerLineTest {
 protected:
  void SetUp() override {
    CallerLineTest::SetUp();
    ExecInit();
    ComSpec = "\\command.com";
    QuorPath = "C:\\";
    BatchExecPath = "C:\\";
    PackerInit();
    for (const char* s : {"PACKER", "ArcCheck"})
      fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/" + s, box + "/" + s);
    ASSERT_TRUE(platform::ChangeDosDir("C:\\"));
  }
  void TearDown() override {
    std::filesystem::current_path("/tmp");  // the box folder goes
    CallerLineTest::TearDown();
  }
  std::string Host(const std::string& rel) { return box + "/" + rel; }
  // The chain of commands counts as one, so a failing step fails the call. The assertion leaves
  // only this helper, not the test that called it: the test is marked as failed but runs on.
  void Sh(const std::string& command) {
    ASSERT_EQ(std::system(("cd '" + box + "' && { " + command + "; } >/dev/null 2>&1").c_str()), 0)
        << command;
  }
};

TEST_F(PackerTest, BuiltInTableAndChoiceText) {
  // The text does not follow the table one to one: entry 0, the choice of no packer, stands last,
  // and entry 5 does not appear although PackerIndex finds it.
  EXPECT_EQ(PackerAuswahl,
            "(Z)IP v1.1, (A)RC, (L)Harc, Z(O)O, AR(J), Z(I)P v2.0, L(H)A, (K)ein Packer");
  EXPECT_EQ(Packers[0].Select, 'K');
  EXPECT_EQ(Packers[8].IDstring, "-lh5-");
  EXPECT_EQ(Packers[4].IDoffset, 20);
  EXPECT_TRUE(Packers[1].ShowOutput);
  EXPECT_DOUBLE_EQ(Packers[6].PackRate, 0.6);
  // An entry not in use has a zero letter. That is why PackerIndex(0) below must give 255 and not
  // the number of such an entry.
  EXPECT_FALSE(Packers[9].Select);
  EXPECT_EQ(PackerIndex('z'), 5);
  EXPECT_EQ(PackerIndex('K'), 0);
  EXPECT_EQ(PackerIndex('Q'), 255);
  EXPECT_EQ(PackerIndex(0), 255);
}

TEST_F(PackerTest, ArchivTypOfRealArchivesAndMadeUpFiles) {
  std::string text = "Eine Zeile Text, die sich gut packen laesst. ";
  // Six doublings make 45 * 64 = 2880 characters of repeated text, enough for the archivers to
  // compress it. The single "x" in the other file is stored with -0, which gives the two ZIP
  // archives different version bytes.
  for (int i = 0; i < 6; ++i) text += text;
  WriteFile(Host("A.TXT"), text);
  WriteFile(Host("S.TXT"), "x");
  Sh("zip -q -0 stored.zip S.TXT && zip -q deflated.zip A.TXT && arj a -y t.arj A.TXT"
     " && arc a t.arc A.TXT && jlha a t.lzh A.TXT");
  // The byte behind PK 03 04 is the ZIP version needed to unpack, times ten. 0x2D is 45, version
  // 4.5, which no entry takes, while 0x14 (20) leads to entry 7.
  std::string zip64 = "PK\x03\x04\x2D";
  // Byte strings with a NUL inside are given with their length, or they would end at the NUL. For
  // the programs made by DosProgram the signature is expected at the end of the image, at 528 and
  // 1024; a page count of 0 leaves no image end to look behind, and the answer is 0.
  struct Case {
    std::string name, bytes;  // bytes empty: the file made above
    int expect;
  } cases[] = {
      {"STORED.ZIP", "", 1},
      {"DEFLATED.ZIP", "", 7},
      {"T.ARJ", "", 6},
      {"T.ARC", "", 2},
      {"T.LZH", "", 8},
      {"LH1.LZH", std::string("\x20\x00-lh1-", 7) + std::string(40, 'x'), 3},
      {"ZIP45.ZIP", zip64 + std::string(40, '\0'), 0},
      {"SFXE.EXE", std::string("\x00PK\x03\x04", 5) + std::string(40, '\0'), 5},
      {"SFX.EXE", DosProgram(0x10, 2, 528, "PK\x03\x04\x14"), 7},
      {"SFXFULL.EXE", DosProgram(0, 2, 1024, "\x60\xEA"), 6},
      {"NOIMAGE.EXE", DosProgram(0x10, 0, 16, "\x1A\x02"), 0},
      {"PLAIN.TXT", "Hallo", 0},
  };
  for (const auto& c : cases) {
    if (!c.bytes.empty()) WriteFile(Host(c.name), c.bytes);
    EXPECT_EQ(ArchivTyp("C:\\" + c.name), c.expect) << c.name;
  }
  // A file that can't be found gives 255, kept apart from 0 for a file that is there but matches
  // no signature.
  EXPECT_EQ(ArchivTyp("C:\\MISSING.ZIP"), 255);
}

TEST_F(PackerTest, ChoiceTakesThePreferenceUnlessModeNAsks) {
  NewUser();
  AktUser->Packer = 'z';  // not offered, still taken
  // No key is queued here: with mode D the stored preference must answer alone.
  EXPECT_EQ(PackerWahl('D'), 5);
  Keys({"J"});
  EXPECT_EQ(PackerWahl('N'), 6);
  EXPECT_NE(Sent().find("Packer: "), std::string::npos);
  // Without a preference mode D has to ask too. K returns 0 for no packer, and Escape returns -1,
  // so a caller must tell these two apart.
  AktUser->Packer = 0;
  Keys({"K"});
  EXPECT_EQ(PackerWahl('D'), 0);
  Keys({"\x1B"});
  EXPECT_EQ(PackerWahl('D'), -1);
}

TEST_F(PackerTest, PackerAndArcCheckWithTheRealArchivers) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "Zeile " + std::to_string(i) + " einer Liste von Dateien\r\n";
  WriteFile(Host("SRC/README.TXT"), text);
  struct Case {
    int entry;
    const char* ext;
    // The entry used for packing and the one recognised afterwards may differ: entry 1 writes a
    // ZIP that is recognised as 7, and entry 3 an LZH recognised as 8.
    int recognised;
  } cases[] = {{1, "ZIP", 7}, {6, "ARJ", 6}, {2, "ARC", 2}, {3, "LZH", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    std::string arc = std::string("OUT/T.") + c.ext;
    fs::create_directories(Host("OUT"));
    ASSERT_TRUE(PackerPacken(c.entry, "C:\\" + arc, "C:\\SRC\\README.TXT"));
    // The current directory is global to the process, so packing has to leave it as it found it.
    EXPECT_EQ(platform::CurrentDosDir(), "C:\\");
    EXPECT_EQ(ArchivTyp("C:\\" + arc), c.recognised);

    ASSERT_TRUE(PackerListe(c.entry, "C:\\" + arc, "C:\\inhalt.$$$"));
    std::istringstream list(test::ReadHostFile(Host("inhalt.$$$")));
    std::string line, header, entry;
    while (std::getline(list, line) && line.find("-----") == std::string::npos) header = line;
    // The loop above stops on the rule of dashes, which leaves the line before it in `header`; the
    // next line read is the first entry.
    std::getline(list, entry);
    EXPECT_FALSE(header.empty());
    EXPECT_GT(entry.size(), 40u) << entry;
    // Compared in upper case, since an archiver may list the name in another case. The cast to
    // unsigned char matters because toupper is undefined for negative values.
    std::string upper = entry;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(upper.find("README.TXT"), std::string::npos) << entry;

    fs::create_directories(Host("DEST"));
    ASSERT_TRUE(PackerEntpacken(c.entry, "C:\\" + arc, "C:\\DEST", "*.*"));
    EXPECT_EQ(test::ReadHostFile(Host("DEST/README.TXT")), text);
    // Exactly one file: unpacking must not leave helper files in the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(Host("DEST")), fs::directory_iterator()), 1);

    // The test of an upload: good, padded by XModem, damaged.
    std::string bytes = test::ReadHostFile(Host(arc));
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'J' (0x4A) into 'j' (0x6A).
    std::string letter(1, static_cast<char>(Packers[c.entry].Select | 0x20));
    // XModem sends blocks of 128 bytes, so 127 fill bytes are the most a good upload can gain. The
    // damaged copy has 8 bytes overwritten in the middle and keeps its length, so only a test of
    // the contents can find it.
    struct Check {
      std::string what, bytes;
      bool bad;
    } checks[] = {{"good", bytes, false},
                  {"padded", bytes + std::string(127, '\x1A'), false},
                  {"damaged",
                   bytes.substr(0, bytes.size() / 2) + std::string(8, '\x55') +
                       bytes.substr(bytes.size() / 2 + 8),
                   true}};
    for (const auto& k : checks) {
      WriteFile(Host("UPLOAD/TEST.ARC"), k.bytes);
      RunCommand("C:\\ArcCheck", {letter, Host("UPLOAD/TEST.ARC")}, false, false);
      EXPECT_EQ(fs::exists(Host("Check.err")), k.bad) << k.what;
      // Removed after each check, or a leftover would make the next good archive look bad.
      fs::remove(Host("Check.err"));
    }
    // A README.TXT left in DEST would let the next archiver pass the comparison without having
    // unpacked anything.
    fs::remove_all(Host("OUT"));
    fs::remove_all(Host("DEST"));
  }
}

TEST_F(PackerTest, OutputOnTheCallersLineWhenShown) {
  WriteFile(Host("A.TXT"), "a");
  Sh("arj a -y t.arj A.TXT");
  fs::create_directories(Host("DEST"));
  ASSERT_TRUE(Packers[6].ShowOutput);
  ASSERT_TRUE(PackerEntpacken(6, "C:\\T.ARJ", "C:\\DEST", "*.*"));
  EXPECT_NE(Sent().find("Extracting A.TXT"), std::string::npos) << Sent();
  Packers[6].ShowOutput = false;
  port->ClearSent();
  // A.TXT is already in DEST from the first run, so this also shows that unpacking over an
  // existing file succeeds.
  ASSERT_TRUE(PackerEntpacken(6, "C:\\T.ARJ", "C:\\DEST", "*.*"));
  EXPECT_EQ(Sent(), "");
}

TEST_F(PackerTest, UnpackingKeepsOnlyPlainFilesInsideTheTarget) {
  // One member for each kind of name: a step up, a subfolder, an absolute path, a link, small
  // letters and a leading hyphen. Folders are expected to be cut off and names put in capitals,
  // while the link and "-rf" are left out without making the call fail.
  WriteFile(Host("EVIL.ZIP"), MakeZip({{"../X.TXT", "evil"},
                                       {"sub/Y.TXT", "deep"},
                                       {"/tmp/ABS.TXT", "abs"},
                                       {"LINK.TXT", "/etc/passwd", 0120777},
                                       {"lower.txt", "fine"},
                                       {"-rf", "option"}}));
  fs::create_directories(Host("DEST"));
  WriteFile(Host("DEST/KEEP.DAT"), "old");
  EXPECT_TRUE(PackerEntpacken(1, "C:\\EVIL.ZIP", "C:\\DEST\\", "*.*"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Host("DEST"))) {
    // is_regular_file follows links, so a link to a plain file would pass it; is_symlink has to be
    // asked as well.
    EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();
    names.push_back(e.path().filename().string());
  }
  // A directory iterator promises no order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ABS.TXT", "KEEP.DAT", "LOWER.TXT", "X.TXT",
                                             "Y.TXT"}));
  // This is where "../X.TXT" would have landed, one level above DEST.
  EXPECT_FALSE(fs::exists(Host("X.TXT")));
  EXPECT_EQ(test::ReadHostFile(Host("DEST/LOWER.TXT")), "fine");
}

TEST_F(PackerTest, FailuresGiveFalse) {
  EXPECT_FALSE(PackerPacken(1, "C:\\T.ZIP", "C:\\NODIR\\A.TXT"));  // no such folder
  EXPECT_FALSE(PackerPacken(9, "C:\\T.ZIP", "C:\\A.TXT"));          // entry not in use
  EXPECT_FALSE(PackerEntpacken(1, "C:\\MISSING.ZIP", "C:\\", "*.*"));
  EXPECT_EQ(LastExitCode, 9);  // unzip: archive not found
  WriteFile(Host("A.TXT"), "a");
  EXPECT_FALSE(PackerPacken(4, "C:\\T.ZOO", "C:\\A.TXT"));  // nothing packs ZOO here
  // Looks at the box after all the failures above, so a working folder left behind by any of them
  // is found.
  for (const auto& e : fs::directory_iterator(box))
    EXPECT_NE(e.path().filename().string().substr(0, 2), "UP") << "unpack folder left";
}

// The table from the configuration.
class PackerConfig : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;
  void SetUp() override { test::ConfigInBox(box, screen); }
  // ConfigScreen and the path mapping are global and outlive the fixture, so they are reset for
  // the next test.
  void TearDown() override {
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
  }
};

TEST_F(PackerConfig, EntriesFromTheKeysAndAnEmptySignatureMatchesEverything) {
  box.Write("quor.cfg",
            "Packer2.Select := ' '\r\nPacker2.Ext := '.XXX'\r\n"
            "Packer9.Select := 'R'\r\nPacker9.Name := '(R)AR'\r\nPacker9.Ext := '.RAR'\r\n"
            "Packer9.IDstring := ''\r\nPacker9.PackRate := 0.4\r\n"
            "Packer10.Select := 'Q'\r\nPacker10.Ext := '.Q'\r\n");
  // The configuration has to be open before PackerInit, which takes the entries from its keys.
  OpenConfig();
  PackerInit();
  EXPECT_FALSE(Packers[2].Select);  // blank: cleared entirely
  EXPECT_EQ(Packers[2].Ext, "");
  EXPECT_EQ(Packers[9].Ext, ".RAR");
  EXPECT_DOUBLE_EQ(Packers[9].PackRate, 0.4);
  EXPECT_FALSE(Packers[9].ShowOutput);
  EXPECT_FALSE(Packers[10].Select);  // a letter without a name
  EXPECT_EQ(PackerAuswahl,
            "(Z)IP v1.1, (L)Harc, Z(O)O, AR(J), Z(I)P v2.0, L(H)A, (R)AR, (K)ein Packer");
  // quor.Req shows which keys were asked for and in what order. A blank letter ends the reading of
  // entry 2 at once, and a missing name ends entry 10, so their later keys must not appear.
  std::string req = box.Read("prog/quor.Req");
  std::size_t sel = req.find("Packer9.Select"), name = req.find("Packer9.Name"),
              ext = req.find("Packer9.Ext"), rate = req.find("Packer9.PackRate");
  EXPECT_TRUE(sel < name && name < ext && ext < rate) << req;
  EXPECT_EQ(req.find("Packer2.Name"), std::string::npos);
  EXPECT_EQ(req.find("Packer10.Ext"), std::string::npos);
  // With the built-in table alone, text like this gives 0 and this ZIP start gives 7; the empty
  // signature of entry 9 takes both.
  box.Write("PLAIN.TXT", "Hallo");
  box.Write("T.ZIP", std::string("PK\x03\x04\x14", 5) + std::string(40, '\0'));
  EXPECT_EQ(ArchivTyp("C:\\PLAIN.TXT"), 9);
  EXPECT_EQ(ArchivTyp("C:\\T.ZIP"), 9);  // the higher entry is tested first
}

}  // namespace
}  // namespace quor
