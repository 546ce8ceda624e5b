// One file entry outside the area database: its lines in the caller's list forms and in the
// machine-readable form of the front-ends, the recipient rules of the personal area and the right
// to change an entry, the box-wide file id, downloads per month, and the criteria as names and
// parents with the dialogs in which a caller chooses criterion values.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"

namespace quor {

// The item list of the criteria dialogs: the listed values, then 0, then 255 for "Egal".
inline constexpr int kKritPlaetze = 41;
extern std::array<std::uint8_t, kKritPlaetze>& KriterienWerte;
// [class 1..4]: the class is chosen by its hot-key letters in a single choice.
extern std::array<bool, 5>& BuchstabenKlasse;

extern const Text KlassenNamen[5];  // [1..4]

// Writing lines of a list.
void FileZeile(tAuswahl& a, const tProgFile& e);
void ListZeile(const Text& s, tAuswahl& a);
void EintragZeile(const Text& s, tAuswahl& a);
Text KriterienZeile(const std::uint8_t (&krit)[4]);
// The highlighting of the search texts in a shown line (codes 23 and 24 around each occurrence).
Text SuchMarken(const Text& s, const Text& such1, const Text& such2);
// The number column of a shown list: rank and number (the hit list's rank only where the count
// changes).
Text RangSpalte(const tProgFile& e);

// Recipients and rights.
int EmpfaengerIndex(const tProgFile& e, std::int16_t user, bool exact);
bool AlleAbgeholt(const tProgFile& e);
bool EinEmpfaenger(const tProgFile& e);
bool DarfBearbeiten(const tProgFile& e);
char BereichsBuchstabe(std::int16_t area);

// The file id, given to the entry (and written back) the first time it is needed.
Text FileIdText(const tProgFile& e, int slot);
// The next id number; the state file is written at once so that no id is handed out twice.
std::uint16_t NextFileId();
// The exchange's timestamp '19YYMMDDhhmm' of a day number and minute.
Text ZeitStempel(std::uint16_t day, std::uint16_t minute);

// A real right-aligned in the width with two decimals.
Text Dezimal2(double v, int width);
double DownloadsProMonat(std::int32_t downloads, std::uint16_t upload, std::uint16_t last);

// Criteria.
std::uint8_t KriteriumVater(int klasse, std::uint8_t value);
Text KriteriumBezeichnung(int klasse, std::uint8_t value);
int KriterienListe(int klasse);
bool KriteriumWaehlen(tAuswahl& a, std::uint8_t (&krit)[4], bool egal, int klasse);
void KriterienWaehlen(tAuswahl& a, int klasse);
// The pieces of the dialogs.
void KriterienTabelle(tAuswahl& a, int klasse, int n, bool mehrfach);
Text KriteriumZelle(tAuswahl& a, int klasse, int place, bool mehrfach);
void KriterienMehrfachWahl(tAuswahl& a, int klasse, int k);
std::uint8_t KriteriumNummerWahl(tAuswahl& a, int klasse, int k, bool egal);
// One answer of the multiple question; true when the question is to be asked again.
bool KriterienAntwort(tAuswahl& a, int klasse, int k, Text answer);
std::uint8_t KriteriumBuchstabenWahl(int klasse, bool egal, bool& abandoned);

void ListMarker(bool on);
bool AbbruchFrage();

// The module's state from scratch (part of the file-area menu's initialisation).
void ProgFileInit();

}  // namespace quor
