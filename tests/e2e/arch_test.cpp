// Looking into, changing and deleting a caller's upload in the real program over its virtual
// modem: the archive's listing through the shipped PACKER, a new name and program type in the edit
// loop, the deletion with its question, the entry marked deleted, the file gone and the call log's
// lines; and a front-end package sent by ZModem.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "base/q7time.h"
#include "files/q7parcache.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/zpeer.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class ArchE2e : public test::BoxCallTest {
 protected:
  // Prepares the files but does not start the program, so a test can still replace some of them
  // before calling Start.
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QUSER.DAT", test::Bytes(test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                               test::Bytes(test::Konto(2, "HANS", "MUSTER", "X")));
    box.CopyShipped({"PACKER", "PROTBAT"});
    fs::create_directories(box.Path("QUORPROG/DOS"));
    box.Write("QUORPROG/DOS/README.TXT", "Eine Zeile, die in das Archiv kommt.\r\n");
    // Builds a real archive with the system's zip, so that PACKER has something genuine to list.
    // The commands are joined by &&, so a failure in one of them shows in the exit code, and
    // README.TXT survives only inside the archive.
    ASSERT_EQ(std::system(("cd '" + box.Path("QUORPROG/DOS") +
                           "' && zip -q TOOL.ZIP README.TXT && rm README.TXT").c_str()),
              0);
    tProgFile e{};
    e.Status = 'V';
    e.Nummer = 1;
    e.Name = "TOOL.ZIP";
    // User 1 is the sender, which makes the caller who logs in below the owner of this entry.
    e.Absender = 1;
    e.AbsenderText = "Jürgen Meier"_cp;
    e.Krit[0] = 1;
    e.Tag = DayNumber(1, 2, 26);
    box.Write("QUORPROG/Quorprog.par", test::Bytes(e));
  }
  void Start(const std::string& extra) {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nLogLevel := 15\r\n" + test::ModemSettings(port) + extra);
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
  // The account is stored in capitals; name and password are typed in mixed and lower case and
  // must still match.
  void Login() { LogIn("Jürgen Meier"_cp, "geheim", test::kMenue); }
};

TEST_F(ArchE2e, AnUploaderLooksIntoRenamesRetypesAndDeletesHisZip) {
  Start("");
  Login();
  ASSERT_TRUE(Says("p", test::kProgMenue));

  ASSERT_TRUE(Says("i", "Welche(s) Programm(e)"));
  // Cuts off the earlier menus, so the file name is looked for in the listing itself.
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("1\r", test::kProgMenue));
  std::string listing = C().received.substr(from);
  // The header has to come first; the dashes and README.TXT are then searched behind it, which
  // shows that they belong to this archive's listing.
  std::size_t rule = listing.find("TOOL.ZIP:\r\n\r\n");
  ASSERT_NE(rule, std::string::npos) << Cp437ToUtf8(listing);
  EXPECT_NE(listing.find("-----", rule), std::string::npos) << Cp437ToUtf8(listing);
  EXPECT_NE(listing.find("README.TXT", rule), std::string::npos) << Cp437ToUtf8(listing);

  ASSERT_TRUE(Says("b", "Beg(L)eitinformationen ändern"_cp));
  ASSERT_TRUE(Says("l", "(N)ächstes, (F)ertig: "_cp));
  ASSERT_TRUE(Says("a", "Bitte Filenamen eingeben [TOOL.ZIP]: "));
  ASSERT_TRUE(Says("NEU.ZIP\r", "NEU.ZIP            0"));
  ASSERT_TRUE(Says("t", "Programmtyp:"));
  ASSERT_TRUE(Says("3\r", "(N)ächstes, (F)ertig: "_cp));
  ASSERT_TRUE(Says("f", test::kProgMenue));
  // The rename must reach the disk as well as the entry.
  EXPECT_TRUE(box.Exists("QUORPROG/DOS/NEU.ZIP"));
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/TOOL.ZIP"));
  tProgFile e;
  // The cast to void* keeps the compiler from warning about a raw copy into a class with members
  // of its own.
  std::memcpy(static_cast<void*>(&e), box.Read("QUORPROG/Quorprog.par").data(), sizeof e);
  EXPECT_EQ(e.Name.str(), "NEU.ZIP");
  EXPECT_EQ(static_cast<int>(e.Krit[1]), 120);  // the third listed type, "(P)acker"

  ASSERT_TRUE(Says("l", "Welche(s) Programm(e)"));
  // Picking the entry by its new name shows that the rename is already in effect for the
  // selection.
  ASSERT_TRUE(Says("NEU.ZIP\r", "Wirklich löschen: (J)a, (N)ein, (A)lle weiteren!"_cp));
  ASSERT_TRUE(Says("j", " gelöscht\r\n"_cp));
  ASSERT_TRUE(Says("\r", test::kProgMenue));
  line->Close();

  // The program writes its log at its own pace, so wait for the line of the last action before
  // reading the whole file.
  ASSERT_TRUE(box.WaitText("QCall.Log", "Del[O]", 30)) << box.Read("QCall.Log");
  std::string log = box.Read("QCall.Log");
  EXPECT_NE(log.find("<List .ZIP TOOL.ZIP>"), std::string::npos) << log;
  EXPECT_NE(log.find("  Änd[O,A]      NEU.ZIP"_cp), std::string::npos) << log;
  EXPECT_NE(log.find("  Änd[O,T]      NEU.ZIP"_cp), std::string::npos) << log;
  EXPECT_NE(log.find("  Del[O]      NEU.ZIP ->0"), std::string::npos) << log;
  // Deleting keeps the record and changes its first byte, the status, from V to X; the file itself
  // is gone.
  EXPECT_EQ(box.Read("QUORPROG/Quorprog.par")[0], 'X');
  EXPECT_FALSE(box.Exists("QUORPROG/DOS/NEU.ZIP"));
  // The archive listing must leave no temporary file behind.
  EXPECT_FALSE(box.Exists("inhalt.$$$"));
  ASSERT_TRUE(ConsoleExit());
}

// The help functions offer the packages whose files exist and send the chosen one with the
// caller's protocol, here ZModem to his rz.
TEST_F(ArchE2e, AFrontEndPackageFromTheHelpFunctions) {
  tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
  // These two fields steer the test: the protocol selects ZModem for the transfer, and the DOS
  // machine matches Frontend.1.OS, which brings up the recommendation.
  meier.Protokoll = 'Z';
  meier.Rechner = "PC/DOS";
  // Replaces the user file from SetUp, which works because the program has not been started yet.
  box.Write("QUSER.DAT", test::Bytes(meier));
  const std::string paket = "QPOINT fuer DOS, Version 1.0\r\n";
  // Stored in capitals but configured as qpoint.txt, so the lookup must ignore case.
  box.Write("FRONT/QPOINT.TXT", paket);
  Start("FrontendPath := '\\FRONT\\'\r\n"
        "Frontend.1.Name := '(Q)Point'\r\nFrontend.1.File := 'qpoint.txt'\r\nFrontend.1.OS := 'DOS'\r\n"
        "Frontend.1.Empf := 'dos'\r\n"
        "Frontend.2.Name := '(W)eg'\r\nFrontend.2.File := 'weg.txt'\r\n");
  Login();
  ASSERT_TRUE(Says("h", "(F)rontend wählen"_cp));
  ASSERT_TRUE(Says("f", "Welches Frontend möchten Sie empfangen (<ESC>=Abbruch)? "_cp));
  // Takes the last selection screen, since the received text holds the whole call.
  std::string offer = C().received.substr(C().received.rfind("Frontend-Auswahl"));
  EXPECT_NE(offer.find("Für dieses System empfehlen wir Ihnen '"_cp), std::string::npos) << Cp437ToUtf8(offer);
  EXPECT_EQ(offer.find("Weg"), std::string::npos) << Cp437ToUtf8(offer);
  std::size_t from = C().received.size();
  // "B00" belongs to the hex header with which a ZModem sender opens the transfer.
  ASSERT_TRUE(Says("q", "B00"));
  EXPECT_NE(C().received.find("starte Download von C:\\FRONT\\qpoint.txt ...", from), std::string::npos)
      << Cp437ToUtf8(C().received.substr(from));
  // Position of the "**" that begins this header. It is handed to RunOnLine, because these bytes
  // arrived before rz was started.
  std::size_t z = C().received.find("**", from);
  ASSERT_NE(z, std::string::npos);
  std::string empfang = box.Path("empfang");
  fs::create_directories(empfang);
  EXPECT_TRUE(test::RunOnLine(C(), {"rz", "-q", "-y"}, empfang, z, 60)) << Log();
  EXPECT_EQ(box.Read("empfang/QPOINT.TXT"), paket);
  line->Close();
  // The second package has no file: it is missing from the selection and must be reported in the
  // log instead.
  ASSERT_TRUE(box.WaitText("QCall.Log", "*** Frontend-Paket C:\\FRONT\\weg.txt existiert nicht!", 30))
      << box.Read("QCall.Log");
  ASSERT_TRUE(ConsoleExit());
}

}  // namespace
}  // namespace quor
