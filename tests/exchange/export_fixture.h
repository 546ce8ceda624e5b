// An exchange prepared up to its commands on a box of its own (the caller Eva Strauß, user 4,
// umlaut set 2), with what the export and the command file write: the outfile behind its #HEAD
// block, the LOG and the FIX records.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/q7glob.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7tauexp.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "exchange/q7zaehl.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "messages/dialog_fixture.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor::test {

class ExportTest : public DialogTest {
 protected:
  std::size_t kopf = 0;  // bytes of the #HEAD block

  void SetUp() override {
    DialogTest::SetUp();
    tBen* b = GetULD(4);
    b->UmlautSatz = 2;
    PutUL();
    *AktUser = *GetULD(4);
    UmlautSatz = 2;
    PageLength = 0;  // as the exchange runs
    TauschInit();
    TauCmdInit();
    TauExpInit();
    Frisch();
  }
  void TearDown() override {
    ZaehlSchliessen(OutFileText);
    TauschInit();
    DialogTest::TearDown();
  }
  // A new exchange: empty outfile, LOG, CMD and FIX; no limit.
  void Frisch() {
    if (OutFileText.isOpen) TauschPacken();
    DirLeeren(TauschIOPath, "");
    DirLeeren(BatchWorkPath, "");
    box.Write("Tausch/InFile.$$$", "#\r\n");
    ASSERT_TRUE(TauschVorbereiten(false, -1, ""));
    kopf = static_cast<std::size_t>(ZaehlerStand());
    OutFileMax = 0x7FFFFFFF;
    ExportAuswahl = 0;
    TsModus = false;
  }
  // What the outfile holds behind #HEAD once the export ran.
  std::string Export() {
    ExportMitt();
    return Ausgabe();
  }
  std::string Ausgabe() {
    ZaehlSchliessen(OutFileText);
    return box.Read("Tausch/IO/OutFile.txt").substr(kopf);
  }
  std::string Log() {
    TxFlush(LogText);
    return box.Read("Tausch/IO/LOG");
  }
  std::string FixBytes() { return box.Read("Batch/FIX"); }
  static std::string Fix(std::uint16_t n, std::uint8_t z) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(z)};
  }

  // A personal message from author to recipient.
  static std::uint16_t Pm(std::int16_t von, std::int16_t an, char zustand, const std::string& text,
                          std::uint16_t tag, std::uint16_t minuten, const char* betreff = "Betreff") {
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = von;
    rec.Empfaenger = an;
    rec.Zustand = zustand;
    rec.Tag = tag;
    rec.Minuten = minuten;
    rec.Betreff = betreff;
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return rec.Nummer;
  }
};

}  // namespace quor::test
