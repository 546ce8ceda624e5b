// The caller's menu "Hilfsfunktionen": the own user data, terminal colours, the front-end advice,
// date and time with the minutes left, the telephone fee calculator (also shown at the end of a
// call), the half-automatic umlaut detection and the deletion of one's own account.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// One tariff period: its name and the seconds per charge unit for the zones City, R50, R200, Fern.
struct tTarif {
  const char* Name;
  double Sekunden[4];
};
inline constexpr int kTarife = 5;
inline constexpr int kFreizeit = 0, kVormittags = 1, kNachmittags = 2, kMondschein = 3, kNacht = 4;
extern const tTarif Tarife[kTarife];
inline constexpr double kEinheitPreis = 0.12;  // DM

void HilfsFunktionen();
// The fees of the call so far (AnrufDauer, plus extra seconds) at the tariff of its start.
void GebuehrenRechner(const Text& header, std::int32_t extra);
// The period of an hour 0..23 on a date (DD.MM.YY).
int TarifZeit(int stunde, const Text& datum);
void FrontendRat();
void DatumZeit();
void UmlEinst();
void SelbstLoeschen();
// Deletes the messages of kind "A" or "P" that user n wrote (and, for "P", those addressed to n).
void MsgAustragenAlle(char kind, std::int16_t n);

}  // namespace quor
