// The recipient check: a typed name or address becomes a user number (a local user, the sysop, a
// group's chef, a box or gateway account, the net), with the display text of the recipient and,
// for checks made without a caller, the refusal text. Around it the prompt loop for names, the
// address search through the messages ("Name @ ?") and the random texts of new accounts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace quor {

// The display text of the last name resolved (at most 255); "¿" while a local name is resolved
// and after such a resolution failed or gave a pseudo name.
extern Text& EmpfaengerName;

// What the check needs of the call handling above it, installed there: the caller's rights and
// the display name of a user number. Until then the caller is no sysop, net addresses are free
// and a user is shown by number.
struct tDialogHooks {
  bool (*istSysop)() = [] { return false; };
  // The payer test with its refusal texts to the caller.
  bool (*nurZahler)(std::uint8_t level) = [](std::uint8_t) { return true; };
  Text (*benutzerName)(std::int32_t n, std::size_t maxLen) = [](std::int32_t n, std::size_t) {
    return Text("#") + std::to_string(n);
  };
  // The caller's user number (0: a guest or nobody logged in).
  std::int16_t (*aktUserNr)() = [] { return std::int16_t{0}; };
  // Only registered callers, the others told so.
  bool (*nurEingetragene)() = [] { return false; };
  // The day and minute from which public messages count as new (the caller's previous call).
  void (*neuSeit)(std::int16_t& tag, std::int16_t& minuten) = [](std::int16_t& tag, std::int16_t& m) {
    tag = 0;
    m = 0;
  };
  // The external editor configured; empty: none.
  Text (*editorName)() = [] { return Text(); };
};
extern tDialogHooks& DialogHooks;

// The user number for a name, 0 when refused (see the callers' flags in the recipient dialogues):
// asRecipient allows net addresses and special accounts and leaves "QUOR"/"GATE" unresolved;
// withDeleted finds deleted users; interactive talks to the caller (else texts go to
// CheckNameFehler); anyAddress lets every caller write to net addresses.
std::int16_t CheckName(const Text& name, bool asRecipient, bool withDeleted, bool interactive,
                       bool anyAddress);

// Prompt loops: 0 for an empty input, else the checked user number.
std::int16_t InputName(const Text& prompt, bool asRecipient, bool withDeleted);
std::int16_t InputUser(const Text& prompt, bool withDeleted);
std::int16_t InputEmpfaenger(const Text& prompt);

// The address search of "Name @ ?" on line: true with the accepted address and its parts.
bool TextSuche(Text& adresse, Text& first, Text& rest, Text& box);
// The walk behind it over one base, newest first: wahl 'P' (the caller's personal messages), 'A'
// (every public message he may read) or 'G' (group grup). Each new address matching first and
// rest goes to angebot; true when it took one. Ends early on the caller's Ctrl-C (BreakFlag).
using tAngebot = bool (*)(const Text& adresse);
bool AdressenSuchen(char wahl, std::int16_t grup, Text& adresse, Text& first, Text& rest,
                    Text& box, tAngebot angebot);

// n characters drawn uniformly from "A".."Z", "0".."9", "-" and "/".
Text ZufallsText(int n);

// The module's state afresh (from the dialogue utilities' initialisation).
void EmpfInit();

}  // namespace quor
