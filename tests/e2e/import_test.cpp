// The import of the real program: "quor /T" stores an infile's messages, reports them in the
// outfile's LOG, and a run killed in the middle leaves a base that the next run completes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/infile.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Konto;

// A box with two accounts: Jürgen Meier, number 1, runs the exchange, and Anna Berg, number 2,
// receives the mail. A test writes in/InFile.txt first, then imports it with Run, or with Start
// when it needs the process in its own hands, and reads the result back through Headers.
class ImportE2e : public test::ExchangeRunTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QUSER.DAT", Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) +
                               Bytes(Konto(2, "ANNA", "BERG", "X")));
    fs::create_directories(box.Path("in"));
    fs::create_directories(box.Path("out"));
    box.Write("quor.cfg", "QuorPath := '\\'\r\nPersDupMax := 5040\r\n");
  }
  // Returns while the program is still running, so the caller can kill q in the middle of the
  // import; Run waits for the end.
  bool Start(test::QuorProcess& q, const std::string& out) {
    return StartT(q, {"Jürgen", "Meier", "in\\InFile.txt", out});
  }
  bool Run(const std::string& out) { return RunT({"Jürgen", "Meier", "in\\InFile.txt", out}, 120); }
  // The headers of a base, whole records only.
  std::vector<tPar> Headers(const std::string& base) const {
    const std::string par = box.Read(base + ".PAR");
    // The integer division drops a header that was only partly written. An empty or tiny file
    // gives an empty vector, whose data() may be null, hence the check before the copy.
    std::vector<tPar> v(par.size() / sizeof(tPar));
    if (!v.empty()) std::memcpy(v.data(), par.data(), v.size() * sizeof(tPar));
    return v;
  }
};

TEST_F(ImportE2e, InfileMessagesAreStoredAndReported) {
  test::InFileBuilder in;
  in.Block("1").Tag('A', "Anna Berg").Tag('W', "Grüße").Content("Hallo Anna");
  in.Block("2").Tag('-', "1").Content("Noch was");
  // No group of this name is set up, so block 3 must turn up in the LOG as an error and leave no
  // header.
  in.Block("3").Tag('G', "NIX").Tag('W', "x").Content("y");
  ASSERT_TRUE(in.Write(box.Path("in/InFile.txt")));
  ASSERT_TRUE(Run("out\\o.txt")) << output;
  EXPECT_EQ(lastCode, 0) << output;
  const std::string out = box.Read("out/o.txt");
  EXPECT_NE(out.find("#LOG\r\n:#1\r\n:=P1@TEST\r\n:!=192603021000.p1@test"), std::string::npos) << out;
  EXPECT_NE(out.find(":#3\r\n:?Gruppe \"NIX\" nicht gefunden\r\n:#\r\n"), std::string::npos) << out;
  const std::vector<tPar> h = Headers("MSG-PERS");
  ASSERT_EQ(h.size(), 1u) << "the reply to one's own message to another is refused";
  EXPECT_EQ(h[0].Empfaenger, 2);
  EXPECT_EQ(h[0].Betreff.str(), "Grüße"_cp);
}

TEST_F(ImportE2e, KilledImportLeavesASoundBaseAndTheSameInfileStoresTheRest) {
  constexpr int kAnzahl = 5000;
  test::InFileBuilder in;
  const std::string text(1500, 't');
  // Subject and last text line carry the number, so no two messages of the infile are alike and a
  // dupe can only come from the earlier run.
  for (int i = 1; i <= kAnzahl; ++i)
    in.Block("m" + std::to_string(i)).Tag('A', "Anna Berg").Tag('W', "Nummer " + std::to_string(i))
        .Content(text).Content(std::to_string(i));
  ASSERT_TRUE(in.Write(box.Path("in/InFile.txt")));
  {
    test::QuorProcess q;
    ASSERT_TRUE(Start(q, "out\\o.txt"));
    ASSERT_TRUE(box.WaitUntil([&] {
      std::error_code ec;
      // On an error, such as a file that does not exist yet, file_size returns the largest
      // possible value, which would pass the comparison; ec rules that out.
      return fs::file_size(box.Path("MSG-PERS.PAR"), ec) >= 200 * sizeof(tPar) && !ec;
    }, 60)) << q.output;
    q.Kill();
  }
  std::vector<tPar> h = Headers("MSG-PERS");
  const std::size_t dat = box.Read("MSG-PERS.DAT").size();
  ASSERT_GE(h.size(), 200u);
  ASSERT_LT(h.size(), static_cast<std::size_t>(kAnzahl)) << "killed before the end";
  for (const tPar& p : h) {
    // Each header must point at text that lies wholly inside the .DAT, even after a kill.
    EXPECT_LE(p.TextPos.get() + p.TextLaenge.get(), dat) << p.Nummer;
  }
  // The second run has to report exactly this many dupes: with 230 headers left by the kill it
  // stores 4770 new messages and refuses 230.
  const std::size_t erste = h.size();

  ASSERT_TRUE(Run("out\\o.txt")) << output;
  EXPECT_EQ(lastCode, 0) << output;
  h = Headers("MSG-PERS");
  EXPECT_EQ(h.size(), static_cast<std::size_t>(kAnzahl)) << "every message once";
  std::set<std::string> betreffs;
  for (const tPar& p : h) betreffs.insert(p.Betreff.str());
  EXPECT_EQ(betreffs.size(), static_cast<std::size_t>(kAnzahl));
  const std::string out = box.Read("out/o.txt");
  std::size_t dupes = 0;
  for (std::size_t p = out.find(":?Dupe zu #"); p != std::string::npos; p = out.find(":?Dupe zu #", p + 1)) ++dupes;
  EXPECT_EQ(dupes, erste) << "every message of the killed run is found again";
}

}  // namespace
}  // namespace quor
