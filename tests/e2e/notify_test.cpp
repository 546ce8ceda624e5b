// Automatic messages and the saying of the day in the real program, over its virtual modem: a
// caller types five wrong passwords for a registered name, the box files its notes as personal
// messages, and the user's next call hears of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor {
namespace {

using test::Bytes;
using test::Count;
using test::Konto;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";

// Here the program is not started in SetUp: each test calls Start itself, after it has written the
// files and chosen the settings it needs. User 1 is the one whose name is tried, user 2 has sysop
// status.
class NotifyE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")) +
                               Bytes(Konto(2, "HANS", "SYSOP", "CHEF", 'S')));
  }
  void Start(const std::string& extra = "") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
    // 02.03.2026 is a Monday.
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // Notes the position before sending, so only text that comes after the keys counts. The password
  // prompt repeats during the wrong attempts, and an older one would otherwise match at once.
  bool Sends(const std::string& keys, const std::string& expect) {
    std::size_t from = C().received.size();
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  // The personal messages on disk: headers and the texts they point at.
  std::vector<std::pair<tPar, std::string>> Personal() const {
    std::string par = box.Read("MSG-PERS.PAR"), dat = box.Read("MSG-PERS.DAT");
    std::vector<std::pair<tPar, std::string>> r;
    for (std::size_t at = 0; at + sizeof(tPar) <= par.size(); at += sizeof(tPar)) {
      tPar p;
      std::memcpy(&p, par.data() + at, sizeof p);
      // The files are read while the program may still be writing. A header whose text is not
      // completely in the data file yet gets an empty text; substr would throw if the position lay
      // beyond the end.
      std::string text = p.TextPos + p.TextLaenge <= dat.size() ? dat.substr(p.TextPos, p.TextLaenge) : "";
      r.emplace_back(p, text);
    }
    return r;
  }
};

// A macro and not a function, so that a failed ASSERT ends the test itself; do/while makes it a
// single statement. The program's output is fetched before the check so that the failure message
// can show it.
#define RING()                                                                        \
  do {                                                                                \
    line = test::Ring(port, test::kErsteFrage, 60);                                   \
    quor.DrainOutput();                                                               \
    ASSERT_TRUE(line != nullptr) << "no call taken on the modem: " << quor.output << Log(); \
  } while (0)

TEST_F(NotifyE2e, WrongPasswordsLeaveTwoMessagesAndTheUserHearsOfHis) {
  Start("SpruchDesTages := FALSE\r\n");
  RING();
  ASSERT_TRUE(Sends("j", kName));
  ASSERT_TRUE(Sends("Jens Meier\r", kPassword));
  // Attempts 1 to 4 bring the password prompt again; the fifth ends the login and offers
  // registration instead.
  for (int i = 1; i <= 5; ++i) {
    std::string expect = i < 5 ? kPassword : std::string("Wollen Sie sich jetzt als Benutzer eintragen");
    ASSERT_TRUE(Sends("tipp" + std::to_string(i) + "\r", expect)) << i << C().received;
  }
  ASSERT_TRUE(Sends("n", "Hauptmen")) << C().received;
  // The saying is switched off in this test's settings.
  EXPECT_EQ(C().received.find("Das Wort zum"), std::string::npos);
  C().Close();
  // The messages are written by another process, so the test polls for them for up to 20 seconds.
  ASSERT_TRUE(box.WaitUntil([&] { return Personal().size() >= 2; }, 20)) << Log();

  auto msgs = Personal();
  ASSERT_EQ(msgs.size(), 2u);
  // Ends before the time of day, because the program's clock runs on during the call.
  const std::string kopf = "Von : Quor @ TEST (Mo, 02.03.26 ";
  const auto& [user, userText] = msgs[0];
  EXPECT_EQ(user.Art, 'P');
  // Author -1 is the box itself, shown as "Quor" in the header; the recipient is Jens, user 1.
  EXPECT_EQ(user.Autor, -1);
  EXPECT_EQ(user.Empfaenger, 1);
  EXPECT_EQ(user.Zustand, 'N');
  EXPECT_EQ(user.Betreff.str(), "HACK?");
  // rfind with position 0 tests for a prefix: the header has to be the very start of the text.
  EXPECT_EQ(userText.rfind(kopf, 0), 0u) << userText;
  EXPECT_NE(userText.find(")\rAn  : Jens Meier @ TEST\r\r"
                          "Gerade versuchte sich jemand vergeblich unter diesem Namen einzuloggen\r"),
            std::string::npos)
      << userText;
  const auto& [sysop, sysopText] = msgs[1];
  EXPECT_EQ(sysop.Autor, -1);
  // As a recipient, -1 means the SysOp, which the "An" line of this text confirms.
  EXPECT_EQ(sysop.Empfaenger, -1);
  EXPECT_EQ(sysop.Zustand, 'N');
  EXPECT_NE(sysopText.find("\rAn  : SysOp @ TEST\r\rJens Meier - falsche Passw\x94rter: 5\r"),
            std::string::npos)
      << sysopText;

  // The user's next call.
  RING();
  ASSERT_TRUE(Sends("j", kName));
  ASSERT_TRUE(Sends("Jens Meier\r", kPassword));
  // Two messages were filed, but he is told of one: the SysOp's is not counted for him.
  ASSERT_TRUE(Sends("geheim\r", "Es gibt 1 neue Nachricht f\x81r Sie!")) << C().received;
  C().Close();
  quor.Kill();
}

TEST_F(NotifyE2e, TheBannerShowsTheSayingOfTheDay) {
  // Written before Start, so the file is there when the program comes up.
  box.Write("QSPRUCH.TXT", "Wer rastet, der rostet.\r\n");
  Start("SpruchDesTages := TRUE\r\n");
  RING();
  // RING returns at the first question, so the banner has been received by now.
  std::string got = C().received;
  EXPECT_NE(got.find("Das Wort zum Montag:\r\n\r\nWer rastet, der rostet."), std::string::npos) << got;
  // After the title file.
  EXPECT_LT(got.find("Heute ist Montag"), got.find("Das Wort zum Montag:"));
  C().Close();
  quor.Kill();
}

}  // namespace
}  // namespace quor
