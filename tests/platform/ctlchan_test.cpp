// The console control channel: socket rights, names and keys, signals, the wait.
#include "platform/ctlchan.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/waiter.h"

namespace quor::platform {
namespace {

class CtlChan : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ctlchanXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir + "/quor.ctl";
    ClearWaits();
    CtlClearKeys();
  }
  void TearDown() override {
    CtlChanClose();
    RemoveRequestSignals();
    ClearWaits();
    unlink((dir + "/plain").c_str());
    rmdir(dir.c_str());
  }
  // Connects, sends, closes: what a sysop's one-shot client does.
  bool Send(const std::string& bytes) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              write(s, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(s);
    return ok;
  }
  std::vector<int> Drain() {
    std::vector<int> keys;
    for (int k; (k = CtlGetKey()) != kCtlNoKey;) keys.push_back(k);
    return keys;
  }
  std::string dir, path;
};

TEST_F(CtlChan, SocketIsPrivateAndReplacesOnlyAStaleSocket) {
  std::string err;
  ASSERT_TRUE(CtlChanOpen(path, err)) << err;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second open (a restarted box) replaces the socket left behind.
  ASSERT_TRUE(CtlChanOpen(path, err)) << err;
  EXPECT_TRUE(Send("exit\n"));
  EXPECT_EQ(Drain(), std::vector<int>{kReqLegalExit});

  // Anything that is not a socket is never removed.
  CtlChanClose();
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "close removes the socket";
  std::string plain = dir + "/plain";
  std::ofstream(plain) << "data";
  EXPECT_FALSE(CtlChanOpen(plain, err));
  EXPECT_TRUE(std::ifstream(plain).good());
}

TEST_F(CtlChan, NamesBecomeRequestsOtherLinesBecomeKeys) {
  std::string err;
  ASSERT_TRUE(CtlChanOpen(path, err)) << err;
  struct Case {
    std::string sent;
    std::vector<int> keys;
  } cases[] = {
      {"login\n", {0xDE}},
      {"  Shell \r\n", {0xF6}},
      {"breakin\nchat\nstop\n", {0xE7, 0xF1, 0xEE}},
      {"alt-f5", {0, 0x6C}},            // the end of the data ends the line
      {"callcheck\n", {0, 0x6B}},
      {"ab\n", {'a', 'b', '\r'}},       // a line end is the Enter key
      {"ATZ\r", {'A', 'T', 'Z', '\r'}},
      {"\xEA", {0xEA}},                 // a request byte as it stands
      {"exits\n", {'e', 'x', 'i', 't', 's', '\r'}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Send(c.sent));
    // The client is gone before the box looks: nothing sent may be lost.
    EXPECT_EQ(Drain(), c.keys) << c.sent;
  }
}

TEST_F(CtlChan, AClientEndsAnIdleWait) {
  std::string err;
  ASSERT_TRUE(CtlChanOpen(path, err)) << err;
  ASSERT_TRUE(Send("chat\n"));
  int ready = 0;
  for (int i = 0; i < 20 && !ready; ++i) ready = WaitInputs(kOneTickMs);
  EXPECT_GT(ready, 0);
  EXPECT_EQ(Drain(), std::vector<int>{kReqChat});
}

TEST_F(CtlChan, SignalsArriveAsRequests) {
  InstallRequestSignals();
  raise(SIGTERM);
  raise(SIGINT);
  EXPECT_EQ(Drain(), (std::vector<int>{kReqLegalExit, kCtlInterrupt}));
  RemoveRequestSignals();
  struct sigaction sa {};
  sigaction(SIGTERM, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, SIG_DFL);
}

TEST_F(CtlChan, AFloodIsCutNotGrownWithoutEnd) {
  std::string err;
  ASSERT_TRUE(CtlChanOpen(path, err)) << err;
  ASSERT_TRUE(Send(std::string(5000, 'x')));
  std::vector<int> keys = Drain();
  EXPECT_GT(keys.size(), 0u);
  EXPECT_LE(keys.size(), 512u);
}

}  // namespace
}  // namespace quor::platform
