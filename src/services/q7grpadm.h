// The sysop's group administration: local groups created, net groups imported, ordered and
// cancelled for this box, groups renamed with their file-area directories, the chef set, the
// twelve flags edited under the consistency rules, the follow-up group, origin net and language
// set, groups retired, and the numeric list of all groups.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "store/qndef.h"

namespace quor {

// The most groups that may carry a file area.
inline constexpr int kMaxGptGruppen = 30;

// The menu; returns on "Z".
void GruppenVerwaltung();
// Shows the group in AktGrup.
void GruppenStatus();
// A user number, -1 for the sysop account, 0 for abandon.
std::int16_t WelcherChef();
// The flag editor; false when left with ESC.
bool FlagsBearbeiten();
// The group in work on or off for all non-members.
void FuerAlleSchalten(bool on);
void NetzgruppeWaehlen(Text& name);
void FollowUpWaehlen(Text& name);
bool HerkunftsnetzWaehlen();
bool SpracheWaehlen();
void GruppeEinrichten(bool import);
void GruppeAendern(char key);
void GruppeLoeschen();
void NumerischeListe();
bool SysopGruppenNameOk(const Text& name);
// 1..12 for a flag letter, 0 otherwise.
int FlagNummer(char letter);
// The rules with their texts (flags as 0..11).
bool RegelDannAuch(int x, int y);
bool RegelDannNicht(int x, int y);

// The state of the menu: the group in work and the own box's order set.
struct tGrpAdmin {
  std::int16_t gruppe = 0;
  tBoxGrp bestellt{};
};
extern tGrpAdmin& GrpAdmin;

}  // namespace quor
