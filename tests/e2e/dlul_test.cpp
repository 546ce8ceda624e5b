// Uploads and downloads in the real program over its virtual modem: a caller sends a ZIP with his
// own sz, the box tests it with the shipped ArcCheck and the real unzip and enters it with his
// criteria and description; a second caller tags it in the browser and fetches it with his rz.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/linefixture.h"
#include "support/zpeer.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// The accounts, shipped files and config are written first and the program is started last, so
// that it comes up with them in place.
class DlulE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics("eigen 1\nbox 1 ABC\n"));
    tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    meier.Protokoll = 'Z';
    tBen muster = test::Konto(2, "HANS", "MUSTER", "X");
    muster.Protokoll = 'Z';
    muster.Terminal = 4;  // ANSI
    // A user's number is his place in QUSER.DAT, so the order matters: the uploader is 1 and the
    // fetcher 2, as the entries checked at the end show.
    box.Write("QUSER.DAT", test::Bytes(meier) + test::Bytes(muster));
    box.CopyShipped({"PACKER", "PROTBAT", "ArcCheck"});
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "20"}}));
  }
  // Cuts first and converts afterwards, because positions count raw CP437 bytes and an umlaut
  // takes two bytes in UTF-8.
  std::string Seen(std::size_t from) { return Cp437ToUtf8(C().received.substr(from)); }
};

TEST_F(DlulE2e, AZipUploadedWithSzIsTestedEnteredAndFetchedWithRz) {
  std::string send = box.Path("send");
  fs::create_directories(send);
  box.Write("send/README.TXT", "Eine Zeile, die in das Archiv kommt.\r\n");
  // The cd makes the archive hold README.TXT without a path. A missing zip command gives a
  // non-zero status and ends the test before any call.
  ASSERT_EQ(std::system(("cd '" + send + "' && zip -q TOOL.ZIP README.TXT").c_str()), 0);

  LogIn("Jürgen Meier"_cp, "geheim", test::kMenue);
  ASSERT_TRUE(Says("p", test::kProgMenue));
  ASSERT_TRUE(Says("s", "Betriebssystem: (D)OS"));
  std::size_t from = C().received.size();
  ASSERT_TRUE(Says("d", "B0100"));
  // A ZMODEM hex header starts with two asterisks; the B0100 awaited above is type 01, the
  // receiver's sign that it is ready. z marks where that header starts and is also where the waits
  // after the transfer begin, so output that arrives while sz is still finishing is not skipped.
  std::size_t z = C().received.find("**", from);
  ASSERT_NE(z, std::string::npos);
  EXPECT_TRUE(test::RunOnLine(C(), {"sz", "-q", "TOOL.ZIP"}, send, z, 60)) << Log();
  ASSERT_TRUE(C().WaitFor("Das Archiv scheint in Ordnung zu sein.", 30, z)) << Seen(z) << Log();
  ASSERT_TRUE(C().WaitFor("Programmtyp:", 30, z)) << Seen(z);
  ASSERT_TRUE(Says("2\r", "Quelltext:"));
  ASSERT_TRUE(Says("1\r", "Copyright:"));
  ASSERT_TRUE(Says("1\r", "Kurzbeschreibung zu TOOL.ZIP"));
  ASSERT_TRUE(Says("Ein Werkzeug zum Testen\r", "2: "));
  ASSERT_TRUE(Says(".\r", test::kProgMenue));
  ASSERT_TRUE(Says("k", "Kurze Liste"));
  // The upload dialogue has already put TOOL.ZIP into the buffer; without a fresh position the
  // check would pass with no list at all.
  from = C().received.size();
  ASSERT_TRUE(Says("l", test::kProgMenue));
  EXPECT_NE(C().received.find("TOOL.ZIP", from), std::string::npos) << Seen(from);
  EXPECT_EQ(box.Read("QUORPROG/DOS/TOOL.ZIP"), box.Read("send/TOOL.ZIP"));

  // The same file into the personal area, for Muster.
  ASSERT_TRUE(Says("p", "Persönlicher Programmteil: "_cp));
  // The first upload left its own header in the buffer, so the search for this one has to start
  // behind it.
  from = C().received.size();
  ASSERT_TRUE(Says("s", "B0100"));
  z = C().received.find("**", from);
  ASSERT_NE(z, std::string::npos);
  EXPECT_TRUE(test::RunOnLine(C(), {"sz", "-q", "TOOL.ZIP"}, send, z, 60)) << Log();
  ASSERT_TRUE(C().WaitFor("1. Empfänger"_cp, 30, z)) << Seen(z) << Log();
  ASSERT_TRUE(Says("Hans Muster\r", "2. Empfänger oder Leereingabe"_cp));
  ASSERT_TRUE(Says("\r", "Kurzbeschreibung zu TOOL.ZIP"));
  ASSERT_TRUE(Says("Nur fuer Hans\r", "2: "));
  ASSERT_TRUE(Says(".\r", "Persönlicher Programmteil: "_cp));
  line->Close();

  LogIn("Hans Muster", "x", test::kMenue);
  EXPECT_NE(C().received.find("Es gibt 1 neue Nachricht für Sie!"_cp), std::string::npos) << Seen(0);
  EXPECT_NE(C().received.find("Im persönlichen Programmteil finden Sie ein neues Programm."_cp), std::string::npos);
  ASSERT_TRUE(Says("p", test::kProgMenue));
  ASSERT_TRUE(Says("t", "aggen ist (An)"));
  ASSERT_TRUE(Says("e", "Erweiterte Fileselektion"));
  ASSERT_TRUE(Says("l", "Tools Mit Quelltext Freeware"));  // the criteria row of the file under the cursor
  // 208 is the archive's size: 38 bytes of text stored as they are, 68 for the local header with
  // name and extra fields, 80 for the directory entry and 22 for the end record. Another text or
  // file name changes it.
  ASSERT_TRUE(Says("+", "Files: 1, 208 Bytes"));
  from = C().received.size();
  // Now the box is the sender and opens with header type 00, hence B00 instead of B0100.
  ASSERT_TRUE(Says("f", "B00")) << Seen(from);
  z = C().received.find("**", from);
  ASSERT_NE(z, std::string::npos);
  std::string empfang = box.Path("empfang");
  fs::create_directories(empfang);
  EXPECT_TRUE(test::RunOnLine(C(), {"rz", "-q", "-y"}, empfang, z, 60)) << Log();
  EXPECT_EQ(box.Read("empfang/TOOL.ZIP"), box.Read("send/TOOL.ZIP"));
  ASSERT_TRUE(C().WaitFor(test::kProgMenue, 30, z)) << Seen(z) << Log();
  line->Close();
  // The box may still be writing after the caller has closed the line, so both calls must show in
  // the log before it and the files are read.
  ASSERT_TRUE(box.WaitUntil([&] { return test::Count(Log(), " cl1 ") >= 2; }, 30)) << Log();
  const std::string log = Log();
  for (const char* text : {"O:UL:Z", "P:UL:Z", "O:DL:Z     TOOL.ZIP"}) EXPECT_NE(log.find(text), std::string::npos) << text << log;
  EXPECT_EQ(test::Count(log, "TOOL.ZIP  OK "), 2) << log;  // both tested by unzip
  // The public entry with the download, the caller in the downloader ring; the personal one for Muster.
  const std::string par = box.Read("QUORPROG/Quorprog.par");
  // Exactly one record, as the personal upload must not appear here; the size check also guards
  // the memcpy of a whole record.
  ASSERT_EQ(par.size(), sizeof(tProgFile));
  tProgFile e;
  std::memcpy(static_cast<void*>(&e), par.data(), sizeof e);
  EXPECT_EQ(e.Name.str(), "TOOL.ZIP");
  EXPECT_EQ(e.Status, 'v');  // tested
  EXPECT_EQ(e.Absender, 1);
  EXPECT_EQ(static_cast<int>(e.Krit[1]), 2);
  EXPECT_EQ(static_cast<int>(e.Downloads), 1);
  EXPECT_EQ(e.RingPos, 1);
  EXPECT_EQ(e.User[0], 2);
  const std::string pers = box.Read("PERS/Quorprog.par");
  ASSERT_EQ(pers.size(), sizeof(tProgFile));
  std::memcpy(static_cast<void*>(&e), pers.data(), sizeof e);
  // In the personal entry User[0] is the recipient named during the upload. Downloads stays 0, as
  // he fetched the public copy.
  EXPECT_EQ(e.User[0], 2);
  EXPECT_EQ(static_cast<int>(e.Downloads), 0);
  ASSERT_TRUE(ConsoleExit());
}

}  // namespace
}  // namespace quor
