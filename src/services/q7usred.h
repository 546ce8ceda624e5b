// The user data editor "D.E.Z.A.": one user record as a form of labelled fields, each changed
// through its own entry rule. Mode 0 a guest (the terminal settings of this call only), mode 1 a
// caller's own data, mode 2 a sysop, who picks any user by name or number or creates one. With an
// emulation the form is a full screen with cursor positioning, without one it is printed line by
// line. Passwords are only ever set and tested through the user file's password procedures.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// One entry of the form: entry 0 is the title row, 1..33 are the fields.
struct tEdFeld {
  std::uint8_t Zeile = 0;        // screen row 1..25
  std::uint8_t LabelSpalte = 0;
  Text Label;                    // at most 35; the hot key in parentheses
  std::uint8_t WertSpalte = 0;
  Text Wert;                     // at most 30, built from the record
  std::uint8_t Breite = 0;       // of the value and of its input
  char SelChar = 0;              // the upper case of the character behind the first "("
};
inline constexpr int kEdFelder = 34;
extern tEdFeld (&EdFelder)[kEdFelder];

// The entry: sysop mode (2), else the caller's own data (1, or 0 for a guest).
void BenutzerDatenEditor(bool sysop);
// Eight characters drawn from "0".."9" and "A".."Z": the first password of a new user.
Text ZufallsPassword();

// The module initialisation: the table afresh, then UsrEdTabelle.
void UsrEdInit();
// The select characters and the status row from EdFelder. A "(" at the end of a label or a select
// character used twice ends the program (exit code 255).
void UsrEdTabelle();

}  // namespace quor
