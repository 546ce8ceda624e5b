// The infos of the exchange in the real program: "quor /T" checks the info files and keeps their
// CRCs in Q7INFO.CRC from one run to the next.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/infile.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// A box with the manual and Jens Meier, who exchanges with a command block.
class InfosE2e : public test::ExchangeRunTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("QUSER.DAT", Bytes(Konto(1, "JENS", "MEIER", "GEHEIM")));
    box.Write("quor.cfg", "QuorPath := '\\'\r\n");
    box.Write("qbedi.inf", "Die Anleitung\r\n");
    std::filesystem::create_directories(box.Path("in"));
  }
  // The exchange with these commands; the outfile.
  std::string Tausch(const std::vector<std::string>& cmds) {
    test::InFileBuilder in;
    in.Commands(cmds);
    EXPECT_TRUE(in.Write(box.Path("in/InFile.txt")));
    EXPECT_TRUE(RunT({"Jens", "Meier", "in\\InFile.txt", "Ergebnis.txt"})) << output;
    EXPECT_EQ(lastCode, 0) << output;
    return box.Read("Ergebnis.txt");
  }
};

TEST_F(InfosE2e, CrcCacheIsMadeOnceAndFollowsChangedFiles) {
  auto run = [&] { Tausch({"TS"}); };
  run();
  std::string log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, ">>> Infofile-CRC-Cache wird erstellt."), 1u) << log;
  const std::string bedi = ">>> CRC-Cache: geändertes File: C:\\qbedi.inf"_cp;
  EXPECT_EQ(Count(log, bedi), 1u) << log;
  const std::size_t geaendert = Count(log, "geändertes File"_cp);  // the demo texts too
  EXPECT_NE(log.find(">>>Info-File IIE ["), std::string::npos) << log;
  EXPECT_EQ(log.find(">>>Info-File IIH ["), std::string::npos) << "the hardware info is not missed";
  const std::string cache = box.Read("Q7INFO.CRC");
  ASSERT_EQ(cache.size(), 1035u);
  EXPECT_EQ(cache.substr(30, 4), std::string("\x03IIB"));

  run();
  log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, ">>> Infofile-CRC-Cache wird erstellt."), 1u) << log;
  EXPECT_EQ(Count(log, bedi), 1u) << "nothing changed";
  EXPECT_EQ(Count(log, "geändertes File"_cp), geaendert) << log;
  EXPECT_EQ(box.Read("Q7INFO.CRC"), cache);

  box.Write("qbedi.inf", "Die neue Anleitung\r\n");
  struct utimbuf t = {1700000000, 1700000000};
  ASSERT_EQ(utime(box.Path("qbedi.inf").c_str(), &t), 0);
  run();
  log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, bedi), 2u) << log;
  EXPECT_NE(box.Read("Q7INFO.CRC"), cache);
}

// A partner asks for infos in its command block: the outfile carries them, and a second request
// with the CRC of the copy it holds gets only the LOG's note.
TEST_F(InfosE2e, RequestedInfosTravelInTheOutfile) {
  auto run = [&](const std::string& cmd) { return Tausch({cmd, "ITK0"}); };
  std::string out = run("IIB0");
  EXPECT_NE(out.find("Die Anleitung"), std::string::npos) << out;
  const std::size_t crcAt = out.find("$IIB=");
  ASSERT_NE(crcAt, std::string::npos) << out;
  const std::string crc = out.substr(crcAt + 5, out.find_first_not_of("0123456789", crcAt + 5) - crcAt - 5);
  EXPECT_NE(out.find("\r\n#ITK"), std::string::npos) << out;
  out = run("IIB" + crc);
  EXPECT_EQ(out.find("Die Anleitung"), std::string::npos) << out;
  EXPECT_NE(out.find("(CRC unver"), std::string::npos) << out;
}

}  // namespace
}  // namespace quor
