#include "line/q7farben.h"

#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7term.h"

namespace quor {

tFarben Arbeitsfarben{};
tFarben GesicherteFarben{};
std::uint8_t FarbKategorie = 0;

namespace {

// Offset of the colour word in the user record (tBen.Farben, little-endian).
constexpr std::size_t kBenFarben = 321;

const std::uint8_t* Bytes(const tBen& u) { return reinterpret_cast<const std::uint8_t*>(&u); }
std::uint8_t* Bytes(tBen& u) { return reinterpret_cast<std::uint8_t*>(&u); }

tFarben Defaults() {
  tFarben f{};
  f[kKatHintergrund] = DefaultColours[kColBack];
  f[kKatVordergrund] = DefaultColours[kColFore];
  f[kKatTitel] = DefaultColours[kColTitle];
  f[kKatAuswahl] = DefaultColours[kColSelect];
  return f;
}

}  // namespace

void FarbenLesen(const tBen& user, tFarben& f) {
  const std::uint8_t* b = Bytes(user) + kBenFarben;
  const unsigned word = b[0] | static_cast<unsigned>(b[1]) << 8;
  f[kKatHintergrund] = static_cast<std::uint8_t>(word >> 12 & 15);
  f[kKatVordergrund] = static_cast<std::uint8_t>(word >> 8 & 15);
  f[kKatTitel] = static_cast<std::uint8_t>(word >> 4 & 15);
  f[kKatAuswahl] = static_cast<std::uint8_t>(word & 15);
}

void FarbenSchreiben(tBen& user, const tFarben& f) {
  const unsigned word = (f[kKatHintergrund] & 15u) << 12 | (f[kKatVordergrund] & 15u) << 8 |
                        (f[kKatTitel] & 15u) << 4 | (f[kKatAuswahl] & 15u);
  std::uint8_t* b = Bytes(user) + kBenFarben;
  b[0] = static_cast<std::uint8_t>(word & 0xFF);
  b[1] = static_cast<std::uint8_t>(word >> 8);
}

void FarbenPruefen(tFarben& f) {
  const std::uint8_t back = f[kKatHintergrund];
  bool damaged = false;
  for (auto c : f) damaged = damaged || c > 7;
  if (damaged || back == f[kKatVordergrund] || back == f[kKatTitel] || back == f[kKatAuswahl])
    f = Defaults();
}

void FarbenAnwenden() {
  tFarben f = Defaults();
  if (AktUser) {
    FarbenLesen(*AktUser, f);
    FarbenPruefen(f);
  }
  SetAnsiColours(f[kKatVordergrund], f[kKatHintergrund], f[kKatTitel], f[kKatAuswahl]);
  TxWrite(CallerText, Text(1, static_cast<char>(24)));
}

Text FarbName(int colour, bool mitHotkey) {
  static const Text kMitTaste[8] = {"(s)chwarz", "(r)ot",     "(g)rün"_cp, "g(e)lb",
                                    "(b)lau",    "(m)agenta", "(c)yan",    "(w)ei\x9E"};
  static const Text kOhne[8] = {"schwarz", "rot",     "grün"_cp, "gelb",
                                "blau",    "magenta", "cyan",    "wei\x9E"};
  if (colour < 0 || colour > 7) return {};
  return mitHotkey ? kMitTaste[colour] : kOhne[colour];
}

}  // namespace quor
