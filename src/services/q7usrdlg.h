// The three sub-dialogues of the user data editor that do more than read one value: the reader
// groups (the groups whose new public messages the caller sees with the new messages and gets by
// exchange), the last-read public message number, and the file-area settings. Each works on the
// record the editor edits and reports a change through the editor's changed flag.
#pragma once

#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

// The groups the record may read (GrupAccess mode 2), 1..MaxGrup.
Set512 LesbareGruppen(const tBen& rec);
// The group list in mode 'L' (all), '+' (read) or '-' (not read), for groups matching the mask.
void GruppenListe(const tBen& rec, const Set512& lesbar, char mode, const Text& maske);
// The reader-group dialogue; a sysop may also drop compulsory groups.
void GruppenDialog(tBen& rec, bool sysop, bool& geaendert);
// The read-mark dialogue: a decimal number, or the single character ESC for no change.
Text LeseMarkeDialog(tBen& rec);
// The file-area settings: packer, protocol, tagging, confirmation when deleting.
void ProgrammteilEinstellungen(tBen& rec, bool& geaendert);

}  // namespace quor
