// A file requested in the command file of an exchange over the virtual modem: with ZModem (the
// shipped PROTBAT with lrzsz on both sides) it travels in one batch with the outfile and is
// booked once the caller's rz has it; a return the caller cancels books nothing, so the file can be
// requested again, and so does one whose file is gone from disk; a single-file protocol gets the
// refusal and the outfile alone.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <filesystem>
#include <string>

#include "base/q7time.h"
#include "files/q7parcache.h"
#include "platform/cp437.h"
#include "platform/ptypeer.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"
#include "support/infile.h"
#include "support/zpeer.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr double kPeerSeconds = 120;  // a transfer on a loaded machine
const std::string kAnfrage = "FDO:12=readme.txt";
const std::string kReadme = "Lies mich!\r\n" + std::string(3000, 'x') + "\r\n";
const std::string kAbgelehnt = ":?Das gewählte Übertragungsprotokoll ist für SaugTausch ungeeignet.\r\n"_cp;

tProgFile Datei(std::uint16_t nr, const char* name, std::int32_t groesse) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = name;
  e.Tag = DayNumber(1, 2, 26);
  e.Groesse = groesse;
  e.Krit[0] = 1;  // DOS: the program part QUORPROG\DOS
  e.DokuOffset = -1;
  return e;
}

class SaugE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    for (const char* p : {"rz", "sz", "rx", "sx"}) ASSERT_FALSE(platform::FindProgram(p).empty()) << p;
    ASSERT_TRUE(box.WriteBasics());
    tBen meier = test::Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
    meier.Zahler = true;  // no Geizhals: SaugTauschAb 'U' lets him
    box.Write("QUSER.DAT", test::Bytes(meier));
    std::string eintraege;
    for (std::uint16_t i = 1; i <= 11; ++i) eintraege += test::Bytes(Datei(i, "ANDERE.ZIP", 100));
    eintraege += test::Bytes(Datei(12, "README.TXT", static_cast<std::int32_t>(kReadme.size())));
    fs::create_directories(box.Path("QUORPROG/DOS"));
    fs::create_directories(box.Path("caller"));
    box.Write("QUORPROG/Quorprog.par", eintraege);
    box.Write("QUORPROG/DOS/README.TXT", kReadme);
    box.CopyShipped({"PACKER", "PROTBAT"});
    box.Write("quor.cfg", "QuorPath := '\\'\r\nSaugTauschAb := 'U'\r\n" + test::ModemSettings(port));
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", Tempo()}}));
  }
  virtual std::string Tempo() const { return "10"; }
  std::size_t Mark() { return C().received.size(); }
  // The 12th entry as the box's entry file holds it now.
  tProgFile Readme() const {
    const std::string s = box.Read("QUORPROG/Quorprog.par");
    tProgFile e{};
    if (s.size() >= 12 * sizeof e) std::memcpy(&e, s.data() + 11 * sizeof e, sizeof e);
    return e;
  }
  // What a download books into an entry (the file id it gets when first listed is no booking).
  static std::string Buchung(const tProgFile& e) {
    std::string s = "Downloads " + std::to_string(e.Downloads) + ", am " + std::to_string(e.LetzterDownload) +
                    ", Ring " + std::to_string(e.RingPos) + ":";
    for (const auto& u : e.User) s += " " + std::to_string(u);
    return s;
  }
  const std::string kUngebucht = Buchung(Datei(12, "README.TXT", 0));

  // A call with the exchange login, the protocol chosen by its key.
  void Login(char prot) {
    line = test::Ring(port, test::kErsteFrage, 60);
    ASSERT_TRUE(line) << quor.output;
    ASSERT_TRUE(Says("QuorTausch", "Ihr Name      : "));
    ASSERT_TRUE(Says("Jürgen Meier\r"_cp, "Ihr Password  : "));
    ASSERT_TRUE(Says("geheim\r", "Protokoll: "));
    C().Send(std::string(1, prot));
  }
  // The infile with the request goes up by the caller's sz or sx, which gets everything the box
  // sent since its transfer began. Positions count from the call's first byte: the peer programs
  // read on past the point where a test would take a mark.
  void InfileHoch(const char* sender, const std::string& start) {
    ASSERT_TRUE(C().WaitFor(start, 30)) << Cp437ToUtf8(C().received);
    ASSERT_TRUE(test::InFileBuilder().Commands({kAnfrage}).Write(box.Path("caller/InFile.txt")));
    ASSERT_TRUE(test::RunOnLine(C(), {sender, "-q", "--", "InFile.txt"}, box.Path("caller"),
                                C().received.find(start), kPeerSeconds))
        << Log();
  }
  // Up to the box's sz offering the batch; the position of its first header.
  std::size_t BatchAngeboten() {
    if (!C().WaitFor("Hier kommt das Ergebnis: OutFile.txt", 60)) return std::string::npos;
    const std::size_t start = C().received.find("Hier kommt das Ergebnis");
    if (!C().WaitFor("B00", 60, start)) return std::string::npos;
    return C().received.find("**", start);
  }
  // The caller's rz takes the batch from the box's first header on.
  void BatchEmpfangen(std::size_t from) {
    fs::create_directories(box.Path("empfang"));
    ASSERT_TRUE(test::RunOnLine(C(), {"rz", "-q", "-y", "-u"}, box.Path("empfang"), from, kPeerSeconds))
        << Log();
  }
  // The outfile's block of the request: from its #OUT line to the next block.
  static std::string OutBlock(const std::string& out) {
    const std::size_t a = out.find("\r\n#OUT");
    if (a == std::string::npos) return {};
    return out.substr(a + 2, out.find("\r\n#", a + 2) - a);
  }
};

TEST_F(SaugE2e, ZmodemBatchBringsOutfileAndRequestedFileAndBooksAfterTheReturn) {
  ASSERT_NO_FATAL_FAILURE(Login('z'));
  ASSERT_NO_FATAL_FAILURE(InfileHoch("sz", "Protokoll startet:"));
  const std::size_t z = BatchAngeboten();
  ASSERT_NE(z, std::string::npos) << Cp437ToUtf8(C().received) << Log();
  EXPECT_EQ(Buchung(Readme()), kUngebucht) << "nothing booked before the return";
  ASSERT_NO_FATAL_FAILURE(BatchEmpfangen(z));
  EXPECT_EQ(box.Read("empfang/README.TXT"), kReadme);
  const std::string out = box.Read("empfang/OutFile.txt");
  ASSERT_NE(out.find("#HEAD\r\n"), std::string::npos) << out;
  const std::string block = OutBlock(out);
  EXPECT_EQ(block.rfind("#OUT", 0), 0u) << out;
  for (const std::string& zeile : {":!" + kAnfrage + "\r\n", std::string(":N12\r\n"), std::string(":FREADME.TXT\r\n"),
                                   ":L" + std::to_string(kReadme.size()) + "\r\n"})
    EXPECT_NE(block.find(zeile), std::string::npos) << zeile << " in\n" << block;
  const std::size_t log = out.find("\r\n#LOG\r\n");
  ASSERT_NE(log, std::string::npos) << out;
  EXPECT_NE(out.find(":!Sende C:\\QUORPROG\\DOS\\README.TXT\r\n", log), std::string::npos) << out;
  EXPECT_EQ(out.find(kAbgelehnt), std::string::npos) << out;

  ASSERT_TRUE(box.WaitUntil([&] { return Readme().Downloads == 1; }, 60)) << Log();
  const tProgFile e = Readme();
  EXPECT_EQ(e.LetzterDownload, DayNumber(2, 3, 26));
  EXPECT_EQ(e.RingPos, 1);
  EXPECT_EQ(e.User[0], 1) << "the caller is the last downloader";
  EXPECT_NE(Log().find("DM:Z"), std::string::npos) << Log();
  EXPECT_TRUE(HungUp(60));
}

TEST_F(SaugE2e, CancelledReturnBooksNothingAndTheFileCanBeRequestedAgain) {
  ASSERT_NO_FATAL_FAILURE(Login('z'));
  ASSERT_NO_FATAL_FAILURE(InfileHoch("sz", "Protokoll startet:"));
  ASSERT_NE(BatchAngeboten(), std::string::npos) << Cp437ToUtf8(C().received) << Log();
  // The caller's terminal aborts the ZModem transfer: its cancel sequence, no rz.
  std::size_t m = Mark();
  C().Send(std::string(8, '\x18') + std::string(10, '\b'));
  ASSERT_TRUE(C().WaitFor("nochmal versuchen", 60, m)) << Cp437ToUtf8(C().received.substr(m)) << Log();
  ASSERT_TRUE(Says("n", "So ein Pech"));
  ASSERT_TRUE(HungUp(60)) << Cp437ToUtf8(C().received.substr(m));
  EXPECT_EQ(Buchung(Readme()), kUngebucht) << "the entry as it was";

  ASSERT_NO_FATAL_FAILURE(Login('z'));
  ASSERT_NO_FATAL_FAILURE(InfileHoch("sz", "Protokoll startet:"));
  const std::size_t z = BatchAngeboten();
  ASSERT_NE(z, std::string::npos) << Cp437ToUtf8(C().received) << Log();
  ASSERT_NO_FATAL_FAILURE(BatchEmpfangen(z));
  EXPECT_EQ(box.Read("empfang/README.TXT"), kReadme);
  EXPECT_NE(OutBlock(box.Read("empfang/OutFile.txt")).find(":FREADME.TXT\r\n"), std::string::npos)
      << box.Read("empfang/OutFile.txt");
  ASSERT_TRUE(box.WaitUntil([&] { return Readme().Downloads == 1; }, 60)) << Log();
  EXPECT_EQ(Readme().User[0], 1);
  EXPECT_TRUE(HungUp(60));
}

// The box's own XModem waits on its clock, the caller's rx on the wall clock: at the quick pace
// a loaded machine lets the box give up before rx answers.
class SaugXmodemE2e : public SaugE2e {
 protected:
  std::string Tempo() const override { return "1"; }
};

TEST_F(SaugXmodemE2e, XmodemGetsTheRefusalAndTheOutfileAlone) {
  ASSERT_NO_FATAL_FAILURE(Login('x'));
  ASSERT_NO_FATAL_FAILURE(InfileHoch("sx", "XModem-Protokoll startet :"));
  const std::string start = "XModem-Protokoll startet (2* Ctrl-X bricht ab) :";
  ASSERT_TRUE(C().WaitFor(start, 60)) << Cp437ToUtf8(C().received) << Log();
  fs::create_directories(box.Path("empfang"));
  // rx begins behind the line end, as a terminal starts it: a CR LF in front of its first block
  // makes it drop the block and ask again.
  ASSERT_TRUE(C().WaitFor(start + "\r\n", 60));
  ASSERT_TRUE(test::RunOnLine(C(), {"rx", "-q", "-c", "OutFile.txt"}, box.Path("empfang"),
                              C().received.find(start) + start.size() + 2, kPeerSeconds))
      << Log();
  const std::string out = box.Read("empfang/OutFile.txt");
  const std::size_t log = out.find("\r\n#LOG\r\n");
  ASSERT_NE(log, std::string::npos) << out;
  EXPECT_NE(out.find(kAbgelehnt, log), std::string::npos) << out;
  EXPECT_EQ(out.find("#OUT"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sende"), std::string::npos) << out;
  EXPECT_TRUE(HungUp(60));
  EXPECT_EQ(Buchung(Readme()), kUngebucht);
  EXPECT_EQ(std::distance(fs::directory_iterator(box.Path("empfang")), fs::directory_iterator()), 1);
}

// The entry is there, its file is gone: the outfile goes alone and nothing is booked for it.
TEST_F(SaugE2e, ARequestedFileMissingOnDiskIsNotBooked) {
  fs::remove(box.Path("QUORPROG/DOS/README.TXT"));
  ASSERT_NO_FATAL_FAILURE(Login('z'));
  ASSERT_NO_FATAL_FAILURE(InfileHoch("sz", "Protokoll startet:"));
  const std::size_t z = BatchAngeboten();
  ASSERT_NE(z, std::string::npos) << Cp437ToUtf8(C().received) << Log();
  ASSERT_NO_FATAL_FAILURE(BatchEmpfangen(z));
  EXPECT_NE(C().received.find("README.TXT nicht gefunden!"), std::string::npos) << Cp437ToUtf8(C().received);
  EXPECT_NE(box.Read("empfang/OutFile.txt").find(":FREADME.TXT\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(box.Path("empfang/README.TXT")));
  EXPECT_TRUE(HungUp(60));
  EXPECT_EQ(Buchung(Readme()), kUngebucht);
}

}  // namespace
}  // namespace quor
