/*
 * Prints the group lists, the group statistics and the member lists, and lets a chef or sysop
 * change memberships and info lines. The menu loop keeps only the number of the chosen group; its
 * record sits in the shared AktGrup, which the membership functions read without loading it. The
 * list and the statistics walk the groups in GrupSort order and leave another record in AktGrup,
 * so the menu loads the chosen group again after them. Both write to a given text device and so
 * serve the info files too. User records come from GetULD and NextUser, and Ctrl-C reaches the
 * loops through BreakFlag.
 */
#include "messages/q7grpvrw.h"

#include <array>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7grpflag.h"
#include "store/q7grplo.h"
#include "store/qndef.h"

namespace quor {

namespace {

// The switches are set by their requests, the hooks by the module's initialisation.
struct ListenSchalter {
  bool GruppenlisteOeffentlich = true;
  bool UserlisteAnrufzaehler = true;
  bool UserlisteZahlerStatus = true;
};
// The public names further down are references into these two objects, so they stay valid when the
// initialisation assigns fresh hooks. That initialisation leaves the switches as they are.
ListenSchalter gSchalter;
tGrpVrwHooks gHooks;

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }
void Glocke(const Text& s) {
  TxWrite(CallerText, s + "\a");
  Zeile();
}

// Right-aligned in w places; a longer number keeps all its digits.
Text Rechts(std::int32_t n, std::size_t w) {
  Text s = IntToStr(n);
  // For w = 3, 7 becomes "  7" and 1234 stays "1234", which pushes the rest of its line to the
  // right.
  if (s.size() < w) s.insert(0, w - s.size(), ' ');
  return s;
}
// Blanks behind up to w; a longer text stays whole.
Text Links(Text s, std::size_t w) {
  if (s.size() < w) s.append(w - s.size(), ' ');
  return s;
}

bool Sysop() { return DialogHooks.istSysop(); }
std::int16_t CallerNr() { return AktUser != nullptr ? static_cast<std::int16_t>(AktUser->Nummer) : 0; }
// The flag picks the set: the groups the caller reads, or those he belongs to. The two are
// independent, as a member may have switched a group off. With nobody logged in both answers are
// false.
bool CallerIn(std::int16_t g, bool reader) {
  return AktUser != nullptr && InGrpSet(g, reader ? AktUser->Leser : AktUser->Mitglied);
}
bool IstChef() { return AktGrup.Chef == CallerNr(); }

// Listed at all: named, not retired, and a secret group only for its members and the sysops.
bool Gelistet(std::int16_t g) {
  // The name and flags come from AktGrup and g serves only for the caller's sets, so GetGrup(g)
  // has to run first.
  const Text name = AktGrup.Name.str();
  // The prefix is compared in capitals, so "ex-" retires a group as well. This test stands before
  // the one for sysops, who therefore do not see such groups either.
  if (name.empty() || UpCaseStr(LeftStr(name, 3)) == "EX-") return false;
  return !AktGrup.Flags[gfGeheim] || CallerIn(g, false) || Sysop();
}

bool Abgebrochen() { return BreakFlag != 0; }
void FlagsLoeschen() {
  BreakFlag = 0;
  AbortFlag = 0;
}

// The special accounts of the gateway table, each record once, in table order.
std::vector<std::int16_t> Sonderkonten() {
  std::vector<std::int16_t> r;
  for (const tGate& gate : GateTab) {
    const std::int16_t code = gate.Code;
    // Code 0 ends the table. From the codes -3, -2, -3, 7, -5, 0 the result is -3, -5: codes from
    // -2 upwards are passed over and the second -3 is a repeat.
    if (code == 0) break;
    if (code >= -2) continue;
    bool neu = true;
    for (std::int16_t c : r) neu = neu && c != code;
    if (neu) r.push_back(code);
  }
  return r;
}

// The order must match the array used[] in GruppenListe, which picks these lines by index.
const Text kMarkLegende[4] = {
    "     +   Diese Gruppe lesen Sie automatisch."_cp,
    "     -   Sie sind Mitglied, lesen die Gruppe aber nicht."_cp,
    "     *   Sie sind Chef der Gruppe."_cp,
    "     ?   Die Gruppe ist geheim."_cp};
// The long list prints the whole array, so a flag added to kGrupFlags without its line here would
// show up as an empty line.
const Text kFlagLegende[kGrupFlags] = {
    "     (A)nonym      - Absendername wird nicht angezeigt"_cp,
    "     (R)eadOnly    - Nur der Chef darf schreiben"_cp,
    "     ($)PaidOnly   - Nur Beitragszahler haben Zugriff"_cp,
    "     (O)effentlich - Nicht-Mitglieder dürfen lesen"_cp,
    "     (W)riteAccess - Nicht-Mitglieder dürfen schreiben"_cp,
    "     (K)eineMitgl. - Es wird keine Mitgliederliste geführt"_cp,
    "     (G)eheim      - Gruppe bleibt Nicht-Mitgliedern verborgen"_cp,
    "     (D)efault     - Mitteilungen werden allen angezeigt"_cp,
    "     (S)ogarGäste  - Gruppe darf von Gästen gelesen werden"_cp,
    "     (M)itPrgTeil  - Diese Gruppe hat einen Programmteil"_cp,
    "     (P)flicht     - Diese Gruppe kann nicht abbestellt werden"_cp,
    "     Pa(Y)Write    - Mitglieder u. Zahler dürfen schreiben"_cp};

// The statistics' flag columns: letter and flag.
constexpr std::array<std::pair<char, int>, 7> kStatFlags = {
    {{'L', gfOefftl}, {'S', gfWriteAcc}, {'Y', gfPayWrite}, {'$', gfPaidOnly}, {'K', gfKeineMitgl},
     {'G', gfSogGaeste}, {'P', gfMitPrTeil}}};
const Text kStatLegende[] = {
    "Flags:"_cp,
    "(L) : Nicht-Mitglieder dürfen Mitteilungen lesen"_cp,
    "(S) : ... und schreiben"_cp,
    "(Y) : Zahler nur Mitglieder dürfen schreiben"_cp,
    "($) : Zahler dürfen schreiben"_cp,
    "(K) : Es gibt keine Mitgliederliste"_cp,
    "(G) : auch Gäste dürfen lesen"_cp,
    "(P) : Es gibt einen Gruppenprogrammteil"_cp,
    "Mitgl. : Anzahl Mitglieder der Gruppe"_cp,
    "Leser  : wieviele Leute haben die Gruppen eingeschaltet"_cp,
    "Aktiv  : wieviele davon lesen auch wirklich"_cp};

struct Zaehler {
  // Indexed directly by group number, hence the extra element; the counting starts at group 1 and
  // leaves element 0 alone.
  std::array<std::int32_t, kMaxGrup + 1> mitgl{}, leser{}, aktiv{};
};

// One list of user lines, the heading before the first.
class UserListe {
 public:
  explicit UserListe(std::int16_t g) : g_(g) {}
  void Add(const tBen& b) {
    // The heading waits for the first record, so a list without entries prints nothing at all.
    if (n_++ == 0) {
      Zeile();
      Zeile("CAL  Nr.    Name                     OS      Alter PLZ      Ort");
      Zeile();
    }
    Zeile(MitgliedZeile(g_, b));
  }
  int Anzahl() const { return n_; }

 private:
  std::int16_t g_;
  int n_ = 0;
};

// The group in the member or reader list: the special accounts first for a sysop, then the
// user file; keep decides on a record. Stops on Ctrl-C.
template <typename Keep>
int ListeSchreiben(std::int16_t g, Keep keep) {
  // Both sources go through the same UserListe, so the heading appears once and the returned count
  // includes the special accounts.
  UserListe l(g);
  if (Sysop())
    for (std::int16_t code : Sonderkonten()) {
      const tBen* b = GetULD(code);
      if (b != nullptr && keep(*b)) l.Add(*b);
    }
  ResetUser();
  // The flag is tested before each record. One left over from an earlier list would end this walk
  // before its first user, which is why the callers clear the flags in between.
  while (!Abgebrochen()) {
    const tBen* b = NextUser();
    if (b == nullptr) break;
    // Status 'X' marks a deleted user; his record is still in the file and has to be skipped here.
    if (b->Status != 'X' && keep(*b)) l.Add(*b);
    CheckLineAndChat();
  }
  return l.Anzahl();
}

// 0 stands for no choice made, and the menu treats it as no group selected.
std::int16_t Waehlen() {
  std::int16_t nr = 0;
  return GruppeWaehlen(nr, false) ? nr : 0;
}

tMenu Menue(std::int16_t g) {
  tMenu m{g == 0 ? Text("Gruppen") : "Gruppe " + GrupName(g)};
  int n = 0;
  auto add = [&](const Text& t) {
    // Separator lines begin with '-' and are left out when MenueTrenner is off; the lettered items
    // are added either way.
    if (t[0] != '-' || MenueTrenner) MenuItemAdd(m, n, t);
  };
  for (const Text& t : {"(G)ruppe auswählen"_cp, Text("---"), Text("(L)ange Gruppenliste"),
                        Text("(K)urze Gruppenliste"), Text("Gruppen-(S)tatistik"),
                        Text("(M)itgliederliste"), Text("--- Chef-Funktionen: ---"),
                        Text("Mitglied (N)eu eintragen"), Text("Mitglied (A)ustragen"),
                        "Gruppen(I)nfo ändern"_cp, Text("---"), "(Z)urück zum Hauptmenü"_cp})
    add(t);
  return m;
}

Text BenName(const tBen& b) { return NameCase(b.Vorname.str() + " " + b.Nachname.str()); }

// Works on the group in AktGrup and tells the caller of the refusal, so the functions using it can
// simply return.
bool ChefPruefen() {
  if (IstGruppenChef()) return true;
  Glocke("Sie sind nicht Chef dieser Gruppe!");
  return false;
}

void InfoZeigen() {
  Zeile("K: " + AktGrup.Kurzinfo.str());
  Zeile();
  for (int i = 0; i < 5; ++i) Zeile(IntToStr(i + 1) + ": " + AktGrup.InfoZeile[i].str());
}

}  // namespace

bool& GruppenlisteOeffentlich = gSchalter.GruppenlisteOeffentlich;
bool& UserlisteAnrufzaehler = gSchalter.UserlisteAnrufzaehler;
bool& UserlisteZahlerStatus = gSchalter.UserlisteZahlerStatus;
tGrpVrwHooks& GrpVrwHooks = gHooks;

// Walks the groups by sorted position, loading each into AktGrup. What is listed depends on the
// current caller's rights, also when the output goes to an info file.
void GruppenListe(TextDev& out, bool lang, bool interaktiv) {
  bool plus = false, minus = false, stern = false, frage = false, abbruch = false;
  for (std::int16_t i = 1; i <= MaxGrup && !abbruch; ++i) {
    const std::int16_t g = GrupSort[i];
    GetGrup(g);
    if (!Gelistet(g)) continue;
    Text s = AktGrup.Name.str();
    if (AktGrup.Flags[gfGeheim]) {
      // The marks are put in front one after the other, the innermost first. A secret group "Test"
      // read by its chef becomes "+*?Test", an open one without any relation to the caller "
      // Test".
      s = "?" + s;
      frage = true;
    }
    const bool chef = IstChef();
    stern = stern || chef;
    s = (chef ? "*" : " ") + s;
    // Reading is tested before membership, so a member who reads the group gets '+', and '-' is
    // left for members who have switched it off.
    if (CallerIn(g, true)) {
      s = "+" + s;
      plus = true;
    } else if (CallerIn(g, false)) {
      s = "-" + s;
      minus = true;
    } else {
      s = " " + s;
    }
    // The marks count towards the 43 places, so a very long name loses its end and the columns
    // behind it keep their position.
    s = LeftStr(s, 43);
    if (lang) {
      Text flags = " ";
      for (int f = 0; f < kGrupFlags; ++f)
        if (AktGrup.Flags[f]) flags += GrupFlagLetter(f);
      TxWriteLn(out, Links(s, 43) + Links(AktGrup.Vernetzt ? " [vernetzt]" : " [lokal]", 13) + Links(flags, 12));
      TxWriteLn(out, "   Chef: " + DialogHooks.benutzerName(AktGrup.Chef, 31));
      TxWriteLn(out, "   " + AktGrup.Kurzinfo.str());
      for (const auto& z : AktGrup.InfoZeile)
        if (!z.str().empty()) TxWriteLn(out, "   " + z.str());
      TxWriteLn(out);
    } else {
      TxWriteLn(out, (s.size() < 14 ? Links(s, 13) : s) + " " + AktGrup.Kurzinfo.str());
    }
    if (interaktiv) {
      // Run after the group has been written completely, so a break leaves no half entry behind.
      CheckLineAndChat();
      abbruch = Abgebrochen();
    }
  }
  if (!abbruch) {
    TxWriteLn(out);
    // Only marks that occurred in this list are explained; the flag legend of the long form comes
    // whole.
    const bool used[4] = {plus, minus, stern, frage};
    for (int k = 0; k < 4; ++k)
      if (used[k]) TxWriteLn(out, kMarkLegende[k]);
    if (lang) {
      TxWriteLn(out);
      for (const Text& l : kFlagLegende) TxWriteLn(out, l);
    }
  }
  // A break ends this list only. Left set, the flags would stop the next output as well.
  if (interaktiv) FlagsLoeschen();
}

// Goes through the user file once and counts for all groups at the same time, then prints one line
// per listed group. The counts have to be complete before the first line can be written.
void GruppenStatistik(TextDev& out, bool interaktiv) {
  Zaehler z;
  // A gateway's account counts by its sets alone.
  auto zaehle = [&](const tBen& b, bool sonderkonto) {
    for (std::int16_t g = 1; g <= MaxGrup; ++g) {
      const bool leser = InGrpSet(g, b.Leser);
      if (sonderkonto) {
        if (InGrpSet(g, b.Mitglied)) ++z.mitgl[g];
        if (leser) ++z.leser[g];
        continue;
      }
      // Accounts of sex 'P' are no persons here: they count as readers, but neither as members nor
      // as active readers.
      const bool person = b.Geschlecht != 'P';
      if (person && InGrpSet(g, b.Mitglied)) ++z.mitgl[g];
      if (leser) ++z.leser[g];
      // Active means a reader whose LetzteAllg is above 1, the same limit that sets the third mark
      // in MitgliedZeile.
      if (leser && person && b.LetzteAllg > 1) ++z.aktiv[g];
    }
  };
  // Special accounts enter the counts for a sysop only, so his figures can be higher than those
  // another caller sees.
  if (Sysop())
    for (std::int16_t code : Sonderkonten())
      if (const tBen* b = GetULD(code)) zaehle(*b, true);
  ResetUser();
  if (interaktiv) BalkenStart("Benutzer", static_cast<std::uint16_t>(UserCount));
  std::uint16_t k = 0;
  while (const tBen* b = NextUser()) {
    // The bar advances before the test for deleted users, because it measures records read and not
    // users counted.
    if (interaktiv) BalkenSchritt(++k);
    if (b->Status != 'X') zaehle(*b, false);
  }
  if (interaktiv) BalkenEnde();

  TxWriteLn(out);
  TxWriteLn(out, "Gruppe                                    Flags         Mitgl. Leser Aktiv");
  TxWriteLn(out);
  bool abbruch = false;
  for (std::int16_t i = 1; i <= MaxGrup && !abbruch; ++i) {
    const std::int16_t g = GrupSort[i];
    GetGrup(g);
    if (!Gelistet(g)) continue;
    Text s = Links(AktGrup.Name.str(), 40) + " ";
    // Each flag takes two places, set or not, so the seven columns are 14 wide and the figures
    // line up.
    for (const auto& [letter, f] : kStatFlags) s += AktGrup.Flags[f] ? Text(" ") + letter : Text("  ");
    // A group that keeps no members shows blanks instead of a count, while its readers are still
    // given.
    s += "  " + (AktGrup.Flags[gfKeineMitgl] ? Text("   ") : Rechts(z.mitgl[g], 3)) + "    " +
         Rechts(z.leser[g], 3) + "   " + Rechts(z.aktiv[g], 3);
    TxWriteLn(out, s);
    abbruch = interaktiv && Abgebrochen();
  }
  if (!abbruch) {
    TxWriteLn(out);
    for (const Text& l : kStatLegende) TxWriteLn(out, l);
  }
  if (interaktiv) FlagsLoeschen();
}

bool IstGruppenChef() { return IstChef() || Sysop(); }

bool MitgliedschaftMoeglich() {
  // Reads AktGrup, so the group must be loaded before.
  if (!AktGrup.Flags[gfKeineMitgl]) return true;
  Zeile("In der Gruppe " + AktGrup.Name.str() + " gibt es keine Mitgliedschaft.");
  Zeile();
  return false;
}

bool MitgliederSichtbar(std::int16_t g) {
  if (Sysop() || IstChef()) return true;
  // In an anonymous group the list stays closed even to its members; sysop and chef have passed
  // one line earlier.
  if (AktGrup.Flags[gfAnon]) return false;
  // With the switch on, non-members may see the list too; with it off, membership decides.
  return GruppenlisteOeffentlich || CallerIn(g, false);
}

Text MitgliedZeile(std::int16_t g, const tBen& b) {
  Text s;
  // The first three places are chef, reader and active reader: "C++" is a chef who reads the group
  // and has read messages, " --" a member who does neither.
  s += b.Nummer == AktGrup.Chef ? 'C' : ' ';
  s += InGrpSet(g, b.Leser) ? '+' : '-';
  s += b.LetzteAllg > 1 ? "+ " : "- ";
  s += Rechts(b.Nummer, 4) + " ";
  char anruf = ' ';
  if (UserlisteAnrufzaehler) {
    const int anrufe = b.Anrufe;
    // A long absence outweighs the number of calls. With 50 calls a user shows '#' up to 27 days
    // after the last one and '-' from day 28.
    if (static_cast<int>(Heute) - static_cast<int>(b.LetzterAnruf) > 27)
      anruf = '-';
    else if (anrufe >= 1 && anrufe <= 9)
      anruf = ' ';
    else if (anrufe >= 10 && anrufe <= 25)
      anruf = '+';
    else if (anrufe >= 26 && anrufe <= 199)
      anruf = '#';
    else
      anruf = '*';
  }
  char zahler = ' ';
  if (UserlisteZahlerStatus) {
    // Without an installed hook the level is 0 and the column stays blank. From level 4 on, users
    // with more than 25 calls who do not pay get '/'; a payer keeps '$'.
    const std::uint16_t level = GrpVrwHooks.beitragsLevel();
    if (level >= 1 && b.Zahler)
      zahler = '$';
    else if (level >= 4 && b.Anrufe > 25)
      zahler = '/';
  }
  s += Text(1, anruf) + zahler + " " + PadRight(BenName(b), 24) + " " + PadRight(b.Rechner.str(), 11) +
       (b.Alter == 0 ? Text("  ") : Rechts(b.Alter, 2));
  // The town depends on the postal code: without one the line ends after the age.
  const Text plz = b.PLZ.str();
  if (!plz.empty()) s += " " + PadLeft(plz, 8) + " " + LeftStr(NameCase(b.Ort.str()), 19);
  return s;
}

void MitgliederListe(std::int16_t g) {
  const Text name = AktGrup.Name.str();
  const bool sysop = Sysop(), chef = IstChef();
  // The reason has already been given to the caller, so this branch is empty. The function goes
  // on, since a group without members can still have readers to show.
  if (!MitgliedschaftMoeglich()) {
  } else if (!MitgliederSichtbar(g)) {
    Zeile("Die Mitgliederliste ist nur für die Gruppenmitglieder abrufbar."_cp);
  } else {
    Zeile("Mitglieder der Gruppe " + name);
    Zeile();
    const int n = ListeSchreiben(g, [&](const tBen& b) {
      // For numbers up to 0, the special accounts, membership alone decides; the sex and hidden
      // tests are for ordinary users.
      if (b.Nummer <= 0) return InGrpSet(g, b.Mitglied);
      const char sex = b.Geschlecht;
      // 'P' accounts appear for a sysop only, hidden users for the sysop and the chef.
      return (sex == 'M' || sex == 'W' || (sysop && sex == 'P')) && InGrpSet(g, b.Mitglied) &&
             (!b.Versteckt || sysop || chef);
    });
    if (n > 5) {
      Zeile();
      Zeile(IntToStr(n) + " Mitglieder gefunden.");
    }
  }
  // A break in the member list must not carry over, or the reader list below would stop before its
  // first user.
  FlagsLoeschen();
  if (sysop || chef) {
    Zeile();
    if (FrageJN("Für SysOp/Chef: Liste der Leser der Gruppe anzeigen"_cp)) {
      Zeile();
      Zeile("Leser der Gruppe " + name);
      const int n = ListeSchreiben(g, [&](const tBen& b) { return InGrpSet(g, b.Leser); });
      if (n > 5) Zeile(IntToStr(n) + " Leser gefunden.");
    }
  }
  FlagsLoeschen();
}

void MitgliedEintragen(std::int16_t g) {
  // The right is checked first, so a caller who is not chef gets that refusal and learns nothing
  // about the membership rule.
  if (!ChefPruefen() || !MitgliedschaftMoeglich()) return;
  const std::int16_t n = InputUser("Neues Mitglied", false);
  if (n == 0) return;
  const tBen* b = GetULD(n);
  if (b == nullptr) return;
  if (InGrpSet(g, b->Mitglied)) {
    Zeile(BenName(*b) + " war bereits als Mitglied eingetragen.");
    return;
  }
  MitgliedMachen(n, g);
  Zeile("Mitglied wurde eingetragen.");
}

void MitgliedAustragen(std::int16_t g) {
  if (!ChefPruefen() || !MitgliedschaftMoeglich()) return;
  // Read before the prompt, so the decision below rests on the group as it was when the function
  // began.
  const bool oefftl = AktGrup.Flags[gfOefftl];
  const std::int16_t n = InputUser("Mitglied", false);
  if (n == 0) return;
  tBen* b = GetULD(n);
  if (b == nullptr) return;
  if (!InGrpSet(g, b->Mitglied)) {
    Zeile(BenName(*b) + " war nicht als Mitglied eingetragen!");
    return;
  }
  ExclGrpSet(g, b->Mitglied);
  // In an open group non-members may read, so someone removed keeps the group switched on. In any
  // other group reading ends with the membership.
  if (!oefftl) ExclGrpSet(g, b->Leser);
  // PutUL takes no record: the changes made through b must be in place and no other user loaded
  // before it runs.
  PutUL();
  // The caller's own record takes exactly what was written, so that a later write of it keeps
  // the reader bit of an open group.
  if (AktUser != nullptr && AktUser->Nummer == n) {
    ExclGrpSet(g, AktUser->Mitglied);
    if (!oefftl) ExclGrpSet(g, AktUser->Leser);
  }
  Zeile("Mitglied wurde ausgetragen.");
}

void GruppenInfoAendern(std::int16_t g) {
  if (!ChefPruefen()) return;
  InfoZeigen();
  for (;;) {
    Zeile();
    const char k = Auswahlfrage("Welche Zeile: (K)urzinfo (1)(2)(3)(4)(5) (A)nsehen (F)ertig");
    Zeile();
    // ESC leaves the loop just as (F) does, and lines already changed are still written.
    if (k == 'F' || k == ctl::ESC) break;
    if (k == 'A') {
      InfoZeigen();
    } else if (k == 'K') {
      // The Kurzinfo of a networked group is locked, its five info lines are not.
      if (AktGrup.Vernetzt) {
        Glocke("Bei Netzgruppen kann diese Info nicht geändert werden."_cp);
      } else {
        TxWrite(CallerText, "K ");
        AktGrup.Kurzinfo = InputLine(65);
      }
    } else if (k >= '1' && k <= '5') {
      TxWrite(CallerText, Text(1, k) + " ");
      // The keys count from 1, the array from 0: '3' changes InfoZeile[2].
      AktGrup.InfoZeile[k - '1'] = InputLine(70);
    }
  }
  // Until here the changes exist in AktGrup only; one write stores them all.
  PutGrup(g);
  ResetGrup();
}

void GruppenMenue() {
  PushStatus("gruppenverw");
  ResetGrup();
  // 0 means that no group is chosen; the menu title then reads "Gruppen".
  std::int16_t g = 0;
  for (;;) {
    const char k = MenueAuswahl(Menue(g));
    if (k == 'Z') break;
    Zeile();
    switch (k) {
      case 'G': g = Waehlen(); break;
      case 'L': case 'K': case 'S':
        if (k == 'S')
          GruppenStatistik(CallerText, true);
        else
          GruppenListe(CallerText, k == 'L', true);
        // The walk has left its last group in AktGrup. Without this the next member function would
        // work with number g and the record of another group.
        if (g != 0) GetGrup(g);
        break;
      case 'M': case 'N': case 'A': case 'I':
        // A function chosen without a group asks for one first; the choice then stays for the
        // following functions.
        if (g == 0) g = Waehlen();
        if (g == 0) break;
        if (k == 'M') MitgliederListe(g);
        if (k == 'N') MitgliedEintragen(g);
        if (k == 'A') MitgliedAustragen(g);
        if (k == 'I') GruppenInfoAendern(g);
        break;
      default: break;
    }
  }
  CloseGrup();
  PopStatus();
}

bool GenIGK(TextDev& f) {
  GruppenListe(f, false, false);
  return true;
}
bool GenIGL(TextDev& f) {
  GruppenListe(f, true, false);
  return true;
}
bool GenJQP(TextDev& f) {
  ResetGrup();
  GruppenStatistik(f, false);
  CloseGrup();
  return true;
}

void GrpVrwInit() {
  InitModule("q7grpvrw");
  // Back to the default hook with fee level 0, until the call handling installs its own again.
  gHooks = tGrpVrwHooks{};
}

}  // namespace quor
