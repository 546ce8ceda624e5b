// The duplicate check of the import: a new message is stored only when the caller did not send
// the same one within the last seven days or earlier in the same infile. One ring of fingerprints
// per kind, filled from the base the first time it is needed and extended by every stored message.
#pragma once

#include <cstdint>
#include <string>

#include "base/records.h"
#include "store/q7disk.h"

namespace quor {

// One fingerprint.
struct tDupe {
  le16 Nummer;
  le16 BetreffCrc;   // over the subject's used characters
  tMsgId BezugId;
  le16 Laenge;       // the stored text, header lines included
  le16 TextCrc;      // the body behind the header lines
  lei16 Empfaenger;  // recipient (personal) or group (public)
};
QUOR_RECORD_SIZE(tDupe, 13);

void DupTabellenAnlegen();
void DupTabellenFrei();

// The CRC of the body behind the header lines of text (ending in the character 26 at its end);
// start is set to the body's offset.
std::uint16_t BodyCrc(const char* text, std::size_t length, std::uint16_t& start);

// Checks the message and stores it (MsgEintragen) unless it is a duplicate, which refuses the
// block. text gets the character 26 behind it. parent: the message it answers, or nullptr.
void Dupecheck(char kind, tPar& header, std::string& text, const tPar* parent);

}  // namespace quor
