/*
 * Checks what a caller is told after login and how many minutes the call gets. Small functions
 * that return a text or a number are tested with tables of cases, while the larger steps write to
 * CallerText and CallLogText, which are kept in memory and flushed before a test reads them. Hooks
 * replace the outside world: messages are collected in a list, random draws are fixed, and the end
 * of a call throws RestartCall. The time limit comes from LoginZeiten by hour and column and is
 * shortened by time used or a coming event, so clock and table are set before the limit is asked
 * for.
 */
#include "calls/q7gruss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7ende.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Count;

std::vector<std::string> notes;
// Flattens a message to sender|subject|recipient|line|line, so that one string comparison covers
// it whole.
void RecordNotify(const Text& from, const Text& subject, const Text& to, const std::vector<Text>& lines) {
  std::string n = from + "|" + subject + "|" + to;
  for (const Text& l : lines) n += "|" + l;
  notes.push_back(n);
}

Text endReason;
void RecordEnd(const Text& reason, std::uint8_t) {
  endReason = reason;
  // The end procedure must not return to the code that called it; the exception stops the login at
  // that point, and Limit catches it.
  throw RestartCall{};
}

tBen Konto(std::int16_t nr, const Text& vor, const Text& nach, char sex = 'M') {
  // Zeroes the fields not named here, which gives a plain account with no calls, no payment and no
  // reminders.
  tBen b{};
  b.Status = 'N';
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.Geschlecht = sex;
  return b;
}

// Starts at 10:00 on 2 March 2026 with 60 minutes in each column for the 24 hours of the table; a
// test changes just the hours it needs.
class Gruss : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string out, log;

  void SetUp() override {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nGeizhalsNach := 0\r\n");
    box.Write("QUORVAR.DAT", "");
    Uhr(10, 0);
    test::ResetModules(box);
    TxOpenMemory(CallerText, &out);
    TxOpenMemory(CallLogText, &log);
    NamensBreite = 28;  // what the login sets for a connect text of 5 characters
    for (auto& z : LoginZeiten) z = tLoginZeit{60, 60, 60, 60, 0, {}};
    OwnBoxNr = 1;
    BoxNamen = {};
    BoxNamen[1] = "TESTBOX";
    BoxNamenDa = true;
    // AktUser is a pointer, so the record has to be allocated before a test writes through it.
    AllocAktUser();
    notes.clear();
    endReason.clear();
    GrussHooks.notify = RecordNotify;
    // A fixed draw keeps the texts that depend on chance the same from run to run.
    GrussHooks.zufall = [](int) { return 0; };
    AnrufEndeProc = RecordEnd;
    tBen rec = Konto(1, "HANS", "MEIER");
    box.Write("QUSER.DAT", std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
    SetAnrufStart();
    AnrufStart = AnrufZeit;
    SetStartTime();
  }
  void TearDown() override {
    UsrDatExit(0, false);
    CloseMsgBase();
    TxAssignClosed(CallerText);
    TxAssignClosed(CallLogText);
    platform::UseRealClock();
    platform::ResetPaths();
  }
  static void Uhr(int h, int m, int day = 2) {
    // Clock and call start move together, otherwise the time since the old start would count as
    // used.
    platform::SetFakeClock(2026, 3, day, h, m, 0);
    SetAnrufStart();
  }
  // The login's time limit as the caller sees it; false when the call ended.
  bool Limit(bool reLogin = false) {
    try {
      LoginZeitLimit(reLogin);
    } catch (const RestartCall&) {
      // The end of the call was requested; the reason is then in endReason.
      return false;
    }
    return true;
  }
};

// The hours on both sides of a change are listed: night ends at 5, noon begins at 12, afternoon at
// 14 and evening at 18. The name is stored in capitals and has to come out as Müller, umlaut
// included.
TEST_F(Gruss, SalutationByTheHour) {
  struct Case {
    int hour;
    const char* text;
  } cases[] = {{0, "Gute Nacht"},     {4, "Gute Nacht"},    {5, "Guten Morgen"},
               {11, "Guten Morgen"},  {12, "Guten Mittag"}, {13, "Guten Mittag"},
               {14, "Guten Tag"},     {17, "Guten Tag"},    {18, "Guten Abend"},
               {23, "Guten Abend"}};
  for (const auto& c : cases)
    EXPECT_EQ(GrussZeile(c.hour, "Frau", "MÜLLER"_cp), c.text + ", Frau Müller!"_cp) << c.hour;
}

TEST_F(Gruss, LastCallTexts) {
  // The day is passed in as a number, so this table does not depend on the clock.
  const std::uint16_t heute = 17000;
  // Up to 5 minutes is "gerade eben", 6 to 119 are given in minutes, and 120 becomes 2 hours. A
  // gap of 480 minutes switches to the time of day, as does a last call that lies later than now.
  // From 8 days on a second sentence follows, and at 21 days it is a different one.
  struct Case {
    std::uint16_t tag, minute;
    std::uint16_t jetzt;
    std::vector<std::string> text;
  } cases[] = {
      {heute, 600, 605, {"Ihr letzter Anruf war gerade eben."}},
      {heute, 600, 606, {"Ihr letzter Anruf war vor 6 Minuten."}},
      {heute, 600, 719, {"Ihr letzter Anruf war vor 119 Minuten."}},
      {heute, 600, 720, {"Ihr letzter Anruf war vor 2 Stunden."}},
      {heute, 100, 580, {"Ihr letzter Anruf war heute um 01:40 Uhr."}},
      {heute, 700, 600, {"Ihr letzter Anruf war heute um 11:40 Uhr."}},  // clock set back
      {heute - 1, 1439, 0, {"Ihr letzter Anruf war gestern um 23:59 Uhr."}},
      {heute - 2, 0, 0, {"Ihr letzter Anruf war vorgestern um 00:00 Uhr."}},
      {heute - 7, 0, 0, {"Ihr letzter Anruf war am " + DateText(heute - 7) + "."}},
      {heute - 8, 0, 0,
       {"Ihr letzter Anruf war am " + DateText(heute - 8) + ".", "Schön, daß Sie sich mal wieder melden!"_cp}},
      {heute - 21, 0, 0,
       {"Ihr letzter Anruf war am " + DateText(heute - 21) + ".", "Ist ja verdammt lang her, oder?"}},
  };
  for (const auto& c : cases) {
    std::vector<Text> got = LetzterAnrufText(heute, c.jetzt, c.tag, c.minute);
    EXPECT_EQ(got, std::vector<Text>(c.text.begin(), c.text.end())) << c.tag << " " << c.minute;
  }
}

// A part with the number 0 is left out. The noun follows the number next to it: 1 new and 1
// deferred still give "Nachricht", though there are two in all.
TEST_F(Gruss, MessageSentences) {
  EXPECT_EQ(NachrichtenSatz(1, 1, " für Sie!"_cp), "Es gibt 1 neue und 1 zurückgestellte Nachricht für Sie!"_cp);
  EXPECT_EQ(NachrichtenSatz(2, 0, " für Sie!"_cp), "Es gibt 2 neue Nachrichten für Sie!"_cp);
  EXPECT_EQ(NachrichtenSatz(0, 3, " an die Sysops."), "Es gibt 3 zurückgestellte Nachrichten an die Sysops."_cp);
  EXPECT_EQ(NachrichtenSatz(1, 0, " für Sie!"_cp), "Es gibt 1 neue Nachricht für Sie!"_cp);
}

TEST_F(Gruss, MinutesOfTheTableAcrossTheHour) {
  LoginZeiten[20].User = 30;
  LoginZeiten[21].User = 10;
  // 10 minutes remain in hour 20 and hour 21 allows 10, which makes 20. Once hour 21 allows 60 the
  // sum would be 70, and the result is 60.
  EXPECT_EQ(TabellenLimit(SpalteUser, 20, 50), 20);  // the call ends at 21:10
  LoginZeiten[21].User = 60;
  EXPECT_EQ(TabellenLimit(SpalteUser, 20, 50), 60);
  EXPECT_EQ(TabellenLimit(SpalteUser, 20, 10), 30);  // within the hour
  LoginZeiten[22].Gast = 30;
  LoginZeiten[23].Gast = 0;
  // Hour 23 allows nothing, so the 5 minutes up to 23:00 are what is left.
  EXPECT_EQ(TabellenLimit(SpalteGast, 22, 55), 5);
  LoginZeiten[23].Zahler = 45;
  LoginZeiten[0].Zahler = 0;
  EXPECT_EQ(TabellenLimit(SpalteZahler, 23, 30), 30);  // hour 0 follows hour 23
}

TEST_F(Gruss, LockedHoursText) {
  for (int h = 8; h <= 17; ++h) LoginZeiten[h].Gast = 0;
  // The text names the whole locked stretch around the given hour: 8 to 17 reads as 08:00 to
  // 17:59.
  EXPECT_EQ(SperrText(SpalteGast, 9), "Die QUOR ist für Gäste von 08:00 bis 17:59 gesperrt. Sorry."_cp);
  // The stretch runs across midnight and is asked for at hour 0, so its start has to be looked for
  // backwards in hour 23.
  LoginZeiten[23].Geiz = LoginZeiten[0].Geiz = LoginZeiten[1].Geiz = 0;
  EXPECT_EQ(SperrText(SpalteGeiz, 0),
            "Die QUOR ist für hartnäckige Nicht-Beitragszahler von 23:00 bis 01:59 gesperrt. Sorry."_cp);
  // With 24 locked hours there is no open hour at which a search could stop, hence a text of its
  // own.
  for (auto& z : LoginZeiten) z.Gast = 0;
  EXPECT_EQ(SperrText(SpalteGast, 0), "Die QUOR ist für Gäste den ganzen Tag gesperrt. Sorry."_cp);
  for (auto& z : LoginZeiten) z.User = 0;
  EXPECT_EQ(SperrText(SpalteUser, 12), "Die QUOR ist für Nicht-Beitragszahler den ganzen Tag gesperrt. Sorry."_cp);
}

// An event in 12 minutes leaves 7 and a hard limit of 12; one in 6 leaves 3, and one in 1 leaves
// 1. At 200 minutes the event is too far off: 60 stays, with 65 as the hard limit.
TEST_F(Gruss, NextEventCutsTheLimit) {
  struct Case {
    std::int16_t t, limit;
    std::int16_t zeit, hart;
    std::string text;
  } cases[] = {
      {12, 60, 7, 12, "In 7 Minuten muß die QUOR folgendes tun: Netzanruf."},
      {6, 60, 3, 6, "In 3 Minuten muß die QUOR folgendes tun: Netzanruf."},
      {1, 60, 1, 1, "In 1 Minute muß die QUOR folgendes tun: Netzanruf."},
      {200, 60, 60, 65, ""},
  };
  for (const auto& c : cases) {
    // EventSchnitt overwrites both globals, so they are set again for each case.
    ZeitLimit = c.limit;
    EventText = "Netzanruf";
    Text text = EventSchnitt(c.t);
    EXPECT_EQ(text, Utf8ToCp437(c.text)) << c.t;
    EXPECT_EQ(ZeitLimit, c.zeit) << c.t;
    EXPECT_EQ(HartesLimit, c.hart) << c.t;
    if (c.text.empty()) {
      EXPECT_EQ(EventText, "jemand anderen 'reinlassen");
    }
  }
}

TEST_F(Gruss, JubileeNumbers) {
  // Among these are repeated digits (7777), digits rising or falling by one (1234, 4321) and
  // powers of two from 1024 to 1073741824. The power above that, 2147483648, is refused, as is the
  // small 8.
  for (double n : {11.0, 4711.0, 1234.0, 4321.0, 7777.0, 1024.0, 65536.0, 80486.0, 123456789.0, 1073741824.0})
    EXPECT_TRUE(Jubilaeum(n)) << n;
  // Round numbers such as 300 and 5000 do not count here; the box total treats them separately.
  for (double n : {10.0, 8.0, 300.0, 5000.0, 1235.0, 4712.0, 2147483648.0, 0.0})
    EXPECT_FALSE(Jubilaeum(n)) << n;
}

// The greeting of a registered account at a chosen hour; returns what the caller read.
struct GreetCase {
  int hour;
  std::uint16_t anrufeVorher;
  bool reLoginSameAccount;
  std::vector<std::string> expected;  // in this order
  std::uint16_t anrufeNachher;
};

// The 10th and 25th call get a line with their number, the 4th does not. A repeated login to the
// same account leaves its count at 4 and so brings no such line.
TEST_F(Gruss, GreetingVariants) {
  GreetCase cases[] = {
      {10, 9, false, {"Guten Morgen, Herr Meier!", "Dies ist Ihr 10. Anruf bei uns."}, 10},
      {15, 24, false, {"Guten Tag, Herr Meier!", "\aGratulation zum 25. Anruf bei uns."}, 25},
      {2, 3, false, {"u", "u", "u", "a", "a", "ah .....", "Gute Nacht, Herr Meier!"}, 4},
      {20, 4, true, {"Guten Abend, Herr Meier!"}, 4},  // the same login again: not counted
  };
  for (const auto& c : cases) {
    out.clear();
    Uhr(c.hour, 0);
    tBen k = Konto(1, "HANS", "MEIER");
    k.Anrufe = c.anrufeVorher;
    // A last call at this very minute makes "gerade eben" the expected sentence in the four cases.
    k.LetzterAnruf = Today();
    k.LetzteMinute = MinutesNow();
    if (c.reLoginSameAccount) {
      // The re-login is recognised by the account's last-call time matching the first login, so
      // the three fields are copied over.
      ErstLogin.Tag = k.LetzterAnruf;
      ErstLogin.Minute = k.LetzteMinute;
      ErstLogin.Sekunde = k.LetzteSekunde;
    }
    Begruessung(k, c.reLoginSameAccount);
    TxFlush(CallerText);
    EXPECT_EQ(k.Anrufe, c.anrufeNachher) << c.hour;
    std::size_t at = 0;
    for (const auto& e : c.expected) {
      std::size_t p = out.find(e, at);
      EXPECT_NE(p, std::string::npos) << e << " in " << out;
      // Searching on from behind the last hit checks the order, and makes the repeated "u" count
      // as separate lines.
      if (p != std::string::npos) at = p + e.size();
    }
    EXPECT_EQ(Anrede, "Herr");
    EXPECT_NE(out.find("Ihr letzter Anruf war gerade eben."), std::string::npos) << out;
    EXPECT_EQ(Count(out, "Anruf bei uns."), c.anrufeNachher % 5 == 0 ? 1 : 0) << out;
  }
  // Each greeting names the caller in the call log, ending in column 51 of the call's line.
  EXPECT_EQ(log.substr(0, 28), std::string(18, ' ') + "Hans Meier") << log;
}

// The first reminder comes at 30 days left but not at 31, the second at 14 but not at 20. An
// account whose year is over gets the expiry text on its 11th call but not on the 12th.
TEST_F(Gruss, PayerRemindersAndContributionTexts) {
  BeitragsLevel = 7;
  Uhr(10, 0);
  struct Case {
    bool zahler;
    int tageBisAblauf;  // payment day + 365 - today
    std::uint8_t mahnungen;
    std::uint16_t anrufe;  // before the call
    bool erinnert;
    bool abgelaufen;
  } cases[] = {
      {true, 30, 0, 10, true, false},  {true, 31, 0, 10, false, false}, {true, 20, 1, 10, false, false},
      {true, 14, 1, 10, true, false},  {true, 5, 2, 10, false, false},  {false, -10, 0, 10, false, true},
      {false, -10, 0, 11, false, false},
  };
  for (const auto& c : cases) {
    out.clear();
    notes.clear();
    tBen k = Konto(1, "HANS", "MEIER");
    k.Zahler = c.zahler;
    // Turns the days left into a payment day: with 30 left, the payment was made 335 days ago.
    k.ZahlTag = static_cast<std::uint16_t>(Today() + c.tageBisAblauf - 365);
    k.Mahnungen = c.mahnungen;
    k.Anrufe = c.anrufe;
    k.LetzterAnruf = static_cast<std::uint16_t>(Today() - 1);
    Begruessung(k, false);
    TxFlush(CallerText);
    // Either of the two wordings counts as a reminder.
    bool erinnert = out.find("Zahlungs-Erinnerung") != std::string::npos ||
                    out.find("läuft Ihre Beitragszahlung ab"_cp) != std::string::npos;
    EXPECT_EQ(erinnert, c.erinnert) << c.tageBisAblauf << "/" << int(c.mahnungen) << "\n" << out;
    EXPECT_EQ(notes.size(), c.erinnert ? 1u : 0u);
    // The count rises with the reminder, which keeps the same one from being sent again on the
    // next call.
    EXPECT_EQ(k.Mahnungen, c.mahnungen + (c.erinnert ? 1 : 0));
    EXPECT_EQ(out.find("Ihre Beitragszahlung ist nach einem Jahr nun abgelaufen.") != std::string::npos,
              c.abgelaufen) << out;
  }
  // The contribution text for a frequent caller who never paid, on the random draw of 1 in 3;
  // never for a promi.
  GrussHooks.zufall = [](int n) { return n == 3 ? 1 : 0; };
  for (std::uint8_t promi : {0, 2}) {
    out.clear();
    tBen k = Konto(1, "HANS", "MEIER");
    // This becomes the 30th call, and the payment 400 days ago ran out 35 days before today.
    k.Anrufe = 29;
    k.ZahlTag = static_cast<std::uint16_t>(Today() - 400);
    k.Promi = promi;
    Begruessung(k, false);
    TxFlush(CallerText);
    EXPECT_EQ(out.find("Hallo Hans!") != std::string::npos, promi == 0) << out;
    EXPECT_EQ(out.find("Beitragszahlung ist nach einem Jahr") != std::string::npos, promi == 0) << out;
  }

  // The built-in reminder, to the caller and as a message from "Quor".
  notes.clear();
  tBen k = Konto(1, "HANS", "MEIER");
  k.Zahler = true;
  k.ZahlTag = static_cast<std::uint16_t>(Today() + 10 - 365);
  LoginZustand.vorname = "HANS";
  LoginZustand.nachname = "MEIER";
  // Adds the second message, which tells the sysop that the reminder went out.
  SysOpPayWarn = true;
  PayWarn(k);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "Quor|1. Zahlungs-Erinnerung|HANS MEIER|Am " + DateText(Today() + 10) +
                          " läuft Ihre Beitragszahlung ab. An diesem Datum"_cp +
                          "|verlieren Sie alle Ihre Privilegien in der QUOR! Denken Sie also bitte an"
                          "|eine erneute Zahlung! Die Kontonummer ist mit (I)(Q) zu erfahren. DANKE!");
  EXPECT_EQ(notes[1], "Quor|PayWarn: 02.03.26 10:00:00|SYSOP|1. Zahlungserinnerung an Hans Meier geschickt.");
}

// The first line of the file becomes the subject and the rest the text. A placeholder is replaced
// once per line, so the second $V in the last line stays as it is; $E is the payment day plus 365
// days.
TEST_F(Gruss, ReminderFromPayWarnTxt) {
  box.Write("PAYWARN.TXT", "Ihr Beitrag\r\nHallo $A $V $N,\r\nbezahlt am $D, gilt bis $E. $V und $V!\r\n");
  Anrede = "Herr";
  tBen k = Konto(1, "HANS", "MEIER");
  k.ZahlTag = DayNumber(1, 3, 25);
  Text subject;
  std::vector<Text> lines = PayWarnText(k, subject);
  EXPECT_EQ(subject, "Ihr Beitrag");
  EXPECT_EQ(lines, (std::vector<Text>{"Hallo Herr Hans Meier,", "bezahlt am 01.03.25, gilt bis 01.03.26. Hans und $V!"}));
}

TEST_F(Gruss, TimeLimitForAUserAndTheBoxTotal) {
  tBen& u = *AktUser;
  u = Konto(1, "HANS", "MEIER");
  u.Anrufe = 7;
  AktUserNr = 1;
  // The call raises the total to 4711, a number that is both announced to the caller and entered
  // in QANRUFER.DAT.
  QuorVar.AnrufeGesamt = 4710.0;
  ASSERT_TRUE(Limit());
  TxFlush(CallerText);
  EXPECT_EQ(ZeitLimit, 60);
  // The hard limit lies 5 minutes above the normal one.
  EXPECT_EQ(HartesLimit, 65);
  EXPECT_EQ(EventText, "jemand anderen 'reinlassen");
  EXPECT_EQ(QuorVar.AnrufeGesamt.get(), 4711.0);
  EXPECT_NE(out.find("QUOR TESTBOX freut sich über den 4711. Anruf!\r\n\a\a\a\r\n"_cp), std::string::npos) << out;
  EXPECT_NE(out.find("Ihnen stehen 60 Minuten zur Verfügung.\r\n"_cp), std::string::npos) << out;
  EXPECT_EQ(log, " C:   7  T:60 ");
  EXPECT_EQ(box.Read("QANRUFER.DAT"), "02.03.26: Der 4711. Anrufer war Hans Meier\r\n");

  // A re-login 25 minutes later: the time used stays used, the total stays.
  out.clear();
  log.clear();
  platform::AdvanceFakeClock(25 * 60 * 1000);
  // 25 of the 60 minutes are used up, which leaves 35 and a hard limit of 40. The call is not
  // counted again, so neither the total nor QANRUFER.DAT grows.
  ASSERT_TRUE(Limit(true));
  TxFlush(CallerText);
  EXPECT_EQ(ZeitLimit, 35);
  EXPECT_EQ(HartesLimit, 40);
  EXPECT_EQ(QuorVar.AnrufeGesamt.get(), 4711.0);
  EXPECT_EQ(out.find("freut sich"), std::string::npos);
  EXPECT_EQ(Count(box.Read("QANRUFER.DAT"), "\r\n"), 1);
  // The displayed time starts again at the re-login, although the limit still takes the 25 minutes
  // into account.
  EXPECT_EQ(ElapsedText(), "00:00");
  EXPECT_NE(out.find("Ihnen stehen 35 Minuten"), std::string::npos) << out;
}

// The value is the total before the call: 300 is celebrated but not recorded, 5000 and 1234 are
// both, 10 and 501 neither.
TEST_F(Gruss, TotalsCelebratedAndRecorded) {
  struct Case {
    double vorher;
    bool gefeiert, eingetragen;
  } cases[] = {{299, true, false}, {4999, true, true}, {1233, true, true}, {9, false, false}, {500, false, false}};
  for (const auto& c : cases) {
    out.clear();
    // Emptied in each pass, so that an entry found below belongs to this case.
    box.Write("QANRUFER.DAT", "");
    QuorVar.AnrufeGesamt = c.vorher;
    *AktUser = tBen{};
    AktUserNr = 0;
    AktUser->Anrufe = 1;
    TauschLogin = 1;  // no first-call text
    ASSERT_TRUE(Limit());
    TxFlush(CallerText);
    EXPECT_EQ(out.find("freut sich") != std::string::npos, c.gefeiert) << c.vorher;
    std::string rec = box.Read("QANRUFER.DAT");
    EXPECT_EQ(!rec.empty(), c.eingetragen) << c.vorher;
    if (c.eingetragen) {
      EXPECT_NE(rec.find(". Anrufer war ein Gast.\r\n"), std::string::npos) << rec;
    }
  }
}

TEST_F(Gruss, FirstCallTextAndOneMinute) {
  AktUser->Anrufe = 1;
  AktUser->Status = 'N';
  AktUser->Nummer = 5;
  AktUserNr = 5;
  // Hour 10 is the hour of the test clock; one minute in each column brings out the singular
  // wording.
  LoginZeiten[10] = tLoginZeit{1, 1, 1, 1, 0, {}};
  ASSERT_TRUE(Limit());
  TxFlush(CallerText);
  // The box has no such file, so the complaint in the log is the proof that the text for a first
  // call was requested.
  EXPECT_EQ(log, "!C:\\QUORKURZ.INF fehlt!  C:   1  T: 1 ") << "the text is asked for";
  EXPECT_NE(out.find("Ihnen steht 1 Minute zur Verfügung."_cp), std::string::npos) << out;
  log.clear();
  // On the second call the text is no longer asked for, and the complaint is gone.
  AktUser->Anrufe = 2;
  ASSERT_TRUE(Limit());
  EXPECT_EQ(log, " C:   2  T: 1 ");
}

// A table value of 0 for the current hour ends the call with the reason "gesperrt", and no minutes
// are announced.
TEST_F(Gruss, LockedHourEndsTheCallButNotForASysop) {
  for (int h = 8; h <= 17; ++h) LoginZeiten[h].Gast = 0;
  Uhr(9, 0);
  AktUserNr = 0;
  EXPECT_FALSE(Limit());
  TxFlush(CallerText);
  EXPECT_EQ(endReason, "gesperrt");
  EXPECT_NE(out.find("Die QUOR ist für Gäste von 08:00 bis 17:59 gesperrt. Sorry.\a"_cp), std::string::npos) << out;
  EXPECT_EQ(out.find("Ihnen steh"), std::string::npos);

  for (auto& z : LoginZeiten) z.User = 0;
  *AktUser = Konto(2, "HANS", "CHEF");
  AktUser->Status = 'S';
  AktUserNr = 2;
  endReason.clear();
  ASSERT_TRUE(Limit());
  // A sysop is not bound by the user column, which is 0 throughout here.
  EXPECT_EQ(ZeitLimit, 60);
  // His time comes from SysopLoginZeit, and a 0 there locks him out too.
  SysopLoginZeit = 0;
  EXPECT_FALSE(Limit());
  EXPECT_EQ(endReason, "gesperrt");
}

// Personal messages in the base: recipient, state, age in days.
TEST_F(Gruss, NewAndDeferredPersonalMessages) {
  struct M {
    std::int16_t an;
    char zustand;
    int alter;
  };
  // Builds the message base from a short list, numbering the records from 1 in list order.
  auto Base = [&](const std::vector<M>& ms) {
    std::string par;
    std::uint16_t nr = 0;
    for (const M& m : ms) {
      tPar p{};
      p.Art = 'P';
      p.Nummer = ++nr;
      p.Empfaenger = m.an;
      p.Zustand = m.zustand;
      p.Tag = static_cast<std::uint16_t>(Heute - m.alter);
      par += std::string(reinterpret_cast<const char*>(&p), sizeof p);
    }
    // The base has to be closed before its files are replaced, so that the next MittSuch opens the
    // new ones.
    CloseMsgBase();
    box.Write("MSG-PERS.PAR", par);
    box.Write("MSG-PERS.DAT", "");
  };
  *AktUser = Konto(1, "HANS", "MEIER");
  // Account 1 has one new and one deferred message. The one to account 2, the one in state G and
  // the one to -1, which goes to the sysops, must not be counted for it.
  Base({{1, 'N', 0}, {1, 'Z', 2}, {2, 'N', 0}, {1, 'G', 0}, {-1, 'N', 0}});
  MittSuch();
  TxFlush(CallerText);
  EXPECT_EQ(NeuePMs, 1);
  EXPECT_EQ(ZurueckPMs, 1);
  EXPECT_NE(out.find("Es gibt 1 neue und 1 zurückgestellte Nachricht für Sie!"_cp), std::string::npos) << out;
  EXPECT_EQ(out.find("Sysops"), std::string::npos);

  out.clear();
  // Eleven messages deferred for 8 days bring the question whether he answers mail at all; the one
  // to -1 shows up in the sysop line.
  std::vector<M> alt(11, M{1, 'Z', 8});
  alt.push_back({-1, 'Z', 0});
  Base(alt);
  AktUser->Status = 'S';
  IstSysop = true;
  QuorVar.WochenSysop = 1;
  MittSuch();
  TxFlush(CallerText);
  EXPECT_NE(out.find("Es gibt 11 zurückgestellte Nachrichten für Sie!\r\n"
                     "Beantworten Sie Mitteilungen ab und zu auch mal?\a"_cp),
            std::string::npos) << out;
  EXPECT_NE(out.find("Es gibt 1 zurückgestellte Nachricht an die Sysops."_cp), std::string::npos) << out;

  out.clear();
  // With an empty base both lines still appear, each saying that there is nothing new.
  Base({});
  MittSuch();
  TxFlush(CallerText);
  EXPECT_NE(out.find("Keine neue Nachricht für Sie.\r\nNichts Neues für die Sysops."_cp), std::string::npos) << out;
}

TEST_F(Gruss, NewFilesOfThePersonalArea) {
  *AktUser = Konto(1, "HANS", "MEIER");
  // 0 prints nothing, 1 takes the singular, larger numbers the plural, and a negative value means
  // that the area is locked.
  struct Case {
    int zahl;
    std::string text;
  } cases[] = {{0, ""},
               {1, "Im persönlichen Programmteil finden Sie ein neues Programm.\r\n"},
               {3, "Im persönlichen Programmteil finden Sie 3 neue Programme!\r\n"},
               {-2, "\r\nDer Programmteil ist momentan leider gesperrt!\r\n"}};
  // Static, so that the hook's lambda can read it without a capture while the loop changes it.
  static int zahl = 0;
  GrussHooks.persProgZahl = [] { return zahl; };
  for (const auto& c : cases) {
    out.clear();
    zahl = c.zahl;
    PersProgNeu();
    TxFlush(CallerText);
    EXPECT_EQ(out, Utf8ToCp437(c.text)) << c.zahl;
  }
}

}  // namespace
}  // namespace quor
