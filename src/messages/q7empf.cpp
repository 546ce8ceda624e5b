/*
 * Turns a typed name or address into an account number and a readable EmpfaengerName. CheckName
 * splits the text and sends it to the local check or, when a box is given, through the routing;
 * "?" as the box first searches old messages for a matching address. A result of 0 means refused
 * or not found. In interactive use the caller reads the reason at once, otherwise it is left in
 * CheckNameFehler. Both texts are shared and cleared by each check, so they must be read before
 * the next one.
 */
#include "messages/q7empf.h"

#include <sodium.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7utilt.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

constexpr std::size_t kTeilMax = 128;
constexpr std::size_t kNameMax = 255;
// Bounds the list that is searched for each message found. Once it is full, a further refused
// address is not remembered and can be offered again.
constexpr std::size_t kAblehnMax = 20;   // refused addresses remembered by one search
constexpr int kAblehnLaenge = 40;
const Text kUnbekannt(1, static_cast<char>(168));  // "¿"

struct EmpfState {
  Text EmpfaengerName;
  tDialogHooks hooks;
};
EmpfState gEmpf;

// One check: the name as typed (or as the search found it) and its three parts.
struct tName {
  // The parts are not fixed: the address search replaces all four, and the routing may empty box,
  // which turns the name into a local one.
  Text ganz, first, rest, box;
  bool asRecipient, withDeleted, interactive, anyAddress;
};

void Bell(const Text& text) {
  TxWrite(CallerText, text + ctl::BEL);
  TxWriteLn(CallerText);
}

// A text for the caller when one is there, else for the check's caller.
void Melden(const tName& n, const Text& online, const Text& offline) {
  // An empty online text means that the caller is told nothing.
  if (n.interactive) {
    if (!online.empty()) Bell(online);
  } else {
    CheckNameFehler = LeftStr(offline, static_cast<int>(kNameMax));
  }
}

bool AdresseErlaubt(const tName& n) {
  if (n.asRecipient) return true;
  Text t = "Diese Adresse ist hier nicht erlaubt.";
  Bell(t);
  if (!n.interactive) CheckNameFehler = t;
  return false;
}

Text Upper(const auto& pstr) { return UpCaseStr(pstr.str()); }

// The J/N scan over the user index; true with a user taken, false at the end (status 1) or on
// ESC (esc set).
bool IndexAbfrage(const tName& n, bool abgekuerzt, std::int16_t& nr, bool& esc) {
  // The index position is the account number, so i is what a "J" returns. Deleted accounts come up
  // only with withDeleted, and for a name typed without abbreviation they are the only ones
  // offered. ESC is reported apart from the end of the index, so that the check can stop without a
  // "not found".
  for (std::int32_t i = 1;; ++i) {
    const tBenIdx* e = GetUserIdx(i);
    if (e == nullptr) return false;
    bool geloescht = e->Status == 'X';
    if (geloescht && !n.withDeleted) continue;
    Text nach = Upper(e->Nachname), vor = Upper(e->Vorname);
    if (!NameMatches(nach, n.rest) || !NameMatches(vor, n.first)) continue;
    if (!abgekuerzt && !geloescht) continue;
    char a = FrageJNEsc(NameCase(vor) + " " + NameCase(nach) + (geloescht ? " (Gel.)" : ""));
    if (a == ctl::ESC) {
      esc = true;
      return false;
    }
    if (a == 'J') {
      nr = static_cast<std::int16_t>(i);
      return true;
    }
  }
}

// Pseudo names of accounts: "QUOR <box>", "GATE <gateway>"; true with the account's number.
bool PseudoName(const tName& n, std::int16_t& nr) {
  if (n.first == "QUOR") {
    Text b = n.rest;
    int box = BoxNummer(b, kTeilMax);
    if (box > 0) {
      // The same formula as in NetzAdressePruefen, so "QUOR <box>" and an address at a partner box
      // lead to the same account.
      nr = static_cast<std::int16_t>(kBoxNrBasis - box);
      return true;
    }
  } else if (n.first == "GATE") {
    for (const tGate& g : GateTab) {
      // A code of 0 ends the table. Entries with a code of -2 or above are passed over even when
      // their name fits.
      if (g.Code == 0) break;
      if (g.Name.str() == n.rest && g.Code < -2) {
        nr = g.Code;
        return true;
      }
    }
  }
  return false;
}

// Status runs through the whole check: 0 found, 1 unknown, 2 ambiguous, 3 no such group. It starts
// at 1, so a path that skips the lookup counts as unknown.
std::int16_t LokalNamePruefen(const tName& n) {
  // Stands as the name until a better one is known; pseudo accounts return with it.
  gEmpf.EmpfaengerName = kUnbekannt;
  std::uint8_t status = 1;
  std::int16_t nr = 0;
  if (!n.asRecipient && PseudoName(n, nr)) return nr;
  bool abgekuerzt = (!n.first.empty() && n.first.back() == '.') ||
                    (!n.rest.empty() && n.rest.back() == '.');
  // A part ending in a dot, as in "Hans M.", is an abbreviation. When the caller can be asked, the
  // lookup is skipped and the index scan below settles it.
  if (!(n.interactive && abgekuerzt)) nr = FindEmpfaenger(n.first, n.rest, status);
  // More than two characters are needed before the index is scanned: "H." alone is too short, "H.
  // M." has four. Otherwise nearly every user would be offered.
  if (n.interactive && n.first.size() + n.rest.size() > 2 &&
      (abgekuerzt || (!n.rest.empty() && (status == 1 || status == 2)))) {
    bool esc = false;
    nr = 0;
    status = IndexAbfrage(n, abgekuerzt, nr, esc) ? 0 : 1;
    if (esc) return 0;
  }
  if (status == 0) {
    // Numbers of 0 or less are not ordinary users and pass only when a recipient is wanted.
    if (nr <= 0 && !AdresseErlaubt(n)) return 0;
    if (nr > 0 && n.first == "CHEF") {
      gEmpf.EmpfaengerName = "Chef " + n.rest + AtOwnBox;
      // The name shown stays that of the role, and the person behind it is told separately.
      // Without a caller this goes to CheckNameFehler although the check succeeded, so the return
      // value decides and not whether that text is empty.
      Text info = "Der Chef der Gruppe " + n.rest + " ist " + gEmpf.hooks.benutzerName(nr, 26);
      if (n.interactive)
        TxWriteLn(CallerText, info);
      else
        CheckNameFehler = LeftStr(info, static_cast<int>(kNameMax));
    } else if (nr > 0) {
      gEmpf.EmpfaengerName = LeftStr(gEmpf.hooks.benutzerName(nr, 100), 100) + AtOwnBox;
    } else if (nr == kSysopNr) {
      gEmpf.EmpfaengerName = (n.rest.empty() ? Text("SysOp") : "SysOp " + NameCase(n.rest)) + AtOwnBox;
    }
    gEmpf.EmpfaengerName = LeftStr(gEmpf.EmpfaengerName, static_cast<int>(kNameMax));
    return nr;
  }
  Text name = "\"" + n.ganz + "\"";
  if (n.interactive) {
    if (status == 1) Bell("Benutzer nicht gefunden!");
    if (status == 3) Bell("Die Gruppe gibt's nicht.");
    if (n.rest.empty()) Bell("Bitte \"Vorname Nachname\" oder Abkürzung eingeben!!!"_cp);
  } else if (n.rest.empty()) {
    Melden(n, {}, "Empfänger "_cp + name + " unbekannt, falsche Syntax");
  } else if (status == 2) {
    Melden(n, {}, "Empfänger "_cp + name + " nicht eindeutig");
  } else if (status == 3) {
    Melden(n, {}, "Gruppe \"" + n.rest + "\" nicht gefunden");
  } else {
    Melden(n, {}, "Empfänger "_cp + name + " unbekannt");
  }
  return 0;
}

// A net address: its account number, 0 when refused; local set when routing removed the box part.
std::int16_t NetzAdressePruefen(tName& n, bool& hasDomain, bool& local) {
  std::int16_t gate = 0;
  std::int16_t box = RouteAdr(n.box, kTeilMax, gate, hasDomain);
  // 0 means the address cannot be routed; the reason shown is the one in CheckNameFehler.
  if (box == 0) {
    if (n.interactive) Bell(CheckNameFehler);
    return 0;
  }
  // The return value is 0 here as for a refusal, so CheckName must look at local before it looks
  // at the number.
  if (n.box.empty()) {
    local = true;
    return 0;
  }
  if ((box != OwnBoxNr || hasDomain) && !AdresseErlaubt(n)) return 0;
  // Partner boxes have accounts of their own. The size test keeps the box number inside the table.
  if (box > 0 && box < static_cast<std::int16_t>(BoxPartner.size()) && BoxPartner[static_cast<std::size_t>(box)])
    return static_cast<std::int16_t>(kBoxNrBasis - box);
  // Our own box with a box part still left is an address behind a gateway, and the gateway's
  // number is the answer.
  if (box == OwnBoxNr) return gate;
  return kNetzNr;
}

}  // namespace

Text& EmpfaengerName = gEmpf.EmpfaengerName;
tDialogHooks& DialogHooks = gEmpf.hooks;

// Also puts the hooks back to their defaults, so they must be installed after this call.
void EmpfInit() { gEmpf = EmpfState{}; }

std::int16_t CheckName(const Text& name, bool asRecipient, bool withDeleted, bool interactive,
                       bool anyAddress) {
  StatusHalter status("CheckName");
  gEmpf.EmpfaengerName.clear();
  CheckNameFehler.clear();
  tName n{LeftStr(name, static_cast<int>(kNameMax)), {}, {}, {}, asRecipient, withDeleted, interactive, anyAddress};
  SplitAdr(n.ganz, n.first, kTeilMax, n.rest, kTeilMax, n.box, kTeilMax);
  if (n.box == "?") {
    // The search needs someone to answer its questions; on success it overwrites the whole address
    // with the one accepted.
    if (!interactive || !TextSuche(n.ganz, n.first, n.rest, n.box)) return 0;
  }
  if (n.box.empty()) return LokalNamePruefen(n);
  bool hasDomain = false, local = false;
  std::int16_t nr = NetzAdressePruefen(n, hasDomain, local);
  if (local) return LokalNamePruefen(n);
  if (nr == 0) return 0;
  if (hasDomain) {
    // An address with a domain keeps the spelling as typed; the others are put together from their
    // parts, such as "Hans Meier @ BOX".
    gEmpf.EmpfaengerName = Trim(n.ganz);
  } else {
    Text f = NameCase(n.first), r = NameCase(n.rest);
    gEmpf.EmpfaengerName = f + (!f.empty() && !r.empty() ? " " : "") + r + " @ " + n.box;
  }
  gEmpf.EmpfaengerName = LeftStr(gEmpf.EmpfaengerName, static_cast<int>(kNameMax));
  // Reached by net addresses alone, since local names have returned before. EmpfaengerName is
  // already filled at this point, so a refusal shows in the 0 and not in an empty name.
  if (!anyAddress && !gEmpf.hooks.nurZahler(1)) {
    if (interactive)
      TxWriteLn(CallerText, "Sie können nur an hier eingetragene Benutzer schreiben!"_cp);
    else
      CheckNameFehler = "Sie können nur an hier eingetragene Benutzer schreiben"_cp;
    return 0;
  }
  return nr;
}

std::int16_t InputName(const Text& prompt, bool asRecipient, bool withDeleted) {
  StatusHalter status("InputName");
  Text p = LeftStr(prompt, 80);
  // Asks again after help or a refused name; an empty line is the way out and gives 0.
  for (;;) {
    Text in = LeftStr(InputPromptCase(p, 128), 80);
    if (in.empty()) return 0;
    if (in == "?") {
      HilfeNamen();
      continue;
    }
    std::int16_t nr = CheckName(in, asRecipient, withDeleted, true, false);
    if (nr != 0) {
      TxWriteLn(CallerText);
      return nr;
    }
  }
}

std::int16_t InputUser(const Text& prompt, bool withDeleted) { return InputName(prompt, false, withDeleted); }
std::int16_t InputEmpfaenger(const Text& prompt) { return InputName(prompt, true, false); }

bool AdressenSuchen(char wahl, std::int16_t grup, Text& adresse, Text& first, Text& rest,
                    Text& box, tAngebot angebot) {
  char kind = wahl == 'P' ? 'P' : 'A';
  std::int16_t ich = AktUser != nullptr ? static_cast<std::int16_t>(AktUser->Nummer) : 0;
  std::vector<Text> abgelehnt;
  Text von, an, f, r, b;
  // Starts at the newest message and goes back, so recent correspondents are offered first.
  // BreakFlag ends the search.
  for (tPar* p = LastPar(kind); p != nullptr && BreakFlag == 0; p = PrevPar()) {
    if (!ParOk(p)) continue;
    bool eigene = false;
    if (wahl == 'P') {
      if (p->Autor != ich && p->Empfaenger != ich) continue;
      eigene = p->Autor == ich;
    } else if (wahl == 'G') {
      if (p->Empfaenger != grup) continue;
    } else if (AktUser == nullptr || !GrupAccess(*AktUser, p->Empfaenger, 2)) {
      continue;
    }
    tPar rec = *p;
    Text a;
    // The address wanted is that of the other side: for a message the caller wrote it is the
    // recipient from the head lines, otherwise the sender.
    if (eigene) {
      std::string_view t = GetData(rec);
      const char* c = t.data();
      GetVonAn(c, t.data() + t.size(), von, kTeilMax, an, kTeilMax);
      a = an;
    } else {
      a = AbsenderName(rec);
    }
    // Called for its effect, not its result: it gives a Ctrl-C the chance to be noticed during a
    // long search.
    CallerKeyPressed();
    if (a.empty()) continue;
    SplitAdr(a, f, kTeilMax, r, kTeilMax, b, kTeilMax);
    if (!NameMatches(r, rest) || !NameMatches(f, first)) continue;
    // Addresses that agree in their first 40 characters, whatever their case, count as the same
    // and are offered once.
    Text key = LeftStr(UpCaseStr(a), kAblehnLaenge);
    if (std::find(abgelehnt.begin(), abgelehnt.end(), key) != abgelehnt.end()) continue;
    if (abgelehnt.size() < kAblehnMax) abgelehnt.push_back(key);
    // first and rest are the search pattern until an address is accepted, so the results are
    // written only then and stay untouched when nothing is found.
    if (angebot(a)) {
      adresse = a;
      first = f;
      rest = r;
      box = b;
      return true;
    }
  }
  return false;
}

bool TextSuche(Text& adresse, Text& first, Text& rest, Text& box) {
  TxWriteLn(CallerText);
  char wahl = Auswahlfrage("Suche: in (P)ersönlichen, (A)llen öffentlichen oder Mitteilungen e. (G)ruppe"_cp);
  if (wahl == ctl::ESC) return false;
  TxWriteLn(CallerText);
  std::int16_t grup = 0;
  if (wahl == 'G' && !GruppeWaehlen(grup, false)) return false;
  if (wahl == 'A') {
    TxWrite(CallerText, "Die Suche kann sehr lange dauern. Abbruch mit Ctrl-C.");
    TxWriteLn(CallerText);
    TxWriteLn(CallerText);
  }
  // A flag still set from before would end the search ahead of the first message.
  BreakFlag = 0;
  if (AdressenSuchen(wahl, grup, adresse, first, rest, box,
                     [](const Text& a) { return FrageJN(a + " "); }))
    return true;
  TxWriteLn(CallerText);
  // The search returns false both for a break and for no match; the flag tells them apart and is
  // cleared for what follows.
  if (BreakFlag != 0) {
    TxWrite(CallerText, "Abgebrochen.");
    BreakFlag = 0;
  } else {
    TxWrite(CallerText, Text("Nicht gefunden!") + ctl::BEL);
  }
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  return false;
}

// Each character is drawn evenly from the 38 of the alphabet with libsodium's random source,
// without the bias of a plain remainder. An n of 0 or less gives the empty text.
Text ZufallsText(int n) {
  static constexpr std::string_view kZeichen = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/";
  Text r;
  for (int i = 0; i < n; ++i)
    r += kZeichen[randombytes_uniform(static_cast<std::uint32_t>(kZeichen.size()))];
  return r;
}

}  // namespace quor
