// The user list over the virtual modem: "B" at the main menu opens it, a name search finds the
// user, and a class setting keeps guests out of it.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

// Logs in over the modem line once as a user and once as a guest, and judges the menus and the
// list by the text that comes back. Start has to run first in each test, as it writes the box's
// files, starts the program and sets the line that the other helpers use. After that a test takes
// a Mark, sends keys, waits, and reads the answer with Since.
const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";
const std::string kMenueEnde = "(S)chlu";  // "ß" or "ss", as the caller's set has it

class UsrLisE2e : public test::BoxCallTest {
 protected:
  // The assertions need a void function, so Start returns nothing. The extra settings go at the
  // end of quor.cfg.
  void Start(const std::string& extra) {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 TEST\n"));
    tBen eva = Konto(2, "EVA", "STRAUSS", "X");
    eva.Ort = "KIEL";
    eva.PLZ = "24103";
    // He shares Eva's surname and differs by the hidden flag, so his absence from the list can be
    // checked.
    tBen heimlich = Konto(3, "HANS", "STRAUSS", "X");
    heimlich.Versteckt = true;
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")) + Bytes(eva) + Bytes(heimlich));
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
    line = test::Ring(port, test::kErsteFrage, 60);
    ASSERT_TRUE(line != nullptr) << quor.output << Log();
  }
  std::size_t Mark() { return C().received.size(); }
  // A Mark() passed as the argument is evaluated before the keys are sent.
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  std::string Since(std::size_t m) { return C().received.substr(m); }
};

TEST_F(UsrLisE2e, AUserFindsANameInTheList) {
  Start("");
  ASSERT_TRUE(Sends("j", kName, Mark()));
  ASSERT_TRUE(Sends("Jens Meier\r", kPassword, Mark()));
  std::size_t m = Mark();
  ASSERT_TRUE(Sends("geheim\r", kMenueEnde, m)) << C().received;
  EXPECT_NE(Since(m).find("(B)enutzerliste"), std::string::npos) << Since(m);
  m = Mark();
  // The literal is split because "\x81c" would read the c as another hex digit; 0x81 is the ü of
  // CP437.
  ASSERT_TRUE(Sends("b", "(Z)ur\x81" "ck", m)) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("n", "Welchen Namen suchen", m)) << Since(m);
  m = Mark();
  ASSERT_TRUE(Sends("Eva Strauss\r", "(Z)ur\x81" "ck", m)) << Since(m);
  const std::string list = Since(m);
  EXPECT_NE(list.find("Eva Strauss               24103    Kiel"), std::string::npos) << list;
  EXPECT_EQ(list.find("Hans Strauss"), std::string::npos) << "hidden from users";
  EXPECT_NE(list.find("Anrufzahl: - +#*"), std::string::npos) << list;
  // The main menu was already received at login, so without a new mark the wait would end at once.
  m = Mark();
  ASSERT_TRUE(Sends("z", kMenueEnde, m)) << Since(m);
}

TEST_F(UsrLisE2e, AGuestHasNoUserListFromClassU) {
  Start("Userliste.ZugangAb := 'U'\r\n");
  ASSERT_TRUE(Sends("n", "eintragen?", Mark())) << C().received;
  const std::size_t m = Mark();
  ASSERT_TRUE(Sends("n", kMenueEnde, m)) << C().received;
  EXPECT_NE(Since(m).find("(A)brufen"), std::string::npos) << Since(m);
  // The wait for the menu's later entry has passed, so a missing "(B)enutzerliste" isn't just text
  // still on its way.
  EXPECT_EQ(Since(m).find("(B)enutzerliste"), std::string::npos) << Since(m);
}

}  // namespace
}  // namespace quor
