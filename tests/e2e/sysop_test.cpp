// The sysop part over the virtual modem: a sysop passes the SysOp ID challenge of an outside
// judge, creates a group with a file area, renames it, deletes a user and runs a command on the
// line; the next callers find the group under its new name and the deleted user shut out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Konto;

const std::string kName = "Ihr Name      : ";
const std::string kPassword = "Ihr Password  : ";

// Each test shares one box folder, one running quor and the current call; a new Ring replaces the
// line, while the box's files carry changes from one call to the next.
class SysopE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    // The order of the records matters: HANS WEG is the second one, and the test later reads his
    // first byte at offset sizeof(tBen).
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM", 'S')) +
                               Bytes(Konto(2, "HANS", "WEG", "TSCHUESS")));
    // The judge accepts by its exit code: the script ends with 0 only if its second argument is
    // 4711, the number SysopPart types.
    box.Write("formel.sh", "[ \"$2\" = 4711 ]\n");
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSpruchDesTages := FALSE\r\n"
                          "FormelProgramm := 'sh formel.sh'\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  std::size_t Mark() { return C().received.size(); }
  // Sends the keys and waits for the text after them.
  void Step(const std::string& keys, const std::string& expect) {
    // The mark is taken before the keys go out, so a menu text already received, such as the
    // "(F)ertig" that two steps in a row wait for, cannot satisfy the wait.
    const std::size_t m = Mark();
    C().Send(keys);
    ASSERT_TRUE(C().WaitFor(expect, 20, m)) << "keys " << keys << " waiting for " << expect
                                            << "\n" << C().received.substr(m);
  }
  std::string Since(std::size_t m) { return C().received.substr(m); }
  void Ring() {
    line = test::Ring(port, test::kErsteFrage, 60);
    quor.DrainOutput();
    ASSERT_TRUE(line != nullptr) << quor.output << Log();
  }
  void Login(const std::string& name, const std::string& password) {
    Step("j", kName);
    Step(name + "\r", kPassword);
    Step(password + "\r", "Hauptmen");
  }
  void SysopPart() {
    Step("n", " SysOp ID ");
    Step("4711\r", "Use(R)listen");
  }
};

TEST_F(SysopE2e, AGroupMadeRenamedAUserDeletedACommandRun) {
  Ring();
  Login("Jens Meier", "geheim");
  SysopPart();
  Step("g", "Numerische Liste");
  Step("e", "Lokaler Gruppenname");
  Step("Neu\r", "Welcher Chef");
  // An empty answer names no chief, so the box asks whether the sysop takes the group, and "j"
  // confirms it.
  Step("\r", "Niemand, also der Sysop");
  Step("j", "UserInfo");
  Step("Alles neu\r", "(F)ertig");
  Step("m", "(F)ertig");
  Step("f", "Die Gruppe Neu wurde erfolgreich eingerichtet.");
  EXPECT_TRUE(fs::is_directory(box.Path("GRUPROG/NEU/upload"))) << C().received;

  Step("n", "Gruppe (");
  Step("NEU\r", "Neuer Gruppenname");
  Step("Neuname\r", "Name    : Neuname");
  EXPECT_NE(C().received.find("umbenannt"), std::string::npos);
  // The folder is moved with its contents: upload turns up under NEUNAME and NEU is gone.
  EXPECT_TRUE(fs::is_directory(box.Path("GRUPROG/NEUNAME/upload")));
  EXPECT_FALSE(fs::exists(box.Path("GRUPROG/NEU")));
  EXPECT_EQ(box.Read("QGRUPPEN.REN").size(), 169u);

  Step("z", "Use(R)listen");
  Step("l", "(#) letzte gelesene Mitt.");
  Step("b", "Welche Benutzernummer");
  Step("2\r", "schen (J/N/F)? ");
  Step("j", "Nächsten User anzeigen"_cp);
  Step("n", "(#) letzte gelesene Mitt.");
  Step("z", "Use(R)listen");

  Step("p", "C:\\>");
  // A mark of its own, because Step keeps its mark to itself; Since(m) then holds only what ls
  // printed, not the earlier menus.
  const std::size_t m = Mark();
  Step("ls\r", "C:\\>");
  EXPECT_NE(Since(m).find("QGRUPPEN.DAT"), std::string::npos) << Since(m);
  Step("exit\r", "Use(R)listen");
  Step("z", "Hauptmen");
  C().Close();

  std::string users = box.Read("QUSER.DAT");
  // Deleting keeps the record in place: the file still has two, and the second now begins with
  // 'X'.
  ASSERT_EQ(users.size(), 2 * sizeof(tBen));
  EXPECT_EQ(users[sizeof(tBen)], 'X');
  EXPECT_NE(box.Read("QSYSOP.DAT").find("Letzter SysOp war SysOp Jens Meier am 02.03.26"),
            std::string::npos);

  Ring();
  // Login does not fit here: the box turns the deleted user away right after the name and asks for
  // no password.
  Step("j", kName);
  Step("Hans Weg\r", "Sie sind kein QUOR-Benutzer, Hans Weg!");
  C().Close();

  Ring();
  Login("Jens Meier", "geheim");
  SysopPart();
  Step("g", "Numerische Liste");
  Step("#", "(L)   0 Neuname");
}

}  // namespace
}  // namespace quor
