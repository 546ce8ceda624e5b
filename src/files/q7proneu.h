// The caller's entrance to the file areas: the file-area menu, the choice of the current area
// (public, a group's, personal), the caller's memory of the last file number listed per area
// (the new-file slots of the user record), the file-list request to be shown or downloaded, and
// the count of new personal files for the greeting.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "files/q7prausw.h"

namespace quor {

inline constexpr int kNeuFilesSlots = 32;
struct tNeuFile {
  std::int16_t Bereich = 0;   // 0: free (entry 1 is the public area all the same)
  std::uint16_t Nummer = 0;   // the highest file number listed so far
};
extern std::array<tNeuFile, kNeuFilesSlots + 1>& NeuFiles;  // [1..32]
extern bool& NeuFilesGeladen;
extern bool& TaggenAn;
extern std::uint8_t& NeuFilesSlotNr;
// Set by the transfers after a failed transfer; the menu then names whom to ask.
extern bool& ProtokollProbleme;

void ProgTeilMenue();
int PrgTeilWaehlen(std::int16_t area);
void NeuFilesLaden();
void NeuFilesSichern();
int NeuFilesSlot(std::int16_t area);

void FileListe(tAuswahl& a, char kind);
// 0 nothing, 1 show, 2 download.
int ListVorbereitung(tAuswahl& a, char kind);
bool ListeAchtung(tAuswahl& a);
// A list file to the caller as text: control bytes shown as "?", ^C skips to the next empty line.
void ListeTippen(const Text& file);

// The new files of the personal area for the caller: -1 the file areas are defective, -2
// switched off.
int PersProgZahl();

// The module initialisation; the after-call procedure NeuFilesSichern is registered by the call
// layer when ProgTeilOk holds afterwards.
void ProneuInit();

}  // namespace quor
