// Showing messages to the caller: the text of one message with word wrap at the caller's line
// length, the header of a public message, a personal message with its chain hints, the number
// line, and the name column and status text of list lines. Everything goes to CallerText.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// The text of the message being shown (inside TextBuf once MsgTextZeigen ran).
extern const char*& AktText;

// The mark letter of a public message's distribution 1..3 (L, Q, N); 0 for any other value.
char VerteilerZeichen(std::uint8_t verteiler);

// The text of the message, wrapped at the caller's line length, a line end, the line check.
void MsgTextZeigen(const tPar& par);
// A personal message, only to its recipient or its author.
void PmAnzeigen(const tPar* par, bool clearScreen);
// "#n (Mi, 23.12.26 10:00)" and with withSubject the subject; no line end.
void MsgNummerZeile(const tPar& par, bool withSubject);
// A public message the caller may read, with its header; true when its text was shown.
bool AllgMsgAnzeigen(const tPar* par, bool clearScreen);
// The status of a personal message, with the date and time of its change.
void PmStatusText(const tPar& par);
// The author (showAuthor) or recipient column of a list line: width + 1 characters.
void NamensSpalte(const tPar& par, bool showAuthor, std::uint8_t width);

// The module initialisation: its state afresh.
void AnzeigInit();

}  // namespace quor
