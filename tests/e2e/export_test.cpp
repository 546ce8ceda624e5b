// The export of the real program: "quor /T" with a command block puts the renames, the personal
// messages, the status blocks and the public messages into the outfile in that order and marks
// them after the return; over the virtual modem a download the caller cancels marks nothing, so
// that the next exchange exports the same messages again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/q7time.h"
#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7grpren.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/infile.h"
#include "support/msgbox.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;
using test::MsgBox;

const std::uint16_t kHeute = DayNumber(2, 3, 26);
const std::string kZeit = "2026-03-02 10:00:00";

// A personal message stored as the box stores one.
std::uint16_t Pm(std::int16_t von, std::int16_t an, char zustand, const Text& text, bool meldung = false) {
  tPar rec{};
  rec.Art = 'P';
  rec.Autor = von;
  rec.Empfaenger = an;
  rec.Zustand = zustand;
  rec.Tag = kHeute - 1;
  rec.Minuten = 600;
  rec.Betreff = "Gruss";
  rec.MeldungOffen = meldung ? 1 : 0;
  MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
  return rec.Nummer;
}

// The headers of the personal base as another process left them.
std::vector<tPar> PersHeaders(const test::TempBox& box) {
  const std::string bytes = box.Read("MSG-PERS.PAR");
  std::vector<tPar> v(bytes.size() / sizeof(tPar));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(tPar));
  return v;
}

tBen UserRecord(const test::TempBox& box, int n) {
  const std::string bytes = box.Read("QUSER.DAT");
  tBen b{};
  if (bytes.size() >= static_cast<std::size_t>(n) * sizeof b)
    std::memcpy(&b, bytes.data() + (n - 1) * sizeof b, sizeof b);
  return b;
}

// The names of the outfile's blocks, one per line beginning "#".
std::string Bloecke(const std::string& out) {
  std::string s;
  for (std::size_t p = 0; p < out.size();) {
    std::size_t e = out.find("\r\n", p);
    if (e == std::string::npos) e = out.size();
    if (out[p] == '#') s += out.substr(p, e - p) + " ";
    p = e + 2;
  }
  return s;
}

// Jürgen Meier (user 1) with two new personal messages, one read, one of his own with a status
// report pending, two public messages since his last call and a rename.
void Fuellen(const test::TempBox& box) {
  box.Write("QUSER.DAT", "");
  test::ResetModules(box);
  OwnBoxNr = 1;  // the ids of the messages stored here
  const std::int16_t technik = MsgBox::Group("TECHNIK", {gfOefftl});
  tBen juergen = Konto(1, "JÜRGEN"_cp, "MEIER", "GEHEIM");
  juergen.Zahler = true;
  juergen.LetzterAnruf = kHeute - 1;
  juergen.LetzteMinute = 0;
  MsgBox::Reads(juergen, {technik});
  MsgBox::User(juergen);
  MsgBox::User(Konto(2, "ANNA", "BERG", "ANNA"));
  Pm(2, 1, 'N', "VON: Anna Berg @ TEST (So, 01.03.26 10:00)\rAN: Jürgen Meier\r\rHallo Jürgen!\r"_cp);
  Pm(1, 2, 'G', "Antwort\r", true);
  Pm(2, 1, 'G', "Schon gelesen\r");
  Pm(2, 1, 'N', "Noch eine\r");
  MsgBox::Public(0, "Offen", "Fuer alle\r", 2, kHeute - 1, 600);
  MsgBox::Public(technik, "Technik", "Wer weiss es?\r", 2, kHeute, 500);
  MsgBox::Close();
  tGrupRen r{};
  r.AlterName = "ALT";
  r.NeuerName = "NEU";
  r.Tag = kHeute - 1;
  r.Sekunden = 3600;
  box.Write("QGRUPPEN.REN", Bytes(r));
}

class ExportE2e : public test::ExchangeRunTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("quor.cfg", "QuorPath := '\\'\r\n");
    Fuellen(box);
    std::filesystem::create_directories(box.Path("in"));
    std::filesystem::create_directories(box.Path("out"));
  }
  bool Tausch(const std::vector<std::string>& cmds) {
    return test::InFileBuilder().Commands(cmds).Write(box.Path("in/InFile.txt")) &&
           RunT({"Jürgen", "Meier", "in\\InFile.txt", "out\\OutFile.txt"});
  }
};

TEST_F(ExportE2e, CommandsSelectTheBlocksAndTheReturnMarksThem) {
  ASSERT_TRUE(Tausch({"PN", "PSN", "ON", "M100000", "REN"})) << output;
  ASSERT_EQ(lastCode, 0) << output << box.Read("QCall.Log");
  const std::string out = box.Read("out/OutFile.txt");
  EXPECT_EQ(Bloecke(out), "#HEAD #REN #P1@TEST #P2@TEST #P4@TEST #A1@TEST #A2@TEST #LOG # ") << out;
  EXPECT_NE(out.find("\r\nVAnna Berg @ TEST\r\nAJürgen Meier\r\nWGruss\r\n"
                     "E192603011000\r\nBN192603011000\r\n>VON: "_cp),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(":Hallo Jürgen!\r\n#P2@TEST\r\nE192603011000\r\nBG192603011000\r\n#P4"_cp),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\n#REN\r\n:OALT\r\n:NNEU\r\n:D191260301010000\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n:\"M100000\"\r\n:!Vorgegebene Maximalgröße User: 100000 Bytes\r\n"_cp),
            std::string::npos)
      << out;

  const std::vector<tPar> pm = PersHeaders(box);
  ASSERT_EQ(pm.size(), 4u);
  EXPECT_EQ(pm[0].Zustand, 'T');
  EXPECT_EQ(pm[0].ZustandTag, kHeute);
  EXPECT_EQ(pm[1].MeldungOffen, 0) << "its status went out";
  EXPECT_EQ(pm[2].Zustand, 'G');
  EXPECT_EQ(pm[3].Zustand, 'T');
  const tBen u = UserRecord(box, 1);
  EXPECT_EQ(u.LetzteAllg, 2);
  EXPECT_EQ(u.RenTag, kHeute) << "renames are seen up to now";

  // Nothing new: the next exchange with the same commands brings no message and no rename.
  ASSERT_TRUE(Tausch({"PN", "ON", "REN"})) << output;
  ASSERT_EQ(lastCode, 0) << output;
  EXPECT_EQ(Bloecke(box.Read("out/OutFile.txt")), "#HEAD #LOG # ") << box.Read("out/OutFile.txt");
}

TEST_F(ExportE2e, LimitZeroLeavesOnlyTheFrame) {
  ASSERT_TRUE(Tausch({"ON", "PN", "M0"})) << output;
  ASSERT_EQ(lastCode, 0) << output;
  const std::string out = box.Read("out/OutFile.txt");
  EXPECT_EQ(Bloecke(out), "#HEAD #LOG # ") << out;
  EXPECT_NE(out.find(":!Maximalgröße überschritten\r\n"_cp), std::string::npos) << out;
  EXPECT_EQ(PersHeaders(box)[0].Zustand, 'N');
  EXPECT_EQ(UserRecord(box, 1).LetzteAllg, 0);
}

// Over the virtual modem: the infile goes up by XModem (the caller's side written here), the
// outfile's download is cancelled with two Ctrl-X; then an exchange by ASCII that succeeds.
class ExportLoginE2e : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port) +
                              "Protokoll.7.Name := '(A)SCII'\r\nProtokoll.7.UpOK := TRUE\r\n"
                              "Protokoll.7.DownOK := TRUE\r\n");
    Fuellen(box);
    std::filesystem::create_directories(box.Path("in"));
    std::filesystem::create_directories(box.Path("out"));
    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", kZeit}, {"QUOR_TIME_SPEED", "10"}}));
  }
  std::size_t Mark() { return C().received.size(); }
  bool Sends(const std::string& keys, const std::string& expect, std::size_t from) {
    C().Send(keys);
    return C().WaitFor(expect, 30, from);
  }
  void Login(char prot) {
    line = test::Ring(port);
    ASSERT_TRUE(line) << quor.output;
    ASSERT_TRUE(Sends("QuorTausch", "Ihr Name      : ", Mark())) << C().received;
    ASSERT_TRUE(Sends(Utf8ToCp437("Jürgen Meier\r"), "Ihr Password  : ", Mark())) << C().received;
    ASSERT_TRUE(Sends("geheim\r", "Protokoll: ", Mark())) << C().received;
    C().Send(std::string(1, prot));
  }
  // The caller's XModem sender, with the 8-bit checksum the box asks for with NAK.
  bool XmodemSenden(std::string daten) {
    std::size_t m = Mark();
    if (!C().WaitFor("XModem-Protokoll startet :", 30, m)) return false;
    if (!C().WaitFor("\x15", 30, C().received.find("XModem-Protokoll startet :", m))) return false;
    daten.append((128 - daten.size() % 128) % 128, '\x1a');
    for (std::size_t b = 0; b < daten.size() / 128; ++b) {
      std::string block = {'\x01', static_cast<char>(b + 1), static_cast<char>(~(b + 1))};
      unsigned char summe = 0;
      for (unsigned char ch : daten.substr(b * 128, 128)) summe = static_cast<unsigned char>(summe + ch);
      block += daten.substr(b * 128, 128);
      block += static_cast<char>(summe);
      m = Mark();
      C().Send(block);
      if (!C().WaitFor("\x06", 30, m)) return false;
    }
    m = Mark();
    C().Send("\x04");
    return C().WaitFor("\x06", 30, m);
  }
  char PmZustand(std::size_t i) {
    const std::vector<tPar> pm = PersHeaders(box);
    return i < pm.size() ? pm[i].Zustand : '?';
  }
};

TEST_F(ExportLoginE2e, CancelledDownloadMarksNothingAndTheNextExchangeExportsAgain) {
  Login('x');
  ASSERT_TRUE(XmodemSenden("#CMD\r\n:PN\r\n#\r\n")) << C().received;
  std::size_t m = Mark();
  ASSERT_TRUE(C().WaitFor("XModem-Protokoll startet (2* Ctrl-X bricht ab) :", 30, m)) << C().received.substr(m);
  m = Mark();
  ASSERT_TRUE(Sends("\x18\x18", "nochmal versuchen", m)) << C().received.substr(m);
  m = Mark();
  ASSERT_TRUE(Sends("n", "So ein Pech", m)) << C().received.substr(m);
  ASSERT_TRUE(HungUp()) << C().received.substr(m);
  EXPECT_EQ(PmZustand(0), 'N');
  EXPECT_EQ(PmZustand(3), 'N');

  Login('a');
  m = Mark();
  ASSERT_TRUE(C().WaitFor("Ctrl-Z", 30, m)) << C().received.substr(m);
  C().Send("#CMD\r:PN\r#\r\x1a");
  ASSERT_TRUE(C().WaitFor("<Ende>", 30, m)) << C().received.substr(m);
  const std::string r = C().received.substr(m);
  const std::size_t a = r.find("#HEAD");
  ASSERT_NE(a, std::string::npos) << r;
  EXPECT_EQ(Bloecke(r.substr(a, r.find('\x1a', a) - a)), "#HEAD #P1@TEST #P4@TEST #LOG # ") << r;
  ASSERT_TRUE(box.WaitUntil([&] { return PmZustand(0) == 'T'; }, 20)) << box.Read("QCall.Log");
  EXPECT_EQ(PmZustand(3), 'T');
  EXPECT_EQ(PmZustand(2), 'G');
}

}  // namespace
}  // namespace quor
