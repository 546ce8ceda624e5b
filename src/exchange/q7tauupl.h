// The upload announcements of an infile: the block "UPL" names the files that came in the infile's
// archive, one after the other, with their area, recipients, criteria and description, and each is
// installed into its file area as an upload is. Every outcome goes to the LOG.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "files/q7parcache.h"

namespace quor {

// What the announcements need of the upload module and of the call handling. Until installed the
// caller may upload into no group, no file is installed (the reason in the message) and the caller
// is named by number.
struct tUplHooks {
  bool (*uploadErlaubt)(std::int16_t area) = [](std::int16_t) { return false; };
  bool (*fileEinspielen)(std::int16_t area, int slot, tProgFile& entry, tProgDoku& doku,
                         const Text& source, Text& message, std::size_t maxLen) =
      [](std::int16_t, int, tProgFile&, tProgDoku&, const Text&, Text& message, std::size_t) {
        message = "Einsortieren nicht möglich."_cp;
        return false;
      };
  Text (*benutzerName)(std::int32_t n, std::size_t maxLen) = [](std::int32_t n, std::size_t) {
    return Text("#") + std::to_string(n);
  };
};
extern tUplHooks& UplHooks;

inline constexpr int kUplEmpfaenger = 8;
inline constexpr int kUplDokuZeilen = 5;

// The announcement being read.
struct tUplDatei {
  tProgFile Eintrag{};
  Text Name;                    // as announced, trailing blanks removed
  std::int16_t Bereich = 0;     // 0 public, 1..510 group, 511 personal
  int Empfaenger = 0;
  bool Abgelehnt = false;       // refused by a G line
  tProgDoku Doku;
};
extern tUplDatei& UplAkt;

// Reads the block from the line after its header (ImpZeile) to the next line beginning "#".
void UplBlock();
void UplDatei();
void UplKriterium(int klasse);
void UplZeileVerboten(char tag);
// An announced name is one DOS name of the upload directory, nothing else.
bool UplNameOk(const Text& name);

// The module initialisation: the state afresh.
void TauUplInit();

}  // namespace quor
