/*
 * Carries out the group commands of an exchange, one line at a time, from switching and ordering a
 * group to creating, linking, renaming and retiring it. GruppenKommando splits the line into
 * letter, name, separator and argument, tests rights and form, and hands over to one handler.
 * Handlers share the global record AktGrup: GetGrup fills it, fields are changed in place, PutGrup
 * stores it, so a call that loads another group must not come between the two. User records work
 * the same way with GetULD and PutUL, the order sets of the boxes with ReadBoxGrp and WriteBoxGrp.
 * Replies go to the log, "?" in front of a refusal and "!" in front of a result or note.
 */
#include "exchange/q7taugrp.h"

#include <algorithm>
#include <vector>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "exchange/q7tausch.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7grpvrw.h"
#include "messages/q7utilt.h"
#include "store/q7grpflag.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct TauGrpState {
  tTauGrpHooks hooks;
};
TauGrpState gGrp;

// Limits in characters. Info texts that are too long are refused, while names are cut to kMaxName.
constexpr int kMaxInfo = 70, kMaxKurzinfo = 65, kMaxName = 40;

void Log(const Text& s) { LogZeile(s); }
const Text kQ = "\"";

bool Sysop() { return DialogHooks.istSysop(); }
// The number is positive for an ordinary user; for a partner box it is negative and carries the
// box number, see NetzgruppeBestellen.
std::int16_t Nr() { return static_cast<std::int16_t>(AktUser->Nummer); }
bool Chef(std::int16_t g) { return GrupTab[g].Chef == Nr(); }

void NichtGefunden(const Text& name) { Log("?Gruppe nicht gefunden: " + name); }

// The group of the name when it exists and the caller sees it; -1 after the reply otherwise.
std::int16_t Sichtbar(const Text& name) {
  const std::int16_t g = FindGrup(name);
  // A group the caller may not see gets the same reply as one that does not exist, so the answer
  // does not reveal it.
  if (g < 0 || !GrupAccess(*AktUser, g, 0)) {
    NichtGefunden(name);
    return -1;
  }
  return g;
}
// Tests existence only, not access. The handlers that use it are reached through command letters
// GruppenKommando keeps for the sysop; GruppeVernetzen is also called for a group
// NetzgruppeBestellen has just created.
std::int16_t Vorhanden(const Text& name) {
  const std::int16_t g = FindGrup(name);
  if (g < 0) NichtGefunden(name);
  return g;
}

void Setze(Set512& s, std::int16_t g, bool on) {
  if (on)
    InclGrpSet(g, s);
  else
    ExclGrpSet(g, s);
}

Text NameVon(const tBen& b) { return NameCase(b.Vorname.str() + " " + b.Nachname.str()); }

// The net group table for the length of a block.
struct NetzGruppen {
  bool da = LoadNetGrp();
  ~NetzGruppen() { FreeNetGrp(); }
  // Null covers a failed load, a number out of range and an empty slot. Slot 0 is never handed
  // out, which lets Suche return 0 for "not found".
  const tNetGrp* Satz(int i) const {
    return da && i > 0 && i < kMaxNetGrp ? NetGrpTab[static_cast<std::size_t>(i)].get() : nullptr;
  }
  int Suche(const Text& name) const {
    for (int i = 1; i < kMaxNetGrp; ++i)
      if (const tNetGrp* n = Satz(i); n != nullptr && SameName(n->Name.str(), name)) return i;
    return 0;
  }
};

Text NichtErlaubt(const tNetGrp& n, int box) {
  return "?Gruppe " + n.Name.str() + " für "_cp + BoxName(static_cast<std::uint8_t>(box)) +
         " nicht erlaubt.";
}

// Show or hide group g for the caller's own account.
void AnAus(std::int16_t g, bool plus) {
  // Level 1 asks whether the caller may switch the group, level 0 elsewhere whether he may see it.
  if (!GrupAccess(*AktUser, g, 1)) {
    Log("?Sie können diese Gruppe nicht an- oder abschalten."_cp);
    Log("!Wenden Sie sich bitte an \"Chef " + GrupName(g) + "\".");
    return;
  }
  bool drin = plus;
  // The choice is kept twice, in the stored record and in AktUser for the running session. Both
  // must change, or the session and the next login would disagree.
  if (tBen* b = GetULD(Nr())) {
    Setze(b->Leser, g, plus);
    drin = InGrpSet(g, b->Leser);
    PutUL();
  }
  Setze(AktUser->Leser, g, plus);
  Log("!" + GrupName(g) + " wird jetzt " + (drin ? "" : "nicht mehr ") + "angezeigt.");
}

void GruppeAnAus(const Text& name, bool plus) {
  const std::int16_t g = Sichtbar(name);
  if (g >= 0) AnAus(g, plus);
}

// One GetULD and one PutUL enclose the whole loop, so the record is written once. Only groups that
// are named, switchable and now shown are touched; the others are passed over without a reply.
void AlleGruppenAus() {
  tBen* b = GetULD(Nr());
  if (b == nullptr) return;
  for (std::int16_t g = 0; g <= MaxGrup; ++g) {
    if (!GrupTab[g].hasName || !GrupAccess(*AktUser, g, 1) || !InGrpSet(g, b->Leser)) continue;
    Log("!" + GrupName(g) + " wird jetzt nicht mehr angezeigt.");
    ExclGrpSet(g, b->Leser);
    ExclGrpSet(g, AktUser->Leser);
  }
  PutUL();
}

void NetzgruppeBestellen(const Text& name, const Text& arg, bool plus) {
  // A partner's user number is minus 1000 minus its box number: -1005 gives 1005 - 1000 = box 5.
  // An ordinary user, say 5, gives -1005 and fails the range test below unless the argument names
  // a box.
  const int eigene = -Nr() - 1000;
  int box = eigene;
  if (!arg.empty()) {
    Text a = arg;
    box = BoxNummer(a, 40);
  }
  if (box <= 0 || box > 255) {
    Log("?Box nicht gefunden: " + arg);
    return;
  }
  // Only a sysop orders for another box: a partner must not rewrite what we route elsewhere.
  if (!BoxPartner[static_cast<std::size_t>(box)] || (box != eigene && !Sysop())) {
    Log("?Illegale Box: " + arg);
    return;
  }
  std::int16_t g = FindGrup(name);
  bool angelegt = false;
  if (g < 0) {
    int i = 0;
    bool eigenErlaubt = false;
    {
      NetzGruppen netz;
      if (netz.da) i = netz.Suche(name);
      if (i > 0) {
        const tNetGrp& n = *netz.Satz(i);
        if (!n.Boxen.test(static_cast<std::size_t>(box))) {
          Log(NichtErlaubt(n, box));
          return;
        }
        eigenErlaubt = n.Boxen.test(OwnBoxNr);
      }
    }
    if (i == 0) {
      NichtGefunden(name);
      return;
    }
    ResetGrup();
    // The net group may have another name here, so the local groups are searched by net number.
    // The counter n follows the record position from 1, and on a hit AktGrup already holds that
    // record. Names with "ex-" are those Loeschen has retired and do not count.
    for (std::int16_t n = 1; !GrupEof(); ++n) {
      ReadNextGrup();
      if (AktGrup.NetzGruppe == i && UpCaseStr(LeftStr(AktGrup.Name.str(), 3)) != "EX-") {
        g = n;
        break;
      }
    }
    if (g > 0) {
      Log("!Lokaler Name für "_cp + name + " ist " + AktGrup.Name.str());
    } else {
      if (!eigenErlaubt) {
        Log("?Server-QUOR darf " + name + " nicht haben - sorry.");
        return;
      }
      Log("!Netzgruppe lokal nicht vorhanden: " + name);
      // Only an order creates the group; a cancellation for a group we do not have ends here.
      if (!plus || !GruppeAnlegen(name)) return;
      // Linking comes after creation because GruppeVernetzen looks the group up by name. The new
      // group starts with no chief of its own, hence the note to the sysop.
      GruppeVernetzen(name, "+");
      g = FindGrup(name);
      angelegt = true;
      const Text gname = g > 0 ? GrupName(g) : name;
      Notify("Quor", "Gruppeneinrichtung",
             {"Netzgruppe " + gname + " wurde soeben",
              "für Box "_cp + BoxName(static_cast<std::uint8_t>(box)) +
                  " eingerichtet. Bitte Flags und Chef setzen."},
             1, "SYSOP");
    }
  }
  // Group 0 is not loaded from disk: it gets a blank record, counts as not linked and ends in
  // AnAus like a local group.
  if (g > 0) {
    GetGrup(g);
    if (AktGrup.Vernetzt) {
      NetzGruppen netz;
      const tNetGrp* n = netz.Satz(AktGrup.NetzGruppe);
      if (n == nullptr) {
        Log("?Gruppenoperationen nicht möglich (Speichermangel?)"_cp);
        return;
      }
      if (!n->Boxen.test(static_cast<std::size_t>(box))) {
        Log(NichtErlaubt(*n, box));
        return;
      }
    }
  } else {
    AktGrup = tGrup{};
  }
  // A linked group skips the access test, because the box list of the net group has already
  // decided. A local one must be visible to the caller.
  if (!angelegt && (g < 0 || (!AktGrup.Vernetzt && !GrupAccess(*AktUser, g, 0)))) {
    NichtGefunden(name);
    return;
  }
  if (angelegt || AktGrup.Vernetzt) {
    tBoxGrp set{};
    ReadBoxGrp(box, set);
    // The order sets are indexed by net group number, not by the local number g. Mixing the two
    // would order a different group.
    const std::int16_t ng = AktGrup.NetzGruppe;
    Setze(set.Gruppen, ng, plus);
    Log("!" + GrupName(g) + " ist jetzt " + (InGrpSet(ng, set.Gruppen) ? "" : "nicht mehr ") +
        "bestellt.");
    WriteBoxGrp(box, set);
    return;
  }
  // A local group has no order set, so for a partner too the command just switches the display for
  // its own account.
  AnAus(g, plus);
}

void InfoZeile(const Text& name, const Text& arg) {
  const std::int16_t g = Sichtbar(name);
  if (g < 0) return;
  if (!Chef(g) && !Sysop()) {
    Log("?Sie sind nicht Chef dieser Gruppe!");
    return;
  }
  // The argument is "number:text". "3:Treffen: Montag" splits at the first colon, so n is 3, the
  // text keeps its second colon and goes into InfoZeile[2]. Number 0 means the short info; an
  // empty text clears the line.
  const std::size_t p = arg.find(':');
  std::int32_t n = -1;
  if (p == Text::npos || !ParseNumber(arg.substr(0, p), n) || n < 0 || n > 5) {
    Log("?Zeilennummer fehlt oder falsch [0-5]: " + arg);
    return;
  }
  const Text text = arg.substr(p + 1);
  GetGrup(g);
  if (n == 0) {
    // GruppeVernetzen takes the short info of a linked group from the net table, so it is not
    // edited here.
    if (AktGrup.Vernetzt) {
      Log("?Kurzinfo kann bei Netzgruppen nicht geändert werden!"_cp);
      return;
    }
    if (text.size() > kMaxKurzinfo) {
      Log("?Kurzinfo zu lang [max. " + IntToStr(kMaxKurzinfo) + "]");
      return;
    }
    AktGrup.Kurzinfo = text;
    PutGrup(g);
    Log("!Kurzinfo geändert."_cp);
    return;
  }
  if (text.size() > kMaxInfo) {
    Log("?Infozeile zu lang [max. " + IntToStr(kMaxInfo) + "]");
    return;
  }
  AktGrup.InfoZeile[n - 1] = text;
  PutGrup(g);
  Log("!Infozeile " + IntToStr(n) + " geändert."_cp);
}

void ChefSetzen(const Text& gruppe, const Text& user) {
  CheckNameFehler.clear();
  const std::int16_t u = CheckName(user, true, false, false, false);
  // Allowed are ordinary users and -1, the value GruppeAnlegen enters for a new group. CheckName
  // may fail with a text of its own, which then goes out in place of the general one.
  if (!CheckNameFehler.empty() || u == 0 || u < -1) {
    Log("?" + (CheckNameFehler.empty() ? "Nicht erlaubter User: " + user : CheckNameFehler));
    return;
  }
  const std::int16_t g = Sichtbar(gruppe);
  if (g < 0) return;
  GetGrup(g);
  AktGrup.Chef = u;
  PutGrup(g);
  const tBen* b = GetULD(u);
  // The flag is copied before MitgliedMachen, which works on user records itself, so the later
  // message does not depend on what b points to by then.
  const bool zahler = b != nullptr && b->Zahler;
  MitgliedMachen(u, g);
  Log("!Neuer Chef wurde eingetragen.");
  if (u > 0 && !zahler) Log("!Allerdings hat der keinen $!");
}

void FollowUp(const Text& name, const Text& arg) {
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  if (arg.empty()) {
    // 0 stands for no follow-up group.
    AktGrup.FolgeGruppe = 0;
    PutGrup(g);
    Log("!FollowUp wurde gelöscht."_cp);
    return;
  }
  const std::int16_t t = Vorhanden(arg);
  if (t < 0) return;
  if (t == g) {
    Log("?FollowUp-Schleifen bringen's nicht...");
    return;
  }
  AktGrup.FolgeGruppe = t;
  PutGrup(g);
  Log("!FollowUp auf " + arg + " gesetzt.");
}

// H and P: the origin net and the language of a local group.
void Wert(const Text& name, const Text& arg, bool netz) {
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  if (AktGrup.Vernetzt) {
    Log("?Änderung nur bei lokalen Gruppen möglich."_cp);
    return;
  }
  // Origin nets run from 0 to 6, languages from 0 to 3; both share the check and the storing, and
  // the flag netz picks the field.
  const int max = netz ? 6 : 3;
  const int v = StrToInt(arg);
  if (v < 0 || v > max) {
    Log("?Unerlaubter Wert, muß in 0.."_cp + IntToStr(max) + " sein.");
    return;
  }
  const auto n = static_cast<std::uint8_t>(v);
  if (netz) {
    AktGrup.HerkunftsNetz = n;
    // The name hooks are optional. Without one the reply shows the bare number.
    Log("!Herkunftsnetz auf " +
        (TauGrpHooks.netzName ? TauGrpHooks.netzName(n) : IntToStr(v)) + " geändert."_cp);
  } else {
    AktGrup.Sprache = n;
    Log("!Sprache auf " + (TauGrpHooks.sprachName ? TauGrpHooks.sprachName(n) : IntToStr(v)) +
        " geändert."_cp);
  }
  PutGrup(g);
}

// Takes a group out of use without removing its record: it is renamed, unlinked, dropped as a
// follow-up target and cancelled at all boxes. The argument "!" skips the routing check.
void Loeschen(const Text& name, const Text& arg) {
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  const std::int16_t ng = AktGrup.NetzGruppe;
  tBoxGrp set{};
  // This pass only reads. It comes before the first change, so a refusal leaves the group and all
  // order sets as they were.
  if (arg != "!" && ng > 0)
    for (int b = 1; b <= 255; ++b) {
      if (!BoxPartner[static_cast<std::size_t>(b)]) continue;
      ReadBoxGrp(b, set);
      if (InGrpSet(ng, set.Gruppen)) {
        Log("?Gruppe wird an Box " + BoxName(static_cast<std::uint8_t>(b)) +
            " geroutet und daher nicht gelöscht."_cp);
        return;
      }
    }
  // The prefix counts towards the limit: a name of 40 characters becomes 43 and loses its last
  // three.
  const Text neu = LeftStr("ex-" + AktGrup.Name.str(), kMaxName);
  AktGrup.Name = neu;
  AktGrup.NetzGruppe = 0;
  PutGrup(g);
  // Other groups may still point here. GetGrup(k) replaces AktGrup, which is why the renamed
  // record had to be stored first.
  for (std::int16_t k = 1; k <= MaxGrup; ++k)
    if (GrupTab[k].hasName && GrupTab[k].FolgeGruppe == g) {
      GetGrup(k);
      AktGrup.FolgeGruppe = 0;
      PutGrup(k);
    }
  Log("!Gruppenname in " + neu + " geändert,"_cp);
  Log("!FollowUps auf diese Gruppe gelöscht."_cp);
  Log("!Restauration vor dem nächsten QuorPutz durch Namensänderung möglich."_cp);
  // ng was saved before the record's field was set to 0. A group without a net number has no
  // orders to cancel.
  if (ng <= 0) return;
  ReadBoxGrp(OwnBoxNr, set);
  if (InGrpSet(ng, set.Gruppen)) {
    ExclGrpSet(ng, set.Gruppen);
    WriteBoxGrp(OwnBoxNr, set);
    Log("!Netzgruppe abbestellt.");
  }
  for (int b = 1; b <= 255; ++b) {
    if (!BoxPartner[static_cast<std::size_t>(b)]) continue;
    ReadBoxGrp(b, set);
    if (!InGrpSet(ng, set.Gruppen)) continue;
    ExclGrpSet(ng, set.Gruppen);
    WriteBoxGrp(b, set);
    Log("!Netzgruppe für Box "_cp + BoxName(static_cast<std::uint8_t>(b)) + " abbestellt.");
  }
}

void Umbenennen(const Text& name, const Text& arg) {
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  if (AktGrup.Flags[gfMitPrTeil] || AktGrup.Vernetzt) {
    Log("?Netzgruppen und Gruppen mit Programmteil können nicht umbenannt werden."_cp);
    return;
  }
  const Text neu = LeftStr(arg, kMaxName), alt = AktGrup.Name.str();
  const bool geheim = AktGrup.Flags[gfGeheim];
  if (neu == alt) {
    Log("!OK, Gruppe wird nicht umbenannt.");
    return;
  }
  if (!GruppenNameOk(neu)) return;
  const std::int16_t h = FindGrup(neu);
  // A hit on the group itself is allowed, so a new spelling that FindGrup still resolves to the
  // same group goes through.
  if (h >= 0 && h != g) {
    Log("?Eine Gruppe mit diesem Namen gibt's aber schon!");
    return;
  }
  // The rename is registered for the export with old name, new name and secrecy. Then the record
  // is read afresh, so that PutGrup stores this group whatever AktGrup held in between.
  RenEintragen(alt, neu, geheim);
  GetGrup(g);
  AktGrup.Name = neu;
  PutGrup(g);
  Log("!Die Gruppe " + alt + " wurde erfolgreich umbenannt zu " + neu + ".");
}

void GruppenListeOut(const Text& titel, std::int16_t g, char liste) {
  const bool sysop = Sysop(), chef = Chef(g);
  OutBlock(titel);
  auto Zeile = [](const tBen& b) { TxWriteLn(OutFileText, ":" + NameVon(b)); };
  if (sysop) {
    std::vector<std::int16_t> gesehen;
    // Gate accounts are listed for the sysop only. The table ends at code 0, and several rows can
    // share a code, so gesehen keeps an account from being printed twice.
    for (const tGate& row : GateTab) {
      const std::int16_t code = row.Code;
      if (code == 0) break;
      if (code >= -2 || std::find(gesehen.begin(), gesehen.end(), code) != gesehen.end()) continue;
      gesehen.push_back(code);
      if (const tBen* b = GetULD(code); b != nullptr && InGrpSet(g, b->Mitglied)) Zeile(*b);
    }
  }
  ResetUser();
  while (const tBen* b = NextUser()) {
    const char sex = b->Geschlecht;
    // Accounts of kind 'P' appear for the sysop only; hidden users appear for the sysop and the
    // group's chief.
    if (!UserOk(b) || !(sex == 'M' || sex == 'W' || (sysop && sex == 'P'))) continue;
    if (!InGrpSet(g, liste == 'M' ? b->Mitglied : b->Leser)) continue;
    if (b->Versteckt && !sysop && !chef) continue;
    Zeile(*b);
  }
}

void Listen(const Text& zeile, const Text& name) {
  const char liste = static_cast<char>(UpCaseChar(static_cast<unsigned char>(zeile[2])));
  // The list type sits directly behind the command letter and is still the first character of
  // name: "QM Go" gives name "M Go", type M and group "Go".
  const Text gname = Trim(MidStr(name, 2));
  const std::int16_t g = FindGrup(gname);
  if (g <= 0) {
    NichtGefunden(gname);
    return;
  }
  if (liste != 'L' && liste != 'M') {
    Log("?Unbekannter Listentyp " + kQ + Text(1, liste) + kQ);
    return;
  }
  GetGrup(g);
  if (liste == 'M' && AktGrup.Flags[gfKeineMitgl]) {
    Log("?In der Gruppe " + gname + " gibt es keine Mitgliedschaft.");
    return;
  }
  // A secret group answers outsiders as if it did not exist. Any other group admits that it exists
  // and refuses only the list.
  if (AktGrup.Flags[gfGeheim]) {
    if (!Sysop() && !Chef(g) && !InGrpSet(g, AktUser->Mitglied)) {
      NichtGefunden(gname);
      return;
    }
  } else if (!MitgliederSichtbar(g)) {
    Log("?Die Mitgliederliste ist nur für Gruppenmitglieder abrufbar"_cp);
    return;
  }
  GruppenListeOut(zeile, g, liste);
}

void MitgliedAendern(const Text& user, const Text& gruppe, bool rein) {
  std::int16_t u = 0;
  if (!TauschUserPruefen(user, u)) {
    Log("?" + CheckNameFehler);
    return;
  }
  const std::int16_t g = Sichtbar(gruppe);
  if (g < 0) return;
  if (!Chef(g) && !Sysop()) {
    Log("?Sie sind nicht Chef dieser Gruppe!");
    return;
  }
  GetGrup(g);
  if (AktGrup.Flags[gfKeineMitgl]) {
    Log("?In der Gruppe " + AktGrup.Name.str() + " gibt es keine Mitgliedschaft.");
    return;
  }
  tBen* b = GetULD(u);
  if (b == nullptr) return;
  const bool mitglied = InGrpSet(g, b->Mitglied);
  if (rein && mitglied) {
    Log("?" + LeftStr(NameVon(*b), kMaxName) + " ist doch schon Mitglied!");
    return;
  }
  if (!rein && !mitglied) {
    Log("?" + Text(b->Geschlecht == 'M' ? "Der Mann" : "Die Frau") + " war gar nicht in der Gruppe!");
    return;
  }
  // Membership and display go together: joining also shows the group, leaving also hides it. If
  // the caller changes himself, the session copy follows below.
  for (Set512* s : {&b->Mitglied, &b->Leser}) Setze(*s, g, rein);
  PutUL();
  if (u == Nr())
    for (Set512* s : {&AktUser->Mitglied, &AktUser->Leser}) Setze(*s, g, rein);
  Log(rein ? "!Mitglied wurde eingetragen." : "!Mitglied wurde ausgetragen.");
}

Text RegelText(const tFlagRegel& r, bool force) {
  return Text(force ? "!" : "?") + "Wenn \"" + GruppenFlagNamen[r.x] +
         (r.dannAuch ? "\", dann auch \"" : "\", dann nicht auch \"") + GruppenFlagNamen[r.y] +
         "\" einstellen!";
}

// The four lines that ask a change of D or P for its "*" pair.
void SternFehlt(const Text& was) {
  Log("?" + was + "-Einstellung ändern erfordert *+"_cp);
  Log("?(für alle NICHT-Mitglieder einschalten bzw."_cp);
  Log("?für alle NICHT-Mitglieder ausschalten)"_cp);
  Log("?oder *- (nicht für alle umschalten)"_cp);
}

// Reads the argument as pairs of letter and sign, checks the result against the flag rules and
// stores it. The work is done on a local copy, so a refusal leaves the stored flags alone. "*"
// says whether non-members are switched too, "!+" overrides the rules.
void Flags(const Text& name, const Text& arg) {
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  Bool8 flags[kGrupFlags];
  for (int f = 0; f < kGrupFlags; ++f) flags[f] = AktGrup.Flags[f];
  const bool altD = flags[gfDefault], altP = flags[gfPflicht];
  bool force = false, stern = false, sternEin = false;
  for (Text a = arg; !a.empty(); a = a.substr(2)) {
    const char c = a[0];
    // A last letter without a sign gets a blank here and is refused below, so substr(2) never
    // starts beyond the end.
    const char s = a.size() > 1 ? a[1] : ' ';
    const int f = GrupFlagIndex(c);
    if ((s != '+' && s != '-') || (f < 0 && c != '*' && c != '!')) {
      Log("?Unverständliches Gruppenflag: "_cp + LeftStr(a, 2));
      return;
    }
    const bool on = s == '+';
    if (f >= 0)
      flags[f] = on;
    else if (c == '*')
      stern = true, sternEin = on;
    else
      force = on;
  }
  // Without force the first broken rule ends the command. With it, each broken rule is reported
  // and the change goes on.
  for (const tFlagRegel& r : FlagRegeln) {
    if (RegelGilt(r, flags)) continue;
    Log(RegelText(r, force));
    if (!force) {
      Log("?Um diese Änderung trotzdem durchzuführen, !+ verwenden!"_cp);
      return;
    }
  }
  if (!RegelGilt(FlagWarnung, flags)) Log(RegelText(FlagWarnung, force));
  const bool neuD = flags[gfDefault], neuP = flags[gfPflicht];
  // Both questions come before either mass switch, so a missing "*" cannot leave the users half
  // changed. "*-" answers the question but leaves the non-members as they are.
  if (neuD != altD && !stern) return SternFehlt("Default");
  if (neuP != altP && !stern) return SternFehlt("Pflicht");
  if (neuD != altD && sternEin) FlagFuerAlle(g, neuD);
  if (neuP != altP && sternEin) FlagFuerAlle(g, neuP);
  // The record is loaded again after the mass switch; the new flags are safe in the local array
  // and are laid over it.
  GetGrup(g);
  for (int f = 0; f < kGrupFlags; ++f) AktGrup.Flags[f] = flags[f];
  PutGrup(g);
  Text jetzt;
  for (int f = 0; f < kGrupFlags; ++f) jetzt += Text(1, GrupFlagLetter(f)) + (flags[f] ? "+" : "-");
  Log("!Die Flags sind jetzt: " + jetzt);
}

}  // namespace

// Refers into gGrp, so it stays valid when TauGrpInit assigns a fresh state, but hooks set before
// that call are lost.
tTauGrpHooks& TauGrpHooks = gGrp.hooks;

// Accepts ordinary users, and for the sysop also numbers below -2. On failure CheckNameFehler
// always holds a text the caller can log, while nr may hold a refused number.
bool TauschUserPruefen(const Text& name, std::int16_t& nr) {
  CheckNameFehler.clear();
  nr = CheckName(name, false, false, false, false);
  if (CheckNameFehler.empty() && (nr > 0 || (nr < -2 && Sysop()))) return true;
  if (CheckNameFehler.empty()) CheckNameFehler = "Nicht erlaubter User: " + name;
  return false;
}

bool GruppenNameOk(const Text& name) {
  Text msg;
  if (CheckGrupName(name, msg, kMaxText - 1)) return true;
  Log("?" + msg);
  return false;
}

// Uses AktGrup as the work area and overwrites it before the name is checked, so its former
// content is gone even when this returns false. On success it still holds the new group.
bool GruppeAnlegen(const Text& name) {
  const std::int16_t n = FreeGrupNr();
  if (n == 0) {
    Log("?Sorry, aber mehr als " + IntToStr(kMaxGrup) + " Gruppen kann die QUOR nicht.");
    return false;
  }
  AktGrup = tGrup{};
  AktGrup.Name = LeftStr(name, kMaxName);
  if (!GruppenNameOk(name)) return false;
  if (FindGrup(name) >= 0) {
    Log("?Gruppe existiert schon.");
    return false;
  }
  AktGrup.Chef = -1;
  AktGrup.Kurzinfo = "Hier muß noch was eingetragen werden!"_cp;
  AktGrup.Angelegt = Heute;
  PutGrup(n);
  Log("!Die Gruppe " + name + " wurde erfolgreich eingerichtet.");
  return true;
}

void GruppeVernetzen(const Text& name, const Text& arg) {
  NetzGruppen netz;
  if (!netz.da) {
    Log("?Gruppenoperationen nicht möglich (Speichermangel?)"_cp);
    return;
  }
  const bool plus = arg == "+";
  if (!plus && arg != "-") {
    Log("?Vernetzungsstatus muß + oder - sein."_cp);
    return;
  }
  const std::int16_t g = Vorhanden(name);
  if (g < 0) return;
  GetGrup(g);
  const Text gname = AktGrup.Name.str();
  // A linked group is found by its stored number, whatever its local name; one not yet linked must
  // bear the name of the net group.
  int i = AktGrup.Vernetzt ? static_cast<int>(AktGrup.NetzGruppe) : netz.Suche(gname);
  const tNetGrp* n = netz.Satz(i);
  if (n == nullptr) {
    // The group has a net number but a different name. If the net name is free locally, renaming
    // would help; if another group has it, the reply says so.
    if (const tNetGrp* alt = netz.Satz(AktGrup.NetzGruppe); alt != nullptr && !AktGrup.Vernetzt) {
      const Text altName = alt->Name.str();
      if (FindGrup(altName) < 0)
        Log("?Zur Vernetzung von " + gname + " mit " + altName + " lokale Gruppe erst umbenennen.");
      else
        Log("?" + altName + " gibt's schon.");
    } else {
      Log("?Netzgruppe " + gname + " nicht gefunden.");
    }
    return;
  }
  tBoxGrp eigen{};
  ReadBoxGrp(OwnBoxNr, eigen);
  if (plus) {
    // The net table lists the boxes that may carry a group, and our own must be among them.
    // Unlinking needs no such permission.
    if (!n->Boxen.test(OwnBoxNr)) {
      Log("?Diese Gruppe ist für uns nicht erlaubt."_cp);
      return;
    }
    InclGrpSet(static_cast<std::int16_t>(i), eigen.Gruppen);
    AktGrup.NetzGruppe = static_cast<std::int16_t>(i);
    AktGrup.Kurzinfo = LeftStr(n->Beschreibung.str(), kMaxKurzinfo);
    AktGrup.HerkunftsNetz = n->Netz;
    AktGrup.Sprache = n->Sprache;
    // A hidden net group must not become readable through its local copy, so the group turns
    // secret and loses the two opening flags. If it is secret already, its flags stay untouched.
    if (n->Versteckt && !AktGrup.Flags[gfGeheim]) {
      AktGrup.Flags[gfGeheim] = true;
      AktGrup.Flags[gfOefftl] = false;
      AktGrup.Flags[gfWriteAcc] = false;
      Log("!Gruppe entsprechend der Netzgruppe jetzt geheim.");
    }
  } else {
    ExclGrpSet(static_cast<std::int16_t>(i), eigen.Gruppen);
    AktGrup.NetzGruppe = 0;
  }
  const Text nname = n->Name.str();
  WriteBoxGrp(OwnBoxNr, eigen);
  PutGrup(g);
  Log("!" + gname + " mit " + nname + (plus ? "" : " nicht mehr") + " vernetzt.");
}

void FlagFuerAlle(std::int16_t g, bool on) {
  TxWrite(CallerText, "Moment bitte ");
  Log("!Wird für alle NICHT-Mitglieder "_cp + (on ? "ein" : "aus") + "geschaltet.");
  // The callback writes a dot to the caller as the work proceeds, since going through the users
  // can take a while.
  GruppeFuerAlle(g, on, [] { TxWrite(CallerText, "."); });
  TxWriteLn(CallerText);
}

// True means the line was dealt with, even if only by an error reply. False means it is no group
// command for this caller; a sysop letter from someone else counts as unknown and gets no reply
// here.
bool GruppenKommando(const Text& z) {
  // Three characters are the minimum: the letter is read from z[1], and Listen reads z[2] without
  // a test of its own.
  if (z.size() < 3) return false;
  const char v = static_cast<char>(UpCaseChar(static_cast<unsigned char>(z[1])));
  if (Text("+-ABCFLMNSUZQHP").find(v) == Text::npos) return false;
  if (Text("ACFLMNSZHP").find(v) != Text::npos && !Sysop()) return false;

  // The first of the three signs splits the line: "U Otto > Go" gives name "Otto", sign '>' and
  // argument "Go". Without a sign sep is a blank, which the form checks below use as "no
  // argument".
  const std::size_t p = z.find_first_of("<>=");
  const Text name = Trim(z.substr(2, p == Text::npos ? Text::npos : p - 2));
  const Text arg = p == Text::npos ? Text() : Trim(z.substr(p + 1));
  const char sep = p == Text::npos ? ' ' : z[p];

  // Only U knows '<' and '>'. L appears in none of the later form checks, because its "=!" is
  // optional.
  if (v != 'U' && sep != ' ' && sep != '=') {
    Log("?Nicht erlaubte Variante: " + Text(1, sep));
    return true;
  }
  if ((v == 'A' || v == 'Q') && sep != ' ') {
    Log("?Parameter nicht erlaubt");
    return true;
  }
  if (v == 'U' && sep == ' ') {
    Log("?\">\", \"<\" oder \"=\" erwartet");
    return true;
  }
  if (Text("BCFMNSZHP").find(v) != Text::npos && sep == ' ') {
    Log("?\"=\" erwartet");
    return true;
  }
  const bool plus = v == '+';
  switch (v) {
    case '+':
    case '-':
      // Only a partner box may add "=box" to an order; for everyone else + and - concern the
      // display of their own account.
      if (TauschPartnerArt != kPartnerBox && sep != ' ')
        Log("?Nicht erlaubte Variante: " + Text(1, sep));
      else if (TauschPartnerArt == kPartnerBox)
        NetzgruppeBestellen(name, arg, plus);
      else if (!plus && name == "*")
        AlleGruppenAus();
      else
        GruppeAnAus(name, plus);
      break;
    case 'A': GruppeAnlegen(name); break;
    case 'B': InfoZeile(name, arg); break;
    case 'C': ChefSetzen(name, arg); break;
    case 'F': FollowUp(name, arg); break;
    case 'H': Wert(name, arg, true); break;
    case 'P': Wert(name, arg, false); break;
    case 'L': Loeschen(name, arg); break;
    case 'M': Log("?Zur Zeit nicht implementiert."); break;
    case 'N': Umbenennen(name, arg); break;
    case 'S': GruppeVernetzen(name, arg); break;
    case 'Q': Listen(z, name); break;
    case 'U':
      // '>' puts the user into the group and '<' takes him out. With '=' he becomes chief, and the
      // arguments are swapped because U names the user first and C the group.
      if (sep != '=')
        MitgliedAendern(name, arg, sep == '>');
      else if (Sysop())
        ChefSetzen(arg, name);
      else
        Log("?Nicht erlaubte Variante: =");
      break;
    case 'Z': Flags(name, arg); break;
  }
  return true;
}

void TauGrpInit() { gGrp = TauGrpState{}; }

}  // namespace quor
