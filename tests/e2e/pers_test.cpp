// A personal message from one caller to another over the virtual modem: Jens writes it from the
// message-entry menu, Eva hears of it at login, reads it from the message-reading menu and
// answers it; the answer waits for Jens at his next call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7time.h"
#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
const std::string kNeu = "Es gibt 1 neue Nachricht f\x81r Sie!";

// One program runs through all three calls, so what one caller writes reaches the next through the
// box's files. The helpers report errors with EXPECT and go on, while the test itself stops at the
// first wrong prompt with ASSERT.
class PersE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    tBen eva = Konto(2, "EVA", "STRAUSS", "ANDERS");
    eva.Terminal = 1;  // ANSI: the clear screen is seen
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")) + Bytes(eva));
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + test::ModemSettings(port));
    // 02.03.2026 is a Monday.
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  // Returns the position instead of storing it, so a test can hold several marks at once. A mark
  // is valid only for the call it was taken in.
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect) {
    const std::size_t from = Mark();
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  std::string Since(std::size_t m) { return C().received.substr(m); }
  // Rings and logs in; what the box said up to the main menu.
  std::string Login(const std::string& name, const std::string& password) {
    line = test::Ring(port, test::kErsteFrage, 60);
    quor.DrainOutput();
    if (line == nullptr) {
      ADD_FAILURE() << "no call taken: " << quor.output << Log();
      return "";
    }
    const std::size_t m = Mark();
    EXPECT_TRUE(Sends("j", kName));
    EXPECT_TRUE(Sends(name + "\r", kPassword));
    EXPECT_TRUE(Sends(password + "\r", "Hauptmen")) << C().received;
    return Since(m);
  }
  void Leave() {
    EXPECT_TRUE(Sends("s", "aufh\x94ren")) << C().received;
    C().Send("j");
    EXPECT_TRUE(box.WaitText("QCall.Log", " le ", 20)) << Log();
    C().Close();
  }
  std::vector<std::pair<tPar, std::string>> Personal() const {
    const std::string par = box.Read("MSG-PERS.PAR"), dat = box.Read("MSG-PERS.DAT");
    std::vector<std::pair<tPar, std::string>> r;
    for (std::size_t at = 0; at + sizeof(tPar) <= par.size(); at += sizeof(tPar)) {
      tPar p;
      std::memcpy(&p, par.data() + at, sizeof p);
      // A text that reaches beyond the data file becomes empty, so the searches in the test fail
      // with a message instead of substr throwing.
      r.emplace_back(p, p.TextPos + p.TextLaenge <= dat.size() ? dat.substr(p.TextPos, p.TextLaenge) : "");
    }
    return r;
  }
};

TEST_F(PersE2e, AMessageIsWrittenReadAndAnswered) {
  Login("Jens Meier", "geheim");
  ASSERT_TRUE(Sends("e", "Mitteilungen eingeben")) << C().received;
  ASSERT_TRUE(Sends("p", "Mitteilung an")) << C().received;
  ASSERT_TRUE(Sends("Eva Strauss\r", "Wegen")) << C().received;
  ASSERT_TRUE(Sends("Gruss\r", "Mitteilung eingeben:")) << C().received;
  // Waits for the echo of each line before typing the next one.
  ASSERT_TRUE(Sends("Zeile eins\r", "Zeile eins\r\n"));
  ASSERT_TRUE(Sends("Zeile zwei\r", "Zeile zwei\r\n"));
  // A dot alone on a line ends the text and leads to the menu where "s" saves it.
  ASSERT_TRUE(Sends(".\r", "Und nun: ")) << C().received;
  ASSERT_TRUE(Sends("s", "Wird eingetragen als #1\r\n")) << C().received;
  ASSERT_TRUE(Sends("z", "Hauptmen")) << C().received;
  Leave();

  std::string gruss = Login("Eva Strauss", "anders");
  EXPECT_NE(gruss.find(kNeu), std::string::npos) << gruss;
  ASSERT_TRUE(Sends("a", "Mitteilungen abrufen")) << C().received;
  ASSERT_TRUE(Sends("p", "Lesen: ")) << C().received;
  // Marked before "n", so gezeigt holds just the display of this message.
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("n", "Wat nu: ")) << C().received;
  const std::string gezeigt = Since(m);
  // The subject line is the anchor: the clear screen must come before it, sender and recipient
  // after it.
  const std::size_t wg = gezeigt.find("Wg. : Gruss\r\n");
  ASSERT_NE(wg, std::string::npos) << gezeigt;
  EXPECT_LT(gezeigt.find("\x1b[2J"), wg) << "the screen cleared first";
  // The time is cut after "10:0", which leaves the last digit of the minute open.
  EXPECT_NE(gezeigt.find("Von : Jens Meier @ TEST (Mo, 02.03.26 10:0", wg), std::string::npos) << gezeigt;
  EXPECT_NE(gezeigt.find("An  : Eva Strauss @ TEST\r\n\r\nZeile eins\r\nZeile zwei\r\n", wg), std::string::npos)
      << gezeigt;
  // The answer asks only for a subject. The bare return takes over the old one, and the recipient
  // comes from the message itself; both are checked in the stored header below.
  ASSERT_TRUE(Sends("b", "Wegen")) << C().received;
  ASSERT_TRUE(Sends("\r", "Mitteilung eingeben:")) << C().received;
  ASSERT_TRUE(Sends("Danke, Jens.\r", "Danke, Jens."));
  ASSERT_TRUE(Sends(".\r", "Und nun: ")) << C().received;
  ASSERT_TRUE(Sends("s", "Wat nu: ")) << C().received;
  EXPECT_NE(C().received.find("Wird eingetragen als #2\r\n"), std::string::npos);
  ASSERT_TRUE(Sends("u", "Mitteilungen abrufen")) << C().received;
  ASSERT_TRUE(Sends("z", "Hauptmen")) << C().received;
  // Taken before leaving, to see whether the goodbye still reminds her of unread messages. The
  // received text can still be read after the line is closed.
  m = Mark();
  Leave();
  EXPECT_EQ(Since(m).find("Es gibt noch"), std::string::npos) << "the message was read";

  const auto pm = Personal();
  ASSERT_EQ(pm.size(), 2u);
  const tPar& frage = pm[0].first;
  const tPar& antwort = pm[1].first;
  // The question has left the state 'N' of a new message, and the day and time of that change are
  // stored with it.
  EXPECT_EQ(frage.Zustand, 'B');
  EXPECT_EQ(frage.ZustandTag, DayNumber(2, 3, 26));
  // Minutes since midnight: 600 is 10:00 and 660 is 11:00, so any time within that hour passes.
  EXPECT_GE(frage.ZustandZeit, 600);
  EXPECT_LT(frage.ZustandZeit, 660);
  EXPECT_EQ(frage.MeldungOffen, 1);
  EXPECT_EQ(antwort.Autor, 2);
  EXPECT_EQ(antwort.Empfaenger, 1);
  // The answer is tied to the question twice, by the message number 1 and by the question's MsgId.
  EXPECT_EQ(antwort.Vorgaenger, 1);
  EXPECT_EQ(antwort.BezugId, frage.MsgId);
  EXPECT_EQ(antwort.Betreff.str(), "Gruss");
  EXPECT_EQ(antwort.Zustand, 'N');
  EXPECT_NE(pm[1].second.find("\rAn  : Jens Meier @ TEST\r\rDanke, Jens.\r"), std::string::npos) << pm[1].second;

  gruss = Login("Jens Meier", "geheim");
  // The answer counts as new for Jens; his own message to Eva does not.
  EXPECT_NE(gruss.find(kNeu), std::string::npos) << gruss;
  C().Close();
  quor.Kill();
}

}  // namespace
}  // namespace quor
