#include "files/q7xmodem.h"

#include <gtest/gtest.h>

#include <string>

#include "files/q7prot.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "support/linefixture.h"

namespace quor::test {
namespace {

using XmodemTest = CallerLineTest;

std::string Block(int n, const std::string& data, bool crc) {
  std::string b = {'\x01', static_cast<char>(n), static_cast<char>(255 - n)};
  std::string d = data;
  d.resize(128, '\x1a');
  b += d;
  if (crc) {
    std::uint16_t c = XmCrc16Of(reinterpret_cast<const unsigned char*>(d.data()), 128);
    b += static_cast<char>(c >> 8);
    b += static_cast<char>(c & 0xFF);
  } else {
    unsigned char s = 0;
    for (unsigned char ch : d) s = static_cast<unsigned char>(s + ch);
    b += static_cast<char>(s);
  }
  return b;
}

// The receiver's pause and its purge of the line come before its first request.
constexpr int kAfterStart = 100;

std::string Host(const char* dos) { return platform::MapPath(dos); }

TEST(XmodemCrc, CheckValueOfTheNineDigits) {
  const unsigned char s[] = "123456789";
  EXPECT_EQ(XmCrc16Of(s, 9), 0x31C3);
}

TEST_F(XmodemTest, SenderGivesUpAfterTheTenthSendingOfARefusedBlock) {
  WriteHostFile(box + "/SEND.DAT", std::string(200, 'a'));
  port->Feed("C");
  port->Feed(std::string(10, '\x15'));
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), -3);
  EXPECT_TRUE(XmCrc);
  EXPECT_EQ(Count(Sent(), Block(1, std::string(128, 'a'), true)), 10);
  EXPECT_EQ(Count(Sent(), "\x04"), 0);
}

// A receiver that dies after the first block (no cancel reaches the box): ten 10-second waits
// for the ACK of the second, then the failure.
TEST_F(XmodemTest, SenderGivesUpOnAReceiverGoneSilent) {
  WriteHostFile(box + "/SEND.DAT", std::string(200, 'a'));
  port->Feed("C\x06");
  const std::int64_t t0 = platform::MonotonicMs();
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), -3);
  const std::int64_t waited = platform::MonotonicMs() - t0;
  EXPECT_GE(waited, 100000);
  EXPECT_LT(waited, 115000);
  EXPECT_EQ(Count(Sent(), Block(1, std::string(128, 'a'), true)), 1);
  EXPECT_EQ(Count(Sent(), Block(2, std::string(72, 'a'), true)), 10);
  EXPECT_EQ(Count(Sent(), "\x04"), 0);
}

// A receiver that lost the first block asks with its start request again: the block goes again
// after the purge. Later a start request still on its way is no answer, and the ACK behind it
// counts.
TEST_F(XmodemTest, StartRequestIsTheNakOfTheFirstBlockOnly) {
  WriteHostFile(box + "/SEND.DAT", std::string(200, 'a'));
  port->Feed("C");
  port->FeedAfter(10, "C");      // during the wait for block 1
  port->FeedAfter(60, "\x06");   // block 1 again, after a second without input
  port->FeedAfter(80, "C\x06");  // block 2
  port->FeedAfter(100, "\x06");  // EOT
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), 0);
  EXPECT_EQ(Count(Sent(), Block(1, std::string(128, 'a'), true)), 2);
  EXPECT_EQ(Count(Sent(), Block(2, std::string(72, 'a'), true)), 1);
  EXPECT_EQ(Count(Sent(), "\x04"), 1);

  port->ClearSent();
  WriteHostFile(box + "/SEND.DAT", "");  // nothing to send: the EOT is the first answer asked for
  port->Feed("C");
  port->FeedAfter(10, "C");
  port->FeedAfter(60, "\x06");
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), 0);
  EXPECT_EQ(Count(Sent(), "\x04"), 2);
}

TEST_F(XmodemTest, SenderPadsTheLastBlockAndEndsWithEot) {
  WriteHostFile(box + "/SEND.DAT", std::string(129, 'b'));
  port->Feed("\x15");  // checksum mode
  port->Feed("\x06\x06\x06");
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), 0);
  EXPECT_FALSE(XmCrc);
  const std::string want = Block(1, std::string(128, 'b'), false) + Block(2, "b", false) + "\x04";
  EXPECT_NE(Sent().find(want), std::string::npos);
  EXPECT_NE(Sent().find("Records: 2  Sendedauer: "), std::string::npos);
}

TEST_F(XmodemTest, SenderStopsOnTwoCancelsAndOnOneBeforeTheStart) {
  WriteHostFile(box + "/SEND.DAT", "x");
  // Sent after the announcement, whose output reads the line for the caller's ^X.
  port->FeedAfter(5, "C\x18\x18");
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), -1);
  port->FeedAfter(5, "\x18");
  EXPECT_EQ(XmStart(true, "C:\\SEND.DAT"), -1);
  EXPECT_EQ(XmStart(true, "C:\\MISSING.DAT"), 2);
}

TEST_F(XmodemTest, SilentSenderMakesTheReceiverFallBackToChecksumAtTheSixthTimeout) {
  XmCrcSetzen(true);
  EXPECT_EQ(XmStart(false, "C:\\RECV.DAT"), -3);
  EXPECT_FALSE(XmCrc);
  const std::string tail = "CCCCCC" + std::string(4, '\x15') + "\x18\x08";
  ASSERT_GE(Sent().size(), tail.size());
  EXPECT_EQ(Sent().substr(Sent().size() - tail.size()), tail);
  EXPECT_FALSE(platform::DosExists("C:\\RECV.DAT"));
}

TEST_F(XmodemTest, RepeatedBlockIsStoredOnceAndEotEndsTheReceive) {
  XmCrcSetzen(true);
  const std::string one(128, '1'), two = "22";
  port->FeedAfter(kAfterStart, Block(1, one, true) + Block(1, one, true) + Block(2, two, true) + "\x04");
  EXPECT_EQ(XmStart(false, "C:\\RECV.DAT"), 0);
  std::string want = one + two;
  want.resize(256, '\x1a');
  EXPECT_EQ(ReadHostFile(Host("C:\\RECV.DAT")), want);
  EXPECT_TRUE(XmCrc);
}

TEST_F(XmodemTest, BlockTwoAheadFailsAtOnceAndDeletesTheFile) {
  XmCrcSetzen(false);
  port->FeedAfter(kAfterStart, Block(1, "a", false) + Block(3, "c", false));
  EXPECT_EQ(XmStart(false, "C:\\RECV.DAT"), -3);
  EXPECT_FALSE(platform::DosExists("C:\\RECV.DAT"));
  EXPECT_NE(Sent().find("\x18\x08"), std::string::npos);
}

TEST_F(XmodemTest, AsciiBothWays) {
  port->Feed("eins\rzwei\r\x1a");
  EXPECT_EQ(AsciiTransfer(false, "C:\\TEXT.DAT"), 0);
  EXPECT_EQ(ReadHostFile(Host("C:\\TEXT.DAT")), "eins\r\nzwei\r\n");
  port->ClearSent();
  WriteHostFile(box + "/OUT.TXT", "a\r\nb\xff");
  EXPECT_EQ(AsciiTransfer(true, "C:\\OUT.TXT"), 0);
  EXPECT_NE(Sent().find("<Beginn von Pfeil>\r\na\r\nb\xff\x1a"), std::string::npos);
  EXPECT_NE(Sent().find("<Ende>"), std::string::npos);
}

}  // namespace
}  // namespace quor::test
