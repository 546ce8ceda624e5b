// Child programs: how they start and fail, the table of their standard handles, and a child on
// the caller's line relayed through the virtual modem to a telnet caller over loopback.
#include "platform/childline.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "platform/ptypeer.h"
#include "platform/spawn.h"
#include "platform/vmodem.h"
#include "platform/waiter.h"
#include "support/harness.h"

namespace quor::platform {
namespace {

namespace fs = std::filesystem;

class ChildTest : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/quorchild-XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir.c_str()), 0);  // children start in the current folder
    ResetChildHandles();
  }
  void TearDown() override {
    ResetChildHandles();
    FossilResetPorts();
    ClearWaits();
    (void)!chdir("/tmp");
    fs::remove_all(dir);
  }
  std::string Script(const std::string& name, const std::string& text, int mode = 0755) {
    std::string p = dir + "/" + name;
    std::ofstream(p) << text;
    chmod(p.c_str(), mode);
    return p;
  }
  // Handles 0..2 of the next child to the device.
  void AllTo(const Text& device) {
    for (int k = 0; k < 3; ++k) {
      int err = 0;
      int h = ChildHandleOpen(device, err);
      ASSERT_GE(h, 0) << device << " " << err;
      ASSERT_TRUE(ChildHandleForce(k, h, err));
      ASSERT_TRUE(ChildHandleClose(h, err));
    }
  }
};

TEST_F(ChildTest, StartFailuresAreDosCodesAndSignalsAre128Up) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int dosError, exitCode;
  } cases[] = {
      {"/bin/sh", {"-c", "exit 3"}, 0, 3},
      {"/bin/sh", {"-c", "kill -TERM $$"}, 0, 128 + SIGTERM},
      {dir + "/missing", {}, 2, 0},
      {dir + "/nofolder/missing", {}, 3, 0},
      {Script("noexec", "#!/bin/sh\nexit 0\n", 0644), {}, 5, 0},
      {Script("nomagic", "exit 0\n"), {}, 11, 0},
  };
  for (const auto& c : cases) {
    ChildResult r = RunChild(c.program, c.args);
    EXPECT_EQ(r.dosError, c.dosError) << c.program;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.program;
  }
  EXPECT_EQ(SpawnWait(dir + "/missing", {}), -1);
}

// The box's own current folder may have been removed under it (a receive folder, say).
TEST_F(ChildTest, APeerStartsInItsFolderWhenTheBoxsFolderIsGone) {
  std::string gone = dir + "/gone", peerDir = dir + "/peer";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(peerDir.c_str(), 0755), 0);
  ASSERT_EQ(chdir(gone.c_str()), 0);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  pid_t pid = StartPeer("/bin/sh", {"-c", "pwd > here"}, "/dev/null", peerDir);
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_TRUE(WaitPeer(pid, 10000, code));
  EXPECT_EQ(code, 0);
  std::string here;
  std::getline(std::ifstream(peerDir + "/here"), here);
  EXPECT_EQ(here, peerDir);
  EXPECT_EQ(StartPeer("/bin/sh", {"-c", "true"}, "/dev/null", dir + "/none"), -1);
}

TEST_F(ChildTest, ChildStartsWithDefaultSignalsOwnGroupAndNoBoxDescriptors) {
  // The box ignores SIGINT and holds a descriptor that is not close-on-exec.
  struct sigaction ign {}, old {};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ign, &old);
  int leak = dup(2);
  std::string out = dir + "/out";
  ChildResult r = RunChild(
      "/bin/sh", {"-c", "grep -E '^SigIgn' /proc/self/status > '" + out +
                            "'; ls /proc/self/fd >> '" + out + "'; cut -d' ' -f5 /proc/$$/stat >> '" + out + "'"});
  sigaction(SIGINT, &old, nullptr);
  close(leak);
  ASSERT_EQ(r.exitCode, 0);
  std::ifstream f(out);
  std::string ignLine, fds, word, pgid;
  std::getline(f, ignLine);
  // SIGINT is bit 1 of the ignored set.
  unsigned long long mask = std::stoull(ignLine.substr(ignLine.find_first_of("0123456789abcdef")),
                                        nullptr, 16);
  EXPECT_EQ(mask & 2, 0u) << ignLine;
  std::vector<std::string> lines;
  while (std::getline(f, word)) lines.push_back(word);
  ASSERT_FALSE(lines.empty());
  pgid = lines.back();
  lines.pop_back();
  for (const auto& l : lines) EXPECT_LE(std::stoi(l), 3) << "descriptor " << l << " inherited";
  EXPECT_NE(std::stoi(pgid), getpgrp());
}

TEST_F(ChildTest, HandleTableDupsForcesAndReportsItsErrors) {
  int err = 0;
  EXPECT_EQ(ChildHandleDevice(0), ChildDevice::Inherit);
  int n = ChildHandleOpen("nul", err);
  EXPECT_EQ(n, 3);  // the lowest free handle
  EXPECT_EQ(ChildHandleDevice(n), ChildDevice::Null);
  int c = ChildHandleOpen("C:\\TEMP\\con.txt", err);  // a device in any folder, any extension
  EXPECT_EQ(ChildHandleDevice(c), ChildDevice::Console);
  int saved = ChildHandleDup(1, err);
  EXPECT_TRUE(ChildHandleForce(1, n, err));
  EXPECT_EQ(ChildHandleDevice(1), ChildDevice::Null);
  EXPECT_TRUE(ChildHandleForce(1, saved, err));
  EXPECT_EQ(ChildHandleDevice(1), ChildDevice::Inherit);

  err = 0;
  EXPECT_EQ(ChildHandleOpen("com1", err), -1);  // no device on the port
  EXPECT_EQ(err, 2);
  EXPECT_EQ(ChildHandleOpen("FILE.TXT", err), -1);
  EXPECT_EQ(err, 2);
  InstallFakePort(0);
  int com = ChildHandleOpen("COM1", err);
  int port = -1;
  EXPECT_EQ(ChildHandleDevice(com, &port), ChildDevice::Port);
  EXPECT_EQ(port, 0);
  err = 0;
  EXPECT_FALSE(ChildHandleClose(kChildHandles - 1, err));
  EXPECT_EQ(err, 6);
  EXPECT_EQ(ChildHandleDup(-1, err), -1);
  EXPECT_FALSE(ChildHandleForce(0, 19, err));
  while (ChildHandleDup(0, err) >= 0) {
  }
  EXPECT_EQ(err, 4);  // the table is full
}

TEST_F(ChildTest, ARelayedChildOnAFakeLineGetsWhatWaitedFirstAndItsLastOutputLeaves) {
  FakePort& fake = InstallFakePort(0);
  fake.dcd = true;
  fake.Feed("port");
  AllTo("com1");
  ChildResult r = RunChild("/bin/sh", {"-c", "head -c 9; printf ' end'; [ -t 0 ]"}, "typed");
  EXPECT_EQ(r.exitCode, 0);  // the pty is its terminal
  EXPECT_FALSE(r.carrierLost);
  EXPECT_EQ(fake.sent, "typedport end");
}

// The virtual modem on a loopback port with a telnet caller connected and answered.
class RelayTest : public ChildTest {
 protected:
  int tcp = 0;
  void SetUp() override {
    ChildTest::SetUp();
    signal(SIGPIPE, SIG_IGN);
    PortSpec spec;
    spec.kind = PortKind::Telnet;
    spec.host = "127.0.0.1";
    std::string error;
    ASSERT_TRUE(FossilSetupPort(0, spec, VModemOptions{}, error)) << error;
    FossilRegs r;
    r.set(0x04, 0);
    FossilInt14(r);
    tcp = VModemBoundPort(FossilBackend(0));
    ASSERT_GT(tcp, 0);
  }
  void ToModem(const std::string& s) {
    for (char c : s) FossilBackend(0)->TxPut(static_cast<std::uint8_t>(c));
  }
  // Serves the modem until it has said `text` to the box.
  bool ModemSays(const std::string& text) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      WaitDescriptors(10);
      PortBackend* b = FossilBackend(0);
      b->Service();
      while (b->RxReady()) got += static_cast<char>(b->RxGet());
      if (got.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void Answer(test::Caller& caller) {
    FossilBackend(0)->SetDtr(true);
    ToModem("ATE0\r");
    ASSERT_TRUE(ModemSays("OK"));
    ASSERT_TRUE(caller.Connect(tcp, 2));
    ASSERT_TRUE(ModemSays("RING"));
    ToModem("ATA\r");
    ASSERT_TRUE(ModemSays("CONNECT"));
    caller.Pump(0.1);  // the telnet options
    caller.received.clear();
  }
};

TEST_F(RelayTest, AChildEchoesEveryByteValueToATelnetCaller) {
  test::Caller caller;
  Answer(caller);
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  all += "\xFF\xFF\r";
  all += '\0';  // IAC twice and CR NUL among them
  const std::string first = all.substr(0, 100), rest = all.substr(100);
  caller.Send(first);  // waits in the modem before the child starts
  caller.Pump(0.1);
  std::thread peer([&] {
    if (caller.WaitFor(first + "READY", 10)) caller.Send(rest);
    caller.WaitFor(first + "READY" + rest, 10);
  });
  AllTo("com1");
  ChildResult r = RunChild("/bin/sh", {"-c", "head -c 100; printf READY; head -c " +
                                                 std::to_string(rest.size())});
  peer.join();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(caller.received, first + "READY" + rest);
  EXPECT_TRUE(FossilBackend(0)->Carrier());
}

TEST_F(RelayTest, AHangUpEndsTheChildAndItsProcessGroup) {
  test::Caller caller;
  Answer(caller);
  std::string pidFile = dir + "/bg.pid";
  std::thread peer([&] {
    caller.WaitFor("GO", 10);
    caller.Close();
  });
  AllTo("com1");
  auto start = std::chrono::steady_clock::now();
  ChildResult r = RunChild(
      "/bin/sh", {"-c", "sleep 60 & echo $! > '" + pidFile + "'; printf GO; wait"});
  peer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(r.carrierLost);
  EXPECT_GE(r.exitCode, 128);
  std::ifstream f(pidFile);
  int bg = 0;
  f >> bg;
  ASSERT_GT(bg, 0);
  // Dead: gone, or a zombie waiting for its new parent.
  bool dead = false;
  for (int i = 0; i < 200 && !dead; ++i) {
    std::ifstream st("/proc/" + std::to_string(bg) + "/stat");
    std::string pid, comm, state;
    dead = !(st >> pid >> comm >> state) || state == "Z";
    if (!dead) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(dead);
}

}  // namespace
}  // namespace quor::platform
