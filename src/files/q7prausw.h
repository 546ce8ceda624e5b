// What the file-area modules share about a selection of files: the selection context of a list,
// a picker or a browser, the output state of the list being written, the list markers, and the
// hooks through which the menu reaches what is built above it or later (lists, dialogs,
// transfers, archive contents, the caller's class check). An empty hook does without: the
// caller reads "not yet" where an action is missing.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/cp437.h"
#include "base/q7fileio.h"
#include "files/q7parcache.h"

namespace quor {

// The selection context.
struct tAuswahl {
  std::int16_t Bereich = 0;     // 0 public, 1..510 group, 511 personal
  std::uint8_t Slot = 0;        // the area's slot
  std::int16_t Von = 1, Bis = 0;        // file numbers
  std::int16_t StartTag = 1, EndTag = 0;  // upload days; EndTag 0: no end
  std::uint8_t Sortierung = 0;  // 1 system, 2 type, 4 downloads per month, 8 name, 128 reverse
  char ListArt = 'A';           // A detailed, W keyword, K short, H hits, M machine-readable
  TextFile* ListText = nullptr;
  bool Zeigen = true;           // shown to the caller (else downloaded or for the outfile)
  bool Maschinell = false;      // every line gets ":" in front
  Text Maske = "*.*";           // at most 20
  Text Such1, Such2;            // at most 20, upper case
  // [class 1..4]: flags 0..255 the selected values, 256 the class complete.
  std::array<std::bitset<257>, 5> Kategorien{};
  std::int16_t Reserve = 0;
};

inline constexpr std::size_t kSuchMax = 20;
inline constexpr int kHitPlaetze = 10;

// The privileged caller chose to handle every file of the area.
extern bool& AlleBearbeiten;

// The output state of the list being written.
extern bool& ListeDirekt;        // lines to the caller instead of the context's file
extern bool& TaggForm;           // the tagging browser draws
extern bool& ListeAusfuehrlich;  // detailed list
extern bool& ListeStichwort;     // keyword list
extern bool& ListeHit;           // hit list
extern std::array<tProgFile, kHitPlaetze + 1>& HitListe;  // [1..10]
extern int& HitRang;             // 1-based place of the entry being written
extern std::uint16_t& HoechsteNummer;  // the highest file number written into the list
extern std::uint8_t& ListenZaehler;    // the caller's list-file counter, 1..99
extern Text& ListenTitel;              // the kind of the list asked for: "Kurze " ... (at most 20)
// Put around the highlighted fields of list lines and the item numbers of the criteria dialogs.
extern Text& ListMarkerAn;
extern Text& ListMarkerAus;

// Results of a list generation and of the selection dialog.
inline constexpr std::uint8_t kListeOk = 0, kListeSchreibfehler = 252, kListeAbbruch = 253,
                              kListeLeer = 254;
inline constexpr int kDialogDownload = 16, kDialogAbbruch = 17;
// Modes of the selection dialog.
inline constexpr int kDialogListe = 1, kDialogAendern = 2, kDialogErweitert = 3, kDialogLoeschen = 4;

struct tProgTeilHooks {
  // The selection dialog: 16 the caller wants a file, 17 abort.
  int (*auswahlDialog)(tAuswahl& a, int mode, const Text& back) = nullptr;
  // Writes the list into the context's file: 0 or 252..254.
  std::uint8_t (*listeStarten)(tAuswahl& a) = nullptr;
  void (*listenFrei)() = nullptr;
  // The base name of the next list file (at most 8).
  Text (*listenDateiName)() = nullptr;
  // The tagging browser in place of the line picker: true when it chose files.
  bool (*progTagg)(tAuswahl& a, bool loeschen, bool inhalt) = nullptr;
  // May the caller download from the area (the refusal told).
  bool (*downloadErlaubt)(std::int16_t area) = nullptr;
  void (*archivInhalt)(tAuswahl& a) = nullptr;
  void (*progEdit)(tAuswahl& a) = nullptr;
  void (*progLoeschen)(tAuswahl& a) = nullptr;
  void (*upload)(tAuswahl& a) = nullptr;
  void (*download)(tAuswahl& a) = nullptr;
  // The lowest user class admitted to the file areas in an hour of the day (0 guest .. 5 sysop).
  std::uint8_t (*progKlasse)(int hour) = nullptr;
  // Admits callers of this class and above, refusing the others with the fixed text.
  bool (*klassenSperre)(std::uint8_t lowest, const Text& feature, const Text& logText) = nullptr;
};
extern tProgTeilHooks& ProgTeilHooks;

// The selection context back to every file of the current area (the list module).
void AuswahlReset(tAuswahl& a);
// The title of an area (the selection dialog's module).
Text PrgTeilTitel(std::int16_t area);

// The module initialisation: the shared state and the hooks from scratch.
void AuswahlStateInit();

}  // namespace quor
