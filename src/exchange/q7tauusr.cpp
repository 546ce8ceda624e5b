/*
 * Carries out one command line that starts with U. UserKommando picks the sub-command by the
 * second character, UserZiel finds whose record is meant, and a Ziel carries number, record and
 * change flag through the handler. Handlers answer in the LOG, a refusal starting with "?" and a
 * result or answer with "!". They leave saving to UserKommando, which stamps a changed record and
 * calls PutUL once per line. Creating a user goes its own way through NeuerUser, which needs no
 * target and adds the record with AppendUser. AktUser must point to the caller's record
 * throughout.
 */
#include "exchange/q7tauusr.h"

#include <functional>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "exchange/q7taugrp.h"
#include "exchange/q7tausch.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"

namespace quor {

namespace {

struct TauUsrState {
  tTauUsrHooks hooks;
};
TauUsrState gUsr;

void Log(const Text& s) { LogZeile(s); }
bool Sysop() { return DialogHooks.istSysop(); }
std::int16_t Nr() { return static_cast<std::int16_t>(AktUser->Nummer); }
Text Q(const Text& s) { return "\"" + s + "\""; }
// Marks a forward address inside Fachtitel. Its length of 7 is built into Forward twice: in the
// LeftStr comparison and in the limit of 23, since 7 + 23 gives the 30 that Titel allows for the
// same field.
const Text kForward = "PMs an:";

// One sub-command on its target: every change goes to the record and, for the caller's own
// record, to the current user record as well.
struct Ziel {
  std::int16_t nr = 0;
  tBen* rec = nullptr;
  // Stays false after a question or a refusal, so that UserKommando neither stamps nor saves the
  // record then.
  bool geaendert = false;
  // For the caller's own record f runs twice, on two separate copies of the data. It must
  // therefore assign finished values; whatever it does besides writing to b would happen twice.
  void Aendern(const std::function<void(tBen&)>& f) {
    f(*rec);
    if (nr == Nr()) f(*AktUser);
    geaendert = true;
  }
};

// A whole number lo..hi, or the refusal with the value quoted.
bool Zahl(const Text& v, int lo, int hi, const Text& fehler, int& n) {
  std::int32_t x = 0;
  // Both limits belong to the range: with 0..999 the value 999 passes and 1000 is refused. On a
  // refusal n keeps its old value, so callers use it only after true.
  if (!ParseNumber(v, x) || x < lo || x > hi) {
    Log(fehler + Q(v));
    return false;
  }
  n = x;
  return true;
}

// A text field: "?" asks, anything else of at most max characters is stored as it came.
template <std::size_t N>
void Feld(Ziel& z, const Text& v, PStr<N> tBen::*feld, std::size_t max, const Text& zuLang,
          const Text& ist, const Text& neu) {
  // Only a lone "?" is a question. An empty value is stored like any other and so clears the
  // field.
  if (v == "?") {
    Log(ist + (z.rec->*feld).str());
    return;
  }
  if (v.size() > max) {
    Log(zuLang + " zu lang (max. " + IntToStr(static_cast<std::int32_t>(max)) + ")");
    return;
  }
  // The member pointer lets the same assignment reach the field in the stored record and in
  // AktUser.
  z.Aendern([&](tBen& b) { b.*feld = v; });
  Log(neu + v);
}

// Blanks at the ends are cut and letters capitalised before the length is tested, so " geheim "
// counts as 6 characters and is set as GEHEIM.
void Passwort(Ziel& z, const Text& wert) {
  const Text pw = UpCaseStr(Trim(wert));
  if (pw.size() > 8) {
    Log("?Paßwort zu lang (max. 8)"_cp);
    return;
  }
  // An empty password never matches: it would lock the account.
  if (pw.empty()) {
    Log("?Leeres Paßwort nicht erlaubt."_cp);
    return;
  }
  // PasswordSetzen runs once, on the target, and its result is then copied field by field. That
  // way the caller's own two records end up with the same scheme, salt and hash instead of each
  // getting a run of its own.
  PasswordSetzen(*z.rec, pw);
  // A separate copy is the source because Aendern writes to *z.rec as well; reading from there
  // would copy the arrays onto themselves.
  const tBen neu = *z.rec;
  z.Aendern([&](tBen& b) {
    b.Password = neu.Password;
    b.PassSchema = neu.PassSchema;
    std::copy(std::begin(neu.PassSalt), std::end(neu.PassSalt), std::begin(b.PassSalt));
    std::copy(std::begin(neu.PassHash), std::end(neu.PassHash), std::begin(b.PassHash));
  });
  Log("!Neues Paßwort gesetzt."_cp);
}

// Shares the field Fachtitel with Forward: setting a title replaces a forward address and the
// other way round. An empty value clears both.
void Titel(Ziel& z, const Text& v) {
  if (v == "?") {
    const Text t = z.rec->Fachtitel.str();
    Log(t.empty() ? "!Kein Fachtitel gesetzt." : "!Fachtitel ist: " + t);
    return;
  }
  if (v.size() > 30) {
    Log("?Fachtitel zu lang (max. 30)");
    return;
  }
  z.Aendern([&](tBen& b) { b.Fachtitel = v; });
  Log("!Neuer Fachtitel: " + v);
}

void Forward(Ziel& z, const Text& v) {
  if (v == "?") {
    const Text t = z.rec->Fachtitel.str();
    // The field may hold an ordinary title, so it counts as a forward address only with the prefix
    // in front. The answer shows the prefix too.
    Log(LeftStr(t, 7) == kForward ? "!Forward-Adresse ist: " + t : "!Keine Forward-Adresse gesetzt.");
    return;
  }
  if (v.size() > 23) {
    Log("?Forward-Adresse zu lang (max. 23)");
    return;
  }
  // An empty value must not leave the bare prefix behind, or the question would report an address
  // that is not there.
  const Text feld = v.empty() ? Text() : kForward + v;
  z.Aendern([&](tBen& b) { b.Fachtitel = feld; });
  Log("!Neue Forward-Adresse: " + feld);
}

// Reading the payment data is open to whoever passed UserZiel; changing it is for sysops. The
// value may be empty or 0 for today, a signed number of days, or a date.
void Zahlung(Ziel& z, const Text& wert) {
  const Text v = Trim(wert);
  tBen& r = *z.rec;
  if (v == "?") {
    Log("!$-Info für "_cp + NameCase(r.Vorname.str() + " " + r.Nachname.str()) + ":" +
        " Flag=" + (r.Zahler ? "TRUE" : "FALSE") + ", Datum=" + DateText(r.ZahlTag));
    return;
  }
  if (!Sysop()) {
    Log("?Das dürfen nur Sysops!"_cp);
    return;
  }
  Text d;
  if (v.empty() || v == "0") {
    d = TodayText();
  } else if (v[0] == '+' || v[0] == '-') {
    std::int32_t n = 0;
    // Only the plus sign is cut off, so a minus reaches ParseNumber and makes n negative. With
    // today as day 10000, "-5" gives day 9995. "+30" gives 10030 for a payer whose stored day is
    // 10000, and 10000 - 365 + 30 = 9665 for somebody without a payment.
    if (ParseNumber(v[0] == '+' ? v.substr(1) : v, n)) {
      const std::int32_t heute = Today();
      std::int32_t tag = 0;
      if (n < 0)
        tag = std::max<std::int32_t>(0, heute + n);
      else  // a payment holds a year: n more days from the stored day, or from a year ago
        tag = (r.Zahler && r.ZahlTag != 0 ? r.ZahlTag.get() : heute - 365) + n;
      // A day number has 16 bits. Without the clamp a day such as 70000 would wrap round to 4464
      // in the cast.
      d = DateText(static_cast<std::uint16_t>(std::clamp<std::int32_t>(tag, 0, 0xFFFF)));
    }
  } else {
    // A date with a four-digit year loses its century: "01.02.1999" keeps "01.02." and "99" and
    // becomes "01.02.99".
    d = v.size() > 8 ? v.substr(0, 6) + v.substr(8) : v;
  }
  if (d.empty()) d = TodayText();
  if (!DatumPruefen(d)) {
    Log("?Unverständliches Zahlungsdatum: "_cp + wert);
    return;
  }
  const std::uint16_t tag = ParseDate(d);
  // A new payment also sets the count in Mahnungen back to 0.
  z.Aendern([&](tBen& b) {
    b.Zahler = true;
    b.ZahlTag = tag;
    b.Mahnungen = 0;
  });
  Log("!Zahlungsdatum auf " + DateText(tag) + " gesetzt.");
}

// Indexed by the Promi value itself, so the number of entries must agree with the range 0..2 that
// UserKommando checks for the letter O.
const char* const kPromi[3] = {"kein Promi", "wie User", "wie Zahler"};

// UX S and a field letter; false for an unknown letter.
bool Persoenlich(Ziel& z, char f, const Text& v) {
  // The letters here must match the list "SOPTBGA" in UserKommando, which turns others away before
  // a target is looked up.
  switch (f) {
    case 'S':
      Feld(z, v, &tBen::Strasse, 20, "?Straßenname"_cp, "!Straße ist: "_cp, "!Neue Straße: "_cp);
      return true;
    case 'O': Feld(z, v, &tBen::Ort, 20, "?Ortsname", "!Wohnort ist: ", "!Neuer Wohnort: "); return true;
    case 'P':
      Feld(z, v, &tBen::PLZ, 8, "?Postleitzahl", "!Postleitzahl ist: ", "!Neue Postleitzahl: ");
      return true;
    case 'T':
      Feld(z, v, &tBen::Telefon, 20, "?Telefonnummer", "!Telefonnummer ist: ",
           "!Neue Telefonnummer: ");
      return true;
    case 'B':
      Feld(z, v, &tBen::Rechner, 10, "?Bezeichnung des Betriebssystems", "!Betriebssystem ist: ",
           "!Neues Betriebssystem: ");
      return true;
    case 'G':
      // Compared as typed: "M" is accepted, "m" is not. "P" is left to sysops. An accepted value
      // is one character long, so v[0] holds all of it.
      if (!(v == "M" || v == "W" || (v == "P" && Sysop()))) {
        Log("?Illegale Geschlechtsangabe '" + v + "'.");
      } else {
        z.Aendern([&](tBen& b) { b.Geschlecht = v[0]; });
        Log("!Neue Geschlechtsangabe: " + v);
      }
      return true;
    case 'A': {
      std::int32_t n = 0;
      // Ages 10 to 98 are accepted, both ends included, which also fits the 8-bit field.
      if (!ParseNumber(v, n) || n < 10 || n > 98) {
        Log("?Ungültige Altersangabe: "_cp + v);
      } else {
        z.Aendern([&](tBen& b) { b.Alter = static_cast<std::uint8_t>(n); });
        Log("!Neue Altersangabe: " + IntToStr(n));
      }
      return true;
    }
    default: return false;
  }
}

// Returns false only when the hook forbids new users; the line then counts as no command at all.
// Later refusals return true because they have been answered in the LOG.
bool NeuerUser(const Text& zeile) {
  if (!TauUsrHooks.neuerUserErlaubt()) return false;
  const bool gast = Nr() == kGastNr;
  if (!gast && !Sysop()) {
    Log("?Sie können keinen neuen Benutzer anlegen."_cp);
    return true;
  }
  // Cuts off the "UA". UserKommando has made sure of two characters, so a bare "UA" gives an empty
  // name, not an exception.
  const Text rest = Trim(zeile.substr(2));
  std::int16_t vorhanden = 0;
  if (TauschUserPruefen(rest, vorhanden)) {
    Log("?Ein Benutzer dieses Namens existiert bereits.");
    return true;
  }
  // The first blank separates first name and surname: "A B C" becomes "A" and "B C". Without a
  // blank both parts stay empty and are refused below.
  const std::size_t blank = rest.find(' ');
  Text vor, nach;
  if (blank != Text::npos) {
    vor = UpCaseStr(Trim(LeftStr(rest.substr(0, blank), 30)));
    nach = UpCaseStr(Trim(LeftStr(rest.substr(blank + 1), 30)));
  }
  // The rest of the exchange may run as this user: the registration's name rules hold here too.
  if (vor.empty() || nach.empty() || !CheckNameChars(vor, false) || !CheckNameChars(nach, false) ||
      TauUsrHooks.checkNonGrata(vor, nach)) {
    Log("?Ein Eintrag unter diesem Namen ist nicht erwünscht."_cp);
    return true;
  }
  tBen r{};
  r.Status = 'N';
  r.Nachname = LeftStr(nach, 25);
  r.Vorname = LeftStr(vor, 15);
  r.Geschlecht = 'M';
  // The plain text is kept in pw because the new user has to be told it in the LOG at the end.
  const Text pw = ZufallsText(8);
  PasswordSetzen(r, pw);
  if (UmlautSatz != 0) r.UmlautSatz = UmlautSatz;
  r.MenueHilfe = 1;
  r.LetzteSekunde = static_cast<std::uint8_t>(SecondNow() % 60);
  r.XmodemCrc = true;
  r.BackspaceLoescht = true;
  r.Seitenlaenge = 24;
  r.RestzeitAnzeigen = RestzeitZeigen != 0;
  const std::uint16_t heute = Today();
  r.ErsterAnruf = heute;
  r.LetzterAnruf = heute;
  r.Geaendert = heute;
  r.LetzteMinute = MinutesNow();
  r.Anrufe = 1;
  TauUsrHooks.autoGruppen(r);
  if (OnLine) r.Baud = CurrentBaud;
  r.Zeilenlaenge = 80;
  r.ListSortierung = 128;
  r.Packer = ' ';
  r.Protokoll = AktUser->Protokoll;
  r.Versteckt = true;
  const Text name = LeftStr(NameCase(r.Vorname.str() + " " + r.Nachname.str()), 41);
  const std::int16_t n = AppendUser(r);
  // Without a positive number there is no account to announce or to go on with, but the line still
  // counts as handled.
  if (n <= 0) return true;
  Log("!Neuer Benutzer unter dem Namen '" + name + "' angelegt.");
  Log("!Passwort: '" + pw + "'");
  // A guest turns into the new user: current record, umlaut set and partner type follow the new
  // account before the hook is called. A sysop stays who he is, and his own record is read back
  // into AktUser.
  if (gast) {
    *AktUser = r;
    UmlautSatz = r.UmlautSatz;
    LineDelay = 0;
    TauschPartnerArt = PartnerArt(n);
    TauUsrHooks.alsNeuerUser(r);
  } else if (const tBen* b = GetULD(Nr())) {
    *AktUser = *b;
  }
  return true;
}

}  // namespace

// Bound to the member inside gUsr. TauUsrInit assigns a new value to the same object, so this
// reference stays valid.
tTauUsrHooks& TauUsrHooks = gUsr.hooks;

bool UserZiel(Text& arg, std::int16_t& nr, tBen*& rec) {
  // The first "=" divides user and value, so a value may contain further ones: "name=a=b" gives
  // "name" and "a=b". Without any "=" the whole argument is the user and the value is empty. The
  // name must be taken before arg is overwritten with the value.
  const std::size_t p = arg.find('=');
  const Text name = Trim(p == Text::npos ? arg : arg.substr(0, p));
  arg = p == Text::npos ? Text() : Trim(arg.substr(p + 1));
  nr = Nr();
  // An empty name skips the lookup and leaves the caller's own number in nr.
  if (!name.empty() && !TauschUserPruefen(name, nr)) {
    Log("?" + CheckNameFehler);
    return false;
  }
  // Compares numbers, not names, so a caller may also write out his own name. The check stands
  // before GetULD, so a refused caller does not get the other record loaded.
  if (nr != Nr() && !Sysop()) {
    Log("?Sie dürfen nur Ihre eigenen Daten ändern/abrufen!"_cp);
    return false;
  }
  rec = GetULD(nr);
  if (rec == nullptr) {
    Log("?Nicht erlaubter User: " + name);
    return false;
  }
  return true;
}

void UserGruppenListe(const tBen& rec, char liste) {
  const tBen ziel = rec;  // the reply block writes the current user record through the buffer
  OutBlock("");
  for (std::int16_t i = 1; i <= MaxGrup; ++i) {
    const std::int16_t g = GrupSort[i];
    // Slots without a name are unused and would appear as a bare ":".
    if (!GrupTab[g].hasName) continue;
    // L tests the reader set; any other letter tests the member set, so the caller must have
    // checked the letter.
    if (liste == 'L') {
      if (!InGrpSet(g, ziel.Leser)) continue;
    } else {
      if (!InGrpSet(g, ziel.Mitglied)) continue;
      // The flags are read from AktGrup, which is why the group is loaded right before the test,
      // and only for groups the user belongs to. Groups with this flag do not show their
      // membership.
      GetGrup(g);
      if (AktGrup.Flags[gfKeineMitgl]) continue;
    }
    TxWriteLn(OutFileText, ":" + GrupTab[g].Name);
  }
}

// False means the line is no command and nothing was logged. True means it was dealt with, even if
// the answer was a refusal. The leading "U" is not checked again here.
bool UserKommando(const Text& zeile) {
  if (zeile.size() < 2) return false;
  const char c = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[1])));
  if (c == 'A') return NeuerUser(zeile);
  Ziel z;
  if (c == 'Q') {
    // Takes the third character alone; a bare "UQ" gives an empty text and is refused as an
    // unknown list type.
    const Text liste = UpCaseStr(MidStr(LeftStr(zeile, 3), 3));
    if (liste != "M" && liste != "L") {
      Log("?Unbekannter Listentyp " + Q(liste));
      return true;
    }
    Text arg = MidStr(zeile, 4) + "=";
    if (UserZiel(arg, z.nr, z.rec)) UserGruppenListe(*z.rec, liste[0]);
    return true;
  }
  char feld = 0;
  Text arg;
  if (c == 'X') {
    // The form is U, X, S, field letter, then the argument, as in "UXSO=value". The length test
    // must come first because the characters at 2 and 3 are read directly.
    if (zeile.size() < 4 || UpCaseChar(static_cast<unsigned char>(zeile[2])) != 'S') return false;
    feld = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[3])));
    if (Text("SOPTBGA").find(feld) == Text::npos) return false;
    arg = MidStr(zeile, 5);
  } else {
    if (Text("PTFWLUOE$").find(c) == Text::npos) return false;
    arg = MidStr(zeile, 3);
  }
  // Reached only by known letters, so an unknown command never causes a message about the user.
  // From here on arg holds just the value.
  if (!UserZiel(arg, z.nr, z.rec)) return true;
  const Text& v = arg;
  int n = 0;
  switch (c) {
    case 'X': Persoenlich(z, feld, v); break;
    case 'P': Passwort(z, v); break;
    case 'T': Titel(z, v); break;
    case 'F': Forward(z, v); break;
    case 'W':
      if (Zahl(v, 0, 999, "?Illegale Zeilenlänge "_cp, n)) {
        z.Aendern([&](tBen& b) { b.Zeilenlaenge = static_cast<std::uint16_t>(n); });
        Log("!Neue Zeilenlänge: "_cp + IntToStr(n));
      }
      break;
    case 'L':
      if (Zahl(v, 0, 99, "?Illegale Seitenlänge "_cp, n)) {
        z.Aendern([&](tBen& b) { b.Seitenlaenge = static_cast<std::uint8_t>(n); });
        Log("!Neue Seitenlänge: "_cp + IntToStr(n));
      }
      break;
    case 'U':
      if (Zahl(v, 0, 7, "?Illegaler Umlauttyp ", n)) {
        z.Aendern([&](tBen& b) { b.UmlautSatz = static_cast<std::uint8_t>(n); });
        // The running call keeps its own umlaut setting, which must follow when the caller changes
        // his own record but not when a sysop changes somebody else's. The terminal type is
        // treated the same way.
        if (z.nr == Nr()) UmlautSatz = static_cast<std::uint8_t>(n);
        Log("!Neuer Umlauttyp: " + UmlautSatzName(n));
      }
      break;
    case 'O':
      // The right is checked before the number, so other callers learn nothing about the valid
      // range.
      if (!Sysop())
        Log("?Das dürfen nur Sysops!"_cp);
      else if (Zahl(v, 0, 2, "?Illegaler Promi-Status ", n)) {
        z.Aendern([&](tBen& b) { b.Promi = static_cast<std::uint8_t>(n); });
        Log("!Neuer Promi-Status: " + Text(kPromi[n]));
      }
      break;
    case 'E':
      if (Zahl(v, 0, 5, "?Illegaler Terminaltyp ", n)) {
        z.Aendern([&](tBen& b) { b.Terminal = static_cast<std::uint8_t>(n); });
        if (z.nr == Nr()) SetEmulation(static_cast<std::uint8_t>(n));
        Log("!Neuer Terminaltyp: " + EmulationName(n));
      }
      break;
    case '$': Zahlung(z, v); break;
  }
  // All handlers are done here, so one PutUL saves the whole change. It takes no argument, so no
  // other user's record may be loaded between UserZiel and this point.
  if (z.geaendert) {
    const std::uint16_t heute = Today();
    if (z.nr == Nr()) AktUser->Geaendert = heute;
    z.rec->Geaendert = heute;
    PutUL();
  }
  return true;
}

// Puts the default hooks back, so the call handling has to install its own afterwards.
void TauUsrInit() { gUsr = TauUsrState{}; }

}  // namespace quor
