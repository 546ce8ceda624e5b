// The user command U of the command file: a caller reads and changes his own user data (a sysop
// anybody's) line by line, asks for the groups he is member or reader of, and a guest or a sysop
// creates a new user, whose generated password goes back in the LOG only.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

// What the command needs of the call handling above it, installed there. Until then new users
// are allowed, no name is unwanted, there are no automatic groups, and a guest's new account
// changes nothing of the call but the current user record.
struct tTauUsrHooks {
  bool (*neuerUserErlaubt)() = [] { return true; };
  bool (*checkNonGrata)(const Text& vorname, const Text& nachname) =
      [](const Text&, const Text&) { return false; };
  void (*autoGruppen)(tBen& rec) = [](tBen&) {};
  // The call goes on as the new user: number, display name, salutation and XModem mode.
  void (*alsNeuerUser)(const tBen& rec) = [](const tBen&) {};
};
extern tTauUsrHooks& TauUsrHooks;

// One command line beginning "U"; false when it is no command.
bool UserKommando(const Text& zeile);
// The target of a sub-command's argument ([user "="] value): its number and record (GetULD);
// the argument keeps the value. False after the refusal in the LOG.
bool UserZiel(Text& arg, std::int16_t& nr, tBen*& rec);
// The reply block of the groups of rec's member (M) or reader (L) set in name order.
void UserGruppenListe(const tBen& rec, char liste);

// The module initialisation: its hooks afresh.
void TauUsrInit();

}  // namespace quor
