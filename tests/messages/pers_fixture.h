// Eva Strauss (user 4) on a fake line in a box with personal messages made through the store's
// own procedures; what she was shown, and the bases as they are on disk.
#pragma once

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/q7time.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "line/q7devio.h"
#include "messages/dialog_fixture.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "store/q7disk.h"
#include "store/qndef.h"

namespace quor::test {

class PersTest : public DialogTest {
 protected:
  std::uint16_t heute = 0;

  void SetUp() override {
    DialogTest::SetUp();
    UserPageLength = 0;
    PageLength = 0;
    AktUserNr = 4;
    AktUserName = "Eva Strauss";
    ZeitLimit = HartesLimit = 60;
    heute = Today();
  }

  // A personal message with its text behind the header lines of the author's name; the status
  // as given, changed five days ago, no status report pending. Its number.
  static std::uint16_t Pm(std::int16_t autor, std::int16_t an, const Text& betreff, const Text& body,
                          char zustand = 'N', std::uint16_t tag = 0, std::uint16_t minuten = 540,
                          const Text& von = "") {
    tPar h{};
    h.Art = 'P';
    h.Autor = autor;
    h.Empfaenger = an;
    h.Betreff = betreff;
    h.Tag = tag != 0 ? tag : Today();
    h.Minuten = minuten;
    h.Zustand = 'N';
    const Text name = !von.empty() ? von : DialogHooks.benutzerName(autor, 60) + AtOwnBox;
    const Text text = "Von : " + name + " (Mi, 23.12.26 09:00)\rAn  : " +
                      DialogHooks.benutzerName(an, 60) + AtOwnBox + "\r\r" + body + "\r\x1A";
    MsgEintragen('P', h, text.data(), static_cast<std::uint16_t>(text.size()));
    Setze(h.Nummer, zustand);
    return h.Nummer;
  }
  static void Setze(std::uint16_t n, char zustand) {
    tPar p = *GetParDir('P', 'N', n);
    p.Zustand = zustand;
    p.ZustandTag = static_cast<std::uint16_t>(Today() - 5);
    p.ZustandZeit = 100;
    PutPar(p, 2);
  }
  static tPar Kopf(std::uint16_t n) { return Kopf('P', n); }
  static tPar Kopf(char kind, std::uint16_t n) { return *GetParDir(kind, 'N', n); }

  // The messages of a kind, with their texts.
  static std::vector<std::pair<tPar, std::string>> Stored(char kind) {
    std::vector<std::pair<tPar, std::string>> r;
    ResPar(kind);
    for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
      tPar rec = *p;
      r.emplace_back(rec, std::string(GetData(rec)));
    }
    return r;
  }

  // The subjects of the messages shown, in order.
  static std::vector<std::string> Gezeigt(const std::string& out) {
    std::vector<std::string> r;
    static const std::regex kZeile("Wg\\. : ([^\r]*)\r\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), kZeile); it != std::sregex_iterator(); ++it)
      r.push_back((*it)[1]);
    return r;
  }
  static int Count(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  }
};

}  // namespace quor::test
