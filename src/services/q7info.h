// External programs: the games, doors and tools of the main-menu item "E(X)terne Programme", each
// run as a child through the batch file EXTERN with its select letter, or ending the program with
// an event code for the loop around it. Also extern.cfg, the caller's data that every outside
// program gets before it starts. The module's start reads the list and the chat's settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cp437.h"

namespace quor {

// One external program.
struct tExtern {
  std::uint8_t access = 1;  // 0 everybody, 1 registered, 2 payers, 3 sysops
  Text name;                // the menu line, at most 45; the character after "(" selects it
  std::int16_t event = 0;   // 0 child program, 50..79 end the program with this code
  bool door = false;        // needs the terminal's door mode (a hint is shown)
};
inline constexpr int kMaxExtern = 20;

extern std::vector<tExtern>& ExternListe;  // entry k is ExternListe[k - 1]
extern std::uint8_t& ExternAnzahl;
extern Text& SelectZeichen;  // the entries' select characters, upper-cased, in order
extern bool& ExternMenue;
// The sysop who took the chat; empty when none did (then "DefaultSysOpName" stands for him).
extern Text& ChatSysopName;

// What this module needs of the call handling above it, installed by it. Null entries: a guest
// who is nobody special, no sysop hours, no event due.
struct tInfoHooks {
  std::int16_t (*aktUserNr)() = nullptr;
  bool (*istSysop)() = nullptr;
  bool (*istZahler)() = nullptr;
  std::uint8_t (*userKlasse)() = nullptr;  // 0..5 of "GNUZMS"
  Text (*benutzerName)(std::int32_t n, std::size_t maxLen) = nullptr;
  bool (*inSprechstunde)() = nullptr;
  std::uint16_t (*sprechStart)() = nullptr;  // minutes of the day
  std::uint16_t (*sprechEnde)() = nullptr;
  bool (*promiDarfChatten)() = nullptr;
  std::int16_t (*maxExceed)() = nullptr;
  std::int16_t (*minutenBisEvent)(Text& hinweis) = nullptr;
  void (*eventAusloesen)(int n, bool log) = nullptr;  // does not return
};
extern tInfoHooks InfoHooks;

// extern.cfg in QuorPath: 23 lines "Key := 'value';" for the current caller. Values are written as
// typed, but a "'" doubled and control codes dropped; readable by the box's owner only.
void WriteExternCfg();
// The lines of extern.cfg (tests and WriteExternCfg).
std::vector<Text> ExternCfgZeilen();
// The minutes of the call's interval so far (all digits of ElapsedText before the colon), and
// the minutes left: ZeitLimit less them.
std::int32_t AnrufMinuten();
std::int32_t RestZeit();

// The main-menu item.
void ExternProgramme();
// Runs entry k (1-based) as a child on the caller's line.
void ExternStarten(int k);
// Whether the caller may use entry k (the external chat program by the chat's rules).
bool ExternErlaubt(int k);
// The main menu offers the item: some program is configured, unless it is only the external chat
// program without a menu.
bool ExternSichtbar();
// The exit procedure: frees the list.
void ExternFrei(int code, bool orderly);

// The module start: the list of section "Externe Programme", then the chat's settings.
void InfoInit();

}  // namespace quor
