// The address rules shared by the recipient check, the message entry and the exchange: an address
// split into first word, rest and box part; the local user for a name (reserved names, "CHEF" of a
// group, abbreviations); a box part routed to a box number through the box names, the aliases of
// QN-ALIAS.DAT and the gateway table; the distribution of a new public message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp437.h"
#include "base/records.h"
#include "base/textdev.h"
#include "store/q7disk.h"

namespace quor {

// QN-ALIAS.DAT: another name of a box, written by the net tool.
struct tAlias {
  std::uint8_t AliasBoxNr;  // 1..255
  PStr<50> AliasName;       // upper case
};
QUOR_RECORD_SIZE(tAlias, 52);
QUOR_FIELD_AT(tAlias, AliasBoxNr, 0);
QUOR_FIELD_AT(tAlias, AliasName, 1);
inline constexpr int kMaxAlias = 255;

// Distributions of a public message (tPar::Zustand).
inline constexpr char kVerteilLokal = 1, kVerteilQuorNet = 2, kVerteilNetz = 3;

// Key UseQuorAlias: load and use the aliases.
extern bool& UseQuorAlias;
// Key NetzDomain: the network's domain suffix, as message and file ids carry it; compared upper
// case with the end of an address.
extern Text& NetzDomain;
// The error text that a check made without a caller leaves for its caller (at most 255).
extern Text& CheckNameFehler;

void SplitAdr(const Text& adresse, Text& first, std::size_t firstMax, Text& rest,
              std::size_t restMax, Text& box, std::size_t boxMax);
// first and rest in upper case. status: 0 found, 1 none, 2 ambiguous, 3 no such group or a
// secret one; the result is the user number (-1 the sysop), 0 unless found.
std::int16_t FindEmpfaenger(Text first, Text rest, std::uint8_t& status);
// The box number for a box part, 0 (with the refusal in CheckNameFehler) when it cannot be
// routed. The box part is left as routing changed it; gateCode is the code of the gateway entry
// that decided, hasDomain whether the part named a domain.
std::int16_t RouteAdr(Text& box, std::size_t boxMax, std::int16_t& gateCode, bool& hasDomain);
// The box of an alias (upper-cased before the comparison); 0 when none.
std::int16_t AliasBox(const Text& name);
std::size_t AliasCount();
// Sets the distribution of a new public message from its kludge lines, its parent or its group;
// text is the message's text (ending in the character 26), dev takes the warning (or nullptr).
void SetDistribution(tPar* rec, const tPar* parent, const char* text, TextDev* dev);
// Copies the text's characters into buf (of bufSize bytes) at offset, which moves on; what does
// not fit is left out.
void AppendStr(const Text& s, std::uint16_t& offset, std::uint8_t* buf, std::size_t bufSize);

void LoadAlias();
// The module initialisation (after the configuration and the net definitions) and its exit
// procedure, which releases the aliases.
void NetAdrInit();
void NetAdrExit(int code, bool orderly);

}  // namespace quor
