// How a caller says which files of the current area he means: the selection dialog that edits a
// selection context (dates, numbers, name mask, search texts, criteria, sort order) with its sort
// submenu, the summaries it shows, and the line picker that takes typed numbers, ranges and name
// masks, finds the files newest first and fills the download list.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"

namespace quor {

// The dialog: mode kDialogListe .. kDialogLoeschen; returns 15 for the action, 16 for the list's
// download (list mode) or back (the other modes), 17 for back (list mode).
int AuswahlDialog(tAuswahl& a, int mode, const Text& back);
inline constexpr int kDialogAktion = 15;

// The sort submenu on the flags; the caller's default is loaded and saved from here.
void ListenSortierung(std::uint8_t& flags);
Text SortierText(std::uint8_t flags);
// The summary of a class's choice; marks the class complete when every value is chosen.
Text KriterienText(tAuswahl& a, int klasse);

// The picker: true when the download list holds a file afterwards; `entry` is the last one taken.
// A file number above 0 takes that file without asking.
bool ProgrammWaehlen(tAuswahl& a, tProgFile& entry, std::uint16_t fileNr, bool loeschen, bool inhalt,
                     bool batch);

// The list and dialog hooks of the file-area menu filled with this module and the list module.
void ListenHooksSetzen();

}  // namespace quor
