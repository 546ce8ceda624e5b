// Login times and sysop hours: the table of 24 hours that grants each call its minutes by the
// caller's kind and names the lowest class admitted to the file areas in that hour (section
// "Loginzeiten" or built-in defaults), its printed form for callers, and the sysop hours.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "base/textdev.h"
#include "calls/q7utilg.h"

namespace quor {

// One hour of the table; each value holds from hh:00 to hh:59.
struct tLoginZeit {
  std::uint8_t Gast = 0;      // minutes per call; 0 = locked
  std::uint8_t User = 0;      // registered users and newcomers
  std::uint8_t Zahler = 0;    // privileged callers
  std::uint8_t Geiz = 0;      // Geizhälse
  tUserKlasse Prog = 0;       // lowest class admitted to the file areas
  Text Hinweis;               // at most 40 characters; empty = none
};

extern tLoginZeit (&LoginZeiten)[24];

// The module initialisation: builds LoginZeiten from the keys LogInZeitA..Z, LogInProgA..Z,
// LogInHinweisA..Z.
void LoginZeitenLesen();
// Takes the next number (up to ":" or ",") of a LogInZeit value: 0..max, removed with its
// separator. A failure that is not optional logs "Config-Var LogInZeit<letter> falsch definiert!".
bool LoginZeitZahl(Text& text, std::uint8_t& value, int max, bool optional, char letter);
// True when the hours differ in a minute value or in the class (a new row of the printed table).
bool GleicheStunde(int a, int b);
// The printed table for callers, with the events' dates at its end.
bool LogInZeitenListe(TextDev& d);

// Sysop hours from the value of SysopSprechstunde ("08:00-22:00"; 1..10 characters: all day;
// empty: never).
extern std::uint16_t& SprechStart;
extern std::uint16_t& SprechEnde;
void SprechstundeSetzen(const Text& value);
bool InSprechstunde();

}  // namespace quor
