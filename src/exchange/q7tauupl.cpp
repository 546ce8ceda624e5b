/*
 * Turns the announcement lines of an infile into files installed in their areas. UplBlock feeds
 * the lines to Zeile, which collects name, area, recipients, criteria and description in the one
 * shared record gU.akt. A ":#" line or the end of the block calls UplDatei, which checks the
 * record, passes it to the install hook, logs the outcome and clears it for the next file. Nothing
 * is installed before that point, so the lines of one file may come in nearly any order.
 */
#include "exchange/q7tauupl.h"

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7tausch.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "messages/q7empf.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/qndef.h"

namespace quor {

namespace {

// The hooks last for the life of the program while akt is renewed for each file, which is why
// Zuruecksetzen replaces only that member.
struct UplState {
  tUplHooks hooks;
  tUplDatei akt;
};
UplState gU;

const Text kOhneBeschreibung = "<Beschreibung fehlt>";

void Log(const Text& s) { LogZeile(s); }

void Zuruecksetzen() {
  gU.akt = tUplDatei{};
  gU.akt.Doku.Zeilen[1] = kOhneBeschreibung;
}

bool Privilegiert() {
  return DialogHooks.istSysop() || TauschPartnerArt == kPartnerBox ||
         TauschPartnerArt == kPartnerGate;
}

// Makes the file personal and lifts an earlier refusal by a G line, even if the recipient then
// proves unusable; UplDatei later refuses a personal file without any recipient. The field
// Empfaenger counts the accepted numbers and is also the next free index, so it must stay at or
// below kUplEmpfaenger.
void Empfaenger(const Text& wert) {
  tUplDatei& u = gU.akt;
  u.Bereich = kAreaPers;
  u.Abgelehnt = false;
  Text first, rest, box;
  SplitAdr(wert, first, kMaxText, rest, kMaxText, box, kMaxText);
  if (!box.empty()) {
    std::int16_t gate = 0;
    bool domain = false;
    if (RouteAdr(box, kMaxText, gate, domain) != OwnBoxNr) {
      Log("!Empfänger außerhalb dieser Box nicht erlaubt."_cp);
      return;
    }
  }
  if (u.Empfaenger >= kUplEmpfaenger) {
    Log("!Zu viele Empfänger angegeben (max. 8)."_cp);
    return;
  }
  std::uint8_t status = 0;
  const std::int16_t nr = FindEmpfaenger(UpCaseStr(first), UpCaseStr(rest), status);
  if (nr > 0) {
    u.Eintrag.User[u.Empfaenger++] = nr;
  } else {
    Log("!Empfänger "_cp + first + " " + rest + " nicht gefunden.");
  }
}

void Gruppe(const Text& wert) {
  tUplDatei& u = gU.akt;
  const std::int16_t g = FindGrup(wert);
  u.Bereich = g < 0 ? std::int16_t{0} : g;
  // Area 0, the public one, is accepted without asking. A group needs a program part and the
  // consent of the upload hook.
  if (g < 0) {
    Log("?Gruppe " + wert + " nicht gefunden.");
  } else if (g > 0 && (!GrupTab[g].MitPrTeil || !gU.hooks.uploadErlaubt(g))) {
    Log("?In die Gruppe " + wert + " dürfen Sie nichts hochladen."_cp);
  } else {
    u.Abgelehnt = false;
    return;
  }
  // Without a name UplDatei passes over the file without a second message. The flag is needed as
  // well, because an F line after this one would set a name again.
  u.Name.clear();
  u.Abgelehnt = true;
}

void Beschreibung(const Text& wert) {
  tProgDoku& d = gU.akt.Doku;
  if (d.Anzahl >= kUplDokuZeilen) {
    Log("!Zu viele :-Zeilen angegeben (max. 5)");
    return;
  }
  // Description lines are counted from 1, so the count is raised before it serves as the index.
  // Longer texts are cut to kDokuZeileMax.
  ++d.Anzahl;
  d.Zeilen[d.Anzahl] = wert.substr(0, kDokuZeileMax);
}

void Zeile(const Text& z) {
  if (z[0] != ':') {
    Log("!\"" + Text(1, z[0]) + "\"-Zeile ignoriert");
    return;
  }
  if (z.size() < 2) return;
  const char tag = z[1];
  const Text wert = z.substr(2);
  tProgFile& e = gU.akt.Eintrag;
  // Sender, date, file number and origin box describe a file that comes from elsewhere, so these
  // tags are left to the sysop and to box and gate partners.
  if ((tag == 'S' || tag == 'E' || tag == 'I' || tag == 'B') && !Privilegiert()) {
    UplZeileVerboten(tag);
    return;
  }
  switch (tag) {
    case 'F':
      gU.akt.Name = TrimRight(wert);
      break;
    case 'G':
      Gruppe(wert);
      break;
    case 'A':
      Empfaenger(wert);
      break;
    case 'K': {
      // The letter after K picks the criterion: ":KT7" gives class 2 and UplKriterium stores 7 in
      // Krit[1].
      const char k = z.size() > 2 ? z[2] : ' ';
      const int klasse = k == 'B' ? 1 : k == 'T' ? 2 : k == 'S' ? 3 : k == 'C' ? 4 : 0;
      if (klasse == 0)
        Log("!Unbekannter K-Zeilentyp: " + Text(1, k));
      else
        UplKriterium(klasse);
      break;
    }
    case ':':
      Beschreibung(wert);
      break;
    case 'S':
      e.AbsenderText = wert.substr(0, 30);
      break;
    case 'E': {
      std::uint16_t tag2 = 0, minuten = 0;
      if (TauschZeitLesen(wert, tag2, minuten)) {
        e.Tag = tag2;
        e.Minute = minuten;
      }
      break;
    }
    case 'I': {
      std::int32_t v = 0;
      // A number that is unreadable or does not fit in 16 bits becomes 0: 65535 is kept, 65536 is
      // not.
      e.FileId = ParseNumber(wert, v) && v >= 0 && v <= 0xFFFF ? static_cast<std::uint16_t>(v)
                                                                : std::uint16_t{0};
      break;
    }
    case 'B':
      e.FileIdBox = wert.substr(0, 8);
      break;
    case '#': {
      // Closes the current announcement so that another can follow in the same block. Text after
      // the "#" is copied to the LOG behind the file's outcome.
      UplDatei();
      const Text echo = wert;
      if (!echo.empty()) Log("#" + echo);
      break;
    }
    default:
      break;
  }
}

}  // namespace

tUplHooks& UplHooks = gU.hooks;
tUplDatei& UplAkt = gU.akt;

bool UplNameOk(const Text& name) {
  // Twelve characters are a DOS name of eight, the dot and an extension of three. The tests below
  // refuse separators, wildcards and control characters, as the name is appended to the upload
  // directory.
  if (name.size() > 12) return false;
  for (unsigned char c : name)
    if (c < 32 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
  return name.find("..") == Text::npos && DosNameOk(UpCaseStr(name), false);
}

void UplZeileVerboten(char tag) {
  Log("!Sie dürfen keine "_cp + Text(1, tag) + "-Zeile angeben.");
}

// Takes the number from ImpZeile and not from an argument, so it must be called while the K line
// is still the current one. klasse runs from 1 to 4. A missing number, or one outside 0 to 255,
// leaves the criterion unchanged.
void UplKriterium(int klasse) {
  const Text& z = ImpZeile;
  std::int32_t v = 0;
  if (!ParseNumber(z.size() > 3 ? z.substr(3) : Text(), v) || v < 0 || v > 255) return;
  gU.akt.Eintrag.Krit[klasse - 1] = static_cast<std::uint8_t>(v);
}

void UplDatei() {
  tUplDatei& u = gU.akt;
  if (!u.Name.empty()) {
    tProgFile& e = u.Eintrag;
    // Day 0 means that no E line gave a usable date, so the file gets the present one.
    if (e.Tag == 0) {
      e.Tag = Today();
      e.Minute = MinutesNow();
    }
    if (e.AbsenderText.str().empty()) {
      const std::int16_t ich = AktUser->Nummer;
      e.Absender = ich;
      // Leaves room for the box suffix within the 30 characters of the sender text: a suffix of 8
      // leaves 22 for the name. This way a long name is shortened and not the box.
      const std::size_t platz = AtOwnBox.size() < 30 ? 30 - AtOwnBox.size() : 0;
      e.AbsenderText = (gU.hooks.benutzerName(ich, platz) + AtOwnBox).substr(0, 30);
    }
    bool ok = true;
    if (u.Bereich == kAreaPers && u.Empfaenger == 0) {
      Log("?Kein gültiger Empfänger angegeben."_cp);
      ok = false;
    }
    const Text quelle = TauschUpDownPath + u.Name;
    // The name is checked before the file is looked for, so a refused name never reaches the file
    // system.
    if (ok && !UplNameOk(u.Name)) {
      Log("?Ungültiger Dateiname: "_cp + u.Name);
      ok = false;
    } else if (ok && !FileExists(quelle)) {
      Log("?Datei " + quelle + " nicht gefunden.");
      ok = false;
    }
    if (ok && !u.Abgelehnt) {
      e.Name = UpCaseStr(u.Name);
      if (u.Doku.Anzahl == 0) u.Doku.Anzahl = 1;
      const int slot = PrgTeilWaehlen(u.Bereich);
      Text meldung;
      if (gU.hooks.fileEinspielen(u.Bereich, slot, e, u.Doku, quelle, meldung, 255))
        Log("!Datei " + e.Name.str() + " einsortiert.");
      else
        Log("?" + meldung);
    }
  }
  Zuruecksetzen();
}

// Expects the first line after the header in ImpZeile and leaves the "#" line that ended the block
// there for its caller. The last file needs no ":#" line, since UplDatei is called once more at
// the end. The cache and the list of new files are prepared before the first installation, then
// closed and saved after the last.
void UplBlock() {
  ParCacheReset();
  NeuFilesLaden();
  Zuruecksetzen();
  while (ImpZeile[0] != '#') {
    Zeile(ImpZeile);
    ZeileLesen();
  }
  UplDatei();
  ParCacheCloseAll();
  NeuFilesSichern();
}

// Also returns the hooks to their refusing defaults, so hooks are installed after it. The extra
// reset is needed because a plain tUplDatei lacks the placeholder description.
void TauUplInit() {
  gU = UplState{};
  Zuruecksetzen();
}

}  // namespace quor
