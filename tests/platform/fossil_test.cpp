// The FOSSIL driver's dispatch and its serial and pty devices.
#include "platform/fossil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/fakeport.h"
#include "platform/waiter.h"

namespace quor::platform {
namespace {

using namespace std::chrono;

// One driver call: function and AL in AX, the port in DX, the answer from AX. The registers are
// new each time, so a test that needs BX or ES:DI back or filled in builds its own set.
std::uint16_t Call(int port, std::uint8_t fn, std::uint8_t al = 0, std::uint16_t bx = 0,
                   std::uint16_t cx = 0) {
  FossilRegs r;
  r.set(fn, al);
  r.bx = bx;
  r.cx = cx;
  r.dx = static_cast<std::uint16_t>(port);
  FossilInt14(r);
  return r.ax;
}

// Reads what the port received until `n` bytes came or the deadline passed.
std::string ReadPort(int port, std::size_t n, double seconds = 2) {
  std::string got;
  // Uses the real clock, since a fake one stands still and the loop would never reach its
  // deadline.
  auto end = steady_clock::now() + duration<double>(seconds);
  while (got.size() < n && steady_clock::now() < end) {
    if (Call(port, 0x03) & kStatDataReady)
      got += static_cast<char>(Call(port, 0x02) & 0xFF);
    else
      poll(nullptr, 0, 1);
  }
  return got;
}

// The timeout holds for each poll, not for the whole read. A read may bring more than n bytes, so
// surplus output shows up in the comparison.
std::string ReadFd(int fd, std::size_t n, int ms = 2000) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (got.size() < n && poll(&p, 1, ms) > 0) {
    char b[256];
    ssize_t k = read(fd, b, sizeof b);
    if (k <= 0) break;
    got.append(b, static_cast<std::size_t>(k));
  }
  return got;
}

class Fossil : public ::testing::Test {
 protected:
  // Ports, waits and the clock outlive a test, and a fake clock left in place would stand still
  // for the next one.
  void TearDown() override {
    FossilResetPorts();
    ClearWaits();
    UseRealClock();
  }
};

TEST_F(Fossil, PortSpecs) {
  struct Case {
    const char* text;
    bool ok;
    PortKind kind;
    const char* path;
    const char* host;
    int tcpPort;
  } cases[] = {
      {"", true, PortKind::None, "", "", 0},
      {"  ", true, PortKind::None, "", "", 0},
      {"serial:/dev/ttyUSB0", true, PortKind::Serial, "/dev/ttyUSB0", "", 0},
      {"pty:box/line1", true, PortKind::Pty, "box/line1", "", 0},
      {"telnet:127.0.0.1:2323", true, PortKind::Telnet, "", "127.0.0.1", 2323},
      {"tcp:::1:2424", true, PortKind::Tcp, "", "::1", 2424},
      {"telnet:127.0.0.1", false, PortKind::None, "", "", 0},
      {"telnet:127.0.0.1:99999", false, PortKind::None, "", "", 0},
      {"tcp:host:23x", false, PortKind::None, "", "", 0},
      {"serial:", false, PortKind::None, "", "", 0},
      {"/dev/ttyS0", false, PortKind::None, "", "", 0},
      {"modem:/dev/ttyS0", false, PortKind::None, "", "", 0},
  };
  // Blank text is valid and means no port. The last colon parts the host from the number, so
  // "::1:2424" gives the host ::1 and port 2424; a spec that fails must leave a message.
  for (const auto& c : cases) {
    PortSpec spec;
    std::string error;
    EXPECT_EQ(ParsePortSpec(c.text, spec, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(spec.path, c.path) << c.text;
    EXPECT_EQ(spec.host, c.host) << c.text;
    EXPECT_EQ(spec.tcpPort, c.tcpPort) << c.text;
  }
}

TEST_F(Fossil, SignatureOnlyWhereADeviceOpens) {
  EXPECT_EQ(Call(0, 0x04), 0);  // no driver on the port
  EXPECT_EQ(Call(9, 0x04), 0);
  FakePort& f = InstallFakePort(2);
  FossilRegs r;
  r.set(0x04, 0);
  r.dx = 2;
  FossilInt14(r);
  EXPECT_EQ(r.ax, kFossilSignature);
  EXPECT_EQ(r.bh(), kFossilRevision);
  EXPECT_EQ(r.bl(), kFossilMaxFunction);
  EXPECT_TRUE(f.open);
  EXPECT_TRUE(f.dtr);  // an opened port raises DTR

  FakePort& g = InstallFakePort(3);
  // A device that will not open gives 0 in place of the signature, and the reason is kept for
  // FossilPortError.
  g.openFails = true;
  EXPECT_EQ(Call(3, 0x04), 0);
  EXPECT_FALSE(FossilPortError(3).empty());
  EXPECT_EQ(Call(3, 0x03), 0);  // a port that is not open answers nothing
}

TEST_F(Fossil, FunctionsReachTheDevice) {
  SetFakeClock(2026, 12, 26, 10, 0, 0);
  FakePort& f = InstallFakePort(1);
  Call(1, 0x04);
  f.dcd = true;
  f.Feed("ab");
  std::uint16_t st = Call(1, 0x03);
  EXPECT_EQ(st, kStatDataReady | kStatTxRoom | kStatTxEmpty | kStatDcd | kStatAlways);
  EXPECT_EQ(Call(1, 0x02), 'a');
  // Only the a has been read; the b still waits and must go with the purge.
  Call(1, 0x0A);  // purge input
  EXPECT_FALSE(Call(1, 0x03) & kStatDataReady);
  f.txRoom = f.txEmpty = false;
  f.dcd = false;
  EXPECT_EQ(Call(1, 0x01, 'x'), kStatAlways);  // no room: the byte is not taken
  EXPECT_EQ(f.sent, "");
  f.txRoom = true;
  Call(1, 0x01, 'x');
  EXPECT_EQ(f.sent, "x");
  // 0xA3 is 101 00 0 11 in bits: rate code 5 for 2400, no parity, one stop bit, 8 data bits.
  Call(1, 0x00, 0xA3);  // 2400 8N1 from the code alone
  EXPECT_EQ(f.baud, 2400);
  EXPECT_EQ(f.dataBits, 8);
  EXPECT_EQ(f.parity, 0);
  EXPECT_EQ(f.stopBits, 1);
  // 0x0001 * 65536 + 0xC200 is 65536 + 49664 = 115200. With both registers at zero, as in the next
  // call, the rate code decides.
  Call(1, 0x00, 0x23, 0xC200, 0x0001);  // code 1 with the full rate 115200 in CX:BX
  EXPECT_EQ(f.baud, 115200);
  // 0x3F is 001 11 1 11: the same rate code as 0x23, but with parity 3 and two stop bits.
  Call(1, 0x00, 0x3F);  // code 1 alone: 38400, 8 data bits, 2 stop bits, even parity
  EXPECT_EQ(f.baud, 38400);
  EXPECT_EQ(f.stopBits, 2);
  EXPECT_EQ(f.parity, 3);
  Call(1, 0x06, 0);
  // Only the low four bits reach the device, so 0xF2 arrives as 0x02.
  Call(1, 0x0F, 0xF2);
  Call(1, 0x14, 1);
  Call(1, 0x09);
  EXPECT_FALSE(f.dtr);
  EXPECT_EQ(f.flow, 0x02);
  EXPECT_TRUE(f.watchdog);
  EXPECT_EQ(f.purgesOut, 1);
  EXPECT_EQ(Call(1, 0x10, 0), 0);
  Call(1, 0x05);
  EXPECT_FALSE(f.open);
  EXPECT_EQ(f.closes, 1);

  // Fed while the port is closed, and kept through the opening. At the PC's 18.2 ticks a second,
  // 18 ticks take about 989 ms, so the step of 1000 below is just enough.
  f.FeedAfter(18, "late");  // about a second later
  Call(1, 0x04);
  EXPECT_FALSE(Call(1, 0x03) & kStatDataReady);
  AdvanceFakeClock(1000);
  EXPECT_TRUE(Call(1, 0x03) & kStatDataReady);
}

TEST_F(Fossil, FakeModemAnswersScriptedCommands) {
  FakePort& f = InstallFakePort(0);
  f.modem = true;
  f.echo = true;
  f.Reply("S2?", "\r\n043\r\n\r\nOK\r\n");
  f.Reply("A", "\r\nCONNECT 2400\r\n", true);
  Call(0, 0x04);
  // The extra carriage returns make empty lines, which give neither an echo nor a command. The
  // small ata has no reply taken from the script and gets the plain OK.
  for (char c : std::string("\rATS2?\r\rATA\r\rata\r")) Call(0, 0x01, static_cast<std::uint8_t>(c));
  // Asks for more bytes than should come, so the read runs out its 0.2 seconds and anything
  // surplus is caught.
  EXPECT_EQ(ReadPort(0, 100, 0.2),
            "ATS2?\r\r\n043\r\n\r\nOK\r\nATA\r\r\nCONNECT 2400\r\nata\r\r\nOK\r\n");
  EXPECT_EQ(f.commands, (std::vector<std::string>{"ATS2?", "ATA", "ata"}));
}

// A pty pair stands in for the cable: the port opens the slave like a tty.
struct PtyPair {
  int master = -1;
  std::string slave;
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened before it has been granted and unlocked.
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
    termios t{};
    tcgetattr(master, &t);
    // Raw from the start, or the line would echo and translate bytes before the port has set its
    // own modes.
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
  }
  ~PtyPair() { close(master); }
};

TEST_F(Fossil, SerialLineCarriesDataSetsTheRateAndPurges) {
  PtyPair pair;
  FossilInstallBackend(0, MakeSerialPort(pair.slave), PortKind::Serial);
  ASSERT_EQ(Call(0, 0x04), kFossilSignature) << FossilPortError(0);
  EXPECT_TRUE(Call(0, 0x03) & kStatDcd);  // no modem lines on a pty: the cable is there

  // These are bytes a terminal line likes to change or swallow: zero, CR, LF, XON, XOFF and DEL.
  // The length is given because the first byte is zero.
  std::string bytes("\x00\xFF\r\n\x11\x13\x7F z", 9);
  for (char c : bytes) Call(0, 0x01, static_cast<std::uint8_t>(c));
  EXPECT_EQ(ReadFd(pair.master, bytes.size()), bytes);
  ASSERT_EQ(write(pair.master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  EXPECT_EQ(ReadPort(0, bytes.size()), bytes);  // raw: no CR/LF mapping, no XON/XOFF

  // Line settings belong to the terminal and not to a descriptor, so this second one sees what the
  // port has set.
  int check = open(pair.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(check, 0);
  termios t{};
  // 57600 fits into 16 bits, so BX holds the whole rate and CX stays zero.
  Call(0, 0x00, 0x23, 57600 & 0xFFFF, 0);
  tcgetattr(check, &t);
  EXPECT_EQ(cfgetospeed(&t), B57600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // CLOCAL keeps the line usable without a carrier, and with HUPCL off a close does not drop the
  // modem lines.
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_FALSE(t.c_cflag & HUPCL);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  Call(0, 0x00, 0xA3);
  tcgetattr(check, &t);
  EXPECT_EQ(cfgetospeed(&t), B2400);
  Call(0, 0x0F, 0xF2);
  tcgetattr(check, &t);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  close(check);

  ASSERT_EQ(write(pair.master, "old", 3), 3);
  // Gives the bytes time to arrive; a purge made too early would miss them, and they would turn up
  // in front of the new ones.
  poll(nullptr, 0, 50);
  Call(0, 0x03);
  Call(0, 0x0A);
  EXPECT_FALSE(Call(0, 0x03) & kStatDataReady);
  ASSERT_EQ(write(pair.master, "new", 3), 3);
  EXPECT_EQ(ReadPort(0, 3), "new");
}

TEST_F(Fossil, SerialDeviceMissingFailsTheOpen) {
  // Making the port does not touch the device, so the failure shows only at function 04h.
  FossilInstallBackend(0, MakeSerialPort("/nonexistent/ttyQ9"), PortKind::Serial);
  EXPECT_EQ(Call(0, 0x04), 0);
  EXPECT_NE(FossilPortError(0).find("/nonexistent/ttyQ9"), std::string::npos);
  // A plain file can be opened but is no terminal, and must be refused as well.
  char tmpl[] = "/tmp/quor-notatty-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  FossilInstallBackend(0, MakeSerialPort(tmpl), PortKind::Serial);
  EXPECT_EQ(Call(0, 0x04), 0);
  unlink(tmpl);
}

TEST_F(Fossil, PtyPublishesItsSlaveAndTellsCarrierByAPeer) {
  char dir[] = "/tmp/quor-pty-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string link = std::string(dir) + "/line";
  FossilInstallBackend(0, MakePtyPort(link), PortKind::Pty);
  ASSERT_EQ(Call(0, 0x04), kFossilSignature) << FossilPortError(0);
  // readlink writes no closing zero, so the buffer starts as zeros and its last byte is held back.
  char target[PATH_MAX] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  struct stat st{};
  // stat follows the link, so the mode checked is that of the slave itself.
  ASSERT_EQ(stat(link.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(Call(0, 0x03) & kStatDcd);

  int peer = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  EXPECT_TRUE(Call(0, 0x03) & kStatDcd);
  ASSERT_EQ(write(peer, "hi\xFF", 3), 3);
  EXPECT_EQ(ReadPort(0, 3), "hi\xFF");
  for (char c : std::string("yo\r\n")) Call(0, 0x01, static_cast<std::uint8_t>(c));
  EXPECT_EQ(ReadFd(peer, 4), "yo\r\n");

  Call(0, 0x06, 0);  // DTR low: a new pair, the peer is hung up
  char b[8];
  // A hung-up terminal gives end of file or an error, depending on the moment, and either will do.
  EXPECT_LE(read(peer, b, sizeof b), 0);
  close(peer);
  char again[PATH_MAX] = {};
  ASSERT_GT(readlink(link.c_str(), again, sizeof again - 1), 0);
  // The link now leads to another slave, so a peer has to open the link again to get back on the
  // line.
  EXPECT_STRNE(target, again);
  EXPECT_FALSE(Call(0, 0x03) & kStatDcd);
  peer = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_TRUE(Call(0, 0x03) & kStatDcd);
  close(peer);
  EXPECT_FALSE(Call(0, 0x03) & kStatDcd);

  FossilResetPorts();
  struct stat gone{};
  // lstat looks at the link itself; stat would also fail on a link whose target is gone.
  EXPECT_NE(lstat(link.c_str(), &gone), 0);  // the link goes with the port
  rmdir(dir);
}

// Function 19h: the count in CX, the address in ES:DI, and the number of bytes taken back in AX.
// The count is 16 bits wide, so a block must stay below 65536 bytes.
std::uint16_t WriteBlock(int port, const std::string& bytes) {
  FossilRegs r;
  r.set(0x19, 0);
  r.cx = static_cast<std::uint16_t>(bytes.size());
  r.esdi = bytes.data();
  r.dx = static_cast<std::uint16_t>(port);
  FossilInt14(r);
  return r.ax;
}

TEST_F(Fossil, BlockWriteTakesWhatTheDeviceHasRoomFor) {
  FakePort& f = InstallFakePort(1);
  Call(1, 0x04);
  f.txRoom = false;
  // Zero means nothing was taken, so the sender still holds the whole block and has to offer it
  // again.
  EXPECT_EQ(WriteBlock(1, "abc"), 0);
  EXPECT_EQ(f.sent, "");
  f.txRoom = true;
  EXPECT_EQ(WriteBlock(1, std::string("a\0\xFF", 3)), 3);
  EXPECT_EQ(f.sent, std::string("a\0\xFF", 3));
  EXPECT_EQ(WriteBlock(2, "x"), 0);  // no device
}

// A peer's last bytes stay readable after he hung up; the carrier goes once they are taken.
TEST_F(Fossil, PtyBlockGoesOutWholeAndAHangUpFollowsTheLastBytes) {
  char dir[] = "/tmp/quor-ptyblk-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string link = std::string(dir) + "/line";
  FossilInstallBackend(0, MakePtyPort(link), PortKind::Pty);
  ASSERT_EQ(Call(0, 0x04), kFossilSignature) << FossilPortError(0);
  EXPECT_EQ(WriteBlock(0, "lost"), 4);  // nobody on the line: gone, not kept
  int peer = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(peer, 0);
  EXPECT_TRUE(Call(0, 0x03) & kStatDcd);
  std::string block(133, '\0');
  // The values run from 0xFF down to 0x7B without repeating, so a lost, doubled or changed byte
  // shows.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(0xFF - i);
  EXPECT_EQ(WriteBlock(0, block), block.size());
  EXPECT_EQ(ReadFd(peer, block.size()), block);

  ASSERT_EQ(write(peer, "bye", 3), 3);
  close(peer);
  EXPECT_EQ(ReadPort(0, 3), "bye");
  EXPECT_FALSE(Call(0, 0x03) & kStatDcd);
  // Takes the link away first, since rmdir fails on a folder that is not empty.
  FossilResetPorts();
  rmdir(dir);
}

TEST_F(Fossil, PtyRefusesToReplaceARegularFile) {
  char tmpl[] = "/tmp/quor-ptyfile-XXXXXX";
  int fd = mkstemp(tmpl);
  close(fd);
  FossilInstallBackend(0, MakePtyPort(tmpl), PortKind::Pty);
  EXPECT_EQ(Call(0, 0x04), 0);
  struct stat st{};
  // lstat does not follow links, so a link put in the file's place would be noticed here.
  ASSERT_EQ(lstat(tmpl, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  unlink(tmpl);
}

}  // namespace
}  // namespace quor::platform
