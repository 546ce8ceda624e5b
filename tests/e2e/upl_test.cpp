// Files by exchange through the real program: "quor /T" with a zip infile that announces files,
// and the file command F, which needs a batch protocol that "/T" does not have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/infile.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

using test::Bytes;
using test::Konto;

class UplE2e : public test::ExchangeRunTest {
 protected:
  std::string users;

  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    users = Bytes(Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM")) + Bytes(Konto(2, "ANNA", "BERG", "X"));
    box.Write("QUSER.DAT", users);
    box.CopyShipped({"PACKER"});
    fs::create_directories(box.Path("in"));
    fs::create_directories(box.Path("out"));
    box.Write("quor.cfg", "QuorPath := '\\'\r\n");
  }
  // The infile text and the files beside it in one zip archive.
  bool Zip(const test::InFileBuilder& in, const std::string& datei, const std::string& inhalt) {
    const fs::path dir = box.Path("zipsrc");
    fs::create_directories(dir);
    std::ofstream(dir / "InFile.txt", std::ios::binary) << in.Text();
    std::ofstream(dir / datei, std::ios::binary) << inhalt;
    const std::string cmd = "cd '" + dir.string() + "' && zip -q '" + box.Path("in/INFILE.ZIP") +
                            "' InFile.txt '" + datei + "'";
    const bool ok = std::system(cmd.c_str()) == 0;
    fs::remove_all(dir);
    return ok;
  }
  bool Run() { return RunT({"Jürgen", "Meier", "in\\INFILE.ZIP", "out\\OutFile.zip"}); }
  // The text of the returned outfile.
  std::string OutText() {
    const std::string list = box.Path("out/text");
    if (std::system(("unzip -p '" + box.Path("out/OutFile.zip") + "' > '" + list + "'").c_str()) != 0)
      return "<kein Outfile>";
    return box.Read("out/text");
  }
  // Where files of that name lie in the box, outside the exchange's folders.
  std::vector<std::string> Gefunden(const std::string& name) {
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(box.dir, ec)) {
      const std::string p = e.path().string();
      if (e.path().filename() == name && p.find("/in/") == std::string::npos &&
          p.find("Tausch") == std::string::npos)
        v.push_back(p);
    }
    return v;
  }
  void Ankuendigen() {
    test::InFileBuilder in;
    in.Block("UPL").Content("FTEST.ZIP").Content("KB1").Content(":Ein Test").Content("#");
    in.Content("F..\\QUSER.DAT").Content(":Die Benutzer");
    in.Commands({"FDO:1=TEST.ZIP"});
    ASSERT_TRUE(Zip(in, "TEST.ZIP", "PK-Inhalt"));
    ASSERT_TRUE(Run()) << output;
    EXPECT_EQ(lastCode, 0) << output;
  }
};

TEST_F(UplE2e, AForeignPathIsRefusedAndTheBoxFileStays) {
  Ankuendigen();
  const std::string out = OutText();
  EXPECT_NE(out.find(":#UPL\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(":?Ungültiger Dateiname: ..\\QUSER.DAT\r\n"_cp), std::string::npos) << out;
  // The call itself updates the records, never their number.
  EXPECT_EQ(box.Read("QUSER.DAT").size(), users.size());
  EXPECT_EQ(Gefunden("QUSER.DAT"), std::vector<std::string>{box.Path("QUSER.DAT")})
      << "no copy in a file area";
  EXPECT_NE(out.find(":?Das gewählte Übertragungsprotokoll ist für SaugTausch ungeeignet.\r\n"_cp),
            std::string::npos)
      << "an exchange without a line has no batch protocol:\n" << out;
}

// Needs the upload module's install (FileEinspielen) in the announcements' hook.
TEST_F(UplE2e, TheAnnouncedFileLandsInThePublicArea) {
  Ankuendigen();
  const std::string out = OutText();
  EXPECT_NE(out.find(":!Datei TEST.ZIP einsortiert.\r\n"), std::string::npos) << out;
  const std::vector<std::string> ziel = Gefunden("TEST.ZIP");
  ASSERT_EQ(ziel.size(), 1u);
  std::ifstream f(ziel[0], std::ios::binary);
  std::string inhalt((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(inhalt, "PK-Inhalt");
}

}  // namespace
}  // namespace quor
