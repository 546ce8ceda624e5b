#include "exchange/q7tauexp.h"

#include <algorithm>
#include <array>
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

struct TauExpState {
  tExportHooks hooks;
  std::int32_t zaehler = 0;      // message blocks of the current walk
  std::int32_t fixAnzahl = 0;    // records in the FIX file
  std::uint16_t breite = 0;      // the caller's line length
  int tabelleSatz = -1;          // the umlaut set the table was made for
  std::array<Text, 256> tabelle; // each character in the caller's set
};
TauExpState gExp;

void Aus(const Text& s) { TxWriteLn(OutFileText, s); }

const std::array<Text, 256>& Tabelle() {
  if (gExp.tabelleSatz != UmlautSatz) {
    for (int c = 0; c < 256; ++c) gExp.tabelle[static_cast<std::size_t>(c)] = UmlautZeichen(static_cast<char>(c));
    gExp.tabelleSatz = UmlautSatz;
  }
  return gExp.tabelle;
}

// One output line, broken so that no line with its prefix is longer than the line length: at the
// last blank that still fits (the blank itself goes), else hard.
void Ausgeben(std::string& out, char prefix, std::string_view s, std::size_t max) {
  if (max > 0) {
    while (s.size() > max) {
      const std::size_t blank = s.find_last_of(' ', max);
      const std::size_t stueck = blank == std::string_view::npos ? max : blank;
      out += prefix;
      out.append(s.substr(0, stueck));
      out += "\r\n";
      s.remove_prefix(blank == std::string_view::npos ? max : blank + 1);
    }
  }
  out += prefix;
  out.append(s);
  out += "\r\n";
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
  if (!value.empty()) Aus(Text(1, letter) + UmlautText(value));
}

void FlagZeileOut(char letter, bool flag) { Aus(Text(1, letter) + (flag ? "+" : "-")); }

bool IstEmpfaenger(const tPar& rec) {
  const std::int16_t nr = AktUser->Nummer, woche = QuorVar.WochenSysop;
  return rec.Empfaenger == nr || (rec.Empfaenger == kSysopNr && woche != 0 && nr == woche);
}

bool IstAbsender(const tPar& rec) {
  const std::int16_t nr = AktUser->Nummer, woche = QuorVar.WochenSysop;
  return rec.Autor == nr || (rec.Autor == kSysopNr && woche != 0 && nr == woche);
}

void TextOut(std::string& out, std::string_view text, std::size_t bodyStart, bool raw,
             std::uint16_t w) {
  const std::array<Text, 256>& tab = Tabelle();
  const std::size_t max = raw || w == 0 ? 0 : std::max<std::size_t>(w - 1u, 1);
  std::string zeile;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] != kCtrlZ) {
    const std::size_t start = pos;
    zeile.clear();
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == kCtrlZ) break;
      ++pos;
      if (c == '\r') break;
      if (c == '\n') continue;
      if (raw)
        zeile += c;
      else
        zeile += tab[static_cast<unsigned char>(c)];
    }
    Ausgeben(out, start < bodyStart ? '>' : ':', zeile, max);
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

  Aus("#" + UmlautText(MsgNummerText(rec, false)));
  if (oeffentlich && verteiler >= 1 && verteiler <= 3) KopfZeileOut('D', Text(1, "LQN"[verteiler - 1]));
  KopfZeileOut('I', !kopf.MID.empty() ? kopf.MID : MsgIdBilden(idTag, idMinuten, rec));
  KopfZeileOut('O', kopf.Box);
  KopfZeileOut('V', kopf.Von);
  Text name = kopf.Name;
  if (!oeffentlich && name.empty() && QuorPMRealName)
    name = TrimRight(kopf.Von.substr(0, kopf.Von.find('@')));
  KopfZeileOut('N', name);
  KopfZeileOut('A', kopf.An);
  KopfZeileOut('W', !kopf.Wg.empty() ? kopf.Wg : rec.Betreff.str());
  KopfZeileOut('E', Stempel(tag, minuten));
  if (oeffentlich)
    KopfZeileOut('G', GrupName(g));
  else
    KopfZeileOut('B', StatusWert(rec));
  if (rec.BezugId.Box != 0) KopfZeileOut('-', MsgNummerText(rec, true));
  KopfZeileOut('R', kopf.RID);
  KopfZeileOut('Y', kopf.Gate);
  KopfZeileOut('M', kopf.Mime);
  KopfZeileOut('T', kopf.Antw);
  KopfZeileOut('F', kopf.FUp);
  KopfZeileOut('S', kopf.Abs);
  KopfZeileOut('=', kopf.Xref);
  if (TauschPartnerArt != kPartnerUser) KopfZeileOut('X', rec.RFlag ? "R-" : "R+");

  if (!ExportOhneText) {
    if (grp != nullptr && grp->PaidOnly && !IstZahlerRec(*AktUser)) {
      Aus(">Sie haben leider keinen $");
    } else {
      std::string out;
      out.reserve(text.size() + text.size() / 8 + 64);
      TextOut(out, text, body, !kopf.Mime.empty(), gExp.breite);
      TxWrite(OutFileText, out);
    }
  }
  ++gExp.zaehler;
}

void PmStatusOut(const tPar& rec) {
  Aus("#" + UmlautText(MsgNummerText(rec, false)));
  KopfZeileOut('E', Stempel(rec.Tag, rec.Minuten));
  KopfZeileOut('B', StatusWert(rec));
  if (TsModus) KopfZeileOut('I', MsgIdText(rec));
  Fix(rec.Nummer, 1);
}

void RenExport() {
  const bool sysop = DialogHooks.istSysop();
  std::optional<tGrupRen> r = FirstRenSince(RenSeit, sysop);
  if (!r) return;
  Aus("#REN");
  for (; r; r = NextRen()) {
    if (r->NurSysop && !sysop) continue;
    Aus(":O" + UmlautText(r->AlterName.str()));
    Aus(":N" + UmlautText(r->NeuerName.str()));
    Aus(":D" + RenStempel(*r));
    RenBis = r->Stamp();
  }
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
