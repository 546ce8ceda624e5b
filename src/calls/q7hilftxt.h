// The help texts that input fields show at "?", the guest information and the reminder of the
// contribution. Each writes to the caller's device and keeps no state.
#pragma once

#include "base/cp437.h"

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

// What the field-mode forms and the guest information need of the input layer, installed by it:
// whether input runs in field mode, the cursor code to the field, and showing a text file.
struct tHilfeHooks {
  bool (*fieldInputMode)() = [] { return false; };
  Text (*fieldCursorCode)() = [] { return Text(); };
  // Shows the file when it exists; false when there is none.
  bool (*showTextFile)(const Text& path) = [](const Text&) { return false; };
};
extern tHilfeHooks HilfeHooks;

}  // namespace quor
