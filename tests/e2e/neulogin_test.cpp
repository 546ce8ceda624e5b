// A new caller registers himself over the real program's virtual modem, leaves, and calls again
// under his new name; a caller who declines leaves no record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Bytes;
using test::Count;
using test::Konto;

// Each test starts with one registered user, so a successful registration shows up as a second
// record and a declined one leaves the file at its old size.
class NeuLoginE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")));
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // False if the box never reached its first question; the tests assert on it because the dialog
  // needs an open line.
  bool Anruf() {
    line = test::Ring(port, test::kErsteFrage, 60);
    return line != nullptr;
  }
  // Each answer once the box has asked for it; no keys: the next text after the last answer.
  void Dialog(const std::vector<std::pair<std::string, std::string>>& steps) {
    // Start of the search for the expected text. It moves on only when keys are sent, so a prompt
    // from an earlier step can't satisfy a later one. A step without keys keeps the old start:
    // {"", "(S)chlu"} is searched for from the last "j" on, even if it came together with the
    // greeting.
    std::size_t from = 0;
    for (const auto& [keys, expect] : steps) {
      if (!keys.empty()) from = C().received.size();
      C().Send(keys);
      ASSERT_TRUE(C().WaitFor(expect, 20, from))
          << "after " << keys << " waiting for " << expect << "\n" << Cp437ToUtf8(C().received);
    }
  }
  bool HungUp() {
    // Takes in a hang-up that is already waiting; after that at most 100 steps of 0.1 seconds,
    // about ten seconds, are allowed.
    C().Pump(0);
    for (int i = 0; i < 100 && !C().closed; ++i) C().Pump(0.1);
    return C().closed;
  }
};

TEST_F(NeuLoginE2e, ANewCallerRegistersAndCallsAgain) {
  ASSERT_TRUE(Anruf()) << quor.output;
  // Each pair is an answer and the prompt that must follow it, so the order is that of the
  // program's questions. Choices are single keys and typed text ends with a return; the two bare
  // returns leave street and telephone empty.
  Dialog({{"n", "Wollen Sie sich jetzt als Benutzer eintragen"},
          {"j", "Wollen Sie sich mit Ihrem richtigen Namen eintragen"},
          {"j", "Ihr Vorname (max. 15 Zeichen): "},
          {"Erika\r", "Ihr Nachname (max. 25 Zeichen): "},
          {"Neumann\r", "Ist Erika Neumann richtig"},
          {"j", "Geschlecht"},
          {"w", "Ihr gewuenschtes Password: "},
          {"tulpe\r", "Zur Kontrolle noch einmal: "},
          {"tulpe\r", "Ihr Betriebssystem: "},
          {"5\r", "Wie alt sind Sie: "},
          {"33\r", "Laenderkennzeichen"},
          {"d\r", "Postleitzahl (max. 6 Zeichen)"},
          {"12345\r", "Ort (max. 20 Zeichen)"},
          {"berlin\r", "Strasse"},
          {"\r", "Telefon"},
          {"\r", "Umlaute: "},
          {"i", "Stimmen die Umlaute so"},
          {"j", "Terminal-Emulation: "},
          {"k", "Alles richtig"},
          {"j", "Userdaten in den Listen abrufbar machen"},
          {"j", "Herzlich willkommen in der QUOR TEST!"},
          {"", "(S)chlu"},
          {"s", "Wollen Sie wirklich"},
          {"j", "Tsch"}});
  // The summary shows how the answers were taken: "w" gives "Frau", "5" gives "Unix/Linux",
  // "berlin" is capitalised, and "d" with "12345" becomes "D-12345".
  EXPECT_NE(C().received.find("Frau Erika Neumann\r\nOS:           Unix/Linux\r\n"
                              "Alter :       33\r\nWohnort:      D-12345 Berlin\r\n"),
            std::string::npos);
  EXPECT_EQ(C().received.find("TULPE"), std::string::npos);
  ASSERT_TRUE(HungUp());

  ASSERT_TRUE(Anruf()) << quor.output;
  Dialog({{"j", "Ihr Name      : "},
          {"Erika Neumann\r", "Ihr Password  : "},
          {"tulpe\r", "(S)chlu"},
          {"s", "Wollen Sie wirklich"},
          {"j", "Tsch"}});
  ASSERT_TRUE(HungUp());
  ASSERT_TRUE(ConsoleExit());

  // One log entry for each of the two calls.
  EXPECT_EQ(Count(Log(), "Erika Neumann"), 2) << Log();
  std::string dat = box.Read("QUSER.DAT");
  // The new user is appended behind Jens, so the record starts at sizeof(tBen) and has number 2.
  ASSERT_EQ(dat.size(), 2 * sizeof(tBen));
  tBen neu{};
  std::memcpy(&neu, dat.data() + sizeof(tBen), sizeof neu);
  EXPECT_EQ(neu.Nummer, 2);
  EXPECT_EQ(neu.Vorname.str(), "ERIKA");
  EXPECT_EQ(neu.Anrufe, 2) << "the second call counted";
  EXPECT_EQ(neu.UmlautSatz, 2);
  // Typed as "tulpe" but checked in capitals, the form the password is verified in. The next line
  // makes sure that this form is not readable in the file.
  EXPECT_TRUE(PasswordPruefen(neu, "TULPE"));
  EXPECT_EQ(dat.find("TULPE"), std::string::npos);
  std::string idx = box.Read("QUSER.IDX");
  // Two bytes at the head, then one index entry per user.
  ASSERT_EQ(idx.size(), 2u + 2 * sizeof(tBenIdx));
  // The strings are stored with a length byte in front: 7 for NEUMANN, 5 for ERIKA.
  EXPECT_NE(idx.find("\x07NEUMANN"), std::string::npos);
  // The literal is split because E is a hex digit: "\x05ERIKA" would be read as the one character
  // 0x5E followed by "RIKA".
  EXPECT_NE(idx.find("\x05" "ERIKA"), std::string::npos);
}

// Agreeing to register but refusing the real name leads straight to the main menu. The box then
// says goodbye with another text than to a user, and the log names a "Gast".
TEST_F(NeuLoginE2e, ACallerWhoDeclinesTheRealNameStaysAGuest) {
  ASSERT_TRUE(Anruf()) << quor.output;
  Dialog({{"n", "Wollen Sie sich jetzt als Benutzer eintragen"},
          {"j", "Wollen Sie sich mit Ihrem richtigen Namen eintragen"},
          {"n", "(S)chlu"},
          {"s", "Wollen Sie wirklich"},
          {"j", "Bis bald."}});
  ASSERT_TRUE(HungUp());
  ASSERT_TRUE(ConsoleExit());
  EXPECT_EQ(box.Read("QUSER.DAT").size(), sizeof(tBen));
  EXPECT_NE(Log().find("Gast"), std::string::npos) << Log();
}

}  // namespace
}  // namespace quor
