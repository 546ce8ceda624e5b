// The selection of files in an area and the lists made of it: the context back to the whole area,
// the test of an entry against it, the matching numbers loaded into memory (in file order, sorted
// by up to four keys, or the ten most downloaded), and a whole list written with its headers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"

namespace quor {

inline constexpr int kListeMax = 16380;

// Sort flags.
enum : std::uint8_t {
  kSortSystem = 1,
  kSortTyp = 2,
  kSortDpm = 4,
  kSortName = 8,
  kSortRueck = 128,
};

// One loaded entry: what the sort needs, the entry itself is read again when it is written.
struct tListenSatz {
  std::uint16_t Nummer = 0;
  double Dpm = 0;
  std::uint8_t System = 0;  // class 1; 0 unless the system is a sort key
  std::uint8_t Typ = 0;     // class 2
};
extern std::vector<tListenSatz>& ListeNummern;  // [1..ListeAnzahl]
extern std::vector<Text>& ListeNamen;           // [1..ListeAnzahl], name sort only
extern int& ListeAnzahl;                        // 0: nothing loaded, or the load failed
extern bool& NochNichtsGeschrieben;

bool FileAuswahlTest(tAuswahl& a, const tProgFile& e);
bool MaskeTest(const Text& mask, const Text& name);
// The matching numbers in file order; with nurBearbeitbare only the entries the caller may change.
bool ListeLaden(tAuswahl& a, bool nurBearbeitbare);
// The same, brought into the order of the sort flags.
bool ListeSortieren(tAuswahl& a, bool nurBearbeitbare);
// Sorted when sort flags are set, else (or when the sort gave up) in file order.
bool AuswahlLaden(tAuswahl& a, bool nurBearbeitbare);
void HitlisteSortieren(tAuswahl& a);
void ListenFrei();

// Writes a whole list into the context's destination: kListeOk or 252..254.
std::uint8_t ListeStarten(tAuswahl& a);
std::uint8_t ListeErzeugen(tAuswahl& a);
void ListenKopf(tAuswahl& a);
void SpaltenKopf(tAuswahl& a);
// The box over a group of a sorted list; 255 for a value not shown.
void KriterienKasten(tAuswahl& a, std::uint8_t system, std::uint8_t typ);
// The base name of the next list file (at most 8); counts the caller's list files.
Text ListenDateiName();
// The umlauts of code page 437 among the first 80 characters.
int UmlautAnzahl(const Text& s);

// The module's state from scratch.
void ListenInit();

}  // namespace quor
