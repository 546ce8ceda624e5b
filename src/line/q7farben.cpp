#include "line/q7farben.h"

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "line/q7text.h"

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

namespace {

const Text kKategorien =
    "(H)intergrund       (V)ordergrund       Menü(T)itel         (A)uswahlzeichen"_cp;
constexpr char kKategorieKeys[4] = {'H', 'V', 'T', 'A'};
constexpr char kFarbKeys[8] = {'S', 'R', 'G', 'E', 'B', 'M', 'C', 'W'};

void Out(const Text& s) { TxWrite(CallerText, s); }
void At(int column, int row) {
  Out(CursorPosCode(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)));
}

void Eintrag(int k, int c) {
  At(k * 18 + 2, c + 6);
  Out("(");
  Out(Arbeitsfarben[k] == c ? Text("\x1c*\x1d") : Text(" "));
  Out(") ");
  Out(k == FarbKategorie ? MarkHotkeys(FarbName(c, true)) : FarbName(c, false));
}

void Spalte(int k) {
  for (int c = 0; c < 8; ++c) Eintrag(k, c);
}

void Bildschirm() {
  Out("\x18\x12");
  At(1, 2);
  Out("\x1cTerminalfarben einstellen\x1d");
  At(1, 4);
  Out(MarkHotkeys(kKategorien));
  for (int k = 0; k < 4; ++k) Spalte(k);
  At(1, 15);
  Out(MarkHotkeys("(Z)urück, "_cp) +
      "Kategorie oder Farbe wählen (<esc>=Abbruch, <Leertaste>=anzeigen)"_cp);
}

int KeyIndex(const char* keys, int n, unsigned char key) {
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(keys[i]) == key) return i;
  return -1;
}

}  // namespace

void TerminalFarben() {
  FarbenLesen(UserColours, Arbeitsfarben);
  GesicherteFarben = Arbeitsfarben;
  FarbKategorie = 0;
  AbortFlag = BreakFlag = 0;
  Bildschirm();
  PushStatus("Terminalfarben");
  for (bool weiter = true; weiter;) {
    PagingReset();
    const unsigned char key = UpCaseChar(CallerReadKey());
    // A ^C or ^X that came while the screen was written ends the menu as it stands.
    if (AbortFlag || BreakFlag) {
      AbortFlag = BreakFlag = 0;
      break;
    }
    if (int k = KeyIndex(kKategorieKeys, 4, key); k >= 0) {
      if (k != FarbKategorie) {
        const int alt = FarbKategorie;
        FarbKategorie = static_cast<std::uint8_t>(k);
        Spalte(alt);
        Spalte(k);
      }
    } else if (int c = KeyIndex(kFarbKeys, 8, key); c >= 0) {
      const int k = FarbKategorie, alt = Arbeitsfarben[k];
      if (c != alt) {
        Arbeitsfarben[k] = static_cast<std::uint8_t>(c);
        Eintrag(k, alt);
        Eintrag(k, c);
      }
    } else if (key == ' ') {
      FarbenPruefen(Arbeitsfarben);
      Apply(Arbeitsfarben);
      Bildschirm();
    } else if (key == 'Z' || key == ctl::CR) {
      FarbenSpeichern(Arbeitsfarben);
      weiter = false;
    } else if (key == ctl::ESC) {
      Arbeitsfarben = GesicherteFarben;
      FarbenPruefen(Arbeitsfarben);
      Apply(Arbeitsfarben);
      weiter = false;
    }
  }
  TxFlush(CallerText);
  PopStatus();
}

void FarbenUnitInit() { gFarben = FarbenState{}; }

}  // namespace quor
