// The file command F of the command file: a file of the file areas requested into the download
// list behind the outfile, with its entry in a reply block, or a file list of an area written into
// the outfile. Requests are booked (download count, downloaders, fetched mark) only once the
// outfile has been returned.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cp437.h"
#include "files/q7prausw.h"

namespace quor {

// What the command needs of the call handling; until installed the caller is a guest and no payer.
struct tSaugHooks {
  std::uint8_t (*userKlasse)() = [] { return std::uint8_t{0}; };
  bool (*istZahler)() = [] { return false; };
};
extern tSaugHooks& SaugHooks;

// A request waiting for the outfile's return.
struct tSaugBuchung {
  std::int16_t Bereich = 0;
  std::uint16_t Nummer = 0;
  Text Name;
  int Eintrag = 0;  // its place in the download list
};
extern std::vector<tSaugBuchung>& SaugBuchungen;

bool SaugTausch(const Text& zeile);
bool ProgZugriff(std::int16_t area);
bool DateiAnfordern(std::int16_t area, std::int16_t nr, const Text& name);
bool FileListeOut(std::int16_t area, tAuswahl& a);
// "DD.MM.YYYY"; a year before 1980 gives 01.01.1980.
std::uint16_t DatumParsen(const Text& s);
// The requests of this exchange booked when the outfile was returned, each only when its file went
// with it; dropped either way.
void SaugBuchen(bool returned);

// The module initialisation: the state afresh.
void TauSaugInit();

}  // namespace quor
