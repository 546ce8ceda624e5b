/*
 * Runs the sysop's dialogues for creating, changing and retiring groups. The menu loop passes the
 * chosen key to a dialogue that works on the shared record AktGrup, and an edit is kept only once
 * PutGrup is called with the group's number. gAdm carries the number of the group in work and this
 * box's set of ordered net groups, which the menu loads before any dialogue can order or cancel.
 * Net group definitions are loaded for one lookup and freed again. Where AktGrup is still needed
 * after a call that deals with users or membership, a copy is kept and put back.
 */
#include "services/q7grpadm.h"

#include <algorithm>
#include <vector>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "files/q7prodec.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "services/q7sysop.h"
#include "store/q7grpflag.h"
#include "store/q7grplo.h"
#include "store/q7grpren.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

tGrpAdmin gAdm;

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }
void Glocke(const Text& s) {
  TxWrite(CallerText, s + "\a");
  Zeile();
}

// Zero and negative numbers mean no net group, so they are never looked up in the set.
bool Bestellt(std::int16_t ng) { return ng > 0 && InGrpSet(ng, gAdm.bestellt.Gruppen); }

// Without an own box number there is no record to write to, and a changed order set then lives
// only in memory until the menu is entered again.
void BestellungSchreiben() {
  SysopRecht();
  if (OwnBoxNr != 0) WriteBoxGrp(OwnBoxNr, gAdm.bestellt);
}

// A box without a number of its own is allowed nothing, whatever the definition says.
bool FuerUnsErlaubt(const tNetGrp& n) { return OwnBoxNr != 0 && n.Boxen.test(OwnBoxNr); }

// Offers the candidates (number, name) whose name matches the typed pattern until one is taken
// or the input is empty; the number taken, 0 for none.
int Suchen(const Text& frage, const std::vector<std::pair<int, Text>>& kandidaten) {
  // The loop ends only with a number taken or an empty input. Refusing every match counts as not
  // found and leads back to the prompt.
  for (;;) {
    const Text in = InputPrompt(frage, 40);
    if (in.empty()) return 0;
    bool esc = false;
    // An exact name wins at once and without a question, so a name that is also a pattern for
    // others can still be picked directly.
    for (const auto& [nr, name] : kandidaten)
      if (name == in) return nr;
    for (const auto& [nr, name] : kandidaten) {
      if (!WildcardMatch(NormalizedName(in), NormalizedName(name))) continue;
      const char a = FrageJNEsc(name);
      if (a == 'J') return nr;
      // ESC stops the walk through the matches and asks for a new pattern. The flag keeps the "not
      // found" message away, since something was found.
      if (a == 27) {
        esc = true;
        break;
      }
    }
    if (!esc) {
      Glocke("Nicht gefunden.");
      Zeile();
    }
  }
}

void GruppeSchreiben(std::int16_t g) {
  SysopRecht();
  PutGrup(g);
}

// Index 0..n-1 of the name that holds "(" + key + ")", the last such; 0 when none.
int HotkeyIndex(Text (*text)(int), int n, const Text& titel, bool& ok) {
  // The prompt is built from the same texts that are searched afterwards, so the letter in
  // brackets is the only link between key and index. Only ESC clears ok; a letter that no text
  // carries yields index 0 with ok still true.
  Text frage = titel;
  for (int i = 0; i < n; ++i) frage += (i > 0 ? ", " : "") + text(i);
  const char k = Auswahlfrage(frage);
  ok = k != 27;
  int idx = 0;
  for (int i = 0; i < n; ++i)
    if (UpCaseStr(text(i)).find(Text("(") + k + ")") != Text::npos) idx = i;
  return idx;
}

// Orders or cancels the net group that belongs to AktGrup. The result tells the caller whether a
// usable net group was found, not whether the order changed: answering no to the question still
// returns true, and the group is then written back unchanged.
bool Vernetzung() {
  if (!LoadNetGrp()) {
    Zeile("Sorry, das geht im Moment nicht (Speichermangel?)");
    return false;
  }
  const Text name = AktGrup.Name.str();
  int ng = AktGrup.NetzGruppe;
  // The stored number is used only if it lies inside the table and its slot is filled. Otherwise
  // the group's name is compared with the net groups from 1 upwards and the first match counts; 0
  // means none.
  if (ng <= 0 || ng >= kMaxNetGrp || !NetGrpTab[ng]) {
    ng = 0;
    for (int i = 1; i < kMaxNetGrp && ng == 0; ++i)
      if (NetGrpTab[i] && SameName(NetGrpTab[i]->Name.str(), name)) ng = i;
  }
  bool done = false;
  if (ng == 0) {
    Zeile("Netzgruppe \"" + name + "\" nicht gefunden.");
  } else if (!FuerUnsErlaubt(*NetGrpTab[ng])) {
    Zeile("Netzgruppe \"" + name + "\" ist für uns nicht erlaubt."_cp);
  } else {
    const bool war = Bestellt(static_cast<std::int16_t>(ng));
    const bool ja = war ? FrageJN("Abbestellen") : FrageJN("Netzgruppe bestellen");
    Zeile();
    if (ja) {
      // The order set and the group's net number change together. Cancelling sets the number to 0,
      // so a later order has to find the net group by name again.
      if (war) {
        ExclGrpSet(static_cast<std::int16_t>(ng), gAdm.bestellt.Gruppen);
        AktGrup.NetzGruppe = 0;
      } else {
        InclGrpSet(static_cast<std::int16_t>(ng), gAdm.bestellt.Gruppen);
        AktGrup.NetzGruppe = ng;
      }
      BestellungSchreiben();
    }
    done = true;
  }
  // Every path after a successful load comes through here. The table entries must not be used
  // after this call.
  FreeNetGrp();
  return done;
}

// The group's file-area directory goes with the new name first; false (the group stays as it
// was) when it cannot.
bool VerzeichnisUmbenennen(std::int16_t g, const Text& neu) {
  // Looks for the group's entry in the file-area table. Entries count from 1, so 0 can stand for
  // "has no entry".
  int area = 0;
  for (int k = 1; k <= std::min<int>(GrpProgTab.Anzahl, kMaxGptGruppen); ++k)
    if (GrpProgTab.Eintrag[k].Gruppe == g) area = k;
  const Text standard = LeftStr(GruppenProgPath + GrupTab[g].FileName, 67);
  const bool eigen = area != 0 && GrpProgTab.Eintrag[area].EigenerPfad;
  // The directory to move is the entry's own path if it has one, else the standard one. Trailing
  // backslashes go before the rename, but a root such as "C:\" has three characters and keeps its
  // own.
  Text alt = eigen ? GrpProgTab.Eintrag[area].Pfad : standard;
  while (alt.size() > 3 && alt.back() == '\\') alt.pop_back();
  // With neither a table entry nor a directory there is nothing to move. The result is true all
  // the same, so that the group itself can still be renamed.
  if (area == 0 && !platform::DosIsDir(alt)) {
    Zeile("OOPS! GPT-Pfad-Zuordnung im Eimer?!?");
    return true;
  }
  const Text ziel = LeftStr(GruppenProgPath + GrupFileName(g, neu), 67);
  Zeile("GPT-Directory \"" + alt + "\" wird jetzt in");
  Zeile("\"" + ziel + "\" umbenannt");
  SysopRecht();
  // If the old and the new path mean the same directory, the rename is skipped, as it could only
  // fail on its own target.
  if (!platform::SameFileName(alt, ziel) && !RenameFile(alt, ziel)) {
    Zeile("Fehler beim Umbenennen des Directories. Existiert das Ziel evtl. schon?");
    return false;
  }
  // The directory now lies under the standard path with the new name, so a path of its own in the
  // entry would point to a place that is gone.
  if (area != 0) {
    GrpProgTab.Eintrag[area].EigenerPfad = false;
    GrpProgTab.Eintrag[area].Pfad.clear();
  }
  return true;
}

// Asks until the name is acceptable, then changes AktGrup only; GruppeAendern stores it. False
// means that nothing is to be stored: the input was empty or unchanged, or the directory could not
// be moved.
bool Umbenennen(std::int16_t g) {
  const Text alt = AktGrup.Name.str();
  Text neu;
  for (;;) {
    neu = InputPromptCase("Neuer Gruppenname", 40);
    if (neu.empty() || neu == alt) {
      Zeile("OK, Gruppe wird nicht umbenannt.");
      return false;
    }
    if (neu == "L") {
      Zeile("Ach nee, besser nicht...");
      continue;
    }
    if (!SysopGruppenNameOk(neu)) continue;
    const std::int16_t other = FindGrup(neu);
    // A hit on the group itself is allowed, so a new spelling that the search takes for the same
    // name is not refused as a duplicate.
    if (other >= 0 && other != g) {
      Zeile("Eine Gruppe mit diesem Namen gibt's aber schon!");
      continue;
    }
    break;
  }
  // The directory goes first because it is the step that can fail. Only then are the rename entry
  // and the new name made, so a failure leaves both untouched.
  if (AktGrup.Flags[gfMitPrTeil] && !VerzeichnisUmbenennen(g, neu)) return false;
  SysopRecht();
  RenEintragen(alt, neu, AktGrup.Flags[gfGeheim]);
  AktGrup.Name = neu;
  return true;
}

// The sysop account (-1) is set as chef without a membership; a real user is also made a member.
// The record is saved around that step so that the new chef is still in AktGrup when the caller
// writes it.
bool ChefAendern() {
  const std::int16_t chef = WelcherChef();
  if (chef == 0) return false;
  SysopRecht();
  AktGrup.Chef = chef;
  if (chef > 0) {
    const tGrup keep = AktGrup;
    MitgliedMachen(chef, gAdm.gruppe);
    AktGrup = keep;
  }
  return true;
}

// Sets the number of the follow-up group, where 0 means none. An empty choice offers to delete the
// present one, and declining that returns false, so nothing is written. Only a group that points
// directly to itself is refused; longer chains are not followed.
bool FollowUpAendern(std::int16_t g) {
  for (;;) {
    Text name;
    FollowUpWaehlen(name);
    if (name.empty()) {
      if (!FrageJN("Default-FollowUp löschen"_cp)) return false;
      AktGrup.FolgeGruppe = 0;
      return true;
    }
    const std::int16_t f = FindGrup(name);
    if (f < 0) {
      Zeile("FollowUp-Gruppe muss existieren!");
    } else if (f == g) {
      Zeile("FollowUp-Schleifen bringen's nicht...");
    } else {
      AktGrup.FolgeGruppe = f;
      return true;
    }
  }
}

// The ten rules in order, the first broken one reported; then the warning.
bool RegelnPruefen() {
  for (const tFlagRegel& r : FlagRegeln)
    if (!(r.dannAuch ? RegelDannAuch(r.x, r.y) : RegelDannNicht(r.x, r.y))) return false;
  // The warning is shown if it applies, but its result is ignored on purpose of the flow: it does
  // not keep the editor from finishing.
  RegelDannNicht(FlagWarnung.x, FlagWarnung.y);
  return true;
}

// Checks one rule against the flags in AktGrup and, if it is broken, tells the sysop which two
// flags are involved. x and y index the flag names directly and must lie in 0..11.
bool Regel(int x, int y, bool dannAuch) {
  tFlagRegel r{x, y, dannAuch};
  if (RegelGilt(r, AktGrup.Flags)) return true;
  Glocke("Wenn \"" + MarkHotkeys(GruppenFlagNamen[x]) + (dannAuch ? "\", dann auch \"" : "\", dann nicht auch \"") +
         MarkHotkeys(GruppenFlagNamen[y]) + "\" einstellen! ");
  Zeile();
  return false;
}

}  // namespace

tGrpAdmin& GrpAdmin = gAdm;

bool RegelDannAuch(int x, int y) { return Regel(x, y, true); }
bool RegelDannNicht(int x, int y) { return Regel(x, y, false); }

// Shifts the index by one so that an unknown letter, index -1, becomes 0 and the first flag
// becomes 1.
int FlagNummer(char letter) { return GrupFlagIndex(letter) + 1; }

bool SysopGruppenNameOk(const Text& name) {
  Text msg;
  if (CheckGrupName(name, msg, 80)) return true;
  Glocke(msg);
  return false;
}

void GruppenStatus() {
  Zeile("Name    : " + AktGrup.Name.str());
  Zeile("Chef    : " + DialogHooks.benutzerName(AktGrup.Chef, 40));
  Text flags;
  for (int f = 0; f < kGrupFlags; ++f)
    if (AktGrup.Flags[f]) flags += (flags.empty() ? "" : ", ") + GrupFlagName(f);
  Zeile("Status  : " + (flags.empty() ? Text("(geschlossen)") : flags));
  const std::int16_t ng = AktGrup.NetzGruppe;
  const bool ordered = Bestellt(ng);
  Text v;
  // Two facts are combined: whether the group is networked and whether the net group is ordered.
  // For number 12, ordered but not yet networked reads "Netzgruppe 12 (noch nicht, aber
  // bestellt)", and networked but no longer ordered reads "Netzgruppe 12 (abbestellt)". With
  // neither, a number left over gives "nicht (mehr)" and 0 gives "Nein".
  if (AktGrup.Vernetzt || ordered) {
    v = "Netzgruppe " + IntToStr(ng);
    if (!AktGrup.Vernetzt) v += " (noch nicht, aber bestellt)";
    if (!ordered) v += " (abbestellt)";
  } else {
    v = ng > 0 ? "nicht (mehr)" : "Nein";
  }
  Zeile("Vernetzt: " + v);
  Zeile("FollowUp: " + (AktGrup.FolgeGruppe == 0 ? Text("<keiner>") : GrupName(AktGrup.FolgeGruppe)));
  Zeile("Herkunft: " + SysopHooks.netzName(AktGrup.HerkunftsNetz));
  Zeile("Sprache : " + SysopHooks.sprachName(AktGrup.Sprache));
  Zeile();
}

// An empty input stands for the sysop but must be confirmed with J; any other answer, ESC
// included, abandons with 0. The question about unpaid users comes only where a contribution level
// is set.
std::int16_t WelcherChef() {
  const std::int16_t n = InputUser("Welcher Chef (<cr>=SysOp)", false);
  if (n == 0) return FrageJNEsc("Niemand, also der Sysop") == 'J' ? kSysopNr : 0;
  tBen* b = GetULD(n);
  if (b == nullptr) return 0;
  if (SysopHooks.beitragsLevel() > 0 && !b->Zahler) {
    Zeile();
    if (!FrageJN("Der hat nicht bezahlt! Trotzdem zum Chef machen")) return 0;
  }
  return n;
}

// Works on the group number in gAdm, which must be set before. The callback prints dots as a sign
// of life during the run.
void FuerAlleSchalten(bool on) {
  if (!FrageJN(on ? "Für alle Benutzer einschalten"_cp : "Für alle NICHT-Mitglieder abschalten"_cp))
    return;
  Zeile();
  TxWrite(CallerText, "Moment bitte ");
  SysopRecht();
  GruppeFuerAlle(gAdm.gruppe, on, [] { TxWrite(CallerText, "."); });
  Zeile();
}

// Switches flags in AktGrup and leaves storing them to the caller. ESC returns false at once,
// before the questions about Default and Pflicht, but flags already switched stay switched in
// AktGrup.
bool FlagsBearbeiten() {
  // Counts the file areas of the other groups. The group in work is left out, so with 30 others it
  // cannot switch the flag on, while with 29 it becomes the thirtieth.
  int gpts = 0;
  for (std::int16_t g = 0; g <= MaxGrup; ++g)
    if (g != gAdm.gruppe && GrupTab[g].hasName && GrupTab[g].MitPrTeil) ++gpts;
  const bool altD = AktGrup.Flags[gfDefault], altP = AktGrup.Flags[gfPflicht];
  Text frage = "Status: ";
  for (const Text& n : GruppenFlagNamen) frage += n + ", ";
  frage += "(F)ertig";
  char vorher = 0;
  for (;;) {
    const char k = Auswahlfrage(frage);
    if (k == 27) return false;
    Zeile();
    if (k == 'F') {
      // A broken rule holds the editor back once. The first F reports it and is remembered in
      // vorher; a second F straight after it leaves anyway. Any other key in between makes the
      // rules count again.
      if (vorher == 'F' || RegelnPruefen()) break;
      vorher = 'F';
      continue;
    }
    vorher = k;
    const int f = GrupFlagIndex(k);
    if (f < 0) continue;
    if (f == gfMitPrTeil && !AktGrup.Flags[f] && gpts >= kMaxGptGruppen) {
      Glocke("Mehr als " + IntToStr(kMaxGptGruppen) + " GPTs sind nicht möglich!"_cp);
      continue;
    }
    AktGrup.Flags[f] = !AktGrup.Flags[f];
    GruppenStatus();
  }
  // Compared with the value at the start, so switching the flag on and off again asks nothing. If
  // the change is not confirmed the old value returns; if it is, the setting can also be carried
  // over to the users.
  if (AktGrup.Flags[gfDefault] != altD) {
    if (FrageJN("Default-Einstellung wirklich ändern"_cp))
      FuerAlleSchalten(AktGrup.Flags[gfDefault]);
    else
      AktGrup.Flags[gfDefault] = altD;
  }
  if (AktGrup.Flags[gfPflicht] != altP) {
    if (FrageJN("Pflicht-Einstellung wirklich ändern"_cp))
      FuerAlleSchalten(AktGrup.Flags[gfPflicht]);
    else
      AktGrup.Flags[gfPflicht] = altP;
  }
  return true;
}

// Lets the sysop pick a net group and copies its data into AktGrup. The name stays empty if the
// load fails, nothing is chosen or this box is not allowed the group, and callers take an empty
// name as abandon. AktGrup.Name is left for the caller to set.
void NetzgruppeWaehlen(Text& name) {
  name.clear();
  if (!LoadNetGrp()) {
    Zeile("Sorry, das geht im Moment nicht (Speichermangel?)");
    return;
  }
  std::vector<std::pair<int, Text>> k;
  for (int i = 1; i < kMaxNetGrp; ++i)
    if (NetGrpTab[i]) k.emplace_back(i, NetGrpTab[i]->Name.str());
  const int nr = Suchen("Netzgruppenname (Wildcards erlaubt)", k);
  if (nr != 0) {
    const tNetGrp& n = *NetGrpTab[nr];
    Zeile();
    Zeile(IntToStr(nr) + " " + n.Name.str() + (n.Versteckt ? " (Geheim)" : ""));
    Zeile("Userinfo: " + n.Beschreibung.str());
    if (!n.Text2.str().empty()) Zeile("Sysopinfo: " + n.Text2.str());
    Zeile();
    if (!FuerUnsErlaubt(n)) {
      Glocke("Die Gruppe ist nicht für uns erlaubt!"_cp);
    } else {
      AktGrup.Kurzinfo = LeftStr(n.Beschreibung.str(), 65);
      AktGrup.NetzGruppe = nr;
      AktGrup.Flags[gfGeheim] = n.Versteckt != 0;
      AktGrup.HerkunftsNetz = n.Netz;
      AktGrup.Sprache = n.Sprache;
      // Copied while the table is still loaded, since n refers into it and FreeNetGrp follows.
      name = n.Name.str();
    }
  }
  FreeNetGrp();
}

void FollowUpWaehlen(Text& name) {
  std::vector<std::pair<int, Text>> k;
  // Starts at 1 because 0 in FolgeGruppe means that there is no follow-up.
  for (std::int16_t g = 1; g <= MaxGrup; ++g)
    if (GrupTab[g].hasName && !GrupTab[g].Name.empty()) k.emplace_back(g, GrupTab[g].Name);
  const int nr = Suchen("Gruppe für Default-FollowUp (Wildcards erlaubt)"_cp, k);
  name = nr != 0 ? GrupName(static_cast<std::int16_t>(nr)) : Text();
}

bool HerkunftsnetzWaehlen() {
  bool ok = false;
  const int i = HotkeyIndex(SysopHooks.netzText, 7, "Herkunftsnetz: ", ok);
  if (ok) AktGrup.HerkunftsNetz = static_cast<std::uint8_t>(i);
  return ok;
}

bool SpracheWaehlen() {
  bool ok = false;
  const int i = HotkeyIndex(SysopHooks.sprachText, 4, "Sprache: ", ok);
  if (ok) AktGrup.Sprache = static_cast<std::uint8_t>(i);
  return ok;
}

// Builds the new group in AktGrup and writes it only after all questions are answered. An import
// takes its data from a net group and orders that group at the end; a local group gets its name
// and info text by hand.
void GruppeEinrichten(bool import) {
  const std::int16_t g = FreeGrupNr();
  if (g == 0) {
    Glocke("Sorry, aber mehr als " + IntToStr(kMaxGrup) + " Gruppen kann die QUOR nicht.");
    return;
  }
  AktGrup = tGrup{};
  Text name;
  if (import) {
    NetzgruppeWaehlen(name);
    name = LeftStr(name, 40);
    if (name.empty()) return;
  } else {
    do {
      name = InputPromptCase("Lokaler Gruppenname", 40);
      if (name.empty()) return;
    } while (!SysopGruppenNameOk(name));
  }
  AktGrup.Name = name;
  if (FindGrup(name) >= 0) {
    Zeile();
    Glocke("Gruppe existiert schon.");
    return;
  }
  Zeile();
  // The chef dialogue reads user data and may leave AktGrup changed, so the draft is kept and put
  // back before the chef is entered.
  const tGrup vorher = AktGrup;
  const std::int16_t chef = WelcherChef();
  if (chef == 0) return;
  AktGrup = vorher;
  AktGrup.Chef = chef;
  // Must be set before the flag editor runs, which uses the number to leave this group out of its
  // count and to switch it for all users.
  gAdm.gruppe = g;
  if (import) {
    GruppenStatus();
  } else {
    Zeile();
    // Name and info together are held to 76 characters, and the info to 65 at most. A name of 10
    // leaves 65, a name of 40 leaves 36.
    const int max = std::min<int>(76 - static_cast<int>(name.size()), 65);
    Text info = InputPromptCase("UserInfo", max);
    AktGrup.Kurzinfo = info.empty() ? "Hier muß noch was eingetragen werden!"_cp : info;
  }
  AktGrup.Angelegt = Heute;
  // After ESC the sysop may still go on, and the group is then created with the flags as they
  // stand. If he abandons, neither group nor membership has been written yet.
  if (!FlagsBearbeiten() && FrageJN("WIRKLICH abbrechen")) return;
  SysopRecht();
  // Making the chef a member may disturb AktGrup, so the finished record is restored before
  // PutGrup writes it.
  const tGrup fertig = AktGrup;
  if (chef != kSysopNr) MitgliedMachen(chef, g);
  AktGrup = fertig;
  PutGrup(g);
  if (AktGrup.Flags[gfMitPrTeil]) {
    const Text dir = LeftStr(GruppenProgPath + GrupTab[g].FileName, 79);
    if (MakeDir(dir))
      MakeDir(dir + "\\upload");
    else
      Glocke("GPT-Directory \"" + dir + "\" kann nicht angelegt werden.");
  }
  TxWrite(CallerText, "Die Gruppe " + name + " wurde erfolgreich eingerichtet.");
  Zeile();
  if (import) {
    InclGrpSet(AktGrup.NetzGruppe, gAdm.bestellt.Gruppen);
    BestellungSchreiben();
    Zeile("Die Netzgruppe wurde bestellt.");
  }
}

// Common frame for the changes to an existing group: choose it, show it, run the dialogue for the
// key, then write and show it again. A dialogue returns true if AktGrup is to be written; after
// false the edits in AktGrup are dropped.
void GruppeAendern(char key) {
  std::int16_t g = 0;
  if (!GruppeWaehlen(g, false)) return;
  gAdm.gruppe = g;
  // A networked group takes origin net and language from its net group, so these two are open to
  // local groups only.
  if ((key == 'H' || key == 'P') && AktGrup.Vernetzt) {
    Zeile("Das geht nur bei lokalen Gruppen.");
    return;
  }
  GruppenStatus();
  bool weiter = false;
  switch (key) {
    case 'V': weiter = Vernetzung(); break;
    case 'N': weiter = Umbenennen(g); break;
    case 'C': weiter = ChefAendern(); break;
    case 'S': weiter = FlagsBearbeiten(); break;
    case 'F': weiter = FollowUpAendern(g); break;
    case 'H': weiter = HerkunftsnetzWaehlen(); break;
    case 'P': weiter = SpracheWaehlen(); break;
    default: break;
  }
  if (!weiter) return;
  GruppeSchreiben(g);
  GruppenStatus();
}

// Retires a group without removing its record: it is renamed, loses its net group and is no longer
// anyone's follow-up. Renaming it brings the name back, but not the net order or the follow-ups.
void GruppeLoeschen() {
  std::int16_t g = 0;
  if (!GruppeWaehlen(g, false)) return;
  gAdm.gruppe = g;
  GruppenStatus();
  if (!FrageJN("Gruppe löschen"_cp)) return;
  // Kept because AktGrup.NetzGruppe is cleared below and AktGrup is then reloaded with other
  // groups, while the orders still have to be cancelled by this number.
  const std::int16_t ng = AktGrup.NetzGruppe;
  std::vector<int> partner;
  for (int b = 1; b <= kMaxBox; ++b) {
    if (!BoxPartner[b] || ng <= 0) continue;
    tBoxGrp s{};
    ReadBoxGrp(b, s);
    if (InGrpSet(ng, s.Gruppen)) partner.push_back(b);
  }
  if (!partner.empty() && !FrageJN("Gruppe wird an Fremdboxen geroutet, wirklich löschen"_cp)) return;
  // "Hardware" becomes "ex-Hardware". The name is cut at 40 characters, so one of 38 loses its
  // last letter.
  const Text neu = LeftStr("ex-" + AktGrup.Name.str(), 40);
  AktGrup.Name = neu;
  AktGrup.NetzGruppe = 0;
  GruppeSchreiben(g);
  // Loads each group that follows on this one into AktGrup and stores it without a follow-up. From
  // here on AktGrup no longer reliably holds the retired group.
  for (std::int16_t h = 1; h <= MaxGrup; ++h) {
    if (!GrupTab[h].hasName || GrupTab[h].FolgeGruppe != g) continue;
    GetGrup(h);
    AktGrup.FolgeGruppe = 0;
    GruppeSchreiben(h);
  }
  Zeile();
  Zeile("Gruppenname in \"" + neu + "\" geändert,"_cp);
  Zeile("FollowUps auf diese Gruppe gelöscht."_cp);
  Zeile("Restauration vor dem nächsten QuorPutz durch Namensänderung möglich."_cp);
  Zeile();
  if (Bestellt(ng)) {
    ExclGrpSet(ng, gAdm.bestellt.Gruppen);
    BestellungSchreiben();
    Zeile("Netzgruppe abbestellt.");
  }
  for (int b : partner) {
    // The own box was dealt with above through gAdm.bestellt, which must stay in step with its
    // record.
    if (b == OwnBoxNr) continue;
    tBoxGrp s{};
    ReadBoxGrp(b, s);
    ExclGrpSet(ng, s.Gruppen);
    SysopRecht();
    WriteBoxGrp(b, s);
    Zeile("Netzgruppe für Box "_cp + BoxName(static_cast<std::uint8_t>(b)) + " abbestellt.");
  }
}

void NumerischeListe() {
  ResetGrup();
  int nr = 0;
  while (!GrupEof() && BreakFlag == 0) {
    ReadNextGrup();
    // Counted before the empty names are skipped, so the number shown remains the record's
    // position and the list may have gaps.
    ++nr;
    if (AktGrup.Name.str().empty()) continue;
    Text z = PadLeft(IntToStr(nr), 3) + " " + (AktGrup.Vernetzt ? "(N) " : "(L) ") +
             PadLeft(IntToStr(AktGrup.NetzGruppe), 3) + " ";
    // A net number in a group that is not networked is marked with a beep, for instance one whose
    // net group is ordered but not yet connected.
    if (AktGrup.NetzGruppe > 0 && !AktGrup.Vernetzt) z += " <- Oops!\a";
    Zeile(z + AktGrup.Name.str());
  }
  Zeile();
}

void GruppenVerwaltung() {
  // Starts with a fresh state on each entry, so orders left over from an earlier visit cannot be
  // written back over the box's present record.
  gAdm = tGrpAdmin{};
  if (OwnBoxNr != 0) ReadBoxGrp(OwnBoxNr, gAdm.bestellt);
  static const tMenu m = {"Gruppenverwaltung",
                          "(I)mport einer Netzgruppe",
                          "Lokale Gruppe (E)inrichten",
                          "(V)ernetzung ändern"_cp,
                          "(N)ame ändern"_cp,
                          "(C)hef ändern"_cp,
                          "(S)tatus ändern"_cp,
                          "(F)ollowUp ändern"_cp,
                          "(H)erkunftsnetz ändern"_cp,
                          "S(P)rache ändern"_cp,
                          "Gruppe (L)öschen"_cp,
                          "(#)Numerische Liste",
                          "(Z)urück zum SysOp-Menü"_cp};
  for (;;) {
    const char k = MenueAuswahl(m);
    if (k == 'Z') return;
    Zeile();
    SysopRecht();
    switch (k) {
      case 'I':
        // An import needs the net definitions; without them the key does nothing.
        if (NetDefDa) GruppeEinrichten(true);
        break;
      case 'E': GruppeEinrichten(false); break;
      case 'V': case 'N': case 'C': case 'F': case 'S': case 'H': case 'P': GruppeAendern(k); break;
      case 'L': GruppeLoeschen(); break;
      case '#': NumerischeListe(); break;
      default: break;
    }
  }
}

}  // namespace quor
