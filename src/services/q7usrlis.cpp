#include "services/q7usrlis.h"

#include <string_view>
#include <utility>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7netadr.h"

namespace quor {

namespace {

struct UsrLisState {
  std::uint8_t ZugangAb = 0;
  bool Baudrate = true;
  bool Inaktivitaet = true;
  bool SortiereIUU = true;
  bool SortiereIUS = true;
  tUsrLisHooks hooks;
};
UsrLisState gLis;

constexpr std::string_view kKlassen = "GNUZMS";

struct tSpeed {
  std::int32_t ab;
  char zeichen;
};
constexpr tSpeed kSpeeds[] = {{64000, 'I'}, {38400, 'H'}, {28800, '8'}, {19200, 'S'}, {14400, '4'},
                              {9600, '9'},  {2400, '2'},  {1200, '1'},  {300, '3'},   {0, 'T'}};

std::uint16_t Beitrag() { return gLis.hooks.beitragsLevel(); }

char AnrufMarke(const tBen& b) {
  if (static_cast<int>(Heute) - static_cast<int>(b.LetzterAnruf) > 27) return '-';
  const int c = b.Anrufe;
  if (c >= 1 && c <= 9) return ' ';
  if (c >= 10 && c <= 25) return '+';
  if (c >= 26 && c <= 199) return '#';
  return '*';
}

char SpeedMarke(std::int32_t speed) {
  if (speed == 0) return 'T';
  for (const tSpeed& s : kSpeeds)
    if (s.ab <= speed) return s.zeichen;
  return 'T';
}

char ZahlerMarke(const tBen& b) {
  if (Beitrag() >= 1 && b.Zahler) return '$';
  if (Beitrag() >= 4 && b.Anrufe > 25) return '/';
  return ' ';
}

// Away for ten times the average interval between calls. A record whose first call lies after
// its last one has no interval: no mark.
char InaktivMarke(const tBen& b) {
  const double teiler = static_cast<double>(b.LetzterAnruf) - b.ErsterAnruf + 1;
  if (teiler == 0) return ' ';
  const double r = static_cast<double>(b.Anrufe) * (static_cast<double>(Heute) - b.LetzterAnruf) / teiler;
  return r >= 10 ? '?' : ' ';
}

bool Sichtbar(const tBen& b, bool extended) {
  return extended || (b.Geschlecht != 'P' && !b.Versteckt);
}

bool NamePasst(const Text& nach, const Text& vor, const tUserListArgs& a) {
  return NameMatches(nach, a.nachname) && NameMatches(vor, a.vorname);
}

bool FilterPasst(const tBen& b, const tUserListArgs& a) {
  switch (a.mode) {
    case '#': return b.Nummer >= a.start;
    case 'N': return NamePasst(b.Nachname.str(), b.Vorname.str(), a);
    case 'D': return static_cast<std::int16_t>(b.ErsterAnruf.get()) >= static_cast<std::int16_t>(a.datum);
    case 'P': return a.plz.empty() || PlzPasst(b.PLZ.str(), a.plz);
    case 'R': return UpCaseStr(b.Rechner.str()).find(a.system) != Text::npos;
    case 'L': return b.Zahler;
    default: return true;
  }
}

bool Abgebrochen() { return AbortFlag != 0 || BreakFlag != 0; }

void Legende(TextDev& f, std::int32_t n) {
  if (n > 0 && !Abgebrochen()) ListenLegende(f);
}

tUserListArgs AbNummerEins(tUserListArgs a) {
  if (a.start == 0) a.start = 1;
  return a;
}

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

}  // namespace

std::uint8_t& UserlisteZugangAb = gLis.ZugangAb;
bool& UserlisteBaudrate = gLis.Baudrate;
bool& UserlisteInaktivitaet = gLis.Inaktivitaet;
bool& UserlisteSortiereIUU = gLis.SortiereIUU;
bool& UserlisteSortiereIUS = gLis.SortiereIUS;
tUsrLisHooks& UsrLisHooks = gLis.hooks;

bool UserListErlaubt() { return gLis.hooks.userKlasse() >= UserlisteZugangAb; }

Text DatumKurz(std::uint16_t tag) {
  int d = 0, m = 0, y = 0;
  DayToDate(tag < MinDay ? MinDay : tag, d, m, y);
  return ZeroPad2(d) + ZeroPad2(m) + ZeroPad2(y % 100);
}

bool PlzPasst(const Text& gespeichert, const Text& gebiet) {
  std::size_t ab = 0;
  if (gebiet.find('-') == Text::npos) {
    const std::size_t strich = gespeichert.find('-');
    if (strich != Text::npos) ab = strich + 1;
  }
  return gespeichert.substr(ab, gebiet.size()) == gebiet;
}

void UserListZeile(TextDev& f, bool extended, tBen& rec, std::int32_t& count) {
  if (count == 0) {
    TxWriteLn(f, "Name                      PLZ      Ort               Alter Betr.syst. Nr.");
    if (extended)
      TxWriteLn(f, " GSP $Datum   seit zuletzt Anrufe  Straße               Telefon"_cp);
    TxWriteLn(f);
  }
  ++count;
  Text s = PadRight(DialogHooks.benutzerName(rec.Nummer, 25), 26);
  s += PadRight(rec.PLZ.str(), 9);
  s += PadRight(NameCase(rec.Ort.str()), 21);
  s += rec.Alter == 0 ? Text(2, ' ') : PadLeft(IntToStr(rec.Alter), 2);
  s += " " + PadRight(rec.Rechner.str(), 10);
  s += PadLeft(IntToStr(rec.Nummer), 4) + " ";
  s += UserlisteAnrufzaehler ? AnrufMarke(rec) : ' ';
  if (rec.SpeedAlt != 0) rec.Baud = rec.SpeedAlt.get();
  s += UserlisteBaudrate ? SpeedMarke(rec.Baud) : ' ';
  s += UserlisteZahlerStatus ? ZahlerMarke(rec) : ' ';
  s += UserlisteInaktivitaet ? InaktivMarke(rec) : ' ';
  TxWriteLn(f, s);
  if (!extended) return;
  Text z = " ";
  z += rec.Geschlecht;
  z += rec.Status == 'N' ? ' ' : rec.Status;
  z += rec.Promi == 1 ? 'U' : rec.Promi == 2 ? 'Z' : ' ';
  z += rec.Zahler ? " $" + DatumKurz(rec.ZahlTag) : Text(8, ' ');
  z += " " + DatumKurz(rec.ErsterAnruf) + " " + DatumKurz(rec.LetzterAnruf);
  z += " #" + PadLeft(IntToStr(rec.Anrufe), 5) + "  ";
  z += PadRight(NameCase(rec.Strasse.str()), 21) + rec.Telefon.str();
  TxWriteLn(f, z);
}

void ListenLegende(TextDev& f) {
  TxWriteLn(f);
  if (UserlisteAnrufzaehler) {
    TxWrite(f, "Anrufzahl: - +#*\r\n");
    TxWriteLn(f);
  }
  if (UserlisteZahlerStatus) {
    if (Beitrag() >= 1) TxWrite(f, "Beitrag bezahlt: $");
    if (Beitrag() >= 4) TxWrite(f, ", muß noch zahlen: /"_cp);
    TxWriteLn(f);
  }
  if (UserlisteInaktivitaet) {
    TxWrite(f, "? scheint z.Z. inaktiv zu sein\r\n\r\n");
    TxWriteLn(f);
  }
}

std::int32_t UserListSuche(TextDev& f, bool extended, bool batch, const tUserListArgs& args) {
  const tUserListArgs a = AbNummerEins(args);
  std::int32_t count = 0;
  ResetUser();
  bool walk = true;
  if (a.mode == '#' && a.start > 1) walk = a.start - 1 <= UserCount && GetULD(a.start - 1) != nullptr;
  while (walk && BreakFlag == 0) {
    tBen* b = NextUser();
    if (b == nullptr) break;
    if (UserOk(b) && Sichtbar(*b, extended) && FilterPasst(*b, a)) UserListZeile(f, extended, *b, count);
    if (!batch) CheckLineAndChat();
  }
  Legende(f, count);
  return count;
}

std::int32_t UserListSortiert(TextDev& f, bool extended, bool batch, const tUserListArgs& args) {
  const tUserListArgs a = AbNummerEins(args);
  struct tKey {
    std::int16_t nr;
    Text text;
  };
  std::vector<tKey> keys;
  std::vector<int> order(1, 0);
  keys.reserve(static_cast<std::size_t>(UserCount > 0 ? UserCount : 0));
  auto add = [&](std::int16_t nr, const Text& nach, const Text& vor) {
    keys.push_back({nr, LeftStr(UpCaseStr(DeUmlaut(nach)) + " " + UpCaseStr(DeUmlaut(vor)), 30)});
    order.push_back(static_cast<int>(keys.size()) - 1);
  };
  if (a.mode == 'A' || a.mode == '#' || a.mode == 'N') {
    for (std::int32_t n = a.mode == 'N' ? 1 : a.start;; ++n) {
      const tBenIdx* e = GetUserIdx(n);
      if (e == nullptr) break;
      if (!UserOk(e)) continue;
      if (a.mode == 'N' && !NamePasst(e->Nachname.str(), e->Vorname.str(), a)) continue;
      add(static_cast<std::int16_t>(n), e->Nachname.str(), e->Vorname.str());
    }
  } else {
    ResetUser();
    const std::uint16_t total = static_cast<std::uint16_t>(UserCount);
    if (!batch) BalkenStart("Benutzerliste", total);
    std::uint16_t i = 0;
    while (BreakFlag == 0) {
      tBen* b = NextUser();
      if (b == nullptr) break;
      if (!batch) BalkenSchritt(++i);
      if (UserOk(b) && FilterPasst(*b, a)) add(b->Nummer, b->Nachname.str(), b->Vorname.str());
    }
    if (!batch) {
      BalkenEnde();
      TxWriteLn(CallerText);
    }
  }
  const int k = static_cast<int>(keys.size());
  QuickSort(
      1, k, [&](int i, int j) { return keys[order[i]].text <= keys[order[j]].text; },
      [&](int i, int j) { std::swap(order[i], order[j]); });
  std::int32_t count = 0;
  for (int p = 1; p <= k && BreakFlag == 0; ++p) {
    tBen* b = GetULD(keys[order[p]].nr);
    if (b != nullptr && Sichtbar(*b, extended)) UserListZeile(f, extended, *b, count);
    if (!batch) CheckLineAndChat();
  }
  Legende(f, count);
  return count;
}

void UserListDialog(char mode, bool sortiert) {
  Zeile();
  tUserListArgs a;
  a.mode = mode;
  auto frage = [](const Text& prompt, int n, void (*hilfe)()) {
    for (;;) {
      Text s = InputPrompt(prompt, n);
      if (s != "?") return s;
      hilfe();
    }
  };
  switch (mode) {
    case '#':
      a.start = InputInt("Ab welcher Nummer", 1);
      if (a.start <= 0) a.start = 1;
      break;
    case 'D': {
      Text d;
      DatumEingeben(d, false);
      if (d.empty()) return;
      a.datum = ParseDate(d);
      break;
    }
    case 'N':
      for (;;) {
        Text s = frage("Welchen Namen suchen", 30, HilfeNamen);
        if (s.empty()) return;
        Text box;
        SplitAdr(s, a.vorname, 15, a.nachname, 25, box, 255);
        if (!a.vorname.empty() && !a.nachname.empty() && box.empty()) break;
        TxWrite(CallerText, "Bitte \"Vorname Nachname\" eingeben!!!\a");
        Zeile();
      }
      break;
    case 'P':
      a.plz = frage("Welches PLZ-Gebiet", 8, HilfePlzGebiet);
      break;
    case 'R':
      a.system = frage("Welches Betriebssystem", 10, HilfeBetriebssystem);
      break;
    default:
      break;
  }
  if (mode != 'A') Zeile();
  const bool extended = DialogHooks.istSysop();
  const std::int32_t n = sortiert ? UserListSortiert(CallerText, extended, false, a)
                                  : UserListSuche(CallerText, extended, false, a);
  if (BreakFlag == 0) {
    if (mode == '#') {
      if (UserCount < a.start) Zeile("Es gibt nur " + IntToStr(UserCount) + " Benutzer.");
    } else if (n == 0) {
      Zeile("Niemanden gefunden.");
    } else if (n > 5) {
      Zeile();
      Zeile(IntToStr(n) + " Benutzer gefunden.");
    }
  }
  BreakFlag = 0;
  AbortFlag = 0;
}

void UserListMenue() {
  PushStatus("benutzerliste");
  bool sortiert = false;
  for (;;) {
    tMenu m{"Benutzerliste", "(A)lle Benutzer", "Nach (N)amen suchen", "Ab (#)Nummer des Benutzers",
            "Ab (D)atum des Einloggen", "Nach (P)LZ suchen", "Nach Bet(R)iebssystem suchen",
            sortiert ? "(S)ortierung: alphabetisch" : "(S)ortierung: numerisch"};
    const bool zahler = Beitrag() >= 2 && UserlisteZahlerStatus;
    if (zahler) m.push_back("Beitragszahler-(L)iste");
    m.push_back("(Z)urück zum Hauptmenü"_cp);
    const char key = MenueAuswahl(m);
    if (key == 'Z') break;
    if (key == 'S') {
      sortiert = !sortiert;
      Zeile();
      TxWrite(CallerText, "Die Liste wird nun ");
      Zeile(sortiert ? "alphabetisch sortiert ausgegeben." : "in der Reihenfolge der Benutzernummern ausgegeben.");
    } else if (Text("AN#DPR").find(key) != Text::npos || (key == 'L' && zahler)) {
      UserListDialog(key, sortiert);
    }
  }
  PopStatus();
}

void UsrLisInit() {
  InitModule("q7usrlis");
  gLis = UsrLisState{};
  ConfigLabel("Benutzerliste");
  const char c = ConfigChar("Userliste.ZugangAb", 'G');
  const auto p = kKlassen.find(static_cast<char>(UpCaseChar(static_cast<unsigned char>(c))));
  if (c == '\0' || p == std::string_view::npos)
    ConfigFatal("Userliste.ZugangAb nicht in [GNUZS]!");
  else
    UserlisteZugangAb = static_cast<std::uint8_t>(p);
  UserlisteAnrufzaehler = ConfigBoolean("Userliste.Anrufzaehler", true);
  UserlisteBaudrate = ConfigBoolean("Userliste.Baudrate", true);
  UserlisteZahlerStatus = ConfigBoolean("Userliste.ZahlerStatus", true);
  UserlisteInaktivitaet = ConfigBoolean("Userliste.Inaktivitaet", true);
  GruppenlisteOeffentlich = ConfigBoolean("Gruppenliste.Oeffentlich", true);
  UserlisteSortiereIUU = ConfigBoolean("Userliste.SortiereIUU", true);
  UserlisteSortiereIUS = ConfigBoolean("Userliste.SortiereIUS", true);
}

}  // namespace quor
