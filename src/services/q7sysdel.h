// The sysop's deletions: messages by filter from a number or a date, a user with all his
// messages (his groups pass to the sysop account), and the reset of every user's last-read
// number after new message files were installed; with the message and user cards they show.
#pragma once

#include <cstdint>

#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor {

// The menu "Löschen".
void SysopLoeschen();
// The message deletion dialogue, entered with base kind 'P'.
void MsgLoeschen();
void UserLoeschen();
void LetzteGeleseneZuruecksetzen();
// Its walk: every valid record with a last-read number other than 0 gets 1.
void LetzteGeleseneAufEins();

// The message filter: 'P' every personal message, 'A' every public one, 'G' the guests'
// personal messages, 'S' the personal messages from or to the sysop account.
bool FilterPasst(char filter, const tPar& p);
void MsgKarte(char kind, const tPar& p);
void UserKarte(const tBen& b);
// Deletes a user's messages (author or recipient of personal ones, author of public ones) and
// makes the sysop account chef of his groups; the number of messages deleted.
std::int32_t UserSpurenLoeschen(std::int16_t nr);

}  // namespace quor
