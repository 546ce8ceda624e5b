/*
 * Starts the base unit on a small configuration in a temporary box folder and checks what it
 * leaves in its global variables, in the registries of files and texts, in the state file and in
 * the call log. A run goes from writing the configuration through OpenConfig and InitGlob to
 * RunExitProcs, which closes what the run opened. Several tests go through this cycle more than
 * once in one process, so each start has to cope with globals left by the previous one. A fake
 * clock makes tick counts repeatable.
 */
#include "base/q7glob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// A box folder with its configuration; the base unit started on it.
class GlobTest : public ::testing::Test {
 protected:
  test::TempBox box;
  // Takes the output of ConfigScreen, so TearDown has to detach that device before this string is
  // destroyed.
  std::string screen;

  void SetUp() override {
    platform::ResetPaths();
    platform::SetBoxFolder(box.dir);
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
    TxOpenMemory(ConfigScreen, &screen);
    ClearExitProcs();
  }
  void TearDown() override {
    RunExitProcs(0, true);  // GlobExit closes the texts and frees AktUser
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
    platform::UseRealClock();
  }
  void Start(const std::string& cfg, std::vector<std::string> args = {}) {
    // The configuration has to be on disk and the command line set before the two start calls,
    // because InitGlob derives its paths and switches from them.
    box.Write("quor.cfg", cfg);
    std::string prog = box.dir + "quor";
    std::vector<const char*> argv{prog.c_str()};
    for (auto& a : args) argv.push_back(a.c_str());
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    OpenConfig();
    InitGlob();
  }
};

TEST_F(GlobTest, CommandLineSwitches) {
  struct Case {
    std::vector<std::string> args;
    bool tausch, ohneText;
  };
  // The switch ignores case but must match as a whole, slash included: "/X" turns on both flags,
  // "/T" only the first, while "T" and "/TX" turn on neither.
  const Case cases[] = {
      {{}, false, false},
      {{"/T", "Hans", "Meier", "in", "out"}, true, false},
      {{"/t"}, true, false},
      {{"/X"}, true, true},
      {{"/x"}, true, true},
      {{"/Y"}, false, false},
      {{"T"}, false, false},
      {{"/TX"}, false, false},
      {{"Hans", "/T"}, false, false},  // only the first parameter counts
  };
  for (const Case& c : cases) {
    // The first case has no arguments at all, so element 0 may not be touched there.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    Start("QuorPath := '\\'\r\n", c.args);
    EXPECT_EQ(TauschModus, c.tausch);
    EXPECT_EQ(ExportOhneText, c.ohneText);
    EXPECT_EQ(ParamCount(), static_cast<int>(c.args.size()));
    if (!c.args.empty()) {
      EXPECT_EQ(ParamStr(1), c.args[0]);
    }
    // An index beyond the last parameter gives an empty text, not an error.
    EXPECT_EQ(ParamStr(99), "");
    // Ends this run before the next case starts the unit again in the same process.
    RunExitProcs(0, true);
  }
}

TEST_F(GlobTest, DirectoriesFollowQuorPathAndAreCreated) {
  Start("QuorPath := '\\box'\r\nUserPath := '\\benutzer\\'\r\n");
  EXPECT_EQ(QuorPath, "C:\\box\\");
  // Paths that the configuration does not name fall back to QuorPath, which itself gained a drive
  // and a closing backslash.
  EXPECT_EQ(MittAllgPath, QuorPath);
  EXPECT_EQ(MittPersPath, QuorPath);
  EXPECT_EQ(NMittAllgPath, QuorPath);
  EXPECT_EQ(UserPath, "C:\\benutzer\\");
  EXPECT_EQ(QuorNetPath, "C:\\box\\NET\\");
  EXPECT_EQ(InfoPath, QuorPath);
  EXPECT_EQ(BatchExecPath, QuorPath);
  EXPECT_EQ(LogPath, QuorPath);
  EXPECT_TRUE(fs::is_directory(box.dir + "box/NET"));
  EXPECT_TRUE(fs::is_directory(box.dir + "benutzer"));
  EXPECT_TRUE(MenueTrenner);
  EXPECT_FALSE(CheckBreak);
  EXPECT_EQ(AktUser, nullptr);
  EXPECT_EQ(NachAnrufListe, nullptr);
  // The call log is opened for appending: what was there stays.
  TxWriteLn(CallLogText, "Zeile 1");
  RunExitProcs(0, true);
  Start("QuorPath := '\\box'\r\nMenueTrenner := FALSE\r\n");
  EXPECT_FALSE(MenueTrenner);
  TxWriteLn(CallLogText, "Zeile 2");
  // The device is still open here, so buffered output must be pushed out before the file is read;
  // the first line was written out by the exit procedures.
  TxFlush(CallLogText);
  EXPECT_EQ(box.Read("box/QCall.Log"), "Zeile 1\r\nZeile 2\r\n");
}

TEST_F(GlobTest, DefaultQuorPathIsMadeInTheBoxFolder) {
  Start("");
  EXPECT_EQ(QuorPath, "C:\\QUOR\\");
  EXPECT_TRUE(fs::is_directory(box.dir + "QUOR/NET"));
  EXPECT_TRUE(box.Exists("QUOR/QCall.Log"));
}

TEST_F(GlobTest, StateFileKeepsEveryByteAndWritesExactlyOneRecord) {
  Start("QuorPath := '\\'\r\n");
  // Empty, short, exact and one byte too long for the record of 100 bytes.
  for (std::size_t size : {0u, 60u, 100u, 101u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // The step of 7 shares no factor with 256, so no value repeats within the record, and a field
    // shifted by even one byte is noticed.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0xA0 + i * 7);
    box.Write("QUORVAR.DAT", bytes);
    bool ok = ReadQuorVar();
    EXPECT_EQ(ok, size <= 100);  // a longer file counts as damaged
    // The record is compared as raw memory, so it must stay 100 bytes laid out as in the file,
    // without padding between fields.
    const auto* rec = reinterpret_cast<const unsigned char*>(&QuorVar);
    for (std::size_t i = 0; i < 100; ++i)
      ASSERT_EQ(rec[i], i < size ? static_cast<unsigned char>(bytes[i]) : 0) << i;
    WriteQuorVar();
    std::string out = box.Read("QUORVAR.DAT");
    ASSERT_EQ(out.size(), 100u);
    // A length byte of 10 followed by the ten characters. The literal is split so that the hex
    // escape cannot run on into the digits.
    std::string version = std::string("\x0a") + "7.96/dpmi/";
    EXPECT_EQ(out.substr(11, 11), version);
    for (std::size_t i = 0; i < 100; ++i) {
      // Bytes 11 to 21 hold the version that WriteQuorVar puts in; all the others must come back
      // as read, with zeros beyond the end of a short file.
      if (i >= 11 && i < 22) continue;
      ASSERT_EQ(static_cast<unsigned char>(out[i]), i < size ? static_cast<unsigned char>(bytes[i]) : 0)
          << i;
    }
  }
  // No temporary file is left behind.
  for (auto& e : fs::directory_iterator(box.dir))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
  fs::remove(box.dir + "QUORVAR.DAT");
  EXPECT_FALSE(ReadQuorVar());
  // The previous round left a filled record, so a missing file must reset it and not just report
  // failure.
  EXPECT_EQ(QuorVar.FileIdZaehler, 0);
}

TEST_F(GlobTest, StateFileFields) {
  Start("QuorPath := '\\'\r\n");
  // A number and its six-byte Pascal Real. The first byte is the exponent plus 0x81 and the last
  // one holds the sign and the top bits of the fraction: 100 is 1.5625 * 64, so the exponent is 6,
  // giving 0x87, and 0.5625 * 128 is 72, or 0x48. An exponent byte of 0 means zero.
  struct Vec {
    double v;
    unsigned char b[6];
  };
  const Vec vecs[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}},
  };
  for (const Vec& x : vecs) {
    QuorVar = tQuorVar{};
    QuorVar.AnrufeGesamt = x.v;
    QuorVar.FileIdZaehler = 0x1234;
    QuorVar.UmstellungsTag = 0xBEEF;
    QuorVar.EigeneBoxName = "ABCDEFGHIJ";  // cut to 8
    WriteQuorVar();
    std::string out = box.Read("QUORVAR.DAT");
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(std::memcmp(out.data() + 1, x.b, 6), 0) << x.v;
    // Words are stored low byte first, so 0x1234 appears as 34 12.
    EXPECT_EQ(out.substr(50, 2), "\x34\x12");
    EXPECT_EQ(out.substr(98, 2), "\xef\xbe");
    // A length byte and then the text; the split literal keeps "ABCDEF" from being read as part of
    // the hex escape.
    EXPECT_EQ(out.substr(63, 9), "\x08" "ABCDEFGH");
    ASSERT_TRUE(ReadQuorVar());
    EXPECT_EQ(static_cast<double>(QuorVar.AnrufeGesamt), x.v);
  }
  QuorVar.AnrufeGesamt = 41.0;
  // Reads the six-byte value as a number and stores the sum back, the way a counter is raised.
  QuorVar.AnrufeGesamt = QuorVar.AnrufeGesamt + 1.0;
  EXPECT_EQ(static_cast<double>(QuorVar.AnrufeGesamt), 42.0);
}

TEST_F(GlobTest, ModuleTraceShowsTicksSinceThePreviousModule) {
  Start("QuorPath := '\\'\r\nModulDebug := TRUE\r\n");
  std::uint32_t t0 = platform::BiosTickCount();
  InitModule("q7erst");
  platform::AdvanceFakeClock(10000);  // 182 ticks
  InitModule("q7zweit");
  TxFlush(CallLogText);
  std::string log = box.Read("QCall.Log");
  // Without a previous module the first line shows the plain tick count.
  std::string first = "Init module q7erst at " + std::to_string(t0) + "\r\n";
  EXPECT_EQ(log.substr(0, first.size()), first);
  std::string second = log.substr(first.size());
  ASSERT_EQ(second.rfind("Init module q7zweit at ", 0), 0u) << second;
  // "Init module q7zweit at " is 23 characters long; the conversion stops at the line end.
  int n = std::stoi(second.substr(23));
  // Ten seconds are 182 ticks at about 18.2 per second; one tick either way depends on where in a
  // tick the clock started.
  EXPECT_NEAR(n, 182, 1);
  EXPECT_EQ(ConfigModul, "q7zweit");

  RunExitProcs(0, true);
  Start("QuorPath := '\\'\r\n");  // without ModulDebug nothing is written
  InitModule("q7still");
  TxFlush(CallLogText);
  // The log is appended to and still holds the lines of the first run, so the check looks for the
  // name and not for an empty file.
  EXPECT_EQ(box.Read("QCall.Log").find("q7still"), std::string::npos);
}

TEST_F(GlobTest, RegistriesHoldTheirCapacityAndRefuseMore) {
  Start("QuorPath := '\\'\r\n");
  EXPECT_EQ(FileRegCount, 1);  // the state file
  EXPECT_EQ(TextRegCount, 4);  // caller, call log, local screen, uploaded text
  EXPECT_TRUE(TextReg[3].closeAtExit);
  EXPECT_FALSE(TextReg[1].closeAtExit);
  // Static, because TearDown runs the exit procedures after the locals of this body are gone,
  // while the registry still refers to these objects.
  static RecFile files[kMaxFileReg];
  // Starts at 1 because the state file already takes one place. That leaves files[0] unregistered,
  // so adding it below needs a new place and does not just renew an entry.
  for (int i = 1; i < kMaxFileReg; ++i) RegisterFile(files[i], true);
  EXPECT_EQ(FileRegCount, kMaxFileReg);
  try {
    RegisterFile(files[0], false);
    FAIL() << "no range error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
  static TextDev texts[kMaxTextReg];
  for (int i = TextRegCount; i < kMaxTextReg; ++i) RegisterText(texts[i], false);
  try {
    RegisterText(texts[0], false);
    FAIL() << "no range error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
}

// Modules initialised once more (every test does it) register the same objects again: one entry
// each, never an overflow, and a file left open by the earlier run is closed, not leaked.
TEST_F(GlobTest, RegisteringTheSameObjectsAgainKeepsOneEntryEach) {
  Start("QuorPath := '\\'\r\n");
  static RecFile data;
  box.Write("DATA.DAT", "x");
  int before = platform::OpenHandleCount();
  ASSERT_TRUE(OpenFile(data, "DATA.DAT", ModeReadDenyWrite, 1));
  // The last round has an odd index and passes false, which is the flag that must remain.
  for (int i = 0; i < 2 * kMaxFileReg; ++i) RegisterFile(data, i % 2 == 0);
  EXPECT_EQ(FileRegCount, 2);
  EXPECT_FALSE(FileReg[1].closeAtExit);  // as the last registration said
  EXPECT_FALSE(data.IsOpen());
  // Registering closed the open file, so the count is back to what the unit itself holds.
  EXPECT_EQ(platform::OpenHandleCount(), before);
  for (int i = 0; i < 2 * kMaxTextReg; ++i) RegisterText(CallLogText, false);
  EXPECT_EQ(TextRegCount, 4);
  RunExitProcs(0, true);
  Start("QuorPath := '\\'\r\n");
  EXPECT_EQ(FileRegCount, 1);
  EXPECT_EQ(TextRegCount, 4);
}

std::vector<char> g_ran;
void ExitA(int, bool) { g_ran.push_back('A'); }
void ExitB(int, bool) { g_ran.push_back('B'); }

// Procedures run last in, first out. Adding A, B and A again moves A behind B, so the run gives A,
// B and not A, B, A.
TEST(ExitProcs, AProcedureInstalledAgainRunsOnceAtItsLatestPlace) {
  ClearExitProcs();
  g_ran.clear();
  AddExitProc(ExitA);
  AddExitProc(ExitB);
  AddExitProc(ExitA);
  RunExitProcs(55, true);
  EXPECT_EQ(g_ran, (std::vector<char>{'A', 'B'}));
  EXPECT_EQ(ExitCode, 55);
  // Also takes ExitA and ExitB off the shared list, so that they do not run at the end of later
  // tests.
  ClearExitProcs();
  EXPECT_EQ(ExitCode, 0);
  EXPECT_TRUE(OrderlyEnd);
}

TEST_F(GlobTest, ExitClosesTheTextsAndFreesTheUserRecord) {
  Start("QuorPath := '\\'\r\n");
  AllocAktUser();
  ASSERT_NE(AktUser, nullptr);
  EXPECT_TRUE(CallLogText.isOpen);
  RunExitProcs(0, true);
  // The pointer must be cleared and not just freed, since TearDown calls RunExitProcs once more.
  EXPECT_EQ(AktUser, nullptr);
  EXPECT_FALSE(CallLogText.isOpen);
  EXPECT_FALSE(CallerText.isOpen);
  EXPECT_FALSE(LocalText.isOpen);
}

TEST_F(GlobTest, TextDevicesReadEveryLineEndAndStopAtTheEndCharacter) {
  // Mixes CR LF, LF and CR with an empty line and a last line ended only by the end character. The
  // literal is split because "da" would otherwise count as hex digits of the escape.
  const std::string text = "eins\r\nzwei\ndrei\rvier\r\n\r\nsechs\x1a" "dahinter\r\n";
  const std::vector<std::string> want = {"eins", "zwei", "drei", "vier", "", "sechs"};
  box.Write("T.TXT", text);
  TextDev file, mem;
  ASSERT_TRUE(TxOpenRead(file, "c:\\t.txt"));  // found whatever the case
  TxOpenMemory(mem, nullptr, text);
  // File and memory devices must split the same text in the same way, so both face one
  // expectation.
  for (TextDev* d : {&file, &mem}) {
    std::vector<std::string> got;
    Text line;
    while (TxReadLn(*d, line)) got.push_back(line);
    EXPECT_EQ(got, want) << d->kind;
    // Reading on after the end keeps failing and does not go on behind the end character.
    EXPECT_FALSE(TxReadLn(*d, line));
    TxClose(*d);
  }
  // A closed device swallows output; a name outside the box cannot be opened.
  TextDev closed;
  TxWriteLn(closed, "nichts");
  EXPECT_FALSE(TxOpenAppend(closed, "..\\draussen.txt"));
  EXPECT_FALSE(closed.isOpen);
  EXPECT_NE(closed.ioError, 0);
  // Appending creates the file and writes CR LF line ends.
  TextDev out;
  ASSERT_TRUE(TxOpenAppend(out, "NEU.LOG"));
  TxWrite(out, "a");
  TxWriteLn(out, "b");
  TxWriteLn(out);
  TxClose(out);
  // TxWrite adds no line end, so "a" and "b" share a line, and TxWriteLn without a text gives an
  // empty one.
  EXPECT_EQ(box.Read("NEU.LOG"), "ab\r\n\r\n");
}

}  // namespace
}  // namespace quor
