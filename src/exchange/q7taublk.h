// The check of a whole message block of the import and what the block then does: a new personal
// or public message, a reply, a deletion, a status change, a forward or a copy. New messages get
// their stored header lines in front of the text and go through the duplicate check.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7disk.h"

namespace quor {

// A stored block: its name, the message's kind and id, for later blocks of the same infile.
struct tTempId {
  Text name;
  char art = 0;
  tMsgId id{};
};

void TempIdsLeeren();
void TempIdsFrei();
void TempIdEintragen(const Text& name, char art, const tMsgId& id);
// The newest entry of that name, or nullptr.
const tTempId* TempIdSuchen(const Text& name);

void BlockPruefen();
void BlockAusfuehren();
// Resolves a reference and checks the caller's right to it; the referenced message goes into the
// block state.
void VerweisAufloesen(const Text& text, bool mustBeOwn, bool mustBeToCaller, bool declares);
// Resolves a recipient: the name becomes its display text.
void EmpfaengerPruefen(Text& name, std::int16_t& nummer, bool anyAddress);
void VEPflicht();
void MittSpeichern(char kind, bool isReply);
void GespeichertMelden(const tPar& header);

}  // namespace quor
