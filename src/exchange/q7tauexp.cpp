#include "exchange/q7tauexp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "line/q7term.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/q7kopf.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

constexpr char kCtrlZ = 26;

// Each character in the caller's set: one or two characters (a line feed none, since lines end
// at carriage returns).
struct Umsetzung {
  std::array<std::array<char, 2>, 256> form{};
  std::array<std::uint8_t, 256> laenge{};
  bool einzeln = false;  // every character but the line feed stays one character ...
  std::array<unsigned char, 256> eins{};  // ... this one
  bool asciiGleich = false;  // and the 7-bit ones stay as they are
};

struct TauExpState {
  tExportHooks hooks;
  std::int32_t zaehler = 0;      // message blocks of the current walk
  std::int32_t fixAnzahl = 0;    // records in the FIX file
  std::uint16_t breite = 0;      // the caller's line length
  int tabelleSatz = -1;          // the umlaut set the table was made for
  Umsetzung umsetzung;
  std::string zeile;             // one line to be broken
  // The block being written: it goes to the outfile in one piece.
  std::unique_ptr<char[]> block;
  std::size_t blockGroesse = 0, blockLaenge = 0;
};
TauExpState gExp;

// Room for n more characters of the block.
char* Platz(std::size_t n) {
  if (gExp.blockLaenge + n > gExp.blockGroesse) {
    const std::size_t neu = std::max(gExp.blockGroesse * 2, gExp.blockLaenge + n + 4096);
    std::unique_ptr<char[]> p(new char[neu]);
    if (gExp.blockLaenge > 0) std::memcpy(p.get(), gExp.block.get(), gExp.blockLaenge);
    gExp.block = std::move(p);
    gExp.blockGroesse = neu;
  }
  return gExp.block.get() + gExp.blockLaenge;
}
void Dazu(std::string_view s) {
  std::memcpy(Platz(s.size()), s.data(), s.size());
  gExp.blockLaenge += s.size();
}
void Dazu(char c) {
  *Platz(1) = c;
  ++gExp.blockLaenge;
}
void Raus() {
  TxWrite(OutFileText, std::string_view(gExp.block.get(), gExp.blockLaenge));
  gExp.blockLaenge = 0;
}
void Aus(std::string_view s) {
  Dazu(s);
  Dazu("\r\n");
}

const Umsetzung& Tabelle() {
  if (gExp.tabelleSatz != UmlautSatz) {
    Umsetzung& u = gExp.umsetzung;
    for (int c = 0; c < 256; ++c) {
      const std::size_t k = static_cast<std::size_t>(c);
      const Text f = UmlautZeichen(static_cast<char>(c));
      u.laenge[k] = static_cast<std::uint8_t>(std::min<std::size_t>(f.size(), 2));
      for (std::size_t i = 0; i < u.laenge[k]; ++i) u.form[k][i] = f[i];
      u.eins[k] = static_cast<unsigned char>(u.form[k][0]);
    }
    u.laenge['\n'] = 0;
    u.einzeln = true;
    for (int c = 0; c < 256; ++c)
      if (c != '\n' && u.laenge[static_cast<std::size_t>(c)] != 1) u.einzeln = false;
    u.asciiGleich = true;
    for (int c = 0; c < 128; ++c)
      if (c != '\n' && u.eins[static_cast<std::size_t>(c)] != c) u.asciiGleich = false;
    gExp.tabelleSatz = UmlautSatz;
  }
  return gExp.umsetzung;
}

// One character for one into z, unless a line feed comes (false: it takes the general way).
bool EinsZuEins(std::string_view s, unsigned char* z, const Umsetzung& u) {
  const unsigned char* q = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  if (u.asciiGleich) {
    // Texts are mostly 7-bit: eight characters go through at once, and only the 8-bit ones and
    // those up to the line feed are looked at.
    static_assert(std::endian::native == std::endian::little);
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, q + i, 8);
      std::memcpy(z + i, &w, 8);
      for (std::uint64_t m = BytesToLookUp(w, '\n' + 1); m != 0; m &= m - 1) {
        const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(m)) / 8;
        if (q[k] == '\n') return false;
        z[k] = u.eins[q[k]];
      }
    }
  }
  for (; i < s.size(); ++i) {
    if (q[i] == '\n') return false;
    z[i] = u.eins[q[i]];
  }
  return true;
}

// Characters in the caller's set into the block; their number.
std::size_t Umgesetzt(std::string_view s) {
  const Umsetzung& u = Tabelle();
  char* const anfang = Platz(s.size() * 2);
  if (u.einzeln && EinsZuEins(s, reinterpret_cast<unsigned char*>(anfang), u)) {
    gExp.blockLaenge += s.size();
    return s.size();
  }
  char* d = anfang;
  for (char c : s) {
    const unsigned char k = static_cast<unsigned char>(c);
    d[0] = u.form[k][0];
    d[1] = u.form[k][1];
    d += u.laenge[k];
  }
  const std::size_t n = static_cast<std::size_t>(d - anfang);
  gExp.blockLaenge += n;
  return n;
}

// A tag line into the block when the value is not empty.
void Wert(char letter, std::string_view value) {
  if (value.empty()) return;
  Dazu(letter);
  Umgesetzt(value);
  Dazu("\r\n");
}

// The pieces of a line too long for the line length: broken at the last blank that still fits
// (the blank itself goes), else hard.
void Umbrechen(char prefix, std::string_view s, std::size_t max) {
  while (s.size() > max) {
    const std::size_t blank = s.find_last_of(' ', max);
    Dazu(prefix);
    Dazu(s.substr(0, blank == std::string_view::npos ? max : blank));
    Dazu("\r\n");
    s.remove_prefix(blank == std::string_view::npos ? max : blank + 1);
  }
  Dazu(prefix);
  Dazu(s);
  Dazu("\r\n");
}

void Fix(std::uint16_t nr, std::uint8_t zustand) {
  if (!FixDatei.IsOpen()) return;
  FixSatz.Nummer = nr;
  FixSatz.Zustand = zustand;
  if (WriteRecord(FixDatei, gExp.fixAnzahl, FixSatz)) ++gExp.fixAnzahl;
}

// A bar over many records, drawn only when a mark is due.
struct Balken {
  std::uint32_t total, schritt, naechster = 0;
  Balken(const Text& label, std::int32_t n)
      : total(static_cast<std::uint32_t>(std::clamp<std::int32_t>(n, 1, 65535))),
        schritt(std::max<std::uint32_t>(1, total / 62)) {
    BalkenStart(label, static_cast<std::uint16_t>(total));
  }
  void Stand(std::uint32_t n) {
    if (n < naechster) return;
    BalkenSchritt(static_cast<std::uint16_t>(std::min(n, total)));
    naechster = n + schritt;
  }
  void Ende(std::int32_t gezaehlt) {
    BalkenEnde();
    TxWriteLn(CallerText, CountText(gezaehlt, "Mitteilung", "en") + "...");
  }
};

Text Stempel(std::uint16_t tag, std::uint16_t minuten) { return TauschZeitText(tag, minuten); }

// The status letter and its stamp; an unchanged message carries its own date.
Text StatusWert(const tPar& rec) {
  const bool ohne = rec.ZustandTag == 0 && rec.ZustandZeit == 0;
  return Text(1, rec.Zustand) + Stempel(ohne ? rec.Tag.get() : rec.ZustandTag.get(),
                                        ohne ? rec.Minuten.get() : rec.ZustandZeit.get());
}

bool Persoenlich(std::uint8_t bits) {
  return (bits & (kExpPN | kExpPSA | kExpPSN | kExpPA | kExpPE)) != 0;
}

void PersExport() {
  const std::uint8_t bits = ExportAuswahl;
  const bool pa = bits & kExpPA, pe = bits & kExpPE, pn = bits & kExpPN, psa = bits & kExpPSA,
             psn = bits & kExpPSN;
  ResPar('P');
  Balken balken("Export persönlich"_cp, RecCount(ParFile));
  gExp.zaehler = 0;
  while (tPar* p = NextPar()) {
    if (!ParOk(p) || p->Art != 'P') continue;
    if (OutFileVoll()) break;
    const tPar rec = *p;
    const bool empf = IstEmpfaenger(rec), abs = IstAbsender(rec), neu = rec.Zustand == 'N';
    bool raus;
    if (pa)
      raus = empf || (pe && abs);
    else
      raus = (pn && empf && neu) ||
             (pe && abs && neu && rec.Tag == TauschDatum && rec.Minuten == TauschZeit);
    if (raus) {
      MittExport(rec, false);
      if (empf && neu) {
        Fix(rec.Nummer, 0);
        ExportHooks.neuePMsWeniger();
      }
    } else if (abs && (psa || (psn && rec.MeldungOffen != 0))) {
      PmStatusOut(rec);
    }
    balken.Stand(rec.Nummer);
  }
  balken.Ende(gExp.zaehler);
}

// The first public message to look at: behind the last one exported, else from the day before
// the caller's previous call on, at its time.
tPar* AllgStart() {
  ResPar('A');
  if (LetzteAllgMsg > 0)
    return LetzteAllgMsg < 0xFFFF ? GetParDir('A', 'N', static_cast<std::uint16_t>(LetzteAllgMsg + 1))
                                  : nullptr;
  std::int16_t seitTag = 0, seitZeit = 0;
  DialogHooks.neuSeit(seitTag, seitZeit);
  const std::int32_t tag = std::max<std::int32_t>(seitTag - 1, 1);
  tPar* p = GetParDir('A', 'D', static_cast<std::uint16_t>(tag));
  while (p != nullptr && p->Tag == tag && static_cast<std::int16_t>(p->Minuten.get()) < seitZeit)
    p = NextPar();
  return p;
}

void AllgExport() {
  const tBen& u = *AktUser;
  const bool oe = ExportAuswahl & kExpOE;
  std::array<bool, kMaxGrup + 1> lesen{};
  lesen[0] = true;
  for (std::int16_t g = 1; g <= kMaxGrup; ++g)
    lesen[static_cast<std::size_t>(g)] = InGrpSet(g, u.Leser) && GrupAccess(u, g, 2);
  tPar* p = AllgStart();
  const std::int32_t erster = p != nullptr ? p->Nummer.get() : 0;
  Balken balken("Export allgemein ", p != nullptr ? RecCount(ParFile) - erster + 1 : 1);
  gExp.zaehler = 0;
  for (; p != nullptr; p = NextPar()) {
    if (!ParOk(p)) continue;
    if (OutFileVoll()) break;
    const std::int16_t g = p->Empfaenger;
    if (g >= 0 && g <= kMaxGrup && lesen[static_cast<std::size_t>(g)] && (oe || p->Autor != u.Nummer)) {
      const tPar rec = *p;
      MittExport(rec, true);
      LetzteAllgMsg = rec.Nummer;
    }
    balken.Stand(static_cast<std::uint32_t>(p->Nummer.get() - erster + 1));
  }
  balken.Ende(gExp.zaehler);
}

// ':D19' and the years since 1900, then month, day and the time, two digits each.
Text RenStempel(const tGrupRen& r) {
  int tag = 0, monat = 0, jahr = 0;
  DayToDate(r.Tag, tag, monat, jahr);
  const std::int32_t s = r.Sekunden;
  return "19" + IntToStr(jahr) + ZeroPad2(monat) + ZeroPad2(tag) + ZeroPad2(s / 3600) +
         ZeroPad2(s / 60 % 60) + ZeroPad2(s % 60);
}

}  // namespace

tExportHooks& ExportHooks = gExp.hooks;

void KopfZeileOut(char letter, const Text& value) {
  Wert(letter, value);
  Raus();
}

void FlagZeileOut(char letter, bool flag) {
  Dazu(letter);
  Aus(flag ? "+" : "-");
  Raus();
}

bool IstEmpfaenger(const tPar& rec) {
  const std::int16_t nr = AktUser->Nummer, woche = QuorVar.WochenSysop;
  return rec.Empfaenger == nr || (rec.Empfaenger == kSysopNr && woche != 0 && nr == woche);
}

bool IstAbsender(const tPar& rec) {
  const std::int16_t nr = AktUser->Nummer, woche = QuorVar.WochenSysop;
  return rec.Autor == nr || (rec.Autor == kSysopNr && woche != 0 && nr == woche);
}

// The stored text as outfile lines: ">" before the body start, ":" from it on, in the caller's
// set unless raw, broken at the line length w (0: not broken).
void TextOut(std::string_view text, std::size_t bodyStart, bool raw, std::uint16_t w) {
  const std::size_t max = raw || w == 0 ? 0 : std::max<std::size_t>(w - 1u, 1);
  const std::size_t ende = std::min(text.find(kCtrlZ), text.size());
  std::size_t pos = 0;
  while (pos < ende) {
    const char prefix = pos < bodyStart ? '>' : ':';
    std::size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos || cr > ende) cr = ende;
    const std::string_view stueck = text.substr(pos, cr - pos);
    pos = cr < ende ? cr + 1 : ende;
    Dazu(prefix);
    const std::size_t anfang = gExp.blockLaenge;
    if (!raw) {
      Umgesetzt(stueck);
    } else {
      for (char c : stueck)
        if (c != '\n') Dazu(c);
    }
    const std::size_t n = gExp.blockLaenge - anfang;
    if (max > 0 && n > max) {
      gExp.zeile.assign(gExp.block.get() + anfang, n);
      gExp.blockLaenge = anfang - 1;
      Umbrechen(prefix, gExp.zeile, max);
    } else {
      Dazu("\r\n");
    }
  }
}

void MittExport(const tPar& rec, bool oeffentlich) {
  const std::int16_t g = rec.Empfaenger;
  const tGrupIdx* grp = oeffentlich && g >= 0 && g <= kMaxGrup ? &GrupTab[g] : nullptr;
  const char verteiler = rec.Zustand;
  if (oeffentlich) {
    const bool lokal = verteiler == 1, quornet = verteiler == 2;
    if (TauschPartnerArt == kPartnerGate && (lokal || (!BoxNameOk && quornet))) return;
    if (TauschPartnerArt == kPartnerBox && lokal) return;
  }
  const bool anonym = grp != nullptr && grp->Anon;
  std::string_view text = GetData(rec);
  tKopf kopf;
  std::size_t body = 0;
  if (!anonym) {
    const char* cursor = text.data();
    ParseKopf(cursor, text.data() + text.size(), kopf);
    body = static_cast<std::size_t>(cursor - text.data());
  }
  // The id is made as for every stored message; the date line falls back to the header's
  // date when no author line carries one.
  const std::uint16_t idTag = anonym ? rec.Tag.get() : kopf.KopfTag;
  const std::uint16_t idMinuten = anonym ? rec.Minuten.get() : kopf.KopfMinuten;
  const bool kopfDatum = !anonym && kopf.KopfTag != 0;
  const std::uint16_t tag = kopfDatum ? kopf.KopfTag : rec.Tag.get();
  const std::uint16_t minuten = kopfDatum ? kopf.KopfMinuten : rec.Minuten.get();

  Dazu('#');
  Umgesetzt(MsgNummerText(rec, false));
  Dazu("\r\n");
  if (oeffentlich && verteiler >= 1 && verteiler <= 3) Wert('D', std::string_view("LQN").substr(verteiler - 1, 1));
  Wert('I', !kopf.MID.empty() ? kopf.MID : MsgIdBilden(idTag, idMinuten, rec));
  Wert('O', kopf.Box);
  Wert('V', kopf.Von);
  if (!oeffentlich && kopf.Name.empty() && QuorPMRealName)
    Wert('N', TrimRight(kopf.Von.substr(0, kopf.Von.find('@'))));
  else
    Wert('N', kopf.Name);
  Wert('A', kopf.An);
  Wert('W', !kopf.Wg.empty() ? kopf.Wg : rec.Betreff.str());
  Wert('E', Stempel(tag, minuten));
  if (oeffentlich)
    Wert('G', grp != nullptr ? std::string_view(grp->Name) : std::string_view());
  else
    Wert('B', StatusWert(rec));
  if (rec.BezugId.Box != 0) Wert('-', MsgNummerText(rec, true));
  Wert('R', kopf.RID);
  Wert('Y', kopf.Gate);
  Wert('M', kopf.Mime);
  Wert('T', kopf.Antw);
  Wert('F', kopf.FUp);
  Wert('S', kopf.Abs);
  Wert('=', kopf.Xref);
  if (TauschPartnerArt != kPartnerUser) Wert('X', rec.RFlag ? "R-" : "R+");

  if (!ExportOhneText) {
    if (grp != nullptr && grp->PaidOnly && !IstZahlerRec(*AktUser))
      Aus(">Sie haben leider keinen $");
    else
      TextOut(text, body, !kopf.Mime.empty(), gExp.breite);
  }
  Raus();
  ++gExp.zaehler;
}

void PmStatusOut(const tPar& rec) {
  Dazu('#');
  Umgesetzt(MsgNummerText(rec, false));
  Dazu("\r\n");
  Wert('E', Stempel(rec.Tag, rec.Minuten));
  Wert('B', StatusWert(rec));
  if (TsModus) Wert('I', MsgIdText(rec));
  Raus();
  Fix(rec.Nummer, 1);
}

void RenExport() {
  const bool sysop = DialogHooks.istSysop();
  std::optional<tGrupRen> r = FirstRenSince(RenSeit, sysop);
  if (!r) return;
  Aus("#REN");
  for (; r; r = NextRen()) {
    if (r->NurSysop && !sysop) continue;
    Wert(':', "O" + r->AlterName.str());
    Wert(':', "N" + r->NeuerName.str());
    Aus(":D" + RenStempel(*r));
    RenBis = r->Stamp();
  }
  Raus();
  tRenStamp jetzt{};
  std::uint16_t tag = 0;
  do {
    tag = Today();
    jetzt.Sekunden = SecondsNow();
  } while (Today() != tag);
  jetzt.Tag = tag;
  if (RenStampCompare(jetzt, RenBis) > 0) RenBis = jetzt;
}

void ExportMitt() {
  PushStatus("ExportMitt");
  const tBen* gespeichert = GetULD(AktUser->Nummer);
  gExp.breite = (gespeichert != nullptr ? *gespeichert : *AktUser).Zeilenlaenge;
  gExp.fixAnzahl = FixDatei.IsOpen() ? RecCount(FixDatei) : 0;
  LetzteAllgMsg = AktUser->LetzteAllg;
  if (ExportAuswahl & kExpREN) RenExport();
  if (Persoenlich(ExportAuswahl)) PersExport();
  if (ExportAuswahl & kExpON) AllgExport();
  if (TauschHooks.exportInfos) TauschHooks.exportInfos();
  if (OutFileVoll()) {
    LogZeile("!Maximalgröße überschritten"_cp);
    if (NichtzahlerLimit)
      LogZeile("!Für Nichtzahler ist die Outfile-Größe auf "_cp + IntToStr(OutFileMax) +
               " Byte beschränkt"_cp);
  }
  TxWriteLn(CallerText);
  PopStatus();
}

void TauExpInit() {
  gExp = TauExpState{};
  TauschHooks.exportMitt = ExportMitt;
}

}  // namespace quor
