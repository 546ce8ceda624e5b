// A caller in a box for the infos of the exchange: the hooks of the layers above answered by the
// test (sysop or not, the class, the local infos, a statistics report that names itself), the
// outfile and the LOG of an export at hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/q7glob.h"
#include "calls/q7utilg.h"
#include "exchange/q7tauinf.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "exchange/q7zaehl.h"
#include "line/q7term.h"
#include "messages/dialog_fixture.h"
#include "platform/dosfile.h"

namespace quor::test {

class InfosTest : public DialogTest {
 protected:
  struct Lokal {
    std::string datei, menue;
    std::uint8_t zugang = 0;
  };
  bool sysop = false;
  bool userListe = false;
  bool neuerUser = false;
  std::uint8_t klasse = 2;
  Lokal lokal[kLokInfos];
  std::string logText;  // the exchange's LOG

  void SetUp() override {
    DialogTest::SetUp();
    aktiv() = this;
    TauschInit();
    UmlautSatz = 2;
  }
  void TearDown() override {
    ZaehlSchliessen(OutFileText);
    TxClose(LogText);
    TauschInit();
    TauInfInit();
    aktiv() = nullptr;
    DialogTest::TearDown();
  }
  static InfosTest*& aktiv() {
    static InfosTest* t = nullptr;
    return t;
  }
  static tTauInfHooks Hooks() {
    tTauInfHooks h;
    h.istSysop = [] { return aktiv()->sysop; };
    h.userKlasse = [] { return aktiv()->klasse; };
    h.userListErlaubt = [] { return aktiv()->userListe; };
    h.neuerUserErlaubt = [] { return aktiv()->neuerUser; };
    h.benutzerName = [](std::int32_t n, std::size_t) { return "Benutzer " + std::to_string(n); };
    h.netzName = NetzName;
    h.sprachName = SprachName;
    h.lokalInfo = [](int i, Text& datei, Text& menue, std::uint8_t& zugang) {
      const Lokal& l = aktiv()->lokal[i];
      if (l.menue.empty()) return false;
      datei = l.datei;
      menue = l.menue;
      zugang = l.zugang;
      return true;
    };
    h.meterBericht = [](const Text& info, TextDev& d) {
      TxWriteLn(d, "Statistik " + info);
      return true;
    };
    return h;
  }
  // The module's start, the call log afresh.
  void Start() {
    log.clear();
    TauInfInit(Hooks());
    InfoStartPruefen();
  }
  void OpenExport() {
    ZaehlSchliessen(OutFileText);
    AssignZaehl(OutFileText, TauschIOPath + "OutFile.txt", TauschPuffer2);
    ASSERT_TRUE(ZaehlOeffnen(OutFileText, 'w'));
    OutFileMax = 1 << 30;
    logText.clear();
    TxOpenMemory(LogText, &logText);
    port->ClearSent();
  }
  std::string CloseExport() {
    ZaehlSchliessen(OutFileText);
    return box.Read("Tausch/IO/OutFile.txt");
  }
  static void SetTime(const Text& name, std::uint32_t packed) {
    const int h = platform::DosOpen(name, 0x42);
    ASSERT_GE(h, 0);
    platform::DosSetFTime(h, packed);
    platform::DosClose(h);
  }
};

}  // namespace quor::test
