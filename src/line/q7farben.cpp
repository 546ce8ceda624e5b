#include "line/q7farben.h"

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7term.h"

namespace quor {

namespace {

struct FarbenState {
  tFarben Arbeitsfarben{};
  tFarben GesicherteFarben{};
  std::uint8_t FarbKategorie = 0;
  std::uint16_t UserColours = 0;
};
FarbenState gFarben;

tFarben Defaults() {
  tFarben f{};
  f[kKatHintergrund] = DefaultColours[kColBack];
  f[kKatVordergrund] = DefaultColours[kColFore];
  f[kKatTitel] = DefaultColours[kColTitle];
  f[kKatAuswahl] = DefaultColours[kColSelect];
  return f;
}

void Apply(const tFarben& f) {
  SetAnsiColours(f[kKatVordergrund], f[kKatHintergrund], f[kKatTitel], f[kKatAuswahl]);
}

}  // namespace

tFarben& Arbeitsfarben = gFarben.Arbeitsfarben;
tFarben& GesicherteFarben = gFarben.GesicherteFarben;
std::uint8_t& FarbKategorie = gFarben.FarbKategorie;
std::uint16_t& UserColours = gFarben.UserColours;
tFarbenSpeichernProc FarbenSpeichernHook = [](std::uint16_t) {};

void FarbenLesen(std::uint16_t word, tFarben& f) {
  f[kKatHintergrund] = static_cast<std::uint8_t>(word >> 12 & 15);
  f[kKatVordergrund] = static_cast<std::uint8_t>(word >> 8 & 15);
  f[kKatTitel] = static_cast<std::uint8_t>(word >> 4 & 15);
  f[kKatAuswahl] = static_cast<std::uint8_t>(word & 15);
}

void FarbenSchreiben(std::uint16_t& word, const tFarben& f) {
  word = static_cast<std::uint16_t>((f[kKatHintergrund] & 15u) << 12 |
                                    (f[kKatVordergrund] & 15u) << 8 | (f[kKatTitel] & 15u) << 4 |
                                    (f[kKatAuswahl] & 15u));
}

void FarbenPruefen(tFarben& f) {
  const std::uint8_t back = f[kKatHintergrund];
  bool damaged = false;
  for (auto c : f) damaged = damaged || c > 7;
  if (damaged || back == f[kKatVordergrund] || back == f[kKatTitel] || back == f[kKatAuswahl])
    f = Defaults();
}

void FarbenAnwenden() {
  tFarben f{};
  FarbenLesen(UserColours, f);
  FarbenPruefen(f);
  Apply(f);
  TxWrite(CallerText, Text(1, static_cast<char>(24)));
}

void FarbenSpeichern(const tFarben& choice) {
  tFarben f = choice;
  FarbenPruefen(f);
  FarbenSchreiben(UserColours, f);
  Apply(f);
  FarbenSpeichernHook(UserColours);
}

Text FarbName(int colour, bool mitHotkey) {
  static const Text kMitTaste[8] = {"(s)chwarz", "(r)ot",     "(g)rün"_cp, "g(e)lb",
                                    "(b)lau",    "(m)agenta", "(c)yan",    "(w)ei\x9E"};
  static const Text kOhne[8] = {"schwarz", "rot",     "grün"_cp, "gelb",
                                "blau",    "magenta", "cyan",    "wei\x9E"};
  if (colour < 0 || colour > 7) return {};
  return mitHotkey ? kMitTaste[colour] : kOhne[colour];
}

void FarbenUnitInit() { gFarben = FarbenState{}; }

}  // namespace quor
