/*
 * Sends callers through the login dialogue and checks who ends up logged in, what the line showed,
 * and what the log, the notes and the user file kept. Start builds a box with local accounts, a
 * neighbour box and a gateway; Run puts the keys on the line, calls LoginDialog and reports how it
 * ended. The result itself is read from globals such as AktUserNr, AktUser and TauschLogin, so
 * table tests tear the box down and build it anew between cases. Besides ordinary logins, the
 * tests cover guests, exchange triggers, event triggers, timeouts, a second login in one call and
 * the login without a dialogue.
 */
#include "calls/q7user.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7main.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Count;

// Builds an account with a past: the last call on day 17000 and 7 calls so far, values that later
// checks find again as NeuSeitTag and as a count of 8. An empty password leaves the password
// fields zeroed.
tBen Konto(std::int16_t nr, const Text& vor, const Text& nach, const Text& password,
           char status = 'N', char sex = 'M') {
  tBen b{};
  b.Status = status;
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.Geschlecht = sex;
  b.MenueHilfe = 1;
  b.Seitenlaenge = 24;
  b.LetzterAnruf = 17000;
  b.LetzteMinute = 600;
  b.Anrufe = 7;
  if (!password.empty()) PasswordSetzen(b, password);
  return b;
}

// The user files are plain sequences of such record images, so joining these strings yields a
// whole file.
std::string Bytes(const tBen& b) { return std::string(reinterpret_cast<const char*>(&b), sizeof b); }

// How a login run ended.
struct Ende {
  // Normal means that LoginDialog returned, Restart that the call was ended, Programmende that the
  // program is to exit. The code has a meaning just for the last.
  enum Art { Normal, Restart, Programmende } art = Normal;
  int code = 0;
};

// Lives outside the fixture because the notify hook is a plain function; Start empties it for the
// next case.
std::vector<std::string> notes;
void RecordNotify(const Text& from, const Text& subject, const Text& to, const Text& line) {
  // Joined with bars, so a test can compare sender, subject, addressee and text in one string.
  notes.push_back(from + "|" + subject + "|" + to + "|" + line);
}

// A caller on a fake line, a box folder with a user file, a neighbour box and a gateway.
class Login : public ::testing::Test {
 protected:
  test::TempBox box;
  platform::FakePort* port = nullptr;
  std::string log, screen;

  void SetUp() override { Start(""); }
  // Needed when a test wants other settings: SetUp has already started the box with the plain
  // configuration, so that one is closed first.
  void Restart(const std::string& cfg) {
    TearDown();
    Start(cfg);
  }

  void Start(const std::string& cfg) {
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n" + cfg);
    box.Write("QUORVAR.DAT", "");
    box.Write("QUORKURZ.INF", "");
    // The fixture object survives a Restart or a manual TearDown and SetUp, and with it the log of
    // the previous case.
    log.clear();
    platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
    TxOpenMemory(ConfigScreen, &screen);
    test::ResetModules(box);
    SetStartTime();
    port = test::OpenCallerLine();
    ASSERT_NE(port, nullptr);
    TxOpenMemory(CallLogText, &log);
    notes.clear();
    CallHooks.notify = RecordNotify;
    ConnectText = "14400";
    AllocAktUser();  // the caller's record as the call loop leaves it for the login
    AktUser->Status = ' ';
    AktUser->MenueHilfe = 1;

    // Records stand in the order of their numbers, as Record expects. Accounts 4 and 5 differ in a
    // single umlaut, and number 3 is deleted.
    std::string users = Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                        Bytes(Konto(2, "HANS", "SYSOP", "CHEF", 'S')) +
                        Bytes(Konto(3, "KARL", "WEG", "ALT", 'X')) +
                        Bytes(Konto(4, "HANS", "MÄLLER"_cp, "ERSTER")) +
                        Bytes(Konto(5, "HANS", "MÖLLER"_cp, "ZWEITER")) +
                        Bytes(Konto(6, "EVA", "STRAUSS", "BLUME", 'N', 'W'));
    box.Write("QUSER.DAT", users);
    // Accounts with negative numbers are kept outside QUSER.DAT, each in a file named after its
    // number.
    box.Write("QU-1003.DAT", Bytes(Konto(-1003, "QUOR", "NACHBAR", "BOXPW")));
    box.Write("QU-3.DAT", Bytes(Konto(-3, "GATE", "FIDO", "GATEPW")));
    UserIndex();
    BoxNamen = {};
    BoxNamen[1] = "TESTBOX";
    BoxNamen[3] = "NACHBAR";
    BoxNamenDa = true;
    OwnBoxNr = 1;
    GateTab = {};
    // The first row's code is positive and leads to no gateway account; the second row's -3 is the
    // number of the GATE FIDO record above.
    GateTab[0].Name = "UUCP";
    GateTab[0].Code = 5;
    GateTab[1].Name = "FIDO";
    GateTab[1].Code = -3;
    // Clears whatever was sent during the setup, so that prompt counts start at zero.
    port->ClearSent();
  }

  void TearDown() override { test::CloseTestBox(); }

  // Runs the login with the caller's keys waiting on the line.
  Ende Run(const std::string& keys, bool reLogin = false) {
    // The whole input is there before the dialogue starts; a test that needs a key to arrive later
    // uses FeedAfter first.
    port->Feed(keys);
    Ende e;
    try {
      LoginDialog(reLogin);
    } catch (const RestartCall&) {
      e.art = Ende::Restart;
    } catch (const ProgramEnd& p) {
      e.art = Ende::Programmende;
      e.code = p.code;
    } catch (const FatalError& f) {
      // A fatal error fails the test here, whatever the caller goes on to check; the result is
      // filled in so that the test can run on.
      ADD_FAILURE() << "fatal " << f.code << "\n" << log << f.trace;
      e.art = Ende::Programmende;
      e.code = f.code;
    }
    // Done after the catches, so an ended call delivers its last words to Sent() too.
    TxFlush(CallerText);
    return e;
  }
  const std::string& Sent() const { return port->sent; }
  tBen Record(int n) {
    tBen b{};
    std::string all = box.Read("QUSER.DAT");
    // n counts from 1 and must lie within the file, since the copy starts at (n - 1) * sizeof b
    // without a length check.
    std::memcpy(&b, all.data() + (n - 1) * sizeof b, sizeof b);
    return b;
  }
};

const std::string kNamePrompt = "Ihr Name      : ";
const std::string kPwPrompt = "Ihr Password  : ";

TEST_F(Login, RegisteredUserWithNameAndPassword) {
  Ende e = Run("j" + Utf8ToCp437("Jürgen Meier\r") + "geheim\r");
  EXPECT_EQ(e.art, Ende::Normal) << Sent();
  EXPECT_EQ(AktUserNr, 1);
  EXPECT_EQ(AktUserName, "Jürgen Meier"_cp);
  EXPECT_FALSE(IstSysop);
  EXPECT_EQ(Anrede, "Herr");
  EXPECT_EQ(TauschLogin, 0);
  EXPECT_NE(Sent().find("Sind Sie eingetragener Benutzer? (J/N) J\r\n"), std::string::npos) << Sent();
  EXPECT_EQ(Count(Sent(), kNamePrompt), 1);
  // One "X" appears per typed character, six for "geheim".
  EXPECT_NE(Sent().find(kPwPrompt + "XXXXXX"), std::string::npos) << Sent();
  EXPECT_EQ(Sent().find("GEHEIM"), std::string::npos);
  EXPECT_EQ(Sent().find("geheim"), std::string::npos);
  EXPECT_EQ(KeyTrail, "J");
  // The name ends in column 51 of the call's line: 33 - 5 characters of connect text.
  EXPECT_EQ(NamensBreite, 28);
  // The name is right-aligned in its field: 16 blanks and the 12 characters of the name make up
  // the width of 28.
  EXPECT_EQ(log.substr(0, 28), std::string(16, ' ') + "Jürgen Meier"_cp) << log;
  // The account took the call: the first login's time is its last call, the speed cleared.
  tBen r = Record(1);
  EXPECT_EQ(r.LetzterAnruf, Today());
  EXPECT_EQ(r.LetzteMinute, 600);
  EXPECT_EQ(ErstLogin.Tag, Today());
  // The day of the previous call has to be saved before the record gets today's date, or nothing
  // would tell what is new since then.
  EXPECT_EQ(NeuSeitTag, 17000);
  EXPECT_EQ(AktUser->Nummer, 1);
  EXPECT_EQ(UserPageLength, 24) << "handed down to the line layer";
  EXPECT_EQ(ZeitLimit, 60);
  // The hard limit lies five minutes above the normal one: 60 + 5.
  EXPECT_EQ(HartesLimit, 65);
  EXPECT_EQ(EventText, "jemand anderen 'reinlassen");
}

// The typed spelling need not match the stored one: case, repeated blanks, "ue" for "ü" and "ss"
// for "ß" all lead to the same account. The last row makes sure that sysop rights come with
// account 2 and no other.
TEST_F(Login, NameVariantsWithAndWithoutUmlauts) {
  struct Case {
    const char* typed;  // UTF-8, sent in code page 437
    const char* password;
    int user;
  } cases[] = {
      {"Jürgen Meier", "geheim", 1},  {"Juergen Meier", "geheim", 1}, {"JUERGEN MEIER", "geheim", 1},
      {"jürgen   meier", "geheim", 1}, {"Eva Strauß", "blume", 6},    {"Eva Strauss", "blume", 6},
      {"Hans Sysop", "chef", 2},
  };
  for (const Case& c : cases) {
    // A login leaves its traces in globals and in the user file, so a case must not start from the
    // state of the one before.
    TearDown();
    SetUp();
    Ende e = Run("j" + Utf8ToCp437(c.typed) + "\r" + c.password + "\r");
    EXPECT_EQ(e.art, Ende::Normal) << c.typed;
    EXPECT_EQ(AktUserNr, c.user) << c.typed << "\n" << Sent();
    EXPECT_EQ(IstSysop, c.user == 2) << c.typed;
  }
}

TEST_F(Login, WrongPasswordForOneVariantTriesTheNextWithTheSamePassword) {
  // 84h is "ä" in the IBM set and "ö" in the Sinclair set: two variants, two accounts.
  Ende e = Run("jHans M\x84ller\rzweiter\r");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(AktUserNr, 5) << Sent();
  // "zweiter" fails for MÄLLER and fits MÖLLER. The caller notices nothing of the first try: one
  // prompt and no complaint.
  EXPECT_EQ(Count(Sent(), kPwPrompt), 1);
  EXPECT_EQ(Count(Sent(), "Falsches Password!"), 0);
}

TEST_F(Login, NamesAskedAgainAndRefusedNamesThenGuest) {
  std::string keys = "j";
  for (const char* name : {"?", "ab", "Meier", "J. Meier", "Karl Napp", "Quor Xyz", "gate abc",
                           "Karl Weg"})
    keys += std::string(name) + "\r";
  // After the fifth refused name the caller is treated as a guest and gets the registration offer,
  // which this declines.
  keys += "n";  // no registration
  Ende e = Run(keys);
  EXPECT_EQ(e.art, Ende::Normal);
  // "?", "ab" and "Meier" are asked again without counting; five attempts follow.
  EXPECT_EQ(Count(Sent(), kNamePrompt), 8) << Sent();
  EXPECT_NE(Sent().find("Wenn Sie eingetragener QUOR-Benutzer sind, geben Sie\r\n"
                        "hier bitte Ihren Vor- und Nachnamen durch ein Leerzeichen\r\n"
                        "getrennt ein."),
            std::string::npos)
      << Sent();
  EXPECT_NE(Sent().find("Bitte \"Vorname Nachname\" eingeben!!!\a\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("Bitte geben Sie Ihren vollen Benutzernamen an!\a\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("Sie sind kein QUOR-Benutzer, Karl Napp!\a\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("Sie sind kein QUOR-Benutzer, Quor Xyz!\a\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("Sie sind kein QUOR-Benutzer, Gate Abc!\a\r\n"), std::string::npos);
  // A deleted account is nobody.
  EXPECT_NE(Sent().find("Sie sind kein QUOR-Benutzer, Karl Weg!\a\r\n"), std::string::npos);
  // An unknown name is refused at once, without asking for a password.
  EXPECT_EQ(Count(Sent(), kPwPrompt), 0);
  EXPECT_EQ(AktUserNr, 0);
  EXPECT_EQ(AktUserName, "Gast");
  // Mistaken names alone raise no alarm; that takes wrong passwords for an existing account.
  EXPECT_EQ(Count(log, "HACK?"), 0);
}

TEST_F(Login, FiveWrongPasswordsReportAHackAndKeepNoPassword) {
  std::string keys = "j" + Utf8ToCp437("Jürgen Meier\r");
  // Numbered, so the search at the end can tell which attempt left a trace.
  for (int i = 1; i <= 5; ++i) keys += "falsch" + std::to_string(i) + "\r";
  keys += "n";
  Ende e = Run(keys);
  EXPECT_EQ(e.art, Ende::Normal);
  // The name stays fixed after the first prompt; the five attempts are spent on the password.
  EXPECT_EQ(Count(Sent(), kNamePrompt), 1);
  EXPECT_EQ(Count(Sent(), kPwPrompt), 5);
  EXPECT_EQ(Count(Sent(), "Falsches Password! \a\r\n"), 5);
  EXPECT_EQ(AktUserNr, 0) << "the caller goes on as a guest";
  EXPECT_EQ(Count(log, "HACK?"), 1) << log;
  // The report takes up the call's line, so a new one is begun and indented by 23 blanks, and the
  // name field of the guest login can follow there.
  EXPECT_NE(log.find(std::string(16, ' ') + "Jürgen Meier: HACK? \r\n"_cp + std::string(5 + 18, ' ')),
            std::string::npos)
      << log;
  // One note goes to the owner of the account, the other to the sysop with the number of attempts.
  // Neither quotes a password.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "Quor|HACK?|JÜRGEN MEIER|Gerade versuchte sich jemand vergeblich unter "
                      "diesem Namen einzuloggen"_cp);
  EXPECT_EQ(notes[1], "Quor|HACK?|Sysop|Jürgen Meier - falsche Passwörter: 5"_cp);
  // No trace of what was typed: not on the line, not in the log, not in a note, not on disk.
  std::string all = Sent() + log;
  for (const auto& n : notes) all += n;
  // Searches the files of the whole box folder, including ones the test doesn't know by name.
  for (const auto& f : fs::recursive_directory_iterator(box.dir)) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    all += ss.str();
  }
  // Both spellings are searched, because input may have been turned into capitals before it
  // leaked.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(all.find("FALSCH" + std::to_string(i)), std::string::npos) << i;
    EXPECT_EQ(all.find("falsch" + std::to_string(i)), std::string::npos) << i;
  }
  // The dialogue's own state must have dropped the password as well once the login is over.
  EXPECT_TRUE(LoginZustand.password.empty());
}

TEST_F(Login, PasswordHelpAndEmptyPasswordAskAgain) {
  Ende e = Run("j" + Utf8ToCp437("Jürgen Meier\r") + "?\r\rgeheim\r");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(AktUserNr, 1);
  // The question mark brings the help, the empty line just the prompt again, and the third prompt
  // takes the password. The first two do not count as wrong attempts.
  EXPECT_EQ(Count(Sent(), kPwPrompt), 3);
  EXPECT_NE(Sent().find("hier bitte Ihr Password ein. Zur Sicherheit erscheint\r\n"
                        "nur \"X\" auf Ihrem Bildschirm."),
            std::string::npos)
      << Sent();
  EXPECT_EQ(Count(Sent(), "Falsches Password!"), 0);
}

TEST_F(Login, GuestGetsTheGuestRecordAndTheOffer) {
  // Static, because the hook lambda captures nothing; it therefore has to be zeroed by hand.
  static int offers;
  offers = 0;
  // Stands in for the registration dialogue, so the test sees that it is offered and entered once
  // without having to answer it.
  UserHooks.neuLogin = [](bool) { ++offers; };
  port->FeedAfter(20, "j");  // after the question: a key typed ahead would cut it short
  Ende e = Run("n");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_NE(Sent().find("Sind Sie eingetragener Benutzer? (J/N) N\r\n"), std::string::npos);
  // A guest's umlauts are written out: nobody knows his terminal yet.
  EXPECT_NE(Sent().find("Als Gast koennen Sie in QUOR"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Wollen Sie sich jetzt als Benutzer eintragen? (J/N) J"), std::string::npos);
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(AktUserNr, 0);
  EXPECT_EQ(AktUserName, "Gast");
  EXPECT_EQ(AktUser->Seitenlaenge, 23);
  EXPECT_EQ(UserPageLength, 23);
  EXPECT_EQ(AktUser->Zeilenlaenge, 80);
  EXPECT_EQ(AktUser->Geschlecht, 'M');
  EXPECT_EQ(AktUser->ListSortierung, 128);
  // "Gast" fills the last 4 of 28 columns, hence 24 blanks. The guest's call counts as his first.
  EXPECT_NE(log.find(std::string(24, ' ') + "Gast C:   1  T:60 "), std::string::npos) << log;
}

TEST_F(Login, NoRegistrationOfferForRemoteGuestsWhenSwitchedOff) {
  Restart("NeuerUserErlaubt := FALSE\r\n");
  // A single "n" suffices: with registration switched off no second question waits for an answer.
  Ende e = Run("n");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(Sent().find("Wollen Sie sich jetzt"), std::string::npos) << Sent();
}

// The lock text is shown, but the dialogue still goes through name and password, since the account
// decides whether the caller may stay. A correct login without sysop status ends the call just as
// a guest's does.
TEST_F(Login, LockFileAdmitsSysopsOnly) {
  box.Write("qSperr.Inf", "Wartung bis Mittag.\r\n");
  Ende e = Run("j" + Utf8ToCp437("Jürgen Meier\r") + "geheim\r");
  EXPECT_EQ(e.art, Ende::Restart);
  EXPECT_NE(Sent().find("Wartung bis Mittag.\r\n"), std::string::npos) << Sent();
  EXPECT_NE(Sent().find("Zur Zeit ist die QUOR nur für Sysops zugänglich!\a\a\r\n\r\n"_cp),
            std::string::npos);
  EXPECT_NE(Sent().find("Sie sind aber kein Sysop! Tschüß!\a\a\r\n"_cp), std::string::npos);
  EXPECT_NE(log.find(" Sperr "), std::string::npos) << log;

  TearDown();

  SetUp();
  box.Write("qSperr.Inf", "Wartung bis Mittag.\r\n");
  // The same lock lets account 2 through, whose status is 'S'.
  e = Run("jHans Sysop\rchef\r");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(AktUserNr, 2);
  EXPECT_TRUE(IstSysop);

  TearDown();

  SetUp();
  box.Write("qSperr.Inf", "Wartung bis Mittag.\r\n");
  e = Run("n");
  EXPECT_EQ(e.art, Ende::Restart) << "a guest is no sysop";
}

// A trigger is recognised while the first question waits, even after other characters such as "xx
// ", and needs no carriage return: the name follows directly. Multi differs from the plain
// exchange in the extra flag alone.
TEST_F(Login, ExchangeLoginsOfBoxesAndGateways) {
  struct Case {
    std::string keys;
    int user;
    int multi;
  } cases[] = {
      {"xx QuorTausch" "Quor Nachbar\rboxpw\r", -1003, 0},
      {"MultiTausch" "GATE FIDO\rgatepw\r", -3, 1},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Ende e = Run(c.keys);
    EXPECT_EQ(e.art, Ende::Normal) << c.keys;
    EXPECT_EQ(AktUserNr, c.user) << c.keys << "\n" << Sent();
    EXPECT_EQ(TauschLogin, 1);
    EXPECT_EQ(MultiTauschAktiv, c.multi);
    EXPECT_EQ(AktUser->Seitenlaenge, 0) << "no paging in an exchange";
    EXPECT_EQ(UserPageLength, 0);
    EXPECT_EQ(Sent().find("Wollen Sie sich"), std::string::npos);
    // A trigger is not echoed.
    EXPECT_EQ(Sent().find("(J/N) J"), std::string::npos);
  }
}

// An exchange caller gets one try and then loses the line, with no fall back to guest. A hack is
// reported just for the existing box account with a wrong password; an unknown box, a missing name
// or a table row without an account is merely noted as a failed exchange.
TEST_F(Login, FailedExchangeLoginsEndTheCallAfterOneAttempt) {
  struct Case {
    std::string keys;
    bool hack;
  } cases[] = {
      {"QuorTauschQuor Nachbar\rfalsch\r", true},
      {"QuorTauschQuor Fremd\rboxpw\r", false},
      {"QuorTausch\r", false},  // no name
      {"QuorTauschGate Uucp\rgatepw\r", false},  // a row that is no gateway account
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Ende e = Run(c.keys);
    EXPECT_EQ(e.art, Ende::Restart) << c.keys;
    EXPECT_EQ(Count(Sent(), kNamePrompt), 1) << c.keys;
    EXPECT_LE(Count(Sent(), kPwPrompt), 1);
    EXPECT_NE(log.find(" Bad-Tausch "), std::string::npos) << log;
    EXPECT_EQ(Count(log, "HACK?"), c.hack ? 1 : 0) << c.keys;
    // The trigger had been recognised, but the flag must not stay set after the failure.
    EXPECT_EQ(TauschLogin, 0);
  }
}

TEST_F(Login, GuestExchangeOnlyWhenAllowed) {
  // The trigger alone is the whole login: no name, no password, and user number 0.
  Ende e = Run("GastTausch");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(TauschLogin, 1);
  EXPECT_EQ(GastTauschLogin, 1);
  EXPECT_EQ(AktUserNr, 0);
  EXPECT_EQ(Count(Sent(), kNamePrompt), 0);
  EXPECT_EQ(Sent().find("Als Gast"), std::string::npos) << "no guest text in an exchange";

  TearDown();

  SetUp();
  GastTauschErlaubt = false;
  e = Run("GastTausch");
  EXPECT_EQ(e.art, Ende::Restart);
  EXPECT_NE(log.find(" Bad-Tausch "), std::string::npos);
}

// A configured text replaces the preset one, so after 'Stop!' the old trigger no longer works, and
// an empty text switches the entry off. The exit code belongs to the entry: 70 for AutoLog3 here,
// and 61 once AutoEvent7 is set to it.
TEST_F(Login, EventTriggersEndTheProgramAndAreLogged) {
  struct Case {
    std::string cfg;
    std::string keys;
    int code;  // -1: no trigger, the question times out
    std::string entry;
  } cases[] = {
      {"", "p@t.w", 70, "AutoLog3"},
      {"", "--p@t.w--", 70, "AutoLog3"},
      {"AutoLog3 := 'Stop!'\r\n", "Stop!", 70, "AutoLog3"},
      {"AutoLog3 := 'Stop!'\r\n", "p@t.w", -1, ""},
      {"AutoLog3 := ''\r\n", "p@t.w", -1, ""},
      {"AutoLog7 := 'WARTE'\r\nAutoEvent7 := 61\r\n", "WARTE", 61, "AutoLog7"},
  };
  for (const Case& c : cases) {
    TearDown();
    Start(c.cfg);
    Ende e = Run(c.keys);
    if (c.code < 0) {
      // Without a trigger the keys are just unusable answers, and the call ends through the
      // timeout of the first question.
      EXPECT_EQ(e.art, Ende::Restart) << c.cfg;
      EXPECT_NE(log.find("1.JN-TO"), std::string::npos);
      continue;
    }
    EXPECT_EQ(e.art, Ende::Programmende) << c.cfg << c.keys;
    EXPECT_EQ(e.code, c.code);
    EXPECT_TRUE(ModemHalten);
    EXPECT_NE(log.find("\r\n>>> AutoEvent " + std::to_string(c.code) + " auf Modem " +
                       std::to_string(ModemNr) + " ausgelöst.\r\n"_cp),
              std::string::npos)
        << log;
    // The log names the configuration entry that fired, because the trigger text works like a
    // password and must not be readable there.
    EXPECT_NE(log.find(">>> Auslöser: "_cp + c.entry), std::string::npos) << log;
    EXPECT_EQ(log.find("p@t.w"), std::string::npos) << "the key itself is not logged";
    EXPECT_EQ(log.find("WARTE"), std::string::npos);
    // The flag outlives the case, so it is cleared by hand before the next one.
    ModemHalten = false;
  }
}

TEST_F(Login, LongGarbageDropsItsStartAndStillFindsATrigger) {
  // 120 characters without a trigger, then the trigger split by the drop point.
  std::string junk(120, 'x');
  Ende e = Run(junk + "QuorTa" + "uschQuor Nachbar\rboxpw\r");
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(AktUserNr, -1003);
  // The input collected for the trigger search is bounded: 120 junk characters already exceed it,
  // so the start was dropped while the end, where a trigger may be forming, was kept.
  EXPECT_LE(LoginZustand.empfangen.size(), 101u);
}

TEST_F(Login, FirstQuestionTimesOutAfterThreeTimesTenSeconds) {
  struct Case {
    // The key starts the current wait afresh: 8 seconds gone plus three waits of 10 give 38
    // seconds. The question is still printed three times, not four.
    std::string keysAfter8s;  // a key 8 seconds into the first wait
    std::int64_t atLeastMs;
  } cases[] = {{"", 30000}, {"x", 38000}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // The line counts in ticks, about 18.2 a second, so 8 seconds are 145 ticks.
    if (!c.keysAfter8s.empty()) port->FeedAfter(8 * 182 / 10, c.keysAfter8s);
    std::int64_t start = platform::MonotonicMs();
    Ende e = Run("");
    std::int64_t took = platform::MonotonicMs() - start;
    EXPECT_EQ(e.art, Ende::Restart);
    // A tick lasts about 55 ms, and a deadline may fall short by two of them.
    EXPECT_GE(took, c.atLeastMs - 110);  // two ticks of the deadline's grain
    EXPECT_LT(took, c.atLeastMs + 2000);
    EXPECT_EQ(Count(Sent(), "Sind Sie eingetragener Benutzer? (J/N) \a\a\a\r\n"), 3) << Sent();
    EXPECT_NE(Sent().find("Sie hatten 30 Sekunden Zeit, \"J\" oder \"N\" zu tippen! Tsch\x81\xE1!\r\n"),
              std::string::npos);
    // The whole log is this entry: a caller who never answered gets no name field and no counts.
    EXPECT_EQ(log, "1.JN-TO\r\n");
    EXPECT_FALSE(OnLine) << "the line is down";
  }
}

// The name field is what the connect text leaves of 33 columns: 4 characters give 29, 16 give 17,
// and 33 give 0. With 40 the result would be negative and is held at 0, where the name is left out
// altogether.
TEST_F(Login, NameFieldWidthNeverWraps) {
  struct Case {
    std::string connect;
    int breite;
  } cases[] = {{"TAST", 29}, {"14400/ARQ/V42BIS", 17}, {std::string(33, 'C'), 0},
               {std::string(40, 'C'), 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    ConnectText = c.connect;
    // The first "n" answers the question about being a user, the second declines the registration.
    Ende e = Run("nn");
    EXPECT_EQ(e.art, Ende::Normal);
    EXPECT_EQ(NamensBreite, c.breite) << c.connect;
    // Whatever the guest text noted before, the name field comes right before the counts.
    std::string feld = (c.breite == 0 ? "" : std::string(c.breite - 4, ' ') + "Gast") + " C:";
    EXPECT_NE(log.find(feld), std::string::npos) << log;
    if (c.breite == 0) {
      EXPECT_EQ(log.find("Gast"), std::string::npos) << log;
    }
  }
}

TEST_F(Login, ReLoginKeepsTheFirstLoginAsLastCall) {
  ASSERT_EQ(Run("j" + Utf8ToCp437("Jürgen Meier\r") + "geheim\r").art, Ende::Normal);
  tErstLogin first = ErstLogin;
  // Moves the clock to 10:25, so a login time taken anew would show up as minute 625 instead of
  // 600.
  platform::AdvanceFakeClock(25 * 60 * 1000);
  AnrufDauer = "25:00";
  port->Feed("j");
  ASSERT_TRUE(NeuEinloggen());
  // The record is back in the state the call loop hands to a first login: number 0 and a blank
  // status.
  EXPECT_EQ(AktUser->Nummer, 0);
  EXPECT_EQ(AktUser->Status, ' ');
  // The line of the first user is closed with the duration, and the next one is indented so that
  // the second user's name lands in the same column.
  EXPECT_NE(log.find(" 25:00\r\n" + std::string(5 + 18, ' ')), std::string::npos) << log;
  ASSERT_EQ(Run("jHans Sysop\rchef\r", true).art, Ende::Normal);
  EXPECT_EQ(AktUserNr, 2);
  EXPECT_EQ(ErstLogin.Minute, first.Minute);
  tBen r = Record(2);
  EXPECT_EQ(r.LetzterAnruf, first.Tag);
  EXPECT_EQ(r.LetzteMinute, 600) << "10:00, the first login of the call";

  // Declining keeps the current login, and the caller learns of it by the false result.
  port->Feed("n");
  EXPECT_FALSE(NeuEinloggen());
}

// Logs a user in by number, with no line and no questions, but with the same bookkeeping: name
// field, call count, log entry and message counts. It does not go through Run, so the test catches
// an ended call itself.
TEST_F(Login, AutoLoginWithoutDialogue) {
  QuorVar.AnrufeGesamt = 41;
  // Personal messages: new and deferred ones for user 1 count, read, deleted and others' not.
  std::string pars;
  struct {
    char art;
    std::int16_t an;
    char zustand;
  } msgs[] = {{'P', 1, 'N'}, {'P', 1, 'Z'}, {'P', 1, 'N'}, {'P', 1, 'G'},
              {'X', 1, 'N'}, {'P', 2, 'N'}, {'P', 1, 'Z'}};
  std::uint16_t nr = 0;
  for (const auto& m : msgs) {
    // Zeroed first, since the record goes into the file as raw bytes.
    tPar p{};
    p.Art = m.art;
    p.Nummer = ++nr;
    p.Empfaenger = m.an;
    p.Zustand = m.zustand;
    pars += std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
  box.Write("MSG-PERS.PAR", pars);
  box.Write("MSG-PERS.DAT", "");
  Ende e;
  try {
    AutoLogin(1);
  } catch (const RestartCall&) {
    e.art = Ende::Restart;
  }
  EXPECT_EQ(e.art, Ende::Normal);
  EXPECT_EQ(AktUserNr, 1);
  EXPECT_FALSE(OnLine);
  EXPECT_EQ(ConnectText, "AUTO");
  EXPECT_EQ(NamensBreite, 29);
  EXPECT_EQ(KeyTrail, "<AutoLogin>");
  EXPECT_EQ(AktUser->Seitenlaenge, 0);
  EXPECT_EQ(Anrede, "Herr");
  // The total of 41 becomes call 42 and the user's 7 calls become 8. "AUTO" leaves 33 - 4 = 29
  // columns, filled by 17 blanks and the 12 characters of the name.
  EXPECT_EQ(log, "    42) 10:00:00 AUTO " + std::string(17, ' ') + "Jürgen Meier"_cp + " C:   8  T:60 ");
  EXPECT_EQ(Record(1).Anrufe, 8);
  // Of the seven messages the first and third are new for user 1, the second and seventh deferred;
  // the read one, the deleted one and the one for user 2 drop out.
  EXPECT_EQ(NeuePMs, 2);
  EXPECT_EQ(ZurueckPMs, 2);

  // No account, a deleted account and a number beyond the end of the file must end alike.
  for (std::int16_t bad : {0, 3, 99}) {
    log.clear();
    try {
      AutoLogin(bad);
      // Reached just when AutoLogin returns, which for these numbers is the error.
      ADD_FAILURE() << bad;
    } catch (const RestartCall&) {
    }
    EXPECT_NE(log.find(" BadAutoLogin "), std::string::npos) << bad << log;
  }
}

}  // namespace
}  // namespace quor
