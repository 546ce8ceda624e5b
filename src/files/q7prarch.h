// The file-area commands that look into files and change them: the contents of archives, the
// deletion of files, and the edit loop in which an uploader, a file-area keeper, a group's chef or
// a sysop changes a file's information, moves it to another area or changes its recipients.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"

namespace quor {

// What the commands need of the picker, the loaded selection and the upload dialogues. An empty
// hook does with a plain stand-in (see q7prarch.cpp).
struct tProgEditHooks {
  // Fills the download list; true when it holds a file.
  bool (*programmWaehlen)(tAuswahl& a, tProgFile& e, std::uint16_t nummer, bool loeschen,
                          bool inhalt, bool batch) = nullptr;
  // The selection loaded (sorted as the context asks): false when none could be loaded.
  bool (*auswahlLaden)(tAuswahl& a) = nullptr;
  int (*geladenAnzahl)() = nullptr;
  std::uint16_t (*geladenNummer)(int pos) = nullptr;  // the file number at list position 1..count
  void (*auswahlFrei)() = nullptr;
  bool (*auswahlPasst)(tAuswahl& a, const tProgFile& e) = nullptr;
  bool (*uploadErlaubt)(std::int16_t area) = nullptr;
  bool (*empfaengerFragen)(tProgFile& e) = nullptr;
  bool (*beschreibungEingeben)(const Text& name, tProgDoku& doku) = nullptr;
  void (*persNotizen)(int slot, tProgFile& e, const tProgDoku& doku, int ersterEmpf) = nullptr;
  void (*grupNotiz)(int slot, tProgFile& e, const tProgDoku& doku, std::int16_t group) = nullptr;
};
extern tProgEditHooks& ProgEditHooks;

// Each deletion asks; "A" clears it for the rest of the call.
extern bool& LoeschFrage;

inline constexpr std::uint8_t kOptionNieAlle = 0x01;  // bit 0 of the option byte (Schalter)

void ArchivAuflisten(const Text& dir, const Text& name);
void ArchivInhaltZeigen(tAuswahl& a, std::uint16_t nummer);
bool PtWart(bool loeschen);
void ProgLoeschen(tAuswahl& a);
void ProgLoeschenEin(int slot, tProgFile& e);
// Lists the recipients; the index after the last one listed.
int EmpfaengerZeigen(const tProgFile& e);

// The file being edited with its description and the first recipient to be told.
struct tEditStand {
  tAuswahl* a = nullptr;
  tProgFile e{};
  tProgDoku doku;
  int ersterEmpf = 1;
};
bool NeuerProgrammTeil(tEditStand& st);
void ProgEdit(tAuswahl& a);

// The module initialisation: its state afresh and the file-area menu's hooks.
void ProgArchInit();

}  // namespace quor
