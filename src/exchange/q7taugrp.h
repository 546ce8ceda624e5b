// The group command G of the command file: groups shown and hidden by users and gateways, net
// groups ordered and cancelled by partner boxes (a missing one created on the way), the chef's
// info lines and members, member and reader lists as reply blocks, and the sysop's creation,
// rename, retirement, networking and flags of groups. Also the check of a user named in an
// exchange command, which the user command shares.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// What the command needs of the call handling above it, installed there; until then nets and
// languages are shown by number.
struct tTauGrpHooks {
  Text (*netzName)(std::uint8_t n) = nullptr;
  Text (*sprachName)(std::uint8_t n) = nullptr;
};
extern tTauGrpHooks& TauGrpHooks;

// One command line beginning "G"; false when it is no command for this caller.
bool GruppenKommando(const Text& zeile);
// A user named in an exchange command: users, and for a sysop also gateway and box accounts.
// On refusal CheckNameFehler says why.
bool TauschUserPruefen(const Text& name, std::int16_t& nr);

// The operations, each writing its own replies into the LOG.
bool GruppeAnlegen(const Text& name);
bool GruppenNameOk(const Text& name);
void GruppeVernetzen(const Text& name, const Text& arg);
// The group on or off for all non-members, with the dots of the user file on the caller's side.
void FlagFuerAlle(std::int16_t g, bool on);

// The module initialisation: its hooks afresh.
void TauGrpInit();

}  // namespace quor
