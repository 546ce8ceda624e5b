// ZModem through the shipped PROTBAT over the box's virtual modem on loopback: the caller of the
// harness, connected by telnet, hands its line to lrzsz's rz or sz while the box runs its
// download or upload. No menu of the program leads to the transfers yet, so the test drives the
// box's side itself: the modules started as the program starts them, the modem port answered,
// then the download or the upload as a caller's choice would run it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/ptypeer.h"
#include "platform/vmodem.h"
#include "platform/waiter.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor::test {
namespace {

namespace fs = std::filesystem;
namespace pf = platform;

constexpr double kPeerSeconds = 60;  // a generous bound: the machine is shared

// Every byte value, and the runs a telnet line or a modem could take for its own: IAC pairs,
// CR NUL and CR LF, the escape text, ZModem's own escape.
std::string Payload(std::size_t n) {
  std::string s;
  const std::string runs[] = {"\xFF\xFF", "\xFF\xFA\x18", "\r\n", std::string("\r\0", 2),
                              "+++", "\x18\x18\x18", "\x11\x13"};
  for (const auto& r : runs) s += r;
  while (s.size() < n) s += static_cast<char>((s.size() * 31 + s.size() / 256) & 0xFF);
  s.resize(n);
  return s;
}

// The one file a receiver left in the folder (its name is the receiver's business).
std::string OnlyFileIn(const std::string& dir) {
  std::string got;
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    got = ReadHostFile(e.path().string());
    ++n;
  }
  EXPECT_EQ(n, 1) << dir;
  return got;
}

class ZmodemLineTest : public ::testing::Test {
 protected:
  std::string box;
  int tcpPort = 0;
  Caller caller;

  static void Ende(const Text&, std::uint8_t) { GotoRestart(); }

  void SetUp() override {
    for (const char* p : {"rz", "sz"}) ASSERT_FALSE(pf::FindProgram(p).empty()) << p;
    box = MakeBoxFolder();
    pf::UseRealClock();
    WriteHostFile(box + "/quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    WriteHostFile(box + "/QUORVAR.DAT", "");
    fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/PROTBAT", box + "/PROTBAT");
    fs::permissions(box + "/PROTBAT", fs::perms::owner_all);
    ResetModules(box);
    SetStartTime();
    pf::FossilResetPorts();
    pf::PortSpec spec;
    spec.kind = pf::PortKind::Telnet;
    spec.host = "127.0.0.1";
    std::string err;
    ASSERT_TRUE(pf::FossilSetupPort(0, spec, {}, err)) << err;
    ASSERT_TRUE(FossilOpen(0));
    tcpPort = pf::VModemBoundPort(pf::FossilBackend(0));
    ASSERT_GT(tcpPort, 0);
    for (char c : std::string("ATS0=1\r")) FossilSend(0, c);  // answers at the first ring
    ModemNr = 1;
    FossilPort = 0;
    ComNr = 1;
    CurrentBaud = MaxBaud = 19200;
    DelayVorProt = 0;
    PageLength = 0;
    AnrufEndeProc = Ende;
  }

  void TearDown() override {
    caller.Close();
    TxClose(CallLogText);
    TxClose(CallerText);
    pf::FossilResetPorts();
    pf::ClearWaits();
    RemoveBoxFolder(box);
  }

  // The call is up when the modem gave carrier; the CONNECT line is the modem's, not the caller's.
  void Answer() {
    ASSERT_TRUE(caller.Connect(tcpPort, 10));
    const std::int64_t end = pf::MonotonicMs() + 10000;
    for (;;) {
      FossilStatus(0);
      if (Dcd) break;
      ASSERT_LT(pf::MonotonicMs(), end) << "no carrier";
      pf::WaitInputs(pf::kOneTickMs);
    }
    FossilPurgeIn(0);
    PortInUse = 0;
    OnLine = CarrierOk = InCall = true;
  }

  // The caller's program on the line while the box runs `boxSide`; the box keeps its line
  // served until the program ended (its last bytes may still wait in the modem), the caller stays
  // connected until then.
  int WithPeer(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::function<void()>& boxSide) {
    std::atomic<bool> peerDone{false};
    int code = -1;
    bool ran = false;
    std::thread peer([&] {
      ran = caller.RunOnLine(program, args, dir, kPeerSeconds, code);
      peerDone = true;
    });
    boxSide();
    while (!peerDone) {
      FossilStatus(0);
      pf::WaitInputs(pf::kOneTickMs);
    }
    peer.join();
    EXPECT_TRUE(ran) << program << " still ran";
    return code;
  }

  std::string Log() {
    TxFlush(CallLogText);
    return ReadHostFile(box + "/QCall.Log");
  }
};

TEST_F(ZmodemLineTest, DownloadReachesRzByteForByte) {
  const std::string src = Payload(70000);
  WriteHostFile(box + "/DATA.BIN", src);
  fs::create_directories(box + "/IN");
  Answer();
  bool ok = false;
  int rz = WithPeer("rz", {"-q"}, box + "/IN",
                    [&] { ok = ProtDownload('Z', "C:\\DATA.BIN", false); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(rz, 0);
  const std::string got = OnlyFileIn(box + "/IN");
  EXPECT_EQ(got.size(), src.size());
  EXPECT_TRUE(got == src) << "the file differs";
  const std::string log = Log();
  EXPECT_NE(log.find("DL:Z     DATA.BIN "), std::string::npos) << log;
  EXPECT_NE(log.find(" ->  0 "), std::string::npos) << log;
}

TEST_F(ZmodemLineTest, UploadFromSzLandsInTheTargetFolder) {
  const std::string src = Payload(50000);
  fs::create_directories(box + "/OUT");
  WriteHostFile(box + "/OUT/UP.BIN", src);
  fs::create_directories(box + "/UP");
  Answer();
  bool ok = false;
  int sz = WithPeer("sz", {"-q", "--", box + "/OUT/UP.BIN"}, box,
                    [&] { ok = ProtUpload('Z', "C:\\UP\\", ""); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(sz, 0);
  const std::string got = OnlyFileIn(box + "/UP");
  EXPECT_EQ(got.size(), src.size());
  EXPECT_TRUE(got == src) << "the file differs";
  const std::string log = Log();
  EXPECT_NE(log.find("UL:Z "), std::string::npos) << log;
  EXPECT_NE(log.find(" ->  0 "), std::string::npos) << log;
}

}  // namespace
}  // namespace quor::test
