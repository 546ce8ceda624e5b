#include "services/q7sysdel.h"

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "services/q7sysop.h"
#include "store/q7grplo.h"
#include "store/q7kopf.h"
#include "store/qndef.h"

namespace quor {

namespace {

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

// One key of the hot keys, upper-cased and echoed with a line end.
char EinKey(const Text& frage) {
  TxWrite(CallerText, frage);
  char k = static_cast<char>(UpCaseChar(CallerReadKey()));
  Zeile(Text(1, k));
  return k;
}

Text StatusName(char s) {
  switch (s) {
    case 'S': return "SysOp";
    case 'N': return "Normalbenutzer";
    case 'X': return "Gelöscht"_cp;
    case 'P': return "Programmteilwart";
    default: return "->" + Text(1, s);
  }
}

Text GeschlechtName(char s) {
  switch (s) {
    case 'M': return "Männlein"_cp;
    case 'W': return "Weiblein";
    case 'P': return "Programm";
    default: return "Peinliche Panne!";
  }
}

// The names of the groups 1..511 of a set, each with ", " behind it.
Text GruppenNamen(const Set512& s) {
  Text r;
  for (std::int16_t g = 1; g <= kMaxGrup; ++g)
    if (InGrpSet(g, s)) r += GrupName(g) + ", ";
  return r;
}

}  // namespace

bool FilterPasst(char filter, const tPar& p) {
  switch (filter) {
    case 'P': return p.Art == 'P';
    case 'A': return p.Art == 'A';
    case 'G': return p.Art == 'P' && p.Autor == kGastNr;
    case 'S': return p.Art == 'P' && (p.Autor == kSysopNr || p.Empfaenger == kSysopNr);
    default: return false;
  }
}

void MsgKarte(char kind, const tPar& p) {
  Zeile("Status: " + Text(1, p.Art) + ", Nummer: " + IntToStr(p.Nummer));
  Zeile("ID: " + Text(1, p.Art) + MsgKeyText(p.MsgId.Serial, p.MsgId.Box));
  std::string_view t = GetData(p);
  const char* c = t.data();
  Text von, an;
  GetVonAn(c, t.data() + t.size(), von, 80, an, 80);
  Zeile("Absender: " + von);
  if (kind == 'P') {
    Zeile(", Empfänger: "_cp + an);
    Zeile("PM-Status: " + Text(1, p.Zustand) + ", " + DateText(p.ZustandTag));
  } else {
    Zeile("Gruppe: " + GrupName(p.Empfaenger));
  }
  Zeile("Stichwort: " + p.Betreff.str());
  Zeile("Datum: " + DateText(p.Tag));
}

void MsgLoeschen() {
  char kind = 'P';
  Zeile();
  const char filter = Auswahlfrage("Mitt. löschen: (P)Ms, (S)ysOp, (A)Ms, (G)äste"_cp);
  if (filter == 27) return;
  if (filter == 'A') kind = 'A';
  const char ab = Auswahlfrage("Ab: (#)Nummer oder (D)atum");
  tPar* p = nullptr;
  if (ab == '#') {
    std::uint16_t n = InputMsgNumber(kind);
    if (n == 0) return;
    p = GetParDir(kind, 'N', n);
    if (p == nullptr) {
      PrevPar();
      p = NextPar();
    }
    if (p == nullptr) {
      Zeile("Mitteilung nicht gefunden.");
      return;
    }
  } else if (ab == 'D') {
    Text datum;
    DatumEingeben(datum, false);
    if (datum.empty()) return;
    p = GetParDir(kind, 'D', ParseDate(datum));
  } else {
    return;
  }
  for (; p != nullptr; p = NextPar()) {
    if (!ParOk(p) || !FilterPasst(filter, *p)) continue;
    const tPar rec = *p;
    MsgKarte(kind, rec);
    char k;
    for (;;) {
      k = EinKey("Löschen (J/N/A/F) "_cp);
      if (k == 'A') {
        if (kind == 'A') MsgTextZeigen(rec);
        continue;
      }
      if (k == 'J' || k == 'N' || k == 'F') break;
    }
    if (k == 'F') return;
    if (k == 'J') {
      SysopRecht();
      tPar weg = rec;
      MsgAustragen(kind, weg);
    }
    GetParDir(kind, 'N', rec.Nummer);  // the walk goes on behind this one
  }
}

void UserKarte(const tBen& b) {
  Zeile("Status: " + StatusName(b.Status));
  Text z = "# " + IntToStr(b.Nummer) + " : " + NameCase(b.Vorname.str() + " " + b.Nachname.str());
  if (b.Promi != 0) z += " (Promi)";
  Zeile(z + " Geschl.: " + GeschlechtName(b.Geschlecht) + " Pwd : XXXXXXXX");
  if (BreakFlag == 0) {
    Zeile("OS: " + b.Rechner.str() + " Alter: " + IntToStr(b.Alter) + " Ort: " + b.PLZ.str() + " " +
          NameCase(b.Ort.str()));
    Zeile("Straße: "_cp + NameCase(b.Strasse.str()) + "Telefon: " + b.Telefon.str());
    Zeile("Umlaute: " + UmlautSatzName(b.UmlautSatz) + ", Delay=" + IntToStr(b.Verzoegerung));
    Text m = "Menüs "_cp;
    m += b.MenueHilfe == 0 ? "kurz" : b.MenueHilfe == 1 ? "lang" : "nur Name";
    m += b.RestzeitAnzeigen ? ", Restzeit" : ", Verbindungszeit";
    m += Text(", am Ende") + (b.GebuehrAnzeigen ? "" : " keine") + " Gebühren"_cp;
    Zeile(m);
    if (!b.Fachtitel.str().empty()) Zeile("Fachtitel: " + b.Fachtitel.str());
    Zeile("Benutzer seit: " + DateText(b.ErsterAnruf) + " / Letzter Anruf: " +
          DateText(b.LetzterAnruf) + ", " + SecsToClock(b.LetzteMinute * 60).substr(0, 5) + ":" +
          ZeroPad2(b.LetzteSekunde) + " / Anrufe: " + IntToStr(b.Anrufe));
  }
  Zeile(b.Zahler ? "Bezahlt am " + DateText(b.ZahlTag) : Text("Noch nicht bezahlt"));
  Zeile("Letzte Rename-Info: " + DateText(b.RenTag) + " " + SecsToClock(b.RenSekunde));
  if (!GrpSetEmpty(b.Mitglied)) {
    TxWrite(CallerText, "Gruppe(n): " + GruppenNamen(b.Mitglied) + "\b\b ");
    Zeile();
    Text leser = GrpSetEmpty(b.Leser) ? Text("keiner Gruppe  ") : GruppenNamen(b.Leser);
    TxWrite(CallerText, "Mitteilungen von " + leser + "\b\b werden mit den Öffentlichen angezeigt."_cp);
  }
  Zeile();
  BreakFlag = 0;
  AbortFlag = 0;
}

std::int32_t UserSpurenLoeschen(std::int16_t nr) {
  std::int32_t count = 0;
  for (char kind : {'P', 'A'}) {
    ResPar(kind);
    for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
      if (!ParOk(p)) continue;
      if (p->Autor != nr && !(kind == 'P' && p->Empfaenger == nr)) continue;
      tPar weg = *p;
      MsgAustragen(kind, weg);
      ++count;
      GetParDir(kind, 'N', weg.Nummer);
    }
  }
  for (std::int16_t g = 0; g <= MaxGrup; ++g) {
    if (!GrupTab[g].hasName || GrupTab[g].Chef != nr) continue;
    GetGrup(g);
    AktGrup.Chef = kSysopNr;
    PutGrup(g);
    Zeile("SysOp ist jetzt Chef von " + GrupName(g) + "!");
  }
  return count;
}

void UserLoeschen() {
  Zeile();
  std::int16_t nr = InputInt("Welche Benutzernummer", 0);
  if (nr == 0) nr = InputUser("Welchen Benutzer", true);
  if (nr == 0) return;
  tBen* b = GetULD(nr);
  if (b == nullptr) return;
  Zeile();
  for (;;) {
    const tBen rec = *b;
    UserKarte(rec);
    char k;
    do {
      Zeile();
      k = EinKey("Löschen (J/N/F)? "_cp);
    } while (k != 'J' && k != 'N' && k != 'F');
    if (k == 'J') {
      if (rec.Status == 'X') {
        Zeile("Ist bereits gelöscht!"_cp);
      } else {
        SysopRecht();
        GetULD(rec.Nummer);
        UserBuf.Status = 'X';
        PutUL();
        std::int32_t n = UserSpurenLoeschen(rec.Nummer);
        Zeile();
        TxWrite(CallerText, "Benutzer und ");
        WriteCount(n, "Mitteilung", "en");
        Zeile(" gelöscht."_cp);
      }
    }
    bool weiter = FrageJN("Nächsten User anzeigen"_cp);
    if (k == 'F' || !weiter) return;
    GetULD(rec.Nummer);
    b = NextUser();
    if (b == nullptr) return;
  }
}

void LetzteGeleseneZuruecksetzen() {
  Zeile("*ACHTUNG* Hiermit wird bei allen Usern, deren letzte gelesene Mitteilung");
  Zeile("nicht #0 ist, ebendieser Wert auf 1 gesetzt. Das ist nur dann sinnvoll,");
  Zeile("wenn man nach einem Crash neue, leere Message-Files installiert hat.");
  if (!FrageJN("Sollen die Zähler wirklich auf 1 gesetzt werden"_cp)) return;
  if (!FrageJN("Bist Du wirklich total 100% absolut sicher")) return;
  SysopRecht();
  TxWrite(CallerText, "Ok, einen Moment bitte...");
  LetzteGeleseneAufEins();
  Zeile(" fertig.");
}

void LetzteGeleseneAufEins() {
  ResetUser();
  while (tBen* b = NextUser()) {
    if (!UserOk(b) || b->LetzteAllg == 0) continue;
    b->LetzteAllg = 1;
    PutUL();
  }
}

void SysopLoeschen() {
  static const tMenu m = {"Löschen"_cp, "(S)ysOp-Mitteilungen", "(M)itteilungen allgemein",
                          "(B)enutzer", "(#) letzte gelesene Mitt.", "(Z)urück"_cp};
  for (;;) {
    char k = MenueAuswahl(m);
    if (k == 'Z') return;
    SysopRecht();
    switch (k) {
      case 'S': SysopHooks.mittStatLoeschen(); break;
      case 'M': MsgLoeschen(); break;
      case 'B': UserLoeschen(); break;
      case '#': LetzteGeleseneZuruecksetzen(); break;
      default: break;
    }
  }
}

}  // namespace quor
