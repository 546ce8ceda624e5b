// The real program on a user file whose number fields are damaged: it starts, says in the call
// log which record it repaired, and writes a user's record only where it was read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

using test::Bytes;
using test::Konto;

constexpr std::size_t kRec = sizeof(tBen);

// The index entry of a record, as QUSER.IDX holds it.
std::string IdxEntry(const tBen& b) {
  tBenIdx e{};
  e.Status = b.Status;
  e.Nachname = b.Nachname;
  e.Vorname = b.Vorname;
  return Bytes(e);
}

class DamagedUserFile : public test::BoxCallTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box.WriteBasics());
    box.Write("quor.cfg", "QuorPath := '\\'\r\n" + test::ModemSettings(port));
  }
  // QUSER.DAT with the second record as given, and a current QUSER.IDX that names it.
  std::string WriteUsers(const tBen& second) {
    tBen first = Konto(1, "HANS", "SYSOP", "CHEF", 'S');
    tBen third = Konto(3, "ERNA", "LANG", "WORT");
    std::string dat = Bytes(first) + Bytes(second) + Bytes(third);
    box.Write("QUSER.DAT", dat);
    std::string idx = std::string("\x03\x00", 2) + IdxEntry(first) + IdxEntry(second) + IdxEntry(third);
    box.Write("QUSER.IDX", idx);
    return dat;
  }
  std::string Record(int n) const { return box.Read("QUSER.DAT").substr(static_cast<std::size_t>(n - 1) * kRec, kRec); }
  // Logs in as KARL MEIER (password GEHEIM), logs out at once and waits until his record carries
  // the stamp of the call.
  bool LoginAndWaitForTheWrite() {
    std::size_t m = C().received.size();
    C().Send("j");
    if (!C().WaitFor("Ihr Name      : ", 20, m)) return false;
    m = C().received.size();
    C().Send("Karl Meier\r");
    if (!C().WaitFor("Ihr Password  : ", 20, m)) return false;
    m = C().received.size();
    C().Send("geheim\r");
    if (!C().WaitFor("Eingabe: ", 20, m)) return false;
    C().Send("!");
    for (double end = test::Seconds() + 20; test::Seconds() < end;) {
      std::string rec = Record(2);
      tBen b{};
      if (rec.size() == kRec) std::memcpy(&b, rec.data(), kRec);
      if (b.LetzterAnruf != 0) return true;
      C().Pump(0.1);
    }
    return false;
  }
};

TEST_F(DamagedUserFile, NumberFieldIsRepairedAndNoOtherRecordIsTouched) {
  std::string noise(kRec, '\0');
  std::uint32_t x = 4711;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* what;
    int number;     // the number field of record 2; 0x10000 for the random record
    bool login;     // KARL MEIER can log in on it
  } cases[] = {{"zero", 0, true},           {"negative", -1, true}, {"far beyond", 300, true},
               {"another's", 1, true},      {"random bytes", 0x10000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tBen second = Konto(2, "KARL", "MEIER", "GEHEIM");
    if (c.number == 0x10000) std::memcpy(&second, noise.data(), kRec);
    else second.Nummer = static_cast<std::int16_t>(c.number);
    std::string before = WriteUsers(second);
    box.Write("QCall.Log", "");

    ASSERT_TRUE(quor.Start(box.dir, {}, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}}));
    line = test::Ring(port, test::kErsteFrage, 60);
    quor.DrainOutput();
    ASSERT_NE(line, nullptr) << "the box did not start: " << quor.output << Log();
    EXPECT_NE(Log().find("QUSER.DAT: Satz 2 trug die Nummer " + std::to_string(second.Nummer) +
                         ", berichtigt auf 2"), std::string::npos) << Log();
    if (c.login) {
      EXPECT_TRUE(LoginAndWaitForTheWrite()) << C().received << Log();
    }
    line.reset();
    quor.Kill();

    std::string after = box.Read("QUSER.DAT");
    ASSERT_EQ(after.size(), 3 * kRec);
    EXPECT_EQ(after.substr(0, kRec), before.substr(0, kRec));
    EXPECT_EQ(after.substr(2 * kRec), before.substr(2 * kRec));
    tBen b{};
    std::memcpy(&b, after.data() + kRec, kRec);
    EXPECT_EQ(b.Nummer, 2);
    EXPECT_EQ(b.Nachname.str(), second.Nachname.str());
    EXPECT_EQ(Log().find("Fehler"), std::string::npos) << Log();
  }
}

}  // namespace
}  // namespace quor
