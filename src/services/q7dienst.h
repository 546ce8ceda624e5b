// What the user services need of the call handling above them: the caller's number, name, class
// and rights, and the later dialogues they lead into. Installed by the call handling at start;
// until then the caller is a guest without rights and the later dialogues are not there yet.
#pragma once

#include <cstdint>

#include "base/q7str.h"
#include "base/textdev.h"
#include "platform/cp437.h"

namespace quor {

struct tDienstHooks {
  std::int16_t (*aktUserNr)() = [] { return std::int16_t{0}; };
  Text (*aktUserName)() = [] { return Text("Gast"); };
  bool (*istSysop)() = [] { return false; };
  std::uint8_t (*userKlasse)() = [] { return std::uint8_t{0}; };
  std::uint16_t (*beitragsLevel)() = [] { return std::uint16_t{0}; };
  // The user list and its settings.
  bool (*userListErlaubt)() = [] { return false; };
  bool (*userlisteZahlerStatus)() = [] { return true; };
  // The user data editor for the caller's own data (sysop: with the sysop's rights).
  void (*benutzerDatenEditor)(bool sysop) = [](bool) { TutNochNicht(); };
  // The front-end packages: how many, the offer with a protocol letter, the default protocol.
  std::int16_t (*frontendAnzahl)() = [] { return std::int16_t{0}; };
  bool (*frontendDownload)(char prot) = [](char) {
    TutNochNicht();
    return false;
  };
  char (*frontendProt)() = [] { return '\0'; };
  // The table of login times for the caller.
  bool (*logInZeitenListe)(TextDev& d) = [](TextDev&) { return false; };
};
extern tDienstHooks& DienstHooks;

// The hooks as a new start has them (before the call handling installs its own).
void DienstInit();

}  // namespace quor
