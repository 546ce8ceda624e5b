// Whole calls of the real program over its virtual modem, on the box's fake clock: a user logs in,
// is greeted and leaves through "(S)chluß"; the call's line in QCall.Log, his record, the box's
// total in QUORVAR.DAT and the busy seconds in QUORLAST.UNG afterwards; the next call in the same
// run; and the calls that end otherwise: the dropped line, the idle caller, the time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "calls/q7ende.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
// The call log's name field of the user: right-aligned so that it ends in column 51.
const std::string kMeierFeld = std::string(18, ' ') + "Jürgen Meier"_cp;

// The box's calls so far (the next call is number 58).
constexpr double kGesamtVorher = 57;

template <typename T>
T RecordAt(const std::string& bytes, std::size_t index = 0) {
  T rec{};
  if (bytes.size() >= (index + 1) * sizeof rec)
    std::memcpy(static_cast<void*>(&rec), bytes.data() + index * sizeof rec, sizeof rec);
  return rec;
}

// The entry of call `nr` in the call log, `lines` lines (a re-login begins a line of its own),
// without the last line end; empty until it is complete.
std::string CallLine(const std::string& log, int nr, int lines = 1) {
  std::string head = std::string(6 - std::to_string(nr).size(), ' ') + std::to_string(nr) + ") ";
  std::size_t p = log.find("\r\n" + head);
  if (p == std::string::npos) return "";
  std::size_t e = p;
  for (int i = 0; i < lines && e != std::string::npos; ++i) e = log.find("\r\n", e + 2);
  return e == std::string::npos ? "" : log.substr(p + 2, e - p - 2);
}

int Secs(const std::string& mmss) {  // "MM:SS"
  return std::stoi(mmss.substr(0, 2)) * 60 + std::stoi(mmss.substr(3, 2));
}

class CallE2e : public test::BoxCallTest {
 protected:
  tBen meier{}, sysop{};
  tAuslastung last{};

  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    meier.LetzterAnruf = DayNumber(1, 3, 126);  // yesterday, 20:15
    meier.LetzteMinute = 20 * 60 + 15;
    sysop = test::Konto(2, "HANS", "SYSOP", "CHEF", 'S');
    box.Write("QUSER.DAT", test::Bytes(meier) + test::Bytes(sysop));
    tQuorVar var{};
    var.AnrufeGesamt = kGesamtVorher;
    var.EigeneBoxNr = 1;
    var.EigeneBoxName = "TEST";
    box.Write("QUORVAR.DAT", test::Bytes(var));
    // Busy seconds of earlier calls: the running day's hour 10 has 100; everything else must
    // come back as it was.
    for (int r = 0; r < 32; ++r)
      for (int h = 0; h < 24; ++h) last.Stunden[r][h] = static_cast<std::int16_t>(r * 24 + h);
    last.Stunden[0][10] = 100;
    for (int r = 0; r < 32; ++r) last.Summe[r] = 1000.0 * r;
    std::memset(last.res1728, 0xA5, sizeof last.res1728);
    box.Write("QUORLAST.UNG", test::Bytes(last));
    box.Write("QTITEL.DAT", "Willkommen!\r\n");
    box.Write("QENDE.DAT", "Auf Wiederhören in der Testbox!\r\n"_cp);
  }
  void Start(const std::string& extra = "", const std::string& zeit = "2026-03-02 10:00:00") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
    // The box's time runs twenty times as fast: its pauses, the input time-out and the time
    // limit pass in seconds.
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", zeit}, {"QUOR_TIME_SPEED", "20"}}));
  }
  std::string Seen() { return Cp437ToUtf8(C().received); }

  // Rings and logs Jürgen Meier in, up to his main menu.
  void Login() {
    line = test::Ring(port);
    ASSERT_TRUE(line) << quor.output << Log();
    ASSERT_TRUE(Says("j", kName));
    ASSERT_TRUE(Says("Jürgen Meier\r"_cp, kPassword));
    ASSERT_TRUE(Says("geheim\r", test::kMenue));
  }
  // Sends keys and waits for what the box answers.
  ::testing::AssertionResult Says(const std::string& keys, const std::string& expect,
                                  double seconds = 20) {
    std::size_t from = C().received.size();
    C().Send(keys);
    if (C().WaitFor(expect, seconds, from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << Cp437ToUtf8(expect) << "\" after \""
                                         << Cp437ToUtf8(keys) << "\":\n" << Seen();
  }
  // Waits until the box has hung up.
  bool HungUp(double seconds = 20) {
    for (double end = test::Seconds() + seconds; !C().closed && test::Seconds() < end;)
      C().Pump(0.1);
    return C().closed;
  }
  // Waits until the call log holds the complete line of call nr.
  std::string WaitCallLine(int nr, int lines = 1, double seconds = 20) {
    std::string l;
    box.WaitUntil(
        [&] {
          if (!C().closed) C().Pump(0);  // the caller's side keeps reading meanwhile
          l = CallLine(Log(), nr, lines);
          return !l.empty();
        },
        seconds);
    return l;
  }
  std::map<std::string, std::uintmax_t> Sizes() const {
    std::map<std::string, std::uintmax_t> s;
    for (const auto& f : fs::recursive_directory_iterator(box.dir))
      if (f.is_regular_file()) s[f.path().string()] = f.file_size();
    return s;
  }
};

TEST_F(CallE2e, AUserLeavesThroughSchlussAndTheCallIsBookedThenTheNextCallDropsTheLine) {
  Start("QuorMeter.ZugangAb := 'S'\r\n");  // a main menu short enough for the greeting to stay on screen
  ASSERT_NO_FATAL_FAILURE(Login());
  {
    // The greeting, the time limit and the menu, in this order, as the caller's terminal shows
    // them (on a screen tall enough for the whole menu).
    test::VtScreen screen(test::VtKind::Ansi, 40);
    screen.Feed(C().received);
    std::string rows;
    for (int r = 1; r <= 40; ++r) rows += screen.Row(r) + "\n";
    std::size_t gruss = rows.find("\nGuten Morgen, Herr Meier!\n");
    std::size_t letzter = rows.find("\nIhr letzter Anruf war gestern um 20:15 Uhr.\n");
    std::size_t limit = rows.find("\nIhnen stehen 60 Minuten zur Verfügung.\n");
    std::size_t menue = rows.find("Hauptmenü:");
    std::size_t schluss = rows.find("\n(S)chluß\n");
    ASSERT_NE(gruss, std::string::npos) << rows;
    EXPECT_LT(gruss, letzter) << rows;
    EXPECT_LT(letzter, limit) << rows;
    EXPECT_LT(limit, menue) << rows;
    EXPECT_LT(menue, schluss) << rows;
  }
  EXPECT_EQ(test::Count(C().received, "Anruf bei uns."), 0) << "the 4th call is no jubilee";

  ASSERT_TRUE(Says("s", "Wollen Sie wirklich aufhören? (J/N) "_cp));
  std::size_t vorAbschied = C().received.size();
  ASSERT_TRUE(Says("j", "Tschüß, Herr Meier."_cp));
  ASSERT_TRUE(HungUp()) << Seen();
  std::string abschied = C().received.substr(vorAbschied);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(abschied, m,
                                std::regex("\r\n\r\nAuf Wiederhören in der Testbox!\r\n\r\n"_cp +
                                           "Ihr Anruf hat (\\d\\d:\\d\\d) Minuten gedauert\\.\r\n\r\n" +
                                           "Tschüß, Herr Meier\\.\r\n"_cp)))
      << Cp437ToUtf8(abschied);
  int gesagt = Secs(m[1]);

  // The call's line, field by field: call number, start, connect text, name, counts, reason,
  // duration.
  std::string zeile = WaitCallLine(58);
  ASSERT_FALSE(zeile.empty()) << Log();
  ASSERT_TRUE(std::regex_match(zeile, m, std::regex("    58\\) (10:0\\d:\\d\\d) .* (\\d\\d:\\d\\d)")))
      << zeile;
  std::string start = m[1], dauer = m[2];
  EXPECT_EQ(zeile, "    58) " + start + " 192 " + kMeierFeld + " C:   4  T:60  le  " + dauer);
  EXPECT_EQ(zeile.find(kMeierFeld) + kMeierFeld.size(), 51u);
  EXPECT_GE(Secs(dauer), gesagt);
  EXPECT_LT(Secs(start.substr(3)) + Secs(dauer), 3600) << "the call stays within hour 10";

  // His record: the fourth call, today at 10:0x; the sysop's record is untouched.
  std::string users = box.Read("QUSER.DAT");
  ASSERT_EQ(users.size(), 2 * sizeof(tBen));
  tBen nachher = RecordAt<tBen>(users, 0);
  EXPECT_EQ(nachher.Anrufe.get(), 4);
  EXPECT_EQ(nachher.LetzterAnruf.get(), DayNumber(2, 3, 126));
  EXPECT_EQ(nachher.LetzteMinute.get() / 10, 60) << nachher.LetzteMinute.get();
  EXPECT_EQ(nachher.Nachname.str(), "MEIER");
  EXPECT_EQ(users.substr(sizeof(tBen)), test::Bytes(sysop));
  // The box's total.
  std::string var = box.Read("QUORVAR.DAT");
  ASSERT_EQ(var.size(), sizeof(tQuorVar));
  EXPECT_EQ(RecordAt<tQuorVar>(var).AnrufeGesamt.get(), 58.0);

  // The next call in the same run reads the record anew: the last call was a moment ago.
  ASSERT_NO_FATAL_FAILURE(Login());
  EXPECT_NE(C().received.find("Ihr letzter Anruf war gerade eben.\r\n"), std::string::npos) << Seen();
  // The first call's seconds are in hour 10 of the running day, everything else as it was.
  {
    tAuslastung a = RecordAt<tAuslastung>(box.Read("QUORLAST.UNG"));
    tAuslastung expect = last;
    expect.Stunden[0][10] = static_cast<std::int16_t>(100 + Secs(dauer));
    EXPECT_EQ(a.Stunden[0][10].get(), 100 + Secs(dauer));
    EXPECT_EQ(test::Bytes(a), test::Bytes(expect));
  }

  // The caller drops the line in the main menu.
  auto vorher = Sizes();
  C().Close();
  std::string zeile2 = WaitCallLine(59);
  ASSERT_FALSE(zeile2.empty()) << Log();
  ASSERT_TRUE(std::regex_match(zeile2, m, std::regex("    59\\) 10:0\\d:\\d\\d 192 (.*) (\\d\\d:\\d\\d)")))
      << zeile2;
  EXPECT_EQ(m[1].str(), kMeierFeld + " C:   5  T:60  cl1 ") << zeile2;
  std::string dauer2 = m[2];
  ASSERT_TRUE(ConsoleExit());

  // Every data file still there and whole.
  auto danach = Sizes();
  for (const auto& [name, size] : vorher) {
    ASSERT_TRUE(danach.count(name)) << name;
    EXPECT_GE(danach[name], size) << name;
  }
  users = box.Read("QUSER.DAT");
  ASSERT_EQ(users.size(), 2 * sizeof(tBen));
  nachher = RecordAt<tBen>(users, 0);
  EXPECT_EQ(nachher.Anrufe.get(), 5);
  EXPECT_EQ(nachher.Nummer.get(), 1);
  EXPECT_TRUE(PasswordPruefen(nachher, "GEHEIM"));
  EXPECT_EQ(users.substr(sizeof(tBen)), test::Bytes(sysop));
  var = box.Read("QUORVAR.DAT");
  ASSERT_EQ(var.size(), sizeof(tQuorVar));
  EXPECT_EQ(RecordAt<tQuorVar>(var).AnrufeGesamt.get(), 59.0);
  EXPECT_EQ(RecordAt<tQuorVar>(var).EigeneBoxName.str(), "TEST");
  std::string ung = box.Read("QUORLAST.UNG");
  ASSERT_EQ(ung.size(), sizeof(tAuslastung));
  EXPECT_EQ(RecordAt<tAuslastung>(ung).Stunden[0][10].get(), 100 + Secs(dauer) + Secs(dauer2));
  EXPECT_EQ(test::Count(Log(), " - Start "), 1) << Log();
}

// One minute a call in every hour: an idle caller is cut by the input time-out, one who goes on
// past his minute by the time limit.
TEST_F(CallE2e, AnIdleCallerEndsWithToAndOneOverHisLimitWithTO) {
  Start("LogInZeitA := '0:1:1'\r\n");
  ASSERT_NO_FATAL_FAILURE(Login());
  EXPECT_NE(C().received.find("Ihnen steht 1 Minute zur Verfügung.\r\n"_cp), std::string::npos)
      << Seen();
  // The bells after the caller's waiting time, then ten seconds more.
  ASSERT_TRUE(C().WaitFor("\a\a\a", 20)) << Seen();
  ASSERT_TRUE(C().WaitFor("\r\n\r\nTime-Out\r\n\r\n", 20)) << Seen();
  ASSERT_TRUE(HungUp());
  std::smatch m;
  std::string zeile = WaitCallLine(58);
  ASSERT_TRUE(std::regex_match(zeile, m, std::regex("    58\\) 10:0\\d:\\d\\d 192 (.*) (\\d\\d:\\d\\d)")))
      << Log();
  EXPECT_EQ(m[1].str(), kMeierFeld + " C:   4  T: 1  to ");
  EXPECT_GE(Secs(m[2]), 120) << zeile;  // 110 seconds without a key, then 10 after the bells

  ASSERT_NO_FATAL_FAILURE(Login());
  // Past his minute he is warned; the next pass of the menu ends the call.
  ASSERT_TRUE(C().WaitFor("Sie haben Ihre Onlinezeit"_cp, 20)) << Seen();
  ASSERT_TRUE(Says("z", "Damit ist Ihr Zeitlimit überschritten."_cp)) << Seen();
  ASSERT_TRUE(HungUp());
  zeile = WaitCallLine(59);
  ASSERT_TRUE(std::regex_match(zeile, m, std::regex("    59\\) 10:0\\d:\\d\\d 192 (.*) (\\d\\d:\\d\\d)")))
      << Log();
  EXPECT_EQ(m[1].str(), kMeierFeld + " C:   5  T: 1  TO ");
  EXPECT_GE(Secs(m[2]), 60) << zeile;
  EXPECT_LT(Secs(m[2]), 6 * 60) << "before the forced end" << zeile;
}

// "Neu ein(L)oggen" in a call that runs from 10:59 into 11:00: the call's entry goes on on a
// line of its own, the call is counted once, and the busy seconds cover the whole call in the
// hours it ran, not only its last part.
TEST_F(CallE2e, AReloginContinuesTheCallsEntryAndTheCallIsBookedInTheHoursItRan) {
  Start("", "2026-03-02 10:59:40");
  ASSERT_NO_FATAL_FAILURE(Login());
  C().Pump(1.5);  // half a minute of the box's time: the first part runs past 11:00
  ASSERT_TRUE(Says("z", test::kMenue));  // an unknown key: a new pass of the menu takes the time so far
  ASSERT_TRUE(Says("l", "Neu einloggen? (J/N) "));
  ASSERT_TRUE(Says("j", test::kErsteFrage));
  ASSERT_TRUE(Says("j", kName));
  ASSERT_TRUE(Says("Jürgen Meier\r"_cp, kPassword));
  ASSERT_TRUE(Says("geheim\r", test::kMenue));
  ASSERT_TRUE(Says("s", "Wollen Sie wirklich aufhören? (J/N) "_cp));
  ASSERT_TRUE(Says("j", "Tschüß, Herr Meier."_cp));
  ASSERT_TRUE(HungUp());

  std::string eintrag = WaitCallLine(58, 2);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(eintrag, m, std::regex("    58\\) 10:59:(\\d\\d) .* (\\d\\d:\\d\\d)\r\n.*T:(\\d\\d)  le  (\\d\\d:\\d\\d)")))
      << Log();
  int start = 59 * 60 + std::stoi(m[1]);
  int d1 = Secs(m[2]), d2 = Secs(m[4]);
  // The minutes used before the re-login stay used: a slow first part leaves 59.
  const int rest = std::stoi(m[3]);
  EXPECT_LE(rest, 60 - d1 / 60) << eintrag;
  EXPECT_GE(rest, 59 - d1 / 60) << eintrag;
  EXPECT_EQ(eintrag, "    58) 10:59:" + m[1].str() + " 192 " + kMeierFeld + " C:   4  T:60  " + m[2].str() +
                         "\r\n" + std::string(21, ' ') + kMeierFeld + " C:   4  T:" + m[3].str() + "  le  " +
                         m[4].str());
  ASSERT_TRUE(ConsoleExit());
  EXPECT_EQ(RecordAt<tQuorVar>(box.Read("QUORVAR.DAT")).AnrufeGesamt.get(), 58.0);
  EXPECT_EQ(RecordAt<tBen>(box.Read("QUSER.DAT")).Anrufe.get(), 4);
  ASSERT_GT(start + d1, 3600) << "the first part ran past 11:00";
  tAuslastung a = RecordAt<tAuslastung>(box.Read("QUORLAST.UNG"));
  int h10 = a.Stunden[0][10].get() - last.Stunden[0][10].get();
  int h11 = a.Stunden[0][11].get() - last.Stunden[0][11].get();
  // Hour 10 has the first part up to 11:00 and nothing from before the call began; both parts
  // are booked.
  EXPECT_GT(h10, 0);
  EXPECT_LE(h10, 3600 - start);
  EXPECT_GE(h10 + h11, d1 + d2);
}

}  // namespace
}  // namespace quor
