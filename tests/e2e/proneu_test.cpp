// The file-area menu in the real program over its virtual modem: the greeting counts the
// caller's new personal files, "P" leads into the menu with its statistics, a guest meets the
// personal area's rule, the lock file refuses the menu, and the new-file slots and the list
// counter are in the user's record after the call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "base/q7glob.h"
#include "files/q7parcache.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/vtscreen.h"

namespace quor {
namespace {

tProgFile An(std::uint16_t nr, std::uint16_t user, std::int16_t von = 2) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = "F" + std::to_string(nr) + ".ZIP";
  e.Absender = von;
  e.User[0] = static_cast<std::int16_t>(user);
  return e;
}

class ProneuE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    meier.ListZaehler = 12;
    meier.Bereiche[0] = {0, 99};   // beyond the public area's end: starts over
    meier.Bereiche[5] = {600, 9};  // no such area: cleared
    box.Write("QUSER.DAT", test::Bytes(meier) + test::Bytes(test::Konto(2, "HANS", "MUSTER", "X")));
    // Two files wait for Meier; one he has fetched, one is deleted, one is for Muster.
    tProgFile geloescht = An(4, 1);
    geloescht.Status = 'X';
    box.Write("PERS/Quorprog.par", test::Bytes(An(1, 1)) + test::Bytes(An(2, 0x8001)) +
                                       test::Bytes(An(3, 1)) + test::Bytes(geloescht) +
                                       test::Bytes(An(5, 2, 1)));
    box.Write("QUORPROG/Quorprog.par", test::Bytes(An(1, 0)) + test::Bytes(An(2, 0)));
  }
  void Start(const std::string& extra = "") {
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
  void Login() { LogIn("Jürgen Meier"_cp, "geheim", test::kMenue); }
  void GastLogin() {
    line = test::Ring(port);
    ASSERT_TRUE(line) << quor.output << Log();
    ASSERT_TRUE(Says("n", "Wollen Sie sich jetzt als Benutzer eintragen"));
    ASSERT_TRUE(Says("n", "Hauptmen"));
  }
  // Waits for `then` behind the last `text` received.
  bool Then(const std::string& text, const std::string& then) {
    std::size_t at = C().received.rfind(text);
    return at != std::string::npos && C().WaitFor(then, 20, at);
  }
  // The screen a terminal shows for what came since `from`.
  static std::string Screen(const std::string& bytes) {
    test::VtScreen s;
    s.Feed(bytes);
    std::string rows;
    for (int r = 1; r <= 25; ++r) rows += s.Row(r) + "\n";
    return rows;
  }
};

TEST_F(ProneuE2e, NewPersonalFilesTheMenuItsStatisticsAndTheSlotsAfterTheCall) {
  Start();
  Login();
  EXPECT_NE(C().received.find("Im persönlichen Programmteil finden Sie 2 neue Programme!"_cp), std::string::npos)
      << Cp437ToUtf8(C().received) << Log();
  ASSERT_TRUE(Says("p", test::kProgMenue));
  std::string menu = Cp437ToUtf8(C().received.substr(C().received.rfind(test::kMenue)));
  for (const char* item : {"(X)-Statistik", "(K)urze Liste", "(T)aggen ist (Aus)", "(Z)urück zum Hauptmenü",
                           "(P)ersönlicher Programmteil", "(S)enden/Upload (zur QUOR)"})
    EXPECT_NE(menu.find(item), std::string::npos) << item << "\n" << menu;
  ASSERT_TRUE(Says("x", "O-Statistik: "));
  ASSERT_TRUE(Says("v", "ProgrammTeil  Version 3"));
  ASSERT_TRUE(Says("z", test::kProgMenue));
  ASSERT_TRUE(Says("k", "Kurze Liste"));
  ASSERT_TRUE(Says("z", test::kProgMenue));
  ASSERT_TRUE(Says("p", "Persönlicher Programmteil: "_cp));
  ASSERT_TRUE(Says("z", test::kMenue));
  ASSERT_TRUE(Says("s", "Wollen Sie wirklich aufhören? (J/N) "_cp));
  C().Send("j");
  ASSERT_TRUE(box.WaitUntil(
      [&] {
        if (!C().closed) C().Pump(0);
        tBen b{};
        std::string u = box.Read("QUSER.DAT");
        if (u.size() >= sizeof b) std::memcpy(static_cast<void*>(&b), u.data(), sizeof b);
        return b.Bereiche[31].Bereich == kAreaPers;
      },
      30))
      << Log();
  std::string u = box.Read("QUSER.DAT");
  auto Word = [&](std::size_t off) {
    return static_cast<unsigned char>(u[off]) | static_cast<unsigned char>(u[off + 1]) << 8;
  };
  EXPECT_EQ(Word(723 + 4 * 31), 511);
  EXPECT_EQ(Word(725), 0);
  EXPECT_EQ(Word(723 + 4 * 5), 0);
  EXPECT_EQ(Word(725 + 4 * 5), 0);
  EXPECT_EQ(static_cast<unsigned char>(u[852]), 12);
  ASSERT_TRUE(ConsoleExit());
}

// A guest's terminal has the two-letter umlauts and pages after 24 lines: the full menu takes two.
TEST_F(ProneuE2e, AGuestAndThePersonalArea) {
  const std::string menue = "Oeffentlicher Programmteil: ";
  Start("ProgTeil.P.Upload := 'N'\r\n");
  GastLogin();
  ASSERT_TRUE(Says("p", "- Weiter mit Leertaste -"));
  ASSERT_TRUE(Says(" ", "Eingabe:"));
  ASSERT_TRUE(Says("p", "Der persoenliche Programmteil steht Gaesten nicht zur Verfuegung!"));
  ASSERT_TRUE(Then("Gaesten nicht zur Verfuegung!", menue)) << Cp437ToUtf8(C().received);
  line->Close();
  ASSERT_TRUE(ConsoleExit());

  Start("ProgTeil.*.Upload := 'G'\r\nProgTeil.P.Upload := 'G'\r\n");  // the group level is the floor
  GastLogin();
  ASSERT_TRUE(Says("p", "- Weiter mit Leertaste -"));
  ASSERT_TRUE(Says(" ", "Eingabe:"));
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("p", "Persoenlicher Programmteil: "));
  ASSERT_TRUE(Then("Persoenlicher Programmteil: ", "Eingabe:"));
  std::string screen = Screen(C().received.substr(from));
  EXPECT_NE(screen.find("Sie koennen hier Programme an eingetragene Benutzer verschicken!"), std::string::npos)
      << screen;
  for (const char* item : {"(O)effentlicher Programmteil", "(G)ruppenprogrammteil waehlen", "\nPersoenlicher Programmteil\n",
                           "--- Versand ---", "(S)enden/Upload (zur QUOR)", "\n----", "(Z)urueck zum Hauptmenue"})
    EXPECT_NE(screen.find(item), std::string::npos) << item << "\n" << screen;
  for (const char* item : {"Liste", "Statistik", "Download", "Taggen", "Verwaltung", "Archiv"})
    EXPECT_EQ(screen.find(item), std::string::npos) << item << "\n" << screen;
  line->Close();
  ASSERT_TRUE(ConsoleExit());
}

TEST_F(ProneuE2e, TheLockFileRefusesTheMenu) {
  box.Write("PROGTEIL.AUS", "");
  Start();
  Login();
  ASSERT_TRUE(Says("p", "Der Programmteil ist momentan gesperrt - Sorry"));
  ASSERT_TRUE(Then("gesperrt - Sorry", test::kMenue)) << Cp437ToUtf8(C().received);
  line->Close();
  ASSERT_TRUE(ConsoleExit());
}

}  // namespace
}  // namespace quor
