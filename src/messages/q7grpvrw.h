// The callers' group menu: the long and short group list and the group statistics (both for any
// text device, so that the exchange sends them as infos), the member and reader lists of a group,
// and the chef's functions: members entered and removed, the Kurzinfo and info lines edited.
// Also the switches of the section "Benutzerliste" that the group menu and the user lists share.
#pragma once

#include <cstdint>

#include "base/textdev.h"
#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

// Section "Benutzerliste", booleans, default on.
extern bool& GruppenlisteOeffentlich;  // non-members may see member lists
extern bool& UserlisteAnrufzaehler;    // call mark in list lines
extern bool& UserlisteZahlerStatus;    // payer mark in list lines
// (requested by the user list's initialisation, in its order)
// What the menu needs of the call handling, installed there; until then there is no fee level.
struct tGrpVrwHooks {
  std::uint16_t (*beitragsLevel)() = [] { return std::uint16_t{0}; };
};
extern tGrpVrwHooks& GrpVrwHooks;

// The menu "Gruppen"; returns on "Z".
void GruppenMenue();
// Every visible group in name order: long with flags, chef and info lines; interactive runs the
// line check after each group and stops on Ctrl-C (then without legends).
void GruppenListe(TextDev& out, bool lang, bool interaktiv);
// Members, readers and active readers per group; interactive draws a progress bar over the
// user file and stops on Ctrl-C.
void GruppenStatistik(TextDev& out, bool interaktiv);

// The caller is the chef of the group in AktGrup, or a sysop.
bool IstGruppenChef();
// False, with the reason to the caller, for a group in AktGrup that keeps no members.
bool MitgliedschaftMoeglich();
// May the caller see the member list of group g, held in AktGrup.
bool MitgliederSichtbar(std::int16_t g);
// One line of the member and reader lists of group g, held in AktGrup (without its line end).
Text MitgliedZeile(std::int16_t g, const tBen& b);

// The menu's functions on group g, held in AktGrup.
void MitgliederListe(std::int16_t g);
void MitgliedEintragen(std::int16_t g);
void MitgliedAustragen(std::int16_t g);
void GruppenInfoAendern(std::int16_t g);

// The group lists and the statistics as info files: short and long list, statistics.
bool GenIGK(TextDev& f);
bool GenIGL(TextDev& f);
bool GenJQP(TextDev& f);

// The module initialisation: the hooks afresh.
void GrpVrwInit();

}  // namespace quor
