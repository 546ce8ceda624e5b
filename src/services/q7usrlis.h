// The user list: every user, or those matching a name, from a user number on, first seen from a
// date on, in a postcode area, with an operating system or with the fee paid; in the order of the
// user file or sorted by name; one line per user, and a second one with the private data for a
// sysop. The same two engines write the user lists that the exchange sends as infos (batch).
// The module also reads the settings of the section "Benutzerliste" that the group menu and the
// statistics share.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/textdev.h"
#include "store/q7usrdat.h"

#include "messages/q7grpvrw.h"

namespace quor {

// Settings, in the order they are requested (the call mark, the payer mark and the public
// member lists belong to the group menu below, which shares them).
extern std::uint8_t& UserlisteZugangAb;  // lowest user class that may list users
extern bool& UserlisteBaudrate;
extern bool& UserlisteInaktivitaet;
extern bool& UserlisteSortiereIUU;
extern bool& UserlisteSortiereIUS;

// What the list needs of the call handling above it, installed there: the caller's user class
// (0 guest .. 5 sysop) and the fee level. Until then every caller is a guest and nobody pays.
struct tUsrLisHooks {
  std::uint8_t (*userKlasse)() = [] { return std::uint8_t{0}; };
  std::uint16_t (*beitragsLevel)() = [] { return std::uint16_t{0}; };
};
extern tUsrLisHooks& UsrLisHooks;

// One list's arguments. Modes are the menu keys: A all, # from a user number, N name, D first
// call from a day on, P postcode area, R operating system, L payers.
struct tUserListArgs {
  char mode = 'A';
  Text nachname;   // the surname pattern (mode N)
  Text vorname;    // the first-name pattern (mode N)
  Text system;     // a part of the operating system (mode R)
  std::int16_t start = 1;
  std::uint16_t datum = 0;  // a day number (mode D)
  Text plz;        // the postcode area (mode P)
};

// The caller's class is at least UserlisteZugangAb.
bool UserListErlaubt();
// The caller's menu "Benutzerliste".
void UserListMenue();
// One list for the caller in the given order.
void UserListDialog(char mode, bool sortiert);
// The two engines: extended lists hidden and program accounts too and adds the second line; batch
// draws no progress bar and makes no line check. The number of users listed.
std::int32_t UserListSortiert(TextDev& f, bool extended, bool batch, const tUserListArgs& a);
std::int32_t UserListSuche(TextDev& f, bool extended, bool batch, const tUserListArgs& a);
// One user's line(s); the header before the first (count 0). The record's older speed field, when
// set, replaces its speed.
void UserListZeile(TextDev& f, bool extended, tBen& rec, std::int32_t& count);
// DDMMYY of a day number (at least MinDay).
Text DatumKurz(std::uint16_t tag);
// The stored postcode lies in the typed area; an area without a country prefix also matches
// postcodes with one.
bool PlzPasst(const Text& gespeichert, const Text& gebiet);
// The legend of the marks after a list.
void ListenLegende(TextDev& f);

// The module initialisation: the settings.
void UsrLisInit();

}  // namespace quor
