// The help texts that input fields show at "?", the guest information and the reminder of the
// contribution. Each writes to the caller's device and keeps no state.
#pragma once

#include "platform/cp437.h"

namespace quor {

void HilfeName();
void HilfePassword();
void HilfePasswordWahl();
void HilfeAltesPassword();
void HilfeNeuesPassword();
void GastInfo(bool downloadErlaubt);
void HilfeBeitrag(const Text& name);
void HilfeBetreff();
void HilfeStichwort();
void HilfeZeileneditor();
void HilfeStichwortSuche();
void HilfeFachTitel();
void HilfeLoeschen();
void HilfeNamen();
void HilfeBetriebssystem();
void HilfePlzGebiet();
void HilfeZahlen(char typ);
void HilfeDatum();
void HilfeGruppen(bool sternMinusErlaubt);
void HilfeKriterien();
void HilfeFileAuswahl();
void HilfeProgrammnamen();
void HilfeTaggen();

}  // namespace quor
