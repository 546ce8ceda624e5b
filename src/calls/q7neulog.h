// A guest becomes a user in the same call: the registration dialogue (name, checks against the
// box's lists of unwanted names and the existing users, sex, password, system, personal data,
// umlauts, emulation, summary), the new record appended to the user file and made the caller's
// account. The name filter and the automatic groups also serve the exchange's user command.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "line/q7term.h"
#include "store/q7usrdat.h"

namespace quor {

// The front-end packages, until their module fills these: none, so nothing is offered.
struct tFrontendHooks {
  std::int16_t (*anzahl)() = [] { return std::int16_t{0}; };  // FrontendAnzahl
  bool (*download)(char prot) = [](char) { return false; };    // FrontendDownload: true when sent
  char (*prot)() = [] { return 'Z'; };                          // FrontendProt
};
extern tFrontendHooks& FrontendHooks;

// The record being registered (all zero at the start of the dialogue) and the variants of the
// name last checked, one per umlaut set.
extern tBen& NeuUser;
extern Text (&NeuVarianten)[kUmlautSatzCount];

// The registration; on success AktUser is the new, stored record.
void NeuLogin(bool reLogin);
// True when the name (upper case) is not accepted; without quiet the caller is told why.
bool CheckNonGrata(const Text& vorname, const Text& nachname, bool quiet);
// Adds the groups flagged (D)efault or (P)flicht to the record's reader set.
void AutoGruppen(tBen& rec);
// Picks the umlaut set of a name from NeuVarianten, asking when several sets read it; the name
// becomes that set's variant. False when the caller denies every set.
bool UmlautFrage(Text& name);
void PersDatenFragen(tBen& rec);
void BetriebssystemWahl(tBen& rec);
void UmlautWahl(tBen& rec);

// The module's state afresh; installs the store of the caller's colours.
void NeuLoginUnitInit();

}  // namespace quor
