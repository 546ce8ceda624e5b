#include "store/q7disk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "store/msgbase_fixture.h"

namespace quor::test {
namespace {

struct Crash {};
void CrashAfterText(int step) {
  if (step == 1) throw Crash{};
}
void CrashAfterHeader(int step) {
  if (step == 2) throw Crash{};
}

using MessageBase = MsgBase;

TEST_F(MessageBase, HeaderBytesLieAtTheirOffsetsAndSurviveARewrite) {
  MsgIndex();
  tPar p = Header(Today(), "Hallo");
  p.Autor = -1;
  p.Empfaenger = 0x1234;
  p.Zustand = 'N';
  p.TextCrc = 0xBEEF;
  p.res9[0] = 0x5A;  // reserved bytes are kept as they are
  p.res77[0] = 0xA5;
  std::uint16_t n = Store('P', p, "Hallo Welt\r");
  ASSERT_EQ(n, 1);

  std::string raw = box.Read("MSG-PERS.PAR");
  ASSERT_EQ(raw.size(), 80u);
  auto at = [&](int off) { return static_cast<unsigned char>(raw[off]); };
  auto word = [&](int off) { return at(off) | at(off + 1) << 8; };
  EXPECT_EQ(raw[0], 'P');
  EXPECT_EQ(word(1), 1);                     // number
  EXPECT_EQ(word(3), 1);                     // own serial
  EXPECT_EQ(at(5), 7);                       // own box
  EXPECT_EQ(at(9), 0x5A);
  EXPECT_EQ(word(11), 0xFFFF);               // author -1
  EXPECT_EQ(word(13), Today());
  EXPECT_EQ(word(15), 600);
  EXPECT_EQ(word(17) | word(19) << 16, 0);   // text position
  EXPECT_EQ(word(21), 11);                   // text length
  EXPECT_EQ(at(38), 5);
  EXPECT_EQ(raw.substr(39, 5), "Hallo");
  EXPECT_EQ(word(69), 0x1234);
  EXPECT_EQ(raw[71], 'N');
  EXPECT_EQ(at(76), 1);                      // a status report is due for a new message
  EXPECT_EQ(at(77), 0xA5);
  EXPECT_EQ(word(78), 0xBEEF);
  EXPECT_EQ(box.Read("MSG-PERS.DAT"), "Hallo Welt\r");

  tPar back = Read('P', 1);
  EXPECT_EQ(Bytes(back), raw);
  back.Zustand = 'G';
  PutPar(back, 2);
  std::string again = box.Read("MSG-PERS.PAR");
  EXPECT_EQ(again[71], 'G');
  EXPECT_EQ(again[76], 0);
  EXPECT_EQ(again.substr(0, 71), raw.substr(0, 71));
  EXPECT_EQ(again.substr(77), raw.substr(77));
}

TEST_F(MessageBase, OwnSerialsFollowTheLastOwnMessageOnFile) {
  MsgIndex();
  tPar foreign = Header(Today());
  foreign.MsgId = Id(900, 3);
  Store('A', foreign);
  std::uint16_t first = Store('A', Header(Today()));
  EXPECT_EQ(Read('A', first).MsgId, Id(1, 7));

  // A new start without index: the serial is found by searching the headers backwards, past the
  // foreign message behind it.
  tPar own = Read('A', first);
  own.MsgId = Id(65535, 7);
  PutPar(own, 0);
  Store('A', foreign);
  UseMsgIdxFileAllg = false;
  Clean();
  std::uint16_t wrapped = Store('A', Header(Today()));
  EXPECT_EQ(wrapped, 4);
  EXPECT_EQ(Read('A', wrapped).MsgId, Id(1, 7));  // after 65535 comes 1
}

TEST_F(MessageBase, RepliesAreLinkedAndUnlinked) {
  MsgIndex();
  tPar root = Header(Today(), "Wurzel");
  root.MsgId = Id(10, 2);
  std::uint16_t r = Store('A', root);
  tPar reply = Header(Today(), "Re");
  reply.BezugId = Id(10, 2);  // only the id: the parent is found through the index
  std::uint16_t a = Store('A', reply);
  tPar second = Header(Today(), "Re 2");
  second.Vorgaenger = r;       // only the number: the id is filled in
  std::uint16_t b = Store('A', second);
  std::uint16_t c = Store('A', second);

  tPar pr = Read('A', r);
  EXPECT_EQ(pr.ErsteAntwort, a);
  EXPECT_EQ(pr.LetzteAntwort, c);
  EXPECT_EQ(pr.Antworten, 3);
  EXPECT_EQ(Read('A', a).Vorgaenger, r);
  EXPECT_EQ(Read('A', b).BezugId, Id(10, 2));
  EXPECT_EQ(Read('A', a).NachGeschwister, b);
  EXPECT_EQ(Read('A', b).VorherGeschwister, a);
  EXPECT_EQ(Read('A', b).NachGeschwister, c);
  EXPECT_EQ(Read('A', c).VorherGeschwister, b);

  // Deleting the middle reply joins its neighbours.
  tPar mid = Read('A', b);
  MsgAustragen('A', mid);
  EXPECT_EQ(GetPar('A', b), nullptr);
  EXPECT_EQ(ParCursor, b);
  EXPECT_EQ(Read('A', a).NachGeschwister, c);
  EXPECT_EQ(Read('A', c).VorherGeschwister, a);
  pr = Read('A', r);
  EXPECT_EQ(pr.Antworten, 2);
  EXPECT_EQ(pr.ErsteAntwort, a);
  EXPECT_EQ(pr.LetzteAntwort, c);

  // Deleting the first and the last reply moves the parent's ends.
  tPar first = Read('A', a);
  MsgAustragen('A', first);
  EXPECT_EQ(Read('A', r).ErsteAntwort, c);
  tPar lastReply = Read('A', c);
  MsgAustragen('A', lastReply);
  pr = Read('A', r);
  EXPECT_EQ(pr.ErsteAntwort, 0);
  EXPECT_EQ(pr.LetzteAntwort, 0);
  EXPECT_EQ(pr.Antworten, 0);
}

// Deleting one of three replies, handed the very record the base gave out: from the cache after a
// walk, or ParBuf after a direct read. The victim has a reply of its own.
TEST_F(MessageBase, DeletingAReplyGivenTheBasesOwnRecord) {
  struct Links {
    int vorg, erste, letzte, vorher, nach, antworten;
    bool operator==(const Links&) const = default;
  };
  auto links = [](const tPar& p) {
    return Links{p.Vorgaenger, p.ErsteAntwort, p.LetzteAntwort, p.VorherGeschwister,
                 p.NachGeschwister, p.Antworten};
  };
  for (bool cached : {true, false}) {
    for (int victim : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << (cached ? "cache" : "ParBuf") << ", reply " << victim - 1);
      Clean();
      box.Write("MSG-ALLG.PAR", "");
      box.Write("MSG-ALLG.DAT", "");
      MsgIndex();
      std::uint16_t r = Store('A', Header(Today(), "Wurzel"));
      tPar reply = Header(Today(), "Re");
      reply.Vorgaenger = r;
      for (int i = 0; i < 3; ++i) Store('A', reply);  // 2, 3, 4
      tPar sub = Header(Today(), "Re Re");
      sub.Vorgaenger = static_cast<std::uint16_t>(victim);
      std::uint16_t d = Store('A', sub);              // 5
      Links before = links(Read('A', static_cast<std::uint16_t>(victim)));

      tPar* given;
      if (cached) {
        ResPar('A');
        while (ParCursor < victim) NextPar();
        given = GetPar('A', static_cast<std::uint16_t>(victim));
        ASSERT_NE(given, &ParBuf);
      } else {
        CloseMsgBase();
        given = GetPar('A', static_cast<std::uint16_t>(victim));
        ASSERT_EQ(given, &ParBuf);
      }
      ASSERT_NE(given, nullptr);
      MsgAustragen('A', *given);

      std::vector<int> rest;
      for (int n : {2, 3, 4})
        if (n != victim) rest.push_back(n);
      EXPECT_EQ(links(Read('A', r)), (Links{0, rest.front(), rest.back(), 0, 0, 2}));
      for (std::size_t i = 0; i < rest.size(); ++i) {
        tPar x = Read('A', static_cast<std::uint16_t>(rest[i]));
        EXPECT_EQ(links(x), (Links{r, 0, 0, i == 0 ? 0 : rest[i - 1], i + 1 < rest.size() ? rest[i + 1] : 0, 0}))
            << "reply " << rest[i];
      }
      tPar gone = Read('A', static_cast<std::uint16_t>(victim));
      EXPECT_EQ(gone.Art, 'X');
      EXPECT_EQ(links(gone), before);
      EXPECT_EQ(Read('A', d).Vorgaenger, 0);
      EXPECT_EQ(log.find("ungültig"_cp), std::string::npos) << log;
    }
  }
}

// A header with damaged fields: the text position reads what is there, and a link that names no
// message of the base is dropped with a call-log line; no other header changes by a byte.
TEST_F(MessageBase, DamagedHeaderStaysInsideTheBase) {
  MsgIndex();
  for (int i = 0; i < 5; ++i) Store('A', Header(Today()), "Text" + std::to_string(i + 1) + "\r");
  // Headers 4 and 5 carry wrong numbers (0, and the number of message 2).
  std::string raw = box.Read("MSG-ALLG.PAR");
  raw[3 * 80 + 1] = 0;
  raw[4 * 80 + 1] = 2;
  box.Write("MSG-ALLG.PAR", raw);
  Restart();

  struct TextCase {
    std::uint32_t pos;
    int len;
    std::string text;
  } texts[] = {{0x80000000u, 6, ""}, {0xFFFFFFF0u, 6, ""}, {24, 20, "Text5\r"}, {30, 1, ""}};
  for (const TextCase& c : texts) {
    tPar p = Read('A', 1);
    p.TextPos = c.pos;
    p.TextLaenge = static_cast<std::uint16_t>(c.len);
    EXPECT_EQ(std::string(GetData(p)), c.text) << c.pos;
  }

  struct Case {
    const char* field;
    int value;
  } cases[] = {{"Vorgaenger", 999},      {"NachGeschwister", 60000}, {"VorherGeschwister", 3},
               {"ErsteAntwort", 4},      {"NachGeschwister", 5},     {"Vorgaenger", 4},
               {"VorherGeschwister", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
    tPar v = Read('A', 3);
    v.Art = 'A';
    v.Vorgaenger = v.ErsteAntwort = v.LetzteAntwort = v.VorherGeschwister = v.NachGeschwister = 0;
    std::string f = c.field;
    le16& link = f == "Vorgaenger" ? v.Vorgaenger : f == "ErsteAntwort" ? v.ErsteAntwort
               : f == "VorherGeschwister" ? v.VorherGeschwister : v.NachGeschwister;
    link = static_cast<std::uint16_t>(c.value);
    PutPar(v, 0);
    std::string before = box.Read("MSG-ALLG.PAR");
    log.clear();
    MsgAustragen('A', v);
    std::string after = box.Read("MSG-ALLG.PAR");
    ASSERT_EQ(after.size(), before.size());
    for (int n = 0; n < 5; ++n) {
      if (n != 2) {
        EXPECT_EQ(after.substr(n * 80, 80), before.substr(n * 80, 80)) << "header " << n + 1;
      }
    }
    EXPECT_EQ(after[2 * 80], 'X');
    EXPECT_NE(log.find("MSG-ALLG.PAR: Mitteilung 3, " + f + " " + std::to_string(c.value) + " ungültig"_cp),
              std::string::npos) << log;
  }
}

TEST_F(MessageBase, DeletingAParentOrphansItsReplies) {
  MsgIndex();
  std::uint16_t r = Store('P', Header(Today()));
  tPar reply = Header(Today());
  reply.Vorgaenger = r;
  std::uint16_t a = Store('P', reply);
  std::uint16_t b = Store('P', reply);
  tPar root = Read('P', r);
  MsgAustragen('P', root);
  EXPECT_EQ(Read('P', a).Vorgaenger, 0);
  EXPECT_EQ(Read('P', b).Vorgaenger, 0);
  EXPECT_EQ(Read('P', r).Art, 'X');
  EXPECT_EQ(box.Read("MSG-PERS.DAT").size(), 15u);  // the texts stay
}

TEST_F(MessageBase, CursorWalksThroughTheCacheBothWays) {
  MsgIndex();
  KeepOpen = true;
  for (int i = 1; i <= 130; ++i) Store('A', Header(static_cast<std::uint16_t>(Today() - 200 + i)));
  ResPar('A');
  int seen = 0;
  while (tPar* p = NextPar()) {
    ASSERT_EQ(p->Nummer, ++seen);
  }
  EXPECT_EQ(seen, 130);
  EXPECT_EQ(ParCursor, 131);  // one beyond
  for (int n = 130; n >= 1; --n) {
    tPar* p = PrevPar();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Nummer, n);
  }
  EXPECT_EQ(PrevPar(), nullptr);
  EXPECT_EQ(ParCursor, 0);

  // A record written from a copy shows in the cache at once.
  ResPar('A');
  NextPar();
  tPar copy = *NextPar();
  copy.Zustand = '3';
  PutPar(copy, 0);
  ResPar('A');
  NextPar();
  EXPECT_EQ(NextPar()->Zustand, '3');
  EXPECT_EQ(LastPar('A')->Nummer, 130);
  EXPECT_EQ(ParCursor, 130);
  EXPECT_EQ(NextPar(), nullptr);
}

TEST_F(MessageBase, DaySearchWithAndWithoutTheDayTable) {
  MsgIndex();
  std::uint16_t today = Today();
  Store('A', Header(static_cast<std::uint16_t>(today - 400)));  // 1
  Store('A', Header(static_cast<std::uint16_t>(today - 2)));    // 2
  Store('A', Header(static_cast<std::uint16_t>(today - 1)));    // 3
  Store('A', Header(today));                                    // 4
  Store('A', Header(today));                                    // 5

  struct Case {
    int day;
    int expect;  // 0: none
  } cases[] = {{-2, 2}, {-1, 3}, {0, 4}, {1, 0}, {-3, 2}, {-400, 1}, {-401, 1}, {-30, 2}};
  for (const Case& c : cases) {
    ResPar('A');
    tPar* p = GetParDir('A', 'D', static_cast<std::uint16_t>(today + c.day));
    if (c.expect == 0) {
      EXPECT_EQ(p, nullptr) << c.day;
      EXPECT_EQ(NextPar(), nullptr);
    } else {
      ASSERT_NE(p, nullptr) << c.day;
      EXPECT_EQ(p->Nummer, c.expect) << c.day;
      EXPECT_EQ(ParCursor, c.expect);
    }
  }
  EXPECT_EQ(GetParDir('A', 'D', 0), nullptr);
  EXPECT_EQ(GetPar('A', 6), nullptr);
}

TEST_F(MessageBase, SinceTodayFindsTheNewDayAfterMidnight) {
  platform::SetFakeClock(2026, 12, 26, 23, 59, 0);
  MsgIndex();
  std::uint16_t day1 = Today();
  Store('A', Header(day1));                                      // 1
  Store('A', Header(static_cast<std::uint16_t>(day1 + 1)));      // 2: dated tomorrow
  platform::AdvanceFakeClock(2 * 60 * 1000);                     // past midnight
  std::uint16_t day2 = Today();
  ASSERT_EQ(day2, day1 + 1);
  Store('A', Header(day2));                                      // 3
  tPar* p = GetParDir('A', 'D', day2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Nummer, 2);
  p = GetParDir('A', 'D', day1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Nummer, 1);

  // An index file of an earlier day: its day table is not taken as today's.
  DiskExit(0, true);
  platform::AdvanceFakeClock((24LL * 60 + 5) * 60 * 1000);
  Restart();
  EXPECT_NE(screen.find("wird eingelesen"), std::string::npos);
  std::uint16_t day3 = Today();
  EXPECT_EQ(GetParDir('A', 'D', day3), nullptr);
  p = GetParDir('A', 'D', day2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Nummer, 2);
}

TEST_F(MessageBase, LongTextIsCutOnlyWhereItIsReturned) {
  MsgIndex();
  std::string text(20000, 'x');
  text[16382] = 'y';
  text[16383] = 'z';
  std::uint16_t n = Store('P', Header(Today()), text);
  tPar p = Read('P', n);
  std::string_view got = GetData(p);
  EXPECT_EQ(got.size(), 16383u);
  EXPECT_EQ(got.back(), 'y');
  EXPECT_EQ(static_cast<unsigned char>(TextBuf[16383]), 26);
  EXPECT_EQ(p.TextLaenge, 20000);
  p.Zustand = 'G';
  PutPar(p, 0);
  EXPECT_EQ(Read('P', n).TextLaenge, 20000);

  std::uint16_t m = Store('P', Header(Today()), "kurz\r");
  got = GetData(Read('P', m));
  EXPECT_EQ(std::string(got), "kurz\r");
  EXPECT_EQ(TextBuf[5], 26);
}

// A walk reads ahead of the texts: forwards, backwards, across the kinds with their files kept
// open, after a new message, and with a length that reaches beyond the file's end, every text is
// the one on disk.
TEST_F(MessageBase, TextsOfAWalkAreTheOnesOnDisk) {
  MsgIndex();
  KeepOpen = true;
  std::vector<std::string> allg, pers;
  for (int i = 0; i < 60; ++i) {  // together more than one read ahead
    allg.push_back(std::string(static_cast<std::size_t>(i * 7919 % 16000 + 1), static_cast<char>('a' + i % 26)) + "\r");
    ASSERT_EQ(Store('A', Header(Today()), allg.back()), i + 1);
    if (i < 5) {
      pers.push_back("persoenlich " + std::to_string(i) + "\r");
      Store('P', Header(Today()), pers.back());
    }
  }
  auto text = [&](char kind, int n) { return std::string(GetData(Read(kind, static_cast<std::uint16_t>(n)))); };
  for (int n = 1; n <= 60; ++n) ASSERT_EQ(text('A', n), allg[static_cast<std::size_t>(n - 1)]) << n;
  for (int n = 60; n >= 1; --n) ASSERT_EQ(text('A', n), allg[static_cast<std::size_t>(n - 1)]) << n;
  for (int n = 1; n <= 5; ++n) {
    ASSERT_EQ(text('A', n), allg[static_cast<std::size_t>(n - 1)]) << n;
    ASSERT_EQ(text('P', n), pers[static_cast<std::size_t>(n - 1)]) << n;
  }
  for (int n = 55; n <= 60; ++n) text('A', n);
  allg.push_back("neu\r");
  ASSERT_EQ(Store('A', Header(Today()), allg.back()), 61);
  EXPECT_EQ(text('A', 61), "neu\r");
  tPar zuLang = Read('A', 61);
  text('A', 60);
  zuLang.TextLaenge = static_cast<std::uint16_t>(zuLang.TextLaenge + 100);
  EXPECT_EQ(std::string(GetData(zuLang)), "neu\r");
}

TEST_F(MessageBase, CrashBetweenTextAndHeaderLeavesTheBaseReadable) {
  MsgIndex();
  Store('P', Header(Today()), "eins\r");
  PutDataFault = CrashAfterText;
  tPar p = Header(Today());
  p.Art = 'P';
  EXPECT_THROW(PutData('P', p, "verloren\r", 9), Crash);

  // The next start: the orphan text lies at the end of the text file, no header points at it.
  Restart();
  ResPar('P');
  std::uint32_t datSize = static_cast<std::uint32_t>(box.Read("MSG-PERS.DAT").size());
  while (tPar* h = NextPar()) EXPECT_LE(h->TextPos + h->TextLaenge, datSize);
  std::uint16_t n = Store('P', Header(Today()), "zwei\r");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(GetData(Read('P', 1))), "eins\r");
  EXPECT_EQ(std::string(GetData(Read('P', 2))), "zwei\r");

  // A crash after the header, before the index: the index file of the last orderly end no longer
  // fits, and the next start takes the message from the headers.
  DiskExit(0, true);
  Restart();
  PutDataFault = CrashAfterHeader;
  tPar q = Header(Today());
  q.Art = 'P';
  q.MsgId = Id(4711, 9);
  EXPECT_THROW(PutData('P', q, "drei\r", 5), Crash);
  PutDataFault = nullptr;
  EXPECT_FALSE(MsgIdxFileCurrent('P'));
  Restart();
  EXPECT_EQ(FindMsgId('P', Id(4711, 9)), 3);

  // A header torn by a power loss is no message, and the next one takes its place.
  Clean();
  box.Write("MSG-PERS.PAR", box.Read("MSG-PERS.PAR") + std::string(40, 'P'));
  MsgIndex();
  ResPar('P');
  int walked = 0;
  while (NextPar()) ++walked;
  EXPECT_EQ(walked, 3);
  EXPECT_EQ(Store('P', Header(Today()), "vier\r"), 4);
  EXPECT_EQ(box.Read("MSG-PERS.PAR").size(), 4u * 80);
}

TEST_F(MessageBase, LimitsAndWrongKinds) {
  box.Write("MSG-ALLG.PAR", std::string(std::size_t{kMaxMsgNummer} * 80, '\0'));
  box.Write("MSG-ALLG.DAT", "");
  MsgIndex();  // a full base keeps its index
  EXPECT_TRUE(MsgIdx[1].valid);
  EXPECT_EQ(MsgIdx[1].count, kMaxMsgNummer);
  tPar p = Header(Today());
  try {
    PutData('A', p, "x", 1);
    FAIL() << "stored beyond the limit";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 94);
  }
  ResetStatus();
  try {
    GetParDir('Q', 'N', 1);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, 201);
  }
}

TEST_F(MessageBase, UnopenableFileIsReportedAndFatal) {
  std::filesystem::create_directory(box.Path("MSG-PERS.PAR"));
  try {
    ResPar('P');
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_NE(e.code, 0);
  }
  EXPECT_NE(log.find("ResetPar: Kann C:\\MSG-PERS.PAR nicht "), std::string::npos) << log;
}

}  // namespace
}  // namespace quor::test
