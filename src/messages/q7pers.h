// The caller's personal messages: the reading in its modes with the contents list, the reply menu
// after each message with the status letter it sets, the reply, the author's data, and the
// forward and copy of a message as a new personal message (also used by the exchange).
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// The date last typed in a date dialogue of the message menus (8 characters) and its day number:
// a date given in the contents list also serves the reading that follows.
extern Text& DatumText;
extern std::int16_t& DatumTag;

// What the reading needs of the call handling above it, installed there. Until then no new
// message is counted, fees are off and every sysop is the sysop of the week.
struct tPersHooks {
  void (*neuePmGelesen)() = [] {};  // one of the new messages found at login was read
  std::uint16_t (*beitragsLevel)() = [] { return std::uint16_t{0}; };
  // Inside the sysop part: the caller is the sysop of the week.
  bool (*wochenSysop)() = [] { return true; };
};
extern tPersHooks& PersHooks;

// Reads the personal messages addressed to the current user (the sysop part: user -1).
void AbrufPers();
// The contents list: 'A', 'N', 'Z', 'd' (from DatumTag on, the date given) or ESC.
char PmInhalt();
// The author's name, age, town, operating system (and for a sysop the fee mark).
void AutorInfo(std::int16_t nr);
// Forwards (kind 'W') or copies (other kinds) the message: asks the recipient and one comment
// line; false when no recipient was named. Installed as the copy prompt of the message entry.
bool PmWeitergebenAn(char kind, const tPar& header, const Text& sender);
// Stores the forward ('W') or copy (other kinds) of source for recipient as a new personal
// message, with the lines of who passed it on, to whom and the comment in front of its text; its
// number. The source text is in the text buffer again afterwards.
std::uint16_t MsgWeitergeben(char kind, const tPar& source, std::int16_t recipient,
                             const Text& sender, const Text& an, const Text& comment);

// The module's state afresh and the copy prompt installed into the message entry.
void PersInit();

}  // namespace quor
