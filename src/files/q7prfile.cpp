#include "files/q7prfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "line/q7hilftxt.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/cp437.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct PrFileState {
  std::array<std::uint8_t, kKritPlaetze> werte{};
  std::array<bool, 5> buchstaben{false, true, false, false, false};
};
PrFileState gF;

constexpr char kHellAn = 23, kHellAus = 24;
constexpr std::uint16_t kAbgeholt = 0x8000;

std::int16_t Ich() { return DialogHooks.aktUserNr(); }
Text Name(std::int32_t n, std::size_t max) { return DialogHooks.benutzerName(n, max); }
std::uint16_t Wort(lei16 w) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(w)); }

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }

// Every occurrence of `such` (upper case) in the line, between highlight on and off.
Text Markiere(const Text& s, const Text& such) {
  if (such.empty()) return s;
  Text out = s, upper = UpCaseStr(s);
  std::size_t p = 0;
  while ((p = upper.find(such, p)) != Text::npos) {
    for (Text* t : {&out, &upper}) {
      t->insert(p + such.size(), 1, kHellAus);
      t->insert(p, 1, kHellAn);
    }
    p += such.size() + 2;
  }
  return out;
}

// The line to its destination; a failed write is remembered for the list generator.
void Schreibe(const Text& s, tAuswahl& a) {
  Text line = a.Maschinell ? ":" + s : s;
  if (ListeDirekt) {
    TxWriteLn(CallerText, line);
    return;
  }
  if (a.ListText == nullptr || !WriteLnText(*a.ListText, line)) ListeSchreibFehler = true;
}

// The mark behind a name in the personal area: " *" or two blanks.
Text Stern(bool b) { return b ? " *" : "  "; }

Text NamensSpalte(const tProgFile& e, std::int16_t ich) {
  if (AktPrgTeil != kAreaPers)
    return PadRight(StripParens(KriteriumBezeichnung(1, e.Krit[0])), 8) + " ";
  bool fremdGeholt = EmpfaengerIndex(e, ich, true) == 0;
  if (TaggForm) {
    Text von = e.Absender > 0 ? Name(e.Absender, 18) : e.AbsenderText.str();
    bool stern = e.Absender == ich ? AlleAbgeholt(e) : fremdGeholt;
    return PadRight("Von " + von + Stern(stern), 25);
  }
  bool stern = e.Absender == ich || AlleBearbeiten ? AlleAbgeholt(e) : fremdGeholt;
  return PadRight("Von " + Name(e.Absender, 18) + Stern(stern), 25);
}

void MaschinenZeilen(tAuswahl& a, const tProgFile& e) {
  std::int16_t ich = Ich();
  if (a.Bereich == kAreaPers && e.Absender != ich && EmpfaengerIndex(e, ich, false) == 0) return;
  EintragZeile("#" + FileIdText(e, a.Slot), a);
  if (a.Bereich == kAreaPers) {
    for (lei16 w : e.User)
      if (w != 0) EintragZeile("A" + Name(Wort(w) & 0x7FFF, 50), a);
  } else if (a.Bereich != kAreaOeff) {
    EintragZeile("G" + GrupName(a.Bereich), a);
  }
  EintragZeile("N" + IntToStr(e.Nummer), a);
  EintragZeile("F" + e.Name.str(), a);
  EintragZeile("L" + IntToStr(e.Groesse), a);
  EintragZeile("S" + e.AbsenderText.str(), a);
  EintragZeile("E" + ZeitStempel(e.Tag, e.Minute), a);
  EintragZeile("C" + IntToStr(e.Downloads), a);
  if (e.LetzterDownload != 0) EintragZeile("D" + ZeitStempel(e.LetzterDownload, 0), a);
  EintragZeile("P" + ProgDatPruef, a);
  static constexpr const char* kKlassenKz[] = {"KB", "KT", "KS", "KC"};
  for (int c = 1; c <= 4; ++c)
    if (e.Krit[c - 1] > 0)
      EintragZeile(Text(kKlassenKz[c - 1]) + IntToStr(e.Krit[c - 1]) + ":" +
                       KriteriumBezeichnung(c, e.Krit[c - 1]), a);
  tProgDoku doku;
  DokuLesen(a.Slot, e.DokuOffset, doku);
  for (int i = 1; i <= doku.Anzahl; ++i) EintragZeile(":" + doku.Zeilen[i], a);
}

// The parent in the dialogs: a value without an entry is its own.
std::uint8_t DialogVater(int klasse, std::uint8_t v) {
  const tKriterium& k = Kriterien[klasse][v];
  return k.da ? k.Eltern : v;
}

std::uint8_t KriterienDialog(tAuswahl& a, int klasse, bool egal, bool single, bool& abandoned) {
  abandoned = false;
  if (single && BuchstabenKlasse[static_cast<std::size_t>(klasse)])
    return KriteriumBuchstabenWahl(klasse, egal, abandoned);
  int k = KriterienListe(klasse);
  // A class that fills every place leaves no room for the 0 and Egal items.
  if (k < kKritPlaetze) KriterienWerte[static_cast<std::size_t>(k)] = 0;
  if (egal && k + 1 < kKritPlaetze) KriterienWerte[static_cast<std::size_t>(k + 1)] = 255;
  if (single) return KriteriumNummerWahl(a, klasse, k, egal);
  KriterienMehrfachWahl(a, klasse, k);
  return 0;
}

// The number at the front of the text (an optional sign and digits), removed with it.
std::int64_t ZahlVorn(Text& t) {
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::int64_t n = 0;
  while (i < t.size() && IsDigit(static_cast<unsigned char>(t[i]))) {
    if (n < 1000000) n = n * 10 + (t[i] - '0');
    ++i;
  }
  t.erase(0, i);
  return neg ? -n : n;
}

}  // namespace

std::array<std::uint8_t, kKritPlaetze>& KriterienWerte = gF.werte;
std::array<bool, 5>& BuchstabenKlasse = gF.buchstaben;

void ProgFileInit() { gF = PrFileState{}; }

Text Dezimal2(double v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.2f", width, v);
  return buf;
}

// --- Lines --------------------------------------------------------------------------------------

Text SuchMarken(const Text& s, const Text& such1, const Text& such2) {
  return Markiere(Markiere(s, such1), such2);
}

void ListZeile(const Text& s, tAuswahl& a) { Schreibe(a.Zeigen ? s : UmlautText(s), a); }

void EintragZeile(const Text& s, tAuswahl& a) {
  Schreibe(a.Zeigen ? SuchMarken(s, a.Such1, a.Such2) : UmlautText(s), a);
}

Text RangSpalte(const tProgFile& e) {
  Text r;
  if (ListeHit) {
    bool neu = HitRang <= 1 || e.Downloads != HitListe[static_cast<std::size_t>(HitRang - 1)].Downloads;
    r = neu ? PadLeft(IntToStr(HitRang), 2) + ".  " : Text(5, ' ');
  }
  return r + PadRight(IntToStr(e.Nummer), 4) + " ";
}

void FileZeile(tAuswahl& a, const tProgFile& e) {
  if (a.ListArt == 'M') {
    MaschinenZeilen(a, e);
    return;
  }
  std::int16_t ich = Ich();
  bool pers = AktPrgTeil == kAreaPers;
  if (pers && !TaggForm && (e.Absender == ich || DialogHooks.istSysop())) {
    for (lei16 w : e.User) {
      if (w == 0) continue;
      std::uint16_t u = Wort(w);
      EintragZeile(Text(5, ' ') + PadRight("An  " + Name(u & 0x7FFF, 18) + Stern(u & kAbgeholt), 25), a);
    }
  }
  Text z = RangSpalte(e) + NamensSpalte(e, ich);
  z += ListMarkerAn + PadRight(e.Name.str(), 12) + ListMarkerAus + PadLeft(IntToStr(e.Groesse), 8) +
       " " + SendeDauerText(static_cast<double>(e.Groesse)) + PadLeft(IntToStr(e.Downloads), 5) +
       "    ";
  if (!pers) z += Dezimal2(DownloadsProMonat(e.Downloads, e.Tag, e.LetzterDownload), 5) + "  ";
  z += DateText(e.Tag);
  EintragZeile(z, a);
  if (ListeAusfuehrlich || ListeStichwort) {
    Text k = KriterienZeile(e.Krit);
    if (!k.empty()) EintragZeile(k, a);
  }
  if (!ListeAusfuehrlich) return;
  tProgDoku doku;
  DokuLesen(a.Slot, e.DokuOffset, doku);
  for (int i = 1; i <= doku.Anzahl; ++i) EintragZeile("    " + doku.Zeilen[i], a);
  if (!pers) EintragZeile("    Von " + e.AbsenderText.str(), a);
  if (e.Status == 'G') EintragZeile("    (für den Download momentan gesperrt)"_cp, a);
  ListZeile("", a);
}

Text KriterienZeile(const std::uint8_t (&krit)[4]) {
  Text t;
  for (int c = 2; c <= 4; ++c) {
    std::uint8_t v = krit[c - 1];
    if (!Kriterien[c][0].da || v == 0) continue;
    t += t.empty() ? "   " + ListMarkerAn : Text(", ");
    t += Kriterien[c][v].da ? Kriterien[c][v].Name : Text("*");
  }
  if (!t.empty()) t += ListMarkerAus;
  return t.substr(0, 80);
}

// --- Recipients and rights ----------------------------------------------------------------------

int EmpfaengerIndex(const tProgFile& e, std::int16_t user, bool exact) {
  std::uint16_t mask = exact ? 0xFFFF : 0x7FFF;
  for (int i = 1; i <= 8; ++i)
    if (((Wort(e.User[i - 1]) ^ static_cast<std::uint16_t>(user)) & mask) == 0) return i;
  return 0;
}

bool AlleAbgeholt(const tProgFile& e) {
  for (lei16 w : e.User)
    if (w != 0 && (Wort(w) & kAbgeholt) == 0) return false;
  return true;
}

bool EinEmpfaenger(const tProgFile& e) {
  int n = 0;
  for (lei16 w : e.User) n += w != 0;
  return n < 2;
}

bool DarfBearbeiten(const tProgFile& e) {
  std::int16_t ich = Ich();
  if (e.Absender == ich) return true;
  if (AktPrgTeil == kAreaPers && EmpfaengerIndex(e, ich, false) != 0 && EinEmpfaenger(e)) return true;
  return AlleBearbeiten;
}

char BereichsBuchstabe(std::int16_t area) {
  return area == kAreaOeff ? 'O' : area == kAreaPers ? 'P' : 'G';
}

// --- File ids -----------------------------------------------------------------------------------

Text ZeitStempel(std::uint16_t day, std::uint16_t minute) {
  const Text d = DateText(day);  // DD.MM.YY
  const unsigned h = minute / 60 % 100, m = minute % 60;
  const char s[12] = {'1', '9', d[6], d[7], d[3], d[4], d[0], d[1], static_cast<char>('0' + h / 10),
                      static_cast<char>('0' + h % 10), static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
  return Text(s, sizeof s);  // one per exported message: no pieces put together
}

std::uint16_t NextFileId() {
  std::uint16_t n = QuorVar.FileIdZaehler;
  n = n == 65535 ? 1 : static_cast<std::uint16_t>(n + 1);
  QuorVar.FileIdZaehler = n;
  WriteQuorVar();
  return n;
}

Text FileIdText(const tProgFile& e, int slot) {
  tProgFile c = e;
  if (c.FileId == 0 || c.FileIdBox.str().empty()) {
    c.FileId = NextFileId();
    c.FileIdBox = OwnBoxName;
    WritePar(slot, c);
  }
  return ZeitStempel(c.Tag, c.Minute) + ".f" + IntToStr(c.FileId) + "@" + LoCaseStr(c.FileIdBox.str()) +
         LoCaseStr(NetzDomain);
}

double DownloadsProMonat(std::int32_t d, std::uint16_t u, std::uint16_t l) {
  std::int32_t t = Heute;
  double r = d;
  if (t >= u + 30) {
    r = d * 30.0 / (t + 1 - u);
    if (ProgSaugQuot && l != 0) {
      double f = 1.0 - (t - l) / 720.0;
      r *= f < 0 ? 0 : f;
    }
  }
  return r >= 100 ? 99.99 : r;
}

// --- Criteria -----------------------------------------------------------------------------------

const Text KlassenNamen[5] = {"", "Betriebssystem", "Programmtyp", "Quelltext", "Copyright"};

std::uint8_t KriteriumVater(int klasse, std::uint8_t value) {
  const tKriterium& k = Kriterien[klasse][value];
  return k.da ? k.Eltern : 0;
}

Text KriteriumBezeichnung(int klasse, std::uint8_t value) {
  if (value == 255) return "Egal";
  const tKriterium& k = Kriterien[klasse][value];
  return k.da ? k.Name : Text("***");
}

int KriterienListe(int klasse) {
  KriterienWerte.fill(0);
  int n = 0;
  for (int v = 1; v <= 254; ++v) {
    const tKriterium& k = Kriterien[klasse][v];
    if (!k.da) continue;
    if (n < kKritPlaetze) {
      KriterienWerte[static_cast<std::size_t>(n++)] = static_cast<std::uint8_t>(v);
    } else {
      TxWriteLn(CallLogText, "Error: KriteriumName[" + IntToStr(klasse) + "," + IntToStr(v) + "]:" +
                                 " Kriterien[" + IntToStr(klasse) + "][" + IntToStr(v) + "] " + k.Name);
    }
  }
  return n;
}

Text KriteriumZelle(tAuswahl& a, int klasse, int place, bool mehrfach) {
  std::uint8_t v = KriterienWerte[static_cast<std::size_t>(place)];
  std::uint8_t vater = DialogVater(klasse, v);
  Text z;
  if (v != 255 && vater != v) z += "   ";
  Text nr = v == 255 ? Text("CR") : v == 0 ? Text(" 0") : PadLeft(IntToStr(place + 1), 2);
  z += ListMarkerAn + nr + ListMarkerAus;
  if (v == 255) {
    z += " " + PadRight("Egal", 30);
  } else {
    z += " " + PadRight(StripParens(KriteriumBezeichnung(klasse, v)), 25);
    if (vater == v) z += "   ";
    if (mehrfach && a.Kategorien[static_cast<std::size_t>(klasse)][v])
      z += ListMarkerAn + "(*)" + ListMarkerAus;
    else
      z += "   ";
  }
  return z + "   ";
}

void KriterienTabelle(tAuswahl& a, int klasse, int n, bool mehrfach) {
  int rows = (n + 1) / 2;
  OutLn();
  for (int r = 1; r <= rows; ++r) {
    OutLn();
    Out(KriteriumZelle(a, klasse, r - 1, mehrfach));
    if (r + rows <= n) Out(KriteriumZelle(a, klasse, r + rows - 1, mehrfach));
  }
  OutLn();
}

// One answer of the multiple question; true when the question is to be asked again.
bool KriterienAntwort(tAuswahl& a, int klasse, int k, Text t) {
  std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(klasse)];
  auto Wert = [&](int p) { return p < kKritPlaetze ? KriterienWerte[static_cast<std::size_t>(p)] : std::uint8_t{0}; };
  if (t.empty()) {
    for (int p = 0; p <= k && p < kKritPlaetze; ++p) set.set(Wert(p));
    return false;
  }
  if (t == " ") return false;
  if (t == "?") {
    HilfeKriterien();
    return true;
  }
  for (char& c : t)
    if (c == ',') c = ' ';
  bool nochmal = false, erstes = true;
  for (;;) {
    std::size_t b = t.find_first_not_of(' ');
    t.erase(0, b == Text::npos ? t.size() : b);
    if (t.empty()) break;
    bool ziffer = IsDigit(static_cast<unsigned char>(t[0]));
    if (erstes && ziffer) set.reset();
    erstes = false;
    bool setzen = true;
    if (!ziffer) {
      setzen = t[0] != '-';
      t.erase(0, 1);
    }
    std::int64_t nr = std::llabs(ZahlVorn(t));
    if (nr == 0) nr = k + 1;
    if (nr > k + 1) {
      OutLn();
      OutLn("Die Nummer " + std::to_string(nr) + " ist etwas zu hoch.");
      nochmal = true;
      continue;
    }
    std::uint8_t v = Wert(static_cast<int>(nr - 1));
    set.set(v, setzen);
    for (int p = 0; p <= k && p < kKritPlaetze; ++p)
      if (KriteriumVater(klasse, Wert(p)) == v && Kriterien[klasse][Wert(p)].da) set.set(Wert(p), setzen);
  }
  return nochmal;
}

void KriterienMehrfachWahl(tAuswahl& a, int klasse, int k) {
  int n = k + 2 <= kKritPlaetze ? k + 2 : kKritPlaetze;  // with the Egal item
  do {
    KriterienTabelle(a, klasse, n, true);
    OutLn();
    OutLn(KlassenNamen[klasse] + ":");
    OutLn("Bitte geben Sie die passende(n) Kennzahl(en) ein");
    if (MenueHilfe != 2) OutLn("(? = Hilfe, Leereingabe = alle, <Space> = Zurück)"_cp);
    Out(":");
  } while (KriterienAntwort(a, klasse, k, UpCaseStr(ReadLine(240))));
}

std::uint8_t KriteriumNummerWahl(tAuswahl& a, int klasse, int k, bool egal) {
  int n = std::min(egal ? k + 2 : k + 1, kKritPlaetze);
  int nr;
  do {
    KriterienTabelle(a, klasse, n, false);
    OutLn();
    OutLn(KlassenNamen[klasse] + ":");
    nr = InputWord("Bitte geben Sie die passende Kennzahl ein (?)", static_cast<std::uint16_t>(egal ? n - 1 : 0));
    if (nr > 255) nr = 255;
  } while (nr >= n);
  if (nr >= 1 && nr <= k) return KriterienWerte[static_cast<std::size_t>(nr - 1)];
  if (egal && nr == k + 1) return 255;
  return 0;
}

std::uint8_t KriteriumBuchstabenWahl(int klasse, bool egal, bool& abandoned) {
  abandoned = false;
  OutLn();
  Text q = KlassenNamen[klasse] + ": ";
  for (int v = 1; v <= 254; ++v)
    if (Kriterien[klasse][v].da) q += Kriterien[klasse][v].Name + ", ";
  q += Kriterien[klasse][0].Name;
  if (egal) q += ", (E)gal";
  char key = Auswahlfrage(q);
  if (key == 27) {
    abandoned = true;
    return 255;
  }
  key = static_cast<char>(UpCaseChar(static_cast<unsigned char>(key)));
  if (key == 'E') return 255;
  Text hot = Text("(") + key + ")";
  for (int v = 0; v <= 255; ++v)
    if (Kriterien[klasse][v].da && UpCaseStr(Kriterien[klasse][v].Name).find(hot) != Text::npos)
      return static_cast<std::uint8_t>(v);
  return 0;
}

bool KriteriumWaehlen(tAuswahl& a, std::uint8_t (&krit)[4], bool egal, int klasse) {
  bool abandoned = false;
  std::uint8_t v = KriterienDialog(a, klasse, egal, true, abandoned);
  if (!abandoned) krit[klasse - 1] = v;
  return !abandoned;
}

void KriterienWaehlen(tAuswahl& a, int klasse) {
  bool abandoned = false;
  KriterienDialog(a, klasse, true, false, abandoned);
}

void ListMarker(bool on) {
  ListMarkerAn = on ? MarkHotkeys("(") : Text();
  ListMarkerAus = on ? MarkHotkeys(")") : Text();
}

bool AbbruchFrage() { return FrageJN("Wollen Sie wirklich abbrechen"); }

}  // namespace quor
