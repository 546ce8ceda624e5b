#include "files/q7prausw.h"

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

void AuswahlStateInit() { gA = AuswahlState{}; }

}  // namespace quor
