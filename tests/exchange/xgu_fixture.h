// The group and user commands on the command file's box: Eva Strauß (user 4) as the caller, or a
// sysop, a box or a gateway; each command's new LOG lines, and what the outfile got.
#pragma once

#include <string>

#include "exchange/export_fixture.h"
#include "exchange/q7taugrp.h"
#include "exchange/q7tauusr.h"
#include "messages/q7empf.h"

namespace quor::test {

class KommandoTest : public ExportTest {
 protected:
  static inline bool sysop = false;
  std::size_t gelesen = 0;

  void SetUp() override {
    ExportTest::SetUp();
    TauGrpInit();
    TauUsrInit();
    Als(4, false);
    gelesen = Log().size();
  }
  void Als(std::int16_t nr, bool istSysop) {
    AktUser->Nummer = nr;
    TauschPartnerArt = PartnerArt(nr);
    sysop = istSysop;
    DialogHooks.istSysop = [] { return sysop; };
  }
  // The lines the command wrote into the LOG; "<unbekannt>" when it did not know it.
  std::string Cmd(const std::string& zeile) {
    const Text z = Utf8ToCp437(zeile);
    const bool bekannt = (z[0] == 'G' || z[0] == 'g') ? GruppenKommando(z) : UserKommando(z);
    const std::string log = Log();
    std::string neu = Cp437ToUtf8(log.substr(gelesen));
    gelesen = log.size();
    return bekannt ? neu : "<unbekannt>" + neu;
  }
  // The reply blocks written into the outfile so far.
  std::string Out() { return Cp437ToUtf8(Ausgabe()); }
};

}  // namespace quor::test
