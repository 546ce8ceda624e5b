// The two file-area commands that move files: the download of the chosen files of the current
// area with the booking of each download, and the upload with the caller's information about each
// received file, the archive test, the checks for space and names, the new entry, and the notices
// to the recipients of a personal file or the members of a group.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"

namespace quor {

// What the module needs of the calls above it.
struct tLadeHooks {
  // The picker: fills the download list, at most one file unless multi. False: nothing chosen.
  bool (*programmWaehlen)(tAuswahl& a, bool multi) = nullptr;
  // The caller is a newcomer under the newcomer's write lock.
  bool (*neulingSperre)() = [] { return false; };
};
extern tLadeHooks& LadeHooks;

// The upload in progress was started by a guest (its notices are written from the guest).
extern bool& GastUpload;

bool DownloadErlaubt(std::int16_t area);
bool UploadErlaubt(std::int16_t area);
void DownloadHaupt(tAuswahl& a, int mode);
void UploadHaupt(tAuswahl& a);
bool FileEinspielen(std::int16_t area, int slot, tProgFile& e, const tProgDoku& doku, const Text& source,
                    Text& msg, std::size_t max);
void DownloadZaehlen(int slot, tProgFile& e);
void PersNotizen(int slot, const tProgFile& e, const tProgDoku& doku, int first);
void GrupNotiz(int slot, const tProgFile& e, const tProgDoku& doku, std::int16_t group);
// The text of a notice, lines ending in CR, at most 10000 bytes.
Text NotizText(int slot, const tProgFile& e, const tProgDoku& doku, bool gruppe, bool lokal);
bool ArcCheck(tProgFile& e, const Text& path);
bool BeschreibungEingeben(const Text& name, tProgDoku& doku);
bool EmpfaengerFragen(tProgFile& e);
bool KriterienFragen(tAuswahl& a, tProgFile& e);
// The upload directory back to plain files with DOS names; each deleted one told to the caller.
void UploadOrdnerPruefen(const Text& dir);

// The module initialisation: its state afresh, the download and upload hooks of the file-area menu.
void LadeInit();

}  // namespace quor
