// The command file of an exchange: the outfile's size limit from the transfer time, the caller's
// class and the free space, then every command of the CMD file, echoed into the LOG and carried
// out: the event exit (B), the size limit (M), the export selection (O, P, R), the extended status
// blocks and the time limits (T). The group, user, file and info commands go to their modules
// through hooks.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7grpren.h"

namespace quor {

inline constexpr std::uint8_t kExpON = 1, kExpOE = 2, kExpPN = 4, kExpPSA = 8, kExpPSN = 16,
                              kExpREN = 32, kExpPA = 64, kExpPE = 128;

// What the commands need of other modules. A command handler gets the trimmed line and returns
// whether it knew the command; until its module is there, none is known.
struct tKommandoHooks {
  bool (*gruppenKommando)(const Text& zeile) = [](const Text&) { return false; };  // G
  bool (*userKommando)(const Text& zeile) = [](const Text&) { return false; };     // U
  bool (*saugTausch)(const Text& zeile) = [](const Text&) { return false; };       // F
  bool (*infoAnfordern)(const Text& zeile) = [](const Text&) { return false; };    // I, J
  // Of the call handling: a guest's exchange, the Geizhals limit in KB (0: none), the event
  // the program ends with after the call.
  bool (*gastTausch)() = [] { return false; };
  std::int32_t (*geizhalsTauschLimit)() = [] { return std::int32_t{0}; };
  void (*exitEvent)(std::int16_t n) = [](std::int16_t) {};
};
extern tKommandoHooks& KommandoHooks;

// The limit came from the Geizhals limit.
extern bool& NichtzahlerLimit;
// Renames newer than this are exported.
extern tRenStamp& RenSeit;
// The transfer time of this exchange in seconds, the most a TZ command may ask for.
extern std::int32_t& TransferSekunden;

// Characters of the outfile that s seconds carry at the connection's rate (ten bits a
// character), counted before packing; below 2^31.
std::int32_t SekundenInBytes(std::int32_t s);
// The echo of a command line in the LOG: a password is never shown.
Text KommandoEcho(const Text& zeile);
// One command line (trimmed, not empty); false when it is no command.
bool KommandoAusfuehren(const Text& zeile);
// Fixes the limit and runs the CMD file.
void ReadBatch();

// The module initialisation: its state afresh and ReadBatch in the exchange's hooks (after the
// exchange controller's initialisation).
void TauCmdInit();

}  // namespace quor
