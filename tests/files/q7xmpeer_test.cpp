// The built-in XModem against lrzsz's rx and sx on the box's pty line, in wall time. The test
// holds the slave itself as well, so that the carrier stays up while a peer starts and ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "base/q7glob.h"
#include "base/q7fatal.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7prot.h"
#include "files/q7xmodem.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/fossil.h"
#include "platform/ptypeer.h"
#include "support/configbox.h"
#include "support/linefixture.h"

namespace quor::test {
namespace {

namespace pf = platform;

constexpr int kPeerMs = 30000;  // a generous bound: the machine is shared

class XmodemPeerTest : public ::testing::Test {
 protected:
  std::string box, link;
  int hold = -1;
  pid_t peer = -1;

  static void Ende(const Text&, std::uint8_t) { GotoRestart(); }

  void SetUp() override {
    box = MakeBoxFolder();
    link = box + "/line";
    pf::UseRealClock();
    WriteHostFile(box + "/quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    WriteHostFile(box + "/QUORVAR.DAT", "");
    ResetModules(box);
    SetStartTime();
    pf::FossilResetPorts();
    pf::PortSpec spec;
    spec.kind = pf::PortKind::Pty;
    spec.path = link;
    std::string err;
    ASSERT_TRUE(pf::FossilSetupPort(0, spec, {}, err)) << err;
    ASSERT_TRUE(FossilOpen(0));
    hold = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(hold, 0);
    PortInUse = 0;
    OnLine = CarrierOk = true;
    InCall = false;
    PaceLimit = 60000;
    KeyTrail = "<nix>";
    PageLength = 0;  // no paging prompt between the runs: nobody answers it
    ResetTerminal();
    AnrufEndeProc = Ende;
    ASSERT_FALSE(pf::FindProgram("rx").empty());
  }
  void TearDown() override {
    if (peer > 0) pf::KillPeer(peer);
    TxClose(CallLogText);
    TxClose(CallerText);
    pf::CloseFd(hold);
    pf::FossilResetPorts();
    RemoveBoxFolder(box);
  }

  void Start(const std::string& prog, const std::vector<std::string>& args) {
    // Each peer is a new caller: what the last run sent after its peer had ended (an EOT repeated
    // for a start request still on its way) is not his.
    for (pollfd p{hold, POLLIN, 0}; poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
      char buf[256];
      if (read(hold, buf, sizeof buf) <= 0) break;
    }
    peer = pf::StartPeer(pf::FindProgram(prog), args, link, box);
    ASSERT_GT(peer, 0) << prog;
  }
  int End() {
    int code = -1;
    if (!pf::WaitPeer(peer, kPeerMs, code)) {
      ADD_FAILURE() << "the peer still runs";
      pf::KillPeer(peer);
    }
    peer = -1;
    return code;
  }
  std::string Host(const std::string& name) { return box + "/" + name; }
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

std::string Padded(std::string s) {
  s.resize((s.size() + 127) / 128 * 128, '\x1a');
  return s;
}

// Where two files part, for a short message: -1 when they are equal.
long Parting(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i == a.size() && i == b.size() ? -1 : static_cast<long>(i);
}

TEST_F(XmodemPeerTest, SendsToRxWithCrcAndChecksum) {
  struct Case {
    std::size_t n;
    bool crc;
  } cases[] = {{0, true}, {128, true}, {129, true}, {257 * 128 + 5, true}, {129, false}};
  for (const Case& c : cases) {
    {
      const std::size_t n = c.n;
      const bool crc = c.crc;
      SCOPED_TRACE(std::to_string(n) + (crc ? " crc" : " sum"));
      const std::string src = Pattern(n);
      WriteHostFile(Host("SEND.DAT"), src);
      ::unlink(Host("got").c_str());
      if (crc) Start("rx", {"-q", "-c", "--", "got"});
      else Start("rx", {"-q", "--", "got"});
      EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), 0);
      if (crc) {
        EXPECT_TRUE(XmCrc);
      }
      EXPECT_EQ(End(), 0);
      EXPECT_EQ(Parting(ReadHostFile(Host("got")), Padded(src)), -1);
    }
  }
}

TEST_F(XmodemPeerTest, ReceivesFromSxWithCrcAndChecksum) {
  struct Case {
    std::size_t n;
    bool crc;
  } cases[] = {{300 * 128 + 1, true}, {16385, false}};
  for (const Case& c : cases) {
    {
      const std::size_t n = c.n;
      const bool crc = c.crc;
      SCOPED_TRACE(std::to_string(n) + (crc ? " crc" : " sum"));
      const std::string src = Pattern(n);
      WriteHostFile(Host("src"), src);
      XmCrcSetzen(crc);
      Start("sx", {"-q", "--", Host("src")});
      EXPECT_EQ(XmStart(false, "C:\\RECV.DAT"), 0);
      EXPECT_EQ(End(), 0);
      EXPECT_EQ(Parting(ReadHostFile(Host("RECV.DAT")), Padded(src)), -1);
    }
  }
}

// The peer gets its signal at the tenth progress mark of the local screen.
pid_t gVictim = -1;
int gMarks = 0;
bool CountMarks(TextDev&, std::string_view) {
  if (++gMarks == 10 && gVictim > 0) ::kill(gVictim, SIGTERM);
  return true;
}

TEST_F(XmodemPeerTest, KilledSenderCancelsAndThePartialFileIsDeleted) {
  const std::string big = Pattern(1 << 20);
  TxInstall(LocalText, "marks", {CountMarks, nullptr, nullptr, nullptr});
  WriteHostFile(Host("src"), big);
  Start("sx", {"-q", "--", Host("src")});
  gVictim = peer;
  gMarks = 0;
  EXPECT_EQ(XmStart(false, "C:\\RECV.DAT"), -3);
  EXPECT_NE(End(), 0);
  EXPECT_FALSE(pf::DosExists("C:\\RECV.DAT"));
  gVictim = -1;
}

}  // namespace
}  // namespace quor::test
