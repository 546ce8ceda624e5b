// User classes and rights: the small predicates over the current user record that decide what a
// caller may do (registered, payer, newcomer, Geizhals, class "GNUZMS"), the refusals in their
// fixed words, the display name of any user number, and the names of net types and languages.
// The initialisation requests these keys and a few that other modules read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/q7fatal.h"
#include "line/q7exec.h"
#include "platform/cp437.h"
#include "store/q7usrdat.h"

namespace quor {

// User classes, in order: guest, newcomer, user, payer, (M, never a caller's class), sysop.
using tUserKlasse = std::uint8_t;
inline constexpr tUserKlasse kKlasseGast = 0, kKlasseNeuling = 1, kKlasseUser = 2,
                             kKlasseZahler = 3, kKlasseM = 4, kKlasseSysop = 5;
inline constexpr std::string_view KlassenBuchstaben = "GNUZMS";

// The caller is a sysop (set at login; part of the per-call state).
extern bool& IstSysop;

// Keys requested by the initialisation, in this order.
// ComSpec (line/q7exec.h): at most 79; COMSPEC, else empty (the shell of the host)
extern std::uint16_t& BeitragsLevel;      // 0: every caller admitted everywhere
extern bool& DumpCore;
// CloseAllHandles, CloseFilesDebug (base/q7fatal.h)
extern bool& PromiDarfChatten;
extern std::uint16_t& NeulingFrist;       // days, at most 3
extern bool& NeulingSchreibSperre;
extern std::uint16_t& GeizhalsNach;       // calls
extern std::uint16_t& GeizhalsSchonfrist; // days
extern std::int32_t& GeizhalsTauschLimit;
extern bool& GeizhalsTauschOk;
extern bool& GastTauschErlaubt;
extern Text& EditorName;                  // at most 80
extern bool& CommitCache;

// Names of net types and languages with their hot keys.
inline constexpr int kNetzTypen = 7;
inline constexpr int kSprachen = 4;
extern const Text NetzTexte[kNetzTypen];
extern const Text SprachTexte[kSprachen];

// The class of a class letter; an unknown letter gives class 5 and false.
bool KlassenNummer(char letter, tUserKlasse& klasse);
tUserKlasse UserKlasse();
// Admits callers of class lowest and above; refuses the others with the fixed text (and logText
// into the call log).
bool KlassenSperre(tUserKlasse lowest, const Text& feature, const Text& logText);
bool NurEingetragene();
bool IstZahler();
bool IstNeuling();
bool NeulingSperre();
bool IstGeizhals();
bool NurZahler(std::uint8_t level);
// The display name of any user number, at most 80 characters.
Text BenutzerName(std::int32_t n, std::size_t maxLen);
Text NetzName(std::uint8_t n);
Text SprachName(std::uint8_t n);

// The module initialisation (after the configuration, the user file and the net definitions).
void InitUtilg();

}  // namespace quor
