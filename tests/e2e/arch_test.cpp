// Looking into and deleting a caller's upload in the real program over its virtual modem: the
// archive's listing through the shipped PACKER, the deletion with its question, the entry marked
// deleted, the file gone and the call log's line.
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

const std::string kMenue = "Hauptmenü: "_cp;
const std::string kProgMenue = "Öffentlicher Programmteil: "_cp;

class ArchE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    port = test::FreeTcpPort();
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QUSER.DAT", test::Bytes(test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                               test::Bytes(test::Konto(2, "HANS", "MUSTER", "X")));
    fs::copy_file(std::string(QUOR_SOURCE_DIR) + "/box/PACKER", box.Path("PACKER"));
    fs::permissions(box.Path("PACKER"), fs::perms::owner_all);
    fs::create_directories(box.Path("QUORPROG/DOS"));
    box.Write("QUORPROG/DOS/README.TXT", "Eine Zeile, die in das Archiv kommt.\r\n");
    ASSERT_EQ(std::system(("cd '" + box.Path("QUORPROG/DOS") +
                           "' && zip -q TOOL.ZIP README.TXT && rm README.TXT").c_str()),
              0);
    tProgFile e{};
    e.Status = 'V';
    e.Nummer = 1;
    e.Name = "TOOL.ZIP";
    e.Absender = 1;
    e.AbsenderText = "Jürgen Meier"_cp;
    e.Krit[0] = 1;
    box.Write("QUORPROG/Quorprog.par", test::Bytes(e));
  }
  void Start(const std::string& extra) {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nLogLevel := 15\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
  void Login() { LogIn("Jürgen Meier"_cp, "geheim", kMenue); }
  void Exit() {
    ASSERT_TRUE(test::ConsoleRequest(box.Path("quor.ctl"), "exit\n"));
    int code = -1;
    ASSERT_TRUE(quor.WaitExit(code, 30)) << quor.output;
  }
};

TEST_F(ArchE2e, AnUploaderLooksIntoHisZipAndDeletesIt) {
  Start("");
  Login();
  ASSERT_TRUE(Says("p", kProgMenue));

  ASSERT_TRUE(Says("i", "Welche(s) Programm(e)"));
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("1\r", kProgMenue));
  std::string listing = C().received.substr(from);
  std::size_t rule = listing.find("TOOL.ZIP:\r\n\r\n");
  ASSERT_NE(rule, std::string::npos) << Cp437ToUtf8(listing);
  EXPECT_NE(listing.find("-----", rule), std::string::npos) << Cp437ToUtf8(listing);
  EXPECT_NE(listing.find("README.TXT", rule), std::string::npos) << Cp437ToUtf8(listing);

  ASSERT_TRUE(Says("l", "Welche(s) Programm(e)"));
  ASSERT_TRUE(Says("TOOL.ZIP\r", "Wirklich löschen: (J)a, (N)ein, (A)lle weiteren!"_cp));
  ASSERT_TRUE(Says("j", " gelöscht\r\n"_cp));
  ASSERT_TRUE(Says("\r", kProgMenue));
  line->Close();

  ASSERT_TRUE(box.WaitText("QCall.Log", "Del[O]", 30)) << box.Read("QCall.Log");
  std::string log = box.Read("QCall.Log");
  EXPECT_NE(log.find("<List .ZIP TOOL.ZIP>"), std::string::npos) << log;
  EXPECT_NE(log.find("  Del[O]     TOOL.ZIP ->0"), std::string::npos) << log;
  EXPECT_EQ(box.Read("QUORPROG/Quorprog.par")[0], 'X');
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/TOOL.ZIP"));
  EXPECT_FALSE(box.Exists("inhalt.$$$"));
  Exit();
}

// The help functions offer the packages whose files exist and send the chosen one with the
// caller's protocol.
TEST_F(ArchE2e, AFrontEndPackageFromTheHelpFunctions) {
  tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
  meier.Protokoll = 'A';
  meier.Rechner = "PC/DOS";
  box.Write("QUSER.DAT", test::Bytes(meier));
  const std::string paket = "QPOINT fuer DOS, Version 1.0\r\n";
  box.Write("FRONT/QPOINT.TXT", paket);
  Start("FrontendPath := '\\FRONT\\'\r\n"
        "Frontend.1.Name := '(Q)Point'\r\nFrontend.1.File := 'qpoint.txt'\r\nFrontend.1.OS := 'DOS'\r\n"
        "Frontend.1.Empf := 'dos'\r\n"
        "Frontend.2.Name := '(W)eg'\r\nFrontend.2.File := 'weg.txt'\r\n");
  Login();
  ASSERT_TRUE(Says("h", "(F)rontend wählen"_cp));
  ASSERT_TRUE(Says("f", "Welches Frontend möchten Sie empfangen (<ESC>=Abbruch)? "_cp));
  std::string offer = C().received.substr(C().received.rfind("Frontend-Auswahl"));
  EXPECT_NE(offer.find("Für dieses System empfehlen wir Ihnen '"_cp), std::string::npos) << Cp437ToUtf8(offer);
  EXPECT_EQ(offer.find("Weg"), std::string::npos) << Cp437ToUtf8(offer);
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("q", paket + "\x1a"));
  EXPECT_NE(C().received.find("starte Download von C:\\FRONT\\qpoint.txt ...", from), std::string::npos)
      << Cp437ToUtf8(C().received.substr(from));
  line->Close();
  ASSERT_TRUE(box.WaitText("QCall.Log", "*** Frontend-Paket C:\\FRONT\\weg.txt existiert nicht!", 30))
      << box.Read("QCall.Log");
  Exit();
}

}  // namespace
}  // namespace quor
