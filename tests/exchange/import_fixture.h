// The import on a box of its own: the caller Eva Strauß (user 4) or a box or gateway account, the
// exchange's date the fake clock's, the LOG and the CMD file in memory.
#pragma once

#include <string>
#include <vector>

#include "base/q7time.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7tausch.h"
#include "line/q7term.h"
#include "line/q7devio.h"
#include "messages/dialog_fixture.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor::test {

class ImportTest : public DialogTest {
 protected:
  std::string logBuf, cmdBuf;

  void SetUp() override {
    DialogTest::SetUp();
    *AktUser = *GetULD(4);
    UmlautSatz = 2;
    PageLength = 0;  // as the exchange runs
    Als(4);
    TauschHooks.anzeigeName = [] { return "Eva Strauß"_cp; };
  }
  void TearDown() override {
    TxClose(LogText);
    TxClose(CmdText);
    TxClose(InFileText);
    DialogTest::TearDown();
  }
  // The caller of the exchange: a user, a box (-1000 - n) or a gateway.
  void Als(std::int16_t nr) {
    AktUser->Nummer = nr;
    TauschPartnerArt = PartnerArt(nr);
  }
  // Lines joined with CR LF; the closing "#" is the caller's business.
  static std::string Zeilen(const std::vector<std::string>& z) {
    std::string s;
    for (const std::string& l : z) s += l + "\r\n";
    return s;
  }
  // Imports the infile; the LOG it wrote.
  std::string Import(const std::string& infile) {
    logBuf.clear();
    cmdBuf.clear();
    TauschDatum = Today();
    TauschZeit = MinutesNow();
    TxOpenMemory(LogText, &logBuf);
    TxOpenMemory(CmdText, &cmdBuf);
    TxOpenMemory(InFileText, nullptr, infile);
    ImportMitt();
    return logBuf;
  }
  std::string Import(const std::vector<std::string>& z) { return Import(Zeilen(z)); }
  static bool Hat(const std::string& log, const std::string& zeile) {
    return log.find(zeile + "\r\n") != std::string::npos;
  }
  static std::uint16_t Anzahl(char kind) {
    ResPar(kind);
    std::uint16_t n = 0;
    while (NextPar() != nullptr) ++n;
    return n;
  }
  // The stored text of message n, header lines included.
  static std::string TextVon(char kind, std::uint16_t n) {
    ResPar(kind);
    const tPar* p = GetPar(kind, n);
    return p == nullptr ? "<fehlt>" : std::string(GetData(*p));
  }
  static tPar Kopf(char kind, std::uint16_t n) {
    ResPar(kind);
    const tPar* p = GetPar(kind, n);
    return p == nullptr ? tPar{} : *p;
  }
  // The body behind the header lines.
  static std::string Body(char kind, std::uint16_t n) {
    const std::string t = TextVon(kind, n);
    const std::size_t e = t.find("\r\r");
    return e == std::string::npos ? t : t.substr(e + 2);
  }
};

}  // namespace quor::test
