// The login of the real program, over its virtual modem: a telnet caller rings, answers the first
// question and logs in; the call log and the box folder are checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <chrono>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Count;
using test::Konto;

// Everything in the box folder, for a search of what must never be there.
std::string AllFiles(const std::string& dir) {
  // The files are joined in no fixed order and without separators, which is enough for a test that
  // a text occurs nowhere.
  std::string all;
  for (const auto& f : fs::recursive_directory_iterator(dir)) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    all += ss.str();
  }
  return all;
}

const std::string& kFrage = test::kErsteFrage;
const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";

// Start writes the configuration and launches the box, Anruf or RING() then brings a caller to the
// first question. Every step after that takes a Mark() and passes it to Sends, so that only the
// answer to these keys counts. Log and files belong to the whole run and span several calls.
class LoginE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\nbox 3 NACHBAR partner\ngateway FIDO -3\n"));
    box.Write("QUSER.DAT", Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                               Bytes(Konto(2, "HANS", "SYSOP", "CHEF", 'S')));
    // The partner box has its account in a file of its own, under a negative number; the exchange
    // test logs in with it.
    box.Write("QU-1003.DAT", Bytes(Konto(-1003, "QUOR", "NACHBAR", "BOXPW")));
  }
  void Config(const std::string& extra = "") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
  }
  void Start(const std::string& extra = "") {
    Config(extra);
    // The box's clock runs fast: its pauses and time-outs take a tenth of their time.
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // Rings and waits for the first question. False when the box does not take calls on its modem.
  bool Anruf() {
    // The new caller takes the place of the former one, so received starts afresh and already
    // holds what the box sent ahead of the question.
    line = test::Ring(port, kFrage, 60);
    return line != nullptr;
  }
  // Take it before sending: prompts repeat within a call, and a search from the start would find
  // the old one and not wait.
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  // Searches the whole log, so a text that an earlier call left there matches at once; to tell
  // calls apart, count the entries. The line is read while waiting, so the box's output is still
  // taken in.
  bool LogHas(const std::string& text, double seconds = 10) {
    return box.WaitUntil(
        [&] {
          if (!C().closed) C().Pump(0);
          return Log().find(text) != std::string::npos;
        },
        seconds);
  }
};

// A box that takes no call on its modem fails the test.
#define RING()                                                                 \
  do {                                                                         \
    bool rang = Anruf();                                                       \
    quor.DrainOutput();                                                        \
    ASSERT_TRUE(rang) << "no call taken on the modem: " << quor.output << Log(); \
  } while (0)

TEST_F(LoginE2e, UserLogsInWithNameVariantsAndHelpTexts) {
  Start();
  // As a macro, RING ends the test itself when it fails; an ASSERT inside a helper function would
  // only leave the helper.
  RING();
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("j", kName, m)) << C().received;
  m = Mark();
  // "?" shows the name help and asks again.
  ASSERT_TRUE(Sends("?\r", "hier bitte Ihren Vor- und Nachnamen durch ein Leerzeichen", m));
  // Searched from the same mark as the help text: the prompt follows it closely and may have
  // arrived already, so a new mark could skip it.
  ASSERT_TRUE(C().WaitFor(kName, 10, m));
  m = Mark();
  ASSERT_TRUE(Sends(Utf8ToCp437("Jürgen Meier\r"), kPassword, m)) << C().received;
  m = Mark();
  ASSERT_TRUE(Sends("?\r", "nur \"X\" auf Ihrem Bildschirm.", m)) << C().received;
  ASSERT_TRUE(C().WaitFor(kPassword, 10, m));
  m = Mark();
  ASSERT_TRUE(Sends("geheim\r", "Hauptmen", m)) << C().received;
  // One X for each typed key: the six letters of "geheim" give six. The account holds the password
  // in capitals, so the small letters typed here show that case does not matter.
  EXPECT_NE(C().received.find(kPassword + "XXXXXX"), std::string::npos);
  EXPECT_EQ(C().received.find("GEHEIM"), std::string::npos);
  ASSERT_TRUE(LogHas("Jürgen Meier"_cp)) << Log();
  C().Close();

  // The next call in the same run: the name written without its umlaut finds the same account.
  ASSERT_TRUE(Anruf()) << quor.output;
  m = Mark();
  ASSERT_TRUE(Sends("j", kName, m));
  m = Mark();
  ASSERT_TRUE(Sends("Juergen Meier\r", kPassword, m));
  m = Mark();
  ASSERT_TRUE(Sends("geheim\r", "Hauptmen", m)) << C().received;
  // One entry for each of the two calls, both with the umlaut of the account, although the second
  // caller typed "Juergen".
  EXPECT_EQ(Count(Log(), "Jürgen Meier"_cp), 2) << Log();
  C().Close();

  // An abbreviated first name is refused.
  ASSERT_TRUE(Anruf());
  m = Mark();
  ASSERT_TRUE(Sends("j", kName, m));
  m = Mark();
  EXPECT_TRUE(Sends("J. Meier\r", "Bitte geben Sie Ihren vollen Benutzernamen an!", m))
      << C().received;
  C().Close();
}

TEST_F(LoginE2e, FiveWrongPasswordsLeaveOneHackEntryAndNoPasswordOnDisk) {
  Start();
  RING();
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("j", kName, m));
  m = Mark();
  ASSERT_TRUE(Sends(Utf8ToCp437("Jürgen Meier\r"), kPassword, m));
  for (int i = 1; i <= 5; ++i) {
    m = Mark();
    // The first four failures bring the password prompt back, the fifth leads to the offer to
    // register.
    std::string expect = i < 5 ? kPassword : std::string("Wollen Sie sich jetzt als Benutzer eintragen");
    ASSERT_TRUE(Sends("tipp" + std::to_string(i) + "\r", expect, m)) << i << C().received;
  }
  EXPECT_EQ(Count(C().received, kName), 1);
  // One prompt after the name and four more after the first four failures make five; the fifth
  // failure asks no further. The name is not asked again.
  EXPECT_EQ(Count(C().received, kPassword), 5);
  EXPECT_EQ(Count(C().received, "Falsches Password! "), 5);
  m = Mark();
  ASSERT_TRUE(Sends("n", "Hauptmen", m)) << C().received;
  ASSERT_TRUE(LogHas("HACK?"));
  C().Close();
  // The program is stopped before its files are read, so nothing changes during the search.
  quor.Kill();
  std::string log = Log();
  EXPECT_EQ(Count(log, "HACK?"), 1) << log;
  EXPECT_NE(log.find("Jürgen Meier: HACK? "_cp), std::string::npos) << log;
  std::string all = AllFiles(box.dir);
  for (int i = 1; i <= 5; ++i) {
    // Both spellings are searched, since the box may turn a typed password into capitals before
    // using it.
    EXPECT_EQ(all.find("TIPP" + std::to_string(i)), std::string::npos) << i;
    EXPECT_EQ(all.find("tipp" + std::to_string(i)), std::string::npos) << i;
  }
}

TEST_F(LoginE2e, GuestAndLockFile) {
  Start();
  RING();
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("n", "Wollen Sie sich jetzt als Benutzer eintragen", m)) << C().received;
  EXPECT_NE(C().received.find("Als Gast"), std::string::npos);
  m = Mark();
  ASSERT_TRUE(Sends("n", "Hauptmen", m));
  ASSERT_TRUE(LogHas("Gast"));
  C().Close();

  // Written while the box is running: the next call must notice it without a restart.
  box.Write("qSperr.Inf", "Heute nur Wartung.\r\n");
  ASSERT_TRUE(Anruf()) << quor.output;
  // No further wait is needed, as the lock text comes before the first question, which Anruf has
  // waited for.
  EXPECT_NE(C().received.find("Heute nur Wartung."), std::string::npos) << C().received;
  m = Mark();
  // The same "n" that led the first caller on to the guest login now ends the call.
  ASSERT_TRUE(Sends("n", "Sie sind aber kein Sysop! Tsch"_cp, m)) << C().received;
  ASSERT_TRUE(LogHas(" Sperr ")) << Log();
  // Reads on for a moment so that the hang-up can arrive before closed is checked.
  C().Pump(1);
  EXPECT_TRUE(C().closed) << "the line is hung up";
}

TEST_F(LoginE2e, BoxLoginAndFailedExchange) {
  Start();
  RING();
  std::size_t m = Mark();
  // The word takes the place of the "j" or "n" at the first question and leads to the login of a
  // box.
  ASSERT_TRUE(Sends("QuorTausch", kName, m));
  m = Mark();
  ASSERT_TRUE(Sends("QUOR NACHBAR\r", kPassword, m));
  C().Send("falsch\r");
  ASSERT_TRUE(LogHas(" Bad-Tausch ")) << Log();
  // A user gets five tries at the password; here the first wrong one ends the login and is logged
  // as Bad-Tausch.
  EXPECT_EQ(Count(C().received, kName), 1) << "one attempt for an exchange";
  C().Close();

  ASSERT_TRUE(Anruf());
  m = Mark();
  // The two letters in front must not matter: the word is recognised within the keys, not only at
  // their start.
  ASSERT_TRUE(Sends("xyQuorTausch", kName, m));
  m = Mark();
  ASSERT_TRUE(Sends("QUOR NACHBAR\r", kPassword, m));
  m = Mark();
  ASSERT_TRUE(Sends("boxpw\r", "QuorTausch-Infile zum Upload", m)) << C().received;
  C().Send("\x1b");  // no infile at hand
  // The login succeeded, so the log has Tausch-Ok even though the upload was broken off with
  // Escape.
  ASSERT_TRUE(LogHas("Tausch-Ok")) << Log();
  EXPECT_NE(Log().find("QUOR NACHBAR"), std::string::npos) << Log();
}

TEST_F(LoginE2e, EventTriggerFromItsSettingEndsTheProgram) {
  Start("AutoLog3 := 'Halt!'\r\n");
  RING();
  C().Send("p@t.w");  // the built-in text no longer fires
  // Gives the box a second to react to the first text before the configured one is sent.
  C().Pump(1);
  C().Send("Halt!");
  int code = -1;
  ASSERT_TRUE(quor.WaitExit(code, 20));
  // The exit code is the number of the event, the same 70 that the log line names.
  EXPECT_EQ(code, 70);
  EXPECT_NE(Log().find(">>> AutoEvent 70 auf Modem "), std::string::npos) << Log();
  EXPECT_NE(Log().find(">>> Auslöser: AutoLog3"_cp), std::string::npos) << Log();
}

}  // namespace
}  // namespace quor
