// Reading the public messages over the virtual modem: "A" at the main menu shows the messages
// written since the caller's previous call one per screen with the comment-chain menu, remembers
// the highest one read in the user file, and shows a guest only the groups he may read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/q7time.h"
#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::MsgBox;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
// End of the reading prompt. Once it arrives, the message above it has been received too.
const std::string kDialog = "ertig: ";

class AbrufeE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    box.Write("QUSER.DAT", "");
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + test::ModemSettings(port));
    test::ResetModules(box);
    // Must be the same day as QUOR_FAKE_TIME below, since the messages and the previous call are
    // dated relative to it.
    const std::uint16_t heute = DayNumber(2, 3, 26);
    // TECHNIK carries the guest flag, INTERN does not; the guest test depends on this difference.
    const std::int16_t technik = MsgBox::Group("TECHNIK", {gfOefftl, gfSogGaeste});
    const std::int16_t intern = MsgBox::Group("INTERN", {gfOefftl});
    tBen jens = test::Konto(1, "JENS", "MEIER", "GEHEIM");
    // Previous call on 28 February at minute 600, 10:00. Message 1 is a day older, messages 2 to 5
    // are newer.
    jens.LetzterAnruf = heute - 2;
    jens.LetzteMinute = 600;
    MsgBox::Reads(jens, {technik, intern});
    MsgBox::User(jens);
    tBen gast = test::Konto(0, "GAST", "GAST", "");
    MsgBox::Reads(gast, {technik, intern});
    box.Write("QU0.DAT", test::Bytes(gast));
    MsgBox::Public(technik, "Alt", "Schon gelesen\r", 1, heute - 3, 600);   // 1
    MsgBox::Public(intern, "Intern", "Nur fuer Eingetragene\r", 1, heute - 1, 600);  // 2
    MsgBox::Public(technik, "Frage", "Wer weiss es?\r", 1, heute - 1, 660);  // 3
    // The last argument ties this message to number 3 as its comment, so 3 and 4 form the chain
    // walked below.
    MsgBox::Public(technik, "Antwort", "Ich weiss es.\r", 1, heute - 1, 700, 3);  // 4
    MsgBox::Public(0, "Offen", "Fuer alle\r", 1, heute, 540);  // 5
    // The message files are closed before the program starts on them.
    MsgBox::Close();
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // Position in the received text, taken before keys are sent, so that an earlier copy of the same
  // prompt cannot satisfy a later wait.
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  // What the caller got from the mark on.
  std::string Since(std::size_t m) { return C().received.substr(m); }
  // Looks at the first record, the account of Jens. A file too short for a record gives 0xFFFF,
  // which cannot be mistaken for a message number of this test.
  std::uint16_t LastRead() {
    std::string u = box.Read("QUSER.DAT");
    if (u.size() < sizeof(tBen)) return 0xFFFF;
    tBen b;
    std::memcpy(&b, u.data(), sizeof b);
    return b.LetzteAllg;
  }
  void Ring() {
    line = test::Ring(port, test::kErsteFrage, 60);
    quor.DrainOutput();
  }
  // "A" at the main menu, the comment-chain reading of the new messages.
  bool Neue(const std::string& expect, std::size_t from) {
    // The three waits share one mark, which works because they look for different texts. The chain
    // stops at the first prompt that fails to come.
    return Sends("a", "Mitteilungen abrufen", from) && Sends("k", "Wo beginnen", from) &&
           Sends("n", expect, from);
  }
  void Login() {
    // Mark() is evaluated as an argument, before Sends transmits the keys.
    ASSERT_TRUE(Sends("j", kName, Mark()));
    ASSERT_TRUE(Sends("Jens Meier\r", kPassword, Mark()));
    // The menu title is matched up to its umlaut, which avoids a code page conversion.
    ASSERT_TRUE(Sends("geheim\r", "Hauptmen", Mark())) << C().received;
  }
};

TEST_F(AbrufeE2e, NewMessagesWithTheirChainThenNothingNew) {
  Ring();
  ASSERT_TRUE(line != nullptr) << quor.output << Log();
  Login();
  std::size_t m = Mark();
  ASSERT_TRUE(Neue(kDialog, m)) << C().received;
  EXPECT_NE(Since(m).find("#2 (So, 01.03.26 10:00) Intern"), std::string::npos) << Since(m);
  EXPECT_EQ(Since(m).find("#1 ("), std::string::npos) << "read before the previous call";
  m = Mark();
  // "n" goes on to the next new message, here 3, which announces its one comment.
  ASSERT_TRUE(Sends("n", kDialog, m));
  EXPECT_NE(Since(m).find("#3 (So, 01.03.26 11:00) Frage"), std::string::npos) << Since(m);
  EXPECT_NE(Since(m).find("- Hierzu gibt es 1 Kommentar -"), std::string::npos) << Since(m);
  m = Mark();
  // "+" steps down the chain from 3 to 4, "-" steps back to 3.
  ASSERT_TRUE(Sends("+", kDialog, m));
  EXPECT_NE(Since(m).find("#4 (So, 01.03.26 11:40) Antwort"), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("-", kDialog, m));
  EXPECT_NE(Since(m).find("#3 ("), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("+", kDialog, m));
  m = Mark();
  // From 4, "0" returns to 3, the head of the chain.
  ASSERT_TRUE(Sends("0", kDialog, m));
  EXPECT_NE(Since(m).find("#3 ("), std::string::npos) << Since(m);
  m = Mark();
  // Message 4 comes up again although "+" has already shown it: walking the chain does not take a
  // message out of the sequence.
  ASSERT_TRUE(Sends("n", kDialog, m));
  EXPECT_NE(Since(m).find("#4 ("), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("n", kDialog, m));
  EXPECT_NE(Since(m).find("#5 ("), std::string::npos) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("f", "Mitteilungen abrufen", m));
  EXPECT_EQ(Since(m).find("Keine "), std::string::npos) << Since(m);
  // The highest number shown, 5, must be in the user file after leaving the reading.
  EXPECT_EQ(LastRead(), 5);
  C().Close();

  // The second call uses the same running program and user file, so what the first call stored
  // leaves nothing new.
  Ring();
  ASSERT_TRUE(line != nullptr) << quor.output << Log();
  Login();
  m = Mark();
  ASSERT_TRUE(Neue("Keine neue Mitteilung.", m));
  C().Close();
}

TEST_F(AbrufeE2e, AGuestDoesNotSeeTheGroupsHeMayNotRead) {
  Ring();
  ASSERT_TRUE(line != nullptr) << quor.output << Log();
  ASSERT_TRUE(Sends("n", "eintragen?", Mark())) << C().received;
  ASSERT_TRUE(Sends("n", "Hauptmen", Mark())) << C().received;
  // A guest reads no group but the public one until he chooses groups.
  std::size_t m = Mark();
  // The first message shown is already 5, the one in group 0.
  ASSERT_TRUE(Neue(kDialog, m)) << C().received;
  EXPECT_NE(Since(m).find("#5 ("), std::string::npos) << Since(m);
  // The mark stays where the reading began, so the searches below cover the whole reading and not
  // just its last screen.
  ASSERT_TRUE(Sends("n", "Keine n", m)) << Since(m);
  EXPECT_EQ(Since(m).find("#2 ("), std::string::npos) << Since(m);
  EXPECT_EQ(Since(m).find("#3 ("), std::string::npos) << Since(m);
  C().Close();
}

}  // namespace
}  // namespace quor
