#include "files/q7prausw.h"

#include "base/q7glob.h"
#include "base/q7time.h"
#include "files/q7prfile.h"
#include "files/q7prot.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct AuswahlState {
  bool alleBearbeiten = false;
  bool direkt = false, tagg = false, ausf = false, stich = false, hit = false;
  std::array<tProgFile, kHitPlaetze + 1> hitListe{};
  int hitRang = 0;
  std::uint16_t hoechste = 0;
  std::uint8_t listenZaehler = 1;
  Text listenTitel;
  Text markerAn, markerAus;
  tProgTeilHooks hooks;
};
AuswahlState gA;

// Every file of the current area, every known criterion value wanted.
void Grundstellung(tAuswahl& a) {
  a.StartTag = 1;
  a.EndTag = static_cast<std::int16_t>(Heute + 1);
  a.Von = 1;
  a.Bis = static_cast<std::int16_t>(a.Slot != 0 ? ParAnzahl(a.Slot) : 0);
  a.Maske = "*.*";
  a.Such1.clear();
  a.Such2.clear();
  a.Sortierung = AktUser != nullptr ? AktUser->ListSortierung : 0;
  a.Bereich = AktPrgTeil;
  a.ListArt = 'A';
  a.Zeigen = true;
  a.Maschinell = false;
  a.Reserve = 0;
  for (int c = 1; c <= 4; ++c) {
    std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(c)];
    set.reset();
    int k = KriterienListe(c);
    for (int p = 0; p < k; ++p) set.set(KriterienWerte[static_cast<std::size_t>(p)]);
    set.set(0);
  }
  AlleBearbeiten = false;
}

}  // namespace

bool& AlleBearbeiten = gA.alleBearbeiten;
bool& ListeDirekt = gA.direkt;
bool& TaggForm = gA.tagg;
bool& ListeAusfuehrlich = gA.ausf;
bool& ListeStichwort = gA.stich;
bool& ListeHit = gA.hit;
std::array<tProgFile, kHitPlaetze + 1>& HitListe = gA.hitListe;
int& HitRang = gA.hitRang;
std::uint16_t& HoechsteNummer = gA.hoechste;
std::uint8_t& ListenZaehler = gA.listenZaehler;
Text& ListenTitel = gA.listenTitel;
Text& ListMarkerAn = gA.markerAn;
Text& ListMarkerAus = gA.markerAus;
tProgTeilHooks& ProgTeilHooks = gA.hooks;

void AuswahlReset(tAuswahl& a) {
  if (ProgTeilHooks.auswahlReset != nullptr) ProgTeilHooks.auswahlReset(a);
  else Grundstellung(a);
}

Text PrgTeilTitel(std::int16_t area) {
  if (ProgTeilHooks.prgTeilTitel != nullptr) return ProgTeilHooks.prgTeilTitel(area);
  if (area == kAreaOeff) return "Öffentlicher Programmteil"_cp;
  if (area == kAreaPers) return "Persönlicher Programmteil"_cp;
  return "Gruppen-PT " + GrupName(area);
}

void AuswahlStateInit() { gA = AuswahlState{}; }

}  // namespace quor
