/*
 * Offers callers the help menu: date and remaining time, a telephone cost estimate, detection of
 * their umlaut set, advice on front ends, and the deletion of their own account. The menu is
 * rebuilt on each pass from the caller's number, emulation and available front ends, which it gets
 * partly through DienstHooks. The umlaut dialogue changes the set in force for the call and, on
 * request, the stored one. Deleting the account ends the call.
 */
#include "services/q7hilfe.h"

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7farben.h"
#include "line/q7menu.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7utilt.h"
#include "services/q7dienst.h"
#include "services/q7meter.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor {

// The row is picked by the result of TarifZeit, so the order here must match its constants. The
// four values are seconds per charge unit, in the column order City, R50, R200, Fern that
// GebuehrenRechner prints.
const tTarif Tarife[kTarife] = {
    {"Freizeit", {150, 45, 22.5, 21.5}},   {"Vormittags", {90, 26, 13, 12}},
    {"Nachmittags", {90, 30, 14, 13.5}},   {"Mondschein", {240, 60, 36, 30}},
    {"Nacht", {240, 120, 120, 120}},
};

namespace {

const Text kCls(1, '\x12'), kHell(1, '\x1c'), kNormal(1, '\x1d');

void Ln(const Text& s = {}) { TxWriteLn(CallerText, s); }
void Out(const Text& s) { TxWrite(CallerText, s); }
void Titel(const Text& s) { Out(kHell + s + kNormal); }

// The seconds of "M...M:SS": every digit before the colon counts for the minutes.
std::uint8_t GespeicherterSatz() { return AktUser != nullptr ? AktUser->UmlautSatz : 0; }

// The question about a set without umlauts: true when the caller takes set 0; otherwise the
// stored set is back.
bool KeineUmlaute() {
  if (FrageJN("Auf \"keine Umlaute\" einstellen")) {
    UmlautSatz = 0;
    return true;
  }
  UmlautSatz = GespeicherterSatz();
  Ln();
  return false;
}

// Finds the caller's umlaut set by comparing seven typed characters with the known code rows, then
// lets him judge a test line. Giving up restores the stored set; going through to the end leaves
// the new set active for the call even if it is not saved.
void UmlautPruefung() {
  if (EmulationAktiv) Out(kCls);
  Ln();
  Titel("Halbautomatische Umlauterkennung (HAU)");
  Ln();
  Ln();
  Out("Momentane Einstellung: " + UmlautSatzName(UmlautSatz));
  if (GespeicherterSatz() != UmlautSatz) Out(" (gespeichert: " + UmlautSatzName(GespeicherterSatz()) + ")");
  Ln();
  UmlautSatz = 2;  // code page 437: the typed bytes arrive unchanged
  Ln();
  Ln("Bitte tippen Sie die Umlaute ein, in der Reihenfolge");
  Ln("ae oe ue AE OE UE ss");
  Ln("Also nur die sieben Buchstaben, ohne Leerzeichen dazwischen!");
  Ln();
  const Text getippt = InputLine(7);
  if (getippt.size() != 7) {
    Ln("Nun gut, dann eben nicht...");
    UmlautSatz = GespeicherterSatz();
    Ln();
    return;
  }
  int satz = 0;
  // Searches from 7 down to 1, so if two sets had the same codes the higher number would win. 0
  // remains for "not recognised".
  for (int s = 7; s >= 1; --s)
    if (UmlautCodes[s] == getippt) {
      satz = s;
      break;
    }
  // Set before the test line is printed, since that line has to go out in the set just found.
  UmlautSatz = static_cast<std::uint8_t>(satz);
  Ln();
  if (satz != 0) {
    Ln("Ok, das scheint " + UmlautSatzName(satz) + " zu sein.");
  } else {
    Ln("Tut mir leid, aber diese Umlaute erkenne ich nicht.");
    Ln("Wenden Sie sich eventuell an die SysOps ...");
    Ln();
    if (!KeineUmlaute()) return;
  }
  Ln();
  Ln("Die Umlaute sollten so korrekt sein: ä ö ü Ä Ö Ü ß"_cp);
  Ln();
  if (!FrageJN("Stimmen die Umlaute")) {
    UmlautSatz = 0;
    Ln();
    Ln("Pech, dann übersetzt Ihr Terminalprogramm die Umlaute"_cp);
    Ln("in beiden Richtungen unterschiedlich.");
    Ln();
    if (!KeineUmlaute()) return;
  }
  Ln();
  const std::int16_t nr = DienstHooks.aktUserNr();
  // Only a caller with a user number has a record in which the set can be kept.
  if (nr > 0 && FrageJN("So abspeichern")) {
    tBen* b = GetULD(nr);
    if (b != nullptr) {
      b->UmlautSatz = UmlautSatz;
      Ln("Wird abgespeichert...");
      PutUL();
      // The record held for the call goes back to the file later in the call: it keeps the set too.
      if (AktUser != nullptr) AktUser->UmlautSatz = UmlautSatz;
    }
  }
  Ln();
}

}  // namespace

// Picks the tariff row for hour h and a date with day, month and two-digit year at positions 0, 3
// and 6. On weekends and holidays only 5 to 20 o'clock differs from Mondschein, so 3 o'clock gives
// Nacht on a working day but Mondschein on a Sunday.
int TarifZeit(int h, const Text& datum) {
  int tag = 0, monat = 0, jahr = 0;
  if (datum.size() >= 8) {
    tag = StrToInt(datum.substr(0, 2));
    monat = StrToInt(datum.substr(3, 2));
    jahr = StrToInt(datum.substr(6, 2));
  }
  // Years below 78 belong to the 2000s: 77 becomes 2077, 78 becomes 1978.
  const tDatum d{static_cast<std::uint16_t>(tag), static_cast<std::uint16_t>(monat),
                 static_cast<std::uint16_t>(jahr < 78 ? 2000 + jahr : 1900 + jahr)};
  if (IsWeekend(d) || IsHoliday(d)) return h >= 5 && h <= 20 ? kFreizeit : kMondschein;
  if ((h >= 5 && h <= 8) || (h >= 18 && h <= 20)) return kFreizeit;
  if (h >= 9 && h <= 11) return kVormittags;
  if (h >= 12 && h <= 17) return kNachmittags;
  if (h >= 2 && h <= 4) return kNacht;
  return kMondschein;
}

// Applies the tariff of the hour in which the call began to the whole duration, even if the call
// runs into another tariff. extra adds seconds to the measured time.
void GebuehrenRechner(const Text& header, std::int32_t extra) {
  const std::int32_t d = DauerSekunden(AnrufDauer) + extra;
  const tTarif& t = Tarife[TarifZeit(StrToInt(LeftStr(AnrufZeit, 2)), AnrufDatum)];
  Ln();
  Ln(header + " (" + t.Name + "tarif, Anrufdauer: " + IntToStr(d) + " Sekunden)");
  Ln();
  Ln("  City     R50    R200    Fern");
  Ln();
  // A unit is charged as soon as it begins, hence the truncation plus one. 300 seconds in the
  // afternoon make 3 + 1 = 4 units for City (90 s) and 22 + 1 = 23 for Fern (13.5 s).
  for (double s : t.Sekunden)
    Out(Fix((static_cast<std::int32_t>(d / s) + 1) * kEinheitPreis, 6, 2) + "  ");
  Ln("DM");
}

void FrontendRat() {
  Out(kCls);
  Ln();
  Titel("Frontend-Auswahl");
  Ln();
  Ln();
  Ln("Um Mitteilungen bequem empfangen und versenden zu können,"_cp);
  Ln("empfehlen wir dringend den Einsatz eines der folgenden Frontends.");
  Ln("Das Lesen und Schreiben ohne Frontend ist umständlich und"_cp);
  Ln("- aufgrund der andauernden Telefonverbindung - unnötig teuer."_cp);
  char prot = AktUser != nullptr ? AktUser->Protokoll : '\0';
  // The caller's stored protocol comes first; the default is asked for only if he has none.
  if (prot == '\0') prot = DienstHooks.frontendProt();
  DienstHooks.frontendDownload(prot);
}

void DatumZeit() {
  Ln();
  Ln();
  Ln("Heute ist " + kHell + WeekdayName() + kNormal + ", der " + kHell + TodayText() + kNormal + ", es ist " +
     kHell + LeftStr(NowText(), 5) + kNormal + " Uhr.");
  // Whole minutes only: 125 seconds used count as 2.
  const std::int32_t vergangen = DauerSekunden(ElapsedText()) / 60;
  Ln("Ihnen stehen noch " + kHell + IntToStr(ZeitLimit - vergangen) + kNormal + " Minuten zur Verfügung."_cp);
}

// The check has several early returns, so the status is pushed and popped around it here.
void UmlEinst() {
  PushStatus("UmlEinst");
  UmlautPruefung();
  PopStatus();
}

// Takes out the entries of one kind that n wrote and, for kind P, those addressed to him as well.
void MsgAustragenAlle(char kind, std::int16_t n) {
  ResPar(kind);
  for (tPar* p = NextPar(); p != nullptr; p = NextPar())
    if (ParOk(p) && (p->Autor == n || (kind == 'P' && p->Empfaenger == n))) MsgAustragen(kind, *p);
}

// Asks twice and then for the password before anything is touched. After that the order matters:
// messages first, then the user record, then the notice to the sysop, and the hang-up last because
// it ends the call.
void SelbstLoeschen() {
  if (EmulationAktiv) Out(kCls);
  Ln();
  Titel("Eigene Benutzerdaten löschen"_cp);
  Ln();
  Ln();
  Ln("Mit dieser Funktion können Sie sich selber aus dieser Mailbox löschen."_cp);
  Ln("Dabei werden außer Ihren Userdaten auch alle Mitteilungen von Ihnen"_cp);
  Ln("und an Sie gelöscht. Ihr Anruf wird danach sofort beendet."_cp);
  Ln();
  if (!FrageJN("Wollen Sie Ihre Daten jetzt löschen"_cp)) return;
  if (!FrageJN("Sind Sie wirklich 100% absolut total sicher")) return;
  Out("Bitte geben Sie Ihr Password ein ");
  const Text pw = LeftStr(InputHidden(15), 8);
  // Without a loaded user record there is nothing to check the password against, so this counts as
  // a wrong one.
  if (AktUser == nullptr || !PasswordPruefen(*AktUser, pw)) {
    Ln("Falsches Password.");
    return;
  }
  const std::int16_t nr = DienstHooks.aktUserNr();
  MsgAustragenAlle('A', nr);
  MsgAustragenAlle('P', nr);
  tBen* b = GetULD(nr);
  Text name;
  if (b != nullptr) {
    // The record is only marked with X, and the name is taken from it for the notice before it is
    // written back.
    b->Status = 'X';
    name = NameCase(b->Vorname.str() + " " + b->Nachname.str());
    PutUL();
  }
  Notify("Quor", "Suizid", {LeftStr(name + " hat sich soeben selbst gelöscht."_cp, 80), Text(1, ctl::EofChar)}, 1,
         "SYSOP");
  Ln("OK, das war's. Leben Sie wohl.");
  AnrufAbbruch("del");
}

void HilfsFunktionen() {
  for (;;) {
    const std::int16_t nr = DienstHooks.aktUserNr();
    const bool farben = ColourMenuAllowed && EmulationNr == kEmuAnsiFarbe;
    tMenu m{"Hilfsfunktionen", "(B)enutzerdaten ändern"_cp};
    // Without colour emulation the item is shown with no letter in brackets, and the key is
    // ignored below.
    if (ColourMenuAllowed) m.push_back(farben ? "(T)erminalfarben einstellen" : "Terminalfarben einstellen");
    const bool frontend = DienstHooks.frontendAnzahl() > 0;
    if (frontend) m.push_back("(F)rontend wählen"_cp);
    m.push_back("(D)atum und Zeit abfragen");
    m.push_back("Telefon-(G)ebührenrechner"_cp);
    m.push_back("Halbautomatische (U)mlauterkennung");
    if (nr > 0) m.push_back("(L)öschen Ihrer Userdaten"_cp);
    m.push_back("(Z)urück zum Hauptmenü"_cp);
    switch (MenueAuswahl(m)) {
      case 'Z': return;
      case 'B': DienstHooks.benutzerDatenEditor(false); break;
      case 'T':
        if (farben) TerminalFarben();
        break;
      case 'F':
        if (frontend) FrontendRat();
        break;
      case 'D': DatumZeit(); break;
      case 'G': GebuehrenRechner("Telefongebühren bisher:"_cp, 0); break;
      case 'U': UmlEinst(); break;
      case 'L':
        if (nr > 0) SelbstLoeschen();
        break;
      default: break;
    }
  }
}

}  // namespace quor
