// A caller writing a message hands the editor a prepared text: "..P", the box receives it by its
// own XModem from the caller's sx, and the lines stand in the message as if typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

// Plays one whole call, from login to the saved message, then reads the message files to see what
// was kept. SetUp writes the users and the configuration and starts the box; the test rings it and
// answers its prompts through Sends. Each step waits for the prompt that the next keys answer, so
// the order of the steps is fixed. The sender runs on the same line as the dialogue, which goes on
// once it has ended.
class TextUploadE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")) +
                               Bytes(Konto(2, "EVA", "STRAUSS", "ANDERS")));
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}}));
  }
  bool Sends(const std::string& keys, const std::string& expect, double seconds = 20) {
    // Marked before the keys go out, so a prompt that was already received can't satisfy the wait.
    const std::size_t from = C().received.size();
    C().Send(keys);
    return C().WaitFor(expect, seconds, from);
  }
};

TEST_F(TextUploadE2e, DotDotPTakesTheTextFromTheCallersSx) {
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line) << quor.output;
  ASSERT_TRUE(Sends("j", "Ihr Name"));
  ASSERT_TRUE(Sends("Jens Meier\r", "Ihr Password"));
  ASSERT_TRUE(Sends("geheim\r", "Hauptmen")) << C().received;
  ASSERT_TRUE(Sends("e", "Mitteilungen eingeben")) << C().received;
  ASSERT_TRUE(Sends("p", "Mitteilung an")) << C().received;
  ASSERT_TRUE(Sends("Eva Strauss\r", "Wegen")) << C().received;
  ASSERT_TRUE(Sends("Vorbereitet\r", "Mitteilung eingeben:")) << C().received;
  ASSERT_TRUE(Sends("..P\r", "per Protokoll")) << C().received;
  ASSERT_TRUE(Sends("j", "XModem-Protokoll startet")) << C().received;

  // 27 bytes: sx fills its 128-byte block with 101 bytes of 0x1A, which the count at the end would
  // notice.
  box.Write("caller/text.txt", "Erste Zeile\r\nZweite Zeile\r\n");
  const std::string dir = box.Path("caller");
  int code = -1;
  ASSERT_TRUE(C().RunOnLine("sx", {"-q", "--", "text.txt"}, dir, 60, code)) << Log();
  EXPECT_EQ(code, 0);
  // The last line of the file has to show up before "." is typed, or the dot could arrive during
  // the transfer.
  ASSERT_TRUE(C().WaitFor("Zweite Zeile\r\n", 30)) << C().received;
  ASSERT_TRUE(Sends(".\r", "Und nun: ")) << C().received;
  ASSERT_TRUE(Sends("s", "Wird eingetragen als #1")) << C().received;

  const std::string par = box.Read("MSG-PERS.PAR"), dat = box.Read("MSG-PERS.DAT");
  ASSERT_GE(par.size(), sizeof(tPar));
  tPar p;
  std::memcpy(&p, par.data(), sizeof p);
  const std::string text = dat.substr(p.TextPos, p.TextLaenge);
  // The lines are stored with CR alone, though the file has CR LF.
  EXPECT_NE(text.find("Erste Zeile\rZweite Zeile\r"), std::string::npos) << text;
  // The text's own end mark at most: the XModem padding stays out.
  EXPECT_LE(std::count(text.begin(), text.end(), '\x1a'), 1) << text;
  C().Close();
  quor.Kill();
}

}  // namespace
}  // namespace quor
