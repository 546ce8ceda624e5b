// The front-end packages the box offers its callers: read from the configuration at start, the
// missing files dropped once per run, and a table with a recommendation by the caller's computer
// from which he picks one by its hot key; it is sent with one fixed protocol.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cp437.h"

namespace quor {

struct tFrontend {
  Text Name;   // at most 16, the hot key in parentheses
  Text File;   // at most 79, the full path
  Text OS;     // at most 16
  Text Text_;  // at most 44, the remark
  Text Empf;   // at most 16, the word that recommends it
  char Letter = 0;  // 0: cannot be chosen
  std::unique_ptr<tFrontend> Next;
};

extern std::unique_ptr<tFrontend>& FrontendListe;
extern std::int16_t& FrontendAnzahl;
extern char& FrontendProt;
extern Text& FrontendPath;

// The hot key of a package name: the one character between the first "(" and the first ")".
char FrontendLetter(const Text& name);
// Drops the packages whose file is missing; once per program run.
void FrontendPruefen();
// The offer; true when a package was sent.
bool FrontendDownload(char prot);

// The module initialisation.
void FrontInit();

}  // namespace quor
