// The file-area caller of ProneuTest with an area of entries and descriptions written by the test,
// the selection context reset to it and every list line going straight to the caller.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/q7str.h"
#include "files/proneu_fixture.h"
#include "files/q7prlist.h"
#include "files/q7prwahl.h"
#include "line/q7devio.h"
#include "platform/memfree.h"

namespace quor::test {

// An entry uploaded 100 days before the fixture's today.
inline tProgFile ListEntry(std::uint16_t nr, const Text& name = "", std::uint8_t sys = 1, std::uint8_t typ = 0,
                           std::int16_t downloads = 0) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = name.empty() ? "F" + std::to_string(nr) + ".ZIP" : name;
  e.Tag = static_cast<std::uint16_t>(DayNumber(2, 3, 26) - 100);
  e.Krit[0] = sys;
  e.Krit[1] = typ;
  e.Downloads = downloads;
  e.Groesse = 1000;
  e.Absender = 2;
  e.AbsenderText = "Bert Test";
  e.DokuOffset = -1;
  return e;
}

class ListsTest : public ProneuTest {
 protected:
  tAuswahl a;

  void SetUp() override {
    ProneuTest::SetUp();
    Heute = DayNumber(2, 3, 26);
    NeuFilesLaden();
    ListeDirekt = true;
    PageLength = UserPageLength = 0;
    platform::SetLargestFreeBlock(16 << 20);
  }
  void TearDown() override {
    platform::UseHostFigures();
    ProneuTest::TearDown();
  }
  // The entry and description files of the area, then the area made current and the context reset.
  void Fill(std::int16_t area, std::vector<tProgFile> entries, const std::map<int, std::vector<Text>>& doku = {}) {
    std::string par, dat;
    for (tProgFile& e : entries) {
      auto d = doku.find(e.Nummer);
      if (d != doku.end()) {
        dat += ".$" + e.Name.str() + "," + std::to_string(e.Nummer - 1) + "\r\n";
        e.DokuOffset = static_cast<std::int32_t>(dat.size());
        for (const Text& z : d->second) dat += z + "\r\n";
      }
      par += Bytes(e);
    }
    WriteHostFile(platform::MapPath(ParName(area) + ".par"), par);
    WriteHostFile(platform::MapPath(ParName(area) + ".dat"), dat);
    a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(area));
    AuswahlReset(a);
  }
  // n entries numbered 1..n of the system 1.
  void FillN(std::int16_t area, int n) {
    std::vector<tProgFile> es;
    for (int i = 1; i <= n; ++i) es.push_back(ListEntry(static_cast<std::uint16_t>(i)));
    Fill(area, es);
  }
  // The numbers of the entries in a list's lines, in order ("12   DOS ..." or " 1.  12   ...").
  static std::vector<int> Numbers(const std::string& s, bool hit = false) {
    std::vector<int> out;
    std::size_t p = 0;
    while (p < s.size()) {
      std::size_t e = s.find("\r\n", p);
      std::string line = s.substr(p, e == std::string::npos ? std::string::npos : e - p);
      p = e == std::string::npos ? s.size() : e + 2;
      std::size_t at = line.find_first_of("0123456789");
      if (hit) at = line.size() > 5 ? 5 : std::string::npos;
      if (at == std::string::npos || line.find(".ZIP") == std::string::npos) continue;
      out.push_back(std::stoi(line.substr(at)));
    }
    return out;
  }
  std::vector<int> Loaded() const {
    std::vector<int> out;
    for (int i = 1; i <= ListeAnzahl; ++i) out.push_back(ListeNummern[static_cast<std::size_t>(i)].Nummer);
    return out;
  }
};

}  // namespace quor::test
