#include "store/q7msgidx.h"

#include <gtest/gtest.h>

#include <string>

#include "base/q7fatal.h"
#include "store/msgbase_fixture.h"

namespace quor::test {
namespace {

using MessageIndex = MsgBase;

// Headers written straight into the file: messages 1..n of kind A, message i with id (i, box 3)
// and day today - (n - i).
void WriteHeaders(TempBox& box, int n, std::uint16_t today, int sameIdFrom = 0) {
  std::string par;
  for (int i = 1; i <= n; ++i) {
    tPar p{};
    p.Art = 'A';
    p.Nummer = static_cast<std::uint16_t>(i);
    p.MsgId.Serial = static_cast<std::uint16_t>(sameIdFrom && i >= sameIdFrom ? sameIdFrom : i);
    p.MsgId.Box = 3;
    p.Tag = static_cast<std::uint16_t>(today - (n - i));
    par += std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
  box.Write("MSG-ALLG.PAR", par);
  box.Write("MSG-ALLG.DAT", "");
}

tMsgId IdOf(std::uint16_t serial, std::uint8_t b) {
  tMsgId id;
  id.Serial = serial;
  id.Box = b;
  return id;
}

TEST_F(MessageIndex, BuiltFromHeadersAndWrittenByteExact) {
  WriteHeaders(box, 3, Today(), 2);  // messages 2 and 3 carry the same id
  std::string par = box.Read("MSG-ALLG.PAR");
  par[0] = 'X';  // message 1 deleted: its entry is zero
  box.Write("MSG-ALLG.PAR", par);
  MsgIndex();
  EXPECT_EQ(MsgIdx[1].count, 3);
  EXPECT_EQ(MsgIdx[1].capacity, 3 + 5000);
  EXPECT_EQ(MsgIdx[0].capacity, 1000);
  EXPECT_EQ(FindMsgId('A', IdOf(2, 3)), 3);  // the highest number with that id
  EXPECT_EQ(FindMsgId('A', IdOf(1, 3)), 0);  // deleted on entry
  EXPECT_EQ(FindMsgId('A', IdOf(9, 3)), 0);

  DiskExit(0, true);
  std::string idx = box.Read("MSG-ALLG.IDX");
  ASSERT_EQ(idx.size(), 2u + 9 + 734);
  EXPECT_EQ(idx.substr(0, 11), std::string("\x03\x00" "\x00\x00\x00" "\x02\x00\x03" "\x02\x00\x03", 11));
  // Day table, slot -365 first: the days today - 2 .. today hold messages 1, 2, 3.
  auto slot = [&](int d) {
    std::size_t off = 11 + 2 * static_cast<std::size_t>(d + 365);
    return static_cast<unsigned char>(idx[off]) | static_cast<unsigned char>(idx[off + 1]) << 8;
  };
  EXPECT_EQ(slot(-2), 1);
  EXPECT_EQ(slot(-1), 2);
  EXPECT_EQ(slot(0), 3);
  EXPECT_EQ(slot(1), 0);
  EXPECT_EQ(box.Read("MSG-PERS.IDX").size(), 736u);  // an empty kind
}

TEST_F(MessageIndex, WrittenBackOnlyAfterAnOrderlyEnd) {
  struct Case {
    int code;
    bool orderly;
    bool written;
  } cases[] = {{0, true, true}, {55, true, true}, {203, true, true}, {201, false, false},
               {0, false, false}, {99, false, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(box.Path("MSG-ALLG.IDX"));
    MsgIndex();
    DiskExit(c.code, c.orderly);
    EXPECT_EQ(box.Exists("MSG-ALLG.IDX"), c.written) << c.code;
  }
  // Not with the key off either.
  UseMsgIdxFileAllg = false;
  std::filesystem::remove(box.Path("MSG-ALLG.IDX"));
  MsgIndex();
  DiskExit(0, true);
  EXPECT_FALSE(box.Exists("MSG-ALLG.IDX"));
  EXPECT_TRUE(box.Exists("MSG-PERS.IDX"));
}

TEST_F(MessageIndex, FileIsUsedOnlyWhileCurrent) {
  WriteHeaders(box, 4, Today());
  MsgIndex();
  DiskExit(0, true);
  ASSERT_TRUE(MsgIdxFileCurrent('A'));

  // Loaded from the file: an id that only the file knows is found.
  std::string idx = box.Read("MSG-ALLG.IDX");
  idx[2 + 3 * 3] = 77;  // entry of message 4: serial 77
  box.Write("MSG-ALLG.IDX", idx);
  ASSERT_TRUE(MsgIdxFileCurrent('A'));
  screen.clear();
  Restart();
  EXPECT_NE(screen.find("Msg-Index[A]:      \b\b\b\b\bwird eingelesen..."), std::string::npos);
  EXPECT_EQ(FindMsgId('A', IdOf(77, 3)), 4);

  // Older than the header file, or older than the text file: built from the headers.
  for (const char* older : {"MSG-ALLG.PAR", "MSG-ALLG.DAT"}) {
    Age(older, 10);
    EXPECT_FALSE(MsgIdxFileCurrent('A')) << older;
    Restart();
    EXPECT_EQ(FindMsgId('A', IdOf(77, 3)), 0) << older;
    EXPECT_EQ(FindMsgId('A', IdOf(4, 3)), 4) << older;
    Age(older, -10);
  }

  // A size that does not fit the headers.
  box.Write("MSG-ALLG.IDX", idx + "x");
  EXPECT_FALSE(MsgIdxFileCurrent('A'));
  box.Write("MSG-ALLG.IDX", idx);
  Age("MSG-ALLG.IDX", 10);
  EXPECT_TRUE(MsgIdxFileCurrent('A'));
}

TEST_F(MessageIndex, FileLargerThanTheCapacityIsFatal92) {
  WriteHeaders(box, 4, Today());
  MsgIndex();
  DiskExit(0, true);
  ASSERT_TRUE(box.Exists("MSG-PERS.IDX"));
  Clean();
  MsgIndexMaxAllg = 3;
  try {
    MsgIndex();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 92);
  }
  EXPECT_FALSE(box.Exists("MSG-ALLG.IDX"));
  EXPECT_FALSE(box.Exists("MSG-PERS.IDX"));
}

TEST_F(MessageIndex, OverflowIsReportedOnceAndSearchesTheFile) {
  WriteHeaders(box, 150, Today(), 120);  // messages 120..150 share one id
  MsgIndexMaxAllg = 100;
  MsgIndex();
  EXPECT_FALSE(MsgIdx[1].valid);
  std::size_t first = log.find("MsgIdx-Buffer");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("MsgIdx-Buffer", first + 1), std::string::npos);
  // Without an index the first message with the id is found, the deleted ones included.
  EXPECT_EQ(FindMsgId('A', IdOf(120, 3)), 120);
  EXPECT_EQ(FindMsgId('A', IdOf(101, 3)), 101);
  // Nor is it written back.
  DiskExit(0, true);
  EXPECT_FALSE(box.Exists("MSG-ALLG.IDX"));
}

// More messages in one run than the reserve: the index grows with them, and the id search keeps
// answering from it. The headers on disk are wiped afterwards, so any answer read from them
// would be wrong.
TEST_F(MessageIndex, ReserveGrowsAndIdsAreNeverSearchedInTheHeaders) {
  WriteHeaders(box, 3, Today());
  MsgIdxReserveAllg = 10;
  MsgIndex();
  KeepOpen = true;
  for (int i = 4; i <= 400; ++i) {
    tPar p = Header(Today());
    p.MsgId = IdOf(static_cast<std::uint16_t>(i), 3);
    Store('A', p);
  }
  EXPECT_TRUE(MsgIdx[1].valid);
  EXPECT_GE(MsgIdx[1].capacity, 400);
  EXPECT_EQ(log.find("MsgIdx-Buffer"), std::string::npos) << log;
  std::string par = box.Read("MSG-ALLG.PAR");
  for (std::size_t at = 0; at < par.size(); at += sizeof(tPar)) par.replace(at + 3, 3, 3, '\0');
  box.Write("MSG-ALLG.PAR", par);
  for (int i : {1, 3, 4, 13, 14, 200, 400}) EXPECT_EQ(FindMsgId('A', IdOf(static_cast<std::uint16_t>(i), 3)), i) << i;
  EXPECT_EQ(FindMsgId('A', IdOf(401, 3)), 0);
  // The file written back holds every message.
  DiskExit(0, true);
  EXPECT_EQ(box.Read("MSG-ALLG.IDX").size(), 736u + 3 * 400);
}

TEST_F(MessageIndex, DayTableTakesTheFirstMessageOfEachDayInItsRange) {
  MsgIndex();
  std::uint16_t today = Today();
  tPar p{};
  p.Art = 'A';
  struct Case {
    int day;
    int slot;  // expected slot content afterwards, for that day
  } cases[] = {{1, 0}, {-400, -1}, {0, 3}, {0, 3}, {-365, 5}, {-366, -1}};
  std::uint16_t n = 0;
  for (const Case& c : cases) {
    p.Tag = static_cast<std::uint16_t>(today + c.day);
    p.Nummer = ++n;
    MsgIdxAdd('A', p);
    int d = c.day;
    if (c.slot >= 0) {
      EXPECT_EQ(MsgIdx[1].dayTab[d - kDayTabFirst], c.slot) << d;
    }
  }
  EXPECT_EQ(MsgIdx[1].dayTab[1 - kDayTabFirst], 0);  // tomorrow never enters
}

TEST_F(MessageIndex, OwnSerialIsTakenFromTheIndex) {
  WriteHeaders(box, 3, Today());
  std::string par = box.Read("MSG-ALLG.PAR");
  par[80 + 5] = 7;  // message 2 came from the own box with serial 2
  box.Write("MSG-ALLG.PAR", par);
  MsgIndex();
  EXPECT_EQ(LastSerial[1], 2);
  DiskExit(0, true);
  Restart();  // from the file
  EXPECT_EQ(LastSerial[1], 2);
  tPar p{};
  p.Art = 'A';
  PutData('A', p, "x", 1);
  EXPECT_EQ(p.MsgId, IdOf(3, 7));
  EXPECT_EQ(FindMsgId('A', IdOf(3, 7)), 4);
}

}  // namespace
}  // namespace quor::test
