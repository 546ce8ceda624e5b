// Reading the public messages on line: one run over the base in one of six modes, non-stop or
// with the comment-chain menu after each message, and the caller's last-read number it moves.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// The state of one reading run.
struct tAbruf {
  char modus = 'A';          // A all, N new, # from a number, D from a date, G group, S search
  bool dialog = false;
  char unterModus = ' ';     // the mode chosen inside mode G
  std::int32_t startNr = 0;  // 0 none; during the run the highest number read
  std::int16_t startTag = 0;
  Text label;
  Text suchWort;
  Text datum;
  std::int16_t gruppe = 0;
  tPar akt{};
  std::uint16_t aktNr = 0;
  bool gezeigt = false, ende = false, anfang = false, rueckwaerts = false, stop = false,
       ausnahme = false;
  bool Ist(char m) const { return modus == m || unterModus == m; }
};

// One reading run: mode 'A', 'N', '#', 'D', 'G' or 'S'; dialog: Dialog after each message.
void Abrufe(char mode, bool dialog);
// The comment-chain menu after a message of the run; 'F', 'N' or 'L'.
char Dialog(const tPar& par, const tAbruf& run);
// The caller's last-read public number, in the user file for a registered caller.
void LetzteGelesenSichern(std::uint16_t n);

// The module initialisation: its state afresh.
void AbrufInit();

}  // namespace quor
