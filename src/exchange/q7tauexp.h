// The export of an exchange: what the commands selected goes into the outfile, the group renames,
// the caller's personal messages and the status of those he sent, and the public messages of
// his groups, each as a block of tag lines and its text in the caller's character set and line
// length. The size limit is tested before every block; what does not fit goes out next time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// What the export needs of the call handling: one new personal message fewer for the caller.
struct tExportHooks {
  void (*neuePMsWeniger)() = [] {};
};
extern tExportHooks& ExportHooks;

// A tag line when the value is not empty; a tag with "+" or "-".
void KopfZeileOut(char letter, const Text& value);
void FlagZeileOut(char letter, bool flag);
// The caller is the recipient or the author; to or from the sysop counts for the weekly sysop.
bool IstEmpfaenger(const tPar& rec);
bool IstAbsender(const tPar& rec);

// The three block writers. MittExport writes nothing for a public message its distribution keeps
// from this partner.
void MittExport(const tPar& rec, bool oeffentlich);
void PmStatusOut(const tPar& rec);
void RenExport();
void ExportMitt();

// The module initialisation: its state afresh and ExportMitt in the exchange's hooks (after the
// exchange controller's initialisation).
void TauExpInit();

}  // namespace quor
